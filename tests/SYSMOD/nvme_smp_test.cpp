#include "cissstructures.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "interfacesysmodcommand.h"
#include "linux_sis.h"
#include "nvmecommandhandler.h"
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
using CommandTest::pattern;
using Sim::Bytes;

namespace {

const char *const NVME_NODE = "/dev/nvme0";
const char *const CISS_NODE = "/dev/tciss/c0d0";
const char *const NVME_SMP_BSG_NODE = "/dev/bsg/c0";
const char *const NVME_SMP_AAC_NODE = "/dev/aac0";
const char *const NVME_SMP_CSMI_NODE = "/dev/mpt2ctl";

class HandlerTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        for (const char *node :
             {NVME_NODE, CISS_NODE, NVME_SMP_BSG_NODE, NVME_SMP_AAC_NODE, NVME_SMP_CSMI_NODE})
            ASSERT_TRUE(fs.deviceNode(node)) << node;
    }

    // The simulated device behind a node, made on first use.
    Sim::SimDevice &dev(const std::string &path) {
        Sim::SimDevice *found = kernel.device(path);
        return found != nullptr ? *found : kernel.addDevice(path);
    }
};

// Identify controller (admin opcode 0x06, CNS 1) into a 4096-byte buffer.
struct Identify {
    Bytes buffer = Bytes(4096, 0);
    Command::NVMERequest request;

    Identify() {
        request.direction = Command::DIRECTION_READ;
        request.timeout = 60;
        request.command.opcode = 0x06;
        request.command.nsid = 0;
        request.command.addr = uintptr_t(buffer.data());
        request.command.data_len = uint32_t(buffer.size());
        request.command.cdw10 = 1;
        request.command.timeout_ms = 5000; // not handed to the driver
        request.command.result = 0x77;
        request.buffer = buffer.data();
        request.bufferSize = uint32_t(buffer.size());
    }
};

} // namespace

// --- NVMe -----------------------------------------------------------------------------

TEST_F(HandlerTest, NvmeCompletionStatusRules) {
    struct Row {
        const char *name;
        Sim::NvmeReply reply;
        bool result;
        uint32_t status;
        uint16_t nvmeStatus;
    };
    auto reply = [](uint16_t status, int error = 0) {
        Sim::NvmeReply r;
        r.status = status;
        r.error = error;
        r.data = pattern(4096, 5);
        return r;
    };
    const Row rows[] = {
        {"success", reply(0), true, 0, 0},
        {"invalid field (generic)", reply(0x0002), false, 2, 0},
        {"command specific 0x0B", reply(0x010B), false, 0, 0x010B},
        {"media error", reply(0x0281), false, 0, 0x0281},
        {"vendor specific", reply(0x07C1), false, 0, 0x07C1},
        {"path related stays a status", reply(0x0371), false, 0x0371, 0},
        {"do-not-retry and more bits are masked", reply(0x6002), false, 2, 0},
        {"driver error", reply(0, EIO), false, uint32_t(EIO), 0},
    };
    for (const Row &row : rows) {
        dev(NVME_NODE).expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(row.reply));
        DeviceNode node(NVME_NODE);
        Identify identify;
        uint32_t status = 0xDEAD;
        EXPECT_EQ(row.result, SendNVMECommandEx(status, node, identify.request)) << row.name;
        EXPECT_EQ(row.status, status) << row.name;
        EXPECT_EQ(row.nvmeStatus, identify.request.nvmeStatus) << row.name;
        if (row.reply.error == 0) {
            EXPECT_EQ(pattern(4096, 5), identify.buffer) << row.name;
        }
    }
    kernel.expectAllConsumed();
}

