// IO path and miscellaneous feature support of the controller information
// read.
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "discoverarray.h"
#include "globalcapabilitymask.h"
#include "interfaceidentifier.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_NAME_ORVELIN);
INTERFACE_IDENTIFIER(ATTR_NAME_VOD_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_IO_ACCEL_ADVANCED_WRITES_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_SIGNED_FIRMWARE_REQUIRED);
INTERFACE_IDENTIFIER(ATTR_NAME_ACE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_MOVE_LUN_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_LUN_PROFILING_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL);
INTERFACE_IDENTIFIER(ATTR_NAME_DIAGNOSTIC_MODE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_DCACHE_ERROR_HANDLING_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_ICACHE_ERROR_HANDLING_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_FAMILY_ID_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace PathIds = Interface::StorageMod::ArrayController;

const size_t PATH_CONTROLLER_FLAGS = 41; // bControllerFlags
const size_t PATH_FEATURES_SUPPORTED = ControllerStructures::IdentifyController::FEATURES_SUPPORTED;
const size_t PATH_EVEN_MORE_FLAGS =
    ControllerStructures::IdentifyController::EVEN_MORE_CONTROLLER_FLAGS;
const size_t PATH_EXTRA_FLAGS = 286;

// The miscellaneous flags, false until a source sets them.
struct MiscFlags {
    // Only page C/1 sets this one, and publishMiscFeatureSupport publishes it only when feature
    // pages were read.
    bool signedFirmware = false;
    bool vod = false;
    bool ace = false;
    bool moveLun = false;
    bool lunProfiling = false;
    bool inconsistencyEventControl = false;
    bool diagnosticMode = false;
    bool dcacheErrorHandling = false;
    bool icacheErrorHandling = false;
    bool familyId = false;
    bool missingDriveCount = false;
    // Only page C/1 sets this one too, but it is published either way, so without feature pages it
    // reads false.
    bool debugToken = false;
};

// Page C/1: bFlags1 at 4, bFlags2 at 5, bFlags3 at 7, each only within the
// page's own length.
MiscFlags miscPageFlags(const Reply &pages) {
    // If the page is missing or empty, these defaults are returned as they are. The caller does
    // not go on to the identify reply, so the features are then reported as unsupported.
    MiscFlags flags;
    Common::BoundedReader page;
    if (!nonEmptyPage(pages, true, 0xC, 0x1, page))
        return flags;
    // The second argument is a byte offset from the start of the page and the third a bit number,
    // with 0 the lowest bit.
    flags.diagnosticMode = bit8(page, 4, 0);
    flags.inconsistencyEventControl = bit8(page, 4, 4);
    flags.vod = bit8(page, 5, 0);
    flags.ace = bit8(page, 5, 1);
    flags.moveLun = bit8(page, 5, 3);
    flags.lunProfiling = bit8(page, 5, 4);
    flags.signedFirmware = bit8(page, 5, 5);
    flags.dcacheErrorHandling = bit8(page, 5, 6);
    flags.icacheErrorHandling = bit8(page, 5, 7);
    // The third flag byte is at 7, not directly behind the second; byte 6 is not read here.
    flags.familyId = bit8(page, 7, 1);
    flags.missingDriveCount = bit8(page, 7, 2);
    flags.debugToken = bit8(page, 7, 7);
    return flags;
}

// Gathers the same flags from several places in the identify reply for controllers without feature
// pages. signedFirmware, familyId, missingDriveCount and debugToken have no source here and stay
// false.
MiscFlags miscIdentifyFlags(const Schema::ArrayController &controller, const Reply &identify) {
    MiscFlags flags;
    const Common::BoundedReader data = readerOf(identify);
    // Either the feature bit or the controller's name is enough, so the name attribute must
    // already be on the controller when this runs.
    flags.vod = bit8(data, PATH_FEATURES_SUPPORTED, 2) ||
                controller.getAttributeAsString(PathIds::ATTR_NAME_CONTROLLER_NAME) ==
                    PathIds::ATTR_VALUE_CONTROLLER_NAME_ORVELIN;
    flags.ace = bit8(data, PATH_FEATURES_SUPPORTED, 4);
    // This and the next flag are in the fifth byte of the features field, four bytes behind the
    // one that holds the vod and ace bits.
    flags.moveLun = bit8(data, PATH_FEATURES_SUPPORTED + 4, 2);
    flags.lunProfiling = bit8(data, PATH_FEATURES_SUPPORTED + 4, 4);
    // The length test comes first, so a reply that ends before this flag word leaves the flag
    // false.
    flags.inconsistencyEventControl =
        identifyControllerCoversOffset268(identify.data(), identify.size()) &&
        bit32(identify, PATH_EVEN_MORE_FLAGS, 4);
    flags.diagnosticMode = bit8(data, PATH_CONTROLLER_FLAGS, 1);
    // One length test serves both flags because they are bits 20 and 21 of the same 32-bit word.
    if (identifyControllerCoversOffset286(identify.data(), identify.size())) {
        flags.dcacheErrorHandling = bit32(identify, PATH_EXTRA_FLAGS, 20);
        flags.icacheErrorHandling = bit32(identify, PATH_EXTRA_FLAGS, 21);
    }
    return flags;
}

} // namespace

