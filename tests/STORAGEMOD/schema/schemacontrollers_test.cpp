// The failed array controller and the host bus adapter: unique ids, equality
// and merging of rediscovered adapters under a root.

#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace SchemaTest;
namespace Hba = Interface::StorageMod::HostBusAdapter;

typedef std::vector<std::pair<std::string, std::string>> TextPairs;

// An adapter on address with the given text attributes.
Common::shared_ptr<Schema::HostBusAdapter> adapter(const std::string &address,
                                                   const TextPairs &texts) {
    Common::shared_ptr<Schema::HostBusAdapter> hba(new Schema::HostBusAdapter(address));
    for (const auto &attribute : texts)
        hba->addAttribute(text(attribute.first, attribute.second));
    return hba;
}

Core::AttributeValue sasList(const std::vector<std::string> &addresses) {
    Core::AttributeValueList list;
    for (const std::string &address : addresses)
        list.push_back(Core::AttributeValue(address));
    return Core::AttributeValue(list);
}

} // namespace

TEST(FailedArrayController, IdIsTagAndKey) {
    const struct {
        const char *key, *expected;
    } cases[] = {{"0123456789ABCDEF", "FAC:0123456789ABCDEF"}, {"", "FAC:"}, {"S:3", "FAC:S:3"}};
    for (const auto &c : cases) {
        Schema::FailedArrayController controller(c.key);
        EXPECT_EQ(c.expected, controller.UniqueId()) << c.key;
        EXPECT_EQ(c.key, controller.getControllerKey()) << c.key;
        Core::DevicePtr copy = controller.Clone();
        EXPECT_EQ(c.expected, copy->UniqueId()) << c.key;
    }
}

TEST(FailedArrayController, SameKeyIsSameDeviceButNotAWorkingController) {
    Schema::FailedArrayController a("KEY"), b("KEY"), other("KEY2"), prefix("KE");
    EXPECT_TRUE(a.IsSameDevice(&b));
    EXPECT_FALSE(a.IsSameDevice(&other));
    EXPECT_FALSE(a.IsSameDevice(&prefix));
    Owner working(ARRAY_CONTROLLER, "AC:KEY");
    EXPECT_FALSE(a.IsSameDevice(&working));
}

TEST(FailedArrayController, RediscoveryUnderTheRootMergesByKey) {
    Core::DevicePtr root = makeRoot();
    Core::DevicePtr kept(new Schema::FailedArrayController("K"));
    kept->addAttribute(text("ATTR_NAME_OLD_READING", "old"));
    root->AddDevice(kept);
    EXPECT_EQ("FAC:K", kept->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));

    Core::DevicePtr fresh(new Schema::FailedArrayController("K"));
    fresh->addAttribute(text("ATTR_NAME_STATUS_REASON", "locked"));
    root->AddDevice(fresh);
    root->AddDevice(Core::DevicePtr(new Schema::FailedArrayController("L")));

    EXPECT_EQ((std::vector<std::string>{"FAC:K", "FAC:L"}), childIds(*root));
    // The kept one keeps what the fresh one does not carry and takes the rest.
    EXPECT_EQ("old", kept->getAttributeAsString("ATTR_NAME_OLD_READING"));
    EXPECT_EQ("locked", kept->getAttributeAsString("ATTR_NAME_STATUS_REASON"));
    EXPECT_FALSE(fresh->HasParent());
}

