/*
 * Checks how CSMICommandHandler sends CISS requests to a controller and what it hands back. A test
 * installs scripted answers on a simulated device, calls the handler, then reads the recorded
 * ioctl from the simulated kernel and compares it byte by byte or field by field. The same entry
 * point takes two roads: a CISS node gets the normal or the big pass-through ioctl, depending on
 * the data length, while a bsg node gets SG_IO. Answers must be installed before the call, and
 * recorded calls cleared or the kernel renewed between table rows, because the checks index calls
 * from the start. The last tests cover the trace texts and what may appear in the log.
 */
#include "csmicommandhandler.h"
#include "debuglog.h"
#include "devicenode.h"
#include "outputstream.h"
#include "requestrecords.h"
#include "testutil/logcapture.h"

#include "sim/fakefs.h"
#include "sim/sim_ciss.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <scsi/sg.h>

using Interface::SysMod::CISS_BIG_PASSTHRU_IOCTL;
using Interface::SysMod::CISS_PASSTHRU_IOCTL;
using Interface::SysMod::CSMICommandHandler;
using Interface::SysMod::DeviceNode;
using Sim::Bytes;

namespace {

// The node path decides the road inside the handler: this one leads to the CISS ioctls, the bsg
// path below to SG_IO.
const char *const CISS_CISS_NODE = "/dev/tciss/c0d0";
const char *const CISS_BSG_NODE = "/dev/bsg/c0";

// The bytes differ enough that a swapped or shortened copy of the address would show in the
// comparison with the sent structure.
const uint8_t LUN[8] = {0x00, 0x00, 0x00, 0x40, 0x01, 0x02, 0x03, 0x04};
// BMIC read, opcode 0x11, drive index 0x0102, block 1, 512 bytes.
const uint8_t BMIC_CDB[10] = {0x26, 0x02, 0x00, 0x00, 0x00, 0x01, 0x11, 0x02, 0x00, 0x01};

using TestUtil::LogCapture;

// Fixture whose send() covers the common case of one request to the CISS node. Tests that need
// their own sense buffer, CDB pointer or error code call the handler directly, because send()
// keeps its handler and sense bytes local and they are gone when it returns.
class CissTest : public Sim::SimMachineTest {
protected:
    // Both paths must exist in the simulated file system before a DeviceNode is built on them. A
    // path left out here, such as /dev/missing, fails to open with ENOENT.
    void SetUp() override {
        ASSERT_TRUE(fs.deviceNode(CISS_CISS_NODE));
        ASSERT_TRUE(fs.deviceNode(CISS_BSG_NODE));
    }

    // Sends one request to the CISS node and returns what the controller saw.
    bool send(uint32_t direction, std::vector<uint8_t> &data, uint32_t timeout = 60,
              const uint8_t *cdb = BMIC_CDB, uint32_t cdbLength = sizeof(BMIC_CDB)) {
        // The result is the handler's own success flag. The two statuses land in the fixture's
        // fields, and the request itself is read from kernel.calls(). Node and handler are built
        // anew here, so no state passes from one send to the next.
        DeviceNode node(CISS_CISS_NODE);
        CSMICommandHandler handler;
        uint8_t sense[32] = {};
        // An empty vector is passed as a null pointer with size 0, which is how the tests ask for
        // a request without data.
        return handler.sendCISSPassthrough(
            node, LUN, direction, cdb, &cdbLength, timeout, data.empty() ? nullptr : data.data(),
            uint32_t(data.size()), sense, sizeof(sense), scsiStatus, commandStatus);
    }

    // Both statuses start at values the scripted replies don't use, so a later 0 proves that the
    // handler wrote them and not that they were left alone.
    uint8_t scsiStatus = 0xEE;
    uint16_t commandStatus = 0xEEEE;
};

} // namespace

