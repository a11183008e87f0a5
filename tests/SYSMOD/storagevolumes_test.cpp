/*
 * Checks how storage volumes are found, sized and matched to mounts, using a simulated file system
 * and kernel in place of real disks. A test shapes a block device, installs it in the simulated
 * tree, registers answers for the requests its node may get, and hands an adapter address to
 * DiscoverStorageVolumes. The returned strings split back into fields, and such an address is also
 * the input of GetVolumeSizes and DiscoverVolumePartitions. Discovery rebuilds the global
 * s_PartitionMountMap as it runs, so the mount files must be written first. The kernel's call log
 * shows which probes were sent and in what order.
 */
#include "deviceaddress.h"
#include "fmitem.h"
#include "scsicommandhandler.h"
#include "storagevolumes.h"
#include "volumesizes.h"

#include "sim/fakeblock.h"
#include "sim/fakefs.h"
#include "sim/sim_block.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <linux/fs.h>
#include <linux/hdreg.h>

namespace {

using Interface::SysMod::DeviceAddress;
using namespace Interface::SysMod::Discovery;

// The two paths share their parent bridge and differ in the last component, so a disk below one is
// not below the other although most of the path matches.
const char *const VOLUMES_ADAPTER = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
const char *const OTHER_ADAPTER = "/sys/devices/pci0000:00/0000:00:1c.0/0000:04:00.0";
// Relative to the adapter's path. It ends in a per-device address, so a test that installs several
// disks has to change it to keep their directories apart.
const char *const SCSI_DEVICE = "host0/target0:0:0/0:0:0:0";

// Input for discovery. The defaults suit most tests; a test changes single members before calling
// text(), so what it sets is what matters to it.
struct Adapter {
    std::string path = VOLUMES_ADAPTER;
    std::string driver = "mpt2sas";
    std::string kind = DeviceAddress::KIND_DUMB_HBA;
    // Kept as hex digits in text. It helps decide whether a volume gets an IDENTIFY request: the
    // probe table expects one with 010601 but none with 010400 or the short "01".
    std::string classCode = "010700";

    std::string text() const {
        DeviceAddress::Fields fields;
        fields[DeviceAddress::pciClassCode] = classCode;
        fields[DeviceAddress::adapterId] = path;
        // The adapter's own node. Reported volumes are expected to carry the node of their block
        // device, so this value must not turn up in the results.
        fields[DeviceAddress::nodeName] = "/dev/sg9";
        fields[DeviceAddress::driverId] = driver;
        fields[DeviceAddress::deviceKind] = kind;
        return DeviceAddress::join(fields);
    }
};

// A disk that discovery reports as it stands. Only the name is a parameter: a tciss or nvme name
// still gets the SCSI device directory, so a test that depends on the directory sets it
// afterwards.
Sim::FakeBlockDevice disk(const std::string &name = "sda") {
    Sim::FakeBlockDevice device;
    device.name = name;
    device.adapter = VOLUMES_ADAPTER;
    device.deviceDir = SCSI_DEVICE;
    device.vendor = "ACME";
    device.model = "Disk 9";
    return device;
}

// Runs discovery into an empty list and splits each address into fields. As a side effect the
// global mount table is rebuilt, which the mount table and partition tests rely on.
std::vector<DeviceAddress::Fields> discover(const Adapter &adapter) {
    Common::list<std::string> volumes;
    unsigned int count = DiscoverStorageVolumes(adapter.text(), volumes);
    std::vector<DeviceAddress::Fields> out;
    for (Common::list<std::string>::iterator it = volumes.begin(); it != volumes.end(); ++it)
        out.push_back(DeviceAddress::split(*it));
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and so cannot
    // be used in a function that returns one.
    EXPECT_EQ(out.size(), count);
    return out;
}

// Copies the global mount table into a standard map, so that a test can compare the whole table at
// once and see missing and surplus entries alike.
std::map<std::string, std::string> mountTable() {
    std::map<std::string, std::string> out;
    for (PartitionMountMap::iterator it = s_PartitionMountMap.begin();
         it != s_PartitionMountMap.end(); ++it)
        out[it->first] = it->second;
    return out;
}

// The requests a volume node received, as short labels.
std::vector<std::string> callLabels(const Sim::SimKernel &kernel) {
    // Labels keep the order of the call log, so a joined string such as "INQ00 INQ80 INQ83" checks
    // the number, kind and order of the probes in one comparison.
    std::vector<std::string> labels;
    for (const Sim::SimCall &call : kernel.calls()) {
        if (call.request == Interface::SysMod::SG_IO_REQUEST) {
            Sim::ScsiSent sent = Sim::decodeSgIo(call);
            char label[16];
            // The third CDB byte of an INQUIRY is its page code, so page 0x83 becomes "INQ83". A
            // CDB too short to hold that byte is shown as page 00 instead of being read past its
            // end.
            std::snprintf(label, sizeof(label), "INQ%02X", sent.cdb.size() > 2 ? sent.cdb[2] : 0);
            labels.push_back(label);
        } else if (call.request == HDIO_GET_IDENTITY_REQUEST) {
            labels.push_back("IDENTIFY");
        } else if (call.request == TCISS_GET_LOGICAL_VOLUME_INFO) {
            labels.push_back("LVINFO");
        } else {
            // An unexpected request still leaves a label, so it breaks the comparison with the
            // expected string instead of going unnoticed.
            labels.push_back("other");
        }
    }
    return labels;
}

// The blank goes in front of an item once the output holds something, so there is none at either
// end, and an empty log gives an empty string to compare with.
std::string join(const std::vector<std::string> &items) {
    std::string out;
    for (const std::string &item : items)
        out += (out.empty() ? "" : " ") + item;
    return out;
}

// The three fixtures add nothing to their base. They give the tests separate suite names while
// sharing its simulated file system, kernel and renewMachine().
class StorageVolumeDiscovery : public Sim::SimMachineTest {};
class VolumeSizesTest : public Sim::SimMachineTest {};
class VolumePartitionsTest : public Sim::SimMachineTest {};

} // namespace

// --- mount table ----------------------------------------------------------------

