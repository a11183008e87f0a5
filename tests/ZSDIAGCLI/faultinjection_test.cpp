#include "demo/demoserver.h"
#include "demo/scaledserver.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "cissstructures.h"
#include "csmistructures.h"
#include "libostrapln.h"
#include "stringutils.h"

#include <gtest/gtest.h>

#include <scsi/sg.h>

#include <linux/bsg.h>
#include <linux/ioctl.h>
#include <linux/nvme_ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

// The ways one command fails. Where a request has no field for a kind (no
// length, no status), the errno answer stands in for it.
enum FaultKind { ERRNO_FAULT, SHORT_TRANSFER, CHECK_CONDITION, BAD_STATUS, HOSTILE_LENGTHS };

const char *kindName(FaultKind kind) {
    static const char *const names[] = {"Errno", "ShortTransfer", "CheckCondition", "BadStatus",
                                        "HostileLengths"};
    return names[kind];
}

// Medium error, unrecovered read error, in fixed format.
const uint8_t MEDIUM_ERROR_SENSE[18] = {0x70, 0, 3, 0,    0, 0, 0, 10, 0,
                                        0,    0, 0, 0x11, 0, 0, 0, 0,  0};

int failWithErrno(Sim::SimCall &call) {
    call.error = EIO;
    return -1;
}

uint8_t *pointerOf(uint64_t value) { return reinterpret_cast<uint8_t *>(uintptr_t(value)); }

// A short transfer of half the bytes: the device's reply stops there, and
// the rest of the buffer is left as the program gave it (zeros here).
void untransferred(uint8_t *buffer, uint32_t size) {
    if (buffer != nullptr)
        std::memset(buffer + size / 2, 0, size - size / 2);
}

int faultSgIoV3(FaultKind kind, sg_io_hdr &header) {
    const bool dataIn = header.dxfer_direction == SG_DXFER_FROM_DEV ||
                        header.dxfer_direction == SG_DXFER_TO_FROM_DEV;
    switch (kind) {
    case ERRNO_FAULT:
        return -2;
    case SHORT_TRANSFER:
        if (!dataIn || header.dxfer_len == 0)
            return -2;
        header.resid = int(header.dxfer_len - header.dxfer_len / 2);
        untransferred(static_cast<uint8_t *>(header.dxferp), header.dxfer_len);
        return 0;
    case CHECK_CONDITION:
        header.status = 2;
        header.masked_status = 1;
        header.sb_len_wr = 0;
        if (header.sbp != nullptr) {
            header.sb_len_wr =
                uint8_t(std::min<size_t>(sizeof(MEDIUM_ERROR_SENSE), header.mx_sb_len));
            std::memcpy(header.sbp, MEDIUM_ERROR_SENSE, header.sb_len_wr);
        }
        header.info = SG_INFO_CHECK;
        return 0;
    case BAD_STATUS:
        header.host_status = 0x07; // the host adapter failed the command
        header.info = SG_INFO_CHECK;
        return 0;
    case HOSTILE_LENGTHS:
        header.resid = -1;
        header.sb_len_wr = 0xFF;
        if (dataIn && header.dxferp != nullptr)
            std::memset(header.dxferp, 0xFF, header.dxfer_len);
        return 0;
    }
    return -2;
}

int faultSgIoV4(FaultKind kind, sg_io_v4 &header) {
    uint8_t *dataIn = pointerOf(header.din_xferp);
    switch (kind) {
    case ERRNO_FAULT:
        return -2;
    case SHORT_TRANSFER:
        if (dataIn == nullptr || header.din_xfer_len == 0)
            return -2;
        header.din_resid = int32_t(header.din_xfer_len - header.din_xfer_len / 2);
        untransferred(dataIn, header.din_xfer_len);
        return 0;
    case CHECK_CONDITION: {
        header.device_status = 2;
        header.response_len = 0;
        uint8_t *response = pointerOf(header.response);
        if (response != nullptr) {
            header.response_len =
                uint32_t(std::min<size_t>(sizeof(MEDIUM_ERROR_SENSE), header.max_response_len));
            std::memcpy(response, MEDIUM_ERROR_SENSE, header.response_len);
        }
        return 0;
    }
    case BAD_STATUS:
        header.transport_status = 0x07;
        return 0;
    case HOSTILE_LENGTHS:
        header.din_resid = -1;
        header.response_len = 0xFFFFFFFFu;
        if (dataIn != nullptr)
            std::memset(dataIn, 0xFF, header.din_xfer_len);
        return 0;
    }
    return -2;
}

