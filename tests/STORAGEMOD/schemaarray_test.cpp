#include "schemaarray.h"

#include "byteorder.h"
#include "commandcache.h"
#include "commandsleep.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

#include "KORALMOD/standins.h"
#include "STORAGEMOD/arraycontrollerstandin.h"
#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_arraycontroller.h"
#include "sim/simkernel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using ArrayTest::StandinArrayController;
using Sim::Bytes;

namespace ArrayIds = Interface::StorageMod::Array;
namespace DeviceIds = Interface::KORALMod::Device;
namespace Result = Interface::KORALMod::OperationReturn;

namespace {

const char *const CISS_NODE = "/dev/tciss/c0d0";
const char *const CONTROLLER_LUN = "CISS:0000000000000000";

std::string controllerAddress() {
    CommandTest::Address address;
    address.node = CISS_NODE;
    address.protocol = 0;
    address.protocolAddress = CONTROLLER_LUN;
    address.parentAddress = CONTROLLER_LUN;
    return address.text();
}

PhysicalDriveMap physicalMap(std::initializer_list<unsigned> drives,
                             unsigned long long length = 16) {
    PhysicalDriveMap map(length);
    for (unsigned n : drives)
        map.set(n);
    return map;
}

LogicalDriveMap logicalMap(std::initializer_list<unsigned> drives, unsigned long long length = 4) {
    LogicalDriveMap map(length);
    for (unsigned n : drives)
        map.set(n);
    return map;
}

Bytes bytesOf(const DriveMap &map) { return Bytes(map.bytes(), map.bytes() + map.length()); }

std::map<std::string, std::string> attributesOf(const Core::AttributeSource &source) {
    std::map<std::string, std::string> out;
    for (Core::AttributeSource::const_iterator it = source.attributesBegin();
         it != source.attributesEnd(); ++it)
        out[it->first] = it->second.text();
    return out;
}

struct ArrayFields {
    uint16_t number = 0;
    LogicalDriveMap logical = logicalMap({});
    PhysicalDriveMap data = physicalMap({});
    PhysicalDriveMap transient = physicalMap({});
    PhysicalDriveMap spare = physicalMap({});
    PhysicalDriveMap activeSpare = physicalMap({});
    PhysicalDriveMap failed = physicalMap({});
    Common::list<Schema::LogicalDriveEntry> entries;
    uint32_t spareMode = 0;
    bool ioBypass = false;
};

Common::shared_ptr<Schema::Array> makeArray(const ArrayFields &fields) {
    return Common::shared_ptr<Schema::Array>(new Schema::Array(
        fields.number, fields.logical, fields.data, fields.transient, fields.spare,
        fields.activeSpare, fields.failed, fields.entries, fields.spareMode, fields.ioBypass));
}

Common::shared_ptr<Schema::Array> makeArray(uint16_t number, const LogicalDriveMap &logical,
                                            const PhysicalDriveMap &data) {
    ArrayFields fields;
    fields.number = number;
    fields.logical = logical;
    fields.data = data;
    return makeArray(fields);
}

Common::list<Schema::LogicalDriveEntry>
entries(std::initializer_list<Schema::LogicalDriveEntry> all) {
    Common::list<Schema::LogicalDriveEntry> out;
    for (const Schema::LogicalDriveEntry &entry : all)
        out.push_back(entry);
    return out;
}

std::vector<std::string> entryTexts(const Common::list<Schema::LogicalDriveEntry> &list) {
    std::vector<std::string> out;
    for (Common::list<Schema::LogicalDriveEntry>::const_iterator it = list.begin();
         it != list.end(); ++it)
        out.push_back(it->deviceAddress + "#" + std::to_string(it->number));
    return out;
}

size_t childCount(Core::Device &device) {
    size_t count = 0;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        ++count;
    return count;
}

// A root with one array controller below it.
struct ControllerTree {
    Standin::Root *rootObject;
    Core::DevicePtr root;
    Common::shared_ptr<StandinArrayController> controller;

