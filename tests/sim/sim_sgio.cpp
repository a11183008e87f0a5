/*
 * Plays the driver's side of SG_IO for both header versions. A handler from answerSgIo first runs
 * sgioRecord, which copies the header, command block and outgoing data into call.records and
 * decodes them into a ScsiSent. sgioAnswer then uses the version found there to pick the function
 * that writes the reply through the live call.arg. Recording has to come first, because the answer
 * overwrites header fields and may overwrite a shared data buffer. decodeSgIo works from the
 * records alone, so tests can also call it after the call has ended.
 */
#include "sim_sgio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/bsg.h>
#include <scsi/sg.h>

namespace Sim {

namespace {

const char *const RECORD_HEADER = "header";
const char *const RECORD_CDB = "cdb";
const char *const SGIO_RECORD_DATA_OUT = "dataOut";

uint8_t *sgioPointerOf(uint64_t value) { return reinterpret_cast<uint8_t *>(uintptr_t(value)); }

Bytes sgioCopyOf(const void *bytes, size_t count) {
    if (bytes == nullptr || count == 0)
        return Bytes();
    const uint8_t *begin = static_cast<const uint8_t *>(bytes);
    return Bytes(begin, begin + count);
}

// Reads the header the program sent and keeps copies of what it points to.
ScsiSent sgioRecord(SimCall &call) {
    ScsiSent sent;
    if (call.arg == nullptr)
        return sent;
    // Both header layouts start with a 32-bit marker, so these four bytes are read before the
    // argument is treated as either structure.
    int32_t guard;
    std::memcpy(&guard, call.arg, sizeof(guard));
    if (guard == 'S') {
        const sg_io_hdr &header = *static_cast<const sg_io_hdr *>(call.arg);
        call.records[RECORD_HEADER] = sgioCopyOf(&header, sizeof(header));
        call.records[RECORD_CDB] = sgioCopyOf(header.cmdp, header.cmd_len);
        if (header.dxfer_direction == SG_DXFER_TO_DEV ||
            header.dxfer_direction == SG_DXFER_TO_FROM_DEV)
            call.records[SGIO_RECORD_DATA_OUT] = sgioCopyOf(header.dxferp, header.dxfer_len);
    } else if (guard == 'Q') {
        const sg_io_v4 &header = *static_cast<const sg_io_v4 *>(call.arg);
        call.records[RECORD_HEADER] = sgioCopyOf(&header, sizeof(header));
        call.records[RECORD_CDB] = sgioCopyOf(sgioPointerOf(header.request), header.request_len);
        call.records[SGIO_RECORD_DATA_OUT] =
            sgioCopyOf(sgioPointerOf(header.dout_xferp), header.dout_xfer_len);
    }
    // Any other marker has stored no header record, so decoding yields version 0 and sgioAnswer
    // refuses the call.
    return decodeSgIo(call);
}

void answerVersion3(sg_io_hdr &header, const ScsiReply &reply) {
    uint32_t delivered = 0;
    bool dataIn = header.dxfer_direction == SG_DXFER_FROM_DEV ||
                  header.dxfer_direction == SG_DXFER_TO_FROM_DEV;
    if (dataIn && header.dxferp != nullptr) {
        // Limited by both the reply and the program's buffer: 100 reply bytes for a dxfer_len of
        // 252 deliver 100 and leave a residual of 152.
        delivered = uint32_t(std::min<size_t>(reply.data.size(), header.dxfer_len));
        if (delivered > 0)
            std::memcpy(header.dxferp, reply.data.data(), delivered);
    }
    // With a data-in direction but a null buffer nothing is delivered, so the residual is the
    // whole transfer length.
    header.resid = dataIn ? int(header.dxfer_len - delivered) : 0;
    // Applied after the computed value so that a test can report a residual that disagrees with
    // the bytes delivered.
    if (reply.overrideResidual)
        header.resid = reply.residual;
    header.status = reply.status;
    // The status byte shifted right by one: CHECK CONDITION, 2, becomes 1 here.
    header.masked_status = uint8_t((reply.status >> 1) & 0x7F);
    header.msg_status = 0;
    header.host_status = reply.hostStatus;
    header.driver_status = reply.driverStatus;
    header.sb_len_wr = 0;
    if (header.sbp != nullptr) {
        // Sense is cut at the program's capacity: 18 bytes offered to an mx_sb_len of 8 write 8
        // and report 8. Without a sense buffer the count stays 0.
        header.sb_len_wr = uint8_t(std::min<size_t>(reply.sense.size(), header.mx_sb_len));
        if (header.sb_len_wr > 0)
            std::memcpy(header.sbp, reply.sense.data(), header.sb_len_wr);
    }
    header.duration = 0;
    // One non-zero status of the three is enough to set the check flag; a short transfer alone is
    // not.
    header.info = (reply.status != 0 || reply.hostStatus != 0 || reply.driverStatus != 0)
                      ? SG_INFO_CHECK
                      : SG_INFO_OK;
}

// Version 4 carries its pointers as 64-bit integers and has separate lengths for each direction,
// so data-in depends on din_xferp and din_xfer_len instead of a direction field.
void answerVersion4(sg_io_v4 &header, const ScsiReply &reply) {
    uint32_t delivered = 0;
    uint8_t *dataIn = sgioPointerOf(header.din_xferp);
    if (dataIn != nullptr && header.din_xfer_len > 0) {
        delivered = uint32_t(std::min<size_t>(reply.data.size(), header.din_xfer_len));
        if (delivered > 0)
            std::memcpy(dataIn, reply.data.data(), delivered);
    }
    header.din_resid = int32_t(header.din_xfer_len - delivered);
    // Outgoing data is reported as fully taken; overrideResidual changes the data-in residual
    // only.
    header.dout_resid = 0;
    if (reply.overrideResidual)
        header.din_resid = reply.residual;
    header.device_status = reply.status;
    header.transport_status = reply.hostStatus;
    header.driver_status = reply.driverStatus;
    header.response_len = 0;
    uint8_t *response = sgioPointerOf(header.response);
    if (response != nullptr) {
        header.response_len =
            uint32_t(std::min<size_t>(reply.sense.size(), header.max_response_len));
        if (header.response_len > 0)
            std::memcpy(response, reply.sense.data(), header.response_len);
    }
    header.duration = 0;
    header.info = 0;
}

int sgioAnswer(SimCall &call, const ScsiSent &sent, const ScsiReply &reply) {
    // Tested before the scripted errno, so a request without a valid header gets EINVAL whatever
    // the reply says.
    if (sent.version == 0) {
        call.error = EINVAL; // not an SG_IO header: the driver refuses it
        return -1;
    }
    if (reply.error != 0) {
        call.error = reply.error;
        return -1;
    }
    if (sent.version == 3)
        answerVersion3(*static_cast<sg_io_hdr *>(call.arg), reply);
    else
        answerVersion4(*static_cast<sg_io_v4 *>(call.arg), reply);
    return 0;
}

} // namespace

Bytes fixedSense(uint8_t key, uint8_t asc, uint8_t ascq) {
    Bytes sense(18, 0);
    sense[0] = 0x70;
    sense[2] = uint8_t(key & 0x0F);
    // Counts the bytes after this one: 8 + 10 gives the 18 bytes allocated above.
    sense[7] = 10; // additional sense length
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

Bytes descriptorSense(uint8_t key, uint8_t asc, uint8_t ascq, const Bytes &descriptors) {
    Bytes sense(8, 0);
    sense[0] = 0x72;
    sense[1] = uint8_t(key & 0x0F);
    sense[2] = asc;
    sense[3] = ascq;
    // Length of what follows the 8-byte header: one ATA status descriptor of 14 bytes puts 14 here
    // and makes the sense 22 bytes long.
    sense[7] = uint8_t(descriptors.size());
    sense.insert(sense.end(), descriptors.begin(), descriptors.end());
    return sense;
}

Bytes ataStatusDescriptor(uint8_t error, uint16_t count, uint16_t lbaLow, uint16_t lbaMid,
                          uint16_t lbaHigh, uint8_t device, uint8_t status, bool extend) {
    Bytes d(14, 0);
    d[0] = 0x09;
    // Counts the bytes after the first two, 14 - 2 = 12.
    d[1] = 0x0C;
    d[2] = extend ? 0x01 : 0x00;
    d[3] = error;
    // Each 16-bit value is stored high byte first: a count of 0x1234 gives 0x12 here and 0x34 in
    // the next byte.
    d[4] = uint8_t(count >> 8);
    d[5] = uint8_t(count);
    d[6] = uint8_t(lbaLow >> 8);
    d[7] = uint8_t(lbaLow);
    d[8] = uint8_t(lbaMid >> 8);
    d[9] = uint8_t(lbaMid);
    d[10] = uint8_t(lbaHigh >> 8);
    d[11] = uint8_t(lbaHigh);
    d[12] = device;
    d[13] = status;
    return d;
}

SimHandler answerSgIo(const ScsiReply &reply) {
    // The reply is captured by value, so the handler can outlive the caller's object and answer
    // many calls.
    return [reply](SimCall &call) { return sgioAnswer(call, sgioRecord(call), reply); };
}

SimHandler answerSgIo(const std::function<ScsiReply(const ScsiSent &sent)> &responder) {
    return [responder](SimCall &call) {
        // Kept in a local because the responder and sgioAnswer both need it. The responder also
        // runs for a request that is not an SG_IO header; it then sees version 0.
        ScsiSent sent = sgioRecord(call);
        return sgioAnswer(call, sent, responder(sent));
    };
}

ScsiSent decodeSgIo(const SimCall &call) {
    ScsiSent sent;
    std::map<std::string, Bytes>::const_iterator header = call.records.find(RECORD_HEADER);
    if (header == call.records.end())
        return sent;
    const Bytes &bytes = header->second;
    // The record's size tells the versions apart, since the two structures differ in length.
    // Pointers in the copied header are only compared here, never followed, as their buffers may
    // be gone by now.
    if (bytes.size() == sizeof(sg_io_hdr)) {
        sg_io_hdr h;
        std::memcpy(&h, bytes.data(), sizeof(h));
        sent.version = 3;
        sent.dxferDirection = h.dxfer_direction;
        sent.timeoutMs = h.timeout;
        bool in =
            h.dxfer_direction == SG_DXFER_FROM_DEV || h.dxfer_direction == SG_DXFER_TO_FROM_DEV;
        bool out =
            h.dxfer_direction == SG_DXFER_TO_DEV || h.dxfer_direction == SG_DXFER_TO_FROM_DEV;
        // Version 3 has a single length, which counts for whichever direction is set: with
        // SG_DXFER_TO_FROM_DEV and a dxfer_len of 512 both lengths are 512 and sameBuffer is true.
        sent.dataInLength = in ? h.dxfer_len : 0;
        sent.dataOutLength = out ? h.dxfer_len : 0;
        sent.sameBuffer = in && out;
        sent.senseCapacity = h.mx_sb_len;
        sent.hasDataBuffer = h.dxferp != nullptr;
        sent.hasSenseBuffer = h.sbp != nullptr;
    } else if (bytes.size() == sizeof(sg_io_v4)) {
        sg_io_v4 h;
        std::memcpy(&h, bytes.data(), sizeof(h));
        sent.version = 4;
        sent.timeoutMs = h.timeout;
        sent.dataInLength = h.din_xfer_len;
        sent.dataOutLength = h.dout_xfer_len;
        sent.sameBuffer = h.din_xferp != 0 && h.din_xferp == h.dout_xferp;
        sent.senseCapacity = h.max_response_len;
        sent.hasDataBuffer = h.din_xferp != 0 || h.dout_xferp != 0;
        sent.hasSenseBuffer = h.response != 0;
    } else {
        return sent;
    }
    std::map<std::string, Bytes>::const_iterator cdb = call.records.find(RECORD_CDB);
    if (cdb != call.records.end())
        sent.cdb = cdb->second;
    std::map<std::string, Bytes>::const_iterator out = call.records.find(SGIO_RECORD_DATA_OUT);
    if (out != call.records.end())
        sent.dataOut = out->second;
    return sent;
}

} // namespace Sim
