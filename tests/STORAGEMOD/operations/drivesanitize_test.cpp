/*
 * Runs the Sanitize constructor against a simulated controller and compares what it learned about
 * a drive's sanitize methods, lock policy and times. The facts come from the controller's identify
 * data, from the drive's own SCSI or ATA answers, or from nowhere when no one may be asked. A
 * table row first gets a fresh controller and devices, then its switches, attributes and scripted
 * replies, and only then the Sanitize object, because construction does the reading. factsOf turns
 * the result into one text, and the recorded commands show who was asked. The last test covers the
 * white list of drive models.
 */
#include "drivesanitize.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SanitizeTest;
using Interface::StorageMod::GlobalCapabilityMaskClass;

namespace {

class DriveSanitizeTest : public SanitizeBench {};

// What a Sanitize object read, as one comparable text.
std::string factsOf(const Sanitize &s) {
    // Each fact has a fixed place, with a dash when unset. "SC-OUV lock 3---- time 258/7" means
    // supported, crypto, no block erase, overwrite, unrestricted exit, vendor page, lock state 3
    // with its four flags unset, and times 258 and 7.
    std::string out;
    out += s.mSanitizeSupported ? "S" : "-";
    out += s.mCryptoScrambleSupported ? "C" : "-";
    out += s.mBlockEraseSupported ? "B" : "-";
    out += s.mOverwriteSupported ? "O" : "-";
    out += s.mUnrestrictedSupported ? "U" : "-";
    out += s.mVendorPagePresent ? "V" : "-";
    out += " lock " + std::to_string(s.mLockState);
    out += s.mFreezeLockSupported ? "F" : "-";
    out += s.mAntiFreezeLockSupported ? "A" : "-";
    // Lower case marks the error flags, so "Ff" differs from a lone capital: support and error are
    // separate facts.
    out += s.mFreezeLockError ? "f" : "-";
    out += s.mAntiFreezeLockError ? "a" : "-";
    out += " time " + std::to_string(s.mEstimatedTime) + "/" +
           std::to_string(s.mCryptoScrambleEstimatedTime);
    return out;
}

// Only the fields the tests vary are filled; the rest stays zero. The times are two-byte
// little-endian values, so an overwrite time of 300 (0x012C) is stored as 0x2C, 0x01.
Bytes identifyDrive(uint8_t support, uint8_t policy, uint16_t overwrite, uint16_t blockErase,
                    uint16_t crypto) {
    Bytes reply(3072, 0);
    reply[1866] = support;
    reply[2552] = policy;
    BmicTest::putLe(reply, 1940, overwrite, 2);
    BmicTest::putLe(reply, 1942, blockErase, 2);
    BmicTest::putLe(reply, 1944, crypto, 2);
    return reply;
}

// Supported VPD pages 0x00, 0x80 and, when listed, 0xD0.
Bytes supportedPagesReply(bool listed) {
    // Byte 3 is the length of the page list that follows: 2 for 0x00 and 0x80, 3 with 0xD0. It
    // must keep step with the push_back below.
    Bytes page = {0x00, 0x00, 0x00, uint8_t(listed ? 3 : 2), 0x00, 0x80};
    if (listed)
        page.push_back(0xD0);
    return page;
}

// A one-command REPORT SUPPORTED OPERATION CODES answer.
Bytes opcodeReply(uint8_t support, bool ause) {
    // Four header bytes plus 16 bytes of command usage data make 20. Support 3 means the command
    // is supported and 1 that it is not; the usage data starts with operation code 0x48
    // (SANITIZE), and 0x20 in its second byte marks the AUSE bit as usable.
    Bytes reply(20, 0);
    reply[1] = support;
    reply[3] = 16;
    reply[4] = 0x48;
    reply[5] = ause ? 0x20 : 0x00;
    return reply;
}

// An ATA log directory holds one 16-bit word per log address, the low byte first. Log 0xD0
// therefore has its page count at byte 2 * 0xD0 = 0x1A0, and a zero there means the log is absent.
Bytes logDirectory(bool vendorLog) {
    Bytes log(512, 0);
    log[0] = 1;
    if (vendorLog)
        log[0x1A0] = 1;
    return log;
}

// Identify words are stored low byte first, so the high byte of word 59 (bits 15 to 8) is byte 2 *
// 59 + 1 = 119.
Bytes identifyDevice(uint8_t word59High) {
    Bytes data(512, 0);
    data[119] = word59High;
    return data;
}

} // namespace