    explicit ControllerTree(const std::string &key, const std::string &address = "")
        : rootObject(new Standin::Root), root(rootObject->GetSharedThis()),
          controller(new StandinArrayController(key, address)) {
        root->AddDevice(controller);
    }
};

// --- construction and identity ----------------------------------------------------------

TEST(SchemaArrayTest, ConstructorStoresItsFieldsAndPublishesTypeNumberAndSpareRebuildMode) {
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
        ArrayFields fields;
        fields.number = row.number;
        fields.logical = logicalMap({1, 9}, 5);
        fields.data = physicalMap({0, 3}, 17);
        fields.transient = physicalMap({4});
        fields.spare = physicalMap({5});
        fields.activeSpare = physicalMap({6});
        fields.failed = physicalMap({7});
        fields.entries = entries({{"addr-1", 1}, {"addr-9", 9}});
        fields.spareMode = row.spareMode;
        fields.ioBypass = true;
        Common::shared_ptr<Schema::Array> array = makeArray(fields);

        std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, ArrayIds::ATTR_VALUE_TYPE_ARRAY},
            {ArrayIds::ATTR_NAME_ARRAY_NUMBER, row.numberText}};
        if (row.modeValue != nullptr)
            expected[ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE] = row.modeValue;
        EXPECT_EQ(expected, attributesOf(*array)) << row.name;

        EXPECT_EQ(row.number, array->getArrayNumber()) << row.name;
        EXPECT_EQ(bytesOf(fields.logical), bytesOf(array->getLogicalDriveMap())) << row.name;
        EXPECT_EQ(bytesOf(fields.data), bytesOf(array->getDataDriveMap())) << row.name;
        EXPECT_EQ(bytesOf(fields.transient), bytesOf(array->getTransientDataDriveMap()))
            << row.name;
        EXPECT_EQ(bytesOf(fields.spare), bytesOf(array->getSpareDriveMap())) << row.name;
        EXPECT_EQ(bytesOf(fields.activeSpare), bytesOf(array->getActiveSpareDriveMap()))
            << row.name;
        EXPECT_EQ(bytesOf(fields.failed), bytesOf(array->getFailedDriveMap())) << row.name;
        EXPECT_EQ((std::vector<std::string>{"addr-1#1", "addr-9#9"}),
                  entryTexts(array->getLogicalDriveEntries()))
            << row.name;
        EXPECT_EQ(row.spareMode, array->getSpareRebuildModeCode()) << row.name;
        EXPECT_TRUE(array->isIOBypassEnabled()) << row.name;
        EXPECT_EQ(0u, array->getIgnoreDriveMaps()) << row.name;
    }
}

TEST(SchemaArrayTest, UniqueIdIsTheOwningControllersIdThenTheArrayNumber) {
    ControllerTree tree("3141592653");

    Common::shared_ptr<Schema::Array> first = makeArray(0, logicalMap({0}), physicalMap({1}));
    Common::shared_ptr<Schema::Array> twelfth = makeArray(12, logicalMap({1}), physicalMap({2}));
    tree.controller->AddDevice(first);
    tree.controller->AddDevice(twelfth);

    // Below a device that is not a controller, the controller above it counts.
    Common::shared_ptr<Standin::Drive> between(new Standin::Drive("x"));
    tree.controller->AddDevice(between);
    Common::shared_ptr<Schema::Array> nested = makeArray(4, logicalMap({2}), physicalMap({3}));
    between->AddDevice(nested);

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
        if (row.array->HasParent()) {
            EXPECT_EQ(row.id, row.array->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID))
                << row.name;
        }
    }

    // The id is composed anew on every call: moved below another controller,
    // the array takes that controller's id.
    ControllerTree other("2718");
    tree.controller->RemoveDevice(first);
    other.controller->AddDevice(first);
    EXPECT_EQ("AC:2718,A:0", first->UniqueId());
}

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
        EXPECT_EQ(row.same, row.fresh->IsSameDevice(row.kept.get())) << row.name;
        EXPECT_EQ(row.same, row.kept->IsSameDevice(row.fresh.get())) << row.name;
    }

    Common::shared_ptr<Schema::Array> array = makeArray(0, logicalMap({}), physicalMap({}));
    Standin::Drive other("d");
    EXPECT_FALSE(array->IsSameDevice(&other));
    EXPECT_FALSE(array->IsSameDevice(nullptr));
}

