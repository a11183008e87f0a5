/*
 * Checks how address text and a request record become device ioctls, and how the answer comes back
 * into the record. The command block builders and the sense decoder are tested on plain buffers;
 * the remaining sends run against a simulated kernel. There a test scripts handlers on a device
 * node, passes an Address as text to a Command function, then compares the recorded calls, the
 * output fields and often the log lines. Handlers set with expect() are used up by calls and
 * checked by expectAllConsumed(), while those set with on() stay in place. Tables that count calls
 * per row must call clearCalls() before the send.
 */
#include "cissstructures.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "interfacesysmodcommand.h"
#include "linux_sis.h"
#include "scsicommandhandler.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_aac.h"
#include "sim/sim_ciss.h"
#include "sim/sim_csmi.h"
#include "sim/sim_nvme.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <linux/nvme_ioctl.h>
#include <scsi/sg.h>

using namespace Interface::SysMod;
using CommandTest::Address;
using CommandTest::bytes;
using CommandTest::pattern;
using Sim::Bytes;

namespace {

const char *const DISPATCH_SG_NODE = "/dev/sg1";
const char *const DISPATCH_BSG_NODE = "/dev/bsg/c0";
const char *const DISPATCH_CISS_NODE = "/dev/tciss/c0d0";
const char *const DISPATCH_AAC_NODE = "/dev/aac0";
const char *const DISPATCH_CSMI_NODE = "/dev/mpt2ctl";

const uint8_t TEST_UNIT_READY[6] = {0, 0, 0, 0, 0, 0};

// SetUp creates the five nodes above, so opening them works. Tests of open errors rely on other
// paths, such as /dev/sg9, /dev/tciss/c9 and /dev/aac7, staying absent; adding one of them here
// would turn an expected ENOENT into a successful open.
class DispatchTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        for (const char *node : {DISPATCH_SG_NODE, DISPATCH_BSG_NODE, DISPATCH_CISS_NODE,
                                 DISPATCH_AAC_NODE, DISPATCH_CSMI_NODE})
            ASSERT_TRUE(fs.deviceNode(node)) << node;
    }

    // Returns the device already registered for the path, so handlers scripted earlier on it stay
    // in force, and registers one on first use.
    Sim::SimDevice &dev(const std::string &path) {
        Sim::SimDevice *found = kernel.device(path);
        return found != nullptr ? *found : kernel.addDevice(path);
    }
};

// The two address arguments have different roles: protocolAddress names the target itself,
// parentAddress the device above it. Both are plain strings, so swapping them still compiles. The
// sends take the result of text(), not this record.
Address addressOf(const char *node, int protocol, const char *protocolAddress,
                  const char *parent = "", const char *kind = "", const char *busType = "") {
    Address address;
    address.node = node;
    address.protocol = protocol;
    address.protocolAddress = protocolAddress;
    address.parentAddress = parent;
    address.deviceKind = kind;
    address.busType = busType;
    return address;
}

// IDENTIFY DEVICE (0xEC) into one sector.
struct DispatchIdentify {
    // request.data points into this vector, so the vector must live as long as the request. A copy
    // of the whole struct would still point at the buffer of the object it was copied from.
    Bytes data = Bytes(512, 0);
    Command::ATARequest request;

    DispatchIdentify() {
        request.direction = Command::DIRECTION_READ;
        request.timeout = 15;
        request.device = 0xA0;
        request.command = 0xEC;
        request.data = data.data();
        request.dataLength = 512;
        // Stale outputs from an earlier use of the record.
        request.outStatus = 0x51;
        request.outError = 0x04;
        // No test expects a SCSI status of 9, so a send that leaves the field untouched is
        // noticed. The expected values are 0 and 2.
        request.scsiStatus = 9;
    }
};

// TEST UNIT READY over SG_IO (protocol SCSI) to a node.
bool sendTestUnitReady(const char *node) {
    Bytes cdb(TEST_UNIT_READY, TEST_UNIT_READY + 6);
    Command::SCSIRequest request;
    request.direction = Command::DIRECTION_NONE;
    request.cdb = cdb.data();
    request.cdbLength = 6;
    // Protocol 5 needs no protocol address, since the node itself is the target. The request holds
    // a pointer to cdb, which stays alive until this call returns.
    return Command::SendSCSIRequest(addressOf(node, 5, "").text(), request);
}

// The 16-bit arguments split into a high and a low register when decoded: LBA low 0x1234 gives
// lbaLowHigh 0x12 and lbaLow 0x34. Status 0x50 has bit 0, the error bit, clear.
const Bytes ATA_REGISTERS_OK =
    Sim::ataStatusDescriptor(0x00, 0x0001, 0x1234, 0x5678, 0x9ABC, 0xE0, 0x50);

} // namespace

// --- command blocks ------------------------------------------------------------------------