TEST(StorageVolumeMountTable, BuiltFromMtabAndTheSwapLinesOfFstab) {
    struct Row {
        const char *name;
        // Whether the file exists at all. An empty list of lines cannot say this, since it could
        // also mean a file without entries.
        bool mtab, fstab;
        std::vector<Sim::FakeMountEntry> mtabLines, fstabLines;
        std::map<std::string, std::string> expected;
    };
    // In the second row sda2 is taken because its directory reads "swap", while sda3 has the type
    // swap but the directory "none" and is left out. sda1 stands in both files, so its entries
    // join with the mtab one first: "/,swap". In the first row the trailing blank of "/mnt/x " is
    // trimmed before joining.
    const std::vector<Row> rows = {
        {"repeated name joins trimmed directories",
         true,
         false,
         {{"/dev/sda1", "/boot"}, {"/dev/sda1", "/mnt/x "}, {"proc", "/proc", "proc"}},
         {},
         {{"/dev/sda1", "/boot,/mnt/x"}, {"proc", "/proc"}}},
        {"fstab gives only its swap lines",
         true,
         true,
         {{"/dev/sda1", "/"}},
         {{"/dev/sda2", "swap", "swap"},
          {"/dev/sda3", "none", "swap"},
          {"/dev/sda4", "/home"},
          {"/dev/sda1", "swap", "swap"}},
         {{"/dev/sda1", "/,swap"}, {"/dev/sda2", "swap"}}},
        {"without mtab the table comes from fstab",
         false,
         true,
         {},
         {{"/dev/sdb2", "swap", "swap"}},
         {{"/dev/sdb2", "swap"}}},
        {"without either the table is empty", false, false, {}, {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new tree for each row, so an fstab written for one row cannot supply swap lines to the
        // next.
        Sim::FakeFs fs;
        if (row.mtab) {
            ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/mtab", row.mtabLines));
        }
        if (row.fstab) {
            ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/fstab", row.fstabLines));
        }
        // Planted to show that discovery replaces the table and does not add to it: this entry is
        // in no row's expected map, not even where both files are missing and the result is empty.
        s_PartitionMountMap["/dev/stale"] = "/left/over";
        Adapter adapter;
        // No block device is installed, so no volume comes back, yet the mount table must be
        // refreshed all the same.
        EXPECT_TRUE(discover(adapter).empty());
        EXPECT_EQ(row.expected, mountTable());
    }
}

// --- which block devices are reported ---------------------------------------------

TEST_F(StorageVolumeDiscovery, SkipRules) {
    struct Row {
        const char *name;
        std::string driver;
        // Changes the default disk before it is installed, so each row shows just the property
        // that decides whether the disk is reported.
        std::function<void(Sim::FakeBlockDevice &)> shape;
        bool reported;
    };
    // Two pairs of rows mark the limits of the rules. The aacraid driver lifts the skip for
    // removable disks but not the one for size 0, and a missing size file is not treated as size
    // 0. The tciss and nvme drivers pass over an sd disk even when it lies below their adapter.
    const std::vector<Row> rows = {
        {"plain disk", "mpt2sas", [](Sim::FakeBlockDevice &) {}, true},
        {"size 0", "mpt2sas", [](Sim::FakeBlockDevice &d) { d.size = "0"; }, false},
        {"removable", "mpt2sas", [](Sim::FakeBlockDevice &d) { d.removable = "1"; }, false},
        {"removable behind aacraid", "aacraid", [](Sim::FakeBlockDevice &d) { d.removable = "1"; },
         true},
        {"size 0 behind aacraid", "aacraid", [](Sim::FakeBlockDevice &d) { d.size = "0"; }, false},
        {"no size file", "mpt2sas", [](Sim::FakeBlockDevice &d) { d.size.clear(); }, true},
        {"under another adapter", "mpt2sas",
         [](Sim::FakeBlockDevice &d) { d.adapter = OTHER_ADAPTER; }, false},
        {"without device directory", "mpt2sas",
         [](Sim::FakeBlockDevice &d) { d.hasDeviceLink = false; }, false},
        {"old layout", "mpt2sas",
         [](Sim::FakeBlockDevice &d) { d.layout = Sim::FakeBlockDevice::OLD; }, true},
        {"old layout, size 0", "mpt2sas",
         [](Sim::FakeBlockDevice &d) {
             d.layout = Sim::FakeBlockDevice::OLD;
             d.size = "0";
         },
         false},
        {"old layout, removable", "mpt2sas",
         [](Sim::FakeBlockDevice &d) {
             d.layout = Sim::FakeBlockDevice::OLD;
             d.removable = "1";
         },
         false},
        {"tciss driver lists only tciss devices", "tciss", [](Sim::FakeBlockDevice &) {}, false},
        {"nvme driver lists only nvme devices", "nvme", [](Sim::FakeBlockDevice &) {}, false},
        {"tciss device", "tciss",
         [](Sim::FakeBlockDevice &d) {
             // Sysfs cannot hold a slash in a directory name and writes "!" in its place, so this
             // device has the node /dev/tciss/c0d0.
             d.name = "tciss!c0d0";
             d.deviceDir = "c0d0";
         },
         true},
    };
    for (const Row &row : rows) {
        // Starts the row on a fresh machine. Without it the devices and calls of earlier rows
        // would still count in this one.
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        Sim::FakeBlockDevice device = disk();
        row.shape(device);
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        // No answers are registered for the node, yet a reported volume is still probed, so the
        // fixture has to accept requests that find no answer.
        allowUnansweredRequests("the identity probes of a volume are not under test here");
        Adapter adapter;
        adapter.driver = row.driver;
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        // Fatal on a mismatch, because volumes[0] is read below and must exist.
        ASSERT_EQ(row.reported ? 1u : 0u, volumes.size());
        if (!row.reported)
            continue;
        const DeviceAddress::Fields &volume = volumes[0];
        // The path in the address depends on the layout: the device directory in the old one, the
        // block directory in the newer one. The size tests build their addresses by the same rule.
        std::string expectedPath =
            device.layout == Sim::FakeBlockDevice::OLD ? device.devicePath() : device.blockPath();
        EXPECT_EQ(expectedPath, volume[DeviceAddress::adapterId]);
        EXPECT_EQ(device.nodePath(), volume[DeviceAddress::nodeName]);
        EXPECT_EQ(device.nodePath(), volume[DeviceAddress::accessName]);
        EXPECT_EQ(row.driver, volume[DeviceAddress::driverId]);
    }
}

TEST_F(StorageVolumeDiscovery, ReportsEveryDeviceOfTheAdapterInListingOrder) {
    std::vector<std::string> names = {"sda", "sdb", "sdc"};
    for (const std::string &name : names) {
        Sim::FakeBlockDevice device = disk(name);
        // The third letter of the name gives the last number, so sda gets 0:0:0:0 and sdc gets
        // 0:0:0:2. With the shared default directory the disks would fall on top of each other.
        device.deviceDir = "host0/target0:0:0/0:0:0:" + std::to_string(name[2] - 'a');
        if (name == "sdb")
            device.adapter = OTHER_ADAPTER;
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
    }
    allowUnansweredRequests("the identity probes of the volumes are not under test here");
    Adapter adapter;
    Common::list<std::string> volumes;
    // Shows that discovery appends to the caller's list. The return value counts the new volumes
    // alone, so it is 2 while the list ends up with 3 entries.
    volumes.push_back("kept");
    EXPECT_EQ(2u, DiscoverStorageVolumes(adapter.text(), volumes));
    ASSERT_EQ(3u, volumes.size());
    EXPECT_EQ("kept", *volumes.begin());
    std::vector<std::string> nodes;
    // Starts at the second entry, since "kept" is not an address and cannot be split into fields.
    for (Common::list<std::string>::iterator it = ++volumes.begin(); it != volumes.end(); ++it)
        nodes.push_back(DeviceAddress::split(*it)[DeviceAddress::nodeName]);
    // Sorted first, so the comparison holds whatever order the simulated directory lists the disks
    // in.
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ((std::vector<std::string>{"/dev/sda", "/dev/sdc"}), nodes);
}

TEST_F(StorageVolumeDiscovery, SysfsIdentityFields) {
    struct Row {
        const char *name;
        std::string driver, blockName, vendor, model, uniqueId;
        // field25 is compared with the model field and field18 with the unique id.
        std::string node, field25, field18;
    };
    // The vendor is filled up to 8 characters before the model follows: "ACME" gets 4 blanks,
    // while the 10 characters of "VENDORNAME" are neither padded nor cut. If either part is empty
    // the node takes the place of the whole text. An id of 32 zeros is kept as it is, except
    // behind aacraid, where it counts as no id.
    const std::vector<Row> rows = {
        {"vendor padded to 8", "mpt2sas", "sda", "ACME", "Disk 9", "", "/dev/sda", "ACME    Disk 9",
         ""},
        {"long vendor not padded", "mpt2sas", "sda", "VENDORNAME", "X", "", "/dev/sda",
         "VENDORNAMEX", ""},
        {"empty vendor gives the node", "mpt2sas", "sda", "", "Disk 9", "", "/dev/sda", "/dev/sda",
         ""},
        {"empty model gives the node", "mpt2sas", "sda", "ACME", "", "", "/dev/sda", "/dev/sda",
         ""},
        {"tciss name", "tciss", "tciss!c0d0", "ACME", "LOGICAL VOLUME", "", "/dev/tciss/c0d0",
         "ACME    LOGICAL VOLUME", ""},
        {"unique id", "mpt2sas", "sda", "ACME", "D", "600508B1001C0123", "/dev/sda", "ACME    D",
         "600508B1001C0123"},
        {"zero unique id kept", "mpt2sas", "sda", "ACME", "D", std::string(32, '0'), "/dev/sda",
         "ACME    D", std::string(32, '0')},
        {"zero unique id dropped behind aacraid", "aacraid", "sda", "ACME", "D",
         std::string(32, '0'), "/dev/sda", "ACME    D", ""},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        Sim::FakeBlockDevice device = disk(row.blockName);
        device.vendor = row.vendor;
        device.model = row.model;
        device.uniqueId = row.uniqueId;
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        // The node answers no probe: the sysfs identity only.
        Sim::FakeVolumeInquiry failing;
        // With INQUIRY failing, nothing read from the device can cover up what sysfs supplied. The
        // default class code also keeps IDENTIFY from being sent.
        failing.error = EIO;
        kernel.addDevice(device.nodePath())
            .on(Interface::SysMod::SG_IO_REQUEST, Sim::answerVolumeInquiry(failing));
        Adapter adapter;
        adapter.driver = row.driver;
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        ASSERT_EQ(1u, volumes.size());
        EXPECT_EQ(row.node, volumes[0][DeviceAddress::nodeName]);
        EXPECT_EQ(row.field25, volumes[0][DeviceAddress::model]);
        EXPECT_EQ(row.field18, volumes[0][DeviceAddress::uniqueId]);
        EXPECT_EQ("UNKNOWN", volumes[0][DeviceAddress::inUse]);
        EXPECT_EQ("OTHER", volumes[0][DeviceAddress::busType]);
        // One failed request for the page list ends the INQUIRY probes; pages 80 and 83 are not
        // tried.
        EXPECT_EQ("INQ00", join(callLabels(kernel)));
    }
}

// A block device whose node is not in /dev (removed, or never made) is still
// reported, from sysfs alone, but names no node: neither as its node and
// access name nor as the model that stands in for a missing vendor or model.
// Its mounted partitions are still found; it has no sizes, since they are
// read through the node.
TEST_F(StorageVolumeDiscovery, ABlockDeviceWithoutItsNodeNamesNone) {
    struct Row {
        const char *name;
        std::string driver, blockName, deviceDir, vendor;
        std::string field25;
        bool nvme;
        std::string partition; // mounted, with its node
        // The partition number expected in the result. It follows the trailing digits for sda1 and
        // c0d0p2, while the nvme partition is expected with 0.
        unsigned number;
    };
    const std::vector<Row> rows = {
        {"disk", "mpt2sas", "sda", SCSI_DEVICE, "ACME", "ACME    Disk 9", false, "sda1", 1},
        {"disk without a vendor", "mpt2sas", "sda", SCSI_DEVICE, "", "", false, "sda1", 1},
        {"tciss volume", "tciss", "tciss!c0d0", "c0d0", "ACME", "ACME    Disk 9", false,
         "tciss!c0d0p2", 2},
        {"nvme namespace", "nvme", "nvme0n2", "nvme/nvme0", "", "", true, "nvme0n2p1", 0},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        Sim::FakeBlockDevice device = disk(row.blockName);
        device.deviceDir = row.deviceDir;
        // The namespace directory lies straight below its controller, so its path is given in
        // full: nvme/nvme0/nvme0n2.
        if (row.nvme)
            device.blockDir = row.deviceDir + "/" + row.blockName;
        device.vendor = row.vendor;
        device.hasNode = false;
        device.partitions = {{row.partition, "2048", "1024"}};
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        const std::string partitionNode = nodeOfBlockName(row.partition);
        ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/mtab", {{partitionNode, "/data"}}));
        // Only the partition gets a node. The volume's own node stays missing, which is the case
        // under test.
        ASSERT_TRUE(fs.deviceNode(partitionNode));
        Adapter adapter;
        adapter.driver = row.driver;
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        ASSERT_EQ(1u, volumes.size());
        const DeviceAddress::Fields &volume = volumes[0];
        EXPECT_EQ(device.blockPath(), volume[DeviceAddress::adapterId]);
        EXPECT_EQ("", volume[DeviceAddress::nodeName]);
        EXPECT_EQ("", volume[DeviceAddress::accessName]);
        EXPECT_EQ(row.field25, volume[DeviceAddress::model]);
        EXPECT_EQ(row.nvme ? "NVME" : "OTHER", volume[DeviceAddress::busType]);
        // Without a node there is nothing to open, so neither INQUIRY nor IDENTIFY may be sent,
        // whatever the driver.
        EXPECT_TRUE(kernel.calls().empty());

        // Value-initialised, so flags that are still 0 after the call mean that nothing was filled
        // in. The call itself returns true even then, so a caller has to look at the flags.
        VolumeSizes sizes = VolumeSizes();
        EXPECT_TRUE(GetVolumeSizes(DeviceAddress::join(volume), sizes));
        EXPECT_EQ(0u, sizes.flags);
        Common::list<PartitionInfo> partitions;
        ASSERT_EQ(1u, DiscoverVolumePartitions(DeviceAddress::join(volume), partitions));
        EXPECT_EQ(row.number, partitions.begin()->number);
        EXPECT_EQ("/data", partitions.begin()->mountPoints);
        // Sysfs gives the start in units of 512 bytes whatever the block size of the disk, so 2048
        // becomes 1048576 bytes.
        EXPECT_EQ(2048u * 512, partitions.begin()->offset);
    }
}

// Under native NVMe multipath a head whose node is gone is reported the same
// way; its sibling keeps its node.
TEST_F(StorageVolumeDiscovery, AMultipathHeadWithoutItsNodeNamesNone) {
    const char *const nvmeAdapter = "/sys/devices/pci0000:00/0000:00:03.0";
    for (unsigned nsid : {1u, 2u}) {
        Sim::FakeMultipathNamespace ns;
        ns.adapter = nvmeAdapter;
        ns.nsid = nsid;
        ASSERT_TRUE(Sim::installMultipathNamespace(fs, ns));
    }
    // Takes away the node alone. The head's sysfs directory stays, so its namespace must still be
    // reported.
    ASSERT_TRUE(fs.remove("/dev/nvme1n2"));
    Adapter adapter;
    adapter.path = nvmeAdapter;
    adapter.driver = "nvme";
    adapter.kind = DeviceAddress::KIND_NVME_DEVICE;
    adapter.classCode = "010802";
    std::map<std::string, std::string> nodes;
    // Keyed by the last component of the sysfs path, because the head without a node has no node
    // name to serve as a key. Node, access name and model are joined with "|", so "||" means that
    // all three are empty.
    for (const DeviceAddress::Fields &volume : discover(adapter))
        nodes[FMItem::baseName(volume[DeviceAddress::adapterId])] =
            volume[DeviceAddress::nodeName] + "|" + volume[DeviceAddress::accessName] + "|" +
            volume[DeviceAddress::model];
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"nvme1n1", "/dev/nvme1n1|/dev/nvme1n1|/dev/nvme1n1"}, {"nvme1n2", "||"}}),
              nodes);
    EXPECT_TRUE(kernel.calls().empty());
}

