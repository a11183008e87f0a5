/*
 * Runs the discovery of physical drives that hang below host bus adapters and storage enclosures
 * against simulated hardware, and checks the device tree it leaves behind. The first test puts
 * bare attribute owners through the operation's filter; the others prepare a simulated file system
 * and kernel, build an adapter node under a root, call visit() and read the children and their
 * attributes. One fixture models a CSMI adapter with expanders and enclosures, the other block
 * volumes below SATA and NVMe adapters. Simulated devices and their answers have to be in place
 * before visit(). The command cache is emptied before a repeated visit, so that the second one
 * meets the current answers.
 */
#include "discovernonzentaarrayphysicaldrive.h"

#include "commandcache.h"
#include "discoverhostbusadapter.h"
#include "discoverstorageenclosure.h"
#include "driveidentification.h"
#include "marketingblocks.h"
#include "schemahostbusadapter.h"
#include "schemamodroot.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"
#include "schemastorageenclosure.h"

#include "STORAGEMOD/operations/nonraiddrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "devicenode.h"
#include "sim/fakeblock.h"
#include "sim/sim_csmihba.h"
#include "simtest/simmachinetest.h"
#include "storagevolumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace NonRaidDriveTest;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace HBAIds = Interface::StorageMod::HostBusAdapter;
namespace KoralReason = Interface::KORALMod::UnavailableOperationReason;
using SchemaTest::attributesOf;
using SchemaTest::childrenOf;
using SchemaTest::setText;
using Sim::sasAddress;
using Sim::SimEndDevice;
using Sim::SimExpander;
using Sim::SimExpanderPhy;
using Sim::SimHbaPhy;

// --- the filter ----------------------------------------------------------------------

TEST(DiscoverNonZentaArrayPhysicalDriveFrame, NameKindAndFilter) {
    Operations::DiscoverNonZentaArrayPhysicalDrive operation;
    EXPECT_EQ("OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES", operation.name());
    EXPECT_EQ(2, operation.type());
    EXPECT_EQ(7, operation.flags());
    // Each row fixes a marketing name, a subsystem id and the refusal text expected for them. The
    // device id stays "1" in every row, so a refusal comes from the name or from the subsystem id.
    struct Row {
        const char *marketing; // null: absent
        const char *subsystem;
        const char *comment; // "": available
    };
    // The lower-case "perc" and "megaraid" rows show that the name match ignores case. "MegaRAID
    // PERC 9" contains both words and must give the MegaRAID text, so that check has to win over
    // the PERC one. The last two rows share subsystem id "0": with a marketing name it is refused,
    // without one the adapter stays available.
    const Row rows[] = {
        {"Zenta Tarvo 8i SAS Host Bus Adapter", "284183041", ""},
        {"Vendor perc H9 Adapter", "1", "KORALAPI doesn't know how to talk to PERC controllers"},
        {"MegaRAID PERC 9", "1", "KORALAPI doesn't know how to talk to MegaRAID controllers"},
        {"megaraid 9400", "1", "KORALAPI doesn't know how to talk to MegaRAID controllers"},
        {"Host Bus Adapter", "0", "The HBA was not correctly discovered"},
        {nullptr, "0", ""},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<SchemaTest::Owner> hba(new SchemaTest::Owner(SchemaTest::HBA, "HBA:1"));
        // A null name leaves the attribute unset, which is a different case from an attribute
        // holding an empty string.
        if (row.marketing != nullptr)
            setText(*hba, HBAIds::ATTR_NAME_MARKETING_NAME, row.marketing);
        setText(*hba, HBAIds::ATTR_NAME_SUBSYSTEM_ID, row.subsystem);
        setText(*hba, HBAIds::ATTR_NAME_DEVICE_ID, "1");
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(hba);
        const std::string label = row.marketing ? row.marketing : "(none)";
        // An empty comment stands for an available verdict, so the first character alone decides
        // which outcome is expected.
        EXPECT_EQ(*row.comment == 0, verdict.available) << label;
        EXPECT_EQ(row.comment,
                  verdict.getAttributeAsString(KoralReason::ATTR_NAME_UNAVAILABLE_REASON_COMMENT))
            << label;
        // The reason attribute is compared for refusals only, while the comment above is compared
        // for available rows too, where it must read as empty.
        if (*row.comment != 0) {
            EXPECT_EQ("ATTR_VALUE_UNAVAILABLE_REASON_NOT_SUPPORTED",
                      verdict.getAttributeAsString(KoralReason::ATTR_NAME_UNAVAILABLE_REASON));
        }
    }
    // A device id "0" refuses as well; an enclosure below the adapter carries
    // neither identifier, so only the marketing name counts.
    Common::shared_ptr<SchemaTest::Owner> hba(new SchemaTest::Owner(SchemaTest::HBA, "HBA:1"));
    // No subsystem id is set on this owner, so the device id alone causes the refusal. The
    // enclosure attached below it is then accepted, which shows that the parent's refusal does not
    // pass down to it.
    setText(*hba, HBAIds::ATTR_NAME_MARKETING_NAME, "Host Bus Adapter");
    setText(*hba, HBAIds::ATTR_NAME_DEVICE_ID, "0");
    EXPECT_FALSE(operation.pFilterImpl()->apply(hba).available);
    Common::shared_ptr<Core::Device> enclosure =
        SchemaTest::attach(*hba, new Schema::StorageEnclosure(1, "S", "K"));
    EXPECT_TRUE(operation.pFilterImpl()->apply(enclosure).available);
}

