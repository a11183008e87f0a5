// SCSI pass-through handler, SMP handler, logical-drive transfers and the
// CISS driver's rescan request.
#include "scsicommandhandler.h"

#include "boundedreader.h"
#include "csmicommandhandler.h"
#include "debuglog.h"
#include "lcngordr.h"
#include "linux_sis.h"
#include "stringutils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <linux/bsg.h>
#include <scsi/sg.h>

namespace Interface {
namespace SysMod {

namespace {

enum { SCSI_HANDLER_LOG = 32, SCSI_HANDLER_CSMI_LOG = 64, SCSI_HANDLER_PAYLOAD_LOG = 0x2000 };

// Bytes after every protocol prefix ("CISS:", "BMIC:", "SCSI:", "CSMI:").
const std::string::size_type SCSI_HANDLER_PREFIX_LENGTH = 5;

bool scsiHandlerStartsWith(const std::string &text, const char *prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string afterPrefix(const std::string &text) {
    return text.size() > SCSI_HANDLER_PREFIX_LENGTH ? text.substr(SCSI_HANDLER_PREFIX_LENGTH)
                                                    : std::string();
}

bool isDataIn(uint32_t direction) {
    return direction == Command::DIRECTION_READ || direction == Command::DIRECTION_BOTH;
}

bool isDataOut(uint32_t direction) {
    return direction == Command::DIRECTION_WRITE || direction == Command::DIRECTION_BOTH;
}

void logText(int category, const std::string &text) {
    Common::DebugLog::printMasked(category, "%s", text.c_str());
}

// --- BMIC 0x68 tunnel: payload fields and reply ------------------------------

const size_t SSP_DATA_PRESENT_OFFSET =
    offsetof(CSMITunnelSSPPayload, Status) + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bDataPresent);
const size_t SSP_RESPONSE_LENGTH_OFFSET = offsetof(CSMITunnelSSPPayload, Status) +
                                          offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponseLength);
const size_t SSP_RESPONSE_OFFSET =
    offsetof(CSMITunnelSSPPayload, Status) + offsetof(CSMI_SAS_SSP_PASSTHRU_STATUS, bResponse);
const size_t SSP_RESPONSE_CAPACITY = sizeof(CSMI_SAS_SSP_PASSTHRU_STATUS().bResponse);

uint32_t sspFlags(uint32_t direction) {
    switch (direction) {
    case Command::DIRECTION_READ:
        return CSMI_SSP_READ;
    case Command::DIRECTION_WRITE:
        return CSMI_SSP_WRITE;
    case Command::DIRECTION_BOTH:
        return CSMI_SSP_READ | CSMI_SSP_WRITE;
    case Command::DIRECTION_SCAN:
    case Command::DIRECTION_NONE:
        return CSMI_SSP_UNSPECIFIED;
    default:
        return 0;
    }
}

// Copies what a tunnelled SSP request brought back: the data for reading
// directions and, when the device sent sense data, the sense. The sense
// length comes from the controller, so it is read through the bounded view
// of the status's response area; a length beyond it refuses the reply.
bool copyTunnelReply(const uint8_t *payload, uint32_t payloadSize, uint32_t direction,
                     uint8_t *data, uint32_t dataLength, uint8_t *sense, uint32_t senseLength) {
    Common::BoundedReader view(payload, payloadSize);
    if (isDataIn(direction) && data != nullptr && dataLength != 0 &&
        !view.copyOut(TUNNEL_SSP_DATA_OFFSET, dataLength, data, dataLength))
        return false;
    uint8_t dataPresent = 0;
    view.u8(SSP_DATA_PRESENT_OFFSET, dataPresent);
    if (dataPresent != CSMI_SSP_SENSE_DATA_PRESENT || sense == nullptr || senseLength == 0)
        return true;
    uint16_t responseLength = 0;
    if (!view.bigEndian16(SSP_RESPONSE_LENGTH_OFFSET, responseLength))
        return false;
    Common::BoundedReader response(payload + SSP_RESPONSE_OFFSET, SSP_RESPONSE_CAPACITY);
    if (!response.contains(0, responseLength))
        return false;
    size_t count = std::min<size_t>(senseLength, responseLength);
    return response.copyOut(0, count, sense, senseLength);
}

// The payload dump of the raw-SRB tunnel. Every count it prints that the
// controller may have rewritten is checked against the payload first.
void dumpSSPPayload(const uint8_t *payload, uint32_t payloadSize) {
    if (!Common::DebugLog::isEnabled())
        return;
    CSMITunnelSSPPayload fixed;
    std::memcpy(&fixed, payload, sizeof(fixed));
    const CSMITunnelHeader &h = fixed.header;
    char signature[sizeof(h.Signature) + 1] = {};
    std::memcpy(signature, h.Signature, sizeof(h.Signature));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "CSMI Header. Length: %d",
                                  int(sizeof(h)));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   HeaderLength: 0x%08X (%d)",
                                  h.HeaderLength, int(h.HeaderLength));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Signature   : %s", signature);
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Timeout     : 0x%08X (%d)",
                                  h.Timeout, int(h.Timeout));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   ReturnCode  : 0x%08X (%d)",
                                  h.ReturnCode, int(h.ReturnCode));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Length      : 0x%08X (%d)",
                                  h.Length, int(h.Length));

    const CSMI_SAS_SSP_PASSTHRU &p = fixed.Parameters;
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG,
                                  "CSMI SSP Passthrough Parameters. Length: %d", int(sizeof(p)));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   LUN Address : %s",
                                  bytesToHexString(p.bLun, sizeof(p.bLun), " ").c_str());
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   CDB Length  : 0x%02X (%d)",
                                  p.bCDBLength, int(p.bCDBLength));
    size_t cdbCount = std::min<size_t>(p.bCDBLength, sizeof(p.bCDB));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   CDB         : %s",
                                  bytesToHexString(p.bCDB, cdbCount, " ").c_str());
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Data Length : 0x%08X (%d)",
                                  p.uDataLength, int(p.uDataLength));
    Common::BoundedReader view(payload, payloadSize);
    if (p.uDataLength != 0) {
        Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Data Buffer:");
        if (view.contains(TUNNEL_SSP_DATA_OFFSET, p.uDataLength))
            Common::DebugLog::hexDump(SCSI_HANDLER_PAYLOAD_LOG, payload + TUNNEL_SSP_DATA_OFFSET,
                                      int(p.uDataLength));
    }

    const CSMI_SAS_SSP_PASSTHRU_STATUS &s = fixed.Status;
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG,
                                  "CSMI SSP Passthrough Status. Length: %d", int(sizeof(s)));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   ConnectionStatus: 0x%02X (%d)",
                                  s.bConnectionStatus, int(s.bConnectionStatus));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   SSP Status  : 0x%02X (%d)",
                                  s.bSSPStatus, int(s.bSSPStatus));
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Data Present: 0x%02X (%d)",
                                  s.bDataPresent, int(s.bDataPresent));
    int senseLength = (s.bResponseLength[0] << 8) | s.bResponseLength[1];
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "   Sense Length: 0x%02X 0x%02X (%d)",
                                  s.bResponseLength[0], s.bResponseLength[1], senseLength);
    if (senseLength != 0 && size_t(senseLength) <= sizeof(s.bResponse))
        Common::DebugLog::printMasked(
            SCSI_HANDLER_PAYLOAD_LOG, "   Sense Data  : %s",
            bytesToHexString(s.bResponse, size_t(senseLength), " ").c_str());
}

