#ifndef VARDEX_COMMANDMOD_CONTROLLERINFOCMDS_H
#define VARDEX_COMMANDMOD_CONTROLLERINFOCMDS_H

#include "byteorder.h"
#include "controllercommand.h"
#include "requestrecords.h"

#include <cstdint>

// Controller-wide identification, parameter and status commands: what a
// controller is (identify, parameters, feature pages, expansion ability) and
// which state it is in (bus parameters of one enclosure, surface analysis,
// MNP, maintenance, sensors, drive erase, power).
//
// Each command is SenseControllerCommand<Trait> (or, for the parameters
// write, SetControllerCommand<Trait>) over one of the traits below, built
// with a zero-filled buffer of the trait's default length. Traits with a
// length member negotiate their reply length on the first read of their
// opcode on a controller (a probe, then one full read when the controller
// reports more than the default); the others read their default length.
// Either way the controller's transport keeps the length per opcode, so
// commands that share an opcode (current and default power mode) share it.
//
//   SenseControllerCommand<IdentifyControllerTrait> identify;
//   if (identify.execute(controller)) ... identify.buffer() ...
//
// A reported length is read only from inside the buffer and never exceeds
// what the command block's 16-bit transfer length can carry.

// --- traits ----------------------------------------------------------------

struct IdentifyControllerTrait
    : ControllerTrait<0x11, 1024, 196, &ByteOrderLayouts::IDENTIFY_CONTROLLER> {};
struct SenseControllerParametersTrait
    : ControllerTrait<0x64, 512, NO_LENGTH_FIELD, &ByteOrderLayouts::CONTROLLER_PARAMETERS> {};
// A write sends its whole buffer; the default length is never consulted.
struct SetControllerParametersTrait
    : ControllerTrait<0x63, 512, NO_LENGTH_FIELD, &ByteOrderLayouts::CONTROLLER_PARAMETERS> {};
// The parameter names the enclosure (its box index).
struct SenseBusParametersTrait
    : ControllerTrait<0x65, 1536, 412, &ByteOrderLayouts::SENSE_BUS_PARAMETERS> {};
struct SenseFeaturePagesTrait : ControllerTrait<0x61, 512> {};
struct SenseSurfaceStatusTrait
    : ControllerTrait<0x70, 7168, 1422, &ByteOrderLayouts::SURFACE_STATUS> {};
struct SenseMNPStatusTrait
    : ControllerTrait<0x72, 16, NO_LENGTH_FIELD, &ByteOrderLayouts::MNP_STATUS> {};
struct SenseMaintenanceTrait
    : ControllerTrait<0x17, 512, 268, &ByteOrderLayouts::MAINTENANCE_OPERATION> {};
struct SenseSensorInfoTrait : ControllerTrait<0x78, 1516> {};
struct SenseExpansionAbilityTrait
    : ControllerTrait<0x59, 512, 44, &ByteOrderLayouts::SENSE_EXPANSION_ABILITY> {};
struct SenseDriveEraseProgressTrait : ControllerTrait<0xE5, 1024, 12> {};
struct GetPowerModeTrait : ControllerTrait<0xEE, 17> {};
struct GetDefaultPowerModeTrait : ControllerTrait<0xEE, 1> {};
struct GetTotalBoardPowerTrait : ControllerTrait<0xED, 4> {};

// Every length member lies inside the default reply, so a probe of the
// default length always reaches it.
template <class Trait> constexpr bool lengthMemberInsideReply() {
    return Trait::LENGTH_FIELD + 4 <= Trait::DEFAULT_LENGTH;
}
static_assert(lengthMemberInsideReply<IdentifyControllerTrait>(), "identify length member");
static_assert(lengthMemberInsideReply<SenseBusParametersTrait>(), "bus parameters length member");
static_assert(lengthMemberInsideReply<SenseSurfaceStatusTrait>(), "surface status length member");
static_assert(lengthMemberInsideReply<SenseMaintenanceTrait>(), "maintenance length member");
static_assert(lengthMemberInsideReply<SenseExpansionAbilityTrait>(), "expansion length member");
static_assert(lengthMemberInsideReply<SenseDriveEraseProgressTrait>(), "erase length member");

// --- commands with a class of their own ------------------------------------

// All feature pages at once (parameter 0xFFFF0000).
class GetSenseFeaturePages : public SenseControllerCommand<SenseFeaturePagesTrait> {
public:
    enum : uint32_t { ALL_PAGES = 0xFFFF0000u };
    GetSenseFeaturePages() : SenseControllerCommand<SenseFeaturePagesTrait>(ALL_PAGES) {}
    ~GetSenseFeaturePages() override;
};

// The current power mode (parameter 1); 17 bytes.
class GetPowerMode : public SenseControllerCommand<GetPowerModeTrait> {
public:
    enum : uint32_t { CURRENT_MODE = 1 };
    GetPowerMode() : SenseControllerCommand<GetPowerModeTrait>(CURRENT_MODE) {}
    ~GetPowerMode() override;
};

// The default power mode (parameter 3), in byte 0 of the reply. It shares
// its opcode's reply length with GetPowerMode, so its buffer may be read 17
// bytes long.
class GetDefaultPowerMode : public SenseControllerCommand<GetDefaultPowerModeTrait> {
public:
    enum : uint32_t { DEFAULT_MODE = 3 };
    GetDefaultPowerMode() : SenseControllerCommand<GetDefaultPowerModeTrait>(DEFAULT_MODE) {}
    ~GetDefaultPowerMode() override;
};

// The total board power (parameter 0); 4 bytes.
class GetTotalBoardPower : public SenseControllerCommand<GetTotalBoardPowerTrait> {
public:
    GetTotalBoardPower() : SenseControllerCommand<GetTotalBoardPowerTrait>() {}
    ~GetTotalBoardPower() override;
};

// The sensor information of one sensor table: the selector's low byte
// travels as the high byte of the drive index (command block byte 9). It
// shares its opcode's reply length with the plain sensor read.
class SenseSensorInfoTemps : public SenseControllerCommand<SenseSensorInfoTrait> {
public:
    explicit SenseSensorInfoTemps(uint32_t selector)
        : SenseControllerCommand<SenseSensorInfoTrait>(), m_selector(selector) {}
    ~SenseSensorInfoTemps() override;

    uint32_t selector() const { return m_selector; }

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;

private:
    uint32_t m_selector;
};

#endif