// --- a CSMI adapter with enclosures ----------------------------------------------------

namespace {

// Names both the node in the simulated file system and the device registered with the simulated
// kernel; buildCsmi() needs the two to agree.
const char *const CSMI_CONTROL_NODE = "/dev/mpt2ctl";

// What a drive child shows: its id, WWID and serial number.
struct Seen {
    std::string id, wwid, serial;
    // Used for single drives and, through std::vector's own comparison, for whole lists, where the
    // order of the drives counts as well.
    bool operator==(const Seen &o) const {
        return id == o.id && wwid == o.wwid && serial == o.serial;
    }
};

// Enclosures are children of the adapter too, so the cast keeps just the drives. The result
// follows the order of the children, which some tests rely on when they index it.
std::vector<Seen> seenDrivesOf(Core::Device &parent) {
    std::vector<Seen> out;
    for (Core::Device *child : childrenOf(parent))
        if (dynamic_cast<Schema::NonZentaArrayPhysicalDrive *>(child) != nullptr)
            out.push_back({child->UniqueId(), child->getAttributeAsString(PD::ATTR_NAME_WWID),
                           child->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER)});
    return out;
}

class NonRaidDrives : public Sim::SimMachineTest {
protected:
    // Answers cached from one simulated machine must not reach the next, as the tests reuse the
    // same node paths and addresses.
    void SetUp() override { resetCommandCache(); }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }

    // A SAS disk behind the adapter answering the identification commands.
    void sasDisk(uint8_t low) {
        // Needs hba to be set already. The SAS address serves as the end device's address, as the
        // key of its answer rules and as the designator in page 0x83, which is why the tests
        // expect it back as the WWID. The serial number comes from the low byte: 0x21 gives
        // "ZSN21".
        const Bytes sas = sasAddress(low);
        hba->endDevices.push_back(SimEndDevice::disk(sas, "ZX600 SAS"));
        hba->addSspRule(sas, Bytes{0x12, 0x01, 0x00},
                        Sim::csmiSspReply(0, supportedPages({0x00, 0x80, 0x83})));
        hba->addSspRule(sas, Bytes{0x12, 0x01, 0x83},
                        Sim::csmiSspReply(0, identificationPage({designator(1, 3, sas)})));
        hba->addSspRule(sas, Bytes{0x12, 0x01, 0x80},
                        Sim::csmiSspReply(0, unitSerialPage("ZSN" + hex(Bytes{low}))));
        // MODE SENSE ends in a check condition with sense key 5 and code 0x20, an unsupported
        // command, so the expected attributes have to be found without mode pages.
        hba->addSspRule(sas, Bytes{0x5A},
                        Sim::csmiSspReply(2, Bytes(), Sim::fixedSense(5, 0x20, 0)));
        // READ CAPACITY reports the address of the last block, not the number of blocks: 585937499
        // here means 585937500 blocks.
        hba->addSspRule(sas, Bytes{0x25}, Sim::csmiSspReply(0, capacity10(585937499, 512)));
    }

    // Expander 0x10 (adapter phy 0) with drives 0x21, 0x22 and processor 0x2F;
    // expander 0x11 (phy 1, no processor) with drive 0x41; drive 0x51 on phy 2.
    void buildCsmi() {
        // The ASSERT macros return without a value, so a helper that uses them, like this one, has
        // to be void.
        ASSERT_TRUE(fs.deviceNode(CSMI_CONTROL_NODE));
        // The kernel keeps the device and hba only points to it. It must be assigned before
        // sasDisk() runs, since that adds end devices and rules through it.
        hba = &kernel.emplaceDevice<Sim::SimCsmiHba>(CSMI_CONTROL_NODE);
        hba->ownSasAddress = sasAddress(0x01, 0xAA);
        hba->phys = {SimHbaPhy::expander(0, sasAddress(0x10)),
                     SimHbaPhy::expander(1, sasAddress(0x11)),
                     SimHbaPhy::endDevice(2, sasAddress(0x51))};
        SimExpander first(sasAddress(0x10));
        first.phys = {SimExpanderPhy::endDevice(sasAddress(0x21)),
                      SimExpanderPhy::endDevice(sasAddress(0x22)),
                      SimExpanderPhy::virtualSes(sasAddress(0x2F))};
        SimExpander second(sasAddress(0x11));
        second.phys = {SimExpanderPhy::endDevice(sasAddress(0x41))};
        // The expanders are copied in, so a test that wants to change one afterwards has to go
        // through hba->expanders and do it before pass().
        hba->expanders = {first, second};
        for (uint8_t low : {0x21, 0x22, 0x41, 0x51})
            sasDisk(low);
        hba->endDevices.push_back(SimEndDevice::ses(sasAddress(0x2F)));
        // The unit serial number page lets the processor be identified as an enclosure. The second
        // enclosure test adds the same kind of rule for its own processor.
        hba->addSspRule(sasAddress(0x2F), Bytes{0x12, 0x01, 0x80},
                        Sim::csmiSspReply(0, unitSerialPage("ENC-A1")));

        // The tests never visit a host adapter discovery, so the adapter is made by hand here and
        // its attributes are published directly from the address before it joins the tree.
        root = (new Schema::ModRoot)->GetSharedThis();
        adapter = Common::shared_ptr<Schema::HostBusAdapter>(
            new Schema::HostBusAdapter(csmiAdapterAddress()));
        Operations::DiscoverHostBusAdapter().publishAdapterAttributes(*adapter,
                                                                      csmiAdapterAddress());
        root->AddDevice(adapter);
    }

    // One pass as the re-enumeration runs it: enclosures, then the drives of
    // the adapter, then those of each enclosure.
    void pass() {
        // The order matters: the loop at the end can visit only enclosures that are already
        // children of the adapter, so their discovery has to come first. The operation member is
        // reused by later passes, whereas the enclosure discovery is made anew each time.
        Operations::DiscoverStorageEnclosure enclosures;
        ASSERT_TRUE(enclosures.visit(*adapter).isSuccess());
        ASSERT_TRUE(operation.visit(*adapter).isSuccess());
        for (Core::Device *child : childrenOf(*adapter))
            if (Schema::StorageEnclosure *e = dynamic_cast<Schema::StorageEnclosure *>(child)) {
                ASSERT_TRUE(operation.visit(*e).isSuccess());
            }
    }

    // Gives the first enclosure among the adapter's children, or null if there is none. The tree
    // keeps ownership. A test with several enclosures has to collect them itself.
    Schema::StorageEnclosure *enclosure() {
        for (Core::Device *child : childrenOf(*adapter))
            if (Schema::StorageEnclosure *e = dynamic_cast<Schema::StorageEnclosure *>(child))
                return e;
        return nullptr;
    }

    // Builds the expected unique id from the device address through the schema's own functions,
    // with the address standing for both parts of the identity. The tests thus check that the
    // operation uses the right address, not how the key text is formed.
    static std::string keyOf(const std::string &address) {
        return Schema::NonZentaArrayPhysicalDrive::keyFor(
            Schema::NonZentaArrayPhysicalDrive::identityText(address, address));
    }

    // The address of a device of the adapter's map by its SAS address.
    std::string addressOf(uint8_t low) {
        // The map is built anew from the adapter and compared by the hexadecimal text of the SAS
        // address. The address is returned as a copy, since the map ends with this call; an
        // unknown device gives an empty string.
        Interface::SysMod::PhysicalDeviceMap map(*adapter);
        for (auto it = map.allBegin(); it != map.allEnd(); ++it)
            if (Interface::SysMod::PhysicalDeviceMap::getTargetAddress(*it) == hex(sasAddress(low)))
                return *it;
        return "";
    }

    Operations::DiscoverNonZentaArrayPhysicalDrive operation;
    Sim::SimCsmiHba *hba = nullptr;
    Core::DevicePtr root;
    Common::shared_ptr<Schema::HostBusAdapter> adapter;
};

} // namespace

