/*
 * Checks the record offsets used by the configuration routines against the structure descriptions
 * registered at run time. After registration, the total sizes are compared first, then each table
 * row is looked up by member name and its offset and width are compared with the ConfigRecord
 * constants. Members inside the drive parameter table need a second lookup, whose offset is added
 * to that of the table. An offset changed on one side only makes the test fail and name the
 * member.
 */
#include "schemalogicaldriverecord.h"

#include "schemalogicaldrive.h"
#include "structureproxy.h"
#include "typeproxy.h"

#include <gtest/gtest.h>

#include <string>

namespace ConfigRecord = Schema::LogicalDriveRecord;

namespace {

// One member the configuration routines read by offset: the registered
// member of that name (inside the nested member, when one is named), its
// offset and width.
struct RecordMemberRow {
    const char *member;
    const char *nestedMember; // a member of the nested structure, or nullptr
    // Counted from the start of the whole record, even when the row names a nested member.
    size_t offset;
    // In bytes; for a nested row it is the width of the inner member and not of the table around
    // it.
    uint64_t width;
};

// The registered offset and size of member in structure; offset ~0 when the
// structure lacks it.
void memberAt(const char *structure, const char *member, uint64_t &offset, uint64_t &size,
              std::string &type) {
    bool isStructure = false;
    // Set before the lookup so that a name that is not found leaves a value no real member can
    // have. Zero would not do, because it is a valid offset for a first member.
    offset = ~uint64_t(0);
    size = 0;
    StructureProxy(structure, nullptr).getMemberInfo(member, type, size, offset, isStructure);
}

} // namespace

