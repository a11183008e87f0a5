#include "controlleridentification.h"
#include "deviceaddress.h"
#include "discoverarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "discoveryservices.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "adapterfields.h"
#include "sim/fakemachine.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace DiscoveryTest;
namespace AC = Interface::StorageMod::ArrayController;
namespace HBAIds = Interface::StorageMod::HostBusAdapter;

namespace {

// A host bus adapter's device address with the fields the discovery reads.
struct AdapterAddress {
    std::string device = "10F00A30";
    std::string subsystem = "10F04A01";
    std::string node = "/dev/mpt2ctl:CSMIDEVID:0";
    std::string slot = "S:4";
    std::string serial = "SVZ0042";
    std::string firmware = "2.0.15.0";
    std::string optionRom = "7.21.0.1";
    std::string pci = "0000070000";
    std::string databaseName;
    std::string kind = "CSMI_HBA";
    std::string ideChannel;

    std::string text() const {
        DeviceAddress::Fields fields;
        fields[DeviceAddress::pciDeviceId] = device;
        fields[DeviceAddress::pciSubsystemId] = subsystem;
        fields[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:07:00.0";
        fields[DeviceAddress::nodeName] = node;
        fields[DeviceAddress::slot] = slot;
        fields[DeviceAddress::serialNumber] = serial;
        fields[DeviceAddress::firmwareVersion] = firmware;
        fields[DeviceAddress::optionRomVersion] = optionRom;
        fields[DeviceAddress::nodeState] = "OK";
        fields[DeviceAddress::pciLocation] = pci;
        fields[DeviceAddress::adapterName] = databaseName;
        fields[DeviceAddress::deviceKind] = kind;
        fields[DeviceAddress::ideChannel] = ideChannel;
        return DeviceAddress::join(fields);
    }
};

// The adapter of an address after publishAdapterAttributes, and its answer.
struct Published {
    Common::shared_ptr<Schema::HostBusAdapter> adapter;
    bool attach = false;
};

Published publishOf(const AdapterAddress &address) {
    Operations::DiscoverHostBusAdapter operation;
    Published out;
    out.adapter =
        Common::shared_ptr<Schema::HostBusAdapter>(new Schema::HostBusAdapter(address.text()));
    out.attach = operation.publishAdapterAttributes(*out.adapter, address.text());
    return out;
}

// The value of a name, "" when absent; presence checked separately.
std::string valueOf(const Published &published, const std::string &name) {
    return published.adapter->getAttributeAsString(name);
}

} // namespace

TEST(DiscoverHostBusAdapterAttributes, AdapterTypeByKind) {
    const std::pair<const char *, const char *> rows[] = {
        {"CSMI_HBA", HBAIds::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA},
        {"NVME_DEVICE", HBAIds::ATTR_VALUE_ADAPTER_TYPE_NVME},
        {"DUMB_HBA", HBAIds::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA},
        {"csmi_hba", HBAIds::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA},
        {"", HBAIds::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA},
    };
    for (const auto &row : rows) {
        AdapterAddress a;
        a.kind = row.first;
        EXPECT_EQ(row.second, valueOf(publishOf(a), HBAIds::ATTR_NAME_ADAPTER_TYPE)) << row.first;
    }
}

TEST(DiscoverHostBusAdapterAttributes, SlotOnlyFromThePlainSlotForm) {
    const std::pair<const char *, const char *> rows[] = {
        {"S:4", "4"},
        {"S:12", "12"},
        {"UNKNOWN", HBAIds::ATTR_VALUE_SLOT_UNKNOWN},
        {"T:1:2", HBAIds::ATTR_VALUE_SLOT_UNKNOWN},
        {"C:1:2:3:4:5:6", HBAIds::ATTR_VALUE_SLOT_UNKNOWN},
        {"S:UNKNOWN", HBAIds::ATTR_VALUE_SLOT_UNKNOWN},
        {"S", "S"},
        {"S:", ""},
    };
    for (const auto &row : rows) {
        AdapterAddress a;
        a.slot = row.first;
        Published p = publishOf(a);
        EXPECT_EQ(row.second, valueOf(p, HBAIds::ATTR_NAME_SLOT)) << row.first;
        EXPECT_EQ(*row.second != '\0', p.adapter->hasAttribute(HBAIds::ATTR_NAME_SLOT))
            << row.first;
    }
}

TEST(DiscoverHostBusAdapterAttributes, IdentifiersAsDecimalAndEightHexDigits) {
    struct Row {
        const char *field;
        const char *decimal;
        const char *hex;
    };
    const Row rows[] = {
        {"1A0", "416", "000001A0"},
        {"10f04a01", "284183041", "10F04A01"},
        {"FFFFFFFF", "4294967295", "FFFFFFFF"},
        {"", "0", "00000000"},
        {"123456789", "0", "00000000"},
    };
    for (const Row &row : rows) {
        AdapterAddress a;
        a.subsystem = row.field;
        a.device = row.field;
        Published p = publishOf(a);
        EXPECT_EQ(row.decimal, valueOf(p, HBAIds::ATTR_NAME_SUBSYSTEM_ID)) << row.field;
        EXPECT_EQ(row.hex, valueOf(p, HBAIds::ATTR_NAME_SUBSYSTEM_ID_HEX)) << row.field;
        EXPECT_EQ(row.decimal, valueOf(p, HBAIds::ATTR_NAME_DEVICE_ID)) << row.field;
        EXPECT_EQ(row.hex, valueOf(p, HBAIds::ATTR_NAME_DEVICE_ID_HEX)) << row.field;
    }
}

TEST(DiscoverHostBusAdapterAttributes, PciLocationDecidesAttaching) {
    struct Row {
        const char *field;
        bool attach;
        std::vector<std::string> parts; // domain, bus, device, function; "" absent
    };
    const Row rows[] = {
        {"00AB1C0D07", true, {"171", "28", "13", "7"}},
        {"FFFF07FF00", true, {"", "7", "", "0"}},
        {"100001C0D07", true, {"65536", "28", "13", "7"}},
        {"FFFFFFFF01000000", false, {"", "", "", ""}},
        {"00001C0D", false, {"", "", "", ""}},
        {"00AB1C0D0", false, {"", "", "", ""}},
        {"", false, {"", "", "", ""}},
    };
    const char *names[] = {HBAIds::ATTR_NAME_PCI_DOMAIN, HBAIds::ATTR_NAME_PCI_BUS,
                           HBAIds::ATTR_NAME_PCI_DEVICE, HBAIds::ATTR_NAME_PCI_FUNCTION};
    for (const Row &row : rows) {
        AdapterAddress a;
        a.pci = row.field;
        Published p = publishOf(a);
        EXPECT_EQ(row.attach, p.attach) << row.field;
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(row.parts[i], valueOf(p, names[i])) << row.field << " " << names[i];
            EXPECT_EQ(!row.parts[i].empty(), p.adapter->hasAttribute(names[i]))
                << row.field << " " << names[i];
        }
        // The other steps run all the same.
        EXPECT_EQ(AC::ATTR_VALUE_STATUS_OK, valueOf(p, AC::ATTR_NAME_STATUS)) << row.field;
        EXPECT_EQ("/dev/mpt2ctl:CSMIDEVID:0", valueOf(p, HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
    }
}

TEST(DiscoverHostBusAdapterAttributes, NameTables) {
    struct Row {
        const char *subsystem;
        const char *databaseName;
        const char *codeName; // "": none
        const char *marketing;
    };
    const Row rows[] = {
        {"10F04A01", "PCI DB Name", HBAIds::ATTR_VALUE_HBA_NAME_TARVO_8I,
         "Zenta Tarvo 8i SAS Host Bus Adapter"},
        {"10F04A02", "", HBAIds::ATTR_VALUE_HBA_NAME_TARVO_8E,
         "Zenta Tarvo 8e SAS Host Bus Adapter"},
        {"10F04A03", "", HBAIds::ATTR_VALUE_HBA_NAME_TARVO_16I,
         "Zenta Tarvo 16i SAS Host Bus Adapter"},
        {"10F04A04", "", HBAIds::ATTR_VALUE_HBA_NAME_MELDA_4I,
         "Zenta Melda 4i Tri-Mode Host Bus Adapter"},
        {"10F04A05", "", HBAIds::ATTR_VALUE_HBA_NAME_MELDA_8I,
         "Zenta Melda 8i Tri-Mode Host Bus Adapter"},
        {"10F04A06", "PCI DB Name", "", "PCI DB Name"},
        {"10F04A06", "", "", "Host Bus Adapter"},
        {"00004A01", "", "", "Host Bus Adapter"},
    };
    for (const Row &row : rows) {
        AdapterAddress a;
        a.subsystem = row.subsystem;
        a.databaseName = row.databaseName;
        Published p = publishOf(a);
        EXPECT_EQ(row.codeName, valueOf(p, HBAIds::ATTR_NAME_HBA_NAME)) << row.subsystem;
        EXPECT_EQ(*row.codeName != '\0', p.adapter->hasAttribute(HBAIds::ATTR_NAME_HBA_NAME))
            << row.subsystem;
        EXPECT_EQ(row.marketing, valueOf(p, AC::ATTR_NAME_MARKETING_NAME)) << row.subsystem;
    }
    // Without a subsystem id there is no row to look up.
    Schema::HostBusAdapter bare(AdapterAddress().text());
    EXPECT_EQ("Host Bus Adapter", Operations::DiscoverHostBusAdapter::lookupHbaMarketingName(bare));
    Operations::DiscoverHostBusAdapter operation;
    operation.publishHbaCodeName(bare);
    EXPECT_FALSE(bare.hasAttribute(HBAIds::ATTR_NAME_HBA_NAME));
}

TEST(DiscoverHostBusAdapterAttributes, TextFieldsAndEmptyOnes) {
    AdapterAddress a;
    a.ideChannel = "1";
    Published p = publishOf(a);
    EXPECT_EQ("SVZ0042",
              valueOf(p, Interface::StorageMod::StorageEnclosure::ATTR_NAME_SERIAL_NUMBER));
    EXPECT_EQ("2.0.15.0", valueOf(p, AC::ATTR_NAME_FIRMWARE_VERSION));
    EXPECT_EQ("7.21.0.1", valueOf(p, AC::ATTR_NAME_OPTION_ROM_VERSION));
    EXPECT_EQ("1", valueOf(p, HBAIds::ATTR_NAME_DEVICE_IDE_CHANNEL));
    EXPECT_EQ(HBAIds::ATTR_VALUE_BUS_TYPE_PCI, valueOf(p, HBAIds::ATTR_NAME_BUS_TYPE));
    EXPECT_EQ(HBA, valueOf(p, DeviceIds::ATTR_NAME_TYPE));

    AdapterAddress empty;
    empty.serial = empty.firmware = empty.optionRom = empty.node = "";
    Published q = publishOf(empty);
    for (const char *name :
         {Interface::StorageMod::StorageEnclosure::ATTR_NAME_SERIAL_NUMBER,
          AC::ATTR_NAME_FIRMWARE_VERSION, AC::ATTR_NAME_OPTION_ROM_VERSION,
          HBAIds::ATTR_NAME_DEVICE_NODE_NAME, HBAIds::ATTR_NAME_DEVICE_IDE_CHANNEL})
        EXPECT_FALSE(q.adapter->hasAttribute(name)) << name;
}

TEST(DiscoverHostBusAdapterAttributes, TheOperationFrame) {
    Operations::DiscoverHostBusAdapter operation;
    EXPECT_EQ("OPERATION_DISCOVER_HOST_BUS_ADAPTERS", operation.name());
    EXPECT_EQ(2, operation.type());
    EXPECT_EQ(7, operation.flags());
    EXPECT_TRUE(operation.pFilterImpl()->apply(Core::DevicePtr()).available);
}

// --- the whole machine -----------------------------------------------------------------

namespace {

class ModuleRootDiscovery : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        resetCommandCache();
        resetAllowedControllerDiscovery();
    }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }
};

} // namespace

