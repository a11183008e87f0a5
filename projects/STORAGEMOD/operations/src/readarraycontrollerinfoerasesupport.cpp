// Erase, sanitize and rebuild support of the controller information read.
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "controllerstructures.h"
#include "discoverarray.h"
#include "discoversensors.h"
#include "drivesanitize.h"
#include "globalcapabilitymask.h"
#include "interfaceidentifier.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Works out which erase, sanitize and rebuild functions a controller supports and publishes them
// as flags. publishEraseAndRebuildSupport fills one EraseFlags from a single source: the feature
// pages when they are available, otherwise the identify reply. The two path functions also publish
// the attributes that depend on the controller mode themselves, before the shared flags go out. Of
// those shared flags, the sensor flag is published in every mode and the rest only in RAID mode.
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_ERASE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_ERASE_ON_RAID);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_ERASE_ON_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_DRIVE_ERASE_ON_MIXED);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_ON_RAID);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_ON_HBA);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_ON_MIXED);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_MODIFY_REBUILD_MODE_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_IS_ROLLBACK_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_ENHANCED_RPI_SUPPORTED);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

using namespace ControllerInfoReads;

namespace {

namespace EraseIds = Interface::StorageMod::ArrayController;

const size_t ERASE_FEATURES_SUPPORTED =
    ControllerStructures::IdentifyController::FEATURES_SUPPORTED;
const size_t ERASE_EVEN_MORE_FLAGS =
    ControllerStructures::IdentifyController::EVEN_MORE_CONTROLLER_FLAGS;
// Belongs with the length check identifyControllerCoversOffset286; a change to this offset needs a
// matching check.
const size_t ERASE_EXTRA_FLAGS = 286;

// The working flags, false until a source sets them.
struct EraseFlags {
    // The false defaults matter: a flag whose page or reply bytes are absent is still published by
    // the caller, as not supported.
    bool sanitize = false;
    bool driveErase = false;
    bool logicalDriveErase = false;
    bool modifyRebuildMode = false;
    bool rollback = false;
    bool rapidParityInitialization = false;
    bool enhancedRpi = false;
    bool rapidRebuild = false;
    bool bmicSensor = false;
};

// Page 4/1 (bFlags1 at 4, bMonitoringFlags at 5), then what page 4/2
// (bWriteEraseSupport 4, bSanitizeEraseSupport 5, bSanitizeLockSupport 6)
// publishes: each member only within the page's own length.
void erasePagePath(Schema::ArrayController &controller, const Reply &pages, EraseFlags &flags) {
    Common::BoundedReader background;
    if (nonEmptyPage(pages, true, 0x4, 0x1, background)) {
        // Bit 1 answers for both attributes here, while the identify reply has a separate bit for
        // each. As an example of the whole byte, 0x84 sets bits 2 and 7, giving sanitize and drive
        // erase and nothing else.
        flags.rapidParityInitialization = flags.enhancedRpi = bit8(background, 4, 1);
        flags.sanitize = bit8(background, 4, 2);
        flags.modifyRebuildMode = bit8(background, 4, 3);
        flags.logicalDriveErase = bit8(background, 4, 4);
        flags.rapidRebuild = bit8(background, 4, 5);
        flags.rollback = bit8(background, 4, 6);
        flags.driveErase = bit8(background, 4, 7);
        flags.bmicSensor = bit8(background, 5, 1);
    }
    // The mask can only withdraw sanitize support. It has to be applied before the flag is
    // published below and again by the caller.
    flags.sanitize =
        flags.sanitize && Interface::StorageMod::GlobalCapabilityMaskClass::m_SanitizeSupport;

    Common::BoundedReader erase;
    // Without page 4/2 the flags from page 4/1 still reach the caller; only the attributes for the
    // separate modes and the sanitize lock stay untouched.
    if (!pageEntry(pages, true, 0x4, 0x2, erase))
        return;
    publishFlag(controller, EraseIds::ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED, flags.sanitize);
    publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_SUPPORTED, flags.driveErase);
    // A page that ends before byte 4 or byte 5 leaves the matching attributes unpublished instead
    // of reporting them as false. The lock flags further down are published whatever the length.
    if (erase.contains(4, 1)) {
        publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_ON_RAID, bit8(erase, 4, 0));
        publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_ON_HBA, bit8(erase, 4, 1));
        publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_ON_MIXED, bit8(erase, 4, 2));
        if (erase.contains(5, 1)) {
            publishFlag(controller, EraseIds::ATTR_NAME_SANITIZE_ON_RAID, bit8(erase, 5, 0));
            publishFlag(controller, EraseIds::ATTR_NAME_SANITIZE_ON_HBA, bit8(erase, 5, 1));
            publishFlag(controller, EraseIds::ATTR_NAME_SANITIZE_ON_MIXED, bit8(erase, 5, 2));
        }
    }
    // Freeze and anti-freeze both follow bit 0.
    publishFlag(controller, EraseIds::ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED, bit8(erase, 6, 0));
    publishFlag(controller, EraseIds::ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED,
                bit8(erase, 6, 0));
}

