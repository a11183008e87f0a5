/*
 * Exercises an operation that senses a logical drive's status and turns the blocks left into
 * expand and rebuild percentages, against a simulated controller. Each table row builds a reply
 * through ertStatus and ErtStatus::bytes, readDrive prepares a drive whose progress attributes
 * hold stale text, and visit must then leave the same progress on the drive and in its result. The
 * reply has to be set on the controller before visit runs. Two further tests cover a failed
 * command, and the filter, which decides from the drive's attributes without sending a command.
 */
#include "readexpandrebuildinfo.h"

#include "interfacekoralmod.h"
#include "schemalogicaldrive.h"

#include "STORAGEMOD/operations/logicaldriveinfotestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// Walked in three ways: readDrive seeds each name with stale text, the table test compares each
// one, and the failure test requires each to be gone. A progress attribute missing from this list
// would go unchecked in all three.
const char *const ERT_PROGRESS[] = {
    "ATTR_NAME_BLOCKS_LEFT_TO_EXPAND",
    "ATTR_NAME_BLOCKS_LEFT_TO_REBUILD",
    "ATTR_NAME_EXPAND_PERCENT_COMPLETE",
    "ATTR_NAME_REBUILD_PERCENT_COMPLETE",
    "ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE",
};

// A status reply: the unit status, the blocks left (and their 64-bit form)
// and the replacement drives, laid out for a controller of maxPhysical
// drives; an extended map goes to extendedAt (which may lie past the reply).
struct ErtStatus {
    uint8_t unitStatus;
    uint32_t left = 0;
    uint64_t bigLeft = 0;
    std::vector<unsigned> replacements;
    uint16_t maxPhysical = 128;
    uint16_t extendedAt = 2000;

    Sim::Bytes bytes() const {
        Sim::Bytes reply = LogicalDriveInfoTest::statusReply(unitStatus);
        // The count is written in two widths, four bytes at 421 and eight at 988, whatever the
        // values. A row can therefore make them differ: 0xFFFFFFFF in the narrow field with
        // 6000000000 in the wide one must be read as 6000000000, while a wide 0 leaves the narrow
        // value in force.
        Sim::Bmic::putLe(reply, 421, left, 4);
        Sim::Bmic::putLe(reply, 988, bigLeft, 8);
        Sim::Bmic::placeMap(reply, {811, 1006}, replacements, maxPhysical, extendedAt);
        return reply;
    }
};

ErtStatus ertStatus(uint8_t unitStatus, uint32_t left, uint64_t bigLeft = 0,
                    std::vector<unsigned> replacements = {}, uint16_t maxPhysical = 128,
                    uint16_t extendedAt = 2000) {
    ErtStatus status;
    status.unitStatus = unitStatus;
    status.left = left;
    status.bigLeft = bigLeft;
    status.replacements = replacements;
    status.maxPhysical = maxPhysical;
    status.extendedAt = extendedAt;
    return status;
}

class ReadExpandRebuildInfoTest : public LogicalDriveInfoTest::Bench {
protected:
    // Drive 0 as the last full read left it: blocks per drive, usable blocks
    // and fault tolerance drives as given, rebuilding.
    Schema::LogicalDrive &readDrive(uint16_t maxPhysical, const char *blocksPerDrive,
                                    const char *usable, const char *tolerance) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1}, 32, maxPhysical);
        SchemaTest::setText(drive, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_RECOVERING");
        SchemaTest::setText(drive, "ATTR_NAME_BLOCKS_PER_DRIVE", blocksPerDrive);
        SchemaTest::setText(drive, "ATTR_NAME_USEABLE_BLOCKS", usable);
        SchemaTest::setText(drive, "ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE", tolerance);
        // The operation must overwrite or remove this text; without it, an attribute that was not
        // cleared would look the same as one that was never set.
        for (const char *name : ERT_PROGRESS)
            SchemaTest::setText(drive, name, "stale");
        return drive;
    }

    Operations::ReadExpandRebuildInfo expandRebuild;
};

} // namespace

