#ifndef VARDEX_SYSMOD_CSMICOMMANDHANDLER_H
#define VARDEX_SYSMOD_CSMICOMMANDHANDLER_H

#include "cissstructures.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "requestrecords.h"
#include "sharedptr.h"

#include <cstdint>

namespace Interface {
namespace SysMod {

// Sends one CSMI request, or one CISS pass-through request, to an open
// device node and keeps the outcome. Callers make one handler per request
// on their stack, call one operation, then read lowLevelError() and the
// outputs. Every request goes through SendIoctl with SEND_IOCTL_MAX_ATTEMPTS.
//
// lowLevelError() is 0 once an operation has passed its node check, the
// node's open error when the node is not open (except for the three
// information requests, which leave it alone then), and the errno that
// SendIoctl left when the ioctl failed.
//
// A CSMI device address is 9 bytes: the phy identifier, then the 8-byte SAS
// address in the order the address text gives it.
class CSMICommandHandler {
public:
    enum { REQUEST_AREA_SIZE = 720, CSMI_ADDRESS_SIZE = 9 };

    // The flag is kept for the callers that pass it; no operation reads it.
    explicit CSMICommandHandler(bool flag = false);

    uint32_t lowLevelError() const { return m_lowLevelError; }
    bool flag() const { return m_flag; }

    // --- CSMI information requests --------------------------------------
    // Each sends its request from the handler's request area and answers the
    // ioctl outcome; the CSMI return code stays in the area's header
    // (requestHeader()). The accessors hand out a new copy of the payload of
    // the last such request.
    bool getDriverInfo(DeviceNode &node);
    bool getControllerConfig(DeviceNode &node);
    bool getControllerStatus(DeviceNode &node);
    Common::shared_ptr<CSMI_SAS_DRIVER_INFO> driverInfo() const;
    Common::shared_ptr<CSMI_SAS_CNTLR_CONFIG> controllerConfig() const;
    Common::shared_ptr<CSMI_SAS_CNTLR_STATUS> controllerStatus() const;
    // A copy of the header of the last information request (its ReturnCode
    // is the caller's to judge).
    IOCTL_HEADER requestHeader() const;
    // Prepares the RAID information request but sends nothing: always false.
    bool prepareRAIDInfo(DeviceNode &node);

    // --- CSMI requests on caller buffers ----------------------------------
    // Any CSMI control code on the caller's buffer (header first, length
    // bytes, at least the header). Fills IOControllerNumber, Length and
    // Timeout; leaves the other header fields as the caller set them. True
    // when the ioctl succeeded, whatever the CSMI return code, which comes
    // back in returnCode (also after a failed ioctl).
    bool sendIoctl(DeviceNode &node, uint32_t code, void *buffer, uint32_t length,
                   uint32_t &returnCode);
    // Pauses (true) or resumes (false) the background activity of the device
    // at address (CSMI_ADDRESS_SIZE bytes; only the SAS address is sent).
    // The ioctl outcome; the CSMI return code is not examined.
    bool pauseResumeActivity(DeviceNode &node, const uint8_t *address, bool pause);
    // One SMP frame to the device at sasAddress (8 bytes). requestLength and
    // the reply are limited to CSMI_SMP_FRAME_BYTES. True only when the ioctl
    // succeeded and the CSMI return code is 0; then frameType and function
    // are replaced by the response's and min(response bytes, responseSize)
    // bytes are copied into response.
    bool sendSMP(DeviceNode &node, uint8_t phyId, uint8_t portId, const uint8_t *sasAddress,
                 uint8_t &frameType, uint8_t &function, const uint8_t *request,
                 uint32_t requestLength, uint8_t &functionResult, uint8_t &reserved,
                 uint8_t *response, uint32_t responseSize, uint8_t &connectionStatus);
    // One SCSI command block (at most 16 bytes) to the device at address.
    // direction is a request-record direction code. True only when the ioctl
    // succeeded and the CSMI return code is 0; then data of directions 0 and
    // 4 is copied back (at most dataLength bytes), dataLength becomes the
    // byte count the driver reported, and sense data, when the device sent
    // some, fills at most senseSize bytes of sense.
    bool sendSSP(DeviceNode &node, uint32_t direction, const uint8_t *address, const uint8_t *cdb,
                 uint32_t cdbLength, uint8_t *data, uint32_t &dataLength, uint8_t *sense,
                 uint32_t senseSize, uint8_t &status);

    // --- CISS pass-through -------------------------------------------------
    // One SCSI command block (at most 16 bytes) to the 8-byte LUN address of
    // a controller reached through a CISS driver node: SG_IO with a
    // version-4 header on a bsg node, else the CISS pass-through request
    // (the big form for buffers that do not fit the normal request's 16-bit
    // size). The data moves in place in the caller's buffer. True when the
    // ioctl succeeded, whatever the SCSI and command status say.
    bool sendCISSPassthrough(DeviceNode &node, const uint8_t *lun, uint32_t direction,
                             const uint8_t *cdb, const uint32_t *cdbLength, uint32_t timeout,
                             uint8_t *data, uint32_t dataLength, uint8_t *sense, uint32_t senseSize,
                             uint8_t &scsiStatus, uint16_t &commandStatus);
    // A CISS message request (kind 1 read, 3 write, other none) to the LUN.
    bool sendCISSMessage(DeviceNode &node, const uint8_t *lun, uint32_t kind, const uint8_t *cdb,
                         uint32_t cdbLength, uint32_t timeout, uint16_t &commandStatus);

    // --- request traces ----------------------------------------------------
    // True when the debug log would show a trace.
    static bool isTraceEnabled();
    // One line each, for the SCSI and BMIC senders: before the request and,
    // with the sender's answer, after it.
    static void traceSCSIRequest(const Command::SCSIRequest &request);
    static void traceSCSIResult(const Command::SCSIRequest &request, bool succeeded);
    static void traceBMICRequest(const Command::BMICRequest &request);
    static void traceBMICResult(const Command::BMICRequest &request, bool succeeded);
    // The trace name of a request-record direction code ("In", "Out",
    // "InOut", "None"; empty for the others).
    static const char *directionText(uint32_t direction);

private:
    bool informationRequest(DeviceNode &node, uint32_t code, uint32_t length);
    void fillHeader(const DeviceNode &node, IOCTL_HEADER &header, uint32_t length) const;

    alignas(8) uint8_t m_requestArea[REQUEST_AREA_SIZE];
    bool m_flag;
    uint32_t m_lowLevelError;
};

} // namespace SysMod
} // namespace Interface

#endif