// --- transports ----------------------------------------------------------------

// The driver status of an SG_IO header without its "sense data follow" bit:
// 0 when the driver completed the command.
bool driverFailed(uint32_t driverStatus) { return (driverStatus & 0x07) != 0; }

bool sendSgIoVersion4(uint32_t &lowLevelStatus, DeviceNode &node, uint32_t direction, uint8_t *cdb,
                      uint32_t cdbLength, uint8_t *data, uint32_t dataLength, uint32_t timeout,
                      uint8_t *sense, uint32_t senseLength, uint8_t &scsiStatus) {
    sg_io_v4 header;
    std::memset(&header, 0, sizeof(header));
    header.guard = 'Q';
    header.protocol = BSG_PROTOCOL_SCSI;
    header.subprotocol = BSG_SUB_PROTOCOL_SCSI_CMD;
    header.request = uintptr_t(cdb);
    header.request_len = cdbLength;
    if (sense != nullptr) {
        header.response = uintptr_t(sense);
        header.max_response_len = senseLength;
    }
    if (isDataIn(direction)) {
        header.din_xferp = uintptr_t(data);
        header.din_xfer_len = dataLength;
    }
    if (isDataOut(direction)) {
        header.dout_xferp = uintptr_t(data);
        header.dout_xfer_len = dataLength;
    }
    header.timeout = sgIoTimeoutMilliseconds(timeout);

    uint32_t error = 0;
    bool sent = SendIoctl(node, SG_IO_REQUEST, &header, error, SEND_IOCTL_MAX_ATTEMPTS);
    if (!sent) {
        lowLevelStatus = error;
        logText(SCSI_HANDLER_LOG, "SGIO transport_status: 0x" +
                                      Common::toHexString<unsigned int>(header.transport_status));
        logText(SCSI_HANDLER_LOG,
                "SGIO driver_status: 0x" + Common::toHexString<unsigned int>(header.driver_status));
    } else if (header.transport_status != 0 || driverFailed(header.driver_status)) {
        // Taken by the kernel, not completed by the adapter: no reply.
        sent = false;
        lowLevelStatus = LOW_LEVEL_TRANSPORT_FAILED;
        logText(SCSI_HANDLER_LOG, "SGIO transport_status: 0x" +
                                      Common::toHexString<unsigned int>(header.transport_status));
        logText(SCSI_HANDLER_LOG,
                "SGIO driver_status: 0x" + Common::toHexString<unsigned int>(header.driver_status));
    }
    scsiStatus = uint8_t(header.device_status & 0xFF);
    return sent;
}