// The configuration record's offsets are those of the registered
// LOGICAL_DRIVE_CONFIG, so the routines that read them and the diagnostic
// dump describe one layout.
TEST(LogicalDriveRecord, OffsetsEqualTheRegisteredConfigurationMembers) {
    // Both registrations have to come before the first StructureProxy is asked for a size or a
    // member, since the lookups go by name.
    registerControllerStructures(false);
    registerCatalogueTypeProxies();
    // A wrong total size ends the test here, before the member rows add a long list of failures
    // with the same cause.
    ASSERT_EQ(uint64_t(Schema::LogicalDrive::CONFIG_RECORD_SIZE),
              StructureProxy("LOGICAL_DRIVE_CONFIG", nullptr).size());
    ASSERT_EQ(uint64_t(Schema::LogicalDrive::DRIVE_PARAM_TABLE_SIZE),
              StructureProxy("DRIVE_PARAM_TABLE", nullptr).size());
    const RecordMemberRow rows[] = {
        {"dwSignature", nullptr, ConfigRecord::SIGNATURE, 4},
        {"bDataDistributionMode", nullptr, ConfigRecord::DATA_DISTRIBUTION_MODE, 1},
        {"wAssignedDrives", nullptr, ConfigRecord::ASSIGNED_DRIVES, 2},
        {"wFaultToleranceMode", nullptr, ConfigRecord::FAULT_TOLERANCE_MODE, 2},
        {"wDrivesConsumedForFaultTolerance", nullptr, ConfigRecord::DRIVES_CONSUMED, 2},
        {"qwBigBlocksInLogicalDrive", nullptr, ConfigRecord::BIG_BLOCKS, 8},
        {"wBlockSize", nullptr, ConfigRecord::BLOCK_SIZE, 2},
        {"bMoreUnitFlags", nullptr, ConfigRecord::MORE_UNIT_FLAGS, 1},
        {"bFastParityInitialization", nullptr, ConfigRecord::FAST_PARITY_INITIALIZATION, 1},
        {"bNumberOfParityGroups", nullptr, ConfigRecord::PARITY_GROUPS, 1},
        {"logicalDriveParamTable", "wMaxCylinders", ConfigRecord::MAX_CYLINDERS_FIELD, 2},
        {"logicalDriveParamTable", "bMaxHeads", ConfigRecord::MAX_HEADS, 1},
        {"logicalDriveParamTable", "bSectorsPerTrack", ConfigRecord::SECTORS_PER_TRACK, 1},
        {"wDistributionBlocks", nullptr, ConfigRecord::DISTRIBUTION_BLOCKS, 2},
        {"bConfigurationFlags", nullptr, ConfigRecord::CONFIGURATION_FLAGS, 1},
        {"dwDataOffset", nullptr, ConfigRecord::DATA_OFFSET, 4},
        {"dwBlocksPerDrive", nullptr, ConfigRecord::BLOCKS_PER_DRIVE, 4},
        {"bOstraScratchPadConfigModMajorVer", nullptr, ConfigRecord::CONFIG_MOD_MAJOR_VERSION, 1},
        {"bOstraScratchPadGUIMajorVer", nullptr, ConfigRecord::GUI_MAJOR_VERSION, 1},
        {"bOstraScratchPadGUIMinorVer", nullptr, ConfigRecord::GUI_MINOR_VERSION, 1},
        {"bOstraScratchPadGUIOptions", nullptr, ConfigRecord::GUI_OPTIONS, 1},
        {"bOstraScratchPadLogicalDriveProperty", nullptr, ConfigRecord::LOGICAL_DRIVE_PROPERTY, 1},
        {"bOstraScratchPadVolumeAlignExponent", nullptr, ConfigRecord::VOLUME_ALIGN_EXPONENT, 1},
        {"pbBigDriveAssignmentMap", nullptr, ConfigRecord::BIG_DRIVE_MAP,
         ConfigRecord::BIG_MAP_LENGTH},
        {"pbBigSpareAssignmentMap", nullptr, ConfigRecord::BIG_SPARE_MAP,
         ConfigRecord::BIG_MAP_LENGTH},
        {"qwExtendedOffsetToData", nullptr, ConfigRecord::EXTENDED_OFFSET_TO_DATA, 8},
        {"qwExtendedBlocksPerDrive", nullptr, ConfigRecord::EXTENDED_BLOCKS_PER_DRIVE, 8},
        {"wOffsetToExtendedDriveAssignmentMap", nullptr, ConfigRecord::EXTENDED_DRIVE_MAP_OFFSET,
         2},
        {"wOffsetToExtendedSpareAssignmentMap", nullptr, ConfigRecord::EXTENDED_SPARE_MAP_OFFSET,
         2},
        {"bLUCacheWritePolicy", nullptr, ConfigRecord::LU_CACHE_WRITE_POLICY, 1},
    };
    for (const RecordMemberRow &row : rows) {
        SCOPED_TRACE(std::string(row.member) + (row.nestedMember ? "." : "") +
                     (row.nestedMember ? row.nestedMember : ""));
        uint64_t offset = 0, size = 0;
        std::string type;
        memberAt("LOGICAL_DRIVE_CONFIG", row.member, offset, size, type);
        // A missing member stops the test, because its offset of ~0 would make the comparisons
        // below meaningless. Wrong offsets and widths are only recorded, so one run lists all of
        // them.
        ASSERT_NE(~uint64_t(0), offset) << "not registered";
        if (row.nestedMember != nullptr) {
            // The inner name is looked up in DRIVE_PARAM_TABLE, so the outer member must really
            // have that type, or the sum would describe some other layout.
            ASSERT_EQ("DRIVE_PARAM_TABLE", type);
            uint64_t inner = 0;
            // Overwrites size with the inner member's width, which is the one the row expects,
            // while the outer offset stays in its own variable.
            memberAt("DRIVE_PARAM_TABLE", row.nestedMember, inner, size, type);
            ASSERT_NE(~uint64_t(0), inner) << "not registered";
            // For example, with the table at 30 and the sector count at byte 14 inside it, the
            // sector count is at 44 in the record.
            offset += inner;
        }
        EXPECT_EQ(uint64_t(row.offset), offset);
        EXPECT_EQ(row.width, size);
    }
    // The map holds one bit per drive, so its length in bytes times 8 must equal the number of
    // drives it claims to cover.
    EXPECT_EQ(ConfigRecord::BIG_MAP_LENGTH * 8, size_t(ConfigRecord::BIG_MAP_DRIVES));
}
