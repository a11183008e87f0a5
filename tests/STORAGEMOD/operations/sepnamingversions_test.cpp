#include "discoversep.h"

#include "discoveryservices.h"
#include "productidnormalizer.h"
#include "schemasep.h"

#include "COMMANDMOD/enclosurepagetestsupport.h"
#include "STORAGEMOD/operations/enclosuredevicetestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using EnclosureDeviceTest::Bytes;
using Operations::DiscoverSEP;
namespace SepIds = Interface::StorageMod::SEP;

namespace {

const uint8_t READ_BUFFER = 0x3C;
const uint8_t RECEIVE_DIAGNOSTIC = 0x1C;

class SepNamingTest : public EnclosureDeviceTest::Bench {
protected:
    // A processor numbered 20 below the controller, with the product id
    // (null: none), as the discovery builds it from the system's address.
    Common::shared_ptr<Schema::SEP> processor(const char *productId) {
        ctrl->physical = {Sim::SimPhysicalLun::of(EnclosureDeviceTest::SEP_CODE, 20)};
        Interface::SysMod::PhysicalDeviceMap devices(*controllerDevice);
        EXPECT_EQ(1u, devices.count(EnclosureDeviceTest::SEP_CODE));
        Common::shared_ptr<Schema::SEP> sep(
            new Schema::SEP(*devices.begin(EnclosureDeviceTest::SEP_CODE), 0, ""));
        if (productId)
            SchemaTest::setText(*sep, SepIds::ATTR_NAME_PRODUCT_ID, productId);
        controllerDevice->AddDevice(sep);
        return sep;
    }

    // The processor answers the command beginning with prefix so.
    void answer(const Bytes &prefix, const Bytes &data, uint8_t scsiStatus = 0) {
        Sim::CissReply reply;
        reply.data = data;
        reply.scsiStatus = scsiStatus;
        if (scsiStatus != 0)
            reply.sense = Sim::fixedSense(5, 0x24, 0);
        ctrl->addRule(prefix, reply, EnclosureDeviceTest::lunOf(EnclosureDeviceTest::SEP_CODE, 20));
    }

    static std::map<std::string, std::string> versionsOf(const Core::Device &device) {
        std::map<std::string, std::string> out;
        for (const auto &entry : SchemaTest::attributesOf(device)) {
            const std::string suffix = "_VERSION";
            if (entry.first.size() > suffix.size() &&
                entry.first.compare(entry.first.size() - suffix.size(), suffix.size(), suffix) == 0)
                out[entry.first] = entry.second;
        }
        return out;
    }
};

} // namespace

TEST_F(SepNamingTest, MarketingNameByExactProductId) {
    struct Row {
        const char *productId; // null: none
        const char *name;
    };
    const std::vector<Row> rows = {
        {"Zenta BSW-3G    ", "Zenta 3Gb SAS Blade Switch"},
        {"Zenta BSW-6G    ", "Zenta 6Gb SAS Blade Switch"},
        {"Zenta SASExpCard", "Zenta SAS Expander Card SEP"},
        // Both internal board ids name the same processor.
        {"Zenta IntExp 12G", "Zenta Internal Expander Board SEP"},
        {"Zenta IntExp 24G", "Zenta Internal Expander Board SEP"},
        {"Zenta ExtExp 12G", "Zenta External Expander Board SEP"},
        {"Zenta SW-16P    ", "Zenta 16-Port SAS Switch"},
        {"Zenta BS-IM     ", "Zenta BladeSys Interconnect Module"},
        // Looked up as read: no blanks cut, no normalising.
        {"Zenta BSW-3G", "SEP"},
        {"Zenta DE-2700   ", "SEP"},
        {"Unknown Box     ", "SEP"},
        {nullptr, "SEP"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.productId ? row.productId : "none");
        Schema::SEP sep(SchemaTest::storageAddress("/sys/a", "20", "CISS:1"), 0, "");
        if (row.productId)
            SchemaTest::setText(sep, SepIds::ATTR_NAME_PRODUCT_ID, row.productId);
        DiscoverSEP::publishMarketingName(sep);
        EXPECT_EQ(row.name, sep.getAttributeAsString(SepIds::ATTR_NAME_MARKETING_NAME));
    }
}

// The older families read the vendor version buffer: entries of types 0 to
// 6 each go to their attribute, other types are passed over, and the first
// entry without the mark ends the list.
TEST_F(SepNamingTest, VersionsFromTheVendorBuffer) {
    using EnclosurePageTest::versionBuffer;
    Bytes buffer = versionBuffer({{6, "0100"},
                                  {9, "7.77"},
                                  {6, "01A0"},
                                  {6, "----"},
                                  {0, "1.50"},
                                  {1, "0.33"},
                                  {1, "0.34"},
                                  {5, "2.2 "},
                                  {4, "    "},
                                  {2, "x1.0"},
                                  {3, "3.03"},
                                  {0, "9.99"}});
    buffer[4 + 8 * 11] = 0x00; // ends the list before the last entry
    const std::map<std::string, std::string> expected = {
        {SepIds::ATTR_NAME_POWER_SUPPLY_VERSION, "(1) 0100, (2) 010"},
        {SepIds::ATTR_NAME_SEP_VERSION, "(1) 1.50"},
        {SepIds::ATTR_NAME_BPM_VERSION, "(1) 0.33, (2) 0.34"},
        {SepIds::ATTR_NAME_ISMIC_VERSION, "(1) 2.2"},
        {SepIds::ATTR_NAME_FCM_VERSION, "(1) 1.0"},
        {SepIds::ATTR_NAME_HMM_VERSION, "(1) 3.03"},
    };
    // A raw id of each older family, and a canonical one given as it is.
    for (const char *productId :
         {"Zenta SS-4100.2 ", "Zenta SB-40 G1  ", PRODUCT_ID_FAMILY_D_SMALL_FORM,
          SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D}) {
        SCOPED_TRACE(productId);
        renewKernel(productId);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(128);
        answer({READ_BUFFER, 0x01, 0xD0}, buffer);
        Common::shared_ptr<Schema::SEP> sep = processor(productId);
        DiscoverSEP::publishSubcomponentVersions(sep);
        EXPECT_EQ(expected, versionsOf(*sep));
        ASSERT_EQ(1u, ctrl->commandsFor(READ_BUFFER).size());
        EXPECT_EQ((Bytes{0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, 0xA4, 0}),
                  ctrl->commandsFor(READ_BUFFER)[0].cdb);
        EXPECT_TRUE(ctrl->commandsFor(RECEIVE_DIAGNOSTIC).empty());
    }
}