bool sendSgIoVersion3(uint32_t &lowLevelStatus, DeviceNode &node, uint32_t direction, uint8_t *cdb,
                      uint32_t cdbLength, uint8_t *data, uint32_t dataLength, uint32_t timeout,
                      uint8_t *sense, uint32_t senseLength, uint8_t &scsiStatus) {
    sg_io_hdr header;
    std::memset(&header, 0, sizeof(header));
    header.interface_id = 'S';
    switch (direction) {
    case Command::DIRECTION_READ:
        header.dxfer_direction = SG_DXFER_FROM_DEV;
        break;
    case Command::DIRECTION_WRITE:
        header.dxfer_direction = SG_DXFER_TO_DEV;
        break;
    case Command::DIRECTION_BOTH:
        header.dxfer_direction = SG_DXFER_TO_FROM_DEV;
        break;
    default:
        header.dxfer_direction = SG_DXFER_NONE;
        break;
    }
    header.cmd_len = uint8_t(cdbLength);
    header.cmdp = cdb;
    if (sense != nullptr) {
        // The header's sense capacity is one byte: a larger buffer offers 255.
        header.mx_sb_len = uint8_t(std::min<uint32_t>(senseLength, 0xFF));
        header.sbp = sense;
    }
    if (header.dxfer_direction != SG_DXFER_NONE) {
        header.dxfer_len = dataLength;
        header.dxferp = data;
    }
    header.timeout = sgIoTimeoutMilliseconds(timeout);

    uint32_t error = 0;
    bool sent = SendIoctl(node, SG_IO_REQUEST, &header, error, SEND_IOCTL_MAX_ATTEMPTS);
    if (!sent) {
        lowLevelStatus = error;
        logText(SCSI_HANDLER_LOG, "IOCTL error: " + std::to_string(error));
        logText(SCSI_HANDLER_LOG,
                "SGIO host_status: 0x" + Common::toHexString<unsigned short>(header.host_status));
        logText(SCSI_HANDLER_LOG, "SGIO driver_status: 0x" +
                                      Common::toHexString<unsigned short>(header.driver_status));
    } else if (header.host_status != 0 || driverFailed(header.driver_status)) {
        // Taken by the kernel, not completed by the adapter: no reply.
        sent = false;
        lowLevelStatus = LOW_LEVEL_TRANSPORT_FAILED;
        logText(SCSI_HANDLER_LOG,
                "SGIO host_status: 0x" + Common::toHexString<unsigned short>(header.host_status));
        logText(SCSI_HANDLER_LOG, "SGIO driver_status: 0x" +
                                      Common::toHexString<unsigned short>(header.driver_status));
    }
    scsiStatus = header.status;
    return sent;
}

// The tunnel through the CISS driver: the controller executes the SSP request
// for the device at lun.
bool sendCISSTunnel(uint32_t &lowLevelStatus, DeviceNode &node, const uint8_t lun[8],
                    uint32_t direction, const uint8_t *cdb, uint32_t cdbLength, uint8_t *data,
                    uint32_t dataLength, uint32_t timeout, uint8_t *sense, uint32_t senseLength,
                    uint8_t &scsiStatus) {
    uint64_t size = uint64_t(dataLength) + TUNNEL_SSP_FIXED_SIZE;
    if (size > 0xFFFF)
        return false; // the tunnel CDB carries the payload size in 16 bits
    uint32_t payloadSize = uint32_t(size);
    std::vector<uint8_t> payload(payloadSize, 0);
    if (!buildSSPTunnelPayload(lun, direction, cdb, cdbLength, data, dataLength, payload.data(),
                               payloadSize))
        return false;
    Common::DebugLog::printMasked(
        SCSI_HANDLER_CSMI_LOG, "CSMI Payload. Total Length: %d, Data Offset: 0x%02X, length: %d",
        int(payloadSize), unsigned(TUNNEL_SSP_FIXED_SIZE), int(dataLength));
    Common::DebugLog::hexDump(SCSI_HANDLER_CSMI_LOG, payload.data(), int(payloadSize));

    uint8_t tunnelCdb[16];
    buildTunnelCommandBlock(TUNNEL_SSP_CONTROL_CODE, uint16_t(payloadSize), tunnelCdb);
    uint32_t tunnelCdbLength = sizeof(tunnelCdb);
    uint8_t tunnelSense[TUNNEL_SENSE_SIZE] = {};
    uint16_t commandStatus = 0;
    CSMICommandHandler handler(true);
    bool sent = handler.sendCISSPassthrough(
        node, lun, Command::DIRECTION_BOTH, tunnelCdb, &tunnelCdbLength, timeout, payload.data(),
        payloadSize, tunnelSense, sizeof(tunnelSense), scsiStatus, commandStatus);
    lowLevelStatus = handler.lowLevelError();
    if (!sent)
        return false;
    if (!copyTunnelReply(payload.data(), payloadSize, direction, data, dataLength, sense,
                         senseLength)) {
        lowLevelStatus = LOW_LEVEL_REPLY_OVERRUN;
        return false;
    }
    return true;
}

