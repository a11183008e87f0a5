/*
 * Checks the CSMI side of CSMICommandHandler: information requests, raw ioctls, pause and resume,
 * and the SSP and SMP pass-through. A scripted reply goes to the simulated control node, the
 * handler sends its request, and the test examines both the recorded buffer and what was copied to
 * the caller. Requests start with a 20-byte header that carries the controller number, length,
 * return code, time-out and direction. Two kinds of failure are kept apart throughout: an ioctl
 * error shows in lowLevelError(), while a CSMI return code comes back in that header.
 */
#include "csmicommandhandler.h"
#include "csmistructures.h"
#include "debuglog.h"
#include "deviceaddress.h"
#include "devicenode.h"
#include "outputstream.h"
#include "testutil/logcapture.h"

#include "sim/fakefs.h"
#include "sim/sim_csmi.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace Interface::SysMod;
using Sim::Bytes;

namespace {

// The numbered form names controller 3 on the same control device. The suffix is taken off before
// opening, so the plain path alone is created and given answers.
const char *const CONTROL_NODE = "/dev/mpt2ctl";
const char *const NUMBERED_NODE = "/dev/mpt2ctl:CSMIDEVID:3";

// Phy 7, SAS address 50 00 C5 00 12 34 56 78.
const uint8_t TARGET[9] = {0x07, 0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x78};
// The address without the leading phy byte, as it appears in the sent buffers.
const Bytes SAS_ADDRESS(TARGET + 1, TARGET + 9);
const uint8_t CSMI_INQUIRY[6] = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};

// Field offsets in the checks are relative to the Parameters member, so they do not depend on the
// size of the header before it.
const size_t SSP = offsetof(CSMI_SAS_SSP_PASSTHRU_BUFFER, Parameters);
const size_t SMP = offsetof(CSMI_SAS_SMP_PASSTHRU_BUFFER, Parameters);

// Copies the bytes in the host's order, which gives the little-endian value on a little-endian
// host. The caller must keep offset + 4 within the buffer.
uint32_t le32(const Bytes &bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// There is no range check, so offset + count must not exceed the buffer's size; tests compare the
// sent length first where it matters.
Bytes slice(const Bytes &bytes, size_t offset, size_t count) {
    return Bytes(bytes.begin() + long(offset), bytes.begin() + long(offset + count));
}

using TestUtil::LogCapture;

class CsmiTest : public Sim::SimMachineTest {
protected:
    // Only the control path is created, which leaves /dev/missing free to stand for a node that
    // cannot be opened.
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(CONTROL_NODE)); }

    // The SSP request of the first call, as sent.
    Bytes firstBuffer() const { return Sim::decodeCsmi(kernel.calls().at(0)).buffer; }
};

// A node opened for an address with the given protocol number.
DeviceAddress::Fields addressWithProtocol(const std::string &protocol) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::nodeName] = NUMBERED_NODE;
    fields[DeviceAddress::protocolNumber] = protocol;
    return fields;
}

} // namespace

