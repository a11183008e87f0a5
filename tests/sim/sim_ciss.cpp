/*
 * Builds handlers that play the controller driver for one CISS pass-through ioctl, from a fixed
 * CissReply or from a responder that computes one. A handler first copies the program's request
 * structure and outgoing data into the call's records, decodes that copy into a CissSent, and then
 * writes data, status and sense through the pointers of the live request. Because the copy is
 * taken before anything is written, decodeCiss still gives the request as it was sent when it is
 * called after the answer.
 */
#include "sim_ciss.h"

#include "cissstructures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Sim {

using Interface::SysMod::CISS_BIG_PASSTHRU_IOCTL;
using Interface::SysMod::CISS_PASSTHRU_IOCTL;
using Interface::SysMod::CISSBigPassthroughRequest;
using Interface::SysMod::CISSPassthroughRequest;
using Interface::SysMod::CISSRequestBlock;

namespace {

const char *const RECORD_REQUEST = "cissRequest";
const char *const CISS_RECORD_DATA_OUT = "dataOut";

uint8_t *cissPointerOf(uint64_t value) { return reinterpret_cast<uint8_t *>(uintptr_t(value)); }

Bytes cissCopyOf(const void *bytes, size_t count) {
    // A request may name a size but no buffer; it is recorded as empty data instead of being read
    // through a null pointer.
    if (bytes == nullptr || count == 0)
        return Bytes();
    const uint8_t *begin = static_cast<const uint8_t *>(bytes);
    return Bytes(begin, begin + count);
}

bool isCiss(unsigned long request) {
    return request == CISS_PASSTHRU_IOCTL || request == CISS_BIG_PASSTHRU_IOCTL;
}

// The live request's block, buffer address and size.
struct Live {
    CISSRequestBlock *block = nullptr;
    uint8_t *buffer = nullptr;
    uint32_t size = 0;
};

// Needs a non-null call.arg and one of the two CISS codes, since whatever is not the normal
// request is read as the big one. The pointers lead into the program's own memory, so a write
// through them is what the program sees.
Live liveOf(SimCall &call) {
    Live live;
    if (call.request == CISS_PASSTHRU_IOCTL) {
        CISSPassthroughRequest *request = static_cast<CISSPassthroughRequest *>(call.arg);
        live.block = &request->block;
        live.buffer = cissPointerOf(request->qwBufferAddress);
        live.size = request->wBufferSize;
    } else {
        CISSBigPassthroughRequest *request = static_cast<CISSBigPassthroughRequest *>(call.arg);
        live.block = &request->block;
        live.buffer = cissPointerOf(request->qwBufferAddress);
        live.size = request->dwBufferSize;
    }
    return live;
}

// Keeps copies of the request and of the data it carries to the controller.
CissSent cissRecord(SimCall &call) {
    if (call.arg == nullptr || !isCiss(call.request))
        return CissSent();
    size_t size = call.request == CISS_PASSTHRU_IOCTL ? sizeof(CISSPassthroughRequest)
                                                      : sizeof(CISSBigPassthroughRequest);
    call.records[RECORD_REQUEST] = cissCopyOf(call.arg, size);
    Live live = liveOf(call);
    // The top two bits of the type byte are the direction: 0x40 gives 1 (write), 0x80 gives 2
    // (read). For a read or no direction nothing is recorded as data out, and CissSent::dataOut
    // stays empty.
    uint8_t direction = uint8_t(live.block->bType >> 6);
    if (direction == Interface::SysMod::CISS_XFER_WRITE ||
        direction == Interface::SysMod::CISS_XFER_BOTH)
        call.records[CISS_RECORD_DATA_OUT] = cissCopyOf(live.buffer, live.size);
    return decodeCiss(call);
}

int cissAnswer(SimCall &call, const CissSent &sent, const CissReply &reply) {
    // This test has to come before liveOf, which reads through call.arg: sent is also invalid when
    // that pointer is null.
    if (!sent.valid) {
        call.error = EINVAL;
        return -1;
    }
    if (reply.error != 0) {
        call.error = reply.error;
        return -1;
    }
    Live live = liveOf(call);
    CISSRequestBlock &block = *live.block;
    if ((sent.direction == Interface::SysMod::CISS_XFER_READ ||
         sent.direction == Interface::SysMod::CISS_XFER_BOTH) &&
        live.buffer != nullptr) {
        // Three reply bytes for a 512-byte buffer change its first three bytes and leave the rest;
        // 600 bytes are cut to 512. The residual count is not worked out from this but taken from
        // the reply.
        size_t count = std::min<size_t>(reply.data.size(), live.size);
        if (count > 0)
            std::memcpy(live.buffer, reply.data.data(), count);
    }
    block.bScsiStatus = reply.scsiStatus;
    block.wCommandStatus = reply.commandStatus;
    block.dwResidualCount = reply.residual;
    size_t sense = std::min(reply.sense.size(), sizeof(block.bSenseData));
    // The length stored is that of the sense kept: 40 bytes for the 32-byte field give 32. The
    // field is then cleared so that short sense is not followed by bytes the program had there.
    block.bSenseLength = uint8_t(sense);
    std::memset(block.bSenseData, 0, sizeof(block.bSenseData));
    if (sense > 0)
        std::memcpy(block.bSenseData, reply.sense.data(), sense);
    return 0;
}

} // namespace

