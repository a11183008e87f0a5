#include "drivesort.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"

#include "drivelocationhint.h"
#include "interfacestoragemod.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

namespace SortIds = Interface::StorageMod::PhysicalDrive;

// A drive's keys; null leaves the attribute out.
struct SortKeys {
    const char *port;
    const char *box;
    const char *bay;
};

Core::DevicePtr sortDrive(const std::string &id, const SortKeys &keys) {
    WalkTest::WalkDevicePtr drive = WalkTest::walkDevice(
        Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, id);
    if (keys.port != nullptr)
        drive->set(SortIds::ATTR_NAME_PORT, keys.port);
    if (keys.box != nullptr)
        drive->set(SortIds::ATTR_NAME_BOX, keys.box);
    if (keys.bay != nullptr)
        drive->set(SortIds::ATTR_NAME_BAY, keys.bay);
    return drive;
}

struct SortPairCase {
    SortKeys first;
    SortKeys second;
    bool keep; // the predicate's answer for (first, second)
};

const std::vector<SortPairCase> SORT_PAIR_CASES = {
    // Two-character ports: same letter by the first character, E last, a
    // digit in second place after a letter.
    {{"1I", "1", "1"}, {"2I", "1", "1"}, true},
    {{"2I", "1", "1"}, {"1I", "1", "1"}, false},
    {{"2I", "1", "1"}, {"1E", "1", "1"}, true},
    {{"1E", "1", "1"}, {"2I", "1", "1"}, false},
    {{"1E", "1", "1"}, {"2E", "1", "1"}, true},
    {{"1I", "1", "1"}, {"12", "1", "1"}, true},
    {{"12", "1", "1"}, {"1I", "1", "1"}, false},
    {{"12", "1", "1"}, {"13", "1", "1"}, true},
    {{"13", "1", "1"}, {"12", "1", "1"}, false},
    // Other lengths: the shorter first, equal lengths byte by byte.
    {{"1I", "1", "1"}, {"10I", "1", "1"}, true},
    {{"10I", "1", "1"}, {"1I", "1", "1"}, false},
    {{"CN1", "1", "1"}, {"CN0", "1", "1"}, false},
    {{"CN0", "1", "1"}, {"CN1", "1", "1"}, true},
    // Equal ports: boxes as numbers, then bays as numbers.
    {{"1I", "2", "9"}, {"1I", "10", "1"}, true},
    {{"1I", "10", "1"}, {"1I", "2", "9"}, false},
    {{"1I", "1", "12"}, {"1I", "1", "3"}, false},
    {{"1I", "1", "3"}, {"1I", "1", "12"}, true},
    {{"1I", "1", "3"}, {"1I", "1", "3"}, false},
    {{"1I", " +7", "1"}, {"1I", "8", "1"}, true},
    {{"1I", " +7", "1"}, {"1I", "6", "1"}, false},
    {{"1I", "-1", "1"}, {"1I", "0", "1"}, true},
    {{"1I", "0", "1"}, {"1I", "-1", "1"}, false},
    {{"1I", "3A", "1"}, {"1I", "4", "1"}, true},
    {{"1I", "1", "x"}, {"1I", "1", "0"}, false},
    // A missing key on either drive keeps the pair, whatever the others say.
    {{nullptr, "9", "9"}, {"1I", "1", "1"}, true},
    {{"1I", "1", "1"}, {nullptr, "1", "1"}, true},
    {{"2I", nullptr, "9"}, {"2I", "1", "1"}, true},
    {{"2I", "1", "9"}, {"2I", nullptr, "1"}, true},
    {{"2I", "1", nullptr}, {"2I", "1", "1"}, true},
    {{"2I", "1", "9"}, {"2I", "1", nullptr}, true},
    // A missing later key does not matter when an earlier one decides.
    {{"2I", nullptr, nullptr}, {"1I", "1", "1"}, false},
};

std::string sortDescribe(const SortKeys &keys) {
    return std::string(keys.port ? keys.port : "-") + "/" + (keys.box ? keys.box : "-") + "/" +
           (keys.bay ? keys.bay : "-");
}

std::vector<std::string> sortIdsOf(const Common::list<Core::DevicePtr> &drives) {
    std::vector<std::string> ids;
    for (Common::list<Core::DevicePtr>::const_iterator it = drives.begin(); it != drives.end();
         ++it)
        ids.push_back((*it)->UniqueId());
    return ids;
}

struct SortListCase {
    std::vector<std::pair<std::string, SortKeys>> drives;
    std::vector<std::string> sorted;
};

