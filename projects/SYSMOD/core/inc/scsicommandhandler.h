#ifndef VARDEX_SYSMOD_SCSICOMMANDHANDLER_H
#define VARDEX_SYSMOD_SCSICOMMANDHANDLER_H

#include "csmistructures.h"
#include "deviceaddress.h"
#include "devicenode.h"
#include "requestrecords.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

// The SCSI pass-through handler and its neighbours: one SCSI command block,
// one SMP frame or one logical-drive block transfer carried to a device over
// the transport that its protocol number chooses (CISS pass-through, aacraid
// raw SRB, CSMI SSP/SMP pass-through, SG_IO), including the BMIC 0x68 tunnel
// in which a controller executes a CSMI request for one of its devices.
namespace Interface {
namespace SysMod {

// Low-level status of a reply whose reported length does not fit the buffer
// that carries it: the reply is refused and nothing of it is copied.
enum : uint32_t { LOW_LEVEL_REPLY_OVERRUN = EOVERFLOW };

// Low-level status of an SG_IO request that the kernel took but the host
// adapter or its driver did not complete (a host or driver status other
// than "sense data follow"): nothing of the reply is valid.
enum : uint32_t { LOW_LEVEL_TRANSPORT_FAILED = EIO };

// --- SG_IO -------------------------------------------------------------------

enum : uint32_t { SG_IO_REQUEST = 0x2285u };

// Most commands never set a time-out: 0 seconds means this default.
enum : uint32_t { DEFAULT_COMMAND_TIMEOUT_SECONDS = 30 };

// The time-out in seconds a command is sent with: its own, or the default
// for 0.
uint32_t commandTimeoutSeconds(uint32_t seconds);

// SG_IO header time-out for a time-out in seconds: commandTimeoutSeconds
// x 1000 + 1 milliseconds (kept within 32 bits).
uint32_t sgIoTimeoutMilliseconds(uint32_t seconds);

// --- parsed target -----------------------------------------------------------

// The target of one request as its address texts give it.
struct SCSITarget {
    uint8_t lun[8];                 // CISS LUN address, or the logical-volume form of "BMIC:<n>"
    uint8_t csmiTarget[9];          // phy identifier and SAS address of a "CSMI:" address
    uint8_t bus, target, lunNumber; // of a "SCSI:" protocol address
    uint8_t parentBus, parentTarget, parentLunNumber; // of a "SCSI:" parent address
    bool hasLun;        // a "CISS:" or "BMIC:" protocol address was parsed
    bool hasCsmiTarget; // a "CSMI:" address with a phy and a ":" after it
    bool hasScsiTarget; // a "SCSI:" protocol address
    bool lunIsDevice;   // a "CISS:" LUN that is not all zeros (a device, not the controller)
};

// Parses the protocol address (and for an expander, whose LUN is its
// parent's, the parent address) by its prefix; bus, target and LUN numbers
// start as 0xFF, the byte arrays as zeros.
void parseSCSITarget(const std::string &protocolAddress, const std::string &parentAddress,
                     const std::string &deviceKind, SCSITarget &target);

// "SCSI:<bus>:<target>:<lun>": drops the prefix; bus is the number up to the
// first ":" (or the end); target and lun are set only when a second ":"
// follows. Missing parts leave their outputs unchanged.
void parseSCSIAddress(const std::string &address, uint8_t &bus, uint8_t &target, uint8_t &lun);

// --- BMIC 0x68 tunnel --------------------------------------------------------

// Header of a CSMI buffer carried inside a BMIC 0x68 command: the 28-byte
// SRB_IO_CONTROL form of the CSMI standard.
struct CSMITunnelHeader {
    uint32_t HeaderLength; // 28
    uint8_t Signature[8];
    uint32_t Timeout;
    uint32_t ControlCode; // 24 SSP, 23 SMP pass-through
    uint32_t ReturnCode;
    uint32_t Length; // payload size - 28
};

// The fixed part of a tunnelled SSP pass-through buffer; the data follows it.
struct CSMITunnelSSPPayload {
    CSMITunnelHeader header;
    CSMI_SAS_SSP_PASSTHRU Parameters;
    CSMI_SAS_SSP_PASSTHRU_STATUS Status;
};

// A tunnelled SMP pass-through buffer.
struct CSMITunnelSMPPayload {
    CSMITunnelHeader header;
    CSMI_SAS_SMP_PASSTHRU Parameters;
};

enum : uint32_t {
    TUNNEL_HEADER_LENGTH = 28,
    TUNNEL_TIMEOUT_SECONDS = 60,
    TUNNEL_SSP_CONTROL_CODE = 24,
    TUNNEL_SMP_CONTROL_CODE = 23,
    TUNNEL_BMIC_OPCODE = 0x68,
    // The size of the published SSP buffer structure (its one-byte data array
    // padded): the bytes allocated besides the data, and the value the
    // payload log line names.
    TUNNEL_SSP_FIXED_SIZE = 372,
    // Where the data starts: header, parameters and status.
    TUNNEL_SSP_DATA_OFFSET = 368,
    TUNNEL_SMP_PAYLOAD_SIZE = 2092,
    TUNNEL_SENSE_SIZE = 32, // private sense buffer of a tunnelled request
};

static_assert(sizeof(CSMITunnelHeader) == TUNNEL_HEADER_LENGTH, "tunnel CSMI header");
static_assert(offsetof(CSMITunnelHeader, ControlCode) == 16, "tunnel control code");
static_assert(offsetof(CSMITunnelHeader, Length) == 24, "tunnel length");
static_assert(sizeof(CSMITunnelSSPPayload) == TUNNEL_SSP_DATA_OFFSET, "tunnel SSP fixed part");
static_assert(offsetof(CSMITunnelSSPPayload, Parameters) == 28, "tunnel SSP parameters");
static_assert(offsetof(CSMITunnelSSPPayload, Status) == 100, "tunnel SSP status");
static_assert(sizeof(CSMITunnelSMPPayload) == TUNNEL_SMP_PAYLOAD_SIZE, "tunnel SMP payload");
static_assert(offsetof(CSMITunnelSMPPayload, Parameters) == 28, "tunnel SMP parameters");

// The 16-byte tunnel CDB: BMIC write (0x27), the CSMI control code in byte
// 5, opcode 0x68 in byte 6 and the payload size in bytes 7-8 (MSB first).
void buildTunnelCommandBlock(uint8_t controlCode, uint16_t payloadSize, uint8_t cdb[16]);

// The SSP tunnel payload for one request, payloadSize = dataLength + 372
// bytes (false when that does not fit the CDB's 16-bit size, or a data
// direction comes without data). payload must hold payloadSize bytes.
bool buildSSPTunnelPayload(const uint8_t lun[8], uint32_t direction, const uint8_t *cdb,
                           uint32_t cdbLength, const uint8_t *data, uint32_t dataLength,
                           uint8_t *payload, uint32_t payloadSize);

// The SMP tunnel payload (TUNNEL_SMP_PAYLOAD_SIZE bytes) for one request.
void buildSMPTunnelPayload(const Command::SMPRequest &request, uint8_t *payload);

// --- handlers ------------------------------------------------------------------

// One SCSI command block to one device over the transport of its protocol
// number (0/1 CISS pass-through or tunnel, 2 aacraid raw SRB or tunnel,
// 3 CSMI SSP, 4 CSMI SSP to the LUN, 5 SG_IO; 9 and others refused). The
// caller clears lowLevelStatus; data and sense move in place and the two
// lengths are not changed (either may be null for 0). commandStatus may be
// null. True when the command was delivered and the transport reported
// success; a check condition is still delivered.
bool SendSCSICommand(uint32_t &lowLevelStatus, DeviceNode &node, uint16_t protocol,
                     const std::string &protocolAddress, const std::string &parentAddress,
                     const std::string &deviceKind, uint32_t direction, uint8_t *cdb,
                     uint32_t cdbLength, uint8_t *data, uint32_t *dataLength, uint32_t timeout,
                     uint8_t *sense, uint32_t *senseLength, uint8_t &scsiStatus,
                     uint16_t *commandStatus);

// One SMP frame to an expander: CSMI SMP pass-through (4), or tunnelled in a
// BMIC 0x68 command (1, 8 over the CISS path; 2 over a raw SRB). The
// request's frameType, function, functionResult, responseByte3 and
// response bytes receive the answer; status receives the low-level status.
// True when the frame was delivered and answered.
bool SendSMPCommand(uint32_t &status, DeviceNode &node, uint16_t protocol,
                    const std::string &protocolAddress, const std::string &parentAddress,
                    const std::string &deviceKind, Command::SMPRequest &request);

// One block read (direction 0) or write (other) on a logical drive:
// BMIC logical-drive transfer (2, 4) or READ(16)/WRITE(16) (0, 7, 8).
bool SendLogicalIOCommand(uint32_t &status, DeviceNode &node, uint16_t protocol,
                          const std::string &protocolAddress, const std::string &parentAddress,
                          uint32_t direction, uint64_t startBlock, uint8_t *buffer, uint32_t *size,
                          uint16_t blockSize);

// The 16-byte CDB of a logical-drive transfer, for the two forms above
// (bmic true: BMIC 0x20/0x30 with the logical-drive number).
void buildLogicalIOCommandBlock(bool bmic, bool read, uint16_t logicalDrive, uint64_t startBlock,
                                uint32_t blockCount, uint8_t cdb[16]);

// The CISS driver's register-new-disks request; status is not written.
bool RescanAdapterOnNode(uint32_t &status, DeviceNode &node, uint16_t protocol);

enum : uint32_t { CISS_REGISTER_NEW_DISKS = 0x420Eu };

} // namespace SysMod
} // namespace Interface

#endif