SimHandler answerCiss(const CissReply &reply) {
    // The handler holds its own copy of the reply, so the caller's may go away. cissRecord is
    // evaluated as an argument, hence before cissAnswer writes.
    return [reply](SimCall &call) { return cissAnswer(call, cissRecord(call), reply); };
}

SimHandler answerCiss(const CissResponder &responder) {
    return [responder](SimCall &call) {
        CissSent sent = cissRecord(call);
        // The responder sees valid requests only; otherwise the default reply is a filler, as
        // cissAnswer fails with EINVAL before reading it.
        return cissAnswer(call, sent, sent.valid ? responder(sent) : CissReply());
    };
}

CissSent decodeCiss(const SimCall &call) {
    CissSent sent;
    std::map<std::string, Bytes>::const_iterator found = call.records.find(RECORD_REQUEST);
    if (found == call.records.end() || !isCiss(call.request))
        return sent;
    const Bytes &bytes = found->second;
    CISSRequestBlock block;
    if (call.request == CISS_PASSTHRU_IOCTL) {
        // The request code selects the layout, and a record shorter than that structure leaves the
        // result invalid. Copying into a local structure avoids reading the byte array at a wrong
        // alignment.
        if (bytes.size() < sizeof(CISSPassthroughRequest))
            return sent;
        CISSPassthroughRequest request;
        std::memcpy(&request, bytes.data(), sizeof(request));
        block = request.block;
        sent.bufferSize = request.wBufferSize;
        sent.hasBuffer = request.qwBufferAddress != 0;
    } else {
        if (bytes.size() < sizeof(CISSBigPassthroughRequest))
            return sent;
        CISSBigPassthroughRequest request;
        std::memcpy(&request, bytes.data(), sizeof(request));
        block = request.block;
        sent.big = true;
        sent.bufferSize = request.dwBufferSize;
        sent.allocationUnit = request.dwAllocationUnitSize;
        sent.hasBuffer = request.qwBufferAddress != 0;
    }
    sent.valid = true;
    sent.request = bytes;
    sent.lun.assign(block.bLunAddress, block.bLunAddress + sizeof(block.bLunAddress));
    sent.cdbLength = block.bCdbLength;
    sent.type = block.bType;
    sent.direction = uint8_t(block.bType >> 6);
    sent.timeout = block.wTimeout;
    sent.cdb.assign(block.bCdb, block.bCdb + sizeof(block.bCdb));
    std::map<std::string, Bytes>::const_iterator data = call.records.find(CISS_RECORD_DATA_OUT);
    if (data != call.records.end())
        sent.dataOut = data->second;
    return sent;
}

} // namespace Sim