int faultCiss(FaultKind kind, Interface::SysMod::CISSRequestBlock &block, uint8_t *buffer,
              uint32_t size) {
    const uint8_t direction = uint8_t(block.bType >> 6);
    const bool dataIn = (direction == Interface::SysMod::CISS_XFER_READ ||
                         direction == Interface::SysMod::CISS_XFER_BOTH) &&
                        buffer != nullptr;
    switch (kind) {
    case ERRNO_FAULT:
        return -2;
    case SHORT_TRANSFER:
        if (!dataIn || size == 0)
            return -2;
        block.wCommandStatus = 2; // underrun
        block.dwResidualCount = size - size / 2;
        untransferred(buffer, size);
        return 0;
    case CHECK_CONDITION:
        block.wCommandStatus = 1; // target status
        block.bScsiStatus = 2;
        std::memset(block.bSenseData, 0, sizeof(block.bSenseData));
        std::memcpy(block.bSenseData, MEDIUM_ERROR_SENSE, sizeof(MEDIUM_ERROR_SENSE));
        block.bSenseLength = sizeof(MEDIUM_ERROR_SENSE);
        return 0;
    case BAD_STATUS:
        block.wCommandStatus = 4; // invalid command
        return 0;
    case HOSTILE_LENGTHS:
        block.bSenseLength = 0xFF;
        block.dwResidualCount = 0xFFFFFFFFu;
        if (dataIn)
            std::memset(buffer, 0xFF, size);
        return 0;
    }
    return -2;
}

// CSMI SSP pass-through: the device's CHECK CONDITION with sense and no
// data, or half the data bytes it was asked for.
int faultCsmiSsp(FaultKind kind, uint8_t *buffer, uint32_t length) {
    namespace SM = Interface::SysMod;
    SM::CSMI_SAS_SSP_PASSTHRU_STATUS status;
    const size_t at = offsetof(SM::CSMI_SAS_SSP_PASSTHRU_BUFFER, Status);
    std::memcpy(&status, buffer + at, sizeof(status));
    const uint32_t data = length > SM::CSMI_SSP_DATA_OFFSET ? length - SM::CSMI_SSP_DATA_OFFSET : 0;
    if (kind == CHECK_CONDITION) {
        status.bStatus = 2;
        status.bDataPresent = SM::CSMI_SSP_SENSE_DATA_PRESENT;
        status.bResponseLength[0] = 0;
        status.bResponseLength[1] = sizeof(MEDIUM_ERROR_SENSE);
        std::memcpy(status.bResponse, MEDIUM_ERROR_SENSE, sizeof(MEDIUM_ERROR_SENSE));
        status.uDataBytes = 0;
        std::memset(buffer + SM::CSMI_SSP_DATA_OFFSET, 0, data);
    } else {
        if (status.uDataBytes == 0 || status.uDataBytes > data)
            return -2;
        status.uDataBytes /= 2;
        std::memset(buffer + SM::CSMI_SSP_DATA_OFFSET + status.uDataBytes, 0,
                    data - status.uDataBytes);
    }
    std::memcpy(buffer + at, &status, sizeof(status));
    return 0;
}

// CSMI: the driver's return code, the payload's own length fields, and for
// SSP requests the device's status and transfer length.
int faultCsmi(FaultKind kind, unsigned long request, uint8_t *buffer) {
    namespace SM = Interface::SysMod;
    SM::IOCTL_HEADER header;
    std::memcpy(&header, buffer, sizeof(header));
    if ((kind == CHECK_CONDITION || kind == SHORT_TRANSFER) &&
        request == SM::CSMI_CC_SSP_PASSTHRU && header.ReturnCode == 0 &&
        header.Length >= sizeof(SM::CSMI_SAS_SSP_PASSTHRU_BUFFER))
        return faultCsmiSsp(kind, buffer, header.Length);
    if (kind == BAD_STATUS) {
        header.ReturnCode = 1; // failed
        std::memcpy(buffer, &header, sizeof(header));
        return 0;
    }
    if (kind == HOSTILE_LENGTHS && header.Length > sizeof(header)) {
        std::memset(buffer + sizeof(header), 0xFF, header.Length - sizeof(header));
        return 0;
    }
    return -2;
}

