// Entry points of the command road: one per request kind, each choosing the
// handler by the address's protocol number.
#include "interfacesysmodcommand.h"

#include "boundedreader.h"
#include "csmicommandhandler.h"
#include "debuglog.h"
#include "lcngordr.h"
#include "linux_sis.h"
#include "nvmecommandhandler.h"
#include "scsicommandhandler.h"
#include "stringutils.h"

#include <algorithm>
#include <cstring>

namespace Interface {
namespace SysMod {
namespace Command {

namespace {

enum { COMMAND_SCSI_LOG = 32, COMMAND_NVME_LOG = 0x100 };

// Private sense buffer of an ATA pass-through.
enum { ATA_SENSE_SIZE = 64 };

bool commandStartsWith(const std::string &text, const char *prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

uint16_t protocolOf(const DeviceAddress::Fields &address) {
    return Common::toInteger<unsigned short>(address[DeviceAddress::protocolNumber]);
}

void clearATAOutputs(ATARequest &request) {
    request.outError = 0;
    request.outCountHigh = 0;
    request.outCount = 0;
    request.outLbaLowHigh = 0;
    request.outLbaLow = 0;
    request.outLbaMidHigh = 0;
    request.outLbaMid = 0;
    request.outLbaHighHigh = 0;
    request.outLbaHigh = 0;
    request.outDevice = 0;
    request.outStatus = 0;
    request.senseResponseCode = 0;
    request.registersUnknown = false;
}

// Fixed-format sense of an ATA PASS-THROUGH reply.
bool decodeFixedSense(const Common::BoundedReader &sense, ATARequest &request) {
    uint8_t additionalLength = 0;
    if (!sense.u8(3, request.outError) || !sense.u8(4, request.outStatus) ||
        !sense.u8(5, request.outDevice) || !sense.u8(6, request.outCount) ||
        !sense.u8(7, additionalLength))
        return false;
    if (additionalLength > 3 &&
        (!sense.u8(8, request.outLbaHighHigh) || !sense.u8(9, request.outLbaHigh) ||
         !sense.u8(10, request.outLbaMid) || !sense.u8(11, request.outLbaLow)))
        return false;
    return (request.outStatus & 0x01) == 0;
}

// Descriptor-format sense whose first descriptor is the ATA status return
// descriptor (code 9, length 12).
bool decodeDescriptorSense(const Common::BoundedReader &sense, ATARequest &request) {
    uint8_t additionalLength = 0, code = 0, length = 0;
    if (!sense.u8(7, additionalLength) || additionalLength == 0 || !sense.u8(8, code) ||
        !sense.u8(9, length) || code != 0x09 || length != 0x0C)
        return false;
    uint8_t *registers[] = {&request.outError,      &request.outCountHigh,   &request.outCount,
                            &request.outLbaLowHigh, &request.outLbaLow,      &request.outLbaMidHigh,
                            &request.outLbaMid,     &request.outLbaHighHigh, &request.outLbaHigh,
                            &request.outDevice,     &request.outStatus};
    for (size_t i = 0; i < sizeof(registers) / sizeof(registers[0]); ++i)
        if (!sense.u8(11 + i, *registers[i]))
            return false;
    return (request.outStatus & 0x01) == 0;
}

} // namespace

// --- command blocks ------------------------------------------------------------------

void buildBMICCommandBlock(const BMICRequest &request, uint8_t cdb[10]) {
    uint16_t length = request.blockCount != 0 ? uint16_t(request.blockCount)
                                              : uint16_t(request.dataLength & 0xFFFF);
    cdb[0] = request.direction == DIRECTION_READ ? 0x26 : 0x27;
    cdb[1] = uint8_t(request.driveIndex & 0xFF);
    writeBigEndian32(&cdb[2], request.blockNumber);
    cdb[6] = request.opcode;
    writeBigEndian16(&cdb[7], length);
    cdb[9] = uint8_t((request.driveIndex >> 8) & 0xFF);
}

void buildATACommandBlock(const ATARequest &request, uint8_t cdb[16]) {
    std::memset(cdb, 0, 16);
    cdb[0] = 0x85;
    switch (request.direction) {
    case DIRECTION_READ:
        cdb[1] = 0x09; // PIO data-in, extended
        cdb[2] = 0x2E; // check condition, from the device, length in sectors in the count field
        break;
    case DIRECTION_WRITE:
    case DIRECTION_BOTH:
        cdb[1] = 0x0B; // PIO data-out, extended
        cdb[2] = 0x26; // check condition, to the device, length in sectors in the count field
        break;
    default:
        cdb[1] = 0x07; // non-data, extended
        cdb[2] = 0x26;
        break;
    }
    cdb[3] = request.featuresHigh;
    cdb[4] = request.features;
    cdb[5] = request.countHigh != 0 ? request.countHigh : uint8_t(request.dataLength >> 17);
    cdb[6] = request.count != 0 ? request.count : uint8_t(request.dataLength >> 9);
    cdb[7] = request.lbaLowHigh;
    cdb[8] = request.lbaLow;
    cdb[9] = request.lbaMidHigh;
    cdb[10] = request.lbaMid;
    cdb[11] = request.lbaHighHigh;
    cdb[12] = request.lbaHigh;
    cdb[13] = request.device;
    cdb[14] = request.command;
    cdb[15] = 0;
}

bool decodeATARegisters(const uint8_t *sense, size_t senseSize, ATARequest &request) {
    clearATAOutputs(request);
    Common::BoundedReader view(sense, senseSize);
    if (!view.u8(0, request.senseResponseCode))
        return false;
    switch (request.senseResponseCode) {
    case 0x70:
    case 0x71:
        return decodeFixedSense(view, request);
    case 0x72:
    case 0x73:
        return decodeDescriptorSense(view, request);
    default:
        // No sense data (response code 0) or a form without registers: the
        // device's answer to the check-condition request is missing.
        return false;
    }
}

namespace {

// The response code (without the valid bit), sense key, ASC and ASCQ of
// fixed or descriptor format sense data; false for other forms or data too
// short to hold them.
struct SenseCodes {
    uint8_t code = 0, key = 0, asc = 0, ascq = 0;
};

bool readSenseCodes(const uint8_t *sense, size_t senseSize, SenseCodes &out) {
    Common::BoundedReader view(sense, senseSize);
    if (!view.u8(0, out.code))
        return false;
    out.code &= 0x7F;
    bool read = false;
    if (out.code == 0x70 || out.code == 0x71)
        read = view.u8(2, out.key) && view.u8(12, out.asc) && view.u8(13, out.ascq);
    else if (out.code == 0x72 || out.code == 0x73)
        read = view.u8(1, out.key) && view.u8(2, out.asc) && view.u8(3, out.ascq);
    out.key &= 0x0F;
    return read;
}

// True when the sense data (fixed or descriptor format) say NO SENSE or
// RECOVERED ERROR with "ATA pass-through information available" (00h/1Dh).
bool ataRegistersFollow(const uint8_t *sense, size_t senseSize) {
    SenseCodes codes;
    return readSenseCodes(sense, senseSize, codes) && (codes.key == 0x00 || codes.key == 0x01) &&
           codes.asc == 0x00 && codes.ascq == 0x1D;
}

enum { SCSI_CHECK_CONDITION = 2, ATA_CHECK_CONDITION_BIT = 0x20 };

// One ATA PASS-THROUGH(16) block to a plain SCSI node (protocol 5).
bool sendATAPassThrough(DeviceNode &node, const DeviceAddress::Fields &address, ATARequest &request,
                        uint8_t *cdb, uint8_t *sense, uint32_t &senseLength, uint32_t &lowLevel) {
    lowLevel = 0;
    return SendSCSICommand(
        lowLevel, node, DeviceAddress::PROTOCOL_SCSI, address[DeviceAddress::protocolAddress],
        address[DeviceAddress::parentAddress], address[DeviceAddress::deviceKind],
        request.direction, cdb, 16, request.data, &request.dataLength, request.timeout, sense,
        &senseLength, request.scsiStatus, nullptr);
}

// The trace line of a check-condition form that a translation refused.
void logCheckConditionRefused(const uint8_t *cdb, const uint8_t *sense, size_t senseSize) {
    SenseCodes codes;
    readSenseCodes(sense, senseSize, codes);
    Common::DebugLog::printMasked(
        COMMAND_SCSI_LOG,
        "ATA PASS-THROUGH command %02X with check condition: CHECK CONDITION without ATA "
        "registers (sense %02X, key %X, %02X/%02X); sending it again without check condition",
        cdb[14], codes.code, codes.key, codes.asc, codes.ascq);
}

} // namespace

// --- on-node forms -------------------------------------------------------------------

bool SendSCSIRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           SCSIRequest &request) {
    bool tracing = CSMICommandHandler::isTraceEnabled();
    if (tracing)
        CSMICommandHandler::traceSCSIRequest(request);
    uint16_t protocol = protocolOf(address);
    const std::string &protocolAddress = address[DeviceAddress::protocolAddress];
    const std::string &parentAddress = address[DeviceAddress::parentAddress];
    Common::DebugLog::printMasked(COMMAND_SCSI_LOG, "Protocol (%s) Address: %s",
                                  DeviceAddress::getProtocolName(protocol),
                                  protocolAddress.c_str());
    if (parentAddress != protocolAddress)
        Common::DebugLog::printMasked(COMMAND_SCSI_LOG, "Parent Protocol Address: %s",
                                      parentAddress.c_str());

    request.commandStatus = 0;
    uint32_t lowLevel = 0;
    bool result =
        SendSCSICommand(lowLevel, node, protocol, protocolAddress, parentAddress,
                        address[DeviceAddress::deviceKind], request.direction, request.cdb,
                        request.cdbLength, request.data, &request.dataLength, request.timeout,
                        request.sense, &request.senseLength, request.scsiStatus, nullptr);
    request.lowLevelStatus = lowLevel;
    if (tracing)
        CSMICommandHandler::traceSCSIResult(request, result);
    return result;
}

bool SendBMICRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           BMICRequest &request) {
    bool tracing = CSMICommandHandler::isTraceEnabled();
    if (tracing)
        CSMICommandHandler::traceBMICRequest(request);
    uint8_t cdb[10];
    buildBMICCommandBlock(request, cdb);
    uint16_t protocol = protocolOf(address);
    const std::string &controller = address[DeviceAddress::protocolAddress];
    request.commandStatus = 0;
    uint32_t lowLevel = 0;
    bool result = SendSCSICommand(
        lowLevel, node, protocol, controller, controller, DeviceAddress::KIND_ARRAY_CONTROLLER,
        request.direction, cdb, sizeof(cdb), request.data, &request.dataLength, request.timeout,
        request.sense, &request.senseLength, request.scsiStatus, &request.commandStatus);
    // Only the CISS driver reports a controller command status.
    if (protocol != DeviceAddress::PROTOCOL_CISS)
        request.commandStatus = 0;
    request.lowLevelStatus = lowLevel;
    if (tracing)
        CSMICommandHandler::traceBMICResult(request, result);
    return result;
}

bool SendATARequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                          ATARequest &request) {
    clearATAOutputs(request);
    request.scsiStatus = 0;
    request.lowLevelStatus = 0;
    const std::string &protocolAddress = address[DeviceAddress::protocolAddress];
    const std::string &busType = address[DeviceAddress::busType];
    uint8_t cdb[16];

    if (!protocolAddress.empty()) {
        if (!commandStartsWith(protocolAddress, "CISS") &&
            !commandStartsWith(protocolAddress, "CSMI"))
            return false;
        buildATACommandBlock(request, cdb);
        uint8_t sense[ATA_SENSE_SIZE] = {};
        SCSIRequest scsi;
        scsi.direction = request.direction;
        scsi.timeout = request.timeout;
        scsi.cdb = cdb;
        scsi.cdbLength = sizeof(cdb);
        scsi.data = request.data;
        scsi.dataLength = request.dataLength;
        scsi.sense = sense;
        scsi.senseLength = sizeof(sense);
        bool delivered = SendSCSIRequestOnNode(node, address, scsi);
        request.scsiStatus = scsi.scsiStatus;
        request.lowLevelStatus = scsi.lowLevelStatus;
        if (request.sense != nullptr && request.senseLength != 0)
            std::memcpy(request.sense, sense,
                        std::min<uint32_t>(request.senseLength, sizeof(sense)));
        bool registersOk = decodeATARegisters(sense, sizeof(sense), request);
        // The device answers the check-condition request with CHECK CONDITION
        // and its registers in the sense data.
        return delivered && request.scsiStatus != 0 && registersOk;
    }

    if (busType == "SCSI" || busType == "SCSIPT") {
        buildATACommandBlock(request, cdb);
        const uint32_t dataLength = request.dataLength;
        // The sense is read here even when the caller keeps none.
        uint8_t ownSense[ATA_SENSE_SIZE] = {};
        uint8_t *sense = request.sense != nullptr ? request.sense : ownSense;
        const uint32_t senseCapacity =
            request.sense != nullptr ? request.senseLength : uint32_t(sizeof(ownSense));
        uint32_t senseLength = senseCapacity;
        uint32_t lowLevel = 0;
        bool result = sendATAPassThrough(node, address, request, cdb, sense, senseLength, lowLevel);
        // Good status, or the CHECK CONDITION that the check-condition
        // request asks for (its sense says the ATA registers follow); any
        // other status means the device did not complete the command.
        bool completed =
            result && (request.scsiStatus == 0 ||
                       ataRegistersFollow(sense, std::min<uint32_t>(senseLength, ATA_SENSE_SIZE)));
        // Some SCSI-to-ATA translations refuse the check-condition form of a
        // command they carried out (CHECK CONDITION without the registers,
        // an aborted command for one). A read is then sent once more without
        // the bit; its GOOD status completes it, the registers unknown.
        // Writes and commands without data are never sent twice.
        if (result && !completed && request.scsiStatus == SCSI_CHECK_CONDITION &&
            request.direction == DIRECTION_READ && (cdb[2] & ATA_CHECK_CONDITION_BIT) != 0) {
            logCheckConditionRefused(cdb, sense, std::min<uint32_t>(senseLength, ATA_SENSE_SIZE));
            cdb[2] = uint8_t(cdb[2] & ~ATA_CHECK_CONDITION_BIT);
            std::memset(sense, 0, senseCapacity);
            senseLength = senseCapacity;
            request.dataLength = dataLength;
            result = sendATAPassThrough(node, address, request, cdb, sense, senseLength, lowLevel);
            completed = result && request.scsiStatus == 0;
            request.registersUnknown = completed;
            Common::DebugLog::printMasked(
                COMMAND_SCSI_LOG, "ATA PASS-THROUGH without check condition: SCSI status %02X, %s",
                request.scsiStatus, completed ? "completed" : "failed");
        }
        if (request.sense != nullptr)
            request.senseLength = senseLength;
        request.lowLevelStatus = lowLevel;
        return completed;
    }

    // No native ATA path on this platform.
    request.lowLevelStatus = node.isOpen() ? 0 : node.lastError();
    request.scsiStatus = 0;
    return false;
}

bool SendSMPRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                          SMPRequest &request) {
    uint32_t status = 0;
    bool result = SendSMPCommand(
        status, node, protocolOf(address), address[DeviceAddress::protocolAddress],
        address[DeviceAddress::parentAddress], address[DeviceAddress::deviceKind], request);
    request.status = status;
    return result;
}