// Pins the layout of the normal 88-byte structure. The whole structure is compared, so the
// reserved and error areas, which stay zero in the expected bytes, are checked along with the
// filled fields.
TEST_F(CissTest, NormalRequestByteByByte) {
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply reply;
    // Three bytes are enough to show that the reply arrives, while the request still announces the
    // full 512.
    reply.data = {0xA5, 0x5A, 0x01};
    dev.expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));

    std::vector<uint8_t> data(512, 0x00);
    ASSERT_TRUE(send(Interface::SysMod::Command::DIRECTION_READ, data, 45));
    kernel.expectAllConsumed();

    ASSERT_EQ(1u, kernel.calls().size());
    const Bytes &sent = kernel.calls()[0].argBytes;
    ASSERT_EQ(88u, sent.size());
    Bytes expected(88, 0);
    // Offsets used here: address at 0, CDB length at 8, type byte at 9, time-out at 10, a 16-byte
    // CDB field at 12, buffer size at 76 and data pointer at 80.
    std::memcpy(expected.data(), LUN, 8);
    expected[8] = 10;   // CDB length
    expected[9] = 0xA0; // read, attribute simple, type command
    expected[10] = 45;  // time-out, little-endian
    // In the CDB the drive index 0x0102 is split: its low byte 0x02 is byte 1 and its high byte
    // 0x01 is byte 9. Bytes 7 and 8 hold the length, 0x0200 = 512, high byte first.
    std::memcpy(expected.data() + 12, BMIC_CDB, sizeof(BMIC_CDB));
    // The size field is little-endian, unlike the length in the CDB: 512 = 0x0200 goes out as
    // 0x00, 0x02.
    expected[76] = 0x00; // buffer size 512
    expected[77] = 0x02;
    // The pointer sent must be the caller's own buffer. A handler that went through a temporary
    // copy would fail this comparison.
    uint64_t address = uint64_t(uintptr_t(data.data()));
    std::memcpy(expected.data() + 80, &address, 8);
    EXPECT_EQ(expected, sent);

    // The reply moved in place into the caller's buffer.
    EXPECT_EQ(0xA5, data[0]);
    EXPECT_EQ(0x5A, data[1]);
    EXPECT_EQ(0x01, data[2]);
    EXPECT_EQ(0, scsiStatus);
    EXPECT_EQ(0, commandStatus);
}

// Pins the layout of the 96-byte big structure. It matches the normal one up to offset 76; from
// there come a 32-bit allocation unit, a 32-bit size and, at 88, the data pointer.
TEST_F(CissTest, BigRequestByteByByte) {
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    dev.expect(CISS_BIG_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));

    // 128000 does not fit the normal form's 16-bit size field, whose largest value is 65535, so
    // the handler has to choose the big ioctl.
    std::vector<uint8_t> data(128000, 0x3C);
    ASSERT_TRUE(send(Interface::SysMod::Command::DIRECTION_WRITE, data, 900));
    kernel.expectAllConsumed();

    ASSERT_EQ(1u, kernel.calls().size());
    const Bytes &sent = kernel.calls()[0].argBytes;
    ASSERT_EQ(96u, sent.size());
    Bytes expected(96, 0);
    std::memcpy(expected.data(), LUN, 8);
    expected[8] = 10;
    expected[9] = 0x60;        // write
    // 900 seconds were asked for and 600 = 0x0258 is sent, as 0x58 followed by 0x02.
    expected[10] = 600 & 0xFF; // time-out limited to 600
    expected[11] = 600 >> 8;
    std::memcpy(expected.data() + 12, BMIC_CDB, sizeof(BMIC_CDB));
    // The unit is a multiple of 1024 large enough for 31 units to cover the data: 128000 / 31 is
    // about 4129, which rounds up to 5120. Here 25 units cover the transfer exactly.
    const uint32_t unit = 5120, size = 128000;
    std::memcpy(expected.data() + 76, &unit, 4);
    std::memcpy(expected.data() + 80, &size, 4);
    uint64_t address = uint64_t(uintptr_t(data.data()));
    std::memcpy(expected.data() + 88, &address, 8);
    EXPECT_EQ(expected, sent);
    EXPECT_EQ(Bytes(data.begin(), data.end()), Sim::decodeCiss(kernel.calls()[0]).dataOut);
}