TEST(SchemaArrayTest, AddingARediscoveredArrayKeepsTheObjectAndTakesTheFreshState) {
    ControllerTree tree("77");

    ArrayFields keptFields;
    keptFields.number = 1;
    keptFields.logical = logicalMap({1});
    keptFields.data = physicalMap({2, 3});
    keptFields.spare = physicalMap({9});
    keptFields.entries = entries({{"old", 1}});
    keptFields.spareMode = 0;
    Common::shared_ptr<Schema::Array> other = makeArray(0, logicalMap({0}), physicalMap({0}));
    Common::shared_ptr<Schema::Array> kept = makeArray(keptFields);
    tree.controller->AddDevice(other);
    tree.controller->AddDevice(kept);
    Common::shared_ptr<Standin::Drive> logicalDrive(new Standin::Drive("ld1"));
    kept->AddDevice(logicalDrive);
    kept->setIgnoreDriveMaps(true);
    kept->addAttribute(
        Core::AttributePair("ATTR_NAME_READ_EARLIER", Core::AttributeValue("kept value")));
    ASSERT_EQ("AC:77,A:1", kept->UniqueId());

    // The controller renumbered its arrays and replaced a drive.
    ArrayFields freshFields;
    freshFields.number = 0;
    freshFields.logical = logicalMap({1});
    freshFields.data = physicalMap({3, 4}, 17);
    freshFields.transient = physicalMap({5});
    freshFields.spare = physicalMap({6});
    freshFields.activeSpare = physicalMap({7});
    freshFields.failed = physicalMap({2});
    freshFields.entries = entries({{"new-a", 1}, {"new-b", 2}});
    freshFields.spareMode = 1;
    freshFields.ioBypass = true;
    Common::shared_ptr<Schema::Array> fresh = makeArray(freshFields);
    // The first kept array shares nothing with it, the second is its twin.
    EXPECT_FALSE(tree.controller->AddDevice(fresh));

    EXPECT_EQ(2u, childCount(*tree.controller));
    EXPECT_FALSE(fresh->HasParent());
    EXPECT_EQ(0u, kept->getArrayNumber());
    EXPECT_EQ(bytesOf(freshFields.logical), bytesOf(kept->getLogicalDriveMap()));
    EXPECT_EQ(bytesOf(freshFields.data), bytesOf(kept->getDataDriveMap()));
    EXPECT_EQ(bytesOf(freshFields.transient), bytesOf(kept->getTransientDataDriveMap()));
    EXPECT_EQ(bytesOf(freshFields.spare), bytesOf(kept->getSpareDriveMap()));
    EXPECT_EQ(bytesOf(freshFields.activeSpare), bytesOf(kept->getActiveSpareDriveMap()));
    EXPECT_EQ(bytesOf(freshFields.failed), bytesOf(kept->getFailedDriveMap()));
    EXPECT_NE(fresh->getDataDriveMap().bytes(), kept->getDataDriveMap().bytes());
    EXPECT_EQ((std::vector<std::string>{"new-a#1", "new-b#2"}),
              entryTexts(kept->getLogicalDriveEntries()));
    EXPECT_EQ(1u, kept->getSpareRebuildModeCode());
    EXPECT_TRUE(kept->isIOBypassEnabled());
    EXPECT_EQ(0u, kept->getIgnoreDriveMaps());
    EXPECT_EQ(1u, childCount(*kept));

    EXPECT_EQ("AC:77,A:0", kept->UniqueId());
    EXPECT_EQ("AC:77,A:0", kept->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ("0", kept->getAttributeAsString(ArrayIds::ATTR_NAME_ARRAY_NUMBER));
    EXPECT_EQ(ArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING,
              kept->getAttributeAsString(ArrayIds::ATTR_NAME_SPARE_REBUILD_MODE));
    EXPECT_EQ("kept value", kept->getAttributeAsString("ATTR_NAME_READ_EARLIER"));

    // A device of another class brings nothing.
    kept->setIgnoreDriveMaps(true);
    kept->UpdateFrom(logicalDrive);
    EXPECT_EQ(0u, kept->getArrayNumber());
    EXPECT_EQ(1u, kept->getIgnoreDriveMaps());
    EXPECT_EQ(bytesOf(freshFields.data), bytesOf(kept->getDataDriveMap()));

    // An array sharing no drive with either is a new child.
    Common::shared_ptr<Schema::Array> third = makeArray(2, logicalMap({5}), physicalMap({10}));
    EXPECT_TRUE(tree.controller->AddDevice(third));
    EXPECT_EQ(3u, childCount(*tree.controller));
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

    PhysicalDriveMap replacement = physicalMap({8, 200}, 32);
    array->setSpareDriveMap(replacement);
    replacement.set(9);
    EXPECT_EQ(bytesOf(physicalMap({8, 200}, 32)), bytesOf(array->getSpareDriveMap()));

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
    EXPECT_EQ("ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY",
              std::string(ArrayIds::ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY));
}

// --- clone and dispatch ------------------------------------------------------------------

TEST(SchemaArrayTest, CloneCopiesEveryFieldAndNoTreeLinks) {
    ControllerTree tree("5");
    ArrayFields fields;
    fields.number = 3;
    fields.logical = logicalMap({2});
    fields.data = physicalMap({1, 2});
    fields.transient = physicalMap({3});
    fields.spare = physicalMap({4});
    fields.activeSpare = physicalMap({5});
    fields.failed = physicalMap({6});
    fields.entries = entries({{"a", 2}});
    fields.spareMode = 1;
    fields.ioBypass = true;
    Common::shared_ptr<Schema::Array> array = makeArray(fields);
    tree.controller->AddDevice(array);
    array->AddDevice(Common::shared_ptr<Standin::Drive>(new Standin::Drive("ld")));
    array->setIgnoreDriveMaps(true);

    Core::DevicePtr copy = array->Clone();
    Schema::Array *clone = dynamic_cast<Schema::Array *>(copy.get());
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(attributesOf(*array), attributesOf(*clone));
    EXPECT_FALSE(clone->HasParent());
    EXPECT_EQ(0u, childCount(*clone));
    EXPECT_EQ(3u, clone->getArrayNumber());
    EXPECT_EQ(bytesOf(fields.logical), bytesOf(clone->getLogicalDriveMap()));
    EXPECT_EQ(bytesOf(fields.data), bytesOf(clone->getDataDriveMap()));
    EXPECT_EQ(bytesOf(fields.transient), bytesOf(clone->getTransientDataDriveMap()));
    EXPECT_EQ(bytesOf(fields.spare), bytesOf(clone->getSpareDriveMap()));
    EXPECT_EQ(bytesOf(fields.activeSpare), bytesOf(clone->getActiveSpareDriveMap()));
    EXPECT_EQ(bytesOf(fields.failed), bytesOf(clone->getFailedDriveMap()));
    EXPECT_EQ((std::vector<std::string>{"a#2"}), entryTexts(clone->getLogicalDriveEntries()));
    EXPECT_EQ(1u, clone->getSpareRebuildModeCode());
    EXPECT_TRUE(clone->isIOBypassEnabled());
    EXPECT_EQ(1u, clone->getIgnoreDriveMaps());
    EXPECT_TRUE(clone->IsSameDevice(array.get()));
    EXPECT_TRUE(array->IsSameDevice(clone));

    // The copy's maps are its own.
    clone->setLogicalDriveBit(7);
    EXPECT_FALSE(array->getLogicalDriveMap().isSet(7));
    EXPECT_NE(array->getDataDriveMap().bytes(), clone->getDataDriveMap().bytes());

    // At the same place in a tree it has the same id.
    ControllerTree twin("5");
    twin.controller->AddDevice(copy);
    EXPECT_EQ(array->UniqueId(), clone->UniqueId());
}

// Visits arrays and logical drives, answering with a fixed result.
class ArrayVisitingOperation : public Core::DeviceOperation,
                               public Schema::VisitorArray,
                               public Schema::VisitorLogicalDrive {
public:
    using Core::DeviceOperation::visit;

    ArrayVisitingOperation() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_TEST_ARRAY"; }
    int type() override { return TYPE_READ; }
    Core::OperationReturn visit(Schema::Array &array) override {
        ++arrayVisits;
        Core::OperationReturn result(Result::ATTR_VALUE_STATUS_NOT_SUPPORTED);
        result.addAttribute(Core::AttributePair(
            "ATTR_NAME_VISITED", Core::AttributeValue(std::to_string(array.getArrayNumber()))));
        return result;
    }
    Core::OperationReturn visit(Schema::LogicalDrive &) override {
        ++logicalDriveVisits;
        return Core::OperationReturn();
    }
    int arrayVisits = 0;
    int logicalDriveVisits = 0;
};

TEST(SchemaArrayTest, PerformHandsTheOperationToTheArraysVisit) {
    Common::shared_ptr<Schema::Array> array = makeArray(6, logicalMap({}), physicalMap({}));
    const std::map<std::string, std::string> notReachable = {
        {Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE}};

    EXPECT_EQ(notReachable, attributesOf(array->Perform(nullptr)));
    Standin::DriveOnlyOperation driveOnly;
    EXPECT_EQ(notReachable, attributesOf(array->Perform(&driveOnly)));
    EXPECT_EQ(0, driveOnly.visits);

    ArrayVisitingOperation operation;
    EXPECT_EQ((std::map<std::string, std::string>{
                  {Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_NOT_SUPPORTED},
                  {"ATTR_NAME_VISITED", "6"}}),
              attributesOf(array->Perform(&operation)));
    EXPECT_EQ(1, operation.arrayVisits);
    EXPECT_EQ(0, operation.logicalDriveVisits);
    // The operation's own visit of a device goes the same way.
    EXPECT_EQ("6", operation.visit(static_cast<Core::Device &>(*array))
                       .getAttributeAsString("ATTR_NAME_VISITED"));
}

TEST(SchemaArrayTest, OperationListIsSharedByTheClassInRegistrationOrder) {
    Common::shared_ptr<Schema::Array> a = makeArray(0, logicalMap({}), physicalMap({}));
    Common::shared_ptr<Schema::Array> b = makeArray(1, logicalMap({}), physicalMap({}));
    Core::OperationRegistry &registryA = *a;
    Core::OperationRegistry &registryB = *b;
    EXPECT_TRUE(registryA.begin() == registryA.end());

    Core::DeviceOperationPtr first(new ArrayVisitingOperation);
    Core::DeviceOperationPtr second(new Standin::DriveOnlyOperation);
    registryA.add(first);
    registryA.add(second);
    std::vector<Core::DeviceOperation *> seen;
    for (Core::OperationList::iterator it = registryB.begin(); it != registryB.end(); ++it)
        seen.push_back(it->get());
    EXPECT_EQ((std::vector<Core::DeviceOperation *>{first.get(), second.get()}), seen);
    Schema::Array::sm_operations.clear();
}

// --- default cache ratio -----------------------------------------------------------------

Bytes le16(uint16_t value) { return Bytes{uint8_t(value), uint8_t(value >> 8)}; }

// A cache configuration status reply: a pattern with the members the restore
// reads, reporting its own length of 512 bytes.
Bytes cacheConfigStatus(uint16_t totalMemory, uint8_t shift, uint8_t defaultRead,
                        uint8_t defaultWrite) {
    Bytes reply = CommandTest::pattern(512, 0x31);
    reply[16] = 0x00; // dwTotalStructureLength = 512
    reply[17] = 0x02;
    reply[18] = 0x00;
    reply[19] = 0x00;
    reply[38] = uint8_t(totalMemory);
    reply[39] = uint8_t(totalMemory >> 8);
    reply[217] = shift;
    reply[226] = defaultRead;
    reply[227] = defaultWrite;
    return reply;
}

Bytes bmicCdb(bool write, uint8_t opcode, uint16_t transferLength) {
    return Bytes{uint8_t(write ? 0x27 : 0x26), 0, 0, 0, 0, 0, opcode, uint8_t(transferLength >> 8),
                 uint8_t(transferLength),      0};
}

void noSleep(int) {}

class RestoreCacheRatioTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCommandCache();
        m_previousSleep = Interface::CommandMod::setSleepMilliseconds(&noSleep);
        ASSERT_TRUE(fs.deviceNode(CISS_NODE));
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(CISS_NODE);
    }
    void TearDown() override {
        Interface::CommandMod::setSleepMilliseconds(m_previousSleep);
        setConverterHostOrder(CONVERTER_HOST_DETECTED);
        resetCommandCache();
    }

    Sim::FakeFs fs;
    Sim::SimKernel kernel;
    Sim::SimArrayController *ctrl = nullptr;

