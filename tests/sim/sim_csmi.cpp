/*
 * Builds handlers that answer a CSMI ioctl from a fixed CsmiReply or from a responder, along with
 * the replies themselves. A handler copies the buffer into the call's records, decodes the copy
 * into a CsmiSent, then applies the reply's byte patches to the live buffer and sets the header's
 * ReturnCode last. The builders express an answer purely as patches at offsets from the buffer's
 * start, so one routine writes information, SSP and SMP answers alike.
 */
#include "sim_csmi.h"

#include "csmistructures.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace Sim {

using namespace Interface::SysMod;

namespace {

const char *const RECORD_BUFFER = "csmiBuffer";

// Only the upper 16 bits are compared, as the lower half tells the CSMI requests apart.
bool isCsmiRequest(unsigned long request) { return (request & 0xFFFF0000ul) == 0xCC770000ul; }

IOCTL_HEADER headerOf(const void *buffer) {
    IOCTL_HEADER header;
    std::memcpy(&header, buffer, sizeof(header));
    return header;
}

CsmiSent csmiRecord(SimCall &call) {
    if (call.arg == nullptr || !isCsmiRequest(call.request))
        return CsmiSent();
    IOCTL_HEADER header = headerOf(call.arg);
    // Length has to cover at least the header itself. A smaller value leaves the request
    // unrecorded, which csmiAnswer turns into EINVAL. From here on Length is taken at its word, so
    // the program's buffer must hold that many bytes.
    if (header.Length < sizeof(IOCTL_HEADER))
        return CsmiSent();
    const uint8_t *bytes = static_cast<const uint8_t *>(call.arg);
    call.records[RECORD_BUFFER] = Bytes(bytes, bytes + header.Length);
    return decodeCsmi(call);
}

int csmiAnswer(SimCall &call, const CsmiSent &sent, const CsmiReply &reply) {
    if (!sent.valid) {
        call.error = EINVAL; // no header: the driver refuses the buffer
        return -1;
    }
    if (reply.error != 0) {
        call.error = reply.error;
        return -1;
    }
    uint8_t *bytes = static_cast<uint8_t *>(call.arg);
    // Patches are applied in order, so where two overlap the later one wins. Callers use this to
    // override a field that a builder has already set.
    for (const CsmiPatch &patch : reply.patches) {
        // Testing the offset first keeps the subtraction below from wrapping. With Length 100, a
        // patch of 20 bytes at 90 writes 10 bytes, and one at 100 is skipped.
        if (patch.offset >= sent.length)
            continue;
        size_t count = std::min(patch.bytes.size(), size_t(sent.length) - patch.offset);
        if (count > 0)
            std::memcpy(bytes + patch.offset, patch.bytes.data(), count);
    }
    // The header is read again after the patches, so changes they made to its other fields
    // survive, while ReturnCode comes from the reply even if a patch covered it.
    IOCTL_HEADER header = headerOf(bytes);
    header.ReturnCode = reply.returnCode;
    std::memcpy(bytes, &header, sizeof(header));
    return 0;
}

const size_t SSP_STATUS = offsetof(CSMI_SAS_SSP_PASSTHRU_BUFFER, Status);
const size_t CSMI_SMP_PARAMETERS = offsetof(CSMI_SAS_SMP_PASSTHRU_BUFFER, Parameters);

} // namespace

SimHandler answerCsmi(const CsmiReply &reply) {
    return [reply](SimCall &call) { return csmiAnswer(call, csmiRecord(call), reply); };
}

SimHandler answerCsmi(const CsmiResponder &responder) {
    return [responder](SimCall &call) {
        CsmiSent sent = csmiRecord(call);
        return csmiAnswer(call, sent, sent.valid ? responder(sent) : CsmiReply());
    };
}