TEST_F(HandlerTest, NvmeSendsTheFirst64CommandBytes) {
    Sim::NvmeReply reply;
    reply.result = 0x1234;
    dev(NVME_NODE).expectFailure(NVME_ADMIN_IOCTL_REQUEST, EAGAIN, 2);
    dev(NVME_NODE).expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(reply));
    DeviceNode node(NVME_NODE);
    Identify identify;
    uint32_t status = 0;
    EXPECT_TRUE(SendNVMECommandEx(status, node, identify.request));
    EXPECT_EQ(std::vector<unsigned>({1, 2}), sleeps.seconds());
    ASSERT_EQ(3u, kernel.calls().size());
    nvme_passthru_cmd sent = Sim::sentNvmeCommand(kernel.calls()[2]);
    EXPECT_EQ(0, std::memcmp(&sent, &identify.request.command, 64));
    EXPECT_EQ(0u, sent.timeout_ms);
    EXPECT_EQ(0u, sent.result);
    // The request's own command is not rewritten by the driver's answer.
    EXPECT_EQ(0x77u, identify.request.command.result);
    EXPECT_EQ(5000u, identify.request.command.timeout_ms);
    kernel.expectAllConsumed();

    DeviceNode closed("/dev/nvme9");
    EXPECT_FALSE(SendNVMECommandEx(status, closed, identify.request));
    EXPECT_EQ(uint32_t(ENOENT), status);
    EXPECT_EQ(3u, kernel.calls().size());
}

TEST_F(HandlerTest, NvmeRequestThroughTheAddressLogsFailures) {
    Sim::NvmeReply bad;
    bad.status = 0x010B;
    dev(NVME_NODE).expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(bad));
    dev(NVME_NODE).expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(Sim::NvmeReply()));
    CommandTest::Address address;
    address.node = NVME_NODE;
    CommandTest::LogCapture log(0x100);

    Identify failing;
    EXPECT_FALSE(Command::SendNVMERequest(address.text(), failing.request));
    EXPECT_EQ(0u, failing.request.lowLevelStatus);
    EXPECT_EQ(0x010B, failing.request.nvmeStatus);
    Identify passing;
    EXPECT_TRUE(Command::SendNVMERequest(address.text(), passing.request));
    EXPECT_EQ(0u, passing.request.lowLevelStatus);

    EXPECT_EQ(std::vector<std::string>{"SendNVMECommandEx failed for SPID_Driver_ID \"nvme\" "
                                       "version \"1.0\", device file \"/dev/nvme0\", slot \"S:3\""},
              log.lines());
    kernel.expectAllConsumed();
}

// --- SMP ------------------------------------------------------------------------------------

namespace {

// Report general (function 0x00) to an expander.
struct Smp {
    Bytes request = pattern(8, 0x21);
    Bytes response = Bytes(64, 0xEE);
    Command::SMPRequest record;

    Smp() {
        record.phyId = 3;
        record.portId = 1;
        const uint8_t sas[8] = {0x50, 0x01, 0x43, 0x80, 0x12, 0x34, 0x56, 0x78};
        std::memcpy(record.sasAddress, sas, 8);
        record.frameType = 0x40;
        record.function = 0x10;
        record.requestByte2 = 0x2A;
        record.requestByte3 = 0x02;
        record.request = request.data();
        record.requestLength = uint32_t(request.size());
        record.response = response.data();
        record.responseLength = uint32_t(response.size());
    }
};

// The expander's answer inside the returned tunnel payload.
Bytes smpTunnelAnswer(const Bytes &sent, const Bytes &response) {
    Bytes payload = sent;
    payload.resize(TUNNEL_SMP_PAYLOAD_SIZE, 0);
    size_t frame =
        offsetof(CSMITunnelSMPPayload, Parameters) + offsetof(CSMI_SAS_SMP_PASSTHRU, Response);
    payload[frame + 0] = 0x41;
    payload[frame + 1] = 0x10;
    payload[frame + 2] = 0x00; // accepted
    payload[frame + 3] = 0x07;
    std::copy(response.begin(), response.end(), payload.begin() + frame + 4);
    return payload;
}

CSMITunnelSMPPayload smpPayloadOf(const Bytes &bytes) {
    CSMITunnelSMPPayload payload;
    std::memset(&payload, 0, sizeof(payload));
    if (bytes.size() >= sizeof(payload))
        std::memcpy(&payload, bytes.data(), sizeof(payload));
    return payload;
}

void expectSmpPayload(const CSMITunnelSMPPayload &p, const Smp &smp, const std::string &name) {
    EXPECT_EQ(28u, p.header.HeaderLength) << name;
    EXPECT_EQ(60u, p.header.Timeout) << name;
    EXPECT_EQ(23u, p.header.ControlCode) << name;
    EXPECT_EQ(2064u, p.header.Length) << name;
    EXPECT_EQ(3, p.Parameters.bPhyIdentifier) << name;
    EXPECT_EQ(1, p.Parameters.bPortIdentifier) << name;
    EXPECT_EQ(0, p.Parameters.bConnectionRate) << name;
    EXPECT_EQ(CommandTest::bytes(smp.record.sasAddress, 8),
              CommandTest::bytes(p.Parameters.bDestinationSASAddress, 8))
        << name;
    EXPECT_EQ(smp.record.requestLength, p.Parameters.uRequestLength) << name;
    EXPECT_EQ(0x40, p.Parameters.Request.bFrameType) << name;
    EXPECT_EQ(0x10, p.Parameters.Request.bFunction) << name;
    EXPECT_EQ(0x2A, p.Parameters.Request.bReserved[0]) << name;
    EXPECT_EQ(0x02, p.Parameters.Request.bReserved[1]) << name;
}

const Bytes SMP_TUNNEL_CDB = {0x27, 0, 0, 0, 0, 0x17, 0x68, 0x08, 0x2C, 0, 0, 0, 0, 0, 0, 0};

} // namespace

