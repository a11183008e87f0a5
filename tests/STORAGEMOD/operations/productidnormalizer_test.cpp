#include "productidnormalizer.h"

#include "schemaarraycontroller.h"
#include "schemasep.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace SchemaTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace SepIds = Interface::StorageMod::SEP;

namespace {

const char *const VTX = "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_VTX_BRISKEL";

// A device with the product id (null: none) below a controller of the family
// (null: no family attribute), and the part between them.
struct Tree {
    Rooted<Owner> controller;
    Common::shared_ptr<Part> enclosure;
    Common::shared_ptr<Part> device;
};

Tree treeWith(const char *productId, const char *family, bool named = true) {
    Tree tree;
    tree.controller = ownerInTree("AC:1");
    if (named)
        setText(*tree.controller, AC::ATTR_NAME_CONTROLLER_NAME, "ATTR_VALUE_CONTROLLER_NAME_X1");
    if (family)
        setText(*tree.controller, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, family);
    tree.enclosure = attach(*tree.controller, new Part("", "E"));
    tree.device = attach(*tree.enclosure, new Part("", "S"));
    if (productId)
        setText(*tree.device, SepIds::ATTR_NAME_PRODUCT_ID, productId);
    return tree;
}

} // namespace

// The table's shape: every raw id is 16 characters, none is a canonical id,
// and the groups have their sizes in their order.
TEST(ProductIdNormalizer, ModelTableShape) {
    const std::vector<const char *> canonical = {
        PRODUCT_ID_INTERNAL_EXPANDER, PRODUCT_ID_EXTERNAL_EXPANDER,
        PRODUCT_ID_FAMILY_A,          PRODUCT_ID_FAMILY_B,
        PRODUCT_ID_FAMILY_C,          SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D,
        PRODUCT_ID_FAMILY_E};
    std::set<std::string> canonicalTexts(canonical.begin(), canonical.end());
    EXPECT_EQ(7u, canonicalTexts.size());
    EXPECT_EQ(16u, std::string(PRODUCT_ID_FAMILY_C).size());
    EXPECT_EQ("IE ", std::string(PRODUCT_ID_INTERNAL_EXPANDER).substr(0, 3));
    EXPECT_EQ("EE ", std::string(PRODUCT_ID_EXTERNAL_EXPANDER).substr(0, 3));

    std::vector<std::string> groups;
    std::vector<int> sizes;
    std::set<std::string> raws;
    for (size_t i = 0; i < productIdRowCount(); ++i) {
        const ProductIdRow &row = productIdRows()[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(16u, std::string(row.raw).size());
        EXPECT_EQ(0u, canonicalTexts.count(row.raw));
        EXPECT_TRUE(raws.insert(row.raw).second);
        const std::string prefix = std::string(row.raw).substr(0, 3);
        EXPECT_TRUE(prefix != "IE " && prefix != "EE ");
        if (groups.empty() || groups.back() != *row.canonical) {
            groups.push_back(*row.canonical);
            sizes.push_back(0);
        }
        ++sizes.back();
    }
    EXPECT_EQ(std::vector<std::string>(canonical.begin(), canonical.end()), groups);
    EXPECT_EQ((std::vector<int>{2, 1, 3, 3, 5, 2, 4}), sizes);
    EXPECT_EQ(1u, raws.count(PRODUCT_ID_FAMILY_D_LARGE_FORM));
    EXPECT_EQ(1u, raws.count(PRODUCT_ID_FAMILY_D_SMALL_FORM));
}

TEST(ProductIdNormalizer, Cases) {
    struct Row {
        const char *name;
        const char *productId; // null: absent
        const char *family;    // of the controller; null: absent
        std::string expected;
    };
    const std::string internalRaw = productIdRows()[0].raw;
    const std::string familyCRaw = productIdRows()[9].raw;
    const std::string prefixedRaw = "IE " + internalRaw.substr(3);
    const std::vector<Row> rows = {
        {"no product id", nullptr, VTX, ""},
        {"empty product id", "", VTX, ""},
        {"IE under the family", "IE anything     ", VTX, PRODUCT_ID_INTERNAL_EXPANDER},
        {"EE under the family", "EE x", VTX, PRODUCT_ID_EXTERNAL_EXPANDER},
        {"IE under another family", "IE anything     ",
         "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO", "IE anything     "},
        {"IE without family", "IE anything     ", nullptr, "IE anything     "},
        // The prefix rule wins: the rest is never looked up.
        {"IE then a raw id", prefixedRaw.c_str(), nullptr, prefixedRaw},
        {"lower-case prefix", "ie anything     ", VTX, "ie anything     "},
        {"prefix without blank", "IEanything      ", VTX, "IEanything      "},
        {"prefix alone", "IE", VTX, "IE"},
        {"raw internal", internalRaw.c_str(), nullptr, PRODUCT_ID_INTERNAL_EXPANDER},
        {"raw external", productIdRows()[2].raw, nullptr, PRODUCT_ID_EXTERNAL_EXPANDER},
        {"raw family A", "Zenta SS-4100.2 ", nullptr, PRODUCT_ID_FAMILY_A},
        {"raw family B", "Zenta SB-40c    ", nullptr, PRODUCT_ID_FAMILY_B},
        {"raw family C", familyCRaw.c_str(), VTX, PRODUCT_ID_FAMILY_C},
        {"raw family D large", PRODUCT_ID_FAMILY_D_LARGE_FORM, nullptr,
         SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D},
        {"raw family D small", PRODUCT_ID_FAMILY_D_SMALL_FORM, nullptr,
         SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D},
        {"raw family E", "Zenta SIM-12G   ", nullptr, PRODUCT_ID_FAMILY_E},
        {"raw id without its blanks", "Zenta SIM-12G", nullptr, "Zenta SIM-12G"},
        {"raw id in other case", "ZENTA SIM-12G   ", nullptr, "ZENTA SIM-12G   "},
        {"canonical C", PRODUCT_ID_FAMILY_C, nullptr, PRODUCT_ID_FAMILY_C},
        {"canonical D", SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D, nullptr,
         SepIds::ATTR_VALUE_PRODUCT_ID_FAMILY_D},
        {"canonical internal, other family", PRODUCT_ID_INTERNAL_EXPANDER, nullptr,
         PRODUCT_ID_INTERNAL_EXPANDER},
        {"unknown", "Other Box 9000  ", VTX, "Other Box 9000  "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Tree tree = treeWith(row.productId, row.family);
        EXPECT_EQ(row.expected, normalizeProductId(tree.device));
        // Only read: the device keeps its id.
        if (row.productId) {
            EXPECT_EQ(row.productId,
                      tree.device->getAttributeAsString(SepIds::ATTR_NAME_PRODUCT_ID));
        }
    }
}

// The family is read on the nearest device that carries a controller name;
// without one on the way up, on the root.
TEST(ProductIdNormalizer, FamilyOfTheNearestNamedDevice) {
    // The part between carries a name but no family: the controller's family
    // above it is not consulted.
    Tree named = treeWith("IE x", VTX);
    setText(*named.enclosure, AC::ATTR_NAME_CONTROLLER_NAME, "ATTR_VALUE_CONTROLLER_NAME_X2");
    EXPECT_EQ("IE x", normalizeProductId(named.device));
    setText(*named.enclosure, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, VTX);
    EXPECT_EQ(PRODUCT_ID_INTERNAL_EXPANDER, normalizeProductId(named.device));

    // The device itself may carry the name.
    Tree self = treeWith("EE x", nullptr);
    setText(*self.device, AC::ATTR_NAME_CONTROLLER_NAME, "ATTR_VALUE_CONTROLLER_NAME_X2");
    setText(*self.device, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, VTX);
    EXPECT_EQ(PRODUCT_ID_EXTERNAL_EXPANDER, normalizeProductId(self.device));

    // No name anywhere: the controller's family is passed by, the root's counts.
    Tree unnamed = treeWith("IE x", VTX, false);
    EXPECT_EQ("IE x", normalizeProductId(unnamed.device));
    setText(*unnamed.controller.root, AC::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY, VTX);
    EXPECT_EQ(PRODUCT_ID_INTERNAL_EXPANDER, normalizeProductId(unnamed.device));
}

TEST(ProductIdNormalizer, ConcurrentCallersGetTheirOwnResults) {
    Tree a = treeWith("Zenta DE-2700 SF", nullptr);
    Tree b = treeWith("IE y", VTX);
    std::vector<std::string> fromA, fromB;
    std::thread first([&] {
        for (int i = 0; i < 200; ++i)
            fromA.push_back(normalizeProductId(a.device));
    });
    std::thread second([&] {
        for (int i = 0; i < 200; ++i)
            fromB.push_back(normalizeProductId(b.device));
    });
    first.join();
    second.join();
    EXPECT_EQ(std::vector<std::string>(200, PRODUCT_ID_FAMILY_C), fromA);
    EXPECT_EQ(std::vector<std::string>(200, PRODUCT_ID_INTERNAL_EXPANDER), fromB);
}