TEST(HostBusAdapter, IdFromTheFirstIdentityThatApplies) {
    const std::string node = "/dev/sg7";
    const std::string address = "hba-address";
    const struct Case {
        const char *name;
        TextPairs texts;
        std::vector<std::string> sas; // published as a list when not empty
        bool sasPublished;
        std::string expected;
    } cases[] = {
        {"node name",
         {{Hba::ATTR_NAME_DEVICE_NODE_NAME, node}},
         {},
         false,
         "HBA:" + crcDecimal(node)},
        {"node name before WWN",
         {{Hba::ATTR_NAME_WWN_PORT, "50014380"}, {Hba::ATTR_NAME_DEVICE_NODE_NAME, node}},
         {},
         false,
         "HBA:" + crcDecimal(node)},
        {"node name and IDE channel",
         {{Hba::ATTR_NAME_DEVICE_NODE_NAME, node}, {Hba::ATTR_NAME_DEVICE_IDE_CHANNEL, "1"}},
         {},
         false,
         "HBA:" + crcDecimal(node) + ":1"},
        {"channel alone does nothing",
         {{Hba::ATTR_NAME_DEVICE_IDE_CHANNEL, "1"}, {Hba::ATTR_NAME_DEVICE_ID, "0x3239"}},
         {},
         false,
         "HBA:0x3239"},
        {"WWN before SAS and PCI",
         {{Hba::ATTR_NAME_WWN_PORT, "50014380"}, {Hba::ATTR_NAME_PCI_BUS, "3"}},
         {"5000C500"},
         true,
         "HBA:50014380"},
        {"first SAS address",
         {{Hba::ATTR_NAME_PCI_BUS, "3"}},
         {"5000C500", "5000C501"},
         true,
         "HBA:5000C500"},
        {"full PCI location",
         {{Hba::ATTR_NAME_PCI_DOMAIN, "0"},
          {Hba::ATTR_NAME_PCI_BUS, "3"},
          {Hba::ATTR_NAME_PCI_DEVICE, "0"},
          {Hba::ATTR_NAME_PCI_FUNCTION, "0"},
          {Hba::ATTR_NAME_DEVICE_ID, "0x3239"}},
         {},
         false,
         "HBA:0_3_0_0"},
        {"bus and function",
         {{Hba::ATTR_NAME_PCI_BUS, "3"}, {Hba::ATTR_NAME_PCI_FUNCTION, "0"}},
         {},
         false,
         "HBA:3_0"},
        {"domain bus device",
         {{Hba::ATTR_NAME_PCI_DOMAIN, "0"},
          {Hba::ATTR_NAME_PCI_BUS, "3"},
          {Hba::ATTR_NAME_PCI_DEVICE, "1"}},
         {},
         false,
         "HBA:0_3_1_"},
        {"device id before subsystem id",
         {{Hba::ATTR_NAME_SUBSYSTEM_ID, "0x1100"}, {Hba::ATTR_NAME_DEVICE_ID, "0x3239"}},
         {},
         false,
         "HBA:0x3239"},
        {"subsystem id before marketing name",
         {{Hba::ATTR_NAME_SUBSYSTEM_ID, "0x1100"}, {Hba::ATTR_NAME_MARKETING_NAME, "Adapter"}},
         {},
         false,
         "HBA:0x1100"},
        {"marketing name",
         {{Hba::ATTR_NAME_MARKETING_NAME, "Adapter 9"}},
         {},
         false,
         "HBA:Adapter 9"},
        {"no identity: the address tells", {}, {}, false, "HBA::Fallthru:" + crcDecimal(address)},
        // An identity whose text is empty names nothing; the next rule decides.
        {"empty SAS list",
         {{Hba::ATTR_NAME_PCI_BUS, "3"}, {Hba::ATTR_NAME_PCI_FUNCTION, "1"}},
         {},
         true,
         "HBA:3_1"},
        {"empty node name",
         {{Hba::ATTR_NAME_DEVICE_NODE_NAME, ""}, {Hba::ATTR_NAME_WWN_PORT, "50014380"}},
         {},
         false,
         "HBA:50014380"},
        {"empty WWN",
         {{Hba::ATTR_NAME_WWN_PORT, ""}, {Hba::ATTR_NAME_MARKETING_NAME, "M"}},
         {},
         false,
         "HBA:M"},
        {"empty PCI texts",
         {{Hba::ATTR_NAME_PCI_BUS, ""}, {Hba::ATTR_NAME_PCI_DEVICE, ""}},
         {},
         false,
         "HBA::Fallthru:" + crcDecimal(address)},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<Schema::HostBusAdapter> hba = adapter(address, c.texts);
        if (c.sasPublished)
            hba->addAttribute(Core::AttributePair(Hba::ATTR_NAME_SAS_ADDRESS, sasList(c.sas)));
        EXPECT_EQ(c.expected, hba->UniqueId()) << c.name;
        EXPECT_EQ(c.expected, hba->Clone()->UniqueId()) << c.name;
    }
}

TEST(HostBusAdapter, SasAddressThatIsNoListIsPassedOver) {
    Common::shared_ptr<Schema::HostBusAdapter> hba =
        adapter("a", {{Hba::ATTR_NAME_SAS_ADDRESS, "5000C500"}, {Hba::ATTR_NAME_DEVICE_ID, "D"}});
    EXPECT_EQ("HBA:D", hba->UniqueId());
}

TEST(HostBusAdapter, IdFollowsTheAttributes) {
    Common::shared_ptr<Schema::HostBusAdapter> hba =
        adapter("a", {{Hba::ATTR_NAME_PCI_BUS, "3"}, {Hba::ATTR_NAME_PCI_FUNCTION, "0"}});
    EXPECT_EQ("HBA:3_0", hba->UniqueId());
    hba->addAttribute(text(Hba::ATTR_NAME_DEVICE_NODE_NAME, "/dev/sg1"));
    EXPECT_EQ("HBA:" + crcDecimal("/dev/sg1"), hba->UniqueId());
}

