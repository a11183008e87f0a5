/*
 * Builds one simulated machine from a single description, runs the discoveries over it and
 * compares the result, written as text, with a golden file. Adapter discovery comes first and
 * sorts the adapters into four lists; each adapter address found is then handed to the physical,
 * logical and volume discoveries that suit its list. Adapters and volumes are sorted before
 * printing so that their discovery order does not matter. The pauses recorded during the run are
 * added at the end, so a change in timing also shows as a difference.
 */
#include "deviceaddress.h"
#include "discoverphysicaldevices.h"
#include "logicaldevicediscovery.h"
#include "storageadapterdiscovery.h"
#include "storagevolumes.h"

#include "sim/fakemachine.h"
#include "simtest/simmachinetest.h"
#include "testutil/goldenfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Interface::SysMod;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;

namespace {

// These addresses tie the description together: the same constant names the PCI function, its SCSI
// host and the disks below it. A mismatch would leave a disk under an adapter that does not exist.
const char *const RAID = "0000:05:00.0";
const char *const NVME = "0000:06:00.0";
const char *const HBA = "0000:07:00.0";

// Sixteen bytes counting up from seed.
Bytes machineIdentifier(uint8_t seed) {
    Bytes id(16);
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(seed + i);
    return id;
}

// A SCSI disk below host h, target t of a PCI function, answering INQUIRY
// of its serial number and identification pages.
Sim::BlockDeviceDesc scsiDisk(const std::string &name, const std::string &pciAddress, unsigned h,
                              unsigned t, const std::string &vendor, const std::string &model,
                              const std::string &serial, uint8_t idSeed) {
    // Host 2 and target 1 give "2:0:1", and the device directory becomes
    // host2/target2:0:1/2:0:1:0. Channel and LUN are fixed at 0.
    const std::string hct = std::to_string(h) + ":0:" + std::to_string(t);
    Sim::BlockDeviceDesc desc;
    desc.device.name = name;
    desc.device.adapter = Sim::FakeMachine::pciDevicePath(pciAddress);
    desc.device.deviceDir = "host" + std::to_string(h) + "/target" + hct + "/" + hct + ":0";
    desc.device.vendor = vendor;
    desc.device.model = model;
    desc.device.size = "4194304";
    // Page 0x00 is the list of pages itself, 0x80 the serial number and 0x83 the identification,
    // the latter two answered from the fields set below.
    desc.inquiry.supportedPages = {0x00, 0x80, 0x83};
    desc.inquiry.serial = serial;
    desc.inquiry.identification = Sim::naaDesignator(machineIdentifier(idSeed));
    return desc;
}

// One machine: a RAID controller of the nvza driver with four physical
// devices and two logical drives, whose first logical drive the system
// sees as sda; an NVMe controller with one namespace; a CSMI SAS host bus
// adapter with an edge expander (two disks and its enclosure processor) on
// phy 0 and a disk on phy 1, two of whose disks the system sees as sdb and
// sdc.
Sim::MachineDesc wholeMachine() {
    // Each SAS address is used at least twice, once where a phy points to it and once where the
    // expander or end device is defined. Naming them here keeps both sides equal.
    const Bytes expander = Sim::sasAddress(0x10);
    const Bytes d1 = Sim::sasAddress(0x21), d2 = Sim::sasAddress(0x22), d3 = Sim::sasAddress(0x23);
    const Bytes ses = Sim::sasAddress(0x30);

    Sim::MachineDesc desc;
    desc.pci = {{RAID, 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"},
                {NVME, 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"},
                {HBA, 0x10f0, 0x0a30, 0x10f0, 0x4a01, "mpt2sas", "0x010700"}};
    // Host numbers 2 and 3 come back as the first number of each SCSI device below and as the host
    // given to scsiDisk, so all three places have to change together.
    desc.hosts = {{2, "nvza", RAID}, {3, "mpt2sas", HBA}};
    // The controller's own node, the logical volume and the two SAS disks.
    desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}, {2, 0, 1, 0, 0}, {3, 0, 0, 0, 0}, {3, 0, 1, 0, 0}};
    Sim::NvmeControllerDesc nvme;
    nvme.pciAddress = NVME;
    desc.nvmeControllers = {nvme};

    Sim::ArrayControllerDesc raid;
    // The same node as "sg1" of SCSI device 2:0:0:0 above, which is how the controller is reached.
    raid.node = "/dev/sg1";
    raid.driverVersion = 0x00020709;
    raid.serialNumber = "PZNTA0ARH8Z1EW";
    // Agrees with bus 05 in the RAID address, just as the SAS adapter's bus 7 agrees with its own
    // address.
    raid.pciBus = 5;
    raid.physical = {Sim::SimPhysicalLun::drive(0), Sim::SimPhysicalLun::drive(1),
                     Sim::SimPhysicalLun::drive(2), Sim::SimPhysicalLun::of(6, 3)};
    // The first identifier uses seed 0x40, the same as disk sda, so the logical drive and the disk
    // the system sees can be matched. Seed 0x50 belongs to no block device, leaving the second
    // drive known to the controller alone.
    raid.logical = {Sim::SimLogicalLun::local(1, machineIdentifier(0x40)),
                    Sim::SimLogicalLun::local(2, machineIdentifier(0x50))};
    desc.arrayControllers = {raid};

    Sim::CsmiControllerDesc sas;
    sas.number = 0;
    sas.bus = 7;
    sas.slot = 3;
    sas.serialNumber = "SVZ0042";
    sas.firmware = {{2, 0, 15, 0}};
    sas.bios = {{7, 21, 0, 1}};
    sas.driver = {{20, 100, 0, 0}};
    sas.ownSasAddress = Sim::sasAddress(0x01, 0xAA);
    sas.phys = {Sim::SimHbaPhy::expander(0, expander), Sim::SimHbaPhy::endDevice(1, d3)};
    Sim::SimExpander edge(expander);
    edge.phys = {Sim::SimExpanderPhy::endDevice(d1), Sim::SimExpanderPhy::endDevice(d2),
                 Sim::SimExpanderPhy::virtualSes(ses)};
    sas.expanders = {edge};
    // SIMDISK2 has no block device below, so it covers a disk that is visible through the adapter
    // but not to the system.
    sas.endDevices = {Sim::SimEndDevice::disk(d1, "SIMDISK1"),
                      Sim::SimEndDevice::disk(d2, "SIMDISK2"),
                      Sim::SimEndDevice::disk(d3, "SIMDISK3"), Sim::SimEndDevice::ses(ses)};
    desc.csmiControllers = {sas};

    // Filled in by hand because scsiDisk would build a host and target path, while a namespace
    // lies below its NVMe controller's directory.
    Sim::BlockDeviceDesc namespaceOne;
    namespaceOne.device.name = "nvme0n1";
    namespaceOne.device.adapter = Sim::FakeMachine::pciDevicePath(NVME);
    namespaceOne.device.deviceDir = "nvme/nvme0";
    namespaceOne.device.blockDir = "nvme/nvme0/nvme0n1";
    desc.blockDevices = {
        scsiDisk("sda", RAID, 2, 1, "ZENTA", "LOGICAL VOLUME", "PZNTA0ARH8Z1EW-1", 0x40),
        namespaceOne, scsiDisk("sdb", HBA, 3, 0, "SIMVENDR", "SIMDISK1", "SIM-D1", 0x60),
        scsiDisk("sdc", HBA, 3, 1, "SIMVENDR", "SIMDISK3", "SIM-D3", 0x70)};
    desc.pciIds = Sim::FakeMachine::SAMPLE_PCI_IDS;
    return desc;
}

// Types adapters by driver: the RAID controller, the CSMI adapter, the NVMe device.
class DriverPredicate : public StorageAdapterDiscoveryPredicate {
public:
    // A driver missing from the map is still accepted, typed as STORAGE_ADAPTER_DUMB. No adapter
    // is refused, so an unexpected one shows up in the dump instead of vanishing.
    bool accept(const DeviceAddress::Fields &fields, EnStorageAdapterType &type) override {
        const std::map<std::string, EnStorageAdapterType> types = {
            {"nvza", STORAGE_ADAPTER_CISS},
            {"mpt2sas", STORAGE_ADAPTER_CSMI},
            {"nvme", STORAGE_ADAPTER_NVME}};
        std::map<std::string, EnStorageAdapterType>::const_iterator found =
            types.find(fields[DeviceAddress::driverId]);
        type = found != types.end() ? found->second : STORAGE_ADAPTER_DUMB;
        return true;
    }
};

// --- the dump -------------------------------------------------------------------------

const char *const FIELD_NAMES[DeviceAddress::FIELD_COUNT] = {
    "pci device",  "pci subsystem",  "class code", "adapter",    "node",     "slot",
    "serial",      "firmware",       "option rom", "node state", "reserved", "driver",
    "driver name", "driver version", "fast path",  "location",   "access",   "name",
    "unique id",   "number",         "protocol",   "address",    "bus",      "kind",
    "parent",      "model",          "in use",     "ide channel"};

// Returns a sorted copy and keeps duplicates, so an address found twice is also printed twice.
std::vector<std::string> machineSorted(const Common::list<std::string> &list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::const_iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    std::sort(out.begin(), out.end());
    return out;
}

// One address: its non-empty fields, one a line.
void dumpAddress(std::ostream &out, const std::string &address, const std::string &indent) {
    // The position of a field selects its label, so FIELD_NAMES has to follow the field order of
    // DeviceAddress. A field inserted in the middle without a label there would shift the names
    // after it.
    const DeviceAddress::Fields fields = DeviceAddress::split(address);
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].empty())
            out << indent << FIELD_NAMES[i] << ": " << fields[i] << "\n";
}

