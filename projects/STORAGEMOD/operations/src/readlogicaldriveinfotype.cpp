// The type step of the logical drive information read, run in the bottom-up
// pass: a data volume, an SSD cache volume or a half of a split mirror set,
// told by the configuration record and the partner found by signature.
#include "readlogicaldriveinfo.h"

#include "devicefinder.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "logicaldriveinforeads.h"
#include "owningdevice.h"
#include "schemalogicaldrive.h"

#include <string>

using namespace LogicalDriveInfoReads;

namespace {

// Offset of the single property byte taken from the configuration reply; the two masks below test
// bits of that byte.
const size_t LDT_DRIVE_PROPERTY = 87; // bOstraScratchPadLogicalDriveProperty
const unsigned LDT_CACHE_DRIVE = 0x04;
const unsigned LDT_BACKUP_HALF = 0x02;

bool ldtHidden(Core::Device &partner) {
    return partner.hasAttributeValue(LdInfoIds::ATTR_NAME_IS_VOLUME_HIDDEN,
                                     flagValue(LdInfoIds::ATTR_NAME_IS_VOLUME_HIDDEN, true));
}

// The type of a drive with both signatures, by its partner and the backup bit.
const char *ldtSplitMirrorType(Schema::LogicalDrive &drive, bool backupHalf) {
    // The answer whenever no confirmed partner exists: with the backup bit set the drive is an
    // orphaned backup, with it clear a plain data volume.
    const char *orphanOrData =
        backupHalf ? LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN
                   : LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA;
    const Common::shared_ptr<Core::Device> found =
        Operations::ReadLogicalDriveInfo::findSplitMirrorPartner(drive);
    // Casting a null pointer yields null, so the test below covers both no match and a device of
    // another class. The raw pointer stays valid because found holds the device until the return.
    Schema::LogicalDrive *partner = dynamic_cast<Schema::LogicalDrive *>(found.get());
    if (partner == nullptr ||
        !Schema::LogicalDrive::isSplitMirrorPartner(
            drive, findOwningArrayController(drive.GetSharedThis()), *partner))
        return orphanOrData;
    // Both flags are the partner's, not this drive's: a primary is known by a partner that is
    // hidden and stamped, a backup by a partner that is neither.
    const bool hidden = ldtHidden(*partner);
    const bool stamped = partner->hasAttribute(LdInfoIds::ATTR_NAME_BACKUP_TIMESTAMP);
    if (!backupHalf)
        return hidden && stamped ? LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY
                                 : LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA;
    // Matters only for a backup half: one whose partner has failed counts as an orphan even when
    // the other two tests pass.
    const bool failed = partner->hasAttributeValue(LdInfoIds::ATTR_NAME_STATUS,
                                                   LdInfoIds::ATTR_VALUE_STATUS_FAILED);
    return !hidden && !stamped && !failed
               ? LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP
               : LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN;
}

} // namespace

namespace Operations {

// Takes the signatures, and the partner's hidden flag, timestamp and status, from attributes, so
// those must be published before this runs.
void ReadLogicalDriveInfo::publishLogicalDriveType(Schema::LogicalDrive &drive) {
    drive.removeAttribute(LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_TYPE);
    // The record's status goes nowhere; a failed read leaves zeros.
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(drive.getDriveNumber());
    Core::OperationReturn ignored;
    executeCommandAndPublishStatus(config, drive, ignored);
    const unsigned property = unsigned(ldiMember(ldiReplyOf(config), LDT_DRIVE_PROPERTY, 1));

    const char *type = LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA;
    // The cache bit wins over the signatures: property 0x06 gives a cache volume, 0x02 with both
    // signatures goes to the partner check as a backup half, and 0x00 without them stays a data
    // volume.
    if ((property & LDT_CACHE_DRIVE) != 0)
        type = LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE;
    else if (drive.hasAttribute(LdInfoIds::ATTR_NAME_SIGNATURE) &&
             drive.hasAttribute(LdInfoIds::ATTR_NAME_SIGNATURE_OTHER))
        type = ldtSplitMirrorType(drive, (property & LDT_BACKUP_HALF) != 0);
    publishText(drive, LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_TYPE, type);
}

Common::shared_ptr<Core::Device>
ReadLogicalDriveInfo::findSplitMirrorPartner(Schema::LogicalDrive &drive) {
    if (!drive.hasAttribute(LdInfoIds::ATTR_NAME_SIGNATURE) ||
        !drive.hasAttribute(LdInfoIds::ATTR_NAME_SIGNATURE_OTHER))
        return Common::shared_ptr<Core::Device>();
    const Common::shared_ptr<Core::Device> controller = findOwningController(drive.GetParent());
    if (controller.isNull())
        return Common::shared_ptr<Core::Device>();
    // The match is crosswise: a drive with signature A and other signature B looks below the
    // controller for the logical drive whose own signature is B.
    Core::DeviceFinder finder(controller);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue(LdInfoIds::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.addCriterion(
        LdInfoIds::ATTR_NAME_SIGNATURE,
        Core::AttributeValue(drive.getAttributeAsString(LdInfoIds::ATTR_NAME_SIGNATURE_OTHER)));
    return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

} // namespace Operations
