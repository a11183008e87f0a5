/*
 * Checks the operation that links an active spare to the data drive it stands in for, and the
 * filter that decides where the operation applies. Two helpers build raw replies to command 0x12,
 * one in the short layout and one in the extended layout. The visit tests build a tree, add the
 * drives, give the simulated controller its replies, visit the spare and read the links at both
 * ends. build must come before the drives are added, because it replaces the whole tree. The
 * filter test needs no replies and makes a tree for each case.
 */
#include "STORAGEMOD/operations/grouptestsupport.h"

#include "associationphysicaldrivephysicaldrive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

using GroupTest::linked;
using SchemaTest::physicalMap;
using Sim::Bytes;
typedef std::vector<unsigned> Numbers;
namespace AC = Interface::StorageMod::ArrayController;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

const char *const ACTIVE_SPARE = "ASSOCIATION_ACTIVE_SPARE";

// A logical drive status reply with the given spares active in place of the
// given drives, in the 128-drive form.
Bytes smallStatus(const std::vector<std::pair<unsigned, uint8_t>> &spares) {
    // The map of active spares starts at byte 827 with one bit for each drive, and byte 843 + n
    // names the drive that spare n replaces. For the pair 12, 3 this sets bit 4 of byte 828 and
    // writes 3 to byte 855.
    Bytes reply(3584, 0);
    for (const auto &spare : spares) {
        reply[827 + spare.first / 8] |= uint8_t(1u << (spare.first % 8));
        reply[843 + spare.first] = spare.second;
    }
    // The 32-bit field at 1020 states the reply's own length, here the full 3584 bytes.
    return BmicTest::withLe32(reply, 1020, 3584);
}

// The same in the extended form of a 512-drive controller: the 64-byte map
// at mapOffset and the 16-bit table at tableOffset, as the reply states them.
Bytes extendedStatus(const std::vector<std::pair<unsigned, uint16_t>> &spares,
                     uint16_t mapOffset = 3584, uint16_t tableOffset = 3648) {
    // Room for the 3584-byte base, a map of 512 bits in 64 bytes and a table of 512 two-byte
    // entries: 4672 bytes in all.
    Bytes reply(3584 + 64 + 1024, 0);
    for (const auto &spare : spares) {
        // The map and table are written at 3584 and 3648 whatever offsets the caller passes. The
        // arguments change only what the reply states, which lets a case point the reader at a
        // wrong place.
        reply[3584 + spare.first / 8] |= uint8_t(1u << (spare.first % 8));
        reply = BmicTest::withLe16(reply, 3648 + 2 * spare.first, spare.second);
        // The short forms say otherwise; they are not read on this controller.
        reply[843 + (spare.first & 0x7F)] = uint8_t(spare.second);
    }
    reply = BmicTest::withLe16(reply, 1008, mapOffset);
    reply = BmicTest::withLe16(reply, 1012, tableOffset);
    return BmicTest::withLe32(reply, 1020, uint32_t(reply.size()));
}

class AssociationPhysicalDrivePhysicalDriveTest : public BmicTest::ControllerTest {
protected:
    // A configured controller of maxPhysical drives with one array and
    // logical drives 0 to logicalDrives-1.
    void build(uint16_t maxPhysical, unsigned logicalDrives) {
        // Replaces any earlier tree, so a test that calls build in a loop must fetch its drives
        // anew after each call.
        tree.reset(new GroupTest::Tree(maxPhysical));
        // The count is set as text on the controller, apart from the logical drives added below.
        // The filter refuses a controller whose count is absent or 0, so both must tell the same
        // story.
        SchemaTest::setText(*tree->controller, AC::ATTR_NAME_LOGICAL_DRIVE_COUNT,
                            std::to_string(logicalDrives));
        Common::shared_ptr<Schema::Array> array = tree->addArray(physicalMap({}));
        for (unsigned n = 0; n < logicalDrives; ++n)
            tree->addLogicalDrive(array, uint16_t(n), nullptr);
    }

    std::unique_ptr<GroupTest::Tree> tree;
};

TEST_F(AssociationPhysicalDrivePhysicalDriveTest, SpareActiveInTheSecondLogicalDrive) {
    build(128, 2);
    Common::shared_ptr<Schema::PhysicalDrive> spare = tree->addDrive(12, GroupTest::SPARE);
    Common::shared_ptr<Schema::PhysicalDrive> three = tree->addDrive(3, GroupTest::DATA);
    Common::shared_ptr<Schema::PhysicalDrive> four = tree->addDrive(4, GroupTest::DATA);
    // Logical drive 0 has another spare, 5, active for drive 4. This must not link drive 4 to
    // spare 12: the spare's own number has to match, not just the replaced drive.
    ctrl->setBmicReply(0x12, 0, 0, smallStatus({{5, 4}}));
    ctrl->setBmicReply(0x12, 0, 1, smallStatus({{12, 3}}));
    Operations::AssociationPhysicalDrivePhysicalDrive op;
    EXPECT_TRUE(op.pFilterImpl()->apply(spare).available);
    EXPECT_TRUE(op.visit(*spare).isSuccess());
    EXPECT_EQ((Numbers{3}), linked(*spare, ACTIVE_SPARE));
    EXPECT_EQ((Numbers{12}), linked(*three, ACTIVE_SPARE));
    EXPECT_TRUE(GroupTest::associationNames(*four).empty());
    // Drive 3: logical drive 0 does not match, 1 does; drive 4: both asked.
    std::vector<uint16_t> asked;
    // The order of the commands shows the search: for each data drive the logical drives are asked
    // in turn until one names the pair, so a match in an earlier logical drive would save the
    // later commands.
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommandsFor(0x12))
        asked.push_back(command.driveIndex);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0, 1}), asked);
}

