/*
 * Runs storage adapter discovery against simulated Linux machines and compares the addresses it
 * lists, field by field. Cases describe PCI functions, SCSI hosts and devices and the controllers
 * behind them; these become a file tree and a simulated kernel, from which discovery fills four
 * lists. The first tests call node lookup and controller probe directly, the later ones run the
 * whole discovery and vary its PCI, CSMI and SCSI host passes. Table-driven tests on a machine
 * renew it for each row, so nodes and recorded calls do not carry over. Expected addresses are a
 * base set of fields plus numbered overrides, and request counts tell which adapters were sent
 * commands.
 */
#include "adapternode.h"
#include "csmistructures.h"
#include "deviceaddress.h"
#include "fmitem.h"
#include "linux_sis.h"
#include "storageadapterdiscovery.h"

#include "SYSMOD/addressfieldstestsupport.h"
#include "SYSMOD/csmireturncodefault.h"
#include "commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/fakemachine.h"
#include "sim/sim_aac.h"
#include "sim/sim_ciss.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Interface::SysMod;
using namespace Interface::SysMod::Discovery;
using Sim::Bytes;

namespace {

typedef DeviceAddress::Fields Fields;
// Field index and text. The numbers used in the tables are the positions of the fields in a joined
// address, as the byte-for-byte NVMe address further down spells them out. Where an index occurs
// twice, joined() lets the later pair win.
typedef std::vector<std::pair<int, std::string>> FieldValues;

const char *const ADDRESS = "0000:05:00.0";
// The protocol address expected of CISS and PQI controllers. SIS controllers have none in these
// tables, or a "SCSI:" address once they are probed.
const char *const CISS_ZERO = "CISS:0000000000000000";
const char *const SERIAL = "PDNLH0BRH8Z1EW";
// Read as a 16-bit number and two bytes: 0x0002, 0x07 and 0x09 give the "2.7.9" that the tables
// expect for drivers other than zentapqi.
const uint32_t VERSION_2_7_9 = 0x00020709;

std::string pciPath(const std::string &address = ADDRESS) {
    return Sim::FakeMachine::pciDevicePath(address);
}

// --- machine rows ------------------------------------------------------------------

Sim::PciAdapterDesc pciAdapter(const std::string &driver, const std::string &address = ADDRESS,
                               uint16_t device = 0x0a10) {
    // pciIdentity() repeats these ids as the text that discovery makes of them: vendor 0x10f0 and
    // device 0x0a10 become "10F00A10". A changed id here needs the same change there.
    Sim::PciAdapterDesc desc;
    desc.address = address;
    desc.vendor = 0x10f0;
    desc.device = device;
    desc.subsystemVendor = 0x10f0;
    // The SAS adapter's device has the adapters' subsystem id, the array
    // controller's device the controllers' own.
    desc.subsystemDevice = device == 0x0a30 ? 0x4a01 : 0x4b01;
    desc.driver = driver;
    return desc;
}

Sim::ScsiHostDesc scsiHost(unsigned number, const std::string &procName,
                           const std::string &pciAddress = std::string()) {
    Sim::ScsiHostDesc desc;
    desc.number = number;
    desc.procName = procName;
    // An empty address puts the host below no PCI function. The host pass tests then expect it at
    // /sys/devices/platform/host<number>.
    desc.pciAddress = pciAddress;
    return desc;
}

Sim::ScsiDeviceDesc scsiDevice(unsigned host, unsigned target, unsigned type, const std::string &sg,
                               bool bsg) {
    Sim::ScsiDeviceDesc desc;
    desc.host = host;
    desc.target = target;
    // The SCSI peripheral device type: 12 is a storage array controller, 0 a disk. Node lookup
    // takes an adapter's node from devices of type 12 and passes over disks.
    desc.type = type;
    // An empty name stands for a device without an sg node. With bsg set it can then still be
    // reached by its bsg node, which for host 2 and target 0 is /dev/bsg/2:0:0:0.
    desc.sg = sg;
    desc.bsg = bsg;
    return desc;
}

Sim::ArrayControllerDesc arrayController(const std::string &node) {
    Sim::ArrayControllerDesc desc;
    desc.node = node;
    desc.driverVersion = VERSION_2_7_9;
    desc.serialNumber = SERIAL;
    // A probe takes the PCI location from this answer of the driver, not from the file tree. Bus 5
    // is also the bus in ADDRESS, so both ways lead to "0000050000" and whole addresses can be
    // compared without regard to the source.
    desc.pciBus = 5;
    return desc;
}

// One PCI function at ADDRESS with the driver, and the sample PCI id database.
Sim::MachineDesc plainMachine(const std::string &driver) {
    // There is no host below the function and so no node to find. A CISS, SIS or PQI controller on
    // such a machine fails its probe before any request is sent.
    Sim::MachineDesc desc;
    desc.pci.push_back(pciAdapter(driver));
    desc.pciIds = Sim::FakeMachine::SAMPLE_PCI_IDS;
    return desc;
}

// The same with host 2 below it and a type-12 device with an sg node (or a
// bsg node only) answered by a simulated controller.
Sim::MachineDesc controllerMachine(const std::string &driver, bool bsgOnly = false) {
    // The simulated controller has to sit at the node that lookup will choose. An sg node is
    // preferred to a bsg node, so the controller answers at /dev/sg1 unless bsgOnly takes the sg
    // name away.
    Sim::MachineDesc desc = plainMachine(driver);
    desc.hosts.push_back(scsiHost(2, driver, ADDRESS));
    desc.scsiDevices.push_back(scsiDevice(2, 0, 12, bsgOnly ? "" : "sg1", true));
    desc.arrayControllers.push_back(arrayController(bsgOnly ? "/dev/bsg/2:0:0:0" : "/dev/sg1"));
    return desc;
}

// --- results -------------------------------------------------------------------------

struct Lists {
    Common::list<std::string> controllers, csmi, nvme, other;

    // Discovery appends to the lists and does not clear them, so a second call on the same object
    // doubles the entries.
    void discover(StorageAdapterDiscoveryPredicate &predicate) {
        DiscoverStorageAdapters(controllers, csmi, nvme, other, predicate);
    }
    // The indexes are those of the enum below. Every value other than 0, 1 and 2 yields the
    // other-adapter list, NO_LIST included, so callers have to deal with NO_LIST before they come
    // here.
    const Common::list<std::string> &at(int index) const {
        return index == 0 ? controllers : index == 1 ? csmi : index == 2 ? nvme : other;
    }
    size_t total() const { return controllers.size() + csmi.size() + nvme.size() + other.size(); }
};

enum { CONTROLLERS = 0, CSMI_LIST = 1, NVME_LIST = 2, OTHER = 3, NO_LIST = -1 };

// Directory order is the file system's: results are compared sorted.
std::vector<std::string> sorted(const Common::list<std::string> &list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::const_iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    std::sort(out.begin(), out.end());
    return out;
}

// For the expected side of a comparison. The vector is taken by value, so the table row it comes
// from keeps its order.
std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::string joined(const FieldValues &values, Fields fields = Fields()) {
    for (const std::pair<int, std::string> &value : values)
        fields[size_t(value.first)] = value.second;
    return DeviceAddress::join(fields);
}

// The identity fields that the PCI pass reads for a pciAdapter row.
Fields pciIdentity(const std::string &driver, const std::string &address = ADDRESS,
                   const std::string &deviceId = "10F00A10") {
    // Holds fields 0 to 3, 11 and 12. The class code is that of the default row, so tests with
    // another class overwrite it before joining. The driver name goes into both driver fields, as
    // the simulated adapters have one name for both.
    Fields fields;
    fields[DeviceAddress::pciDeviceId] = deviceId;
    fields[DeviceAddress::pciSubsystemId] = deviceId == "10F00A30" ? "10F04A01" : "10F04B01";
    fields[DeviceAddress::pciClassCode] = "010400";
    fields[DeviceAddress::adapterId] = pciPath(address);
    fields[DeviceAddress::driverId] = driver;
    fields[DeviceAddress::driverName] = driver;
    return fields;
}

// A predicate that types adapters by driver name, refuses the drivers
// mapped to -1, and keeps the fields it was shown.
class TablePredicate : public StorageAdapterDiscoveryPredicate {
public:
    // The fallback answers for drivers that are missing from the table. With the default 9, the
    // ahci adapter of the whole-machine test is listed as a DUMB_HBA; with -1 each driver outside
    // the table is refused.
    explicit TablePredicate(const std::map<std::string, int> &types = {}, int fallback = 9)
        : m_types(types), m_fallback(fallback) {}

    bool accept(const Fields &fields, EnStorageAdapterType &type) override {
        // Recorded before the decision, so that refused adapters count as well and tests can check
        // how often the predicate was asked.
        seen.push_back(fields);
        std::map<std::string, int>::const_iterator found =
            m_types.find(fields[DeviceAddress::driverId]);
        // A refusal leaves the caller's type as it was. Any other number is cast without a range
        // check, which lets tests hand discovery values such as 12 that it has to treat as a plain
        // adapter.
        int value = found != m_types.end() ? found->second : m_fallback;
        if (value < 0)
            return false;
        type = EnStorageAdapterType(value);
        return true;
    }

    std::vector<Fields> seen;

private:
    std::map<std::string, int> m_types;
    int m_fallback;
};

// Every test lays out its machine in the fixture's; tables of cases renew it per row.
class AdapterNode : public Sim::SimMachineTest {};
class StorageAdapterDiscovery : public Sim::SimMachineTest {};

} // namespace

// --- node lookup --------------------------------------------------------------------------

