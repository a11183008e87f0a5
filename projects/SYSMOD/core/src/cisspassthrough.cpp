// CISS pass-through of CSMICommandHandler and the one-line request traces.
#include "csmicommandhandler.h"

#include "debuglog.h"
#include "deviceaddress.h"
#include "scsicommandhandler.h"
#include "stringutils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include <linux/bsg.h>
#include <scsi/sg.h>

namespace Interface {
namespace SysMod {

namespace {

enum { PASSTHROUGH_BMIC_LOG = 16, PASSTHROUGH_SCSI_LOG = 32, PASSTHROUGH_CSMI_LOG = 64 };

// Controller replies that are never dumped to the log because they may carry
// secrets: the encryption senses (BMIC read, opcode 0x1E) return, among other
// records, the stored password-recovery parameters with the password itself,
// and the controller parameters (0x64) the password of the option-ROM
// configuration utility.
bool replyMayCarrySecrets(const uint8_t *cdb, uint32_t length) {
    enum : uint8_t {
        BMIC_READ = 0x26,
        BMIC_ENCRYPTION_SENSE = 0x1E,
        BMIC_SENSE_CONTROLLER_PARAMETERS = 0x64
    };
    return cdb != nullptr && length >= 10 && cdb[0] == BMIC_READ &&
           (cdb[6] == BMIC_ENCRYPTION_SENSE || cdb[6] == BMIC_SENSE_CONTROLLER_PARAMETERS);
}

// bsg requests never wait less than this, in milliseconds.
enum : uint32_t { BSG_MIN_TIMEOUT_MS = 30000 };

void trace(int category, const std::string &text) {
    Common::DebugLog::write(category, text.c_str(), true, true);
}

// The CISS direction of a request-record direction code; none without data.
uint8_t cissDirection(uint32_t direction, uint32_t dataLength) {
    if (dataLength == 0)
        return CISS_XFER_NONE;
    switch (direction) {
    case Command::DIRECTION_WRITE:
        return CISS_XFER_WRITE;
    case Command::DIRECTION_BOTH:
        return CISS_XFER_BOTH;
    case Command::DIRECTION_READ:
        return CISS_XFER_READ;
    default:
        return CISS_XFER_NONE;
    }
}

uint16_t cissTimeout(uint32_t seconds) {
    seconds = commandTimeoutSeconds(seconds);
    if (seconds < CISS_TIMEOUT_MIN)
        return CISS_TIMEOUT_MIN;
    if (seconds > CISS_TIMEOUT_MAX)
        return CISS_TIMEOUT_MAX;
    return uint16_t(seconds);
}

uint32_t bsgTimeout(uint32_t seconds) {
    return std::max<uint32_t>(sgIoTimeoutMilliseconds(seconds), BSG_MIN_TIMEOUT_MS);
}

// The big request's allocation unit: a 31st of the buffer, rounded up to a
// multiple of 1024, at least 1024.
uint32_t allocationUnitSize(uint32_t dataLength) {
    uint32_t unit = dataLength / 31;
    if (unit == 0)
        return 1024;
    return (unit + 1023) / 1024 * 1024;
}

void fillBlock(CISSRequestBlock &block, const uint8_t *lun, uint8_t type, uint32_t timeout,
               const uint8_t *cdb, uint32_t cdbLength) {
    if (lun != nullptr)
        std::memcpy(block.bLunAddress, lun, sizeof(block.bLunAddress));
    block.bCdbLength = uint8_t(cdbLength);
    block.bType = type;
    block.wTimeout = cissTimeout(timeout);
    if (cdbLength > 0)
        std::memcpy(block.bCdb, cdb, cdbLength);
}

} // namespace

const char *CSMICommandHandler::directionText(uint32_t direction) {
    switch (direction) {
    case Command::DIRECTION_READ:
        return "In";
    case Command::DIRECTION_WRITE:
        return "Out";
    case Command::DIRECTION_BOTH:
        return "InOut";
    case Command::DIRECTION_NONE:
        return "None";
    default:
        return "";
    }
}

bool CSMICommandHandler::sendCISSPassthrough(DeviceNode &node, const uint8_t *lun,
                                             uint32_t direction, const uint8_t *cdb,
                                             const uint32_t *cdbLength, uint32_t timeout,
                                             uint8_t *data, uint32_t dataLength, uint8_t *sense,
                                             uint32_t senseSize, uint8_t &scsiStatus,
                                             uint16_t &commandStatus) {
    if (!node.isOpen()) {
        m_lowLevelError = node.lastError();
        return false;
    }
    m_lowLevelError = 0;

    const uint32_t length = cdbLength != nullptr ? *cdbLength : 0;
    // The CDB text is only for the trace lines.
    const bool tracing = isTraceEnabled();
    const std::string cdbText =
        tracing ? DeviceAddress::bytesToHex(cdb, length < 16 ? length : 16) : std::string();
    if (tracing)
        trace(PASSTHROUGH_SCSI_LOG, "SCSIPT(" + cdbText + ")" + " Dir:" + directionText(direction) +
                                        ",DBS:" + std::to_string(dataLength) +
                                        ",SBS:" + std::to_string(senseSize));

    bool ok = false;
    if ((length > 0 && cdb == nullptr) || length > 16 || (dataLength > 0 && data == nullptr)) {
        // The CDB field holds 16 bytes; a request that does not fit is not sent.
        m_lowLevelError = EINVAL;
    } else if (node.isBsg()) {
        struct sg_io_v4 header;
        std::memset(&header, 0, sizeof(header));
        header.guard = 'Q';
        header.protocol = BSG_PROTOCOL_SCSI;
        header.subprotocol = BSG_SUB_PROTOCOL_SCSI_CMD;
        header.request = uint64_t(uintptr_t(cdb));
        header.request_len = length;
        header.response = uint64_t(uintptr_t(sense));
        header.max_response_len = sense != nullptr ? senseSize : 0;
        if (direction == Command::DIRECTION_READ || direction == Command::DIRECTION_BOTH) {
            header.din_xferp = uint64_t(uintptr_t(data));
            header.din_xfer_len = dataLength;
        }
        if (direction == Command::DIRECTION_WRITE || direction == Command::DIRECTION_BOTH) {
            header.dout_xferp = uint64_t(uintptr_t(data));
            header.dout_xfer_len = dataLength;
        }
        header.timeout = bsgTimeout(timeout);
        ok = SendIoctl(node, SG_IO, &header, m_lowLevelError, SEND_IOCTL_MAX_ATTEMPTS);
        if (ok) {
            // The kernel has written sense and data in place.
            scsiStatus = uint8_t(header.device_status & 0xFF);
            commandStatus = uint16_t(header.transport_status & 0xFFFF);
        }
    } else {
        const uint8_t type =
            uint8_t(cissDirection(direction, dataLength) << 6) | CISS_TYPE_COMMAND_SIMPLE;
        CISSRequestBlock block;
        if (dataLength <= CISS_PASSTHRU_MAX_BUFFER) {
            CISSPassthroughRequest request;
            std::memset(&request, 0, sizeof(request));
            fillBlock(request.block, lun, type, timeout, cdb, length);
            request.wBufferSize = uint16_t(dataLength);
            request.qwBufferAddress = uint64_t(uintptr_t(data));
            ok = SendIoctl(node, CISS_PASSTHRU_IOCTL, &request, m_lowLevelError,
                           SEND_IOCTL_MAX_ATTEMPTS);
            block = request.block;
        } else {
            // The normal request's size field is 16 bits wide: larger buffers
            // always take the big request, never a truncated size.
            CISSBigPassthroughRequest request;
            std::memset(&request, 0, sizeof(request));
            fillBlock(request.block, lun, type, timeout, cdb, length);
            request.dwAllocationUnitSize = allocationUnitSize(dataLength);
            request.dwBufferSize = dataLength;
            request.qwBufferAddress = uint64_t(uintptr_t(data));
            ok = SendIoctl(node, CISS_BIG_PASSTHRU_IOCTL, &request, m_lowLevelError,
                           SEND_IOCTL_MAX_ATTEMPTS);
            block = request.block;
        }
        if (ok) {
            scsiStatus = block.bScsiStatus;
            commandStatus = block.wCommandStatus;
            if (sense != nullptr && senseSize > 0)
                std::memcpy(sense, block.bSenseData,
                            senseSize < sizeof(block.bSenseData) ? senseSize
                                                                 : sizeof(block.bSenseData));
            if ((direction == Command::DIRECTION_READ || direction == Command::DIRECTION_BOTH) &&
                dataLength > 0 && !replyMayCarrySecrets(cdb, length))
                Common::DebugLog::hexDump(PASSTHROUGH_CSMI_LOG, data,
                                          dataLength > INT_MAX ? INT_MAX : int(dataLength));
        }
    }

    if (tracing) {
        std::string text = "SCSIPT(" + cdbText + ")" + " Status:" + (ok ? "OK" : "Failed");
        if (!ok)
            text += ",LLCode:0x" + Common::toHexString<unsigned int>(m_lowLevelError);
        text += ",DBS:" + std::to_string(dataLength);
        trace(PASSTHROUGH_SCSI_LOG, text);
    }
    return ok;
}

bool CSMICommandHandler::sendCISSMessage(DeviceNode &node, const uint8_t *lun, uint32_t kind,
                                         const uint8_t *cdb, uint32_t cdbLength, uint32_t timeout,
                                         uint16_t &commandStatus) {
    if (!node.isOpen()) {
        m_lowLevelError = node.lastError();
        return false;
    }
    m_lowLevelError = 0;
    if ((cdbLength > 0 && cdb == nullptr) || cdbLength > 16) {
        m_lowLevelError = EINVAL;
        return false;
    }
    uint8_t type;
    if (kind == 1)
        type = uint8_t(CISS_XFER_READ << 6) | CISS_TYPE_MESSAGE_SIMPLE; // 0xA1
    else if (kind == 3)
        type = uint8_t(CISS_XFER_WRITE << 6) | CISS_TYPE_MESSAGE_SIMPLE; // 0x61
    else
        type = CISS_TYPE_MESSAGE_SIMPLE; // 0x21

    uint8_t scratch = 0;
    CISSPassthroughRequest request;
    std::memset(&request, 0, sizeof(request));
    fillBlock(request.block, lun, type, timeout, cdb, cdbLength);
    request.wBufferSize = 1;
    request.qwBufferAddress = uint64_t(uintptr_t(&scratch));
    bool ok =
        SendIoctl(node, CISS_PASSTHRU_IOCTL, &request, m_lowLevelError, SEND_IOCTL_MAX_ATTEMPTS);
    if (ok)
        commandStatus = request.block.wCommandStatus;
    return ok;
}

// --- request traces ----------------------------------------------------------

bool CSMICommandHandler::isTraceEnabled() { return Common::DebugLog::isEnabled(); }

void CSMICommandHandler::traceSCSIRequest(const Command::SCSIRequest &request) {
    trace(PASSTHROUGH_SCSI_LOG,
          "SCSI(" + DeviceAddress::bytesToHex(request.cdb, request.cdbLength) + ")");
}

void CSMICommandHandler::traceSCSIResult(const Command::SCSIRequest &request, bool succeeded) {
    trace(PASSTHROUGH_SCSI_LOG,
          "SCSI(" + DeviceAddress::bytesToHex(request.cdb, request.cdbLength) + ")" +
              " Status:" + (succeeded ? "OK" : "Failed") +
              ",bStatus:" + std::to_string(unsigned(request.scsiStatus)) + ",LLCode:0x" +
              Common::toHexString<unsigned int>(request.lowLevelStatus));
}

void CSMICommandHandler::traceBMICRequest(const Command::BMICRequest &request) {
    std::string size = request.blockCount != 0 ? "(Blocks)" + std::to_string(request.blockCount)
                                               : std::to_string(request.dataLength);
    trace(PASSTHROUGH_BMIC_LOG, "BMIC(" + Common::toHexString<unsigned char>(request.opcode) + "," +
                                    Common::toHexString<unsigned int>(request.blockNumber) + ")" +
                                    " Dir:" + directionText(request.direction) + ",DBS:" + size);
}

void CSMICommandHandler::traceBMICResult(const Command::BMICRequest &request, bool succeeded) {
    trace(PASSTHROUGH_BMIC_LOG, "BMIC(" + Common::toHexString<unsigned char>(request.opcode) + ")" +
                                    " Status:" + (succeeded ? "OK" : "Failed"));
}

} // namespace SysMod
} // namespace Interface