// --- identity probes ------------------------------------------------------------------

TEST_F(StorageVolumeDiscovery, IdentityProbeOrderAndResults) {
    // 16 bytes that must come back as the 32 upper case hex digits of naaHex.
    const Sim::Bytes naa = {0x60, 0x05, 0x08, 0xB1, 0x00, 0x1C, 0x01, 0x23,
                            0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00, 0x01};
    const std::string naaHex = "600508B1001C0123456789ABCDEF0001";
    // A device that answers every page discovery may ask for. The blanks around the serial number
    // must be trimmed, leaving "SER123".
    Sim::FakeVolumeInquiry full;
    full.supportedPages = {0x00, 0x80, 0x83};
    full.serial = "  SER123  ";
    full.identification = Sim::naaDesignator(naa);
    // Carries 16 identifier bytes too, just like the NAA one, so the length cannot tell them apart
    // and the kind of designator has to be checked.
    Sim::FakeVolumeInquiry notNaa = full;
    notNaa.identification = {0x02, 0x01, 0x00, 0x10, 'A', 'B', 'C', 'D', 'E', 'F',
                             'G',  'H',  'I',  'J',  'K', 'L', 'M', 'N', 'O', 'P'};
    // The INQUIRY succeeds but lists neither page 80 nor 83, so they must not be asked for. This
    // differs from a failing INQUIRY in the bus type: SCSIPT here, ATA there once IDENTIFY
    // answers.
    Sim::FakeVolumeInquiry noPages;
    noPages.supportedPages = {0x00};
    Sim::FakeVolumeInquiry failing;
    failing.error = EIO;
    // 0x80 and 0x83 listed only past the 92 page bytes that fit the reply.
    Sim::FakeVolumeInquiry longList;
    // The 95 filler entries put page 0x80 at index 95 and 0x83 at index 96, while index 91 is the
    // last one that fits.
    longList.supportedPages = Sim::Bytes(95, 0x00);
    longList.supportedPages.push_back(0x80);
    longList.supportedPages.push_back(0x83);
    // Would show up in the serial field if the list were read past the end of the reply.
    longList.serial = "NEVER";
    // Page length 0x0104: the NAA designator first, then more than fits the
    // 96 bytes read.
    Sim::FakeVolumeInquiry longPage = full;
    // The length 0x0104 is 260 and needs both of its bytes. Taken from the low byte alone it would
    // be 4, too short to hold the designator, and the identifier would be lost.
    longPage.identification.resize(0x0104, 0x20);
    Sim::FakeVolumeInquiry shortSerial = full;
    shortSerial.serial = "ABCD"; // page length 4: not taken

    struct Row {
        const char *name;
        std::string kind, driver, classCode, uniqueId;
        const Sim::FakeVolumeInquiry *inquiry; // null: INQUIRY not answered
        int identifyError;                     // -1: IDENTIFY not answered
        // Written as 16 upper case hex digits with leading zeros, so 0x1 becomes
        // "0000000000000001". A value of 0 counts as no name and leaves the unique id empty.
        uint64_t wwn;
        // Decides inUse for the tciss driver: 2 gives YES, 1 gives NO, and a failed request gives
        // UNKNOWN. Other drivers do not send the request and stay at UNKNOWN.
        int openCount; // -1: the information request is not answered
        // The bus follows the adapter kind first: RAID for an array controller, SCSI for a CSMI
        // adapter. For a plain adapter it follows the probe that answered: SCSIPT after INQUIRY,
        // ATA if only IDENTIFY succeeded, OTHER if neither did.
        std::string calls, serial, field18, bus, inUse;
    };
    const std::string ctrl = DeviceAddress::KIND_ARRAY_CONTROLLER;
    const std::string dumb = DeviceAddress::KIND_DUMB_HBA;
    const std::string csmi = DeviceAddress::KIND_CSMI_HBA;
    // The probes run in a fixed order and stop once the identity is known: open count, page list,
    // serial page, identification page, IDENTIFY. A unique id from sysfs or an NAA identifier
    // makes IDENTIFY needless. IDENTIFY also depends on the class code, so the rows with 010601,
    // 010180 and 0105 send it, while those with 010400, 010700 and "01" do not.
    const std::vector<Row> rows = {
        {"tciss controller, open twice", ctrl, "tciss", "010400", "", &full, -1, 0, 2,
         "LVINFO INQ00 INQ80 INQ83", "SER123", naaHex, "RAID", "YES"},
        {"tciss controller, open once", ctrl, "tciss", "010400", "", &full, -1, 0, 1,
         "LVINFO INQ00 INQ80 INQ83", "SER123", naaHex, "RAID", "NO"},
        {"tciss information fails", ctrl, "tciss", "010400", "", &full, -1, 0, -1,
         "LVINFO INQ00 INQ80 INQ83", "SER123", naaHex, "RAID", "UNKNOWN"},
        {"other controller driver asks no open count", ctrl, "zentapqi", "010400", "", &full, -1, 0,
         2, "INQ00 INQ80 INQ83", "SER123", naaHex, "RAID", "UNKNOWN"},
        {"sysfs unique id: no page 0x83, no IDENTIFY", dumb, "ahci", "010601", "UID1", &full, 0,
         0x5000C500A1B2C3D4ull, -1, "INQ00 INQ80", "SER123", "UID1", "SCSIPT", "UNKNOWN"},
        {"NAA identifier ends the probes", dumb, "ahci", "010601", "", &full, 0,
         0x5000C500A1B2C3D4ull, -1, "INQ00 INQ80 INQ83", "SER123", naaHex, "SCSIPT", "UNKNOWN"},
        {"identification page longer than 255 bytes", dumb, "ahci", "010601", "", &longPage, 0,
         0x5000C500A1B2C3D4ull, -1, "INQ00 INQ80 INQ83", "SER123", naaHex, "SCSIPT", "UNKNOWN"},
        {"not an NAA designator: IDENTIFY runs", dumb, "ahci", "010601", "", &notNaa, 0,
         0x5000C500A1B2C3D4ull, -1, "INQ00 INQ80 INQ83 IDENTIFY", "SER123", "5000C500A1B2C3D4",
         "SCSIPT", "UNKNOWN"},
        {"no pages, IDENTIFY gives serial and name", dumb, "ahci", "010601", "", &noPages, 0,
         0x5000C500A1B2C3D4ull, -1, "INQ00 IDENTIFY", "ATASER", "5000C500A1B2C3D4", "SCSIPT",
         "UNKNOWN"},
        {"INQUIRY fails, IDENTIFY answers", dumb, "ahci", "010601", "", &failing, 0,
         0x5000C500A1B2C3D4ull, -1, "INQ00 IDENTIFY", "ATASER", "5000C500A1B2C3D4", "ATA",
         "UNKNOWN"},
        {"INQUIRY fails, zero world wide name", dumb, "ahci", "010601", "", &failing, 0, 0, -1,
         "INQ00 IDENTIFY", "ATASER", "", "ATA", "UNKNOWN"},
        {"INQUIRY and IDENTIFY fail", dumb, "ahci", "010601", "", &failing, EIO, 0, -1,
         "INQ00 IDENTIFY", "", "", "OTHER", "UNKNOWN"},
        {"IDE subclass 01", dumb, "ata_piix", "010180", "", &failing, 0, 0x1ull, -1,
         "INQ00 IDENTIFY", "ATASER", "0000000000000001", "ATA", "UNKNOWN"},
        {"ATA subclass 05", dumb, "pata", "0105", "", &failing, 0, 0x2ull, -1, "INQ00 IDENTIFY",
         "ATASER", "0000000000000002", "ATA", "UNKNOWN"},
        {"RAID subclass: no IDENTIFY", dumb, "mpt2sas", "010400", "", &failing, 0, 0x2ull, -1,
         "INQ00", "", "", "OTHER", "UNKNOWN"},
        {"short class code: no IDENTIFY", dumb, "mpt2sas", "01", "", &failing, 0, 0x2ull, -1,
         "INQ00", "", "", "OTHER", "UNKNOWN"},
        {"pages past the reply are not seen", dumb, "mpt2sas", "010700", "", &longList, -1, 0, -1,
         "INQ00", "", "", "SCSIPT", "UNKNOWN"},
        {"serial page of length 4 not taken", dumb, "mpt2sas", "010700", "", &shortSerial, -1, 0,
         -1, "INQ00 INQ80 INQ83", "", naaHex, "SCSIPT", "UNKNOWN"},
        {"CSMI host bus adapter", csmi, "mpt2sas", "010700", "", &full, -1, 0, -1,
         "INQ00 INQ80 INQ83", "SER123", naaHex, "SCSI", "UNKNOWN"},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        // The tciss driver lists only its own block devices.
        Sim::FakeBlockDevice device = disk(row.driver == "tciss" ? "tciss!c0d0" : "sda");
        device.uniqueId = row.uniqueId;
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        Sim::SimDevice &node = kernel.addDevice(device.nodePath());
        if (row.inquiry != nullptr)
            node.on(Interface::SysMod::SG_IO_REQUEST, Sim::answerVolumeInquiry(*row.inquiry));
        // Rows with -1 register no answer, as they expect no IDENTIFY. The leading blanks in the
        // serial number must be trimmed, like those of the INQUIRY serial.
        if (row.identifyError >= 0)
            node.on(HDIO_GET_IDENTITY_REQUEST,
                    Sim::answerAtaIdentity("  ATASER", row.wwn, row.identifyError));
        // Registered for every row, whatever the driver. The zentapqi row thus proves that the
        // driver decides: the node would answer 2, but it is not asked and inUse stays UNKNOWN.
        node.on(TCISS_GET_LOGICAL_VOLUME_INFO,
                row.openCount >= 0 ? Sim::answerLogicalVolumeInfo(uint32_t(row.openCount))
                                   : Sim::answerLogicalVolumeInfo(0, EINVAL));

        Adapter adapter;
        adapter.kind = row.kind;
        adapter.driver = row.driver;
        adapter.classCode = row.classCode;
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        ASSERT_EQ(1u, volumes.size());
        const DeviceAddress::Fields &volume = volumes[0];
        EXPECT_EQ(row.calls, join(callLabels(kernel)));
        EXPECT_EQ(row.serial, volume[DeviceAddress::serialNumber]);
        EXPECT_EQ(row.field18, volume[DeviceAddress::uniqueId]);
        EXPECT_EQ(row.bus, volume[DeviceAddress::busType]);
        EXPECT_EQ(row.inUse, volume[DeviceAddress::inUse]);
        // Stays empty for these volumes; an NVMe volume has a value here.
        EXPECT_EQ("", volume[DeviceAddress::protocolNumber]);
    }
}

