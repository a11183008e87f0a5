/*
 * Runs the parity group discovery on logical drives of a simulated controller and compares the
 * groups it yields with the ones expected. The path under test goes from the drive's RAID level
 * and data drives, through one 16-bit word per drive in the pair information reply, to numbered
 * groups labelled PG. What a word means depends on the level: a partner's number for RAID 10, a
 * group number for RAID 10ADM, 50 and 60. The remaining tests cover levels that need no command, a
 * failing command, large controllers and the filter that decides whether the operation is offered.
 */
#include "STORAGEMOD/operations/grouptestsupport.h"

#include "discoverparitygroup.h"
#include "schemaarraycontroller.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using GroupTest::Group;
using GroupTest::groupsOf;
using GroupTest::pairInfoReply;
using SchemaTest::physicalMap;
using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace LD = Interface::StorageMod::LogicalDrive;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

class DiscoverParityGroupTest : public BmicTest::ControllerTest {};

TEST_F(DiscoverParityGroupTest, GroupsEachLevelAsThePairInformationSays) {
    // Each row gives a label, the level, the data drives, their words in the same order, and the
    // groups expected. With RAID 10, drive 0 holds word 2 and forms {0, 2}; drive 2 then names 0
    // but is already placed, so it opens no second group. A partner outside the map, such as 500,
    // is kept. With RAID 60 only the low byte counts: 0x0101 gives 1, so drive 1 joins drive 0 in
    // group 1.
    GroupTest::expectLevelCases<Operations::DiscoverParityGroup>(
        *ctrl, {
                   {"RAID 10 pairs",
                    LD::ATTR_VALUE_RAID_10,
                    {0, 1, 2, 3},
                    {2, 3, 0, 1},
                    {{"PG", 0, {0, 2}}, {"PG", 1, {1, 3}}}},
                   {"RAID 10 partner past the map",
                    LD::ATTR_VALUE_RAID_10,
                    {0, 1},
                    {500, 0},
                    {{"PG", 0, {0, 500}}, {"PG", 1, {1, 0}}}},
                   {"RAID 10ADM by set",
                    LD::ATTR_VALUE_RAID_10ADM,
                    {0, 1, 2, 3, 4, 5},
                    {0, 0, 0, 1, 1, 1},
                    {{"PG", 0, {0, 1, 2}}, {"PG", 1, {3, 4, 5}}}},
                   {"RAID 50 in ascending number",
                    LD::ATTR_VALUE_RAID_50,
                    {0, 1, 2, 3, 4, 5},
                    {1, 1, 1, 0, 0, 0},
                    {{"PG", 0, {3, 4, 5}}, {"PG", 1, {0, 1, 2}}}},
                   {"RAID 60 low byte only",
                    LD::ATTR_VALUE_RAID_60,
                    {0, 1, 2},
                    {0x0001, 0x0101, 0x0007},
                    {{"PG", 1, {0, 1}}, {"PG", 7, {2}}}},
                   {"RAID 50 without data drives", LD::ATTR_VALUE_RAID_50, {}, {}, {}},
               });
}

TEST_F(DiscoverParityGroupTest, OtherLevelsSendNothing) {
    GroupTest::expectLevelsIgnored<Operations::DiscoverParityGroup>(
        *ctrl, {nullptr, "ATTR_VALUE_RAID_5", LD::ATTR_VALUE_RAID_1, LD::ATTR_VALUE_RAID_1ADM});
}

TEST_F(DiscoverParityGroupTest, FailedCommandIsTheResult) {
    GroupTest::Tree tree;
    // The level has to be one that sends the command, or the queued failure would never be met.
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({0, 1, 2})), 0, LD::ATTR_VALUE_RAID_50);
    ctrl->queueBmicAnswer(0x5D, Sim::SimBmicAnswer::failure(EIO));
    Core::OperationReturn result = Operations::DiscoverParityGroup().visit(*drive);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(result.hasAttribute(Result::ATTR_NAME_LOW_LEVEL_STATUS));
    EXPECT_TRUE(groupsOf(*drive).empty());
}

// Drives 256 and up take their group from the extended array; an offset that
// leaves the reply gives no group at all.
TEST_F(DiscoverParityGroupTest, ExtendedWordsStayInsideTheReply) {
    // The low byte rule holds here too: 0x0200 puts drive 301 in group 0 beside drive 0, while
    // word 1 puts drive 300 in group 1.
    const std::vector<uint16_t> words = {0, 1, 1, 0x0200};
    EXPECT_EQ((std::vector<Group>{{"PG", 0, {0, 301}}, {"PG", 1, {1, 300}}}),
              GroupTest::groupsOnLargeController<Operations::DiscoverParityGroup>(
                  *ctrl, LD::ATTR_VALUE_RAID_60, 1536, words));
    EXPECT_TRUE(GroupTest::groupsOnLargeController<Operations::DiscoverParityGroup>(
                    *ctrl, LD::ATTR_VALUE_RAID_60, 0xFFF0, words)
                    .empty());
}

TEST_F(DiscoverParityGroupTest, UnavailableDuringFirmwareActivation) {
    Operations::DiscoverParityGroup op;
    EXPECT_EQ("OPERATION_DISCOVER_PARITY_GROUPS", op.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, op.type());
    EXPECT_EQ(7, op.flags());
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({0, 1})), 0, LD::ATTR_VALUE_RAID_50);
    // With no activation status set the operation is available, which is the baseline for the two
    // verdicts below.
    EXPECT_TRUE(op.pFilterImpl()->apply(drive).available);
    // The status is set on the controller though the filter is given the logical drive, so the
    // filter has to look at the drive's ancestors.
    SchemaTest::setText(*tree.controller, AC::ATTR_NAME_OFA_STATUS,
                        AC::ATTR_VALUE_OFA_STATUS_FLUSHING);
    Core::FilterReturn verdict = op.pFilterImpl()->apply(drive);
    EXPECT_FALSE(verdict.available);
    EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE",
              verdict.getAttributeAsString(Unavailable::ATTR_NAME_UNAVAILABLE_REASON));
    SchemaTest::setText(*tree.controller, AC::ATTR_NAME_OFA_STATUS,
                        AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING);
    // Replacing the status is enough to lift the refusal, so a verdict must follow the
    // controller's current attribute and not an earlier one.
    EXPECT_TRUE(op.pFilterImpl()->apply(drive).available);
}

} // namespace
