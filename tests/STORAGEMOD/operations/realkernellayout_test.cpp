// Discovery on the layout of a current distribution kernel (Debian 12's):
// the PCI id database behind Debian's link, an NVMe controller with one
// namespace, a second one under native multipath, a SATA disk on the
// chipset's AHCI function whose translation refuses the check-condition form
// of IDENTIFY DEVICE, SCSI disks on a virtio SCSI function and on a plain SAS
// adapter of another driver, and a SCSI host of a third driver without any.

#include "commandcache.h"
#include "controlleridentification.h"
#include "discoverhostbusadapter.h"
#include "discovernonzentaarrayphysicaldrive.h"
#include "discoverstoragevolume.h"
#include "discoveryservices.h"
#include "driveidentification.h"
#include "marketingblocks.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemastoragevolume.h"
#include "scsicommandhandler.h"
#include "storagevolumes.h"
#include "volumesizes.h"

#include "STORAGEMOD/operations/nonraiddrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "sim/fakeblock.h"
#include "sim/fakemachine.h"
#include "sim/sim_block.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace NonRaidDriveTest;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace HBAIds = Interface::StorageMod::HostBusAdapter;
namespace VolumeIds = Interface::StorageMod::StorageVolume;
namespace AC = Interface::StorageMod::ArrayController;
namespace DeviceIds = Interface::KORALMod::Device;
using SchemaTest::childrenOf;

namespace {

// Device lines start with a tab and belong to the vendor line above them. The ids pair with the
// PCI table in build(), e.g. 1c7a and 2922 for the AHCI function, and the first test expects the
// texts letter for letter, so all three places change together.
const char *const KERNEL_PCI_IDS = "# A small database, laid out as Debian does\n"
                                   "1b36  Plessa Virtual\n"
                                   "\t0010  Plessa NVM Express Controller\n"
                                   "1af4  Plessa Paravirtual\n"
                                   "\t1004  Plessa Paravirtual SCSI\n"
                                   "1c7a  Quartile Logic\n"
                                   "\t2922  Quartile 6 port SATA Controller [AHCI mode]\n"
                                   "\t3054  Quartile SAS Bridge\n";

// The functions as domain:bus:device.function. Discovery reports the same locations as ten
// hexadecimal digits without separators: 0000:00:1f.2 comes back as 0000001F02. None of them is
// 0000:00:00.0, because the tests take an all-zero location as the mark of a plain SCSI host
// entry.
const char *const NVME0 = "0000:00:02.0";
const char *const NVME1 = "0000:00:03.0";
const char *const VIRTIO = "0000:00:04.0";
const char *const SAS = "0000:00:06.0";
const char *const AHCI = "0000:00:1f.2";

class RealKernelLayout : public Sim::SimMachineTest {
protected:
    // The cache is reached without any object of the fixture, so it can outlive a test. It is
    // emptied on both sides of each one, as the tests here reuse the same node names and a
    // remembered answer could belong to another machine.
    void SetUp() override { resetCommandCache(); }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }

    // A SCSI or SATA disk below a function; its node answers as drive does and
    // has no geometry.
    void disk(const std::string &name, const std::string &function, const std::string &deviceDir,
              const ScsiDrive &drive) {
        Sim::FakeBlockDevice device;
        device.name = name;
        device.adapter = Sim::FakeMachine::pciDevicePath(function);
        device.deviceDir = deviceDir;
        device.vendor = "ATA";
        device.model = "Disk";
        // A failed ASSERT returns from this helper only; build() then goes on with its next step,
        // so the first failure reported is the one to look at.
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        Sim::SimDevice &node = kernel.addDevice("/dev/" + name);
        node.on(SG_IO, drive.handler());
        // With this request refused, SG_IO is the one identification request that the node of a
        // SCSI or SATA disk answers, and whatever is expected of such a disk's identity has to
        // come through the drive passed in.
        node.on(Interface::SysMod::Discovery::HDIO_GET_IDENTITY_REQUEST, Sim::answerError(EINVAL));
        noGeometry(node);
    }