private:
    Interface::CommandMod::SleepMillisecondsFunction m_previousSleep = nullptr;
};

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
        ConverterHostOrder host;
        uint16_t readSize;
        uint16_t writeSize;
    } rows[] = {
        // Defaults 0 and 0 become 10/90; fully backed: 90 % of 4096 is 3686.4.
        {"defaults 0/0, fully backed", "1000", "0", false, 4096, 0, 0, 0, CONVERTER_HOST_DETECTED,
         410, 3686},
        {"backed 50, default write 75: 50/50", "1000", "500", false, 4096, 0, 25, 75,
         CONVERTER_HOST_DETECTED, 2048, 2048},
        {"defaults 0/0, backed 50: 50/50", "1000", "500", false, 4096, 0, 0, 0,
         CONVERTER_HOST_DETECTED, 2048, 2048},
        // 99.3 % backed counts as 95: the default 60 stays.
        {"default write below the backed share", "1000", "7", false, 4096, 0, 40, 60,
         CONVERTER_HOST_DETECTED, 1639, 2457},
        {"no-battery write cache counts as fully backed", "1000", "1000", true, 4096, 0, 0, 0,
         CONVERTER_HOST_DETECTED, 410, 3686},
        {"no cache size reported: nothing is backed", nullptr, nullptr, false, 4096, 0, 0, 0,
         CONVERTER_HOST_DETECTED, 4096, 0},
        {"total cache size 0: nothing is backed", "0", "0", false, 4096, 0, 25, 75,
         CONVERTER_HOST_DETECTED, 4096, 0},
        {"non-backed size above the total: nothing is backed", "100", "200", false, 4096, 0, 25, 75,
         CONVERTER_HOST_DETECTED, 4096, 0},
        {"read share 0 leaves no read cache", "1000", "0", false, 4096, 0, 0, 100,
         CONVERTER_HOST_DETECTED, 0, 4096},
        // 2 << 12 = 8192; 90 % is 7372, which is 1 in units of 4096.
        {"shift factor", "1000", "0", false, 2, 12, 0, 0, CONVERTER_HOST_DETECTED, 1, 1},
        {"shift factor taken modulo 32", "1000", "0", false, 100, 33, 0, 0, CONVERTER_HOST_DETECTED,
         10, 90},
        // 90 % of 4660 is 4194.
        {"big-endian host", "1000", "0", false, 4660, 0, 0, 0, CONVERTER_HOST_BIG_ENDIAN, 466,
         4194},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        resetCommandCache();
        setConverterHostOrder(row.host);
        const Bytes reply =
            cacheConfigStatus(row.totalMemory, row.shift, row.defaultRead, row.defaultWrite);
        ctrl->setBmicReply(0xC1, reply);
        ctrl->acceptBmicWrite(0xC0);
        const size_t before = ctrl->bmicCommands().size();

        ControllerTree tree("1", controllerAddress());
        if (row.total != nullptr)
            tree.controller->publish(TOTAL, row.total);
        if (row.nonBacked != nullptr)
            tree.controller->publish(NON_BACKED, row.nonBacked);
        if (row.noBatteryWriteCache)
            tree.controller->publish(NO_BATTERY, "ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED");
        Common::shared_ptr<Schema::Array> array = makeArray(0, logicalMap({0}), physicalMap({0}));
        tree.controller->AddDevice(array);

        Core::OperationReturn result;
        Schema::Array::restoreDefaultCacheRatio(*array, result);
        EXPECT_TRUE(result.isSuccess());

        const std::vector<Sim::SimBmicCommand> &all = ctrl->bmicCommands();
        ASSERT_EQ(before + 2, all.size());
        EXPECT_EQ(bmicCdb(false, 0xC1, 512), all[before].cdb);
        EXPECT_EQ(bmicCdb(true, 0xC0, 512), all[before + 1].cdb);
        Bytes expected = reply;
        const Bytes read = le16(row.readSize);
        const Bytes write = le16(row.writeSize);
        std::copy(read.begin(), read.end(), expected.begin() + 4);
        std::copy(write.begin(), write.end(), expected.begin() + 6);
        EXPECT_EQ(expected, all[before + 1].dataOut);
    }
}