TEST_F(HandlerTest, SmpRefusals) {
    struct Row {
        uint16_t protocol;
        const char *node;
        const char *address;
    };
    const Row rows[] = {
        {0, CISS_NODE, "CISS:0102030405060708"},
        {3, NVME_SMP_CSMI_NODE, "CSMI:1:500605B000000001"},
        {5, NVME_SMP_BSG_NODE, ""},
        {7, CISS_NODE, "CISS:0102030405060708"},
        {9, CISS_NODE, "CISS:"},
        // An expander behind a CISS_PQI controller needs a "CISS" address.
        {1, CISS_NODE, "SCSI:0:1:0"},
        {8, CISS_NODE, "BMIC:1"},
    };
    for (const Row &row : rows) {
        DeviceNode node(row.node);
        Smp smp;
        uint32_t status = 0xDEAD;
        std::string name = std::to_string(row.protocol) + " " + row.address;
        EXPECT_FALSE(SendSMPCommand(status, node, row.protocol, row.address,
                                    "CISS:0000000000000000", "EXPANDER", smp.record))
            << name;
        EXPECT_EQ(0u, status) << name;
        EXPECT_EQ(0x40, smp.record.frameType) << name;
    }
    EXPECT_TRUE(kernel.calls().empty());

    DeviceNode closed("/dev/missing");
    Smp smp;
    uint32_t status = 0;
    EXPECT_FALSE(
        SendSMPCommand(status, closed, 1, "CISS:0102030405060708", "", "EXPANDER", smp.record));
    EXPECT_EQ(uint32_t(ENOENT), status);
}

TEST_F(HandlerTest, SmpTunnelThroughTheCissDriver) {
    const Bytes response = pattern(24, 0x90);
    Sim::CissResponder answer = [&](const Sim::CissSent &sent) {
        Sim::CissReply reply;
        reply.data = smpTunnelAnswer(sent.dataOut, response);
        return reply;
    };
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(answer));
    DeviceNode node(CISS_NODE);
    Smp smp;
    uint32_t status = 0xDEAD;
    EXPECT_TRUE(SendSMPCommand(status, node, 1, "CISS:0102030405060708", "CISS:0000000000000000",
                               "EXPANDER", smp.record));
    EXPECT_EQ(0u, status);
    ASSERT_EQ(1u, kernel.calls().size());
    Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
    EXPECT_EQ(SMP_TUNNEL_CDB, sent.cdb);
    EXPECT_EQ(16, sent.cdbLength);
    EXPECT_EQ(Bytes(8, 0), sent.lun); // the expander is reached through its controller
    EXPECT_EQ(3, sent.direction);     // both
    EXPECT_EQ(30, sent.timeout);
    EXPECT_EQ(2092u, sent.bufferSize);
    CSMITunnelSMPPayload p = smpPayloadOf(sent.dataOut);
    expectSmpPayload(p, smp, "ciss");
    EXPECT_EQ(smp.request, CommandTest::bytes(p.Parameters.Request.bAdditionalRequestBytes, 8));

    EXPECT_EQ(0x41, smp.record.frameType);
    EXPECT_EQ(0x10, smp.record.function);
    EXPECT_EQ(0x00, smp.record.functionResult);
    EXPECT_EQ(0x07, smp.record.responseByte3);
    Bytes expected = response;
    expected.resize(64, 0); // the rest of the 1016 response bytes are zero
    EXPECT_EQ(expected, smp.response);
    kernel.expectAllConsumed();
}