// The three information requests share one pattern: an empty payload goes out, the reply is kept
// in the handler, and an accessor gives out a copy. They return true even for CSMI return code 5,
// so callers must check requestHeader().ReturnCode themselves.
TEST_F(CsmiTest, InformationRequests) {
    struct Row {
        const char *name;
        bool (CSMICommandHandler::*request)(DeviceNode &);
        uint32_t code;
        uint32_t length;
    };
    // The lengths include the 20-byte header, so driver info with 196 has a payload of 176 bytes.
    const Row rows[] = {
        {"driver info", &CSMICommandHandler::getDriverInfo, CSMI_CC_GET_DRIVER_INFO, 196},
        {"controller config", &CSMICommandHandler::getControllerConfig, CSMI_CC_GET_CNTLR_CONFIG,
         200},
        {"controller status", &CSMICommandHandler::getControllerStatus, CSMI_CC_GET_CNTLR_STATUS,
         56},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Bytes payload(row.length - 20);
        // A running pattern, so that a payload stored at the wrong offset would not compare equal.
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t(i * 7 + 1);
        local.addDevice(CONTROL_NODE)
            .expect(row.code, Sim::answerCsmi(Sim::csmiPayloadReply(payload, 5)));
        DeviceNode node(NUMBERED_NODE);
        CSMICommandHandler handler;
        EXPECT_TRUE((handler.*row.request)(node)) << row.name; // return code left to the caller
        local.expectAllConsumed();
        EXPECT_EQ(5u, handler.requestHeader().ReturnCode) << row.name;

        Sim::CsmiSent sent = Sim::decodeCsmi(local.calls().at(0));
        ASSERT_TRUE(sent.valid) << row.name;
        EXPECT_EQ(3u, sent.controllerNumber) << row.name;
        EXPECT_EQ(row.length, sent.length) << row.name;
        EXPECT_EQ(0u, sent.returnCode) << row.name;
        EXPECT_EQ(60u, sent.timeout) << row.name;
        EXPECT_EQ(0, sent.direction) << row.name;
        // The header's two bytes after its direction go out as zeros.
        EXPECT_EQ(Bytes(2, 0), slice(sent.buffer, 18, 2)) << row.name;
        // The payload must leave as zeros, so that no stray memory contents reach the driver.
        EXPECT_EQ(Bytes(row.length - 20, 0), slice(sent.buffer, 20, row.length - 20)) << row.name;

        Bytes copy;
        if (row.code == CSMI_CC_GET_DRIVER_INFO)
            copy = Sim::bytesOf(*handler.driverInfo());
        else if (row.code == CSMI_CC_GET_CNTLR_CONFIG)
            copy = Sim::bytesOf(*handler.controllerConfig());
        else
            copy = Sim::bytesOf(*handler.controllerStatus());
        // The comparison covers as many payload bytes as the copied structure has.
        EXPECT_EQ(slice(payload, 0, copy.size()), copy) << row.name;
    }
}

// The accessor returns a new copy on each call: setting the first copy to 4 leaves the handler's
// own value at 1.
TEST_F(CsmiTest, PayloadCopiesAreIndependent) {
    CSMI_SAS_CNTLR_STATUS status = CSMI_SAS_CNTLR_STATUS();
    status.uStatus = 1;
    kernel.addDevice(CONTROL_NODE)
        .expect(CSMI_CC_GET_CNTLR_STATUS,
                Sim::answerCsmi(Sim::csmiPayloadReply(Sim::bytesOf(status))));
    DeviceNode node(CONTROL_NODE);
    CSMICommandHandler handler;
    ASSERT_TRUE(handler.getControllerStatus(node));
    Common::shared_ptr<CSMI_SAS_CNTLR_STATUS> first = handler.controllerStatus();
    first->uStatus = 4;
    EXPECT_EQ(1u, handler.controllerStatus()->uStatus);
    // Without a suffix the node names no controller.
    EXPECT_EQ(0xFFFFFFFFu, Sim::decodeCsmi(kernel.calls().at(0)).controllerNumber);
}