TEST_F(AdapterNode, FindAdapterNode) {
    struct Row {
        const char *name;
        std::string driver;
        std::vector<Sim::ScsiDeviceDesc> devices; // below host 2 of the function
        std::vector<Sim::TcissDiskDesc::Layout> tciss;
        std::vector<Sim::NvmeControllerDesc> nvme;
        std::vector<std::string> extraDirectories; // below the function
        // The node and the return value are checked apart from each other, because they can
        // disagree: for NVMe the lookup fills in /dev/nvme0 and still returns false.
        std::string node;
        bool found;
    };
    Sim::NvmeControllerDesc nvmeChar;
    nvmeChar.pciAddress = ADDRESS;
    Sim::NvmeControllerDesc nvmeBlock = nvmeChar;
    nvmeBlock.blockLayout = true;
    Sim::ScsiDeviceDesc legacy = scsiDevice(2, 0, 12, "", false);
    // The device has neither an sg name nor a bsg node, so the generic link is the only lead. A
    // link to sg3 gives /dev/sg3, while one to st0, a tape node, must not be taken.
    legacy.genericLink = "sg3";
    Sim::ScsiDeviceDesc legacyTape = legacy;
    legacyTape.genericLink = "st0";

    // For tciss two searches follow each other. The disk search gives /dev/tciss/c0d0, and the
    // generic search replaces that when it finds a node, so the first row ends at /dev/sg1. A
    // disk0 directory without a block entry ends the disk search, even if the tciss directory form
    // is there too. The nvme rows show the opposite: the generic search is not made at all,
    // although a type-12 device with sg1 exists.
    const Row rows[] = {
        {"tciss disk replaced by the generic search",
         "tciss",
         {scsiDevice(2, 0, 12, "sg1", true)},
         {Sim::TcissDiskDesc::DISK0_BLOCK_LINK},
         {},
         {},
         "/dev/sg1",
         true},
        {"tciss disk without a generic node",
         "tciss",
         {},
         {Sim::TcissDiskDesc::DISK0_BLOCK_LINK},
         {},
         {},
         "/dev/tciss/c0d0",
         true},
        {"tciss directory form",
         "tciss",
         {},
         {Sim::TcissDiskDesc::TCISS_DIRECTORY},
         {},
         {},
         "/dev/tciss/c0d0",
         true},
        {"tciss disk0 without block entry: tciss* not tried",
         "tciss",
         {},
         {Sim::TcissDiskDesc::DISK0_ONLY, Sim::TcissDiskDesc::TCISS_DIRECTORY},
         {},
         {},
         "",
         false},
        {"tciss disk0 without block entry, generic node",
         "tciss",
         {scsiDevice(2, 0, 12, "", true)},
         {Sim::TcissDiskDesc::DISK0_ONLY},
         {},
         {},
         "/dev/bsg/2:0:0:0",
         true},
        {"nvme block layout", "nvme", {}, {}, {nvmeBlock}, {}, "/dev/nvme0", false},
        {"nvme controller layout", "nvme", {}, {}, {nvmeChar}, {}, "/dev/nvme0", false},
        {"nvme block directory without namespace", "nvme", {}, {}, {}, {"block"}, "", false},
        {"nvme does not search generic nodes",
         "nvme",
         {scsiDevice(2, 0, 12, "sg1", true)},
         {},
         {},
         {},
         "",
         false},
        {"sg node before bsg node",
         "nvza",
         {scsiDevice(2, 0, 12, "sg1", true)},
         {},
         {},
         {},
         "/dev/sg1",
         true},
        {"bsg node of a type-12 device",
         "nvza",
         {scsiDevice(2, 0, 12, "", true)},
         {},
         {},
         {},
         "/dev/bsg/2:0:0:0",
         true},
        {"disks never name the adapter",
         "mpt3sas",
         {scsiDevice(2, 0, 0, "sg1", true)},
         {},
         {},
         {},
         "",
         false},
        {"the array controller among disks",
         "nvza",
         {scsiDevice(2, 0, 0, "sg1", true), scsiDevice(2, 1, 12, "sg2", true)},
         {},
         {},
         {},
         "/dev/sg2",
         true},
        {"zentapqi: every bsg directory is a candidate",
         "zentapqi",
         {scsiDevice(2, 0, 12, "", true)},
         {},
         {},
         {"host2/bsg/sas_host2"},
         "/dev/bsg/2:0:0:0",
         true},
        {"legacy generic link", "nvza", {legacy}, {}, {}, {}, "/dev/sg3", true},
        {"legacy generic link to a non-sg node", "nvza", {legacyTape}, {}, {}, {}, "", false},
        {"nothing below the function", "nvza", {}, {}, {}, {}, "", false},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        // The function and its host 2 are there in every row, so "nothing below the function"
        // means a host without devices, not a function without a host.
        machine.addPciAdapter(pciAdapter(row.driver)).addScsiHost(scsiHost(2, row.driver, ADDRESS));
        for (const Sim::ScsiDeviceDesc &device : row.devices)
            machine.addScsiDevice(device);
        for (Sim::TcissDiskDesc::Layout layout : row.tciss) {
            Sim::TcissDiskDesc disk;
            disk.pciAddress = ADDRESS;
            disk.layout = layout;
            machine.addTcissDisk(disk);
        }
        for (const Sim::NvmeControllerDesc &nvme : row.nvme)
            machine.addNvmeController(nvme);
        for (const std::string &directory : row.extraDirectories)
            ASSERT_TRUE(fs.mkdir(pciPath() + "/" + directory)) << row.name;
        // A layout that was not built as described could let the rows that expect no node pass for
        // the wrong reason.
        ASSERT_TRUE(machine.ok()) << row.name;

        Fields fields;
        FMItem directory(pciPath());
        EXPECT_EQ(row.found, FindAdapterNode(directory, row.driver, fields)) << row.name;
        // The whole address is compared, not just the node, so a lookup that also wrote to some
        // other field would be noticed. Rows without a node expect an empty text.
        EXPECT_TRUE(AddressFieldsTest::holdsExactly(DeviceAddress::join(fields),
                                                    {{DeviceAddress::nodeName, row.node}}))
            << row.name;
        // Lookup works on directories and links alone; no request may reach a device before the
        // probe.
        EXPECT_TRUE(kernel.calls().empty()) << row.name;
    }
}

// A SAS host's own bsg directory stops the first-only search of the host
// directory, unless the driver is "zentapqi", whose every bsg directory is a
// candidate. Whether the host's bsg comes before the target depends on the
// directory order, so the expectation is taken from the listing, over
// several hosts.
TEST_F(AdapterNode, ZentapqiSearchesEveryBsgDirectory) {
    unsigned stoppedSearches = 0;
    for (unsigned host = 2; host < 10; ++host) {
        renewMachine("host " + std::to_string(host));
        const std::string number = std::to_string(host);
        machine.addPciAdapter(pciAdapter("zentapqi"))
            .addScsiHost(scsiHost(host, "zentapqi", ADDRESS))
            .addScsiDevice(scsiDevice(host, 0, 12, "", true));
        // This is the host's own bsg directory, beside the target directory that leads to the
        // controller. A search that enters it first and stops there ends without the controller's
        // node.
        ASSERT_TRUE(fs.mkdir(machine.hostPath(host) + "/bsg/sas_host" + number));
        ASSERT_TRUE(machine.ok());

        Common::list<FMItem> entries;
        FMItem hostDirectory(machine.hostPath(host));
        hostDirectory.list(entries);
        // Set when "bsg" comes before the target in the listing. For host 4, "bsg" ahead of
        // "target4:0:0" means that the first-only search ends at sas_host4 and finds nothing; the
        // other way round it reaches /dev/bsg/4:0:0:0. The loop stops at whichever comes first, as
        // later entries have no influence.
        bool bsgFirst = false;
        for (Common::list<FMItem>::iterator it = entries.begin(); it != entries.end(); ++it) {
            if (it->baseName() == "bsg") {
                bsgFirst = true;
                break;
            }
            if (it->baseName() == "target" + number + ":0:0")
                break;
        }
        stoppedSearches += bsgFirst ? 1 : 0;

        const std::string node = "/dev/bsg/" + number + ":0:0:0";
        // Both searches run over the same tree, and only the driver argument differs. Each gets
        // its own fields, so the node found for zentapqi cannot hide that the search for nvza
        // found none.
        Fields pqi, other;
        FMItem directory(pciPath());
        EXPECT_TRUE(FindAdapterNode(directory, "zentapqi", pqi)) << host;
        EXPECT_EQ(node, pqi[DeviceAddress::nodeName]) << host;
        EXPECT_EQ(!bsgFirst, FindAdapterNode(directory, "nvza", other)) << host;
        EXPECT_EQ(bsgFirst ? "" : node, other[DeviceAddress::nodeName]) << host;
    }
    // Recorded, not asserted: the file system's order may give any number from 0 to 8, and with 0
    // the stopped search was not exercised in this run.
    RecordProperty("stoppedSearches", int(stoppedSearches));
}

TEST_F(AdapterNode, SsdFastPathState) {
    struct Row {
        const char *name;
        const char *driver;
        const char *attribute; // null: none
        const char *expected;
    };
    // Just the text "enabled" counts as enabled; the row with "unknown" reads as disabled. "NO"
    // stands for a missing attribute, and also for tciss, where an attribute saying "enabled" is
    // there but must not be looked at.
    const Row rows[] = {
        {"enabled", "nvza", "enabled", "YES:ENABLED"},
        {"disabled", "nvza", "disabled", "YES:DISABLED"},
        {"other text", "zentapqi", "unknown", "YES:DISABLED"},
        {"no attribute", "nvza", nullptr, "NO"},
        {"tciss never looks", "tciss", "enabled", "NO"},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        Sim::ScsiHostDesc host = scsiHost(2, row.driver, ADDRESS);
        if (row.attribute != nullptr)
            host.fastPathStatus = row.attribute;
        machine.addPciAdapter(pciAdapter(row.driver)).addScsiHost(host);
        ASSERT_TRUE(machine.ok()) << row.name;
        Fields fields;
        // Set beforehand because the function gets no driver argument: the driver in the fields
        // decides whether the hosts are searched at all.
        fields[DeviceAddress::driverId] = row.driver;
        FMItem directory(pciPath());
        ReadSsdZentaPathState(directory, fields);
        EXPECT_EQ(row.expected, fields[DeviceAddress::fastPathState]) << row.name;
    }
}

// --- controller probe --------------------------------------------------------------------

TEST_F(AdapterNode, DriverVersionText) {
    // For zentapqi the upper 16 bits hold everything: 0x1234 splits into 1, 2 and 0x34, which is
    // 52. The lower 16 bits do not matter, as 0x0000 and 0xFFFF give the same text.
    EXPECT_EQ("1.2.52", FormatDriverVersion(0x12340000, "zentapqi"));
    EXPECT_EQ("1.2.52", FormatDriverVersion(0x1234FFFF, "zentapqi"));
    EXPECT_EQ("2.7.9", FormatDriverVersion(0x00020709, "nvza"));
    // Other drivers use all 32 bits: 0x1234 is 4660, 0x56 is 86 and 0x78 is 120. The next value
    // fills each part to its limit, 16 bits for the first number and 8 bits for the other two.
    EXPECT_EQ("4660.86.120", FormatDriverVersion(0x12345678, "tciss"));
    EXPECT_EQ("65535.255.255", FormatDriverVersion(0xFFFFFFFF, "nvza"));
}