// NVMe admin: a failed completion status (invalid field, do not retry), and
// the reply data's own length fields.
int faultNvme(FaultKind kind, nvme_admin_cmd &command, int *result) {
    if (kind == BAD_STATUS) {
        *result = 0x4002;
        return 0;
    }
    uint8_t *data = pointerOf(command.addr);
    if (kind == HOSTILE_LENGTHS && data != nullptr && command.data_len > 0 &&
        (command.opcode & 0x02) != 0) {
        std::memset(data, 0xFF, command.data_len);
        return 0;
    }
    return -2;
}

// The fault of the given kind on a call that was answered: the new result.
// A call that already failed stays failed.
int injectFault(FaultKind kind, Sim::SimCall &call, int result) {
    if (result < 0 || call.arg == nullptr)
        return failWithErrno(call);
    int faulted = -2;
    namespace SM = Interface::SysMod;
    if (call.request == SG_IO) {
        const int guard = *static_cast<const int *>(call.arg);
        if (guard == 'S')
            faulted = faultSgIoV3(kind, *static_cast<sg_io_hdr *>(call.arg));
        else if (guard == 'Q')
            faulted = faultSgIoV4(kind, *static_cast<sg_io_v4 *>(call.arg));
    } else if (call.request == SM::CISS_PASSTHRU_IOCTL) {
        SM::CISSPassthroughRequest &request = *static_cast<SM::CISSPassthroughRequest *>(call.arg);
        faulted =
            faultCiss(kind, request.block, pointerOf(request.qwBufferAddress), request.wBufferSize);
    } else if (call.request == SM::CISS_BIG_PASSTHRU_IOCTL) {
        SM::CISSBigPassthroughRequest &request =
            *static_cast<SM::CISSBigPassthroughRequest *>(call.arg);
        faulted = faultCiss(kind, request.block, pointerOf(request.qwBufferAddress),
                            request.dwBufferSize);
    } else if ((call.request & 0xFFFF0000ul) == 0xCC770000ul) {
        faulted = faultCsmi(kind, call.request, static_cast<uint8_t *>(call.arg));
    } else if (call.request == NVME_IOCTL_ADMIN_CMD && result == 0) {
        faulted = faultNvme(kind, *static_cast<nvme_admin_cmd *>(call.arg), &result);
    }
    if (faulted == -2)
        return failWithErrno(call);
    return result;
}

// ---- what each command asked ----

// One command as the program sent it: its request kind, its name (the kind
// and the bytes that say what it asks, as the table below names commands)
// and its identity (the node, the name and every byte that went to the
// device, the program's buffer addresses left out).
struct SentCommand {
    std::string kind;
    std::string name;
    std::string identity;
    std::string command; // the command block (CDB, SMP frame), as the name shows it
};

std::string hexOf(const void *bytes, size_t count) {
    return bytesToHexString(static_cast<const unsigned char *>(bytes), count, " ");
}

std::string hexByte(unsigned value) { return hexOf(&value, 1); }

template <typename T> std::string bytesOf(const T &value) {
    return std::string(reinterpret_cast<const char *>(&value), sizeof(value));
}

std::string bytesAt(uint64_t address, size_t count) {
    const uint8_t *bytes = pointerOf(address);
    if (bytes == nullptr || count == 0)
        return std::string();
    return std::string(reinterpret_cast<const char *>(bytes), count);
}

SentCommand sentSgIo(const Sim::SimCall &call) {
    SentCommand sent;
    const int guard = *static_cast<const int *>(call.arg);
    if (guard == 'S') {
        sg_io_hdr header = *static_cast<const sg_io_hdr *>(call.arg);
        const std::string cdb = bytesAt(uintptr_t(header.cmdp), header.cmd_len);
        sent.kind = "SG_IO";
        sent.name = "SG_IO " + hexOf(cdb.data(), cdb.size());
        sent.command = cdb;
        std::string out;
        if (header.dxfer_direction == SG_DXFER_TO_DEV)
            out = bytesAt(uintptr_t(header.dxferp), header.dxfer_len);
        header.cmdp = nullptr;
        header.dxferp = nullptr;
        header.sbp = nullptr;
        header.usr_ptr = nullptr;
        sent.identity = bytesOf(header) + cdb + out;
    } else if (guard == 'Q') {
        sg_io_v4 header = *static_cast<const sg_io_v4 *>(call.arg);
        const std::string request = bytesAt(header.request, header.request_len);
        sent.kind = "BSG";
        sent.name = "BSG " + hexOf(request.data(), request.size());
        sent.command = request;
        const std::string out = bytesAt(header.dout_xferp, header.dout_xfer_len);
        header.request = header.response = header.dout_xferp = header.din_xferp = 0;
        header.usr_ptr = 0;
        sent.identity = bytesOf(header) + request + out;
    }
    return sent;
}