// Walks the boundaries where the handler changes ioctl, type byte or allocation unit. The top two
// bits of the type byte carry the direction: 0xA0 is read, 0x60 write, 0xE0 both and 0x20 none,
// with the low six bits the same in these rows.
TEST_F(CissTest, FormDirectionAndSizeByLength) {
    using namespace Interface::SysMod::Command;
    struct Row {
        const char *name;
        uint32_t direction;
        uint32_t length;
        bool big;
        uint8_t type;
        uint32_t allocationUnit;
    };
    // A length of 0 yields type 0x20 even when a read was asked for. The units follow from size /
    // 31 rounded up to a multiple of 1024: 65536 gives 2115 and so 3072, 100000 gives 3226 and so
    // 4096, 158720 gives exactly 5120, and 160000 gives 5162 and so 6144.
    const Row rows[] = {
        {"read", DIRECTION_READ, 512, false, 0xA0, 0},
        {"write", DIRECTION_WRITE, 512, false, 0x60, 0},
        {"both", DIRECTION_BOTH, 512, false, 0xE0, 0},
        {"none", DIRECTION_NONE, 0, false, 0x20, 0},
        {"read without data is none", DIRECTION_READ, 0, false, 0x20, 0},
        {"scan code is none", DIRECTION_SCAN, 0, false, 0x20, 0},
        {"largest normal", DIRECTION_READ, 65535, false, 0xA0, 0},
        // Beyond the 16-bit size field: the big form, never a truncated size.
        {"65536 takes the big form", DIRECTION_READ, 65536, true, 0xA0, 3072},
        {"100000 takes the big form", DIRECTION_WRITE, 100000, true, 0x60, 4096},
        {"127999 takes the big form", DIRECTION_READ, 127999, true, 0xA0, 5120},
        {"128000", DIRECTION_READ, 128000, true, 0xA0, 5120},
        {"31 x 5120", DIRECTION_READ, 158720, true, 0xA0, 5120},
        {"160000", DIRECTION_BOTH, 160000, true, 0xE0, 6144},
    };
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply ok;
    // Standing answers instead of one-time expectations, since the rows share one device and the
    // form differs from row to row. The ioctl actually chosen is checked through the recorded
    // request code.
    dev.on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(ok));
    dev.on(CISS_BIG_PASSTHRU_IOCTL, Sim::answerCiss(ok));
    for (const Row &row : rows) {
        // Without this the first recorded call would still be that of the first row.
        kernel.clearCalls();
        std::vector<uint8_t> data(row.length, 0x11);
        ASSERT_TRUE(send(row.direction, data)) << row.name;
        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        const Sim::SimCall &call = kernel.calls()[0];
        EXPECT_EQ(row.big ? CISS_BIG_PASSTHRU_IOCTL : CISS_PASSTHRU_IOCTL, call.request)
            << row.name;
        Sim::CissSent sent = Sim::decodeCiss(call);
        // The decoded fields mean something only if the recorded bytes could be decoded, so this
        // stops the test before they are compared.
        ASSERT_TRUE(sent.valid) << row.name;
        EXPECT_EQ(row.type, sent.type) << row.name;
        EXPECT_EQ(row.length, sent.bufferSize) << row.name;
        EXPECT_EQ(row.allocationUnit, sent.allocationUnit) << row.name;
    }
}

