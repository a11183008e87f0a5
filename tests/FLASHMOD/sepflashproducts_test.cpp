#include "sepflashproducts.h"

#include "FLASHMOD/sepflashtestsupport.h"

#include "productidnormalizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace SEPFlashTest;

namespace {

class SEPFlashProductsTest : public SEPFlashBench {
protected:
    // A SEP outside any tree with these attributes (an empty text: absent).
    Common::shared_ptr<Core::Device> loose(const std::string &product,
                                           const std::string &revision) {
        Common::shared_ptr<Core::Device> sep(new Schema::SEP(std::string(), 0, std::string()));
        if (!product.empty())
            SchemaTest::setText(*sep, SepIds::ATTR_NAME_PRODUCT_ID, product);
        if (!revision.empty())
            SchemaTest::setText(*sep, SepIds::ATTR_NAME_FIRMWARE_REVISION, revision);
        return sep;
    }
    static void setSwitch(bool on) {
        Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableAnySEPFlash = on;
    }
};

std::string infoText(const FlashProductInfo &info) {
    char text[64];
    std::snprintf(text, sizeof(text), "%02X %u %u %u %u", info.m_flashMode, info.m_transferSize,
                  info.m_resetWaitMs, info.m_acceptFlashError, info.m_orderSeps);
    return text;
}

} // namespace

// A product without a row is flashed with the generic row while the any-SEP
// switch is on, and not at all with it off; the record of a lookup that
// finds nothing stays as it was.
TEST_F(SEPFlashProductsTest, GenericFallbackFollowsTheSwitch) {
    const struct {
        const char *name;
        std::string product;
        bool on;
        std::string flashId;
        bool flashable;
        std::string info;
    } rows[] = {
        {"unknown id, switch on", "OTHER ENCLOSURE ", true, PRODUCT_ID_GENERIC_SEP, true,
         "EF 0 135000 0 255"},
        {"no id, switch on", "", true, PRODUCT_ID_GENERIC_SEP, true, "EF 0 135000 0 255"},
        {"unknown id, switch off", "OTHER ENCLOSURE ", false, "OTHER ENCLOSURE ", false,
         "EF 4096 20 0 255"},
        {"no id, switch off", "", false, "", false, "EF 4096 20 0 255"},
        {"own row, switch off", MODE_7, false, MODE_7, true, "07 0 0 0 1"},
    };
    for (const auto &row : rows) {
        setSwitch(row.on);
        const Common::shared_ptr<Core::Device> sep = loose(row.product, "5.00");
        EXPECT_EQ(row.flashId, SEPFlashProducts::flashProductId(sep)) << row.name;
        EXPECT_EQ(row.flashable, SEPFlashProducts::isFlashableProduct(sep)) << row.name;
        FlashProductInfo info = DEFAULT_FLASH_PRODUCT_INFO;
        SEPFlashProducts::getFlashProductInfo(sep, info);
        EXPECT_EQ(row.info, infoText(info)) << row.name;
        EXPECT_EQ(row.flashable && info.m_flashMode == 0xEF, SEPFlashProducts::isModeEFSep(sep))
            << row.name;
    }
}

// Revisions are compared in single precision: 0.02 meets 0.02; an absent
// revision counts as 0; a minimum of 0 and a revision that is not a number
// always pass; the generic row has no minimum.
TEST_F(SEPFlashProductsTest, MinimumRevisionsInSinglePrecision) {
    const struct {
        const char *product;
        const char *revision;
        bool atMinimum;
    } rows[] = {
        {EF_BINARY, "0.02", true},      {EF_BINARY, "0.019", false},  {EF_BINARY, "", false},
        {EF_BINARY, "abc", false},      {EF_BINARY, "nan", true},     {EF_TEXT, "1.2", true},
        {EF_TEXT, "1.19", false},       {EF_TEXT, "1.20 beta", true}, {EF_ANY_REVISION, "", true},
        {EF_ANY_REVISION, "0", true},   {MODE_7, "0.99", false},      {MODE_7, "1.0", true},
        {"NOT IN TABLE    ", "", true}, // the generic row
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.atMinimum,
                  SEPFlashProducts::isFirmwareAtMinimum(loose(row.product, row.revision)))
            << row.product << " at " << row.revision;
    // Below the minimum is no mode-0xEF SEP for the reset.
    EXPECT_FALSE(SEPFlashProducts::isModeEFSep(loose(EF_BINARY, "0.01")));
    EXPECT_TRUE(SEPFlashProducts::isModeEFSep(loose(EF_BINARY, "0.02")));
    EXPECT_FALSE(SEPFlashProducts::isModeEFSep(loose(MODE_E, "1.00")));
}