SentCommand sentCiss(const Sim::SimCall &call) {
    namespace SM = Interface::SysMod;
    SentCommand sent;
    SM::CISSRequestBlock block;
    uint64_t address = 0;
    uint32_t size = 0;
    if (call.request == SM::CISS_PASSTHRU_IOCTL) {
        SM::CISSPassthroughRequest request =
            *static_cast<const SM::CISSPassthroughRequest *>(call.arg);
        block = request.block;
        address = request.qwBufferAddress;
        size = request.wBufferSize;
    } else {
        SM::CISSBigPassthroughRequest request =
            *static_cast<const SM::CISSBigPassthroughRequest *>(call.arg);
        block = request.block;
        address = request.qwBufferAddress;
        size = request.dwBufferSize;
    }
    const uint8_t direction = uint8_t(block.bType >> 6);
    sent.kind = "CISS";
    sent.command.assign(reinterpret_cast<const char *>(block.bCdb),
                        std::min<size_t>(block.bCdbLength, 16));
    sent.name = "CISS " + hexOf(sent.command.data(), sent.command.size());
    sent.identity = bytesOf(block) + bytesOf(size);
    if (direction == SM::CISS_XFER_WRITE || direction == SM::CISS_XFER_BOTH)
        sent.identity += bytesAt(address, size);
    return sent;
}

SentCommand sentCsmi(const Sim::SimCall &call) {
    namespace SM = Interface::SysMod;
    SentCommand sent;
    SM::IOCTL_HEADER header;
    std::memcpy(&header, call.arg, sizeof(header));
    const uint8_t *buffer = static_cast<const uint8_t *>(call.arg);
    sent.identity = std::string(reinterpret_cast<const char *>(buffer),
                                std::max<size_t>(header.Length, sizeof(header)));
    if (call.request == SM::CSMI_CC_SMP_PASSTHRU &&
        header.Length >= sizeof(SM::CSMI_SAS_SMP_PASSTHRU_BUFFER)) {
        SM::CSMI_SAS_SMP_PASSTHRU_BUFFER smp;
        std::memcpy(&smp, buffer, sizeof(smp));
        const uint8_t *frame = reinterpret_cast<const uint8_t *>(&smp.Parameters.Request);
        sent.kind = "CSMI SMP";
        sent.command.assign(reinterpret_cast<const char *>(frame), 2);
        sent.name = "CSMI SMP " + hexOf(frame, 2);
    } else if (call.request == SM::CSMI_CC_SSP_PASSTHRU &&
               header.Length >= sizeof(SM::IOCTL_HEADER) + sizeof(SM::CSMI_SAS_SSP_PASSTHRU)) {
        SM::CSMI_SAS_SSP_PASSTHRU ssp;
        std::memcpy(&ssp, buffer + sizeof(SM::IOCTL_HEADER), sizeof(ssp));
        sent.kind = "CSMI SSP";
        sent.command.assign(reinterpret_cast<const char *>(ssp.bCDB),
                            std::min<size_t>(ssp.bCDBLength, 16));
        sent.name = "CSMI SSP " + hexOf(sent.command.data(), sent.command.size());
    } else {
        sent.kind = "CSMI";
        sent.name = "CSMI " + hexByte(unsigned(call.request & 0xFF));
    }
    return sent;
}

SentCommand sentNvme(const Sim::SimCall &call) {
    SentCommand sent;
    nvme_admin_cmd command = *static_cast<const nvme_admin_cmd *>(call.arg);
    sent.kind = "NVMe";
    sent.name = "NVMe " + hexByte(command.opcode) + " cdw10 " + hexOf(&command.cdw10, 4);
    const std::string out =
        (command.opcode & 0x01) != 0 ? bytesAt(command.addr, command.data_len) : std::string();
    command.addr = command.metadata = 0;
    sent.identity = bytesOf(command) + out;
    return sent;
}

SentCommand sentCommand(const Sim::SimCall &call) {
    namespace SM = Interface::SysMod;
    SentCommand sent;
    if (call.arg != nullptr) {
        if (call.request == SG_IO)
            sent = sentSgIo(call);
        else if (call.request == SM::CISS_PASSTHRU_IOCTL ||
                 call.request == SM::CISS_BIG_PASSTHRU_IOCTL)
            sent = sentCiss(call);
        else if ((call.request & 0xFFFF0000ul) == 0xCC770000ul)
            sent = sentCsmi(call);
        else if (call.request == NVME_IOCTL_ADMIN_CMD)
            sent = sentNvme(call);
    }
    if (sent.kind.empty()) {
        char code[24];
        std::snprintf(code, sizeof code, "ioctl %lX", call.request);
        sent.kind = "other ioctl";
        sent.name = code;
        sent.identity = std::string(call.argBytes.begin(), call.argBytes.end());
    }
    sent.identity = call.path + "|" + sent.name + "|" + sent.identity;
    return sent;
}

