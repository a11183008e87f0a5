#include "nvmecommandhandler.h"

#include <cstring>

namespace Interface {
namespace SysMod {

bool SendNVMECommandEx(uint32_t &status, DeviceNode &node, Command::NVMERequest &request) {
    if (!node.isOpen()) {
        status = node.lastError();
        return false;
    }
    nvme_passthru_cmd command;
    std::memset(&command, 0, sizeof(command));
    std::memcpy(&command, &request.command, NVME_COMMAND_BYTES);

    bool completed =
        SendIoctl(node, NVME_ADMIN_IOCTL_REQUEST, &command, status, SEND_IOCTL_MAX_ATTEMPTS);
    if (!completed) {
        uint32_t type = (status >> 8) & 0xFF;
        if (type == NVME_STATUS_TYPE_COMMAND_SPECIFIC || type == NVME_STATUS_TYPE_MEDIA ||
            type == NVME_STATUS_TYPE_VENDOR) {
            request.nvmeStatus = uint16_t(status);
            status = 0;
        }
    }
    return completed;
}

} // namespace SysMod
} // namespace Interface