bool SendNVMERequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           NVMERequest &request) {
    uint32_t status = 0;
    bool result = SendNVMECommandEx(status, node, request);
    request.lowLevelStatus = status;
    if (!result)
        Common::DebugLog::printMasked(
            COMMAND_NVME_LOG,
            "SendNVMECommandEx failed for SPID_Driver_ID \"%s\" version \"%s\", device file "
            "\"%s\", slot \"%s\"",
            address[DeviceAddress::driverId].c_str(), address[DeviceAddress::driverVersion].c_str(),
            address[DeviceAddress::nodeName].c_str(), address[DeviceAddress::slot].c_str());
    return result;
}

bool SendLogicalIORequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                                LogicalIORequest &request) {
    uint32_t status = 0;
    bool result = SendLogicalIOCommand(
        status, node, protocolOf(address), address[DeviceAddress::protocolAddress],
        address[DeviceAddress::parentAddress], request.direction, request.startBlock,
        request.buffer, &request.size, request.blockSize);
    request.status = status;
    return result;
}

bool SendCSMIRequestOnNode(DeviceNode &node, const DeviceAddress::Fields &address,
                           CSMIRequest &request) {
    const std::string &protocolAddress = address[DeviceAddress::protocolAddress];
    if (!commandStartsWith(protocolAddress, DeviceAddress::PREFIX_CSMI))
        return false;
    std::string rest = protocolAddress.substr(std::strlen(DeviceAddress::PREFIX_CSMI));
    std::string::size_type colon = rest.find(':');
    if (colon == std::string::npos)
        return false;
    uint8_t target[CSMICommandHandler::CSMI_ADDRESS_SIZE] = {};
    target[0] = Common::toInteger<unsigned char>(rest.substr(0, colon));
    DeviceAddress::hexToBytes(rest.substr(colon + 1), target + 1, 8);
    CSMICommandHandler handler(false);
    return handler.pauseResumeActivity(node, target, request.action != 0);
}

