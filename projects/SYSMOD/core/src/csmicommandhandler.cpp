/*
 * Sends CSMI requests to a storage controller's driver as IOCTL buffers that start with an
 * IOCTL_HEADER, and reads each reply from the memory that held the request. The information
 * requests share the member m_requestArea: the accessors only copy out of it, so an accessor has
 * to follow its own request before another one overwrites the area. The SMP, SSP and pause or
 * resume requests build a buffer per call and go through sendIoctl, which completes the header.
 * Two results must be kept apart: m_lowLevelError tells how sending went, while the header's
 * ReturnCode is the driver's own verdict.
 */
#include "csmicommandhandler.h"

#include "debuglog.h"
#include "deviceaddress.h"
#include "stringutils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace Interface {
namespace SysMod {

namespace {

enum { CSMI_HANDLER_LOG = 64 };

uint32_t minimum(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Heap buffer of count zeroed bytes, released when the last holder goes.
Common::shared_ptr<uint8_t> csmiHandlerZeroedBuffer(size_t count) {
    return Common::shared_ptr<uint8_t>(new uint8_t[count](), Common::ArrayForm());
}

// Copies the header out with memcpy because the buffer is plain bytes with no promised alignment.
// The buffer must hold at least sizeof(IOCTL_HEADER) bytes; sendIoctl checks this before it calls.
IOCTL_HEADER readHeader(const void *buffer) {
    IOCTL_HEADER header;
    std::memcpy(&header, buffer, sizeof(header));
    return header;
}

void writeHeader(void *buffer, const IOCTL_HEADER &header) {
    std::memcpy(buffer, &header, sizeof(header));
}

// Every byte zero, the padding after the direction too: a value-initialised
// header may leave those two bytes as the stack had them, and they would go
// to the driver.
void clearHeader(IOCTL_HEADER &header) { std::memset(&header, 0, sizeof(header)); }

// The node's protocol number text names a protocol that addresses its
// devices by LUN (CSMI_PQI, CISS_PQI, ESXnPQI).
bool addressesByLun(const DeviceNode &node) {
    // A node without protocol text counts as not addressing by LUN, and the empty text never
    // reaches the number conversion.
    if (node.protocolNumber().empty())
        return false;
    unsigned int protocol = Common::toInteger<unsigned int>(node.protocolNumber());
    return protocol == DeviceAddress::PROTOCOL_CSMI_PQI ||
           protocol == DeviceAddress::PROTOCOL_CISS_PQI ||
           protocol == DeviceAddress::PROTOCOL_ESXNPQI;
}

} // namespace

// The area starts zeroed, so an accessor called before any request returns a structure of zeros
// instead of stray memory.
CSMICommandHandler::CSMICommandHandler(bool flag) : m_flag(flag), m_lowLevelError(0) {
    std::memset(m_requestArea, 0, sizeof(m_requestArea));
}

// Sets just the controller number, the length and the timeout. Whatever else the header holds
// stays as it was, which lets sendIoctl keep a Direction chosen by its caller.
void CSMICommandHandler::fillHeader(const DeviceNode &node, IOCTL_HEADER &header,
                                    uint32_t length) const {
    header.IOControllerNumber = uint32_t(node.csmiControllerNumber());
    header.Length = length;
    header.Timeout = CSMI_TIMEOUT_SECONDS;
}

// --- information requests ----------------------------------------------

bool CSMICommandHandler::informationRequest(DeviceNode &node, uint32_t code, uint32_t length) {
    // Clearing comes before the open check, so a request on a closed node leaves zeros for the
    // accessors and not the reply of an earlier request. The length must fit m_requestArea; it is
    // not checked here, and the callers in this code pass fixed constants.
    std::memset(m_requestArea, 0, length);
    if (!node.isOpen())
        return false;
    m_lowLevelError = 0;
    IOCTL_HEADER header;
    // The header is cleared as raw bytes and then filled, so that its padding reaches the driver
    // as zeros too.
    clearHeader(header);
    fillHeader(node, header, length);
    header.ReturnCode = 0;
    header.Direction = CSMI_DATA_READ;
    writeHeader(m_requestArea, header);
    // The driver answers in place: afterwards m_requestArea holds the reply header, read by
    // requestHeader, and the payload behind it. True speaks only for the sending; the driver's
    // verdict has to be read from the header.
    return SendIoctl(node, code, m_requestArea, m_lowLevelError, SEND_IOCTL_MAX_ATTEMPTS);
}

bool CSMICommandHandler::getDriverInfo(DeviceNode &node) {
    return informationRequest(node, CSMI_CC_GET_DRIVER_INFO, CSMI_DRIVER_INFO_LENGTH);
}

bool CSMICommandHandler::getControllerConfig(DeviceNode &node) {
    return informationRequest(node, CSMI_CC_GET_CNTLR_CONFIG, CSMI_CNTLR_CONFIG_LENGTH);
}

bool CSMICommandHandler::getControllerStatus(DeviceNode &node) {
    return informationRequest(node, CSMI_CC_GET_CNTLR_STATUS, CSMI_CNTLR_STATUS_LENGTH);
}

namespace {
// Hands out a copy of the bytes after the header, so the result stays unchanged when a later
// request reuses the area. T must be a plain structure that may be filled by memcpy. Nothing
// checks that the last request was the one that produces a T.
template <typename T> Common::shared_ptr<T> payloadCopy(const uint8_t *area) {
    T *copy = new T();
    std::memcpy(copy, area + sizeof(IOCTL_HEADER), sizeof(T));
    return Common::shared_ptr<T>(copy);
}
} // namespace

Common::shared_ptr<CSMI_SAS_DRIVER_INFO> CSMICommandHandler::driverInfo() const {
    return payloadCopy<CSMI_SAS_DRIVER_INFO>(m_requestArea);
}

Common::shared_ptr<CSMI_SAS_CNTLR_CONFIG> CSMICommandHandler::controllerConfig() const {
    return payloadCopy<CSMI_SAS_CNTLR_CONFIG>(m_requestArea);
}

Common::shared_ptr<CSMI_SAS_CNTLR_STATUS> CSMICommandHandler::controllerStatus() const {
    return payloadCopy<CSMI_SAS_CNTLR_STATUS>(m_requestArea);
}

IOCTL_HEADER CSMICommandHandler::requestHeader() const { return readHeader(m_requestArea); }

bool CSMICommandHandler::prepareRAIDInfo(DeviceNode &node) {
    enum { RAID_INFO_CLEARED = 208 };
    std::memset(m_requestArea, 0, RAID_INFO_CLEARED);
    if (!node.isOpen())
        return false;
    m_lowLevelError = 0;
    IOCTL_HEADER header;
    clearHeader(header);
    header.Length = CSMI_RAID_INFO_LENGTH;
    header.Timeout = CSMI_TIMEOUT_SECONDS;
    header.ReturnCode = 0;
    writeHeader(m_requestArea, header);
    return false;
}

// --- requests on caller buffers ------------------------------------------

bool CSMICommandHandler::sendIoctl(DeviceNode &node, uint32_t code, void *buffer, uint32_t length,
                                   uint32_t &returnCode) {
    // Callers get two results: the return value says whether the IOCTL went through, returnCode
    // what the driver made of it. A caller has to test both, as sendSMP and sendSSP do. returnCode
    // is left untouched when nothing is sent.
    Common::DebugLog::printMasked(CSMI_HANDLER_LOG, "CSMI(Opcode: 0x%08X) BS:%d", code,
                                  int(length));
    if (!node.isOpen()) {
        m_lowLevelError = node.lastError();
        Common::DebugLog::printMasked(CSMI_HANDLER_LOG,
                                      "CSMI(Opcode: 0x%08X) Failed. LLError: 0x%08X", code,
                                      m_lowLevelError);
        return false;
    }
    m_lowLevelError = 0;
    if (buffer == nullptr || length < sizeof(IOCTL_HEADER)) {
        // Not even a header to fill: nothing is sent.
        m_lowLevelError = EINVAL;
        Common::DebugLog::printMasked(CSMI_HANDLER_LOG,
                                      "CSMI(Opcode: 0x%08X) Failed. LLError: 0x%08X", code,
                                      m_lowLevelError);
        return false;
    }
    // The caller's header is read, completed and written back instead of being built anew, so the
    // Direction that sendSSP sets for a write survives.
    IOCTL_HEADER header = readHeader(buffer);
    fillHeader(node, header, length);
    writeHeader(buffer, header);

    bool ok = SendIoctl(node, code, buffer, m_lowLevelError, SEND_IOCTL_MAX_ATTEMPTS);
    // Read back whether or not the call succeeded, so that the log line shows it. After a failed
    // call it may be no more than what the buffer held before.
    returnCode = readHeader(buffer).ReturnCode;
    Common::DebugLog::printMasked(
        CSMI_HANDLER_LOG, "CSMI(Opcode: 0x%08X) Status: %s, ReturnCode: 0x%08X, LLError: 0x%08X",
        code, ok ? "OK" : "Failed", returnCode, m_lowLevelError);
    return ok;
}

bool CSMICommandHandler::pauseResumeActivity(DeviceNode &node, const uint8_t *address, bool pause) {
    enum { ACTIVITY_ALLOCATED = 112 };
    Common::shared_ptr<uint8_t> buffer = csmiHandlerZeroedBuffer(ACTIVITY_ALLOCATED);
    uint32_t code = pause ? CSMI_CC_PAUSE_ACTIVITY : CSMI_CC_RESUME_ACTIVITY;
    if (!node.isOpen()) {
        m_lowLevelError = node.lastError();
        return false;
    }
    m_lowLevelError = 0;
    // The address has nine bytes, the phy identifier first and the SAS address behind it, so the
    // copy starts at byte 1. Without an address the field stays zero from the buffer's allocation.
    if (address != nullptr)
        std::memcpy(buffer.get() + offsetof(CSMI_ACTIVITY_BUFFER, bSASAddress), address + 1, 8);
    uint32_t returnCode = 0;
    return sendIoctl(node, code, buffer.get(), CSMI_ACTIVITY_LENGTH, returnCode);
}

bool CSMICommandHandler::sendSMP(DeviceNode &node, uint8_t phyId, uint8_t portId,
                                 const uint8_t *sasAddress, uint8_t &frameType, uint8_t &function,
                                 const uint8_t *request, uint32_t requestLength,
                                 uint8_t &functionResult, uint8_t &reserved, uint8_t *response,
                                 uint32_t responseSize, uint8_t &connectionStatus) {
    // frameType and function are read for the request and overwritten from the response, but only
    // on success. connectionStatus is also set when the driver reports a failure; on the earlier
    // exits it keeps the caller's value.
    if (!node.isOpen()) {
        m_lowLevelError = node.lastError();
        return false;
    }
    m_lowLevelError = 0;
    if (requestLength > CSMI_SMP_FRAME_BYTES || (requestLength > 0 && request == nullptr)) {
        // The frame has no room for it: nothing is sent.
        m_lowLevelError = EINVAL;
        return false;
    }

    // The structure is value-initialised, so request bytes beyond requestLength and a missing
    // destination address go out as zeros.
    Common::shared_ptr<CSMI_SAS_SMP_PASSTHRU_BUFFER> buffer(new CSMI_SAS_SMP_PASSTHRU_BUFFER());
    CSMI_SAS_SMP_PASSTHRU &smp = buffer->Parameters;
    smp.bPhyIdentifier = phyId;
    smp.bPortIdentifier = portId;
    smp.bConnectionRate = 0;
    if (sasAddress != nullptr)
        std::memcpy(smp.bDestinationSASAddress, sasAddress, sizeof(smp.bDestinationSASAddress));
    smp.uRequestLength = requestLength;
    smp.Request.bFrameType = frameType;
    smp.Request.bFunction = function;
    if (requestLength > 0)
        std::memcpy(smp.Request.bAdditionalRequestBytes, request, requestLength);

    uint32_t returnCode = 0;
    if (!sendIoctl(node, CSMI_CC_SMP_PASSTHRU, buffer.get(), CSMI_SMP_PASSTHRU_LENGTH, returnCode))
        return false;
    // The IOCTL arrived but the driver refused or failed the request. The response frame is not
    // used then; just the connection status is passed on.
    if (returnCode != 0) {
        connectionStatus = smp.bConnectionStatus;
        Common::DebugLog::printMasked(CSMI_HANDLER_LOG, "CSMIPT Failed. Code 0x%08X", returnCode);
        return false;
    }
    frameType = smp.Response.bFrameType;
    function = smp.Response.bFunction;
    functionResult = smp.Response.bFunctionResult;
    reserved = smp.Response.bReserved;
    // The copy is held to the smallest of three sizes: with 2000 bytes reported and a responseSize
    // of 64, 64 bytes are copied. The count is not returned, so a caller that needs it must take
    // it from the response itself.
    if (response != nullptr) {
        // The driver's count may exceed the frame; never read past it.
        uint32_t count = minimum(minimum(smp.uResponseBytes, responseSize), CSMI_SMP_FRAME_BYTES);
        std::memcpy(response, smp.Response.bAdditionalResponseBytes, count);
    }
    connectionStatus = smp.bConnectionStatus;
    return true;
}

bool CSMICommandHandler::sendSSP(DeviceNode &node, uint32_t direction, const uint8_t *address,
                                 const uint8_t *cdb, uint32_t cdbLength, uint8_t *data,
                                 uint32_t &dataLength, uint8_t *sense, uint32_t senseSize,
                                 uint8_t &status) {
    enum { SSP_SPARE = 20 }; // allocated beyond the Length, never sent
    // The trace runs before the check of cdbLength, so the number of bytes shown is capped here at
    // the 16 that a valid CDB may have.
    const uint32_t cdbShown = minimum(cdbLength, 16);
    const bool trace = isTraceEnabled();
    if (trace) {
        std::string text = "CSMIPT(" +
                           DeviceAddress::bytesToHex(cdb, cdb != nullptr ? cdbShown : 0) +
                           ") Address:";
        if (address != nullptr)
            text += DeviceAddress::bytesToHex(address, 1) + "," +
                    DeviceAddress::bytesToHex(address + 1, 8);
        else
            text += ",";
        text += std::string(",Dir:") + directionText(direction) +
                ",DBS:" + std::to_string(dataLength) + ",SBS:" + std::to_string(senseSize);
        Common::DebugLog::write(CSMI_HANDLER_LOG, text.c_str(), true, true);
    }

    bool ok = false;
    // The loop body runs once. A break on failure leads to the closing trace below, where a plain
    // return would skip it.
    do {
        if (!node.isOpen()) {
            m_lowLevelError = node.lastError();
            break;
        }
        m_lowLevelError = 0;
        const bool writes =
            direction == Command::DIRECTION_WRITE || direction == Command::DIRECTION_BOTH;
        // The buffer size is a 32-bit sum of data length, data offset and spare bytes. The
        // comparison subtracts from UINT32_MAX instead of adding, so a huge dataLength cannot wrap
        // round to a small allocation.
        if (address == nullptr || cdb == nullptr || cdbLength > 16 ||
            dataLength > UINT32_MAX - CSMI_SSP_DATA_OFFSET - SSP_SPARE ||
            (dataLength > 0 && data == nullptr)) {
            // A request that cannot be framed as asked is not sent.
            m_lowLevelError = EINVAL;
            break;
        }

        const uint32_t length = dataLength + CSMI_SSP_DATA_OFFSET;
        Common::shared_ptr<uint8_t> buffer = csmiHandlerZeroedBuffer(size_t(length) + SSP_SPARE);
        // The fixed part is filled in a typed local and copied to the start of the raw buffer,
        // since the data behind it varies in length. After the IOCTL the same local receives the
        // reply.
        CSMI_SAS_SSP_PASSTHRU_BUFFER fixed = CSMI_SAS_SSP_PASSTHRU_BUFFER();
        CSMI_SAS_SSP_PASSTHRU &ssp = fixed.Parameters;

        switch (direction) {
        case Command::DIRECTION_READ:
            ssp.uFlags = CSMI_SSP_READ;
            break;
        case Command::DIRECTION_WRITE:
        // A request in both directions is sent as a write, and its data is copied out beforehand.
        // What comes back is still collected after the reply, because the read condition further
        // down includes DIRECTION_BOTH.
        case Command::DIRECTION_BOTH:
            ssp.uFlags = CSMI_SSP_WRITE;
            fixed.IoctlHeader.Direction = CSMI_DATA_WRITE;
            break;
        case Command::DIRECTION_NONE:
            ssp.uFlags = CSMI_SSP_UNSPECIFIED;
            break;
        default:
            ssp.uFlags = 0;
            break;
        }
        if (writes && dataLength > 0)
            std::memcpy(buffer.get() + CSMI_SSP_DATA_OFFSET, data, dataLength);

        ssp.bPhyIdentifier = address[0];
        ssp.bPortIdentifier = 0xFF; // any port
        ssp.bConnectionRate = 0;    // negotiated
        std::memcpy(ssp.bDestinationSASAddress, address + 1, 8);
        // For these protocols the eight bytes behind the phy identifier are needed as the LUN as
        // well, so they go into both fields.
        if (addressesByLun(node))
            std::memcpy(ssp.bLun, address + 1, 8);
        std::memcpy(ssp.bCDB, cdb, cdbLength);
        ssp.bCDBLength = uint8_t(cdbLength);
        ssp.uDataLength = dataLength;
        std::memcpy(buffer.get(), &fixed, sizeof(fixed));

        uint32_t returnCode = 0;
        if (!sendIoctl(node, CSMI_CC_SSP_PASSTHRU, buffer.get(), length, returnCode))
            break;
        std::memcpy(&fixed, buffer.get(), sizeof(fixed));
        const CSMI_SAS_SSP_PASSTHRU_STATUS &reply = fixed.Status;
        // On a driver error only the status is passed on. dataLength keeps the requested size, and
        // neither data nor sense is written.
        if (returnCode != 0) {
            status = reply.bStatus;
            Common::DebugLog::printMasked(CSMI_HANDLER_LOG, "CSMIPT Failed. Code 0x%08X",
                                          returnCode);
            break;
        }
        // Has to be computed before dataLength is overwritten below. With 512 bytes asked for and
        // 600 reported, 512 are copied but dataLength becomes 600, so a caller must bound it by
        // its own buffer before using it.
        const uint32_t received = minimum(reply.uDataBytes, dataLength);
        if ((direction == Command::DIRECTION_READ || direction == Command::DIRECTION_BOTH) &&
            received > 0)
            std::memcpy(data, buffer.get() + CSMI_SSP_DATA_OFFSET, received);
        status = reply.bStatus;
        dataLength = reply.uDataBytes;
        Common::DebugLog::printMasked(CSMI_HANDLER_LOG, "BSSPStatus = 0x%02X", reply.bSSPStatus);
        // The response length is big-endian: bytes 0x01 and 0x40 give 320, which is cut to the 256
        // bytes of the field and then to senseSize if that is smaller.
        if (reply.bDataPresent == CSMI_SSP_SENSE_DATA_PRESENT && sense != nullptr &&
            senseSize > 0) {
            uint32_t responseLength =
                (uint32_t(reply.bResponseLength[0]) << 8) | reply.bResponseLength[1];
            // The response field holds 256 bytes whatever the length says.
            uint32_t count =
                minimum(minimum(senseSize, responseLength), uint32_t(sizeof(reply.bResponse)));
            std::memcpy(sense, reply.bResponse, count);
        }
        // True means that the exchange took place, not that the device accepted the command: a
        // check condition arrives here as well. The caller has to look at status and sense.
        ok = true;
    } while (false);

    if (trace) {
        char code[16];
        std::snprintf(code, sizeof(code), "%08X", m_lowLevelError);
        std::string text =
            "CSMIPT(" + DeviceAddress::bytesToHex(cdb, cdb != nullptr ? cdbShown : 0) + ")" +
            ",Status:" + (ok ? "OK" : "Failed") + ",DBS:" + std::to_string(dataLength) +
            ",bStatus:" + std::to_string(unsigned(status)) + ",LLCode:" + code;
        Common::DebugLog::write(CSMI_HANDLER_LOG, text.c_str(), true, true);
    }
    return ok;
}

} // namespace SysMod
} // namespace Interface
