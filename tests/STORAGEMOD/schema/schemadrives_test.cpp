// Drives behind a non-RAID adapter, tape drives and phys: keys and ids,
// equality and merging on rediscovery.

#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphy.h"
#include "schematapedrive.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace SchemaTest;

// An address of count fields: "f0", "f1", ... joined with "\r\n".
std::string fields(size_t count, const std::string &prefix = "f") {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += "\r\n";
        text += prefix + std::to_string(i);
    }
    return text;
}

std::string separators(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "\r\n";
    return text;
}

// The identity bytes behind the key: the text, then zeros up to 1024 bytes,
// or one zero when the text is longer.
std::string identityBuffer(const std::string &identity) {
    std::string buffer = identity;
    buffer.resize(identity.size() < 1024 ? 1024 : identity.size() + 1, '\0');
    return buffer;
}

std::string expectedKey(const std::string &identity) {
    return "NONZAPD:" + crcDecimal(identityBuffer(identity));
}

uint32_t crcOf(const std::string &bytes) {
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

// Sets bytes at..at+3 of the identity so that the key's CRC becomes 0: the
// CRC is affine in those 32 bits, so one linear system over GF(2) gives them.
bool forgeZeroCrc(std::string &identity, size_t at) {
    auto crcWith = [&](uint32_t x) {
        std::string text = identity;
        for (int k = 0; k < 4; ++k)
            text[at + k] = char((x >> (8 * k)) & 0xFF);
        return crcOf(identityBuffer(text));
    };
    const uint32_t base = crcWith(0);
    uint32_t column[32];
    for (int i = 0; i < 32; ++i)
        column[i] = crcWith(1u << i) ^ base;
    // Row r: bit r of every column, and bit r of base on the right.
    uint32_t row[32];
    uint32_t rhs[32];
    for (int r = 0; r < 32; ++r) {
        row[r] = 0;
        for (int i = 0; i < 32; ++i)
            row[r] |= ((column[i] >> r) & 1u) << i;
        rhs[r] = (base >> r) & 1u;
    }
    for (int i = 0; i < 32; ++i) {
        int pivot = i;
        while (pivot < 32 && ((row[pivot] >> i) & 1u) == 0)
            ++pivot;
        if (pivot == 32)
            return false;
        std::swap(row[i], row[pivot]);
        std::swap(rhs[i], rhs[pivot]);
        for (int r = 0; r < 32; ++r)
            if (r != i && ((row[r] >> i) & 1u) != 0) {
                row[r] ^= row[i];
                rhs[r] ^= rhs[i];
            }
    }
    uint32_t x = 0;
    for (int i = 0; i < 32; ++i)
        x |= rhs[i] << i;
    for (int k = 0; k < 4; ++k)
        identity[at + k] = char((x >> (8 * k)) & 0xFF);
    return crcOf(identityBuffer(identity)) == 0;
}

typedef Schema::NonZentaArrayPhysicalDrive Direct;

} // namespace

// --- drives behind a non-RAID adapter ----------------------------------------

TEST(NonZentaArrayPhysicalDrive, KeyIsTheCrcOfBothAddressesReformed) {
    const std::string full = fields(28);
    const std::string other = fields(28, "g");
    const std::string over = fields(40);
    const std::string long600 = fields(28) + std::string(600, 'x'); // both together past 1023 bytes
    // The rest of a longer text stays in the last field, its line ends blanked.
    std::string overRest = "f27";
    for (int i = 28; i < 40; ++i)
        overRest += "  f" + std::to_string(i);
    const struct Case {
        const char *name;
        std::string drive, nvme, identity;
    } cases[] = {
        {"same address twice", full, full, full + full},
        {"another NVMe address", full, other, full + other},
        {"both empty: 54 separators", "", "", separators(54)},
        {"three fields come back with 28", "a\r\nb\r\nc", "",
         "a\r\nb\r\nc" + separators(25) + separators(27)},
        {"more than 28 fields come back with 28", over, "",
         fields(27) + "\r\n" + overRest + separators(27)},
        {"identity of exactly 1023 bytes", std::string(1023 - 54, 'y'), "",
         std::string(1023 - 54, 'y') + separators(54)},
        {"identity of 1024 bytes", std::string(1024 - 54, 'y'), "",
         std::string(1024 - 54, 'y') + separators(54)},
        {"identity longer than the buffer", long600, long600, long600 + long600},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.identity, Direct::identityText(c.drive, c.nvme)) << c.name;
        Direct drive(c.drive, c.nvme);
        EXPECT_EQ(expectedKey(c.identity), drive.getKey()) << c.name;
        EXPECT_EQ(drive.getKey(), drive.UniqueId()) << c.name;
    }
    EXPECT_EQ(108u, separators(54).size());
}