// --- entry points ----------------------------------------------------------------------

namespace {

// The fields of each send are split into an array the thread keeps, so that
// a send does not allocate them again; a send made while another one of the
// thread is under way (none does today) splits into an array of its own.
class SendFields {
public:
    SendFields() : m_own(), m_fields(&m_own) {
        if (!t_inUse) {
            t_inUse = true;
            m_fields = &t_fields;
        }
    }
    ~SendFields() {
        if (m_fields == &t_fields)
            t_inUse = false;
    }
    DeviceAddress::Fields &fields() { return *m_fields; }

private:
    SendFields(const SendFields &) = delete;
    SendFields &operator=(const SendFields &) = delete;

    static thread_local DeviceAddress::Fields t_fields;
    static thread_local bool t_inUse;

    DeviceAddress::Fields m_own;
    DeviceAddress::Fields *m_fields;
};

thread_local DeviceAddress::Fields SendFields::t_fields;
thread_local bool SendFields::t_inUse = false;

template <typename Request>
bool sendOnAddress(const std::string &text, Request &request,
                   bool (*onNode)(DeviceNode &, const DeviceAddress::Fields &, Request &)) {
    SendFields held;
    DeviceAddress::Fields &address = held.fields();
    DeviceAddress::split(text, address);
    // A session keeps the node open for the commands after this one, unless
    // the driver refuses this one.
    RequestNode node(address);
    return onNode(node.node(), address, request);
}

} // namespace

