// Controller modes, minimum strip sizes and the MNP delay of the controller
// information read.
#include "readarraycontrollerinfo.h"

#include "controllerinfocmds.h"
#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "discoverarray.h"
#include "discoverphysicaldrive.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "storageidentifiers.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_MODE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_ZENTA_HBA_MODE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_MODE_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_MODE_CHANGED);
INTERFACE_IDENTIFIER(ATTR_NAME_HBA_MIXED_MODE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_CONTROLLER_MODE_ZENTAARRAY);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_CONTROLLER_MODE_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_MIN_PARITY_STRIP_SIZE);
INTERFACE_IDENTIFIER(ATTR_NAME_IS_SOFTWARE_RAID);
INTERFACE_IDENTIFIER(ATTR_NAME_MNP_DELAY);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace ModeIds = Interface::StorageMod::ArrayController;
namespace ModeIdentify = ControllerStructures::IdentifyController;

const size_t MODE_YET_MORE_FLAGS = ModeIdentify::YET_MORE_CONTROLLER_FLAGS;
// The _BIT constants are bit numbers within a 32-bit flag word, while the MODE_NVRAM constants
// below are masks for a single byte.
const unsigned MODE_HBA_SUPPORTED_BIT = 25;
const size_t MODE_EXTRA_FLAGS = 286;
const unsigned MODE_ZENTA_HBA_SUPPORTED_BIT = 5;
const unsigned MODE_MIXED_SUPPORTED_BIT = 12;
// This byte of the identify reply is compared with the one at MODE_NVRAM_FLAGS in the controller
// parameters to tell whether the mode setting has changed.
const size_t MODE_POWER_UP_NVRAM_FLAGS = 237;
const size_t MODE_MIN_RAID01_STRIP = 385;
const size_t MODE_MIN_PARITY_STRIP = 387;

// CONTROLLER_PARAMETERS.
const size_t MODE_NVRAM_FLAGS = 123;
const uint8_t MODE_NVRAM_MIXED = 1u << 2;
const uint8_t MODE_NVRAM_HBA = 1u << 3;
const size_t MODE_BYPASS_LIMIT = 224; // dwBigBlockCacheLineBypassLimit
// Published in place of a limit of 0.
const uint32_t MODE_DEFAULT_BYPASS_LIMIT = 65;

// Page 1/1 bFlags bit 3: the large write cache bypass threshold.
const unsigned MODE_PAGE_BYPASS_THRESHOLD_BIT = 3;

// MNP_STATUS.
const size_t MODE_MNP_DELAY = 4;

} // namespace

