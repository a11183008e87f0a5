/*
 * Decodes a logical drive status reply by hanging readable nodes on a structure whose raw members
 * are looked up by name. annotateLogicalDriveStatus drives the work: the fields at fixed offsets
 * come first, then the cabling flags and path failure map, and last the maps whose position the
 * reply itself gives. Values are read from the reply and nodes are written to the structure, so
 * both have to describe the same read. The members map limits the remap count entries to the
 * drives it holds, and maxPhysical decides whether the extended maps are looked at.
 */
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "interfacediagnosticmod.h"
#include "logicaldrivediagnostic.h"
#include "logicaldrivediagnosticidentifiers.h"
#include "readlogicaldriveinfo.h"
#include "schemalogicaldrive.h"

#include <string>

namespace {

namespace StatusTree = Interface::DiagnosticMod::AttributeComposite;
namespace StatusLd = Interface::StorageMod::LogicalDrive;
namespace StatusDiagLd = Interface::DiagnosticMod::LogicalDrive;
using LogicalDriveDiagnostic::FlagBit;
using LogicalDriveDiagnostic::MemberDriveMap;
using LogicalDriveDiagnostic::replyByte;
using LogicalDriveDiagnostic::replyWord;
using Operations::ReadDeviceDiagnosticInfo;

// Texts no identifier of the storage model names yet, spelt here.
const char *const STATUS_EXPAND_FAILURE_REASON = "ATTR_NAME_EXPAND_FAILURE_REASON";
const char *const STATUS_MEDIA_EXCHANGE_READY_TRUE = "ATTR_VALUE_MEDIA_EXCHANGE_READY_TRUE";
const char *const STATUS_MEDIA_EXCHANGE_READY_FALSE = "ATTR_VALUE_MEDIA_EXCHANGE_READY_FALSE";
// The key of the unit status meta value: the code itself stands beside it.
const char *const STATUS_UNIT_STATUS_KEY = "ATTR_NAME_STATUS";

// The status members, by their reply offsets.
enum : size_t {
    // Byte offsets from the start of the reply. The big maps and arrays lie back to back, which
    // gives a check on any change: the failure map at 539 takes 16 bytes and ends at 555, and 128
    // remap words from there end at 811, where the replacement map begins.
    STATUS_UNIT_STATUS = 0,
    STATUS_DRIVE_REBUILDING = 425,
    STATUS_ACTIVE_SPARE_MAP = 494,
    STATUS_SPARE_STATUS = 498,
    STATUS_SPARE_TO_REPLACE = 499,
    STATUS_MEDIA_EXCHANGED = 535,
    STATUS_CACHE_FAILURE = 536,
    STATUS_EXPAND_FAILURE = 537,
    STATUS_UNIT_FLAGS = 538,
    STATUS_DRIVE_FAILURE_MAP = 539,
    STATUS_REMAP_COUNT = 555,
    STATUS_REPLACEMENT_DRIVE_MAP = 811,
    STATUS_BIG_ACTIVE_SPARE_MAP = 827,
    STATUS_BIG_SPARE_TO_REPLACE = 843,
    STATUS_REPLACED_MARKED_OK_MAP = 971,
    STATUS_BIG_DRIVE_REBUILDING = 987,
    STATUS_EXTENDED_DRIVE_REBUILDING = 1002,
    STATUS_ENCRYPTION_FLAGS = 1026,
    STATUS_REDUNDANT_CABLING = 1027,
    STATUS_REDUNDANT_PATH_FAILURE_MAP = 1028,

