#include "nvmecmds.h"
#include "nvmecommandhandler.h"
#include "transport.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_nvme.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST;
using Interface::SysMod::Command::NVMERequest;
using Sim::Bytes;

namespace {

const char *const NVMECMD_NODE = "/dev/nvme0";

uint64_t addressOf(const void *pointer) { return uint64_t(reinterpret_cast<uintptr_t>(pointer)); }

Bytes commandBytes(const nvme_passthru_cmd &command) {
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&command);
    return Bytes(bytes, bytes + sizeof(command));
}

// The admin command with the six members these commands set; every other byte 0.
nvme_passthru_cmd adminCommand(uint8_t opcode, uint32_t nsid, const void *addr, uint32_t dataLength,
                               uint32_t cdw10, uint32_t cdw11 = 0) {
    nvme_passthru_cmd command;
    std::memset(&command, 0, sizeof(command));
    command.opcode = opcode;
    command.nsid = nsid;
    command.addr = addressOf(addr);
    command.data_len = dataLength;
    command.cdw10 = cdw10;
    command.cdw11 = cdw11;
    return command;
}

Bytes nvmeImage(size_t bytes) {
    Bytes out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = uint8_t(i * 13 + 5);
    return out;
}

// An identify command that counts its post-processing.
class CountingIdentify : public NVMEIdentifyController {
public:
    int completions = 0;

protected:
    void complete() override { ++completions; }
};

} // namespace

// --- commands as data ---------------------------------------------------------------------

TEST(NvmeCommandBlocks, EachSendAsBuilt) {
    NVMEIdentifyController controller;
    NVMEIdentifyNamespace ns;
    NVMEIdentifyNamespace seventh(7);
    NVMEHealthInformationLogPage health;
    Bytes firmware = nvmeImage(2500 * 4);
    NVMEFirmwareDownload download(firmware.data(), 2500, 1024);
    NVMEFirmwareCommit activate(NVMEFirmwareCommit::REPLACE_AND_ACTIVATE, 2, 60);
    NVMEFirmwareCommit wideAction(0x100, 1, 60);
    NVMEFirmwareCommit allBits(7, 0xFF, 5);
    controller.setTimeout(9);

    const uint8_t *controllerData = controller.buffer().get();
    const uint8_t *nsData = ns.buffer().get();
    const uint8_t *seventhData = seventh.buffer().get();
    const void *healthData = health.entry().get();
    const uint8_t *fw = firmware.data();

    struct Row {
        const char *name;
        const NVMECommand &command;
        uint32_t index;
        nvme_passthru_cmd expected;
        uint32_t direction;
        uint32_t timeout;
    };
    const Row rows[] = {
        {"identify controller", controller, 0, adminCommand(0x06, 0, controllerData, 4096, 1), 0,
         9},
        {"identify namespace", ns, 0, adminCommand(0x06, 1, nsData, 4096, 0), 0, 0},
        {"identify namespace 7", seventh, 0, adminCommand(0x06, 7, seventhData, 4096, 0), 0, 0},
        {"health log", health, 0, adminCommand(0x02, 0xFFFFFFFF, healthData, 512, 0x007F0002), 0,
         0},
        {"download chunk 1", download, 0, adminCommand(0x11, 0, fw, 4096, 1023, 0), 2, 0},
        {"download chunk 2", download, 1, adminCommand(0x11, 0, fw + 4096, 4096, 1023, 1024), 2, 0},
        {"download chunk 3", download, 2, adminCommand(0x11, 0, fw + 8192, 1808, 451, 2048), 2, 0},
        {"commit action 1 slot 2", activate, 0, adminCommand(0x10, 0, nullptr, 0, 0x0A), 5, 60},
        {"commit action 0x100 slot 1", wideAction, 0, adminCommand(0x10, 0, nullptr, 0, 0x01), 5,
         60},
        {"commit action and slot cut to their bits", allBits, 0,
         adminCommand(0x10, 0, nullptr, 0, 0x1F), 5, 5},
    };
    for (const Row &row : rows) {
        NVMERequest block;
        ASSERT_TRUE(row.command.commandBlock(row.index, block)) << row.name;
        EXPECT_EQ(commandBytes(row.expected), commandBytes(block.command)) << row.name;
        EXPECT_EQ(row.direction, block.direction) << row.name;
        EXPECT_EQ(row.timeout, block.timeout) << row.name;
        EXPECT_EQ(row.expected.addr, addressOf(block.buffer)) << row.name;
        EXPECT_EQ(row.expected.data_len, block.bufferSize) << row.name;
    }

    EXPECT_EQ(3u, download.sendCount());
    NVMERequest beyond;
    EXPECT_FALSE(download.commandBlock(3, beyond));
    EXPECT_FALSE(activate.commandBlock(1, beyond));
    EXPECT_EQ(1u, controller.sendCount());

    // The owned reply buffers hold 0x55 before any send.
    EXPECT_EQ(Bytes(4096, 0x55), Bytes(controllerData, controllerData + 4096));
    EXPECT_EQ(Bytes(4096, 0x55), Bytes(nsData, nsData + 4096));
    const uint8_t *entry = reinterpret_cast<const uint8_t *>(healthData);
    EXPECT_EQ(Bytes(512, 0x55), Bytes(entry, entry + 512));
    EXPECT_EQ(512u, health.entry().size());
}