TEST(BMICCommandBlock, Fields) {
    struct Row {
        const char *name;
        uint32_t direction;
        uint8_t opcode;
        uint32_t driveIndex, blockNumber, dataLength, blockCount;
        Bytes cdb;
    };
    // Byte 0 is 0x26 for a read and 0x27 otherwise. Drive index 258 is 0x0102, so 0x02 goes to
    // byte 1 and 0x01 to byte 9. Bytes 2 to 5 hold the block number and bytes 7 and 8 the data
    // length, both high byte first: 512 gives 02 00. A non-zero block count replaces the length.
    // In the third row 0x12345 loses its top digit and leaves 0x2345 in both 16-bit fields.
    const Row rows[] = {
        {"read", 0, 0x11, 258, 1, 512, 0, {0x26, 0x02, 0, 0, 0, 0x01, 0x11, 0x02, 0x00, 0x01}},
        {"block count wins", 0, 0x11, 258, 1, 512, 4, {0x26, 0x02, 0, 0, 0, 1, 0x11, 0, 4, 0x01}},
        {"write, 16-bit fields cut",
         2,
         0x90,
         0x12345,
         0xA1B2C3D4,
         0x12345,
         0,
         {0x27, 0x45, 0xA1, 0xB2, 0xC3, 0xD4, 0x90, 0x23, 0x45, 0x23}},
        {"no data counts as write", 5, 0x01, 0, 0, 0, 0, {0x27, 0, 0, 0, 0, 0, 0x01, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        Command::BMICRequest request;
        request.direction = row.direction;
        request.opcode = row.opcode;
        request.driveIndex = row.driveIndex;
        request.blockNumber = row.blockNumber;
        request.dataLength = row.dataLength;
        request.blockCount = row.blockCount;
        // Left uninitialised, so the comparison holds only if the builder writes all ten bytes,
        // zeros included.
        uint8_t cdb[10];
        Command::buildBMICCommandBlock(request, cdb);
        EXPECT_EQ(row.cdb, bytes(cdb, 10)) << row.name;
    }
}

// The block is the 16-byte ATA PASS-THROUGH (0x85). Byte 1 holds the protocol shifted left by one
// plus the extend bit: PIO in is 4, giving 0x09, PIO out is 5, giving 0x0B, and non-data is 3,
// giving 0x07. Byte 2 is 0x26, with 0x08 added for data coming in. Its 0x20 bit asks for the
// registers back in sense data even on success, which is why a good answer arrives as a check
// condition.
TEST(ATACommandBlock, ProtocolsAndCounts) {
    struct Row {
        const char *name;
        uint32_t direction;
        uint8_t count, countHigh;
        uint32_t dataLength;
        uint8_t byte1, byte2, byte5, byte6;
    };
    // With no count given, the sector count is the data length divided by 512, split over bytes 5
    // and 6. So 512 * 512 bytes are 512 sectors, 0x0200, giving 2 and 0. A count from the caller
    // wins: countHigh 1 and count 3 stay, although 512 bytes would make one sector.
    const Row rows[] = {
        {"PIO in, count from one sector", 0, 0, 0, 512, 0x09, 0x2E, 0, 1},
        {"PIO in, 512 sectors", 0, 0, 0, 512 * 512, 0x09, 0x2E, 2, 0},
        {"PIO out", 2, 0, 0, 1024, 0x0B, 0x26, 0, 2},
        {"both counts as out", 4, 0, 0, 512, 0x0B, 0x26, 0, 1},
        {"non-data", 5, 0, 0, 0, 0x07, 0x26, 0, 0},
        {"given count kept", 0, 3, 1, 512, 0x09, 0x2E, 1, 3},
    };
    for (const Row &row : rows) {
        Command::ATARequest request;
        request.direction = row.direction;
        request.count = row.count;
        request.countHigh = row.countHigh;
        request.dataLength = row.dataLength;
        // The registers get distinct values, so two swapped bytes show up in the comparison. In
        // the block the high byte of each pair comes before its low byte.
        request.featuresHigh = 0xF1;
        request.features = 0xF2;
        request.lbaLowHigh = 0xA1;
        request.lbaLow = 0xA2;
        request.lbaMidHigh = 0xB1;
        request.lbaMid = 0xB2;
        request.lbaHighHigh = 0xC1;
        request.lbaHigh = 0xC2;
        request.device = 0x40;
        request.command = 0x25;
        uint8_t cdb[16];
        Command::buildATACommandBlock(request, cdb);
        Bytes expected = {0x85, row.byte1, row.byte2, 0xF1, 0xF2, row.byte5, row.byte6, 0xA1,
                          0xA2, 0xB1,      0xB2,      0xC1, 0xC2, 0x40,      0x25,      0x00};
        EXPECT_EQ(expected, bytes(cdb, 16)) << row.name;
    }
}

// The decoder succeeds when it finds ATA registers in the sense data and the error bit of the
// status register is clear. A false result can therefore still come with filled registers, as the
// two error bit rows show.
TEST(ATARegisters, FromFixedAndDescriptorSense) {
    struct Row {
        const char *name;
        Bytes sense;
        bool ok;
        Bytes registers; // error, countHigh, count, lbaLowHigh, lbaLow, lbaMidHigh, lbaMid,
                         // lbaHighHigh, lbaHigh, device, status
    };
    // Fixed format has room for a reduced set of registers. Bytes 8 to 11 are taken as one LBA
    // with the highest byte first, so 0x44 in byte 11 becomes lbaLow and 0x11 in byte 8 becomes
    // lbaHighHigh. countHigh, lbaLowHigh and lbaMidHigh have no source here and are expected as 0.
    Bytes fixed(18, 0);
    fixed[0] = 0x70;
    fixed[3] = 0x04; // error
    fixed[4] = 0x50; // status
    fixed[5] = 0xE0; // device
    fixed[6] = 0x01; // count
    // Additional sense length: 10 bytes after the 8-byte header make up the 18 bytes of this
    // buffer.
    fixed[7] = 10;
    fixed[8] = 0x11;
    fixed[9] = 0x22;
    fixed[10] = 0x33;
    fixed[11] = 0x44;
    Bytes fixedShort = fixed;
    // Length 3 ends the valid sense data at byte 10, one short of the last LBA byte. All four LBA
    // bytes are then ignored, while error, status, device and count in bytes 3 to 6 still decode.
    fixedShort[7] = 3; // no LBA bytes
    Bytes fixedError = fixed;
    // Deferred sense codes (0x71 here, 0x73 below) must decode like the current ones, 0x70 and
    // 0x72. The failure comes from status 0x51 with bit 0 set: the error register is 0x04 in the
    // successful row as well.
    fixedError[0] = 0x71;
    fixedError[4] = 0x51;
    Bytes descriptor = Sim::descriptorSense(1, 0, 0x1D, ATA_REGISTERS_OK);
    Bytes descriptorError =
        Sim::descriptorSense(1, 0, 0x1D, Sim::ataStatusDescriptor(0x04, 0, 0, 0, 0, 0xE0, 0x51));
    descriptorError[0] = 0x73;
    // The first descriptor byte is its type. An ATA status return has type 0x09; this one has type
    // 0x00, so its contents must not be read as registers.
    Bytes otherDescriptor =
        Sim::descriptorSense(1, 0, 0x1D, Bytes{0x00, 0x0A, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes emptyDescriptor = Sim::descriptorSense(1, 0, 0x1D);
    // Eleven zeros, the expected registers when nothing could be decoded. Together with the 0xFF
    // values set in the loop they prove that old outputs are cleared on failure too.
    const Bytes none(11, 0);
    const Row rows[] = {
        {"fixed", fixed, true, {0x04, 0, 0x01, 0, 0x44, 0, 0x33, 0x11, 0x22, 0xE0, 0x50}},
        {"fixed without LBA", fixedShort, true, {0x04, 0, 0x01, 0, 0, 0, 0, 0, 0, 0xE0, 0x50}},
        {"fixed with error bit",
         fixedError,
         false,
         {0x04, 0, 0x01, 0, 0x44, 0, 0x33, 0x11, 0x22, 0xE0, 0x51}},
        {"descriptor",
         descriptor,
         true,
         {0x00, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xE0, 0x50}},
        {"descriptor with error bit",
         descriptorError,
         false,
         {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x51}},
        {"descriptor without ATA descriptor", otherDescriptor, false, none},
        {"descriptor without descriptors", emptyDescriptor, false, none},
        {"no sense data", Bytes(64, 0), false, none},
        {"vendor sense", Bytes{0x7F, 0, 0, 0, 0x50}, false, none},
    };
    for (const Row &row : rows) {
        Command::ATARequest request;
        request.outStatus = 0xFF; // cleared first
        request.outLbaHigh = 0xFF;
        Bytes sense = row.sense;
        // Padding to 64 bytes means the buffer size no longer tells how much sense data is valid.
        // The decoder has to go by the additional length byte, which the row without LBA depends
        // on.
        sense.resize(64, 0);
        EXPECT_EQ(row.ok, Command::decodeATARegisters(sense.data(), sense.size(), request))
            << row.name;
        Bytes registers = {request.outError,      request.outCountHigh,   request.outCount,
                           request.outLbaLowHigh, request.outLbaLow,      request.outLbaMidHigh,
                           request.outLbaMid,     request.outLbaHighHigh, request.outLbaHigh,
                           request.outDevice,     request.outStatus};
        EXPECT_EQ(row.registers, registers) << row.name;
        // The response code is stored for failed decodes as well, including 0x7F and the 0 of an
        // empty buffer.
        EXPECT_EQ(row.sense[0], request.senseResponseCode) << row.name;
    }
    // A sense buffer too short for the registers reads nothing beyond it.
    Command::ATARequest request;
    // Twelve bytes cover the 8-byte header and the first 4 bytes of the descriptor, so the status
    // register lies outside. A null buffer of length 0 must also be refused.
    EXPECT_FALSE(Command::decodeATARegisters(descriptor.data(), 12, request));
    EXPECT_FALSE(Command::decodeATARegisters(nullptr, 0, request));
}

// --- protocol to request code ----------------------------------------------------------------

TEST_F(DispatchTest, ScsiRequestReachesTheTransportOfItsProtocol) {
    struct Row {
        int protocol;
        const char *node;
        const char *address;
        unsigned long code; // 0: refused without a call
        const char *logName;
    };
    // For protocols 0 and 1 the node decides the ioctl: the CISS node gets CISS_PASSTHRU_IOCTL and
    // the bsg node SG_IO. Protocols 6 to 9 are refused without a call, though 7 and 8 still have a
    // name in the log.
    const Row rows[] = {
        {0, DISPATCH_CISS_NODE, "CISS:0000000000000000", CISS_PASSTHRU_IOCTL, "CISS"},
        {0, DISPATCH_BSG_NODE, "CISS:0000000000000000", SG_IO, "CISS"},
        {1, DISPATCH_CISS_NODE, "CISS:0102030405060708", CISS_PASSTHRU_IOCTL, "CISS_PQI"},
        {1, DISPATCH_BSG_NODE, "CISS:0102030405060708", SG_IO, "CISS_PQI"},
        {2, DISPATCH_AAC_NODE, "SCSI:0:1:0", FSACTL_SEND_RAW_SRB, "SIS"},
        {3, DISPATCH_CSMI_NODE, "CSMI:1:500605B000000001", CSMI_CC_SSP_PASSTHRU, "CSMI"},
        {4, DISPATCH_CSMI_NODE, "CISS:0102030405060708", CSMI_CC_SSP_PASSTHRU, "CSMI_PQI"},
        {5, DISPATCH_SG_NODE, "", SG_IO, "SCSI"},
        {5, DISPATCH_BSG_NODE, "", SG_IO, "SCSI"},
        {6, DISPATCH_SG_NODE, "", 0, "Unknown"},
        {7, DISPATCH_CISS_NODE, "CISS:0102030405060708", 0, "ESXnNVZA"},
        {8, DISPATCH_CISS_NODE, "CISS:0102030405060708", 0, "ESXnPQI"},
        {9, DISPATCH_CISS_NODE, "CISS:", 0, "Unknown"},
    };
    for (const Row &row : rows) {
        // The node gets handlers for all four ioctls, so a send that picks the wrong one is still
        // answered and recorded, and the comparison of request codes below reports it. They are
        // set with on() because a row uses at most one of them, which expect() would count as left
        // over.
        dev(row.node).on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
        dev(row.node).on(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
        dev(row.node).on(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(Sim::SrbReply()));
        dev(row.node).on(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(Sim::csmiSspReply(0, Bytes())));
        kernel.clearCalls();
        CommandTest::LogCapture log(32);

        Bytes cdb(TEST_UNIT_READY, TEST_UNIT_READY + 6);
        Command::SCSIRequest request;
        request.direction = Command::DIRECTION_NONE;
        request.timeout = 5;
        request.cdb = cdb.data();
        request.cdbLength = 6;
        // Stale values that must read 0 afterwards, even in the refused rows. The send therefore
        // has to clear them before it looks at the protocol.
        request.commandStatus = 7;
        request.lowLevelStatus = 7;
        std::string name = std::to_string(row.protocol) + " " + row.node;
        bool result = Command::SendSCSIRequest(
            addressOf(row.node, row.protocol, row.address).text(), request);
        EXPECT_EQ(row.code != 0, result) << name;
        EXPECT_EQ(0u, request.lowLevelStatus) << name;
        EXPECT_EQ(0, request.commandStatus) << name;
        if (row.code == 0) {
            EXPECT_TRUE(kernel.calls().empty()) << name;
        } else {
            ASSERT_EQ(1u, kernel.calls().size()) << name;
            EXPECT_EQ(row.code, kernel.calls()[0].request) << name;
        }
        // The request trace, then the protocol line.
        std::vector<std::string> lines = log.lines();
        // Only a lower limit, because a transport may add lines of its own in between. The first
        // two lines are checked by position and the status line as the last one. The twelve digits
        // in SCSI(...) are the six command bytes in hex.
        ASSERT_GE(lines.size(), 3u) << name;
        EXPECT_EQ("SCSI(000000000000)", lines[0]) << name;
        EXPECT_EQ(std::string("Protocol (") + row.logName + ") Address: " + row.address, lines[1])
            << name;
        EXPECT_EQ(std::string("SCSI(000000000000) Status:") + (result ? "OK" : "Failed") +
                      ",bStatus:0,LLCode:0x00000000",
                  lines.back())
            << name;
    }
    kernel.expectAllConsumed();
}

TEST_F(DispatchTest, ScsiRequestLogsTheParentAndReportsOpenErrors) {
    // Scripted for one call: the second send below fails while opening its node and must not reach
    // an ioctl.
    dev(DISPATCH_SG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    CommandTest::LogCapture log(32);
    Bytes cdb(TEST_UNIT_READY, TEST_UNIT_READY + 6);
    Command::SCSIRequest request;
    request.cdb = cdb.data();
    request.cdbLength = 6;
    EXPECT_TRUE(Command::SendSCSIRequest(
        addressOf(DISPATCH_SG_NODE, 5, "", "CSMI:0:1122334455667788").text(), request));
    std::vector<std::string> lines = log.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("Protocol (SCSI) Address: ", lines[1]);
    EXPECT_EQ("Parent Protocol Address: CSMI:0:1122334455667788", lines[2]);

    // Reset so that the ENOENT checked below must come from the second send, which reuses the same
    // request.
    request.lowLevelStatus = 0;
    EXPECT_FALSE(Command::SendSCSIRequest(addressOf("/dev/sg9", 5, "").text(), request));
    EXPECT_EQ(uint32_t(ENOENT), request.lowLevelStatus);
    kernel.expectAllConsumed();
}

// --- BMIC ----------------------------------------------------------------------------------------

TEST_F(DispatchTest, BmicRequestCommandBlockAndCommandStatus) {
    struct Row {
        int protocol;
        uint16_t commandStatus; // expected after the send; the controller says 1
    };
    // The controller answers both rows with command status 1. Protocol 0 hands it to the caller
    // and protocol 1 reports 0, yet both sends succeed and deliver their data.
    const Row rows[] = {{0, 1}, {1, 0}};
    for (const Row &row : rows) {
        Sim::CissReply reply;
        reply.commandStatus = 1;
        reply.data = pattern(512, 8);
        dev(DISPATCH_CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
        kernel.clearCalls();
        CommandTest::LogCapture log(16);
        Bytes data(512, 0);
        Command::BMICRequest request;
        request.direction = Command::DIRECTION_READ;
        request.timeout = 45;
        request.opcode = 0x11;
        request.driveIndex = 258;
        request.blockNumber = 1;
        request.data = data.data();
        request.dataLength = 512;
        // Field 21 is the controller for both address roles, whatever fields 23
        // and 24 say.
        Address address = addressOf(DISPATCH_CISS_NODE, row.protocol, "CISS:0000000000000000",
                                    "CISS:0102030405060708", "EXPANDER");
        std::string name = "protocol " + std::to_string(row.protocol);
        EXPECT_TRUE(Command::SendBMICRequest(address.text(), request)) << name;
        EXPECT_EQ(row.commandStatus, request.commandStatus) << name;
        EXPECT_EQ(0u, request.lowLevelStatus) << name;
        EXPECT_EQ(pattern(512, 8), data) << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
        // Eight zero bytes address the controller. Had the send used the parent address,
        // 0102030405060708 would appear here.
        EXPECT_EQ(Bytes(8, 0), sent.lun) << name;
        EXPECT_EQ(10, sent.cdbLength) << name;
        // sent.cdb holds the full 16-byte field, so it is cut to the ten bytes in use. They match
        // the "read" row of the BMICCommandBlock test, which has the same inputs.
        EXPECT_EQ((Bytes{0x26, 0x02, 0, 0, 0, 0x01, 0x11, 0x02, 0x00, 0x01}),
                  Bytes(sent.cdb.begin(), sent.cdb.begin() + 10))
            << name;
        EXPECT_EQ(45, sent.timeout) << name;
        // The log shows the opcode and block number in hex, and the status is OK for both rows,
        // including the one that returns command status 1.
        EXPECT_EQ(
            (std::vector<std::string>{"BMIC(11,00000001) Dir:In,DBS:512", "BMIC(11) Status:OK"}),
            log.lines())
            << name;
    }
    kernel.expectAllConsumed();
}

// Protocol 1 with an expander as parent, this time over SG_IO. The target is still the controller,
// so the ten command bytes must go out as built. A request without data gets the write opcode
// 0x27, as in the command block test.
TEST_F(DispatchTest, BmicRequestToADeviceLunOnBsgGoesToTheController) {
    dev(DISPATCH_BSG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    Command::BMICRequest request;
    request.direction = Command::DIRECTION_NONE;
    request.opcode = 0x01;
    Address address = addressOf(DISPATCH_BSG_NODE, 1, "CISS:0000000000000000",
                                "CISS:0102030405060708", "EXPANDER");
    EXPECT_TRUE(Command::SendBMICRequest(address.text(), request));
    ASSERT_EQ(1u, kernel.calls().size());
    Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
    EXPECT_EQ(10u, sent.cdb.size()); // not tunnelled
    EXPECT_EQ(0x27, sent.cdb[0]);
    kernel.expectAllConsumed();
}

TEST_F(DispatchTest, SendMadeWhileAnotherIsUnderWayReachesItsOwnNode) {
    // The inner send goes out from inside the outer one's ioctl: each reaches
    // its own node, and the outer one keeps the CISS command status.
    Sim::CissReply reply;
    reply.commandStatus = 1;
    reply.data = pattern(512, 3);
    Sim::SimHandler answer = Sim::answerCiss(reply);
    // Starts false, so a true value later proves both that the handler ran and that the inner send
    // succeeded.
    bool innerResult = false;
    dev(DISPATCH_SG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    dev(DISPATCH_CISS_NODE).expect(CISS_PASSTHRU_IOCTL, [&](Sim::SimCall &call) {
        innerResult = sendTestUnitReady(DISPATCH_SG_NODE);
        return answer(call);
    });
    Bytes data(512, 0);
    Command::BMICRequest request;
    request.direction = Command::DIRECTION_READ;
    request.opcode = 0x11;
    request.data = data.data();
    request.dataLength = 512;
    EXPECT_TRUE(Command::SendBMICRequest(
        addressOf(DISPATCH_CISS_NODE, 0, "CISS:0000000000000000").text(), request));
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(1, request.commandStatus);
    EXPECT_EQ(pattern(512, 3), data);
    ASSERT_EQ(2u, kernel.calls().size());
    // The inner call is listed first although the outer ioctl began earlier: the outer one is
    // still inside its handler while the inner one completes.
    EXPECT_EQ(DISPATCH_SG_NODE, kernel.calls()[0].path);
    EXPECT_EQ(DISPATCH_CISS_NODE, kernel.calls()[1].path);

    // A later send of the thread starts clean.
    dev(DISPATCH_SG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    EXPECT_TRUE(sendTestUnitReady(DISPATCH_SG_NODE));
    ASSERT_EQ(3u, kernel.calls().size());
    EXPECT_EQ(DISPATCH_SG_NODE, kernel.calls()[2].path);

    // The outer send still reads its own fields after the inner one: its
    // failure names its own device file.
    const char *const nvmeNode = "/dev/nvme0";
    // SetUp does not create this node, and without it the send would fail at open instead of
    // reaching the handler with the bad status.
    ASSERT_TRUE(fs.deviceNode(nvmeNode));
    Sim::NvmeReply bad;
    bad.status = 0x010B;
    Sim::SimHandler failing = Sim::answerNvmeAdmin(bad);
    // Still true from the first part, so it has to be reset for the later check to mean anything.
    innerResult = false;
    dev(DISPATCH_SG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    dev(nvmeNode).expect(NVME_ADMIN_IOCTL_REQUEST, [&](Sim::SimCall &call) {
        innerResult = sendTestUnitReady(DISPATCH_SG_NODE);
        return failing(call);
    });
    CommandTest::LogCapture log(0x100);
    Bytes identify(4096, 0);
    Command::NVMERequest nvme;
    nvme.direction = Command::DIRECTION_READ;
    nvme.command.opcode = 0x06;
    // The buffer is given twice, as an integer address in the command and as a pointer in the
    // request, with matching sizes. Opcode 0x06 with cdw10 1 is Identify Controller, which returns
    // 4096 bytes.
    nvme.command.addr = uintptr_t(identify.data());
    nvme.command.data_len = uint32_t(identify.size());
    nvme.command.cdw10 = 1;
    nvme.buffer = identify.data();
    nvme.bufferSize = uint32_t(identify.size());
    EXPECT_FALSE(Command::SendNVMERequest(addressOf(nvmeNode, 5, "").text(), nvme));
    EXPECT_TRUE(innerResult);
    // Any state the inner send left behind would show here as /dev/sg1. The comparison is with the
    // whole log, so the successful inner send must add no line under this capture.
    EXPECT_EQ(std::vector<std::string>{"SendNVMECommandEx failed for SPID_Driver_ID \"nvme\" "
                                       "version \"1.0\", device file \"/dev/nvme0\", slot \"S:3\""},
              log.lines());
    kernel.expectAllConsumed();
}

// --- ATA ---------------------------------------------------------------------------------------

TEST_F(DispatchTest, AtaRequestRegistersAndAnswer) {
    struct Row {
        const char *name;
        uint8_t scsiStatus;
        Bytes sense;
        bool result;
        uint8_t outStatus;
    };
    // Success needs three things together: SCSI status 2, registers in the sense data and a clear
    // error bit. With status 0 the same sense data still fills outStatus with 0x50, yet the send
    // returns false. Without sense data outStatus ends as 0, not as the stale 0x51.
    const Row rows[] = {
        {"check condition with registers", 2, Sim::descriptorSense(1, 0, 0x1D, ATA_REGISTERS_OK),
         true, 0x50},
        {"good status carries no registers", 0, Sim::descriptorSense(1, 0, 0x1D, ATA_REGISTERS_OK),
         false, 0x50},
        {"check condition without sense data", 2, Bytes(), false, 0},
        {"ATA error bit", 2,
         Sim::descriptorSense(1, 0, 0x1D, Sim::ataStatusDescriptor(0x04, 0, 0, 0, 0, 0xA0, 0x51)),
         false, 0x51},
    };
    for (const Row &row : rows) {
        Sim::CissReply reply;
        reply.scsiStatus = row.scsiStatus;
        reply.sense = row.sense;
        reply.data = pattern(512, 0x40);
        dev(DISPATCH_CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
        kernel.clearCalls();
        DispatchIdentify identify;
        // Larger than the 64 bytes that are copied and filled with 0xCC, so a write past the copy
        // would be seen in the last 32 bytes.
        Bytes callerSense(96, 0xCC);
        identify.request.sense = callerSense.data();
        identify.request.senseLength = uint32_t(callerSense.size());
        Address address = addressOf(DISPATCH_CISS_NODE, 0, "CISS:0000004000000000",
                                    "CISS:0000000000000000", "PHYSICAL_DRIVE");
        EXPECT_EQ(row.result, Command::SendATARequest(address.text(), identify.request))
            << row.name;
        EXPECT_EQ(row.scsiStatus, identify.request.scsiStatus) << row.name;
        EXPECT_EQ(0u, identify.request.lowLevelStatus) << row.name;
        EXPECT_EQ(row.outStatus, identify.request.outStatus) << row.name;
        EXPECT_EQ(row.sense.empty() ? 0 : 0x72, identify.request.senseResponseCode) << row.name;
        // The data reaches the caller in the failing rows too, so a false result does not mean an
        // untouched buffer.
        EXPECT_EQ(pattern(512, 0x40), identify.data) << row.name;
        // 32 sense bytes come back from the controller; the copy is 64 bytes.
        Bytes expectedSense = row.sense;
        // The order of the two resizes builds the expected picture: sense data padded with zeros
        // up to byte 64, then 32 bytes of the caller's own 0xCC. For the row without sense data
        // the first 64 bytes are all zero.
        expectedSense.resize(64, 0);
        expectedSense.resize(96, 0xCC);
        EXPECT_EQ(expectedSense, callerSense) << row.name;

        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
        EXPECT_EQ(16, sent.cdbLength) << row.name;
        // PIO in (0x09, 0x2E) with count 1 in byte 6, derived from the 512-byte buffer because the
        // request sets no count. Device 0xA0 and command 0xEC are in bytes 13 and 14.
        EXPECT_EQ((Bytes{0x85, 0x09, 0x2E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xA0, 0xEC, 0}), sent.cdb)
            << row.name;
    }
    kernel.expectAllConsumed();
}

TEST_F(DispatchTest, AtaRequestPaths) {
    // No protocol address but a SCSI bus type: SG_IO whatever field 20 says,
    // and the handler's answer without register decoding.
    dev(DISPATCH_SG_NODE).expect(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    {
        DispatchIdentify identify;
        EXPECT_TRUE(Command::SendATARequest(
            addressOf(DISPATCH_SG_NODE, 0, "", "", "", "SCSIPT").text(), identify.request));
        EXPECT_EQ(0, identify.request.scsiStatus);
        // The stale 0x51 is cleared, yet the send returns true with no registers. On this path a
        // true result says nothing about the ATA status.
        EXPECT_EQ(0, identify.request.outStatus);
        ASSERT_EQ(1u, kernel.calls().size());
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[0]);
        // Version 3 is the sg_io_hdr form that /dev/sg nodes take; bsg nodes use version 4.
        EXPECT_EQ(3, sent.version);
        EXPECT_EQ(0x85, sent.cdb[0]);
        // The 15 second timeout becomes 15 * 1000 + 1 milliseconds.
        EXPECT_EQ(15001u, sent.timeoutMs);
    }
    kernel.expectAllConsumed();
    // Dropping the recorded call lets the final check prove that none of the rows below reached an
    // ioctl.
    kernel.clearCalls();

    struct Row {
        const char *name;
        Address address;
        uint32_t lowLevelStatus;
    };
    // The low-level status tells the two kinds of refusal apart: 0 when the address offers no ATA
    // path, ENOENT when the node cannot be opened. The row with neither a path nor a node expects
    // ENOENT, so a missing path must not hide the open error.
    const Row rows[] = {
        {"logical drive address", addressOf(DISPATCH_CISS_NODE, 0, "BMIC:1"), 0},
        {"SIS address", addressOf(DISPATCH_AAC_NODE, 2, "SCSI:0:1:0"), 0},
        {"no path, open node", addressOf(DISPATCH_SG_NODE, 5, "", "", "", "ATA"), 0},
        {"no path, missing node", addressOf("/dev/sg9", 5, ""), uint32_t(ENOENT)},
        // Failed before reaching the device: nothing decoded.
        {"missing node", addressOf("/dev/tciss/c9", 0, "CISS:0000004000000000"), uint32_t(ENOENT)},
    };
    for (const Row &row : rows) {
        DispatchIdentify identify;
        EXPECT_FALSE(Command::SendATARequest(row.address.text(), identify.request)) << row.name;
        EXPECT_EQ(row.lowLevelStatus, identify.request.lowLevelStatus) << row.name;
        // DispatchIdentify presets these outputs to non-zero values, so the zeros prove they are
        // cleared even when no command was sent.
        EXPECT_EQ(0, identify.request.scsiStatus) << row.name;
        EXPECT_EQ(0, identify.request.outStatus) << row.name;
        EXPECT_EQ(0, identify.request.outError) << row.name;
    }
    EXPECT_TRUE(kernel.calls().empty());
}

// --- SMP, logical I/O, CSMI, adapter control -----------------------------------------------------

TEST(IsSMPCapableExpander, ByKindAndProtocol) {
    struct Row {
        int protocol;
        const char *kind;
        bool capable;
    };
    // Both conditions must hold: kind EXPANDER and protocol 1, 2, 4 or 8. The node /dev/x does not
    // exist and no simulated machine is set up, so the answer has to come from the address text
    // alone.
    const Row rows[] = {{1, "EXPANDER", true},  {2, "EXPANDER", true},  {4, "EXPANDER", true},
                        {8, "EXPANDER", true},  {0, "EXPANDER", false}, {3, "EXPANDER", false},
                        {5, "EXPANDER", false}, {1, "SEP", false},      {1, "", false}};
    for (const Row &row : rows)
        EXPECT_EQ(row.capable, Command::IsSMPCapableExpander(
                                   addressOf("/dev/x", row.protocol, "", "", row.kind).text()))
            << row.protocol << " " << row.kind;
}

TEST_F(DispatchTest, SmpAndLogicalIORequestsKeepTheirStatus) {
    // The order of these two lines matters, since both script the same ioctl on the same node: the
    // SMP request takes the EIO and the logical read after it takes the good reply.
    dev(DISPATCH_CISS_NODE).expectFailure(CISS_PASSTHRU_IOCTL, EIO);
    dev(DISPATCH_CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));

    Bytes response(16, 0);
    Command::SMPRequest smp;
    smp.response = response.data();
    smp.responseLength = 16;
    EXPECT_FALSE(Command::SendSMPRequest(addressOf(DISPATCH_CISS_NODE, 1, "CISS:0102030405060708",
                                                   "CISS:0000000000000000", "EXPANDER")
                                             .text(),
                                         smp));
    // The errno of the failed ioctl is handed to the caller in the request's own status field.
    EXPECT_EQ(uint32_t(EIO), smp.status);

    Bytes buffer(4096, 0);
    Command::LogicalIORequest io;
    io.direction = Command::DIRECTION_READ;
    io.startBlock = 0x20;
    io.buffer = buffer.data();
    io.size = 4096;
    io.status = 0xDEAD;
    EXPECT_TRUE(Command::SendLogicalIORequest(
        addressOf(DISPATCH_CISS_NODE, 0, "CISS:0000004000000000", "CISS:0000000000000000").text(),
        io));
    EXPECT_EQ(0u, io.status);
    ASSERT_EQ(2u, kernel.calls().size());
    Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[1]);
    // 0x88 is READ(16), whose transfer length ends in byte 13: 4096 bytes are 8 blocks of 512.
    EXPECT_EQ(0x88, sent.cdb[0]);
    EXPECT_EQ(8, sent.cdb[13]);

    // Made stale again to show that a refusal clears the status too. This address differs from the
    // one above in its protocol and in having no parent.
    io.status = 0xDEAD;
    EXPECT_FALSE(Command::SendLogicalIORequest(
        addressOf(DISPATCH_CISS_NODE, 1, "CISS:0000004000000000").text(), io));
    EXPECT_EQ(0u, io.status); // refused before any send
    kernel.expectAllConsumed();
}

TEST_F(DispatchTest, CsmiPauseAndResume) {
    struct Row {
        const char *address;
        uint8_t action;
        unsigned long code; // 0: refused
    };
    // A non-zero action pauses, 1 and 2 alike, and 0 resumes. The address must be of the CSMI kind
    // and include the SAS address after the second colon; "CSMI:7" has none and is refused.
    const Row rows[] = {
        {"CSMI:7:500605B000000001", 1, CSMI_CC_PAUSE_ACTIVITY},
        {"CSMI:7:500605B000000001", 2, CSMI_CC_PAUSE_ACTIVITY},
        {"CSMI:7:500605B000000001", 0, CSMI_CC_RESUME_ACTIVITY},
        {"CSMI:7", 1, 0},
        {"CISS:0102030405060708", 1, 0},
        {"", 0, 0},
    };
    // Set with on() because two rows use the pause handler.
    dev(DISPATCH_CSMI_NODE).on(CSMI_CC_PAUSE_ACTIVITY, Sim::answerCsmi(Sim::CsmiReply()));
    dev(DISPATCH_CSMI_NODE).on(CSMI_CC_RESUME_ACTIVITY, Sim::answerCsmi(Sim::CsmiReply()));
    for (const Row &row : rows) {
        kernel.clearCalls();
        Command::CSMIRequest request;
        request.action = row.action;
        std::string name = std::string(row.address) + " " + std::to_string(row.action);
        EXPECT_EQ(row.code != 0, Command::SendCSMIRequest(
                                     addressOf(DISPATCH_CSMI_NODE, 3, row.address).text(), request))
            << name;
        if (row.code == 0) {
            EXPECT_TRUE(kernel.calls().empty()) << name;
            continue;
        }
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        EXPECT_EQ(row.code, kernel.calls()[0].request) << name;
        Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[0]);
        EXPECT_EQ(92u, sent.length) << name;
        // Guards the slice below, which would run past the end of a shorter buffer. Bytes 20 to 27
        // hold the SAS address as binary, so the text 500605B000000001 becomes 50 06 05 B0 00 00
        // 00 01.
        ASSERT_GE(sent.buffer.size(), 28u) << name;
        EXPECT_EQ((Bytes{0x50, 0x06, 0x05, 0xB0, 0, 0, 0, 1}),
                  Bytes(sent.buffer.begin() + 20, sent.buffer.begin() + 28))
            << name;
    }
    kernel.expectAllConsumed();
}

TEST_F(DispatchTest, AdapterControlSendsTheResetRequestWithTheValue) {
    uint32_t seen = 0;
    // The handler copies the four bytes the ioctl argument points to, which shows that the value
    // is passed by address. It answers the first reset; the EPERM scripted next answers the
    // second.
    dev(DISPATCH_AAC_NODE).expect(FSACTL_RESET_IOP, [&seen](Sim::SimCall &call) {
        std::memcpy(&seen, call.arg, sizeof(seen));
        return 0;
    });
    dev(DISPATCH_AAC_NODE).expectFailure(FSACTL_RESET_IOP, EPERM);
    Address address = addressOf(DISPATCH_AAC_NODE, 2, "SCSI:0:1:0");
    EXPECT_TRUE(Command::AdapterControl(address.text(), 0xC0FFEE));
    EXPECT_EQ(0xC0FFEEu, seen);
    EXPECT_FALSE(Command::AdapterControl(address.text(), 1));
    // /dev/aac7 does not exist, so this call fails at open and adds no ioctl. The count below
    // therefore stays at the two resets sent to the existing node.
    EXPECT_FALSE(Command::AdapterControl(addressOf("/dev/aac7", 2, "").text(), 1));
    EXPECT_EQ(2u, kernel.calls().size());
    kernel.expectAllConsumed();
}
