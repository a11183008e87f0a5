#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "schemasep.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/schema/schematestsupport.h"
#include "stringtofloat.h"

using namespace SchemaTest;
using Schema::SEP;
namespace SepIds = Interface::StorageMod::SEP;

namespace {

const char GROUP_A1[] = "ENCLOSURE-A1    ";
const char GROUP_A2[] = "ENCLOSURE-A2    ";
const char GROUP_B1[] = "BACKPLANE-B1    ";
const char GROUP_B2[] = "BACKPLANE-B2    ";
const char GROUP_B3[] = "BACKPLANE-B3    ";

// Configures the two groups for a test and empties them again afterwards.
struct GroupsGuard {
    GroupsGuard() {
        SEP::FirmwareGroups groups;
        groups.groupA[0] = GROUP_A1;
        groups.groupA[1] = GROUP_A2;
        groups.groupB[0] = GROUP_B1;
        groups.groupB[1] = GROUP_B2;
        groups.groupB[2] = GROUP_B3;
        SEP::setFirmwareGroups(groups);
    }
    ~GroupsGuard() { SEP::setFirmwareGroups(SEP::FirmwareGroups()); }
};

TEST(SEP, ConstructorPublishesTypeAndDeviceNumber) {
    struct Row {
        const char *number;
        const char *published;
    } rows[] = {{"0", "0"}, {"65535", "65535"}, {"12", "12"}, {"none", "0"}, {"65536", "0"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        SEP sep(storageAddress("/sys/a", row.number, "CISS:1"), 0, "");
        const std::map<std::string, std::string> expected = {
            {DeviceIds::ATTR_NAME_TYPE, SepIds::ATTR_VALUE_TYPE_SEP},
            {SepIds::ATTR_NAME_DEVICE_NUMBER, row.published}};
        EXPECT_EQ(attributesOf(sep), expected);
        EXPECT_EQ(std::to_string(sep.getDeviceNumber()), row.published);
    }
}

TEST(SEP, IdEndsInDeviceNumberOrLocationText) {
    struct Row {
        const char *name;
        const char *number;
        unsigned char flag;
        const char *location;
        const char *id;
    } rows[] = {
        {"number 0", "0", 0, "ignored", "AC:1,S:0"},
        {"number 3", "3", 0, "", "AC:1,S:3"},
        {"location, empty", "3", 1, "", "AC:1,S:"},
        {"location, target address", "7", 1, "500605B0000272BF", "AC:1,S:500605B0000272BF"},
        {"any non-zero flag", "7", 0x80, "X", "AC:1,S:X"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rooted<Owner> controller = ownerInTree("AC:1");
        // Below an enclosure the id is still built on the controller's.
        Common::shared_ptr<Schema::StorageEnclosure> enclosure =
            attach(*controller, new Schema::StorageEnclosure(1, "", "E"));
        Common::shared_ptr<SEP> sep =
            attach(*enclosure,
                   new SEP(storageAddress("/sys/a", row.number, "CISS:1"), row.flag, row.location));
        EXPECT_EQ(sep->UniqueId(), row.id);
        EXPECT_EQ(sep->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID), row.id);
    }
}

TEST(SEP, EqualityIsAdapterAndProtocolAddress) {
    const std::string base = storageAddress("/sys/a", "3", "CSMI:0:5000");
    for (const AddressCase &row : addressCases(base, "CSMI:0:5001")) {
        SCOPED_TRACE(row.name);
        SEP a(base, 0, "");
        SEP b(row.other, 1, "elsewhere");
        EXPECT_EQ(a.IsSameDevice(&b), row.same);
        EXPECT_EQ(b.IsSameDevice(&a), row.same);
    }
}

TEST(SEP, RediscoveryKeepsTheFirstAddressAndTakesNewAttributes) {
    Rooted<Owner> controller = ownerInTree("AC:1");
    const std::string first = storageAddress("/sys/a", "3", "CISS:1");
    Common::shared_ptr<SEP> kept = attach(*controller, new SEP(first, 0, ""));
    Common::shared_ptr<SEP> fresh(new SEP(withField(first, 19, "4"), 0, ""));
    fresh->addAttribute(Core::AttributePair(SepIds::ATTR_NAME_PRODUCT_ID, "P"));
    controller->AddDevice(fresh);
    ASSERT_EQ(childrenOf(controller).size(), 1u);
    EXPECT_EQ(kept->ConcreteSCSIDevice::getAddress(), first);
    EXPECT_EQ(kept->ConcreteCSMIDevice::getAddress(), first);
    EXPECT_EQ(kept->getDeviceNumber(), 3u);
    EXPECT_EQ(kept->getAttributeAsString(SepIds::ATTR_NAME_PRODUCT_ID), "P");
    EXPECT_EQ(kept->UniqueId(), "AC:1,S:3");
}

TEST(SEP, CloneKeepsAddressFlagAndLocation) {
    Rooted<Owner> controller = ownerInTree("AC:1");
    const std::string address = storageAddress("/sys/a", "3", "CSMI:0:5000");
    SEP sep(address, 1, "5000");
    Core::DevicePtr copy = sep.Clone();
    SEP *clone = dynamic_cast<SEP *>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ConcreteSCSIDevice::getAddress(), address);
    EXPECT_EQ(clone->ConcreteCSMIDevice::getAddress(), address);
    controller->AddDevice(copy);
    EXPECT_EQ(copy->UniqueId(), "AC:1,S:5000");
}

TEST(SEP, TypeValues) {
    struct Row {
        unsigned char code;
        const char *value;
    } rows[] = {{0, SepIds::ATTR_VALUE_SEP_TYPE_SIMPLE},
                {1, SepIds::ATTR_VALUE_SEP_TYPE_DIRECT_SGPIO},
                {2, SepIds::ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP},
                {3, SepIds::ATTR_VALUE_SEP_TYPE_SSP},
                {4, SepIds::ATTR_VALUE_SEP_TYPE_DIRECT_I2C},
                {5, SepIds::ATTR_VALUE_SEP_TYPE_SIMPLE},
                {255, SepIds::ATTR_VALUE_SEP_TYPE_SIMPLE}};
    for (const Row &row : rows)
        EXPECT_EQ(SEP::toSEPTypeValue(row.code), row.value) << "code " << int(row.code);
    EXPECT_STREQ(SepIds::ATTR_VALUE_SEP_TYPE_SSP, "ATTR_VALUE_SEP_TYPE_SSP");
}

TEST(SEP, FirmwareLevelTests) {
    GroupsGuard groups;
    const char *none = nullptr;
    struct Row {
        const char *name;
        const char *product;  // null: no attribute
        const char *revision; // null: no attribute
        bool groupA, groupB;
    } rows[] = {
        {"A at 2.0", GROUP_A1, "2.0", true, false},
        {"A second id at 2.5", GROUP_A2, "2.5", true, false},
        {"A at 1.99", GROUP_A1, "1.99", false, false},
        {"B at 3.1", GROUP_B1, "3.1", false, true},
        {"B at 3.10", GROUP_B2, "3.10", false, true},
        {"B at 3.09", GROUP_B3, "3.09", false, false},
        {"B at 3.0", GROUP_B1, "3.0", false, false},
        {"B at 4", GROUP_B1, "4", false, true},
        {"B with text after the number", GROUP_B1, "  3.5 beta", false, true},
        {"B not a number", GROUP_B1, "nan", false, false},
        {"B unreadable revision", GROUP_B1, "rev", false, false},
        {"B without revision", GROUP_B1, none, false, false},
        {"no product id", none, "9", false, false},
        {"trailing blanks cut", "BACKPLANE-B1", "9", false, false},
        {"empty product id", "", "9", false, false},
        {"other product", "OTHER           ", "9", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SEP sep(storageAddress("/sys/a", "1", "CISS:1"), 0, "");
        if (row.product != nullptr)
            sep.addAttribute(Core::AttributePair(SepIds::ATTR_NAME_PRODUCT_ID, row.product));
        if (row.revision != nullptr)
            sep.addAttribute(
                Core::AttributePair(SepIds::ATTR_NAME_FIRMWARE_REVISION, row.revision));
        EXPECT_EQ(sep.hasMinimumFirmwareGroupA(), row.groupA);
        EXPECT_EQ(sep.hasMinimumFirmwareGroupB(), row.groupB);
    }
}

TEST(SEP, NoFirmwareGroupIsConfiguredAtStart) {
    SEP sep(storageAddress("/sys/a", "1", "CISS:1"), 0, "");
    sep.addAttribute(Core::AttributePair(SepIds::ATTR_NAME_PRODUCT_ID, ""));
    sep.addAttribute(Core::AttributePair(SepIds::ATTR_NAME_FIRMWARE_REVISION, "9"));
    EXPECT_FALSE(sep.hasMinimumFirmwareGroupA());
    EXPECT_FALSE(sep.hasMinimumFirmwareGroupB());
}

TEST(StringToFloat, ReadsTheLongestNumericPrefix) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char *text;
        float value;
    } rows[] = {{"3.1", 3.1f},    {"  3.10xyz", 3.1f}, {"\t-2.5", -2.5f}, {"4", 4.0f},
                {"", 0.0f},       {"abc", 0.0f},       {"1e3", 1000.0f},  {"1e300", inf},
                {"-1e300", -inf}, {"inf", inf},        {"1e-50", 0.0f},   {"0x10", 16.0f},
                {"3.09", 3.09f}};
    for (const Row &row : rows)
        EXPECT_EQ(stringToFloat(row.text), row.value) << '"' << row.text << '"';
    EXPECT_TRUE(std::isnan(stringToFloat("nan")));
    EXPECT_TRUE(stringToFloat("3.10") >= 3.1f);
    EXPECT_FALSE(stringToFloat("3.09") >= 3.1f);
}

} // namespace