void dumpPhysical(std::ostream &out, const std::string &adapter) {
    DeviceTypeMap map;
    const unsigned count = DiscoverUnmaskedPhysicalDevices(adapter, map);
    // The count is the discovery's return value, printed separately from the entries, so a count
    // that disagrees with the map is visible in the dump.
    out << "  physical devices: " << count << "\n";
    // Grouped by device code in map order. Within one code the addresses keep the order in which
    // discovery listed them, which makes that order part of the expected text.
    for (DeviceTypeMap::const_iterator code = map.begin(); code != map.end(); ++code)
        for (AddressList::const_iterator it = code->second.begin(); it != code->second.end();
             ++it) {
            out << "    code " << code->first << "\n";
            dumpAddress(out, *it, "      ");
        }
}

void dumpLogical(std::ostream &out, const std::string &adapter) {
    AddressList externals;
    LogicalDeviceNumberMap locals;
    const unsigned count = DiscoverLogicalDevices(adapter, externals, locals);
    out << "  logical devices: " << count << "\n";
    // Locals come in map order by number, then externals in list order. Neither is sorted here, so
    // a change in either order alters the dump.
    for (LogicalDeviceNumberMap::const_iterator it = locals.begin(); it != locals.end(); ++it) {
        out << "    local " << it->first << "\n";
        dumpAddress(out, it->second, "      ");
    }
    for (AddressList::const_iterator it = externals.begin(); it != externals.end(); ++it) {
        out << "    external\n";
        dumpAddress(out, *it, "      ");
    }
}