// The order of the calls matters: the EIO of the first request has to survive the three
// information requests before other calls replace it.
TEST_F(CsmiTest, ClosedNodeAndFailedIoctl) {
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    dev.expectFailure(CSMI_CC_GET_PHY_INFO, EIO);
    DeviceNode open(CONTROL_NODE);
    DeviceNode closed("/dev/missing");
    CSMICommandHandler handler;

    std::vector<uint8_t> buffer(CSMI_PHY_INFO_LENGTH, 0);
    IOCTL_HEADER header = IOCTL_HEADER();
    header.ReturnCode = 0x1234; // a failed ioctl leaves the header as it was
    std::memcpy(buffer.data(), &header, sizeof(header));
    uint32_t returnCode = 0;
    // The return code is read from the header even after a failed ioctl, so it reports whatever
    // the caller had put there, here 0x1234. It means nothing unless the call succeeded.
    EXPECT_FALSE(handler.sendIoctl(open, CSMI_CC_GET_PHY_INFO, buffer.data(), CSMI_PHY_INFO_LENGTH,
                                   returnCode));
    EXPECT_EQ(uint32_t(EIO), handler.lowLevelError());
    EXPECT_EQ(0x1234u, returnCode);

    // The information requests do not touch the error on a closed node ...
    EXPECT_FALSE(handler.getDriverInfo(closed));
    EXPECT_FALSE(handler.getControllerConfig(closed));
    EXPECT_FALSE(handler.getControllerStatus(closed));
    EXPECT_EQ(uint32_t(EIO), handler.lowLevelError());
    // ... every other request reports the node's open error.
    EXPECT_FALSE(handler.sendIoctl(closed, CSMI_CC_GET_PHY_INFO, buffer.data(),
                                   CSMI_PHY_INFO_LENGTH, returnCode));
    EXPECT_EQ(uint32_t(ENOENT), handler.lowLevelError());
    EXPECT_FALSE(handler.pauseResumeActivity(closed, TARGET, true));
    EXPECT_EQ(uint32_t(ENOENT), handler.lowLevelError());
    // Returns false on an open node without sending anything, and sets the error back to 0. The
    // caller therefore can't take error 0 as success.
    EXPECT_FALSE(handler.prepareRAIDInfo(open));
    EXPECT_EQ(0u, handler.lowLevelError());
    EXPECT_EQ(1u, kernel.calls().size()); // nothing else reached the kernel
    kernel.expectAllConsumed();
}

// sendIoctl sets the controller number, length and time-out in the caller's header and leaves the
// direction and return code as given. The caller owns the buffer, and the reply overwrites it in
// place.
TEST_F(CsmiTest, SendIoctlFillsOnlyItsHeaderFields) {
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    dev.expectFailure(CSMI_CC_GET_PHY_INFO, EBUSY, 2);
    CSMI_SAS_PHY_INFO_BUFFER reply = CSMI_SAS_PHY_INFO_BUFFER();
    reply.Information.bNumberOfPhys = 4;
    dev.expect(CSMI_CC_GET_PHY_INFO,
               Sim::answerCsmi(Sim::csmiPayloadReply(Sim::bytesOf(reply.Information), 3)));
    DeviceNode node(NUMBERED_NODE);
    CSMICommandHandler handler;
    CSMI_SAS_PHY_INFO_BUFFER buffer = CSMI_SAS_PHY_INFO_BUFFER();
    buffer.IoctlHeader.Direction = 1;
    buffer.IoctlHeader.ReturnCode = 9;
    uint32_t returnCode = 0;
    ASSERT_TRUE(handler.sendIoctl(node, CSMI_CC_GET_PHY_INFO, &buffer, sizeof(buffer), returnCode));
    kernel.expectAllConsumed();
    EXPECT_EQ((std::vector<unsigned>{1, 2}), sleeps.seconds());
    EXPECT_EQ(3u, returnCode);
    EXPECT_EQ(4, buffer.Information.bNumberOfPhys);
    // The two EBUSY refusals are recorded as calls 0 and 1, so the attempt that succeeded is call
    // 2.
    Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls().at(2));
    EXPECT_EQ(3u, sent.controllerNumber);
    EXPECT_EQ(2072u, sent.length);
    EXPECT_EQ(60u, sent.timeout);
    EXPECT_EQ(1, sent.direction);
    EXPECT_EQ(9u, sent.returnCode);
}

// Pause and resume differ in the control code alone. The result says that the ioctl went through:
// return code 3 in the reply still yields true.
TEST_F(CsmiTest, PauseAndResume) {
    struct Row {
        bool pause;
        uint32_t code;
    };
    const Row rows[] = {{true, 0xCC770031u}, {false, 0xCC770032u}};
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    Sim::CsmiReply refused;
    refused.returnCode = 3; // not examined
    dev.on(0xCC770031u, Sim::answerCsmi(refused));
    dev.on(0xCC770032u, Sim::answerCsmi(refused));
    for (const Row &row : rows) {
        kernel.clearCalls();
        DeviceNode node(NUMBERED_NODE);
        CSMICommandHandler handler;
        EXPECT_TRUE(handler.pauseResumeActivity(node, TARGET, row.pause)) << row.pause;
        ASSERT_EQ(1u, kernel.calls().size());
        EXPECT_EQ(row.code, kernel.calls()[0].request) << row.pause;
        Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls()[0]);
        EXPECT_EQ(92u, sent.length) << row.pause;
        Bytes expected(92, 0);
        // Of the nine target bytes the last eight are sent, directly after the header. The
        // remaining 64 payload bytes must be zero.
        std::memcpy(expected.data() + 20, TARGET + 1, 8); // the phy is not sent
        EXPECT_EQ(slice(expected, 20, 72), slice(sent.buffer, 20, 72)) << row.pause;
    }
}

