/*
 * Pins down the geometry arithmetic of LogicalDrive: data and group drive counts per RAID level,
 * RAID names from record codes, size rounding, the drive parameter table, controller limits and
 * the choice between 32-bit and 64-bit record fields. The static routines are fed rows of plain
 * values. The member routines run on a small device tree, where they find what they need on the
 * drive, its array and its controller. Routines that read or write a configuration record get a
 * byte buffer filled in at fixed offsets. Most tests walk a table, with a trace naming the failing
 * row.
 */
#include "schemalogicaldrive.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace SchemaTest;
using BmicTest::LimitTransport;
namespace LD = Interface::StorageMod::LogicalDrive;
using Schema::LogicalDrive;

namespace {

const char *const GEOMETRY_DRIVE_LUN = "CISS:0000004000000000";

// --- configuration records ----------------------------------------------------------

struct Record {
    // The size of a whole configuration record. It starts as zeros, so a field that no test sets
    // reads as 0 and an unset drive map holds no drives.
    Bytes bytes = Bytes(1024, 0);

    // Writes the low byte first and returns the record so that calls chain. A later put at the
    // same offset replaces the earlier value, which the test tables use to change one field of a
    // ready-made record.
    Record &put(size_t offset, uint64_t value, size_t width) {
        BmicTest::putLe(bytes, offset, value, width);
        return *this;
    }
    // Drives 0 to count - 1 in the map at offset.
    Record &drives(size_t offset, unsigned count) {
        // Drive n is bit n % 8 of byte n / 8, lowest bit first: drive 0 sets 0x01 and drive 9 sets
        // 0x02 in the second byte. Bits are ORed in, so drives already in the map stay there.
        for (unsigned n = 0; n < count; ++n)
            bytes[offset + n / 8] |= uint8_t(1u << (n % 8));
        return *this;
    }
    Common::copy_ptr<unsigned char> held() const { return heldBytes(bytes); }
};

// A record of fault tolerance code, distribution mode 2 and the 64-bit size
// (cylinders 0xFFFF), with count drives in the fixed map.
Record sizedRecord(uint8_t faultTolerance, unsigned driveCount, uint64_t blocks, uint16_t strip) {
    // Offsets used here: fault tolerance code at 12 (2 bytes), distribution mode at 6 (1 byte),
    // cylinders at 30 (2 bytes), 64-bit size at 16 and strip size in blocks at 50. The fixed drive
    // map starts at 98.
    Record record;
    record.put(12, faultTolerance, 2).put(6, 2, 1).put(30, 0xFFFF, 2).put(16, blocks, 8);
    record.put(50, strip, 2).drives(98, driveCount);
    return record;
}

// --- trees ----------------------------------------------------------------------------

// root -> array controller -> array 0 (data drives as given) -> logical drive 0
struct DriveTree {
    // The data drives listed here become the array's physical map, and their number is the drive
    // count that the member routines work out. The default of two drives serves the tests that do
    // not depend on the count.
    explicit DriveTree(std::initializer_list<unsigned> dataDrives = {1, 2})
        : root(makeRoot()), controller(newArrayController("K1", controllerAddress())),
          array(makeArray(0, logicalMap({0}), physicalMap(dataDrives))),
          drive(new LogicalDrive(0, lunAddress(GEOMETRY_DRIVE_LUN))) {
        // The links are what let a drive reach its array's drive map and its controller's
        // attributes. A LogicalDrive built without them has neither, and several tests use such a
        // loose drive for that case.
        root->AddDevice(controller);
        controller->AddDevice(array);
        array->AddDevice(drive);
    }

    // The controller reports support for physical drives above 2 TiB.
    void supportLargeDrives() {
        setText(*controller, "ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED",
                "ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE");
    }

    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controller;
    Common::shared_ptr<Schema::Array> array;
    Common::shared_ptr<LogicalDrive> drive;
};

} // namespace

// --- RAID arithmetic ----------------------------------------------------------------

