/*
 * Checks the two operations that link a parity group or a mirror group to the physical drives in
 * its member list. One template runs the same scenario for both pairs of group and operation: it
 * builds a tree, visits a filled and an empty group and reads the links. A last test hands a
 * mirror group to the parity operation and expects success without links.
 */
#include "STORAGEMOD/operations/grouptestsupport.h"

#include "associationmirrorgroupphysicaldrive.h"
#include "associationparitygroupphysicaldrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GroupTest::linked;
using SchemaTest::physicalMap;
typedef std::vector<unsigned> Numbers;

const char *const GROUP_DRIVE_DATA = "ASSOCIATION_DATA_DRIVE";

// A group below a logical drive of the tree, members as given, and drives 3,
// 5 and 8 below the controller.
template <class Group, class Operation> void expectMemberLinks(const std::string &name) {
    SCOPED_TRACE(name);
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({3, 5, 8})), 0, nullptr);
    Common::list<unsigned short> members;
    // 5 comes twice and before 3, and 40 has no drive, while drive 8 below is no member. The
    // expected 3, 5 therefore shows that duplicates collapse, unknown numbers are skipped and the
    // order is that of the drives, not of the list.
    for (unsigned short n : {5, 3, 5, 40})
        members.push_back(n);
    Common::shared_ptr<Group> group = SchemaTest::attach(*drive, new Group(1, members));
    Common::shared_ptr<Group> empty =
        SchemaTest::attach(*drive, new Group(2, Common::list<unsigned short>()));
    std::vector<Common::shared_ptr<Schema::PhysicalDrive>> drives;
    for (uint16_t n : {3, 5, 8})
        drives.push_back(tree.addDrive(n, GroupTest::DATA));

    Operation op;
    EXPECT_EQ(name, op.name());
    EXPECT_TRUE(op.visit(*group).isSuccess());
    // A group without members is no error: the visit succeeds and leaves no association name
    // behind, not even one with an empty list.
    EXPECT_TRUE(op.visit(*empty).isSuccess());
    // Each member once, in candidate order; no link back.
    EXPECT_EQ((Numbers{3, 5}), linked(*group, GROUP_DRIVE_DATA));
    EXPECT_TRUE(GroupTest::associationNames(*empty).empty());
    for (const Common::shared_ptr<Schema::PhysicalDrive> &each : drives)
        EXPECT_TRUE(GroupTest::associationNames(*each).empty());
}

TEST(AssociationGroupPhysicalDrive, GroupsListTheirMembersOnce) {
    // The group class and the operation must match; with a mismatched pair the visit would still
    // succeed but link nothing.
    expectMemberLinks<Schema::ParityGroup, Operations::AssociationParityGroupPhysicalDrive>(
        "OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE");
    expectMemberLinks<Schema::MirrorGroup, Operations::AssociationMirrorGroupPhysicalDrive>(
        "OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE");
}

// Each operation tests only groups of its own class.
TEST(AssociationGroupPhysicalDrive, OtherGroupClassLinksNothing) {
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(physicalMap({3})), 0, nullptr);
    Common::list<unsigned short> members;
    // The member number and the drive added below agree, so the class of the group is the one
    // thing that can prevent the link.
    members.push_back(3);
    Common::shared_ptr<Schema::MirrorGroup> mirror =
        SchemaTest::attach(*drive, new Schema::MirrorGroup(0, members));
    tree.addDrive(3, GroupTest::DATA);
    EXPECT_TRUE(Operations::AssociationParityGroupPhysicalDrive().visit(*mirror).isSuccess());
    EXPECT_TRUE(GroupTest::associationNames(*mirror).empty());
}

} // namespace