TEST_F(AdapterNode, ProbeArrayController) {
    using Sim::ArrayControllerDesc;
    struct Row {
        const char *name;
        ArrayControllerDesc controller;
        std::string node; // field 4 before the probe
        std::string driver;
        EnStorageAdapterType type;
        bool passes;
        std::string serial, version, location; // fields 6, 13, 15 after it
        // Three requests on an sg node: driver version, PCI information and INQUIRY. A bsg node
        // gets the INQUIRY alone. Zero means that the adapter was not probed or that its node did
        // not open.
        size_t requests;
    };
    ArrayControllerDesc plain = arrayController("/dev/sg1");
    // Values that differ in every part, so that a mix-up shows. Four hex digits of domain and two
    // each of bus, device and function make "0001850203": 0001, 85, 02 and 03, where 0x13 is split
    // into its upper five bits (2) and lower three (3).
    plain.pciDomain = 0x0001;
    plain.pciBus = 0x85;
    plain.pciDevFn = 0x13; // device 2, function 3
    ArrayControllerDesc pqi = plain;
    pqi.driverVersion = 0x12340000;
    ArrayControllerDesc bsg = arrayController("/dev/bsg/2:0:0:0");
    ArrayControllerDesc failingInfo = plain;
    // Version and PCI information are extras: when both requests fail, the probe goes on to the
    // INQUIRY and passes with fields 13 and 15 empty.
    failingInfo.driverVersionError = EINVAL;
    failingInfo.pciInfoError = ENOTTY;
    ArrayControllerDesc failingInquiry = plain;
    // Two ways to get no serial number. Here the request itself fails; with checkCondition below
    // it is carried out, but the device reports SCSI status 2. Both leave the serial empty and the
    // probe passes.
    failingInquiry.inquiryError = EIO;
    ArrayControllerDesc checkCondition = plain;
    checkCondition.inquiryStatus = 2;
    ArrayControllerDesc shortSerial = plain;
    // With the five-character serial below this marks the limit: a page of 4 bytes is ignored, one
    // of 5 is read.
    shortSerial.serialNumber = "ABCD"; // page length 4
    ArrayControllerDesc fiveCharacters = plain;
    fiveCharacters.serialNumber = "ABCDE";
    ArrayControllerDesc padded = plain;
    padded.serialNumber = "  S123 \0";
    ArrayControllerDesc longPage = plain;
    // A unit serial number page by hand: device type 0x0C, page code 0x80, a zero byte and the
    // length 200. With the four header bytes the whole page is 204 bytes long, more than the probe
    // asks for.
    longPage.unitSerialPage = {0x0C, 0x80, 0x00, 200};
    longPage.unitSerialPage.resize(204, 'A'); // the device offers more than the 96 bytes asked
    ArrayControllerDesc bsgLongPage = bsg;
    bsgLongPage.unitSerialPage = longPage.unitSerialPage;

    // Of the 96 bytes asked, 4 are the page header, so at most 92 characters of serial number can
    // arrive, whatever length the page claims.
    const std::string cut(92, 'A');
    // A row passes when its type is one that is probed and its node opens; failed requests on an
    // open node cost fields but not the result. The rows that do not pass expect zero requests and
    // nothing in fields 6, 13 and 15.
    const Row rows[] = {
        {"CISS controller", plain, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS, true, SERIAL, "2.7.9",
         "0001850203", 3},
        {"PQI driver version", pqi, "/dev/sg1", "zentapqi", STORAGE_ADAPTER_PQI, true, SERIAL,
         "1.2.52", "0001850203", 3},
        {"bsg node: INQUIRY only", bsg, "/dev/bsg/2:0:0:0", "nvza", STORAGE_ADAPTER_CISS, true,
         SERIAL, "", "", 1},
        {"failed information requests", failingInfo, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS, true,
         SERIAL, "", "", 3},
        {"failed INQUIRY still passes", failingInquiry, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS,
         true, "", "2.7.9", "0001850203", 3},
        {"check condition carries no serial", checkCondition, "/dev/sg1", "nvza",
         STORAGE_ADAPTER_CISS, true, "", "2.7.9", "0001850203", 3},
        {"page length 4 leaves the serial", shortSerial, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS,
         true, "", "2.7.9", "0001850203", 3},
        {"page length 5", fiveCharacters, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS, true, "ABCDE",
         "2.7.9", "0001850203", 3},
        {"serial trimmed", padded, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS, true, "S123", "2.7.9",
         "0001850203", 3},
        {"page length cut at the bytes read", longPage, "/dev/sg1", "nvza", STORAGE_ADAPTER_CISS,
         true, cut, "2.7.9", "0001850203", 3},
        {"page length cut at the bytes read, bsg", bsgLongPage, "/dev/bsg/2:0:0:0", "nvza",
         STORAGE_ADAPTER_CISS, true, cut, "", "", 1},
        {"node does not open", plain, "/dev/sg9", "nvza", STORAGE_ADAPTER_CISS, false, "", "", "",
         0},
        {"no node", plain, "", "nvza", STORAGE_ADAPTER_CISS, false, "", "", "", 0},
        {"plain adapters are not probed", plain, "/dev/sg1", "nvza", STORAGE_ADAPTER_DUMB, false,
         "", "", "", 0},
        {"CSMI adapters are not probed", plain, "/dev/sg1", "nvza", STORAGE_ADAPTER_CSMI, false, "",
         "", "", 0},
        {"SIS adapter without a SCSI host", plain, "/dev/sg1", "aacraid", STORAGE_ADAPTER_SIS,
         false, "", "", "", 0},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        machine.addPciAdapter(pciAdapter(row.driver));
        machine.addArrayController(row.controller);
        ASSERT_TRUE(machine.ok()) << row.name;

        // Fills in what the PCI pass has set by the time it calls the probe. In this table PQI
        // rows get protocol number 1 and the other rows 0.
        Fields fields = pciIdentity(row.driver);
        fields[DeviceAddress::nodeName] = row.node;
        fields[DeviceAddress::protocolNumber] = row.type == STORAGE_ADAPTER_PQI ? "1" : "0";
        fields[DeviceAddress::protocolAddress] = CISS_ZERO;
        Common::list<std::string> controllers;
        EXPECT_EQ(row.passes, ProbeArrayController(fields, controllers, row.type)) << row.name;
        // Holds for failed probes too. This is why a controller that falls through to the
        // other-adapter list still reads "OK" in field 9.
        EXPECT_EQ("OK", fields[DeviceAddress::nodeState]) << row.name;
        EXPECT_EQ(row.serial, fields[DeviceAddress::serialNumber]) << row.name;
        EXPECT_EQ(row.version, fields[DeviceAddress::driverVersion]) << row.name;
        EXPECT_EQ(row.location, fields[DeviceAddress::pciLocation]) << row.name;
        // The slot is written only by a probe that passes; otherwise it stays empty.
        EXPECT_EQ(row.passes ? "UNKNOWN" : "", fields[DeviceAddress::slot]) << row.name;
        ASSERT_EQ(row.passes ? 1u : 0u, controllers.size()) << row.name;
        if (row.passes) {
            // The probe completes the caller's fields in place and appends the joined address, so
            // the entry and the fields have to agree afterwards.
            EXPECT_EQ(DeviceAddress::join(fields), *controllers.begin()) << row.name;
        }
        EXPECT_EQ(row.requests, kernel.calls().size()) << row.name;
        kernel.expectAllConsumed();
    }
}

TEST_F(AdapterNode, ProbeRequestsAsSent) {
    machine.addArrayController(arrayController("/dev/tciss/c0d0"));
    machine.addArrayController(arrayController("/dev/bsg/3:0:0:0"));
    ASSERT_TRUE(machine.ok());
    // INQUIRY (0x12) with the vital product data bit set, page 0x80 for the unit serial number and
    // an allocation length of 0x60, which is the 96 bytes checked below.
    const Bytes inquiry = {0x12, 0x01, 0x80, 0x00, 0x60, 0x00};

    Fields fields = pciIdentity("tciss");
    fields[DeviceAddress::nodeName] = "/dev/tciss/c0d0";
    fields[DeviceAddress::protocolNumber] = "0";
    fields[DeviceAddress::protocolAddress] = CISS_ZERO;
    Common::list<std::string> controllers;
    ASSERT_TRUE(ProbeArrayController(fields, controllers, STORAGE_ADAPTER_CISS));
    // The order is fixed: driver version, PCI information, then the INQUIRY wrapped in a CISS
    // pass-through command, so the calls can be picked by index.
    ASSERT_EQ(3u, kernel.calls().size());
    EXPECT_EQ(TCISS_GET_DRIVER_VERSION, kernel.calls()[0].request);
    EXPECT_EQ(4u, kernel.calls()[0].argBytes.size());
    EXPECT_EQ(TCISS_GET_PCI_INFO, kernel.calls()[1].request);
    EXPECT_EQ(8u, kernel.calls()[1].argBytes.size());
    Sim::CissSent ciss = Sim::decodeCiss(kernel.calls()[2]);
    ASSERT_TRUE(ciss.valid);
    EXPECT_EQ(Bytes(8, 0), ciss.lun);
    EXPECT_EQ(6, ciss.cdbLength);
    EXPECT_EQ(Bytes(inquiry), Bytes(ciss.cdb.begin(), ciss.cdb.begin() + 6));
    EXPECT_EQ(2, ciss.direction); // read
    EXPECT_EQ(96u, ciss.bufferSize);

    // Restarts the call indexes at 0 for the second probe. The controller list is not cleared,
    // which is why it holds two entries at the end.
    kernel.clearCalls();
    fields[DeviceAddress::nodeName] = "/dev/bsg/3:0:0:0";
    fields[DeviceAddress::protocolNumber] = "1";
    ASSERT_TRUE(ProbeArrayController(fields, controllers, STORAGE_ADAPTER_PQI));
    ASSERT_EQ(1u, kernel.calls().size());
    Sim::ScsiSent sgio = Sim::decodeSgIo(kernel.calls()[0]);
    // Version 4 is the SG_IO header that bsg nodes take. The CDB and the length are the same as on
    // the CISS path; only the wrapping differs.
    EXPECT_EQ(4, sgio.version);
    EXPECT_EQ(inquiry, sgio.cdb);
    EXPECT_EQ(96u, sgio.dataInLength);
    EXPECT_EQ(2u, controllers.size());
    kernel.expectAllConsumed();
}

TEST_F(AdapterNode, ProbeLogLines) {
    Sim::ArrayControllerDesc failing = arrayController("/dev/sg1");
    // EIO is 5 on Linux, the code expected in the log line. The INQUIRY fails but the probe
    // passes, so the same node has to appear in the "Discovered" line as well.
    failing.inquiryError = EIO;
    machine.addArrayController(failing);
    CommandTest::LogCapture log(8);
    Fields fields = pciIdentity("nvza");
    fields[DeviceAddress::protocolNumber] = "0";
    fields[DeviceAddress::protocolAddress] = CISS_ZERO;
    fields[DeviceAddress::nodeName] = "/dev/sg1";
    Common::list<std::string> controllers;
    ASSERT_TRUE(ProbeArrayController(fields, controllers, STORAGE_ADAPTER_CISS));
    // No such node exists on this machine, so the probe fails at the open. The other fields are
    // reused from the first probe, and the BaseID in each message is the adapter's PCI path.
    fields[DeviceAddress::nodeName] = "/dev/sg7";
    ASSERT_FALSE(ProbeArrayController(fields, controllers, STORAGE_ADAPTER_CISS));
    const std::string base = pciPath();
    EXPECT_TRUE(
        log.contains("SCSI Inquiry command failed. Code: 5. BaseID: " + base + ". Node: /dev/sg1"));
    EXPECT_TRUE(log.contains("Discovered Zenta RAID/HBA controller. BaseID: " + base +
                             ". Node: /dev/sg1. Driver ID: nvza"));
    EXPECT_TRUE(
        log.contains("Unable to open node for ZentaArray. BaseID: " + base + ". Node: /dev/sg7"));
}

// --- the whole discovery -------------------------------------------------------------------