TEST_F(NonRaidDrives, CsmiDrivesOnTheAdapterAndInTheEnclosure) {
    buildCsmi();
    pass();
    // The drives beside the enclosure processor belong to the enclosure.
    const std::vector<Seen> onAdapter = seenDrivesOf(*adapter);
    // Of the four disks, 0x21 and 0x22 sit behind the expander with the processor, which leaves
    // 0x41 and 0x51 for the adapter.
    ASSERT_EQ(2u, onAdapter.size());
    // Indexing by WWID keeps this part independent of the order in which the adapter's drives were
    // added. The counts are asserted first because operator[] would quietly insert an empty entry
    // for a missing drive.
    std::map<std::string, Seen> byWwid;
    for (const Seen &s : onAdapter)
        byWwid[s.wwid] = s;
    ASSERT_EQ(1u, byWwid.count(hex(sasAddress(0x41))));
    ASSERT_EQ(1u, byWwid.count(hex(sasAddress(0x51))));
    EXPECT_EQ(keyOf(addressOf(0x41)), byWwid[hex(sasAddress(0x41))].id);
    EXPECT_EQ("NONZAPD:", byWwid[hex(sasAddress(0x51))].id.substr(0, 8));

    Schema::StorageEnclosure *e = enclosure();
    ASSERT_NE(nullptr, e);
    const std::vector<Seen> inEnclosure = seenDrivesOf(*e);
    ASSERT_EQ(2u, inEnclosure.size());
    // Here the order is part of the check: the drives are expected as they are listed on the
    // expander, 0x21 before 0x22.
    EXPECT_EQ((Seen{keyOf(addressOf(0x21)), hex(sasAddress(0x21)), "ZSN21"}), inEnclosure[0]);
    EXPECT_EQ((Seen{keyOf(addressOf(0x22)), hex(sasAddress(0x22)), "ZSN22"}), inEnclosure[1]);

    // The whole attribute set of one drive.
    Core::Device *drive = childrenOf(*e)[0];
    // The whole map is compared, so an extra attribute fails the test just as a missing one does.
    // The sizes follow from the last block address 585937499: adding one gives 585937500 blocks,
    // and 585937500 * 512 / 1024 gives 292968750 KB. The marketing blocks are larger, as 629145600
    // * 512 bytes is exactly 300 * 1024^3, while the real capacity is 300 * 1000^3 bytes. The
    // model joins the eight-character vendor and the product name without a separator.
    const std::map<std::string, std::string> expected = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE"},
        {"ATTR_NAME_UNIQUE_ID", keyOf(addressOf(0x21))},
        {PD::ATTR_NAME_WWID, hex(sasAddress(0x21))},
        {PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SAS},
        {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_HDD},
        {PD::ATTR_NAME_DRIVE_MODEL, "SIMVENDRZX600 SAS"},
        {PD::ATTR_NAME_SERIAL_NUMBER, "ZSN21"},
        {PD::ATTR_NAME_FIRMWARE_REVISION, "0001"},
        {PD::ATTR_NAME_TOTAL_BLOCKS, "585937500"},
        {PD::ATTR_NAME_TOTAL_KB, "292968750"},
        {PD::ATTR_NAME_BLOCK_SIZE, "512"},
        {PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_SAS},
        {PD::ATTR_NAME_MARKETING_BLOCKS, "629145600"},
    };
    EXPECT_EQ(expected, attributesOf(*drive));

    // A second pass: the same children with the same ids and attributes.
    const std::vector<Core::Device *> adapterChildren = childrenOf(*adapter);
    // These are pointers, so the comparisons after the second pass demand the very same objects,
    // not new ones with equal contents.
    const std::vector<Core::Device *> enclosureChildren = childrenOf(*e);
    // Without this the second pass could be served from answers cached by the first instead of
    // asking the devices again.
    resetCommandCache();
    pass();
    EXPECT_EQ(adapterChildren, childrenOf(*adapter));
    EXPECT_EQ(e, enclosure());
    EXPECT_EQ(enclosureChildren, childrenOf(*e));
    EXPECT_TRUE(onAdapter == seenDrivesOf(*adapter));
    EXPECT_TRUE(inEnclosure == seenDrivesOf(*e));
    EXPECT_EQ(expected, attributesOf(*childrenOf(*e)[0]));
}