TEST(NvmeCommandBlocks, DownloadSizesThatCannotBeSent) {
    Bytes firmware = nvmeImage(64);
    struct Row {
        const char *name;
        const uint8_t *image;
        uint32_t imageDwords, chunkDwords;
        bool sendable;
        uint32_t chunks;
    };
    const Row rows[] = {
        {"empty image", firmware.data(), 0, 1024, true, 0},
        {"empty image without a buffer", nullptr, 0, 1024, true, 0},
        {"one exact chunk", firmware.data(), 16, 16, true, 1},
        {"chunk larger than the image", firmware.data(), 16, 1024, true, 1},
        {"chunk of 0 dwords", firmware.data(), 16, 0, false, 0},
        {"chunk of 0 dwords, empty image", firmware.data(), 0, 0, false, 0},
        {"null image", nullptr, 16, 1024, false, 0},
        {"chunk over 32-bit bytes", firmware.data(), 0x40000000, 0x40000000, false, 0},
        {"largest chunk", firmware.data(), 0x40000000, 0x3FFFFFFF, true, 2},
    };
    for (const Row &row : rows) {
        NVMEFirmwareDownload download(row.image, row.imageDwords, row.chunkDwords);
        EXPECT_EQ(row.sendable, download.isSendable()) << row.name;
        EXPECT_EQ(row.chunks, download.sendCount()) << row.name;
        NVMERequest block;
        EXPECT_EQ(row.chunks != 0, download.commandBlock(0, block)) << row.name;
    }
}

// --- through the NVMe transport and the simulated kernel ------------------------------------

class NvmeCommandsOverAdmin : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs.deviceNode(NVMECMD_NODE));
        CommandTest::Address address;
        address.node = NVMECMD_NODE;
        device.reset(new ConcreteNVMEDevice(address.text()));
    }

    Sim::SimDevice &nvme() {
        Sim::SimDevice *found = kernel.device(NVMECMD_NODE);
        return found != nullptr ? *found : kernel.addDevice(NVMECMD_NODE);
    }

    std::unique_ptr<ConcreteNVMEDevice> device;
};