TEST(NonZentaArrayPhysicalDrive, KeyForCrcZeroIsTheSingleDigit) {
    // Drive address "????" + 27 separators, NVMe address empty.
    std::string identity = "ABCD" + separators(54);
    ASSERT_TRUE(forgeZeroCrc(identity, 0));
    EXPECT_EQ("NONZAPD:0", Direct(identity.substr(0, 4 + 54), "").getKey());
}

TEST(NonZentaArrayPhysicalDrive, DifferentAddressesGiveDifferentKeys) {
    const std::string base = fields(28);
    std::string early = base;
    early[10] = 'Z';
    // Long addresses that differ only after the first 1023 bytes.
    const std::string longA = fields(28) + std::string(1100, 'a') + "1";
    const std::string longB = fields(28) + std::string(1100, 'a') + "2";
    // Addresses that differ only after a zero byte.
    const std::string zeroA = std::string("f0\0A", 4) + separators(27);
    const std::string zeroB = std::string("f0\0B", 4) + separators(27);
    // More than 28 fields, differing only in field 35.
    std::string overB = fields(40);
    const std::string overA = overB;
    overB.replace(overB.find("f35"), 3, "F35");
    const struct Case {
        const char *name;
        std::string driveA, nvmeA, driveB, nvmeB;
    } cases[] = {
        {"one early byte", base, base, early, early},
        {"same drive, other NVMe address", base, base, base, early},
        {"drive and NVMe addresses swapped", base, early, early, base},
        {"only beyond byte 1023", longA, "", longB, ""},
        {"only beyond byte 1023 of the NVMe address", base, longA, base, longB},
        {"only after a zero byte", zeroA, "", zeroB, ""},
        {"only in field 35", overA, "", overB, ""},
    };
    for (const Case &c : cases) {
        Direct a(c.driveA, c.nvmeA), b(c.driveB, c.nvmeB);
        EXPECT_NE(a.getKey(), b.getKey()) << c.name;
        EXPECT_FALSE(a.IsSameDevice(&b)) << c.name;
        EXPECT_FALSE(b.IsSameDevice(&a)) << c.name;
    }
    Direct again(base, base), same(base, base);
    EXPECT_TRUE(again.IsSameDevice(&same));
}

TEST(NonZentaArrayPhysicalDrive, TransportsAndCloneKeepTheAddresses) {
    const std::string drive = fields(28, "d");
    const std::string nvme = fields(28, "n");
    Direct original(drive, nvme);
    Core::DevicePtr copy = original.Clone();
    for (Direct *device : {&original, static_cast<Direct *>(copy.get())}) {
        EXPECT_EQ(drive, device->ConcreteSCSIDevice::getAddress());
        EXPECT_EQ(drive, device->ConcreteATADevice::getAddress());
        EXPECT_EQ(drive, device->ConcreteCSMIDevice::getAddress());
        EXPECT_EQ(nvme, device->ConcreteNVMEDevice::getAddress());
        EXPECT_EQ(original.getKey(), device->getKey());
    }
    EXPECT_EQ(nullptr, dynamic_cast<BMICDevice *>(copy.get()));
}

TEST(NonZentaArrayPhysicalDrive, RediscoveredDriveKeepsOnlyTheFreshAttributes) {
    Core::DevicePtr root = makeRoot();
    Common::shared_ptr<Schema::HostBusAdapter> hba(new Schema::HostBusAdapter("hba"));
    hba->addAttribute(text(Storage::HostBusAdapter::ATTR_NAME_PCI_BUS, "3"));
    root->AddDevice(hba);

    const std::string address = fields(28);
    Common::shared_ptr<Direct> kept = attach(*hba, new Direct(address, address));
    // The id carries nothing of the parent.
    EXPECT_EQ(expectedKey(address + address), kept->UniqueId());
    kept->addAttribute(text("ATTR_NAME_MODEL", "read earlier"));

    Common::shared_ptr<Direct> fresh = attach(*hba, new Direct(address, address));
    ASSERT_EQ(1u, childrenOf(*hba).size());
    EXPECT_FALSE(fresh->HasParent());
    EXPECT_EQ(
        (std::vector<std::string>{
            std::string(DeviceIds::ATTR_NAME_TYPE) + "=" +
                Storage::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE,
            std::string(DeviceIds::ATTR_NAME_UNIQUE_ID) + "=" + kept->getKey()}),
        attributeList(*kept));
}

