// The server and its slots from the SMBIOS table of the simulated system,
// found through the EFI system table or the BIOS-area scan.

#include "STORAGEMOD/schema/schematestsupport.h"

#include "discoverserver.h"
#include "discoverslot.h"
#include "interfacekoralmod.h"
#include "schemamodroot.h"
#include "schemaserver.h"
#include "schemaslot.h"
#include "serversmbiosinfopublisher.h"
#include "sim/fakesmbios.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Sim::SmbiosRecord;
namespace SRV = Interface::StorageMod::Server;
namespace SL = Interface::StorageMod::Slot;
namespace KM = Interface::KORALMod;
typedef std::map<std::string, std::string> Texts;

SmbiosRecord bios() {
    std::vector<uint8_t> formatted(0x14, 0);
    formatted[0x04 - 4] = 1;
    formatted[0x05 - 4] = 2;
    formatted[0x08 - 4] = 3;
    return SmbiosRecord::of(0, formatted, {"Zenta", "Z88 v1.40", "03/14/2026"});
}

SmbiosRecord system(uint8_t productString = 2, size_t formattedEnd = 0x1B) {
    std::vector<uint8_t> formatted(formattedEnd - 4, 0);
    const uint8_t numbers[][2] = {{0x04, 1}, {0x05, productString}, {0x06, 3}, {0x07, 4}, {0x19, 5},
                                  {0x1A, 6}};
    for (const auto &n : numbers)
        if (n[0] < formattedEnd)
            formatted[n[0] - 4] = n[1];
    return SmbiosRecord::of(1, formatted,
                            {"Zenta", "Tarvo 560", "Gen11", "CZ2042XYZ", "SKU-77", "Tarvo"});
}

SmbiosRecord processor() { return SmbiosRecord::of(4, std::vector<uint8_t>(0x24, 0), {"CPU 1"}); }

SmbiosRecord slotRecord(uint8_t designation, uint8_t type, uint8_t usage, uint16_t id,
                        uint16_t segment, uint8_t bus, uint8_t devfn,
                        const std::vector<std::string> &strings) {
    std::vector<uint8_t> formatted(0x11 - 4, 0);
    formatted[0x04 - 4] = designation;
    formatted[0x05 - 4] = type;
    formatted[0x07 - 4] = usage;
    formatted[0x09 - 4] = uint8_t(id);
    formatted[0x0A - 4] = uint8_t(id >> 8);
    formatted[0x0D - 4] = uint8_t(segment);
    formatted[0x0E - 4] = uint8_t(segment >> 8);
    formatted[0x0F - 4] = bus;
    formatted[0x10 - 4] = devfn;
    return SmbiosRecord::of(9, formatted, strings);
}

Sim::FakeSmbios machineTable() {
    Sim::FakeSmbios smbios;
    smbios.records = {bios(),
                      system(),
                      processor(),
                      slotRecord(1, 0xB1, 3, 0x0102, 0, 0x3A, 0x10, {"PCIe Slot 1"}),
                      processor(),
                      slotRecord(1, 0xB6, 4, 7, 1, 0x5C, 0x08, {"PCIe Slot 2"}),
                      slotRecord(1, 0xA5, 5, 9, 0, 0x01, 0x00, {"OCP"}),
                      SmbiosRecord::of(127, {})};
    return smbios;
}

class ServerSlotTest : public Sim::SimMachineTest {
protected:
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();

    Core::Device *server() {
        for (Core::Device *child : SchemaTest::childrenOf(*root))
            if (child->hasAttributeValue(KM::Device::ATTR_NAME_TYPE,
                                         Interface::StorageMod::Server::ATTR_VALUE_TYPE_SERVER))
                return child;
        return nullptr;
    }
};

