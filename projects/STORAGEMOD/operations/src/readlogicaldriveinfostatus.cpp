// The status step of the logical drive information read: the drive's status
// and encryption state, its path state, the progress of a rebuild, an
// expansion or a parity initialisation with the physical drives being
// rebuilt, and the media exchange, expand failure and missing drive count.
#include "readlogicaldriveinfo.h"

#include "devicefinder.h"
#include "discoverarray.h"
#include "drivecmds.h"
#include "drivemap.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "logicaldriveinforeads.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <string>

using namespace LogicalDriveInfoReads;

namespace {

// _LOGICAL_DRIVE_STATUS.
const size_t LDS_MISSING_DRIVES = 5;           // wMissingDriveCount
// The 32-bit count of blocks left; when it is all ones the 64-bit count at offset 988 is used
// instead, provided that one is not zero.
const size_t LDS_BLOCKS_LEFT = 421;            // dwBlocksLeftToRecover
const size_t LDS_MEDIA_EXCHANGED = 535;        // bMediaExchanged
const size_t LDS_EXPAND_FAILURE = 537;         // bExpandFailure
// One byte, with 0xFF for no drive named here. The two-byte member at 1002 is looked at next, with
// 0xFFFF as its own empty value.
const size_t LDS_BIG_DRIVE_REBUILDING = 987;   // bBigDriveRebuilding
const size_t LDS_BIG_BLOCKS_LEFT = 988;        // qwBigBlocksLeftToRecover
const size_t LDS_EXTENDED_REBUILDING = 1002;   // wExtendedDriveRebuilding
const size_t LDS_ENCRYPTION_FLAGS = 1026;      // bEncryptionFlags
const size_t LDS_CABLING_FLAGS = 1027;         // bRedundantCablingFlags
// The record's own length, which decides whether the additional encryption flags at offset 1051
// are present.
const size_t LDS_FIXED_LENGTH = 1044;          // dwFixedStructureLength
const size_t LDS_ADDITIONAL_ENCRYPTION = 1051; // bAdditionalEncryptionFlags
// _LOGICAL_DRIVE_CONFIG.
const size_t LDS_CONFIG_DRIVE_PROPERTY = 87; // bOstraScratchPadLogicalDriveProperty

// The physical drive statuses the rebuild marks.
const char *const LDS_DRIVE_STATUS_OK = "ATTR_VALUE_STATUS_OK";
// Rebuilding is written over whatever status the drive has, while waiting replaces only an OK
// status, so a drive in any other state keeps it.
const char *const LDS_DRIVE_STATUS_REBUILDING = "ATTR_VALUE_STATUS_REBUILDING";
const char *const LDS_DRIVE_STATUS_REBUILD_WAIT = "ATTR_VALUE_STATUS_REBUILD_WAIT";

// Maps each bit to the attribute that reports it. Bit 0 is not listed, as it is the on or off
// state and is published on its own.
const struct {
    unsigned bit;
    const char *const *name;
} LDS_ENCRYPTION_BITS[] = {
    {0x02, &LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT},
    {0x04, &LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT},
    {0x08, &LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_RUNNING},
    {0x10, &LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_WAITING},
    {0x20, &LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING},
};

// The code is a three-bit field. Values 0 and 5 to 7 have no row and are published as no
// operation.
const LdiCodeText LDS_VOLATILE_KEY_STATES[] = {
    {1,
     &LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_BACKUP_IN_PROGRESS},
    {2,
     &LdInfoIds::
         ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_BACKUP_AND_SET_IN_PROGRESS},
    {3,
     &LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_RESTORE_IN_PROGRESS},
    {4,
     &LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_DELETE_IN_PROGRESS},
};

// The encryption state of a drive on an encrypting controller.
void ldsPublishEncryption(Schema::LogicalDrive &drive, const LdiReply &status) {
    const unsigned flags = unsigned(ldiMember(status, LDS_ENCRYPTION_FLAGS, 1));
    const bool on = (flags & 0x01u) != 0;
    // Published before the configuration is read, so the on or off state reaches every drive
    // handled here, cache volumes included.
    drive.addAttribute(Core::AttributePair(
        LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION,
        Core::AttributeValue(on ? LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON
                                : LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_OFF)));
    // Whether the drive is a cache volume: its configuration, whose status
    // goes nowhere (a failed read leaves zeros: not a cache volume).
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(drive.getDriveNumber());
    Core::OperationReturn ignored;
    executeCommandAndPublishStatus(config, drive, ignored);
    const bool cacheVolume =
        (ldiMember(ldiReplyOf(config), LDS_CONFIG_DRIVE_PROPERTY, 1) & 0x04u) != 0;
    // The detail flags below are for encrypted drives that are not cache volumes; the others end
    // with the on or off state alone.
    if (!on || cacheVolume)
        return;
    // Each bit is published as true or false, so a finished operation is shown as false and not
    // left at true. Flags of 0x09 mean encryption on and a rekey running, with the other four
    // false.
    for (const auto &row : LDS_ENCRYPTION_BITS)
        publishFlag(drive, *row.name, (flags & row.bit) != 0);
    // A record of length 1051 ends at byte 1050, so the additional flags are read only when the
    // length is greater.
    if (ldiMember(status, LDS_FIXED_LENGTH, 4) <= LDS_ADDITIONAL_ENCRYPTION)
        return;
    const unsigned keys = unsigned(ldiMember(status, LDS_ADDITIONAL_ENCRYPTION, 1));
    publishFlag(drive, LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE,
                (keys & 0x01u) != 0);
    publishFlag(drive, LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP,
                (keys & 0x02u) != 0);
    // The operation code sits in bits 2 to 4, above the two flags. A byte of 0x0D gives volatile
    // keys, no backup and code 3, a restore in progress.
    publishText(
        drive, LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS,
        ldiTextOfCode(
            LDS_VOLATILE_KEY_STATES, (keys >> 2) & 0x7u,
            LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_NO_OP));
}

// A percentage attribute, when its base allows one.
void ldsPublishPercent(Schema::LogicalDrive &drive, const char *name, uint64_t base,
                       uint64_t left) {
    // progressPercent reports through its result whether a percentage could be made; when it could
    // not, the attribute stays absent instead of showing a false zero.
    double percent = 0.0;
    if (Operations::ReadLogicalDriveInfo::progressPercent(base, left, percent))
        publishText(drive, name, ldiPercentText(percent));
}

// Reads a number back from the text of an attribute. The block counts fetched this way are
// published by publishGeometry, not taken from the status record.
uint64_t ldsDriveNumber(Schema::LogicalDrive &drive, const char *name) {
    uint64_t value = 0;
    Common::parseInteger<unsigned long>(value, drive.getAttributeAsString(name));
    return value;
}

// A rebuild: the drives being rebuilt marked, the blocks left and the
// progress, of the whole drive and of its fault tolerance.
void ldsPublishRebuild(Schema::LogicalDrive &drive, const LdiReply &status, uint64_t left) {
    BMICDevice &transport = drive;
    StructureMaps::ReplacementDrives map(transport);
    // The map of replacement drives is read out of the same status record. It serves twice: its
    // bits choose the drives to mark, and their count enters the fault tolerance progress.
    map.readFrom(
        reinterpret_cast<const StructureMaps::ReplacementDrives::Structure *>(status.get()),
        size_t(status.size()));
    const unsigned long long replacements = map.setBitCount();

    const Common::shared_ptr<Core::Device> controller = findOwningController(drive.GetSharedThis());
    const unsigned bigRebuilding = unsigned(ldiMember(status, LDS_BIG_DRIVE_REBUILDING, 1));
    const unsigned extendedRebuilding = unsigned(ldiMember(status, LDS_EXTENDED_REBUILDING, 2));
    // Three sources are tried in turn for the drive being rebuilt: the one-byte number, the
    // two-byte number, and last the table of percentages per drive, which can name more than one.
    if (bigRebuilding != 0xFF) {
        Operations::ReadLogicalDriveInfo::publishRebuildDriveStatus(controller,
                                                                    uint16_t(bigRebuilding), map);
    } else if (extendedRebuilding != 0xFFFF) {
        Operations::ReadLogicalDriveInfo::publishRebuildDriveStatus(
            controller, uint16_t(extendedRebuilding), map);
    } else {
        StructureMaps::DriveRebuildPercentage percentages(transport);
        percentages.readFrom(
            reinterpret_cast<const StructureMaps::DriveRebuildPercentage::Structure *>(
                status.get()),
            size_t(status.size()));
        // From 1 to 99 percent means a rebuild under way; 0 and 100 are passed over. With drives 2
        // and 5 both under way, the call for 2 may mark 5 as waiting, and the call for 5 then
        // marks it as rebuilding. Drive 2 is not set back, because its status is no longer OK.
        for (unsigned long long i = 0; i < percentages.count(); ++i) {
            const uint64_t percent = percentages.elementAt(i);
            if (percent >= 1 && percent <= 99)
                Operations::ReadLogicalDriveInfo::publishRebuildDriveStatus(controller, uint16_t(i),
                                                                            map);
        }
    }

    // Published before the percentage is tried, so the blocks left are shown even when the drive
    // has no usable block count to measure them against.
    publishText(drive, LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, std::to_string(left));
    double percent = 0.0;
    if (!Operations::ReadLogicalDriveInfo::progressPercent(
            ldsDriveNumber(drive, LdInfoIds::ATTR_NAME_BLOCKS_PER_DRIVE), left, percent))
        return;
    publishText(drive, LdInfoIds::ATTR_NAME_REBUILD_PERCENT_COMPLETE, ldiPercentText(percent));
    // Replacements still rebuilding count in part and the other tolerance drives in full. With a
    // tolerance of 2, one replacement and 40 percent done, the result is 40 / 2 + 1 * 50 = 70
    // percent; with two replacements it is 20. More replacements than tolerance would make the
    // unsigned difference wrap, so that case is left out.
    const uint16_t tolerance = Common::toInteger<unsigned short>(
        drive.getAttributeAsString(LdInfoIds::ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE));
    // Without a replacement drive the share would pass 100 percent.
    if (tolerance != 0 && replacements != 0 && replacements <= tolerance)
        publishText(drive, LdInfoIds::ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE,
                    ldiPercentText(percent / tolerance +
                                   double(tolerance - replacements) * (100.0 / tolerance)));
}

} // namespace