    // Matches the 32 bits of the active spare map, so bit i of the map and byte i of the
    // spare-to-replace array speak of the same entry.
    STATUS_SPARE_ENTRIES = 32,
    STATUS_REBUILDING_CODE = 5,
    // The value of the extended rebuilding word that names no drive; it must not be turned into a
    // device association.
    STATUS_NO_EXTENDED_REBUILD = 0xFFFF,
};

// The severity of a unit status code; null for codes without one.
const char *unitStatusSeverity(uint8_t code) {
    // Codes 0, 2 and anything above 15 fall to the default. The null they return makes
    // annotateMemberValue leave out the status key, while the code itself is still recorded. Code
    // 5, for example, gives a warning and code 2 gives no severity.
    switch (code) {
    case 1:
    case 8:
    case 9:
    case 13:
        return StatusTree::ATTR_VALUE_STATUS_CRITICAL;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return StatusTree::ATTR_VALUE_STATUS_WARNING;
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
        return StatusTree::ATTR_VALUE_STATUS_INFORMATIONAL;
    default:
        return nullptr;
    }
}

// Ties a member that holds a drive number to that device. The number is 16 bits wide so that the
// byte members and the extended word member can share this path; a null member is ignored by
// annotateMemberKey.
void associateStatusMember(const Core::AttributeCompositePtr &structure, const char *memberName,
                           uint16_t deviceNumber) {
    ReadDeviceDiagnosticInfo::annotateMemberKey(
        ReadDeviceDiagnosticInfo::findMember(structure, memberName),
        StatusTree::ATTR_NAME_ASSOCIATION,
        Core::AttributeValue(ReadDeviceDiagnosticInfo::makeDeviceNumberAssociation(deviceNumber)));
}

// A fixed 128-drive map of the reply: the drive nodes of its member.
void annotateStatusDriveMap(const Common::BoundedReader &reply,
                            const Core::AttributeCompositePtr &structure, const char *memberName,
                            size_t offset) {
    // The map starts zeroed, so bytes that copyOut does not fill mark no drive and add no node.
    unsigned char map[MemberDriveMap::BYTES] = {};
    reply.copyOut(offset, sizeof(map), map, sizeof(map));
    ReadDeviceDiagnosticInfo::annotateDriveMapMember(
        ReadDeviceDiagnosticInfo::findMember(structure, memberName), map, sizeof(map),
        MemberDriveMap::DRIVES);
}

// Drives are numbered from the lowest bit of the first byte: drive 10 is byte 1, mask 0x04. The
// reader has to start at the map itself, not at the reply, or the drive number would select a byte
// of another field.
bool statusMapHas(const Common::BoundedReader &map, uint32_t drive) {
    return (replyByte(map, drive / 8) & (1u << (drive % 8))) != 0;
}

// Steps 1 to 15 of the first group: bUnitStatus to bEncryptionFlags.
void annotateStatusFirstGroup(const Common::BoundedReader &reply,
                              const Core::AttributeCompositePtr &structure,
                              const MemberDriveMap &members) {
    const uint8_t unitStatus = replyByte(reply, STATUS_UNIT_STATUS);
    ReadDeviceDiagnosticInfo::annotateMemberValue(
        ReadDeviceDiagnosticInfo::findMember(structure, "bUnitStatus"), STATUS_UNIT_STATUS_KEY,
        Core::AttributeValue(unitStatus), unitStatusSeverity(unitStatus));
    // The rebuilding drive fields are tied to a device only under code 5. The flag is kept because
    // the wider rebuilding fields are handled much further down, after the maps.
    const bool rebuilding = unitStatus == STATUS_REBUILDING_CODE;
    if (rebuilding)
        associateStatusMember(structure, "bDriveRebuilding",
                              replyByte(reply, STATUS_DRIVE_REBUILDING));

    const char *warning = StatusTree::ATTR_VALUE_STATUS_WARNING;
    const char *critical = StatusTree::ATTR_VALUE_STATUS_CRITICAL;
    const char *informational = StatusTree::ATTR_VALUE_STATUS_INFORMATIONAL;
    // Each row starts with its bit number and the text for the bit being set; the null after it
    // means that a clear bit has no text. The row count is passed by hand to annotateFlagBits, so
    // a new row also needs a higher count there.
    const FlagBit spare[] = {
        {0, StatusDiagLd::ATTR_VALUE_SPARE_STATUS_ONE_OR_MORE_SPARES_ASSIGNED, nullptr, nullptr,
         nullptr},
        {1, StatusDiagLd::ATTR_VALUE_SPARE_STATUS_ACTIVATED_SPARE_REBUILDING, nullptr, warning,
         nullptr},
        {2, StatusDiagLd::ATTR_VALUE_SPARE_STATUS_ACTIVATED_SPARE_REBUILT, nullptr, nullptr,
         nullptr},
        {3, StatusDiagLd::ATTR_VALUE_SPARE_STATUS_ACTIVATED_SPARE_FAILED, nullptr, critical,
         nullptr},
        {4, StatusDiagLd::ATTR_VALUE_SPARE_STATUS_ONE_OR_MORE_SPARES_ACTIVATED, nullptr,
         informational, nullptr},
        {5, StatusDiagLd::ATTR_VALUE_SPARE_STATUS_ONE_OR_MORE_SPARES_INACTIVE, nullptr, nullptr,
         nullptr},
    };
    LogicalDriveDiagnostic::annotateFlagBits(structure, "bSpareStatus",
                                             replyByte(reply, STATUS_SPARE_STATUS),
                                             StatusDiagLd::ATTR_NAME_SPARE_STATUS, spare, 6);

    // Starting from 0 means that a read which stores nothing yields no spare entries.
    uint32_t activeSpares = 0;
    reply.littleEndian32(STATUS_ACTIVE_SPARE_MAP, activeSpares);
    // A byte of the spare-to-replace array is used only where the active spare bit of the same
    // index is set. With bit 3 set, the entry has index 3 and its device number comes from byte
    // 499 + 3 = 502, so index and device usually differ.
    for (uint16_t i = 0; i < STATUS_SPARE_ENTRIES; ++i)
        if ((activeSpares >> i) & 1u)
            ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(
                structure, "bSpareToReplaceMap", i, replyByte(reply, STATUS_SPARE_TO_REPLACE + i),
                nullptr);

    // Unlike the spare rows, this one has a text for both states, so a clear bit can be reported
    // as not ready.
    const FlagBit media[] = {{0, STATUS_MEDIA_EXCHANGE_READY_TRUE,
                              STATUS_MEDIA_EXCHANGE_READY_FALSE, informational, nullptr}};
    LogicalDriveDiagnostic::annotateFlagBits(structure, "bMediaExchanged",
                                             replyByte(reply, STATUS_MEDIA_EXCHANGED),
                                             StatusLd::ATTR_NAME_MEDIA_EXCHANGE_READY, media, 1);
    const FlagBit cache[] = {{0, StatusDiagLd::ATTR_VALUE_FAILED_FROM_CACHE_DATA_LOSS_TRUE,
                              StatusDiagLd::ATTR_VALUE_FAILED_FROM_CACHE_DATA_LOSS_FALSE, critical,
                              nullptr}};
    LogicalDriveDiagnostic::annotateFlagBits(
        structure, "bCacheFailure", replyByte(reply, STATUS_CACHE_FAILURE),
        StatusDiagLd::ATTR_NAME_FAILED_FROM_CACHE_DATA_LOSS, cache, 1);

    // The reason is attached for every code, 0 included, but only a nonzero code is marked
    // critical.
    const uint8_t expandFailure = replyByte(reply, STATUS_EXPAND_FAILURE);
    ReadDeviceDiagnosticInfo::annotateMemberValue(
        ReadDeviceDiagnosticInfo::findMember(structure, "bExpandFailure"),
        STATUS_EXPAND_FAILURE_REASON,
        Core::AttributeValue(Schema::LogicalDrive::toExpandFailureReasonValue(expandFailure)),
        expandFailure != 0 ? critical : nullptr);

    // The two aborted rebuild bits are critical and the power cycle bit is a warning. The skipped
    // region bits carry no severity, so they do not raise the status of the drive.
    const FlagBit unit[] = {
        {0, StatusDiagLd::ATTR_VALUE_UNIT_FLAGS_REBUILD_ABORTED_FROM_READ_ERROR, nullptr, critical,
         nullptr},
        {1, StatusDiagLd::ATTR_VALUE_UNIT_FLAGS_REBUILD_ABORTED_FROM_WRITE_ERROR, nullptr, critical,
         nullptr},
        {2, StatusDiagLd::ATTR_VALUE_UNIT_FLAGS_FAILED_DURING_PREVIOUS_POWER_CYCLE, nullptr,
         warning, nullptr},
        {3, StatusDiagLd::ATTR_VALUE_UNIT_FLAGS_NEVER_ACCESSED_REGIONS_SKIPPED_DURING_EXPANSION,
         nullptr, nullptr, nullptr},
        {4, StatusDiagLd::ATTR_VALUE_UNIT_FLAGS_NEVER_ACCESSED_REGIONS_SKIPPED_DURING_REBUILD,
         nullptr, nullptr, nullptr},
    };
    LogicalDriveDiagnostic::annotateFlagBits(structure, "bUnitFlags",
                                             replyByte(reply, STATUS_UNIT_FLAGS),
                                             StatusDiagLd::ATTR_NAME_UNIT_FLAGS, unit, 5);

    annotateStatusDriveMap(reply, structure, "pbBigDriveFailureMap", STATUS_DRIVE_FAILURE_MAP);
    // The array is indexed by drive number, so index and device number are both i. A drive in
    // members gets an entry even when its count is 0; a nonzero count only adds the warning. Drive
    // 5 is read from 555 + 2 * 5 = 565.
    for (uint16_t i = 0; i < MemberDriveMap::DRIVES; ++i)
        if (members.has(i))
            ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(
                structure, "pwBigRemapCount", i, i,
                replyWord(reply, STATUS_REMAP_COUNT + 2u * i) != 0 ? warning : nullptr);
    annotateStatusDriveMap(reply, structure, "pbBigReplacementDriveMap",
                           STATUS_REPLACEMENT_DRIVE_MAP);
    annotateStatusDriveMap(reply, structure, "pbBigActiveSpareMap", STATUS_BIG_ACTIVE_SPARE_MAP);
    // A view of the map alone lets statusMapHas count drives from 0. The same map has just been
    // shown as drive nodes; here it picks which bytes of the replacement array are meaningful.
    Common::BoundedReader bigActiveSpares;
    reply.sub(STATUS_BIG_ACTIVE_SPARE_MAP, MemberDriveMap::BYTES, bigActiveSpares);
    for (uint16_t i = 0; i < MemberDriveMap::DRIVES; ++i)
        if (statusMapHas(bigActiveSpares, i))
            ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(
                structure, "pbBigSpareToReplaceMap", i,
                replyByte(reply, STATUS_BIG_SPARE_TO_REPLACE + i), nullptr);
    annotateStatusDriveMap(reply, structure, "pbBigReplacedMarkedOKMap",
                           STATUS_REPLACED_MARKED_OK_MAP);

    if (rebuilding) {
        // The word can hold drive numbers that the byte field cannot, so it decides which of the
        // two fields are tied to a device.
        const uint16_t extended = replyWord(reply, STATUS_EXTENDED_DRIVE_REBUILDING);
        // Above 0xFF the byte cannot hold the number and is left without an association. A word of
        // 40 ties both members, 300 ties only the word member, and 0xFFFF ties neither.
        if (extended <= 0xFF)
            associateStatusMember(structure, "bBigDriveRebuilding",
                                  replyByte(reply, STATUS_BIG_DRIVE_REBUILDING));
        if (extended != STATUS_NO_EXTENDED_REBUILD)
            associateStatusMember(structure, "wExtendedDriveRebuilding", extended);
    }

    const FlagBit encryption[] = {
        {0, StatusDiagLd::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_ENABLED, nullptr, nullptr,
         nullptr},
        {1, StatusDiagLd::ATTR_VALUE_ENCRYPTION_FLAGS_ENCRYPTION_KEY_WAIT, nullptr, nullptr,
         nullptr},
        {2, StatusDiagLd::ATTR_VALUE_ENCRYPTION_FLAGS_REKEY_REQUESTED, nullptr, nullptr, nullptr},
        {3, StatusDiagLd::ATTR_VALUE_ENCRYPTION_FLAGS_REKEY_RUNNING, nullptr, nullptr, nullptr},
        {4, StatusDiagLd::ATTR_VALUE_ENCRYPTION_FLAGS_ENCODE_REQUESTED, nullptr, nullptr, nullptr},
        {5, StatusDiagLd::ATTR_VALUE_ENCRYPTION_FLAGS_ENCODE_RUNNING, nullptr, nullptr, nullptr},
    };
    LogicalDriveDiagnostic::annotateFlagBits(
        structure, "bEncryptionFlags", replyByte(reply, STATUS_ENCRYPTION_FLAGS),
        StatusDiagLd::ATTR_NAME_ENCRYPTION_FLAGS, encryption, 6);
}

// The rows of the extended maps and arrays, in their order.
struct ExtendedStatusRow {
    // The name given to the synthesized member, and the one by which its index entries find it
    // again.
    const char *name;
    // Where in the reply the 16-bit offset of the block is stored, not where the block itself
    // begins.
    size_t offsetField;
    // True for one word per physical drive, false for one bit per drive.
    bool wordArray;
};
// The order matters: the active spare map must come before the spare-to-replace array, whose
// entries are chosen by the bits of that map.
const ExtendedStatusRow EXTENDED_STATUS_ROWS[] = {
    {"bExtendedDriveFailureMap", 1004, false},
    {"bExtendedReplacementDriveMap", 1006, false},
    {"bExtendedActiveSpareMap", 1008, false},
    {"bExtendedReplacedMarkedOKMap", 1010, false},
    {"wExtendedSpareToReplaceMap", 1012, true},
    {"wExtendedRemapCount", 1014, true},
    {"bExtendedRedundantPathFailureMap", 1024, false},
};
// These row numbers are positions in the table above. Inserting or moving a row means changing
// them too, or a block would be decoded by the rules of another.
const size_t EXTENDED_ACTIVE_SPARE_ROW = 2;
const size_t EXTENDED_SPARE_TO_REPLACE_ROW = 4;
const size_t EXTENDED_REMAP_COUNT_ROW = 5;

// Above 128 drives: each extended map or array the reply holds as a
// synthesized member with its drive or index nodes; the spare-to-replace
// entries of the active spares of the extended active spare map (none when
// that map is left out).
void annotateExtendedStatusMaps(const Common::BoundedReader &reply,
                                const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                                const MemberDriveMap &members) {
    // Up to 128 drives the fixed maps cover every drive, so nothing is synthesized.
    if (maxPhysical <= MemberDriveMap::DRIVES)
        return;
    const size_t mapLength = LogicalDriveDiagnostic::extendedMapLength(maxPhysical);
    Common::BoundedReader activeSpares;
    const size_t rows = sizeof(EXTENDED_STATUS_ROWS) / sizeof(EXTENDED_STATUS_ROWS[0]);
    for (size_t r = 0; r < rows; ++r) {
        const ExtendedStatusRow &row = EXTENDED_STATUS_ROWS[r];
        // Block length in bytes: with 200 drives a word array takes 400 bytes, while a map takes
        // the length worked out once above.
        const size_t length = row.wordArray ? size_t(maxPhysical) * 2 : mapLength;
        Common::BoundedReader block;
        // A block that cannot be located skips just its own row; the later rows are still tried.
        if (!LogicalDriveDiagnostic::extendedBlock(reply, row.offsetField, length, block))
            continue;
        // The member reports the offset at which its block lies, which is the value stored in the
        // offset field.
        const Core::AttributeValue offset(replyWord(reply, row.offsetField));
        if (!row.wordArray) {
            // The new member is returned directly, so its drive nodes need no lookup by name. The
            // bound of mapLength * 8 lets all bits of the map be shown.
            Core::AttributeCompositePtr member = ReadDeviceDiagnosticInfo::addRawMember(
                structure, mapLength, offset, row.name, block.data(), mapLength);
            ReadDeviceDiagnosticInfo::annotateDriveMapMember(member, block.data(), mapLength,
                                                             uint32_t(mapLength * 8));
            // Kept for the spare-to-replace row, which comes two rows later in this same loop.
            if (r == EXTENDED_ACTIVE_SPARE_ROW)
                activeSpares = block;
            continue;
        }
        // The member has to be added before the loops below, because annotateDriveIndexEntry finds
        // it by name. The size recorded is the number of words, not of bytes.
        ReadDeviceDiagnosticInfo::addRawWordMember(structure, maxPhysical, offset, row.name,
                                                   block.data(), maxPhysical);
        if (r == EXTENDED_SPARE_TO_REPLACE_ROW) {
            // Word i holds the device number for active spare i, so the index node shows the spare
            // and the association shows the number stored in the word.
            for (uint32_t i = 0; i < maxPhysical; ++i)
                if (statusMapHas(activeSpares, i))
                    ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(
                        structure, row.name, uint16_t(i), replyWord(block, 2 * i), nullptr);
        } else if (r == EXTENDED_REMAP_COUNT_ROW) {
            // The members map spans 128 drives, which ends the loop. This stays inside the block,
            // since it holds more than 128 words whenever this function gets past its first check.
            for (uint16_t i = 0; i < MemberDriveMap::DRIVES; ++i)
                if (members.has(i))
                    ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(
                        structure, row.name, i, i,
                        replyWord(block, 2u * i) != 0 ? StatusTree::ATTR_VALUE_STATUS_WARNING
                                                      : nullptr);
        }
    }
}

} // namespace