TEST_F(HandlerTest, SmpTunnelThroughRawSrb) {
    struct Row {
        const char *kind, *address, *parent;
        uint32_t channel, id, lun;
    };
    const Row rows[] = {
        {"ARRAY_CONTROLLER", "SCSI:0:7:0", "SCSI:1:2:3", 0, 7, 0},
        {"EXPANDER", "CISS:0102030405060708", "SCSI:1:2:3", 1, 2, 3},
        {"EXPANDER", "CISS:0102030405060708", "", 0xFF, 0xFF, 0xFF},
    };
    for (const Row &row : rows) {
        Sim::SrbResponder answer = [](const Sim::SrbSent &sent) {
            Sim::SrbReply reply;
            reply.data = smpTunnelAnswer(sent.dataOut, pattern(8, 1));
            return reply;
        };
        dev(NVME_SMP_AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(answer));
        kernel.clearCalls();
        DeviceNode node(NVME_SMP_AAC_NODE);
        Smp smp;
        uint32_t status = 0xDEAD;
        std::string name = std::string(row.kind) + " " + row.parent;
        EXPECT_TRUE(SendSMPCommand(status, node, 2, row.address, row.parent, row.kind, smp.record))
            << name;
        ASSERT_EQ(1u, kernel.calls().size()) << name;
        Sim::SrbSent sent = Sim::decodeRawSrb(kernel.calls()[0]);
        EXPECT_EQ(row.channel, sent.channel) << name;
        EXPECT_EQ(row.id, sent.id) << name;
        EXPECT_EQ(row.lun, sent.lun) << name;
        EXPECT_EQ(SMP_TUNNEL_CDB, sent.cdb) << name;
        EXPECT_EQ(0xC0u, sent.flags) << name;
        EXPECT_EQ(2092u, sent.sgByteCount) << name;
        expectSmpPayload(smpPayloadOf(sent.dataOut), smp, name);
        EXPECT_EQ(0x41, smp.record.frameType) << name;
        EXPECT_EQ(pattern(8, 1), Bytes(smp.response.begin(), smp.response.begin() + 8)) << name;
    }
    kernel.expectAllConsumed();
}

TEST_F(HandlerTest, SmpTunnelEndingInScsiErrorIsAFailure) {
    Sim::CissReply reply;
    reply.scsiStatus = 2;
    reply.sense = Sim::fixedSense(5, 0x20, 0);
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(reply));
    Sim::SrbReply srb;
    srb.scsiStatus = 2;
    dev(NVME_SMP_AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(srb));
    for (uint16_t protocol : {1, 2}) {
        DeviceNode node(protocol == 1 ? CISS_NODE : NVME_SMP_AAC_NODE);
        Smp smp;
        uint32_t status = 0xDEAD;
        EXPECT_FALSE(SendSMPCommand(status, node, protocol, "CISS:0102030405060708", "SCSI:0:1:0",
                                    "EXPANDER", smp.record))
            << protocol;
        EXPECT_EQ(0u, status) << protocol;
        EXPECT_EQ(0x40, smp.record.frameType) << protocol;
        EXPECT_EQ(Bytes(64, 0xEE), smp.response) << protocol;
    }
    kernel.expectAllConsumed();
}

