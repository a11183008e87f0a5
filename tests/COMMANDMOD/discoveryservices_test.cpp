/*
 * Tests the discovery services against a simulated array controller and a fake sysfs: the maps of
 * physical and logical devices, the volume and partition lists, and the policy that sorts storage
 * adapters. Discovery results are address strings, which the tests take apart again with
 * DeviceAddress::split. Caches and driver lists live outside the fixtures, so ServicesTest resets
 * the caches around its tests, and a test that wants caching has to switch it on and register the
 * controller address before it builds a map. The policy tests use a fake identification service
 * that records its lookups, which shows when the policy asks and when it decides alone.
 */
#include "discoveryservices.h"

#include "cacheddiscoveries.h"
#include "commandcache.h"
#include "deviceaddress.h"
#include "scsicommandhandler.h"
#include "storagevolumes.h"
#include "transport.h"

#include "sim/fakeblock.h"
#include "sim/fakefs.h"
#include "sim/fakemachine.h"
#include "sim/sim_arraycontroller.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using Interface::SysMod::DeviceAddress;
using Interface::SysMod::LogicalDeviceMap;
using Interface::SysMod::PhysicalDeviceMap;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;

namespace {

const char *const SERVICES_ADAPTER = "/sys/devices/pci0000:00/0000:00:02.0/0000:05:00.0";
const char *const SERVICES_CISS_NODE = "/dev/tciss/c0d0";

// The node name has to be the one SetUp registers with the simulated kernel, or commands sent
// through this address would find no device. The kind is the only field a test changes; with
// KIND_DUMB_HBA the same node is no longer handled as an array controller.
std::string
servicesControllerAddress(const std::string &kind = DeviceAddress::KIND_ARRAY_CONTROLLER) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "10F00A10";
    fields[DeviceAddress::pciSubsystemId] = "10F04B01";
    fields[DeviceAddress::adapterId] = SERVICES_ADAPTER;
    fields[DeviceAddress::nodeName] = SERVICES_CISS_NODE;
    fields[DeviceAddress::driverId] = "nvza";
    fields[DeviceAddress::protocolNumber] = "0";
    fields[DeviceAddress::protocolAddress] = "CISS:0000000000000000";
    fields[DeviceAddress::deviceKind] = kind;
    return DeviceAddress::join(fields);
}

// Works for the range of one code and for the range of all devices, since both are walked with the
// same iterator type.
std::vector<std::string> servicesItems(PhysicalDeviceMap::iterator first,
                                       PhysicalDeviceMap::iterator last) {
    std::vector<std::string> out;
    for (; first != last; ++first)
        out.push_back(*first);
    return out;
}

// Keeps order and duplicates, so two devices that share a number give two equal entries.
std::vector<std::string> numbersOf(const std::vector<std::string> &addresses) {
    std::vector<std::string> out;
    for (const std::string &address : addresses)
        out.push_back(DeviceAddress::split(address)[DeviceAddress::deviceNumber]);
    return out;
}

class ServicesTest : public Sim::SimMachineTest {
protected:
    // The caches outlive a single test, so they are emptied before the controller is set up;
    // otherwise a map could be filled from what an earlier test found.
    void SetUp() override {
        resetCommandCache();
        resetStorageAdapterCache();
        ASSERT_TRUE(fs.deviceNode(SERVICES_CISS_NODE));
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(SERVICES_CISS_NODE);
    }
    // Empties the caches before the base class takes the machine down, so that no address found
    // here reaches a later test.
    void TearDown() override {
        resetCommandCache();
        resetStorageAdapterCache();
        Sim::SimMachineTest::TearDown();
    }

    // Caching takes three steps: the global switch, the default flag and an entry for this
    // address. After that, a second map over the same controller is filled from the cache instead
    // of by new commands.
    void cacheController(const std::string &address) {
        setCommandCacheEnabled(true);
        setDefaultCacheFlag(true);
        addDeviceCacheState(address);
    }

    // Points at the device the simulated kernel holds; null until SetUp has run. Tests use it to
    // change what the controller reports and to count the commands it received.
    Sim::SimArrayController *ctrl = nullptr;
};

// --- physical device map ------------------------------------------------------------