// The reset follows a successful mode-0xEF flash, and a flash error only for
// products that accept it; in a list every entry must be that error.
TEST_F(SEPFlashProductsTest, ResetAcceptedAfterSuccessOrAcceptedFlashError) {
    const char *FLASH_ERROR = "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR";
    auto withStatus = [](const char *status) {
        Core::OperationReturn r(status);
        return r;
    };
    auto withList = [&](const std::vector<const char *> &statuses) {
        Core::OperationReturn r("ATTR_VALUE_STATUS_OPERATION_RETURN_LIST");
        Core::OperationReturnList list;
        for (const char *s : statuses)
            list.push_back(Core::OperationReturn(s));
        r.addAttribute(Core::AttributePair(Result::ATTR_NAME_OPERATION_RETURN_LIST,
                                           Core::AttributeValue(list)));
        return r;
    };
    const FlashProductInfo accepts = {0xEF, 0, 135000, 1, 1};
    const FlashProductInfo refuses = {0xEF, 0, 135000, 0, 255};
    const FlashProductInfo mode7 = {0x07, 0, 0, 1, 1};
    const struct {
        const char *name;
        FlashProductInfo info;
        Core::OperationReturn result;
        bool accepted;
    } rows[] = {
        {"success", refuses, withStatus("ATTR_VALUE_STATUS_SUCCESS"), true},
        {"success, mode 7", mode7, withStatus("ATTR_VALUE_STATUS_SUCCESS"), false},
        {"flash error, refused", refuses, withStatus(FLASH_ERROR), false},
        {"flash error, accepted", accepts, withStatus(FLASH_ERROR), true},
        {"other failure, accepted", accepts, withStatus("ATTR_VALUE_STATUS_FAILURE"), false},
        {"list of flash errors", accepts, withList({FLASH_ERROR, FLASH_ERROR}), true},
        {"list with another failure", accepts, withList({FLASH_ERROR, "ATTR_VALUE_STATUS_FAILURE"}),
         false},
        {"empty list", accepts, withList({}), true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.accepted, SEPFlashProducts::isResetAccepted(row.info, row.result))
            << row.name;
}

// The controller gates: a matching name or family passes at or above its
// version; a matching row below it does not stop the walk; a controller
// without a firmware version passes only the families of any version.
TEST_F(SEPFlashProductsTest, ControllerGates) {
    using SEPFlashProducts::builtInData;
    const char *FAMILY = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_";
    const struct {
        const char *name;
        std::string family;
        const char *version; // null: absent
        const char *model;
        bool flash;
        bool reset;
    } rows[] = {
        {"WENDIRAX 1.93", std::string(FAMILY) + "WENDIRAX", "1.93", "", false, false},
        {"WENDIRAX 1.94", std::string(FAMILY) + "WENDIRAX", "1.94", "", true, false},
        {"KARBISTO 0.01", std::string(FAMILY) + "KARBISTO", "0.01", "", false, false},
        {"KARBISTO 0.02", std::string(FAMILY) + "KARBISTO", "0.02", "", true, true},
        {"KARBISTO without version", std::string(FAMILY) + "KARBISTO", nullptr, "", false, false},
        {"TULVANE without version", std::string(FAMILY) + "TULVANE", nullptr, "", true, true},
        {"model A 1.72", "", "1.72", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", true, true},
        {"model A 1.71", "", "1.71", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", false, false},
        {"model C 1.94, reset only", "", "1.94", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3", false,
         true},
        {"model M 1.54, reset only", "", "1.54", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M1", false,
         true},
        {"model M 1.53", "", "1.53", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M1", false, false},
        {"model F 1.94, reset only", "", "1.94", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E6", false,
         true},
        {"model A without version", "", nullptr, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", false,
         false},
        {"letters after 1.54", std::string(FAMILY) + "VTX_BRISKEL", "1.54b", "", true, true},
        {"version not a number", std::string(FAMILY) + "PASKIVO", "nan", "", false, false},
    };
    for (const auto &row : rows) {
        Common::shared_ptr<Core::Device> controller(new Schema::SEP(std::string(), 0, ""));
        if (!row.family.empty())
            SchemaTest::setText(*controller, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, row.family);
        if (row.version != nullptr)
            SchemaTest::setText(*controller, "ATTR_NAME_FIRMWARE_VERSION", row.version);
        SchemaTest::setText(*controller, AC::ATTR_NAME_CONTROLLER_NAME, row.model);
        EXPECT_EQ(row.flash,
                  SEPFlashProducts::passesControllerGate(builtInData().flashGate, *controller))
            << row.name;
        EXPECT_EQ(row.reset,
                  SEPFlashProducts::passesControllerGate(builtInData().resetGate, *controller))
            << row.name;
    }
}

// Every row of the reset gate, in the order tried: its controller model or
// family and its minimum. A controller of that model (or family) alone
// passes at the minimum and not just below it; a row of any version passes
// without a version at all.
TEST_F(SEPFlashProductsTest, ResetGateRows) {
    const std::string NAME = "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_";
    const std::string FAMILY = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_";
    const struct {
        std::string model, family;
        float minimum;
        const char *at, *below; // null: any version
    } rows[] = {
        {NAME + "E3", "", 1.94f, "1.94", "1.93"},
        {NAME + "E1", "", 1.72f, "1.72", "1.71"},
        {NAME + "E4", "", 1.94f, "1.94", "1.93"},
        {NAME + "E5", "", 1.94f, "1.94", "1.93"},
        {NAME + "E6", "", 1.94f, "1.94", "1.93"},
        {NAME + "E7", "", 1.94f, "1.94", "1.93"},
        {NAME + "E8", "", 1.54f, "1.54", "1.53"},
        {NAME + "E9", "", 1.54f, "1.54", "1.53"},
        {NAME + "E10", "", 1.54f, "1.54", "1.53"},
        {NAME + "E11", "", 1.54f, "1.54", "1.53"},
        {NAME + "E2", "", 2.49f, "2.49", "2.48"},
        {NAME + "E12", "", 1.54f, "1.54", "1.53"},
        {NAME + "M1", "", 1.54f, "1.54", "1.53"},
        {"", FAMILY + "VTX_BRISKEL", 1.54f, "1.54", "1.53"},
        {"", FAMILY + "KARBISTO", 0.02f, "0.02", "0.01"},
        {"", FAMILY + "PASKIVO", 0.01f, "0.01", "0.00"},
        {"", FAMILY + "TULVANE", 0.0f, nullptr, nullptr},
        {"", FAMILY + "JOSKAR", 0.0f, nullptr, nullptr},
        {"", FAMILY + "OEM1", 0.0f, nullptr, nullptr},
        {"", FAMILY + "SEVRANTH", 0.0f, nullptr, nullptr},
    };
    const std::vector<SEPFlashProducts::ControllerGateRow> &gate =
        SEPFlashProducts::builtInData().resetGate;
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), gate.size());
    for (size_t i = 0; i < gate.size(); ++i) {
        const auto &row = rows[i];
        const std::string label = "row " + std::to_string(i + 1) + " " + row.model + row.family;
        EXPECT_EQ(row.model, gate[i].model) << label;
        EXPECT_EQ(row.family, gate[i].family) << label;
        EXPECT_EQ(row.at == nullptr, gate[i].anyVersion) << label;
        if (row.at != nullptr) {
            EXPECT_FLOAT_EQ(row.minimum, gate[i].minimum) << label;
        }

        const auto passes = [&](const char *version) {
            Common::shared_ptr<Core::Device> controller(new Schema::SEP(std::string(), 0, ""));
            if (!row.family.empty())
                SchemaTest::setText(*controller, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY,
                                    row.family);
            SchemaTest::setText(*controller, AC::ATTR_NAME_CONTROLLER_NAME, row.model);
            if (version != nullptr)
                SchemaTest::setText(*controller, "ATTR_NAME_FIRMWARE_VERSION", version);
            return SEPFlashProducts::passesControllerGate(gate, *controller);
        };
        if (row.at == nullptr) {
            EXPECT_TRUE(passes(nullptr)) << label;
            continue;
        }
        EXPECT_TRUE(passes(row.at)) << label;
        EXPECT_FALSE(passes(row.below)) << label;
    }
}

// The shipped table: the generic row and a row for every family id the
// product-id normaliser knows, each of a flash mode the flash objects take.
TEST(SEPFlashBuiltInProducts, CoverTheNormalisersFamiliesAndTheGenericRow) {
    const SEPFlashProducts::Data &data = SEPFlashProducts::builtInData();
    std::vector<std::string> ids;
    for (const SEPFlashProducts::ProductRow &row : data.products) {
        ids.push_back(row.productId);
        EXPECT_TRUE(row.info.m_flashMode == 0x07 || row.info.m_flashMode == 0x0E ||
                    row.info.m_flashMode == 0xEF)
            << row.productId;
        EXPECT_EQ(row.productId != PRODUCT_ID_GENERIC_SEP, row.hasMinimum) << row.productId;
        EXPECT_EQ(16u, row.productId.size()) << row.productId;
    }
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), std::string("GENERIC SEP     ")));
    for (size_t i = 0; i < productIdRowCount(); ++i)
        EXPECT_NE(ids.end(),
                  std::find(ids.begin(), ids.end(), std::string(*productIdRows()[i].canonical)))
            << productIdRows()[i].raw;
    EXPECT_EQ(11u, data.flashGate.size());
    EXPECT_EQ(20u, data.resetGate.size());
}