    // Every adapter below a new module root, with its drives and volumes
    // discovered.
    static std::vector<Schema::HostBusAdapter *> discoverAdapters(Core::DevicePtr &root) {
        // The caller's pointer takes over the new root. The adapters returned are plain pointers
        // into that tree, so root has to stay alive, and must not be reassigned, for as long as
        // they are used.
        root = (new Schema::ModRoot)->GetSharedThis();
        // Only EXPECT can be used in here: the ASSERT macros return without a value, which a
        // function with a result does not allow. For the same reason a failed cast below is
        // skipped by hand.
        EXPECT_TRUE(Operations::DiscoverHostBusAdapter()
                        .visit(*static_cast<Schema::ModRoot *>(root.get()))
                        .isSuccess());
        std::vector<Schema::HostBusAdapter *> adapters;
        for (Core::Device *adapter : childrenOf(*root)) {
            Schema::HostBusAdapter *hba = dynamic_cast<Schema::HostBusAdapter *>(adapter);
            EXPECT_NE(nullptr, hba);
            if (hba == nullptr)
                continue;
            // The results of these two visits are not checked, since an adapter may well have
            // nothing below it, as the iscsi_tcp host does. The tests judge the children found
            // instead.
            Operations::DiscoverNonZentaArrayPhysicalDrive().visit(*hba);
            Operations::DiscoverStorageVolume().visit(*hba);
            adapters.push_back(hba);
        }
        return adapters;
    }

    // Both requests carry an error next to their value, so no size that the tests expect can rest
    // on the geometry or sector size ioctls of a node.
    static void noGeometry(Sim::SimDevice &node) {
        node.on(HDIO_GETGEO, Sim::answerGeometry(Sim::geometry(0, 0, 0, 0), EINVAL));
        node.on(BLKSSZGET, Sim::answerSectorSize(512, ENOTTY));
    }

    // The two controllers differ only in serial number and block count. The serial is therefore
    // what the tests tell the drives apart by, and blocks has to equal the size given to the
    // namespace's block device in build().
    static NvmeDrive nvme(const std::string &serial, uint64_t blocks) {
        NvmeDrive drive;
        drive.controller = nvmeController(serial, "Plessa NVMe Ctrl", "7.2.22", 0x02);
        drive.ns = nvmeNamespace(blocks, 0, 9);
        return drive;
    }

