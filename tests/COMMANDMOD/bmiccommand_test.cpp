#include "bmiccommand.h"

#include "commandcache.h"
#include "commandsleep.h"
#include "koralversion.h"
#include "transport.h"

#include "KORALMOD/standins.h"
#include "SYSMOD/commandtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_arraycontroller.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "testutil/logcapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using CommandTest::Address;
using Sim::Bytes;
using Sim::SimBmicAnswer;

namespace {

const char *const CISS_NODE = "/dev/tciss/c0d0";
const char *const CONTROLLER_LUN = "CISS:0000000000000000";
const char *const RETRY_LINE = "BMIC COMMAND RETRY";

std::string controllerAddress() {
    Address address;
    address.node = CISS_NODE;
    address.protocol = 0;
    address.protocolAddress = CONTROLLER_LUN;
    address.parentAddress = CONTROLLER_LUN;
    return address.text();
}

// The pauses execute asked for, instead of sleeping.
std::vector<int> g_pauses;
void countPause(int milliseconds) { g_pauses.push_back(milliseconds); }

size_t countLines(TestUtil::LogCapture &log, const std::string &text) {
    size_t count = 0;
    for (const std::string &line : log.lines())
        if (line == text)
            ++count;
    return count;
}

// A controller command of its own: a 64-byte read of one opcode through the
// base send, counting the three steps execute runs.
class CountingCommand : public BmicCommand {
public:
    explicit CountingCommand(uint8_t opcode) : m_opcode(opcode), m_data(64, 0) {}

    int prepares = 0;
    int sends = 0;
    int completes = 0;

protected:
    void prepare() override { ++prepares; }
    bool send(BMICDevice &device) override {
        ++sends;
        m_request.opcode = m_opcode;
        m_request.direction = 0;
        m_request.data = m_data.data();
        m_request.dataLength = uint32_t(m_data.size());
        return BmicCommand::send(device);
    }
    void complete() override { ++completes; }

private:
    uint8_t m_opcode;
    Bytes m_data;
};

// A transport that answers every send by writing the request's outcome
// fields as scripted, and notes what each send found in the request.
class ScriptedTransport : public BMICDevice {
public:
    struct Outcome {
        bool result = false;
        uint32_t lowLevelStatus = 0;
        uint16_t commandStatus = 0;
        uint8_t scsiStatus = 0;
        Bytes sense;          // written into the sense buffer when not empty
        int senseLength = -1; // not negative: written into the request's senseLength
    };
    struct Seen {
        uint32_t senseLength = 0;
        bool senseBuffer = false;
        uint8_t senseByte2 = 0;
        uint32_t timeout = 0;
    };

    std::vector<Outcome> outcomes; // one per send; the last one repeats
    std::vector<Seen> seen;

    uint16_t getMaxLogicalDrives() override { return 0; }
    uint16_t getMaxPhysicalDrives() override { return 0; }
    uint32_t getOpcodeCounter(uint8_t) override { return 0; }
    void setOpcodeCounter(uint8_t, uint32_t) override {}
    bool sendBMIC(BmicCommand &command) override {
        Interface::SysMod::Command::BMICRequest &request = *command.request();
        Seen now;
        now.senseLength = request.senseLength;
        now.senseBuffer = request.sense != nullptr;
        now.senseByte2 = request.sense != nullptr ? request.sense[2] : 0;
        now.timeout = request.timeout;
        seen.push_back(now);
        const Outcome &out = outcomes[std::min(seen.size(), outcomes.size()) - 1];
        request.lowLevelStatus = out.lowLevelStatus;
        request.commandStatus = out.commandStatus;
        request.scsiStatus = out.scsiStatus;
        if (!out.sense.empty())
            std::memcpy(request.sense, out.sense.data(), std::min<size_t>(out.sense.size(), 32));
        if (out.senseLength >= 0)
            request.senseLength = uint32_t(out.senseLength);
        return out.result;
    }
};

// --- stand-in devices: a controller and a drive that forwards to it ------------

Core::OperationReturn unreachable() {
    return Core::OperationReturn(
        Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
}

class TestController
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, TestController>,
      public ConcreteBMICDevice {
public:
    explicit TestController(const std::string &address) : ConcreteBMICDevice(address, 32, 128) {}
    TestController(const TestController &other) = default;

    std::string BuildUniqueId() override { return nestedId("C:", getAddress()); }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override { return unreachable(); }
};

class TestDrive
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, TestDrive>,
      public BMICForwardDevice {
public:
    explicit TestDrive(const std::string &key) : m_key(key) {}
    TestDrive(const TestDrive &other) = default;

    std::string BuildUniqueId() override { return nestedId(",D:", m_key); }
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override { return unreachable(); }

private:
    std::string m_key;
};

class BmicCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCommandCache();
        Interface::KORALMod::m_enableProfiling = false;
        g_pauses.clear();
        m_previousSleep = Interface::CommandMod::setSleepMilliseconds(&countPause);
        ASSERT_TRUE(fs.deviceNode(CISS_NODE));
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(CISS_NODE);
    }
    void TearDown() override {
        Interface::CommandMod::setSleepMilliseconds(m_previousSleep);
        resetCommandCache();
    }

