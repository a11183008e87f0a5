// The power modes of the controller information read: their support (page
// 9/1) and the warnings of the controller's power-mode query.
#include "readarraycontrollerinfo.h"

#include "controllerinfocmds.h"
#include "controllerinforeads.h"
#include "interfaceidentifier.h"
#include "storageidentifiers.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_MODE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE);
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE);
INTERFACE_IDENTIFIER(ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE);
INTERFACE_IDENTIFIER(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace PowerIds = Interface::StorageMod::ArrayController;

// Page 9/1: bPowerModeSupportBitmap at 4 (maximum performance, minimum
// power, balanced).
const uint8_t POWER_MODES = 0x07;

// GET_POWER_MODE: dwWarningMap at 8.
const size_t POWER_REPLY_SIZE = 17;
const size_t POWER_WARNING_MAP = 8;
const uint32_t POWER_REBOOT_NO_REASON = 1u << 0;
const uint32_t POWER_REBOOT_POWER_SAVINGS = 1u << 4;
const uint32_t POWER_REBOOT_PERFORMANCE = 1u << 5;
const uint32_t POWER_REBOOT_COLD = 1u << 6;

// The flag warnings, by their bits of the warning map.
const struct {
    const char *const *name;
    unsigned bit;
} POWER_WARNING_FLAGS[] = {
    {&PowerIds::ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE, 1},
    {&PowerIds::ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE, 2},
    {&PowerIds::ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE, 3},
};

// The reboot the warning map asks for, the most specific reason first
// (performance, then power savings, then none given), cold when bit 6 says
// so; a cold bit without a reason asks for nothing.
const char *rebootWarning(uint32_t map) {
    const bool cold = (map & POWER_REBOOT_COLD) != 0;
    if ((map & POWER_REBOOT_PERFORMANCE) != 0)
        return cold ? PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE
                    : PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE;
    if ((map & POWER_REBOOT_POWER_SAVINGS) != 0)
        return cold ? PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS
                    : PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS;
    if ((map & POWER_REBOOT_NO_REASON) != 0)
        return cold ? PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON
                    : PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON;
    return PowerIds::ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED;
}

} // namespace

namespace Operations {

void ReadArrayControllerInfo::publishPowerModes(Schema::ArrayController &controller, const Reply &,
                                                const Reply &featurePages,
                                                bool featurePagesAvailable) {
    controller.removeAttribute(PowerIds::ATTR_NAME_POWER_MODE_WARNING_REBOOT);
    for (const auto &flag : POWER_WARNING_FLAGS)
        controller.removeAttribute(*flag.name);

    Common::BoundedReader page;
    uint8_t modes = 0;
    if (pageEntry(featurePages, featurePagesAvailable, 0x9, 0x1, page))
        page.u8(4, modes);
    const bool supported = (modes & POWER_MODES) != 0;
    publishFlag(controller, PowerIds::ATTR_NAME_POWER_MODE_SUPPORTED, supported);
    if (!supported)
        return;

    // The query's failure is not this read's: the warnings stay absent.
    GetPowerMode query;
    if (!query.execute(controller))
        return;
    uint32_t map = 0;
    readerOf(replyOf(query, POWER_REPLY_SIZE)).littleEndian32(POWER_WARNING_MAP, map);
    publishText(controller, PowerIds::ATTR_NAME_POWER_MODE_WARNING_REBOOT, rebootWarning(map));
    for (const auto &flag : POWER_WARNING_FLAGS)
        publishFlag(controller, *flag.name, ((map >> flag.bit) & 1u) != 0);
}

} // namespace Operations
