#include "readarrayinfo.h"

#include "interfacekoralmod.h"
#include "operationcontext.h"
#include "schemaarray.h"
#include "schemalogicaldrive.h"
#include "schemaphysicaldrive.h"

#include "STORAGEMOD/operations/logicalconfigtestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef Operations::ReadArrayInfo ArrayRead;

const uint8_t ARI_IDENTIFY_DRIVE = 0x15;
const uint8_t ARI_SENSE_STATUS = 0x12;
const uint8_t ARI_SENSE_CONFIG = 0x50;

// An identify record of a physical drive.
struct AriDrive {
    uint16_t blockSize = 512;
    uint32_t totalBlocks = 2000000;
    uint32_t reservedBlocks = 32768;
    uint8_t exponent = 3;
    bool good = true;
    uint8_t failureReason = 0;
    bool erasing = false;

    Sim::Bytes bytes() const {
        Sim::Bytes reply(3072, 0);
        Sim::Bmic::putLe(reply, 2, blockSize, 2);
        Sim::Bmic::putLe(reply, 4, totalBlocks, 4);
        Sim::Bmic::putLe(reply, 8, reservedBlocks, 4);
        reply[102] = failureReason;
        reply[103] = good ? 0x01 : 0x00;
        Sim::Bmic::putLe(reply, 1222, erasing ? 0x10 : 0, 2);
        reply[1795] = exponent;
        return reply;
    }
};

// A logical drive's start, blocks and alignment exponent on each data drive.
struct AriVolume {
    uint16_t number;
    uint32_t start;
    uint32_t blocks;
    uint8_t exponent;
    uint8_t unitStatus = 0;
};

// Identify Physical Drive carries the drive number's low byte in the
// parameter's top byte and its high byte in the second index byte.
void ariAnswerIdentify(Sim::SimArrayController &ctrl, uint16_t number, const Sim::Bytes &reply) {
    ctrl.setBmicReply(ARI_IDENTIFY_DRIVE, uint32_t(number & 0xFF) << 24, uint16_t(number & 0xFF00),
                      reply);
}

std::string ariText(const Core::Device &device, const std::string &name) {
    return device.getAttributeAsString(name);
}

class ReadArrayInfoTest : public LogicalConfigTest::Bench {
protected:
    // A controller with one array of the data and logical drives given.
    Schema::Array &newArray(std::initializer_list<unsigned> data,
                            std::initializer_list<unsigned> logical,
                            std::initializer_list<unsigned> failed = {},
                            std::initializer_list<unsigned> spare = {}) {
        newController();
        SchemaTest::ArrayFields fields;
        fields.logical = SchemaTest::logicalMap(logical);
        fields.data = SchemaTest::physicalMap(data);
        fields.failed = SchemaTest::physicalMap(failed);
        fields.spare = SchemaTest::physicalMap(spare);
        controllerDevice->AddDevice(SchemaTest::makeArray(fields));
        arrayDevice = *controllerDevice->ChildrenBegin();
        for (unsigned d : data)
            ariAnswerIdentify(*ctrl, uint16_t(d), AriDrive().bytes());
        return static_cast<Schema::Array &>(*arrayDevice);
    }

    void answerVolume(const AriVolume &volume) {
        Sim::Bmic::LogicalDriveStatus status;
        status.unitStatus = volume.unitStatus;
        ctrl->setBmicReply(ARI_SENSE_STATUS, 0, volume.number, status.bytes());
        Sim::Bmic::LogicalDriveConfig config;
        Sim::Bytes reply = config.bytes();
        Sim::Bmic::putLe(reply, 66, volume.start, 4);
        Sim::Bmic::putLe(reply, 78, volume.blocks, 4);
        reply[88] = volume.exponent;
        ctrl->setBmicReply(ARI_SENSE_CONFIG, 0, volume.number, reply);
    }

