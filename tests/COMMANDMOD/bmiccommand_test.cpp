#include "bmiccommand.h"

#include "COMMANDMOD/bmictestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace BmicTest;

namespace {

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

class BmicCommandTest : public ControllerTest {};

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
    const BMICRequest &request = *command.request();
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
    ctrl->setBmicReply(0x11, pattern(64, 3));
    BmicCommand command;
    Bytes data(64, 0);
    command.request()->opcode = 0x11;
    command.request()->blockNumber = 0x01020304;
    command.request()->data = data.data();
    command.request()->dataLength = 64;
    command.setTimeout(60);

    EXPECT_TRUE(command.execute(controller));
    std::vector<SimBmicCommand> sent = ctrl->bmicCommandsFor(0x11);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x01020304u, sent[0].parameter);
    EXPECT_EQ(64u, sent[0].bufferSize);
    EXPECT_EQ(60u, sent[0].timeoutSeconds);
    EXPECT_EQ(pattern(64, 3), data);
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
        sleeps.clear();
        ctrl->setBmicReply(opcode, Bytes(64, 0x5A));
        ctrl->queueBmicAnswer(opcode, row.first);
        TestUtil::LogCapture log(1);
        CountingCommand command(opcode);
        bool result = command.execute(controller);

        size_t sends = row.retried ? 2 : 1;
        EXPECT_EQ(sends, ctrl->bmicCommandsFor(opcode).size()) << row.name;
        EXPECT_EQ(int(sends), command.sends) << row.name;
        EXPECT_EQ(row.retried ? 1u : 0u, countLines(log, RETRY_LINE)) << row.name;
        EXPECT_EQ(row.retried ? std::vector<int>{2000} : std::vector<int>(), sleeps.all())
            << row.name;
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
        sleeps.clear();
        // Unmarked: a controller that has used up a command's retries is
        // sent later commands once.
        forgetExhaustedRetries();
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
        EXPECT_EQ(std::vector<int>(pauses, 2000), sleeps.all()) << row.name;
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

// A controller that answered UNIT ATTENTION through a whole command's
// retries is wedged: later commands to it, from the controller or a device
// below it, are sent once, without a pause, and fail with the reply's status.
// Commands that end early (a good reply, a limit of 0) leave it unmarked.
TEST_F(BmicCommandTest, AfterOneCommandUsedEveryRetryLaterOnesAreSentOnce) {
    const SimBmicAnswer attention = withCommandStatus(SimBmicAnswer::checkCondition(6, 0x29, 2), 0);
    DeviceTree tree;
    BMICDevice &transport = *tree.controller;
    // Ended early: no mark.
    ctrl->setBmicReply(0x51, Bytes(64, 0x21));
    ctrl->queueBmicAnswer(0x51, attention);
    CountingCommand recovered(0x51);
    EXPECT_TRUE(recovered.execute(*tree.drive));
    CountingCommand unretried(0x52);
    unretried.setRetryLimit(0);
    ctrl->queueBmicAnswer(0x52, attention);
    EXPECT_FALSE(unretried.execute(transport));
    EXPECT_FALSE(transport.retriesExhausted());
    EXPECT_EQ(std::vector<int>{2000}, sleeps.all());

    for (int i = 0; i < 70; ++i)
        ctrl->queueBmicAnswer(0x53, attention);
    sleeps.clear();
    CountingCommand wedging(0x53);
    EXPECT_FALSE(wedging.execute(*tree.drive));
    EXPECT_EQ(61u, ctrl->bmicCommandsFor(0x53).size());
    EXPECT_EQ(std::vector<int>(61, 2000), sleeps.all());
    EXPECT_TRUE(transport.retriesExhausted());
    EXPECT_TRUE(tree.drive->retriesExhausted());

    sleeps.clear();
    TestUtil::LogCapture log(1);
    for (uint8_t opcode : {0x54, 0x55}) {
        ctrl->queueBmicAnswer(opcode, attention);
        ctrl->queueBmicAnswer(opcode, attention);
        CountingCommand later(opcode);
        EXPECT_FALSE(later.execute(opcode == 0x54 ? transport : *tree.drive)) << int(opcode);
        EXPECT_EQ(1, later.sends) << int(opcode);
        EXPECT_EQ(2, later.getScsiStatus()) << int(opcode);
        EXPECT_EQ(6, later.getSenseKey()) << int(opcode);
    }
    EXPECT_TRUE(sleeps.all().empty());
    EXPECT_EQ(0u, countLines(log, RETRY_LINE));
    // A good answer on the single send is the command's answer.
    ctrl->setBmicReply(0x56, Bytes(64, 0x22));
    CountingCommand good(0x56);
    EXPECT_TRUE(good.execute(transport));
    // Every transport of the controller's address sees the mark: discovery
    // and each re-enumeration make transports of their own.
    ConcreteBMICDevice another(controllerAddress(), 32, 128);
    EXPECT_TRUE(another.retriesExhausted());
    ConcreteBMICDevice elsewhere("another address", 32, 128);
    EXPECT_FALSE(elsewhere.retriesExhausted());
    allowUnconsumedSteps("the commands sent once leave their second answer queued");
}