void eraseIdentifyPath(Schema::ArrayController &controller, const Reply &identify,
                       EraseFlags &flags) {
    // The two flag groups have separate length checks, because a reply may reach one and not the
    // other. The check matters most for logical drive erase, whose bit is inverted: a missing bit
    // taken as 0 would read as supported, whereas skipping the group keeps the default of false.
    if (identifyControllerCoversOffset286(identify.data(), identify.size())) {
        flags.sanitize = bit32(identify, ERASE_EXTRA_FLAGS, 11) &&
                         Interface::StorageMod::GlobalCapabilityMaskClass::m_SanitizeSupport;
        flags.bmicSensor = bit32(identify, ERASE_EXTRA_FLAGS, 17);
        // A set bit 6 says logical drive erase is not supported.
        flags.logicalDriveErase = !bit32(identify, ERASE_EXTRA_FLAGS, 6);
        flags.modifyRebuildMode = bit32(identify, ERASE_EXTRA_FLAGS, 10);
    }
    if (identifyControllerCoversOffset268(identify.data(), identify.size())) {
        flags.rapidParityInitialization = bit32(identify, ERASE_EVEN_MORE_FLAGS, 16);
        flags.rollback = bit32(identify, ERASE_EVEN_MORE_FLAGS, 22);
        flags.enhancedRpi = bit32(identify, ERASE_EVEN_MORE_FLAGS, 23);
        flags.rapidRebuild = bit32(identify, ERASE_EVEN_MORE_FLAGS, 29);
    }
    flags.driveErase = bit8(readerOf(identify), ERASE_FEATURES_SUPPORTED, 0);
    // The identify reply is not consulted for the separate modes, so fixed answers are given: RAID
    // yes, HBA and mixed no, whatever driveErase says. The matching sanitize attributes and the
    // lock attributes are not written on this path.
    publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_ON_RAID, true);
    publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_ON_HBA, false);
    publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_ON_MIXED, false);
}

} // namespace

namespace Operations {

void ReadArrayControllerInfo::publishEraseAndRebuildSupport(Schema::ArrayController &controller,
                                                            const Reply &identify,
                                                            const Reply &featurePages,
                                                            bool featurePagesAvailable) {
    // A fresh set for each call, so nothing carries over from an earlier read or another
    // controller.
    EraseFlags flags;
    if (featurePagesAvailable)
        erasePagePath(controller, featurePages, flags);
    else
        eraseIdentifyPath(controller, identify, flags);

    publishFlag(controller, EraseIds::ATTR_NAME_BMIC_SENSOR_SUPPORTED, flags.bmicSensor);
    // Outside RAID mode the remaining attributes are neither set nor removed here, so they keep
    // what the chosen path or an earlier read gave them.
    if (!controller.isRaidMode())
        return;
    // After the page path this may repeat a value already published from page 4/2; both come from
    // the same flag, so they agree.
    publishFlag(controller, EraseIds::ATTR_NAME_CONTROLLER_SANITIZE_SUPPORTED, flags.sanitize);
    publishFlag(controller, EraseIds::ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED,
                flags.logicalDriveErase);
    publishFlag(controller, EraseIds::ATTR_NAME_MODIFY_REBUILD_MODE_SUPPORTED,
                flags.modifyRebuildMode);
    publishFlag(controller, EraseIds::ATTR_NAME_IS_ROLLBACK_SUPPORTED, flags.rollback);
    publishFlag(controller, EraseIds::ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED,
                flags.rapidParityInitialization);
    publishFlag(controller, EraseIds::ATTR_NAME_ENHANCED_RPI_SUPPORTED, flags.enhancedRpi);
    publishFlag(controller, EraseIds::ATTR_NAME_RAPID_REBUILD_SUPPORTED, flags.rapidRebuild);
    publishFlag(controller, EraseIds::ATTR_NAME_DRIVE_ERASE_SUPPORTED, flags.driveErase);
}

} // namespace Operations