    Sim::FakeFs fs;
    Sim::SimKernel kernel;
    Sim::SimArrayController *ctrl = nullptr;
    ConcreteBMICDevice controller{controllerAddress(), 32, 128};

private:
    Interface::CommandMod::SleepMillisecondsFunction m_previousSleep = nullptr;
};

SimBmicAnswer withScsiStatus(SimBmicAnswer answer, uint8_t scsiStatus) {
    answer.scsiStatus = scsiStatus;
    return answer;
}

SimBmicAnswer withCommandStatus(SimBmicAnswer answer, int commandStatus) {
    answer.commandStatus = commandStatus;
    return answer;
}

SimBmicAnswer withSense(const Bytes &sense) {
    SimBmicAnswer answer = SimBmicAnswer::checkCondition(0, 0, 0);
    answer.sense = sense;
    return answer;
}

Bytes senseWithByte2(uint8_t byte2, uint8_t asc) {
    Bytes sense = Sim::fixedSense(0, asc, 0);
    sense[2] = byte2;
    return sense;
}

} // namespace

TEST_F(BmicCommandTest, StartsWithItsDefaultsAndKeepsWhatItIsGiven) {
    BmicCommand command;
    EXPECT_EQ(60, command.retryLimit());
    EXPECT_FALSE(command.skipCacheStore());
    EXPECT_FALSE(command.skipCacheLookup());
    EXPECT_EQ(0u, command.timeout());
    const Interface::SysMod::Command::BMICRequest &request = *command.request();
    EXPECT_EQ(0u, request.direction);
    EXPECT_EQ(0u, request.opcode);
    EXPECT_EQ(0u, request.blockNumber);
    EXPECT_EQ(0u, request.driveIndex);
    EXPECT_EQ(nullptr, request.data);
    EXPECT_EQ(nullptr, request.sense);
    EXPECT_EQ(0u, request.senseLength);
    EXPECT_EQ(0u, request.blockCount);

    command.setRetryLimit(0);
    command.setSkipCacheStore(true);
    command.setSkipCacheLookup(true);
    command.setTimeout(60);
    EXPECT_EQ(0, command.retryLimit());
    EXPECT_TRUE(command.skipCacheStore());
    EXPECT_TRUE(command.skipCacheLookup());
    EXPECT_EQ(60u, command.timeout());
}

TEST_F(BmicCommandTest, TheBaseSendsTheRequestAsItStandsWithTheTimeout) {
    ctrl->setBmicReply(0x11, CommandTest::pattern(64, 3));
    BmicCommand command;
    Bytes data(64, 0);
    command.request()->opcode = 0x11;
    command.request()->blockNumber = 0x01020304;
    command.request()->data = data.data();
    command.request()->dataLength = 64;
    command.setTimeout(60);

    EXPECT_TRUE(command.execute(controller));
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(0x11);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x01020304u, sent[0].parameter);
    EXPECT_EQ(64u, sent[0].bufferSize);
    EXPECT_EQ(60u, sent[0].timeoutSeconds);
    EXPECT_EQ(CommandTest::pattern(64, 3), data);
    EXPECT_EQ(60u, command.request()->timeout);
    EXPECT_TRUE(command.isDelivered());
}

