#ifndef VARDEX_SYSMOD_LINUX_SIS_H
#define VARDEX_SYSMOD_LINUX_SIS_H

#include "deviceaddress.h"
#include "devicenode.h"
#include "sysmodseams.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

// Controllers of the Linux aacraid driver (the SIS protocol): their
// character node, the adapter probe, firmware interface blocks (FIBs) and
// raw SCSI request blocks (SRBs). Layouts are little-endian with natural
// alignment, as the driver's request interface defines them.
namespace Interface {
namespace SysMod {

// aacraid request codes.
enum : uint32_t {
    FSACTL_SENDFIB = 0x42008u,
    FSACTL_SEND_RAW_SRB = 0x4204Cu,
    FSACTL_MINIPORT_REV_CHECK = 0x420ECu,
    FSACTL_RESET_IOP = 0x42170u,
};

// --- firmware interface block ------------------------------------------

enum {
    SIS_FIB_BUFFER_SIZE = 2048, // bytes allocated for a FIB and its reply
    SIS_FIB_ZEROED_SIZE = 512,  // bytes cleared before the header is filled
    SIS_FIB_DATA_OFFSET = 32,   // the data follows the header
};

// FIB commands.
enum : uint16_t {
    SIS_FIB_REQUEST_ADAPTER_INFO = 703,
    SIS_FIB_REQUEST_SUPPLEMENT_ADAPTER_INFO = 706,
};

struct SISFibHeader {
    uint32_t dwXferState; // 1
    uint16_t wCommand;    // SIS_FIB_REQUEST_...
    uint8_t bStructType;  // 4
    uint8_t bUnused;
    uint16_t wSize;       // 4
    uint16_t wSenderSize; // 512
    uint8_t bReserved[20];
};

// Reply fields, counted from the start of the FIB data.
enum {
    SIS_ADAPTER_INFO_FLAGS_OFFSET = 82, // bit 0: supplemental information available
    SIS_SUPPLEMENT_BUS_OFFSET = 200,    // u16
    SIS_SUPPLEMENT_TARGET_OFFSET = 202, // u16
    SIS_SUPPLEMENT_LUN_OFFSET = 204,    // u16
};

// --- raw SRB -------------------------------------------------------------

// Request part without data (the reply follows it at its end).
struct SISRawSrbRequest {
    uint32_t dwFunction; // 0: execute SCSI
    uint32_t dwChannel;  // bus
    uint32_t dwId;       // target
    uint32_t dwLun;
    uint32_t dwTimeout;
    uint32_t dwFlags; // SIS_SRB_FLAGS_...
    uint32_t dwCount; // size of the request part: 56, or 68 with one s/g entry
    uint32_t dwRetryLimit;
    uint32_t dwCdbSize;
    uint8_t bCdb[16];
    uint32_t dwSgCount;
};

// One 64-bit scatter-gather entry (follows the request part when there is data).
struct SISSgEntry64 {
    uint32_t dwAddressLow;
    uint32_t dwAddressHigh;
    uint32_t dwByteCount;
};

enum { SIS_SRB_SENSE_SIZE = 32 };

struct SISRawSrbReply {
    uint32_t dwStatus;
    uint32_t dwSrbStatus;
    uint32_t dwScsiStatus;
    uint32_t dwDataTransferLength;
    uint32_t dwSenseDataSize;
    uint8_t bSenseData[SIS_SRB_SENSE_SIZE];
};

enum : uint32_t {
    SIS_SRB_FLAGS_NO_DATA = 0x00,
    SIS_SRB_FLAGS_DATA_IN = 0x40,
    SIS_SRB_FLAGS_DATA_OUT = 0x80,
    SIS_SRB_FLAGS_DATA_BOTH = 0xC0,
};

enum {
    SIS_SRB_REQUEST_SIZE = 56,         // without data
    SIS_SRB_REQUEST_SIZE_WITH_SG = 68, // with one scatter-gather entry
    SIS_SRB_BUFFER_SIZE = 108,         // request and reply, without data
    SIS_SRB_BUFFER_SIZE_WITH_SG = 120, // request and reply, with data
};

// Driver revision record of FSACTL_MINIPORT_REV_CHECK.
struct SISRevision {
    uint32_t dwCompat;
    uint8_t bVersion[4];
    uint32_t dwBuild;
};

static_assert(sizeof(SISFibHeader) == SIS_FIB_DATA_OFFSET, "FIB header");
static_assert(offsetof(SISFibHeader, wCommand) == 4, "FIB command");
static_assert(offsetof(SISFibHeader, bStructType) == 6, "FIB structure type");
static_assert(offsetof(SISFibHeader, wSize) == 8, "FIB size");
static_assert(offsetof(SISFibHeader, wSenderSize) == 10, "FIB sender size");
static_assert(sizeof(SISRawSrbRequest) == SIS_SRB_REQUEST_SIZE, "raw SRB request");
static_assert(offsetof(SISRawSrbRequest, dwFlags) == 20, "SRB flags");
static_assert(offsetof(SISRawSrbRequest, dwCount) == 24, "SRB count");
static_assert(offsetof(SISRawSrbRequest, dwCdbSize) == 32, "SRB CDB size");
static_assert(offsetof(SISRawSrbRequest, bCdb) == 36, "SRB CDB");
static_assert(offsetof(SISRawSrbRequest, dwSgCount) == 52, "SRB s/g count");
static_assert(sizeof(SISSgEntry64) == 12, "SRB s/g entry");
static_assert(SIS_SRB_REQUEST_SIZE + sizeof(SISSgEntry64) == SIS_SRB_REQUEST_SIZE_WITH_SG, "s/g");
static_assert(sizeof(SISRawSrbReply) == 52, "raw SRB reply");
static_assert(SIS_SRB_REQUEST_SIZE + sizeof(SISRawSrbReply) == SIS_SRB_BUFFER_SIZE, "buffer");
static_assert(SIS_SRB_REQUEST_SIZE_WITH_SG + sizeof(SISRawSrbReply) == SIS_SRB_BUFFER_SIZE_WITH_SG,
              "buffer with s/g");
static_assert(sizeof(SISRevision) == 12, "driver revision record");

// --- operations ------------------------------------------------------------

// The aacraid character node of the adapter whose PCI device directory
// (field 3 of its address) is given: "/dev/aac" + the number of aacraid SCSI
// hosts below this adapter's host number, written to nodeName. A node of
// that name that already is the character device of the driver's major
// number and that minor number is used as it is; anything else of that name
// is removed and the node is created with owner-only permissions. True when
// the node is such a character device at the end.
bool GetAACNodeName(const std::string &pciDeviceDirectory, std::string &nodeName);

// One FIB (SIS_FIB_BUFFER_SIZE bytes, header filled) to the adapter; the
// reply comes back in the same buffer. The SendIoctl result; error receives
// its error number (the node's open error when the node is not open).
bool SendFIB(DeviceNode &node, uint8_t *fib, uint32_t &error);

// One SCSI command block (at most 16 bytes) to bus, target and lun of the
// adapter. direction is a request-record direction code (0, 2 and 4 move
// data, every other code none). On success transferredLength, scsiStatus,
// srbStatus (low byte of the SRB status) are set, and when a sense buffer is
// given the sense bytes that the reply holds (at most senseSize) are copied
// and counted in senseLength (0 without a buffer). True when the request
// reached the driver and came back.
bool SendRawSRB(DeviceNode &node, uint8_t bus, uint8_t target, uint8_t lun, uint32_t cdbLength,
                const uint8_t *cdb, uint32_t &transferredLength, uint8_t *data, uint32_t dataLength,
                uint32_t direction, uint32_t &senseLength, uint8_t *sense, uint32_t senseSize,
                uint8_t &scsiStatus, uint8_t &srbStatus);

namespace Discovery {

// The SIS part of the adapter probe: asks the adapter (node in field 4) for
// its SCSI address, or finds its virtual enclosure processor, and stores the
// "SCSI:" address in fields 21 and 24 and the driver version in field 13.
// True when the address was found.
bool DiscoverSISAdapter(DeviceAddress::Fields &fields);

} // namespace Discovery

} // namespace SysMod
} // namespace Interface

#endif