TEST_F(ModuleRootDiscovery, ControllersThenAdaptersWithStableIds) {
    Sim::SimArrayController &c = *buildMixedMachine(*this, true).silent;

    Core::DevicePtr root = newRoot();
    Core::DeviceOperationPtr controllers(new Operations::DiscoverArrayController(testTables()));
    Core::DeviceOperationPtr adapters(new Operations::DiscoverHostBusAdapter(testTables()));
    EXPECT_TRUE(root->PerformOperation(controllers).isSuccess());
    EXPECT_TRUE(root->PerformOperation(adapters).isSuccess());
    const std::vector<Child> first = childrenSeen(root);

    // The lists as the discovery gives them (their order is the machine's).
    ControllerIdentificationTables identification(testTables());
    StorageAdapterIterator lists(identification);
    std::vector<std::string> expectedBuses = busesOf(lists.controllers);
    ASSERT_EQ(3u, expectedBuses.size());
    // Equal descriptors ("UNKNOWN"): the controllers come in reverse order.
    std::reverse(expectedBuses.begin(), expectedBuses.end());
    for (const Common::list<std::string> *list :
         {&lists.csmiAdapters, &lists.nvmeDevices, &lists.otherAdapters})
        for (const std::string &bus : busesOf(*list))
            expectedBuses.push_back(bus);
    std::vector<std::string> buses;
    std::set<std::string> ids;
    for (const Child &child : first) {
        buses.push_back(child.bus);
        ids.insert(child.id);
    }
    EXPECT_EQ(expectedBuses, buses);
    EXPECT_EQ(first.size(), ids.size()) << "unique ids";
    ASSERT_EQ(6u, first.size());

    std::map<std::string, Core::DevicePtr> byBus;
    for (const Core::DevicePtr &child : childrenOf(root))
        byBus[child->getAttributeAsString(AC::ATTR_NAME_PCI_BUS)] = child;
    EXPECT_EQ(ARRAY_CONTROLLER, byBus["5"]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
    EXPECT_EQ("2", byBus["5"]->getAttributeAsString(AC::ATTR_NAME_SLOT));
    EXPECT_EQ("Zenta Karbisto E110",
              byBus["5"]->getAttributeAsString(AC::ATTR_NAME_MARKETING_NAME));
    EXPECT_EQ("AC:", byBus["5"]->UniqueId().substr(0, 3));
    EXPECT_EQ(ARRAY_CONTROLLER, byBus["8"]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
    EXPECT_EQ("10", byBus["8"]->getAttributeAsString(AC::ATTR_NAME_SLOT));
    EXPECT_EQ(FAILED_CONTROLLER, byBus["9"]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
    EXPECT_EQ(AC::ATTR_VALUE_STATUS_COMMUNICATION_FAILED,
              byBus["9"]->getAttributeAsString(AC::ATTR_NAME_STATUS));
    EXPECT_EQ("FAC:", byBus["9"]->UniqueId().substr(0, 4));
    EXPECT_EQ(HBAIds::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA,
              byBus["7"]->getAttributeAsString(HBAIds::ATTR_NAME_ADAPTER_TYPE));
    EXPECT_EQ(HBAIds::ATTR_VALUE_HBA_NAME_TARVO_8I,
              byBus["7"]->getAttributeAsString(HBAIds::ATTR_NAME_HBA_NAME));
    EXPECT_EQ("3", byBus["7"]->getAttributeAsString(HBAIds::ATTR_NAME_SLOT));
    EXPECT_EQ(HBAIds::ATTR_VALUE_ADAPTER_TYPE_NVME,
              byBus["6"]->getAttributeAsString(HBAIds::ATTR_NAME_ADAPTER_TYPE));
    EXPECT_EQ(HBAIds::ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA,
              byBus["10"]->getAttributeAsString(HBAIds::ATTR_NAME_ADAPTER_TYPE));
    for (const char *bus : {"7", "6", "10"}) {
        EXPECT_EQ(HBA, byBus[bus]->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE)) << bus;
        EXPECT_EQ("HBA:", byBus[bus]->UniqueId().substr(0, 4)) << bus;
        EXPECT_EQ(AC::ATTR_VALUE_STATUS_OK, byBus[bus]->getAttributeAsString(AC::ATTR_NAME_STATUS));
    }

    // A second pass over the unchanged machine: the same children, ids and order.
    EXPECT_TRUE(root->PerformOperation(controllers).isSuccess());
    EXPECT_TRUE(root->PerformOperation(adapters).isSuccess());
    const std::vector<Child> second = childrenSeen(root);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].id, second[i].id) << i;
        EXPECT_EQ(first[i].type, second[i].type) << i;
    }
    EXPECT_EQ(2u, c.bmicCommandsFor(0x11).size());
}