TEST_F(ReadExpandRebuildInfoTest, ProgressByStatusOnTheDriveAndInTheResult) {
    typedef std::vector<std::pair<std::string, std::string>> Texts;
    // While a rebuild (5) or an expansion (10) runs, a percentage is expected only if its total is
    // known and not below the blocks left, but the count of blocks left is expected either way. In
    // the waiting states 4 and 12 it is the reverse: a fixed 0.000000 and no count.
    const struct {
        const char *name;
        // Has to equal the maxPhysical inside status: this one goes to the drive, the other lays
        // out the drive map in the reply.
        uint16_t maxPhysical;
        ErtStatus status;
        // Total for a rebuild: with 250 of 1000 blocks left, (1000 - 250) / 1000 gives 75.000000.
        // With 4294967295 left the total is the smaller number, so no percentage is expected.
        const char *blocksPerDrive;
        // Total for an expansion: 500 left of 2000 gives (2000 - 500) / 2000, again 75.000000.
        const char *usable;
        // Weights the rebuild by the redundancy that is still whole. With tolerance 2 and one
        // replacement drive at 75%, (2 - 1 + 0.75) / 2 gives 87.500000; at 25% it gives 62.500000.
        // With two replacements against a tolerance of 1 the figure has to be absent.
        const char *tolerance;
        Texts expected; // the progress attributes present, on the drive and in the result
        const char *driveStatus;
    } rows[] = {
        {"rebuild, 128 drives",
         128,
         ertStatus(5, 250, 0, {1}),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "75.000000"},
          {"ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE", "87.500000"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        {"rebuild, 256 drives",
         256,
         ertStatus(5, 250, 0, {200}, 256, 2000),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "75.000000"},
          {"ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE", "87.500000"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        // The extended map would end past the reply: no replacement drive is
        // read, so no share of the fault tolerance.
        {"rebuild, 256 drives, map past the reply",
         256,
         ertStatus(5, 250, 0, {200}, 256, 3570),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "75.000000"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        {"more replacements than tolerance",
         128,
         ertStatus(5, 250, 0, {0, 1}),
         "1000",
         "2000",
         "1",
         {{"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "75.000000"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        {"64-bit blocks left of 0",
         128,
         ertStatus(5, 0xFFFFFFFFu, 0, {1}),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "4294967295"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        {"64-bit blocks left",
         128,
         ertStatus(5, 0xFFFFFFFFu, 6000000000ull, {1}),
         "8000000000",
         "0",
         "2",
         {{"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "25.000000"},
          {"ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE", "62.500000"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "6000000000"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        {"no blocks per drive",
         128,
         ertStatus(5, 250, 0, {1}),
         "",
         "2000",
         "2",
         {{"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"}},
         "ATTR_VALUE_STATUS_RECOVERING"},
        {"ready for recovery",
         128,
         ertStatus(4, 250),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "0.000000"}},
         "ATTR_VALUE_STATUS_READY_FOR_RECOVERY"},
        {"expanding",
         128,
         ertStatus(10, 500),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_EXPAND_PERCENT_COMPLETE", "75.000000"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "500"}},
         "ATTR_VALUE_STATUS_EXPANDING"},
        {"expanding, usable below left",
         128,
         ertStatus(10, 5000),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "5000"}},
         "ATTR_VALUE_STATUS_EXPANDING"},
        {"queued for expansion",
         128,
         ertStatus(12, 500),
         "1000",
         "2000",
         "2",
         {{"ATTR_NAME_EXPAND_PERCENT_COMPLETE", "0.000000"}},
         "ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION"},
        {"rebuild finished", 128, ertStatus(0, 0), "1000", "2000", "2", {}, "ATTR_VALUE_STATUS_OK"},
    };
    for (const auto &row : rows) {
        Schema::LogicalDrive &drive =
            readDrive(row.maxPhysical, row.blocksPerDrive, row.usable, row.tolerance);
        ctrl->setBmicReply(LogicalDriveInfoTest::LDI_SENSE_STATUS, row.status.bytes());
        // The command log grows from row to row because ctrl is shared, so the check below
        // compares the counts before and after visit instead of expecting a fixed number.
        const size_t sensesBefore =
            ctrl->bmicCommandsFor(LogicalDriveInfoTest::LDI_SENSE_STATUS).size();

        const Core::OperationReturn result = expandRebuild.visit(drive);

        EXPECT_TRUE(result.isSuccess()) << row.name;
        EXPECT_EQ(row.driveStatus, drive.getAttributeAsString("ATTR_NAME_STATUS")) << row.name;
        for (const char *name : ERT_PROGRESS) {
            // Stays empty when the row does not list the attribute; the comparisons then demand
            // that the stale text is gone from the drive and that the result carries nothing.
            std::string expected;
            for (const auto &pair : row.expected)
                if (pair.first == name)
                    expected = pair.second;
            EXPECT_EQ(expected, drive.getAttributeAsString(name)) << row.name << ": " << name;
            EXPECT_EQ(expected, result.getAttributeAsString(name)) << row.name << ": " << name;
        }
        // The read always reaches the controller and only senses.
        EXPECT_LT(sensesBefore,
                  ctrl->bmicCommandsFor(LogicalDriveInfoTest::LDI_SENSE_STATUS).size())
            << row.name;
        for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
            EXPECT_FALSE(command.write) << row.name << ": opcode " << int(command.opcode);
    }
}

TEST_F(ReadExpandRebuildInfoTest, AFailedCommandIsTheResultAndLeavesNoProgress) {
    Schema::LogicalDrive &drive = readDrive(128, "1000", "2000", "2");
    ctrl->queueBmicAnswer(LogicalDriveInfoTest::LDI_SENSE_STATUS,
                          Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));

    const Core::OperationReturn result = expandRebuild.visit(drive);

    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString("ATTR_NAME_SCSI_SENSE_KEY"));
    // Without a reply there is no new status, so the one set by readDrive has to survive.
    EXPECT_EQ("ATTR_VALUE_STATUS_RECOVERING", drive.getAttributeAsString("ATTR_NAME_STATUS"));
    for (const char *name : ERT_PROGRESS)
        EXPECT_FALSE(drive.hasAttribute(name)) << name;
}

TEST_F(ReadExpandRebuildInfoTest, NoPassRunsItAndItIsAvailableOnlyInProgress) {
    EXPECT_EQ("OPERATION_READ_EXPAND_REBUILD_INFO", expandRebuild.name());
    EXPECT_EQ(0, expandRebuild.flags());
    EXPECT_EQ(0, expandRebuild.type());
    const struct {
        const char *name;
        // Taken off a drive that readDrive filled completely, so a row shows the effect of just
        // these attributes. One of the two blocks-left attributes is enough; losing both, or any
        // one of the other three, makes the operation unavailable.
        std::vector<const char *> absent;
        bool available;
    } rows[] = {
        {"rebuilding", {"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND"}, true},
        {"expanding", {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD"}, true},
        {"neither in progress",
         {"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "ATTR_NAME_BLOCKS_LEFT_TO_REBUILD"},
         false},
        {"no usable blocks", {"ATTR_NAME_USEABLE_BLOCKS"}, false},
        {"no blocks per drive", {"ATTR_NAME_BLOCKS_PER_DRIVE"}, false},
        {"no status", {"ATTR_NAME_STATUS"}, false},
    };
    for (const auto &row : rows) {
        Schema::LogicalDrive &drive = readDrive(128, "1000", "2000", "2");
        for (const char *name : row.absent)
            drive.removeAttribute(name);
        // The blocks-left attributes still hold the word "stale" here, so the filter must go by
        // their presence and not by a number in them.
        const Core::FilterReturn verdict =
            expandRebuild.pFilterImpl()->apply(drive.GetSharedThis());
        EXPECT_EQ(row.available, verdict.available) << row.name;
        if (!row.available) {
            EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
                      verdict.getAttributeAsString("ATTR_NAME_UNAVAILABLE_REASON"))
                << row.name;
        }
    }
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}
