#include "STORAGEMOD/operations/grouptestsupport.h"

#include "discovermirrorgroup.h"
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
namespace LD = Interface::StorageMod::LogicalDrive;
namespace Result = Interface::KORALMod::OperationReturn;

class DiscoverMirrorGroupTest : public BmicTest::ControllerTest {};

TEST_F(DiscoverMirrorGroupTest, GroupsEachLevelAsItsPairsOrSetsSay) {
    GroupTest::expectLevelCases<Operations::DiscoverMirrorGroup>(
        *ctrl, {
                   {"RAID 1 pair",
                    LD::ATTR_VALUE_RAID_1,
                    {0, 1},
                    {1, 0},
                    {{"MG", 0, {0}}, {"MG", 1, {1}}}},
                   {"RAID 10 two pairs",
                    LD::ATTR_VALUE_RAID_10,
                    {0, 1, 2, 3},
                    {2, 3, 0, 1},
                    {{"MG", 0, {0, 1}}, {"MG", 1, {2, 3}}}},
                   {"RAID 10ADM two sets",
                    LD::ATTR_VALUE_RAID_10ADM,
                    {0, 1, 2, 3, 4, 5},
                    {0, 0, 0, 1, 1, 1},
                    {{"MG", 0, {2, 5}}, {"MG", 1, {1, 4}}, {"MG", 2, {0, 3}}}},
                   {"RAID 1ADM one set",
                    LD::ATTR_VALUE_RAID_1ADM,
                    {4, 6, 9},
                    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    {{"MG", 0, {9}}, {"MG", 1, {6}}, {"MG", 2, {4}}}},
                   {"RAID 1ADM five drives",
                    LD::ATTR_VALUE_RAID_1ADM,
                    {0, 1, 2, 3, 4},
                    {0, 0, 0, 1, 1},
                    {}},
                   {"RAID 1ADM set number 96", LD::ATTR_VALUE_RAID_1ADM, {0, 1, 2}, {0, 0, 96}, {}},
                   {"RAID 1ADM sets 0 and 2 only",
                    LD::ATTR_VALUE_RAID_1ADM,
                    {0, 1, 2, 3, 4, 5},
                    {0, 0, 0, 2, 2, 2},
                    {}},
                   {"RAID 1ADM four in set 0",
                    LD::ATTR_VALUE_RAID_1ADM,
                    {0, 1, 2, 3, 4, 5},
                    {0, 0, 0, 0, 1, 1},
                    {}},
                   {"two-way without data drives",
                    LD::ATTR_VALUE_RAID_1,
                    {},
                    {},
                    {{"MG", 0, {}}, {"MG", 1, {}}}},
                   {"three-way without data drives",
                    LD::ATTR_VALUE_RAID_10ADM,
                    {},
                    {},
                    {{"MG", 0, {}}, {"MG", 1, {}}, {"MG", 2, {}}}},
               });
}

TEST_F(DiscoverMirrorGroupTest, OtherLevelsSendNothing) {
    GroupTest::expectLevelsIgnored<Operations::DiscoverMirrorGroup>(
        *ctrl, {nullptr, "ATTR_VALUE_RAID_5", LD::ATTR_VALUE_RAID_50, LD::ATTR_VALUE_RAID_60});
}

// The command's own status is the result; no group is made.
TEST_F(DiscoverMirrorGroupTest, FailedCommandIsTheResult) {
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({0, 1})), 0, LD::ATTR_VALUE_RAID_1);
    ctrl->queueBmicAnswer(0x5D, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Operations::DiscoverMirrorGroup op;
    Core::OperationReturn result = op.visit(*drive);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ("5", result.getAttributeAsString(Result::ATTR_NAME_SCSI_SENSE_KEY));
    EXPECT_TRUE(groupsOf(*drive).empty());

    ctrl->queueBmicAnswer(0x5D, Sim::SimBmicAnswer::failure(EIO));
    result = Operations::DiscoverMirrorGroup().visit(*drive);
    EXPECT_FALSE(result.isSuccess());
    EXPECT_TRUE(groupsOf(*drive).empty());
}