TEST_F(NvmeCommandsOverAdmin, IdentifyAndHealthLogReadIntoTheirBuffers) {
    Sim::NvmeReply identifyReply;
    identifyReply.data = nvmeImage(4096);
    Sim::NvmeReply healthReply;
    healthReply.data = Bytes(512, 0);
    healthReply.data[0] = 0x04;   // critical warning: reliability
    healthReply.data[5] = 0x64;   // percentage used
    healthReply.data[128] = 0x10; // power-on hours, little-endian
    healthReply.data[129] = 0x27;
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(identifyReply));
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(healthReply));

    NVMEIdentifyController identify;
    identify.setTimeout(30);
    ASSERT_TRUE(identify.execute(*device));
    EXPECT_EQ(30u, identify.request()->timeout);
    EXPECT_EQ(nvmeImage(4096), Bytes(identify.buffer().get(), identify.buffer().get() + 4096));

    NVMEHealthInformationLogPage health;
    ASSERT_TRUE(health.execute(*device));
    const _NVM_GET_LOG_PAGE_SMART_HEALTH_INFORMATION_LOG_ENTRY &entry = *health.entry().get();
    EXPECT_EQ(0x04, entry.bCriticalWarning);
    EXPECT_EQ(100, entry.bPercentageUsed);
    EXPECT_EQ(0x10, entry.bPowerOnHours[0]);
    EXPECT_EQ(0x27, entry.bPowerOnHours[1]);
    EXPECT_EQ(0u, health.getLowLevelStatus());
    EXPECT_EQ(0u, health.getCommandStatus());

    kernel.expectAllConsumed();
    ASSERT_EQ(2u, kernel.calls().size());
    nvme_passthru_cmd first = Sim::sentNvmeCommand(kernel.calls()[0]);
    EXPECT_EQ(commandBytes(adminCommand(0x06, 0, identify.buffer().get(), 4096, 1)),
              commandBytes(first));
    nvme_passthru_cmd second = Sim::sentNvmeCommand(kernel.calls()[1]);
    EXPECT_EQ(commandBytes(adminCommand(0x02, 0xFFFFFFFF, health.entry().get(), 512, 0x007F0002)),
              commandBytes(second));
}

TEST_F(NvmeCommandsOverAdmin, DownloadInChunks) {
    Bytes firmware = nvmeImage(2500 * 4);
    struct Row {
        const char *name;
        uint32_t imageDwords, chunkDwords;
        std::vector<Sim::NvmeReply> replies;
        bool result;
        uint32_t sends;
        uint32_t lowLevelStatus;
        uint16_t nvmeStatus;
    };
    Sim::NvmeReply ok;
    Sim::NvmeReply rejected;
    rejected.status = 0x0107; // command specific: invalid firmware image
    Sim::NvmeReply unreachable;
    unreachable.error = EIO;
    const Row rows[] = {
        {"whole image", 2500, 1024, {ok, ok, ok}, true, 3, 0, 0},
        {"second chunk rejected", 2500, 1024, {ok, rejected}, false, 2, 0, 0x0107},
        {"first chunk not delivered", 2500, 1024, {unreachable}, false, 1, uint32_t(EIO), 0},
        {"empty image", 0, 1024, {}, true, 0, 0, 0},
        // A chunk of 0 dwords would never advance: refused before any send.
        {"chunk of 0 dwords", 2500, 0, {}, false, 0, uint32_t(EINVAL), 0},
    };
    for (const Row &row : rows) {
        kernel.clearCalls();
        for (const Sim::NvmeReply &reply : row.replies)
            nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(reply));
        NVMEFirmwareDownload download(firmware.data(), row.imageDwords, row.chunkDwords);
        EXPECT_EQ(row.result, download.execute(*device)) << row.name;
        EXPECT_EQ(row.sends, kernel.calls().size()) << row.name;
        EXPECT_EQ(row.lowLevelStatus, download.getLowLevelStatus()) << row.name;
        EXPECT_EQ(row.nvmeStatus, download.getCommandStatus()) << row.name;
        EXPECT_EQ(row.nvmeStatus, download.getDeviceStatus()) << row.name;
        EXPECT_FALSE(download.hasStatusText()) << row.name;
        EXPECT_STREQ("", download.getStatusText()) << row.name;
        EXPECT_TRUE(Sim::consumed(kernel)) << row.name;
    }

    // The three chunks of the whole image as the driver saw them.
    kernel.clearCalls();
    for (int i = 0; i < 3; ++i)
        nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(ok));
    NVMEFirmwareDownload download(firmware.data(), 2500, 1024);
    ASSERT_TRUE(download.execute(*device));
    ASSERT_EQ(3u, kernel.calls().size());
    const uint32_t dwords[] = {1024, 1024, 452};
    const uint32_t offsets[] = {0, 1024, 2048};
    for (size_t i = 0; i < 3; ++i) {
        nvme_passthru_cmd sent = Sim::sentNvmeCommand(kernel.calls()[i]);
        EXPECT_EQ(0x11, sent.opcode) << i;
        EXPECT_EQ(dwords[i] - 1, sent.cdw10) << i;
        EXPECT_EQ(offsets[i], sent.cdw11) << i;
        EXPECT_EQ(dwords[i] * 4, sent.data_len) << i;
        Bytes::const_iterator start = firmware.begin() + offsets[i] * 4;
        EXPECT_EQ(Bytes(start, start + dwords[i] * 4), Sim::sentNvmeData(kernel.calls()[i])) << i;
    }
}