class PhysicalMapTest : public ServicesTest {
protected:
    // The report mixes the codes and uses number 3 twice, which lets the tests tell report order
    // from code order and shows which of two equal numbers wins a lookup.
    void SetUp() override {
        ServicesTest::SetUp();
        // Codes: 0 drives 3 and 5, 6 an enclosure processor also numbered 3, 5 an expander 9.
        ctrl->physical = {Sim::SimPhysicalLun::of(6, 3), Sim::SimPhysicalLun::drive(5),
                          Sim::SimPhysicalLun::of(5, 9), Sim::SimPhysicalLun::drive(3)};
    }
};

TEST_F(PhysicalMapTest, ListsByCodeAndAllInCodeOrder) {
    ConcreteSCSIDevice controller(servicesControllerAddress());
    PhysicalDeviceMap map(controller);
    // The flat list and the number index stay empty until something asks for them, while the
    // counts by code are available at once.
    EXPECT_TRUE(map.allDevices.empty());
    EXPECT_TRUE(map.byDeviceNumber.empty());
    EXPECT_EQ(2u, map.count(0));
    EXPECT_EQ(1u, map.count(5));
    EXPECT_EQ(1u, map.count(6));
    EXPECT_EQ((std::vector<std::string>{"5", "3"}),
              numbersOf(servicesItems(map.begin(0), map.end(0))));

    // Codes go in rising order and keep the report order inside each code: code 0 gives 5 and 3,
    // code 5 gives 9, and code 6 gives 3.
    EXPECT_EQ((std::vector<std::string>{"5", "3", "9", "3"}),
              numbersOf(servicesItems(map.allBegin(), map.allEnd())));
    // A second allBegin does not build the list again.
    EXPECT_EQ(4u, servicesItems(map.allBegin(), map.allEnd()).size());
}

TEST_F(PhysicalMapTest, CodesWithoutDevices) {
    ConcreteSCSIDevice controller(servicesControllerAddress());
    PhysicalDeviceMap map(controller);
    // The size before any query is the baseline for seeing which calls add an entry.
    const unsigned long entries = map.typeMap.size();
    EXPECT_EQ(0u, map.count(1));
    EXPECT_EQ(entries, map.typeMap.size()); // count inserts nothing
    // Unlike count, begin and end create an empty entry for an unknown code, so that both
    // iterators belong to the same list and may be compared. The two calls together add one entry,
    // not two.
    EXPECT_TRUE(map.begin(1) == map.end(1));
    EXPECT_EQ(entries + 1, map.typeMap.size());
    EXPECT_TRUE(map.typeMap.find(1) != map.typeMap.end());
    EXPECT_EQ(0u, map.count(1));
    // The code argument is 8 bits wide: 0x106 asks for code 6.
    EXPECT_EQ(1u, map.count(uint8_t(0x106)));
}

