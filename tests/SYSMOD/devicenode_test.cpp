#include "debuglog.h"
#include "devicenode.h"
#include "requestrecords.h"
#include "sysmodseams.h"

#include "sim/fakefs.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"
#include "testutil/capabilities.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using Interface::SysMod::DeviceAddress;
using Interface::SysMod::DeviceNode;
using Interface::SysMod::SendIoctl;

namespace {

const uint32_t NVME_ADMIN = Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST;

class DeviceNodeTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        for (const char *node : {"/dev/mpt2ctl", "/dev/sg0", "/dev/sda", "/dev/bsg/0:0:0:0",
                                 "/dev/bsg/ciss0", "/dev/nvme0"})
            ASSERT_TRUE(fs.deviceNode(node)) << node;
    }
};

// Open-mode bits of a descriptor.
int accessFlags(int fd) { return ::fcntl(fd, F_GETFL); }

} // namespace

TEST_F(DeviceNodeTest, PathRules) {
    struct Row {
        std::string path;
        std::string opened; // node the descriptor refers to, root stripped
        bool bsg;
        int32_t csmi;
    };
    const std::vector<Row> rows = {
        {"/dev/mpt2ctl:CSMIDEVID:3", "/dev/mpt2ctl", false, 3},
        {"/dev/mpt2ctl:CSMIDEVID:12", "/dev/mpt2ctl", false, 12},
        {"/dev/mpt2ctl:CSMIDEVID:", "/dev/mpt2ctl", false, 0},
        {"/dev/mpt2ctl", "/dev/mpt2ctl", false, -1},
        {"/dev/bsg/0:0:0:0", "/dev/bsg/0:0:0:0", true, -1},
        {"/dev/bsg/ciss0:CSMIDEVID:1", "/dev/bsg/ciss0", true, 1},
        {"/dev/sg0", "/dev/sg0", false, -1},
        {"/dev/sda", "/dev/sda", false, -1},
    };
    for (const Row &row : rows) {
        DeviceNode node(row.path);
        ASSERT_TRUE(node.isOpen()) << row.path << ": error " << node.lastError();
        EXPECT_EQ(0u, node.lastError()) << row.path;
        EXPECT_EQ(row.opened, Sim::SimKernel::pathOfDescriptor(node.fd())) << row.path;
        EXPECT_EQ(row.opened, node.path()) << row.path;
        EXPECT_EQ(row.bsg, node.isBsg()) << row.path;
        EXPECT_EQ(row.csmi, node.csmiControllerNumber()) << row.path;
        EXPECT_EQ("", node.adapterId()) << row.path;
        EXPECT_EQ("", node.protocolNumber()) << row.path;
        EXPECT_EQ(O_RDWR, accessFlags(node.fd()) & O_ACCMODE) << row.path;
    }
}

TEST_F(DeviceNodeTest, OpenByAddressTakesFieldsAndModes) {
    DeviceAddress::Fields address;
    address[DeviceAddress::adapterId] = "/sys/devices/pci0000:00/0000:00:1c.0/0000:03:00.0";
    address[DeviceAddress::nodeName] = "/dev/mpt2ctl:CSMIDEVID:2";
    address[DeviceAddress::protocolNumber] = "3";

    DeviceNode readWrite(address);
    ASSERT_TRUE(readWrite.isOpen());
    EXPECT_EQ(address[DeviceAddress::adapterId], readWrite.adapterId());
    EXPECT_EQ("3", readWrite.protocolNumber());
    EXPECT_EQ(2, readWrite.csmiControllerNumber());
    EXPECT_EQ(O_RDWR, accessFlags(readWrite.fd()) & O_ACCMODE);
    EXPECT_EQ(0, accessFlags(readWrite.fd()) & O_NONBLOCK);

    // Read-only by address is also non-blocking (block-device reads).
    address[DeviceAddress::nodeName] = "/dev/sda";
    DeviceNode readOnly(address, true);
    ASSERT_TRUE(readOnly.isOpen());
    EXPECT_EQ(O_RDONLY, accessFlags(readOnly.fd()) & O_ACCMODE);
    EXPECT_NE(0, accessFlags(readOnly.fd()) & O_NONBLOCK);
    EXPECT_EQ(-1, readOnly.csmiControllerNumber());

    // Read-only by path blocks.
    DeviceNode byPath("/dev/sda", true);
    ASSERT_TRUE(byPath.isOpen());
    EXPECT_EQ(O_RDONLY, accessFlags(byPath.fd()) & O_ACCMODE);
    EXPECT_EQ(0, accessFlags(byPath.fd()) & O_NONBLOCK);
}