    // Each test calls this first, before any discovery. The order inside matters: the machine with
    // its PCI functions and hosts comes first, then the block devices that refer to those
    // functions, then the nodes that answer requests.
    void build() {
        Sim::MachineDesc desc;
        desc.pci = {{NVME0, 0x1b36, 0x0010, 0x1af4, 0x1100, "nvme", "0x010802"},
                    {NVME1, 0x1b36, 0x0010, 0x1af4, 0x1100, "nvme", "0x010802"},
                    {VIRTIO, 0x1af4, 0x1004, 0x1af4, 0x0008, "virtio-pci", "0x010000"},
                    {SAS, 0x1c7a, 0x3054, 0x1c7a, 0x8000, "vsas", "0x010000"},
                    {AHCI, 0x1c7a, 0x2922, 0x1af4, 0x1100, "ahci", "0x010601"}};
        // The host numbers return in the device directories of the disks, such as
        // host8/target8:0:0/8:0:0:0, and in the unique ids of the adapters. Host 9 has no PCI
        // function, being a software transport, and gets no disk.
        desc.hosts = {
            {0, "virtio_scsi", VIRTIO}, {1, "ahci", AHCI}, {8, "vsas", SAS}, {9, "iscsi_tcp"}};
        Sim::NvmeControllerDesc first;
        first.pciAddress = NVME0;
        first.name = "nvme0";
        Sim::NvmeControllerDesc second;
        second.pciAddress = NVME1;
        second.name = "nvme1";
        desc.nvmeControllers = {first, second};
        machine.build(desc);
        machine.setPciIds(KERNEL_PCI_IDS, Sim::FakeMachine::DEBIAN_PCI_IDS);
        ASSERT_TRUE(machine.ok());

        // nvme0n1 below its controller; nvme1's namespace through its head.
        Sim::FakeBlockDevice ns;
        ns.name = "nvme0n1";
        ns.adapter = Sim::FakeMachine::pciDevicePath(NVME0);
        ns.deviceDir = "nvme/nvme0";
        // Unlike the SCSI disks, a namespace lies directly below its controller's directory, so
        // the block directory is spelled out here.
        ns.blockDir = "nvme/nvme0/nvme0n1";
        // In sectors of 512 bytes, as sysfs counts: 2097152 * 512 is 1 GiB. The controller's
        // answer below repeats the number.
        ns.size = "2097152";
        ASSERT_TRUE(Sim::installBlockDevice(fs, ns));
        ASSERT_TRUE(fs.writeFile(ns.blockPath() + "/nsid", "1\n"));
        noGeometry(kernel.addDevice("/dev/nvme0n1"));
        // Only the adapter and the size are set; the device names are the defaults of the
        // description. The tests rely on these being nvme1n1 for the head and, for the hidden path
        // behind it, nvme1c1n1.
        Sim::FakeMultipathNamespace shared;
        shared.adapter = Sim::FakeMachine::pciDevicePath(NVME1);
        shared.size = "3145728";
        ASSERT_TRUE(Sim::installMultipathNamespace(fs, shared));
        noGeometry(kernel.addDevice("/dev/nvme1n1"));
        // Admin commands are answered by the controller's node, not by the namespace's. That is
        // why a drive can still be identified after /dev/nvme0n1 has been removed.
        kernel.addDevice("/dev/nvme0")
            .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST,
                nvme("NVMESERIAL01", 2097152).handler());
        kernel.addDevice("/dev/nvme1")
            .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST,
                nvme("NVMESERIAL02", 3145728).handler());

        // A SATA disk whose translation answers the check-condition form of
        // IDENTIFY DEVICE with a fixed-format aborted command.
        ScsiDrive sata;
        sata.pages[0x00] = supportedPages({0x80, 0x83});
        sata.pages[0x80] = unitSerialPage("SATASERIAL01");
        // Deliberately another value than the world wide name in the identity below: the test
        // expects 5000C50000000002, so a WWID taken from this page, eight bytes of 5C, would fail
        // it.
        sata.pages[0x83] = identificationPage({designator(1, 3, Bytes(8, 0x5C))});
        AtaIdentity identity;
        identity.serial = "SATASERIAL01";
        identity.model = "Plessa SATA Disk";
        identity.worldWideName = 0x5000C50000000002ull;
        identity.sectors = 4194304;
        // The identity stays available although the check-condition form is refused. The model,
        // WWID and block count expected of this disk show that discovery got past the refusal, as
        // the sysfs model is just "Disk".
        sata.ataIdentify = identity.bytes();
        sata.ataCheckCondition = ScsiDrive::ATA_FIXED_ABORTED;
        disk("sdb", AHCI, "host1/target1:0:0/1:0:0:0", sata);

        // SCSI disks: no ATA PASS-THROUGH (an illegal request either way).
        ScsiDrive scsi;
        scsi.inquiry = standardInquiry(0, "PLESSA", "HARDDISK", "2.5+");
        scsi.pages[0x00] = supportedPages({0x80, 0x83});
        scsi.pages[0x80] = unitSerialPage("SCSI01");
        scsi.pages[0x83] = identificationPage({designator(1, 3, Bytes(8, 0x51))});
        // READ CAPACITY(10) reports the address of the last block, not the count: 2097151 stands
        // for 2097152 blocks of 512 bytes.
        scsi.capacity10 = capacity10(2097151, 512);
        // Both disks answer alike, down to serial number and designator. Only their node and the
        // host they hang from differ, so each must be assigned to its adapter by its place in the
        // device tree.
        disk("sda", VIRTIO, "host0/target0:0:0/0:0:0:0", scsi);
        disk("sdd", SAS, "host8/target8:0:0/8:0:0:0", scsi);
    }
};

// The path is translated into the simulated tree, so the nodes of the machine running the test do
// not count. lstat does not follow a link: a link is enough to exist, wherever it points.
bool nodeExists(const Sim::FakeFs &tree, const std::string &node) {
    struct stat status;
    return ::lstat(tree.hostPath(node).c_str(), &status) == 0;
}

} // namespace

