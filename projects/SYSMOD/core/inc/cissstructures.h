#ifndef VARDEX_SYSMOD_CISSSTRUCTURES_H
#define VARDEX_SYSMOD_CISSSTRUCTURES_H

#include <cstddef>
#include <cstdint>

// The pass-through requests of the CISS driver family: one SCSI command block
// with its data buffer, sent to a controller's LUN address. Little-endian,
// natural alignment; the kernel driver's published layouts.
namespace Interface {
namespace SysMod {

enum : uint32_t {
    CISS_PASSTHRU_IOCTL = 0xC058420Bu,     // CISSPassthroughRequest, buffer size in 16 bits
    CISS_BIG_PASSTHRU_IOCTL = 0xC0604212u, // CISSBigPassthroughRequest, buffer size in 32 bits
};

// Largest buffer that the normal request's 16-bit size field carries.
enum : uint32_t { CISS_PASSTHRU_MAX_BUFFER = 0xFFFFu };

// Direction bits (6-7) of the type byte.
enum : uint8_t {
    CISS_XFER_NONE = 0,
    CISS_XFER_WRITE = 1,
    CISS_XFER_READ = 2,
    CISS_XFER_BOTH = 3,
};

// Type and attribute bits of the type byte: attribute simple (bits 3-5) with
// type command (bits 0-2) or type message.
enum : uint8_t {
    CISS_TYPE_COMMAND_SIMPLE = 0x20,
    CISS_TYPE_MESSAGE_SIMPLE = 0x21,
};

// Time-out limits of the request, in seconds.
enum : uint16_t { CISS_TIMEOUT_MIN = 30, CISS_TIMEOUT_MAX = 600 };

// Bytes 0 to 75, shared by both forms.
struct CISSRequestBlock {
    uint8_t bLunAddress[8];
    uint8_t bCdbLength;
    uint8_t bType; // bits 0-2 type, 3-5 attribute, 6-7 direction
    uint16_t wTimeout;
    uint8_t bCdb[16];
    // error information, written by the driver
    uint8_t bScsiStatus;
    uint8_t bSenseLength;
    uint16_t wCommandStatus;
    uint32_t dwResidualCount;
    uint8_t bMoreErrorInfo[8];
    uint8_t bSenseData[32];
};

struct CISSPassthroughRequest {
    CISSRequestBlock block;
    uint16_t wBufferSize;
    uint16_t wPadding;
    uint64_t qwBufferAddress;
};

struct CISSBigPassthroughRequest {
    CISSRequestBlock block;
    uint32_t dwAllocationUnitSize;
    uint32_t dwBufferSize;
    uint32_t dwPadding;
    uint64_t qwBufferAddress;
};

static_assert(sizeof(CISSRequestBlock) == 76, "CISS request block");
static_assert(offsetof(CISSRequestBlock, bCdbLength) == 8, "CDB length");
static_assert(offsetof(CISSRequestBlock, bType) == 9, "type byte");
static_assert(offsetof(CISSRequestBlock, wTimeout) == 10, "time-out");
static_assert(offsetof(CISSRequestBlock, bCdb) == 12, "CDB");
static_assert(offsetof(CISSRequestBlock, bScsiStatus) == 28, "SCSI status");
static_assert(offsetof(CISSRequestBlock, wCommandStatus) == 30, "command status");
static_assert(offsetof(CISSRequestBlock, dwResidualCount) == 32, "residual count");
static_assert(offsetof(CISSRequestBlock, bSenseData) == 44, "sense data");
static_assert(sizeof(CISSPassthroughRequest) == 88, "CISS pass-through request");
static_assert(offsetof(CISSPassthroughRequest, wBufferSize) == 76, "buffer size");
static_assert(offsetof(CISSPassthroughRequest, qwBufferAddress) == 80, "buffer address");
static_assert(sizeof(CISSBigPassthroughRequest) == 96, "CISS big pass-through request");
static_assert(offsetof(CISSBigPassthroughRequest, dwAllocationUnitSize) == 76, "allocation unit");
static_assert(offsetof(CISSBigPassthroughRequest, dwBufferSize) == 80, "big buffer size");
static_assert(offsetof(CISSBigPassthroughRequest, qwBufferAddress) == 88, "big buffer address");
// The request codes carry the argument size in bits 16-29.
static_assert(((CISS_PASSTHRU_IOCTL >> 16) & 0x3FFF) == sizeof(CISSPassthroughRequest), "code");
static_assert(((CISS_BIG_PASSTHRU_IOCTL >> 16) & 0x3FFF) == sizeof(CISSBigPassthroughRequest),
              "big code");

} // namespace SysMod
} // namespace Interface

#endif