// One reply layout and the drives that must be linked to the spare; an empty list means that the
// stated offsets give no usable map or table.
struct ExtendedCase {
    const char *name;
    uint16_t mapOffset;
    uint16_t tableOffset;
    Numbers expected;
};

// 512 drives: the extended map and 16-bit table at the offsets the reply
// states, matched on the whole 16-bit numbers, and only inside the reply.
TEST_F(AssociationPhysicalDrivePhysicalDriveTest, ExtendedMapsOfALargeController) {
    // The reply is 4672 bytes long. 0xFFC0 lies far behind its end, and a table of 1024 bytes at
    // 3650 would end at 4674, two bytes too far. A map offset of 0 means that there is no extended
    // map, although its bits are in the reply.
    const ExtendedCase cases[] = {
        {"inside", 3584, 3648, {270}},
        {"map past the reply", 0xFFC0, 3648, {}},
        {"table cut by the reply", 3584, 3648 + 2, {}},
        {"no extended map", 0, 3648, {}},
    };
    for (const ExtendedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sends the same command for logical drive 0, so a reply kept from the case
        // before must not answer this one.
        resetCommandCache();
        build(512, 1);
        Common::shared_ptr<Schema::PhysicalDrive> spare = tree->addDrive(300, GroupTest::SPARE);
        Common::shared_ptr<Schema::PhysicalDrive> data = tree->addDrive(270, GroupTest::DATA);
        tree->addDrive(14, GroupTest::DATA); // 270's low byte
        // Spare 300 sets bit 4 of byte 3621 and puts 270 into the two bytes at 4248. Only a reader
        // that takes both bytes finds drive 270.
        ctrl->setBmicReply(0x12, 0, 0, extendedStatus({{300, 270}}, c.mapOffset, c.tableOffset));
        Operations::AssociationPhysicalDrivePhysicalDrive op;
        EXPECT_TRUE(op.visit(*spare).isSuccess());
        EXPECT_EQ(c.expected, linked(*spare, ACTIVE_SPARE));
        // The link is made at both ends or at neither, so the data drive must agree with the
        // spare's result.
        EXPECT_EQ(c.expected.empty() ? Numbers{} : Numbers{300}, linked(*data, ACTIVE_SPARE));
    }
}

// The failed status command is the visit's result; no link.
TEST_F(AssociationPhysicalDrivePhysicalDriveTest, FailedStatusCommandIsTheResult) {
    build(128, 1);
    Common::shared_ptr<Schema::PhysicalDrive> spare = tree->addDrive(12, GroupTest::SPARE);
    Common::shared_ptr<Schema::PhysicalDrive> three = tree->addDrive(3, GroupTest::DATA);
    // The queued answer makes the single status command fail with an I/O error. The visit must
    // pass on the low-level status instead of reporting success with no spare found.
    ctrl->queueBmicAnswer(0x12, Sim::SimBmicAnswer::failure(EIO));
    Core::OperationReturn result =
        Operations::AssociationPhysicalDrivePhysicalDrive().visit(*spare);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.hasAttribute(Result::ATTR_NAME_LOW_LEVEL_STATUS));
    EXPECT_TRUE(GroupTest::associationNames(*spare).empty());
    EXPECT_TRUE(GroupTest::associationNames(*three).empty());
}

// One controller and device with the filter's expected verdict. -1 can stand for the array because
// the test below takes only codes of 0 and above as drives.
struct FilterCase {
    const char *name;
    const char *logicalDriveCount; // null: absent
    int32_t driveCode;             // -1: test the array instead of a drive
    bool available;
    const char *reason;
    const char *comment; // null: none
};

TEST(AssociationPhysicalDrivePhysicalDriveFilter, SparesOfConfiguredControllersOnly) {
    // The rows without a usable count test a spare, so the controller alone causes the refusal;
    // the next two have a good count, so the device alone causes it. An available verdict is
    // expected to read back an empty reason.
    const FilterCase cases[] = {
        {"no count", nullptr, GroupTest::SPARE, false,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED", nullptr},
        {"count 0", "0", GroupTest::SPARE, false,
         "ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED", nullptr},
        {"data drive", "2", GroupTest::DATA, false, "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
         "Device is not a spare drive - ATTR_NAME_DRIVE_TYPE != ATTR_VALUE_DRIVE_TYPE_SPARE"},
        {"not a drive", "2", -1, false, "ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE",
         "Device is not a physical drive - ATTR_NAME_TYPE == ATTR_VALUE_TYPE_PHYSICAL_DRIVE"},
        {"spare", "2", GroupTest::SPARE, true, "", nullptr},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        GroupTest::Tree tree;
        if (c.logicalDriveCount != nullptr)
            SchemaTest::setText(*tree.controller, AC::ATTR_NAME_LOGICAL_DRIVE_COUNT,
                                c.logicalDriveCount);
        // The array is added in each case, which keeps the trees alike; it stays the tested device
        // only if the row asks for no drive.
        Core::DevicePtr device = tree.addArray(physicalMap({}));
        if (c.driveCode >= 0)
            device = tree.addDrive(7, c.driveCode);
        Core::FilterReturn verdict =
            Operations::AssociationPhysicalDrivePhysicalDrive().pFilterImpl()->apply(device);
        EXPECT_EQ(c.available, verdict.available);
        EXPECT_EQ(c.reason,
                  verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON));
        // Presence is checked apart from the text, so a comment attribute that exists but is empty
        // fails where none is expected.
        EXPECT_EQ(c.comment != nullptr,
                  verdict.hasAttribute(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
        if (c.comment != nullptr) {
            EXPECT_EQ(c.comment, verdict.getAttributeAsString(
                                     Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT));
        }
    }
}

} // namespace