void dumpVolumes(std::ostream &out, const std::string &adapter) {
    Common::list<std::string> volumes;
    const unsigned count = DiscoverStorageVolumes(adapter, volumes);
    out << "  volumes: " << count << "\n";
    // Sorted by the whole address text, unlike the physical and logical devices.
    for (const std::string &volume : machineSorted(volumes)) {
        out << "    volume\n";
        dumpAddress(out, volume, "      ");
    }
}

// Every adapter the discovery finds, and what each adapter's own discoveries
// find behind it.
std::string discoverAndDump() {
    Common::list<std::string> controllers, csmi, nvme, other;
    DriverPredicate predicate;
    DiscoverStorageAdapters(controllers, csmi, nvme, other, predicate);

    std::ostringstream out;
    // The flags choose the extra discoveries: controllers get physical and logical, CSMI adapters
    // just physical. Volumes are looked up for every adapter. The table holds references, so it
    // relies on the four lists above staying alive.
    const struct {
        const char *name;
        const Common::list<std::string> &adapters;
        bool physical, logical;
    } lists[] = {{"controller", controllers, true, true},
                 {"csmi adapter", csmi, true, false},
                 {"nvme device", nvme, false, false},
                 {"other adapter", other, false, false}};
    for (const auto &list : lists) {
        // Printed for an empty list too, so "other adapters: 0" records that nothing landed there.
        out << list.name << "s: " << list.adapters.size() << "\n";
        for (const std::string &adapter : machineSorted(list.adapters)) {
            out << list.name << "\n";
            dumpAddress(out, adapter, "  ");
            if (list.physical)
                dumpPhysical(out, adapter);
            if (list.logical)
                dumpLogical(out, adapter);
            dumpVolumes(out, adapter);
        }
    }
    return out.str();
}

// Looks for the fixture beside this source, using the path the compiler was given. If that path
// has no slash, find_last_of returns npos, adding 1 wraps to 0 and the result is relative to the
// working directory.
std::string expectedFile() {
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of('/') + 1) +
           "fixtures/machinediscovery_expected.txt";
}

class MachineDiscovery : public Sim::SimMachineTest {};

} // namespace

TEST_F(MachineDiscovery, WholeMachineFromOneDescription) {
    machine.build(wholeMachine());
    // Stops here if the machine could not be built, since the dump would then differ for reasons
    // unrelated to discovery.
    ASSERT_TRUE(machine.ok());

    std::string dump = discoverAndDump();
    // Read after the dump, when the discoveries have done their waiting. Each pause adds a space
    // and its length, so a run with no pauses ends in a bare "waits (ms):".
    std::ostringstream waits;
    for (int milliseconds : sleeps.all())
        waits << " " << milliseconds;
    dump += "waits (ms):" + waits.str() + "\n";

    EXPECT_TRUE(TestUtil::matchesGoldenFile(expectedFile(), dump, "machinediscovery_actual.txt"));
}