namespace Operations {

// Publishes the status first, since the branch on the drive's state reads it back, and may replace
// it near the end. The percentages rest on attributes of the geometry and configuration steps, and
// the last status check on the association of the cache step.
void ReadLogicalDriveInfo::publishStatusDetails(Schema::LogicalDrive &drive,
                                                const LdiReply &status) {
    publishText(drive, LdInfoIds::ATTR_NAME_STATUS, Schema::LogicalDrive::toStatusValue(status));
    const Common::shared_ptr<Core::Device> controller =
        findOwningArrayController(drive.GetParent());
    if (ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_ENCRYPTION_ENABLED) ==
        LdInfoControllerIds::ATTR_VALUE_ENCRYPTION_ENABLED_TRUE)
        ldsPublishEncryption(drive, status);
    if (ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_MULTI_PATH_SUPPORTED) ==
        LdInfoControllerIds::ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE)
        publishText(drive, LdInfoIds::ATTR_NAME_MULTI_DOMAIN_STATUS,
                    (ldiMember(status, LDS_CABLING_FLAGS, 1) & 0x02u) != 0
                        ? LdInfoIds::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                        : LdInfoIds::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);

    // Removed together before the branch, so that a drive that has finished a rebuild or an
    // expansion does not keep its last progress. Each branch then publishes just what fits its
    // state.
    ldiRemoveAttributes(drive, {LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_REBUILD,
                                LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_EXPAND,
                                LdInfoIds::ATTR_NAME_REBUILD_PERCENT_COMPLETE,
                                LdInfoIds::ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE,
                                LdInfoIds::ATTR_NAME_EXPAND_PERCENT_COMPLETE,
                                LdInfoIds::ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE_EXTENDED});

    // The 64-bit count takes over when the 32-bit one is all ones. If the 64-bit count is zero,
    // the 32-bit value is kept as it stands.
    uint64_t left = ldiMember(status, LDS_BLOCKS_LEFT, 4);
    if (left == 0xFFFFFFFFull && ldiMember(status, LDS_BIG_BLOCKS_LEFT, 8) != 0)
        left = ldiMember(status, LDS_BIG_BLOCKS_LEFT, 8);
    const std::string state = drive.getAttributeAsString(LdInfoIds::ATTR_NAME_STATUS);
    if (state == LdInfoIds::ATTR_VALUE_STATUS_RECOVERING) {
        ldsPublishRebuild(drive, status, left);
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_READY_FOR_RECOVERY) {
        // The work is queued and not begun, so the progress is a fixed zero and no block count is
        // needed. A queued expansion is treated the same way.
        publishText(drive, LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_REBUILD, std::to_string(left));
        publishText(drive, LdInfoIds::ATTR_NAME_REBUILD_PERCENT_COMPLETE, ldiPercentText(0.0));
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_EXPANDING ||
               state == LdInfoIds::ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEYING ||
               state == LdInfoIds::ATTR_VALUE_STATUS_ENCRYPTION_MIGRATION) {
        // Expansion, rekeying and encryption migration run over the whole volume, so their base is
        // the usable blocks; a rebuild and a parity initialisation are measured against the blocks
        // per drive.
        publishText(drive, LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, std::to_string(left));
        ldsPublishPercent(drive, LdInfoIds::ATTR_NAME_EXPAND_PERCENT_COMPLETE,
                          ldsDriveNumber(drive, LdInfoIds::ATTR_NAME_USEABLE_BLOCKS), left);
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION) {
        publishText(drive, LdInfoIds::ATTR_NAME_BLOCKS_LEFT_TO_EXPAND, std::to_string(left));
        publishText(drive, LdInfoIds::ATTR_NAME_EXPAND_PERCENT_COMPLETE, ldiPercentText(0.0));
    } else if (state == LdInfoIds::ATTR_VALUE_STATUS_RPI_IN_PROGRESS) {
        double percent = 0.0;
        // Published as a number, unlike the other percentages, which go out as text.
        if (progressPercent(ldsDriveNumber(drive, LdInfoIds::ATTR_NAME_BLOCKS_PER_DRIVE), left,
                            percent))
            publishNumber(drive, LdInfoIds::ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE_EXTENDED,
                          percent);
    }

    // Here presence is the signal: the attribute is true or absent, never false. The expand
    // failure below follows the same pattern.
    drive.removeAttribute(LdInfoIds::ATTR_NAME_MEDIA_EXCHANGE_READY);
    if (ldiMember(status, LDS_MEDIA_EXCHANGED, 1) != 0)
        publishFlag(drive, LdInfoIds::ATTR_NAME_MEDIA_EXCHANGE_READY, true);
    drive.removeAttribute(LdInfoIds::ATTR_NAME_EXPAND_FAILURE);
    if (ldiMember(status, LDS_EXPAND_FAILURE, 1) != 0)
        publishFlag(drive, LdInfoIds::ATTR_NAME_EXPAND_FAILURE, true);

    // An absent caching association counts as none: such a drive keeps its
    // status.
    const bool ssdCaching =
        ldiTextOf(controller, LdInfoControllerIds::ATTR_NAME_SSD_CACHING_SUPPORTED) ==
        flagValue(LdInfoControllerIds::ATTR_NAME_SSD_CACHING_SUPPORTED, true);
    // A drive with a cache role on a controller without SSD caching has its status replaced. This
    // comes after the branch on the state, so progress published for the original status stays on
    // the drive.
    if (!ssdCaching && drive.hasAttribute(LdInfoIds::ATTR_NAME_CACHING_ASSOCIATION) &&
        !drive.hasAttributeValue(LdInfoIds::ATTR_NAME_CACHING_ASSOCIATION,
                                 LdInfoIds::ATTR_VALUE_CACHING_ASSOCIATION_NONE))
        publishText(drive, LdInfoIds::ATTR_NAME_STATUS,
                    LdInfoIds::ATTR_VALUE_STATUS_UNSUPPORTED_ON_THIS_CONTROLLER);

    // The count is published only where the controller says it supports it; elsewhere the member
    // is not taken as meaningful.
    if (!controller.isNull() &&
        controller->isAttributeTrue(LdInfoControllerIds::ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED))
        publishNumber(drive, LdInfoIds::ATTR_NAME_MISSING_DRIVE_COUNT,
                      uint16_t(ldiMember(status, LDS_MISSING_DRIVES, 2)));
}