// Follows one 32-byte transfer through each direction. The data area begins at offset 360 of the
// buffer, and the sent length is 360 + 32 = 392 in each row, even when no data is to move.
TEST_F(CsmiTest, SspRequestFields) {
    using namespace Command;
    struct Row {
        const char *name;
        uint32_t direction;
        uint32_t flags;
        uint16_t headerDirection;
        bool dataSent;
        bool dataBack;
    };
    // Both is sent with the flags and header direction of a write, yet its data is copied back as
    // for a read. An unknown code sends flags 0 and moves no data either way.
    const Row rows[] = {
        {"read", DIRECTION_READ, 1, 0, false, true}, {"write", DIRECTION_WRITE, 2, 1, true, false},
        {"both", DIRECTION_BOTH, 2, 1, true, true},  {"none", DIRECTION_NONE, 4, 0, false, false},
        {"unknown code", 7, 0, 0, false, false},
    };
    const Bytes returned(32, 0x5A);
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        local.addDevice(CONTROL_NODE)
            .expect(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(Sim::csmiSspReply(0, returned)));
        DeviceNode node(NUMBERED_NODE);
        CSMICommandHandler handler;
        std::vector<uint8_t> data(32, 0xC3);
        uint32_t length = 32;
        uint8_t status = 0xEE;
        ASSERT_TRUE(handler.sendSSP(node, row.direction, TARGET, CSMI_INQUIRY, sizeof(CSMI_INQUIRY),
                                    data.data(), length, nullptr, 0, status))
            << row.name;
        local.expectAllConsumed();
        Sim::CsmiSent sent = Sim::decodeCsmi(local.calls().at(0));
        const Bytes &b = sent.buffer;
        EXPECT_EQ(360u + 32u, sent.length) << row.name;
        EXPECT_EQ(row.headerDirection, sent.direction) << row.name;
        EXPECT_EQ(3u, sent.controllerNumber) << row.name;
        EXPECT_EQ(60u, sent.timeout) << row.name;
        EXPECT_EQ(0x07, b[SSP + 0]) << row.name;                   // phy
        EXPECT_EQ(0xFF, b[SSP + 1]) << row.name;                   // any port
        EXPECT_EQ(0x00, b[SSP + 2]) << row.name;                   // negotiated rate
        EXPECT_EQ(SAS_ADDRESS, slice(b, SSP + 4, 8)) << row.name;  // destination
        EXPECT_EQ(Bytes(8, 0), slice(b, SSP + 12, 8)) << row.name; // no LUN for CSMI
        EXPECT_EQ(6, b[SSP + 20]) << row.name;                     // CDB length
        EXPECT_EQ(Bytes(CSMI_INQUIRY, CSMI_INQUIRY + 6), slice(b, SSP + 24, 6)) << row.name;
        EXPECT_EQ(row.flags, le32(b, SSP + 40)) << row.name;
        EXPECT_EQ(32u, le32(b, SSP + 68)) << row.name; // uDataLength
        // Without outgoing data the area must be zero and not hold the caller's 0xC3 bytes.
        EXPECT_EQ(row.dataSent ? Bytes(32, 0xC3) : Bytes(32, 0), slice(b, 360, 32)) << row.name;
        // The driver returns 0x5A in each row; the caller's buffer may change only when the
        // direction includes a read.
        EXPECT_EQ(row.dataBack ? 0x5A : 0xC3, data[0]) << row.name;
        EXPECT_EQ(0, status) << row.name;
        EXPECT_EQ(32u, length) << row.name;
    }
}