TEST_F(RestoreCacheRatioTest, AFailedCommandLeavesItsStatusAndStopsTheRestore) {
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
        if (row.senseFails)
            controllerNode.queueBmicAnswer(0xC1, Sim::SimBmicAnswer::failure(EIO));
        if (!row.acceptWrite)
            controllerNode.queueBmicAnswer(0xC0, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        const size_t before = controllerNode.bmicCommands().size();

        ControllerTree tree("2", controllerAddress());
        Common::shared_ptr<Schema::Array> array = makeArray(0, logicalMap({0}), physicalMap({0}));
        if (row.attached)
            tree.controller->AddDevice(array);

        Core::OperationReturn result;
        if (row.failedOnEntry)
            result = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
        Schema::Array::restoreDefaultCacheRatio(*array, result);

        EXPECT_FALSE(result.isSuccess());
        EXPECT_EQ(row.sent, controllerNode.bmicCommands().size() - before);
        if (row.failedOnEntry) {
            EXPECT_EQ(Result::ATTR_VALUE_STATUS_FAILURE,
                      result.getAttributeAsString(Result::ATTR_NAME_STATUS));
        }
        if (row.detail != nullptr) {
            EXPECT_TRUE(result.hasAttribute(row.detail));
        }
        for (const Sim::SimBmicCommand &command :
             std::vector<Sim::SimBmicCommand>(controllerNode.bmicCommands().begin() + long(before),
                                              controllerNode.bmicCommands().end()))
            EXPECT_TRUE(command.opcode == 0xC1 || command.opcode == 0xC0);
    }
}

} // namespace
