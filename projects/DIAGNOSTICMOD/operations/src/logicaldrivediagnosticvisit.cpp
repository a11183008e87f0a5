/*
 * Builds the diagnostic tree of one logical drive by sending it a series of commands and
 * explaining the raw replies. Each reply is first dumped as a structure of named members; the
 * annotate functions then read the same reply again by offset and attach meanings to the members
 * they find by name. The configuration has to be read before the status and the mirror pairs,
 * because it fills the member-drive map that both of them receive. A command that fails leaves an
 * error record in the tree and the visit goes on with the next. The bounded readers and flag
 * tables defined here also serve the controller's identify members.
 */
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "drivecmds.h"
#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "logicaldrivediagnostic.h"
#include "logicaldrivediagnosticidentifiers.h"
#include "readlogicaldriveinfo.h"
#include "schemaarray.h"
#include "schemalogicaldrive.h"

#include <string>

namespace {

namespace VisitTree = Interface::DiagnosticMod::AttributeComposite;
namespace VisitLd = Interface::StorageMod::LogicalDrive;
namespace VisitDiagLd = Interface::DiagnosticMod::LogicalDrive;
using LogicalDriveDiagnostic::FlagBit;
using LogicalDriveDiagnostic::replyByte;
using LogicalDriveDiagnostic::replyWord;
using Operations::ReadDeviceDiagnosticInfo;

// Texts no identifier of the storage model names yet, spelt here.
const char *const CONFIG_DATA_DISTRIBUTION_MODE = "ATTR_NAME_DATA_DISTRIBUTION_MODE";
const char *const CONFIG_DRIVE_TYPE_MIXING = "ATTR_NAME_DRIVE_TYPE_MIXING";
// configRaidText returns these two in place of the storage model's names for the triple-mirror
// levels.
const char *const CONFIG_RAID_1TRIPLE = "ATTR_VALUE_RAID_1TRIPLE";
const char *const CONFIG_RAID_10TRIPLE = "ATTR_VALUE_RAID_10TRIPLE";

// The configuration members, by their reply offsets.
enum : size_t {
    // These apply to the configuration reply, apart from the last one. The drive map at 98 is 16
    // bytes long and ends where the spare map at 114 begins.
    CONFIG_DATA_DISTRIBUTION = 6,
    CONFIG_SURFACE_ANALYSIS = 7,
    CONFIG_FAULT_TOLERANCE = 12,
    CONFIG_DRIVES_CONSUMED = 14,
    CONFIG_FLAGS = 57,
    CONFIG_BIOS_DISABLE = 73,
    CONFIG_DRIVE_MAP = 98,
    CONFIG_SPARE_MAP = 114,
    CONFIG_DRIVE_TYPE_MIX = 131,
    // The two extended entries do not locate a map. They locate a 16-bit field which in turn holds
    // the map's offset within the reply.
    CONFIG_EXTENDED_DRIVE_MAP_OFFSET = 250,
    CONFIG_EXTENDED_SPARE_MAP_OFFSET = 252,
    CONFIG_LU_CACHE_BITS = 268,
    CONFIG_LU_CACHE_STATE = 269,
    CONFIG_LU_CACHING_ALGORITHM = 273,
    CONFIG_LU_CACHE_WRITE_POLICY = 274,
    // Belongs to the identify reply, not to the configuration, where the flag of the same member
    // name lies at 73.
    IDENTIFY_BIOS_DISABLE = 24,
};

// One code of a member whose whole value is a code.
struct ConfigCode {
    // Compared as a whole byte, unlike a FlagBit row, which tests one bit and can apply together
    // with others.
    uint8_t code;
    const char *value;
};

// The value annotation of a listed code; an unlisted code adds nothing.
void annotateConfigCode(const Core::AttributeCompositePtr &structure, const char *memberName,
                        uint8_t code, const char *attribute, const ConfigCode *codes,
                        size_t count) {
    // The search stops at the first match, so a code listed twice would only ever give its first
    // text.
    for (size_t i = 0; i < count; ++i)
        if (codes[i].code == code) {
            ReadDeviceDiagnosticInfo::annotateMemberValue(
                ReadDeviceDiagnosticInfo::findMember(structure, memberName), attribute,
                Core::AttributeValue(codes[i].value), nullptr);
            return;
        }
}

// A fixed 128-drive map: into the member-drive map (found or not), then
// its drive nodes.
void annotateConfigDriveMap(const Common::BoundedReader &reply,
                            const Core::AttributeCompositePtr &structure, const char *memberName,
                            size_t offset, LogicalDriveDiagnostic::MemberDriveMap &members) {
    unsigned char map[LogicalDriveDiagnostic::MemberDriveMap::BYTES] = {};
    reply.copyOut(offset, sizeof(map), map, sizeof(map));
    // Combined with OR, not copied, because the function runs once for the assigned drives and
    // once for the spares and both must end up in members. A first byte of 0x03 from one and 0x04
    // from the other gives 0x07.
    for (size_t i = 0; i < sizeof(map); ++i)
        members.bytes[i] |= map[i];
    ReadDeviceDiagnosticInfo::annotateDriveMapMember(
        ReadDeviceDiagnosticInfo::findMember(structure, memberName), map, sizeof(map),
        LogicalDriveDiagnostic::MemberDriveMap::DRIVES);
}

// An extended map of the configuration as a raw member of the drive bits
// it holds, with its drive nodes.
void addConfigExtendedMap(const Common::BoundedReader &reply,
                          const Core::AttributeCompositePtr &structure, const char *memberName,
                          size_t offsetField, uint16_t maxPhysical) {
    // The length depends on how many drives the controller supports, not on anything in the reply,
    // so it must be checked against the reply before use.
    const size_t length = LogicalDriveDiagnostic::extendedMapLength(maxPhysical);
    Common::BoundedReader map;
    // When the block cannot be taken from the reply, no member is added at all, so the dump shows
    // no half-filled map.
    if (!LogicalDriveDiagnostic::extendedBlock(reply, offsetField, length, map))
        return;
    // The size is given in bits, so a map of 32 bytes is entered as 256. The member's value is the
    // offset field itself, while its raw data is the block that field points to.
    Core::AttributeCompositePtr member = ReadDeviceDiagnosticInfo::addRawMember(
        structure, uint64_t(length) * 8, Core::AttributeValue(replyWord(reply, offsetField)),
        memberName, map.data(), length);
    ReadDeviceDiagnosticInfo::annotateDriveMapMember(member, map.data(), length,
                                                     uint32_t(length * 8));
}

// The RAID level of the record as the configuration shows it: the
// triple-mirror levels under their own names.
std::string configRaidText(const Common::BoundedReader &reply) {
    // The level does not follow from the fault-tolerance byte alone: the distribution mode and the
    // number of drives consumed go into the choice as well.
    const std::string raid = Schema::LogicalDrive::toRaidValue(
        replyByte(reply, CONFIG_FAULT_TOLERANCE), replyByte(reply, CONFIG_DATA_DISTRIBUTION),
        replyWord(reply, CONFIG_DRIVES_CONSUMED));
    if (raid == VisitLd::ATTR_VALUE_RAID_1ADM)
        return CONFIG_RAID_1TRIPLE;
    if (raid == VisitLd::ATTR_VALUE_RAID_10ADM)
        return CONFIG_RAID_10TRIPLE;
    return raid;
}

// Executes the command through the drive's transport: on success its
// structure node, appended to node and filled from the reply; else the
// command's error record and a null node.
template <class Command>
Core::AttributeCompositePtr readLogicalDriveStructure(ReadDeviceDiagnosticInfo &operation,
                                                      Command &command, Schema::LogicalDrive &drive,
                                                      const char *structureName,
                                                      const Core::AttributeCompositePtr &node) {
    // The command is taken by reference so that the caller keeps it, and with it the reply buffer
    // it reads again for its annotations.
    if (!command.execute(drive)) {
        ReadDeviceDiagnosticInfo::publishCommandError(command, structureName, node, nullptr);
        return Core::AttributeCompositePtr();
    }
    // Created only after the command has succeeded, so an empty structure never stands beside an
    // error record.
    Core::AttributeCompositePtr structure =
        ReadDeviceDiagnosticInfo::appendStructureNode(node, structureName, nullptr);
    operation.decodeStructure(structureName, command.buffer(), command.bufferSize(), structure,
                              drive.GetSharedThis());
    return structure;
}

} // namespace