TEST(LogicalDriveGeometryTest, CheckRaidGeometryValidatesAndWritesTheDataDriveCount) {
    struct Row {
        const char *raid;
        uint16_t n;
        uint16_t g;
        bool valid;
        uint16_t out; // 999: the routine left the old value
    };
    // Parity levels subtract parity from the total: RAID 60 with 8 drives in 2 groups gives 8 - 2
    // * 2 = 4, and RAID 50 with 6 in 2 gives 6 - 2 = 4. Mirrored parity halves first, so RAID 51
    // with 6 gives 6 / 2 - 1 = 2. The count is often written even when the geometry is refused, as
    // for RAID 10 with 5 drives, where 5 / 2 gives 2, so callers must look at the returned bool
    // and not at the count alone.
    const Row rows[] = {
        {LD::ATTR_VALUE_RAID_61, 8, 0, true, 2},
        {LD::ATTR_VALUE_RAID_61, 9, 0, false, 2},
        {LD::ATTR_VALUE_RAID_61, 2, 0, false, 65535}, // 2 / 2 - 2 wraps
        {LD::ATTR_VALUE_RAID_60, 8, 2, true, 4},
        {LD::ATTR_VALUE_RAID_60, 8, 4, false, 999}, // 8 / 4 = 2 drives per group
        {LD::ATTR_VALUE_RAID_6, 4, 0, true, 2},
        {LD::ATTR_VALUE_RAID_6, 3, 0, false, 1},
        {LD::ATTR_VALUE_RAID_51, 6, 0, true, 2},
        {LD::ATTR_VALUE_RAID_51, 7, 0, false, 2},
        {LD::ATTR_VALUE_RAID_50, 6, 2, true, 4},
        {LD::ATTR_VALUE_RAID_50, 6, 3, false, 999},
        {LD::ATTR_VALUE_RAID_50, 6, 0, false, 999},
        {LD::ATTR_VALUE_RAID_5, 3, 0, true, 2},
        {LD::ATTR_VALUE_RAID_5, 2, 0, false, 1},
        {LD::ATTR_VALUE_RAID_4, 3, 0, true, 2},
        {LD::ATTR_VALUE_RAID_1E, 3, 0, false, 999},
        {LD::ATTR_VALUE_RAID_10, 4, 0, true, 2},
        {LD::ATTR_VALUE_RAID_10, 5, 0, false, 2},
        {LD::ATTR_VALUE_RAID_10ADM, 6, 0, true, 2},
        {LD::ATTR_VALUE_RAID_10ADM, 9, 0, true, 3},
        {LD::ATTR_VALUE_RAID_10ADM, 3, 0, false, 1},
        {LD::ATTR_VALUE_RAID_1, 2, 0, true, 1},
        {LD::ATTR_VALUE_RAID_1, 4, 0, false, 2},
        {LD::ATTR_VALUE_RAID_1ADM, 3, 0, true, 1},
        {LD::ATTR_VALUE_RAID_1ADM, 6, 0, false, 2},
        {LD::ATTR_VALUE_RAID_0, 1, 0, true, 1},
        {LD::ATTR_VALUE_RAID_0, 0, 0, false, 0},
        {"", 4, 0, false, 999},
        {"ATTR_VALUE_RAID_7", 4, 0, false, 999},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.raid) + " n=" + std::to_string(row.n) +
                     " g=" + std::to_string(row.g));
        // No row produces 999 as a real count, so finding it afterwards proves that the routine
        // returned without writing. That happens for unknown levels and for RAID 50 or 60 groups
        // that are missing or too small.
        uint16_t out = 999;
        EXPECT_EQ(row.valid, LogicalDrive::checkRaidGeometry(row.raid, row.n, row.g, out));
        EXPECT_EQ(row.out, out);
        // The checked count starts from 0 and takes whatever was written.
        EXPECT_EQ(row.out == 999 ? 0 : row.out,
                  LogicalDrive::checkedDataDriveCountFor(row.n, row.raid, row.g));
    }
}

