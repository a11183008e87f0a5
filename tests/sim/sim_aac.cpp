/*
 * Plays the driver's side of the FIB, raw SRB and revision ioctls directly on the caller's
 * argument memory. For a FIB or SRB, a record function first copies the request from call.arg into
 * call.records and decodes that copy; an answer function then writes the reply, or sets call.error
 * and returns -1. Since the public decoders read the records and not call.arg, a call can still be
 * decoded after its reply has been written. SimAacAdapter chains the same functions, takes its
 * reply from its fields or from the first matching rule, and leaves other requests to
 * SimDevice::handle.
 */
#include "sim_aac.h"

#include "linux_sis.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Sim {

using namespace Interface::SysMod;

namespace {

// Keys into SimCall::records. The record functions store under them and the decoders look them up,
// so both sides must share these constants.
const char *const RECORD_FIB = "fib";
const char *const RECORD_SRB = "srbRequest";
const char *const AAC_RECORD_DATA_OUT = "dataOut";

// A null pointer or a zero count gives empty bytes, so a scatter-gather entry without an address
// records no data instead of being read.
Bytes aacCopyOf(const void *bytes, size_t count) {
    if (bytes == nullptr || count == 0)
        return Bytes();
    const uint8_t *begin = static_cast<const uint8_t *>(bytes);
    return Bytes(begin, begin + count);
}

// Goes through memcpy because the offset need not be aligned. A field that does not fit whole
// reads as 0.
uint32_t le32(const Bytes &bytes, size_t offset) {
    uint32_t value = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// --- FIB ---

FibSent recordFib(SimCall &call) {
    // No record is made here, and the invalid result makes answerFibCall fail with EINVAL.
    if (call.arg == nullptr || call.request != FSACTL_SENDFIB)
        return FibSent();
    SISFibHeader header;
    std::memcpy(&header, call.arg, sizeof(header));
    // The sender size is the program's own figure, so the copy is capped: 100 gives 32 + 100 = 132
    // bytes, 4000 gives 2048.
    size_t size = std::min<size_t>(sizeof(header) + header.wSenderSize, SIS_FIB_BUFFER_SIZE);
    call.records[RECORD_FIB] = aacCopyOf(call.arg, size);
    return decodeFib(call);
}

// Both failures return before anything is written, so the program's FIB then keeps its request
// bytes.
int answerFibCall(SimCall &call, const FibSent &sent, const FibReply &reply) {
    if (!sent.valid) {
        call.error = EINVAL;
        return -1;
    }
    if (reply.error != 0) {
        call.error = reply.error;
        return -1;
    }
    // With the data at offset 32 there is room for 2048 - 32 = 2016 bytes. A shorter reply is not
    // padded: the bytes after it stay as the program sent them.
    size_t room = SIS_FIB_BUFFER_SIZE - SIS_FIB_DATA_OFFSET;
    size_t count = std::min(reply.data.size(), room);
    if (count > 0)
        std::memcpy(static_cast<uint8_t *>(call.arg) + SIS_FIB_DATA_OFFSET, reply.data.data(),
                    count);
    return 0;
}

// --- raw SRB ---

SrbSent recordSrb(SimCall &call) {
    if (call.arg == nullptr || call.request != FSACTL_SEND_RAW_SRB)
        return SrbSent();
    SISRawSrbRequest request;
    std::memcpy(&request, call.arg, sizeof(request));
    // The program's buffer has room for the reply behind the request part.
    size_t size = request.dwCount == SIS_SRB_REQUEST_SIZE_WITH_SG ? SIS_SRB_BUFFER_SIZE_WITH_SG
                                                                  : SIS_SRB_BUFFER_SIZE;
    // A dwCount that is neither of the two request sizes is still recorded, with the smaller size;
    // answerSrbCall refuses it afterwards.
    call.records[RECORD_SRB] = aacCopyOf(call.arg, size);
    // The data sent lies behind a pointer into the caller's memory, which may be reused once the
    // call returns, so it is copied now. Only entry 0 of the list is followed.
    if (request.dwCount == SIS_SRB_REQUEST_SIZE_WITH_SG && request.dwSgCount > 0 &&
        (request.dwFlags & SIS_SRB_FLAGS_DATA_OUT) != 0) {
        SISSgEntry64 entry;
        std::memcpy(&entry, static_cast<uint8_t *>(call.arg) + SIS_SRB_REQUEST_SIZE, sizeof(entry));
        // Low half 0x00001000 and high half 0x7F join to 0x7F00001000. The widening must come
        // before the shift, or the high half would be lost.
        uint64_t address = uint64_t(entry.dwAddressLow) | (uint64_t(entry.dwAddressHigh) << 32);
        call.records[AAC_RECORD_DATA_OUT] =
            aacCopyOf(reinterpret_cast<const void *>(uintptr_t(address)), entry.dwByteCount);
    }
    return decodeRawSrb(call);
}

// The reply is placed by sent.count, which is why just the two known request sizes are let
// through.
int answerSrbCall(SimCall &call, const SrbSent &sent, const SrbReply &reply) {
    if (!sent.valid ||
        (sent.count != SIS_SRB_REQUEST_SIZE && sent.count != SIS_SRB_REQUEST_SIZE_WITH_SG)) {
        call.error = EINVAL; // the driver refuses a request part of another size
        return -1;
    }
    if (reply.error != 0) {
        call.error = reply.error;
        return -1;
    }
    uint8_t *bytes = static_cast<uint8_t *>(call.arg);
    uint32_t written = 0;
    // Data goes back only when the request has an entry with an address and asks for data in.
    // Otherwise written stays 0 and reply.data is dropped.
    if (sent.sgCount > 0 && sent.count == SIS_SRB_REQUEST_SIZE_WITH_SG &&
        (sent.flags & SIS_SRB_FLAGS_DATA_IN) != 0 && sent.sgAddress != 0) {
        // A 100-byte reply to an entry of 36 bytes writes 36, and 36 is also the transfer length
        // reported unless the reply overrides it.
        written = uint32_t(std::min<size_t>(reply.data.size(), sent.sgByteCount));
        if (written > 0)
            std::memcpy(reinterpret_cast<void *>(uintptr_t(sent.sgAddress)), reply.data.data(),
                        written);
    }
    // Zeroed first, so that sense bytes beyond the supplied ones reach the program as 0.
    SISRawSrbReply out;
    std::memset(&out, 0, sizeof(out));
    out.dwStatus = reply.status;
    out.dwSrbStatus = reply.srbStatus;
    out.dwScsiStatus = reply.scsiStatus;
    out.dwDataTransferLength = reply.overrideTransferLength ? reply.transferLength : written;
    size_t sense = std::min(reply.sense.size(), sizeof(out.bSenseData));
    if (sense > 0)
        std::memcpy(out.bSenseData, reply.sense.data(), sense);
    out.dwSenseDataSize = reply.overrideSenseSize ? reply.senseDataSize : uint32_t(sense);
    // The reply part follows the request part directly, at offset 56 or 68. It is copied as bytes
    // because that address need not be aligned for the structure.
    std::memcpy(bytes + sent.count, &out, sizeof(out));
    return 0;
}

// The length test comes first because std::equal would otherwise read past a short command. An
// empty prefix matches everything.
bool aacStartsWith(const Bytes &bytes, const Bytes &prefix) {
    return prefix.size() <= bytes.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace

// --- FIB -----------------------------------------------------------------

SimHandler answerFib(const FibReply &reply) {
    // The reply is captured by copy, so the handler can outlive the caller's object and be called
    // repeatedly.
    return [reply](SimCall &call) { return answerFibCall(call, recordFib(call), reply); };
}

SimHandler answerFib(const FibResponder &responder) {
    return [responder](SimCall &call) {
        FibSent sent = recordFib(call);
        // The responder is not run for an undecodable request. The empty FibReply is then just a
        // filler, as answerFibCall fails before looking at it.
        return answerFibCall(call, sent, sent.valid ? responder(sent) : FibReply());
    };
}

FibSent decodeFib(const SimCall &call) {
    FibSent sent;
    std::map<std::string, Bytes>::const_iterator found = call.records.find(RECORD_FIB);
    if (found == call.records.end() || found->second.size() < sizeof(SISFibHeader))
        return sent;
    SISFibHeader header;
    std::memcpy(&header, found->second.data(), sizeof(header));
    sent.valid = true;
    sent.xferState = header.dwXferState;
    sent.command = header.wCommand;
    sent.structType = header.bStructType;
    sent.size = header.wSize;
    sent.senderSize = header.wSenderSize;
    sent.fib = found->second;
    return sent;
}

FibReply adapterInfoReply(bool supplemental) {
    FibReply reply;
    // The data ends with the 4-byte flags field, and only the lowest bit of that field ever
    // differs from zero.
    reply.data.assign(SIS_ADAPTER_INFO_FLAGS_OFFSET + 4, 0);
    reply.data[SIS_ADAPTER_INFO_FLAGS_OFFSET] = supplemental ? 0x01 : 0x00;
    return reply;
}

FibReply supplementReply(uint16_t bus, uint16_t target, uint16_t lun) {
    FibReply reply;
    // The buffer ends with the lun field, so the bus and target offsets must lie below it. Values
    // go in low byte first: 0x0102 is stored as 02 01.
    reply.data.assign(SIS_SUPPLEMENT_LUN_OFFSET + 2, 0);
    const uint16_t values[3] = {bus, target, lun};
    const size_t offsets[3] = {SIS_SUPPLEMENT_BUS_OFFSET, SIS_SUPPLEMENT_TARGET_OFFSET,
                               SIS_SUPPLEMENT_LUN_OFFSET};
    for (int i = 0; i < 3; ++i) {
        reply.data[offsets[i]] = uint8_t(values[i]);
        reply.data[offsets[i] + 1] = uint8_t(values[i] >> 8);
    }
    return reply;
}

// --- raw SRB ---------------------------------------------------------------

SimHandler answerRawSrb(const SrbReply &reply) {
    return [reply](SimCall &call) { return answerSrbCall(call, recordSrb(call), reply); };
}

SimHandler answerRawSrb(const SrbResponder &responder) {
    return [responder](SimCall &call) {
        SrbSent sent = recordSrb(call);
        return answerSrbCall(call, sent, sent.valid ? responder(sent) : SrbReply());
    };
}

SrbSent decodeRawSrb(const SimCall &call) {
    SrbSent sent;
    std::map<std::string, Bytes>::const_iterator found = call.records.find(RECORD_SRB);
    // Without a record of at least the request size the result stays invalid, with its fields at
    // their defaults.
    if (found == call.records.end() || found->second.size() < SIS_SRB_REQUEST_SIZE)
        return sent;
    const Bytes &bytes = found->second;
    SISRawSrbRequest request;
    std::memcpy(&request, bytes.data(), sizeof(request));
    sent.valid = true;
    sent.function = request.dwFunction;
    sent.channel = request.dwChannel;
    sent.id = request.dwId;
    sent.lun = request.dwLun;
    sent.timeout = request.dwTimeout;
    sent.flags = request.dwFlags;
    sent.count = request.dwCount;
    sent.retryLimit = request.dwRetryLimit;
    sent.cdbSize = request.dwCdbSize;
    // The whole 16-byte field is kept whatever cdbSize says; users that match on the command must
    // cut it themselves.
    sent.cdb.assign(request.bCdb, request.bCdb + sizeof(request.bCdb));
    sent.sgCount = request.dwSgCount;
    // Entry 0 follows the request part: address low at +0, address high at +4, byte count at +8.
    if (sent.sgCount > 0 && bytes.size() >= SIS_SRB_REQUEST_SIZE_WITH_SG) {
        sent.sgAddress = uint64_t(le32(bytes, SIS_SRB_REQUEST_SIZE)) |
                         (uint64_t(le32(bytes, SIS_SRB_REQUEST_SIZE + 4)) << 32);
        sent.sgByteCount = le32(bytes, SIS_SRB_REQUEST_SIZE + 8);
    }
    sent.request = bytes;
    std::map<std::string, Bytes>::const_iterator data = call.records.find(AAC_RECORD_DATA_OUT);
    if (data != call.records.end())
        sent.dataOut = data->second;
    return sent;
}

// --- driver revision ---------------------------------------------------------

SimHandler answerRevision(const uint8_t version[4], uint32_t build, uint32_t compat) {
    // Filled once and captured by value, so the version array need not live as long as the
    // handler.
    SISRevision revision;
    revision.dwCompat = compat;
    std::memcpy(revision.bVersion, version, sizeof(revision.bVersion));
    revision.dwBuild = build;
    return [revision](SimCall &call) {
        if (call.arg == nullptr) {
            call.error = EFAULT;
            return -1;
        }
        std::memcpy(call.arg, &revision, sizeof(revision));
        return 0;
    };
}

// --- SimAacAdapter -------------------------------------------------------------

SimAacAdapter::SimAacAdapter(const std::string &name) : SimDevice(name) {}

void SimAacAdapter::addSrbRule(uint8_t ruleBus, uint8_t ruleTarget, uint8_t ruleLun,
                               const Bytes &cdbPrefix, const SrbReply &reply) {
    // Rules are tried in the order they were added and the first match wins, so a longer prefix
    // must be added before a shorter one that also covers it.
    m_rules.push_back(Rule{ruleBus, ruleTarget, ruleLun, cdbPrefix, reply});
}

int SimAacAdapter::handle(SimCall &call) {
    switch (call.request) {
    case FSACTL_SENDFIB: {
        // Recorded before the command is examined, so a FIB passed on to SimDevice::handle can be
        // decoded too. An undecodable one has command 0 and takes that path.
        FibSent sent = recordFib(call);
        FibReply reply;
        if (sent.command == SIS_FIB_REQUEST_ADAPTER_INFO)
            reply = adapterInfoReply(supplemental);
        else if (sent.command == SIS_FIB_REQUEST_SUPPLEMENT_ADAPTER_INFO && supplemental)
            reply = supplementReply(bus, target, lun);
        else
            return SimDevice::handle(call);
        call.handled = true;
        return answerFibCall(call, sent, reply);
    }
    case FSACTL_MINIPORT_REV_CHECK:
        call.handled = true;
        // The handler is built anew for each call, so changes to version and build show in the
        // next answer.
        return answerRevision(version, build)(call);
    case FSACTL_SEND_RAW_SRB: {
        SrbSent sent = recordSrb(call);
        // Only the declared part of the CDB takes part in matching: with cdbSize 6, a rule whose
        // prefix has 8 bytes cannot match.
        Bytes cdb(sent.cdb.begin(), sent.cdb.begin() + std::min<size_t>(sent.cdbSize, 16));
        for (const Rule &rule : m_rules) {
            if (rule.bus != sent.channel || rule.target != sent.id || rule.lun != sent.lun ||
                !aacStartsWith(cdb, rule.cdbPrefix))
                continue;
            call.handled = true;
            return answerSrbCall(call, sent, rule.reply);
        }
        return SimDevice::handle(call);
    }
    default:
        return SimDevice::handle(call);
    }
}

} // namespace Sim