TEST_F(NonRaidDrives, SilentProcessorLeavesItsDrivesNowhere) {
    buildCsmi();
    // It answers the device walk's INQUIRY, not the enclosure discovery's.
    hba->addSspRule(sasAddress(0x2F), Bytes{0x12, 0x00, 0x00, 0x00, 0x60},
                    Sim::csmiSspReply(2, Bytes()));
    pass();
    // The two drives are not moved up to the adapter when their enclosure is missing. They stay
    // out of the tree, and the pass still succeeds.
    EXPECT_EQ(nullptr, enclosure());
    // Only 0x41 and 0x51: the expander of 0x21 and 0x22 carries a processor.
    EXPECT_EQ(2u, seenDrivesOf(*adapter).size());
}

// An expander on an adapter phy other than 0 carries its own enclosure: the
// devices behind it carry that phy as their parent phy, and so does its key.
TEST_F(NonRaidDrives, ProcessorBehindAnExpanderOnAnotherPhyMakesItsOwnEnclosure) {
    buildCsmi();
    // Changes the adapter's own copy of the second expander, which until now held only drive 0x41.
    // With a processor beside it, that drive must move from the adapter to a new enclosure.
    hba->expanders[1].phys.push_back(SimExpanderPhy::virtualSes(sasAddress(0x4F)));
    hba->endDevices.push_back(SimEndDevice::ses(sasAddress(0x4F)));
    hba->addSspRule(sasAddress(0x4F), Bytes{0x12, 0x01, 0x80},
                    Sim::csmiSspReply(0, unitSerialPage("ENC-B1")));
    pass();
    // enclosure() would return only the first one, so both are gathered here, in child order: the
    // one with 0x21 and 0x22 is expected first, the one with 0x41 second.
    std::vector<Schema::StorageEnclosure *> enclosures;
    for (Core::Device *child : childrenOf(*adapter))
        if (Schema::StorageEnclosure *e = dynamic_cast<Schema::StorageEnclosure *>(child))
            enclosures.push_back(e);
    ASSERT_EQ(2u, enclosures.size());
    EXPECT_EQ(2u, seenDrivesOf(*enclosures[0]).size());
    const std::vector<Seen> second = seenDrivesOf(*enclosures[1]);
    ASSERT_EQ(1u, second.size());
    EXPECT_EQ(hex(sasAddress(0x41)), second[0].wwid);
    // Only 0x51 is left on the adapter itself.
    const std::vector<Seen> onAdapter = seenDrivesOf(*adapter);
    ASSERT_EQ(1u, onAdapter.size());
    EXPECT_EQ(hex(sasAddress(0x51)), onAdapter[0].wwid);
}