TEST(LogicalDriveGeometryTest, DataAndGroupDriveCountsPerLevel) {
    // The data count is signed because RAID 5 with no drives yields 0 - 1 = -1, which an unsigned
    // type would turn into a large number.
    struct Row {
        const char *raid;
        uint16_t n;
        uint16_t g;
        int data;
        uint16_t group;
    };
    // For RAID 50 and 60 the data count here is per parity group, unlike the checked count: 6
    // drives in 2 groups make groups of 3, each with 3 - 1 = 2 data drives, where the checked
    // count is 4. Zero groups give 0 for both numbers and no division. RAID 0 ignores g. Levels
    // without a data rule, such as RAID 4 or 51, give 0 data drives but still a group count.
    const Row rows[] = {
        {LD::ATTR_VALUE_RAID_0, 4, 0, 4, 4},
        {LD::ATTR_VALUE_RAID_0, 4, 2, 4, 4},
        {LD::ATTR_VALUE_RAID_1, 2, 0, 1, 1},
        {LD::ATTR_VALUE_RAID_10, 4, 0, 2, 2},
        {LD::ATTR_VALUE_RAID_5, 5, 0, 4, 5},
        {LD::ATTR_VALUE_RAID_5, 0, 0, -1, 0},
        {LD::ATTR_VALUE_RAID_50, 6, 0, 0, 0},
        {LD::ATTR_VALUE_RAID_50, 6, 2, 2, 3},
        {LD::ATTR_VALUE_RAID_6, 6, 0, 4, 6},
        {LD::ATTR_VALUE_RAID_60, 8, 2, 2, 4},
        {LD::ATTR_VALUE_RAID_60, 8, 0, 0, 0},
        {LD::ATTR_VALUE_RAID_1ADM, 3, 0, 1, 1},
        {LD::ATTR_VALUE_RAID_1ADM, 0, 0, 0, 0},
        {LD::ATTR_VALUE_RAID_10ADM, 6, 0, 2, 2},
        {LD::ATTR_VALUE_RAID_1E, 3, 0, 0, 3},
        {LD::ATTR_VALUE_RAID_4, 3, 0, 0, 3},
        {LD::ATTR_VALUE_RAID_51, 6, 0, 0, 6},
        {LD::ATTR_VALUE_RAID_61, 8, 2, 0, 4},
        {"", 5, 0, 0, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.raid) + " n=" + std::to_string(row.n) +
                     " g=" + std::to_string(row.g));
        EXPECT_EQ(row.data, LogicalDrive::dataDriveCountFor(row.n, row.raid, row.g));
        EXPECT_EQ(row.group, LogicalDrive::groupDriveCountFor(row.n, row.raid, row.g));
    }
}

TEST(LogicalDriveGeometryTest, MemberFormsTakeMissingInputsFromTheDrive) {
    // Six drives in the array, RAID 50 and two parity groups on the drive are the values that the
    // calls below must find by themselves.
    DriveTree tree({1, 2, 3, 4, 5, 6});
    setText(*tree.drive, LD::ATTR_NAME_RAID, LD::ATTR_VALUE_RAID_50);
    setText(*tree.drive, LD::ATTR_NAME_PARITY_GROUP_COUNT, "2");

    // A drive count of 0, an empty RAID name and a group count of 0xFFFF each mean "not given".
    // Zero groups cannot serve as that mark because 0 is itself a value that can be passed.
    uint16_t n = 0, g = 0xFFFF;
    std::string raid;
    tree.drive->resolveRaidGeometry(n, raid, g);
    EXPECT_EQ(6, n);
    EXPECT_EQ(LD::ATTR_VALUE_RAID_50, raid);
    EXPECT_EQ(2, g);

    // The three calls resolve to the same geometry but answer different questions: 2 data drives
    // in a group, 3 drives in a group, and 6 - 2 = 4 data drives in the whole logical drive.
    EXPECT_EQ(2, tree.drive->dataDriveCount(0, "", 0xFFFF));
    EXPECT_EQ(3, tree.drive->groupDriveCount(0, "", 0xFFFF));
    EXPECT_EQ(4, tree.drive->checkedDataDriveCount(0, "", 0xFFFF));
    // Given inputs win.
    EXPECT_EQ(5, tree.drive->dataDriveCount(6, LD::ATTR_VALUE_RAID_5, 0xFFFF));
    // Had 0 been taken as missing, the attribute's 2 groups would have been used and the result
    // would be 2.
    EXPECT_EQ(0, tree.drive->dataDriveCount(6, "", 0)); // g = 0 given for RAID 50

    // Without the parity group attribute g resolves to 0; without an array
    // above, n stays 0.
    LogicalDrive loose(3, lunAddress(GEOMETRY_DRIVE_LUN));
    // The earlier call filled all three variables, so they must be set back to their "not given"
    // values, or they would count as inputs.
    n = 0;
    g = 0xFFFF;
    raid.clear();
    loose.resolveRaidGeometry(n, raid, g);
    EXPECT_EQ(0, n);
    EXPECT_EQ("", raid);
    EXPECT_EQ(0, g);
}