// ---- what the report shows ----

// The members that show what discovery found, in an order of their own: the
// capture time left out, and the dump's device sections and listing entries
// sorted, since a device that a failed run dropped comes back later in the
// tree (the order of the devices is not what a failure shows).
std::string reportShown(const std::string &archive) {
    const TestUtil::ZipMembers members = TestUtil::readZipMembers(archive);
    std::istringstream dump(TestUtil::zipMember(members, "koralapiDump.txt"));
    std::vector<std::string> sections(1);
    std::string line;
    while (std::getline(dump, line)) {
        if (line.compare(0, 14, "Date captured:") == 0 ||
            line.find_first_not_of('=') == std::string::npos)
            continue;
        if (line.compare(0, 11, "Controller:") == 0 ||
            (line.size() > 8 && line.find_first_not_of('*') == std::string::npos))
            sections.push_back(std::string());
        sections.back() += line + "\n";
    }
    std::sort(sections.begin() + 1, sections.end());
    std::string shown = TestUtil::zipMember(members, "KVRReport.txt");
    for (const std::string &section : sections)
        shown += "----\n" + section;
    return shown;
}

// How a faulted run ended, against the clean run: the report differs (the
// failure shows); or it is the same, and the run sent the failed command to
// the same device again (the repeat is not faulted: it is answered as in the
// clean run); or it is the same, and the run had sent the command to the
// same device before (answered as in the clean run): a device found again
// merges into the one in the tree, which keeps the attributes the failed
// read no longer brings; or it is the same for another reason.
enum Outcome { SHOWS, REPEATED, ANSWERED_BEFORE, UNSEEN };

// The commands whose failure a report cannot show today: by request kind,
// the first command byte and one more (at an offset; -1 for none).
struct UnseenCommand {
    const char *kind;
    uint8_t first;
    int at;
    uint8_t value;
    const char *reason;
};

const UnseenCommand UNSEEN_COMMANDS[] = {
    {"CISS", 0x26, 6, 0x15,
     "the identify physical drive read of \"Discover Phys\": it adds the drive's phys, and "
     "the simulated drives report none, so a failed read leaves the drive as a good one does; "
     "the dump holds no operation results"},
};

const UnseenCommand *unseenEntry(const SentCommand &sent) {
    for (const UnseenCommand &entry : UNSEEN_COMMANDS)
        if (sent.kind == entry.kind && !sent.command.empty() &&
            uint8_t(sent.command[0]) == entry.first &&
            (entry.at < 0 || (size_t(entry.at) < sent.command.size() &&
                              uint8_t(sent.command[size_t(entry.at)]) == entry.value)))
            return &entry;
    return nullptr;
}

// Records every command a run sends, and runs "-kvr" clean or with one
// command of the clean run faulted.
class FaultRuns {
public:
    FaultRuns(Sim::SimKernel &kernel, TestUtil::TempDir &folder)
        : m_kernel(kernel), m_folder(folder) {
        m_kernel.keepCalls(false);
        m_kernel.setSendObserver([this](const Sim::SimCall &call) { sent(call); });
    }
    ~FaultRuns() { m_kernel.setSendObserver(nullptr); }

    // The clean run: its commands and what its report shows. The first
    // report of the process also carries the library's start-up, which runs
    // once (its first look at the adapters goes out before the command cache
    // is on); every faulted run is a later one, so the clean run it is
    // compared with is the second.
    bool runClean() {
        if (runWith({"-kvr", "-f", "start.zip"}).exitCode != 0)
            return false;
        std::remove(m_folder.file("start.zip").c_str());
        m_sent.clear();
        if (runWith({"-kvr", "-f", "clean.zip"}).exitCode != 0)
            return false;
        if (OSTRAPLN::ValidateReport(m_folder.file("clean.zip")).code != 0)
            return false;
        m_clean = m_sent;
        m_cleanShown = reportShown(m_folder.file("clean.zip"));
        return !m_clean.empty();
    }
    const std::vector<SentCommand> &clean() const { return m_clean; }