// Serial numbers come from the drives: line ends in them are blanked, so the
// volume's address still splits into its own fields.
TEST_F(StorageVolumeDiscovery, SerialNumbersWithLineEndsKeepTheAddressFields) {
    Sim::FakeVolumeInquiry vpd;
    vpd.supportedPages = {0x00, 0x80};
    // Each line end character becomes one blank, so "\r\n" turns into two: "SER  12 3".
    vpd.serial = "SER\r\n12\n3";
    Sim::FakeVolumeInquiry failing;
    failing.error = EIO;
    struct Row {
        const char *name;
        const Sim::FakeVolumeInquiry *inquiry;
        std::string ataSerial, classCode;
        std::string serial, uniqueId, bus;
    };
    // In the second row the "\r" at the end of the ATA serial becomes a blank too and is then
    // trimmed away, while the two blanks inside stay: "AT  SER".
    const std::vector<Row> rows = {
        {"VPD serial page", &vpd, "", "010700", "SER  12 3", "UID1", "SCSIPT"},
        {"ATA serial", &failing, "AT\r\nSER\r", "010601", "AT  SER", "UID1", "ATA"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        renewMachine(row.name);
        Sim::FakeBlockDevice device = disk();
        // Gives the unique id field a known value from sysfs, so the test can tell whether it
        // still holds its own content next to a serial number with line ends.
        device.uniqueId = "UID1";
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        Sim::SimDevice &node = kernel.addDevice(device.nodePath());
        node.on(Interface::SysMod::SG_IO_REQUEST, Sim::answerVolumeInquiry(*row.inquiry));
        if (!row.ataSerial.empty())
            node.on(HDIO_GET_IDENTITY_REQUEST, Sim::answerAtaIdentity(row.ataSerial, 0));
        Adapter adapter;
        adapter.classCode = row.classCode;
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        ASSERT_EQ(1u, volumes.size());
        const DeviceAddress::Fields &volume = volumes[0];
        EXPECT_EQ(row.serial, volume[DeviceAddress::serialNumber]);
        EXPECT_EQ("/dev/sda", volume[DeviceAddress::accessName]);
        EXPECT_EQ(row.uniqueId, volume[DeviceAddress::uniqueId]);
        // The fields expected to be empty matter as much as the filled ones: a piece of a serial
        // number that broke the address apart could land in one of them.
        EXPECT_EQ("", volume[DeviceAddress::protocolNumber]);
        EXPECT_EQ(row.bus, volume[DeviceAddress::busType]);
        EXPECT_EQ("", volume[DeviceAddress::deviceKind]);
        EXPECT_EQ("ACME    Disk 9", volume[DeviceAddress::model]);
        EXPECT_EQ("UNKNOWN", volume[DeviceAddress::inUse]);
        EXPECT_EQ("", volume[DeviceAddress::ideChannel]);
    }
}

TEST_F(StorageVolumeDiscovery, InquiriesAskNinetySixBytesWithAOneSecondTimeout) {
    ASSERT_TRUE(Sim::installBlockDevice(fs, disk()));
    Sim::FakeVolumeInquiry inquiry;
    // Page 0x83 is not listed, so exactly two INQUIRY commands are expected: one for the page list
    // and one for the serial number.
    inquiry.supportedPages = {0x00, 0x80};
    inquiry.serial = "S1";
    kernel.addDevice("/dev/sda")
        .on(Interface::SysMod::SG_IO_REQUEST, Sim::answerVolumeInquiry(inquiry));
    Adapter adapter;
    ASSERT_EQ(1u, discover(adapter).size());
    std::vector<Sim::SimCall> calls = kernel.callsFor(Interface::SysMod::SG_IO_REQUEST);
    ASSERT_EQ(2u, calls.size());
    const uint8_t pages[] = {0x00, 0x80};
    for (size_t i = 0; i < calls.size(); ++i) {
        Sim::ScsiSent sent = Sim::decodeSgIo(calls[i]);
        // INQUIRY (0x12) with the bit that asks for a vital product data page (0x01), then the
        // page code. The length takes two bytes, high byte first: 0x0060 is 96, which must agree
        // with the data length of the transfer checked next.
        EXPECT_EQ((Sim::Bytes{0x12, 0x01, pages[i], 0x00, 0x60, 0x00}), sent.cdb);
        EXPECT_EQ(96u, sent.dataInLength);
        // The expected value comes from the same conversion function that turns seconds into the
        // request's timeout, so the test fixes the one second and not the conversion.
        EXPECT_EQ(Interface::SysMod::sgIoTimeoutMilliseconds(1), sent.timeoutMs);
        EXPECT_FALSE(sent.hasSenseBuffer);
    }
}

TEST_F(StorageVolumeDiscovery, NvmeVolumesAreNotProbed) {
    Sim::FakeBlockDevice device = disk("nvme0n1");
    device.deviceDir = "nvme/nvme0";
    device.blockDir = "nvme/nvme0/nvme0n1";
    // Without a vendor the model field falls back to the node, as it does for other volumes.
    device.vendor.clear();
    ASSERT_TRUE(Sim::installBlockDevice(fs, device));
    // The node can be opened but has no answers registered, so a probe would reach the kernel's
    // log and fail the check for an empty one.
    kernel.addDevice("/dev/nvme0n1");
    Adapter adapter;
    adapter.driver = "nvme";
    adapter.kind = DeviceAddress::KIND_NVME_DEVICE;
    adapter.classCode = "010802";
    std::vector<DeviceAddress::Fields> volumes = discover(adapter);
    ASSERT_EQ(1u, volumes.size());
    EXPECT_EQ("NVME", volumes[0][DeviceAddress::busType]);
    EXPECT_EQ("5", volumes[0][DeviceAddress::protocolNumber]);
    EXPECT_EQ("/dev/nvme0n1", volumes[0][DeviceAddress::model]);
    EXPECT_TRUE(kernel.calls().empty());
}

// Native NVMe multipath: the per-path disk below the controller's function
// has no node; the volume is the multipath head, with its node, its canonical
// path (where its size lies) and the subsystem's model. A path whose head is
// missing, or of size 0, gives no volume; one volume per namespace.
TEST_F(StorageVolumeDiscovery, MultipathNamespacesThroughTheirHeads) {
    const char *const nvmeAdapter = "/sys/devices/pci0000:00/0000:00:03.0";
    Adapter adapter;
    adapter.path = nvmeAdapter;
    adapter.driver = "nvme";
    adapter.kind = DeviceAddress::KIND_NVME_DEVICE;
    adapter.classCode = "010802";
    struct Row {
        const char *name;
        // Runs after both namespaces are complete and before discovery, so a row takes away one
        // part of a tree that is otherwise whole.
        std::function<void(Sim::FakeFs &)> breakIt;
        std::vector<std::string> nodes;
    };
    const Row rows[] = {
        {"two namespaces", [](Sim::FakeFs &) {}, {"/dev/nvme1n1", "/dev/nvme1n2"}},
        {"head of namespace 2 missing",
         [](Sim::FakeFs &tree) { ASSERT_TRUE(tree.remove("/sys/block/nvme1n2")); },
         {"/dev/nvme1n1"}},
        {"head of namespace 2 empty",
         [](Sim::FakeFs &tree) {
             // The size is set at the head in the virtual subsystem tree, not at the per-path
             // disk, since the head's size decides. A failed assertion in here leaves just the
             // lambda, but the failure is still recorded.
             ASSERT_TRUE(tree.writeFile(
                 "/sys/devices/virtual/nvme-subsystem/nvme-subsys1/nvme1n2/size", "0\n"));
         },
         {"/dev/nvme1n1"}},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        std::map<std::string, std::string> paths;
        for (unsigned nsid : {1u, 2u}) {
            Sim::FakeMultipathNamespace ns;
            ns.adapter = nvmeAdapter;
            ns.nsid = nsid;
            // Different sizes, 1000 and 2000 blocks, so a size read from the wrong head shows up.
            ns.size = std::to_string(1000 * nsid);
            ASSERT_TRUE(Sim::installMultipathNamespace(fs, ns));
            paths[ns.headName()] = ns.headPath();
        }
        row.breakIt(fs);
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        std::vector<std::string> nodes;
        for (const DeviceAddress::Fields &volume : volumes) {
            const std::string &node = volume[DeviceAddress::nodeName];
            nodes.push_back(node);
            // Drops the 5 characters of "/dev/", giving for example "nvme1n1". This needs a volume
            // with a node: substr throws on an empty string.
            const std::string head = node.substr(5);
            EXPECT_EQ(node, volume[DeviceAddress::accessName]);
            // A head that was not installed is missing from the map and yields an empty path, so
            // an unexpected volume fails here.
            EXPECT_EQ(paths[head], volume[DeviceAddress::adapterId]);
            EXPECT_EQ("NVME", volume[DeviceAddress::busType]);
            EXPECT_EQ(node, volume[DeviceAddress::model]);
            // The size is the head's.
            Sim::SimDevice &sim = kernel.addDevice(node);
            // Geometry and sector size are both refused, so the 512 expected below has to come
            // from sysfs, as do the blocks. The answers are registered after discovery, which must
            // not need them.
            sim.on(HDIO_GETGEO, Sim::answerGeometry(Sim::geometry(255, 63, 1024, 0), EINVAL));
            sim.on(BLKSSZGET, Sim::answerSectorSize(512, ENOTTY));
            VolumeSizes sizes = VolumeSizes();
            ASSERT_TRUE(GetVolumeSizes(DeviceAddress::join(volume), sizes));
            EXPECT_EQ(head == "nvme1n1" ? 1000u : 2000u, sizes.blocks);
            EXPECT_EQ(512u, sizes.blockSize);
        }
        std::sort(nodes.begin(), nodes.end());
        EXPECT_EQ(row.nodes, nodes);
    }
}

// The volume rules of fields 25 and 26 hold for storage volumes: field 25 is
// the sysfs vendor and model or the node (never the ATA model), and field 26
// comes from the open count alone (a mounted volume is still "UNKNOWN").
TEST_F(StorageVolumeDiscovery, ModelAndInUseFollowTheVolumeRules) {
    Sim::FakeBlockDevice device = disk();
    device.vendor.clear();
    ASSERT_TRUE(Sim::installBlockDevice(fs, device));
    ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/mtab", {{"/dev/sda", "/data"}}));
    Sim::FakeVolumeInquiry failing;
    failing.error = EIO;
    Sim::SimDevice &node = kernel.addDevice("/dev/sda");
    node.on(Interface::SysMod::SG_IO_REQUEST, Sim::answerVolumeInquiry(failing));
    // IDENTIFY is answered and the class code allows it, so ATA data is at hand and the model
    // field must still show the node.
    node.on(HDIO_GET_IDENTITY_REQUEST, Sim::answerAtaIdentity("SER", 1));
    Adapter adapter;
    adapter.classCode = "010601";
    std::vector<DeviceAddress::Fields> volumes = discover(adapter);
    ASSERT_EQ(1u, volumes.size());
    EXPECT_EQ("/dev/sda", volumes[0][DeviceAddress::model]);
    EXPECT_EQ("UNKNOWN", volumes[0][DeviceAddress::inUse]);
    // Proves that the mount was seen, so the UNKNOWN above is not just the result of an empty
    // mount table.
    EXPECT_EQ("/data", mountTable()["/dev/sda"]);
}

// --- sizes --------------------------------------------------------------------------------

TEST_F(VolumeSizesTest, SysfsAndIoctls) {
    struct Row {
        const char *name;
        std::function<void(Sim::FakeBlockDevice &)> shape;
        bool geometryAnswers, sectorSizeAnswers, node;
        // The rows show which bits depend on what. 0x38 goes with the geometry: without it 0x3F
        // drops to 0x07. Without a sector size only 0x02 is missing, giving 0x3D, and the physical
        // size is then 0 although 0x04 is still set.
        uint16_t flags;
        uint64_t blocks, blockSize, physicalBlockSize, cylinders, heads, sectors;
    };
    auto none = [](Sim::FakeBlockDevice &) {};
    // 4096 and 8192 differ from the 512 that the sector size request answers, so each result
    // reveals its source. When both are there the request wins for the block size, and the queue
    // file supplies the physical size.
    auto queue = [](Sim::FakeBlockDevice &d) {
        d.logicalBlockSize = "4096";
        d.physicalBlockSize = "8192";
    };
    // A node that does not open, or a missing size file, leaves every value at 0, even those the
    // other sources could still give. By contrast a refused geometry or sector size request costs
    // only the values that depend on it.
    const std::vector<Row> rows = {
        {"everything answers", queue, true, true, true, 0x3F, 2048, 512, 8192, 1024, 255, 63},
        {"physical size falls back to the logical one", none, true, true, true, 0x3F, 2048, 512,
         512, 1024, 255, 63},
        {"sector size from the queue file", queue, true, false, true, 0x3F, 2048, 4096, 8192, 1024,
         255, 63},
        {"no sector size at all", none, true, false, true, 0x3D, 2048, 0, 0, 1024, 255, 63},
        {"no geometry", none, false, true, true, 0x07, 2048, 512, 512, 0, 0, 0},
        {"node does not open", queue, true, true, false, 0, 0, 0, 0, 0, 0, 0},
        {"no size file", [](Sim::FakeBlockDevice &d) { d.size.clear(); }, true, true, true, 0, 0, 0,
         0, 0, 0, 0},
        {"old layout finds the block directory",
         [](Sim::FakeBlockDevice &d) {
             d.layout = Sim::FakeBlockDevice::OLD;
             d.size = "4096";
         },
         false, true, true, 0x07, 4096, 512, 512, 0, 0, 0},
        {"tciss volume finds its queue files",
         [](Sim::FakeBlockDevice &d) {
             d.name = "tciss!c0d0";
             d.deviceDir = "c0d0";
             d.logicalBlockSize = "4096";
             d.physicalBlockSize = "4096";
         },
         false, false, true, 0x07, 2048, 4096, 4096, 0, 0, 0},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        Sim::FakeBlockDevice device = disk();
        row.shape(device);
        device.hasNode = false;
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        // The device is registered with the kernel in every row. Whether it can be opened depends
        // on the node in the file system, which is added further down.
        Sim::SimDevice &node = kernel.addDevice(device.nodePath());
        node.on(HDIO_GETGEO, Sim::answerGeometry(Sim::geometry(255, 63, 1024, 0),
                                                 row.geometryAnswers ? 0 : EINVAL));
        node.on(BLKSSZGET, Sim::answerSectorSize(512, row.sectorSizeAnswers ? 0 : ENOTTY));

        // Built by hand, so the sizes are tested without discovery. The driver stays mpt2sas even
        // in the tciss row, so the queue files there are found without the matching driver name.
        DeviceAddress::Fields fields;
        fields[DeviceAddress::adapterId] =
            device.layout == Sim::FakeBlockDevice::OLD ? device.devicePath() : device.blockPath();
        fields[DeviceAddress::nodeName] = device.nodePath();
        fields[DeviceAddress::driverId] = "mpt2sas";
        // The node appears only after the tree is laid out, so it can be left out.
        if (row.node) {
            ASSERT_TRUE(fs.deviceNode(device.nodePath()));
        }
        VolumeSizes sizes = VolumeSizes();
        // True in every row, including those where nothing could be read; the flags carry the real
        // outcome.
        EXPECT_TRUE(GetVolumeSizes(DeviceAddress::join(fields), sizes));
        EXPECT_EQ(row.flags, sizes.flags);
        EXPECT_EQ(row.blocks, sizes.blocks);
        EXPECT_EQ(row.blockSize, sizes.blockSize);
        EXPECT_EQ(row.physicalBlockSize, sizes.physicalBlockSize);
        EXPECT_EQ(row.cylinders, sizes.cylinders);
        EXPECT_EQ(row.heads, sizes.heads);
        EXPECT_EQ(row.sectors, sizes.sectors);
    }
}

TEST_F(VolumeSizesTest, BlockNameOfNode) {
    EXPECT_EQ("sda", blockNameOfNode("/dev/sda"));
    EXPECT_EQ("tciss!c0d0", blockNameOfNode("/dev/tciss/c0d0"));
    EXPECT_EQ("nvme0n1", blockNameOfNode("/dev/nvme0n1"));
    // Outside /dev just the last component remains. Below /dev the rest of the path is kept and
    // its slash becomes "!", as in the tciss case.
    EXPECT_EQ("sdb", blockNameOfNode("/other/sdb"));
}

// --- partitions ------------------------------------------------------------------------------

TEST_F(VolumePartitionsTest, MountedPartsOfAVolume) {
    struct Row {
        const char *name;
        Sim::FakeBlockDevice device;
        std::string driver;
        std::vector<Sim::FakeMountEntry> mtab, fstab;
        // In the expected order: the whole volume as number 0 if it is mounted itself, then its
        // mounted partitions.
        std::vector<Interface::SysMod::Discovery::PartitionInfo> expected;
    };
    // Offset and length are in bytes, while the partitions below are given in sysfs units of 512
    // bytes.
    auto part = [](uint32_t number, uint64_t offset, uint64_t length, const std::string &mounts) {
        PartitionInfo info;
        info.number = number;
        info.offset = offset;
        info.length = length;
        info.mountPoints = mounts;
        return info;
    };
    Sim::FakeBlockDevice sda = disk();
    // Name, start and size. sda2 starts at 4096 and is 1000 long, so it is expected at 4096 * 512
    // with a length of 512000 bytes.
    sda.partitions = {{"sda1", "2048", "2048"}, {"sda2", "4096", "1000"}};
    Sim::FakeBlockDevice sdaNoFiles = disk();
    // Leaves out the size file of the disk and both files of its partition. Mounted parts must
    // still be listed then, with 0 for what cannot be read.
    sdaNoFiles.size.clear();
    sdaNoFiles.partitions = {{"sda1", "", ""}};
    Sim::FakeBlockDevice nvme = disk("nvme0n1");
    nvme.deviceDir = "nvme/nvme0";
    nvme.blockDir = "nvme/nvme0/nvme0n1";
    nvme.partitions = {{"nvme0n1p1", "34", "2048"}};
    Sim::FakeBlockDevice tciss = disk("tciss!c0d0");
    tciss.deviceDir = "c0d0";
    // The partition name has a "p" before its number, since the disk name itself ends in a digit.
    // The number expected for tciss!c0d0p2 is 2, not the 0 of the disk name.
    tciss.partitions = {{"tciss!c0d0p1", "63", "100"}, {"tciss!c0d0p2", "163", "2048"}};
    Sim::FakeBlockDevice oldSda = sda;
    oldSda.layout = Sim::FakeBlockDevice::OLD;

    // Only mounted parts are listed, so sda2 is absent in the first row, and a mount of sdb1 gives
    // nothing for sda. Two mounts of one partition make a single entry, "/a,/b". Swap found in
    // fstab counts as a mount.
    const std::vector<Row> rows = {
        {"one of two partitions mounted",
         sda,
         "mpt2sas",
         {{"/dev/sda1", "/boot"}},
         {},
         {part(1, 2048 * 512, 1048576, "/boot")}},
        {"whole volume first, then partitions",
         sda,
         "mpt2sas",
         {{"/dev/sda", "/data"}, {"/dev/sda2", "/a"}, {"/dev/sda2", "/b"}},
         {},
         {part(0, 0, 1048576, "/data"), part(2, 4096 * 512, 512000, "/a,/b")}},
        {"swap partition",
         sda,
         "mpt2sas",
         {},
         {{"/dev/sda1", "swap", "swap"}},
         {part(1, 2048 * 512, 1048576, "swap")}},
        {"missing start and size give 0",
         sdaNoFiles,
         "mpt2sas",
         {{"/dev/sda", "/x"}, {"/dev/sda1", "/y"}},
         {},
         {part(0, 0, 0, "/x"), part(1, 0, 0, "/y")}},
        {"nothing mounted", sda, "mpt2sas", {{"/dev/sdb1", "/boot"}}, {}, {}},
        {"nvme partition",
         nvme,
         "nvme",
         {{"/dev/nvme0n1p1", "/"}},
         {},
         {part(0, 34 * 512, 1048576, "/")}},
        {"tciss partition",
         tciss,
         "tciss",
         {{"/dev/tciss/c0d0p2", "/srv"}},
         {},
         {part(2, 163 * 512, 1048576, "/srv")}},
        {"old layout",
         oldSda,
         "mpt2sas",
         {{"/dev/sda1", "/boot"}},
         {},
         {part(1, 2048 * 512, 1048576, "/boot")}},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        SCOPED_TRACE(row.name);
        Sim::FakeBlockDevice device = row.device;
        // Without a node the volume is not probed, so no answers need to be registered. Mounts are
        // matched even so.
        device.hasNode = false;
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        // Both tables are written before discover(), which reads them into the global map. Written
        // later, they would have no effect on it.
        ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/mtab", row.mtab));
        ASSERT_TRUE(Sim::writeMountTable(fs, "/etc/fstab", row.fstab));
        Adapter adapter;
        adapter.driver = row.driver;
        std::vector<DeviceAddress::Fields> volumes = discover(adapter);
        ASSERT_EQ(1u, volumes.size());

        Common::list<PartitionInfo> partitions;
        // The partition list is replaced, unlike the volume list, which is appended to: this entry
        // must be gone afterwards, even in the row where nothing is mounted.
        partitions.push_back(part(99, 0, 0, "stale"));
        unsigned int count = DiscoverVolumePartitions(DeviceAddress::join(volumes[0]), partitions);
        EXPECT_EQ(row.expected.size(), count);
        std::vector<PartitionInfo> got;
        for (Common::list<PartitionInfo>::iterator it = partitions.begin(); it != partitions.end();
             ++it)
            got.push_back(*it);
        // Fatal on a mismatch, because the loop below indexes both vectors by the same count.
        ASSERT_EQ(row.expected.size(), got.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(row.expected[i].number, got[i].number);
            EXPECT_EQ(row.expected[i].offset, got[i].offset);
            EXPECT_EQ(row.expected[i].length, got[i].length);
            EXPECT_EQ(row.expected[i].mountPoints, got[i].mountPoints);
            EXPECT_TRUE(row.expected[i] == got[i]);
            EXPECT_EQ("UNKNOWN", got[i].style);
        }
    }
}

TEST_F(VolumePartitionsTest, WithoutAMountTableNothingIsReported) {
    Sim::FakeBlockDevice device = disk();
    device.partitions = {{"sda1", "2048", "2048"}};
    device.hasNode = false;
    ASSERT_TRUE(Sim::installBlockDevice(fs, device));
    // The map is global and may still hold mounts from an earlier test. With neither mtab nor
    // fstab in this tree the rebuild leaves it empty.
    rebuildPartitionMountMap();
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = device.blockPath();
    fields[DeviceAddress::nodeName] = "/dev/sda";
    Common::list<PartitionInfo> partitions;
    // sda1 exists in sysfs with a start and a size, but a partition without a mount is not
    // reported, so the count is 0.
    EXPECT_EQ(0u, DiscoverVolumePartitions(DeviceAddress::join(fields), partitions));
    EXPECT_TRUE(partitions.empty());
}