TEST(NonZentaArrayPhysicalDrive, LongAddressesDifferingLateStayTwoDrives) {
    Core::DevicePtr root = makeRoot();
    Common::shared_ptr<Schema::HostBusAdapter> hba =
        attach(*root, new Schema::HostBusAdapter("hba"));
    const std::string longA = fields(28) + std::string(1100, 'a') + "1";
    const std::string longB = fields(28) + std::string(1100, 'a') + "2";
    hba->AddDevice(Core::DevicePtr(new Direct(longA, "")));
    hba->AddDevice(Core::DevicePtr(new Direct(longB, "")));
    std::vector<std::string> ids = childIds(*hba);
    ASSERT_EQ(2u, ids.size());
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(expectedKey(longA + separators(27)), ids[0]);
}

// --- tape drives -------------------------------------------------------------

namespace {

// Root, array controller, and below it a drive cage.
struct TapeTree {
    Core::DevicePtr root = makeRoot();
    Common::shared_ptr<Owner> controller = attach(root, new Owner(ARRAY_CONTROLLER, "AC:1"));
    Common::shared_ptr<Part> cage =
        attach(controller, new Part(Storage::DriveCage::ATTR_VALUE_TYPE_DRIVE_CAGE, "cage"));
};

} // namespace

TEST(TapeDrive, IdNestsTheNumberInTheOwningController) {
    TapeTree tree;
    const std::string c = tree.controller->UniqueId();
    Common::shared_ptr<Schema::HostBusAdapter> hba(new Schema::HostBusAdapter("hba"));
    hba->addAttribute(text(Storage::HostBusAdapter::ATTR_NAME_PCI_BUS, "7"));
    tree.root->AddDevice(hba);
    Core::DevicePtr failed(new Schema::FailedArrayController("F"));
    tree.root->AddDevice(failed);
    Common::shared_ptr<Owner> plain = attach(tree.root, new Owner("CONTROLLER", "C:P"));

    const NestingCase cases[] = {
        {"below the controller", tree.controller.get(), 0, c + ",TD:0"},
        {"below a drive cage: the cage plays no part", tree.cage.get(), 3, c + ",TD:3"},
        {"number 65535", tree.controller.get(), 65535, c + ",TD:65535"},
        {"below a host bus adapter", hba.get(), 4, "HBA:7_,TD:4"},
        {"below a failed controller", failed.get(), 5, "FAC:F,TD:5"},
        {"no controller above: the parent stands in", plain.get(), 6, plain->UniqueId() + ",TD:6"},
    };
    for (const NestingCase &k : cases) {
        Common::shared_ptr<Schema::TapeDrive> tape =
            attach(*k.parent, new Schema::TapeDrive("td", k.number));
        EXPECT_EQ(k.expected, tape->UniqueId()) << k.name;
        EXPECT_EQ(std::to_string(k.number),
                  tape->getAttributeAsString(Storage::TapeDrive::ATTR_NAME_DEVICE_NUMBER))
            << k.name;
    }
    // Composed anew on every call: it follows the adapter's id.
    Common::shared_ptr<Schema::TapeDrive> behindHba = attach(*hba, new Schema::TapeDrive("td", 9));
    hba->addAttribute(text(Storage::HostBusAdapter::ATTR_NAME_WWN_PORT, "5001"));
    EXPECT_EQ("HBA:5001,TD:9", behindHba->UniqueId());
    EXPECT_EQ("xxx", Schema::TapeDrive("td", 1).UniqueId());
}

TEST(TapeDrive, RediscoveredTapeKeepsEarlierAttributes) {
    TapeTree tree;
    Common::shared_ptr<Schema::TapeDrive> kept =
        attach(*tree.cage, new Schema::TapeDrive("address one", 3));
    kept->addAttribute(text("ATTR_NAME_MODEL", "read earlier"));

    Common::shared_ptr<Schema::TapeDrive> fresh(new Schema::TapeDrive("address two", 3));
    fresh->addAttribute(text("ATTR_NAME_SERIAL_NUMBER", "SN"));
    EXPECT_TRUE(fresh->IsSameDevice(kept.get()));
    tree.cage->AddDevice(fresh);
    tree.cage->AddDevice(Core::DevicePtr(new Schema::TapeDrive("address three", 4)));

    const std::string c = tree.controller->UniqueId();
    EXPECT_EQ((std::vector<std::string>{c + ",TD:3", c + ",TD:4"}), childIds(*tree.cage));
    EXPECT_EQ("read earlier", kept->getAttributeAsString("ATTR_NAME_MODEL"));
    EXPECT_EQ("SN", kept->getAttributeAsString("ATTR_NAME_SERIAL_NUMBER"));
    EXPECT_EQ("address one", kept->getAddress());
}

