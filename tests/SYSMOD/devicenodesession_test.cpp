#include "devicenode.h"
#include "interfacesysmodcommand.h"

#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <scsi/sg.h>

using namespace Interface::SysMod;
using CommandTest::Address;

namespace {

const char *const SESSION_FIRST_NODE = "/dev/sg1";
const char *const SESSION_SECOND_NODE = "/dev/sg2";

class DeviceNodeSessionTest : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        for (const char *node : {SESSION_FIRST_NODE, SESSION_SECOND_NODE}) {
            ASSERT_TRUE(fs.deviceNode(node)) << node;
            kernel.addDevice(node).on(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
        }
    }

    // The openings the kernel saw per node since the last look.
    std::map<std::string, size_t> takeOpens() {
        std::map<std::string, size_t> opens = kernel.opensSeen();
        kernel.clearOpensSeen();
        return opens;
    }

    // The descriptors the calls so far came through.
    std::set<int> descriptorsUsed() const {
        std::set<int> used;
        for (const Sim::SimCall &call : kernel.calls())
            used.insert(call.fd);
        return used;
    }
};

// TEST UNIT READY to the node over SG_IO; the answer of the send.
bool sessionTestUnitReady(const char *node, const std::string &adapter = std::string()) {
    static const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    Command::SCSIRequest request;
    request.direction = Command::DIRECTION_NONE;
    request.cdb = const_cast<uint8_t *>(cdb);
    request.cdbLength = 6;
    Address address;
    address.node = node;
    address.protocol = 5;
    DeviceAddress::Fields fields = address.fields();
    if (!adapter.empty())
        fields[DeviceAddress::adapterId] = adapter;
    return Command::SendSCSIRequest(DeviceAddress::join(fields), request);
}

bool descriptorIsOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

} // namespace

TEST_F(DeviceNodeSessionTest, EachNodeOpensOnceForTheSessionAndClosesWithIt) {
    {
        DeviceNodeSession session;
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE)) << round;
            EXPECT_TRUE(sessionTestUnitReady(SESSION_SECOND_NODE)) << round;
        }
        EXPECT_EQ(2u, DeviceNodeSession::heldCount());
        EXPECT_EQ(
            (std::map<std::string, size_t>{{SESSION_FIRST_NODE, 1}, {SESSION_SECOND_NODE, 1}}),
            takeOpens());
        const std::set<int> used = descriptorsUsed();
        ASSERT_EQ(2u, used.size());
        for (int fd : used)
            EXPECT_TRUE(descriptorIsOpen(fd)) << fd;
    }
    // Every descriptor the session held is closed with it.
    EXPECT_EQ(0u, DeviceNodeSession::heldCount());
    for (int fd : descriptorsUsed())
        EXPECT_FALSE(descriptorIsOpen(fd)) << fd;

    // Without a session every command opens its node for itself.
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE)) << round;
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_FIRST_NODE, 3}}), takeOpens());
    EXPECT_EQ(0u, DeviceNodeSession::heldCount());
}

TEST_F(DeviceNodeSessionTest, AFailedCommandOrOpenIsTriedAgainOnAFreshNode) {
    DeviceNodeSession session;
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    // The driver fails one request: that node is closed, the next command
    // opens it again and keeps it.
    kernel.device(SESSION_FIRST_NODE)->expectFailure(SG_IO, EIO);
    EXPECT_FALSE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_EQ(0u, DeviceNodeSession::heldCount());
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_FIRST_NODE, 2}}), takeOpens());
    EXPECT_EQ(1u, DeviceNodeSession::heldCount());

    // A node that does not open is not kept: each command tries it again,
    // and once it is there the next command opens it and keeps it.
    const char *const late = "/dev/sg7";
    EXPECT_FALSE(sessionTestUnitReady(late));
    EXPECT_FALSE(sessionTestUnitReady(late));
    EXPECT_EQ(1u, DeviceNodeSession::heldCount());
    ASSERT_TRUE(fs.deviceNode(late));
    kernel.addDevice(late).on(SG_IO, Sim::answerSgIo(Sim::ScsiReply()));
    EXPECT_TRUE(sessionTestUnitReady(late));
    EXPECT_TRUE(sessionTestUnitReady(late));
    EXPECT_EQ((std::map<std::string, size_t>{{late, 1}}), takeOpens());
    EXPECT_EQ(2u, DeviceNodeSession::heldCount());

    // Closed by hand, the nodes are opened again by the next commands.
    session.closeAll();
    EXPECT_EQ(0u, DeviceNodeSession::heldCount());
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_FIRST_NODE, 1}}), takeOpens());
    kernel.expectAllConsumed();
}