TEST_F(HandlerTest, SmpFrameLimits) {
    // A request longer than the frame leaves the request area zero; a response
    // buffer larger than the frame receives 1016 bytes.
    Bytes longRequest = pattern(1100, 3);
    Bytes bigResponse(2000, 0xEE);
    Sim::CissResponder answer = [](const Sim::CissSent &sent) {
        Sim::CissReply reply;
        reply.data = smpTunnelAnswer(sent.dataOut, Bytes(1016, 0x5C));
        return reply;
    };
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(answer));
    DeviceNode node(CISS_NODE);
    Smp smp;
    smp.record.request = longRequest.data();
    smp.record.requestLength = uint32_t(longRequest.size());
    smp.record.response = bigResponse.data();
    smp.record.responseLength = uint32_t(bigResponse.size());
    uint32_t status = 0;
    EXPECT_TRUE(SendSMPCommand(status, node, 1, "CISS:0102030405060708", "CISS:0000000000000000",
                               "EXPANDER", smp.record));
    ASSERT_EQ(1u, kernel.calls().size());
    CSMITunnelSMPPayload p = smpPayloadOf(Sim::decodeCiss(kernel.calls()[0]).dataOut);
    EXPECT_EQ(1100u, p.Parameters.uRequestLength);
    EXPECT_EQ(Bytes(1016, 0),
              CommandTest::bytes(p.Parameters.Request.bAdditionalRequestBytes, 1016));
    Bytes expected(2000, 0xEE);
    std::fill(expected.begin(), expected.begin() + 1016, 0x5C);
    EXPECT_EQ(expected, bigResponse);
}

TEST_F(HandlerTest, SmpDirectThroughCsmi) {
    dev(NVME_SMP_CSMI_NODE)
        .expect(CSMI_CC_SMP_PASSTHRU,
                Sim::answerCsmi(Sim::csmiSmpReply(0x41, 0x10, 0x02, 0x09, pattern(12, 0x33))));
    CommandTest::Address address;
    address.node = NVME_SMP_CSMI_NODE;
    address.protocol = 4;
    DeviceNode node(address.fields());
    Smp smp;
    uint32_t status = 0xDEAD;
    EXPECT_TRUE(
        SendSMPCommand(status, node, 4, "CSMI:3:5001438012345678", "", "EXPANDER", smp.record));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0x41, smp.record.frameType);
    EXPECT_EQ(0x02, smp.record.functionResult);
    EXPECT_EQ(0x09, smp.record.responseByte3);
    EXPECT_EQ(pattern(12, 0x33), Bytes(smp.response.begin(), smp.response.begin() + 12));
    ASSERT_EQ(1u, kernel.calls().size());
    Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[0]);
    CSMI_SAS_SMP_PASSTHRU_BUFFER buffer;
    ASSERT_GE(sent.buffer.size(), sizeof(buffer));
    std::memcpy(&buffer, sent.buffer.data(), sizeof(buffer));
    EXPECT_EQ(3, buffer.Parameters.bPhyIdentifier);
    EXPECT_EQ(1, buffer.Parameters.bPortIdentifier);
    EXPECT_EQ(0x40, buffer.Parameters.Request.bFrameType);
    kernel.expectAllConsumed();
}

TEST_F(HandlerTest, SmpPayloadLogLine) {
    CommandTest::LogCapture log(0x2000);
    dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
    DeviceNode node(CISS_NODE);
    Smp smp;
    uint32_t status = 0;
    EXPECT_TRUE(SendSMPCommand(status, node, 1, "CISS:0102030405060708", "CISS:0000000000000000",
                               "EXPANDER", smp.record));
    std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("CSMI Payload. Total Length: 2092", lines[0]);
}

// --- logical I/O ---------------------------------------------------------------------------