// Sends the same time-out down both roads, because each applies its own limits: the CISS field is
// kept within 30 to 600 seconds, while SG_IO takes milliseconds without the upper limit of 600
// seconds.
TEST_F(CissTest, TimeoutLimits) {
    struct Row {
        uint32_t seconds;
        uint16_t ciss;
        uint32_t bsgMs;
    };
    // For SG_IO the value is seconds * 1000 + 1, with 0 treated as 30 seconds: 45 gives 45001. A
    // result under 30000 is raised to it, so 5 gives 30000 and not 30001. 4294967 gives
    // 4294967001, which still fits 32 bits; 4294968 would overflow and is held at 0xFFFFFFFF
    // instead of wrapping to a tiny time-out.
    const Row rows[] = {{0, 30, 30001},
                        {5, 30, 30000},
                        {30, 30, 30001},
                        {45, 45, 45001},
                        {600, 600, 600001},
                        {900, 600, 900001},
                        {4294967, 600, 4294967001u},
                        {4294968, 600, 0xFFFFFFFFu}};
    Sim::SimDevice &ciss = kernel.addDevice(CISS_CISS_NODE);
    ciss.on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
    Sim::SimDevice &bsg = kernel.addDevice(CISS_BSG_NODE);
    bsg.on(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    for (const Row &row : rows) {
        kernel.clearCalls();
        std::vector<uint8_t> data;
        ASSERT_TRUE(send(Interface::SysMod::Command::DIRECTION_NONE, data, row.seconds));
        DeviceNode node(CISS_BSG_NODE);
        CSMICommandHandler handler;
        uint32_t cdbLength = sizeof(BMIC_CDB);
        // Data and sense may both be absent: null pointers with size 0 are accepted for a request
        // without data.
        ASSERT_TRUE(handler.sendCISSPassthrough(
            node, LUN, Interface::SysMod::Command::DIRECTION_NONE, BMIC_CDB, &cdbLength,
            row.seconds, nullptr, 0, nullptr, 0, scsiStatus, commandStatus));
        ASSERT_EQ(2u, kernel.calls().size());
        // Call 0 is the CISS request and call 1 the SG_IO request, in the order they were sent
        // above.
        EXPECT_EQ(row.ciss, Sim::decodeCiss(kernel.calls()[0]).timeout) << row.seconds << " s";
        EXPECT_EQ(row.bsgMs, Sim::decodeSgIo(kernel.calls()[1]).timeoutMs) << row.seconds << " s";
    }
}

// A device that reports an error status has still answered. The call returns true with low-level
// error 0, and the caller has to look at both statuses to learn how the command went.
TEST_F(CissTest, StatusAndSenseComeBack) {
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply reply;
    reply.scsiStatus = 2;
    reply.commandStatus = 1;
    // The 40 bytes offered are more than the 32-byte sense field, and the caller's buffer of 96 is
    // larger still, so the field is the limit under test.
    reply.sense = Bytes(40, 0);
    for (size_t i = 0; i < reply.sense.size(); ++i)
        reply.sense[i] = uint8_t(i + 1);
    dev.expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));

    DeviceNode node(CISS_CISS_NODE);
    CSMICommandHandler handler;
    uint32_t cdbLength = 6;
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 0x24, 0};
    uint8_t data[36] = {};
    uint8_t sense[96];
    // The filler makes a write past byte 31 visible: bytes 32 to 95 must still read 0xEE
    // afterwards.
    std::memset(sense, 0xEE, sizeof(sense));
    ASSERT_TRUE(handler.sendCISSPassthrough(node, LUN, 0, cdb, &cdbLength, 30, data, sizeof(data),
                                            sense, sizeof(sense), scsiStatus, commandStatus));
    EXPECT_EQ(0u, handler.lowLevelError());
    EXPECT_EQ(2, scsiStatus);
    EXPECT_EQ(1, commandStatus);
    // The sense field holds 32 bytes: a larger buffer receives those and no more.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(uint8_t(i + 1), sense[i]) << "byte " << i;
    for (size_t i = 32; i < sizeof(sense); ++i)
        EXPECT_EQ(0xEE, sense[i]) << "byte " << i;
}

// When nothing came back from the controller, the call returns false, the reason is in
// lowLevelError(), and the caller's statuses and sense keep their earlier contents. Callers must
// therefore check the result before reading them.
TEST_F(CissTest, FailuresLeaveOutputsAlone) {
    struct Row {
        const char *name;
        int error; // errno of the ioctl; 0: no ioctl expected
        bool openNode;
        uint32_t cdbLength;
        uint32_t expectedError;
    };
    // The CDB field holds 16 bytes, so 17 is refused with EINVAL before any ioctl. The middle row
    // yields the same EINVAL from the driver; the number of recorded calls tells the two apart.
    const Row rows[] = {
        {"closed node", 0, false, 10, ENOENT},
        {"invalid request", EINVAL, true, 10, EINVAL},
        {"CDB longer than its field", 0, true, 17, EINVAL},
    };
    for (const Row &row : rows) {
        // A fresh kernel per row keeps one row's expectations and recorded calls out of the next.
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimDevice &dev = local.addDevice(CISS_CISS_NODE);
        if (row.error != 0)
            dev.expectFailure(CISS_PASSTHRU_IOCTL, row.error);
        DeviceNode node(row.openNode ? std::string(CISS_CISS_NODE) : std::string("/dev/missing"));
        CSMICommandHandler handler;
        uint8_t cdb[17] = {0x26};
        uint8_t data[16] = {};
        uint8_t sense[32];
        std::memset(sense, 0xEE, sizeof(sense));
        uint8_t status = 0x77;
        uint16_t command = 0x7777;
        EXPECT_FALSE(handler.sendCISSPassthrough(node, LUN, 0, cdb, &row.cdbLength, 60, data,
                                                 sizeof(data), sense, sizeof(sense), status,
                                                 command))
            << row.name;
        EXPECT_EQ(row.expectedError, handler.lowLevelError()) << row.name;
        EXPECT_EQ(0x77, status) << row.name;
        EXPECT_EQ(0x7777, command) << row.name;
        EXPECT_EQ(0xEE, sense[0]) << row.name;
        // One call also shows that EINVAL is not retried, unlike EBUSY.
        EXPECT_EQ(row.error != 0 ? 1u : 0u, local.calls().size()) << row.name;
        local.expectAllConsumed();
    }
}

