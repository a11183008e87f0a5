#include "readstorageenclosureinfo.h"

#include "discoverstorageenclosure.h"
#include "productidnormalizer.h"
#include "schemaarraycontroller.h"
#include "schemamodroot.h"
#include "schemastorageenclosure.h"
#include "storageidentifiers.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "sim/sim_bmicreplies.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace EnclosureInfoTest {

namespace AC = Interface::StorageMod::ArrayController;
namespace SE = Interface::StorageMod::StorageEnclosure;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
using Operations::ReadStorageEnclosureInfo;
using SchemaTest::attributesOf;
using SchemaTest::setText;
using Sim::Bytes;

const uint8_t BUS_PARAMETERS = 0x65;

Common::shared_ptr<Schema::StorageEnclosure> looseEnclosure() {
    return Common::shared_ptr<Schema::StorageEnclosure>(
        new Schema::StorageEnclosure(2, "ENCL0001", "ENCL000100"));
}

std::string valueOf(const Core::Device &device, const char *name) {
    return device.hasAttribute(name) ? device.getAttributeAsString(name) : "(absent)";
}

// The enclosure's status texts for one reply: fan, power, temperature, overall.
TEST(EnclosureStatusMatrix, FanPowerSupplyAndTemperature) {
    struct Row {
        const char *name;
        uint8_t alarms, temperatures, valid, sepType0;
        const char *fan, *power, *temperature, *status;
    };
    const char *const none = "(absent)";
    const Row rows[] = {
        {"nothing valid", 0x19, 0x03, 0x00, 0, none, none, none, SE::ATTR_VALUE_STATUS_OK},
        {"nothing valid, power not redundant", 0x19, 0x03, 0x00, 3, none,
         SE::ATTR_VALUE_POWER_SUPPLY_STATUS_NOT_REDUNDANT, none, SE::ATTR_VALUE_STATUS_OK},
        {"all well", 0x00, 0x00, 0x0B, 0, SE::ATTR_VALUE_FAN_STATUS_OK,
         SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT, SE::ATTR_VALUE_TEMPERATURE_STATUS_OK,
         SE::ATTR_VALUE_STATUS_OK},
        {"fan failed", 0x01, 0x00, 0x01, 0, SE::ATTR_VALUE_FAN_STATUS_FAILURE, none, none,
         SE::ATTR_VALUE_STATUS_CRITICAL},
        // A failed fan stays critical when a temperature warning comes on top.
        {"fan failed and temperature warning", 0x01, 0x01, 0x03, 0,
         SE::ATTR_VALUE_FAN_STATUS_FAILURE, none,
         SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION, SE::ATTR_VALUE_STATUS_CRITICAL},
        {"both fan bits: degraded first", 0x11, 0x00, 0x01, 0, SE::ATTR_VALUE_FAN_STATUS_DEGRADED,
         none, none, SE::ATTR_VALUE_STATUS_DEGRADED},
        {"redundant power over not redundant", 0x00, 0x00, 0x08, 3, none,
         SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT, none, SE::ATTR_VALUE_STATUS_OK},
        {"power degraded", 0x08, 0x00, 0x08, 3, none,
         SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED, none,
         SE::ATTR_VALUE_STATUS_DEGRADED},
        {"temperature critical", 0x00, 0x02, 0x02, 0, none, none,
         SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION, SE::ATTR_VALUE_STATUS_CRITICAL},
        {"both temperature bits: warning first", 0x00, 0x03, 0x02, 0, none, none,
         SE::ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION, SE::ATTR_VALUE_STATUS_DEGRADED},
        {"power degraded and temperature critical", 0x08, 0x02, 0x0A, 0, none,
         SE::ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED,
         SE::ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION, SE::ATTR_VALUE_STATUS_CRITICAL},
    };
    for (const Row &row : rows) {
        Sim::Bmic::BusParameters box;
        box.alarms = row.alarms;
        box.temperatures = row.temperatures;
        box.validAlarms = row.valid;
        box.sepType0 = row.sepType0;
        const Bytes bytes = box.bytes();
        Common::shared_ptr<Schema::StorageEnclosure> enclosure = looseEnclosure();
        // Values of an earlier run do not survive.
        setText(*enclosure, SE::ATTR_NAME_FAN_STATUS, "stale");
        setText(*enclosure, SE::ATTR_NAME_POWER_SUPPLY_STATUS, "stale");
        setText(*enclosure, SE::ATTR_NAME_TEMPERATURE_STATUS, "stale");
        ReadStorageEnclosureInfo::publishEnclosureStatus(
            *enclosure, Common::BoundedReader(bytes.data(), bytes.size()));
        EXPECT_EQ(row.fan, valueOf(*enclosure, SE::ATTR_NAME_FAN_STATUS)) << row.name;
        EXPECT_EQ(row.power, valueOf(*enclosure, SE::ATTR_NAME_POWER_SUPPLY_STATUS)) << row.name;
        EXPECT_EQ(row.temperature, valueOf(*enclosure, SE::ATTR_NAME_TEMPERATURE_STATUS))
            << row.name;
        EXPECT_EQ(row.status, valueOf(*enclosure, SE::ATTR_NAME_STATUS)) << row.name;
    }
}