CsmiSent decodeCsmi(const SimCall &call) {
    CsmiSent sent;
    std::map<std::string, Bytes>::const_iterator found = call.records.find(RECORD_BUFFER);
    if (found == call.records.end() || found->second.size() < sizeof(IOCTL_HEADER))
        return sent;
    IOCTL_HEADER header = headerOf(found->second.data());
    sent.valid = true;
    sent.code = uint32_t(call.request);
    sent.controllerNumber = header.IOControllerNumber;
    sent.length = header.Length;
    // This is the value the program put in the header, not the one the answer wrote there later.
    sent.returnCode = header.ReturnCode;
    sent.timeout = header.Timeout;
    sent.direction = header.Direction;
    sent.buffer = found->second;
    return sent;
}

CsmiPatch patchAt(size_t offset, const Bytes &bytes) {
    CsmiPatch patch;
    patch.offset = offset;
    patch.bytes = bytes;
    return patch;
}

CsmiPatch patchLE32(size_t offset, uint32_t value) {
    // The low byte goes first: 0x0102 becomes 02 01 00 00.
    return patchAt(offset, Bytes{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                 uint8_t(value >> 24)});
}

CsmiReply csmiPayloadReply(const Bytes &payload, uint32_t returnCode) {
    CsmiReply reply;
    reply.returnCode = returnCode;
    reply.patches.push_back(patchAt(sizeof(IOCTL_HEADER), payload));
    return reply;
}

size_t csmiSspDataBytesOffset() {
    return SSP_STATUS + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, uDataBytes);
}
size_t csmiSspResponseLengthOffset() {
    return SSP_STATUS + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponseLength);
}
size_t csmiSspDataPresentOffset() {
    return SSP_STATUS + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bDataPresent);
}
size_t csmiSmpResponseBytesOffset() {
    return CSMI_SMP_PARAMETERS + offsetof(CSMI_SAS_SMP_PASSTHRU, uResponseBytes);
}

CsmiReply csmiSspReply(uint8_t scsiStatus, const Bytes &data, const Bytes &sense, uint8_t sspStatus,
                       uint8_t connectionStatus) {
    // The whole status structure is patched in from zeroed memory, so fields not set here reach
    // the program as zero instead of keeping what it sent.
    CSMI_SAS_SSP_PASSTHRU_STATUS status;
    std::memset(&status, 0, sizeof(status));
    status.bConnectionStatus = connectionStatus;
    status.bSSPStatus = sspStatus;
    status.bStatus = scsiStatus;
    status.uDataBytes = uint32_t(data.size());
    if (!sense.empty()) {
        size_t count = std::min(sense.size(), sizeof(status.bResponse));
        status.bDataPresent = CSMI_SSP_SENSE_DATA_PRESENT;
        // The length is stored high byte first, so 18 bytes of sense give 00 12. It states the
        // full sense size even when the copy is cut to the response field.
        status.bResponseLength[0] = uint8_t(sense.size() >> 8);
        status.bResponseLength[1] = uint8_t(sense.size());
        std::memcpy(status.bResponse, sense.data(), count);
    }
    CsmiReply reply;
    reply.patches.push_back(patchAt(SSP_STATUS, bytesOf(status)));
    // The data may still be cut at the buffer's Length when written, while uDataBytes keeps the
    // full count.
    if (!data.empty())
        reply.patches.push_back(patchAt(CSMI_SSP_DATA_OFFSET, data));
    return reply;
}

CsmiReply csmiSmpReply(uint8_t frameType, uint8_t function, uint8_t functionResult,
                       uint8_t reserved, const Bytes &response, uint8_t connectionStatus) {
    const size_t frame = CSMI_SMP_PARAMETERS + offsetof(CSMI_SAS_SMP_PASSTHRU, Response);
    CsmiReply reply;
    reply.patches.push_back(
        patchAt(CSMI_SMP_PARAMETERS + offsetof(CSMI_SAS_SMP_PASSTHRU, bConnectionStatus),
                Bytes{connectionStatus}));
    // The count leaves out the four head bytes: a response of 60 bytes puts 64 bytes into the
    // frame and 60 into this field.
    reply.patches.push_back(patchLE32(csmiSmpResponseBytesOffset(), uint32_t(response.size())));
    Bytes head{frameType, function, functionResult, reserved};
    head.insert(head.end(), response.begin(), response.end());
    reply.patches.push_back(patchAt(frame, head));
    return reply;
}

} // namespace Sim