// The tunnel through an aacraid raw SRB to the adapter at the parent's
// bus, target and lun.
bool sendSISTunnel(uint32_t &lowLevelStatus, DeviceNode &node, const SCSITarget &target,
                   uint32_t direction, const uint8_t *cdb, uint32_t cdbLength, uint8_t *data,
                   uint32_t dataLength, uint8_t *sense, uint32_t senseLength, uint8_t &scsiStatus) {
    uint64_t size = uint64_t(dataLength) + TUNNEL_SSP_FIXED_SIZE;
    if (size > 0xFFFF)
        return false;
    uint32_t payloadSize = uint32_t(size);
    std::vector<uint8_t> payload(payloadSize, 0);
    if (!buildSSPTunnelPayload(target.lun, direction, cdb, cdbLength, data, dataLength,
                               payload.data(), payloadSize))
        return false;
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG,
                                  "BMIC 0x68 Payload (before ioctl). Total Length: %d",
                                  int(payloadSize));
    dumpSSPPayload(payload.data(), payloadSize);

    uint8_t tunnelCdb[16];
    buildTunnelCommandBlock(TUNNEL_SSP_CONTROL_CODE, uint16_t(payloadSize), tunnelCdb);
    uint8_t tunnelSense[TUNNEL_SENSE_SIZE] = {};
    uint32_t transferred = 0;
    uint32_t senseCount = 0;
    uint8_t srbStatus = 0;
    bool sent = SendRawSRB(node, target.parentBus, target.parentTarget, target.parentLunNumber,
                           sizeof(tunnelCdb), tunnelCdb, transferred, payload.data(), payloadSize,
                           Command::DIRECTION_BOTH, senseCount, tunnelSense, sizeof(tunnelSense),
                           scsiStatus, srbStatus);
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "SrbStatus: 0x%02X", srbStatus);
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG,
                                  "BMIC 0x68 Payload (after ioctl). Total Length: %d",
                                  int(payloadSize));
    dumpSSPPayload(payload.data(), payloadSize);
    if (!sent)
        return false;
    if (!copyTunnelReply(payload.data(), payloadSize, direction, data, dataLength, sense,
                         senseLength)) {
        lowLevelStatus = LOW_LEVEL_REPLY_OVERRUN;
        return false;
    }
    return true;
}

bool sendRawSRB(DeviceNode &node, uint8_t bus, uint8_t target, uint8_t lun, uint32_t direction,
                const uint8_t *cdb, uint32_t cdbLength, uint8_t *data, uint32_t dataLength,
                uint8_t *sense, uint32_t senseLength, uint8_t &scsiStatus) {
    uint32_t transferred = 0;
    uint32_t senseCount = 0;
    uint8_t srbStatus = 0;
    return SendRawSRB(node, bus, target, lun, cdbLength, cdb, transferred, data, dataLength,
                      direction, senseCount, sense, senseLength, scsiStatus, srbStatus);
}

// A SIS LUN names a device other than the adapter when its bytes 3, 6 and 7
// do not point at the adapter's own bus and target.
bool sisLunIsOtherDevice(const SCSITarget &target) {
    return (target.lun[3] & 0x3F) != 0 || (target.lun[7] & 0x3F) != target.parentBus ||
           target.lun[6] != target.parentTarget;
}

} // namespace

// --- helpers -----------------------------------------------------------------------

uint32_t commandTimeoutSeconds(uint32_t seconds) {
    return seconds != 0 ? seconds : DEFAULT_COMMAND_TIMEOUT_SECONDS;
}

uint32_t sgIoTimeoutMilliseconds(uint32_t seconds) {
    uint64_t milliseconds = uint64_t(commandTimeoutSeconds(seconds)) * 1000 + 1;
    return milliseconds > std::numeric_limits<uint32_t>::max()
               ? std::numeric_limits<uint32_t>::max()
               : uint32_t(milliseconds);
}