TEST(EnclosureBackplaneController, KindsVersionsAndNames) {
    struct Row {
        const char *name;
        uint8_t count;
        std::vector<uint8_t> types;
        std::map<std::string, std::string> expected; // attribute → text, "(absent)"
    };
    const std::string absent = "(absent)";
    const Row rows[] = {
        {"no processor",
         0,
         {5},
         {{SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE},
          {SE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION, absent}}},
        // A count past the table reads sixteen entries, none of them a controller.
        {"count 20, no controller",
         20,
         std::vector<uint8_t>(16, 0),
         {{SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE}}},
        {"type 5 past the count",
         1,
         {0, 5},
         {{SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_FALSE}}},
        {"backplane controller",
         2,
         {0, 5},
         {{SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE},
          {SE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION, "18"},
          {SE::ATTR_NAME_BACKPLANE_PIC_BOOTLOADER_FW_VERSION, "3"},
          {SE::ATTR_NAME_BACKPLANE_PIC_IN_BOOTLOADER,
           SE::ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_FALSE},
          {SE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME, "BP PIC 8"},
          {SE::ATTR_NAME_BACKPLANE_PIC_TYPE, absent},
          {SE::ATTR_NAME_BACKPLANE_PIC_IMAGE_VERSION, absent}}},
        {"UBM controller",
         1,
         {7},
         {{SE::ATTR_NAME_BACKPLANE_PIC_PRESENT, SE::ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE},
          {SE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION, absent},
          {SE::ATTR_NAME_BACKPLANE_PIC_IMAGE_VERSION, "1.05"},
          {SE::ATTR_NAME_BACKPLANE_PIC_PCI_VENDOR_ID, "4096"},
          {SE::ATTR_NAME_BACKPLANE_PIC_MANAGER_DEVICE_CODE, "305419896"},
          {SE::ATTR_NAME_BACKPLANE_PIC_PART_NUMBER, "UBM-PART-0001"},
          {SE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME, "UBM BACKPLANE MANAGER"},
          {SE::ATTR_NAME_BACKPLANE_PIC_TYPE, SE::ATTR_VALUE_BACKPLANE_PIC_TYPE_UBM}}},
        {"both kinds: the UBM product name",
         2,
         {5, 6},
         {{SE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION, "18"},
          {SE::ATTR_NAME_BACKPLANE_PIC_IMAGE_VERSION, "1.05"},
          {SE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME, "UBM BACKPLANE MANAGER"}}},
    };
    for (const Row &row : rows) {
        Sim::Bmic::BusParameters box;
        box.sepCount = row.count;
        box.sepTypes = row.types;
        box.picApplication = 18;
        box.picBootloader = 3;
        box.picInBootloader = 2; // only 1 means in boot loader
        box.picProduct = "BP PIC 8";
        box.ubmMajor = 1;
        box.ubmMinor = 5;
        box.ubmVendor = 0x1000;
        box.ubmManagerCode = 0x12345678;
        box.ubmPartNumber = "UBM-PART-0001";
        box.ubmProduct = "UBM BACKPLANE MANAGER";
        const Bytes bytes = box.bytes();
        Common::shared_ptr<Schema::StorageEnclosure> enclosure = looseEnclosure();
        ReadStorageEnclosureInfo::publishBackplanePicInfo(
            *enclosure, Common::BoundedReader(bytes.data(), bytes.size()));
        for (const auto &expected : row.expected)
            EXPECT_EQ(expected.second, valueOf(*enclosure, expected.first.c_str()))
                << row.name << ": " << expected.first;
    }

    // In boot loader only for exactly 1.
    Sim::Bmic::BusParameters box;
    box.sepCount = 1;
    box.sepTypes = {5};
    box.picInBootloader = 1;
    const Bytes bytes = box.bytes();
    Common::shared_ptr<Schema::StorageEnclosure> enclosure = looseEnclosure();
    ReadStorageEnclosureInfo::publishBackplanePicInfo(
        *enclosure, Common::BoundedReader(bytes.data(), bytes.size()));
    EXPECT_EQ(SE::ATTR_VALUE_BACKPLANE_PIC_IN_BOOTLOADER_TRUE,
              valueOf(*enclosure, SE::ATTR_NAME_BACKPLANE_PIC_IN_BOOTLOADER));
    // An empty product string is not published.
    EXPECT_EQ("(absent)", valueOf(*enclosure, SE::ATTR_NAME_BACKPLANE_PIC_PRODUCT_NAME));
}