// The protocol number in the node's address decides the LUN field: for 4, 1 and 8 it repeats the
// SAS address, while for 3, 0 and an empty number it stays zero.
TEST_F(CsmiTest, SspLunByProtocol) {
    struct Row {
        const char *protocol;
        bool lun;
    };
    const Row rows[] = {{"4", true},  {"1", true},  {"8", true},
                        {"3", false}, {"0", false}, {"", false}};
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    dev.on(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(Sim::csmiSspReply(0, Bytes())));
    for (const Row &row : rows) {
        kernel.clearCalls();
        DeviceNode node(addressWithProtocol(row.protocol));
        CSMICommandHandler handler;
        uint32_t length = 0;
        uint8_t status = 0;
        ASSERT_TRUE(handler.sendSSP(node, Command::DIRECTION_NONE, TARGET, CSMI_INQUIRY, 6, nullptr,
                                    length, nullptr, 0, status))
            << row.protocol;
        Bytes b = firstBuffer();
        EXPECT_EQ(row.lun ? SAS_ADDRESS : Bytes(8, 0), slice(b, SSP + 12, 8)) << row.protocol;
    }
}

// The lengths in a reply come from the driver and may exceed the buffers. Data is cut to the
// caller's length, and sense to the smallest of the reported length, the caller's size and the
// 256-byte response field.
TEST_F(CsmiTest, SspDataAndSenseLengths) {
    struct Row {
        const char *name;
        uint32_t dataBytes; // uDataBytes the driver reports
        uint8_t dataPresent;
        uint16_t responseLength;
        uint32_t senseSize; // caller's sense buffer
        uint32_t copiedData;
        uint32_t copiedSense;
    };
    // For example 4096 reported bytes fill 64, and a response length of 1000 with room for 512
    // copies 256. Sense is copied only when the data-present value is 2; with 1 the field holds
    // response data and the caller gets none.
    const Row rows[] = {
        {"short transfer", 16, 2, 18, 32, 16, 18},
        {"more data than the buffer", 4096, 2, 96, 32, 64, 32},
        {"response data is not sense", 64, 1, 18, 32, 64, 0},
        {"no sense buffer", 64, 2, 18, 0, 64, 0},
        // The response field holds 256 bytes whatever its length says.
        {"response length past its field", 64, 2, 1000, 512, 64, 256},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Bytes sense(256);
        for (size_t i = 0; i < sense.size(); ++i)
            sense[i] = uint8_t(i + 1);
        Sim::CsmiReply reply = Sim::csmiSspReply(0, Bytes(64, 0x77), sense);
        // The patches overwrite what the reply builder filled in, so the reported counts can
        // contradict the bytes really present.
        reply.patches.push_back(Sim::patchLE32(Sim::csmiSspDataBytesOffset(), row.dataBytes));
        reply.patches.push_back(
            Sim::patchAt(Sim::csmiSspDataPresentOffset(), Bytes{row.dataPresent}));
        // This length is big-endian, unlike the data count above: 1000 goes in as 0x03, 0xE8.
        reply.patches.push_back(
            Sim::patchAt(Sim::csmiSspResponseLengthOffset(),
                         Bytes{uint8_t(row.responseLength >> 8), uint8_t(row.responseLength)}));
        local.addDevice(CONTROL_NODE).expect(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(reply));

        DeviceNode node(CONTROL_NODE);
        CSMICommandHandler handler;
        std::vector<uint8_t> data(64 + 16, 0xEE); // 16 guard bytes past the length given
        std::vector<uint8_t> senseBuffer(512 + 16, 0xEE);
        uint32_t length = 64;
        uint8_t status = 0;
        ASSERT_TRUE(handler.sendSSP(
            node, Command::DIRECTION_READ, TARGET, CSMI_INQUIRY, 6, data.data(), length,
            row.senseSize ? senseBuffer.data() : nullptr, row.senseSize, status))
            << row.name;
        // The length handed back is the driver's count, not the number of bytes copied. With 4096
        // reported and 64 copied, a caller must limit it to its own buffer size before using it.
        EXPECT_EQ(row.dataBytes, length) << row.name;
        for (size_t i = 0; i < data.size(); ++i)
            ASSERT_EQ(i < row.copiedData ? 0x77 : 0xEE, data[i]) << row.name << " data byte " << i;
        for (size_t i = 0; i < senseBuffer.size(); ++i)
            ASSERT_EQ(i < row.copiedSense ? uint8_t(i + 1) : 0xEE, senseBuffer[i])
                << row.name << " sense byte " << i;
    }
}