TEST_F(DeviceNodeTest, MissingNodeLeavesErrorAndNoDescriptor) {
    DeviceAddress::Fields address;
    address[DeviceAddress::adapterId] = "/sys/devices/x";
    address[DeviceAddress::nodeName] = "/dev/sg9";
    address[DeviceAddress::protocolNumber] = "5";
    DeviceNode node(address);
    EXPECT_FALSE(node.isOpen());
    EXPECT_EQ(-1, node.fd());
    EXPECT_EQ(uint32_t(ENOENT), node.lastError());
    EXPECT_EQ("/sys/devices/x", node.adapterId());

    // The node is looked up below the file-system root, not on the host.
    DeviceNode host("/dev/null");
    EXPECT_FALSE(host.isOpen());
    EXPECT_EQ(uint32_t(ENOENT), host.lastError());

    // A later successful open clears the error.
    EXPECT_TRUE(node.open(std::string("/dev/sg0")));
    EXPECT_EQ(0u, node.lastError());
    EXPECT_EQ("", node.adapterId());
    EXPECT_EQ("", node.protocolNumber());
}

// A node the user may not open (EACCES) is recorded whether it was to be
// opened read-write (a controller's commands) or read-only (a volume's
// identity and size), by path or by address, as its platform path without a
// ":CSMIDEVID:" suffix. A node that is not there, or that opens, is no
// denial. Each node is recorded once, in the order of its first denial. In a
// process of its own, which gives up root's right to open what a file's mode
// refuses.
TEST_F(DeviceNodeTest, ADeniedOpenIsRecordedInEitherMode) {
    TestUtil::inFreshProcess([this] {
        for (const char *node : {"/dev/sda", "/dev/mpt2ctl"})
            ASSERT_EQ(0, chmod(fs.hostPath(node).c_str(), 0)) << node;
        ASSERT_TRUE(TestUtil::dropCapabilities(TestUtil::FILE_ACCESS_OVERRIDE));
        const std::vector<std::string> none;
        const struct {
            const char *node;
            bool byAddress;
            bool readOnly;
            bool opens;
            std::vector<std::string> recorded;
        } rows[] = {
            {"/dev/sda", false, true, false, {"/dev/sda"}},
            {"/dev/sda", true, true, false, {"/dev/sda"}},
            {"/dev/sda", false, false, false, {"/dev/sda"}},
            {"/dev/mpt2ctl:CSMIDEVID:2", true, false, false, {"/dev/mpt2ctl"}},
            {"/dev/sg9", true, true, false, none},
            {"/dev/sg0", false, true, true, none},
        };
        for (const auto &row : rows) {
            Interface::SysMod::clearDeniedDeviceNodes();
            DeviceAddress::Fields address;
            address[DeviceAddress::nodeName] = row.node;
            DeviceNode node;
            const bool opened = row.byAddress ? node.open(address, row.readOnly)
                                              : node.open(std::string(row.node), row.readOnly);
            const std::string name = std::string(row.node) + (row.byAddress ? " by address" : "") +
                                     (row.readOnly ? " read-only" : " read-write");
            EXPECT_EQ(row.opens, opened) << name;
            EXPECT_EQ(row.recorded, Interface::SysMod::deniedDeviceNodes()) << name;
            for (const Interface::SysMod::DeniedNode &denied :
                 Interface::SysMod::deniedNodeRecords()) {
                EXPECT_EQ(Interface::SysMod::DeniedNode::OPEN, denied.refused) << name;
                EXPECT_EQ(EACCES, denied.error) << name;
                EXPECT_EQ("Permission denied", denied.errorText()) << name;
            }
        }
        Interface::SysMod::clearDeniedDeviceNodes();
        DeviceNode("/dev/sda", true);
        DeviceNode("/dev/mpt2ctl:CSMIDEVID:1");
        DeviceNode("/dev/sda");
        DeviceNode("/dev/mpt2ctl:CSMIDEVID:2");
        EXPECT_EQ((std::vector<std::string>{"/dev/sda", "/dev/mpt2ctl"}),
                  Interface::SysMod::deniedDeviceNodes())
            << "each once, in order";
        Interface::SysMod::clearDeniedDeviceNodes();
        EXPECT_EQ(none, Interface::SysMod::deniedDeviceNodes());
    });
}

