#ifndef VARDEX_COMMANDMOD_CONTROLLERCOMMAND_H
#define VARDEX_COMMANDMOD_CONTROLLERCOMMAND_H

#include "bmiccommand.h"
#include "byteorder.h"
#include "copyptr.h"
#include "requestrecords.h"

#include <cstdint>
#include <cstring>

// Controller commands as one template over a trait. A trait names one
// controller command: its opcode, the default reply length, the offset of the
// u32 reply member in which the controller reports the reply's full length
// (NO_LENGTH_FIELD for plain traits) and the byte-order layout of its
// structure (null: nothing to convert).
//
// The command owns its data buffer. A data-in send settles the reply length
// per controller and opcode: the controller's transport keeps one length per
// opcode byte (BMICDevice::getOpcodeCounter / setOpcodeCounter), stored by
// the first data-in command of that opcode, from the trait's default or, for
// a length-reporting trait, from a probe read; every later data-in command of
// that opcode grows its buffer to at least that length.

enum : uint32_t {
    NO_LENGTH_FIELD = 0xFFFFFFFFu,
    // The command block carries 16 bits of transfer length: a reported reply
    // length beyond that is cut to it.
    MAX_CONTROLLER_REPLY_LENGTH = 0xFFFFu,
};

enum : uint32_t {
    BMIC_DIRECTION_IN = 0,
    BMIC_DIRECTION_OUT = 2,
    BMIC_DIRECTION_OUT_IN = 4,
    BMIC_DIRECTION_NONE = 5,
};

template <uint8_t Opcode, uint32_t DefaultLength, uint32_t LengthField = NO_LENGTH_FIELD,
          const ByteOrderLayout *Layout = nullptr>
struct ControllerTrait {
    static constexpr uint8_t OPCODE = Opcode;
    static constexpr uint32_t DEFAULT_LENGTH = DefaultLength;
    static constexpr uint32_t LENGTH_FIELD = LengthField;
    static constexpr bool REPORTS_LENGTH = LengthField != NO_LENGTH_FIELD;
    static const ByteOrderLayout *layout() { return Layout; }
};

// The reported length of a probe reply: the u32 (little-endian) at the
// trait's field, when the reply holds it, bounded by what the command block
// can carry; 0 when there is no report.
uint32_t reportedReplyLength(const unsigned char *reply, unsigned long long size, uint32_t field);

// The size a reply buffer grows to for a stored length: the length, but never
// beyond what the command block can carry (or the trait's own default, when
// that is larger). A stored length comes from the controller's transport and
// may have been put there by anyone; it never sizes an allocation unchecked.
uint32_t replyBufferGrowth(uint32_t storedLength, uint32_t defaultLength);