// A later visit keeps the group devices and takes the new member lists.
TEST_F(DiscoverMirrorGroupTest, RevisitKeepsGroupsAndRenewsMembers) {
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({0, 1, 2, 3})), 1, LD::ATTR_VALUE_RAID_10);
    ctrl->queueBmicAnswer(0x5D, Sim::SimBmicAnswer::reply(pairInfoReply({2, 3, 0, 1})));
    ctrl->queueBmicAnswer(0x5D, Sim::SimBmicAnswer::reply(pairInfoReply({1, 0, 3, 2})));
    Operations::DiscoverMirrorGroup op;
    EXPECT_TRUE(op.visit(*drive).isSuccess());
    std::vector<std::string> ids = SchemaTest::childIds(*drive);
    resetCommandCache();
    EXPECT_TRUE(op.visit(*drive).isSuccess());
    EXPECT_EQ(ids, SchemaTest::childIds(*drive));
    EXPECT_EQ((std::vector<Group>{{"MG", 0, {0, 2}}, {"MG", 1, {1, 3}}}), groupsOf(*drive));
    EXPECT_EQ(tree.controller->UniqueId() + ",LD:1,MG:0", ids.at(0));
}

// On a 512-drive controller the words of drives 256 and up come from the
// extended array at the offset the reply gives, and only from inside the
// reply.
struct MirrorExtendedCase {
    const char *name;
    uint16_t offset;
    std::vector<Group> expected;
};

TEST_F(DiscoverMirrorGroupTest, ExtendedWordsStayInsideTheReply) {
    const MirrorExtendedCase cases[] = {
        {"inside", 1536, {{"MG", 0, {0, 300}}, {"MG", 1, {1, 301}}}},
        {"no extended array", 0, {}},
        {"past the reply", 0xFFF0, {}},
        {"last word cut", 1958, {}},
    };
    for (const MirrorExtendedCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, GroupTest::groupsOnLargeController<Operations::DiscoverMirrorGroup>(
                                  *ctrl, LD::ATTR_VALUE_RAID_10, c.offset, {1, 0, 301, 300}));
    }
}

// 297 data drives in sets 0 to 95 (twelve in set 0) ask for sets up to 98:
// no group, and nothing read past the 96 sets.
TEST_F(DiscoverMirrorGroupTest, MoreSetsThanNumbersMakesNoGroup) {
    GroupTest::Tree tree(512);
    PhysicalDriveMap data(64);
    Bytes reply(4096, 0);
    for (unsigned i = 0; i < 297; ++i) {
        data.set(i);
        uint16_t set = i < 288 ? uint16_t(i / 3) : 0;
        reply = BmicTest::withLe16(reply, i < 256 ? 2 * i : 2048 + 2 * i, set);
    }
    reply = BmicTest::withLe16(reply, 512, 2048);
    reply = BmicTest::withLe32(reply, 516, 4096);
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(data), 0, LD::ATTR_VALUE_RAID_1ADM);
    ctrl->setBmicReply(0x5D, 0, 0, reply);
    Operations::DiscoverMirrorGroup op;
    EXPECT_TRUE(op.visit(*drive).isSuccess());
    EXPECT_TRUE(groupsOf(*drive).empty());
}

TEST_F(DiscoverMirrorGroupTest, NameKindAndAlwaysAvailable) {
    Operations::DiscoverMirrorGroup op;
    EXPECT_EQ("OPERATION_DISCOVER_MIRROR_GROUPS", op.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_DISCOVER, op.type());
    EXPECT_EQ(7, op.flags());
    GroupTest::Tree tree;
    SchemaTest::setText(*tree.controller,
                        Interface::StorageMod::ArrayController::ATTR_NAME_OFA_STATUS,
                        Interface::StorageMod::ArrayController::ATTR_VALUE_OFA_STATUS_FLUSHING);
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({0, 1})), 0, LD::ATTR_VALUE_RAID_1);
    EXPECT_TRUE(op.pFilterImpl()->apply(drive).available);
}

} // namespace