namespace LogicalDriveDiagnostic {

// The result of the read is not passed on. The value starts at zero, so a byte the reader does not
// deliver counts as no flags set, and callers cannot tell that from a real zero.
uint8_t replyByte(const Common::BoundedReader &reply, size_t offset) {
    uint8_t value = 0;
    reply.u8(offset, value);
    return value;
}

// Same rule as replyByte for two bytes, lowest first: 34 12 gives 0x1234.
uint16_t replyWord(const Common::BoundedReader &reply, size_t offset) {
    uint16_t value = 0;
    reply.littleEndian16(offset, value);
    return value;
}

// Same rule for four bytes, lowest first, as needed for flag sets of up to 32 bits.
uint32_t replyDword(const Common::BoundedReader &reply, size_t offset) {
    uint32_t value = 0;
    reply.littleEndian32(offset, value);
    return value;
}

// Goes through the rows, not through the bits, so a bit without a row is ignored and the
// annotations come out in table order. The member is looked up once and shared by all rows.
void annotateFlagBits(const Core::AttributeCompositePtr &structure, const char *memberName,
                      uint32_t flags, const char *attribute, const FlagBit *rows, size_t count) {
    Core::AttributeCompositePtr member =
        ReadDeviceDiagnosticInfo::findMember(structure, memberName);
    for (size_t i = 0; i < count; ++i) {
        const FlagBit &row = rows[i];
        // The unsigned 1 keeps the shift well defined up to bit 31. Row bits must stay below 32.
        const bool set = (flags & (1u << row.bit)) != 0;
        const char *value = set ? row.whenSet : row.whenClear;
        // A null text means that this state is not worth mentioning. With the row {0, A, null,
        // critical, null}, flags of 1 publish A as critical and flags of 0 publish nothing.
        if (value != nullptr)
            ReadDeviceDiagnosticInfo::annotateMemberBit(member, row.bit, attribute, value,
                                                        set ? row.severityWhenSet
                                                            : row.severityWhenClear);
    }
}

// Follows an offset stored in the reply. If the field holds 512 and the length is 32, out covers
// bytes 512 to 543. The result must be checked before out is used.
bool extendedBlock(const Common::BoundedReader &reply, size_t offsetField, size_t length,
                   Common::BoundedReader &out) {
    return reply.sub(replyWord(reply, offsetField), length, out);
}

void annotateIdentifyLogicalDrive(const Common::BoundedReader &reply,
                                  const Core::AttributeCompositePtr &structure) {
    // The bit is a disable flag, so set means disabled, with an informational status, and clear
    // means enabled with none.
    const FlagBit boot[] = {{0, VisitLd::ATTR_VALUE_BOOT_SUPPORT_DISABLED,
                             VisitLd::ATTR_VALUE_BOOT_SUPPORT_ENABLED,
                             VisitTree::ATTR_VALUE_STATUS_INFORMATIONAL, nullptr}};
    annotateFlagBits(structure, "bBIOSDisableFlag", replyByte(reply, IDENTIFY_BIOS_DISABLE),
                     VisitLd::ATTR_NAME_BOOT_SUPPORT, boot, 1);
}

// Explains the configuration members and, on the way, adds the assigned and spare drives to
// members for the later decodings. The structure must already hold the dumped members, except for
// the two extended maps, which are added here.
void annotateLogicalDriveConfig(const Common::BoundedReader &reply,
                                const Core::AttributeCompositePtr &structure, uint16_t maxPhysical,
                                MemberDriveMap &members) {
    ReadDeviceDiagnosticInfo::annotateMemberValue(
        ReadDeviceDiagnosticInfo::findMember(structure, "bDataDistributionMode"),
        CONFIG_DATA_DISTRIBUTION_MODE,
        Core::AttributeValue(Schema::LogicalDrive::toDataDistributionModeValue(
            replyByte(reply, CONFIG_DATA_DISTRIBUTION))),
        nullptr);

    const char *warning = VisitTree::ATTR_VALUE_STATUS_WARNING;
    // Pairs each flag with its attribute, since annotateFlagBits takes a single attribute for all
    // the rows of a call.
    const struct {
        const char *attribute;
        FlagBit bit;
    } surface[] = {
        {VisitDiagLd::ATTR_NAME_SURFACE_ANALYSIS_CONSISTENCY,
         {0, VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_CONSISTENCY_DISABLED,
          VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_CONSISTENCY_ENABLED, nullptr, nullptr}},
        {VisitDiagLd::ATTR_NAME_SURFACE_ANALYSIS_CONSISTENCY_REPAIR,
         {1, VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_CONSISTENCY_REPAIR_DISABLED,
          VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_CONSISTENCY_REPAIR_ENABLED, nullptr, nullptr}},
        {VisitDiagLd::ATTR_NAME_SURFACE_ANALYSIS,
         {2, VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_DISABLED,
          VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_ENABLED, nullptr, nullptr}},
        {VisitDiagLd::ATTR_NAME_QUICK_REBUILD,
         {3, VisitDiagLd::ATTR_VALUE_QUICK_REBUILD_DISABLED,
          VisitDiagLd::ATTR_VALUE_QUICK_REBUILD_ENABLED, nullptr, nullptr}},
        {VisitDiagLd::ATTR_NAME_SURFACE_ANALYSIS_SKIP_NEVER_ACCESSED_REGIONS,
         {4, VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_SKIP_NEVER_ACCESSED_REGIONS_DISABLED,
          VisitDiagLd::ATTR_VALUE_SURFACE_ANALYSIS_SKIP_NEVER_ACCESSED_REGIONS_ENABLED, nullptr,
          nullptr}},
        {VisitDiagLd::ATTR_NAME_READ_PROTECT,
         {5, VisitDiagLd::ATTR_VALUE_READ_PROTECT_ENABLED,
          VisitDiagLd::ATTR_VALUE_READ_PROTECT_DISABLED, warning, nullptr}},
        {VisitDiagLd::ATTR_NAME_WRITE_PROTECT,
         {7, VisitDiagLd::ATTR_VALUE_WRITE_PROTECT_ENABLED,
          VisitDiagLd::ATTR_VALUE_WRITE_PROTECT_DISABLED, warning, nullptr}},
    };
    // Each bit under a flag set of its own, so one row at a time.
    const uint8_t surfaceFlags = replyByte(reply, CONFIG_SURFACE_ANALYSIS);
    // Every row has a text for both states, so each publishes one value. The sense differs: bits 0
    // to 4 disable something when set, bits 5 and 7 enable a protection. With 0x21 the consistency
    // analysis is disabled and read protection is enabled with a warning, while the other rows
    // give their clear text. Bit 6 has no row.
    for (const auto &row : surface)
        annotateFlagBits(structure, "bSurfaceAnalysisControl", surfaceFlags, row.attribute,
                         &row.bit, 1);

    // Attached to the fault-tolerance member although the text is worked out from three fields of
    // the reply.
    ReadDeviceDiagnosticInfo::annotateMemberValue(
        ReadDeviceDiagnosticInfo::findMember(structure, "wFaultToleranceMode"),
        VisitLd::ATTR_NAME_RAID, Core::AttributeValue(configRaidText(reply)), nullptr);

    // Shown as a critical state of the drive when set; a clear bit says nothing about the state.
    const FlagBit lockUp[] = {{0, VisitLd::ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP, nullptr,
                               VisitTree::ATTR_VALUE_STATUS_CRITICAL, nullptr}};
    annotateFlagBits(structure, "bConfigurationFlags", replyByte(reply, CONFIG_FLAGS),
                     VisitLd::ATTR_NAME_STATE, lockUp, 1);
    const FlagBit boot[] = {{0, VisitLd::ATTR_VALUE_BOOT_SUPPORT_DISABLED,
                             VisitLd::ATTR_VALUE_BOOT_SUPPORT_ENABLED, nullptr, nullptr}};
    annotateFlagBits(structure, "bBIOSDisableFlag", replyByte(reply, CONFIG_BIOS_DISABLE),
                     VisitLd::ATTR_NAME_BOOT_SUPPORT, boot, 1);

    // Both calls feed the same map, so from here on members holds data drives and spares without
    // telling them apart.
    annotateConfigDriveMap(reply, structure, "pbBigDriveAssignmentMap", CONFIG_DRIVE_MAP, members);
    annotateConfigDriveMap(reply, structure, "pbBigSpareAssignmentMap", CONFIG_SPARE_MAP, members);

    ReadDeviceDiagnosticInfo::annotateMemberValue(
        ReadDeviceDiagnosticInfo::findMember(structure, "bDriveTypeMixFlag"),
        CONFIG_DRIVE_TYPE_MIXING,
        Core::AttributeValue(
            Schema::Array::toDriveTypeMixingValue(replyByte(reply, CONFIG_DRIVE_TYPE_MIX))),
        nullptr);

    // The fixed maps end at 128 drives, so the extended ones are looked up only when the
    // controller supports more. Their drives are shown in the tree but are not added to members.
    if (maxPhysical > MemberDriveMap::DRIVES) {
        addConfigExtendedMap(reply, structure, "bExtendedDriveAssignmentMap",
                             CONFIG_EXTENDED_DRIVE_MAP_OFFSET, maxPhysical);
        addConfigExtendedMap(reply, structure, "bExtendedSpareAssignmentMap",
                             CONFIG_EXTENDED_SPARE_MAP_OFFSET, maxPhysical);
    }

    const FlagBit cacheBits[] = {
        {0, VisitDiagLd::ATTR_VALUE_LU_CACHE_FLAGS_CACHE_LU, nullptr, nullptr, nullptr},
        {1, VisitDiagLd::ATTR_VALUE_LU_CACHE_FLAGS_PRIMARY_LU, nullptr, nullptr, nullptr},
        {2, VisitDiagLd::ATTR_VALUE_LU_CACHE_FLAGS_DIRTY_DATA, nullptr, nullptr, nullptr},
    };
    annotateFlagBits(structure, "bLUCacheBits", replyByte(reply, CONFIG_LU_CACHE_BITS),
                     VisitDiagLd::ATTR_NAME_LU_CACHE_FLAGS, cacheBits, 3);
    // Despite its name this is a set of bits, so several states can be published together: 0x21
    // gives good and flushing.
    const FlagBit cacheState[] = {
        {0, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_GOOD, nullptr, nullptr, nullptr},
        {1, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_LIMITED, nullptr, nullptr, nullptr},
        {2, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_CACHE_LUN_OFFLINE, nullptr, nullptr, nullptr},
        {3, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_PRIMARY_LUN_OFFLINE, nullptr, nullptr, nullptr},
        {4, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_DESTROYED, nullptr, nullptr, nullptr},
        {5, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_FLUSHING, nullptr, nullptr, nullptr},
        {6, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_CONFIGURING, nullptr, nullptr, nullptr},
        {7, VisitDiagLd::ATTR_VALUE_LU_CACHE_STATE_CONFIG_FAILED, nullptr, nullptr, nullptr},
    };
    annotateFlagBits(structure, "bLUCacheState", replyByte(reply, CONFIG_LU_CACHE_STATE),
                     VisitDiagLd::ATTR_NAME_LU_CACHE_STATE, cacheState, 8);

    // Here the byte is one code, not a set of bits: 3 means the regional algorithm, not the first
    // two together. Zero is not listed and adds nothing.
    const ConfigCode algorithms[] = {
        {1, VisitDiagLd::ATTR_VALUE_LU_CACHING_ALGORITHM_HASHING_LRU},
        {2, VisitDiagLd::ATTR_VALUE_LU_CACHING_ALGORITHM_ONE_LINE},
        {3, VisitDiagLd::ATTR_VALUE_LU_CACHING_ALGORITHM_REGIONAL},
        {4, VisitDiagLd::ATTR_VALUE_LU_CACHING_ALGORITHM_SIMPLE_LRU},
    };
    annotateConfigCode(structure, "bLUCacheCachingAlgorithm",
                       replyByte(reply, CONFIG_LU_CACHING_ALGORITHM),
                       VisitDiagLd::ATTR_NAME_LU_CACHING_ALGORITHM, algorithms, 4);
    const ConfigCode policies[] = {
        {1, VisitDiagLd::ATTR_VALUE_LU_CACHE_WRITE_POLICY_READ_ONLY},
        {2, VisitDiagLd::ATTR_VALUE_LU_CACHE_WRITE_POLICY_WRITE_THROUGH},
        {3, VisitDiagLd::ATTR_VALUE_LU_CACHE_WRITE_WRITE_BACK_SAFE},
        {4, VisitDiagLd::ATTR_VALUE_LU_CACHE_WRITE_WRITE_BACK_UNSAFE},
        {5, VisitDiagLd::ATTR_VALUE_LU_CACHE_WRITE_POLICY_WRITE_THROUGH_NO_LOADS},
    };
    annotateConfigCode(structure, "bLUCacheWritePolicy",
                       replyByte(reply, CONFIG_LU_CACHE_WRITE_POLICY),
                       VisitDiagLd::ATTR_NAME_LU_CACHE_WRITE_POLICY, policies, 5);
}

// Compares whole texts with the storage model's names, as the drive's RAID attribute is expected
// to hold them. The triple-mirror names from configRaidText are not in the list, so that text must
// not be passed here.
bool isMirrorPairLevel(const std::string &raid) {
    const char *const levels[] = {VisitLd::ATTR_VALUE_RAID_1,    VisitLd::ATTR_VALUE_RAID_10,
                                  VisitLd::ATTR_VALUE_RAID_1ADM, VisitLd::ATTR_VALUE_RAID_10ADM,
                                  VisitLd::ATTR_VALUE_RAID_50,   VisitLd::ATTR_VALUE_RAID_60};
    for (const char *level : levels)
        if (raid == level)
            return true;
    return false;
}

} // namespace LogicalDriveDiagnostic