TEST_F(NvmeCommandsOverAdmin, CommitCarriesItsWordAndItsOwnTimeout) {
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(Sim::NvmeReply()));
    NVMEFirmwareCommit commit(NVMEFirmwareCommit::REPLACE_AND_ACTIVATE, 2, 60);
    commit.setTimeout(5);
    ASSERT_TRUE(commit.execute(*device));
    EXPECT_EQ(60u, commit.request()->timeout);
    EXPECT_EQ(5u, commit.request()->direction);
    kernel.expectAllConsumed();
    ASSERT_EQ(1u, kernel.calls().size());
    EXPECT_EQ(commandBytes(adminCommand(0x10, 0, nullptr, 0, 0x0A)),
              commandBytes(Sim::sentNvmeCommand(kernel.calls()[0])));

    // A second execution builds the same word again.
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(Sim::NvmeReply()));
    ASSERT_TRUE(commit.execute(*device));
    EXPECT_EQ(0x0Au, Sim::sentNvmeCommand(kernel.calls()[1]).cdw10);
}

TEST_F(NvmeCommandsOverAdmin, CompleteRunsOnlyAfterASuccessfulSend) {
    Sim::NvmeReply unreachable;
    unreachable.error = EIO;
    Sim::NvmeReply media;
    media.status = 0x0281; // media error: unrecovered read
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(unreachable));
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(media));
    nvme().expect(NVME_ADMIN_IOCTL_REQUEST, Sim::answerNvmeAdmin(Sim::NvmeReply()));

    CountingIdentify identify;
    EXPECT_FALSE(identify.execute(*device));
    EXPECT_EQ(0, identify.completions);
    EXPECT_EQ(uint32_t(EIO), identify.getLowLevelStatus());

    EXPECT_FALSE(identify.execute(*device));
    EXPECT_EQ(0, identify.completions);
    EXPECT_EQ(0u, identify.getLowLevelStatus());
    EXPECT_EQ(0x0281u, identify.getCommandStatus());

    EXPECT_TRUE(identify.execute(*device));
    EXPECT_EQ(1, identify.completions);
    // Execute does not clear the status word of an earlier send.
    EXPECT_EQ(0x0281u, identify.getDeviceStatus());
    kernel.expectAllConsumed();
}

TEST_F(NvmeCommandsOverAdmin, MissingNodeFailsWithItsError) {
    CommandTest::Address address;
    address.node = "/dev/nvme9";
    ConcreteNVMEDevice missing(address.text());
    NVMEIdentifyNamespace identify;
    EXPECT_FALSE(identify.execute(missing));
    EXPECT_EQ(uint32_t(ENOENT), identify.getLowLevelStatus());
    EXPECT_TRUE(kernel.calls().empty());
}
