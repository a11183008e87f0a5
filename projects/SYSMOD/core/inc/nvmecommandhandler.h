#ifndef VARDEX_SYSMOD_NVMECOMMANDHANDLER_H
#define VARDEX_SYSMOD_NVMECOMMANDHANDLER_H

#include "devicenode.h"
#include "requestrecords.h"

#include <cstddef>
#include <cstdint>

#include <linux/nvme_ioctl.h>

namespace Interface {
namespace SysMod {

// The part of the request's command that is handed to the driver: opcode to
// command dword 15. The time-out and result words go to the kernel as 0.
enum { NVME_COMMAND_BYTES = 64 };

static_assert(sizeof(nvme_passthru_cmd) == 72, "NVMe pass-through command");
static_assert(offsetof(nvme_passthru_cmd, timeout_ms) == NVME_COMMAND_BYTES,
              "NVMe command before its time-out word");
static_assert(((NVME_ADMIN_IOCTL_REQUEST >> 16) & 0x3FFF) == sizeof(nvme_passthru_cmd),
              "NVMe admin request carries the command size");

// NVMe status code types that mean "delivered, but the command failed".
enum : uint32_t {
    NVME_STATUS_TYPE_COMMAND_SPECIFIC = 1,
    NVME_STATUS_TYPE_MEDIA = 2,
    NVME_STATUS_TYPE_VENDOR = 7,
};

// One NVMe admin command through the Linux NVMe driver (NVME_IOCTL_ADMIN_CMD).
// Only the request's command and its nvmeStatus output are used. status
// receives the error number or the NVMe completion status (code and type);
// for command-specific, media and vendor-specific errors the status moves
// to nvmeStatus and status becomes 0. True when the command completed with
// status 0.
bool SendNVMECommandEx(uint32_t &status, DeviceNode &node, Command::NVMERequest &request);

} // namespace SysMod
} // namespace Interface

#endif