TEST_F(PhysicalMapTest, FindByDeviceNumber) {
    ConcreteSCSIDevice controller(servicesControllerAddress());
    PhysicalDeviceMap map(controller);
    struct Row {
        uint16_t number;
        std::string kind; // empty: not found
    };
    const std::vector<Row> rows = {
        {5, DeviceAddress::KIND_PHYSICAL_DRIVE},
        {9, DeviceAddress::KIND_EXPANDER},
        {3, DeviceAddress::KIND_SEP}, // later in allDevices than drive 3
        {4, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        std::string found = map.findByDeviceNumber(row.number);
        EXPECT_EQ(row.kind, DeviceAddress::split(found)[DeviceAddress::deviceKind]);
        EXPECT_EQ(row.kind.empty(), found.empty());
    }
    // Four devices give three index entries, as 5, 9 and 3 are the distinct numbers. The failed
    // lookup of 4 has added none.
    EXPECT_EQ(3u, map.byDeviceNumber.size());
    EXPECT_EQ(4u, map.allDevices.size());
}

TEST_F(PhysicalMapTest, FindOrAddAppendsANumberOnlyAddress) {
    const std::string address = servicesControllerAddress();
    cacheController(address);
    ConcreteSCSIDevice controller(address);
    PhysicalDeviceMap map(controller);
    // This lookup already builds the flat list and the number index, so the additions below must
    // extend them as well as the list of the code. That is why allDevices goes from four to five.
    EXPECT_EQ("", map.findByDeviceNumber(7));

    // The arguments after the controller are the device number and the type code. With only the
    // number known, the new address has an empty part after CISS: and cannot name a real target.
    std::string added = map.findOrAdd(controller, 7, 0);
    DeviceAddress::Fields fields = DeviceAddress::split(added);
    EXPECT_EQ("7", fields[DeviceAddress::deviceNumber]);
    EXPECT_EQ("9", fields[DeviceAddress::protocolNumber]);
    EXPECT_EQ("CISS:", fields[DeviceAddress::protocolAddress]);
    EXPECT_EQ(3u, map.count(0));
    EXPECT_EQ(5u, map.allDevices.size());

    // A second call adds a second address; the later one answers.
    map.findOrAdd(controller, 7, 0);
    EXPECT_EQ(4u, map.count(0));
    // An added code gets its entry.
    map.findOrAdd(controller, 8, 1);
    EXPECT_EQ(1u, map.count(1));
    EXPECT_NE("", map.findByDeviceNumber(8));

    // The added addresses live in this map only: a new map gets the cached copy.
    PhysicalDeviceMap fresh(controller);
    EXPECT_EQ(2u, fresh.count(0));
    EXPECT_EQ("", fresh.findByDeviceNumber(7));
    // One discovery sends opcode 0xC3 twice, so a total of two after building two maps means that
    // the second map sent nothing.
    EXPECT_EQ(2u, ctrl->commandsFor(0xC3).size()); // one discovery for both maps
}

TEST_F(PhysicalMapTest, FindOrAddOfANonArrayControllerAddsNothing) {
    allowUnansweredRequests("the CSMI walk of a plain adapter finds no CSMI driver on the node");
    ConcreteSCSIDevice controller(servicesControllerAddress(DeviceAddress::KIND_DUMB_HBA));
    PhysicalDeviceMap map(controller);
    EXPECT_EQ("", map.findOrAdd(controller, 7, 0));
    EXPECT_EQ(0u, map.count(0));
    // The entry for code 0 exists even though its list is empty. As count inserts nothing, it was
    // already there before the line above asked.
    EXPECT_TRUE(map.typeMap.find(0) != map.typeMap.end());
}

// These helpers read an address string without a map or a controller. In the CSMI form the middle
// part is the phy and the last part the SAS address, for the device itself and for its parent
// alike.
TEST(PhysicalMapAccessors, ForwardToTheAddress) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::protocolAddress] = "CSMI:3:5000C500A1B2C3D4";
    fields[DeviceAddress::parentAddress] = "CSMI:7:500605B001020304";
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_EXPANDER;
    std::string address = DeviceAddress::join(fields);
    EXPECT_EQ("5000C500A1B2C3D4", PhysicalDeviceMap::getTargetAddress(address));
    unsigned char bytes[8] = {0};
    // Sixteen hex digits are packed into eight bytes, first digits first, so 50 lands at index 0
    // and D4 at index 7. The return value is the number of bytes written, and the array must have
    // room for them.
    EXPECT_EQ(8u, PhysicalDeviceMap::getTargetAddressBytes(address, bytes));
    EXPECT_EQ(0x50, bytes[0]);
    EXPECT_EQ(0xD4, bytes[7]);
    EXPECT_EQ("500605B001020304", PhysicalDeviceMap::getParentSASAddress(address));
    EXPECT_EQ(7, PhysicalDeviceMap::getParentPhyId(address));
    EXPECT_EQ(3, PhysicalDeviceMap::getPhyId(address));
    // An expander has code 5, the same number under which the physical map files it.
    EXPECT_EQ(5u, PhysicalDeviceMap::getDeviceTypeCode(address));
}

// --- logical device map -----------------------------------------------------------------

TEST_F(ServicesTest, LogicalDeviceMapFindsOrAddsByNumber) {
    Bytes id(16, 0xAB);
    // One local and one external volume share an identifier. They still end up in separate maps,
    // so neither hides the other.
    ctrl->logical = {Sim::SimLogicalLun::local(1, id), Sim::SimLogicalLun::external(2, id)};
    const std::string address = servicesControllerAddress();
    cacheController(address);
    ConcreteSCSIDevice controller(address);

    LogicalDeviceMap map(controller);
    EXPECT_EQ(address, map.controllerAddress);
    EXPECT_EQ(1u, map.externalDevices.size());
    ASSERT_EQ(1u, map.localDevices.size());

    LogicalDeviceNumberMap::iterator one = map.find(1);
    ASSERT_TRUE(one != map.localDevices.end());
    EXPECT_EQ("1", DeviceAddress::split(one->second)[DeviceAddress::deviceNumber]);

    // The controller reports no volume 4, yet find does not return the end iterator: it adds a
    // local drive address made from the number. A caller therefore cannot use find to learn
    // whether a volume exists.
    LogicalDeviceNumberMap::iterator four = map.find(4);
    ASSERT_TRUE(four != map.localDevices.end());
    DeviceAddress::Fields fields = DeviceAddress::split(four->second);
    EXPECT_EQ("BMIC:4", fields[DeviceAddress::protocolAddress]);
    EXPECT_EQ(DeviceAddress::KIND_LOCAL_LOGICAL_DRIVE, fields[DeviceAddress::deviceKind]);
    EXPECT_EQ(2u, map.localDevices.size());
    // Asking again returns the entry added before, so repeated lookups do not make the map grow.
    EXPECT_TRUE(map.find(4) == four);

    LogicalDeviceMap fresh(controller);
    EXPECT_EQ(1u, fresh.localDevices.size());
    // As with the physical map, one discovery costs two commands, here with opcode 0xC2. The
    // second map shows only volume 1, because the added address was never put into the cache.
    EXPECT_EQ(2u, ctrl->commandsFor(0xC2).size()); // one discovery for both maps
}