TEST(LogicalDriveGeometryTest, RaidNamingFromTheRecordCodes) {
    struct Row {
        uint8_t code;
        uint8_t mode;
        uint16_t consumed;
        std::string raid;
    };
    // The code picks the family and the other fields refine it. Code 2 is RAID 1 with one drive
    // consumed and RAID 10 with more; code 6 splits the same way between 2 and 3. For codes 3 and
    // 5 the distribution mode separates the single-group level from the grouped one. Code 0
    // ignores both fields, while code 6 with mode 7 has no name and gives an empty string.
    const Row rows[] = {
        {0, 7, 9, LD::ATTR_VALUE_RAID_0},
        {1, 0, 0, LD::ATTR_VALUE_RAID_4},
        {2, 0, 1, LD::ATTR_VALUE_RAID_1},
        {2, 2, 1, LD::ATTR_VALUE_RAID_1},
        {2, 2, 2, LD::ATTR_VALUE_RAID_10},
        {3, 2, 0, LD::ATTR_VALUE_RAID_5},
        {3, 7, 0, LD::ATTR_VALUE_RAID_50},
        {4, 0, 0, LD::ATTR_VALUE_RAID_51},
        {5, 2, 0, LD::ATTR_VALUE_RAID_6},
        {5, 3, 0, LD::ATTR_VALUE_RAID_60},
        {6, 2, 2, LD::ATTR_VALUE_RAID_1ADM},
        {6, 2, 3, LD::ATTR_VALUE_RAID_10ADM},
        {6, 7, 3, ""},
        {7, 2, 0, ""},
        {255, 2, 0, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code) + " mode " + std::to_string(row.mode) +
                     " consumed " + std::to_string(row.consumed));
        EXPECT_EQ(row.raid, LogicalDrive::toRaidValue(row.code, row.mode, row.consumed));
    }
    // Fixes the text itself. The rows compare constant with constant and would still pass if the
    // spelling changed.
    EXPECT_EQ("ATTR_VALUE_RAID_10ADM", std::string(LD::ATTR_VALUE_RAID_10ADM));
}

// --- sizes ----------------------------------------------------------------------------