// The controller's identify data decides when the controller sanitizes: the
// support byte, the lock policy and the times, whatever the switches say.
TEST_F(DriveSanitizeTest, ControllerPathDecodesTheIdentifyData) {
    struct Row {
        const char *name;
        Bytes reply;
        bool switches;
        std::string expected;
    };
    // The rows pin the support byte as bit 0 overwrite, 1 block erase, 2 crypto, 4 unrestricted
    // exit, 5 vendor page and 7 support withdrawn: 0x85 keeps crypto and overwrite but loses the
    // S. In the policy byte bits 2 and 3 are the lock state, so 0x37 gives 1, 0x08 gives 2 and
    // 0x0C gives 3; bits 0, 1, 4 and 5 give the four flags. The first time is overwrite's, or
    // block erase's when that is zero.
    const Row rows[] = {
        {"all methods", identifyDrive(0x17, 0x00, 300, 120, 50), true,
         "SCBOU- lock 0---- time 300/50"},
        {"bit 7 clears support, not the methods", identifyDrive(0x85, 0x00, 0, 0, 0), true,
         "-C-O-- lock 0---- time 0/0"},
        {"vendor page bit", identifyDrive(0x20, 0x00, 0, 0, 0), true, "S----V lock 0---- time 0/0"},
        {"policy 0x0C is an unknown lock", identifyDrive(0x01, 0x0C, 0, 0, 0), true,
         "S--O-- lock 3---- time 0/0"},
        {"policy bits", identifyDrive(0x01, 0x37, 0, 0, 0), false, "S--O-- lock 1FAfa time 0/0"},
        {"block erase time when no overwrite time", identifyDrive(0x02, 0x08, 0, 120, 0xFFFF),
         false, "S-B--- lock 2---- time 120/65535"},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        // The switches are globals that freshController does not reset, so each row sets both
        // before constructing Sanitize. They must not alter the decoded facts, only
        // mDirectAccessSanitize.
        GlobalCapabilityMaskClass::m_SanitizeSupport = row.switches;
        GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = row.switches;
        controllerFacts(true, AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO);
        ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE, row.reply);
        Sanitize sanitize(*driveDevice);
        EXPECT_EQ(row.expected, factsOf(sanitize)) << row.name;
        EXPECT_TRUE(sanitize.mControllerSanitizeSupported) << row.name;
        EXPECT_EQ(row.switches, sanitize.mDirectAccessSanitize) << row.name;
        EXPECT_EQ(DRIVE_NUMBER, sanitize.mDeviceNumber) << row.name;
        EXPECT_EQ(controllerDevice.get(), sanitize.mController.get()) << row.name;
        const std::vector<Sim::SimBmicCommand> sent =
            ctrl->bmicCommandsFor(SanitizeTest::IDENTIFY_DRIVE);
        ASSERT_EQ(1u, sent.size()) << row.name;
        // The drive number travels in the top byte of the parameter: drive 5 gives 0x05000000.
        EXPECT_EQ(uint32_t(DRIVE_NUMBER) << 24, sent[0].parameter) << row.name;
        // The controller answered for the drive, so nothing may reach the drive's own LUN.
        EXPECT_TRUE(driveCdbs().empty()) << row.name;
    }
    // A failed identify decodes as zeros: nothing supported, no lock.
    freshController("failed identify");
    // The switches are still false from the last row, so the drive cannot be asked in place of the
    // failed identify.
    controllerFacts(true, AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO);
    allowUnansweredRequests(
        "the controller has no identify reply: the failed identify is the case");
    Sanitize failed(*driveDevice);
    // Lock 0 comes from decoding zeros; a Sanitize that reads nothing shows lock 3 instead.
    EXPECT_EQ("------ lock 0---- time 0/0", factsOf(failed));
}