// A command the kernel refuses the caller (EPERM or EACCES) is a denial of
// the node it was sent through, recorded as a refused open is: by its
// platform path, once, as commands refused with their errno. A command
// failed for another reason (one the node does not take, an I/O error, a
// driver busy to the last attempt) is none, and so is the refusal of a
// query sent as one whose value the system may withhold.
TEST_F(DeviceNodeTest, ACommandRefusedTheCallerIsADenialOfItsNode) {
    const std::vector<std::string> none;
    const struct {
        const char *node;
        unsigned long request;
        int error;
        std::vector<std::string> recorded;
    } rows[] = {
        {"/dev/sg0", SG_IO, EPERM, {"/dev/sg0"}},
        {"/dev/sda", SG_IO, EACCES, {"/dev/sda"}},
        {"/dev/nvme0", NVME_ADMIN, EACCES, {"/dev/nvme0"}},
        {"/dev/mpt2ctl:CSMIDEVID:2", 0xCC770001, EPERM, {"/dev/mpt2ctl"}},
        {"/dev/sg0", SG_IO, EIO, none},
        {"/dev/sg0", SG_IO, ENOTTY, none},
        {"/dev/sg0", SG_IO, EINVAL, none},
        {"/dev/sg0", SG_IO, EOPNOTSUPP, none},
        {"/dev/sg0", SG_IO, EBUSY, none},
    };
    for (const auto &row : rows) {
        const std::string name = std::string(row.node) + " " + std::strerror(row.error);
        Sim::SimKernel &local = renewKernel(name);
        const std::string file(row.node, std::strcspn(row.node, ":"));
        local.addDevice(file).on(row.request, Sim::answerError(row.error));
        Interface::SysMod::clearDeniedDeviceNodes();
        DeviceNode node(row.node);
        ASSERT_TRUE(node.isOpen()) << name;
        uint32_t error = 0;
        EXPECT_FALSE(SendIoctl(node, uint32_t(row.request), nullptr, error, 1,
                               Interface::SysMod::REFUSAL_WITHHOLDS_VALUE))
            << name;
        EXPECT_EQ(uint32_t(row.error), error) << name;
        EXPECT_TRUE(Interface::SysMod::deniedDeviceNodes().empty()) << name << ", a query";
        EXPECT_FALSE(SendIoctl(node, uint32_t(row.request), nullptr, error, 1)) << name;
        EXPECT_EQ(uint32_t(row.error), error) << name;
        EXPECT_EQ(row.recorded, Interface::SysMod::deniedDeviceNodes()) << name;
        for (const Interface::SysMod::DeniedNode &denied : Interface::SysMod::deniedNodeRecords()) {
            EXPECT_EQ(Interface::SysMod::DeniedNode::COMMANDS, denied.refused) << name;
            EXPECT_EQ(row.error, denied.error) << name;
            EXPECT_EQ(std::strerror(row.error), denied.errorText()) << name;
        }
    }
    // Refused again, and through a second node: each node once, in order.
    Sim::SimKernel &local = renewKernel("two nodes");
    for (const char *path : {"/dev/sg0", "/dev/nvme0"})
        local.addDevice(path).on(SG_IO, Sim::answerError(EPERM));
    Interface::SysMod::clearDeniedDeviceNodes();
    DeviceNode first("/dev/sg0");
    DeviceNode second("/dev/nvme0");
    uint32_t error = 0;
    for (DeviceNode *node : {&first, &second, &first})
        EXPECT_FALSE(SendIoctl(*node, SG_IO, nullptr, error, 1));
    EXPECT_EQ((std::vector<std::string>{"/dev/sg0", "/dev/nvme0"}),
              Interface::SysMod::deniedDeviceNodes());
    Interface::SysMod::clearDeniedDeviceNodes();
}