void parseSCSIAddress(const std::string &address, uint8_t &bus, uint8_t &target, uint8_t &lun) {
    std::string rest = afterPrefix(address);
    if (rest.empty())
        return;
    std::string::size_type first = rest.find(':');
    bus = Common::toInteger<unsigned char>(rest.substr(0, first));
    if (first == std::string::npos)
        return;
    std::string::size_type second = rest.find(':', first + 1);
    if (second == std::string::npos)
        return;
    target = Common::toInteger<unsigned char>(rest.substr(first + 1, second - first - 1));
    lun = Common::toInteger<unsigned char>(rest.substr(second + 1));
}

void parseSCSITarget(const std::string &protocolAddress, const std::string &parentAddress,
                     const std::string &deviceKind, SCSITarget &target) {
    std::memset(target.lun, 0, sizeof(target.lun));
    std::memset(target.csmiTarget, 0, sizeof(target.csmiTarget));
    target.bus = target.target = target.lunNumber = 0xFF;
    target.parentBus = target.parentTarget = target.parentLunNumber = 0xFF;
    target.hasLun = target.hasCsmiTarget = target.hasScsiTarget = target.lunIsDevice = false;

    if (scsiHandlerStartsWith(protocolAddress, "CISS")) {
        // An expander is reached through its parent: its LUN is the parent's.
        const std::string &source =
            deviceKind == DeviceAddress::KIND_EXPANDER ? parentAddress : protocolAddress;
        if (scsiHandlerStartsWith(source, "CISS"))
            DeviceAddress::hexToBytes(afterPrefix(source), target.lun, sizeof(target.lun));
        target.hasLun = true;
        for (size_t i = 0; i < sizeof(target.lun); ++i)
            if (target.lun[i] != 0)
                target.lunIsDevice = true;
    } else if (scsiHandlerStartsWith(protocolAddress, "BMIC")) {
        unsigned int number = Common::toInteger<unsigned int>(afterPrefix(protocolAddress));
        target.lun[0] = uint8_t(number & 0xFF);
        target.lun[1] = uint8_t((number >> 8) & 0xFF);
        target.lun[3] = 0x40; // the controller's logical-volume addressing
        target.hasLun = true;
    } else if (scsiHandlerStartsWith(protocolAddress, "SCSI")) {
        parseSCSIAddress(protocolAddress, target.bus, target.target, target.lunNumber);
        target.hasScsiTarget = true;
    } else if (scsiHandlerStartsWith(protocolAddress, "CSMI")) {
        std::string rest = afterPrefix(protocolAddress);
        std::string::size_type colon = rest.find(':');
        if (colon != std::string::npos && colon != 0) {
            target.csmiTarget[0] = Common::toInteger<unsigned char>(rest.substr(0, colon));
            DeviceAddress::hexToBytes(rest.substr(colon + 1), target.csmiTarget + 1, 8);
            target.hasCsmiTarget = true;
        }
    }
    if (scsiHandlerStartsWith(parentAddress, "SCSI"))
        parseSCSIAddress(parentAddress, target.parentBus, target.parentTarget,
                         target.parentLunNumber);
}

void buildTunnelCommandBlock(uint8_t controlCode, uint16_t payloadSize, uint8_t cdb[16]) {
    std::memset(cdb, 0, 16);
    cdb[0] = 0x27; // BMIC write
    cdb[5] = controlCode;
    cdb[6] = TUNNEL_BMIC_OPCODE;
    cdb[7] = uint8_t(payloadSize >> 8);
    cdb[8] = uint8_t(payloadSize & 0xFF);
}

bool buildSSPTunnelPayload(const uint8_t lun[8], uint32_t direction, const uint8_t *cdb,
                           uint32_t cdbLength, const uint8_t *data, uint32_t dataLength,
                           uint8_t *payload, uint32_t payloadSize) {
    if (uint64_t(payloadSize) != uint64_t(dataLength) + TUNNEL_SSP_FIXED_SIZE)
        return false;
    if (isDataOut(direction) && dataLength != 0 && data == nullptr)
        return false;
    std::memset(payload, 0, payloadSize);
    CSMITunnelSSPPayload fixed;
    std::memset(&fixed, 0, sizeof(fixed));
    fixed.header.HeaderLength = TUNNEL_HEADER_LENGTH;
    fixed.header.Timeout = TUNNEL_TIMEOUT_SECONDS;
    fixed.header.ControlCode = TUNNEL_SSP_CONTROL_CODE;
    fixed.header.Length = payloadSize - TUNNEL_HEADER_LENGTH;
    std::memcpy(fixed.Parameters.bLun, lun, sizeof(fixed.Parameters.bLun));
    uint32_t cdbCount = std::min<uint32_t>(cdbLength, sizeof(fixed.Parameters.bCDB));
    fixed.Parameters.bCDBLength = uint8_t(cdbCount);
    if (cdb != nullptr)
        std::memcpy(fixed.Parameters.bCDB, cdb, cdbCount);
    fixed.Parameters.uFlags = sspFlags(direction);
    fixed.Parameters.uDataLength = dataLength;
    std::memcpy(payload, &fixed, sizeof(fixed));
    if (isDataOut(direction) && dataLength != 0)
        std::memcpy(payload + TUNNEL_SSP_DATA_OFFSET, data, dataLength);
    return true;
}