template <class Trait> class ControllerCommand : public BmicCommand {
public:
    typedef Trait TraitType;

    // The buffer is a private copy of size bytes of block (zero-filled when
    // block is null).
    ControllerCommand(const void *block, uint32_t size, uint32_t direction, uint32_t parameter = 0,
                      uint32_t cdbTransferLength = 0, uint8_t driveIndexHigh = 0)
        : m_buffer(block, size, Common::CopyByteBlock()), m_cdbTransferLength(cdbTransferLength),
          m_direction(direction), m_parameter(parameter), m_driveIndexHigh(driveIndexHigh) {}
    ~ControllerCommand() override = 0;

    unsigned char *buffer() const { return m_buffer.get(); }
    uint32_t bufferSize() const { return uint32_t(m_buffer.size()); }
    uint32_t direction() const { return m_direction; }
    uint32_t parameter() const { return m_parameter; }
    uint32_t cdbTransferLength() const { return m_cdbTransferLength; }
    uint8_t driveIndexHigh() const { return m_driveIndexHigh; }

    // The request as one send fills it with the buffer as it stands, before
    // any reply length is settled; no device is needed.
    Interface::SysMod::Command::BMICRequest requestBlock() const {
        Interface::SysMod::Command::BMICRequest block = m_request;
        fillRequest(block);
        if (m_direction != BMIC_DIRECTION_NONE)
            attachBuffer(block);
        block.blockCount = m_cdbTransferLength;
        return block;
    }

protected:
    // One attempt: fill the request, settle a data-in length, send.
    bool send(BMICDevice &device) override {
        fillRequest(m_request);
        if (m_direction == BMIC_DIRECTION_NONE)
            return finishSend(device);
        if (m_direction != BMIC_DIRECTION_IN) {
            attachBuffer(m_request);
            return finishSend(device);
        }
        uint8_t opcode = Trait::OPCODE;
        uint32_t length = device.getOpcodeCounter(opcode);
        if (length == 0 && Trait::REPORTS_LENGTH) {
            length = Trait::DEFAULT_LENGTH;
            device.setOpcodeCounter(opcode, length);
            attachBuffer(m_request);
            bool probe = device.sendBMIC(*this);
            uint32_t reported =
                probe ? reportedReplyLength(m_buffer.get(), m_buffer.size(), Trait::LENGTH_FIELD)
                      : 0;
            length = reported != 0 ? reported : uint32_t(Trait::DEFAULT_LENGTH);
            device.setOpcodeCounter(opcode, length);
            if (m_buffer.size() >= length)
                return probe;
            m_buffer.replaceWithBytes(length);
            attachBuffer(m_request);
            return finishSend(device);
        }
        if (length == 0) {
            length = Trait::DEFAULT_LENGTH;
            device.setOpcodeCounter(opcode, length);
        }
        if (m_buffer.size() < length) {
            uint32_t grown = replyBufferGrowth(length, Trait::DEFAULT_LENGTH);
            if (m_buffer.size() < grown)
                m_buffer.replaceWithBytes(grown);
        }
        attachBuffer(m_request);
        return finishSend(device);
    }

    // Step one of every send: opcode, no data, the high byte of the drive
    // index, parameter and direction (the low byte of the drive index is the
    // drive-addressed commands' own).
    virtual void fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
        block.opcode = Trait::OPCODE;
        block.data = nullptr;
        block.dataLength = 0;
        block.driveIndex = (block.driveIndex & 0xFFFF00FFu) | (uint32_t(m_driveIndexHigh) << 8);
        block.blockNumber = m_parameter;
        block.direction = m_direction;
    }

    void attachBuffer(Interface::SysMod::Command::BMICRequest &block) const {
        block.data = m_buffer.get();
        block.dataLength = uint32_t(m_buffer.size());
    }

    bool finishSend(BMICDevice &device) {
        m_request.blockCount = m_cdbTransferLength;
        return device.sendBMIC(*this);
    }

    void convertBuffer(int direction) {
        const ByteOrderLayout *layout = Trait::layout();
        if (layout != nullptr && m_buffer.get() != nullptr)
            convertByteOrder(*layout, m_buffer.get(), size_t(m_buffer.size()), direction);
    }

    Common::copy_ptr<unsigned char> m_buffer;
    uint32_t m_cdbTransferLength;
    uint32_t m_direction;
    uint32_t m_parameter;
    uint8_t m_driveIndexHigh;
};

template <class Trait> ControllerCommand<Trait>::~ControllerCommand() {}

// Reads a structure from the controller; the reply is converted to host
// order after the last send.
template <class Trait> class SenseControllerCommand : public ControllerCommand<Trait> {
public:
    SenseControllerCommand(const void *block, uint32_t size, uint32_t direction = BMIC_DIRECTION_IN,
                           uint32_t parameter = 0, uint32_t cdbTransferLength = 0,
                           uint8_t driveIndexHigh = 0)
        : ControllerCommand<Trait>(block, size, direction, parameter, cdbTransferLength,
                                   driveIndexHigh) {}
    // A zero-filled buffer of the trait's default length.
    explicit SenseControllerCommand(uint32_t parameter = 0, uint32_t cdbTransferLength = 0,
                                    uint8_t driveIndexHigh = 0)
        : ControllerCommand<Trait>(nullptr, Trait::DEFAULT_LENGTH, BMIC_DIRECTION_IN, parameter,
                                   cdbTransferLength, driveIndexHigh) {}
    ~SenseControllerCommand() override {}

protected:
    void complete() override { this->convertBuffer(0); }
};

// Writes a structure to the controller; it is converted to the wire order
// before the first send.
template <class Trait> class SetControllerCommand : public ControllerCommand<Trait> {
public:
    SetControllerCommand(const void *block, uint32_t size, uint32_t direction = BMIC_DIRECTION_OUT,
                         uint32_t parameter = 0, uint32_t cdbTransferLength = 0,
                         uint8_t driveIndexHigh = 0)
        : ControllerCommand<Trait>(block, size, direction, parameter, cdbTransferLength,
                                   driveIndexHigh) {}
    ~SetControllerCommand() override {}

protected:
    void prepare() override { this->convertBuffer(2); }
};

// No data phase; the 512-byte buffer it owns is never sent.
template <class Trait> class NoTransferControllerCommand : public ControllerCommand<Trait> {
public:
    explicit NoTransferControllerCommand(uint32_t parameter = 0)
        : ControllerCommand<Trait>(nullptr, 512, BMIC_DIRECTION_NONE, parameter) {}
    ~NoTransferControllerCommand() override {}

protected:
    void prepare() override {}
};

// --- traits ----------------------------------------------------------------