TEST_F(BmicCommandTest, RetriesExactlyTheRepliesThatAskForIt) {
    struct Row {
        const char *name;
        SimBmicAnswer first;
        bool retried;
    };
    const Row rows[] = {
        {"unit attention, ASC 0x29", SimBmicAnswer::checkCondition(6, 0x29, 0), true},
        {"unit attention, ASC 0x04", SimBmicAnswer::checkCondition(6, 0x04, 1), true},
        {"unit attention, ASC 0x3A", SimBmicAnswer::checkCondition(6, 0x3A, 0), true},
        {"not ready, ASC 0x04", SimBmicAnswer::checkCondition(2, 0x04, 1), true},
        {"illegal request, ASC 0x04", SimBmicAnswer::checkCondition(5, 0x04, 0), true},
        {"sense key in the low 4 bits of byte 2", withSense(senseWithByte2(0xE6, 0)), true},
        {"not ready, ASC 0x3A (no medium)", SimBmicAnswer::checkCondition(2, 0x3A, 0), false},
        {"medium error, ASC 0x04", SimBmicAnswer::checkCondition(3, 0x04, 0), false},
        {"illegal request, ASC 0x20", SimBmicAnswer::checkCondition(5, 0x20, 0), false},
        {"aborted command, ASC 0x04", SimBmicAnswer::checkCondition(0xB, 0x04, 0), false},
        {"descriptor sense read in fixed format",
         withSense(Sim::descriptorSense(6, 0x29, 0, Bytes())), false},
        {"busy with unit-attention sense",
         withScsiStatus(SimBmicAnswer::checkCondition(6, 0x29, 0), 0x08), false},
        {"good status with unit-attention sense",
         withCommandStatus(withScsiStatus(SimBmicAnswer::checkCondition(6, 0x29, 0), 0), 2), false},
    };
    uint8_t opcode = 0x20;
    for (const Row &row : rows) {
        ++opcode;
        g_pauses.clear();
        ctrl->setBmicReply(opcode, Bytes(64, 0x5A));
        ctrl->queueBmicAnswer(opcode, row.first);
        TestUtil::LogCapture log(1);
        CountingCommand command(opcode);
        bool result = command.execute(controller);

        size_t sends = row.retried ? 2 : 1;
        EXPECT_EQ(sends, ctrl->bmicCommandsFor(opcode).size()) << row.name;
        EXPECT_EQ(int(sends), command.sends) << row.name;
        EXPECT_EQ(row.retried ? 1u : 0u, countLines(log, RETRY_LINE)) << row.name;
        EXPECT_EQ(row.retried ? std::vector<int>{2000} : std::vector<int>(), g_pauses) << row.name;
        EXPECT_EQ(1, command.prepares) << row.name;
        EXPECT_EQ(1, command.completes) << row.name;
        if (row.retried) {
            // The verdict is the good second reply's.
            EXPECT_TRUE(result) << row.name;
            EXPECT_EQ(0, command.getScsiStatus()) << row.name;
            EXPECT_EQ(0, command.getSenseKey()) << row.name;
        } else {
            EXPECT_EQ(row.first.commandStatus == 2, result) << row.name;
            EXPECT_EQ(row.first.scsiStatus, command.getScsiStatus()) << row.name;
        }
    }
}