// Shows which outputs a failed SSP request changes. When the driver answered with a CSMI return
// code, the SCSI status is still delivered and the low-level error is 0; after an ioctl error the
// status stays untouched. The length and data stay as they were in both cases.
TEST_F(CsmiTest, SspFailures) {
    struct Row {
        const char *name;
        int error;
        uint32_t returnCode;
        uint32_t lowLevel;
        uint8_t status;
    };
    const Row rows[] = {
        {"CSMI return code", 0, 1, 0, 2},
        {"ioctl error", EIO, 0, EIO, 0xEE},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::CsmiReply reply = Sim::csmiSspReply(2, Bytes(8, 0x77));
        reply.returnCode = row.returnCode;
        reply.error = row.error;
        local.addDevice(CONTROL_NODE).expect(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(reply));
        DeviceNode node(CONTROL_NODE);
        CSMICommandHandler handler;
        std::vector<uint8_t> data(8, 0);
        uint32_t length = 8;
        uint8_t status = 0xEE;
        EXPECT_FALSE(handler.sendSSP(node, Command::DIRECTION_READ, TARGET, CSMI_INQUIRY, 6,
                                     data.data(), length, nullptr, 0, status))
            << row.name;
        EXPECT_EQ(row.lowLevel, handler.lowLevelError()) << row.name;
        EXPECT_EQ(row.status, status) << row.name;
        EXPECT_EQ(8u, length) << row.name;
        EXPECT_EQ(0, data[0]) << row.name; // nothing copied back
    }

    // The new kernel starts without calls, so the empty list at the end proves that both refusals
    // came before any ioctl.
    renewKernel("refusals before sending");
    DeviceNode closed("/dev/missing");
    CSMICommandHandler handler;
    uint32_t length = 0;
    uint8_t status = 0;
    EXPECT_FALSE(handler.sendSSP(closed, Command::DIRECTION_NONE, TARGET, CSMI_INQUIRY, 6, nullptr,
                                 length, nullptr, 0, status));
    EXPECT_EQ(uint32_t(ENOENT), handler.lowLevelError());
    // One byte more than the 16-byte CDB field; it is refused with EINVAL and not cut short.
    uint8_t longCdb[17] = {};
    DeviceNode node(CONTROL_NODE);
    EXPECT_FALSE(handler.sendSSP(node, Command::DIRECTION_NONE, TARGET, longCdb, 17, nullptr,
                                 length, nullptr, 0, status));
    EXPECT_EQ(uint32_t(EINVAL), handler.lowLevelError());
    EXPECT_TRUE(kernel.calls().empty());
}

// The request line shows the length asked for and the result line the length afterwards: 96
// becomes 36 on success and stays 96 on failure. SBS repeats the size argument even though the
// sense pointer is null.
TEST_F(CsmiTest, SspTraces) {
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    dev.expect(CSMI_CC_SSP_PASSTHRU, Sim::answerCsmi(Sim::csmiSspReply(0, Bytes(36, 0x20))));
    dev.expectFailure(CSMI_CC_SSP_PASSTHRU, ENXIO);
    LogCapture log(64);
    DeviceNode node(CONTROL_NODE);
    CSMICommandHandler handler;
    std::vector<uint8_t> data(96);
    uint8_t status = 0;
    uint32_t length = 96;
    ASSERT_TRUE(handler.sendSSP(node, Command::DIRECTION_READ, TARGET, CSMI_INQUIRY, 6, data.data(),
                                length, nullptr, 18, status));
    // The length is both input and output. The first call left 36 in it, so it has to be set
    // again.
    length = 96;
    ASSERT_FALSE(handler.sendSSP(node, Command::DIRECTION_WRITE, TARGET, CSMI_INQUIRY, 6,
                                 data.data(), length, nullptr, 18, status));
    kernel.expectAllConsumed();
    std::vector<std::string> traces;
    // Category 64 also receives the dump of the returned data, so the trace lines are picked out
    // by their prefix.
    for (const std::string &line : log.lines())
        if (line.compare(0, 7, "CSMIPT(") == 0)
            traces.push_back(line);
    const std::vector<std::string> expected = {
        "CSMIPT(120000002400) Address:07,5000C50012345678,Dir:In,DBS:96,SBS:18",
        "CSMIPT(120000002400),Status:OK,DBS:36,bStatus:0,LLCode:00000000",
        "CSMIPT(120000002400) Address:07,5000C50012345678,Dir:Out,DBS:96,SBS:18",
        "CSMIPT(120000002400),Status:Failed,DBS:96,bStatus:0,LLCode:00000006",
    };
    EXPECT_EQ(expected, traces);
}