TEST(HostBusAdapter, SameIdentityIsSameDevice) {
    const struct Case {
        const char *name;
        TextPairs first, second;
        std::string firstAddress, secondAddress;
        bool same;
    } cases[] = {
        {"same PCI location, other address",
         {{Hba::ATTR_NAME_PCI_BUS, "3"}},
         {{Hba::ATTR_NAME_PCI_BUS, "3"}},
         "a",
         "b",
         true},
        {"other PCI location",
         {{Hba::ATTR_NAME_PCI_BUS, "3"}},
         {{Hba::ATTR_NAME_PCI_BUS, "4"}},
         "a",
         "a",
         false},
        {"same node name, other channel",
         {{Hba::ATTR_NAME_DEVICE_NODE_NAME, "n"}, {Hba::ATTR_NAME_DEVICE_IDE_CHANNEL, "0"}},
         {{Hba::ATTR_NAME_DEVICE_NODE_NAME, "n"}, {Hba::ATTR_NAME_DEVICE_IDE_CHANNEL, "1"}},
         "a",
         "a",
         false},
        {"no identity, same address", {}, {}, "a", "a", true},
        {"no identity, other address", {}, {}, "a", "b", false},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<Schema::HostBusAdapter> one = adapter(c.firstAddress, c.first);
        Common::shared_ptr<Schema::HostBusAdapter> two = adapter(c.secondAddress, c.second);
        EXPECT_EQ(c.same, one->IsSameDevice(two.get())) << c.name;
        EXPECT_EQ(c.same, two->IsSameDevice(one.get())) << c.name;
        EXPECT_EQ(c.same, one->UniqueId() == two->UniqueId()) << c.name;
    }
    Schema::FailedArrayController failed("3");
    EXPECT_FALSE(adapter("a", {})->IsSameDevice(&failed));
}