// The shipped table's 34 rows in their classes (the five fields and the
// minimum revision), 33 of them with a minimum, and the named sets.
TEST(SEPFlashBuiltInProducts, HoldEveryRowInItsClass) {
    const SEPFlashProducts::Data &data = SEPFlashProducts::builtInData();
    std::map<std::string, int> classes;
    std::set<std::string> ids;
    int withMinimum = 0;
    std::map<unsigned, int> sets;
    std::map<unsigned, std::set<int>> setModes;
    for (const SEPFlashProducts::ProductRow &row : data.products) {
        ids.insert(row.productId);
        char text[96];
        std::snprintf(text, sizeof(text), "%02X %u %u %u %u %s", row.info.m_flashMode,
                      row.info.m_transferSize, row.info.m_resetWaitMs, row.info.m_acceptFlashError,
                      row.info.m_orderSeps,
                      row.hasMinimum ? std::to_string(row.minimumRevision).c_str() : "none");
        ++classes[text];
        withMinimum += row.hasMinimum ? 1 : 0;
        for (unsigned set : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u})
            if ((row.sets & set) != 0) {
                ++sets[set];
                setModes[set].insert(row.info.m_flashMode);
            }
    }
    EXPECT_EQ(34u, data.products.size());
    EXPECT_EQ(34u, ids.size()) << "a product listed twice";
    EXPECT_EQ(33, withMinimum);
    const std::map<std::string, int> expected = {
        {"07 0 0 0 1 1.000000", 1},
        {"0E 4096 0 0 1 0.020000", 1},
        {"0E 256 0 0 255 0.020000", 1},
        {"0E 4096 0 0 255 0.020000", 2},
        {"EF 0 135000 0 255 0.020000", 1 + 3 + 3},
        {"EF 0 135000 0 255 0.010000", 1 + 3},
        {"EF 0 135000 1 1 0.020000", 3},
        {"EF 0 255000 1 1 0.020000", 1},
        {"EF 0 135000 1 1 1.200000", 1},
        {"EF 0 135000 0 255 1.200000", 2},
        {"EF 0 135000 1 255 0.020000", 7},
        {"EF 0 135000 1 255 0.010000", 1},
        {"EF 0 135000 0 255 0.000000", 1},
        {"EF 0 375000 0 255 0.020000", 1},
        {"EF 0 135000 0 255 none", 1},
    };
    EXPECT_EQ(expected, classes);
    // Reset-capable, device-number-ordered, binary-image, shifted-address
    // and product-matched products.
    EXPECT_EQ((std::map<unsigned, int>{{0x01, 4}, {0x02, 3}, {0x04, 24}, {0x08, 1}, {0x10, 2}}),
              sets);
    EXPECT_EQ(std::set<int>{0xEF}, setModes[0x01]);
    EXPECT_EQ((std::set<int>{0x0E, 0xEF}), setModes[0x02]);
    EXPECT_EQ(std::set<int>{0xEF}, setModes[0x04]);
    for (const SEPFlashProducts::ProductRow &row : data.products) {
        if ((row.sets & 0x02u) != 0 && row.info.m_flashMode == 0xEF) {
            EXPECT_EQ(0.02f, row.minimumRevision) << row.productId;
        }
    }
}