// --- volumes and extents -------------------------------------------------------------------

TEST_F(ServicesTest, StorageVolumesAreCachedAndDiskExtentsAreNot) {
    Sim::FakeBlockDevice disk;
    disk.name = "sda";
    disk.adapter = SERVICES_ADAPTER;
    disk.deviceDir = "host0/target0:0:0/0:0:0:0";
    disk.partitions = {{"sda1", "2048", "2048"}};
    disk.hasNode = false;
    ASSERT_TRUE(Sim::installBlockDevice(fs, disk));
    // The mount point expected below comes from this table, matched through the partition's device
    // name.
    ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/mtab", {{"/dev/sda1", "/boot"}}));
    const std::string address = servicesControllerAddress();
    cacheController(address);

    Common::list<std::string> volumes = Interface::SysMod::getStorageVolumes(address);
    ASSERT_EQ(1u, volumes.size());
    const std::string volume = *volumes.begin();
    Common::list<PartitionInfo> extents = Interface::SysMod::getDiskExtents(volume);
    ASSERT_EQ(1u, extents.size());
    EXPECT_EQ(1u, extents.begin()->number);
    EXPECT_EQ("/boot", extents.begin()->mountPoints);

    // A second disk appears: the cached list does not show it; the partition
    // removed from sysfs is gone from the next extent list at once.
    Sim::FakeBlockDevice second = disk;
    second.name = "sdb";
    second.deviceDir = "host0/target0:0:1/0:0:1:0";
    second.partitions.clear();
    ASSERT_TRUE(Sim::installBlockDevice(fs, second));
    ASSERT_TRUE(fs.remove(disk.blockPath() + "/sda1"));
    EXPECT_EQ(1u, Interface::SysMod::getStorageVolumes(address).size());
    EXPECT_EQ(0u, Interface::SysMod::getDiskExtents(volume).size());

    // Dropping what is cached for the controller makes the next call read sysfs again. The first
    // disk still counts, since only its partition was removed.
    clearDeviceCache(address);
    EXPECT_EQ(2u, Interface::SysMod::getStorageVolumes(address).size());
}

// --- adapter policy --------------------------------------------------------------------------

// Answers as configured and records what it was asked.
class FakeIdentification : public Interface::SysMod::ControllerIdentification {
public:
    // The method is const, so lookups has to be mutable. The subsystem id is recorded before the
    // device id, and the expected strings use the same order.
    std::string lookupControllerName(const std::string &subsystemId,
                                     const std::string &deviceId) const override {
        lookups.push_back(subsystemId + "/" + deviceId);
        return name;
    }
    bool isControllerDiscoveryAllowed(const std::string &) const override { return allowed; }
    // The flag alone is not enough: the answer is yes only for a SIS adapter, so other types keep
    // their transport even when the flag is set.
    bool usesAlternateFamilyTransport(const std::string &,
                                      EnStorageAdapterType type) const override {
        return alternateFamily && type == STORAGE_ADAPTER_SIS;
    }
    // Answers no whenever alternateFamily is set, so a row can never select both special
    // transports at once.
    bool usesBsgTransport(const std::string &, const std::string &node) const override {
        return !alternateFamily && node.find("/dev/bsg/") != std::string::npos;
    }

    std::string name;
    bool allowed = true;
    bool alternateFamily = false;
    mutable std::vector<std::string> lookups;
};