namespace Operations {

// Identify, configuration, status and, for the paired levels, the mirror
// pairs, each a structure or its error record, then the two VPD pages. The
// member-drive map the configuration fills is what the status and mirror
// decodings link to; it stays clear when the configuration fails.
Core::OperationReturn ReadDeviceDiagnosticInfo::visit(Schema::LogicalDrive &device) {
    Core::OperationReturn result;
    // Everything that follows is hung under this node. The result is settled by this call: later
    // command failures are recorded in the tree and do not change it.
    Core::AttributeCompositePtr node =
        publishDiagnosticNode(device, VisitLd::ATTR_VALUE_TYPE_LOGICAL_DRIVE, result);
    const uint16_t number = device.getDriveNumber();
    const uint16_t maxPhysical = device.getMaxPhysicalDrives();
    // Declared outside the blocks because it carries the drives from the configuration block to
    // the two that come after it.
    LogicalDriveDiagnostic::MemberDriveMap members;

    {
        // Each command has a block of its own, so its reply buffer lives just long enough for the
        // dump and the annotations, which read it through a BoundedReader.
        SenseLogicalDriveCommand<IdentifyLogicalDriveTrait> identify(number);
        Core::AttributeCompositePtr structure =
            readLogicalDriveStructure(*this, identify, device, "IDENTIFY_LOGICAL_DRIVE", node);
        if (!structure.isNull())
            LogicalDriveDiagnostic::annotateIdentifyLogicalDrive(
                Common::BoundedReader(identify.buffer(), identify.bufferSize()), structure);
    }
    {
        // Must run before the status and mirror blocks; moved after them, it would leave them a
        // clear map and no drives to link to.
        SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(number);
        Core::AttributeCompositePtr structure =
            readLogicalDriveStructure(*this, config, device, "LOGICAL_DRIVE_CONFIG", node);
        if (!structure.isNull())
            LogicalDriveDiagnostic::annotateLogicalDriveConfig(
                Common::BoundedReader(config.buffer(), config.bufferSize()), structure, maxPhysical,
                members);
    }
    {
        SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(number);
        Core::AttributeCompositePtr structure =
            readLogicalDriveStructure(*this, status, device, "LOGICAL_DRIVE_STATUS", node);
        if (!structure.isNull())
            LogicalDriveDiagnostic::annotateLogicalDriveStatus(
                Common::BoundedReader(status.buffer(), status.bufferSize()), structure, maxPhysical,
                members);
    }
    // The level comes from the drive's attribute and not from the configuration reply, so the
    // mirror pairs can be read even when the configuration command has failed.
    const std::string raid = device.hasAttribute(VisitLd::ATTR_NAME_RAID)
                                 ? device.getAttributeAsString(VisitLd::ATTR_NAME_RAID)
                                 : std::string();
    if (LogicalDriveDiagnostic::isMirrorPairLevel(raid)) {
        SenseLogicalDriveCommand<MirrorDrivePairInfoTrait> pairs(number);
        Core::AttributeCompositePtr structure =
            readLogicalDriveStructure(*this, pairs, device, "MIRROR_DRIVE_PAIR_INFO", node);
        if (!structure.isNull())
            LogicalDriveDiagnostic::annotateMirrorDrivePairs(
                Common::BoundedReader(pairs.buffer(), pairs.bufferSize()), structure, maxPhysical,
                members, raid);
    }

    // The pages are decoded for every drive, whatever its level and whether or not the commands
    // above succeeded.
    decodeVpdPage80(device, node);
    decodeVpdPage83(device, node);
    return result;
}

} // namespace Operations