// --- volumes below other adapters --------------------------------------------------------

namespace {

// Ties the volumes to the adapter: volume() installs block devices below this path, and
// genericAdapterAddress() puts the same path into the adapter id.
const char *const SATA_ADAPTER = "/sys/devices/pci0000:00/0000:0a:00.0";

std::string genericAdapterAddress(const std::string &driver = "zsata") {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::pciDeviceId] = "1B4F3001";
    fields[DeviceAddress::pciSubsystemId] = "1B4F0001";
    fields[DeviceAddress::adapterId] = SATA_ADAPTER;
    fields[DeviceAddress::nodeName] = "";
    fields[DeviceAddress::driverId] = driver;
    // The same location as in the adapter path, without separators: 0000:0a:00.0 becomes 0000, 0A,
    // 00 and 00.
    fields[DeviceAddress::pciLocation] = "00000A0000";
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
    return DeviceAddress::join(fields);
}

class VolumeDrives : public Sim::SimMachineTest {
protected:
    void SetUp() override { resetCommandCache(); }
    void TearDown() override {
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }

    // A block device sdX below the adapter whose node answers as drive does.
    void volume(const std::string &name, const ScsiDrive &drive) {
        // The last letter of the name picks the target number, so "sdb" gives
        // host0/target0:0:1/0:0:1:0 and "sdc" uses target 2. Names must therefore end in a
        // lower-case letter; the NVMe tests, whose names end in a digit, install their devices
        // themselves.
        Sim::FakeBlockDevice device;
        device.name = name;
        device.adapter = SATA_ADAPTER;
        device.deviceDir = "host0/target0:0:" + std::to_string(name.back() - 'a') +
                           "/0:0:" + std::to_string(name.back() - 'a') + ":0";
        ASSERT_TRUE(Sim::installBlockDevice(fs, device));
        kernel.addDevice("/dev/" + name).on(SG_IO, drive.handler());
    }

    Common::shared_ptr<Schema::HostBusAdapter> newAdapter(const std::string &address) {
        // The root is stored in the fixture because only the adapter is returned; a local root
        // would be gone when this function ends. A further call replaces the root of the previous
        // tree.
        root = (new Schema::ModRoot)->GetSharedThis();
        Common::shared_ptr<Schema::HostBusAdapter> made(new Schema::HostBusAdapter(address));
        Operations::DiscoverHostBusAdapter().publishAdapterAttributes(*made, address);
        root->AddDevice(made);
        return made;
    }

    Operations::DiscoverNonZentaArrayPhysicalDrive operation;
    Core::DevicePtr root;
};

} // namespace