namespace Operations {

// Works in two stages. The supported modes and the current mode come from the identify reply
// alone; the bypass threshold, the changed flag and the pending mode need the controller
// parameters, which are sensed only if some HBA or mixed mode is supported. Each early return
// leaves the attributes of the later steps untouched.
void ReadArrayControllerInfo::publishControllerModes(Schema::ArrayController &controller,
                                                     const Reply &identify,
                                                     const Reply &featurePages,
                                                     bool featurePagesAvailable) {
    // Guards the two bits of the word at 286. The HBA bit is in a different word and does not
    // depend on it.
    const bool covers286 = identifyControllerCoversOffset286(identify.data(), identify.size());
    const bool hba = bit32(identify, MODE_YET_MORE_FLAGS, MODE_HBA_SUPPORTED_BIT);
    const bool zentaHba =
        covers286 && bit32(identify, MODE_EXTRA_FLAGS, MODE_ZENTA_HBA_SUPPORTED_BIT);
    const bool mixed = covers286 && bit32(identify, MODE_EXTRA_FLAGS, MODE_MIXED_SUPPORTED_BIT);
    publishFlag(controller, ModeIds::ATTR_NAME_HBA_MODE_SUPPORTED, hba);
    publishFlag(controller, ModeIds::ATTR_NAME_ZENTA_HBA_MODE_SUPPORTED, zentaHba);
    publishFlag(controller, ModeIds::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, mixed);

    // Mixed support decides the current mode by itself; the mode byte of the reply is then not
    // read.
    if (mixed) {
        publishText(controller, ModeIds::ATTR_NAME_CONTROLLER_MODE,
                    ModeIds::ATTR_VALUE_CONTROLLER_MODE_MIXED);
    } else if (identifyHasControllerMode(identify.data(), identify.size())) {
        uint8_t mode = 0;
        readerOf(identify).u8(ModeIdentify::CURRENT_CONTROLLER_MODE, mode);
        // Mode 0 is the array mode and 1 is HBA. A greater value is published as unknown and ends
        // the routine, so no parameters are sensed for it.
        if (mode > 1) {
            publishText(controller, ModeIds::ATTR_NAME_CONTROLLER_MODE,
                        ModeIds::ATTR_VALUE_CONTROLLER_MODE_UNKNOWN);
            return;
        }
        publishText(controller, ModeIds::ATTR_NAME_CONTROLLER_MODE,
                    mode == 0 ? ModeIds::ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY
                              : ModeIds::ATTR_VALUE_CONTROLLER_MODE_HBA);
    }
    // With no HBA or mixed mode supported, the command below is not sent.
    if (!hba && !zentaHba && !mixed)
        return;

    // The parameters' status is this routine's own.
    Core::OperationReturn own;
    SenseControllerCommand<SenseControllerParametersTrait> parameters;
    // The command has to run before its result is tested, which the order of the two operands
    // ensures. On failure the flags and the mode published above remain.
    if (!executeCommandAndPublishStatus(parameters, controller, own) || !own.isSuccess())
        return;
    const Reply reply = replyOf(parameters, 512);
    const Common::BoundedReader data = readerOf(reply);

    Common::BoundedReader page;
    // Published first because the next test reads the attribute back from the controller. The page
    // test must precede the bit test, since it is what fills the reader.
    publishFlag(controller, ModeIds::ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED,
                nonEmptyPage(featurePages, featurePagesAvailable, 0x1, 0x1, page) &&
                    bit8(page, 4, MODE_PAGE_BYPASS_THRESHOLD_BIT));
    if (controller.isAttributeTrue(
            ModeIds::ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED)) {
        // A limit of 0 is published as 65; any other value goes out unchanged, so 128 stays 128.
        uint32_t limit = 0;
        data.littleEndian32(MODE_BYPASS_LIMIT, limit);
        publishNumber<unsigned int>(controller,
                                    ModeIds::ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SIZE,
                                    limit == 0 ? MODE_DEFAULT_BYPASS_LIMIT : limit);
    }
    // Mixed-mode controllers take part in the threshold step only; the changed, enabled and
    // pending attributes below are not written for them.
    if (mixed)
        return;

    // Both start at 0, so if neither reply supplies its byte they compare equal and no change is
    // reported.
    uint8_t powerUp = 0, nvram = 0;
    readerOf(identify).u8(MODE_POWER_UP_NVRAM_FLAGS, powerUp);
    data.u8(MODE_NVRAM_FLAGS, nvram);
    // The whole bytes are compared, so a difference in any bit counts, not only in the HBA and
    // mixed bits.
    publishFlag(controller, ModeIds::ATTR_NAME_HBA_MODE_CHANGED, powerUp != nvram);
    const bool hbaBit = (nvram & MODE_NVRAM_HBA) != 0;
    const bool mixedBit = (nvram & MODE_NVRAM_MIXED) != 0;
    if (zentaHba) {
        publishFlag(controller, ModeIds::ATTR_NAME_HBA_MODE_ENABLED, hbaBit);
        publishFlag(controller, ModeIds::ATTR_NAME_HBA_MIXED_MODE_ENABLED, mixedBit);
        // The mixed bit is tested before the HBA bit: flags of 0x0C or 0x04 give the unknown
        // pending mode, 0x08 gives HBA and 0x00 the array mode.
        const char *pending = mixedBit ? ModeIds::ATTR_VALUE_PENDING_CONTROLLER_MODE_UNKNOWN
                              : hbaBit ? ModeIds::ATTR_VALUE_PENDING_CONTROLLER_MODE_HBA
                                       : ModeIds::ATTR_VALUE_PENDING_CONTROLLER_MODE_ZENTAARRAY;
        publishText(controller, ModeIds::ATTR_NAME_PENDING_CONTROLLER_MODE, pending);
    } else {
        // Reached when plain HBA mode is the only one supported. Either bit then counts as
        // enabled, and neither the mixed-mode flag nor a pending mode is written.
        publishFlag(controller, ModeIds::ATTR_NAME_HBA_MODE_ENABLED, hbaBit || mixedBit);
    }
}

// Depends on the minimum strip size support flag being on the controller already. If it is not
// true, the two size attributes are left alone.
void ReadArrayControllerInfo::publishMinimumStripSizes(Schema::ArrayController &controller,
                                                       const Reply &identify) {
    if (!controller.isAttributeTrue(ModeIds::ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED))
        return;
    uint16_t mirror = 0, parity = 0;
    // The two sizes are neighbouring 16-bit values, low byte first, so the bytes 0x10 0x00 read as
    // 16.
    readerOf(identify).littleEndian16(MODE_MIN_RAID01_STRIP, mirror);
    readerOf(identify).littleEndian16(MODE_MIN_PARITY_STRIP, parity);
    publishNumber<unsigned short>(controller, ModeIds::ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE, mirror);
    publishNumber<unsigned short>(controller, ModeIds::ATTR_NAME_MIN_PARITY_STRIP_SIZE, parity);
}

// The delay is published only for software RAID or VOD controllers. Both facts are read from
// attributes on the controller, so those must be published before this is called.
void ReadArrayControllerInfo::publishSoftwareRaidInfo(Schema::ArrayController &controller,
                                                      const Reply &identify,
                                                      const Reply &mnpStatus) {
    // flagValue builds the text to compare with, here ATTR_VALUE_IS_SOFTWARE_RAID_TRUE, by the
    // same naming rule as the other flags.
    const bool softwareRaid = controller.hasAttributeValue(
        ModeIds::ATTR_NAME_IS_SOFTWARE_RAID, flagValue(ModeIds::ATTR_NAME_IS_SOFTWARE_RAID, true));
    // Removed ahead of the early return, so a controller that no longer qualifies does not keep
    // the delay of an earlier read.
    controller.removeAttribute(ModeIds::ATTR_NAME_MNP_DELAY);
    const bool vod = controller.hasAttributeValue(
        ModeIds::ATTR_NAME_VOD_SUPPORTED, flagValue(ModeIds::ATTR_NAME_VOD_SUPPORTED, true));
    if (!softwareRaid && !vod)
        return;
    // The default stands as long as there are no logical drives. With at least one, the status
    // reply decides, and the delay is 0 if that reply does not supply it.
    uint16_t delay = MNP_DEFAULT;
    if (logicalDriveCount(identify) != 0) {
        delay = 0;
        readerOf(mnpStatus).littleEndian16(MODE_MNP_DELAY, delay);
    }
    publishText(controller, ModeIds::ATTR_NAME_MNP_DELAY, std::to_string(unsigned(delay)));
}

} // namespace Operations