// EBUSY makes the handler wait and send again: two refusals lead to waits of 1 and 2 seconds, and
// the third attempt succeeds. The waits are read from the fixture's record.
TEST_F(CissTest, BusyDriverIsRetried) {
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    dev.expectFailure(CISS_PASSTHRU_IOCTL, EBUSY, 2);
    dev.expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
    std::vector<uint8_t> data(16);
    EXPECT_TRUE(send(0, data));
    kernel.expectAllConsumed();
    EXPECT_EQ((std::vector<unsigned>{1, 2}), sleeps.seconds());
}

// On a bsg node the same call becomes an SG_IO request with a version 4 header, which has separate
// lengths for data in and data out. The SCSI status comes back as the status, and the host status
// takes the place of the CISS command status.
TEST_F(CissTest, BsgNodeUsesVersion4Header) {
    using namespace Interface::SysMod::Command;
    struct Row {
        uint32_t direction;
        uint32_t inLength, outLength;
        bool same;
    };
    // The caller passes 64 bytes in each row, but the direction decides what is announced: none
    // sends both lengths as 0, and both uses one buffer for the two ways.
    const Row rows[] = {{DIRECTION_READ, 64, 0, false},
                        {DIRECTION_WRITE, 0, 64, false},
                        {DIRECTION_BOTH, 64, 64, true},
                        {DIRECTION_NONE, 0, 0, false}};
    Sim::ScsiReply reply;
    reply.status = 2;
    reply.hostStatus = 0x0007;
    reply.sense = Sim::fixedSense(5, 0x24, 0);
    reply.data = Bytes(64, 0x42);
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel("direction " + std::to_string(row.direction));
        local.addDevice(CISS_BSG_NODE).expect(SG_IO, Sim::answerSgIo(reply));
        DeviceNode node(CISS_BSG_NODE);
        // Guards the premise: if the node were not recognised as bsg, the checks below would be
        // testing the other road.
        ASSERT_TRUE(node.isBsg());
        CSMICommandHandler handler;
        uint32_t cdbLength = sizeof(BMIC_CDB);
        std::vector<uint8_t> data(64, 0x24);
        uint8_t sense[32] = {};
        uint8_t status = 0;
        uint16_t command = 0;
        ASSERT_TRUE(handler.sendCISSPassthrough(node, LUN, row.direction, BMIC_CDB, &cdbLength, 60,
                                                data.data(), 64, sense, sizeof(sense), status,
                                                command))
            << row.direction;
        local.expectAllConsumed();
        Sim::ScsiSent sent = Sim::decodeSgIo(local.calls()[0]);
        EXPECT_EQ(4, sent.version) << row.direction;
        EXPECT_EQ(Bytes(BMIC_CDB, BMIC_CDB + sizeof(BMIC_CDB)), sent.cdb) << row.direction;
        EXPECT_EQ(row.inLength, sent.dataInLength) << row.direction;
        EXPECT_EQ(row.outLength, sent.dataOutLength) << row.direction;
        EXPECT_EQ(row.same, sent.sameBuffer) << row.direction;
        EXPECT_EQ(32u, sent.senseCapacity) << row.direction;
        EXPECT_EQ(2, status) << row.direction;
        EXPECT_EQ(7, command) << row.direction;
        EXPECT_EQ(0x70, sense[0]) << row.direction;
        // The buffer starts as 0x24 and the reply holds 0x42, so the first byte tells whether data
        // was received. Write and none must leave it alone.
        EXPECT_EQ(row.inLength != 0 ? 0x42 : 0x24, data[0]) << row.direction;
    }
}