    // One run with the command of the clean run's ordinal failing in that
    // way, and with repeatFails the next time the run sends it failing too,
    // by errno. The command is found by what it sends, not by its place: a
    // device a failed run dropped is found later in the next (the n-th time
    // the clean run sent these bytes to this node, the n-th time here). The
    // run ends with 0, its archive validates, and the outcome.
    Outcome runFaulted(size_t ordinal, FaultKind kind, bool repeatFails = false) {
        const SentCommand &target = m_clean.at(ordinal);
        const std::string where = std::string(kindName(kind)) +
                                  (repeatFails ? " and its repeat" : "") + " at command " +
                                  std::to_string(ordinal) + " (" + target.name + " to " +
                                  target.identity.substr(0, target.identity.find('|')) + ")";
        const size_t occurrence = size_t(std::count_if(
            m_clean.begin(), m_clean.begin() + std::ptrdiff_t(ordinal),
            [&](const SentCommand &sent) { return sent.identity == target.identity; }));
        m_fault = [kind](Sim::SimCall &call, int result) {
            return injectFault(kind, call, result);
        };
        m_repeatFails = repeatFails;
        const std::string name = "fault" + std::to_string(ordinal) + ".zip";
        // A run that did not send the command is run once more (seen once in
        // many runs under load, not reproduced: the message names what the
        // run sent to the node instead).
        RunResult run;
        std::string missed;
        m_faulted = NONE;
        for (int attempt = 0; attempt < 2 && (attempt == 0 || m_faulted == NONE); ++attempt) {
            if (attempt > 0)
                missed = sentTo(target);
            m_targetIdentity = target.identity;
            m_targetOccurrence = occurrence;
            m_targetSeen = 0;
            m_sent.clear();
            run = runWith({"-kvr", "-f", name});
            m_targetIdentity.clear();
            m_kernel.setFault(0, Sim::SimKernel::SimFault());
        }
        EXPECT_EQ(0, run.exitCode) << where;
        const OSTRAPLN::ValidationResult valid = OSTRAPLN::ValidateReport(m_folder.file(name));
        EXPECT_EQ(0, valid.code) << where << ": " << valid.message;
        const std::string shown = reportShown(m_folder.file(name));
        EXPECT_NE(std::string::npos, shown.find("KVR Version")) << where;
        std::remove(m_folder.file(name).c_str());
        EXPECT_NE(NONE, m_faulted)
            << where << ": the run did not send the command; sent to "
            << "the node: " << sentTo(target) << "; the first time: " << missed;
        if (m_faulted == NONE)
            return UNSEEN;
        if (shown != m_cleanShown)
            return SHOWS;
        for (size_t later = m_faulted + 1; later < m_sent.size(); ++later)
            if (m_sent[later].identity == target.identity)
                return REPEATED;
        if (occurrence > 0)
            return ANSWERED_BEFORE;
        EXPECT_NE(nullptr, unseenEntry(target))
            << where << ": the report is the same as the clean one and the command was not sent "
            << "again";
        return UNSEEN;
    }

private:
    static constexpr size_t NONE = ~size_t(0);

    // The names of the commands the last run sent to the node of target.
    std::string sentTo(const SentCommand &target) const {
        const std::string node = target.identity.substr(0, target.identity.find('|') + 1);
        std::string names;
        for (const SentCommand &sent : m_sent)
            if (sent.identity.compare(0, node.size(), node) == 0)
                names += (names.empty() ? "" : ", ") + sent.name;
        return names.empty() ? "nothing" : names;
    }

    void sent(const Sim::SimCall &call) {
        m_sent.push_back(sentCommand(call));
        if (m_targetIdentity.empty() || m_sent.back().identity != m_targetIdentity)
            return;
        const size_t seen = m_targetSeen++;
        if (seen == m_targetOccurrence) {
            m_faulted = m_sent.size() - 1;
            m_kernel.setFault(0, m_fault); // this call
        } else if (seen == m_targetOccurrence + 1 && m_repeatFails) {
            m_kernel.setFault(0, [](Sim::SimCall &repeat, int) { return failWithErrno(repeat); });
        }
    }

    Sim::SimKernel &m_kernel;
    TestUtil::TempDir &m_folder;
    std::vector<SentCommand> m_sent;
    std::vector<SentCommand> m_clean;
    std::string m_cleanShown;
    std::string m_targetIdentity;
    size_t m_targetOccurrence = 0;
    size_t m_targetSeen = 0;
    bool m_repeatFails = false;
    size_t m_faulted = NONE;
    Sim::SimKernel::SimFault m_fault;
};