// Marks drive k as rebuilding and the other drives of the map as waiting. With drives 2, 5 and 7
// in the map and k at 5, drive 5 is rebuilding and 2 and 7 wait if their status was OK. It writes
// to the physical drives, not to the logical drive being read.
void ReadLogicalDriveInfo::publishRebuildDriveStatus(
    const Common::shared_ptr<Core::Device> &controller, uint16_t k, const DriveMap &map) {
    if (controller.isNull())
        return;
    // Searches below the controller for a physical drive with this device number. Both criteria
    // are needed, since the number alone does not say what type of device it belongs to. The
    // result is null when no drive matches, so both uses test it.
    const auto find = [&controller](unsigned long long number) {
        Core::DeviceFinder finder(controller);
        finder.addCriterion(
            Interface::KORALMod::Device::ATTR_NAME_TYPE,
            Core::AttributeValue(
                Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE));
        finder.addCriterion(LdInfoDriveIds::ATTR_NAME_DEVICE_NUMBER,
                            Core::AttributeValue(std::to_string(number)));
        return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    };
    // Drive k is marked without asking whether the map contains it, because its number comes from
    // the rebuild members of the status record.
    const Common::shared_ptr<Core::Device> rebuilding = find(k);
    if (!rebuilding.isNull())
        publishText(*rebuilding, LdInfoDriveIds::ATTR_NAME_STATUS, LDS_DRIVE_STATUS_REBUILDING);
    for (unsigned long long i = 0; i < map.count(); ++i) {
        if (!map.isSet(i) || i == k)
            continue;
        // The OK test keeps a drive that is already rebuilding from being set back to waiting when
        // this method runs again for another drive of the same map.
        const Common::shared_ptr<Core::Device> waiting = find(i);
        if (!waiting.isNull() &&
            waiting->hasAttributeValue(LdInfoDriveIds::ATTR_NAME_STATUS, LDS_DRIVE_STATUS_OK))
            publishText(*waiting, LdInfoDriveIds::ATTR_NAME_STATUS, LDS_DRIVE_STATUS_REBUILD_WAIT);
    }
}

} // namespace Operations