// A SAS drive of a direct-access family: the vendor page first, then the
// supported operation codes for crypto, block erase and overwrite.
TEST_F(DriveSanitizeTest, SasDriveAskedDirectly) {
    struct Row {
        const char *name;
        std::string interface;
        bool listed;
        Sim::CissReply page;
        std::vector<Sim::CissReply> opcodes; // for service actions 3, 2, 1; empty: not asked
        std::string expected;
    };
    VendorPage hardDisk;
    hardDisk.methods = 0x0A;
    // The two bytes differ so that a swapped byte order shows: 0x0102 is 258, the other way round
    // it would be 513.
    hardDisk.overwriteTime = 0x0102;
    hardDisk.cryptoTime = 7;
    hardDisk.unrestricted[0] = true;
    VendorPage solidState;
    // 0x06 offers overwrite and block erase, but for solid state only block erase is expected,
    // with its time of 90; the 999 must not appear.
    solidState.methods = 0x06;
    solidState.blockEraseTime = 90;
    solidState.overwriteTime = 999;
    VendorPage wrongLength = hardDisk;
    // Only the length byte differs from the good page, so the length alone must cause the page to
    // be dropped and the operation codes to be asked.
    wrongLength.length = 0x3C;
    const std::string SAS = PD::ATTR_VALUE_INTERFACE_SAS;
    const std::string SAS_SSD = PD::ATTR_VALUE_INTERFACE_SAS_SSD;
    const Sim::CissReply notSupported = dataReply(opcodeReply(1, false));
    // Unrestricted exit comes from the page's bits or, without a usable page, from the AUSE bit of
    // a supported method. The operation codes carry no times, hence 0/0. The check condition
    // 5/0x20 (invalid command operation code) on the overwrite question counts as not supported
    // and does not undo the block erase found before it.
    const Row rows[] = {
        {"hard disk page",
         SAS,
         true,
         dataReply(hardDisk.bytes()),
         {},
         "SC-OUV lock 3---- time 258/7"},
        {"4K hard disk page",
         SAS + "_4K",
         true,
         dataReply(hardDisk.bytes()),
         {},
         "SC-OUV lock 3---- time 258/7"},
        {"4K solid state page",
         SAS_SSD + "_4K",
         true,
         dataReply(solidState.bytes()),
         {},
         "S-B--V lock 3---- time 90/0"},
        {"page of the wrong length",
         SAS,
         true,
         dataReply(wrongLength.bytes()),
         {dataReply(opcodeReply(3, true)), notSupported, dataReply(opcodeReply(3, false))},
         "SC-OU- lock 3---- time 0/0"},
        {"page not listed",
         SAS,
         false,
         Sim::CissReply(),
         {notSupported, dataReply(opcodeReply(3, false)), checkCondition(5, 0x20, 0)},
         "S-B--- lock 3---- time 0/0"},
        {"nothing supported",
         SAS_SSD,
         false,
         Sim::CissReply(),
         {notSupported, notSupported, notSupported},
         "------ lock 3---- time 0/0"},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        controllerFacts(false, AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO);
        driveFacts(PD::ATTR_VALUE_PROTOCOL_SAS, row.interface);
        uint8_t buffer[512];
        // The buffer only helps to build the command whose block becomes the rule's key. The
        // lengths 96 and 512 are part of that block, so they must equal what Sanitize requests or
        // the rule will not match.
        answer(SCSIReadVPDPage(buffer, 96, 0x00), dataReply(supportedPagesReply(row.listed)));
        if (row.listed)
            answer(VPDPageD0(buffer), row.page);
        // SANITIZE service actions in the order of the opcodes column: 3 crypto, 2 block erase, 1
        // overwrite. A row may list at most three replies.
        const uint8_t actions[] = {3, 2, 1};
        for (size_t i = 0; i < row.opcodes.size(); ++i)
            answer(SCSIReportSupportedOpCodes(buffer, 512, 0x48, actions[i], 2), row.opcodes[i]);
        Sanitize sanitize(*driveDevice);
        EXPECT_EQ(row.expected, factsOf(sanitize)) << row.name;
        EXPECT_TRUE(sanitize.mDirectAccessSanitize) << row.name;
        // The exact count catches needless questions: a good page makes 2 commands, a page of the
        // wrong length 1 + 1 + 3 = 5.
        EXPECT_EQ(1u + (row.listed ? 1 : 0) + row.opcodes.size(), driveCdbs().size()) << row.name;
        EXPECT_TRUE(ctrl->bmicCommands().empty()) << row.name;
    }
}

