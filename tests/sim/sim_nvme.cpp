/*
 * Answers simulated NVMe admin commands and keeps what was sent for later checks. Each handler
 * first runs nvmeRecord, which copies the command and any outgoing data into call.records, and
 * then nvmeAnswer, which writes the reply through the live call.arg. That order matters: the
 * answer changes the command's result field and may fill the same buffer the outgoing data came
 * from. The sentNvme functions read only the records, so they work once call.arg is gone.
 */
#include "sim_nvme.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Sim {

namespace {

const char *const RECORD_COMMAND = "command";
const char *const NVME_RECORD_DATA_OUT = "dataOut";

// Data transfer bits 1:0 of an NVMe opcode: 01 host to controller,
// 10 controller to host, 11 both.
bool hostToController(uint8_t opcode) { return (opcode & 0x01) != 0; }
bool controllerToHost(uint8_t opcode) { return (opcode & 0x02) != 0; }

int nvmeAnswer(SimCall &call, const NvmeReply &reply) {
    nvme_passthru_cmd &command = *static_cast<nvme_passthru_cmd *>(call.arg);
    if (reply.error != 0) {
        // A scripted errno returns before anything is written, so the program's buffer and result
        // field stay as they were.
        call.error = reply.error;
        return -1;
    }
    uint8_t *buffer = reinterpret_cast<uint8_t *>(uintptr_t(command.addr));
    if (controllerToHost(command.opcode) && buffer != nullptr) {
        // The shorter side wins: a 4096-byte reply to a command with data_len 512 delivers 512
        // bytes, and a 16-byte reply leaves the rest of the buffer untouched.
        size_t count = std::min<size_t>(reply.data.size(), command.data_len);
        if (count > 0)
            std::memcpy(buffer, reply.data.data(), count);
    }
    command.result = reply.result;
    return reply.status;
}

nvme_passthru_cmd nvmeRecord(SimCall &call) {
    nvme_passthru_cmd command;
    std::memcpy(&command, call.arg, sizeof(command));
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&command);
    call.records[RECORD_COMMAND] = Bytes(bytes, bytes + sizeof(command));
    const uint8_t *data = reinterpret_cast<const uint8_t *>(uintptr_t(command.addr));
    if (hostToController(command.opcode) && data != nullptr && command.data_len > 0)
        call.records[NVME_RECORD_DATA_OUT] = Bytes(data, data + command.data_len);
    return command;
}

int refuseMissing(SimCall &call) {
    call.error = EFAULT;
    return -1;
}

} // namespace

SimHandler answerNvmeAdmin(const NvmeReply &reply) {
    return [reply](SimCall &call) {
        if (call.arg == nullptr)
            return refuseMissing(call);
        nvmeRecord(call);
        return nvmeAnswer(call, reply);
    };
}

SimHandler
answerNvmeAdmin(const std::function<NvmeReply(const nvme_passthru_cmd &command)> &responder) {
    return [responder](SimCall &call) {
        if (call.arg == nullptr)
            return refuseMissing(call);
        return nvmeAnswer(call, responder(nvmeRecord(call)));
    };
}

nvme_passthru_cmd sentNvmeCommand(const SimCall &call) {
    nvme_passthru_cmd command;
    std::memset(&command, 0, sizeof(command));
    std::map<std::string, Bytes>::const_iterator it = call.records.find(RECORD_COMMAND);
    // The size check keeps the copy within the record; without a match the zeroed command is
    // returned.
    if (it != call.records.end() && it->second.size() == sizeof(command))
        std::memcpy(&command, it->second.data(), sizeof(command));
    return command;
}

Bytes sentNvmeData(const SimCall &call) {
    std::map<std::string, Bytes>::const_iterator it = call.records.find(NVME_RECORD_DATA_OUT);
    return it == call.records.end() ? Bytes() : it->second;
}

} // namespace Sim