TEST(IteratorDiscoveryPredicateTest, AdapterPolicy) {
    // The white list is global state that accept consults, so it has to be filled before the first
    // row runs.
    FillStorageAdapterDriverWhiteList();
    // Ids enter the address as hexadecimal text and reach the identification service as decimal
    // text: 10F04B01 is looked up as 284183297.
    const std::string S = std::to_string(0x10F04B01u);
    const std::string D = std::to_string(0x10F00A10u);
    struct Row {
        const char *name;
        std::string deviceId, subsystemId, node, driver;
        std::string controllerName;
        bool allowed, alternateFamily;
        bool accepted;
        EnStorageAdapterType type;
        // Tells whether the policy gets as far as asking for a controller name, which separates
        // rows that end with the same type.
        bool looked;
    };
    // Each row is accepted, and what changes is the type. A driver off the white list or ids that
    // do not parse give DUMB without a lookup, while NVMe and CSMI keep their type without one.
    // The others are looked up, and an empty name or a refusal turns them into DUMB. Only an
    // allowed controller goes on to the transport choice: a bsg node turns CISS into CISS_BSG, and
    // the alternate family turns SIS into PQI_ON_SIS.
    const std::vector<Row> rows = {
        {"allowed CISS controller", "10F00A10", "10F04B01", "/dev/sg1", "nvza", "NAME", true, false,
         true, STORAGE_ADAPTER_CISS, true},
        {"controller not allowed", "10F00A10", "10F04B01", "/dev/sg1", "nvza", "NAME", false, false,
         true, STORAGE_ADAPTER_DUMB, true},
        {"controller without a name", "10F00A10", "10F04B01", "/dev/sg1", "nvza", "", true, false,
         true, STORAGE_ADAPTER_DUMB, true},
        {"bsg node", "10F00A10", "10F04B01", "/dev/bsg/2:0:0:0", "nvza", "NAME", true, false, true,
         STORAGE_ADAPTER_CISS_BSG, true},
        {"bsg node, not allowed", "10F00A10", "10F04B01", "/dev/bsg/2:0:0:0", "nvza", "NAME", false,
         false, true, STORAGE_ADAPTER_DUMB, true},
        {"alternate family under aacraid", "10F00A10", "10F04B01", "/dev/aac0", "aacraid", "NAME",
         true, true, true, STORAGE_ADAPTER_PQI_ON_SIS, true},
        {"plain SIS controller", "10F00A10", "10F04B01", "/dev/aac0", "aacraid", "NAME", true,
         false, true, STORAGE_ADAPTER_SIS, true},
        {"PQI controller", "10F00A10", "10F04B01", "/dev/sg2", "zentapqi", "NAME", true, false,
         true, STORAGE_ADAPTER_PQI, true},
        {"nvme needs no name", "144DA808", "144DA801", "/dev/nvme0", "nvme", "", false, false, true,
         STORAGE_ADAPTER_NVME, false},
        {"CSMI host bus adapter needs no name", "10000072", "10000072", "/dev/mpt2ctl", "mpt2sas",
         "", false, false, true, STORAGE_ADAPTER_CSMI, false},
        {"driver not white-listed", "10F00A10", "10F04B01", "/dev/sg1", "other", "NAME", true,
         false, true, STORAGE_ADAPTER_DUMB, false},
        {"unreadable device id", "XYZ", "10F04B01", "/dev/sg1", "nvza", "NAME", true, false, true,
         STORAGE_ADAPTER_DUMB, false},
        {"subsystem id of 9 digits", "10F00A10", "10F04B01F", "/dev/sg1", "nvza", "NAME", true,
         false, true, STORAGE_ADAPTER_DUMB, false},
        {"empty ids", "", "", "/dev/sg1", "nvza", "NAME", true, false, true, STORAGE_ADAPTER_DUMB,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeIdentification identification;
        identification.name = row.controllerName;
        identification.allowed = row.allowed;
        identification.alternateFamily = row.alternateFamily;
        StorageAdapterIterator::IteratorDiscoveryPredicate predicate(identification);
        DeviceAddress::Fields fields;
        fields[DeviceAddress::pciDeviceId] = row.deviceId;
        fields[DeviceAddress::pciSubsystemId] = row.subsystemId;
        fields[DeviceAddress::nodeName] = row.node;
        fields[DeviceAddress::driverId] = row.driver;
        // Starts from a value that no row expects, so a match proves that accept has set the type.
        EnStorageAdapterType type = EnStorageAdapterType(77);
        EXPECT_EQ(row.accepted, predicate.accept(fields, type));
        EXPECT_EQ(row.type, type);
        std::vector<std::string> expected;
        if (row.looked)
            expected.push_back(S + "/" + D);
        EXPECT_EQ(expected, identification.lookups);
    }
}

TEST(IteratorDiscoveryPredicateTest, BlackListRefusesWhatTheWhiteListDoesNotKeep) {
    FillStorageAdapterDriverWhiteList();
    // The black list is global too. One entry names a driver the white list lacks, the other a
    // driver it contains, so that the order of the two lists becomes visible.
    StorageAdapterDriverBlackList.insert(
        StorageAdapterDriverMap::value_type("badhba", STORAGE_ADAPTER_DUMB));
    StorageAdapterDriverBlackList.insert(
        StorageAdapterDriverMap::value_type("nvza", STORAGE_ADAPTER_DUMB));
    FakeIdentification identification;
    identification.name = "NAME";
    StorageAdapterIterator::IteratorDiscoveryPredicate predicate(identification);
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "10F00A10";
    fields[DeviceAddress::pciSubsystemId] = "10F04B01";
    fields[DeviceAddress::driverId] = "badhba";
    EnStorageAdapterType type = STORAGE_ADAPTER_CISS;
    // In the table above a driver off the white list was still accepted as DUMB; the black list
    // entry is what turns that into a refusal here.
    EXPECT_FALSE(predicate.accept(fields, type));
    // A named and allowed controller stays, black list or not; refused, it goes.
    fields[DeviceAddress::driverId] = "nvza";
    EXPECT_TRUE(predicate.accept(fields, type));
    EXPECT_EQ(STORAGE_ADAPTER_CISS, type);
    // Without permission the controller would fall back to DUMB, and only then does the black list
    // entry for nvza take effect.
    identification.allowed = false;
    EXPECT_FALSE(predicate.accept(fields, type));
    // Needed because the entries would otherwise stay for later tests in the same process,
    // including those that use nvza.
    StorageAdapterDriverBlackList.clear();
}

TEST_F(ServicesTest, StorageAdapterIteratorFilesAdaptersByThePolicy) {
    // Vendor and device join to 10F00A10 and the subsystem pair to 10F04B01, the same ids as in
    // the policy table, so the fake service sees the same kind of controller.
    Sim::PciAdapterDesc raid;
    raid.address = "0000:05:00.0";
    raid.vendor = 0x10f0;
    raid.device = 0x0a10;
    raid.subsystemVendor = 0x10f0;
    raid.subsystemDevice = 0x4b01;
    raid.driver = "nvza";
    Sim::ScsiHostDesc host;
    host.number = 2;
    host.procName = "nvza";
    host.pciAddress = raid.address;
    Sim::ScsiDeviceDesc device;
    device.host = 2;
    device.type = 12;
    device.sg = "sg1";
    Sim::ArrayControllerDesc controller;
    controller.node = "/dev/sg1";
    controller.driverVersion = 0x00020709;
    // The descriptions are linked by value: the host names the adapter's PCI address, the device
    // names host number 2, and the array controller sits on the sg1 node of that device. A changed
    // value on one side breaks the chain.
    machine.addPciAdapter(raid).addScsiHost(host).addScsiDevice(device);
    machine.addArrayController(controller);
    ASSERT_TRUE(machine.ok());

    FakeIdentification named;
    named.name = "NAME";
    FakeIdentification refused = named;
    refused.allowed = false;
    {
        // Caching is still off, so this iterator and the next each run a full discovery. The same
        // adapter lands in otherAdapters when refused and in controllers when allowed.
        StorageAdapterIterator iterator(refused);
        EXPECT_TRUE(iterator.controllers.empty());
        EXPECT_EQ(1u, iterator.otherAdapters.size());
    }
    {
        StorageAdapterIterator iterator(named);
        EXPECT_EQ(1u, iterator.controllers.size());
        EXPECT_TRUE(iterator.otherAdapters.empty());
    }
    // With the cache on, the first iterator's lists are handed to the later ones.
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);
    {
        StorageAdapterIterator iterator(named);
        ASSERT_EQ(1u, iterator.controllers.size());
        EXPECT_TRUE(isDeviceCacheEnabled(*iterator.controllers.begin()));
    }
    // Built with the refusing policy, it still lists a controller, because the cached lists are
    // reused and the policy is not asked. So refused keeps the single lookup of its first
    // iterator, and named has two, one for each of its own.
    StorageAdapterIterator later(refused);
    EXPECT_EQ(1u, later.controllers.size());
    EXPECT_EQ(2u, named.lookups.size());
    EXPECT_EQ(1u, refused.lookups.size());
}

} // namespace
