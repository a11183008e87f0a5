/*
 * Exercises Schema::Array as a node in a device tree and as the source of a cache ratio command.
 * The tests build arrays from drive maps or a full ArrayFields record, hang them below a
 * controller, and check the attributes, ids and maps that result. Matching by drive maps matters
 * most, because adding a rediscovered array merges it into the object already in the tree. The
 * last two tests run the cache ratio restore against a simulated controller and compare the
 * commands it received. Rows in these tables often share one array or controller, so state set by
 * one row can reach the next.
 */
#include "schemaarray.h"

#include "byteorder.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using namespace SchemaTest;

namespace ArrayIds = Interface::StorageMod::Array;

namespace {

// Keeps the order of the braces and any duplicates, which matters because the lists are later
// compared position by position.
Common::list<Schema::LogicalDriveEntry>
entries(std::initializer_list<Schema::LogicalDriveEntry> all) {
    Common::list<Schema::LogicalDriveEntry> out;
    for (const Schema::LogicalDriveEntry &entry : all)
        out.push_back(entry);
    return out;
}

// Flattens each entry to one string, so that {"addr-1", 1} becomes "addr-1#1". Two lists then
// compare with plain vector equality, order included, and a mismatch prints readable text.
std::vector<std::string> entryTexts(const Common::list<Schema::LogicalDriveEntry> &list) {
    std::vector<std::string> out;
    for (Common::list<Schema::LogicalDriveEntry>::const_iterator it = list.begin();
         it != list.end(); ++it)
        out.push_back(it->deviceAddress + "#" + std::to_string(it->number));
    return out;
}

// The array's number, maps, entries, spare rebuild mode and bypass switch
// against the fields it was built or refreshed from.
void expectFields(const ArrayFields &fields, const Schema::Array &array, const std::string &where) {
    // Several tests call this helper, so the trace text is what tells their failures apart. The
    // checks below don't abort, so one run reports each field that differs.
    SCOPED_TRACE(where);
    EXPECT_EQ(fields.number, array.getArrayNumber());
    // Maps are compared by content. Whether the array holds its own storage is a separate
    // question, which the tests settle by comparing the bytes() pointers.
    EXPECT_EQ(bytesOf(fields.logical), bytesOf(array.getLogicalDriveMap()));
    EXPECT_EQ(bytesOf(fields.data), bytesOf(array.getDataDriveMap()));
    EXPECT_EQ(bytesOf(fields.transient), bytesOf(array.getTransientDataDriveMap()));
    EXPECT_EQ(bytesOf(fields.spare), bytesOf(array.getSpareDriveMap()));
    EXPECT_EQ(bytesOf(fields.activeSpare), bytesOf(array.getActiveSpareDriveMap()));
    EXPECT_EQ(bytesOf(fields.failed), bytesOf(array.getFailedDriveMap()));
    EXPECT_EQ(entryTexts(fields.entries), entryTexts(array.getLogicalDriveEntries()));
    EXPECT_EQ(fields.spareMode, array.getSpareRebuildModeCode());
    EXPECT_EQ(fields.ioBypass, array.isIOBypassEnabled());
}

// A root with one array controller below it, its id "AC:" and the key.
Rooted<BmicOwner> controllerTree(const std::string &key) { return bmicOwnerInTree("AC:" + key); }

// --- construction and identity ----------------------------------------------------------

TEST(SchemaArrayTest, ConstructorStoresItsFieldsAndPublishesTypeNumberAndSpareRebuildMode) {
    // Only mode codes 0 and 1 have an attribute value. Any other code in the table publishes no
    // mode attribute, yet the code itself is still stored at its full 32 bits and read back by
    // expectFields.
    struct Row {
        const char *name;
        uint16_t number;
        uint32_t spareMode;
        const char *numberText;
        const char *modeValue; // null: no spare rebuild mode attribute
    } rows[] = {
        {"array 0, dedicated spares", 0, 0, "0", ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED},
        {"array 7, roaming spares", 7, 1, "7", ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING},
        {"mode code 2", 12, 2, "12", nullptr},
        {"largest number, widest code", 65535, 0xFFFFFFFFu, "65535", nullptr},
    };
    for (const Row &row : rows) {
        // Each physical map names different drives, so a constructor that swapped two of them, say
        // spare and active spare, would fail. The second argument is the map length in bytes: the
        // data map is 17 bytes long, which checks that lengths survive as well.
        const ArrayFields fields = {row.number,
                                    logicalMap({1, 9}, 5),
                                    physicalMap({0, 3}, 17),
                                    physicalMap({4}),
                                    physicalMap({5}),
                                    physicalMap({6}),
                                    physicalMap({7}),
                                    entries({{"addr-1", 1}, {"addr-9", 9}}),
                                    row.spareMode,
                                    true};
        Common::shared_ptr<Schema::Array> array = makeArray(fields);

        // The whole attribute set is compared, so an extra attribute fails the test too. No unique
        // id is expected, because the array has not joined a tree yet.
        std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, ArrayIds::ATTR_VALUE_TYPE_ARRAY},
            {ArrayIds::ATTR_NAME_ARRAY_NUMBER, row.numberText}};
        if (row.modeValue != nullptr)
            expected[ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE] = row.modeValue;
        EXPECT_EQ(expected, attributesOf(*array)) << row.name;