// A SATA drive: the vendor log when the directory lists it, else word 59 of
// the identify data, with unrestricted exit equal to support.
TEST_F(DriveSanitizeTest, SataDriveAskedDirectly) {
    struct Row {
        const char *name;
        std::string interface;
        bool vendorLog;
        Bytes page;
        bool identifyAsked;
        uint8_t word59High;
        std::string expected;
    };
    VendorPage all;
    all.methods = 0x0E;
    all.overwriteTime = 11;
    all.blockEraseTime = 22;
    all.cryptoTime = 33;
    all.unrestricted[2] = true;
    VendorPage wrongLength = all;
    wrongLength.length = 0x3C;
    const std::string SATA = PD::ATTR_VALUE_INTERFACE_SATA;
    const std::string SATA_SSD = PD::ATTR_VALUE_INTERFACE_SATA_SSD;
    // The same log with all three methods (0x0E) gives a different result per interface: hard
    // disks drop block erase, solid state drops overwrite, and 4K solid state drops both, leaving
    // no first time. Word 59 is not filtered that way: 0xA0 sets bits 15 and 13, block erase and
    // crypto, and both stay for the 4K drive. 0x1F sets none of the method bits 15 to 13, so
    // nothing is supported.
    const Row rows[] = {
        {"hard disk log", SATA, true, all.bytes(), false, 0, "SC-OUV lock 3---- time 11/33"},
        {"solid state log", SATA_SSD, true, all.bytes(), false, 0, "SCB-UV lock 3---- time 22/33"},
        {"4K solid state: crypto only", SATA_SSD + "_4K", true, all.bytes(), false, 0,
         "SC--UV lock 3---- time 0/33"},
        {"log of the wrong length", SATA_SSD + "_4K", true, wrongLength.bytes(), true, 0xA0,
         "SCB-U- lock 3---- time 0/0"},
        {"no vendor log", SATA, false, Bytes(), true, 0x40, "S--OU- lock 3---- time 0/0"},
        {"nothing in word 59", SATA, false, Bytes(), true, 0x1F, "------ lock 3---- time 0/0"},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        controllerFacts(false, AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO);
        driveFacts(PD::ATTR_VALUE_PROTOCOL_SATA, row.interface);
        uint8_t buffer[512];
        answer(ATAReadLogExt(0x00, 0, 1, buffer, 512),
               ataReply(Registers(), logDirectory(row.vendorLog)));
        if (row.vendorLog)
            answer(ATAReadLogExt(0xD0, 0, 1, buffer, 60), ataReply(Registers(), row.page));
        if (row.identifyAsked)
            answer(ATAIdentify(), ataReply(Registers(), identifyDevice(row.word59High)));
        Sanitize sanitize(*driveDevice);
        EXPECT_EQ(row.expected, factsOf(sanitize)) << row.name;
        // A log of the wrong length costs three commands: directory, log and identify.
        EXPECT_EQ(1u + (row.vendorLog ? 1 : 0) + (row.identifyAsked ? 1 : 0), driveCdbs().size())
            << row.name;
    }
}

