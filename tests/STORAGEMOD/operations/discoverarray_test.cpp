/*
 * Checks how array discovery turns a controller's logical drive records into array devices. A
 * typical test makes a controller device, loads the simulated controller with identify,
 * configuration and status replies, visits the device, then compares the array children and the
 * commands received. Tests that loop over a table put a new simulated controller on the node for
 * each row that sends commands, so replies and command logs do not mix. The filter test looks at
 * attributes and child drives alone, and the merge test drives the list that joins overlapping
 * arrays directly, with no controller at all.
 */
#include "discoverarray.h"

#include "deviceaddress.h"
#include "interfacekoralmod.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"

#include "STORAGEMOD/operations/logicalconfigtestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace LogicalConfigTest;
using Interface::SysMod::DeviceAddress;
using SchemaTest::setText;
namespace AC = Interface::StorageMod::ArrayController;
namespace ArrayIds = Interface::StorageMod::Array;
namespace KM = Interface::KORALMod;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace Reason = Interface::StorageMod::UnavailableOperationReason;

namespace {

// Holds physical or logical drive numbers, depending on the use. Expected lists are written in
// ascending order because drivesOf reads them back from a bitmap: a drive configured with {5, 1}
// is expected as {1, 5}.
typedef std::vector<unsigned> Drives;

// One logical drive as the controller reports it.
struct Drive {
    // The index the replies are registered under, and so the index a command must carry to get
    // them.
    uint16_t number;
    // Answers SENSE_CONFIG: data and spare drives, unit flags and the configuration flags.
    Config config;
    // Answers SENSE_STATUS: unit status, failed drives and active spares.
    Status status;
};

// The order within a test matters: ctrl is set first where a row needs a fresh one, then
// newController, then script, then discover. The script writes to whatever ctrl points at, and the
// results are read from controllerDevice, which stands for the latest controller made.
class DiscoverArrayTest : public LogicalConfigTest::Bench {
protected:
    // The controller answers identify with the count and each drive's two
    // records; every other number reports no assigned drive.
    void script(uint8_t configured, const std::vector<Drive> &drives, uint16_t extended = 0,
                uint16_t maxPhysical = 128) {
        ctrl->setBmicReply(IDENTIFY, identify(configured, extended));
        // A reply set without an index answers the numbers that have none of their own. With
        // assigned at 0 it says that no logical drive has this number, so a test may leave gaps
        // between its drives.
        Config none;
        none.assigned = 0;
        // The drive limit is part of both records and decides which maps are read, so it has to
        // agree with the size the controller device was made with.
        none.maxPhysical = maxPhysical;
        Status plain;
        plain.maxPhysical = maxPhysical;
        ctrl->setBmicReply(SENSE_CONFIG, none.bytes());
        ctrl->setBmicReply(SENSE_STATUS, plain.bytes());
        for (const Drive &drive : drives) {
            // These replies are bound to one drive index and take precedence over the general ones
            // above.
            ctrl->setBmicReply(SENSE_CONFIG, 0, drive.number, drive.config.bytes());
            ctrl->setBmicReply(SENSE_STATUS, 0, drive.number, drive.status.bytes());
        }
    }

    Core::OperationReturn discover(Schema::ArrayController &controller) {
        // The result is handed back unchecked so that the tests of failing commands can read the
        // sense data from it.
        return operation.visit(controller);
    }

    // The numbers the configuration command was sent for.
    std::vector<uint16_t> sentFor(uint8_t opcode) const {
        // Takes the opcode as a parameter, so it serves the status and original configuration
        // commands as well. The order of sending is kept, which lets a test compare the exact
        // sequence of numbers, repeats included.
        std::vector<uint16_t> out;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(opcode))
            out.push_back(command.driveIndex);
        return out;
    }

    // One object serves all rows and passes of a test, so a visit that kept anything from the one
    // before would show up as a wrong array in a later row.
    Operations::DiscoverArray operation;
};

Drive drive(uint16_t number, const Drives &data, const Drives &spare = Drives(),
            uint8_t unitFlags = 0) {
    // Sets just the configuration fields that vary most; tests change the status and the rest on
    // the returned copy. In unitFlags, bit 0x01 asks for the roaming spare mode and bit 0x08 for
    // IO bypass, as the tests of those two show.
    Drive out;
    out.number = number;
    out.config.data = data;
    out.config.spare = spare;
    out.config.unitFlags = unitFlags;
    return out;
}

} // namespace

// Drives 0 and 1 both have replies in each row, so the numbers read show where the loop stops by
// itself. With a count of 1, drive 0 satisfies it and drive 1 is never asked for. With 0xFF the
// extended count of 2 is used and both are read. The extended 5 of the first row must be ignored,
// since its plain count is 0 and not 0xFF.
TEST_F(DiscoverArrayTest, TheConfiguredCountDecidesHowManyLogicalDrivesAreRead) {
    struct Row {
        uint8_t configured;
        uint16_t extended;
        std::vector<uint16_t> numbersRead;
        size_t arrays;
    };
    const Row rows[] = {
        {0, 5, {}, 0},        // nothing configured: no logical drive command
        {1, 0, {0}, 1},       // stops as soon as the count is found
        {0xFF, 2, {0, 1}, 2}, // the extended count stands in for 0xFF
        {0xFF, 0, {}, 0},     // an extended count of 0
        {2, 0, {0, 1}, 2},    // the plain count
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.configured));
        // A new device on the same node starts with an empty command log, so sentFor sees this row
        // alone. The pointer has to be renewed before script, which installs its replies through
        // it.
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        script(row.configured, {drive(0, {1}), drive(1, {2})}, row.extended);
        EXPECT_TRUE(discover(controller).isSuccess());
        EXPECT_EQ(row.numbersRead, sentFor(SENSE_CONFIG));
        // The status command follows the configuration command for the same numbers, so the two
        // sequences are equal.
        EXPECT_EQ(row.numbersRead, sentFor(SENSE_STATUS));
        EXPECT_EQ(row.arrays, arraysOf(controllerDevice).size());
    }
}