void buildSMPTunnelPayload(const Command::SMPRequest &request, uint8_t *payload) {
    CSMITunnelSMPPayload smp;
    std::memset(&smp, 0, sizeof(smp));
    smp.header.HeaderLength = TUNNEL_HEADER_LENGTH;
    smp.header.Timeout = TUNNEL_TIMEOUT_SECONDS;
    smp.header.ControlCode = TUNNEL_SMP_CONTROL_CODE;
    smp.header.Length = sizeof(smp.Parameters);
    CSMI_SAS_SMP_PASSTHRU &p = smp.Parameters;
    p.bPhyIdentifier = request.phyId;
    p.bPortIdentifier = request.portId;
    p.bConnectionRate = 0;
    std::memcpy(p.bDestinationSASAddress, request.sasAddress, sizeof(p.bDestinationSASAddress));
    p.uRequestLength = request.requestLength;
    p.Request.bFrameType = request.frameType;
    p.Request.bFunction = request.function;
    p.Request.bReserved[0] = request.requestByte2;
    p.Request.bReserved[1] = request.requestByte3;
    // A request longer than the frame is not copied; its area stays zero.
    if (request.request != nullptr && request.requestLength <= CSMI_SMP_FRAME_BYTES)
        std::memcpy(p.Request.bAdditionalRequestBytes, request.request, request.requestLength);
    std::memcpy(payload, &smp, sizeof(smp));
}

void buildLogicalIOCommandBlock(bool bmic, bool read, uint16_t logicalDrive, uint64_t startBlock,
                                uint32_t blockCount, uint8_t cdb[16]) {
    std::memset(cdb, 0, 16);
    if (bmic) {
        uint32_t low = uint32_t(startBlock);
        uint32_t high = uint32_t(startBlock >> 32);
        cdb[0] = read ? 0x26 : 0x27;
        cdb[1] = uint8_t(logicalDrive & 0xFF);
        writeBigEndian32(&cdb[2], low);
        cdb[6] = read ? 0x20 : 0x30;
        writeBigEndian16(&cdb[7], blockCount);
        cdb[9] = uint8_t(logicalDrive >> 8);
        writeBigEndian32(&cdb[10], high);
        writeBigEndian16(&cdb[14], blockCount >> 16);
        return;
    }
    cdb[0] = read ? 0x88 : 0x8A;
    writeBigEndian64(&cdb[2], startBlock);
    writeBigEndian32(&cdb[10], blockCount);
}

// --- SendSCSICommand ----------------------------------------------------------------