        expectFields(fields, *array, row.name);
        // Compares with literal text in addition to expectFields, which would also pass if both
        // lists were wrongly empty.
        EXPECT_EQ((std::vector<std::string>{"addr-1#1", "addr-9#9"}),
                  entryTexts(array->getLogicalDriveEntries()))
            << row.name;
        EXPECT_EQ(0u, array->getIgnoreDriveMaps()) << row.name;
    }
}

// The id is the controller's id, then ",A:" and the array number: below "AC:3141592653", array 12
// becomes "AC:3141592653,A:12". With no controller above it the first part is empty, leaving
// ",A:3".
TEST(SchemaArrayTest, UniqueIdIsTheOwningControllersIdThenTheArrayNumber) {
    Rooted<BmicOwner> tree = controllerTree("3141592653");

    Common::shared_ptr<Schema::Array> first = makeArray(0, logicalMap({0}), physicalMap({1}));
    Common::shared_ptr<Schema::Array> twelfth = makeArray(12, logicalMap({1}), physicalMap({2}));
    tree->AddDevice(first);
    tree->AddDevice(twelfth);

    // Below a device that is not a controller, the controller above it counts.
    Common::shared_ptr<Standin::Drive> between = attach(*tree, new Standin::Drive("x"));
    Common::shared_ptr<Schema::Array> nested = makeArray(4, logicalMap({2}), physicalMap({3}));
    between->AddDevice(nested);

    // Never added to a tree, so it has no parent and the attribute check in the loop passes it by.
    Common::shared_ptr<Schema::Array> loose = makeArray(3, logicalMap({}), physicalMap({}));

    struct Row {
        const char *name;
        Common::shared_ptr<Schema::Array> array;
        std::string id;
    } rows[] = {
        {"array 0", first, "AC:3141592653,A:0"},
        {"array 12", twelfth, "AC:3141592653,A:12"},
        {"below another device", nested, "AC:3141592653,A:4"},
        {"without a controller", loose, ",A:3"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.id, row.array->UniqueId()) << row.name;
        // The id attribute is checked only for arrays in a tree, while UniqueId() must answer for
        // a detached array as well.
        if (row.array->HasParent()) {
            EXPECT_EQ(row.id, row.array->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID))
                << row.name;
        }
    }

    // The id is composed anew on every call: moved below another controller,
    // the array takes that controller's id.
    Rooted<BmicOwner> other = controllerTree("2718");
    // The local pointer keeps the array alive between leaving one tree and joining the other.
    tree->RemoveDevice(first);
    other->AddDevice(first);
    EXPECT_EQ("AC:2718,A:0", first->UniqueId());
}

