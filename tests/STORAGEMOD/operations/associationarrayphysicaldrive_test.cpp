/*
 * Checks the operation that links an array to the physical drives its bit maps name, on device
 * trees built in memory. Each test adds an array with one to three maps, adds drives below the
 * controller, runs visit on the array and reads the links back by association name. The drives
 * must be in the tree before the visit, since the links are read straight after it.
 */
#include "STORAGEMOD/operations/grouptestsupport.h"

#include "associationarrayphysicaldrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GroupTest::linked;
using SchemaTest::physicalMap;
typedef std::vector<unsigned> Numbers;

const char *const ARRAY_DRIVE_DATA = "ASSOCIATION_DATA_DRIVE";
const char *const SPARE = "ASSOCIATION_SPARE_DRIVE";
const char *const ARRAY_DRIVE_TRANSIENT = "ASSOCIATION_TRANSIENT_DATA_DRIVE";

TEST(AssociationArrayPhysicalDrive, LinksTheDrivesOfEachMapBothWays) {
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::Array> array = tree.addArray(physicalMap({0, 5}), physicalMap({7}));
    std::vector<Common::shared_ptr<Schema::PhysicalDrive>> drives;
    // Drive 9 is in neither map, so it must come out with no association at all.
    for (uint16_t n : {0, 5, 7, 9})
        drives.push_back(tree.addDrive(n, n == 7 ? GroupTest::SPARE : GroupTest::DATA));
    Operations::AssociationArrayPhysicalDrive op;
    EXPECT_TRUE(op.visit(*array).isSuccess());

    EXPECT_EQ((Numbers{0, 5}), linked(*array, ARRAY_DRIVE_DATA));
    EXPECT_EQ((Numbers{7}), linked(*array, SPARE));
    // Compares the whole list of names, so an association made for the absent third map would fail
    // here even if it held no drive.
    EXPECT_EQ((std::vector<std::string>{ARRAY_DRIVE_DATA, SPARE}),
              GroupTest::associationNames(*array));
    // On the drives' side the far end is the array, for which linked gives 9999 instead of a drive
    // number.
    EXPECT_EQ((Numbers{9999}), linked(*drives[0], ARRAY_DRIVE_DATA));
    EXPECT_EQ((Numbers{9999}), linked(*drives[1], ARRAY_DRIVE_DATA));
    EXPECT_EQ((Numbers{9999}), linked(*drives[2], SPARE));
    EXPECT_TRUE(GroupTest::associationNames(*drives[3]).empty());
    EXPECT_TRUE(GroupTest::associationNames(*tree.controller).empty());
}

// A drive in two maps gets both links; transient drives get their own name;
// numbers at or past a map's bit count are never in it.
TEST(AssociationArrayPhysicalDrive, TransientTwoMapsAndNumbersPastTheMap) {
    GroupTest::Tree tree;
    // With size 2 a map holds the numbers 0 to 15. Bit 15 is set but no drive 15 is added, so the
    // links must come from drives that exist and not from the bits alone.
    Common::shared_ptr<Schema::Array> array =
        tree.addArray(physicalMap({3, 15}, 2), physicalMap({3}, 2), physicalMap({4}, 2));
    Common::shared_ptr<Schema::PhysicalDrive> three = tree.addDrive(3, GroupTest::DATA);
    tree.addDrive(4, GroupTest::UNASSIGNED);
    // 16 is the first number past the map and 300 lies far past it; a bit test without a range
    // check would read beyond the map for both.
    tree.addDrive(16, GroupTest::DATA);
    tree.addDrive(300, GroupTest::DATA);
    Operations::AssociationArrayPhysicalDrive op;
    EXPECT_TRUE(op.visit(*array).isSuccess());
    EXPECT_EQ((Numbers{3}), linked(*array, ARRAY_DRIVE_DATA));
    EXPECT_EQ((Numbers{3}), linked(*array, SPARE));
    EXPECT_EQ((Numbers{4}), linked(*array, ARRAY_DRIVE_TRANSIENT));
    EXPECT_EQ((std::vector<std::string>{ARRAY_DRIVE_DATA, SPARE}),
              GroupTest::associationNames(*three));
}

// The drives of another controller are never candidates.
TEST(AssociationArrayPhysicalDrive, OnlyTheOwnControllersDrives) {
    GroupTest::Tree tree;
    Common::shared_ptr<Schema::ArrayController> other =
        SchemaTest::attach(tree.root, new Schema::ArrayController("address-2", 32, 128, "2"));
    // The foreign drive has the same number as the array's own drive, so only its place under the
    // other controller sets it apart.
    Common::shared_ptr<Schema::PhysicalDrive> foreign =
        SchemaTest::attach(*other, new Schema::PhysicalDrive("pd-x", 1, GroupTest::DATA));
    Common::shared_ptr<Schema::Array> array = tree.addArray(physicalMap({1}));
    tree.addDrive(1, GroupTest::DATA);
    Operations::AssociationArrayPhysicalDrive op;
    EXPECT_TRUE(op.visit(*array).isSuccess());
    EXPECT_EQ((Numbers{1}), linked(*array, ARRAY_DRIVE_DATA));
    // The number list above reads 1 whichever drive was linked; this check shows that it was not
    // the foreign one.
    EXPECT_TRUE(GroupTest::associationNames(*foreign).empty());
    EXPECT_EQ("OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE", op.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_ASSOCIATION, op.type());
}

} // namespace