// The small server's clean run split in this many parts, one test each.
const unsigned SMALL_PARTS = 5;

// A fault-injection test of one part: in a fresh process and a temporary
// folder, the clean report run, then the body with its runs.
class FaultRunTest : public Sim::SimMachineTest, public testing::WithParamInterface<unsigned> {
protected:
    void afterCleanRun(const std::function<void(FaultRuns &)> &body) {
        TestUtil::inFreshProcess([this, &body] {
            sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
            TestUtil::TempDir folder;
            ASSERT_EQ(0, chdir(folder.path().c_str()));
            FaultRuns runs(kernel, folder);
            ASSERT_TRUE(runs.runClean());
            body(runs);
        });
    }
};

// The small server's devices reached through bsg: a volume whose node is a
// bsg node (its INQUIRY and ATA commands take the version-4 SG_IO header)
// and an array controller on a bsg node (its INQUIRY goes through the CISS
// pass-through on that header). Their serial numbers are longer than half
// the page asked for, so that a short transfer cuts them.
void addBsgDevices(Sim::SimMachine &sim) {
    Sim::BlockDeviceDesc volume;
    volume.device.name = "bsg!0:0:2:0";
    volume.device.adapter = Sim::FakeMachine::pciDevicePath("0000:0a:00.0");
    volume.device.deviceDir = "host0/target0:0:2/0:0:2:0";
    volume.device.vendor = "ZENTA";
    volume.device.model = "ZB200";
    volume.inquiry.supportedPages = {0x00, 0x80, 0x83};
    volume.inquiry.serial = "ZBSG" + std::string(60, '5');
    volume.inquiry.identification = Sim::naaDesignator(Sim::Bytes(16, 0x5B));
    sim.machine.addBlockDevice(volume);

    sim.machine.addPciAdapter({"0000:21:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"});
    sim.machine.addScsiHost({21, "nvza", "0000:21:00.0"});
    Sim::ScsiDeviceDesc node;
    node.host = 21;
    node.type = 12;
    node.bsg = true;
    sim.machine.addScsiDevice(node);
    Sim::ArrayControllerDesc controller;
    controller.node = "/dev/bsg/21:0:0:0";
    controller.serialNumber = "PZNTA0BSG" + std::string(51, '7');
    controller.pciBus = 0x21;
    sim.machine.addArrayController(controller);
}

class FaultInjection : public FaultRunTest {
protected:
    void SetUp() override {
        Sim::SimMachineTest::SetUp();
        Demo::layOutScaledServer(*this, 1, 2, 0);
        addBsgDevices(*this);
        allowUnansweredRequests("the scaled server answers what a report reads, not every probe");
        allowUnconsumedSteps("the scaled server answers what a report reads, not every probe");
    }
};

// The command of the ordinal failing in each of the kinds (the errno among
// them). Where the failure of the ioctl shows, the device's CHECK CONDITION
// and the adapter's bad status (failures too) show, or make the run send
// the command again and show what the repeat answered: with the repeat
// failing too the report then changes. Else the reply of a failed command
// was taken as good (a later re-enumeration sends every command again, so a
// repeat alone proves nothing).
void runFailingEachWay(FaultRuns &runs, size_t ordinal, const std::set<FaultKind> &kinds) {
    std::map<FaultKind, Outcome> outcomes;
    for (const FaultKind kind : kinds)
        outcomes[kind] = runs.runFaulted(ordinal, kind);
    if (outcomes.count(ERRNO_FAULT) == 0 || outcomes[ERRNO_FAULT] != SHOWS)
        return;
    for (const FaultKind kind : {CHECK_CONDITION, BAD_STATUS}) {
        if (outcomes.count(kind) == 0 || outcomes[kind] == SHOWS)
            continue;
        const bool repeatShown =
            outcomes[kind] == REPEATED && runs.runFaulted(ordinal, kind, true) == SHOWS;
        EXPECT_TRUE(repeatShown) << kindName(kind) << " at command " << ordinal << " ("
                                 << runs.clean()[ordinal].name << "): an errno shows, this does not"
                                 << (outcomes[kind] == REPEATED
                                         ? ", and the report is not what the repeat answered"
                                         : "");
    }
}

// The kind each command of the demo server's clean run fails with: the kinds
// in turn over the commands of one request kind, so that every request kind
// with five commands or more meets every kind.
std::vector<FaultKind> rotatedKinds(const std::vector<SentCommand> &clean) {
    std::map<std::string, unsigned> seen;
    std::vector<FaultKind> kinds;
    for (const SentCommand &sent : clean)
        kinds.push_back(FaultKind(seen[sent.kind]++ % 5));
    return kinds;
}