TEST_F(SepNamingTest, AFailedVendorBufferPublishesNothing) {
    answer({READ_BUFFER}, Bytes(), 2);
    Common::shared_ptr<Schema::SEP> sep = processor(PRODUCT_ID_FAMILY_A);
    const std::map<std::string, std::string> before = SchemaTest::attributesOf(*sep);
    DiscoverSEP::publishSubcomponentVersions(sep);
    EXPECT_EQ(before, SchemaTest::attributesOf(*sep));
    EXPECT_EQ(1u, ctrl->commandsFor(READ_BUFFER).size());
}

// Family C reads the enclosure services pages: the processor's own version
// from the configuration page, the sub-components by position from the
// element descriptor page; positions that are not read stay unpublished.
TEST_F(SepNamingTest, VersionsFromTheEnclosureServicesPages) {
    using namespace EnclosurePageTest;
    struct Row {
        const char *name;
        std::string revision;
        bool configurationFails;
        bool elementsFail;
        std::vector<ElementType> types;
        std::map<std::string, std::string> expected;
    };
    std::vector<ElementType> onlyPortB(22, ElementType{0, "", {}});
    onlyPortB[12] = {1, "", {"5.10"}};
    const std::map<std::string, std::string> full = {
        {SepIds::ATTR_NAME_SEP_VERSION, "(1) 0.5"},
        {SepIds::ATTR_NAME_POWER_SUPPLY_VERSION, "(1) 1.10, (2) 1.20"},
        {SepIds::ATTR_NAME_FAN_MODULE_1_VERSION, "(1) 2.05"},
        {SepIds::ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION, "(1) 3.1"},
        {SepIds::ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION, "(1) 3.1"},
        {SepIds::ATTR_NAME_PORT_B_ALPHANUMERIC_DISPLAY_VERSION, "(1) 4.01"},
        {SepIds::ATTR_NAME_MIDPLANE_LOGIC_VERSION, "(1) 1.00, (2) 2.00"},
    };
    const std::vector<Row> rows = {
        {"all pages", "v0.52", false, false, enclosureTypes(), full},
        {"only port B's link module",
         "1.00",
         false,
         false,
         onlyPortB,
         {{SepIds::ATTR_NAME_SEP_VERSION, "(1) 1.00"},
          {SepIds::ATTR_NAME_PORT_A_ENCLOSURE_LINK_MODULE_VERSION, "(1) 5.10"},
          {SepIds::ATTR_NAME_PORT_B_ENCLOSURE_LINK_MODULE_VERSION, "(1) 5.10"}}},
        {"empty revision",
         "    ",
         false,
         true,
         enclosureTypes(),
         {{SepIds::ATTR_NAME_SEP_VERSION, "(1) "}}},
        {"element page fails",
         "v0.52",
         false,
         true,
         enclosureTypes(),
         {{SepIds::ATTR_NAME_SEP_VERSION, "(1) 0.5"}}},
        {"configuration page fails", "v0.52", true, false, enclosureTypes(), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        renewKernel(row.name);
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(128);
        answer({RECEIVE_DIAGNOSTIC, 0x01, 0x01}, configurationPage(row.types, row.revision),
               row.configurationFails ? 2 : 0);
        if (!row.configurationFails)
            answer({RECEIVE_DIAGNOSTIC, 0x01, 0x07}, elementDescriptorPage(row.types),
                   row.elementsFail ? 2 : 0);
        Common::shared_ptr<Schema::SEP> sep = processor("Zenta DE-2800 LF");
        DiscoverSEP::publishSubcomponentVersions(sep);
        EXPECT_EQ(row.expected, versionsOf(*sep));
        EXPECT_EQ(row.configurationFails ? 1u : 2u, ctrl->commandsFor(RECEIVE_DIAGNOSTIC).size());
        EXPECT_TRUE(ctrl->commandsFor(READ_BUFFER).empty());
    }
}

// Other families, and a processor without product id, send nothing.
TEST_F(SepNamingTest, OtherFamiliesGetNoVersions) {
    for (const char *productId : {"Zenta SASSW-6G  ", "Zenta IntExp 12G", "Unknown Box     ",
                                  "Zenta DiskEncl", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(productId ? productId : "none");
        renewKernel(productId ? productId : "none");
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(BmicTest::CISS_NODE);
        makeController(128);
        Common::shared_ptr<Schema::SEP> sep = processor(productId);
        DiscoverSEP::publishSubcomponentVersions(sep);
        EXPECT_TRUE(versionsOf(*sep).empty());
        EXPECT_TRUE(ctrl->commandsFor(READ_BUFFER).empty());
        EXPECT_TRUE(ctrl->commandsFor(RECEIVE_DIAGNOSTIC).empty());
    }
}