// Works in two stages: first the raw adapter entries, split into their fields, then the tree that
// discovery builds from a fresh root, with its drives and volumes gathered over all adapters
// before they are compared.
TEST_F(RealKernelLayout, AdaptersDrivesAndVolumes) {
    build();

    // The adapters: the names come from the database behind Debian's link;
    // the SCSI host of the virtio driver adds its own plain entry.
    ControllerIdentificationTables identification;
    StorageAdapterIterator lists(identification);
    std::map<std::string, std::string> names;
    std::vector<DeviceAddress::Fields> hostEntries;
    for (const Common::list<std::string> *list : {&lists.nvmeDevices, &lists.otherAdapters})
        for (Common::list<std::string>::const_iterator it = list->begin(); it != list->end();
             ++it) {
            const DeviceAddress::Fields f = DeviceAddress::split(*it);
            if (f[DeviceAddress::pciLocation] == "0000000000")
                hostEntries.push_back(f);
            else
                names[f[DeviceAddress::pciLocation]] = f[DeviceAddress::adapterName];
        }
    // Reading a missing key yields an empty name, so an adapter that was not listed shows up as a
    // plain mismatch.
    EXPECT_EQ("Plessa NVM Express Controller", names["0000000200"]);
    EXPECT_EQ("Plessa NVM Express Controller", names["0000000300"]);
    EXPECT_EQ("Plessa Paravirtual SCSI", names["0000000400"]);
    EXPECT_EQ("Quartile SAS Bridge", names["0000000600"]);
    EXPECT_EQ("Quartile 6 port SATA Controller [AHCI mode]", names["0000001F02"]);
    // The hosts of other drivers than the white-listed ones and ahci.
    std::set<std::string> hostDrivers;
    for (const DeviceAddress::Fields &f : hostEntries) {
        EXPECT_EQ(DeviceAddress::KIND_DUMB_HBA, f[DeviceAddress::deviceKind]);
        EXPECT_EQ("0000", f[DeviceAddress::pciDeviceId]);
        hostDrivers.insert(f[DeviceAddress::driverId]);
    }
    // The comparison is exact, so it also proves that the ahci host has no entry of its own kind:
    // it is represented by its PCI function alone.
    EXPECT_EQ((std::set<std::string>{"virtio_scsi", "vsas", "iscsi_tcp"}), hostDrivers);

    // The drives and volumes below every adapter.
    Core::DevicePtr root;
    // Keyed by serial number, so the size checked below counts different serials, not objects. The
    // pointers belong to the tree under root, which is declared first and outlives them.
    std::map<std::string, Core::Device *> drives;
    std::vector<std::string> volumeNodes;
    for (Schema::HostBusAdapter *hba : discoverAdapters(root)) {
        for (Core::Device *child : childrenOf(*hba)) {
            if (dynamic_cast<Schema::NonZentaArrayPhysicalDrive *>(child) != nullptr) {
                const std::string node =
                    child->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME);
                drives[child->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER)] = child;
                // A drive may come without a node, but one that it names has to exist. A volume
                // gets no such exception in this test.
                if (!node.empty()) {
                    EXPECT_TRUE(nodeExists(fs, node)) << node;
                }
            } else if (dynamic_cast<Schema::StorageVolume *>(child) != nullptr) {
                const std::string node =
                    child->getAttributeAsString(VolumeIds::ATTR_NAME_DRIVE_ACCESS_NAME);
                volumeNodes.push_back(node);
                EXPECT_TRUE(nodeExists(fs, node)) << node;
                // Checked only if the head is met in this loop; the later look at the volume set
                // makes sure that it was.
                if (node == "/dev/nvme1n1") {
                    EXPECT_EQ("3145728",
                              child->getAttributeAsString(VolumeIds::ATTR_NAME_USEABLE_BLOCKS));
                }
            }
        }
    }

    // Both NVMe namespaces and the SATA disk are drives; the SCSI disks are
    // volumes only (ATA IDENTIFY is the only identification behind these
    // adapters).
    ASSERT_EQ(3u, drives.size());
    // These have to be ASSERTs: indexing the map with a missing serial would insert a null
    // pointer, and the lines below would follow it.
    ASSERT_EQ(1u, drives.count("NVMESERIAL01"));
    ASSERT_EQ(1u, drives.count("NVMESERIAL02"));
    ASSERT_EQ(1u, drives.count("SATASERIAL01"));
    EXPECT_EQ("2097152", drives["NVMESERIAL01"]->getAttributeAsString(PD::ATTR_NAME_TOTAL_BLOCKS));
    EXPECT_EQ("/dev/nvme1n1",
              drives["NVMESERIAL02"]->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
    EXPECT_EQ("3145728", drives["NVMESERIAL02"]->getAttributeAsString(PD::ATTR_NAME_TOTAL_BLOCKS));
    EXPECT_EQ("Plessa SATA Disk",
              drives["SATASERIAL01"]->getAttributeAsString(PD::ATTR_NAME_DRIVE_MODEL));
    EXPECT_EQ("4194304", drives["SATASERIAL01"]->getAttributeAsString(PD::ATTR_NAME_TOTAL_BLOCKS));
    EXPECT_EQ("5000C50000000002", drives["SATASERIAL01"]->getAttributeAsString(PD::ATTR_NAME_WWID));
    std::set<std::string> volumes(volumeNodes.begin(), volumeNodes.end());
    EXPECT_EQ(1u, volumes.count("/dev/sda"));
    EXPECT_EQ(1u, volumes.count("/dev/sdd"));
    EXPECT_EQ(1u, volumes.count("/dev/nvme1n1"));
    // The path device behind the multipath head must not appear as a second volume for the same
    // namespace.
    EXPECT_EQ(0u, volumes.count("/dev/nvme1c1n1"));
}