// The rows pin down two ways to match: equal data drive maps, whatever else differs, or equal
// logical drive maps plus at least one data drive in common. With logical drive 0 on both sides,
// data drives {2, 3} and {3, 4} match through drive 3, while {2, 3} and {4, 5} do not. The array
// number plays no part, since arrays numbered 0 and 5 can match. Logical maps of different lengths
// count as different even when the same bits are set, but data maps of different lengths can still
// share a drive.
TEST(SchemaArrayTest, RediscoveredArraysAreRecognisedByTheirDriveMaps) {
    struct Row {
        const char *name;
        Common::shared_ptr<Schema::Array> kept;
        Common::shared_ptr<Schema::Array> fresh;
        bool same;
    } rows[] = {
        {"two empty data drive maps", makeArray(0, logicalMap({1}), physicalMap({})),
         makeArray(5, logicalMap({2}), physicalMap({})), true},
        {"equal data drive maps, other logical drives and number",
         makeArray(0, logicalMap({0, 1}), physicalMap({2, 3})),
         makeArray(1, logicalMap({4}), physicalMap({2, 3})), true},
        {"same logical drives, one shared data drive",
         makeArray(0, logicalMap({0}), physicalMap({2, 3})),
         makeArray(1, logicalMap({0}), physicalMap({3, 4})), true},
        {"same logical drives, no shared data drive",
         makeArray(0, logicalMap({0}), physicalMap({2, 3})),
         makeArray(0, logicalMap({0}), physicalMap({4, 5})), false},
        {"other logical drives, shared data drives",
         makeArray(0, logicalMap({0}), physicalMap({2, 3})),
         makeArray(0, logicalMap({1}), physicalMap({3})), false},
        {"same logical drives, data maps of other lengths sharing a drive",
         makeArray(0, logicalMap({0}), physicalMap({2}, 16)),
         makeArray(0, logicalMap({0}), physicalMap({2, 130}, 17)), true},
        {"logical drive maps of other lengths", makeArray(0, logicalMap({0}, 4), physicalMap({2})),
         makeArray(0, logicalMap({0}, 5), physicalMap({2, 3})), false},
    };
    for (const Row &row : rows) {
        // Matching has to be symmetric, so each pair is asked in both directions.
        EXPECT_EQ(row.same, row.fresh->IsSameDevice(row.kept.get())) << row.name;
        EXPECT_EQ(row.same, row.kept->IsSameDevice(row.fresh.get())) << row.name;
    }

    // With both maps empty, this array would match any other array without data drives. A device
    // of another class and a null pointer must still be refused.
    Common::shared_ptr<Schema::Array> array = makeArray(0, logicalMap({}), physicalMap({}));
    Standin::Drive other("d");
    EXPECT_FALSE(array->IsSameDevice(&other));
    EXPECT_FALSE(array->IsSameDevice(nullptr));
}