TEST_F(BmicCommandTest, TheRetryLimitCountsRetriesNotSends) {
    struct Row {
        const char *name;
        int limit; // negative: the default
        size_t sends;
    };
    const Row rows[] = {
        {"limit 0: one send, no line, no pause", 0, 1},
        {"limit 1", 1, 2},
        {"limit 3", 3, 4},
        {"default limit: one attempt and 60 retries", -1, 61},
    };
    uint8_t opcode = 0x40;
    for (const Row &row : rows) {
        ++opcode;
        g_pauses.clear();
        // A controller that never stops answering UNIT ATTENTION (command
        // status 0, so only the SCSI status fails the verdict).
        for (int i = 0; i < 70; ++i)
            ctrl->queueBmicAnswer(opcode,
                                  withCommandStatus(SimBmicAnswer::checkCondition(6, 0x29, 2), 0));
        TestUtil::LogCapture log(1);
        CountingCommand command(opcode);
        if (row.limit >= 0)
            command.setRetryLimit(uint8_t(row.limit));

        EXPECT_FALSE(command.execute(controller)) << row.name;
        EXPECT_EQ(row.sends, ctrl->bmicCommandsFor(opcode).size()) << row.name;
        // The line and the pause follow every reply asking for a retry, the
        // last one included, unless the limit is 0.
        size_t pauses = row.limit == 0 ? 0 : row.sends;
        EXPECT_EQ(pauses, countLines(log, RETRY_LINE)) << row.name;
        EXPECT_EQ(std::vector<int>(pauses, 2000), g_pauses) << row.name;
        EXPECT_EQ(1, command.prepares) << row.name;
        EXPECT_EQ(1, command.completes) << row.name;
        // The verdict of the last reply.
        EXPECT_TRUE(command.isDelivered()) << row.name;
        EXPECT_EQ(0, command.getCommandStatus()) << row.name;
        EXPECT_EQ(2, command.getScsiStatus()) << row.name;
        EXPECT_EQ(6, command.getSenseKey()) << row.name;
        EXPECT_EQ(0x29, command.getASC()) << row.name;
        EXPECT_EQ(2, command.getASCQ()) << row.name;
    }
}

TEST_F(BmicCommandTest, TheVerdictComesFromTheLastReply) {
    struct Row {
        const char *name;
        std::vector<SimBmicAnswer> answers; // empty: the opcode's plain reply
        bool result;
        bool delivered;
        uint32_t lowLevel;
        uint16_t commandStatus;
        uint8_t scsiStatus, key, asc, ascq;
        const char *text;
    };
    const Row rows[] = {
        {"good reply", {}, true, true, 0, 0, 0, 0, 0, 0, "ATTR_VALUE_STATUS_SUCCESS"},
        {"ioctl failure: not delivered",
         {SimBmicAnswer::failure(EIO)},
         false,
         false,
         uint32_t(EIO),
         0,
         0,
         0,
         0,
         0,
         "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"},
        {"underrun with CHECK CONDITION: both recorded, true",
         {withCommandStatus(SimBmicAnswer::checkCondition(3, 0x11, 1), 2)},
         true,
         true,
         0,
         2,
         2,
         3,
         0x11,
         1,
         "ATTR_VALUE_STATUS_SUCCESS"},
        {"overrun",
         {SimBmicAnswer::status(3)},
         true,
         true,
         0,
         3,
         0,
         0,
         0,
         0,
         "ATTR_VALUE_STATUS_SUCCESS"},
        {"target status without CHECK CONDITION",
         {SimBmicAnswer::status(1)},
         false,
         true,
         0,
         1,
         0,
         0,
         0,
         0,
         "ATTR_VALUE_STATUS_FAILURE"},
        {"invalid",
         {SimBmicAnswer::status(4)},
         false,
         true,
         0,
         4,
         0,
         0,
         0,
         0,
         "ATTR_VALUE_STATUS_FAILURE"},
        {"unknown opcode: target status, CHECK CONDITION, sense",
         {SimBmicAnswer::checkCondition(5, 0x20, 0)},
         false,
         true,
         0,
         1,
         2,
         5,
         0x20,
         0,
         "ATTR_VALUE_STATUS_FAILURE"},
    };
    uint8_t opcode = 0x60;
    for (const Row &row : rows) {
        ++opcode;
        ctrl->setBmicReply(opcode, Bytes(64, 0x33));
        for (const SimBmicAnswer &answer : row.answers)
            ctrl->queueBmicAnswer(opcode, answer);
        CountingCommand command(opcode);
        EXPECT_EQ(row.result, command.execute(controller)) << row.name;
        EXPECT_EQ(1u, ctrl->bmicCommandsFor(opcode).size()) << row.name;
        EXPECT_EQ(row.delivered, command.isDelivered()) << row.name;
        EXPECT_EQ(row.lowLevel, command.getLowLevelStatus()) << row.name;
        EXPECT_EQ(row.commandStatus, command.getCommandStatus()) << row.name;
        EXPECT_EQ(row.scsiStatus, command.getScsiStatus()) << row.name;
        EXPECT_EQ(row.scsiStatus, command.getDeviceStatus()) << row.name;
        EXPECT_EQ(row.key, command.getSenseKey()) << row.name;
        EXPECT_EQ(row.asc, command.getASC()) << row.name;
        EXPECT_EQ(row.ascq, command.getASCQ()) << row.name;
        EXPECT_STREQ(row.text, command.getStatusText()) << row.name;
    }
}