TEST_F(StorageAdapterDiscovery, FourListsOfAWholeMachine) {

    Sim::MachineDesc desc;
    // The PCI functions cover the ways through the PCI pass: an array controller that is probed,
    // an NVMe device, a SAS adapter for CSMI matching, a plain SATA adapter, a USB controller
    // whose class is filtered out, and a PQI controller without a node.
    Sim::PciAdapterDesc nvme = pciAdapter("nvme", "0000:06:00.0");
    nvme.vendor = 0x1b4e;
    nvme.device = 0x2001;
    nvme.subsystemVendor = 0x1b4e;
    nvme.subsystemDevice = 0x0001;
    nvme.classCode = "0x010802";
    Sim::PciAdapterDesc sas = pciAdapter("mpt2sas", "0000:07:00.0", 0x0a30);
    sas.classCode = "0x010700";
    Sim::PciAdapterDesc sata = pciAdapter("ahci", "0000:08:00.0", 0x0a99);
    sata.classCode = "0x010601";
    Sim::PciAdapterDesc usb = pciAdapter("xhci_hcd", "0000:09:00.0", 0x0a98);
    usb.classCode = "0x0c0330";
    Sim::PciAdapterDesc pqi = pciAdapter("zentapqi", "0000:0a:00.0", 0x0a20);
    desc.pci = {pciAdapter("nvza"), nvme, sas, sata, usb, pqi};
    Sim::ScsiHostDesc cissHost = scsiHost(2, "nvza", ADDRESS);
    cissHost.fastPathStatus = "enabled";
    // Hosts 2, 6 and 7 belong to PCI functions and must not be listed a second time by the host
    // pass, and usb-storage is left out as well. Only iscsi_tcp and nvvr yield host entries of
    // their own.
    desc.hosts = {cissHost,
                  scsiHost(3, "usb-storage"),
                  scsiHost(4, "iscsi_tcp"),
                  scsiHost(5, "nvvr"),
                  scsiHost(6, "ahci", "0000:08:00.0"),
                  scsiHost(7, "zentapqi", "0000:0a:00.0")};
    // The device below the ahci host is a disk, so sg2 must not turn up as that adapter's node:
    // its expected address has no field 4.
    desc.scsiDevices = {scsiDevice(2, 0, 12, "sg1", true), scsiDevice(6, 0, 0, "sg2", true)};
    Sim::NvmeControllerDesc nvmeNode;
    nvmeNode.pciAddress = "0000:06:00.0";
    desc.nvmeControllers = {nvmeNode};
    desc.arrayControllers = {arrayController("/dev/sg1")};
    Sim::CsmiControllerDesc csmi;
    csmi.number = 0;
    // Bus 7 ties this controller to the SAS function at 0000:07:00.0. The match is made on the
    // location that the controller reports, and slot 3 becomes "S:3" in field 5.
    csmi.bus = 7;
    csmi.slot = 3;
    csmi.serialNumber = "SV12345";
    csmi.firmware = {{2, 0, 15, 0}};
    csmi.bios = {{7, 21, 0, 1}};
    csmi.driver = {{20, 100, 0, 0}};
    desc.csmiControllers = {csmi};
    desc.pciIds = Sim::FakeMachine::SAMPLE_PCI_IDS;
    machine.build(desc);
    ASSERT_TRUE(machine.ok());

    // The drivers ahci and nvvr are not in the table and get the fallback 9. For nvvr that number
    // has no effect on the kind: its entry below is still an ARRAY_CONTROLLER.
    TablePredicate predicate({{"nvza", 0}, {"nvme", 6}, {"mpt2sas", 5}, {"zentapqi", 3}});
    Lists lists;
    lists.discover(predicate);

    // A controller that passed its probe has neither an access name (16) nor an adapter name (17).
    // Controllers listed without a probe, or after a failed one, carry both.
    const std::string ciss = joined({{4, "/dev/sg1"},
                                     {5, "UNKNOWN"},
                                     {6, SERIAL},
                                     {9, "OK"},
                                     {13, "2.7.9"},
                                     {14, "YES:ENABLED"},
                                     {15, "0000050000"},
                                     {20, "0"},
                                     {21, CISS_ZERO},
                                     {23, "ARRAY_CONTROLLER"}},
                                    pciIdentity("nvza"));
    EXPECT_EQ(std::vector<std::string>{ciss}, sorted(lists.controllers));

    const std::string sasPath = pciPath("0000:07:00.0");
    Fields sasFields = pciIdentity("mpt2sas", "0000:07:00.0", "10F00A30");
    sasFields[DeviceAddress::pciClassCode] = "010700";
    // Field 4 joins the control node and the controller number, as CSMI controllers have no node
    // of their own. Firmware and option ROM revisions are written with a dash in the middle, {2,
    // 0, 15, 0} as "2.0-15.0", but the driver revision with dots throughout.
    const std::string csmiAdapter = joined({{4, "/dev/mpt2ctl:CSMIDEVID:0"},
                                            {5, "S:3"},
                                            {6, "SV12345"},
                                            {7, "2.0-15.0"},
                                            {8, "7.21-0.1"},
                                            {9, "OK"},
                                            {13, "20.100.0.0"},
                                            {15, "0000070000"},
                                            {16, sasPath},
                                            {17, "Zenta SAS2 Host Adapter"},
                                            {20, "3"},
                                            {23, "CSMI_HBA"}},
                                           sasFields);
    EXPECT_EQ(std::vector<std::string>{csmiAdapter}, sorted(lists.csmi));

    // One address written out byte for byte.
    const std::string nvmePath = pciPath("0000:06:00.0");
    // Spelled out without DeviceAddress::join, so an error in join itself would show here, while
    // the other comparisons use join on the expected side. There are 28 fields with a CR LF
    // between neighbours and none after the last, so the four line ends at the close stand for
    // fields 24 to 27.
    const std::string nvmeAddress = "1B4E2001\r\n"             // 0 vendor and device id
                                    "1B4E0001\r\n"             // 1 subsystem ids
                                    "010802\r\n"               // 2 class code
                                    + nvmePath +               // 3 canonical PCI path
                                    "\r\n/dev/nvme0"           // 4 node
                                    "\r\n\r\n\r\n\r\n\r\n\r\n" // 5 to 10 empty
                                    "\r\nnvme\r\nnvme"         // 11, 12 driver
                                    "\r\n\r\n"                 // 13, 14 empty
                                    "\r\n0000060000\r\n" +     // 15 PCI location
                                    nvmePath +                 // 16 access name
                                    "\r\nNorvale NVMe SSD N1"  // 17 adapter name
                                    "\r\n\r\n"                 // 18, 19 empty
                                    "\r\n5"                    // 20 protocol
                                    "\r\n\r\n"                 // 21, 22 empty
                                    "\r\nNVME_DEVICE"          // 23 kind
                                    "\r\n\r\n\r\n\r\n";        // 24 to 27 empty
    EXPECT_EQ(std::vector<std::string>{nvmeAddress}, sorted(lists.nvme));

    Fields sataFields = pciIdentity("ahci", "0000:08:00.0", "10F00A99");
    sataFields[DeviceAddress::pciClassCode] = "010601";
    Fields pqiFields = pciIdentity("zentapqi", "0000:0a:00.0", "10F00A20");
    // Hosts 4 and 5 have no PCI function above them, so their identity is the path of the host
    // itself.
    const std::string hostPrefix = "/sys/devices/platform/";
    // An nvvr host has no PCI ids to read. Once the predicate accepts it, this id takes the place
    // of the "0000" that other hosts have in fields 0 and 1.
    const std::string makerId = std::string(MAKER_PCI_VENDOR_ID) + "F000";
    const std::vector<std::string> expectedOther = {
        joined({{15, "0000080000"},
                {16, pciPath("0000:08:00.0")},
                {17, "Adapter: Zenta Storage Systems"},
                {20, "5"},
                {23, "DUMB_HBA"}},
               sataFields),
        // A PQI controller without a node fails its probe at the open.
        joined({{9, "OK"},
                {14, "NO"},
                {15, "00000A0000"},
                {16, pciPath("0000:0a:00.0")},
                {17, "Zenta PQI Controller P820"},
                {20, "1"},
                {21, CISS_ZERO},
                {23, "ARRAY_CONTROLLER"}},
               pqiFields),
        joined({{0, "0000"},
                {1, "0000"},
                {2, "0000"},
                {3, hostPrefix + "host4"},
                {5, "UNKNOWN"},
                {9, "OK"},
                {11, "iscsi_tcp"},
                {12, "iscsi_tcp"},
                {15, "0000000000"},
                {16, "host4"},
                {17, "iscsi_tcp"},
                {22, "OTHER"},
                {23, "DUMB_HBA"}}),
        joined({{0, makerId},
                {1, makerId},
                {2, "0000"},
                {3, hostPrefix + "host5"},
                {5, "UNKNOWN"},
                {9, "OK"},
                {11, "nvvr"},
                {12, "nvvr"},
                {15, "0000000000"},
                {16, "host5"},
                {17, "nvvr"},
                {20, "0"},
                {21, CISS_ZERO},
                {22, "OTHER"},
                {23, "ARRAY_CONTROLLER"}}),
    };
    EXPECT_EQ(sorted(expectedOther), sorted(lists.other));
    kernel.expectAllConsumed();

    // A second call appends a fresh set of the same entries.
    lists.discover(predicate);
    EXPECT_EQ(2u, lists.controllers.size());
    EXPECT_EQ(2u, lists.csmi.size());
    EXPECT_EQ(2u, lists.nvme.size());
    // Each pass adds four: the ahci adapter, the PQI controller without a node, and the iscsi_tcp
    // and nvvr hosts.
    EXPECT_EQ(8u, lists.other.size());
}