class EnclosureMarketingName : public ::testing::Test {
protected:
    void TearDown() override { Operations::setEnclosureMarketingNameRows(nullptr, 0); }
};

// The maker's 20 rows: distinct keys of 16 characters but one canonical id
// of 10, 18 names of 18 to 39 characters; a family's variant id finds its
// family's name through the normaliser, an unknown id the fallback.
TEST_F(EnclosureMarketingName, BuiltInRowsNameTheMakersEnclosures) {
    size_t count = 0;
    const Operations::EnclosureMarketingNameRow *rows =
        Operations::builtInEnclosureMarketingNameRows(count);
    size_t inForce = 0;
    EXPECT_EQ(rows, Operations::enclosureMarketingNameRows(inForce));
    EXPECT_EQ(count, inForce);
    ASSERT_EQ(20u, count);
    std::set<std::string> keys, names;
    size_t sixteen = 0;
    for (size_t i = 0; i < count; ++i) {
        keys.insert(rows[i].productId);
        names.insert(rows[i].marketingName);
        sixteen += std::string(rows[i].productId).size() == 16 ? 1 : 0;
        EXPECT_GE(std::string(rows[i].marketingName).size(), 18u) << rows[i].productId;
        EXPECT_LE(std::string(rows[i].marketingName).size(), 39u) << rows[i].productId;
    }
    EXPECT_EQ(20u, keys.size());
    EXPECT_EQ(18u, names.size());
    EXPECT_EQ(19u, sixteen);
    EXPECT_EQ(1u, keys.count(PRODUCT_ID_DRAWER_DX_9));

    const struct {
        const char *productId; // null: none
        const char *expected;
    } cases[] = {
        {nullptr, "Storage Enclosure"},
        {"ZBOX 24         ", "Storage Enclosure"},
        {"Zenta SS-4100.1 ", "Zenta StorageShelf SS4100 Enclosure"},
        {"Zenta SS-4100.2 ", "Zenta StorageShelf SS4100 Enclosure"}, // by its family
        {"Zenta SIM-12G   ", "Zenta SAS Interconnect Module 12G"},   // before its family
        {"Zenta SIM-6G    ", "Zenta SAS Switch Interconnect"},
        {"Zenta DX-9", "Zenta DX9 Expansion Drawer"},
    };
    for (const auto &c : cases) {
        Common::shared_ptr<Schema::StorageEnclosure> enclosure = looseEnclosure();
        if (c.productId != nullptr)
            setText(*enclosure, SE::ATTR_NAME_PRODUCT_ID, c.productId);
        ReadStorageEnclosureInfo::publishMarketingName(enclosure);
        EXPECT_EQ(c.expected, valueOf(*enclosure, SE::ATTR_NAME_MARKETING_NAME))
            << (c.productId != nullptr ? c.productId : "(none)");
    }
}