TEST_F(BmicCommandTest, EachRunStartsFromAResetStatus) {
    const uint8_t opcode = 0x70;
    ctrl->setBmicReply(opcode, Bytes(64, 0x44));
    ctrl->queueBmicAnswer(opcode, SimBmicAnswer::failure(EIO));
    ctrl->queueBmicAnswer(opcode, SimBmicAnswer::checkCondition(5, 0x24, 0));
    CountingCommand command(opcode);

    EXPECT_FALSE(command.execute(controller));
    EXPECT_FALSE(command.isDelivered());
    EXPECT_EQ(uint32_t(EIO), command.getLowLevelStatus());

    EXPECT_FALSE(command.execute(controller));
    EXPECT_TRUE(command.isDelivered());
    EXPECT_EQ(0u, command.getLowLevelStatus());
    EXPECT_EQ(5, command.getSenseKey());

    EXPECT_TRUE(command.execute(controller));
    EXPECT_EQ(0, command.getCommandStatus());
    EXPECT_EQ(0, command.getScsiStatus());
    EXPECT_EQ(0, command.getSenseKey());
    EXPECT_EQ(0, command.getASC());
    EXPECT_EQ(3, command.prepares);
    EXPECT_EQ(3, command.completes);
}

TEST_F(BmicCommandTest, SenseFieldsNeedMoreThanOneSenseByte) {
    struct Row {
        const char *name;
        int senseLength; // what the transport leaves in the request
        bool decoded;
    };
    const Row rows[] = {
        {"length 0", 0, false},
        {"length 1", 1, false},
        {"length 2", 2, true},
        {"length as given", -1, true},
    };
    for (const Row &row : rows) {
        ScriptedTransport transport;
        ScriptedTransport::Outcome out;
        out.commandStatus = 1;
        out.scsiStatus = 2;
        out.sense = Sim::fixedSense(3, 0x11, 2);
        out.senseLength = row.senseLength;
        transport.outcomes.push_back(out);
        BmicCommand command;
        command.setTimeout(9);

        EXPECT_FALSE(command.execute(transport)) << row.name;
        ASSERT_EQ(1u, transport.seen.size()) << row.name;
        EXPECT_TRUE(transport.seen[0].senseBuffer) << row.name;
        EXPECT_EQ(32u, transport.seen[0].senseLength) << row.name;
        EXPECT_EQ(0, transport.seen[0].senseByte2) << row.name;
        EXPECT_EQ(9u, transport.seen[0].timeout) << row.name;
        EXPECT_EQ(1, command.getCommandStatus()) << row.name;
        EXPECT_EQ(2, command.getScsiStatus()) << row.name;
        EXPECT_EQ(row.decoded ? 3 : 0, command.getSenseKey()) << row.name;
        EXPECT_EQ(row.decoded ? 0x11 : 0, command.getASC()) << row.name;
        EXPECT_EQ(row.decoded ? 2 : 0, command.getASCQ()) << row.name;
    }
}

TEST_F(BmicCommandTest, TheSenseBufferIsKeptAcrossAttempts) {
    // The retry decision reads the sense bytes whatever length the transport
    // left; the second attempt finds the first one's bytes and length.
    ScriptedTransport transport;
    ScriptedTransport::Outcome attention;
    attention.scsiStatus = 2;
    attention.sense = Sim::fixedSense(6, 0x29, 0);
    attention.senseLength = 0;
    ScriptedTransport::Outcome good;
    good.result = true;
    transport.outcomes = {attention, good};
    BmicCommand command;

    EXPECT_TRUE(command.execute(transport));
    ASSERT_EQ(2u, transport.seen.size());
    EXPECT_EQ(0u, transport.seen[1].senseLength);
    EXPECT_EQ(6, transport.seen[1].senseByte2);
    EXPECT_EQ(std::vector<int>{2000}, g_pauses);
}