// Messages use the normal CISS ioctl with the lowest type bits set to 1: kind 1 gives 0xA1 (read),
// 3 gives 0x61 (write), and 0 and 2 give 0x21 (no direction). A one-byte buffer goes along in each
// case, and the time-out of 1000 is cut to 600.
TEST_F(CissTest, MessageRequests) {
    struct Row {
        uint32_t kind;
        uint8_t type;
    };
    const Row rows[] = {{1, 0xA1}, {3, 0x61}, {0, 0x21}, {2, 0x21}};
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply reply;
    reply.commandStatus = 4;
    dev.on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    const uint8_t cdb[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    for (const Row &row : rows) {
        kernel.clearCalls();
        DeviceNode node(CISS_CISS_NODE);
        CSMICommandHandler handler;
        uint16_t command = 0;
        // True means that the message was delivered; the controller's verdict, here 4, comes back
        // separately in the last argument.
        ASSERT_TRUE(handler.sendCISSMessage(node, LUN, row.kind, cdb, sizeof(cdb), 1000, command))
            << row.kind;
        EXPECT_EQ(4, command) << row.kind;
        Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
        EXPECT_EQ(row.type, sent.type) << row.kind;
        EXPECT_EQ(1u, sent.bufferSize) << row.kind;
        EXPECT_TRUE(sent.hasBuffer) << row.kind;
        EXPECT_EQ(600, sent.timeout) << row.kind;
        EXPECT_EQ(6, sent.cdbLength) << row.kind;
        EXPECT_EQ(Bytes(LUN, LUN + 8), sent.lun) << row.kind;
    }
}

// Each request writes one line before the ioctl and one after it. LLCode appears on the failure
// line alone; 6 is ENXIO.
TEST_F(CissTest, PassthroughTraces) {
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply reply;
    reply.data = Bytes(16, 0x41);
    dev.expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    dev.expectFailure(CISS_PASSTHRU_IOCTL, ENXIO);

    // The argument is a mask of log categories. 32 selects these trace lines and leaves out the
    // data dump, which the next test captures with 64.
    LogCapture log(32);
    std::vector<uint8_t> data(512);
    ASSERT_TRUE(send(0, data));
    ASSERT_FALSE(send(2, data));
    kernel.expectAllConsumed();
    // Direction 0 is traced as In and 2 as Out. DBS stays at the requested 512 although the first
    // reply holds 16 bytes, and SBS is the size of send()'s sense buffer.
    const std::vector<std::string> expected = {
        "SCSIPT(26020000000111020001) Dir:In,DBS:512,SBS:32",
        "SCSIPT(26020000000111020001) Status:OK,DBS:512",
        "SCSIPT(26020000000111020001) Dir:Out,DBS:512,SBS:32",
        "SCSIPT(26020000000111020001) Status:Failed,LLCode:0x00000006,DBS:512",
    };
    EXPECT_EQ(expected, log.lines());
}

TEST_F(CissTest, ReceivedDataIsDumpedToTheCsmiCategory) {
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply reply;
    reply.data = Bytes(16, 0x41);
    dev.on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    LogCapture log(64);
    std::vector<uint8_t> data(16);
    ASSERT_TRUE(send(0, data));
    std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The lines are joined so that the search does not depend on how the dump splits or prefixes
    // them.
    std::string all;
    for (const std::string &line : lines)
        all += line + "\n";
    EXPECT_NE(std::string::npos, all.find("41 41 41 41")) << all;
    EXPECT_NE(std::string::npos, all.find("AAAAAAAAAAAAAAAA")) << all;

    // Written data is not dumped.
    Common::DebugLog::removeAllSinks();
    // The first capture is still in scope, so the sinks are removed first and the new one alone
    // receives what the write logs.
    LogCapture quiet(64);
    ASSERT_TRUE(send(2, data));
    EXPECT_TRUE(quiet.lines().empty());
}

// Replies that may carry a secret never reach the log: the encryption
// senses and the controller parameters; other reads are dumped.
TEST_F(CissTest, RepliesWithSecretsAreNotDumped) {
    struct Row {
        const char *name;
        uint8_t opcode;
        bool dumped;
    };
    // The handler decides by CDB byte 6, the BMIC opcode; the rest of the request is the same in
    // the three rows. The dumped row proves that the search would find the text if it were logged.
    const Row rows[] = {
        {"identify", 0x11, true},
        {"encryption sense", 0x1E, false},
        {"controller parameters", 0x64, false},
    };
    Sim::SimDevice &dev = kernel.addDevice(CISS_CISS_NODE);
    Sim::CissReply reply;
    reply.data = Bytes{'P', 'W', '!', '9', 'P', 'W', '!', '9'};
    dev.on(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    for (const Row &row : rows) {
        uint8_t cdb[10];
        std::memcpy(cdb, BMIC_CDB, sizeof(cdb));
        cdb[6] = row.opcode;
        std::vector<uint8_t> data(16);
        std::string all;
        {
            // The inner scope ends the capture before the next row begins its own.
            LogCapture log(64);
            ASSERT_TRUE(send(Interface::SysMod::Command::DIRECTION_READ, data, 60, cdb))
                << row.name;
            for (const std::string &line : log.lines())
                all += line + "\n";
        }
        EXPECT_EQ(row.dumped, all.find("PW!9") != std::string::npos) << row.name << ": " << all;
        // The dump has a hex part and a text part. Both are searched, since hiding one would still
        // leave the bytes readable in the other.
        EXPECT_EQ(row.dumped, all.find("50 57 21 39") != std::string::npos) << row.name;
    }
}

// The trace functions are static and take the request records directly, so no node or kernel is
// involved. The mask joins the two categories needed for the SCSI and BMIC lines.
TEST(CissTraces, SenderTraceTexts) {
    using namespace Interface::SysMod::Command;
    LogCapture log(16 | 32);
    uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};
    SCSIRequest scsi;
    scsi.cdb = cdb;
    scsi.cdbLength = 6;
    scsi.scsiStatus = 2;
    scsi.lowLevelStatus = 0x16;
    CSMICommandHandler::traceSCSIRequest(scsi);
    CSMICommandHandler::traceSCSIResult(scsi, true);
    CSMICommandHandler::traceSCSIResult(scsi, false);

    BMICRequest bmic;
    bmic.opcode = 0x11;
    bmic.blockNumber = 1;
    bmic.direction = DIRECTION_READ;
    bmic.dataLength = 512;
    CSMICommandHandler::traceBMICRequest(bmic);
    // A block count other than 0 takes the place of the byte length in the text, which then reads
    // (Blocks)4 although dataLength is still 512.
    bmic.blockCount = 4;
    bmic.direction = DIRECTION_WRITE;
    CSMICommandHandler::traceBMICRequest(bmic);
    // An unknown direction leaves the Dir text empty. With the block count back at 0, the length
    // of 512 shows again.
    bmic.direction = 7;
    bmic.blockCount = 0;
    bmic.blockNumber = 0xDEADBEEF;
    CSMICommandHandler::traceBMICRequest(bmic);
    CSMICommandHandler::traceBMICResult(bmic, true);
    CSMICommandHandler::traceBMICResult(bmic, false);

    EXPECT_TRUE(CSMICommandHandler::isTraceEnabled());
    const std::vector<std::string> expected = {
        "SCSI(120000002400)",
        "SCSI(120000002400) Status:OK,bStatus:2,LLCode:0x00000016",
        "SCSI(120000002400) Status:Failed,bStatus:2,LLCode:0x00000016",
        "BMIC(11,00000001) Dir:In,DBS:512",
        "BMIC(11,00000001) Dir:Out,DBS:(Blocks)4",
        "BMIC(11,DEADBEEF) Dir:,DBS:512",
        "BMIC(11) Status:OK",
        "BMIC(11) Status:Failed",
    };
    EXPECT_EQ(expected, log.lines());
}

// With no sink registered tracing reports itself as off. Sinks left over from another test would
// spoil this, hence the removal first.
TEST(CissTraces, SilentWithoutSink) {
    Common::DebugLog::removeAllSinks();
    EXPECT_FALSE(CSMICommandHandler::isTraceEnabled());
}
