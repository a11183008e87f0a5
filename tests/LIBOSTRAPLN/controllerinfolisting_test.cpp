#include "adapterdriverlists.h"
#include "controllerinfolisting.h"
#include "deviceaddress.h"
#include "devicenode.h"
#include "reportpages.h"

#include "sim/fakemachine.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/goldenfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

using Interface::SysMod::DeviceAddress;
using namespace Interface::SysMod::Discovery;

namespace {

const char *const LISTING_RAID = "0000:05:00.0";
const char *const LISTING_NVME = "0000:06:00.0";
const char *const LISTING_CSMI = "0000:07:00.0";
const char *const LISTING_PLAIN = "0000:08:00.0";
const char *const LISTING_REFUSED = "0000:09:00.0";

// Driver names on neither list: one stays a plain adapter, the other is put
// on the black list by the test that needs it.
const char *const PLAIN_DRIVER = "zlsas";
const char *const REFUSED_DRIVER = "zlraid";

const char *const RULE = "***********************************************************";

Sim::Bytes listingIdentifier(uint8_t seed) {
    Sim::Bytes id(16);
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = uint8_t(seed + i);
    return id;
}

// A logical volume of the RAID controller that the system sees as a disk.
Sim::BlockDeviceDesc listingVolume(const std::string &name, unsigned target,
                                   const std::string &serial, uint8_t idSeed) {
    const std::string hct = "2:0:" + std::to_string(target);
    Sim::BlockDeviceDesc desc;
    desc.device.name = name;
    desc.device.adapter = Sim::FakeMachine::pciDevicePath(LISTING_RAID);
    desc.device.deviceDir = "host2/target" + hct + "/" + hct + ":0";
    desc.device.vendor = "ZENTA";
    desc.device.model = "LOGICAL VOLUME";
    desc.inquiry.supportedPages = {0x00, 0x80, 0x83};
    desc.inquiry.serial = serial;
    desc.inquiry.identification = Sim::naaDesignator(listingIdentifier(idSeed));
    return desc;
}

// An nvza RAID controller with two logical volumes (sda, sdb), a CSMI SAS
// host bus adapter, an NVMe device with one namespace, an adapter of a
// driver on neither list and one of the driver the black-list test refuses.
Sim::MachineDesc listingMachine() {
    Sim::MachineDesc desc;
    desc.pci = {{LISTING_RAID, 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"},
                {LISTING_NVME, 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"},
                {LISTING_CSMI, 0x10f0, 0x0a30, 0x10f0, 0x4a01, "mpt2sas", "0x010700"},
                {LISTING_PLAIN, 0x1c2d, 0x0101, 0x1c2d, 0x0001, PLAIN_DRIVER, "0x010700"},
                {LISTING_REFUSED, 0x1c2d, 0x0202, 0x1c2d, 0x0002, REFUSED_DRIVER, "0x010400"}};
    desc.hosts = {{2, "nvza", LISTING_RAID}, {3, "mpt2sas", LISTING_CSMI}};
    desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}, {2, 0, 1, 0, 0}, {2, 0, 2, 0, 0}};
    Sim::NvmeControllerDesc nvme;
    nvme.pciAddress = LISTING_NVME;
    desc.nvmeControllers = {nvme};

    Sim::ArrayControllerDesc raid;
    raid.node = "/dev/sg1";
    raid.driverVersion = 0x00020709;
    raid.serialNumber = "PZNTA0LST0001";
    raid.pciBus = 5;
    raid.logical = {Sim::SimLogicalLun::local(1, listingIdentifier(0x40)),
                    Sim::SimLogicalLun::local(2, listingIdentifier(0x50))};
    desc.arrayControllers = {raid};

    Sim::CsmiControllerDesc sas;
    sas.number = 0;
    sas.bus = 7;
    sas.slot = 3;
    sas.serialNumber = "SVZ0077";
    sas.firmware = {{2, 0, 15, 0}};
    sas.bios = {{7, 21, 0, 1}};
    sas.driver = {{20, 100, 0, 0}};
    desc.csmiControllers = {sas};

    Sim::BlockDeviceDesc namespaceOne;
    namespaceOne.device.name = "nvme0n1";
    namespaceOne.device.adapter = Sim::FakeMachine::pciDevicePath(LISTING_NVME);
    namespaceOne.device.deviceDir = "nvme/nvme0";
    namespaceOne.device.blockDir = "nvme/nvme0/nvme0n1";
    desc.blockDevices = {listingVolume("sda", 1, "PZNTA0LST0001-1", 0x40),
                         listingVolume("sdb", 2, "PZNTA0LST0001-2", 0x50), namespaceOne};
    desc.pciIds = Sim::FakeMachine::SAMPLE_PCI_IDS;
    return desc;
}

std::string writeListing() {
    Common::OutputStreamToBuffer out;
    OSTRAPLN_PRIVATE::writeAdapterListing("unused", out);
    return out.getBuffer();
}

// The listing's blocks, each with its opening rule line.
std::vector<std::string> listingBlocks(const std::string &listing) {
    std::vector<std::string> blocks;
    const std::string rule = std::string(RULE) + "\n";
    for (size_t at = listing.find(rule); at != std::string::npos;) {
        const size_t next = listing.find(rule, at + rule.size());
        blocks.push_back(listing.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return blocks;
}

// The listing with the volume blocks of each adapter in sorted order: the
// system lists block devices in its directory order.
std::string listingWithSortedVolumes(const std::string &listing) {
    std::vector<std::string> blocks = listingBlocks(listing);
    std::string sorted;
    for (size_t i = 0; i < blocks.size();) {
        sorted += blocks[i++];
        const size_t first = i;
        while (i < blocks.size() &&
               blocks[i].compare(std::string(RULE).size() + 1, 5, "     ") == 0)
            ++i;
        std::sort(blocks.begin() + first, blocks.begin() + i);
        for (size_t v = first; v < i; ++v)
            sorted += blocks[v];
    }
    return sorted;
}

std::string expectedListingFile() {
    const std::string source = __FILE__;
    return source.substr(0, source.find_last_of('/') + 1) + "fixtures/adapterlisting_expected.txt";
}

// Puts a driver on the black list for the scope and takes it off again.
class ScopedBlackListedDriver {
public:
    explicit ScopedBlackListedDriver(const std::string &driver) : m_driver(driver) {
        StorageAdapterDriverBlackList[driver] = STORAGE_ADAPTER_DUMB;
    }
    ~ScopedBlackListedDriver() { StorageAdapterDriverBlackList.erase(m_driver); }

private:
    std::string m_driver;
};

DeviceAddress::Fields numberedFields() {
    DeviceAddress::Fields fields;
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i] = "f" + std::to_string(i);
    fields[DeviceAddress::nodeName] = "/dev/sg3:csmidevid:1";
    return fields;
}

class AdapterListing : public Sim::SimMachineTest {};

} // namespace

TEST_F(AdapterListing, NoAdapterGivesAnEmptyListing) { EXPECT_EQ("", writeListing()); }

// Array controller, CSMI controller, the plain adapter and the NVMe device,
// each followed by its volumes; the black-listed adapter is not listed.
TEST_F(AdapterListing, EveryAdapterWithItsVolumes) {
    ScopedBlackListedDriver refused(REFUSED_DRIVER);
    machine.build(listingMachine());
    ASSERT_TRUE(machine.ok());
    const std::string listing = writeListing();
    EXPECT_TRUE(TestUtil::matchesGoldenFile(
        expectedListingFile(), listingWithSortedVolumes(listing), "adapterlisting_actual.txt"));

    const std::vector<std::string> blocks = listingBlocks(listing);
    ASSERT_EQ(7u, blocks.size());
    EXPECT_EQ(listing, [&] {
        std::string joined;
        for (const std::string &block : blocks)
            joined += block;
        return joined;
    }());
    // The controller's two volume blocks: 13 lines each, indented by 5.
    for (size_t v : {1u, 2u}) {
        const std::vector<std::string> lines = TestUtil::linesOf(blocks[v]);
        ASSERT_EQ(14u, lines.size());
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ("     ", lines[i].substr(0, 5)) << lines[i];
    }
    EXPECT_NE(std::string::npos, blocks[0].find("\nDevice Node            :/DEV/SG1\n"));
    EXPECT_EQ(std::string::npos, blocks[0].find("Firmware Version"));
    EXPECT_NE(std::string::npos, blocks[3].find("\nFirmware Version       :2.0-15.0\n"));
    EXPECT_NE(std::string::npos, blocks[3].find("\nOption ROM Version     :7.21-0.1\n"));
    EXPECT_NE(std::string::npos, blocks[4].find("\nDriver ID              :zlsas\n"));
    EXPECT_EQ(std::string::npos, listing.find(REFUSED_DRIVER));
}

// Without the black-list entry the same adapter stays, as a plain adapter.
TEST_F(AdapterListing, DriverOnNeitherListIsListedAsAPlainAdapter) {
    machine.build(listingMachine());
    const std::vector<std::string> blocks = listingBlocks(writeListing());
    ASSERT_EQ(8u, blocks.size());
    // The two plain adapters follow the CSMI controller in directory order.
    const std::string &plain =
        blocks[4].find(REFUSED_DRIVER) != std::string::npos ? blocks[4] : blocks[5];
    EXPECT_NE(std::string::npos, plain.find("\nDriver ID              :zlraid\n"));
    EXPECT_NE(std::string::npos, plain.find("\nDevice Type            :DUMB_HBA\n"));
    EXPECT_NE(std::string::npos, blocks[6].find("\nDevice Type            :NVME_DEVICE\n"));
}

// A node the system refused stands where the listing shows what lies behind
// it, once: a volume's in the volume's block; the CSMI adapter's own (which
// has no sysfs entry), the array controller's SCSI generic node and another
// below the CSMI adapter's function in the adapter's block; a disk of the
// plain adapter gone from sysfs since its refusal (pulled, or its adapter
// reset) in that adapter's block, by the PCI function its entry lay below
// when refused; one of no adapter in a block of its own at the end.
TEST_F(AdapterListing, RefusedNodesAreSaidWhereTheyBelong) {
    machine.build(listingMachine());
    machine.addScsiDevice({3, 0, 4, 0, 0, "sg2"});
    machine.addScsiHost({4, PLAIN_DRIVER, LISTING_PLAIN});
    Sim::BlockDeviceDesc pulled;
    pulled.device.name = "sdc";
    pulled.device.adapter = Sim::FakeMachine::pciDevicePath(LISTING_PLAIN);
    pulled.device.deviceDir = "host4/target4:0:0/4:0:0:0";
    machine.addBlockDevice(pulled);
    ASSERT_TRUE(fs.writeFile("/dev/zlfree", ""));
    ASSERT_TRUE(machine.ok());
    // A request of no driver, refused on each node: only these refusals are
    // recorded, the listing's own commands answered as before.
    const uint32_t request = 0x5a5au;
    const char *const refused[] = {"/dev/sda", "/dev/sg1", "/dev/mpt2ctl",
                                   "/dev/sg2", "/dev/sdc", "/dev/zlfree"};
    Interface::SysMod::clearDeniedDeviceNodes();
    for (const char *path : refused) {
        Sim::SimDevice *device = kernel.device(path);
        (device != nullptr ? *device : kernel.addDevice(path)).on(request, Sim::answerError(EPERM));
        Interface::SysMod::DeviceNode node(path);
        uint32_t error = 0;
        EXPECT_FALSE(Interface::SysMod::SendIoctl(node, request, nullptr, error, 1)) << path;
    }
    // The disk goes from sysfs, its node left in /dev.
    for (const std::string &entry :
         {std::string("/sys/block/sdc"), std::string("/sys/class/block/sdc"),
          pulled.device.adapter + "/" + pulled.device.deviceDir})
        ASSERT_TRUE(fs.remove(entry)) << entry;
    ASSERT_EQ("", Interface::SysMod::pciFunctionOfNode("/dev/sdc")) << "still in sysfs";
    const std::string listing = writeListing();
    Interface::SysMod::clearDeniedDeviceNodes();
    const auto line = [](const char *path) {
        return std::string("Refused Device Node    :Commands sent through ") + path +
               " were refused (Operation not permitted)\n";
    };
    const std::vector<std::string> blocks = listingBlocks(listing);
    const auto blockWith = [&blocks](const std::string &text) {
        for (const std::string &block : blocks)
            if (block.find(text) != std::string::npos)
                return block;
        return std::string();
    };
    EXPECT_NE(
        std::string::npos,
        blockWith("     Device Node            :/DEV/SDA\n").find("     " + line("/dev/sda")));
    EXPECT_NE(std::string::npos,
              blockWith("\nDevice Node            :/DEV/SG1\n").find("\n" + line("/dev/sg1")));
    const std::string csmi = blockWith("\nDriver ID              :mpt2sas\n");
    EXPECT_NE(std::string::npos, csmi.find("\n" + line("/dev/mpt2ctl")));
    EXPECT_NE(std::string::npos, csmi.find("\n" + line("/dev/sg2")));
    const std::string plain = blockWith("\nDriver ID              :zlsas\n");
    EXPECT_NE(std::string::npos, plain.find("\n" + line("/dev/sdc"))) << plain;
    EXPECT_EQ("", blockWith("     Device Node            :/DEV/SDC\n")) << "listed as a volume";
    EXPECT_EQ(std::string(RULE) + "\n" + line("/dev/zlfree"), blocks.back());
    for (const char *path : refused) {
        const std::string said = line(path);
        std::size_t count = 0;
        for (std::size_t at = listing.find(said); at != std::string::npos;
             at = listing.find(said, at + 1))
            ++count;
        EXPECT_EQ(1u, count) << path << "\n" << listing;
    }
}

TEST(AdapterListingPredicate, DriverListsDecide) {
    TestUtil::inFreshProcess([] {
        FillStorageAdapterDriverWhiteList();
        StorageAdapterDriverBlackList["zlraid"] = STORAGE_ADAPTER_DUMB;
        StorageAdapterDriverBlackList["zentapqi"] = STORAGE_ADAPTER_DUMB;
        const struct {
            const char *driver, *deviceId, *subsystemId;
            bool kept;
            EnStorageAdapterType type;
        } cases[] = {
            {"nvza", "10F00A10", "10F04B01", true, STORAGE_ADAPTER_CISS},
            {"zentapqi", "10F00A20", "10F04B02", true, STORAGE_ADAPTER_PQI},
            {"mpt2sas", "10F00A30", "10F04A01", true, STORAGE_ADAPTER_CSMI},
            {"nvme", "1B4E2001", "1B4E0001", true, STORAGE_ADAPTER_NVME},
            {"aacraid", "90050285", "90050286", true, STORAGE_ADAPTER_SIS},
            {"zlsas", "1C2D0101", "1C2D0001", true, STORAGE_ADAPTER_DUMB},
            {"NVZA", "10F00A10", "10F04B01", true, STORAGE_ADAPTER_DUMB},
            {"zlraid", "1C2D0202", "1C2D0002", false, STORAGE_ADAPTER_NVME},
            // Ids that do not read as hexadecimal leave the white list out.
            {"nvza", "10F0XA10", "10F04B01", true, STORAGE_ADAPTER_DUMB},
            {"nvza", "10F00A10", "", true, STORAGE_ADAPTER_DUMB},
            {"nvza", "10F00A10", "10F04B011", true, STORAGE_ADAPTER_DUMB},
            {"zentapqi", "", "10F04B02", false, STORAGE_ADAPTER_NVME},
        };
        for (const auto &c : cases) {
            DeviceAddress::Fields fields;
            fields[DeviceAddress::pciDeviceId] = c.deviceId;
            fields[DeviceAddress::pciSubsystemId] = c.subsystemId;
            fields[DeviceAddress::driverId] = c.driver;
            // Refused adapters keep the type they came with.
            EnStorageAdapterType type = STORAGE_ADAPTER_NVME;
            OSTRAPLN_PRIVATE::SysTestPredicate predicate;
            EXPECT_EQ(c.kept, predicate.accept(fields, type)) << c.driver << " " << c.deviceId;
            EXPECT_EQ(c.type, type) << c.driver << " " << c.deviceId << " " << c.subsystemId;
        }
    });
}

TEST(AdapterListingFields, KindSelectsTheFields) {
    const DeviceAddress::Fields fields = numberedFields();
    const struct {
        int kind;
        std::vector<size_t> shown;
    } cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 17, 20, 21, 23, 24, 27}},
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 20, 21, 23, 24, 27}},
        {2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 20, 21, 23, 24, 27}},
        {3, {3, 4, 6, 16, 17, 18, 19, 20, 22, 23, 25, 26, 27}},
        {4, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
             14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
        {-1, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
    };
    for (const auto &c : cases) {
        Common::OutputStreamToBuffer out;
        OSTRAPLN_PRIVATE::writeAddressFields(fields, out, c.kind, 2);
        const std::vector<std::string> lines = TestUtil::linesOf(out.getBuffer());
        ASSERT_EQ(c.shown.size(), lines.size()) << "kind " << c.kind;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string text =
                c.shown[i] == 4 ? "/DEV/SG3:CSMIDEVID:1" : "f" + std::to_string(c.shown[i]);
            ASSERT_EQ(2u + 24u + text.size(), lines[i].size()) << lines[i];
            EXPECT_EQ("  ", lines[i].substr(0, 2));
            EXPECT_EQ(':', lines[i][25]) << lines[i];
            EXPECT_EQ(text, lines[i].substr(26)) << "kind " << c.kind;
        }
    }
}

TEST(AdapterListingFields, LabelsAndEmptyTexts) {
    DeviceAddress::Fields fields;
    Common::OutputStreamToBuffer out;
    OSTRAPLN_PRIVATE::writeAddressFields(fields, out, 3, 0);
    EXPECT_EQ("Device Base ID         :\n"
              "Device Node            :\n"
              "Serial Number          :\n"
              "Volume OS Name         :\n"
              "OS Description         :\n"
              "Volume Unique ID       :\n"
              "Device Index           :\n"
              "Protocol Type          :\n"
              "Bus Type               :\n"
              "Device Type            :\n"
              "Device Model           :\n"
              "Volume In Use          :\n"
              "IDE Channel            :\n",
              out.getBuffer());
}