// Nobody is asked anything when the controller neither sanitizes nor belongs
// to a direct-access family, when the switches forbid direct access, or when
// the drive speaks another protocol (NVMe).
TEST_F(DriveSanitizeTest, DrivesThatAreNeverAsked) {
    struct Row {
        const char *name;
        const char *family;
        bool sanitizeSwitch;
        bool directSwitch;
        std::string protocol;
        bool direct;
    };
    // The NVMe row passes the family and switch checks, so direct access is true, yet its protocol
    // has no sanitize question to send. The other rows stop before that and leave the flag false.
    const Row rows[] = {
        {"other family", "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK", true, true,
         PD::ATTR_VALUE_PROTOCOL_SAS, false},
        {"sanitize switch off", AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO, false, true,
         PD::ATTR_VALUE_PROTOCOL_SAS, false},
        {"direct switch off", AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO, true, false,
         PD::ATTR_VALUE_PROTOCOL_SATA, false},
        {"NVMe drive", AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO, true, true,
         PD::ATTR_VALUE_PROTOCOL_NVME, true},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        GlobalCapabilityMaskClass::m_SanitizeSupport = row.sanitizeSwitch;
        GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = row.directSwitch;
        controllerFacts(false, row.family);
        driveFacts(row.protocol, PD::ATTR_VALUE_INTERFACE_SAS);
        Sanitize sanitize(*driveDevice);
        EXPECT_EQ("------ lock 3---- time 0/0", factsOf(sanitize)) << row.name;
        EXPECT_EQ(row.direct, sanitize.mDirectAccessSanitize) << row.name;
        // This looks at everything the controller received, not only at the drive's LUN.
        EXPECT_TRUE(ctrl->commands().empty()) << row.name;
    }
    // A device that is not a physical drive reads nothing at all.
    const Core::DevicePtr controllerPointer(controllerDevice);
    // The controller device stands in for any non-drive; mPhysicalDrive stays null, so users of
    // the object must check it.
    Sanitize notADrive(controllerPointer);
    EXPECT_EQ(nullptr, notADrive.mPhysicalDrive);
    EXPECT_EQ("------ lock 3---- time 0/0", factsOf(notADrive));
}

// isWhiteListed changes the text it is given. With the "NORVIK " prefix it removes the prefix and
// the trailing blanks, even for an unlisted model; without the prefix the text stays as it was, so
// trailing blanks then prevent a match. A vendor page answers true before the model matters and
// leaves it untouched.
TEST_F(DriveSanitizeTest, WhiteList) {
    struct Row {
        const char *name;
        std::string model;
        bool vendorPage;
        bool expected;
        std::string after;
    };
    // Read from the table itself, so the rows survive a change of models as long as entry 3 lies
    // before the empty end entry.
    const std::string listed = Sanitize::mWhiteList[3];
    const Row rows[] = {
        {"prefix, model, blanks", "NORVIK " + listed + "      ", false, true, listed},
        {"model alone", listed, false, true, listed},
        {"model and blanks without prefix", listed + "  ", false, false, listed + "  "},
        {"unlisted", "NORVIK VZX0000AAAA", false, false, "VZX0000AAAA"},
        {"the empty end entry never matches", "NORVIK ", false, false, ""},
        {"vendor page answers true", "anything", true, true, "anything"},
    };
    // Neither the controller nor this family lets Sanitize ask anything, so the objects below need
    // no scripted replies, and the vendor page flag is set by hand.
    controllerFacts(false, "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK");
    for (const Row &row : rows) {
        Sanitize sanitize(*driveDevice);
        sanitize.mVendorPagePresent = row.vendorPage;
        std::string model = row.model;
        EXPECT_EQ(row.expected, sanitize.isWhiteListed(model)) << row.name;
        EXPECT_EQ(row.after, model) << row.name;
    }
    // Stops one short of the end, because the last entry is the empty one checked below; the
    // others must all be 11 characters long.
    for (size_t i = 0; i + 1 < Sanitize::WHITE_LIST_SIZE; ++i)
        EXPECT_EQ(11u, Sanitize::mWhiteList[i].size()) << i;
    EXPECT_TRUE(Sanitize::mWhiteList[Sanitize::WHITE_LIST_SIZE - 1].empty());
}