// The SCSI hosts of the drivers that no other pass covers all carry the same
// zero PCI location, yet each is an adapter of its own: its driver's name,
// its own host's address and the volumes below that host alone; discovered
// again, each merges into itself.
TEST_F(RealKernelLayout, EveryScsiHostIsAnAdapterOfItsOwn) {
    build();
    // Host 1 is left out on purpose, as ahci has no plain host entry. The empty list for iscsi_tcp
    // demands that no disk of another host ends up there.
    const struct Host {
        unsigned number;
        const char *driver;
        std::vector<std::string> volumes;
    } expected[] = {
        {0, "virtio_scsi", {"/dev/sda"}}, {8, "vsas", {"/dev/sdd"}}, {9, "iscsi_tcp", {}}};
    Core::DevicePtr root;
    discoverAdapters(root);
    // The first pass checks the tree as discovered, then runs adapter discovery again on the same
    // root; the second pass puts the same demands on the merged result. Volumes are not discovered
    // again, so they must survive the merge.
    for (int pass = 0; pass < 2; ++pass) {
        std::map<std::string, Schema::HostBusAdapter *> hosts;
        for (Core::Device *child : childrenOf(*root)) {
            Schema::HostBusAdapter *hba = dynamic_cast<Schema::HostBusAdapter *>(child);
            ASSERT_NE(nullptr, hba);
            const DeviceAddress::Fields f = DeviceAddress::split(hba->getAddress());
            if (f[DeviceAddress::pciLocation] != "0000000000")
                continue;
            // The map would silently keep just the last of two entries with the same access name,
            // so a duplicate is caught before it is stored.
            EXPECT_EQ(0u, hosts.count(f[DeviceAddress::accessName])) << pass;
            hosts[f[DeviceAddress::accessName]] = hba;
        }
        ASSERT_EQ(3u, hosts.size()) << pass;
        for (const Host &host : expected) {
            const std::string name = "host" + std::to_string(host.number);
            ASSERT_EQ(1u, hosts.count(name)) << name;
            Schema::HostBusAdapter &hba = *hosts[name];
            EXPECT_EQ(machine.hostPath(host.number), DeviceAddress::getAdapterId(hba.getAddress()))
                << name;
            EXPECT_EQ(host.driver, hba.getAttributeAsString(AC::ATTR_NAME_MARKETING_NAME)) << name;
            // For host 8 this is HBA:0_0_0_0:8. The zeros are the same for all three hosts; the
            // number at the end is what keeps their ids apart and lets a repeated discovery find
            // the right one.
            EXPECT_EQ("HBA:0_0_0_0:" + std::to_string(host.number), hba.UniqueId()) << name;
            EXPECT_EQ(hba.UniqueId(), hba.getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID));
            // The rest of the entry as it was: the zero location and ids.
            for (const char *zero : {HBAIds::ATTR_NAME_PCI_DOMAIN, HBAIds::ATTR_NAME_PCI_BUS,
                                     HBAIds::ATTR_NAME_PCI_DEVICE, HBAIds::ATTR_NAME_PCI_FUNCTION,
                                     HBAIds::ATTR_NAME_DEVICE_ID, HBAIds::ATTR_NAME_SUBSYSTEM_ID})
                EXPECT_EQ("0", hba.getAttributeAsString(zero)) << name << " " << zero;
            std::vector<std::string> volumes;
            for (Core::Device *child : childrenOf(hba))
                if (dynamic_cast<Schema::StorageVolume *>(child) != nullptr)
                    volumes.push_back(
                        child->getAttributeAsString(VolumeIds::ATTR_NAME_DRIVE_ACCESS_NAME));
            // Compares whole lists, so a volume of another host or the same volume twice fails as
            // well.
            EXPECT_EQ(host.volumes, volumes) << name;
        }
        // Taken just before the repeated discovery: an entry that failed to merge would be added
        // as a new child and raise the count.
        const size_t children = childrenOf(*root).size();
        EXPECT_TRUE(Operations::DiscoverHostBusAdapter()
                        .visit(*static_cast<Schema::ModRoot *>(root.get()))
                        .isSuccess());
        EXPECT_EQ(children, childrenOf(*root).size());
    }
}

