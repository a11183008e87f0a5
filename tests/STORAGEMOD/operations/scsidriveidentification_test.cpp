#include "driveidentification.h"

#include "luncmds.h"
#include "marketingblocks.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaphysicaldrive.h"

#include "STORAGEMOD/operations/nonraiddrivetestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace NonRaidDriveTest;
namespace PD = Interface::StorageMod::PhysicalDrive;
using SchemaTest::attributesOf;

namespace {

const char *const NODE = "/dev/sdb";

const Bytes LU_NAA{0x50, 0x00, 0xC5, 0x00, 0x11, 0x22, 0x33, 0x44};
const Bytes PORT_NAA{0x50, 0x00, 0xC5, 0x00, 0x11, 0x22, 0x33, 0x45};

// --- the readers -------------------------------------------------------------------------

std::string wwidOfPage(const std::vector<Bytes> &designators) {
    const Bytes page = identificationPage(designators);
    VPDPage83 parsed;
    EXPECT_TRUE(parsed.parseReply(page.data(), uint32_t(page.size())));
    return Operations::DriveIdentity::wwidOf(parsed);
}

Bytes ascii(const std::string &text) { return Bytes(text.begin(), text.end()); }

} // namespace

TEST(DriveIdentityReaders, WwidFromTheIdentificationPage) {
    struct Row {
        const char *name;
        std::vector<Bytes> designators;
        std::string wwid;
    };
    const Row rows[] = {
        {"one NAA", {designator(1, 3, LU_NAA)}, "5000C50011223344"},
        {"logical unit then target port NAA: the second",
         {designator(1, 3, LU_NAA), designator(1, 3, PORT_NAA, 1)},
         "5000C50011223345"},
        {"three NAA: the second",
         {designator(1, 3, LU_NAA), designator(1, 3, PORT_NAA), designator(1, 3, Bytes(8, 0xEE))},
         "5000C50011223345"},
        {"an ASCII NAA is no binary NAA",
         {designator(2, 3, ascii("5000")), designator(1, 3, PORT_NAA)},
         "5000C50011223345"},
        {"NAA wins over a SCSI name string before it",
         {designator(3, 8, ascii("naa.1")), designator(1, 3, LU_NAA)},
         "5000C50011223344"},
        {"SCSI name string unchanged, up to its NUL",
         {designator(2, 1, ascii("ZENTA   X")),
          designator(3, 8, ascii(std::string("eui.ABCD\0\0\0", 11)))},
         "eui.ABCD"},
        {"ASCII SCSI name string",
         {designator(2, 8, ascii("iqn.2026-01.zenta:disk"))},
         "iqn.2026-01.zenta:disk"},
        {"binary EUI-64 in hex",
         {designator(1, 2, Bytes{0x00, 0x25, 0x38, 0xAB, 0x00, 0x00, 0x00, 0x01})},
         "002538AB00000001"},
        {"the first of EUI-64 and name string",
         {designator(1, 2, Bytes{0xAA, 0xBB}), designator(2, 8, ascii("name"))},
         "AABB"},
        {"a binary name string and an ASCII EUI-64 count for nothing",
         {designator(1, 8, ascii("name")), designator(2, 2, ascii("AABB"))},
         ""},
        {"vendor id only", {designator(2, 1, ascii("ZENTA   DISK"))}, ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.wwid, wwidOfPage(row.designators)) << row.name;

    // A page of 15 designators, page length 0x0104, read into the 157 bytes
    // the command asks for: the NAA designator inside them is found.
    std::vector<Bytes> many = {designator(2, 1, ascii("ZENTA   DISK")), designator(1, 3, LU_NAA)};
    while (many.size() < 14)
        many.push_back(designator(3, 8, Bytes(14, 'n')));
    many.push_back(designator(3, 8, Bytes(12, 'n')));
    Bytes page = identificationPage(many);
    ASSERT_EQ(0x01, page[2]);
    ASSERT_EQ(0x04, page[3]);
    page.resize(VPD_PAGE_83_SIZE);
    VPDPage83 parsed;
    ASSERT_TRUE(parsed.parseReply(page.data(), uint32_t(page.size())));
    EXPECT_EQ("5000C50011223344", Operations::DriveIdentity::wwidOf(parsed));
}

TEST(DriveIdentityReaders, UnitSerialLengthBoundedByThePage) {
    struct Row {
        const char *name;
        Bytes page;
        size_t size; // bytes of the page handed over
        std::string serial;
    };
    Bytes full = unitSerialPage(std::string(251, 'S'), 0xFF);
    Bytes shortPage = unitSerialPage("ABCDEF", 200);
    const Row rows[] = {
        {"plain", unitSerialPage("ZS0012AB"), 12, "ZS0012AB"},
        {"blank padded", unitSerialPage("  ZS0012AB  "), 16, "ZS0012AB"},
        {"length 0", unitSerialPage("ZS0012AB", 0), 12, ""},
        {"length shorter than the text", unitSerialPage("ZS0012AB", 4), 12, "ZS00"},
        {"up to the first NUL", unitSerialPage(std::string("ZS\0AB", 5)), 9, "ZS"},
        {"length 255 in a 255-byte page: 251 characters", full, full.size(), std::string(251, 'S')},
        {"length 200 past a 10-byte page", shortPage, shortPage.size(), "ABCDEF"},
        {"no length byte", Bytes{0x00, 0x80, 0x00}, 3, ""},
    };
    for (const Row &row : rows) {
        // A copy exactly as long as the page, so any read past it is caught.
        std::vector<unsigned char> page(row.page.begin(), row.page.begin() + row.size);
        EXPECT_EQ(row.serial, Operations::DriveIdentity::unitSerialNumber(page.data(), page.size()))
            << row.name;
    }
}

// --- the SCSI routine on the simulated drive ---------------------------------------------

namespace {

class ScsiIdentification : public Sim::SimMachineTest {
protected:
    // A SAS hard disk with every page.
    static ScsiDrive sasDisk() {
        ScsiDrive drive;
        drive.inquiry = standardInquiry(0x00, "ZENTA", "ZX600 SAS", "ZC05");
        drive.pages[0x00] = supportedPages({0x00, 0x80, 0x83, 0xB1});
        drive.pages[0x83] = identificationPage({designator(1, 3, LU_NAA)});
        drive.pages[0x80] = unitSerialPage("  ZSN00417  ");
        drive.pages[0xB1] = characteristicsPage(10000);
        drive.capacity10 = capacity10(585937499, 512);
        return drive;
    }

    // Identifies a drive on NODE answered by the drive's tables.
    bool identify(const ScsiDrive &drive, bool nvme = false) {
        renewKernel("drive");
        kernel.addDevice(NODE).on(SG_IO, drive.handler());
        object = newDrive();
        return Operations::identifyScsiDrive(object, nvme);
    }

    // A drive on NODE (its node file made in the tree).
    Common::shared_ptr<Core::Device> newDrive() {
        EXPECT_TRUE(fs.writeFile(NODE, ""));
        const std::string address = volumeAddress(NODE);
        return Common::shared_ptr<Core::Device>(
            new Schema::NonZentaArrayPhysicalDrive(address, address));
    }

    std::string attribute(const char *name) const { return object->getAttributeAsString(name); }

    Common::shared_ptr<Core::Device> object;
};

} // namespace

TEST_F(ScsiIdentification, SasDiskCarriesItsWholeIdentity) {
    ScsiDrive drive = sasDisk();
    ASSERT_TRUE(identify(drive));
    const std::map<std::string, std::string> expected = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE"},
        {PD::ATTR_NAME_WWID, "5000C50011223344"},
        {PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SAS},
        {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_HDD},
        {PD::ATTR_NAME_DRIVE_MODEL, "ZENTA   ZX600 SAS"},
        {PD::ATTR_NAME_SERIAL_NUMBER, "ZSN00417"},
        {PD::ATTR_NAME_FIRMWARE_REVISION, "ZC05"},
        {PD::ATTR_NAME_TOTAL_BLOCKS, "585937500"},
        {PD::ATTR_NAME_TOTAL_KB, "292968750"},
        {PD::ATTR_NAME_BLOCK_SIZE, "512"},
        {PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_SAS},
        {PD::ATTR_NAME_MARKETING_BLOCKS, "629145600"},
    };
    EXPECT_EQ(expected, attributesOf(*object));
    // Six commands (no MODE SENSE beside page 0xB1), each with 15 s and never from the cache.
    EXPECT_EQ((std::vector<std::string>{"12", "12/00", "12/83", "12/80", "12/B1", "25"}),
              commandsOf(drive.sent()));
    for (const Sim::ScsiSent &sent : drive.sent())
        EXPECT_EQ(15001u, sent.timeoutMs);
    // A second identification asks the drive again.
    ASSERT_TRUE(identify(drive));
    EXPECT_EQ(12u, drive.sent().size());
}