// Console and event notification.
struct NotifyOnEventTrait : ControllerTrait<0xD0, 512> {};
struct CLIPassThroughTrait : ControllerTrait<0x6A, 512> {};
struct CancelEventNotifyTrait : ControllerTrait<0xD1, 512> {};
// Performance monitoring and background activity.
struct StartControllerPerformanceMonitoringTrait : ControllerTrait<0xA7, 512> {};
struct StopControllerPerformanceMonitoringTrait : ControllerTrait<0xA9, 512> {};
struct PauseBackgroundActivityTrait : ControllerTrait<0x98, 512> {};
struct ResumeBackgroundActivityTrait : ControllerTrait<0x99, 512> {};
// Cache module, drive failure, subsystem information.
struct RecoverCacheModuleTrait : ControllerTrait<0xC3, 512> {};
struct FailPhysicalDriveTrait : ControllerTrait<0xF1, 512, NO_LENGTH_FIELD,
                                                &ByteOrderLayouts::FAIL_PHYSICAL_DRIVE_OPERATION> {
};
struct SenseSubsystemInformationTrait : ControllerTrait<0x66, 2048, 704> {};
// Firmware images and deferred updates.
struct ToggleActiveRomTrait : ControllerTrait<0xFC, 512> {};
struct SoftResetControllerTrait : ControllerTrait<0x40, 512> {};
struct SetDeferredUpdateStatusTrait : ControllerTrait<0x37, 4> {};
struct SenseDeferredUpdateStatusTrait : ControllerTrait<0x27, 156> {};
struct WriteDeferredUpdateTrait : ControllerTrait<0x36, 204> {};
struct FlashDriveZentaCarrierTrait : ControllerTrait<0x6C, 32768> {};
struct FlashPrundelBackplaneTrait : ControllerTrait<0x6C, 512> {};
struct NVRAMPassThroughTrait : ControllerTrait<0x46, 256> {};
struct CollectBufferTrait : ControllerTrait<0xD2, 16384> {};
struct FreeCollectedBufferTrait : ControllerTrait<0xD3, 512> {};
struct FlashControllerFirmwareTrait : ControllerTrait<0xF7, 512> {};
// Online firmware activation.
struct SetOFASoftResetTrait : ControllerTrait<0xD4, 16> {};
struct SetOFAAbortTrait : ControllerTrait<0xD4, 16> {};
struct SetOFAInitiateTrait : ControllerTrait<0xD4, 16> {};
struct FlashFBWCTrait : ControllerTrait<0x6C, 49152> {};
// Maintenance, device management, erase. Their length members are never
// consulted: these are only ever written.
struct SetMaintenanceTrait
    : ControllerTrait<0x16, 512, 268, &ByteOrderLayouts::MAINTENANCE_OPERATION> {};
struct PerformDeviceManagementTrait : ControllerTrait<0x9A, 8> {};
struct EraseDriveTrait : ControllerTrait<0xE4, 1024, 12> {};

// --- online firmware activation writes --------------------------------------

enum : uint32_t {
    OFA_SUBCODE_INITIATE = 2,
    OFA_SUBCODE_ABORT = 4,
    OFA_SUBCODE_SOFT_RESET = 5,
};

// Sends its 16-byte buffer with sub-code 2 and direction 4; the answer comes
// back in the same buffer. No length settling.
class SetOFAInitiate : public SetControllerCommand<SetOFAInitiateTrait> {
public:
    SetOFAInitiate(const void *block, uint32_t size, uint32_t direction = BMIC_DIRECTION_OUT,
                   uint32_t parameter = 0)
        : SetControllerCommand<SetOFAInitiateTrait>(block, size, direction, parameter) {}
    ~SetOFAInitiate() override;

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;
};

// As the initiate with sub-code 5.
class SetOFASoftReset : public SetControllerCommand<SetOFASoftResetTrait> {
public:
    SetOFASoftReset(const void *block, uint32_t size, uint32_t direction = BMIC_DIRECTION_OUT,
                    uint32_t parameter = 0)
        : SetControllerCommand<SetOFASoftResetTrait>(block, size, direction, parameter) {}
    ~SetOFASoftReset() override;

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;
};

// Sub-code 4, then the generic send with the caller's direction.
class SetOFAAbort : public SetControllerCommand<SetOFAAbortTrait> {
public:
    SetOFAAbort(const void *block, uint32_t size, uint32_t direction = BMIC_DIRECTION_OUT,
                uint32_t parameter = 0)
        : SetControllerCommand<SetOFAAbortTrait>(block, size, direction, parameter) {}
    ~SetOFAAbort() override;

protected:
    bool send(BMICDevice &device) override;
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override;
};

#endif