TEST_F(VolumeDrives, SataVolumesOfAGenericAdapter) {
    ScsiDrive sata;
    sata.pages[0x00] = supportedPages({0x80, 0x83});
    sata.pages[0x80] = unitSerialPage("ZS1234");
    // The designator here is eight bytes of 0x5A, yet the WWID expected below is a different one.
    // For a SATA drive, page 0x83 must not supply the WWID.
    sata.pages[0x83] = identificationPage({designator(1, 3, Bytes(8, 0x5A))});
    sata.ataIdentify = AtaIdentity().bytes();
    volume("sdb", sata);
    Common::shared_ptr<Schema::HostBusAdapter> adapter = newAdapter(genericAdapterAddress());
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    std::vector<Core::Device *> drives = childrenOf(*adapter);
    ASSERT_EQ(1u, drives.size());
    EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_SATA,
              drives[0]->getAttributeAsString(PD::ATTR_NAME_INTERFACE));
    EXPECT_EQ("ZS1234", drives[0]->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER));
    EXPECT_EQ("5000C500A1B2C3D4", drives[0]->getAttributeAsString(PD::ATTR_NAME_WWID));
    const std::string id = drives[0]->UniqueId();
    EXPECT_EQ("NONZAPD:", id.substr(0, 8));

    // Again: the same child, the same id.
    resetCommandCache();
    // A repeated visit must find the existing drive again and not add a second child beside it.
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    ASSERT_EQ(1u, childrenOf(*adapter).size());
    EXPECT_EQ(drives[0], childrenOf(*adapter)[0]);
    EXPECT_EQ(id, childrenOf(*adapter)[0]->UniqueId());
}

TEST_F(VolumeDrives, RaidAndOtherVolumesGiveNoDrive) {
    // A volume that answers nothing is of bus "OTHER": no routine runs.
    ScsiDrive silent;
    // Both ways of identifying the volume have to fail: this flag covers the SCSI commands, and
    // the EIO answer below covers the ATA identity request. That answer can be set only after
    // volume() has registered the device.
    silent.dead = true;
    volume("sdc", silent);
    kernel.device("/dev/sdc")
        ->on(Interface::SysMod::Discovery::HDIO_GET_IDENTITY_REQUEST, Sim::answerError(EIO));
    Common::shared_ptr<Schema::HostBusAdapter> adapter = newAdapter(genericAdapterAddress());
    // A volume that cannot be identified is no failure of the visit: it reports success and adds
    // nothing.
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    EXPECT_TRUE(childrenOf(*adapter).empty());
}

TEST_F(VolumeDrives, NvmeVolumeNativeOrThroughScsi) {
    const char *const adapterPath = "/sys/devices/pci0000:00/0000:06:00.0";
    Sim::FakeBlockDevice device;
    device.name = "nvme0n1";
    device.adapter = adapterPath;
    device.deviceDir = "nvme/nvme0";
    ASSERT_TRUE(Sim::installBlockDevice(fs, device));
    // The admin commands go to the controller node, which is separate from the namespace's block
    // device and so needs its own entry in the file system.
    ASSERT_TRUE(fs.writeFile("/dev/nvme0", ""));
    NvmeDrive answers;
    answers.controller = nvmeController("ZN0042A", "Zenta NV3", "1.2.0", 0x02);
    // 1000 blocks of 2^9 = 512 bytes. The SCSI capacity further down describes the same size by
    // its last block address, 999.
    answers.ns = nvmeNamespace(1000, 0, 9);
    kernel.addDevice("/dev/nvme0")
        .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, answers.handler());

    const std::string address = nvmeAdapterAddress("/dev/nvme0", adapterPath);
    Common::shared_ptr<Schema::HostBusAdapter> adapter = newAdapter(address);
    // Guards the premise of the test: if the adapter were not published as NVMe, the checks that
    // follow would fail for an unrelated reason.
    ASSERT_EQ(HBAIds::ATTR_VALUE_ADAPTER_TYPE_NVME,
              adapter->getAttributeAsString(HBAIds::ATTR_NAME_ADAPTER_TYPE));
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    ASSERT_EQ(1u, childrenOf(*adapter).size());
    Core::Device *drive = childrenOf(*adapter)[0];
    EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_NVME_SSD,
              drive->getAttributeAsString(PD::ATTR_NAME_INTERFACE));
    EXPECT_EQ("ZN0042A", drive->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER));
    EXPECT_EQ("/dev/nvme0n1", drive->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
    EXPECT_EQ(HBAIds::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NATIVE,
              adapter->getAttributeAsString(HBAIds::ATTR_NAME_NVME_DATA_EXTRACTION_METHOD));
    const std::string id = drive->UniqueId();

    // The controller identify failing: the volume's SCSI translation reads
    // the drive with the NVMe flag; the same drive, refreshed as a whole.
    NvmeDrive silent;
    // Replaces the controller's handler with one that has no identify data. The volume's own node
    // had no SCSI handler during the first visit, so the native data must have come from the
    // controller.
    kernel.device("/dev/nvme0")->on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, silent.handler());
    ScsiDrive translated;
    translated.inquiry = standardInquiry(0, "NVMe", "Zenta NV3", "1.2");
    // Page 0x80 is left off the list, so this route offers no unit serial number. The serial
    // number of the first visit must then disappear instead of lingering as a stale value.
    translated.pages[0x00] = supportedPages({0x83, 0xB1});
    translated.pages[0x83] = identificationPage({designator(1, 3, Bytes(8, 0x25))});
    translated.pages[0xB1] = characteristicsPage(1);
    translated.capacity10 = capacity10(999, 512);
    kernel.addDevice("/dev/nvme0n1").on(SG_IO, translated.handler());
    resetCommandCache();
    ASSERT_TRUE(operation.visit(*adapter).isSuccess());
    ASSERT_EQ(1u, childrenOf(*adapter).size());
    EXPECT_EQ(drive, childrenOf(*adapter)[0]);
    // The WWID now comes from the designator and the serial number is gone, but the id must stay
    // the same, so it cannot depend on either of them.
    EXPECT_EQ(id, drive->UniqueId());
    EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_NVME_SSD,
              drive->getAttributeAsString(PD::ATTR_NAME_INTERFACE));
    EXPECT_EQ(PD::ATTR_VALUE_PROTOCOL_NVME, drive->getAttributeAsString(PD::ATTR_NAME_PROTOCOL));
    EXPECT_EQ("2525252525252525", drive->getAttributeAsString(PD::ATTR_NAME_WWID));
    EXPECT_FALSE(drive->hasAttribute(PD::ATTR_NAME_SERIAL_NUMBER));
    EXPECT_EQ("/dev/nvme0n1", drive->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME));
    EXPECT_EQ(HBAIds::ATTR_VALUE_NVME_DATA_EXTRACTION_METHOD_NONE,
              adapter->getAttributeAsString(HBAIds::ATTR_NAME_NVME_DATA_EXTRACTION_METHOD));
}