TEST_F(EnclosureMarketingName, ExactIdThenCanonicalIdElseFallback) {
    const Operations::EnclosureMarketingNameRow rows[] = {
        {"ZBOX 24         ", "Zenta Twenty-Four Bay Drive Box"},
        {PRODUCT_ID_FAMILY_A, "Zenta Family A Drive Box"},
    };
    Operations::setEnclosureMarketingNameRows(rows, 2);
    const std::string familyA = PRODUCT_ID_FAMILY_A;
    std::string variantOfA;
    for (size_t i = 0; i < productIdRowCount(); ++i)
        if (familyA == *productIdRows()[i].canonical && familyA != productIdRows()[i].raw)
            variantOfA = productIdRows()[i].raw;
    struct Row {
        const char *productId; // null: none
        std::string expected;
    };
    const Row rows2[] = {
        {nullptr, "Storage Enclosure"},
        {"ZBOX 24         ", "Zenta Twenty-Four Bay Drive Box"},
        {"ZBOX 24", "Storage Enclosure"}, // blanks are part of the key
        {"ZBOX 24          ", "Storage Enclosure"},
        {"NOT IN THE TABLE", "Storage Enclosure"},
        {variantOfA.c_str(), variantOfA.empty() ? "Storage Enclosure" : "Zenta Family A Drive Box"},
    };
    for (const Row &row : rows2) {
        Common::shared_ptr<Schema::StorageEnclosure> enclosure = looseEnclosure();
        if (row.productId != nullptr)
            setText(*enclosure, SE::ATTR_NAME_PRODUCT_ID, row.productId);
        ReadStorageEnclosureInfo::publishMarketingName(enclosure);
        ReadStorageEnclosureInfo::publishMarketingName(enclosure);
        EXPECT_EQ(row.expected, valueOf(*enclosure, SE::ATTR_NAME_MARKETING_NAME))
            << (row.productId != nullptr ? row.productId : "(none)");
    }
}

// An enclosure with its box index below array controller "7" on the
// simulated controller.
class EnclosureRead : public BmicTest::ControllerTest {
protected:
    void SetUp() override {
        BmicTest::ControllerTest::SetUp();
        root = (new Schema::ModRoot)->GetSharedThis();
        controllerDevice = SchemaTest::newArrayController(
            "7", BmicTest::addressOn(BmicTest::CISS_NODE, 0, BmicTest::CONTROLLER_LUN,
                                     Interface::SysMod::DeviceAddress::KIND_ARRAY_CONTROLLER));
        root->AddDevice(controllerDevice);
        enclosurePtr = Common::shared_ptr<Core::Device>(
            new Schema::StorageEnclosure(2, "ENCL0001", "ENCL000130"));
        Core::AttributePublisher::publishAttribute(
            *enclosurePtr,
            Core::AttributePair(SE::ATTR_NAME_BOX_INDEX, Core::AttributeValue(uint8_t(3))), false);
        controllerDevice->AddDevice(enclosurePtr);
        enclosure = dynamic_cast<Schema::StorageEnclosure *>(enclosurePtr.get());
    }

    Core::OperationReturn read() { return operation.visit(*enclosure); }
    std::string attr(const char *name) const { return valueOf(*enclosure, name); }

    Operations::ReadStorageEnclosureInfo operation;
    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controllerDevice;
    Common::shared_ptr<Core::Device> enclosurePtr;
    Schema::StorageEnclosure *enclosure = nullptr;
};

TEST_F(EnclosureRead, OneCommandForTheBoxPublishesTheReply) {
    Sim::Bmic::BusParameters box;
    box.physicalBox = 4;
    box.connectionFlags = 0x0001;
    box.serial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; // 30 characters: the first 24
    box.alarms = 0x01;
    box.validAlarms = 0x01;
    box.sepCount = 1;
    box.sepTypes = {5};
    box.picApplication = 7;
    ctrl->setBmicReply(BUS_PARAMETERS, 3, 0, box.bytes());
    setText(*enclosure, SE::ATTR_NAME_TEMPERATURE_STATUS, "stale");

    const Core::OperationReturn result = read();
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(1u, attributesOf(result).size());
    const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(BUS_PARAMETERS);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(3u, sent[0].parameter);

    EXPECT_EQ(SE::ATTR_VALUE_FAN_STATUS_FAILURE, attr(SE::ATTR_NAME_FAN_STATUS));
    EXPECT_EQ("(absent)", attr(SE::ATTR_NAME_TEMPERATURE_STATUS));
    EXPECT_EQ(SE::ATTR_VALUE_STATUS_CRITICAL, attr(SE::ATTR_NAME_STATUS));
    EXPECT_EQ("1I", attr(SE::ATTR_NAME_PORT));
    EXPECT_EQ("4", attr(SE::ATTR_NAME_BOX));
    EXPECT_EQ(SE::ATTR_VALUE_LOCATION_EXTERNAL, attr(SE::ATTR_NAME_LOCATION));
    EXPECT_EQ("ZBOX 24         ", attr(SE::ATTR_NAME_PRODUCT_ID));
    EXPECT_EQ("ZENTA   ", attr(SE::ATTR_NAME_VENDOR_ID));
    EXPECT_EQ("1.05", attr(SE::ATTR_NAME_FIRMWARE_REVISION));
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWX", attr(SE::ATTR_NAME_SERIAL_NUMBER));
    EXPECT_EQ("7", attr(SE::ATTR_NAME_BACKPLANE_PIC_APPLICATION_FW_VERSION));
    EXPECT_EQ("Storage Enclosure", attr(SE::ATTR_NAME_MARKETING_NAME));
    EXPECT_EQ("(absent)", attr(SE::ATTR_NAME_MULTI_DOMAIN_STATUS));
}