namespace Operations {

// Takes the three flags either from page 8/1 or from the identify reply, without mixing the two,
// and publishes them for controllers in RAID mode only.
void ReadArrayControllerInfo::publishIOBypassSupport(Schema::ArrayController &controller,
                                                     const Reply &identify,
                                                     const Reply &featurePages,
                                                     bool featurePagesAvailable) {
    // advancedWrites is set from the page alone; on the identify path it keeps this false.
    bool scheduler = false, bypass = false, advancedWrites = false;
    if (featurePagesAvailable) {
        Common::BoundedReader page;
        // When feature pages were read but this page is missing or empty, all three flags stay
        // false, even if the identify reply has its bits set.
        if (nonEmptyPage(featurePages, true, 0x8, 0x1, page)) {
            scheduler = bit8(page, 4, 0);
            bypass = bit8(page, 4, 1);
            advancedWrites = bit8(page, 4, 3);
        }
    } else if (identifyControllerCoversOffset268(identify.data(), identify.size())) {
        scheduler = bit32(identify, PATH_EVEN_MORE_FLAGS, 30);
        // On this path the controller's bit is not enough: the global capability mask must allow
        // the path as well. The page path above does not consult the mask.
        bypass = bit32(identify, PATH_EVEN_MORE_FLAGS, 17) &&
                 Interface::StorageMod::GlobalCapabilityMaskClass::m_ZentaPathSupport;
    }
    // Outside RAID mode the routine ends without touching the three attributes, so values already
    // on the controller stay as they are.
    if (!controller.isRaidMode())
        return;
    publishFlag(controller, PathIds::ATTR_NAME_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED, scheduler);
    publishFlag(controller, PathIds::ATTR_NAME_IO_BYPASS_SUPPORTED, bypass);
    publishFlag(controller, PathIds::ATTR_NAME_IO_ACCEL_ADVANCED_WRITES_SUPPORTED, advancedWrites);
}

// Fills one MiscFlags from a single source and publishes from it, so the code below does not
// depend on where a flag came from, except for signedFirmware.
void ReadArrayControllerInfo::publishMiscFeatureSupport(Schema::ArrayController &controller,
                                                        const Reply &identify,
                                                        const Reply &featurePages,
                                                        bool featurePagesAvailable) {
    const MiscFlags flags = featurePagesAvailable ? miscPageFlags(featurePages)
                                                  : miscIdentifyFlags(controller, identify);
    // Without feature pages this attribute is not written at all, rather than written as false, so
    // that unknown is not reported as not required.
    if (featurePagesAvailable)
        publishFlag(controller, PathIds::ATTR_NAME_SIGNED_FIRMWARE_REQUIRED, flags.signedFirmware);
    // These five flags are published in RAID mode only. publishSoftwareRaidInfo later reads the
    // VOD attribute to decide on the MNP delay, so this routine has to run before it for the delay
    // to follow the current value.
    if (controller.isRaidMode()) {
        publishFlag(controller, PathIds::ATTR_NAME_VOD_SUPPORTED, flags.vod);
        publishFlag(controller, PathIds::ATTR_NAME_ACE_SUPPORTED, flags.ace);
        publishFlag(controller, PathIds::ATTR_NAME_MOVE_LUN_SUPPORTED, flags.moveLun);
        publishFlag(controller, PathIds::ATTR_NAME_LUN_PROFILING_SUPPORTED, flags.lunProfiling);
        publishFlag(controller,
                    PathIds::ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL,
                    flags.inconsistencyEventControl);
    }
    // From here on the flags are published in every controller mode.
    publishFlag(controller, PathIds::ATTR_NAME_DIAGNOSTIC_MODE_ENABLED, flags.diagnosticMode);
    publishFlag(controller, PathIds::ATTR_NAME_DCACHE_ERROR_HANDLING_SUPPORTED,
                flags.dcacheErrorHandling);
    publishFlag(controller, PathIds::ATTR_NAME_ICACHE_ERROR_HANDLING_SUPPORTED,
                flags.icacheErrorHandling);
    publishFlag(controller, PathIds::ATTR_NAME_FAMILY_ID_SUPPORTED, flags.familyId);
    publishFlag(controller, PathIds::ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED,
                flags.missingDriveCount);
    // On the identify path this publishes false, since miscIdentifyFlags never sets the flag.
    publishFlag(controller, PathIds::ATTR_NAME_DEBUG_TOKEN_SUPPORTED, flags.debugToken);
}

} // namespace Operations
