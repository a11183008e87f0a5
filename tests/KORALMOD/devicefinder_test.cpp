// Device finders: searches up and down the tree by attribute texts, with the
// deleted-device variant and the operation, filter and association criteria.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deviceassociation.h"
#include "devicefinder.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "standins.h"

namespace {

using Core::AttributePair;
using Core::AttributeValue;
using Core::DeletedDeviceFinder;
using Core::DeviceFinder;
using Core::DeviceList;
using Standin::Tree;

const char *const TYPE = Interface::KORALMod::Device::ATTR_NAME_TYPE;
const int UP = DeviceFinder::DIRECTION_UP;
const int DOWN = DeviceFinder::DIRECTION_DOWN;

std::vector<std::string> ids(DeviceList &devices) {
    std::vector<std::string> found;
    for (DeviceList::iterator it = devices.begin(); it != devices.end(); ++it)
        found.push_back((*it)->UniqueId());
    return found;
}

std::vector<std::string> findIds(DeviceFinder &finder, int direction) {
    DeviceList found;
    finder.find(found, direction);
    return ids(found);
}

std::string idOf(const Core::DevicePtr &device) {
    return device.isNull() ? std::string("(null)") : device->UniqueId();
}

// Refuses drives.
class NoDrives : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        verdict.available = device->getAttributeAsString(TYPE) != "DRIVE";
        return verdict;
    }
};

class FinderTest : public ::testing::Test {
protected:
    Tree tree;
    std::string root = tree.root->UniqueId();
    std::string c1 = tree.c1->UniqueId();
    std::string c2 = tree.c2->UniqueId();
    std::string d1a = tree.d1a->UniqueId();
    std::string d1b = tree.d1b->UniqueId();
    std::string d2a = tree.d2a->UniqueId();
};

TEST_F(FinderTest, WithoutCriteriaEveryVisitedDeviceMatchesInVisitingOrder) {
    DeviceFinder down(tree.root);
    EXPECT_EQ((std::vector<std::string>{root, c1, d1a, d1b, c2, d2a}), findIds(down, DOWN));
    EXPECT_EQ(root, idOf(down.findFirst(DOWN)));

    DeviceFinder up(tree.d1b);
    EXPECT_EQ((std::vector<std::string>{d1b, c1, root}), findIds(up, UP));

    // Any other direction tests the start device only.
    for (int direction : {0, 3, -1}) {
        DeviceFinder finder(tree.c1);
        EXPECT_EQ((std::vector<std::string>{c1}), findIds(finder, direction))
            << "direction " << direction;
        DeviceFinder drives(tree.c1);
        drives.addCriterion(AttributePair(TYPE, AttributeValue("DRIVE")));
        EXPECT_TRUE(drives.findFirst(direction).isNull()) << "direction " << direction;
    }
}

TEST_F(FinderTest, AttributeCriteriaCompareTexts) {
    tree.d1b->addAttribute(AttributePair("ATTR_NAME_COUNT", AttributeValue(std::string("5"))));
    tree.d2a->addAttribute(AttributePair("ATTR_NAME_COUNT", AttributeValue(5)));
    tree.c2->addAttribute(AttributePair("ATTR_NAME_EMPTY", AttributeValue(std::string())));
    tree.c1->addAttribute(AttributePair("ATTR_NAME_BLANK", AttributeValue(std::string(" "))));
    Core::AttributeValueList twoValues;
    twoValues.push_back(AttributeValue("DRIVE"));
    twoValues.push_back(AttributeValue("CONTROLLER"));

    struct Row {
        const char *what;
        std::vector<AttributePair> criteria;
        std::vector<std::string> expected;
    } rows[] = {
        {"type", {AttributePair(TYPE, AttributeValue("DRIVE"))}, {d1a, d1b, d2a}},
        {"number matches its text",
         {AttributePair("ATTR_NAME_COUNT", AttributeValue(5))},
         {d1b, d2a}},
        {"text matches a number",
         {AttributePair("ATTR_NAME_COUNT", AttributeValue("5"))},
         {d1b, d2a}},
        {"two criteria, all must hold",
         {AttributePair(TYPE, AttributeValue("DRIVE")),
          AttributePair("ATTR_NAME_COUNT", AttributeValue("5"))},
         {d1b, d2a}},
        {"no device has both",
         {AttributePair(TYPE, AttributeValue("CONTROLLER")),
          AttributePair("ATTR_NAME_COUNT", AttributeValue("5"))},
         {}},
        {"same name twice keeps the second",
         {AttributePair(TYPE, AttributeValue("DRIVE")),
          AttributePair(TYPE, AttributeValue("CONTROLLER"))},
         {c1, c2}},
        {"empty text still needs the attribute",
         {AttributePair("ATTR_NAME_EMPTY", AttributeValue(std::string()))},
         {c2}},
        {"comparison is whole and case-sensitive",
         {AttributePair(TYPE, AttributeValue("drive"))},
         {}},
        {"prefix is not a match", {AttributePair(TYPE, AttributeValue("DRIV"))}, {}},
        // A list of values offers no alternatives: its text is one blank.
        {"list value compares by its text", {AttributePair(TYPE, AttributeValue(twoValues))}, {}},
        {"list value text", {AttributePair("ATTR_NAME_BLANK", AttributeValue(twoValues))}, {c1}},
    };
    for (const Row &row : rows) {
        DeviceFinder finder(tree.root);
        for (const AttributePair &criterion : row.criteria)
            finder.addCriterion(criterion);
        EXPECT_EQ(row.expected, findIds(finder, DOWN)) << row.what;
        std::string first = row.expected.empty() ? "(null)" : row.expected.front();
        EXPECT_EQ(first, idOf(finder.findFirst(DOWN))) << row.what;
    }
}

