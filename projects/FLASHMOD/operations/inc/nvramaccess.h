#ifndef VARDEX_FLASHMOD_NVRAMACCESS_H
#define VARDEX_FLASHMOD_NVRAMACCESS_H

// What the NVRAM write and read share: the controller families that have
// the NVRAM devices, the I2C ids a controller offers, the availability
// chain and the reading of the id argument.

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <cstdint>

namespace FlashFrame {
namespace Nvram {

enum : uint32_t {
    // The window a read-back is compared over, and what a read fetches.
    WINDOW = 256,
    // The command block carries 16 bits of transfer length.
    MAX_IMAGE = 0xFFFF
};

// Id 1 exists on the SEVRANTH, JOSKAR and OEM1 families, id 8 on the
// TULVANE, JOSKAR and OEM1 families; the operations exist on KARBISTO,
// PASKIVO, TULVANE, OEM1, JOSKAR and SEVRANTH.
bool hasIdOne(const Core::Device &controller);
bool hasIdEight(const Core::Device &controller);
bool hasNvram(const Core::Device &controller);

// The closed ATTR_NAME_BMIC_I2C_ID argument with the ids the controller
// offers, in order: 1 (by family), 4 and 5 (box 0 and box 1 report bays in
// their bus parameters, 0x65 sent unpublished; a failed read leaves the id
// out), 8 (by family, withIdEight). offered counts them.
Common::shared_ptr<Core::Capability> idArgument(const Common::shared_ptr<Core::Device> &controller,
                                                bool withIdEight, size_t &offered);

// The root of a description: the classes in order when an id is offered,
// else none and ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND on the root.
Common::shared_ptr<Core::Capability> describe(const Common::shared_ptr<Core::Capability> *classes,
                                              size_t count, size_t offered);

// The availability on a controller, first refusal winning: controller
// status, online firmware activation (pending switch as given), family,
// with checkFirmwareVersion a firmware version below 0.02
// (ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE), then
// at least one id offered (the ids are asked for as the description would).
Core::FilterReturn availability(const Common::shared_ptr<Core::Device> &controller,
                                int pendingSwitch, bool checkFirmwareVersion, bool withIdEight);

// The argument checks both operations begin with, after the missing ones:
// id 1 on a family without it is ATTR_VALUE_STATUS_ARGUMENT_INVALID naming
// the id (whatever came before); then, while still a success, an id above
// 255 is refused the same way rather than narrowed. The id is answered in 8
// bits.
bool checkId(const Core::DeviceOperation &operation, const Core::Device &controller,
             Core::OperationReturn &result, uint8_t &id);

} // namespace Nvram
} // namespace FlashFrame

#endif
