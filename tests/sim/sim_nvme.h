#ifndef VARDEX_SIM_SIM_NVME_H
#define VARDEX_SIM_SIM_NVME_H

// Decoder of the NVMe admin pass-through request (NVME_IOCTL_ADMIN_CMD,
// 0xC0484E41) for the simulated kernel.
//
//   Sim::NvmeReply reply;
//   reply.data = identifyBytes;   // controller-to-host data, cut at data_len
//   reply.status = 0x010B;        // completion status (type << 8 | code)
//   dev.expect(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(reply));
//
// The driver's answer is the ioctl result: the completion status field
// (positive) when the command completed with an error, 0 on success, or -1
// with an errno when it never reached the controller. The command as sent
// and the host-to-controller data are kept for Sim::sentNvmeCommand and
// Sim::sentNvmeData.

#include "simkernel.h"

#include <cstdint>
#include <functional>

#include <linux/nvme_ioctl.h>

namespace Sim {

struct NvmeReply {
    Bytes data;          // controller-to-host bytes; at most data_len are written
    uint16_t status = 0; // completion status returned as the ioctl result
    uint32_t result = 0; // completion dword 0, written to the command's result field
    int error = 0;       // non-zero: the ioctl fails with this errno
};

SimHandler answerNvmeAdmin(const NvmeReply &reply);
SimHandler
answerNvmeAdmin(const std::function<NvmeReply(const nvme_passthru_cmd &command)> &responder);

// The 72-byte command as the program sent it (all zero when none was recorded).
nvme_passthru_cmd sentNvmeCommand(const SimCall &call);
// The host-to-controller data sent (opcodes whose direction bits say so).
Bytes sentNvmeData(const SimCall &call);

} // namespace Sim

#endif