TEST_F(StorageAdapterDiscovery, DispatchByAdapterType) {
    struct Row {
        const char *name;
        Sim::MachineDesc machine;
        int type; // the predicate's answer; -1 refuses
        int list;
        FieldValues fields; // besides the PCI identity
        size_t requests;
    };
    const std::string path = pciPath();
    const std::string name = "Zenta Array N410";
    // Gives an mpt3sas function a node to find. The host below it is named mpt2sas because the
    // host pass skips that driver; otherwise it could add an entry of its own and the total would
    // not stay at 1.
    Sim::MachineDesc csmiWithNode = plainMachine("mpt3sas");
    csmiWithNode.hosts.push_back(scsiHost(2, "mpt2sas", ADDRESS)); // a white-listed host
    csmiWithNode.scsiDevices.push_back(scsiDevice(2, 0, 12, "sg1", false));
    Sim::MachineDesc noDatabase = controllerMachine("nvza");
    noDatabase.pciIds.clear();
    Sim::MachineDesc failedVersion = controllerMachine("nvza");
    // A failed request is still a request: the row expects three calls, and only field 13 is
    // missing from its address.
    failedVersion.arrayControllers[0].driverVersionError = EINVAL;

    // The probed types are CISS, SIS and PQI; when the probe fails they move to the other-adapter
    // list and keep the kind ARRAY_CONTROLLER. CISS over bsg and PQI on SIS are listed as
    // controllers without any request, with a node state that says why. A CSMI type needs a node
    // or the mpt2sas driver to get protocol 3, and without either it becomes a plain adapter with
    // protocol 5. None of the CSMI rows has a controller to match, so they all end in the
    // other-adapter list.
    const Row rows[] = {
        {"CISS controller probed",
         controllerMachine("nvza"),
         STORAGE_ADAPTER_CISS,
         CONTROLLERS,
         {{4, "/dev/sg1"},
          {5, "UNKNOWN"},
          {6, SERIAL},
          {9, "OK"},
          {13, "2.7.9"},
          {14, "NO"},
          {15, "0000050000"},
          {20, "0"},
          {21, CISS_ZERO},
          {23, "ARRAY_CONTROLLER"}},
         3},
        {"CISS controller with a failed version request",
         failedVersion,
         STORAGE_ADAPTER_CISS,
         CONTROLLERS,
         {{4, "/dev/sg1"},
          {5, "UNKNOWN"},
          {6, SERIAL},
          {9, "OK"},
          {14, "NO"},
          {15, "0000050000"},
          {20, "0"},
          {21, CISS_ZERO},
          {23, "ARRAY_CONTROLLER"}},
         3},
        {"CISS controller whose probe fails falls through",
         plainMachine("nvza"),
         STORAGE_ADAPTER_CISS,
         OTHER,
         {{9, "OK"},
          {14, "NO"},
          {15, "0000050000"},
          {16, path},
          {17, name},
          {20, "0"},
          {21, CISS_ZERO},
          {23, "ARRAY_CONTROLLER"}},
         0},
        {"CISS over bsg: MISSING_NODE without probe",
         controllerMachine("nvza", true),
         STORAGE_ADAPTER_CISS_BSG,
         CONTROLLERS,
         {{4, "/dev/bsg/2:0:0:0"},
          {5, "UNKNOWN"},
          {9, "MISSING_NODE"},
          {15, "00000500.0"},
          {16, path},
          {17, name},
          {20, "0"},
          {21, CISS_ZERO},
          {23, "ARRAY_CONTROLLER"}},
         0},
        {"SIS controller whose probe fails falls through",
         plainMachine("aacraid"),
         STORAGE_ADAPTER_SIS,
         OTHER,
         {{9, "OK"},
          {14, "NO"},
          {15, "0000050000"},
          {16, path},
          {17, name},
          {20, "2"},
          {23, "ARRAY_CONTROLLER"}},
         0},
        {"PQI controller probed over bsg",
         controllerMachine("zentapqi", true),
         STORAGE_ADAPTER_PQI,
         CONTROLLERS,
         {{4, "/dev/bsg/2:0:0:0"},
          {5, "UNKNOWN"},
          {6, SERIAL},
          {9, "OK"},
          {14, "NO"},
          {20, "1"},
          {21, CISS_ZERO},
          {23, "ARRAY_CONTROLLER"}},
         1},
        {"PQI on SIS: BAD_DRIVER without probe",
         controllerMachine("aacraid"),
         STORAGE_ADAPTER_PQI_ON_SIS,
         CONTROLLERS,
         {{4, "/dev/sg1"},
          {5, "UNKNOWN"},
          {9, "BAD_DRIVER"},
          {14, "NO"},
          {15, "00000500.0"},
          {16, path},
          {17, name},
          {23, "ARRAY_CONTROLLER"}},
         0},
        {"CSMI without node or mpt2sas driver is plain",
         plainMachine("mpt3sas"),
         STORAGE_ADAPTER_CSMI,
         OTHER,
         {{15, "0000050000"}, {16, path}, {17, name}, {20, "5"}, {23, "DUMB_HBA"}},
         0},
        {"CSMI with a node, unmatched",
         csmiWithNode,
         STORAGE_ADAPTER_CSMI,
         OTHER,
         {{4, "/dev/sg1"}, {15, "0000050000"}, {16, path}, {17, name}, {20, "3"}, {23, "DUMB_HBA"}},
         0},
        {"mpt2sas without node, unmatched",
         plainMachine("mpt2sas"),
         STORAGE_ADAPTER_CSMI,
         OTHER,
         {{15, "0000050000"}, {16, path}, {17, name}, {20, "3"}, {23, "DUMB_HBA"}},
         0},
        {"NVMe device",
         plainMachine("nvme"),
         STORAGE_ADAPTER_NVME,
         NVME_LIST,
         {{15, "0000050000"}, {16, path}, {17, name}, {20, "5"}, {23, "NVME_DEVICE"}},
         0},
        {"plain adapter",
         plainMachine("nvza"),
         STORAGE_ADAPTER_DUMB,
         OTHER,
         {{15, "0000050000"}, {16, path}, {17, name}, {20, "5"}, {23, "DUMB_HBA"}},
         0},
        {"unused type 7 is plain",
         plainMachine("nvza"),
         7,
         OTHER,
         {{15, "0000050000"}, {16, path}, {17, name}, {20, "5"}, {23, "DUMB_HBA"}},
         0},
        {"type above 9 is plain",
         plainMachine("nvza"),
         12,
         OTHER,
         {{15, "0000050000"}, {16, path}, {17, name}, {20, "5"}, {23, "DUMB_HBA"}},
         0},
        {"no PCI id database: no name",
         noDatabase,
         STORAGE_ADAPTER_DUMB,
         OTHER,
         {{4, "/dev/sg1"}, {15, "0000050000"}, {16, path}, {20, "5"}, {23, "DUMB_HBA"}},
         0},
        {"refused after its node was looked up", controllerMachine("nvza"), -1, NO_LIST, {}, 0},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        machine.build(row.machine);
        ASSERT_TRUE(machine.ok()) << row.name;
        // The table is keyed by driver, so the answer of the row applies to its single PCI
        // function whatever driver that has.
        const std::string driver = row.machine.pci[0].driver;
        TablePredicate predicate({{driver, row.type}});
        Lists lists;
        lists.discover(predicate);

        // Asked once, for the PCI function. The machines that also have a SCSI host use drivers
        // that the host pass skips without asking.
        ASSERT_EQ(1u, predicate.seen.size()) << row.name;
        if (row.list == NO_LIST) {
            EXPECT_EQ(0u, lists.total()) << row.name;
        } else {
            EXPECT_EQ(1u, lists.total()) << row.name;
            const std::string expected = joined(row.fields, pciIdentity(driver));
            EXPECT_EQ(std::vector<std::string>{expected}, sorted(lists.at(row.list))) << row.name;
        }
        EXPECT_EQ(row.requests, kernel.calls().size()) << row.name;
        kernel.expectAllConsumed();
    }
}

TEST_F(StorageAdapterDiscovery, UnprobedControllerLogLines) {
    // Neither function has a host or a node. With these two types that does not matter: both
    // adapters are still listed as controllers, unlike a CISS controller whose probe fails for
    // want of a node.
    machine.addPciAdapter(pciAdapter("nvza")).addPciAdapter(pciAdapter("aacraid", "0000:06:00.0"));
    CommandTest::LogCapture log(8);
    TablePredicate predicate({{"nvza", 1}, {"aacraid", 4}});
    Lists lists;
    lists.discover(predicate);
    EXPECT_EQ(2u, lists.controllers.size());
    EXPECT_TRUE(log.contains("Discovered CISS controller using BSG driver. BaseID: " + pciPath() +
                             ". Driver ID: nvza"));
    EXPECT_TRUE(log.contains("Discovered PQI controller using SIS driver. BaseID: " +
                             pciPath("0000:06:00.0") + ". Driver ID: aacraid"));
}