TEST_F(DeviceNodeSessionTest, AHeldNodeTakesTheFieldsOfEachAddressOrPath) {
    DeviceNodeSession session;
    Address address;
    address.node = SESSION_FIRST_NODE;
    address.protocol = 5;
    DeviceAddress::Fields first = address.fields();
    first[DeviceAddress::adapterId] = "/sys/devices/first";
    DeviceAddress::Fields second = first;
    second[DeviceAddress::adapterId] = "/sys/devices/second";
    second[DeviceAddress::protocolNumber] = "0";

    int fd = -1;
    {
        RequestNode use(first);
        ASSERT_TRUE(use.node().isOpen());
        EXPECT_EQ("/sys/devices/first", use.node().adapterId());
        EXPECT_EQ("5", use.node().protocolNumber());
        fd = use.node().fd();
    }
    {
        RequestNode use(second);
        EXPECT_EQ(fd, use.node().fd());
        EXPECT_EQ("/sys/devices/second", use.node().adapterId());
        EXPECT_EQ("0", use.node().protocolNumber());
    }
    // Opened by path, the same file in the same mode is the same node, less
    // the address's fields; a read-only opening is another node.
    {
        RequestNode use(std::string(SESSION_FIRST_NODE) + DeviceNode::CSMI_SUFFIX + "3");
        EXPECT_EQ(fd, use.node().fd());
        EXPECT_EQ("", use.node().adapterId());
        EXPECT_EQ("", use.node().protocolNumber());
        EXPECT_EQ(3, use.node().csmiControllerNumber());
    }
    {
        RequestNode use{std::string(SESSION_FIRST_NODE)};
        EXPECT_EQ(fd, use.node().fd());
        EXPECT_EQ(-1, use.node().csmiControllerNumber());
    }
    {
        RequestNode use(first, true);
        ASSERT_TRUE(use.node().isOpen());
        EXPECT_NE(fd, use.node().fd());
    }
    EXPECT_EQ(2u, DeviceNodeSession::heldCount());
}

TEST_F(DeviceNodeSessionTest, ARequestSentWhileOneIsUnderWayOnTheNodeOpensItsOwn) {
    DeviceNodeSession session;
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    bool inner = false;
    kernel.device(SESSION_FIRST_NODE)->expect(SG_IO, [&inner](Sim::SimCall &call) {
        inner =
            sessionTestUnitReady(SESSION_FIRST_NODE) && sessionTestUnitReady(SESSION_SECOND_NODE);
        return Sim::answerSgIo(Sim::ScsiReply())(call);
    });
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_TRUE(inner);
    // The inner request to the busy node opened its own, which it closed;
    // the held node served the outer ones, and the other node is held now.
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_FIRST_NODE, 2}, {SESSION_SECOND_NODE, 1}}),
              takeOpens());
    EXPECT_EQ(2u, DeviceNodeSession::heldCount());
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_TRUE(takeOpens().empty());
    kernel.expectAllConsumed();
}

TEST_F(DeviceNodeSessionTest, OverlappingSessionsShareTheirNodesAcrossThreads) {
    DeviceNodeSession outer;
    {
        DeviceNodeSession inner;
        EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    }
    // The inner session's end leaves the node open for the outer one.
    EXPECT_EQ(1u, DeviceNodeSession::heldCount());
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_FIRST_NODE, 1}}), takeOpens());

    // A report's thread, with a session of its own, sends through the node
    // already held; the node this thread holds in use is not lent, the report
    // opens its own. Its closeAll closes every node (the one in use when its
    // use ends), and the commands after it open theirs again.
    std::unique_ptr<RequestNode> busy(new RequestNode(std::string(SESSION_SECOND_NODE)));
    ASSERT_TRUE(busy->node().isOpen());
    const int busyFd = busy->node().fd();
    std::thread report([] {
        DeviceNodeSession nodes;
        EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
        EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
        EXPECT_TRUE(sessionTestUnitReady(SESSION_SECOND_NODE));
        EXPECT_EQ(2u, DeviceNodeSession::heldCount());
        nodes.closeAll();
        EXPECT_EQ(0u, DeviceNodeSession::heldCount());
    });
    report.join();
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_SECOND_NODE, 1}}), takeOpens());
    EXPECT_TRUE(descriptorIsOpen(busyFd));
    busy.reset();
    EXPECT_FALSE(descriptorIsOpen(busyFd));
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_TRUE(sessionTestUnitReady(SESSION_FIRST_NODE));
    EXPECT_EQ((std::map<std::string, size_t>{{SESSION_FIRST_NODE, 1}}), takeOpens());
    EXPECT_EQ(1u, DeviceNodeSession::heldCount());
}

TEST_F(DeviceNodeSessionTest, ANodeLetGoWhileInUseClosesWhenItsUseEnds) {
    int fd = -1;
    {
        DeviceNodeSession session;
        RequestNode use{std::string(SESSION_FIRST_NODE)};
        ASSERT_TRUE(use.node().isOpen());
        fd = use.node().fd();
        session.closeAll();
        EXPECT_EQ(0u, DeviceNodeSession::heldCount());
        EXPECT_TRUE(descriptorIsOpen(fd));
        // The next use opens the node again.
        {
            RequestNode next{std::string(SESSION_FIRST_NODE)};
            EXPECT_NE(fd, next.node().fd());
        }
        EXPECT_TRUE(descriptorIsOpen(fd));
    }
    EXPECT_FALSE(descriptorIsOpen(fd));
    EXPECT_EQ(0u, DeviceNodeSession::heldCount());

    // The last session ends while a use is under way: the use keeps its node
    // until it ends.
    std::unique_ptr<DeviceNodeSession> session(new DeviceNodeSession);
    {
        RequestNode use{std::string(SESSION_FIRST_NODE)};
        fd = use.node().fd();
        session.reset();
        EXPECT_TRUE(descriptorIsOpen(fd));
        EXPECT_TRUE(use.node().isOpen());
    }
    EXPECT_FALSE(descriptorIsOpen(fd));
}