// The demo server's clean run split in this many parts, one test each, so
// that the test shards share them.
const unsigned DEMO_PARTS = 4;

class DemoFaultInjection : public FaultRunTest {
protected:
    void SetUp() override {
        Sim::SimMachineTest::SetUp();
        Demo::layOutDemoServer(*this);
        allowUnansweredRequests("the demo server answers what a report reads, not every probe");
        allowUnconsumedSteps("the demo server answers what a report reads, not every probe");
    }
};

} // namespace

// "-kvr -f report.zip" on a small server (with devices reached through bsg,
// so that every request kind appears), once clean and then for every
// command the clean run sent once with that command failing in each way:
// every run ends with 0 and writes an archive that "-val" accepts, the
// sanitizers stay quiet, and the failure shows in the device tree dump, or
// the run sent the command again, or had sent it before, or the command is
// one of those whose reply nothing in the report reads. Where the failure
// of the ioctl shows, the device's CHECK CONDITION and the adapter's bad
// status (failures too) show, or make the run send the command again and
// show what the repeat answered: else the reply of a failed command was
// taken as good. The requests with no
// field for a kind (the driver's own probes; CHECK CONDITION and short
// transfers of CSMI requests other than SSP, and of NVMe requests) fail with
// an errno instead.
TEST_P(FaultInjection, EveryCommandFailingEveryWayStillGivesAValidReport) {
    const unsigned part = GetParam();
    afterCleanRun([part](FaultRuns &runs) {
        std::map<std::string, size_t> commands;
        for (const SentCommand &sent : runs.clean())
            ++commands[sent.kind];
        for (const char *kind : {"CISS", "CSMI", "SG_IO", "BSG", "NVMe"})
            EXPECT_LT(0u, commands[kind]) << kind;
        for (size_t ordinal = part; ordinal < runs.clean().size(); ordinal += SMALL_PARTS)
            runFailingEachWay(
                runs, ordinal,
                {ERRNO_FAULT, SHORT_TRANSFER, CHECK_CONDITION, BAD_STATUS, HOSTILE_LENGTHS});
    });
}

INSTANTIATE_TEST_SUITE_P(Parts, FaultInjection, testing::Range(0u, SMALL_PARTS));

// The same on the demo server (array controllers with their drives, the SAS
// adapter with its expander, disks and enclosure processor, the SATA and the
// NVMe drive), every command failing once, the kind turning with the
// command (the adapter's SSP and SMP requests that fail by CHECK CONDITION
// or bad status also by errno), in parts.
TEST_P(DemoFaultInjection, EveryCommandFailingOnceStillGivesAValidReport) {
    const unsigned part = GetParam();
    afterCleanRun([part](FaultRuns &runs) {
        const std::vector<FaultKind> kinds = rotatedKinds(runs.clean());
        // Every request kind with five commands or more meets every kind
        // (the small server's runs give every kind to each of its commands).
        std::map<std::string, std::set<FaultKind>> met;
        std::map<std::string, size_t> commands;
        for (size_t ordinal = 0; ordinal < kinds.size(); ++ordinal) {
            met[runs.clean()[ordinal].kind].insert(kinds[ordinal]);
            ++commands[runs.clean()[ordinal].kind];
        }
        for (const char *kind : {"CISS", "CSMI", "CSMI SMP", "CSMI SSP", "SG_IO", "NVMe"})
            EXPECT_LT(0u, commands[kind]) << kind;
        for (const auto &entry : met)
            EXPECT_EQ(std::min<size_t>(5, commands[entry.first]), entry.second.size())
                << entry.first;
        // The SAS adapter's SSP and SMP requests, which the small server
        // does not send, fail also by errno where their kind is CHECK
        // CONDITION or a bad status.
        for (size_t ordinal = part; ordinal < kinds.size(); ordinal += DEMO_PARTS) {
            std::set<FaultKind> each = {kinds[ordinal]};
            const std::string &kind = runs.clean()[ordinal].kind;
            if ((kind == "CSMI SSP" || kind == "CSMI SMP") &&
                (kinds[ordinal] == CHECK_CONDITION || kinds[ordinal] == BAD_STATUS))
                each.insert(ERRNO_FAULT);
            runFailingEachWay(runs, ordinal, each);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Parts, DemoFaultInjection, testing::Range(0u, DEMO_PARTS));