bool SendSCSIRequest(const std::string &address, SCSIRequest &request) {
    return sendOnAddress(address, request, &SendSCSIRequestOnNode);
}

bool SendBMICRequest(const std::string &address, BMICRequest &request) {
    return sendOnAddress(address, request, &SendBMICRequestOnNode);
}

bool SendATARequest(const std::string &address, ATARequest &request) {
    return sendOnAddress(address, request, &SendATARequestOnNode);
}

bool SendSMPRequest(const std::string &address, SMPRequest &request) {
    return sendOnAddress(address, request, &SendSMPRequestOnNode);
}

bool SendNVMERequest(const std::string &address, NVMERequest &request) {
    return sendOnAddress(address, request, &SendNVMERequestOnNode);
}

bool SendLogicalIORequest(const std::string &address, LogicalIORequest &request) {
    return sendOnAddress(address, request, &SendLogicalIORequestOnNode);
}

bool SendCSMIRequest(const std::string &address, CSMIRequest &request) {
    return sendOnAddress(address, request, &SendCSMIRequestOnNode);
}

bool RescanAdapter(const std::string &text) {
    DeviceAddress::Fields address;
    DeviceAddress::split(text, address);
    RequestNode node(address);
    uint32_t status = 0;
    return RescanAdapterOnNode(status, node.node(), protocolOf(address));
}

bool AdapterControl(const std::string &text, uint32_t value) {
    DeviceAddress::Fields address;
    DeviceAddress::split(text, address);
    DeviceNode node(address);
    if (!node.isOpen())
        return false;
    uint32_t argument = value;
    uint32_t error = 0;
    return SendIoctl(node, FSACTL_RESET_IOP, &argument, error, SEND_IOCTL_MAX_ATTEMPTS);
}

bool IsSMPCapableExpander(const std::string &text) {
    DeviceAddress::Fields address;
    DeviceAddress::split(text, address);
    if (address[DeviceAddress::deviceKind] != DeviceAddress::KIND_EXPANDER)
        return false;
    switch (protocolOf(address)) {
    case DeviceAddress::PROTOCOL_CISS_PQI:
    case DeviceAddress::PROTOCOL_SIS:
    case DeviceAddress::PROTOCOL_CSMI_PQI:
    case DeviceAddress::PROTOCOL_ESXNPQI:
        return true;
    default:
        return false;
    }
}

} // namespace Command
} // namespace SysMod
} // namespace Interface