TEST(LogicalDriveGeometryTest, SizeRoundingCases) {
    // 2^33 blocks lies above both the 32-bit range and the 65535-cylinder limits, so a row that
    // uses it shows which limit applies.
    const uint64_t big = 1ull << 33;
    struct Row {
        const char *name;
        bool unbounded;
        bool bootMode;
        uint64_t size;
        uint8_t sectors;
        uint16_t granule;
        uint16_t divisor;
        uint16_t multiplier;
        bool clamp;
        uint64_t result;
    };
    // A cylinder is sectors * 255 blocks, so 63 sectors give 16065 and 1000000 blocks round down
    // to 62 cylinders, or 996030 blocks. A size over 32 bits is limited and not wrapped: (1 << 32)
    // + 5 would wrap to 5, less than one cylinder. The scaled row works out as 1020 / 10 = 102,
    // which is 25 granules of 4 with 2 left over, giving 2 + 3 * 100 = 302. A zero divisor,
    // granule or sector count gives 0.
    const Row rows[] = {
        {"whole cylinders of 63 x 255", false, false, 1000000, 63, 1, 1, 1, false, 62ull * 16065},
        {"whole cylinders of 32 x 255", false, false, 1000000, 32, 1, 1, 1, false, 122ull * 8160},
        {"clamped to 65535 cylinders", false, false, big, 63, 1, 1, 1, false,
         LogicalDrive::MAX_BOOT_BOUNDARY_63},
        {"32 bits, then 65535 cylinders of 32", false, false, (1ull << 32) + 5, 32, 1, 1, 1, false,
         LogicalDrive::MAX_BOOT_BOUNDARY_32},
        {"unbounded", true, false, big, 63, 1, 1, 1, false, big},
        {"boot boundary not clamped", false, true, 600000000, 32, 1, 1, 1, false, 600000000},
        {"boot boundary clamped", false, true, 600000000, 32, 1, 1, 1, true,
         LogicalDrive::MAX_BOOT_BOUNDARY_32},
        {"boot boundary of 63 clamped", false, true, 1100000000, 63, 1, 1, 1, true,
         LogicalDrive::MAX_BOOT_BOUNDARY_63},
        {"boot mode, other sector count", false, true, big, 17, 1, 1, 1, true,
         LogicalDrive::MAX_LOGICAL_DRIVE_BOUNDARY},
        {"scaled: remainder plus multiplier times the rest", false, false, 1020, 17, 4, 10, 3,
         false, 302},
        {"divisor 0", false, false, 5000, 63, 1, 0, 1, false, 0},
        {"granule 0", false, false, 5000, 63, 0, 1, 1, false, 0},
        {"no sectors", false, false, 5000, 0, 1, 1, 1, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A start value that no row expects, so a path that forgets to write the result fails,
        // including those whose result is 0.
        uint64_t result = 12345;
        LogicalDrive::roundLogicalDriveSize(row.unbounded, row.bootMode, row.size, row.sectors,
                                            row.granule, row.divisor, row.multiplier, row.clamp,
                                            result);
        EXPECT_EQ(row.result, result);
    }
}

TEST(LogicalDriveGeometryTest, DriveParameterTableChecksum) {
    unsigned char table[LogicalDrive::DRIVE_PARAM_TABLE_SIZE] = {};
    LogicalDrive::buildDriveParamTable(table, 255, 63, 1024);
    // Cylinders (1024, low byte first) stand at bytes 0 and 12, heads at 2 and sectors at 14. Byte
    // 8 is 0x08 because there are more than 8 heads. The last byte makes the sum of all sixteen a
    // multiple of 256: the first fifteen add up to 844, and 844 + 0xB4 is 1024.
    const unsigned char expected[] = {0x00, 0x04, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00,
                                      0x08, 0x00, 0x00, 0x00, 0x00, 0x04, 0x3F, 0xB4};
    EXPECT_EQ(0, std::memcmp(expected, table, sizeof(table)));

    // Bytes it does not own stay; fewer than 9 heads clear the drive control.
    unsigned char kept[LogicalDrive::DRIVE_PARAM_TABLE_SIZE];
    std::memset(kept, 0xEE, sizeof(kept));
    LogicalDrive::buildDriveParamTable(kept, 8, 32, 0x1234);
    // Fifteen bytes only: the checksum is left to the sum below. It covers the untouched 0xEE
    // bytes too, so it has to be computed after the other fields are in place.
    const unsigned char expectedKept[] = {0x34, 0x12, 0x08, 0xEE, 0xEE, 0xFF, 0xFF, 0xEE,
                                          0x00, 0xEE, 0xEE, 0xEE, 0x34, 0x12, 0x20};
    EXPECT_EQ(0, std::memcmp(expectedKept, kept, sizeof(expectedKept)));
    unsigned int sum = 0;
    for (unsigned char byte : kept)
        sum += byte;
    EXPECT_EQ(0u, sum % 256);
}

// --- controller limits ----------------------------------------------------------------

TEST(LogicalDriveGeometryTest, ParityStripeSizeLimitIsTheLargerNumberOr512) {
    // Negative values choose how the attribute is set up and never reach the controller.
    struct Row {
        const char *name;
        int raid45; // -1: absent, -2: held as text
        int raid6;
        uint16_t expected;
    };
    const Row rows[] = {
        {"neither set", -1, -1, 512},          {"both zero", 0, 0, 512},
        {"RAID 4/5 only", 256, -1, 256},       {"the larger one", 256, 1024, 1024},
        {"text does not count", -2, 128, 128},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DriveTree tree;
        const char *names[] = {"ATTR_NAME_RAID_45_STRIPE_SIZE", "ATTR_NAME_RAID_6_STRIPE_SIZE"};
        const int values[] = {row.raid45, row.raid6};
        for (int i = 0; i < 2; ++i) {
            // Only a numeric attribute counts. The text row stores "4096", which would win over
            // 128 if text were converted, so the expected 128 shows that it is skipped.
            if (values[i] >= 0)
                tree.controller->addAttribute(Core::AttributePair(
                    names[i], Core::AttributeValue(static_cast<unsigned short>(values[i]))));
            else if (values[i] == -2)
                setText(*tree.controller, names[i], "4096");
        }
        EXPECT_EQ(row.expected, LogicalDrive::maxParityStripeSize(tree.drive));
    }
    // An empty device pointer gets the same default as a controller without the attributes.
    EXPECT_EQ(512, LogicalDrive::maxParityStripeSize(Core::DevicePtr()));
}

TEST(LogicalDriveGeometryTest, ExpansionMemoryMustHoldTheCommonMultipleOfBothStripes) {
    struct Row {
        const char *name;
        // The new stripe size in KB per drive; 0 keeps the drive's current one.
        uint64_t newStripe;
        uint32_t memory;
        bool fits;
    };
    // Current stripe 256 KB over 2 data drives (RAID 0 on two drives); the
    // new geometry is 4 drives of RAID 0.
    const Row rows[] = {
        {"128 KB over 4: lcm(512, 512)", 128, 512, true},
        {"128 KB over 4, one KB short", 128, 511, false},
        {"64 KB over 4: lcm(512, 256)", 64, 512, true},
        {"96 KB over 4: lcm(512, 384)", 96, 1536, true},
        {"96 KB over 4, short of the multiple", 96, 1535, false},
        {"unchanged stripe: current over the new count", 0, 1024, true},
        {"same stripe given: current over the new count", 256, 1023, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DriveTree tree({1, 2});
        setText(*tree.drive, LD::ATTR_NAME_RAID, LD::ATTR_VALUE_RAID_0);
        setText(*tree.drive, LD::ATTR_NAME_STRIPE_SIZE_KB, "256");
        tree.controller->setExpansionMemorySize(row.memory);
        // The memory has to hold the least common multiple of the two full stripes in KB. The
        // current one is 256 * 2 = 512. With 96 KB over 4 drives the new one is 384, and the
        // multiple is 1536, so 1535 fails. With 0 or 256 given, the new stripe is 256 * 4 = 1024.
        EXPECT_EQ(row.fits,
                  tree.drive->fitsExpansionMemory(4, LD::ATTR_VALUE_RAID_0, 0, row.newStripe));
    }
    // Without an array controller above there is no expansion memory.
    LogicalDrive loose(1, lunAddress(GEOMETRY_DRIVE_LUN));
    setText(loose, LD::ATTR_NAME_STRIPE_SIZE_KB, "16");
    EXPECT_FALSE(loose.fitsExpansionMemory(2, LD::ATTR_VALUE_RAID_0, 0, 0));
}

// --- 64-bit fields ----------------------------------------------------------------------

TEST(LogicalDriveGeometryTest, ExtendedAddressingFollowsTheExtentPerDriveAndTheDataOffset) {
    // Over two data drives with a strip of 128 blocks, a row is 256 blocks, so 2^33 blocks make
    // 2^25 rows and exactly 2^32 blocks on each drive, the first extent that needs 64 bits. One
    // row less leaves 2^32 - 128, which still fits.
    const uint64_t two33 = 1ull << 33;
    struct Row {
        const char *name;
        Record record;
        // Selects the map that is read: with 128 it is the fixed map at 98, with 256 the map whose
        // offset is stored at 250.
        uint16_t maxPhysical;
        bool expected;
    };
    // When no extent can be worked out, because the level, the drives or the strip size is
    // missing, only the data offset at 234 can still require 64 bits. Cylinders other than 0xFFFF
    // make the size cylinders * heads * sectors, here 1024 * 255 * 63, and the 64-bit size is
    // ignored.
    std::vector<Row> rows = {
        {"RAID 0 on 2 drives, 2^32 blocks each", sizedRecord(0, 2, two33, 128), 128, true},
        {"RAID 0 on 2 drives, one row short of 2^32 each", sizedRecord(0, 2, two33 - 256, 128), 128,
         false},
        {"partial row rounds up past 32 bits", sizedRecord(0, 2, two33 + 128, 128), 128, true},
        {"RAID 5 on 3 drives", sizedRecord(3, 3, two33, 128), 128, true},
        {"no RAID level (code 7)", sizedRecord(0, 0, two33, 128).put(12, 7, 2), 128, false},
        {"no drives in the map", sizedRecord(0, 0, two33 * 4, 128), 128, false},
        {"64-bit data offset", sizedRecord(0, 2, 1000, 128).put(234, 1ull << 32, 8), 128, true},
        {"no strip size: the offset alone", sizedRecord(0, 2, two33, 0), 128, false},
        {"no strip size, 64-bit offset", sizedRecord(0, 2, two33, 0).put(234, 1ull << 40, 8), 128,
         true},
        {"cylinder geometry is 32-bit",
         sizedRecord(0, 2, two33, 128).put(30, 1024, 2).put(32, 255, 1).put(44, 63, 1), 128, false},
        {"extended map at its offset",
         sizedRecord(0, 0, two33, 128).put(250, 600, 2).drives(600, 2), 256, true},
        {"extended map: the fixed map is not read", sizedRecord(0, 2, two33, 128).put(250, 600, 2),
         256, false},
        {"extended map past the record", sizedRecord(0, 0, two33, 128).put(250, 1000, 2), 256,
         false},
        {"extended map offset 0", sizedRecord(0, 0, two33, 128).drives(0, 2), 256, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LimitTransport transport(row.maxPhysical);
        EXPECT_EQ(row.expected,
                  LogicalDrive::needsExtendedAddressing(transport, row.record.held()));
    }

    // Bytes beyond the 1024-byte record are never taken for the map, even
    // when the buffer holding the record is longer.
    Record longer = sizedRecord(0, 0, two33, 128).put(250, 1010, 2);
    // A map for 256 drives takes 32 bytes, so one at 1010 would end at 1042. The buffer now has
    // room for it, but the record still ends at 1024. The drive bits set at 1010 must therefore
    // not count, although that byte is inside the record.
    longer.bytes.resize(2048, 0);
    longer.drives(1010, 2);
    LimitTransport transport(256);
    EXPECT_FALSE(LogicalDrive::needsExtendedAddressing(transport, longer.held()));
    // At 900 the whole map ends at 932, inside the record, and the same two drives now count.
    longer.put(250, 900, 2).drives(900, 2);
    EXPECT_TRUE(LogicalDrive::needsExtendedAddressing(transport, longer.held()));
    // A record cut short reads as zeros.
    Common::copy_ptr<unsigned char> tiny(longer.bytes.data(), 20, Common::CopyByteBlock());
    EXPECT_FALSE(LogicalDrive::needsExtendedAddressing(transport, tiny));
}

TEST(LogicalDriveGeometryTest, BlockCountsSwitchToThe64BitFieldsWithLargeDriveSupport) {
    struct Row {
        const char *name;
        bool support;
        // 0xFFFFFFFF in a 32-bit field is the marker that sends the reader to the 64-bit field,
        // but only when the controller supports large drives. Otherwise it is returned as an
        // ordinary number.
        uint32_t offset32;
        uint32_t perDrive32;
        uint64_t offset;
        uint64_t perDrive;
    };
    const uint64_t extendedOffset = 5000000000ull;
    const uint64_t extendedPerDrive = 7000000000ull;
    const Row rows[] = {
        {"32-bit values stand", true, 100, 200, 100, 200},
        {"markers without support", false, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {"markers with support", true, 0xFFFFFFFF, 0xFFFFFFFF, extendedOffset, extendedPerDrive},
        {"only the offset marked", true, 0xFFFFFFFF, 300, extendedOffset, 300},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DriveTree tree;
        if (row.support)
            setText(*tree.controller, "ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED",
                    "ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE");
        Record record;
        record.put(66, row.offset32, 4).put(78, row.perDrive32, 4);
        // The 64-bit fields are filled in every row, so a result that matches the 32-bit value
        // shows they were left unread. The offset and the per-drive count are decided separately,
        // as the last row shows.
        record.put(234, extendedOffset, 8).put(242, extendedPerDrive, 8);
        uint64_t offset = 1, perDrive = 1;
        tree.drive->getBlockCounts(record.held(), offset, perDrive);
        EXPECT_EQ(row.offset, offset);
        EXPECT_EQ(row.perDrive, perDrive);
    }
}

TEST(LogicalDriveGeometryTest, DataOffsetGoesToThe64BitFieldOnlyWhenItMustAndCan) {
    struct Row {
        const char *name;
        bool support;
        uint64_t offset;
        // Whether the offset could be stored. On false both fields must keep the values they had
        // before the call.
        bool stored;
        uint32_t field32;
        uint64_t field64;
    };
    // Fill values for the two offset fields, so that a field the routine leaves alone can be told
    // from one it wrote. A small offset must not touch the 64-bit field.
    const uint64_t sentinel64 = 0x1111111111111111ull;
    const Row rows[] = {
        {"small offset", true, 100, true, 100, sentinel64},
        {"five thousand million with support", true, 5000000000ull, true, 0xFFFFFFFF,
         5000000000ull},
        {"the marker value without support", false, 0xFFFFFFFF, true, 0xFFFFFFFF, sentinel64},
        {"largest 32-bit offset", false, 0xFFFFFFFE, true, 0xFFFFFFFE, sentinel64},
        {"too large without support", false, 5000000000ull, false, 0x22222222, sentinel64},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DriveTree tree;
        if (row.support)
            setText(*tree.controller, "ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED",
                    "ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE");
        Record record;
        record.put(66, 0x22222222, 4).put(234, sentinel64, 8);
        Common::copy_ptr<unsigned char> held = record.held();
        EXPECT_EQ(row.stored, tree.drive->setDataOffset(held, row.offset));
        Record after;
        after.bytes.assign(held.get(), held.get() + held.size());
        uint32_t field32 = 0;
        uint64_t field64 = 0;
        // Offset 66 is not a multiple of 4, so the value is copied out and not read through a cast
        // pointer. The copy takes the machine's byte order, which must be low byte first to match
        // the record.
        std::memcpy(&field32, &after.bytes[66], 4);
        std::memcpy(&field64, &after.bytes[234], 8);
        EXPECT_EQ(row.field32, field32);
        EXPECT_EQ(row.field64, field64);
    }
    // A record too short to hold the fields is not written.
    DriveTree tree;
    Common::copy_ptr<unsigned char> tiny(nullptr, 70, Common::CopyByteBlock());
    // A length of 70 reaches exactly the end of the 32-bit field (66 + 4) but not the 64-bit field
    // at 234. Even an offset as small as 100 is refused.
    EXPECT_FALSE(tree.drive->setDataOffset(tiny, 100));
}