TEST(HostBusAdapter, RediscoveryMergesAdaptersOfOneIdentity) {
    Core::DevicePtr root = makeRoot();
    Common::shared_ptr<Schema::HostBusAdapter> kept =
        adapter("a", {{Hba::ATTR_NAME_PCI_BUS, "3"}, {"ATTR_NAME_FIRMWARE_VERSION", "1.0"}});
    root->AddDevice(kept);
    root->AddDevice(adapter("a2", {{Hba::ATTR_NAME_PCI_BUS, "3"}, {"ATTR_NAME_SLOT", "2"}}));
    root->AddDevice(adapter("b", {{Hba::ATTR_NAME_PCI_BUS, "5"}}));

    EXPECT_EQ((std::vector<std::string>{"HBA:3_", "HBA:5_"}), childIds(*root));
    EXPECT_EQ("1.0", kept->getAttributeAsString("ATTR_NAME_FIRMWARE_VERSION"));
    EXPECT_EQ("2", kept->getAttributeAsString("ATTR_NAME_SLOT"));
    EXPECT_EQ("HBA:3_", kept->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
    // The kept adapter keeps its own address.
    EXPECT_EQ("a", kept->getAddress());
}

TEST(HostBusAdapter, AdaptersWithoutIdentityStayTwoDevices) {
    Core::DevicePtr root = makeRoot();
    const std::string first = "0000\r\n1111\r\n\r\n/sys/devices/pci0000:00/0000:00:01.0";
    const std::string second = "0000\r\n1111\r\n\r\n/sys/devices/pci0000:00/0000:00:02.0";
    Common::shared_ptr<Schema::HostBusAdapter> one = adapter(first, {});
    Common::shared_ptr<Schema::HostBusAdapter> two = adapter(second, {});
    root->AddDevice(one);
    root->AddDevice(two);

    ASSERT_EQ(2u, childrenOf(*root).size());
    EXPECT_EQ("HBA::Fallthru:" + crcDecimal(first), one->UniqueId());
    EXPECT_EQ("HBA::Fallthru:" + crcDecimal(second), two->UniqueId());
    EXPECT_NE(one->UniqueId(), two->UniqueId());

    // The same adapter found again is still one device.
    root->AddDevice(adapter(first, {}));
    EXPECT_EQ(2u, childrenOf(*root).size());
}

TEST(HostBusAdapter, AdaptersWithEmptySasListsStayTwoDevices) {
    Core::DevicePtr root = makeRoot();
    Common::shared_ptr<Schema::HostBusAdapter> one = adapter("a", {{Hba::ATTR_NAME_PCI_BUS, "3"}});
    Common::shared_ptr<Schema::HostBusAdapter> two = adapter("b", {{Hba::ATTR_NAME_PCI_BUS, "4"}});
    one->addAttribute(Core::AttributePair(Hba::ATTR_NAME_SAS_ADDRESS, sasList({})));
    two->addAttribute(Core::AttributePair(Hba::ATTR_NAME_SAS_ADDRESS, sasList({})));
    root->AddDevice(one);
    root->AddDevice(two);
    EXPECT_EQ((std::vector<std::string>{"HBA:3_", "HBA:4_"}), childIds(*root));
}

namespace {

// The address of a SCSI host's own adapter entry, as the SCSI host pass
// writes it: no PCI function, the zeros as its location, bus type "OTHER"
// and the host name as its access name.
std::string hostEntryAddress(unsigned number) {
    const std::string name = "host" + std::to_string(number);
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "0000";
    fields[DeviceAddress::pciSubsystemId] = "0000";
    fields[DeviceAddress::pciClassCode] = "0000";
    fields[DeviceAddress::adapterId] = "/sys/devices/platform/" + name;
    fields[DeviceAddress::pciLocation] = "0000000000";
    fields[DeviceAddress::accessName] = name;
    fields[DeviceAddress::busType] = "OTHER";
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
    return DeviceAddress::join(fields);
}

// The attributes adapter discovery publishes for such an entry of a driver.
TextPairs hostEntryTexts(const std::string &driver) {
    return {{Hba::ATTR_NAME_PCI_DOMAIN, "0"},       {Hba::ATTR_NAME_PCI_BUS, "0"},
            {Hba::ATTR_NAME_PCI_DEVICE, "0"},       {Hba::ATTR_NAME_PCI_FUNCTION, "0"},
            {Hba::ATTR_NAME_DEVICE_ID, "0"},        {Hba::ATTR_NAME_SUBSYSTEM_ID, "0"},
            {Hba::ATTR_NAME_MARKETING_NAME, driver}};
}

} // namespace

// Every SCSI host's own entry has the same zero PCI location; the host number
// keeps each one a device of its own, with its own attributes, and the same
// host found again is still one device.
TEST(HostBusAdapter, ScsiHostEntriesAreKeptApartByTheirHostNumbers) {
    Core::DevicePtr root = makeRoot();
    const struct {
        unsigned host;
        const char *driver;
    } hosts[] = {{6, "virtio_scsi"}, {7, "vsas"}, {8, "iscsi_tcp"}, {12, "iscsi_tcp"}};
    std::vector<Common::shared_ptr<Schema::HostBusAdapter>> kept;
    for (const auto &host : hosts) {
        kept.push_back(adapter(hostEntryAddress(host.host), hostEntryTexts(host.driver)));
        root->AddDevice(kept.back());
    }
    EXPECT_EQ((std::vector<std::string>{"HBA:0_0_0_0:6", "HBA:0_0_0_0:7", "HBA:0_0_0_0:8",
                                        "HBA:0_0_0_0:12"}),
              childIds(*root));
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i]->HasParent()) << hosts[i].host;
        EXPECT_EQ(hosts[i].driver, kept[i]->getAttributeAsString(Hba::ATTR_NAME_MARKETING_NAME))
            << hosts[i].host;
        EXPECT_EQ(kept[i]->UniqueId(), kept[i]->Clone()->UniqueId()) << hosts[i].host;
    }

    // Rediscovery: each host merges into its own device.
    for (const auto &host : hosts) {
        TextPairs texts = hostEntryTexts(host.driver);
        texts.push_back({"ATTR_NAME_SLOT", "host " + std::to_string(host.host)});
        root->AddDevice(adapter(hostEntryAddress(host.host), texts));
    }
    ASSERT_EQ(4u, childrenOf(*root).size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ("host " + std::to_string(hosts[i].host),
                  kept[i]->getAttributeAsString("ATTR_NAME_SLOT"));
        EXPECT_EQ(hosts[i].driver, kept[i]->getAttributeAsString(Hba::ATTR_NAME_MARKETING_NAME));
    }

    // An adapter on a PCI function keeps the plain location, even at the
    // zero location; only the host entry's bus type makes a host number.
    DeviceAddress::Fields pci = DeviceAddress::split(hostEntryAddress(6));
    pci[DeviceAddress::busType].clear();
    Common::shared_ptr<Schema::HostBusAdapter> function =
        adapter(DeviceAddress::join(pci), hostEntryTexts("vsas"));
    EXPECT_EQ("HBA:0_0_0_0", function->UniqueId());
    EXPECT_FALSE(function->IsSameDevice(kept[0].get()));
    // A host entry with a node name is known by its node, as any adapter.
    Common::shared_ptr<Schema::HostBusAdapter> withNode =
        adapter(hostEntryAddress(6), {{Hba::ATTR_NAME_DEVICE_NODE_NAME, "/dev/sg3"}});
    EXPECT_EQ("HBA:" + crcDecimal("/dev/sg3"), withNode->UniqueId());
}