TEST(LogicalIOCommandBlock, BothForms) {
    struct Row {
        bool bmic, read;
        uint16_t drive;
        uint64_t start;
        uint32_t blocks;
        Bytes cdb;
    };
    const Row rows[] = {
        {true,
         true,
         0x0102,
         0x1122334455667788ull,
         0xA1B2C3D4,
         {0x26, 0x02, 0x55, 0x66, 0x77, 0x88, 0x20, 0xC3, 0xD4, 0x01, 0x11, 0x22, 0x33, 0x44, 0xA1,
          0xB2}},
        {true, false, 5, 8, 1, {0x27, 5, 0, 0, 0, 8, 0x30, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {false,
         true,
         0,
         0x1122334455667788ull,
         8,
         {0x88, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0, 0, 8, 0, 0}},
        {false, false, 0, 1, 0x01020304, {0x8A, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 0, 0}},
    };
    for (const Row &row : rows) {
        uint8_t cdb[16];
        buildLogicalIOCommandBlock(row.bmic, row.read, row.drive, row.start, row.blocks, cdb);
        EXPECT_EQ(row.cdb, CommandTest::bytes(cdb, 16))
            << (row.bmic ? "bmic " : "scsi ") << (row.read ? "read" : "write");
    }
}

TEST_F(HandlerTest, LogicalIOByProtocol) {
    struct Row {
        const char *name;
        uint16_t protocol;
        const char *node;
        const char *address, *parent;
        uint32_t size;
        uint16_t blockSize;
        Bytes cdbStart; // first 10 bytes of the sent CDB
        uint32_t blocks;
    };
    const Row rows[] = {
        {"CISS read, block size 0",
         0,
         CISS_NODE,
         "CISS:0000004000000000",
         "CISS:0000000000000000",
         4096,
         0,
         {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0x10},
         8},
        {"CISS read, block size 4096",
         0,
         CISS_NODE,
         "CISS:0000004000000000",
         "",
         4096,
         4096,
         {0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0x10},
         1},
        {"SIS, number from a CISS LUN",
         2,
         NVME_SMP_AAC_NODE,
         "CISS:0201000000000000",
         "SCSI:0:5:0",
         4096,
         0,
         {0x26, 0x02, 0, 0, 0, 0x10, 0x20, 0, 8, 0x01},
         8},
        {"SIS, number from BMIC",
         2,
         NVME_SMP_AAC_NODE,
         "BMIC:7",
         "SCSI:0:5:0",
         1024,
         512,
         {0x26, 0x07, 0, 0, 0, 0x10, 0x20, 0, 2, 0x00},
         2},
    };
    for (const Row &row : rows) {
        bool sis = row.protocol == 2;
        if (sis) {
            dev(row.node).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(Sim::SrbReply()));
        } else {
            dev(row.node).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(Sim::CissReply()));
        }
        kernel.clearCalls();
        DeviceNode node(row.node);
        Bytes buffer(row.size, 0);
        uint32_t size = row.size;
        uint32_t status = 0xDEAD;
        EXPECT_TRUE(SendLogicalIOCommand(status, node, row.protocol, row.address, row.parent,
                                         Command::DIRECTION_READ, 0x10, buffer.data(), &size,
                                         row.blockSize))
            << row.name;
        EXPECT_EQ(0u, status) << row.name;
        EXPECT_EQ(row.size, size) << row.name;
        ASSERT_EQ(1u, kernel.calls().size()) << row.name;
        Bytes cdb;
        if (sis) {
            Sim::SrbSent sent = Sim::decodeRawSrb(kernel.calls()[0]);
            cdb = sent.cdb;
            EXPECT_EQ(0u, sent.channel) << row.name; // the parent's address
            EXPECT_EQ(5u, sent.id) << row.name;
        } else {
            Sim::CissSent sent = Sim::decodeCiss(kernel.calls()[0]);
            cdb = sent.cdb;
            EXPECT_EQ((Bytes{0, 0, 0, 0x40, 0, 0, 0, 0}), sent.lun) << row.name;
            EXPECT_EQ(60, sent.timeout) << row.name;
        }
        EXPECT_EQ(row.cdbStart, Bytes(cdb.begin(), cdb.begin() + 10)) << row.name;
        uint32_t blocks = sis ? (uint32_t(cdb[7]) << 8 | cdb[8])
                              : (uint32_t(cdb[10]) << 24 | cdb[11] << 16 | cdb[12] << 8 | cdb[13]);
        EXPECT_EQ(row.blocks, blocks) << row.name;
    }
    kernel.expectAllConsumed();
}