namespace {
class CapturingStream : public Common::OutputStream {
public:
    void write(const char *bytes, const size_t &length) override { text.append(bytes, length); }
    std::string text;
};
} // namespace

TEST_F(DeviceNodeTest, FailedOpenIsLogged) {
    CapturingStream *capture = new CapturingStream;
    Common::DebugLog::addSink(0x1000, Common::shared_ptr<Common::OutputStream>(capture));
    DeviceNode node("/dev/sg9:CSMIDEVID:4");
    std::string logged = capture->text;
    Common::DebugLog::removeAllSinks();
    EXPECT_FALSE(node.isOpen());
    EXPECT_EQ(4, node.csmiControllerNumber());
    // The platform path is logged, without the suffix.
    EXPECT_NE(std::string::npos, logged.find("] Error opening node (/dev/sg9). Code: 0x00000002\n"))
        << logged;
}

TEST_F(DeviceNodeTest, CloseReopenAndDestructorReleaseTheDescriptor) {
    int first;
    {
        DeviceNode node("/dev/sg0");
        ASSERT_TRUE(node.isOpen());
        first = node.fd();
        // Reopening closes the earlier descriptor.
        ASSERT_TRUE(node.open(std::string("/dev/sda")));
        EXPECT_EQ("/dev/sda", Sim::SimKernel::pathOfDescriptor(node.fd()));
        // The earlier descriptor was closed first, so its number is taken again.
        EXPECT_EQ(first, node.fd());
        first = node.fd();
        node.close();
        EXPECT_FALSE(node.isOpen());
        EXPECT_EQ(-1, node.fd());
        EXPECT_EQ(-1, ::fcntl(first, F_GETFD));
        node.close(); // harmless twice
        ASSERT_TRUE(node.open(std::string("/dev/sg0")));
        first = node.fd();
    }
    EXPECT_EQ(-1, ::fcntl(first, F_GETFD)) << "destructor left the node open";
    EXPECT_EQ(EBADF, errno);
}

// --- SendIoctl through the simulated kernel ---------------------------------

TEST_F(DeviceNodeTest, BusyIsRetriedWithGrowingWaits) {
    const struct {
        const char *name;
        int error;
    } rows[] = {{"EBUSY", EBUSY}, {"EAGAIN", EAGAIN}};
    for (const auto &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        Sim::SimDevice &device = local.addDevice("/dev/sg0");
        device.expectFailure(SG_IO, row.error, 3);
        device.expectResult(SG_IO, 0);

        DeviceNode node("/dev/sg0");
        ASSERT_TRUE(node.isOpen());
        sg_io_hdr_t header;
        std::memset(&header, 0, sizeof(header));
        header.interface_id = 'S';
        uint32_t error = 12345;
        EXPECT_TRUE(SendIoctl(node, SG_IO, &header, error, 10)) << row.name;
        EXPECT_EQ(0u, error) << row.name;
        EXPECT_EQ(std::vector<unsigned>({1, 2, 4}), sleeps.seconds()) << row.name;
        ASSERT_EQ(4u, local.calls().size()) << row.name;
        for (const Sim::SimCall &call : local.calls()) {
            EXPECT_EQ("/dev/sg0", call.path) << row.name;
            EXPECT_EQ(node.fd(), call.fd) << row.name;
            EXPECT_EQ((unsigned long)SG_IO, call.request) << row.name;
        }
        EXPECT_TRUE(Sim::consumed(local)) << row.name;
    }
}