// The SMP frame starts 16 bytes into Parameters with type, function, result and a reserved byte,
// followed by the request bytes. Frame type and function are both input and output: 0x40 goes in
// and the reply's 0x41 comes back.
TEST_F(CsmiTest, SmpRequestAndResponse) {
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    Bytes response(60);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = uint8_t(0x80 + i);
    dev.expect(CSMI_CC_SMP_PASSTHRU,
               Sim::answerCsmi(Sim::csmiSmpReply(0x41, 0x10, 0x00, 0x0E, response, 0x01)));
    DeviceNode node(NUMBERED_NODE);
    CSMICommandHandler handler;
    const uint8_t request[4] = {0x01, 0x02, 0x03, 0x04};
    uint8_t frameType = 0x40, function = 0x10, result = 0xEE, reserved = 0xEE, connection = 0xEE;
    // The reply carries 60 bytes but the caller allows 32. The eight extra bytes at the end must
    // keep their filler.
    std::vector<uint8_t> out(32 + 8, 0xEE);
    ASSERT_TRUE(handler.sendSMP(node, 2, 5, SAS_ADDRESS.data(), frameType, function, request,
                                sizeof(request), result, reserved, out.data(), 32, connection));
    kernel.expectAllConsumed();
    Sim::CsmiSent sent = Sim::decodeCsmi(kernel.calls().at(0));
    const Bytes &b = sent.buffer;
    EXPECT_EQ(2084u, sent.length);
    EXPECT_EQ(2, b[SMP + 0]);
    EXPECT_EQ(5, b[SMP + 1]);
    EXPECT_EQ(0, b[SMP + 2]);
    EXPECT_EQ(SAS_ADDRESS, slice(b, SMP + 4, 8));
    // The count covers the four request bytes without the four frame bytes before them.
    EXPECT_EQ(4u, le32(b, SMP + 12));
    EXPECT_EQ((Bytes{0x40, 0x10, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04}), slice(b, SMP + 16, 8));
    EXPECT_EQ(0x41, frameType);
    EXPECT_EQ(0x10, function);
    EXPECT_EQ(0x00, result);
    EXPECT_EQ(0x0E, reserved);
    EXPECT_EQ(0x01, connection);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(i < 32 ? uint8_t(0x80 + i) : 0xEE, out[i]) << "byte " << i;
}