bool SendSCSICommand(uint32_t &lowLevelStatus, DeviceNode &node, uint16_t protocol,
                     const std::string &protocolAddress, const std::string &parentAddress,
                     const std::string &deviceKind, uint32_t direction, uint8_t *cdb,
                     uint32_t cdbLength, uint8_t *data, uint32_t *dataLength, uint32_t timeout,
                     uint8_t *sense, uint32_t *senseLength, uint8_t &scsiStatus,
                     uint16_t *commandStatus) {
    if (!node.isOpen()) {
        lowLevelStatus = node.lastError();
        return false;
    }
    uint32_t length = dataLength != nullptr ? *dataLength : 0;
    uint32_t senseSize = senseLength != nullptr ? *senseLength : 0;
    SCSITarget target;
    parseSCSITarget(protocolAddress, parentAddress, deviceKind, target);

    switch (protocol) {
    case DeviceAddress::PROTOCOL_CISS:
    case DeviceAddress::PROTOCOL_CISS_PQI: {
        if (!target.hasLun)
            return false;
        if (node.isBsg() && target.lunIsDevice)
            return sendCISSTunnel(lowLevelStatus, node, target.lun, direction, cdb, cdbLength, data,
                                  length, timeout, sense, senseSize, scsiStatus);
        CSMICommandHandler handler(true);
        uint16_t status = 0;
        bool sent =
            handler.sendCISSPassthrough(node, target.lun, direction, cdb, &cdbLength, timeout, data,
                                        length, sense, senseSize, scsiStatus, status);
        lowLevelStatus = handler.lowLevelError();
        if (commandStatus != nullptr)
            *commandStatus = status;
        return sent;
    }
    case DeviceAddress::PROTOCOL_SIS:
        if (target.hasScsiTarget)
            return sendRawSRB(node, target.bus, target.target, target.lunNumber, direction, cdb,
                              cdbLength, data, length, sense, senseSize, scsiStatus);
        if (target.hasLun && sisLunIsOtherDevice(target))
            return sendSISTunnel(lowLevelStatus, node, target, direction, cdb, cdbLength, data,
                                 length, sense, senseSize, scsiStatus);
        return sendRawSRB(node, target.parentBus, target.parentTarget, target.parentLunNumber,
                          direction, cdb, cdbLength, data, length, sense, senseSize, scsiStatus);
    case DeviceAddress::PROTOCOL_CSMI: {
        if (!target.hasCsmiTarget) {
            Common::DebugLog::printMasked(SCSI_HANDLER_LOG, "Invalid or empty CSMI address.");
            return false;
        }
        CSMICommandHandler handler(true);
        uint32_t transferred = length; // the caller's length is not changed
        bool sent = handler.sendSSP(node, direction, target.csmiTarget, cdb, cdbLength, data,
                                    transferred, sense, senseSize, scsiStatus);
        lowLevelStatus = handler.lowLevelError();
        return sent;
    }
    case DeviceAddress::PROTOCOL_CSMI_PQI: {
        uint8_t address[CSMICommandHandler::CSMI_ADDRESS_SIZE] = {};
        std::memcpy(address + 1, target.lun, sizeof(target.lun));
        CSMICommandHandler handler(true);
        uint32_t transferred = length;
        bool sent = handler.sendSSP(node, direction, address, cdb, cdbLength, data, transferred,
                                    sense, senseSize, scsiStatus);
        lowLevelStatus = handler.lowLevelError();
        return sent;
    }
    case DeviceAddress::PROTOCOL_SCSI:
        if (node.isBsg())
            return sendSgIoVersion4(lowLevelStatus, node, direction, cdb, cdbLength, data, length,
                                    timeout, sense, senseSize, scsiStatus);
        return sendSgIoVersion3(lowLevelStatus, node, direction, cdb, cdbLength, data, length,
                                timeout, sense, senseSize, scsiStatus);
    case DeviceAddress::PROTOCOL_NONE:
        Common::DebugLog::printMasked(
            SCSI_HANDLER_LOG, "Invalid device protocol (SPT_NONE) found. Possibly a failed drive.");
        return false;
    default:
        return false;
    }
}

// --- SendSMPCommand --------------------------------------------------------------------

bool SendSMPCommand(uint32_t &status, DeviceNode &node, uint16_t protocol,
                    const std::string &protocolAddress, const std::string &parentAddress,
                    const std::string &deviceKind, Command::SMPRequest &request) {
    if (!node.isOpen()) {
        status = node.lastError();
        return false;
    }
    status = 0;
    if (protocol != DeviceAddress::PROTOCOL_CISS_PQI && protocol != DeviceAddress::PROTOCOL_SIS &&
        protocol != DeviceAddress::PROTOCOL_CSMI_PQI && protocol != DeviceAddress::PROTOCOL_ESXNPQI)
        return false;

    if (protocol == DeviceAddress::PROTOCOL_CSMI_PQI) {
        CSMICommandHandler handler(true);
        uint8_t connectionStatus = 0;
        bool sent = handler.sendSMP(
            node, request.phyId, request.portId, request.sasAddress, request.frameType,
            request.function, request.request, request.requestLength, request.functionResult,
            request.responseByte3, request.response, request.responseLength, connectionStatus);
        status = handler.lowLevelError();
        return sent;
    }

    std::vector<uint8_t> payload(TUNNEL_SMP_PAYLOAD_SIZE, 0);
    buildSMPTunnelPayload(request, payload.data());
    Common::DebugLog::printMasked(SCSI_HANDLER_PAYLOAD_LOG, "CSMI Payload. Total Length: %d",
                                  int(TUNNEL_SMP_PAYLOAD_SIZE));
    Common::DebugLog::hexDump(SCSI_HANDLER_PAYLOAD_LOG, payload.data(), int(payload.size()));

    uint8_t cdb[16];
    buildTunnelCommandBlock(TUNNEL_SMP_CONTROL_CODE, TUNNEL_SMP_PAYLOAD_SIZE, cdb);
    uint8_t sense[TUNNEL_SENSE_SIZE] = {};
    uint8_t scsiStatus = 0;
    bool sent;
    if (protocol == DeviceAddress::PROTOCOL_SIS) {
        uint8_t bus = 0xFF, target = 0xFF, lun = 0xFF;
        parseSCSIAddress(deviceKind == DeviceAddress::KIND_ARRAY_CONTROLLER ? protocolAddress
                                                                            : parentAddress,
                         bus, target, lun);
        sent =
            sendRawSRB(node, bus, target, lun, Command::DIRECTION_BOTH, cdb, sizeof(cdb),
                       payload.data(), TUNNEL_SMP_PAYLOAD_SIZE, sense, sizeof(sense), scsiStatus);
    } else {
        if (!scsiHandlerStartsWith(protocolAddress, "CISS"))
            return false;
        uint32_t payloadSize = TUNNEL_SMP_PAYLOAD_SIZE;
        uint32_t senseSize = sizeof(sense);
        uint16_t commandStatus = 0;
        sent = SendSCSICommand(status, node, protocol, protocolAddress, parentAddress, deviceKind,
                               Command::DIRECTION_BOTH, cdb, sizeof(cdb), payload.data(),
                               &payloadSize, 30, sense, &senseSize, scsiStatus, &commandStatus);
    }
    // A tunnel that ended in a SCSI error carries no SMP response.
    if (!sent || scsiStatus != 0)
        return false;

    CSMITunnelSMPPayload reply;
    std::memcpy(&reply, payload.data(), sizeof(reply));
    const CSMI_SAS_SMP_RESPONSE &response = reply.Parameters.Response;
    request.frameType = response.bFrameType;
    request.function = response.bFunction;
    request.functionResult = response.bFunctionResult;
    request.responseByte3 = response.bReserved;
    if (request.response != nullptr)
        std::memcpy(request.response, response.bAdditionalResponseBytes,
                    std::min<uint32_t>(request.responseLength, CSMI_SMP_FRAME_BYTES));
    return true;
}