TEST_F(DeviceNodeTest, OtherErrorsAreNotRetried) {
    for (int failure : {EINVAL, ENOTTY, EIO, EPERM}) {
        Sim::SimKernel &local = renewKernel(std::to_string(failure));
        local.addDevice("/dev/sg0").expectFailure(SG_IO, failure, 1);
        DeviceNode node("/dev/sg0");
        uint32_t error = 0;
        EXPECT_FALSE(SendIoctl(node, SG_IO, nullptr, error, 10)) << failure;
        EXPECT_EQ(uint32_t(failure), error) << failure;
        EXPECT_EQ(1u, local.calls().size()) << failure;
        EXPECT_TRUE(sleeps.seconds().empty()) << failure;
        local.expectAllConsumed();
    }
}

TEST_F(DeviceNodeTest, AttemptsAreCapped) {
    struct Row {
        uint32_t maxAttempts;
        size_t calls;
        std::vector<unsigned> sleeps;
    };
    const std::vector<Row> rows = {
        {10, 10, {1, 2, 4, 8, 10, 10, 10, 10, 10}},
        {3, 3, {1, 2}},
        {1, 1, {}},
        {0, 1, {}},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel("max " + std::to_string(row.maxAttempts));
        local.addDevice("/dev/sg0").on(SG_IO, Sim::answerError(EBUSY));
        DeviceNode node("/dev/sg0");
        uint32_t error = 0;
        EXPECT_FALSE(SendIoctl(node, SG_IO, nullptr, error, row.maxAttempts))
            << "max " << row.maxAttempts;
        EXPECT_EQ(uint32_t(EBUSY), error) << "max " << row.maxAttempts;
        EXPECT_EQ(row.calls, local.calls().size()) << "max " << row.maxAttempts;
        EXPECT_EQ(row.sleeps, sleeps.seconds()) << "max " << row.maxAttempts;
    }
    // With the maximum every caller uses, the waits add up to 65 seconds.
    unsigned total = 0;
    for (unsigned s : rows[0].sleeps)
        total += s;
    EXPECT_EQ(65u, total);
}

TEST_F(DeviceNodeTest, NvmeAdminCompletionStatus) {
    struct Row {
        const char *name;
        int status;
        bool ok;
        uint32_t error;
    };
    const std::vector<Row> rows = {
        {"success", 0, true, 0},
        {"invalid field", 0x0002, false, 2},
        {"do-not-retry bit dropped", 0x4002, false, 2},
        {"status code type kept", 0x0281, false, 0x281},
        {"bits above 0x7FF dropped", 0x0800, true, 0},
    };
    for (const Row &row : rows) {
        Sim::SimKernel &local = renewKernel(row.name);
        local.addDevice("/dev/nvme0").expectResult(NVME_ADMIN, row.status);
        DeviceNode node("/dev/nvme0");
        Interface::SysMod::Command::NVMERequest request;
        request.command.opcode = 0x06; // identify
        request.command.cdw10 = 1;
        uint32_t error = 99;
        EXPECT_EQ(row.ok, SendIoctl(node, NVME_ADMIN, &request.command, error, 10)) << row.name;
        EXPECT_EQ(row.error, error) << row.name;
        // The argument was recorded as sent.
        ASSERT_EQ(1u, local.calls().size()) << row.name;
        const Sim::SimCall &call = local.calls()[0];
        ASSERT_EQ(sizeof(request.command), call.argBytes.size()) << row.name;
        EXPECT_EQ(0, std::memcmp(&request.command, call.argBytes.data(), call.argBytes.size()))
            << row.name;
        local.expectAllConsumed();
    }

    // A non-negative result of any other request is plain success.
    Sim::SimKernel &local = renewKernel("another request");
    local.addDevice("/dev/sg0").expectResult(SG_IO, 2);
    DeviceNode node("/dev/sg0");
    uint32_t error = 99;
    EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 10));
    EXPECT_EQ(0u, error);
}