TEST_F(StorageAdapterDiscovery, SisControllerProbedThroughItsNode) {
    // The adapter is the fourth aacraid host, so its node is /dev/aac3, the
    // character device 1:3 (the null device) with the aac major number 1: it
    // opens, and the simulated kernel answers it by path. First made
    // beforehand; then missing, so that the probe makes it without any
    // permission bits, and the open that follows, as root, goes through.
    machine.addPciAdapter(pciAdapter("aacraid"));
    // These hosts only shift the numbering. There are no PCI functions for their addresses, and
    // the host pass skips aacraid, so the adapter at ADDRESS stays the only one listed.
    for (unsigned host = 0; host < 3; ++host)
        machine.addScsiHost(scsiHost(host, "aacraid", "0000:0" + std::to_string(host) + ":00.0"));
    machine.addScsiHost(scsiHost(3, "aacraid", ADDRESS));
    ASSERT_TRUE(machine.ok());
    // The major number for a node that the probe makes is looked up here under the name "aac". It
    // has to be 1 to lead to the same null device as the node made by the test.
    ASSERT_TRUE(fs.writeFile("/proc/devices", "Character devices:\n  1 aac\n"));
    ASSERT_TRUE(fs.mkdir("/dev"));
    // Making device nodes takes privileges that a test run may not have, so a refusal skips the
    // test and does not fail it.
    if (::mknod(fs.hostPath("/dev/aac3").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "character devices cannot be made here";
    Sim::SimAacAdapter &adapter = kernel.emplaceDevice<Sim::SimAacAdapter>("/dev/aac3");
    adapter.supplemental = true;
    adapter.bus = 0;
    adapter.target = 1;
    adapter.lun = 0;
    // The version text goes from the highest byte down: version[3], version[2], version[0] and the
    // build number give "7.1.3.41000". Element 1 does not appear in it.
    adapter.version[0] = 3;
    adapter.version[2] = 1;
    adapter.version[3] = 7;
    adapter.build = 41000;

    TablePredicate predicate({{"aacraid", STORAGE_ADAPTER_SIS}});
    const std::string expected = joined({{4, "/dev/aac3"},
                                         {5, "UNKNOWN"},
                                         {9, "OK"},
                                         {13, "7.1.3.41000"},
                                         {14, "NO"},
                                         {15, "00000500.0"},
                                         {20, "2"},
                                         {21, "SCSI:0:1:0"},
                                         {23, "ARRAY_CONTROLLER"},
                                         {24, "SCSI:0:1:0"}},
                                        pciIdentity("aacraid"));
    // The order matters: the first round uses the node made above with mode 0600, the second
    // removes it and leaves it to the probe to make a new one. Both rounds must give the same
    // address.
    for (const bool madeBefore : {true, false}) {
        SCOPED_TRACE(madeBefore ? "node made beforehand" : "node made by the probe");
        if (!madeBefore) {
            ASSERT_TRUE(fs.remove("/dev/aac3"));
        }
        Lists lists;
        lists.discover(predicate);
        EXPECT_EQ(std::vector<std::string>{expected}, sorted(lists.controllers));
        EXPECT_EQ(1u, lists.total());
        struct stat st;
        // Looks at the entry itself without following a link, so a symbolic link in place of the
        // node would not pass as a character device.
        ASSERT_EQ(0, ::lstat(fs.hostPath("/dev/aac3").c_str(), &st));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(makedev(1, 3), st.st_rdev);
        // The mask drops the file type and keeps the permission bits. Mode 0 in the second round
        // shows that the node was made anew, since the one made beforehand had 0600.
        EXPECT_EQ(madeBefore ? mode_t(0600) : mode_t(0), st.st_mode & 07777);
    }
    kernel.expectAllConsumed();
}

// --- PCI pass filters ---------------------------------------------------------------------

// The location of a PCI function from its sysfs name: domain, bus, slot,
// "0" and function, upper-cased; a domain beyond 16 bits (a volume
// management device's) keeps all its digits. Anything else is no location.
TEST(PciLocation, OfAFunctionsSysfsName) {
    // The domain may have 4 to 8 hex digits: 3 and 9 are turned down. Bus and slot take two each
    // and the function a single one. For "0001:af:1c.7" the parts 0001, AF, 1C, an inserted 0 and
    // 7 give "0001AF1C07"; a five-digit domain makes the text one character longer.
    const struct {
        const char *name;
        const char *location; // nullptr: none
    } rows[] = {
        {"0000:05:00.0", "0000050000"},
        {"0001:af:1c.7", "0001AF1C07"},
        {"10000:01:00.0", "10000010000"},
        {"fedcba98:01:00.0", "FEDCBA98010000"},
        {"123456789:01:00.0", nullptr},
        {"000:05:00.0", nullptr},
        {"0000:05:00.00", nullptr},
        {"0000:05:0g.0", nullptr},
        {"0000:05.00:0", nullptr},
        {"pci0000:00", nullptr},
        {"", nullptr},
    };
    for (const auto &row : rows) {
        // A marker text, which shows that a name that is turned down leaves the output untouched.
        std::string location = "unchanged";
        EXPECT_EQ(row.location != nullptr, PciLocationFromAddress(row.name, location)) << row.name;
        EXPECT_EQ(row.location != nullptr ? row.location : "unchanged", location) << row.name;
    }
}

TEST_F(StorageAdapterDiscovery, PciPassFilters) {
    struct Row {
        const char *name;
        std::string classCode;
        // Overrides replace the text of an attribute and omitted ones are not made. The row
        // "driver is not a link" uses both: the link is left out and a plain file of the same name
        // takes its place.
        std::vector<std::pair<std::string, std::string>> overrides;
        std::vector<std::string> omitted;
        bool kept;
    };
    // The id rows test the form of the text, not its value. "0x0a10" without a line end has six
    // characters and is refused, although a normal attribute differs from it only by the line end.
    // "10f0000\n" is long enough but lacks the 0x. One bad id attribute is enough to drop the
    // function.
    const Row rows[] = {
        {"mass storage", "0x010400", {}, {}, true},
        {"unassigned class", "0xff0000", {}, {}, true},
        {"serial bus controller", "0x0c0330", {}, {}, false},
        {"network controller", "0x020000", {}, {}, false},
        {"empty class", "", {{"class", ""}}, {}, false},
        {"no class attribute", "0x010400", {}, {"class"}, false},
        {"no driver bound", "0x010400", {}, {"driver"}, false},
        {"driver is not a link", "0x010400", {{"driver", "nvza\n"}}, {"driver"}, false},
        {"no vendor attribute", "0x010400", {}, {"vendor"}, false},
        {"no subsystem device attribute", "0x010400", {}, {"subsystem_device"}, false},
        {"short vendor text", "0x010400", {{"vendor", "0x10f\n"}}, {}, false},
        {"vendor text of six characters", "0x010400", {{"device", "0x0a10"}}, {}, false},
        {"vendor text without 0x", "0x010400", {{"subsystem_vendor", "10f0000\n"}}, {}, false},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        Sim::PciAdapterDesc adapter = pciAdapter("nvza");
        adapter.classCode = row.classCode;
        adapter.overrides = row.overrides;
        adapter.omitted = row.omitted;
        machine.addPciAdapter(adapter);
        ASSERT_TRUE(machine.ok()) << row.name;
        // The base predicate accepts everything as a plain adapter, so a function missing from the
        // lists was dropped by a filter of the PCI pass, and a kept one can only be in the
        // other-adapter list.
        StorageAdapterDiscoveryPredicate predicate;
        Lists lists;
        lists.discover(predicate);
        EXPECT_EQ(row.kept ? 1u : 0u, lists.other.size()) << row.name;
        EXPECT_EQ(row.kept ? 1u : 0u, lists.total()) << row.name;
        if (row.kept) {
            // The class code is listed without its "0x": "0xff0000" becomes "ff0000".
            EXPECT_EQ(row.classCode.substr(2),
                      DeviceAddress::split(*lists.other.begin())[DeviceAddress::pciClassCode])
                << row.name;
        }
    }

    // An entry of the device list that is a directory, not a link, is skipped.
    renewMachine("a directory in the device list");
    ASSERT_TRUE(fs.writeFile("/sys/bus/pci/devices/0000:05:00.0/class", "0x010400\n"));
    StorageAdapterDiscoveryPredicate predicate;
    Lists lists;
    lists.discover(predicate);
    EXPECT_EQ(0u, lists.total());
}

// --- CSMI matching ------------------------------------------------------------------------

namespace {

Sim::CsmiControllerDesc csmiController(uint32_t number, uint8_t bus, const std::string &serial) {
    // Whatever is not set here keeps the defaults of the description, which matchedCsmi() takes as
    // its base: zero revisions, no slot and the state "OK".
    Sim::CsmiControllerDesc desc;
    desc.number = number;
    desc.bus = bus;
    desc.serialNumber = serial;
    return desc;
}

// The CSMI fields of a matched candidate at address (bus in its name).
std::string matchedCsmi(const std::string &address, const std::string &location,
                        const FieldValues &values) {
    // The base for a controller that reports just its location and serial number. Node (4) and
    // serial number (6) differ from row to row and are always given in the values, as is whatever
    // else a row changes.
    Fields fields = pciIdentity("mpt2sas", address, "10F00A30");
    fields[DeviceAddress::firmwareVersion] = "0.0-0.0";
    fields[DeviceAddress::optionRomVersion] = "0.0-0.0";
    fields[DeviceAddress::driverVersion] = "0.0.0.0";
    fields[DeviceAddress::nodeState] = "OK";
    fields[DeviceAddress::pciLocation] = location;
    fields[DeviceAddress::accessName] = pciPath(address);
    fields[DeviceAddress::adapterName] = "Zenta SAS2 Host Adapter";
    fields[DeviceAddress::protocolNumber] = "3";
    fields[DeviceAddress::deviceKind] = "CSMI_HBA";
    return joined(values, fields);
}

// A candidate without a controller moves to the other-adapter list as a DUMB_HBA. It keeps
// protocol number 3, and the fields that only a controller could have supplied stay empty.
std::string unmatchedCsmi(const std::string &address, const std::string &location) {
    return joined({{15, location},
                   {16, pciPath(address)},
                   {17, "Zenta SAS2 Host Adapter"},
                   {20, "3"},
                   {23, "DUMB_HBA"}},
                  pciIdentity("mpt2sas", address, "10F00A30"));
}

// Counts configuration requests alone, which is one for each controller number tried. Driver
// information and status requests are left out, so the figure tells how far the search went.
size_t configRequests(const Sim::SimKernel &kernel) {
    return kernel.callsFor(CSMI_CC_GET_CNTLR_CONFIG).size();
}

} // namespace

TEST_F(StorageAdapterDiscovery, CsmiMatching) {
    struct Row {
        const char *name;
        std::vector<std::string> addresses; // mpt2sas functions
        std::vector<Sim::CsmiControllerDesc> controllers;
        std::vector<std::string> csmi;  // expected CSMI list
        std::vector<std::string> other; // expected other-adapter list
        size_t configRequests;
    };
    const std::string a7 = "0000:07:00.0", a8 = "0000:08:00.0";
    Sim::CsmiControllerDesc slotted = csmiController(0, 7, "SV7");
    slotted.slot = 12;
    Sim::CsmiControllerDesc states[5];
    // The status is one more than the index: states[1] is status 2 (FAILED), states[2] is 3
    // (OFFLINE), states[3] is 4 (POWEROFF) and states[4] is 5, which has no name and reads
    // UNKNOWN.
    for (uint32_t i = 0; i < 5; ++i) {
        states[i] = csmiController(0, 7, "SV7");
        states[i].status = i + 1;
    }
    // The three requests differ in weight. Without driver information the version is empty, and
    // without a status the state is UNKNOWN, but the adapter is matched in both cases. Without a
    // configuration there is nothing to match, and the search goes on to the next number.
    Sim::CsmiControllerDesc noDriverInfo = csmiController(0, 7, "SV7");
    noDriverInfo.driverInfoError = EINVAL;
    Sim::CsmiControllerDesc noStatus = csmiController(0, 7, "SV7");
    noStatus.statusError = EINVAL;
    Sim::CsmiControllerDesc noConfig = csmiController(0, 7, "SV7");
    noConfig.configError = EIO;
    Sim::CsmiControllerDesc versions = csmiController(0, 7, "SV7");
    versions.firmware = {{2, 0, 15, 0}};
    // The last part is the largest 16-bit number, which must come out as 65535 and not be cut to a
    // byte.
    versions.bios = {{7, 21, 0, 65535}};
    versions.driver = {{20, 100, 0, 9}};
    // Fills the serial number field to its last byte, so there is no room for a terminating zero.
    // Code that relied on one would read beyond the field.
    Sim::CsmiControllerDesc longSerial = csmiController(0, 7, std::string(81, 'Z'));
    Sim::CsmiControllerDesc otherFunction = csmiController(0, 7, "SV7");
    // Same bus and device as the candidate, but function 1 where the candidate is function 0.
    otherFunction.function = 1;

    // The search goes through the controller numbers from 0 and stops once every candidate is
    // matched. With one candidate left over it tries all 256 numbers; with both matched by numbers
    // 0 and 1 it ends after 2 requests. Without a control node there is no request at all.
    const Row rows[] = {
        {"two candidates, one controller: every number is tried",
         {a7, a8},
         {csmiController(4, 8, "SV8")},
         {matchedCsmi(a8, "0000080000", {{4, "/dev/mpt2ctl:CSMIDEVID:4"}, {6, "SV8"}})},
         {unmatchedCsmi(a7, "0000070000")},
         256},
        {"both matched: the search stops",
         {a7, a8},
         {csmiController(0, 8, "SV8"), csmiController(1, 7, "SV7")},
         {matchedCsmi(a8, "0000080000", {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV8"}}),
          matchedCsmi(a7, "0000070000", {{4, "/dev/mpt2ctl:CSMIDEVID:1"}, {6, "SV7"}})},
         {},
         2},
        {"a failed configuration skips the number",
         {a7},
         {noConfig, csmiController(1, 7, "SV7b")},
         {matchedCsmi(a7, "0000070000", {{4, "/dev/mpt2ctl:CSMIDEVID:1"}, {6, "SV7b"}})},
         {},
         2},
        {"slot number",
         {a7},
         {slotted},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {5, "S:12"}, {6, "SV7"}})},
         {},
         1},
        {"revisions",
         {a7},
         {versions},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"},
                       {6, "SV7"},
                       {7, "2.0-15.0"},
                       {8, "7.21-0.65535"},
                       {13, "20.100.0.9"}})},
         {},
         1},
        {"serial number of all 81 bytes",
         {a7},
         {longSerial},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, std::string(81, 'Z')}})},
         {},
         1},
        {"state FAILED",
         {a7},
         {states[1]},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV7"}, {9, "FAILED"}})},
         {},
         1},
        {"state OFFLINE",
         {a7},
         {states[2]},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV7"}, {9, "OFFLINE"}})},
         {},
         1},
        {"state POWEROFF",
         {a7},
         {states[3]},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV7"}, {9, "POWEROFF"}})},
         {},
         1},
        {"state 5",
         {a7},
         {states[4]},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV7"}, {9, "UNKNOWN"}})},
         {},
         1},
        {"failed status request",
         {a7},
         {noStatus},
         {matchedCsmi(a7, "0000070000",
                      {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV7"}, {9, "UNKNOWN"}})},
         {},
         1},
        {"failed driver information",
         {a7},
         {noDriverInfo},
         {matchedCsmi(a7, "0000070000", {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV7"}, {13, ""}})},
         {},
         1},
        {"another function does not match",
         {a7},
         {otherFunction},
         {},
         {unmatchedCsmi(a7, "0000070000")},
         256},
        {"no control node",
         {a7, a8},
         {},
         {},
         {unmatchedCsmi(a7, "0000070000"), unmatchedCsmi(a8, "0000080000")},
         0},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        for (const std::string &address : row.addresses)
            machine.addPciAdapter(pciAdapter("mpt2sas", address, 0x0a30));
        // With no controller to add there is no control node either, which is what the last row
        // relies on.
        for (const Sim::CsmiControllerDesc &controller : row.controllers)
            machine.addCsmiController(controller);
        machine.setPciIds(Sim::FakeMachine::SAMPLE_PCI_IDS);
        ASSERT_TRUE(machine.ok()) << row.name;
        TablePredicate predicate({{"mpt2sas", STORAGE_ADAPTER_CSMI}});
        Lists lists;
        lists.discover(predicate);
        EXPECT_EQ(sorted(row.csmi), sorted(lists.csmi)) << row.name;
        EXPECT_EQ(sorted(row.other), sorted(lists.other)) << row.name;
        EXPECT_EQ(row.configRequests, configRequests(kernel)) << row.name;
        // Each function must end up in exactly one of the two lists, and nothing may land in the
        // controller or NVMe list.
        EXPECT_EQ(row.csmi.size() + row.other.size(), lists.total()) << row.name;
        kernel.expectAllConsumed();
    }
}

TEST_F(StorageAdapterDiscovery, CsmiRequestsCarryTheControllerNumber) {
    machine.addPciAdapter(pciAdapter("mpt2sas", "0000:07:00.0", 0x0a30));
    machine.addCsmiController(csmiController(2, 7, "SV7"));
    TablePredicate predicate({{"mpt2sas", STORAGE_ADAPTER_CSMI}});
    Lists lists;
    lists.discover(predicate);
    ASSERT_EQ(1u, lists.csmi.size());
    // Numbers 0 and 1 answer nothing; number 2 answers all three requests.
    const uint32_t expected[][2] = {{CSMI_CC_GET_CNTLR_CONFIG, 0},
                                    {CSMI_CC_GET_CNTLR_CONFIG, 1},
                                    {CSMI_CC_GET_CNTLR_CONFIG, 2},
                                    {CSMI_CC_GET_DRIVER_INFO, 2},
                                    {CSMI_CC_GET_CNTLR_STATUS, 2}};
    // Two failed tries, then the match. Driver information and status are asked only of the number
    // that matched, and the search does not go on to 3, because the single candidate has found its
    // controller.
    ASSERT_EQ(5u, kernel.calls().size());
    for (size_t i = 0; i < 5; ++i) {
        Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[i]);
        ASSERT_TRUE(sent.valid) << i;
        EXPECT_EQ(expected[i][0], sent.code) << i;
        EXPECT_EQ(expected[i][1], sent.controllerNumber) << i;
        // All controllers share one control node; the number inside the request picks the
        // controller, not the path.
        EXPECT_EQ("/dev/mpt2ctl", kernel.calls()[i].path) << i;
    }
}

// Serial numbers come from the devices: line ends in them are blanked, so the
// address still splits into its own fields.
TEST_F(StorageAdapterDiscovery, SerialNumbersWithLineEndsKeepTheAddressFields) {
    struct Row {
        const char *name;
        Sim::MachineDesc machine;
        int type;
        int list;
        std::string serial;                 // field 6 as split
        std::string driverVersion;          // field 13
        std::string protocol, target, kind; // fields 20, 21 and 23
    };
    Sim::MachineDesc ciss = controllerMachine("nvza");
    // Each CR and each LF becomes one blank, then blanks at the ends are trimmed. "PD", CR LF,
    // "NL0", CR turns into "PD  NL0" with two blanks inside and none at the end.
    ciss.arrayControllers[0].serialNumber = "PD\r\nNL0\r";
    Sim::MachineDesc pqi = controllerMachine("zentapqi", true);
    // A line end at the front is blanked and trimmed away too, which leaves "PQ", two blanks and
    // "1".
    pqi.arrayControllers[0].serialNumber = "\nPQ\r\n1 \r\n";
    Sim::MachineDesc csmi;
    csmi.pci.push_back(pciAdapter("mpt2sas", "0000:07:00.0", 0x0a30));
    // Here CR LF comes twice in a row before the 8, so four blanks are kept there: runs are not
    // shortened.
    Sim::CsmiControllerDesc controller = csmiController(0, 7, "SV\r\n7\r\n\r\n8");
    controller.driver = {{20, 100, 0, 9}};
    csmi.csmiControllers.push_back(controller);
    csmi.pciIds = Sim::FakeMachine::SAMPLE_PCI_IDS;

    const Row rows[] = {
        {"controller probe over sg", ciss, STORAGE_ADAPTER_CISS, CONTROLLERS, "PD  NL0", "2.7.9",
         "0", CISS_ZERO, "ARRAY_CONTROLLER"},
        {"controller probe over bsg", pqi, STORAGE_ADAPTER_PQI, CONTROLLERS, "PQ  1", "", "1",
         CISS_ZERO, "ARRAY_CONTROLLER"},
        {"CSMI controller configuration", csmi, STORAGE_ADAPTER_CSMI, CSMI_LIST, "SV  7    8",
         "20.100.0.9", "3", "", "CSMI_HBA"},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        machine.build(row.machine);
        ASSERT_TRUE(machine.ok()) << row.name;
        TablePredicate predicate({{row.machine.pci[0].driver, row.type}});
        Lists lists;
        lists.discover(predicate);
        ASSERT_EQ(1u, lists.at(row.list).size()) << row.name;
        // Fields are separated by CR LF, so one left in the serial number would push all later
        // fields up by one. That is why fields after the serial number are checked as well, down
        // to one that has to be empty.
        const Fields fields = DeviceAddress::split(*lists.at(row.list).begin());
        EXPECT_EQ(row.serial, fields[DeviceAddress::serialNumber]) << row.name;
        EXPECT_EQ(row.driverVersion, fields[DeviceAddress::driverVersion]) << row.name;
        EXPECT_EQ(row.protocol, fields[DeviceAddress::protocolNumber]) << row.name;
        EXPECT_EQ(row.target, fields[DeviceAddress::protocolAddress]) << row.name;
        EXPECT_EQ(row.kind, fields[DeviceAddress::deviceKind]) << row.name;
        EXPECT_EQ("", fields[DeviceAddress::ideChannel]) << row.name;
    }
}

TEST_F(StorageAdapterDiscovery, CsmiCandidateWithoutPciAddressFormIsDropped) {
    // Two digits for the function are not the form of a PCI address, so no location can be made
    // from the name. The class and id attributes are in order, and the function gets through the
    // filters.
    machine.addPciAdapter(pciAdapter("mpt2sas", "0000:07:00.00", 0x0a30));
    machine.addCsmiController(csmiController(0, 7, "SV7"));
    ASSERT_TRUE(machine.ok());
    TablePredicate predicate({{"mpt2sas", STORAGE_ADAPTER_CSMI}});
    Lists lists;
    lists.discover(predicate);
    // The predicate was asked, so the adapter is dropped only after it was typed. It does not fall
    // back to the other-adapter list, although a matching controller is present.
    EXPECT_EQ(1u, predicate.seen.size());
    EXPECT_EQ(0u, lists.total());
    EXPECT_EQ(0u, configRequests(kernel)); // no candidate: no matching
}

// The CSMI configuration names bus, device and function only: adapters in
// a non-zero PCI domain are matched by the domain of the candidates.
TEST_F(StorageAdapterDiscovery, CsmiMatchingAcrossPciDomains) {
    struct Row {
        const char *name;
        std::vector<std::pair<std::string, uint64_t>> adapters; // address, memory BAR
        std::vector<Sim::CsmiControllerDesc> controllers;
        std::vector<std::string> csmi;
        std::vector<std::string> other;
    };
    const std::string d0 = "0000:07:00.0", d1 = "0001:07:00.0";
    // The controller numbers run against the domains: number 0 belongs to domain 1 and number 1 to
    // domain 0. Pairing adapters and controllers in the order they are found would therefore swap
    // the serial numbers.
    Sim::CsmiControllerDesc atD1 = csmiController(0, 7, "SV-D1");
    atD1.baseMemoryAddress = 0x3bfff0000000ULL;
    Sim::CsmiControllerDesc atD0 = csmiController(1, 7, "SV-D0");
    atD0.baseMemoryAddress = 0xd0000000ULL;
    // Two controllers that cannot be told apart by memory address: this one reports none, and the
    // next one reports an address that neither adapter has.
    Sim::CsmiControllerDesc noBar = csmiController(0, 7, "SV");
    Sim::CsmiControllerDesc unknownBar = csmiController(0, 7, "SV");
    unknownBar.baseMemoryAddress = 0xe0000000ULL;

    // A single candidate at the reported bus, device and function is matched without looking for a
    // memory address, as the first row shows. With two such candidates the address has to decide,
    // and when it cannot, neither is matched: a guess could attach the serial number to the wrong
    // adapter.
    const Row rows[] = {
        {"adapter in domain 1",
         {{d1, 0}},
         {csmiController(0, 7, "SV-D1")},
         {matchedCsmi(d1, "0001070000", {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV-D1"}})},
         {}},
        {"same bus, device and function in two domains, told apart by memory BAR",
         {{d0, 0xd0000000ULL}, {d1, 0x3bfff0000000ULL}},
         {atD1, atD0},
         {matchedCsmi(d1, "0001070000", {{4, "/dev/mpt2ctl:CSMIDEVID:0"}, {6, "SV-D1"}}),
          matchedCsmi(d0, "0000070000", {{4, "/dev/mpt2ctl:CSMIDEVID:1"}, {6, "SV-D0"}})},
         {}},
        {"ambiguous without a base memory address",
         {{d0, 0xd0000000ULL}, {d1, 0x3bfff0000000ULL}},
         {noBar},
         {},
         {unmatchedCsmi(d0, "0000070000"), unmatchedCsmi(d1, "0001070000")}},
        {"ambiguous when no BAR matches",
         {{d0, 0xd0000000ULL}, {d1, 0x3bfff0000000ULL}},
         {unknownBar},
         {},
         {unmatchedCsmi(d0, "0000070000"), unmatchedCsmi(d1, "0001070000")}},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        for (const std::pair<std::string, uint64_t> &adapter : row.adapters) {
            Sim::PciAdapterDesc desc = pciAdapter("mpt2sas", adapter.first, 0x0a30);
            // The address that has to match is the second entry, so a comparison with just the
            // first region would fail. A zero in the table leaves the description's own regions in
            // place.
            if (adapter.second != 0)
                desc.memoryBars = {0x5000, adapter.second};
            machine.addPciAdapter(desc);
        }
        for (const Sim::CsmiControllerDesc &controller : row.controllers)
            machine.addCsmiController(controller);
        machine.setPciIds(Sim::FakeMachine::SAMPLE_PCI_IDS);
        ASSERT_TRUE(machine.ok()) << row.name;
        TablePredicate predicate({{"mpt2sas", STORAGE_ADAPTER_CSMI}});
        Lists lists;
        lists.discover(predicate);
        EXPECT_EQ(sorted(row.csmi), sorted(lists.csmi)) << row.name;
        EXPECT_EQ(sorted(row.other), sorted(lists.other)) << row.name;
        kernel.expectAllConsumed();
    }
}

// --- SCSI host pass -----------------------------------------------------------------------

TEST_F(StorageAdapterDiscovery, ScsiHostPass) {
    struct Row {
        const char *name;
        std::string procName;
        // The number has no influence on the kind of an accepted nvvr host: with 9, elsewhere a
        // plain adapter, it is still treated as an array controller. Only the refusal with -1
        // makes a difference.
        int predicateType; // for "nvvr": -1 refuses
        bool withController;
        bool withNodeOnly; // the node is found but does not open
        int list;
        FieldValues fields; // besides the host fields
        size_t requests;
    };
    const std::string makerId = std::string(MAKER_PCI_VENDOR_ID) + "F000";
    const FieldValues nvvrFields = {
        {0, makerId}, {1, makerId}, {20, "0"}, {21, CISS_ZERO}, {23, "ARRAY_CONTROLLER"}};
    FieldValues nvvrProbed = nvvrFields;
    // The probe replaces the host's location "0000000000" by the one the driver reports, bus 5.
    // Fields 5 and 9 need no entry, since the host base already has "UNKNOWN" and "OK".
    nvvrProbed.insert(nvvrProbed.end(),
                      {{4, "/dev/sg1"}, {6, SERIAL}, {13, "2.7.9"}, {15, "0000050000"}});
    FieldValues nvvrNodeOnly = nvvrFields;
    nvvrNodeOnly.push_back({4, "/dev/sg1"});

    // Hosts of the drivers handled by the PCI pass are left out even here, where no PCI function
    // exists. A refused nvvr host is not dropped as a refused PCI adapter is: it stays in the list
    // as a plain adapter with its node. An array node does not turn a host of another driver into
    // a controller, and it is not probed.
    const Row rows[] = {
        {"other driver", "iscsi_tcp", 9, false, false, OTHER, {}, 0},
        {"empty driver name", "", 9, false, false, OTHER, {}, 0},
        {"other driver with an array node",
         "sas_fake",
         9,
         true,
         false,
         OTHER,
         {{4, "/dev/sg1"}},
         0},
        {"white-listed driver", "nvza", 9, false, false, NO_LIST, {}, 0},
        {"white-listed CSMI driver", "mpt2sas", 9, false, false, NO_LIST, {}, 0},
        {"white-listed SIS driver", "aacraid", 9, false, false, NO_LIST, {}, 0},
        {"usb-storage", "usb-storage", 9, false, false, NO_LIST, {}, 0},
        {"ahci", "ahci", 9, false, false, NO_LIST, {}, 0},
        {"nvvr probed", "nvvr", 9, true, false, CONTROLLERS, nvvrProbed, 3},
        {"nvvr without node", "nvvr", 9, false, false, OTHER, nvvrFields, 0},
        {"nvvr whose probe fails", "nvvr", 9, false, true, OTHER, nvvrNodeOnly, 0},
        {"nvvr refused", "nvvr", -1, true, false, OTHER, {{4, "/dev/sg1"}}, 0},
    };
    for (const Row &row : rows) {
        renewMachine(row.name);
        machine.addScsiHost(scsiHost(2, row.procName));
        if (row.withController || row.withNodeOnly)
            machine.addScsiDevice(scsiDevice(2, 0, 12, "sg1", false));
        if (row.withNodeOnly) {
            // Only the device node goes; the entries in /sys still name sg1. Lookup therefore
            // fills in field 4, but the open fails and no request is sent.
            ASSERT_TRUE(fs.remove("/dev/sg1")) << row.name;
        }
        if (row.withController) {
            Sim::ArrayControllerDesc controller = arrayController("/dev/sg1");
            machine.addArrayController(controller);
        }
        ASSERT_TRUE(machine.ok()) << row.name;
        TablePredicate predicate({}, row.predicateType);
        Lists lists;
        lists.discover(predicate);

        // For hosts of other drivers the predicate is not consulted, whether they are listed or
        // skipped.
        EXPECT_EQ(row.procName == "nvvr" ? 1u : 0u, predicate.seen.size()) << row.name;
        if (row.list == NO_LIST) {
            EXPECT_EQ(0u, lists.total()) << row.name;
        } else {
            // The address of a plain host. Row fields are laid over it, so an nvvr row replaces
            // the ids, the kind and, after a probe, the location.
            Fields host;
            host[DeviceAddress::pciDeviceId] = "0000";
            host[DeviceAddress::pciSubsystemId] = "0000";
            host[DeviceAddress::pciClassCode] = "0000";
            host[DeviceAddress::adapterId] = "/sys/devices/platform/host2";
            host[DeviceAddress::slot] = "UNKNOWN";
            host[DeviceAddress::nodeState] = "OK";
            host[DeviceAddress::driverId] = row.procName;
            host[DeviceAddress::driverName] = row.procName;
            host[DeviceAddress::pciLocation] = "0000000000";
            host[DeviceAddress::accessName] = "host2";
            host[DeviceAddress::adapterName] = row.procName;
            host[DeviceAddress::busType] = "OTHER";
            host[DeviceAddress::deviceKind] = "DUMB_HBA";
            EXPECT_EQ(1u, lists.total()) << row.name;
            EXPECT_EQ(std::vector<std::string>{joined(row.fields, host)},
                      sorted(lists.at(row.list)))
                << row.name;
        }
        EXPECT_EQ(row.requests, kernel.calls().size()) << row.name;
        kernel.expectAllConsumed();
    }
}

// --- the predicate ------------------------------------------------------------------------

TEST_F(StorageAdapterDiscovery, DiscoveryPredicateOutcomes) {
    // The base predicate keeps everything as a plain adapter.
    StorageAdapterDiscoveryPredicate base;
    // Starts with a different type, so that the change to the plain type is seen to come from the
    // call.
    EnStorageAdapterType type = STORAGE_ADAPTER_CISS;
    EXPECT_TRUE(base.accept(Fields(), type));
    EXPECT_EQ(STORAGE_ADAPTER_DUMB, type);

    {
        // With it a CISS controller on the machine is a plain adapter.
        renewMachine("a CISS controller typed by the base predicate");
        machine.build(controllerMachine("nvza"));
        Lists lists;
        lists.discover(base);
        const std::string expected = joined({{4, "/dev/sg1"},
                                             {15, "0000050000"},
                                             {16, pciPath()},
                                             {17, "Zenta Array N410"},
                                             {20, "5"},
                                             {23, "DUMB_HBA"}},
                                            pciIdentity("nvza"));
        EXPECT_EQ(std::vector<std::string>{expected}, sorted(lists.other));
        EXPECT_EQ(1u, lists.total());
        // The node is known from the lookup, yet a plain adapter is not probed, so nothing is sent
        // to it.
        EXPECT_TRUE(kernel.calls().empty());
    }
    {
        // The predicate sees fields 0 to 4, 11 and 12 and nothing else.
        renewMachine("the fields the predicate sees");
        machine.build(controllerMachine("nvza"));
        TablePredicate refusing({}, -1);
        Lists lists;
        lists.discover(refusing);
        EXPECT_EQ(0u, lists.total());
        ASSERT_EQ(1u, refusing.seen.size());
        // pciIdentity() supplies fields 0 to 3, 11 and 12, and the node is added as field 4.
        // Location, names, protocol and kind are still empty when the predicate is asked.
        Fields expected = pciIdentity("nvza");
        expected[DeviceAddress::nodeName] = "/dev/sg1";
        EXPECT_EQ(DeviceAddress::join(expected), DeviceAddress::join(refusing.seen[0]));
        EXPECT_TRUE(kernel.calls().empty());
    }
}

// A CSMI information request that the driver answers with a failing return
// code brings no payload: the adapter is listed as when the request's ioctl
// fails.
TEST_F(StorageAdapterDiscovery, CsmiFailingReturnCodeIsAFailedRequest) {
    const uint32_t codes[] = {CSMI_CC_GET_CNTLR_CONFIG, CSMI_CC_GET_DRIVER_INFO,
                              CSMI_CC_GET_CNTLR_STATUS};
    for (const uint32_t code : codes) {
        // One result for each way of failing, index 0 for the failing ioctl and 1 for the failing
        // return code. The two are compared with each other, so the test holds whatever a failed
        // request leads to in detail.
        Lists lists[2];
        for (int refused = 0; refused < 2; ++refused) {
            renewMachine("code " + std::to_string(code));
            machine.addPciAdapter(pciAdapter("mpt2sas", "0000:07:00.0", 0x0a30));
            Sim::CsmiControllerDesc controller = csmiController(0, 7, "SV7");
            controller.status = 2;
            controller.driver = {{20, 100, 0, 9}};
            machine.addCsmiController(controller);
            machine.setPciIds(Sim::FakeMachine::SAMPLE_PCI_IDS);
            ASSERT_TRUE(machine.ok());
            CsmiFaultTest::failRequest(
                kernel, refused ? CsmiFaultTest::RETURN_CODE_FAILS : CsmiFaultTest::IOCTL_FAILS,
                code, -1, 0);
            TablePredicate predicate({{"mpt2sas", STORAGE_ADAPTER_CSMI}});
            lists[refused].discover(predicate);
            // Takes the injected failure away before the next round sets up its own.
            kernel.setSendObserver(nullptr);
        }
        EXPECT_EQ(sorted(lists[0].csmi), sorted(lists[1].csmi)) << code;
        EXPECT_EQ(sorted(lists[0].other), sorted(lists[1].other)) << code;
    }
}