const std::vector<SortListCase> SORT_LIST_CASES = {
    {{}, {}},
    {{{"a", {"2I", "1", "1"}}}, {"a"}},
    // Ports, then boxes, then bays, whatever the input order.
    {{{"e1", {"1E", "1", "1"}},
      {"i2b", {"2I", "1", "12"}},
      {"i1", {"1I", "2", "1"}},
      {"i2a", {"2I", "1", "3"}},
      {"i1box10", {"1I", "10", "1"}}},
     {"i1", "i1box10", "i2a", "i2b", "e1"}},
    // Identical keys are exchanged at every comparison: n-1 passes reverse
    // three equal drives.
    {{{"x", {"1I", "1", "1"}}, {"y", {"1I", "1", "1"}}, {"z", {"1I", "1", "1"}}}, {"z", "y", "x"}},
    {{{"x", {"1I", "1", "1"}}, {"y", {"1I", "1", "1"}}}, {"y", "x"}},
    // A drive without a port stays where it is between two ordered pairs.
    {{{"b", {"1I", "1", "2"}}, {"a", {"1I", "1", "1"}}, {"none", {nullptr, nullptr, nullptr}}},
     {"a", "b", "none"}},
    {{{"none", {nullptr, nullptr, nullptr}}, {"b", {"1I", "1", "2"}}, {"a", {"1I", "1", "1"}}},
     {"none", "a", "b"}},
};

} // namespace

TEST(PhysicalDriveOrder, PredicateOrdersByPortBoxAndBay) {
    for (const SortPairCase &c : SORT_PAIR_CASES)
        EXPECT_EQ(c.keep, OSTRAPLN_PRIVATE::PhysicalDriveSortPredicate(sortDrive("A", c.first),
                                                                       sortDrive("B", c.second)))
            << sortDescribe(c.first) << " before " << sortDescribe(c.second);
}

TEST(PhysicalDriveOrder, SortExchangesThePointersInPlace) {
    for (const SortListCase &c : SORT_LIST_CASES) {
        Common::list<Core::DevicePtr> drives;
        std::vector<std::string> input;
        for (const auto &drive : c.drives) {
            drives.push_back(sortDrive(drive.first, drive.second));
            input.push_back(drive.first);
        }
        Common::list<Core::DevicePtr>::iterator first = drives.begin();
        OSTRAPLN_PRIVATE::sortPhysicalDrives(drives);
        EXPECT_EQ(c.sorted, sortIdsOf(drives)) << ::testing::PrintToString(input);
        if (!c.drives.empty()) {
            EXPECT_TRUE(first == drives.begin()) << "nodes stay in place";
        }
    }
}

// Random controllers' children, keys from small sets (equal ones many, the
// ports of every kind, missing keys, and the lists the predicate does not
// order as keys: two letters besides E in second place, one box number
// spelt two ways): the sort leaves them where the exchange passes with the
// predicate leave them.
TEST(PhysicalDriveOrder, SortGivesThePredicatesExchangeOrder) {
    const char *const ports[] = {"1I", "2I", "1E", "2E", "12", "3", "CN0", nullptr, "1X"};
    const char *const boxes[] = {"1", "2", "10", "-1", nullptr, "01"};
    const char *const bays[] = {"1", "2", "3", "12", nullptr};
    std::mt19937 random(68);
    for (int round = 0; round < 600; ++round) {
        // Most rounds without the spellings that the keys cannot order.
        const bool odd = round % 4 == 0;
        const size_t portChoices = odd ? 9 : 8, boxChoices = odd ? 6 : 5;
        const size_t count = size_t(random() % 24);
        Common::list<Core::DevicePtr> sorted, passes;
        for (size_t i = 0; i < count; ++i) {
            const SortKeys keys = {ports[random() % portChoices], boxes[random() % boxChoices],
                                   bays[random() % 5]};
            const std::string id = "d" + std::to_string(i);
            sorted.push_back(sortDrive(id, keys));
            passes.push_back(sortDrive(id, keys));
        }
        std::vector<Common::ExchangeKeyPath> paths;
        if (!odd) {
            EXPECT_TRUE(OSTRAPLN_PRIVATE::physicalDriveSortPaths(sorted, paths))
                << "round " << round << ": sorted by its keys";
        }
        OSTRAPLN_PRIVATE::sortPhysicalDrives(sorted);
        passes.exchangeSort(&OSTRAPLN_PRIVATE::PhysicalDriveSortPredicate);
        ASSERT_EQ(sortIdsOf(passes), sortIdsOf(sorted)) << "round " << round;
    }
}

// The lists whose order the keys cannot give.
TEST(PhysicalDriveOrder, KeyPathsRefuseWhatThePredicateDoesNotOrderByKeys) {
    struct Row {
        const char *name;
        std::vector<SortKeys> drives;
        bool byKeys;
    };
    const Row rows[] = {
        {"ports, boxes and bays", {{"1I", "1", "2"}, {"2E", "1", "1"}, {"3", "2", "1"}}, true},
        {"keys missing", {{nullptr, "1", "1"}, {"1I", nullptr, "1"}, {"1I", "1", nullptr}}, true},
        {"letters I and X", {{"1I", "1", "1"}, {"1X", "1", "1"}}, false},
        {"box 1 spelt twice", {{"1I", "1", "1"}, {"1I", "01", "2"}}, false},
        {"box 1 spelt twice on two ports", {{"1I", "1", "1"}, {"2I", "01", "2"}}, true},
    };
    for (const Row &row : rows) {
        Common::list<Core::DevicePtr> drives;
        for (const SortKeys &keys : row.drives)
            drives.push_back(sortDrive("d", keys));
        std::vector<Common::ExchangeKeyPath> paths;
        EXPECT_EQ(row.byKeys, OSTRAPLN_PRIVATE::physicalDriveSortPaths(drives, paths)) << row.name;
    }
}