TEST_F(DeviceNodeTest, RepliesAndRecordsOfADecoder) {
    // A decoder sees the live argument, fills the reply and records what it read.
    Sim::SimDevice &device = kernel.addDevice("/dev/sg0");
    kernel.setArgumentSize(SG_IO, sizeof(sg_io_hdr_t));
    device.expect(SG_IO, [](Sim::SimCall &call) {
        sg_io_hdr_t *header = static_cast<sg_io_hdr_t *>(call.arg);
        const uint8_t *cdb = header->cmdp;
        call.records["cdb"] = Sim::Bytes(cdb, cdb + header->cmd_len);
        header->status = 0x02;
        return 0;
    });
    uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    sg_io_hdr_t header;
    std::memset(&header, 0, sizeof(header));
    header.interface_id = 'S';
    header.cmdp = cdb;
    header.cmd_len = sizeof(cdb);

    DeviceNode node("/dev/sg0");
    uint32_t error = 0;
    EXPECT_TRUE(SendIoctl(node, SG_IO, &header, error, 10));
    EXPECT_EQ(0x02, header.status);
    ASSERT_EQ(1u, kernel.callsFor(SG_IO).size());
    const Sim::SimCall call = kernel.callsFor(SG_IO)[0];
    EXPECT_EQ(Sim::Bytes(cdb, cdb + 6), call.records.at("cdb"));
    ASSERT_EQ(sizeof(header), call.argBytes.size());
    // The copy is the argument as sent, before the reply.
    EXPECT_EQ(0, reinterpret_cast<const sg_io_hdr_t *>(call.argBytes.data())->status);
    EXPECT_EQ(nullptr, call.arg);
    kernel.expectAllConsumed();
}

TEST_F(DeviceNodeTest, SimulatorReportsMissingAndUnansweredRequests) {
    {
        Sim::SimKernel &local = renewKernel("a step never sent");
        Sim::SimDevice &device = local.addDevice("/dev/sg0");
        device.expectResult(SG_IO, 0);
        device.expectFailure(NVME_ADMIN, EIO);
        DeviceNode node("/dev/sg0");
        uint32_t error = 0;
        EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 10));
        testing::AssertionResult consumed = Sim::consumed(local);
        EXPECT_FALSE(consumed);
        EXPECT_NE(std::string::npos, std::string(consumed.message()).find("never sent"))
            << consumed.message();
        allowUnconsumedSteps("the report of a step never sent is under test");
    }
    {
        // A node without a device and a request without an answer.
        Sim::SimKernel &local = renewKernel("a node without a device");
        local.addDevice("/dev/sg0");
        DeviceNode sg("/dev/sg0");
        DeviceNode sda("/dev/sda");
        uint32_t error = 0;
        EXPECT_FALSE(SendIoctl(sg, SG_IO, nullptr, error, 10));
        EXPECT_EQ(uint32_t(ENOTTY), error);
        EXPECT_FALSE(SendIoctl(sda, SG_IO, nullptr, error, 10));
        EXPECT_EQ(uint32_t(ENOTTY), error);
        EXPECT_FALSE(SendIoctl(DeviceNode(), SG_IO, nullptr, error, 10));
        EXPECT_EQ(uint32_t(EBADF), error);
        testing::AssertionResult consumed = Sim::consumed(local);
        EXPECT_FALSE(consumed);
        EXPECT_NE(std::string::npos, std::string(consumed.message()).find("/dev/sda"))
            << consumed.message();
        allowUnansweredRequests("the report of requests without an answer is under test");
    }
    // A renewed kernel answers afresh.
    renewKernel("after the reports");
    kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0);
    DeviceNode node("/dev/sg0");
    uint32_t error = 0;
    EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 10));
    kernel.expectAllConsumed();
}