TEST_F(ScsiIdentification, KindsAndSizes) {
    struct Row {
        const char *name;
        bool nvme;
        Bytes pageList;
        Bytes characteristics; // empty: page 0xB1 fails
        Bytes modeSense;
        Bytes capacity10;
        Bytes capacity16;
        std::map<std::string, std::string> expected; // a subset; "" absent
        std::vector<std::string> commands;
    };
    const Row rows[] = {
        {"SAS SSD with 4096-byte blocks",
         false,
         {0x83, 0xB1},
         characteristicsPage(1),
         {},
         capacity10(999, 4096),
         {},
         {{PD::ATTR_NAME_INTERFACE, "ATTR_VALUE_INTERFACE_SAS_SSD_4K"},
          {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_SSD},
          {PD::ATTR_NAME_TOTAL_KB, "4000"},
          {PD::ATTR_NAME_SERIAL_NUMBER, ""}},
         {"12", "12/00", "12/83", "12/B1", "25"}},
        {"NVMe flag, rotation 1, 4096-byte blocks",
         true,
         {0x83, 0xB1, 0x89},
         characteristicsPage(1),
         {},
         capacity10(999, 4096),
         {},
         {{PD::ATTR_NAME_INTERFACE, "ATTR_VALUE_INTERFACE_NVME_SSD_4K"},
          {PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_NVME}},
         {"12", "12/00", "12/83", "12/B1", "25"}},
        {"NVMe flag, spinning",
         true,
         {0x83},
         {},
         rigidDiskPage(7200),
         capacity10(999, 512),
         {},
         {{PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_NVME_HDD},
          {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_HDD}},
         {"12", "12/00", "12/83", "5A", "25"}},
        {"translated SATA SSD, rotation from MODE SENSE",
         false,
         {0x83, 0x89, 0x80},
         {},
         rigidDiskPage(1),
         capacity10(999, 512),
         {},
         {{PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_SATA_SSD},
          {PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SATA}},
         {"12", "12/00", "12/83", "12/80", "5A", "25"}},
        {"MODE SENSE of another page: rotation 0",
         false,
         {0x83, 0x89},
         {},
         rigidDiskPage(1, 0x08),
         capacity10(999, 512),
         {},
         {{PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_SATA}},
         {"12", "12/00", "12/83", "5A", "25"}},
        {"page 0xB1 listed but failing: HDD, no MODE SENSE",
         false,
         {0x83, 0xB1},
         {},
         rigidDiskPage(1),
         capacity10(999, 512),
         {},
         {{PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_HDD}},
         {"12", "12/00", "12/83", "12/B1", "25"}},
        {"READ CAPACITY(10) at its end, (16) failing",
         false,
         {0x83},
         {},
         {},
         capacity10(0xFFFFFFFF, 4096),
         {},
         {{PD::ATTR_NAME_TOTAL_BLOCKS, "0"},
          {PD::ATTR_NAME_BLOCK_SIZE, "512"},
          {PD::ATTR_NAME_TOTAL_KB, "0"},
          {PD::ATTR_NAME_MARKETING_BLOCKS, "10"}},
         {"12", "12/00", "12/83", "5A", "25", "9E"}},
        {"READ CAPACITY(16) of a large drive",
         false,
         {0x83},
         {},
         {},
         capacity10(0xFFFFFFFF, 512),
         capacity16(7814037167ull, 512),
         {{PD::ATTR_NAME_TOTAL_BLOCKS, "7814037168"},
          {PD::ATTR_NAME_TOTAL_KB, "3907018584"},
          {PD::ATTR_NAME_MARKETING_BLOCKS, "8589934592"}},
         {"12", "12/00", "12/83", "5A", "25", "9E"}},
        {"a block length above 16 bits is kept whole",
         false,
         {0x83},
         {},
         {},
         capacity10(1023, 0x10000),
         {},
         {{PD::ATTR_NAME_BLOCK_SIZE, "65536"},
          {PD::ATTR_NAME_TOTAL_KB, "65536"},
          {PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_SAS}},
         {"12", "12/00", "12/83", "5A", "25"}},
    };
    for (const Row &row : rows) {
        ScsiDrive drive = sasDisk();
        drive.pages[0x00] = supportedPages(row.pageList);
        drive.pages[0xB1] = row.characteristics;
        drive.modeSense = row.modeSense;
        drive.capacity10 = row.capacity10;
        drive.capacity16 = row.capacity16;
        EXPECT_TRUE(identify(drive, row.nvme)) << row.name;
        for (const auto &each : row.expected) {
            EXPECT_EQ(each.second, attribute(each.first.c_str())) << row.name << " " << each.first;
            EXPECT_EQ(!each.second.empty(), object->hasAttribute(each.first)) << row.name;
        }
        EXPECT_EQ(row.commands, commandsOf(drive.sent())) << row.name;
    }
}