TEST_F(ServerSlotTest, TheServersIdentityFromTheEfiRoute) {
    ASSERT_TRUE(Sim::installSmbios(fs, machineTable()));
    Operations::DiscoverServer op;
    EXPECT_TRUE(op.pFilterImpl()->apply(root).available);
    EXPECT_TRUE(op.visit(static_cast<Schema::ModRoot &>(*root)).isSuccess());
    ASSERT_NE(nullptr, server());
    const Texts expected = {
        {KM::Device::ATTR_NAME_TYPE, Interface::StorageMod::Server::ATTR_VALUE_TYPE_SERVER},
        {SRV::ATTR_NAME_SMBIOS_VERSION, "3.2"},
        {SRV::ATTR_NAME_BIOS_VENDOR, "Zenta"},
        {SRV::ATTR_NAME_BIOS_VERSION, "Z88 v1.40"},
        {SRV::ATTR_NAME_BIOS_RELEASE_DATE, "03/14/2026"},
        {SRV::ATTR_NAME_PRODUCT_MANUFACTURER, "Zenta"},
        {SRV::ATTR_NAME_PRODUCT_NAME, "Tarvo 560"},
        {SRV::ATTR_NAME_PRODUCT_VERSION, "Gen11"},
        {SRV::ATTR_NAME_PRODUCT_SERIAL_NUMBER, "CZ2042XYZ"},
        {SRV::ATTR_NAME_PRODUCT_SKU, "SKU-77"},
        {SRV::ATTR_NAME_PRODUCT_FAMILY, "Tarvo"},
        {SRV::ATTR_NAME_PROCESSOR_SOCKETS, "2"},
    };
    Texts attributes = SchemaTest::attributesOf(*server());
    attributes.erase(KM::Device::ATTR_NAME_UNIQUE_ID);
    EXPECT_EQ(expected, attributes);
    EXPECT_NE(nullptr, server()->getAttribute(SRV::ATTR_NAME_PROCESSOR_SOCKETS).get<int>());
    EXPECT_EQ("SERVER:Tarvo 560", server()->UniqueId());

    // A second run finds the same server again.
    Core::Device *first = server();
    EXPECT_TRUE(op.visit(static_cast<Schema::ModRoot &>(*root)).isSuccess());
    EXPECT_EQ(1u, SchemaTest::childrenOf(*root).size());
    EXPECT_EQ(first, server());
}

TEST_F(ServerSlotTest, ThreeSlotsInTableOrder) {
    ASSERT_TRUE(Sim::installSmbios(fs, machineTable()));
    Operations::DiscoverServer discoverServer;
    discoverServer.visit(static_cast<Schema::ModRoot &>(*root));
    ASSERT_NE(nullptr, server());
    Operations::DiscoverSlot op;
    EXPECT_TRUE(op.visit(static_cast<Schema::Server &>(*server())).isSuccess());
    std::vector<Core::Device *> slots = SchemaTest::childrenOf(*server());
    ASSERT_EQ(3u, slots.size());
    const Texts first = {
        {KM::Device::ATTR_NAME_TYPE, SL::ATTR_VALUE_TYPE_SLOT},
        {SL::ATTR_NAME_SLOT_DESIGNATION, "PCIe Slot 1"},
        {SL::ATTR_NAME_SLOT_IN_USE, SL::ATTR_VALUE_SLOT_IN_USE_FALSE}, // usage 3: available
        {SL::ATTR_NAME_SLOT_TYPE, "177"},
        {SL::ATTR_NAME_SLOT_ID, "258"},
        {SL::ATTR_NAME_SLOT_SEGMENT_NUMBER, "0"},
        {SL::ATTR_NAME_SLOT_BUS, "58"},
        {SL::ATTR_NAME_SLOT_DEVICE_FUNCTION, "16"},
    };
    Texts attributes = SchemaTest::attributesOf(*slots[0]);
    attributes.erase(KM::Device::ATTR_NAME_UNIQUE_ID);
    EXPECT_EQ(first, attributes);
    EXPECT_EQ("Slot:PCIe Slot 1", slots[0]->UniqueId());
    EXPECT_EQ(SL::ATTR_VALUE_SLOT_IN_USE_TRUE,
              slots[1]->getAttributeAsString(SL::ATTR_NAME_SLOT_IN_USE)); // usage 4
    EXPECT_EQ("1", slots[1]->getAttributeAsString(SL::ATTR_NAME_SLOT_SEGMENT_NUMBER));
    EXPECT_EQ(SL::ATTR_VALUE_SLOT_IN_USE_FALSE,
              slots[2]->getAttributeAsString(SL::ATTR_NAME_SLOT_IN_USE)); // usage 5
    EXPECT_EQ("Slot:OCP", slots[2]->UniqueId());
}