TEST_F(FinderTest, UpwardsFindsTheNearestMatchingAncestor) {
    DeviceFinder controller(tree.d2a);
    controller.addCriterion(TYPE, AttributeValue("CONTROLLER"));
    EXPECT_EQ(c2, idOf(controller.findFirst(UP)));
    EXPECT_EQ((std::vector<std::string>{c2}), findIds(controller, UP));

    // The start device itself counts.
    DeviceFinder self(tree.c2);
    self.addCriterion(TYPE, AttributeValue("CONTROLLER"));
    EXPECT_EQ(c2, idOf(self.findFirst(UP)));

    DeviceFinder none(tree.d2a);
    none.addCriterion(TYPE, AttributeValue("ENCLOSURE"));
    EXPECT_TRUE(none.findFirst(UP).isNull());
    DeviceList found;
    none.find(found, UP);
    EXPECT_TRUE(found.empty());
}

TEST_F(FinderTest, FindAppendsToTheGivenList) {
    DeviceFinder finder(tree.c2);
    DeviceList found;
    finder.find(found, DOWN);
    finder.find(found, DOWN);
    EXPECT_EQ((std::vector<std::string>{c2, d2a, c2, d2a}), ids(found));
    // Criteria may be added between searches.
    finder.addCriterion(TYPE, AttributeValue("DRIVE"));
    finder.find(found, DOWN);
    EXPECT_EQ(5u, found.size());
}

TEST_F(FinderTest, DeletedDevicesHideTheirSubtreeExceptFromTheDeletedFinder) {
    struct Row {
        const char *what;
        Core::DevicePtr start;
        int direction;
        std::vector<std::string> plain;   // DeviceFinder::find
        std::vector<std::string> deleted; // DeletedDeviceFinder::find
        std::string first;                // findFirst of either finder
    };
    tree.c1->markDeleted(true);
    Row rows[] = {
        {"deleted in the middle",
         tree.root,
         DOWN,
         {root, c2, d2a},
         {root, c1, d1a, d1b, c2, d2a},
         root},
        {"deleted start, down", tree.c1, DOWN, {}, {c1, d1a, d1b}, "(null)"},
        {"above a deleted parent", tree.d1a, UP, {d1a}, {d1a, c1, root}, d1a},
    };
    for (const Row &row : rows) {
        DeviceFinder plain(row.start);
        DeletedDeviceFinder deleted(row.start);
        EXPECT_EQ(row.plain, findIds(plain, row.direction)) << row.what;
        EXPECT_EQ(row.deleted, findIds(deleted, row.direction)) << row.what;
        EXPECT_EQ(row.first, idOf(plain.findFirst(row.direction))) << row.what;
        EXPECT_EQ(row.first, idOf(deleted.findFirst(row.direction))) << row.what;
    }

    // findFirst skips deleted devices in both finders.
    DeletedDeviceFinder drives(tree.root);
    drives.addCriterion(TYPE, AttributeValue("DRIVE"));
    EXPECT_EQ(d2a, idOf(drives.findFirst(DOWN)));
    DeletedDeviceFinder controllerAbove(tree.d1a);
    controllerAbove.addCriterion(TYPE, AttributeValue("CONTROLLER"));
    EXPECT_TRUE(controllerAbove.findFirst(UP).isNull());
    tree.c1->markDeleted(false);
}

TEST_F(FinderTest, OperationFilterAndAssociationCriteria) {
    Common::shared_ptr<Core::DeviceOperation> operation(
        new Standin::ProbeOperation("OPERATION_PROBE"));
    tree.c2->listOperation(operation);
    tree.d1b->listOperation(operation);
    Common::shared_ptr<Core::DeviceAssociation> association(
        new Core::DeviceAssociation("ASSOCIATION_TEST"));
    association->AddDevice(tree.d2a);
    ASSERT_TRUE(tree.d1b->AddAssociation(association));

    DeviceFinder withOperation(tree.root);
    withOperation.addOperationCriterion("OPERATION_PROBE");
    EXPECT_EQ((std::vector<std::string>{d1b, c2}), findIds(withOperation, DOWN));
    withOperation.addFilterCriterion(Common::shared_ptr<Core::Filter>(new NoDrives));
    EXPECT_EQ((std::vector<std::string>{c2}), findIds(withOperation, DOWN));

    DeviceFinder withAssociation(tree.root);
    withAssociation.addAssociationCriterion("ASSOCIATION_TEST");
    EXPECT_EQ(d1b, idOf(withAssociation.findFirst(DOWN)));
    withAssociation.addOperationCriterion("OPERATION_OTHER");
    EXPECT_TRUE(withAssociation.findFirst(DOWN).isNull());

    // Every criterion kind together.
    DeviceFinder all(tree.root);
    all.addCriterion(TYPE, AttributeValue("DRIVE"));
    all.addOperationCriterion("OPERATION_PROBE");
    all.addAssociationCriterion("ASSOCIATION_TEST");
    all.addFilterCriterion(Common::shared_ptr<Core::Filter>(new Core::NullFilter));
    EXPECT_EQ((std::vector<std::string>{d1b}), findIds(all, DOWN));
}

TEST(DeviceFinder, NullStartFindsNothing) {
    DeviceFinder finder((Core::DevicePtr()));
    DeviceList found;
    finder.find(found, DOWN);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(finder.findFirst(UP).isNull());
    DeletedDeviceFinder deleted((Core::DevicePtr()));
    deleted.find(found, DOWN);
    EXPECT_TRUE(found.empty());
}

} // namespace