    Core::OperationReturn runTopDown(Schema::Array &array) {
        operation.setContext(Core::OperationContextPtr(
            new Core::OperationContext(Core::OperationContext::MODE_TOP_DOWN)));
        return operation.visit(array);
    }

    void expectTexts(const Core::Device &device,
                     const std::vector<std::pair<std::string, std::string>> &expected,
                     const std::string &where) {
        for (const auto &row : expected)
            EXPECT_EQ(row.second, ariText(device, row.first)) << where << ": " << row.first;
    }

    Core::DevicePtr arrayDevice;
    Operations::ReadArrayInfo operation;
};

} // namespace

// --- values ------------------------------------------------------------------------

TEST(ReadArrayInfoValues, LeastCommonMultipleIsWideAndCountsZeroAsOne) {
    const struct {
        uint64_t a, b, expected;
    } rows[] = {
        {4096, 512, 4096},
        {512, 4096, 4096},
        {0, 0, 1},
        {0, 520, 520},
        {4096, 520, 266240}, // above 65535: wraps and loops in 16 bits
        {65535, 65534, 4294770690ull},
        {32768 * 2, 512, 65536},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.expected, ArrayRead::leastCommonMultiple(row.a, row.b))
            << row.a << " and " << row.b;
}

TEST(ReadArrayInfoValues, ArrayLabelsRunFromAToZThenDoubleLetters) {
    const std::pair<uint16_t, const char *> rows[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {65535, "CRXP"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.second, ArrayRead::arrayLabelText(row.first)) << row.first;
}

TEST(ReadArrayInfoValues, LayoutOfTheWorkedExampleAndItsGapVariant) {
    const struct {
        const char *name;
        ArrayRead::ExtentTable table;
        uint64_t highestStart, lastBlocks;
        bool gaps;
        uint64_t largestGap, usedEnd;
    } rows[] = {
        {"padding before drive 1",
         {{0, {1000, 1048576}}, {2048, {1000, 1048576}}},
         2048,
         1000,
         false,
         1048,
         3048},
        {"a real gap",
         {{0, {1000, 1048576}}, {10000, {1000, 1048576}}},
         10000,
         1000,
         true,
         9000,
         11000},
        // The second drive starts inside the first: the wrapped gap is huge.
        {"overlap",
         {{0, {1000, 4096}}, {500, {1000, 4096}}},
         500,
         1000,
         true,
         uint64_t(500) - 1000,
         1504},
        {"contiguous", {{0, {1000, 4096}}, {1000, {1000, 4096}}}, 1000, 1000, false, 0, 2000},
    };
    for (const auto &row : rows) {
        const ArrayRead::Layout layout =
            ArrayRead::layoutOf(row.table, 512, 4096, 8, row.highestStart, row.lastBlocks);
        EXPECT_EQ(row.gaps, layout.gaps) << row.name;
        EXPECT_EQ(row.largestGap, layout.largestGap) << row.name;
        EXPECT_EQ(row.usedEnd, layout.usedEnd) << row.name;
    }
    // Alignment blocks of 0 count as 1: no division by zero.
    EXPECT_EQ(
        2000u,
        ArrayRead::layoutOf({{0, {1000, 0}}, {1000, {1000, 0}}}, 512, 0, 0, 1000, 1000).usedEnd);
}

TEST(ReadArrayInfoValues, PercentUsedCapsSmallSpaceAndNeverDividesByZero) {
    const struct {
        const char *name;
        uint64_t usable, usedEnd, blockSize;
        double expected;
    } rows[] = {
        {"block size 0", 1000000, 10, 0, 0.0},
        {"no usable space", 0, 0, 512, 100.0},
        {"below 32130 blocks", 32129, 10, 512, 100.0},
        {"lightly used single drive", 1000000, 10000, 512, 1.0},
        {"used end past usable", 1000000, 2000000, 512, 100.0},
    };
    for (const auto &row : rows)
        EXPECT_DOUBLE_EQ(row.expected,
                         ArrayRead::percentUsed(row.usable, row.usedEnd, row.blockSize))
            << row.name;
}

// --- the top-down read ---------------------------------------------------------------

TEST_F(ReadArrayInfoTest, TheWorkedExamplePublishesSizesLabelSpaceAndStatus) {
    const struct {
        const char *name;
        uint32_t secondStart;
        std::vector<std::pair<std::string, std::string>> expected;
        bool gaps;
    } rows[] = {
        {"aligned",
         2048,
         {{"ATTR_NAME_NEXT_DATA_OFFSET", "3048"},
          {"ATTR_NAME_ALIGNMENT_LARGEST_GAP_BLOCKS", "1048"},
          {"ATTR_NAME_FREE_BLOCKS", "3928368"},
          {"ATTR_NAME_FREE_KB", "1964184"},
          {"ATTR_NAME_USED_KB", "3048"},
          {"ATTR_NAME_PERCENT_USED", "0.15"},
          {"ATTR_NAME_PERCENT_FREE", "99.85"},
          {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}},
         false},
        {"gap",
         10000,
         {{"ATTR_NAME_NEXT_DATA_OFFSET", "11000"},
          {"ATTR_NAME_ALIGNMENT_LARGEST_GAP_BLOCKS", "9000"},
          {"ATTR_NAME_FREE_BLOCKS", "3912464"},
          {"ATTR_NAME_ARRAY_HAS_GAPS", "ATTR_VALUE_ARRAY_HAS_GAPS_TRUE"},
          {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS"}},
         true},
    };
    for (const auto &row : rows) {
        Schema::Array &array = newArray({0, 1}, {0, 1});
        answerVolume({0, 0, 1000, 11});
        answerVolume({1, row.secondStart, 1000, 11});

        EXPECT_TRUE(runTopDown(array).isSuccess()) << row.name;

        expectTexts(
            array,
            {{"ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE", "2000000"},
             {"ATTR_NAME_TOTAL_KB_PER_PHYSICAL_DRIVE", "1000000"},
             {"ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE", "32768"},
             {"ATTR_NAME_RIS_KB_PER_PHYSICAL_DRIVE", "16384"},
             {"ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE", "512"},
             {"ATTR_NAME_ALIGNMENT_SIZE", "4096"},
             {"ATTR_NAME_ARRAY_LABEL", "A"},
             {"ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE", "1"},
             {"ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES",
              "ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_FALSE"},
             {"ATTR_NAME_MAX_ALIGNED_PHYSICAL_DRIVE_BLOCK_SIZE", row.gaps ? "8192" : "1048576"},
             {"ATTR_NAME_TOTAL_KB", "1967232"},
             {"ATTR_NAME_SPARE_REBUILD_MODE", "ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED"},
             {"ATTR_NAME_ACCELERATION_MODE", "ATTR_VALUE_ACCELERATION_MODE_INDEPENDENT"},
             {"ATTR_NAME_ARRAY_ON_BOOT_CONNECTOR", "ATTR_VALUE_ARRAY_ON_BOOT_CONNECTOR_FALSE"}},
            row.name);
        expectTexts(array, row.expected, row.name);
        EXPECT_EQ(row.gaps, array.hasAttribute("ATTR_NAME_ARRAY_HAS_GAPS")) << row.name;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            EXPECT_FALSE(command.write) << row.name << ": opcode " << int(command.opcode);
    }
}

TEST_F(ReadArrayInfoTest, ABadDataDriveStopsTheLoopAndZeroesTheSizes) {
    Schema::Array &array = newArray({0, 1, 2}, {0});
    AriDrive bad;
    bad.good = false;
    bad.blockSize = 4096;
    ariAnswerIdentify(*ctrl, 1, bad.bytes());
    answerVolume({0, 0, 1000, 3});

    EXPECT_TRUE(runTopDown(array).isSuccess());

    std::vector<uint16_t> identified;
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(ARI_IDENTIFY_DRIVE))
        identified.push_back(uint16_t(command.parameter >> 24));
    // Drive 2 is never examined; the re-scan finds drive 0 good.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0}), identified);
    expectTexts(array,
                {{"ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE", "0"},
                 {"ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE", "0"},
                 {"ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE", "512"},
                 {"ATTR_NAME_ALIGNMENT_SIZE", "4096"},
                 {"ATTR_NAME_FREE_BLOCKS", "0"},
                 {"ATTR_NAME_PERCENT_USED", "0"},
                 {"ATTR_NAME_PERCENT_FREE", "0"},
                 {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE"}},
                "bad drive 1");
    EXPECT_FALSE(array.hasAttribute("ATTR_NAME_ARRAY_HAS_HOTPLUG_ERROR_DRIVE"));
}

TEST_F(ReadArrayInfoTest, AHotPlugTypeMixDriveIsFlaggedAndGivesNoBlockSize) {
    Schema::Array &array = newArray({0}, {});
    AriDrive bad;
    bad.good = false;
    bad.failureReason = 0x25;
    bad.blockSize = 4096;
    ariAnswerIdentify(*ctrl, 0, bad.bytes());

    EXPECT_TRUE(runTopDown(array).isSuccess());

    EXPECT_EQ("ATTR_VALUE_ARRAY_HAS_HOTPLUG_ERROR_DRIVE_TRUE",
              ariText(array, "ATTR_NAME_ARRAY_HAS_HOTPLUG_ERROR_DRIVE"));
    EXPECT_EQ("0", ariText(array, "ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE"));
}

TEST_F(ReadArrayInfoTest, AnArrayWithoutDataOrLogicalDrivesPublishesZeroNotAllOnes) {
    Schema::Array &array = newArray({}, {});

    EXPECT_TRUE(runTopDown(array).isSuccess());

    expectTexts(array,
                {{"ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE", "0"},
                 {"ATTR_NAME_TOTAL_KB_PER_PHYSICAL_DRIVE", "0"},
                 {"ATTR_NAME_NEXT_DATA_OFFSET", "0"},
                 {"ATTR_NAME_FREE_BLOCKS", "0"},
                 {"ATTR_NAME_USED_KB", "0"},
                 {"ATTR_NAME_PERCENT_USED", "0.00"},
                 {"ATTR_NAME_PERCENT_FREE", "100.00"}},
                "empty array");
    EXPECT_FALSE(array.hasAttribute("ATTR_NAME_TOTAL_KB"));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

TEST_F(ReadArrayInfoTest, TheStatusRuleTakesTheFirstConditionThatApplies) {
    const struct {
        const char *name;
        std::initializer_list<unsigned> failed;
        uint8_t secondStatus;
        uint32_t secondStart;
        uint64_t spareBlocks; // 0: no spare drive
        const char *expected;
    } rows[] = {
        {"failed map and erasing",
         {1},
         15,
         10000,
         0,
         "ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE"},
        {"erasing and gap", {}, 15, 10000, 0, "ATTR_VALUE_STATUS_HAS_ERASING_DRIVE"},
        {"gap and small spare",
         {},
         0,
         10000,
         10,
         "ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS"},
        {"small spare and initialising",
         {},
         18,
         2048,
         1999999,
         "ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL"},
        {"spare of the same size, initialising",
         {},
         18,
         2048,
         2000000,
         "ATTR_VALUE_STATUS_HAS_INITIALIZING_LOGICAL_DRIVE"},
        {"failed logical drive only", {}, 1, 2048, 0, "ATTR_VALUE_STATUS_OK"},
    };
    for (const auto &row : rows) {
        Schema::Array &array = newArray({0, 1}, {0, 1}, row.failed, {5});
        answerVolume({0, 0, 1000, 11});
        answerVolume({1, row.secondStart, 1000, 11, row.secondStatus});
        if (row.spareBlocks != 0) {
            Core::DevicePtr spare(new Schema::PhysicalDrive("/dev/sdzz", 5, 0));
            controllerDevice->AddDevice(spare);
            SchemaTest::setText(*spare, "ATTR_NAME_DRIVE_TYPE", "ATTR_VALUE_DRIVE_TYPE_SPARE");
            SchemaTest::setText(*spare, "ATTR_NAME_TOTAL_BLOCKS", std::to_string(row.spareBlocks));
        }

        EXPECT_TRUE(runTopDown(array).isSuccess()) << row.name;

        EXPECT_EQ(row.expected, ariText(array, "ATTR_NAME_STATUS")) << row.name;
    }
}

TEST_F(ReadArrayInfoTest, AFailedLogicalDriveCommandIsTheResultAndKeepsTheStatus) {
    Schema::Array &array = newArray({0, 1}, {0, 1});
    SchemaTest::setText(array, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK");
    answerVolume({0, 0, 1000, 11});
    answerVolume({1, 10000, 1000, 11});
    ctrl->queueBmicAnswer(ARI_SENSE_CONFIG, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));

    const Core::OperationReturn result = runTopDown(array);

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString("ATTR_NAME_SCSI_SENSE_KEY"));
    // The loop ends at the failure: logical drive 1 is never asked.
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(ARI_SENSE_STATUS).size());
    EXPECT_EQ("ATTR_VALUE_STATUS_OK", ariText(array, "ATTR_NAME_STATUS"));
    EXPECT_FALSE(array.hasAttribute("ATTR_NAME_FREE_BLOCKS"));
    EXPECT_FALSE(array.hasAttribute("ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE"));
    EXPECT_EQ("ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED",
              ariText(array, "ATTR_NAME_SPARE_REBUILD_MODE"));
    EXPECT_EQ("ATTR_VALUE_ARRAY_ON_BOOT_CONNECTOR_FALSE",
              ariText(array, "ATTR_NAME_ARRAY_ON_BOOT_CONNECTOR"));
}

// --- the array type (bottom-up) ----------------------------------------------------

namespace {

const char *const ARI_DATA = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA";
const char *const ARI_CACHE = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE";
const char *const ARI_PRIMARY = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY";
const char *const ARI_BACKUP = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP";
const char *const ARI_ORPHAN = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN";

class ReadArrayTypeTest : public ReadArrayInfoTest {
protected:
    // The array's logical drives with the types given (empty: no type).
    void addTypedDrives(const std::vector<std::string> &types) {
        uint16_t number = 0;
        for (const std::string &type : types) {
            Core::DevicePtr drive(new Schema::LogicalDrive(number++, "/dev/sdzz"));
            arrayDevice->AddDevice(drive);
            if (!type.empty())
                SchemaTest::setText(*drive, "ATTR_NAME_LOGICAL_DRIVE_TYPE", type);
            drives.push_back(drive);
        }
    }

    // A second array of the controller with count logical drives, the first
    // of which is the split mirror partner of the first drive of the array.
    void addPartnerArray(unsigned count) {
        SchemaTest::setText(*drives.front(), "ATTR_NAME_SIGNATURE", "11111111");
        SchemaTest::setText(*drives.front(), "ATTR_NAME_SIGNATURE_OTHER", "22222222");
        SchemaTest::ArrayFields fields;
        fields.number = 1;
        fields.data = SchemaTest::physicalMap({7});
        const Common::shared_ptr<Schema::Array> other = SchemaTest::makeArray(fields);
        controllerDevice->AddDevice(other);
        for (unsigned i = 0; i < count; ++i) {
            Core::DevicePtr drive(new Schema::LogicalDrive(uint16_t(10 + i), "/dev/sdzz"));
            other->AddDevice(drive);
            if (i == 0)
                SchemaTest::setText(*drive, "ATTR_NAME_SIGNATURE", "22222222");
        }
    }

    std::vector<Core::DevicePtr> drives;
};

} // namespace

TEST_F(ReadArrayTypeTest, TheTypeFollowsTheLogicalDrivesAndABrokenSplitMirrorIsRelabelled) {
    const struct {
        const char *name;
        std::vector<std::string> types;
        const char *preset; // the array's type before, null: none
        int partnerDrives;  // logical drives of the partner's array; -1: no partner
        const char *expected;
        const char *relabelled; // every logical drive's type after; null: as before
    } rows[] = {
        {"data", {ARI_DATA}, nullptr, -1, "ATTR_VALUE_ARRAY_TYPE_DATA", nullptr},
        {"cache", {ARI_CACHE}, nullptr, -1, "ATTR_VALUE_ARRAY_TYPE_CACHE", nullptr},
        {"primary without partner",
         {ARI_PRIMARY},
         nullptr,
         -1,
         "ATTR_VALUE_ARRAY_TYPE_DATA",
         ARI_DATA},
        {"backup without partner",
         {ARI_BACKUP},
         nullptr,
         -1,
         "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN",
         ARI_ORPHAN},
        {"data then primary",
         {ARI_DATA, ARI_PRIMARY},
         nullptr,
         -1,
         "ATTR_VALUE_ARRAY_TYPE_DATA",
         ARI_DATA},
        {"primary then data, partner matches",
         {ARI_PRIMARY, ARI_DATA},
         nullptr,
         2,
         "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY",
         nullptr},
        {"three primaries, partner of three",
         {ARI_PRIMARY, ARI_PRIMARY, ARI_PRIMARY},
         nullptr,
         3,
         "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY",
         nullptr},
        {"three primaries, partner of two",
         {ARI_PRIMARY, ARI_PRIMARY, ARI_PRIMARY},
         nullptr,
         2,
         "ATTR_VALUE_ARRAY_TYPE_DATA",
         ARI_DATA},
        {"backup then primary, partner matches",
         {ARI_BACKUP, ARI_PRIMARY},
         nullptr,
         2,
         "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP",
         nullptr},
        {"backup then orphan",
         {ARI_BACKUP, ARI_ORPHAN},
         nullptr,
         -1,
         "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN",
         nullptr},
        {"untyped drive ends the walk",
         {"", ARI_PRIMARY},
         nullptr,
         -1,
         "ATTR_VALUE_ARRAY_TYPE_DATA",
         nullptr},
        {"cache array stays",
         {ARI_PRIMARY},
         "ATTR_VALUE_ARRAY_TYPE_CACHE",
         -1,
         "ATTR_VALUE_ARRAY_TYPE_CACHE",
         nullptr},
        {"an earlier type is replaced",
         {ARI_DATA},
         "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP",
         -1,
         "ATTR_VALUE_ARRAY_TYPE_DATA",
         nullptr},
    };
    for (const auto &row : rows) {
        Schema::Array &array = newArray({0, 1}, {0});
        drives.clear();
        addTypedDrives(row.types);
        if (row.partnerDrives >= 0)
            addPartnerArray(unsigned(row.partnerDrives));
        if (row.preset != nullptr)
            SchemaTest::setText(array, "ATTR_NAME_ARRAY_TYPE", row.preset);

        operation.setContext(Core::OperationContextPtr(
            new Core::OperationContext(Core::OperationContext::MODE_BOTTOM_UP)));
        EXPECT_TRUE(operation.visit(array).isSuccess()) << row.name;

        EXPECT_EQ(row.expected, ariText(array, "ATTR_NAME_ARRAY_TYPE")) << row.name;
        for (size_t i = 0; i < drives.size(); ++i)
            EXPECT_EQ(row.relabelled != nullptr ? std::string(row.relabelled) : row.types[i],
                      ariText(*drives[i], "ATTR_NAME_LOGICAL_DRIVE_TYPE"))
                << row.name << ": drive " << i;
        // The bottom-up pass sends nothing and leaves the sizes alone.
        EXPECT_TRUE(ctrl->bmicCommands().empty()) << row.name;
        EXPECT_FALSE(array.hasAttribute("ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE")) << row.name;
    }
}