TEST(TapeDrive, CloneKeepsNumberAndAddress) {
    Schema::TapeDrive tape("td address", 12);
    Core::DevicePtr copy = tape.Clone();
    Schema::TapeDrive *typed = dynamic_cast<Schema::TapeDrive *>(copy.get());
    ASSERT_NE(nullptr, typed);
    EXPECT_EQ(12, typed->getDeviceNumber());
    EXPECT_EQ("td address", typed->getAddress());
    EXPECT_FALSE(Schema::TapeDrive("td address", 13).IsSameDevice(typed));
}

// --- phys --------------------------------------------------------------------

TEST(Phy, IdNestsTheNumberInTheParent) {
    TapeTree tree;
    Common::shared_ptr<Part> expander =
        attach(tree.controller, new Part(Storage::Expander::ATTR_VALUE_TYPE_EXPANDER, "exp"));
    Common::shared_ptr<Schema::TapeDrive> tape =
        attach(*tree.controller, new Schema::TapeDrive("td", 3));

    const NestingCase cases[] = {
        {"phy 0 of an expander", expander.get(), 0, expander->UniqueId() + ",PY:0"},
        {"phy 1 of an expander", expander.get(), 1, expander->UniqueId() + ",PY:1"},
        {"phy of a tape drive: its whole id", tape.get(), 1,
         tree.controller->UniqueId() + ",TD:3,PY:1"},
        {"phy 65535", expander.get(), 65535, expander->UniqueId() + ",PY:65535"},
    };
    for (const NestingCase &k : cases) {
        Common::shared_ptr<Schema::Phy> phy = attach(*k.parent, new Schema::Phy(k.number));
        EXPECT_EQ(k.expected, phy->UniqueId()) << k.name;
        EXPECT_EQ(k.number, phy->getPhyNumber()) << k.name;
    }
    EXPECT_EQ("xxx", Schema::Phy(2).UniqueId());
}

TEST(Phy, NumberAttributeHoldsTheNumber) {
    Schema::Phy phy(7);
    Core::AttributeValue number = phy.getAttribute(Storage::Phy::ATTR_NAME_PHY_NUMBER);
    ASSERT_NE(nullptr, number.get<unsigned short>());
    EXPECT_EQ(7, *number.get<unsigned short>());
    EXPECT_EQ("7", number.text());
    Core::DevicePtr copy = phy.Clone();
    EXPECT_EQ(7, *copy->getAttribute(Storage::Phy::ATTR_NAME_PHY_NUMBER).get<unsigned short>());
}

TEST(Phy, EqualNumbersAreTheSamePhyWhateverTheParent) {
    TapeTree tree;
    Common::shared_ptr<Schema::Phy> a(new Schema::Phy(4));
    Common::shared_ptr<Schema::Phy> b(new Schema::Phy(4));
    tree.controller->AddDevice(a);
    tree.cage->AddDevice(b);
    EXPECT_TRUE(a->IsSameDevice(b.get()));
    EXPECT_NE(a->UniqueId(), b->UniqueId());
    Schema::Phy other(5);
    EXPECT_FALSE(a->IsSameDevice(&other));

    // Below one parent a rediscovered phy merges, another number is added.
    a->addAttribute(text("ATTR_NAME_LINK_RATE", "12G"));
    tree.controller->AddDevice(Core::DevicePtr(new Schema::Phy(4)));
    tree.controller->AddDevice(Core::DevicePtr(new Schema::Phy(5)));
    size_t phys = 0;
    for (Core::DeviceList::iterator it = tree.controller->ChildrenBegin();
         it != tree.controller->ChildrenEnd(); ++it)
        if (dynamic_cast<Schema::Phy *>(it->get()) != nullptr)
            ++phys;
    EXPECT_EQ(2u, phys);
    EXPECT_EQ("12G", a->getAttributeAsString("ATTR_NAME_LINK_RATE"));
}