// A namespace whose node has gone from /dev (the other nodes stay): its drive
// is still identified through its controller, with its own size, but no
// device or volume names the missing node; its volume stays, without a node.
TEST_F(RealKernelLayout, ANamespaceWhoseNodeHasGone) {
    build();
    // Only the node goes, and before discovery starts; the namespace's sysfs entries and the
    // controller's node remain to be found.
    ASSERT_TRUE(fs.remove("/dev/nvme0n1"));
    Core::DevicePtr root;
    std::map<std::string, Core::Device *> drives;
    unsigned volumes = 0;
    bool volumeWithoutNode = false;
    for (Schema::HostBusAdapter *hba : discoverAdapters(root)) {
        for (Core::Device *child : childrenOf(*hba)) {
            if (dynamic_cast<Schema::NonZentaArrayPhysicalDrive *>(child) != nullptr) {
                drives[child->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER)] = child;
                // A missing node has to show as an absent attribute, not as an empty one, so
                // presence is tested before the value is read.
                if (child->hasAttribute(HBAIds::ATTR_NAME_DEVICE_NODE_NAME)) {
                    const std::string node =
                        child->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME);
                    EXPECT_TRUE(nodeExists(fs, node)) << node;
                }
            } else if (dynamic_cast<Schema::StorageVolume *>(child) != nullptr) {
                ++volumes;
                if (!child->hasAttribute(VolumeIds::ATTR_NAME_DRIVE_ACCESS_NAME)) {
                    volumeWithoutNode = true;
                    EXPECT_EQ("", child->getAttributeAsString(VolumeIds::ATTR_NAME_VOLUME_MODEL));
                    // Without a node there is nothing to look up in /dev; the volume has already
                    // been counted.
                    continue;
                }
                const std::string node =
                    child->getAttributeAsString(VolumeIds::ATTR_NAME_DRIVE_ACCESS_NAME);
                EXPECT_TRUE(nodeExists(fs, node)) << node;
            }
        }
    }
    ASSERT_EQ(3u, drives.size());
    ASSERT_EQ(1u, drives.count("NVMESERIAL01"));
    EXPECT_FALSE(drives["NVMESERIAL01"]->hasAttribute(HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
    EXPECT_EQ("2097152", drives["NVMESERIAL01"]->getAttributeAsString(PD::ATTR_NAME_TOTAL_BLOCKS));
    EXPECT_EQ("/dev/nvme1n1",
              drives["NVMESERIAL02"]->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
    // More than the five disks, because volumes are counted per adapter: sda, for one, lies below
    // the plain entry of host 0, while its PCI function is an adapter as well.
    EXPECT_EQ(7u, volumes); // as many as with every node there
    EXPECT_TRUE(volumeWithoutNode);
}