TEST_F(ScsiIdentification, WithoutIdentitySizesOnly) {
    // An enclosure-services device answering READ CAPACITY(10): attached, sizes only.
    ScsiDrive ses = sasDisk();
    ses.inquiry[0] = 0x0D;
    EXPECT_TRUE(identify(ses));
    EXPECT_EQ((std::vector<std::string>{"12", "25"}), commandsOf(ses.sent()));
    const std::map<std::string, std::string> sizesOnly = {
        {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE"},
        {PD::ATTR_NAME_TOTAL_BLOCKS, "585937500"},
        {PD::ATTR_NAME_TOTAL_KB, "292968750"},
        {PD::ATTR_NAME_BLOCK_SIZE, "512"},
        {PD::ATTR_NAME_MARKETING_BLOCKS, "629145600"},
    };
    EXPECT_EQ(sizesOnly, attributesOf(*object));

    // The same device rejecting READ CAPACITY(10): dropped.
    ses.capacity10.clear();
    EXPECT_FALSE(identify(ses));

    // A disk whose page 0x83 has no usable designator: no identity.
    ScsiDrive anonymous = sasDisk();
    anonymous.pages[0x83] = identificationPage({designator(2, 1, ascii("ZENTA   DISK"))});
    EXPECT_TRUE(identify(anonymous));
    EXPECT_FALSE(object->hasAttribute(PD::ATTR_NAME_WWID));
    EXPECT_FALSE(object->hasAttribute(PD::ATTR_NAME_INTERFACE));
    EXPECT_FALSE(object->hasAttribute(PD::ATTR_NAME_SERIAL_NUMBER));
    anonymous.capacity10.clear();
    EXPECT_FALSE(identify(anonymous));
    EXPECT_EQ("0", attribute(PD::ATTR_NAME_TOTAL_BLOCKS));

    // A failing standard INQUIRY: nothing at all.
    ScsiDrive silent = sasDisk();
    silent.inquiry.clear();
    EXPECT_FALSE(identify(silent));
    EXPECT_EQ(1u, attributesOf(*object).size());
    EXPECT_EQ((std::vector<std::string>{"12"}), commandsOf(silent.sent()));
}

TEST_F(ScsiIdentification, SupportedPagesReadUpToNinetyTwoEntries) {
    for (size_t index : {91u, 92u}) {
        Bytes list(200, 0x00);
        list[index] = 0x83;
        ScsiDrive drive = sasDisk();
        drive.pages[0x00] = supportedPages(list, 200);
        identify(drive);
        EXPECT_EQ(index == 91, object->hasAttribute(PD::ATTR_NAME_WWID)) << index;
    }
}

TEST_F(ScsiIdentification, HostileSerialLengthStaysInsideThePage) {
    // A page 0x80 that claims 255 bytes and fills the whole 255-byte answer.
    ScsiDrive drive = sasDisk();
    drive.pages[0x80] = unitSerialPage(std::string(251, 'Q'), 0xFF);
    ASSERT_TRUE(identify(drive));
    EXPECT_EQ(std::string(251, 'Q'), attribute(PD::ATTR_NAME_SERIAL_NUMBER));
}

// --- the SATA routine ------------------------------------------------------------------

TEST_F(ScsiIdentification, SataIdentifyFields) {
    struct Row {
        const char *name;
        AtaIdentity identity;
        std::map<std::string, std::string> expected; // a subset; "" absent
    };
    AtaIdentity plain;
    AtaIdentity ssd4k;
    ssd4k.rotationRate = 1;
    ssd4k.sectors4K = true;
    ssd4k.sectors = 1000;
    AtaIdentity hdd4k;
    hdd4k.sectors4K = true;
    AtaIdentity noName;
    noName.worldWideName = 0;
    noName.serial = "";
    noName.model = "   ";
    AtaIdentity longFirmware;
    longFirmware.firmware = "ZB12ZC34";
    AtaIdentity paddedFirmware;
    paddedFirmware.firmware = "  ZC34  ";
    const Row rows[] = {
        {"SATA HDD",
         plain,
         {{PD::ATTR_NAME_WWID, "5000C500A1B2C3D4"},
          {PD::ATTR_NAME_INTERFACE, PD::ATTR_VALUE_INTERFACE_SATA},
          {PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SATA},
          {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_HDD},
          {PD::ATTR_NAME_TOTAL_BLOCKS, "1953525168"},
          {PD::ATTR_NAME_BLOCK_SIZE, "512"},
          {PD::ATTR_NAME_TOTAL_KB, "976762584"},
          {PD::ATTR_NAME_MARKETING_BLOCKS, "2147483648"},
          {PD::ATTR_NAME_DRIVE_MODEL, "Zenta SATA Disk"},
          {PD::ATTR_NAME_SERIAL_NUMBER, "ZS1234"},
          {PD::ATTR_NAME_FIRMWARE_REVISION, "FW01"}}},
        {"SSD with long sectors",
         ssd4k,
         {{PD::ATTR_NAME_INTERFACE, "ATTR_VALUE_INTERFACE_SATA_SSD_4K"},
          {PD::ATTR_NAME_MEDIA_TYPE, PD::ATTR_VALUE_MEDIA_TYPE_SSD},
          {PD::ATTR_NAME_BLOCK_SIZE, "4096"},
          {PD::ATTR_NAME_TOTAL_KB, "4000"}}},
        {"HDD with long sectors",
         hdd4k,
         {{PD::ATTR_NAME_INTERFACE, "ATTR_VALUE_INTERFACE_SATA_4K"}}},
        {"zero world wide name, blank texts",
         noName,
         {{PD::ATTR_NAME_WWID, ""},
          {PD::ATTR_NAME_SERIAL_NUMBER, ""},
          {PD::ATTR_NAME_DRIVE_MODEL, ""}}},
        {"eight firmware characters: the last four",
         longFirmware,
         {{PD::ATTR_NAME_FIRMWARE_REVISION, "ZC34"}}},
        {"leading blanks kept, trailing ones dropped",
         paddedFirmware,
         {{PD::ATTR_NAME_FIRMWARE_REVISION, "  ZC34"}}},
    };
    for (const Row &row : rows) {
        renewKernel(row.name);
        ScsiDrive drive;
        drive.ataIdentify = row.identity.bytes();
        kernel.addDevice(NODE).on(SG_IO, drive.handler());
        object = newDrive();
        ASSERT_TRUE(Operations::identifySataDrive(object)) << row.name;
        for (const auto &each : row.expected) {
            EXPECT_EQ(each.second, attribute(each.first.c_str())) << row.name << " " << each.first;
            EXPECT_EQ(!each.second.empty(), object->hasAttribute(each.first)) << row.name;
        }
        // One ATA PASS-THROUGH of IDENTIFY DEVICE, with 30 s.
        ASSERT_EQ(1u, drive.sent().size()) << row.name;
        EXPECT_EQ(0x85, drive.sent()[0].cdb[0]);
        EXPECT_EQ(0xEC, drive.sent()[0].cdb[14]);
        EXPECT_EQ(30001u, drive.sent()[0].timeoutMs) << row.name;
    }
}

TEST_F(ScsiIdentification, SataIdentifyFailing) {
    // The IDENTIFY ioctl fails.
    kernel.addDevice(NODE).on(SG_IO, Sim::answerSgIo([](const Sim::ScsiSent &) {
                                  Sim::ScsiReply reply;
                                  reply.error = EIO;
                                  return reply;
                              }));
    object = newDrive();
    EXPECT_FALSE(Operations::identifySataDrive(object));
    EXPECT_EQ(1u, attributesOf(*object).size());
}

// The translations' answers to the check-condition form of IDENTIFY DEVICE:
// refused with an aborted command (the data arrived all the same), the plain
// form answers and the drive is identified; the register sense is taken as
// it is; a drive that refuses both forms is not identified.
TEST_F(ScsiIdentification, SataIdentifyCheckConditionAnswers) {
    struct Row {
        const char *name;
        ScsiDrive::AtaCheckCondition answer;
        bool identified;
        std::vector<uint8_t> flagBytes; // byte 2 of each CDB sent
    };
    const Row rows[] = {
        {"fixed-format aborted command", ScsiDrive::ATA_FIXED_ABORTED, true, {0x2E, 0x0E}},
        {"descriptor-format recovered error 00/1D",
         ScsiDrive::ATA_DESCRIPTOR_RECOVERED,
         true,
         {0x2E}},
        {"both forms aborted", ScsiDrive::ATA_BOTH_ABORTED, false, {0x2E, 0x0E}},
    };
    for (const Row &row : rows) {
        renewKernel(row.name);
        ScsiDrive drive;
        drive.ataIdentify = AtaIdentity().bytes();
        drive.ataCheckCondition = row.answer;
        kernel.addDevice(NODE).on(SG_IO, drive.handler());
        object = newDrive();
        EXPECT_EQ(row.identified, Operations::identifySataDrive(object)) << row.name;
        std::vector<uint8_t> flags;
        for (const Sim::ScsiSent &sent : drive.sent())
            flags.push_back(sent.cdb[2]);
        EXPECT_EQ(row.flagBytes, flags) << row.name;
        if (row.identified) {
            EXPECT_EQ("ZS1234", attribute(PD::ATTR_NAME_SERIAL_NUMBER)) << row.name;
            EXPECT_EQ("1953525168", attribute(PD::ATTR_NAME_TOTAL_BLOCKS)) << row.name;
            EXPECT_EQ(PD::ATTR_VALUE_INTERFACE_SATA, attribute(PD::ATTR_NAME_INTERFACE))
                << row.name;
        } else {
            EXPECT_EQ(1u, attributesOf(*object).size()) << row.name;
        }
    }
}