TEST_F(ServerSlotTest, EveryRouteToTheTable) {
    struct Row {
        const char *name;
        Sim::FakeSmbios::Route route;
        std::vector<std::string> systabLines;
        std::string version;
    };
    const Row rows[] = {
        {"EFI, 32-bit entry point", Sim::FakeSmbios::EFI_SMBIOS, {}, "3.2"},
        {"EFI, 64-bit entry point", Sim::FakeSmbios::EFI_SMBIOS3, {"ACPI20=0x7ff00000"}, "3.2"},
        {"BIOS area, 32-bit entry point", Sim::FakeSmbios::LEGACY_32, {}, "3.2"},
        {"BIOS area, 64-bit entry point", Sim::FakeSmbios::LEGACY_64, {}, "3.2"},
        // The first key line wins: an earlier SMBIOS3 line naming nothing.
        {"the first key line wins", Sim::FakeSmbios::EFI_SMBIOS, {"SMBIOS3=0x9000"}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        renewMachine(row.name);
        Sim::FakeSmbios smbios = machineTable();
        smbios.route = row.route;
        smbios.systabLines = row.systabLines;
        ASSERT_TRUE(Sim::installSmbios(fs, smbios));
        ServerSMBIOSInfoPublisher publisher;
        EXPECT_EQ(!row.version.empty(), publisher.hasTable());
        if (publisher.hasTable()) {
            EXPECT_EQ(row.version, std::to_string(publisher.majorVersion()) + "." +
                                       std::to_string(publisher.minorVersion()));
        }
    }
}

TEST_F(ServerSlotTest, NoTableNoServer) {
    Operations::DiscoverServer op;
    EXPECT_TRUE(op.visit(static_cast<Schema::ModRoot &>(*root)).isSuccess());
    EXPECT_TRUE(SchemaTest::childrenOf(*root).empty());
}

TEST_F(ServerSlotTest, MissingRecordsAndStrings) {
    Sim::FakeSmbios smbios;
    smbios.records = {system(0, 0x19), slotRecord(0, 1, 4, 1, 0, 2, 3, {}),
                      slotRecord(4, 1, 4, 1, 0, 2, 3, {"only one"})};
    ASSERT_TRUE(Sim::installSmbios(fs, smbios));
    ServerSMBIOSInfoPublisher publisher;
    Schema::Server *fresh = new Schema::Server;
    // A system record without a product name: empty key, no SKU or family
    // read from beyond the short formatted area.
    EXPECT_TRUE(publisher.publishServerAttributes(fresh, *root));
    ASSERT_NE(nullptr, server());
    EXPECT_EQ("SERVER:", server()->UniqueId());
    EXPECT_FALSE(server()->hasAttribute(SRV::ATTR_NAME_PRODUCT_NAME));
    EXPECT_FALSE(server()->hasAttribute(SRV::ATTR_NAME_PRODUCT_SKU));
    EXPECT_FALSE(server()->hasAttribute(SRV::ATTR_NAME_PROCESSOR_SOCKETS));
    EXPECT_EQ("Zenta", server()->getAttributeAsString(SRV::ATTR_NAME_PRODUCT_MANUFACTURER));

    // Slots whose designation is missing (number 0, or beyond the strings)
    // are one slot "Slot:" without a designation attribute.
    Operations::DiscoverSlot op;
    EXPECT_TRUE(op.visit(static_cast<Schema::Server &>(*server())).isSuccess());
    std::vector<Core::Device *> slots = SchemaTest::childrenOf(*server());
    ASSERT_EQ(1u, slots.size());
    EXPECT_EQ("Slot:", slots[0]->UniqueId());
    EXPECT_FALSE(slots[0]->hasAttribute(SL::ATTR_NAME_SLOT_DESIGNATION));
}

TEST_F(ServerSlotTest, ATableWithoutBiosOrSystemRecords) {
    Sim::FakeSmbios smbios;
    smbios.records = {processor()};
    ASSERT_TRUE(Sim::installSmbios(fs, smbios));
    ServerSMBIOSInfoPublisher publisher;
    EXPECT_FALSE(publisher.publishServerAttributes(new Schema::Server, *root));
    ASSERT_NE(nullptr, server());
    EXPECT_EQ("3.2", server()->getAttributeAsString(SRV::ATTR_NAME_SMBIOS_VERSION));
    EXPECT_EQ("1", server()->getAttributeAsString(SRV::ATTR_NAME_PROCESSOR_SOCKETS));
    // No slot records: nothing below the server.
    Operations::DiscoverSlot op;
    EXPECT_TRUE(op.visit(static_cast<Schema::Server &>(*server())).isSuccess());
    EXPECT_TRUE(SchemaTest::childrenOf(*server()).empty());
}

} // namespace