TEST_F(HandlerTest, LogicalIOFailuresAndRefusals) {
    // The BMIC form also needs SCSI status 0.
    Sim::SrbReply check;
    check.scsiStatus = 2;
    dev(NVME_SMP_AAC_NODE).expect(FSACTL_SEND_RAW_SRB, Sim::answerRawSrb(check));
    dev(CISS_NODE).expectFailure(CISS_PASSTHRU_IOCTL, ENXIO);
    Bytes buffer(512, 0);
    uint32_t size = 512;
    uint32_t status = 0;
    {
        DeviceNode node(NVME_SMP_AAC_NODE);
        EXPECT_FALSE(SendLogicalIOCommand(status, node, 2, "BMIC:1", "SCSI:0:5:0", 2, 0,
                                          buffer.data(), &size, 512));
        EXPECT_EQ(0u, status);
        EXPECT_EQ(0x27, Sim::decodeRawSrb(kernel.calls()[0]).cdb[0]); // write
        EXPECT_EQ(0x30, Sim::decodeRawSrb(kernel.calls()[0]).cdb[6]);
    }
    {
        DeviceNode node(CISS_NODE);
        EXPECT_FALSE(SendLogicalIOCommand(status, node, 0, "CISS:0000004000000000", "", 0, 0,
                                          buffer.data(), &size, 512));
        EXPECT_EQ(uint32_t(ENXIO), status);
    }
    // The READ(16)/WRITE(16) form fails on CHECK CONDITION too: the transfer
    // was delivered but moved no data.
    {
        Sim::CissReply medium;
        medium.scsiStatus = 2;
        medium.commandStatus = 1;
        medium.sense = Sim::fixedSense(3, 0x11, 0);
        dev(CISS_NODE).expect(CISS_PASSTHRU_IOCTL, Sim::answerCiss(medium));
        DeviceNode node(CISS_NODE);
        EXPECT_FALSE(SendLogicalIOCommand(status, node, 0, "CISS:0000004000000000", "", 2, 0,
                                          buffer.data(), &size, 512));
        EXPECT_EQ(0u, status);
    }
    kernel.expectAllConsumed();
    kernel.clearCalls();

    for (uint16_t protocol : {1, 3, 5, 6, 9}) {
        DeviceNode node(CISS_NODE);
        status = 0xDEAD;
        EXPECT_FALSE(SendLogicalIOCommand(status, node, protocol, "CISS:0000004000000000", "", 0, 0,
                                          buffer.data(), &size, 512))
            << protocol;
        EXPECT_EQ(0xDEADu, status) << protocol;
    }
    EXPECT_TRUE(kernel.calls().empty());

    DeviceNode closed("/dev/missing");
    EXPECT_FALSE(SendLogicalIOCommand(status, closed, 0, "CISS:0000004000000000", "", 0, 0,
                                      buffer.data(), &size, 512));
    EXPECT_EQ(uint32_t(ENOENT), status);
}

// --- rescan ---------------------------------------------------------------------------------

TEST_F(HandlerTest, RescanOnlyOnCissDriverNodes) {
    dev(CISS_NODE).expectResult(CISS_REGISTER_NEW_DISKS, 0, 2);
    dev(CISS_NODE).expectFailure(CISS_REGISTER_NEW_DISKS, EPERM);
    struct Row {
        const char *node;
        uint16_t protocol;
        bool result;
        bool sent;
    };
    const Row rows[] = {
        {CISS_NODE, 0, true, true},        {CISS_NODE, 1, true, true},
        {CISS_NODE, 0, false, true},       {NVME_SMP_BSG_NODE, 0, false, false},
        {CISS_NODE, 5, false, false},      {CISS_NODE, 2, false, false},
        {"/dev/missing", 0, false, false},
    };
    size_t calls = 0;
    for (const Row &row : rows) {
        DeviceNode node(row.node);
        uint32_t status = 0xDEAD;
        EXPECT_EQ(row.result, RescanAdapterOnNode(status, node, row.protocol))
            << row.node << " " << row.protocol;
        EXPECT_EQ(0xDEADu, status);
        if (row.sent)
            ++calls;
        EXPECT_EQ(calls, kernel.calls().size()) << row.node << " " << row.protocol;
    }
    EXPECT_TRUE(kernel.calls()[0].argBytes.empty()); // no argument
    kernel.expectAllConsumed();

    // The address form reads the protocol number from the address.
    dev(CISS_NODE).expectResult(CISS_REGISTER_NEW_DISKS, 0);
    CommandTest::Address address;
    address.node = CISS_NODE;
    address.protocol = 1;
    EXPECT_TRUE(Command::RescanAdapter(address.text()));
    address.protocol = 3;
    EXPECT_FALSE(Command::RescanAdapter(address.text()));
    kernel.expectAllConsumed();
}