TEST(SchemaArrayTest, AddingARediscoveredArrayKeepsTheObjectAndTakesTheFreshState) {
    // Follows one array through a rediscovery: the object in the tree must stay the same, since
    // children and callers hold on to it, while its fields are replaced by the fresh ones.
    Rooted<BmicOwner> tree = controllerTree("77");

    // Number, logical drives, data, transient, spare, active spare and failed
    // drives, entries, spare rebuild mode, bypass.
    const ArrayFields keptFields = {1,
                                    logicalMap({1}),
                                    physicalMap({2, 3}),
                                    physicalMap({}),
                                    physicalMap({9}),
                                    physicalMap({}),
                                    physicalMap({}),
                                    entries({{"old", 1}}),
                                    0,
                                    false};
    // Added first, so the search for a match has to go past it. It also carries number 0, the
    // number the fresh array will have, so a lookup by number would pick the wrong object.
    Common::shared_ptr<Schema::Array> other = makeArray(0, logicalMap({0}), physicalMap({0}));
    Common::shared_ptr<Schema::Array> kept = makeArray(keptFields);
    tree->AddDevice(other);
    tree->AddDevice(kept);
    // A child, a set flag and an extra attribute are put on the kept array to show what a merge
    // preserves: the child and the attribute stay, the flag goes back to 0.
    Common::shared_ptr<Standin::Drive> logicalDrive = attach(*kept, new Standin::Drive("ld1"));
    kept->setIgnoreDriveMaps(true);
    kept->addAttribute(
        Core::AttributePair("ATTR_NAME_READ_EARLIER", Core::AttributeValue("kept value")));
    // Records the id before the renumbering, so that the change from A:1 to A:0 further down is
    // known to come from the merge.
    ASSERT_EQ("AC:77,A:1", kept->UniqueId());

    // The controller renumbered its arrays and replaced a drive.
    const ArrayFields freshFields = {0,
                                     logicalMap({1}),
                                     physicalMap({3, 4}, 17),
                                     physicalMap({5}),
                                     physicalMap({6}),
                                     physicalMap({7}),
                                     physicalMap({2}),
                                     entries({{"new-a", 1}, {"new-b", 2}}),
                                     1,
                                     true};
    // It matches the kept array through logical drive 1 and the shared data drive 3, although the
    // number and the other maps differ. AddDevice then returns false, meaning that the tree gained
    // no child.
    Common::shared_ptr<Schema::Array> fresh = makeArray(freshFields);
    // The first kept array shares nothing with it, the second is its twin.
    EXPECT_FALSE(tree->AddDevice(fresh));

    EXPECT_EQ(2u, childrenOf(tree).size());
    // The fresh object only donates its state and stays outside the tree.
    EXPECT_FALSE(fresh->HasParent());
    expectFields(freshFields, *kept, "kept after the merge");
    // The maps must be copied rather than shared, or later bit changes in one array would show up
    // in the other.
    EXPECT_NE(fresh->getDataDriveMap().bytes(), kept->getDataDriveMap().bytes());
    EXPECT_EQ(0u, kept->getIgnoreDriveMaps());
    EXPECT_EQ(1u, childrenOf(*kept).size());

    EXPECT_EQ("AC:77,A:0", kept->UniqueId());
    // The published attributes have to follow the new number too. Replacing the fields alone would
    // leave a stale id, number and spare rebuild mode for readers of the attributes.
    EXPECT_EQ("AC:77,A:0", kept->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ("0", kept->getAttributeAsString(ArrayIds::ATTR_NAME_ARRAY_NUMBER));
    EXPECT_EQ(ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING,
              kept->getAttributeAsString(ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE));
    EXPECT_EQ("kept value", kept->getAttributeAsString("ATTR_NAME_READ_EARLIER"));

    // A device of another class brings nothing.
    kept->setIgnoreDriveMaps(true);
    // The flag was set again just before, so its value of 1 afterwards shows that this call left
    // the state alone, unlike the merge above, which cleared it.
    kept->UpdateFrom(logicalDrive);
    EXPECT_EQ(0u, kept->getArrayNumber());
    EXPECT_EQ(1u, kept->getIgnoreDriveMaps());
    EXPECT_EQ(bytesOf(freshFields.data), bytesOf(kept->getDataDriveMap()));

    // An array sharing no drive with either is a new child.
    Common::shared_ptr<Schema::Array> third = makeArray(2, logicalMap({5}), physicalMap({10}));
    EXPECT_TRUE(tree->AddDevice(third));
    EXPECT_EQ(3u, childrenOf(tree).size());
    EXPECT_EQ("AC:77,A:2", third->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
}

// --- maps --------------------------------------------------------------------------------

TEST(SchemaArrayTest, TheArrayKeepsDeepCopiesOfItsMaps) {
    ArrayFields fields;
    fields.logical = logicalMap({0});
    fields.data = physicalMap({1});
    fields.spare = physicalMap({2});
    Common::shared_ptr<Schema::Array> array = makeArray(fields);

    // The caller's maps change; the array's do not.
    fields.logical.set(3);
    fields.data.set(4);
    EXPECT_EQ(bytesOf(logicalMap({0})), bytesOf(array->getLogicalDriveMap()));
    EXPECT_EQ(bytesOf(physicalMap({1})), bytesOf(array->getDataDriveMap()));
    EXPECT_NE(fields.data.bytes(), array->getDataDriveMap().bytes());

    // The setter has to copy as well as the constructor. Drive 200 sits in byte 25, so this
    // 32-byte map also checks that the new length is taken over.
    PhysicalDriveMap replacement = physicalMap({8, 200}, 32);
    array->setSpareDriveMap(replacement);
    replacement.set(9);
    EXPECT_EQ(bytesOf(physicalMap({8, 200}, 32)), bytesOf(array->getSpareDriveMap()));

    // The rows run in order on one array, and each expected value includes the changes made before
    // it. Bit n is bit n % 8 of byte n / 8, lowest first, so bit 31 is 0x80 in byte 3. The map is
    // 4 bytes long and does not grow: numbers from 32 up change nothing.
    struct Row {
        const char *name;
        bool set;
        uint16_t bit;
        Bytes expected;
    } rows[] = {
        {"set 9: bit 1 of byte 1", true, 9, {0x01, 0x02, 0, 0}},
        {"set 32: past the map", true, 32, {0x01, 0x02, 0, 0}},
        {"set 65535: far past the map", true, 65535, {0x01, 0x02, 0, 0}},
        {"set 31", true, 31, {0x01, 0x02, 0, 0x80}},
        {"clear 0", false, 0, {0x00, 0x02, 0, 0x80}},
        {"clear 40: past the map", false, 40, {0x00, 0x02, 0, 0x80}},
        {"clear 9", false, 9, {0x00, 0x00, 0, 0x80}},
    };
    for (const Row &row : rows) {
        if (row.set)
            array->setLogicalDriveBit(row.bit);
        else
            array->clearLogicalDriveBit(row.bit);
        EXPECT_EQ(row.expected, bytesOf(array->getLogicalDriveMap())) << row.name;
    }
}

// Codes 0 to 9 each have an entry. Codes outside that range, here 10 and 255, fall back to the
// same value as code 0, the most restrictive one.
TEST(SchemaArrayTest, DriveTypeMixingCodes) {
    struct Row {
        unsigned char code;
        const char *value;
    } rows[] = {
        {0, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED},
        {1, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NO_RESTRICTION},
        {2, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_HDD_ONLY},
        {3, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_HDD_ONLY},
        {4, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SSD_ONLY},
        {5, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_SSD_ONLY},
        {6, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_SSD_ONLY},
        {7, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_ONLY},
        {8, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_ONLY},
        {9, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY},
        {10, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED},
        {255, ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED},
    };
    for (const Row &row : rows)
        EXPECT_EQ(std::string(row.value), Schema::Array::toDriveTypeMixingValue(row.code))
            << "code " << unsigned(row.code);
    // Pins the literal text of one constant, since the table above compares constants with
    // constants and would not notice a changed string.
    EXPECT_EQ("ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY",
              std::string(ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY));
}

// --- clone and dispatch ------------------------------------------------------------------

TEST(SchemaArrayTest, CloneCopiesEveryFieldAndNoTreeLinks) {
    Rooted<BmicOwner> tree = controllerTree("5");
    const ArrayFields fields = {3,
                                logicalMap({2}),
                                physicalMap({1, 2}),
                                physicalMap({3}),
                                physicalMap({4}),
                                physicalMap({5}),
                                physicalMap({6}),
                                entries({{"a", 2}}),
                                1,
                                true};
    Common::shared_ptr<Schema::Array> array = makeArray(fields);
    tree->AddDevice(array);
    // Gives the original a child, so that the empty child list of the clone proves something.
    array->AddDevice(Common::shared_ptr<Standin::Drive>(new Standin::Drive("ld")));
    array->setIgnoreDriveMaps(true);

    Core::DevicePtr copy = array->Clone();
    // This pointer only borrows the object; copy owns it and has to outlive every use of clone.
    // The assertion stops the test before a failed cast is dereferenced.
    Schema::Array *clone = dynamic_cast<Schema::Array *>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(attributesOf(*array), attributesOf(*clone));
    EXPECT_FALSE(clone->HasParent());
    EXPECT_EQ(0u, childrenOf(*clone).size());
    expectFields(fields, *clone, "clone");
    EXPECT_EQ(1u, clone->getIgnoreDriveMaps());
    EXPECT_TRUE(clone->IsSameDevice(array.get()));
    EXPECT_TRUE(array->IsSameDevice(clone));

    // The copy's maps are its own.
    clone->setLogicalDriveBit(7);
    EXPECT_FALSE(array->getLogicalDriveMap().isSet(7));
    EXPECT_NE(array->getDataDriveMap().bytes(), clone->getDataDriveMap().bytes());

    // At the same place in a tree it has the same id.
    Rooted<BmicOwner> twin = controllerTree("5");
    // The clone's logical drive map differs from the original's by now, but the id depends only on
    // the controller and the array number, so the ids still agree.
    twin->AddDevice(copy);
    EXPECT_EQ(array->UniqueId(), clone->UniqueId());
}

// Visits arrays and logical drives.
typedef Probe<Schema::Array, Schema::LogicalDrive> ArrayProbe;

// An operation reaches the array only if it can visit arrays. A null operation and one that
// handles drives alone both yield the not-reachable result, and the latter is not called at all.
TEST(SchemaArrayTest, PerformHandsTheOperationToTheArraysVisit) {
    Common::shared_ptr<Schema::Array> array = makeArray(6, logicalMap({}), physicalMap({}));
    EXPECT_EQ(notReachable(), attributesOf(array->Perform(nullptr)));
    Standin::DriveOnlyOperation driveOnly;
    EXPECT_EQ(notReachable(), attributesOf(array->Perform(&driveOnly)));
    EXPECT_EQ(0, driveOnly.visits);

    ArrayProbe operation;
    // The probe returns this reply from its visit. A status other than success and an extra
    // attribute show that Perform passes the result through unchanged.
    operation.reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_NOT_SUPPORTED);
    setText(operation.reply, "ATTR_NAME_VISITED", "6");
    EXPECT_EQ((std::map<std::string, std::string>{
                  {Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_NOT_SUPPORTED},
                  {"ATTR_NAME_VISITED", "6"}}),
              attributesOf(array->Perform(&operation)));
    EXPECT_EQ(1u, operation.visits("Array"));
    EXPECT_EQ(0u, operation.visits("LogicalDrive"));
    // Compares addresses, to make sure that the operation was handed this very array and not a
    // copy.
    EXPECT_EQ((std::vector<const void *>{array.get()}), operation.objects);
    // The operation's own visit of a device goes the same way.
    EXPECT_EQ("6", operation.visit(static_cast<Core::Device &>(*array))
                       .getAttributeAsString("ATTR_NAME_VISITED"));
    EXPECT_EQ((std::vector<const void *>{array.get(), array.get()}), operation.objects);
}

// The registry belongs to the class, so operations added through one array are seen through
// another, in the order they were added.
TEST(SchemaArrayTest, OperationListIsSharedByTheClassInRegistrationOrder) {
    Common::shared_ptr<Schema::Array> a = makeArray(0, logicalMap({}), physicalMap({}));
    Common::shared_ptr<Schema::Array> b = makeArray(1, logicalMap({}), physicalMap({}));
    Core::OperationRegistry &registryA = *a;
    Core::OperationRegistry &registryB = *b;
    // Relies on no earlier test having left operations behind in the shared list.
    EXPECT_TRUE(registryA.begin() == registryA.end());

    Core::DeviceOperationPtr first(new ArrayProbe);
    Core::DeviceOperationPtr second(new Standin::DriveOnlyOperation);
    registryA.add(first);
    registryA.add(second);
    EXPECT_EQ((std::vector<Core::DeviceOperation *>{first.get(), second.get()}),
              operationsOf(registryB));
    // The list outlives both arrays, so it has to be emptied here or the two operations would
    // remain registered for later tests.
    Schema::Array::sm_operations.clear();
}

// --- default cache ratio -----------------------------------------------------------------

// A cache configuration status reply: a pattern with the members the restore
// reads, reporting its own length of 512 bytes.
Bytes cacheConfigStatus(uint16_t totalMemory, uint8_t shift, uint8_t defaultRead,
                        uint8_t defaultWrite) {
    // The filler bytes let the test notice when the restore alters a byte it should only carry
    // over. Multi-byte members are stored little-endian whatever the host order.
    Bytes reply = BmicTest::withLe32(BmicTest::pattern(512, 0x31), 16, 512);
    BmicTest::putLe(reply, 38, totalMemory, 2);
    reply[217] = shift;
    reply[226] = defaultRead;
    reply[227] = defaultWrite;
    return reply;
}

class RestoreCacheRatioTest : public BmicTest::ControllerTest {};

// The write share is the default write percentage, capped by the percentage of the cache that is
// backed. With a total of 1000 and 500 non-backed, half is backed, so a default of 75 drops to 50
// and 4096 splits into 2048 and 2048. The write size is rounded down and the read size takes the
// remainder: 60 % of 4096 is 2457.6, giving 2457 for write and 1639 for read. With the shift
// factor 33, taken as 1, 100 becomes 200; 90 % is 180, which shifts back to 90.
TEST_F(RestoreCacheRatioTest, WritesTheDefaultSplitCappedByTheBackedShare) {
    const char *const TOTAL = "ATTR_NAME_CACHE_SIZE_TOTAL";
    const char *const NON_BACKED = "ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC";
    const char *const NO_BATTERY = "ATTR_NAME_NO_BATTERY_WRITE_CACHE";
    struct Row {
        const char *name;
        const char *total; // null: not published
        const char *nonBacked;
        bool noBatteryWriteCache;
        uint16_t totalMemory;
        uint8_t shift;
        uint8_t defaultRead;
        uint8_t defaultWrite;
        bool bigEndianHost;
        uint16_t readSize;
        uint16_t writeSize;
    } rows[] = {
        // Defaults 0 and 0 become 10/90; fully backed: 90 % of 4096 is 3686.4.
        {"defaults 0/0, fully backed", "1000", "0", false, 4096, 0, 0, 0, false, 410, 3686},
        {"backed 50, default write 75: 50/50", "1000", "500", false, 4096, 0, 25, 75, false, 2048,
         2048},
        {"defaults 0/0, backed 50: 50/50", "1000", "500", false, 4096, 0, 0, 0, false, 2048, 2048},
        // 99.3 % backed counts as 95: the default 60 stays.
        {"default write below the backed share", "1000", "7", false, 4096, 0, 40, 60, false, 1639,
         2457},
        {"no-battery write cache counts as fully backed", "1000", "1000", true, 4096, 0, 0, 0,
         false, 410, 3686},
        {"no cache size reported: nothing is backed", nullptr, nullptr, false, 4096, 0, 0, 0, false,
         4096, 0},
        {"total cache size 0: nothing is backed", "0", "0", false, 4096, 0, 25, 75, false, 4096, 0},
        {"non-backed size above the total: nothing is backed", "100", "200", false, 4096, 0, 25, 75,
         false, 4096, 0},
        {"read share 0 leaves no read cache", "1000", "0", false, 4096, 0, 0, 100, false, 0, 4096},
        // 2 << 12 = 8192; 90 % is 7372, which is 1 in units of 4096.
        {"shift factor", "1000", "0", false, 2, 12, 0, 0, false, 1, 1},
        {"shift factor taken modulo 32", "1000", "0", false, 100, 33, 0, 0, false, 10, 90},
        // 90 % of 4660 is 4194.
        {"big-endian host", "1000", "0", false, 4660, 0, 0, 0, true, 466, 4194},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // All rows talk to the same simulated controller, and each must see its own sense and
        // write arrive there.
        resetCommandCache();
        // Set on every row, so that an override made for one row does not carry over to the next.
        setConverterHostOrder(row.bigEndianHost ? CONVERTER_HOST_BIG_ENDIAN
                                                : CONVERTER_HOST_DETECTED);
        const Bytes reply =
            cacheConfigStatus(row.totalMemory, row.shift, row.defaultRead, row.defaultWrite);
        ctrl->setBmicReply(0xC1, reply);
        ctrl->acceptBmicWrite(0xC0);
        // The command log keeps growing from row to row, so the checks count from this position.
        const size_t before = ctrl->bmicCommands().size();

        Rooted<BmicOwner> tree = controllerTree("1");
        if (row.total != nullptr)
            setText(*tree, TOTAL, row.total);
        if (row.nonBacked != nullptr)
            setText(*tree, NON_BACKED, row.nonBacked);
        if (row.noBatteryWriteCache)
            setText(*tree, NO_BATTERY, "ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED");
        Common::shared_ptr<Schema::Array> array = makeArray(0, logicalMap({0}), physicalMap({0}));
        // The restore finds its controller, and the cache attributes set on it above, through the
        // array's place in the tree.
        tree->AddDevice(array);

        Core::OperationReturn result;
        Schema::Array::restoreDefaultCacheRatio(*array, result);
        EXPECT_TRUE(result.isSuccess());

        const std::vector<Sim::SimBmicCommand> &all = ctrl->bmicCommands();
        // Exactly one sense and one write are allowed. This has to be an assertion, because the
        // next lines index both commands.
        ASSERT_EQ(before + 2, all.size());
        // The sense must come first, since the write sends back the buffer that it returned.
        EXPECT_EQ(BmicTest::expectedCdb(false, 0xC1, 0, 0, 512), all[before].cdb);
        EXPECT_EQ(BmicTest::expectedCdb(true, 0xC0, 0, 0, 512), all[before + 1].cdb);
        // The data written is the sense reply with only the 16-bit read size at offset 4 and the
        // write size at offset 6 replaced. Both stay little-endian on a big-endian host.
        EXPECT_EQ(BmicTest::withLe16(BmicTest::withLe16(reply, 4, row.readSize), 6, row.writeSize),
                  all[before + 1].dataOut);
    }
}

// The result is both input and output: a failure already in it prevents any command, and a failure
// on the way stays in it for the caller. The sent column shows how far each case gets, with 1 for
// the sense alone and 2 for the sense and the refused write.
TEST_F(RestoreCacheRatioTest, AFailedCommandLeavesItsStatusAndStopsTheRestore) {
    // These answers stand for all rows. A queued answer takes precedence for a single command, so
    // the sense that fails in the first row succeeds again in the second.
    ctrl->setBmicReply(0xC1, cacheConfigStatus(4096, 0, 0, 0));
    ctrl->acceptBmicWrite(0xC0);

    struct Row {
        const char *name;
        bool senseFails;
        bool acceptWrite; // false: the controller refuses the write (illegal request)
        bool failedOnEntry;
        bool attached;
        size_t sent;
        const char *detail; // a status detail the result must carry, or null
    } rows[] = {
        {"the sense fails: nothing is written", true, true, false, true, 1,
         Result::ATTR_NAME_LOW_LEVEL_STATUS},
        {"the write is refused", false, false, false, true, 2, Result::ATTR_NAME_SCSI_STATUS},
        {"a failure on entry: nothing is sent", false, true, true, true, 0, nullptr},
        {"no controller above: nothing reaches one", false, true, false, false, 0, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        resetCommandCache();
        Sim::SimArrayController &controllerNode = *ctrl;
        // The command itself fails here, which shows up as a low-level status. The refused write
        // below completes with a SCSI status instead, so the two rows expect different details.
        if (row.senseFails)
            controllerNode.queueBmicAnswer(0xC1, Sim::SimBmicAnswer::failure(EIO));
        if (!row.acceptWrite)
            controllerNode.queueBmicAnswer(0xC0, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        const size_t before = controllerNode.bmicCommands().size();

        Rooted<BmicOwner> tree = controllerTree("2");
        Common::shared_ptr<Schema::Array> array = makeArray(0, logicalMap({0}), physicalMap({0}));
        // Without this step the tree and its controller exist, but the array has no path to them.
        if (row.attached)
            tree->AddDevice(array);

        Core::OperationReturn result;
        if (row.failedOnEntry)
            result = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
        Schema::Array::restoreDefaultCacheRatio(*array, result);

        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(row.sent, controllerNode.bmicCommands().size() - before);
        if (row.failedOnEntry) {
            // The status present on entry must come back unchanged.
            EXPECT_EQ(Result::ATTR_VALUE_STATUS_FAILURE,
                      result.getAttributeAsString(Result::ATTR_NAME_STATUS));
        }
        if (row.detail != nullptr) {
            EXPECT_TRUE(result.hasAttribute(row.detail));
        }
        // Guards against other opcodes being sent, for example as a retry or a cleanup after the
        // failure. With no commands received the loop has nothing to check.
        for (const Sim::SimBmicCommand &command : receivedSince(before))
            EXPECT_TRUE(command.opcode == 0xC1 || command.opcode == 0xC0);
    }
}

} // namespace