// With a count of 2 and number 1 unassigned, the loop reads 0, 1 and 2: number 1 gets both
// commands but leaves the found count at 1, so the loop goes on to 2 and ends there. Stopping at
// the number equal to the count would lose drive 2.
TEST_F(DiscoverArrayTest, AnUnconfiguredNumberCostsItsTwoCommandsAndDoesNotCount) {
    Schema::ArrayController &controller = newController();
    script(2, {drive(0, {1}), drive(2, {4})});
    ASSERT_TRUE(discover(controller).isSuccess());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), sentFor(SENSE_CONFIG));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), sentFor(SENSE_STATUS));
    std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
    ASSERT_EQ(2u, arrays.size());
    EXPECT_EQ(Drives{0}, drivesOf(arrays[0]->getLogicalDriveMap()));
    EXPECT_EQ(Drives{2}, drivesOf(arrays[1]->getLogicalDriveMap()));
    EXPECT_EQ(Drives{4}, drivesOf(arrays[1]->getDataDriveMap()));
    // Map lengths are in bytes and follow the limits of the controller, not the highest drive
    // found: 4 bytes cover 32 logical drives and 16 bytes cover 128 physical ones.
    EXPECT_EQ(4u, arrays[0]->getLogicalDriveMap().length());
    EXPECT_EQ(16u, arrays[0]->getDataDriveMap().length());
}