TEST_F(BmicCommandTest, ANotDeliveredRequestKeepsOnlyItsLowLevelStatus) {
    // Whatever else the transport left in the request is not taken.
    ScriptedTransport transport;
    ScriptedTransport::Outcome out;
    out.lowLevelStatus = 0x10;
    out.commandStatus = 2;
    out.scsiStatus = 2;
    out.sense = Sim::fixedSense(3, 0x11, 1);
    transport.outcomes.push_back(out);
    BmicCommand command;
    EXPECT_FALSE(command.execute(transport));
    EXPECT_EQ(1u, transport.seen.size());
    EXPECT_FALSE(command.isDelivered());
    EXPECT_EQ(0x10u, command.getLowLevelStatus());
    EXPECT_EQ(0, command.getCommandStatus());
    EXPECT_EQ(0, command.getScsiStatus());
    EXPECT_EQ(0, command.getSenseKey());
    EXPECT_EQ(0, command.getASC());
    EXPECT_EQ(0, command.getASCQ());
    EXPECT_TRUE(command.hasStatusText());
    EXPECT_STREQ("ATTR_VALUE_STATUS_COMMUNICATION_ERROR", command.getStatusText());
}

TEST_F(BmicCommandTest, AFailedSendWithAllZeroStatusIsFalse) {
    ScriptedTransport transport;
    transport.outcomes.push_back(ScriptedTransport::Outcome());
    CountingCommand command(0x11);
    EXPECT_FALSE(command.execute(transport));
    EXPECT_TRUE(command.isDelivered());
    EXPECT_EQ(0u, command.getLowLevelStatus());
    EXPECT_EQ(0, command.getCommandStatus());
    EXPECT_EQ(0, command.getScsiStatus());
}

TEST_F(BmicCommandTest, RunsThroughTheDevicesBelowTheController) {
    Core::DevicePtr root = (new Standin::Root)->GetSharedThis();
    Common::shared_ptr<TestController> parent(new TestController(controllerAddress()));
    Common::shared_ptr<TestDrive> drive(new TestDrive("1"));
    root->AddDevice(parent);
    parent->AddDevice(drive);

    const uint8_t opcode = 0x71;
    ctrl->setBmicReply(opcode, Bytes(64, 0x21));
    ctrl->queueBmicAnswer(opcode, SimBmicAnswer::checkCondition(2, 0x04, 1));
    TestUtil::LogCapture log(1);
    CountingCommand command(opcode);
    EXPECT_TRUE(command.execute(*drive));
    EXPECT_EQ(2u, ctrl->bmicCommandsFor(opcode).size());
    EXPECT_EQ(1u, countLines(log, RETRY_LINE));
    EXPECT_EQ(std::vector<int>{2000}, g_pauses);

    // A forwarder with no controller above it: false, nothing sent, every
    // status field 0, no retry.
    Common::shared_ptr<TestDrive> orphan(new TestDrive("2"));
    Common::shared_ptr<TestDrive> underRoot(new TestDrive("3"));
    root->AddDevice(underRoot);
    BMICDevice *forwarders[] = {orphan.get(), underRoot.get()};
    for (BMICDevice *forwarder : forwarders) {
        g_pauses.clear();
        kernel.clearCalls();
        CountingCommand lost(opcode);
        EXPECT_FALSE(lost.execute(*forwarder));
        EXPECT_TRUE(kernel.calls().empty());
        EXPECT_EQ(1, lost.sends);
        EXPECT_TRUE(g_pauses.empty());
        EXPECT_EQ(0u, lost.getLowLevelStatus());
        EXPECT_EQ(0, lost.getCommandStatus());
        EXPECT_EQ(0, lost.getScsiStatus());
        EXPECT_EQ(0, lost.getSenseKey());
        EXPECT_EQ(0, lost.getASC());
        EXPECT_EQ(0, lost.getASCQ());
    }
}