namespace {

// A SCSI adapter below a root port with a disk (its sg, bsg and block nodes,
// a partition); NVMe controllers on the host bridge's bus, one with a
// namespace's path under the kernel's multipath and two more with the paths
// of another (nvme9 and nvme10); a controller on a fabric with a path of a
// third; a tciss controller's volume with a partition; and a volume management
// device with an NVMe controller and its namespace in its domain 10000, below
// that domain's root port.
void layOutNodeFunctions(Sim::FakeMachine &machine) {
    Sim::FakeFs &fs = machine.fs();
    const std::string vmdBus = Sim::FakeMachine::pciDevicePath("0000:00:0e.0") + "/pci10000:00";
    std::vector<Sim::PciAdapterDesc> functions = {
        {"0000:00:1c.0", 0x1c7a, 0x0a40, 0x1c7a, 0x0a40, "pcieport", "0x060400"},
        {"0000:03:00.0", 0x10f0, 0x0a30, 0x10f0, 0x4a01, "zsas", "0x010700"},
        {"0000:00:02.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"},
        {"0000:00:03.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"},
        {"0000:00:04.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"},
        {"0000:0b:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "tciss", "0x010400"},
        {"0000:00:0e.0", 0x1c7a, 0x0b50, 0x1c7a, 0x0b50, "vmd", "0x010400"},
        {"10000:00:01.0", 0x1c7a, 0x0a40, 0x1c7a, 0x0a40, "pcieport", "0x060400"},
        {"10000:01:00.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"}};
    functions[1].parent = Sim::FakeMachine::pciDevicePath("0000:00:1c.0");
    functions[7].parent = vmdBus;
    functions[8].parent = vmdBus + "/10000:00:01.0";
    for (const Sim::PciAdapterDesc &function : functions)
        machine.addPciAdapter(function);
    machine.addScsiHost({0, "zsas", "0000:03:00.0"});
    Sim::ScsiDeviceDesc disk;
    disk.sg = "sg0";
    disk.bsg = true;
    machine.addScsiDevice(disk);
    const struct {
        const char *address;
        const char *name;
    } controllers[] = {{"0000:00:02.0", "nvme0"},
                       {"0000:00:03.0", "nvme9"},
                       {"0000:00:04.0", "nvme10"},
                       {"10000:01:00.0", "nvme7"}};
    for (const auto &controller : controllers) {
        Sim::NvmeControllerDesc desc;
        desc.pciAddress = controller.address;
        desc.name = controller.name;
        machine.addNvmeController(desc);
    }
    ASSERT_TRUE(machine.ok());

    Sim::FakeBlockDevice sda;
    sda.name = "sda";
    sda.adapter = machine.pciFunctionPath("0000:03:00.0");
    sda.deviceDir = "host0/target0:0:0/0:0:0:0";
    sda.partitions = {{"sda1", "2048", "1024"}};
    Sim::FakeBlockDevice tciss;
    tciss.name = "tciss!c0d0";
    tciss.adapter = machine.pciFunctionPath("0000:0b:00.0");
    tciss.deviceDir = "tciss0/c0d0";
    tciss.partitions = {{"tciss!c0d0p1", "63", "100"}};
    Sim::FakeBlockDevice vmdNamespace;
    vmdNamespace.name = "nvme7n1";
    vmdNamespace.adapter = machine.pciFunctionPath("10000:01:00.0");
    vmdNamespace.deviceDir = "nvme/nvme7";
    vmdNamespace.blockDir = "nvme/nvme7/nvme7n1";
    for (const Sim::FakeBlockDevice *device : {&sda, &tciss, &vmdNamespace})
        ASSERT_TRUE(Sim::installBlockDevice(fs, *device)) << device->name;

    // Subsystem 1's namespace through nvme0, with a partition; subsystem 4's
    // through nvme10 and nvme9; subsystem 6's through nvme5 on a fabric.
    const struct {
        std::string adapter;
        unsigned subsystem, controller;
    } paths[] = {{Sim::FakeMachine::pciDevicePath("0000:00:02.0"), 1, 0},
                 {Sim::FakeMachine::pciDevicePath("0000:00:04.0"), 4, 10},
                 {Sim::FakeMachine::pciDevicePath("0000:00:03.0"), 4, 9},
                 {"/sys/devices/virtual/nvme-fabrics/ctl", 6, 5}};
    for (const auto &path : paths) {
        Sim::FakeMultipathNamespace ns;
        ns.adapter = path.adapter;
        ns.subsystem = path.subsystem;
        ns.controller = path.controller;
        // A second path of a head: its disk below the controller, which the
        // subsystem links.
        const bool second = path.controller == 9;
        ASSERT_TRUE(second ? fs.mkdir(ns.pathPath()) : Sim::installMultipathNamespace(fs, ns))
            << ns.pathName();
        if (second) {
            const std::string subsystem = ns.headPath().substr(0, ns.headPath().rfind('/'));
            ASSERT_TRUE(machine.relativeLink(subsystem + "/nvme9", path.adapter + "/nvme/nvme9"));
        }
    }
    ASSERT_TRUE(machine.relativeLink("/sys/class/nvme/nvme5",
                                     "/sys/devices/virtual/nvme-fabrics/ctl/nvme/nvme5"));
    const std::string head = "/sys/devices/virtual/nvme-subsystem/nvme-subsys1/nvme1n1";
    ASSERT_TRUE(fs.mkdir(head + "/nvme1n1p1"));
    ASSERT_TRUE(machine.relativeLink("/sys/class/block/nvme1n1p1", head + "/nvme1n1p1"));
}

} // namespace

// The PCI function a node lies below is the nearest one above its sysfs
// entry, not a bridge's above that; a block device's entry is found by its
// sysfs name ("!" for "/"), a partition's too; a multipath head's is that of
// the lowest-numbered controller on a PCI function holding a path to it; a
// domain has four hex digits or more. A node of a virtual device, of none of
// these classes or not in /dev has none.
TEST_F(DeviceNodeTest, PciFunctionOfNode) {
    layOutNodeFunctions(machine);
    const struct {
        const char *node;
        const char *function;
    } rows[] = {
        {"/dev/sda", "0000:03:00.0"},
        {"/dev/sda1", "0000:03:00.0"},
        {"/dev/sg0", "0000:03:00.0"},
        {"/dev/bsg/0:0:0:0", "0000:03:00.0"},
        {"/dev/nvme0", "0000:00:02.0"},
        {"/dev/nvme1n1", "0000:00:02.0"},
        {"/dev/nvme1n1p1", "0000:00:02.0"},
        {"/dev/nvme4n1", "0000:00:03.0"},
        {"/dev/nvme6n1", ""},
        {"/dev/tciss/c0d0", "0000:0b:00.0"},
        {"/dev/tciss/c0d0p1", "0000:0b:00.0"},
        {"/dev/nvme7", "10000:01:00.0"},
        {"/dev/nvme7n1", "10000:01:00.0"},
        {"/dev/mpt2ctl", ""},
        {"/dev/sdz", ""},
        {"/dev/", ""},
        {"/sys/block/sda", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.function, Interface::SysMod::pciFunctionOfNode(row.node)) << row.node;
}

TEST(SendIoctlSeams, DefaultsReachTheRealSystem) {
    // Without a simulated kernel the real ioctl answers; a regular file knows FIONREAD only.
    std::string name = TestUtil::temporaryFolder() + "/vardex-ioctl-XXXXXX";
    int fd = ::mkstemp(&name[0]);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(3, ::write(fd, "abc", 3));
    ::close(fd);
    {
        DeviceNode file{name};
        ASSERT_TRUE(file.isOpen());
        int pending = -1;
        uint32_t error = 99;
        EXPECT_TRUE(SendIoctl(file, FIONREAD, &pending, error, 10));
        EXPECT_EQ(0u, error);
        EXPECT_EQ(3, pending);
        EXPECT_FALSE(SendIoctl(file, SG_IO, nullptr, error, 10));
        EXPECT_EQ(uint32_t(ENOTTY), error);
    }
    ::unlink(name.c_str());

    EXPECT_EQ("/dev/sg0", Interface::SysMod::rootedPath("/dev/sg0"));
    {
        Sim::FakeFs fs;
        EXPECT_EQ(fs.root() + "/dev/sg0", Interface::SysMod::rootedPath("/dev/sg0"));
        EXPECT_EQ("relative/x", Interface::SysMod::rootedPath("relative/x"));
        EXPECT_EQ("/dev/sg0", Interface::SysMod::unrootedPath(fs.root() + "/dev/sg0"));
        EXPECT_EQ("/", Interface::SysMod::unrootedPath(fs.root()));
        EXPECT_EQ(fs.root() + "x/y", Interface::SysMod::unrootedPath(fs.root() + "x/y"));
        EXPECT_EQ("/elsewhere", Interface::SysMod::unrootedPath("/elsewhere"));
    }
    EXPECT_EQ("", Interface::SysMod::getFileSystemRoot());
}