// Each namespace volume of a controller is a drive identified with its own
// namespace id (the volume's nsid attribute, else the number in its name): a
// controller whose namespaces are 2 and 7 only, one with several, a
// 4096-byte-block namespace. A namespace the controller does not answer
// (zeroed structure, or an error) leaves the sizes out.
TEST_F(VolumeDrives, NvmeNamespacesEachReadWithTheirOwnId) {
    const char *const adapterPath = "/sys/devices/pci0000:00/0000:06:00.0";
    // dataSize is the exponent of the block size: 9 means 512 bytes, 12 means 4096.
    struct Namespace {
        uint32_t id;
        bool nsidFile;   // the volume carries its nsid attribute
        uint64_t blocks; // 0: the controller does not list it
        uint8_t dataSize;
    };
    struct Row {
        const char *name;
        std::vector<Namespace> namespaces;
        bool unlistedFails;
    };
    // Ids have to be listed in ascending order, because the sorted list of requested ids is
    // compared with them at the end. In the first row namespace 7 has no nsid file, so its id must
    // come from the name nvme0n7; its 250 blocks of 4096 bytes make 1000 KB. The last two rows
    // differ only in how the controller treats namespace 4.
    const Row rows[] = {
        {"namespaces 2 and 7 only", {{2, true, 1000, 9}, {7, false, 250, 12}}, false},
        {"several namespaces", {{1, true, 4000, 9}, {2, true, 3000, 9}, {3, true, 500, 12}}, false},
        {"a namespace with a zeroed answer", {{1, true, 4000, 9}, {4, true, 0, 9}}, false},
        {"a namespace answered with an error", {{1, true, 4000, 9}, {4, true, 0, 9}}, true},
    };
    for (const Row &row : rows) {
        // The rows reuse the same node names, so each needs a new machine and an empty cache
        // before anything is installed.
        renewMachine(row.name);
        resetCommandCache();
        SCOPED_TRACE(row.name);
        NvmeDrive answers;
        answers.controller = nvmeController("ZN0042A", "Zenta NV3", "1.2.0", 0x02);
        answers.unlistedFails = row.unlistedFails;
        for (const Namespace &ns : row.namespaces) {
            Sim::FakeBlockDevice device;
            device.name = "nvme0n" + std::to_string(ns.id);
            device.adapter = adapterPath;
            device.deviceDir = "nvme/nvme0";
            // Namespaces share the controller's directory, so each gets a block directory of its
            // own, where its nsid file is then written.
            device.blockDir = "nvme/nvme0/" + device.name;
            ASSERT_TRUE(Sim::installBlockDevice(fs, device));
            if (ns.nsidFile) {
                ASSERT_TRUE(
                    fs.writeFile(device.blockPath() + "/nsid", std::to_string(ns.id) + "\n"));
            }
            // The volume is installed but its data is withheld from the controller, which creates
            // the unlisted case.
            if (ns.blocks == 0)
                continue;
            Bytes data =
                nvmeNamespace(ns.blocks, 0, ns.dataSize,
                              Bytes{0x00, 0x25, 0x38, 0x5A, 0x91, 0x00, 0x00, uint8_t(ns.id)});
            // The simulated drive keeps namespace 1 apart from the others, which are looked up by
            // id. In the row with namespaces 2 and 7 no data is set for namespace 1, so a read
            // that assumed id 1 would not find the expected sizes.
            if (ns.id == 1)
                answers.ns = data;
            else
                answers.others[ns.id] = data;
        }
        ASSERT_TRUE(fs.writeFile("/dev/nvme0", ""));
        kernel.addDevice("/dev/nvme0")
            .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, answers.handler());

        Common::shared_ptr<Schema::HostBusAdapter> adapter =
            newAdapter(nvmeAdapterAddress("/dev/nvme0", adapterPath));
        ASSERT_TRUE(operation.visit(*adapter).isSuccess());
        // Keyed by device node, so the checks do not depend on child order and each volume is
        // matched with its own namespace.
        std::map<std::string, Core::Device *> drives;
        for (Core::Device *drive : childrenOf(*adapter))
            drives[drive->getAttributeAsString(HBAIds::ATTR_NAME_DEVICE_NODE_NAME)] = drive;
        ASSERT_EQ(row.namespaces.size(), drives.size());
        std::vector<uint32_t> asked, expectedAsked;
        // Picks Identify commands (opcode 0x06) whose cdw10 is 0, the form that asks for a
        // namespace structure, and leaves out other admin commands such as the controller
        // identify.
        for (const nvme_passthru_cmd &command : *answers.log)
            if (command.opcode == 0x06 && command.cdw10 == 0)
                asked.push_back(command.nsid);
        for (const Namespace &ns : row.namespaces) {
            // Recorded before the early continue below, since an unlisted namespace must still be
            // asked for.
            expectedAsked.push_back(ns.id);
            const std::string node = "/dev/nvme0n" + std::to_string(ns.id);
            ASSERT_EQ(1u, drives.count(node)) << node;
            Core::Device *drive = drives[node];
            EXPECT_EQ("ZN0042A", drive->getAttributeAsString(PD::ATTR_NAME_SERIAL_NUMBER)) << node;
            // Serial number and interface are still expected, as the controller itself answered;
            // what depends on the namespace structure, the sizes and the WWID, must be absent and
            // not reported as zero.
            if (ns.blocks == 0) {
                EXPECT_FALSE(drive->hasAttribute(PD::ATTR_NAME_TOTAL_BLOCKS)) << node;
                EXPECT_FALSE(drive->hasAttribute(PD::ATTR_NAME_BLOCK_SIZE)) << node;
                EXPECT_FALSE(drive->hasAttribute(PD::ATTR_NAME_TOTAL_KB)) << node;
                EXPECT_FALSE(drive->hasAttribute(PD::ATTR_NAME_WWID)) << node;
                EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_NVME_SSD,
                          drive->getAttributeAsString(PD::ATTR_NAME_INTERFACE))
                    << node;
                continue;
            }
            const uint64_t blockSize = uint64_t(1) << ns.dataSize;
            EXPECT_EQ(std::to_string(ns.blocks),
                      drive->getAttributeAsString(PD::ATTR_NAME_TOTAL_BLOCKS))
                << node;
            EXPECT_EQ(std::to_string(blockSize),
                      drive->getAttributeAsString(PD::ATTR_NAME_BLOCK_SIZE))
                << node;
            EXPECT_EQ(std::to_string(ns.blocks * blockSize / 1024),
                      drive->getAttributeAsString(PD::ATTR_NAME_TOTAL_KB))
                << node;
            // The last byte of the identifier is the namespace id, so namespace 7 must show
            // 0025385A91000007. Data mixed up between namespaces would be noticed here even if the
            // sizes were equal.
            EXPECT_EQ("0025385A910000" + hex(Bytes{uint8_t(ns.id)}),
                      drive->getAttributeAsString(PD::ATTR_NAME_WWID))
                << node;
            EXPECT_EQ(std::string(PD::ATTR_VALUE_INTERFACE_NVME_SSD) +
                          (blockSize == 4096 ? "_4K" : ""),
                      drive->getAttributeAsString(PD::ATTR_NAME_INTERFACE))
                << node;
        }
        // The order of the requests is left open, but not their number: a namespace asked for
        // twice, or an id that belongs to no volume, makes the lists differ.
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(expectedAsked, asked);
    }
}