// An array controller of each of the maker's models whose node does not open
// for a reason other than a refusal (its sysfs entry names /dev/sg<N>, which
// is not there: ENOENT) falls to the adapter path. It stands as a plain
// adapter on its own bus, not as one of the maker's host bus adapters: no
// adapter code name, and the plain marketing name.
TEST_F(ModuleRootDiscovery, ControllerWhoseNodeDoesNotOpenTakesNoAdapterName) {
    const ControllerIdentity::ControllerIdentityTables &tables =
        ControllerIdentity::builtInTables();
    ASSERT_LT(0u, tables.nameCount);
    for (unsigned i = 0; i < tables.nameCount; ++i) {
        const ControllerIdentity::ControllerNameRow &row = tables.names[i];
        char address[16];
        std::snprintf(address, sizeof address, "0000:%02x:00.0", 0x20 + i);
        const std::string sg = "sg" + std::to_string(i + 1);
        machine.addPciAdapter({address, uint16_t(row.deviceId >> 16), uint16_t(row.deviceId),
                               uint16_t(row.subsystemId >> 16), uint16_t(row.subsystemId), "nvza",
                               "0x010400"});
        machine.addScsiHost({10 + i, "nvza", address});
        machine.addScsiDevice({10 + i, 0, 0, 0, 12, sg});
        ASSERT_TRUE(fs.remove("/dev/" + sg)) << sg;
    }
    ASSERT_TRUE(machine.ok());

    Core::DevicePtr root = newRoot();
    Core::DeviceOperationPtr controllers(new Operations::DiscoverArrayController());
    Core::DeviceOperationPtr adapters(new Operations::DiscoverHostBusAdapter());
    EXPECT_TRUE(root->PerformOperation(controllers).isSuccess());
    EXPECT_TRUE(root->PerformOperation(adapters).isSuccess());

    std::map<std::string, Core::DevicePtr> byBus;
    for (const Core::DevicePtr &child : childrenOf(root))
        byBus[child->getAttributeAsString(AC::ATTR_NAME_PCI_BUS)] = child;
    EXPECT_EQ(tables.nameCount, byBus.size());
    for (unsigned i = 0; i < tables.nameCount; ++i) {
        const std::string bus = std::to_string(0x20 + i);
        SCOPED_TRACE(std::string(tables.names[i].name) + " on bus " + bus);
        const Core::DevicePtr adapter = byBus[bus];
        ASSERT_FALSE(adapter.isNull());
        EXPECT_EQ(HBA, adapter->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE));
        EXPECT_EQ("/dev/sg" + std::to_string(i + 1),
                  adapter->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
        EXPECT_FALSE(adapter->hasAttribute(HBAIds::ATTR_NAME_HBA_NAME))
            << adapter->getAttributeAsString(HBAIds::ATTR_NAME_HBA_NAME);
        EXPECT_EQ("Host Bus Adapter", adapter->getAttributeAsString(AC::ATTR_NAME_MARKETING_NAME));
    }
}
