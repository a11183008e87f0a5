#include "demo/scaledserver.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "sim/simmachine.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "cissstructures.h"
#include "csmistructures.h"
#include "libostrapln.h"

#include <gtest/gtest.h>

#include <scsi/sg.h>

#include <linux/bsg.h>
#include <linux/ioctl.h>
#include <linux/nvme_ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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

// CSMI: the driver's return code, and the payload's own length fields.
int faultCsmi(FaultKind kind, uint8_t *buffer) {
    Interface::SysMod::IOCTL_HEADER header;
    std::memcpy(&header, buffer, sizeof(header));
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
        faulted = faultCsmi(kind, static_cast<uint8_t *>(call.arg));
    } else if (call.request == NVME_IOCTL_ADMIN_CMD && result == 0) {
        faulted = faultNvme(kind, *static_cast<nvme_admin_cmd *>(call.arg), &result);
    }
    if (faulted == -2)
        return failWithErrno(call);
    return result;
}

class FaultInjection : public Sim::SimMachineTest, public testing::WithParamInterface<FaultKind> {
protected:
    void SetUp() override {
        Sim::SimMachineTest::SetUp();
        Demo::layOutScaledServer(*this, 1, 2, 0);
        allowUnansweredRequests("the scaled server answers what a report reads, not every probe");
        allowUnconsumedSteps("the scaled server answers what a report reads, not every probe");
    }
};

} // namespace

// "-kvr -f report.zip" on a small server, once clean and then once for every
// command the clean run sent, with that command failing in the given way:
// every run ends with 0 and writes an archive that "-val" accepts, and the
// sanitizers stay quiet. The requests with no field for a kind (the
// driver's own probes; CHECK CONDITION and short transfers of CSMI and NVMe
// requests) fail with an errno instead.
TEST_P(FaultInjection, EveryCommandFailingStillGivesAValidReport) {
    const FaultKind kind = GetParam();
    TestUtil::inFreshProcess([this, kind] {
        sleeps.onSleep(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const unsigned long long before = kernel.commandCount();
        ASSERT_EQ(0, runWith({"-kvr", "-f", "clean.zip"}).exitCode);
        const unsigned long long commands = kernel.commandCount() - before;
        ASSERT_GT(commands, 0u);
        ASSERT_EQ(0, OSTRAPLN::ValidateReport(folder.file("clean.zip")).code);
        const std::string clean = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("clean.zip")), "KVRReport.txt");
        ASSERT_FALSE(clean.empty());

        unsigned long long fired = 0;
        for (unsigned long long ordinal = 0; ordinal < commands; ++ordinal) {
            const std::string name = "fault" + std::to_string(ordinal) + ".zip";
            kernel.setFault(ordinal, [&](Sim::SimCall &call, int result) {
                ++fired;
                return injectFault(kind, call, result);
            });
            const RunResult run = runWith({"-kvr", "-f", name});
            kernel.setFault(0, Sim::SimKernel::SimFault());
            EXPECT_EQ(0, run.exitCode) << kindName(kind) << " at command " << ordinal;
            const OSTRAPLN::ValidationResult valid = OSTRAPLN::ValidateReport(folder.file(name));
            EXPECT_EQ(0, valid.code)
                << kindName(kind) << " at command " << ordinal << ": " << valid.message;
            const std::string text =
                TestUtil::zipMember(TestUtil::readZipMembers(folder.file(name)), "KVRReport.txt");
            EXPECT_FALSE(text.empty()) << kindName(kind) << " at command " << ordinal;
            std::remove(folder.file(name).c_str());
        }
        // Every run reached the command it was to fail.
        EXPECT_EQ(commands, fired) << kindName(kind);
    });
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FaultInjection,
                         testing::Values(ERRNO_FAULT, SHORT_TRANSFER, CHECK_CONDITION, BAD_STATUS,
                                         HOSTILE_LENGTHS),
                         [](const testing::TestParamInfo<FaultKind> &info) {
                             return std::string(kindName(info.param));
                         });