// --- SendLogicalIOCommand -----------------------------------------------------------

bool SendLogicalIOCommand(uint32_t &status, DeviceNode &node, uint16_t protocol,
                          const std::string &protocolAddress, const std::string &parentAddress,
                          uint32_t direction, uint64_t startBlock, uint8_t *buffer, uint32_t *size,
                          uint16_t blockSize) {
    if (!node.isOpen()) {
        status = node.lastError();
        return false;
    }
    uint32_t blockBytes = blockSize != 0 ? blockSize : 512;
    uint32_t bytes = size != nullptr ? *size : 0;
    uint32_t blocks = bytes / blockBytes;
    bool read = direction == Command::DIRECTION_READ;
    uint8_t cdb[16];
    uint8_t scsiStatus = 0;
    uint32_t lowLevel = 0;
    bool result;

    switch (protocol) {
    case DeviceAddress::PROTOCOL_SIS:
    case DeviceAddress::PROTOCOL_CSMI_PQI: {
        uint16_t number = 0;
        if (scsiHandlerStartsWith(protocolAddress, DeviceAddress::PREFIX_CISS)) {
            uint8_t lun[8] = {};
            DeviceAddress::hexToBytes(afterPrefix(protocolAddress), lun, sizeof(lun));
            number = uint16_t(lun[0] | (lun[1] << 8));
        } else if (scsiHandlerStartsWith(protocolAddress, DeviceAddress::PREFIX_BMIC)) {
            number = Common::toInteger<unsigned short>(afterPrefix(protocolAddress));
        }
        buildLogicalIOCommandBlock(true, read, number, startBlock, blocks, cdb);
        result = SendSCSICommand(lowLevel, node, protocol, parentAddress, parentAddress,
                                 DeviceAddress::KIND_ARRAY_CONTROLLER, direction, cdb, sizeof(cdb),
                                 buffer, size, 60, nullptr, nullptr, scsiStatus, nullptr) &&
                 scsiStatus == 0;
        break;
    }
    case DeviceAddress::PROTOCOL_CISS:
    case DeviceAddress::PROTOCOL_ESXNNVZA:
    case DeviceAddress::PROTOCOL_ESXNPQI:
        buildLogicalIOCommandBlock(false, read, 0, startBlock, blocks, cdb);
        // A block transfer that ends in CHECK CONDITION moved no data: it
        // fails like the BMIC form, never counts as done.
        result = SendSCSICommand(lowLevel, node, protocol, protocolAddress, parentAddress,
                                 "LOGICAL_DRIVE", direction, cdb, sizeof(cdb), buffer, size, 60,
                                 nullptr, nullptr, scsiStatus, nullptr) &&
                 scsiStatus == 0;
        break;
    default:
        return false;
    }
    status = lowLevel;
    return result;
}

// --- RescanAdapterOnNode ------------------------------------------------------------

bool RescanAdapterOnNode(uint32_t &status, DeviceNode &node, uint16_t protocol) {
    (void)status;
    if (!node.isOpen() || node.isBsg())
        return false;
    if (protocol != DeviceAddress::PROTOCOL_CISS && protocol != DeviceAddress::PROTOCOL_CISS_PQI)
        return false;
    uint32_t error = 0;
    return SendIoctl(node, CISS_REGISTER_NEW_DISKS, nullptr, error, SEND_IOCTL_MAX_ATTEMPTS);
}

} // namespace SysMod
} // namespace Interface