// A frame has room for 1016 bytes after its first four. The limit applies in both directions, but
// differently: a longer reply is cut, a longer request is refused.
TEST_F(CsmiTest, SmpLimitsAndFailures) {
    Sim::SimDevice &dev = kernel.addDevice(CONTROL_NODE);
    // A response count past the frame: at most the frame's 1016 bytes are read.
    Sim::CsmiReply large = Sim::csmiSmpReply(0x41, 0x10, 0, 0, Bytes(1016, 0x33));
    // The count claims 5000 bytes and the caller's buffer takes 2048, so the frame's 1016 must be
    // the limit. Reading further would pass the end of the frame.
    large.patches.push_back(Sim::patchLE32(Sim::csmiSmpResponseBytesOffset(), 5000));
    dev.expect(CSMI_CC_SMP_PASSTHRU, Sim::answerCsmi(large));
    Sim::CsmiReply refused = Sim::csmiSmpReply(0x41, 0x10, 0, 0, Bytes(), 0x07);
    refused.returnCode = 0x10;
    dev.expect(CSMI_CC_SMP_PASSTHRU, Sim::answerCsmi(refused));

    DeviceNode node(CONTROL_NODE);
    CSMICommandHandler handler;
    uint8_t frameType = 0x40, function = 0x10, result = 0, reserved = 0, connection = 0;
    std::vector<uint8_t> out(2048, 0xEE);
    ASSERT_TRUE(handler.sendSMP(node, 0, 0, SAS_ADDRESS.data(), frameType, function, nullptr, 0,
                                result, reserved, out.data(), 2048, connection));
    EXPECT_EQ(0x33, out[1015]);
    EXPECT_EQ(0xEE, out[1016]);

    // The first call replaced these with the values of its reply, so they are set again before the
    // next request.
    frameType = 0x40;
    function = 0x10;
    EXPECT_FALSE(handler.sendSMP(node, 0, 0, SAS_ADDRESS.data(), frameType, function, nullptr, 0,
                                 result, reserved, out.data(), 2048, connection));
    // The connection status is delivered even though the call fails, and with low-level error 0 it
    // is what tells the caller more about the refusal.
    EXPECT_EQ(0x07, connection);
    EXPECT_EQ(0u, handler.lowLevelError());

    std::vector<uint8_t> tooLong(1017);
    EXPECT_FALSE(handler.sendSMP(node, 0, 0, SAS_ADDRESS.data(), frameType, function,
                                 tooLong.data(), 1017, result, reserved, out.data(), 2048,
                                 connection));
    EXPECT_EQ(uint32_t(EINVAL), handler.lowLevelError());
    // Still two calls: the request of 1017 bytes was turned down before it reached the driver.
    EXPECT_EQ(2u, kernel.calls().size());
    kernel.expectAllConsumed();
}

// Uses a simulated adapter that picks its answer by target address and CDB, instead of a fixed
// sequence of replies. The rule gives just the opcode 0x12 and still matches the whole six-byte
// INQUIRY.
TEST_F(CsmiTest, SimulatedHbaAnswersByTarget) {
    Sim::SimCsmiHba &hba = kernel.emplaceDevice<Sim::SimCsmiHba>(CONTROL_NODE);
    CSMI_SAS_DRIVER_INFO info = CSMI_SAS_DRIVER_INFO();
    info.usMajorRevision = 2;
    hba.setPayload(CSMI_CC_GET_DRIVER_INFO, Sim::bytesOf(info));
    hba.addSspRule(SAS_ADDRESS, Bytes{0x12}, Sim::csmiSspReply(0, Bytes{0x00, 0x00, 0x06}));
    DeviceNode node(CONTROL_NODE);
    CSMICommandHandler handler;
    ASSERT_TRUE(handler.getDriverInfo(node));
    EXPECT_EQ(2, handler.driverInfo()->usMajorRevision);
    std::vector<uint8_t> data(36);
    uint32_t length = 36;
    uint8_t status = 0xEE;
    ASSERT_TRUE(handler.sendSSP(node, Command::DIRECTION_READ, TARGET, CSMI_INQUIRY, 6, data.data(),
                                length, nullptr, 0, status));
    // The buffer offers 36 bytes and the rule answers with three, so the length comes back as 3.
    EXPECT_EQ(3u, length);
    EXPECT_EQ(6, data[2]);
    // Another target: the adapter has no answer, and the kernel says so.
    uint8_t other[9] = {0x01, 0x50, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_FALSE(handler.sendSSP(node, Command::DIRECTION_READ, other, CSMI_INQUIRY, 6, data.data(),
                                 length, nullptr, 0, status));
    // The kernel remembers the request that found no rule. The next call declares it intended, so
    // that the fixture does not count it as an error.
    EXPECT_FALSE(kernel.allConsumed());
    allowUnansweredRequests("the INQUIRY to a target without a rule is left unanswered on purpose");
}