TEST_F(BmicCommandTest, TheVerdictComesFromTheLastReply) {
    const char *const SUCCESS = "ATTR_VALUE_STATUS_SUCCESS";
    const char *const FAILURE = "ATTR_VALUE_STATUS_FAILURE";
    struct Row {
        const char *name;
        std::vector<SimBmicAnswer> answers; // empty: the opcode's plain reply
        bool result;
        StatusFields status;
        const char *text;
    };
    const Row rows[] = {
        {"good reply", answers(), true, deliveredWith(0), SUCCESS},
        {"ioctl failure: not delivered", answers(SimBmicAnswer::failure(EIO)), false,
         notDelivered(uint32_t(EIO)), "ATTR_VALUE_STATUS_COMMUNICATION_ERROR"},
        {"underrun with CHECK CONDITION: both recorded, true",
         answers(withCommandStatus(SimBmicAnswer::checkCondition(3, 0x11, 1), 2)), true,
         deliveredWith(2, 2, 3, 0x11, 1), SUCCESS},
        {"overrun", answers(SimBmicAnswer::status(3)), true, deliveredWith(3), SUCCESS},
        {"target status without CHECK CONDITION", answers(SimBmicAnswer::status(1)), false,
         deliveredWith(1), FAILURE},
        {"invalid", answers(SimBmicAnswer::status(4)), false, deliveredWith(4), FAILURE},
        {"unknown opcode: target status, CHECK CONDITION, sense",
         answers(SimBmicAnswer::checkCondition(5, 0x20, 0)), false, deliveredWith(1, 2, 5, 0x20, 0),
         FAILURE},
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
        EXPECT_EQ(row.status, statusOf(command)) << row.name;
        EXPECT_EQ(row.status.scsiStatus, command.getDeviceStatus()) << row.name;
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
        ScriptedTransport::Outcome out = scriptedFailure(0, 1, 2, Sim::fixedSense(3, 0x11, 2));
        out.senseLength = row.senseLength;
        ScriptedTransport transport(out);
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
    ScriptedTransport::Outcome attention = scriptedFailure(0, 0, 2, Sim::fixedSense(6, 0x29, 0));
    attention.senseLength = 0;
    ScriptedTransport::Outcome good;
    good.result = true;
    transport.outcomes = {attention, good};
    BmicCommand command;

    EXPECT_TRUE(command.execute(transport));
    ASSERT_EQ(2u, transport.seen.size());
    EXPECT_EQ(0u, transport.seen[1].senseLength);
    EXPECT_EQ(6, transport.seen[1].senseByte2);
    EXPECT_EQ(std::vector<int>{2000}, sleeps.all());
}

TEST_F(BmicCommandTest, ANotDeliveredRequestKeepsOnlyItsLowLevelStatus) {
    // Whatever else the transport left in the request is not taken.
    ScriptedTransport transport(scriptedFailure(0x10, 2, 2, Sim::fixedSense(3, 0x11, 1)));
    BmicCommand command;
    EXPECT_FALSE(command.execute(transport));
    EXPECT_EQ(1u, transport.seen.size());
    EXPECT_EQ(notDelivered(0x10), statusOf(command));
    EXPECT_TRUE(command.hasStatusText());
    EXPECT_STREQ("ATTR_VALUE_STATUS_COMMUNICATION_ERROR", command.getStatusText());
}

TEST_F(BmicCommandTest, AFailedSendWithAllZeroStatusIsFalse) {
    ScriptedTransport transport(ScriptedTransport::Outcome{});
    CountingCommand command(0x11);
    EXPECT_FALSE(command.execute(transport));
    EXPECT_EQ(deliveredWith(0), statusOf(command));
}

TEST_F(BmicCommandTest, RunsThroughTheDevicesBelowTheController) {
    DeviceTree tree;

    const uint8_t opcode = 0x71;
    ctrl->setBmicReply(opcode, Bytes(64, 0x21));
    ctrl->queueBmicAnswer(opcode, SimBmicAnswer::checkCondition(2, 0x04, 1));
    TestUtil::LogCapture log(1);
    CountingCommand command(opcode);
    EXPECT_TRUE(command.execute(*tree.drive));
    EXPECT_EQ(2u, ctrl->bmicCommandsFor(opcode).size());
    EXPECT_EQ(1u, countLines(log, RETRY_LINE));
    EXPECT_EQ(std::vector<int>{2000}, sleeps.all());

    // A forwarder with no controller above it: false, nothing sent, every
    // status field 0, no retry.
    Common::shared_ptr<StandinForwarder> orphan(new StandinForwarder);
    Common::shared_ptr<StandinForwarder> underRoot(new StandinForwarder);
    tree.root->AddDevice(underRoot);
    BMICDevice *forwarders[] = {orphan.get(), underRoot.get()};
    for (BMICDevice *forwarder : forwarders) {
        sleeps.clear();
        kernel.clearCalls();
        CountingCommand lost(opcode);
        EXPECT_FALSE(lost.execute(*forwarder));
        EXPECT_TRUE(kernel.calls().empty());
        EXPECT_EQ(1, lost.sends);
        EXPECT_TRUE(sleeps.all().empty());
        EXPECT_EQ(deliveredWith(0), statusOf(lost));
    }
}