// Two logical drives belong to one array when they share a data drive, directly or through a third
// one. A logical drive without data drives shares nothing and gets an array of its own.
TEST_F(DiscoverArrayTest, OverlappingLogicalDrivesFormOneArray) {
    struct Row {
        const char *name;
        std::vector<Drive> drives;
        // Per array: logical drives, data drives.
        std::vector<std::pair<Drives, Drives>> arrays;
    };
    // In the bridge row, drives 0, 1 and 2 first give {1}, {5} and {9}. Drive 3 on {1, 5} touches
    // the first two, which become one array at the place of the first, {1, 5} with logical drives
    // 0, 1 and 3. The array on {9} therefore moves up and ends as number 1, not 2.
    const Row rows[] = {
        {"overlap", {drive(0, {1, 2}), drive(1, {2, 3})}, {{{0, 1}, {1, 2, 3}}}},
        {"disjoint", {drive(0, {1}), drive(1, {2})}, {{{0}, {1}}, {{1}, {2}}}},
        {"no data drive stands alone", {drive(0, {1}), drive(1, {})}, {{{0}, {1}}, {{1}, {}}}},
        // A drive bridging two arrays joins them: no two arrays share a drive.
        {"bridge",
         {drive(0, {1}), drive(1, {5}), drive(2, {9}), drive(3, {1, 5})},
         {{{0, 1, 3}, {1, 5}}, {{2}, {9}}}},
        {"bridge after a third",
         {drive(0, {9}), drive(1, {1}), drive(2, {5}), drive(3, {5, 1})},
         {{{0}, {9}}, {{1, 2, 3}, {1, 5}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        // The count equals the number of scripted drives, so the loop reads exactly these and
        // stops.
        script(uint8_t(row.drives.size()), row.drives);
        ASSERT_TRUE(discover(controller).isSuccess());
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        ASSERT_EQ(row.arrays.size(), arrays.size());
        for (size_t i = 0; i < arrays.size(); ++i) {
            // Numbers are given after the joins, without gaps, and the children stand in the same
            // order.
            EXPECT_EQ(i, arrays[i]->getArrayNumber());
            EXPECT_EQ(row.arrays[i].first, drivesOf(arrays[i]->getLogicalDriveMap()));
            EXPECT_EQ(row.arrays[i].second, drivesOf(arrays[i]->getDataDriveMap()));
            // The entry list and the logical drive map state the same membership in two forms, and
            // a join has to bring both along. The list must also come out in ascending order, even
            // when the last drive read is what joined the others.
            std::vector<unsigned> listed;
            for (const Schema::LogicalDriveEntry &entry : arrays[i]->getLogicalDriveEntries())
                listed.push_back(entry.number);
            EXPECT_EQ(row.arrays[i].first, listed);
        }
    }
}

// The drives share data drive 2, so they form one array. Its spare, failed and active spare maps
// are the unions of both records: spares {10} and {11} give {10, 11}, failed {2} and {3} give {2,
// 3}. The two flags join differently: the roaming mode of the first drive survives the second
// one's clear bit, while IO bypass is lost as soon as one member does without it.
TEST_F(DiscoverArrayTest, MergedArraysUniteTheirMapsModesAndBypassFlags) {
    Schema::ArrayController &controller = newController();
    // Without this attribute IO bypass would be off for lack of controller support, and the last
    // check would say nothing about the join.
    setText(controller, AC::ATTR_NAME_IO_BYPASS_SUPPORTED, AC::ATTR_VALUE_IO_BYPASS_SUPPORTED_TRUE);
    // Sets the roaming bit and the IO bypass bit on the first drive; the second drive has neither.
    Drive first = drive(0, {1, 2}, {10}, 0x01 | 0x08);
    first.status.failed = {2};
    first.status.activeSpare = {10};
    Drive second = drive(1, {2, 3}, {11}, 0x00);
    second.status.failed = {3};
    script(2, {first, second});
    ASSERT_TRUE(discover(controller).isSuccess());
    std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
    ASSERT_EQ(1u, arrays.size());
    EXPECT_EQ((Drives{10, 11}), drivesOf(arrays[0]->getSpareDriveMap()));
    EXPECT_EQ((Drives{2, 3}), drivesOf(arrays[0]->getFailedDriveMap()));
    EXPECT_EQ(Drives{10}, drivesOf(arrays[0]->getActiveSpareDriveMap()));
    EXPECT_EQ(uint32_t(Schema::Array::SPARE_REBUILD_MODE_ROAMING),
              arrays[0]->getSpareRebuildModeCode());
    EXPECT_FALSE(arrays[0]->isIOBypassEnabled()); // only one of the two uses it
}

// The roaming bit counts only together with a spare drive. In the first row the bit is set but the
// spare map is empty, so the array reports the dedicated mode, the same as with a spare and a
// clear bit.
TEST_F(DiscoverArrayTest, SpareRebuildModeNeedsASpare) {
    struct Row {
        Drives spare;
        uint8_t unitFlags;
        const char *mode;
    };
    const Row rows[] = {
        {{}, 0x01, ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED},
        {{9}, 0x01, ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING},
        {{9}, 0x00, ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.mode);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        script(1, {drive(0, {1}, row.spare, row.unitFlags)});
        ASSERT_TRUE(discover(controller).isSuccess());
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        ASSERT_EQ(1u, arrays.size());
        EXPECT_EQ(row.mode,
                  arrays[0]->getAttributeAsString(ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE));
    }
}

// Both conditions must hold: the controller attribute has its TRUE value and the logical drive has
// bit 0x08. An absent attribute counts as not supported, just like the FALSE value.
TEST_F(DiscoverArrayTest, IOBypassNeedsTheControllerAndTheLogicalDrive) {
    struct Row {
        const char *supported; // null: absent
        uint8_t unitFlags;
        bool expected;
    };
    const Row rows[] = {
        {"ATTR_VALUE_IO_BYPASS_SUPPORTED_TRUE", 0x08, true},
        {"ATTR_VALUE_IO_BYPASS_SUPPORTED_TRUE", 0x00, false},
        {"ATTR_VALUE_IO_BYPASS_SUPPORTED_FALSE", 0x08, false},
        {nullptr, 0x08, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.supported != nullptr ? row.supported : "(absent)");
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        if (row.supported != nullptr)
            setText(controller, AC::ATTR_NAME_IO_BYPASS_SUPPORTED, row.supported);
        script(1, {drive(0, {1}, {}, row.unitFlags)});
        ASSERT_TRUE(discover(controller).isSuccess());
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        ASSERT_EQ(1u, arrays.size());
        EXPECT_EQ(row.expected, arrays[0]->isIOBypassEnabled());
    }
}

// A logical drive with unit status 18 or 19 makes no array unless the controller has the TRUE
// value for rapid parity initialization; an absent attribute and the FALSE value act alike. Being
// left out must stay a matter of what is shown: the pass may not change the drive's configuration
// on the controller.
TEST_F(DiscoverArrayTest, ParityInitialisingDrivesAreLeftOutAndNeverDeleted) {
    struct Row {
        uint8_t unitStatus;
        const char *supported; // null: absent
        bool leftOut;
    };
    const Row rows[] = {
        {18, nullptr, true},
        {19, nullptr, true},
        {18, "ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_FALSE", true},
        {19, "ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE", false},
        {18, "ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE", false},
        {0, nullptr, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.unitStatus));
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        if (row.supported != nullptr)
            setText(controller, AC::ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED, row.supported);
        Drive initialising = drive(0, {1});
        initialising.status.unitStatus = row.unitStatus;
        // The count of 2 includes the initialising drive. When that drive is left out the found
        // count gets no further than 1, which is why the numbers read differ so much between the
        // two outcomes.
        script(2, {initialising, drive(1, {2})});
        ASSERT_TRUE(discover(controller).isSuccess());
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        if (row.leftOut) {
            // Logical drive 1 is found; 0 does not count, so the loop reads
            // every number the controller can have.
            ASSERT_EQ(1u, arrays.size());
            EXPECT_EQ(Drives{1}, drivesOf(arrays[0]->getLogicalDriveMap()));
            EXPECT_EQ(32u, sentFor(SENSE_CONFIG).size());
        } else {
            ASSERT_EQ(2u, arrays.size());
            EXPECT_EQ(2u, sentFor(SENSE_CONFIG).size());
        }
        // Checked for the outcomes of both kinds, and widened below to the write direction of
        // whatever command was sent, since discovery may only read.
        EXPECT_TRUE(ctrl->bmicCommandsFor(SET_CONFIG).empty());
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            EXPECT_FALSE(command.write) << int(command.opcode);
    }
}

// A controller with more than 128 physical drives is read through the extended maps, found by
// offsets in the record. Drives 130, 131, 200 and 255 all lie beyond a 16-byte map, which ends at
// drive 127, and logical drive 40 lies beyond a 4-byte one, so shorter maps would lose each of
// them.
TEST_F(DiscoverArrayTest, ExtendedMapsAreReadAtTheirOffsetsAndSizes) {
    // Limits of 64 logical and 256 physical drives give the map lengths checked below: 64 / 8 = 8
    // bytes and 256 / 8 = 32 bytes.
    Schema::ArrayController &controller = newController(64, 256);
    Drive big = drive(40, {130, 255}, {200});
    big.config.maxPhysical = 256;
    big.status.maxPhysical = 256;
    big.status.failed = {131};
    big.status.activeSpare = {200};
    // A bit in the fixed map, which a large controller does not read.
    Bytes config = big.config.bytes();
    // Drive 3 must not turn up in the result; if it did, the fixed map at offset 98 would have
    // been read or mixed in.
    putMap(config, 98, {3}, 16);
    // Called with no drives, for the identify count and the general replies. Drive 40 is
    // registered by hand because its configuration bytes were changed after they were built.
    script(1, {});
    ctrl->setBmicReply(SENSE_CONFIG, 0, 40, config);
    ctrl->setBmicReply(SENSE_STATUS, 0, 40, big.status.bytes());
    // The unconfigured numbers of a large controller.
    Config none;
    none.assigned = 0;
    none.maxPhysical = 256;
    // Replaces the general reply from script, which was built for the default limit of 128. The
    // reply bound to index 40 stays in force, so the loop passes 0 to 39 as unassigned and finds
    // its one drive at 40.
    ctrl->setBmicReply(SENSE_CONFIG, none.bytes());

    ASSERT_TRUE(discover(controller).isSuccess());
    std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
    ASSERT_EQ(1u, arrays.size());
    const Schema::Array &array = *arrays[0];
    EXPECT_EQ(8u, array.getLogicalDriveMap().length());
    EXPECT_EQ(Drives{40}, drivesOf(array.getLogicalDriveMap()));
    EXPECT_EQ(32u, array.getDataDriveMap().length());
    EXPECT_EQ((Drives{130, 255}), drivesOf(array.getDataDriveMap()));
    EXPECT_EQ(Drives{200}, drivesOf(array.getSpareDriveMap()));
    EXPECT_EQ(Drives{131}, drivesOf(array.getFailedDriveMap()));
    EXPECT_EQ(Drives{200}, drivesOf(array.getActiveSpareDriveMap()));
    // The map of transient drives has its full length even though no drive is moving here.
    EXPECT_EQ(32u, array.getTransientDataDriveMap().length());
}

// An extended map is used only if it lies wholly inside its record. A 32-byte map at 1000 would
// run to 1032, and one at 3570 to 3602, both past the end, and neither is read in part. The pass
// still succeeds and the logical drive still gets its array.
TEST_F(DiscoverArrayTest, HostileExtendedMapOffsetsReadAsEmptyMaps) {
    struct Row {
        uint16_t dataAt;
        uint16_t failedAt;
    };
    // No map, a map crossing the end of its record, offsets far outside.
    const Row rows[] = {{0, 0}, {1000, 3570}, {0xFFFF, 0xFFFF}, {1024, 3584}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dataAt);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController(32, 256);
        Drive hostile = drive(0, {1, 250});
        hostile.config.maxPhysical = 256;
        hostile.config.dataAt = row.dataAt;
        hostile.status.maxPhysical = 256;
        hostile.status.failed = {250};
        hostile.status.failedAt = row.failedAt;
        // The last argument gives the general replies the same limit of 256 as the records of the
        // drive itself.
        script(1, {hostile}, 0, 256);
        ASSERT_TRUE(discover(controller).isSuccess());
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        ASSERT_EQ(1u, arrays.size());
        // Empty here means no bit set, not a length of zero: the map keeps the 32 bytes the
        // controller's limit calls for.
        EXPECT_EQ(32u, arrays[0]->getDataDriveMap().length());
        EXPECT_EQ(Drives{}, drivesOf(arrays[0]->getDataDriveMap()));
        EXPECT_EQ(Drives{}, drivesOf(arrays[0]->getFailedDriveMap()));
    }
}

// Configuration flag 0x02 makes the pass ask for the drive's original configuration as well. From
// its drives, those that any array now uses as data or spare are taken away: {1, 2, 7, 8, 9} loses
// 1 and 2 to the array itself, 8 and 9 to the other one, and leaves 7. The answer therefore
// depends on logical drives read later, not just on the one that is moving.
TEST_F(DiscoverArrayTest, TransientDrivesAreThoseOfTheOriginalConfigurationNowUnused) {
    Schema::ArrayController &controller = newController();
    Drive moving = drive(0, {1, 2});
    moving.config.configurationFlags = 0x02;
    script(2, {moving, drive(1, {8}, {9})});
    Config original;
    original.data = {1, 2, 7, 8, 9};
    ctrl->setBmicReply(SENSE_ORIGINAL_CONFIG, 0, 0, original.bytes());
    ASSERT_TRUE(discover(controller).isSuccess());
    // Drive 1 does not carry the flag, so no command is sent for it.
    EXPECT_EQ(std::vector<uint16_t>{0}, sentFor(SENSE_ORIGINAL_CONFIG));
    std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
    ASSERT_EQ(2u, arrays.size());
    // 8 is a data drive and 9 a spare of the other array.
    EXPECT_EQ(Drives{7}, drivesOf(arrays[0]->getTransientDataDriveMap()));
    EXPECT_EQ(Drives{}, drivesOf(arrays[1]->getTransientDataDriveMap()));
}

// Any of the four commands failing ends the pass at once, with the sense data of that command in
// the result. The children stay as they were even if a logical drive had been read completely
// before the failure, as in the second row, so arrays may be added only once all commands have
// succeeded.
TEST_F(DiscoverArrayTest, AFailedCommandIsTheResultAndNoArrayIsMade) {
    struct Row {
        const char *name;
        uint8_t opcode;
        // How many times the command is answered well before it fails. With 1 for the
        // configuration command, drive 0 is read and drive 1 fails.
        size_t goodAnswersFirst;
    };
    const Row rows[] = {
        {"identify", IDENTIFY, 0},
        {"configuration of the second drive", SENSE_CONFIG, 1},
        {"status of the first drive", SENSE_STATUS, 0},
        {"original configuration", SENSE_ORIGINAL_CONFIG, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        // An array of an earlier pass without logical drives is not carried
        // over either.
        SchemaTest::ArrayFields earlier;
        earlier.logical = SchemaTest::logicalMap({});
        earlier.data = SchemaTest::physicalMap({20});
        earlier.spare = SchemaTest::physicalMap({21});
        controller.AddDevice(SchemaTest::makeArray(earlier));
        // Taken after the earlier array is added, so an unchanged count means neither a new array
        // nor a lost one.
        const size_t before = arraysOf(controllerDevice).size();

        Drive first = drive(0, {1});
        // Without this flag the original configuration command would not be sent, and the last row
        // would have nothing to fail.
        first.config.configurationFlags = 0x02;
        script(2, {first, drive(1, {2})});
        ctrl->setBmicReply(SENSE_ORIGINAL_CONFIG, Config().bytes());
        // Queued answers are used up before the standing replies, in order, so the failure below
        // meets exactly the chosen call. The good answer is a configuration record, which fits
        // because just the configuration row asks for one.
        for (size_t i = 0; i < row.goodAnswersFirst; ++i)
            ctrl->queueBmicAnswer(row.opcode, Sim::SimBmicAnswer::reply(first.config.bytes()));
        ctrl->queueBmicAnswer(row.opcode, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));

        Core::OperationReturn result = discover(controller);
        EXPECT_FALSE(result.isSuccess());
        // The result carries the sense values as decimal text, so the 0x24 queued above is read
        // back as 36.
        EXPECT_EQ("5", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
        EXPECT_EQ("36", result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_ASC));
        EXPECT_EQ(before, arraysOf(controllerDevice).size());
        // Nothing after the failing command.
        const std::vector<Sim::SimBmicCommand> &all = ctrl->bmicCommands();
        ASSERT_FALSE(all.empty());
        // The log ends with the command that failed, which shows that the loop did not go on to
        // another number or command.
        EXPECT_EQ(row.opcode, all.back().opcode);
    }
}

// An array with no logical drives cannot be derived from the controller's records, so it is taken
// over from the existing child. Its data drives, spares and IO bypass setting are kept and its
// failed drives are cleared. The roaming mode is kept only while there is a spare; with an empty
// spare map it falls back to dedicated, the same rule as for derived arrays.
TEST_F(DiscoverArrayTest, ArraysWithoutLogicalDrivesAreCarriedOverAndNumberedLast) {
    struct Row {
        Drives spare;
        uint32_t mode;
        uint32_t expectedMode;
    };
    const Row rows[] = {
        {{21},
         Schema::Array::SPARE_REBUILD_MODE_ROAMING,
         Schema::Array::SPARE_REBUILD_MODE_ROAMING},
        {{},
         Schema::Array::SPARE_REBUILD_MODE_ROAMING,
         Schema::Array::SPARE_REBUILD_MODE_DEDICATED},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.spare.size());
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        SchemaTest::ArrayFields earlier;
        // Collides on purpose with the number the first derived array gets, so the array has to be
        // renumbered: two derived arrays take 0 and 1, and this one becomes 2.
        earlier.number = 0;
        earlier.logical = SchemaTest::logicalMap({});
        earlier.data = SchemaTest::physicalMap({20});
        earlier.spare = SchemaTest::physicalMap({});
        for (unsigned n : row.spare)
            earlier.spare.set(n);
        earlier.failed = SchemaTest::physicalMap({20});
        earlier.spareMode = row.mode;
        earlier.ioBypass = true;
        controller.AddDevice(SchemaTest::makeArray(earlier));
        // Remembered before the visit, so that the comparison below is by object and not by
        // content; a rebuilt array with equal maps would not pass.
        Core::Device *carried = controllerDevice->ChildrenBegin()->get();

        script(2, {drive(0, {1}), drive(1, {2})});
        ASSERT_TRUE(discover(controller).isSuccess());
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        ASSERT_EQ(3u, arrays.size());
        // The same device object, now numbered after the derived arrays.
        Schema::Array *kept = nullptr;
        for (Schema::Array *array : arrays)
            if (array == carried)
                kept = array;
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(2u, kept->getArrayNumber());
        EXPECT_EQ(Drives{20}, drivesOf(kept->getDataDriveMap()));
        EXPECT_EQ(row.spare, drivesOf(kept->getSpareDriveMap()));
        EXPECT_EQ(Drives{}, drivesOf(kept->getFailedDriveMap()));
        EXPECT_EQ(row.expectedMode, kept->getSpareRebuildModeCode());
        EXPECT_TRUE(kept->isIOBypassEnabled());
        std::vector<uint16_t> numbers;
        for (Schema::Array *array : arrays)
            numbers.push_back(array->getArrayNumber());
        // Sorted because the child order is not the point here: the renumbered array may stand
        // before the new ones. What counts is that 0, 1 and 2 each occur once.
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), numbers);
    }
}