TEST_F(EnclosureRead, FailedOrEmptyOrUnindexedLeavesTheEnclosureBare) {
    struct Row {
        const char *name;
        bool reply;    // false: the command fails
        bool emptyBox; // inquiry, bays and expanders all zero
        bool indexed;
    };
    const Row rows[] = {
        {"command fails", false, false, true},
        {"empty box", true, true, true},
        {"no box index", true, false, false},
    };
    for (const Row &row : rows) {
        renewKernel(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        Sim::Bmic::BusParameters box;
        if (row.emptyBox)
            box.inquiryValid = box.bays = box.expanders = 0;
        if (row.reply)
            ctrl->setBmicReply(BUS_PARAMETERS, 3, 0, box.bytes());
        else
            ctrl->queueBmicAnswer(BUS_PARAMETERS, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        if (!row.indexed)
            enclosure->removeAttribute(SE::ATTR_NAME_BOX_INDEX);
        setText(*enclosure, SE::ATTR_NAME_STATUS, SE::ATTR_VALUE_STATUS_OK);
        setText(*enclosure, SE::ATTR_NAME_MARKETING_NAME, "old");
        setText(*enclosure, SE::ATTR_NAME_SERIAL_NUMBER, "KEPT");

        const Core::OperationReturn result = read();
        if (row.reply) {
            EXPECT_TRUE(result.isSuccess()) << row.name;
            EXPECT_EQ(1u, attributesOf(result).size()) << row.name;
        } else {
            // The command's status is the result's: never a success with
            // nothing read.
            EXPECT_FALSE(result.isSuccess()) << row.name;
            EXPECT_EQ("36", result.getAttributeAsString(
                                Interface::KORALMod::OperationReturn::ATTR_NAME_SCSI_ASC))
                << row.name;
        }
        EXPECT_EQ(row.indexed ? 1u : 0u, ctrl->bmicCommandsFor(BUS_PARAMETERS).size()) << row.name;
        EXPECT_EQ("(absent)", attr(SE::ATTR_NAME_STATUS)) << row.name;
        EXPECT_EQ("(absent)", attr(SE::ATTR_NAME_MARKETING_NAME)) << row.name;
        EXPECT_EQ("(absent)", attr(SE::ATTR_NAME_BOX)) << row.name;
        EXPECT_EQ("KEPT", attr(SE::ATTR_NAME_SERIAL_NUMBER)) << row.name;
    }
}

TEST_F(EnclosureRead, PortNameLongShortAndOutOfRangeActivePath) {
    struct Row {
        const char *name;
        bool longNames;
        uint8_t activePath;
        std::string longName1;
        const char *expected;
    };
    const Row rows[] = {
        {"long names", true, 1, " CN1 ", "CN1"},
        {"empty long name: short name", true, 1, "", "1I"},
        {"no long names", false, 1, "CN1", "1I"},
        // A path number of 8 or more names no long name.
        {"active path 8", true, 8, "CN1", "1I"},
        {"active path 200", true, 200, "CN1", "1I"},
    };
    for (const Row &row : rows) {
        Sim::Bmic::BusParameters box;
        box.activePath = row.activePath;
        box.longNames[1] = row.longName1;
        ctrl->setBmicReply(BUS_PARAMETERS, 3, 0, box.bytes());
        setText(*controllerDevice, AC::ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED,
                row.longNames ? "ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_TRUE"
                              : "ATTR_VALUE_LONG_CONNECTOR_NAMES_SUPPORTED_FALSE");
        ASSERT_TRUE(read().isSuccess());
        EXPECT_EQ(row.expected, attr(SE::ATTR_NAME_PORT)) << row.name;
    }
}

TEST_F(EnclosureRead, MultiDomainStatusAndPaths) {
    setText(*controllerDevice, AC::ATTR_NAME_DUAL_DOMAIN_ENABLED,
            "ATTR_VALUE_DUAL_DOMAIN_ENABLED_TRUE");
    struct Row {
        const char *name;
        uint8_t present, failure, activePath;
        uint16_t flags;
        uint32_t fixedLength;
        uint8_t connectors;
        const char *status;
        std::vector<std::string> ports; // listed order; fewer than two: not published
    };
    const Row rows[] = {
        {"maps zero, cabling flags", 0, 0, 0, 0x6000, 1024, 0, "(absent)", {}},
        {"only the active path", 0x01, 0, 0, 0, 1024, 0, SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK, {}},
        {"active path listed first",
         0x01,
         0,
         1,
         0x2000,
         1024,
         0,
         SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED,
         {"2I", "1I"}},
        {"failure",
         0x01,
         0x04,
         0,
         0x6000,
         1024,
         0,
         SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE,
         {"1I", "3I"}},
        {"connector maps not covered at 1275",
         0x01,
         0,
         0,
         0,
         1275,
         0x08,
         SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK,
         {}},
        {"connector maps used at 1276",
         0x01,
         0,
         0,
         0,
         1276,
         0x08,
         SE::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK,
         {"1I", "4I"}},
    };
    for (const Row &row : rows) {
        Sim::Bmic::BusParameters box;
        box.present = row.present;
        box.failure = row.failure;
        box.activePath = row.activePath;
        box.connectionFlags = row.flags;
        box.fixedLength = row.fixedLength;
        box.connectors = row.connectors;
        ctrl->setBmicReply(BUS_PARAMETERS, 3, 0, box.bytes());
        ASSERT_TRUE(read().isSuccess());
        EXPECT_EQ(row.status, attr(SE::ATTR_NAME_MULTI_DOMAIN_STATUS)) << row.name;
        if (row.ports.empty()) {
            EXPECT_FALSE(enclosure->hasAttribute(SE::ATTR_NAME_MULTI_DOMAIN_PATHS)) << row.name;
            continue;
        }
        ASSERT_TRUE(enclosure->hasAttribute(SE::ATTR_NAME_MULTI_DOMAIN_PATHS)) << row.name;
        const Core::AttributeValue value =
            enclosure->getAttribute(SE::ATTR_NAME_MULTI_DOMAIN_PATHS);
        const Core::AttributeValueList *paths = value.get<Core::AttributeValueList>();
        ASSERT_NE(nullptr, paths) << row.name;
        std::vector<std::string> ports;
        for (const Core::AttributeValue &path : *paths)
            ports.push_back(
                path.get<Core::AttributeMap>()->find(SE::ATTR_NAME_PORT)->second.text());
        EXPECT_EQ(row.ports, ports) << row.name;
    }
}

TEST(ReadStorageEnclosureInfoFrame, NameKindFlagsAndFilter) {
    Operations::ReadStorageEnclosureInfo operation;
    EXPECT_EQ("OPERATION_READ_STORAGE_ENCLOSURE_INFO", operation.name());
    EXPECT_EQ(0, operation.type());
    EXPECT_EQ(7, operation.flags());
    struct Row {
        const char *ownerType; // null: no owner
        bool available;
    };
    const Row rows[] = {
        {SchemaTest::ARRAY_CONTROLLER, true},
        {SchemaTest::HBA, false},
        {nullptr, false},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<Core::Device> enclosure = looseEnclosure();
        Common::shared_ptr<Core::Device> owner;
        if (row.ownerType == SchemaTest::ARRAY_CONTROLLER)
            owner = SchemaTest::newArrayController();
        else if (row.ownerType != nullptr)
            owner = Common::shared_ptr<Core::Device>(new SchemaTest::Owner(row.ownerType, "X"));
        Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
        if (owner.get() != nullptr) {
            root->AddDevice(owner);
            owner->AddDevice(enclosure);
        }
        const Core::FilterReturn verdict = operation.pFilterImpl()->apply(enclosure);
        const char *type = row.ownerType != nullptr ? row.ownerType : "(none)";
        EXPECT_EQ(row.available, verdict.available) << type;
        EXPECT_EQ(row.available ? "" : Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED,
                  verdict.getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON))
            << type;
    }
}

} // namespace EnclosureInfoTest