namespace LogicalDriveDiagnostic {

// Expects the structure to hold the raw members already, since the fixed fields are only annotated
// here, while the extended ones are added as new members. The steps follow the order of the reply,
// which also sets the order of the new nodes.
void annotateLogicalDriveStatus(const Common::BoundedReader &reply,
                                const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                                const MemberDriveMap &members) {
    annotateStatusFirstGroup(reply, structure, members);

    // Full path redundancy is the good state and has no severity; degraded redundancy and a
    // disabled check are both warnings.
    const FlagBit cabling[] = {
        {0, StatusDiagLd::ATTR_VALUE_REDUNDANT_CABLING_FLAGS_FULLY_PATH_REDUNDANT, nullptr, nullptr,
         nullptr},
        {1, StatusDiagLd::ATTR_VALUE_REDUNDANT_CABLING_FLAGS_DEGRADED_PATH_REDUNDANCY, nullptr,
         StatusTree::ATTR_VALUE_STATUS_WARNING, nullptr},
        {2, StatusDiagLd::ATTR_VALUE_REDUNDANT_CABLING_FLAGS_PATH_REDUNDANCY_CHECK_DISABLED,
         nullptr, StatusTree::ATTR_VALUE_STATUS_WARNING, nullptr},
    };
    annotateFlagBits(structure, "bRedundantCablingFlags",
                     replyByte(reply, STATUS_REDUNDANT_CABLING),
                     StatusDiagLd::ATTR_NAME_REDUNDANT_CABLING_FLAGS, cabling, 3);
    annotateStatusDriveMap(reply, structure, "pbBigRedundantPathFailureMap",
                           STATUS_REDUNDANT_PATH_FAILURE_MAP);
    annotateExtendedStatusMaps(reply, structure, maxPhysical, members);
}

} // namespace LogicalDriveDiagnostic