// Two things keep an earlier array from being taken over: a logical drive in its map, since such
// arrays are derived afresh from the records, and the setting that its drive maps be ignored.
TEST_F(DiscoverArrayTest, ArraysWithLogicalDrivesOrIgnoredMapsAreNotCarriedOver) {
    struct Row {
        const char *name;
        std::initializer_list<unsigned> logical;
        bool ignoreMaps;
    };
    const Row rows[] = {{"has a logical drive", {7}, false}, {"maps ignored", {}, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Schema::ArrayController &controller = newController();
        SchemaTest::ArrayFields earlier;
        earlier.logical = SchemaTest::logicalMap(row.logical);
        earlier.data = SchemaTest::physicalMap({20});
        Common::shared_ptr<Schema::Array> array = SchemaTest::makeArray(earlier);
        array->setIgnoreDriveMaps(row.ignoreMaps);
        controller.AddDevice(array);
        script(1, {drive(0, {1})});
        ASSERT_TRUE(discover(controller).isSuccess());
        // The earlier array stays a child (it was not flagged stale) but no
        // new array is derived from it.
        std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
        // The earlier array comes first in the child list and the derived one follows. Both show
        // number 0 because the numbering covers the arrays of this pass alone and leaves the other
        // child as it is.
        ASSERT_EQ(2u, arrays.size());
        EXPECT_EQ(Drives{20}, drivesOf(arrays[0]->getDataDriveMap()));
        EXPECT_EQ(0u, arrays[0]->getArrayNumber()); // untouched by this pass
        EXPECT_EQ(Drives{1}, drivesOf(arrays[1]->getDataDriveMap()));
        EXPECT_EQ(0u, arrays[1]->getArrayNumber());
    }
}

// A logical drive the LUN report lists carries the report's address (its
// LUN, unique id and kind); one the report leaves out carries the "BMIC:"
// address of its number. Per entry: number, device number, protocol address,
// unique id, kind.
TEST_F(DiscoverArrayTest, LogicalDrivesCarryTheirDeviceAddresses) {
    // Lists logical drives 0 and 2 and leaves out 1, so both kinds of address appear in one array.
    // The 16 equal bytes make each unique id easy to recognise as 32 hex digits.
    ctrl->logical = {Sim::SimLogicalLun::local(0, Bytes(16, 0xA0)),
                     Sim::SimLogicalLun::local(2, Bytes(16, 0xA2))};
    Schema::ArrayController &controller = newController();
    // All three share physical drive 2 and so end in a single array, whose entry list then holds
    // every address to be checked.
    script(3, {drive(0, {1, 2}), drive(1, {2}), drive(2, {2, 3})});
    ASSERT_TRUE(discover(controller).isSuccess());
    std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
    ASSERT_EQ(1u, arrays.size());
    std::vector<std::string> seen;
    for (const Schema::LogicalDriveEntry &entry : arrays[0]->getLogicalDriveEntries()) {
        const DeviceAddress::Fields fields = DeviceAddress::split(entry.deviceAddress);
        // The address is taken apart into fields so that a mismatch names the part that differs.
        // The two spaces after "BMIC:1" in the expected text are the empty unique id of the drive
        // the report does not list.
        seen.push_back(std::to_string(entry.number) + " " + fields[DeviceAddress::deviceNumber] +
                       " " + fields[DeviceAddress::protocolAddress] + " " +
                       fields[DeviceAddress::uniqueId] + " " + fields[DeviceAddress::deviceKind]);
    }
    EXPECT_EQ(
        (std::vector<std::string>{
            "0 0 CISS:0000000000000000 A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0 LOCAL_LOGICAL_DEVICE",
            "1 1 BMIC:1  LOCAL_LOGICAL_DRIVE",
            "2 2 CISS:0200000000000000 A2A2A2A2A2A2A2A2A2A2A2A2A2A2A2A2 LOCAL_LOGICAL_DEVICE"}),
        seen);
}

// The second visit finds the arrays of the first by their unique ids and updates them instead of
// adding more. The vectors hold pointers, so equality means the same objects in the same order,
// and pointers held elsewhere stay good across passes.
TEST_F(DiscoverArrayTest, ASecondPassKeepsTheArrayObjects) {
    Schema::ArrayController &controller = newController();
    script(2, {drive(0, {1}), drive(1, {2})});
    ASSERT_TRUE(discover(controller).isSuccess());
    std::vector<Schema::Array *> first = arraysOf(controllerDevice);
    ASSERT_TRUE(discover(controller).isSuccess());
    EXPECT_EQ(first, arraysOf(controllerDevice));
    const std::string id = first[1]->UniqueId();
    // Protects the subtraction in the next line, which would wrap around for an id shorter than
    // four characters.
    ASSERT_GT(id.size(), 4u);
    EXPECT_EQ(",A:1", id.substr(id.size() - 4));
}

// The filter decides from the controller's attributes and its physical drives whether discovery is
// offered. HBA mode blocks it both when active and when merely set for the next boot. Ports are
// compared only if mixed mode is supported; then one working drive with the FALSE value is enough
// to refuse, while a failed drive or one without the attribute does not count.
TEST_F(DiscoverArrayTest, TheFilterChecksStatusActivationAndHbaMode) {
    struct Row {
        const char *name;
        std::vector<std::pair<const char *, const char *>> controllerTexts;
        // Physical drives below the controller: status (null: none), ports match.
        std::vector<std::pair<const char *, const char *>> drives;
        const char *reason; // null: available
    };
    const char *const MIXED = "ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE";
    const Row rows[] = {
        {"plain", {}, {}, nullptr},
        {"status not OK",
         {{AC::ATTR_NAME_STATUS, "ATTR_VALUE_STATUS_FAILED"}},
         {},
         Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK},
        {"activation running",
         {{AC::ATTR_NAME_OFA_STATUS, "ATTR_VALUE_OFA_STATUS_RUNNING"}},
         {},
         Reason::ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE},
        {"controller mode HBA",
         {{AC::ATTR_NAME_CONTROLLER_MODE, AC::ATTR_VALUE_CONTROLLER_MODE_HBA}},
         {},
         Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE},
        {"HBA mode after reboot",
         {{AC::ATTR_NAME_HBA_MODE_ENABLED, "ATTR_VALUE_HBA_MODE_ENABLED_TRUE"}},
         {},
         Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_IN_HBA_MODE},
        {"mismatched ports",
         {{AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, MIXED}},
         {{nullptr, "ATTR_VALUE_DRIVE_PORTS_MATCH_TRUE"},
          {nullptr, "ATTR_VALUE_DRIVE_PORTS_MATCH_FALSE"}},
         Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_HAS_MISMATCHED_PORTS},
        {"a failed drive does not count",
         {{AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, MIXED}},
         {{PD::ATTR_VALUE_STATUS_FAILED, "ATTR_VALUE_DRIVE_PORTS_MATCH_FALSE"}, {nullptr, nullptr}},
         nullptr},
        {"without mixed mode the ports are not looked at",
         {},
         {{nullptr, "ATTR_VALUE_DRIVE_PORTS_MATCH_FALSE"}},
         nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new controller device for each row keeps the attributes and drives of the rows before
        // out of the verdict. No replies are scripted, as the filter is applied without a visit.
        Schema::ArrayController &controller = newController();
        for (const auto &text : row.controllerTexts)
            setText(controller, text.first, text.second);
        uint16_t number = 0;
        for (const auto &drive : row.drives) {
            Schema::PhysicalDrive *pd = new Schema::PhysicalDrive("", number++, 2);
            // A null leaves the attribute off the drive altogether, which is a different case from
            // an empty or FALSE value.
            if (drive.first != nullptr)
                setText(*pd, PD::ATTR_NAME_STATUS, drive.first);
            if (drive.second != nullptr)
                setText(*pd, PD::ATTR_NAME_DRIVE_PORTS_MATCH, drive.second);
            // The pointer passes into a DevicePtr here, which owns the drive from then on.
            controller.AddDevice(Core::DevicePtr(pd));
        }
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(controllerDevice);
        // A row without a reason expects the operation to be available, so the reason text is read
        // only for refusals.
        EXPECT_EQ(row.reason == nullptr, verdict.available);
        if (row.reason != nullptr) {
            EXPECT_EQ(row.reason,
                      verdict.getAttributeAsString(
                          KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON));
            EXPECT_FALSE(
                verdict
                    .getAttributeAsString(
                        KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT)
                    .empty());
        }
    }
}

TEST_F(DiscoverArrayTest, TheOperationFrame) {
    EXPECT_EQ("OPERATION_DISCOVER_ARRAYS", operation.name());
    EXPECT_EQ(2, operation.type());
    EXPECT_EQ(7, operation.flags());
}

namespace {

// One entry put into the list: a logical drive, or (number -1) an array of
// an earlier pass carried over, which is put in without merging.
struct Put {
    int number;
    Drives data;
    // 16 bytes hold drives 0 to 127 and 32 bytes hold 0 to 255. Rows mix the two to see how maps
    // of unequal length are joined.
    unsigned long long length; // bytes of the data drive map
};

// Builds an entry as the pass would hand it to the list. The other physical maps get the same
// length as the data map but no drives, so the rows vary the data drives alone. The logical map
// has 4 bytes, which limits the numbers in the table to 31.
Operations::DiscoverArray::ArrayInfo infoOf(const Put &put) {
    Operations::DiscoverArray::ArrayInfo info;
    info.logicalDriveMap = LogicalDriveMap(4);
    // A carried-over array keeps an empty logical map, since -1 is no drive number.
    if (put.number >= 0)
        info.logicalDriveMap.set(unsigned(put.number));
    info.dataDriveMap = PhysicalDriveMap(put.length);
    for (unsigned n : put.data)
        info.dataDriveMap.set(n);
    info.transientDataDriveMap = PhysicalDriveMap(put.length);
    info.spareDriveMap = PhysicalDriveMap(put.length);
    info.activeSpareDriveMap = PhysicalDriveMap(put.length);
    info.failedDriveMap = PhysicalDriveMap(put.length);
    info.ioBypass = 1;
    return info;
}

} // namespace

// Works on the list alone, where the joining rules can be followed step by step. A new entry joins
// the first one in list order that shares a data drive; any further entries it touches are
// absorbed into that one, and their logical drives must then point to it.
TEST(DiscoverArrayMergeTest, EntriesKeepTheirOrderAndOwnersFollowEveryJoin) {
    struct Row {
        const char *name;
        std::vector<Put> puts;
        // Per entry in list order: data drives, and the logical drives it
        // owns (which are also those of its logical drive map).
        std::vector<std::pair<Drives, Drives>> entries;
    };
    // In the row where an array is absorbed twice, logical drive 2 first owns {3}, moves to the
    // entry of drive 1 when {2, 3} arrives, and moves again to the entry of drive 0 when {3, 1}
    // arrives. Following just one step would leave it on an entry that is gone. In the row of
    // different lengths, {3, 200} joins the 16-byte entry through drive 3 and loses 200, so the
    // later {200} finds no partner and stands alone.
    const Row rows[] = {
        {"disjoint drives stand apart in the order put in",
         {{0, {3}, 16}, {1, {1}, 16}, {2, {2}, 16}},
         {{{3}, {0}}, {{1}, {1}}, {{2}, {2}}}},
        {"an overlap joins the earlier array",
         {{0, {1, 2}, 16}, {1, {5}, 16}, {2, {2, 3}, 16}},
         {{{1, 2, 3}, {0, 2}}, {{5}, {1}}}},
        // The first entry in list order, not the one of the lowest drive.
        {"a bridge of two joins them at the first one's place",
         {{0, {9}, 16}, {1, {8}, 16}, {2, {1}, 16}, {3, {1, 8}, 16}},
         {{{9}, {0}}, {{1, 8}, {1, 2, 3}}}},
        {"a bridge of three leaves the array it does not touch",
         {{0, {1}, 16}, {1, {4}, 16}, {2, {20}, 16}, {3, {7}, 16}, {4, {7, 4, 1}, 16}},
         {{{1, 4, 7}, {0, 1, 3, 4}}, {{20}, {2}}}},
        {"owners follow an array absorbed after it absorbed another",
         {{0, {1}, 16}, {1, {2}, 16}, {2, {3}, 16}, {3, {2, 3}, 16}, {4, {3, 1}, 16}},
         {{{1, 2, 3}, {0, 1, 2, 3, 4}}}},
        {"an array absorbed keeps no drive of its own",
         {{0, {1}, 16}, {1, {2}, 16}, {2, {1, 2}, 16}, {3, {2}, 16}, {4, {6}, 16}},
         {{{1, 2}, {0, 1, 2, 3}}, {{6}, {4}}}},
        // A longer map meets a shorter one over the shorter length, and the
        // entry keeps its own length: drive 200 does not fit in 16 bytes.
        {"maps of different lengths",
         {{0, {3}, 16}, {1, {3, 200}, 32}, {2, {200}, 32}, {3, {100, 210}, 32}, {4, {100}, 16}},
         {{{3}, {0, 1}}, {{200}, {2}}, {{100, 210}, {3, 4}}}},
        {"a longer entry takes the drives of a shorter one",
         {{0, {200}, 32}, {1, {3}, 16}, {2, {3, 200}, 32}},
         {{{3, 200}, {0, 1, 2}}}},
        {"carried-over arrays are kept apart",
         {{0, {1}, 16}, {-1, {1, 2}, 16}, {-1, {1}, 16}, {1, {4}, 16}},
         {{{1}, {0}}, {{1, 2}, {}}, {{1}, {}}, {{4}, {1}}}},
        {"a later logical drive joins the first entry holding its drive, carried over or not",
         {{0, {1}, 16}, {-1, {2, 5}, 16}, {-1, {1}, 16}, {1, {5}, 16}, {2, {1}, 16}},
         {{{1}, {0, 2}}, {{2, 5}, {1}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Operations::DiscoverArray::ArrayInfoList list;
        for (const Put &put : row.puts) {
            // The second argument puts a carried-over array in as it is, with no search for shared
            // drives. The returned place is where the entry ended up, which may be an older entry,
            // so the owner must be set from it and not from the count of entries.
            const size_t place = list.merge(infoOf(put), put.number < 0);
            if (put.number >= 0)
                list.setOwner(uint16_t(put.number), place);
        }
        // Read after the last put, because earlier joins change which entries remain and where
        // they stand.
        const std::vector<Operations::DiscoverArray::ArrayInfo *> entries = list.entries();
        std::vector<Drives> owned(entries.size());
        for (const auto &owner : list.owners()) {
            // Turns the owner's entry pointer into its position in the list, so that it can be
            // compared with the table.
            const size_t at =
                size_t(std::find(entries.begin(), entries.end(), owner.second) - entries.begin());
            // An owner still pointing to an absorbed entry is not found and gives the position
            // past the end. The check reports it with its logical drive number and stops before
            // the index below is used.
            ASSERT_LT(at, entries.size()) << owner.first;
            owned[at].push_back(owner.first);
        }
        ASSERT_EQ(row.entries.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(row.entries[i].first, drivesOf(entries[i]->dataDriveMap));
            EXPECT_EQ(row.entries[i].second, owned[i]);
            // The owners and the logical maps are kept separately, so a join that updates just one
            // of them fails here.
            EXPECT_EQ(row.entries[i].second, drivesOf(entries[i]->logicalDriveMap));
            // Every entry put in uses IO bypass: joining only those keeps it.
            EXPECT_EQ(1, entries[i]->ioBypass);
        }
    }
}

// Runs the pass at a size where no logical drive shares a physical one: drive n uses data drive n
// alone, so nothing joins and 2048 arrays remain. The count does not fit the one-byte field, hence
// 0xFF with the extended count in the identify reply.
TEST_F(DiscoverArrayTest, ThousandsOfLogicalDrivesOnDisjointDrivesAreAnArrayEach) {
    const uint16_t count = 2048;
    Schema::ArrayController &controller = newController(count, count);
    ctrl->setBmicReply(IDENTIFY, identify(0xFF, count));
    for (uint16_t number = 0; number < count; ++number) {
        Config config;
        config.data = {number};
        config.maxPhysical = count;
        // An offset of 0 stands for a map that is absent, and it reads as empty. The same goes for
        // the failed and active spare maps of the status below.
        config.spareAt = 0; // no spare map
        Status status;
        status.maxPhysical = count;
        status.failedAt = 0;
        status.activeSpareAt = 0;
        ctrl->setBmicReply(SENSE_CONFIG, 0, number, config.bytes());
        ctrl->setBmicReply(SENSE_STATUS, 0, number, status.bytes());
    }
    ASSERT_TRUE(discover(controller).isSuccess());
    std::vector<Schema::Array *> arrays = arraysOf(controllerDevice);
    ASSERT_EQ(size_t(count), arrays.size());
    for (uint16_t number = 0; number < count; ++number) {
        SCOPED_TRACE(number);
        const Schema::Array &array = *arrays[number];
        // With no joins, the array number, the place among the children and the logical drive
        // number are all the same.
        EXPECT_EQ(number, array.getArrayNumber());
        EXPECT_EQ(Drives{number}, drivesOf(array.getDataDriveMap()));
        EXPECT_EQ(Drives{number}, drivesOf(array.getLogicalDriveMap()));
        const Common::list<Schema::LogicalDriveEntry> &entries = array.getLogicalDriveEntries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(number, entries.begin()->number);
        // No LUN report is set up in this test, yet each entry must carry some address, be it the
        // one made from its number.
        EXPECT_FALSE(entries.begin()->deviceAddress.empty());
    }
}
