/*
 * Drives the console commands, their polling rules and the event monitor against a simulated
 * controller, and checks the bytes sent, the status kept and the pauses taken. Standing replies
 * and queued answers decide what the controller says: queued ones are used up first, then the
 * standing one applies. Time is faked, so pauses are compared as recorded numbers. The threaded
 * tests wait for recorded texts or pauses before they stop the monitor, and count the commands
 * after that. Near the end a special transport replaces the simulated controller and holds a poll
 * inside its send, to show that a command line from another thread stays outside.
 */
#include "consolecmds.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "testutil/faketime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace BmicTest;

namespace {

// These opcodes stand in byte 6 of the expected command blocks, and the simulated controller files
// its answers and recorded commands by them.
const uint8_t NOTIFY = 0xD0;
const uint8_t COMMAND_LINE = 0x6A;
const uint8_t CANCEL = 0xD1;

// A 512-byte event reply.
Bytes eventReply(uint16_t eventClass, uint16_t subClass, uint16_t detail,
                 const std::string &message = std::string()) {
    // The numbers are stored low byte first. The text starts at byte 74 and is cut at 80 bytes, so
    // 80 characters fill bytes 74 to 153 and leave no NUL, while a shorter text ends at one of the
    // zeros the reply starts with.
    Bytes reply(512, 0);
    putLe(reply, 4, eventClass, 2);
    putLe(reply, 6, subClass, 2);
    putLe(reply, 8, detail, 2);
    std::memcpy(reply.data() + 74, message.data(), std::min<size_t>(message.size(), 80));
    return reply;
}

Bytes idleReply() { return eventReply(0, 0, 0); }
// Class 11 with subclass 0 classifies as console output; the 0, 0, 0 event of idleReply classifies
// as idle.
Bytes outputReply(const std::string &text) { return eventReply(11, 0, 0, text); }

// The console output handed on, recorded; safe to call from the monitor thread.
class RecordingSink : public ConsoleOutputSink, public RecordedList<std::string> {
public:
    // Runs on whichever thread polls; a test on another thread can block in waitFor until enough
    // texts have been added.
    void consoleOutput(const std::string &text) override { add(text); }
};

size_t countOf(const std::vector<SimBmicCommand> &commands, uint8_t opcode) {
    size_t count = 0;
    for (const SimBmicCommand &command : commands)
        count += command.opcode == opcode ? 1 : 0;
    return count;
}

class ConsoleTest : public ControllerTest {
protected:
    // The base set-up comes first because ctrl belongs to it. The two write opcodes then succeed
    // unless a test queues something else; notify gets no standing reply here, so a test that
    // polls has to provide one.
    void SetUp() override {
        ControllerTest::SetUp();
        ctrl->acceptBmicWrite(COMMAND_LINE);
        ctrl->acceptBmicWrite(CANCEL);
    }
};

} // namespace

// --- command lines -------------------------------------------------------------------

TEST_F(ConsoleTest, CommandLinesCarryTheTextAndALowByteFirstLength) {
    // The length is the text plus three: carriage return, line feed and one zero byte. Ten
    // characters give 13 (0x0D, 0x00), and 253 give 256, which is 0x00 then 0x01 because the low
    // byte goes first. 252 and 253 characters sit on both sides of the carry into the second byte.
    struct Row {
        const char *name;
        std::string text;
        uint8_t byte7;
        uint8_t byte8;
    };
    const Row rows[] = {
        {"ten characters", "show clock", 0x0D, 0x00},
        {"253 characters fill the first 256 bytes", std::string(253, 'a'), 0x00, 0x01},
        {"empty", "", 0x03, 0x00},
        {"252 characters", std::string(252, 'b'), 0xFF, 0x00},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The simulated controller keeps its record across the rows, so each row measures from the
        // count before it.
        size_t before = ctrl->bmicCommands().size();
        ConsoleCommandLine line(row.text);
        ASSERT_TRUE(ConsoleCommandLine::fits(row.text));
        ASSERT_TRUE(line.formatted());
        EXPECT_EQ(60, line.retryLimit());
        EXPECT_EQ(0u, line.timeout());

        // The rest of the 512 bytes must be zero, which also covers the byte after the line feed
        // that the length includes.
        Bytes expectedData(512, 0);
        std::memcpy(expectedData.data(), row.text.data(), row.text.size());
        expectedData[row.text.size()] = '\r';
        expectedData[row.text.size() + 1] = '\n';
        const Bytes expectedCdb = {0x27, 0, 0, 0, 0, 0, 0x6A, row.byte7, row.byte8, 0};

        // Planned without a device, then as the controller receives it.
        BMICRequest planned = line.requestBlock();
        // Direction 2 goes with a data block that the controller sees as a write, as sent.write
        // confirms below.
        EXPECT_EQ(2u, planned.direction);
        EXPECT_EQ(512u, planned.dataLength);
        EXPECT_EQ(expectedCdb, cdbOf(planned));

        ConsoleTransport console(controller);
        EXPECT_TRUE(line.execute(console));
        ASSERT_EQ(before + 1, ctrl->bmicCommands().size());
        const SimBmicCommand &sent = ctrl->bmicCommands().back();
        EXPECT_EQ(expectedCdb, sent.cdb);
        EXPECT_TRUE(sent.write);
        EXPECT_EQ(512u, sent.bufferSize);
        EXPECT_EQ(expectedData, sent.dataOut);
    }
    // A set command settles no reply length.
    EXPECT_EQ(0u, controller.getOpcodeCounter(COMMAND_LINE));
}

// With 254 characters the length would be 257, one more than the 256 bytes that 253 characters
// reach. The command is left unformatted with a zeroed buffer, and execute refuses it before
// anything reaches the controller.
TEST_F(ConsoleTest, TextThatDoesNotFitIsNeverSent) {
    const std::string tooLong(254, 'c');
    EXPECT_FALSE(ConsoleCommandLine::fits(tooLong));
    ConsoleCommandLine line(tooLong);
    EXPECT_FALSE(line.formatted());
    EXPECT_EQ(Bytes(512, 0), Bytes(line.buffer(), line.buffer() + line.bufferSize()));
    ConsoleTransport console(controller);
    EXPECT_FALSE(line.execute(console));
    EXPECT_TRUE(ctrl->bmicCommands().empty());
}

// Each queued answer is used once, after which the standing acceptance applies. That is why the
// unit attention row takes two sends and ends in success with a clean status, with one 2000 ms
// pause between them, while the other rows fail on their single send without a pause.
TEST_F(ConsoleTest, CommandLineFailuresKeepTheStatusForTheDriver) {
    struct Row {
        const char *name;
        SimBmicAnswer answer;
        bool result;
        size_t sends;
        StatusFields status;
        size_t pauses; // of 2000 ms each
    };
    const Row rows[] = {
        {"check condition", SimBmicAnswer::checkCondition(5, 0x24, 0x01), false, 1,
         deliveredWith(1, 2, 5, 0x24, 0x01), 0},
        {"ioctl error", SimBmicAnswer::failure(EIO), false, 1, notDelivered(EIO), 0},
        {"invalid command status", SimBmicAnswer::status(4), false, 1, deliveredWith(4), 0},
        {"unit attention, then taken", SimBmicAnswer::checkCondition(6, 0x29, 0), true, 2,
         deliveredWith(0), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        size_t before = ctrl->bmicCommands().size();
        size_t sleptBefore = sleeps.count();
        ctrl->queueBmicAnswer(COMMAND_LINE, row.answer);
        ConsoleCommandLine line("rescan");
        ConsoleTransport console(controller);
        EXPECT_EQ(row.result, line.execute(console));
        EXPECT_EQ(before + row.sends, ctrl->bmicCommands().size());
        EXPECT_EQ(row.status, statusOf(line));
        // A row with no pauses compares with an empty list, so an unexpected sleep fails it too.
        EXPECT_EQ(std::vector<int>(row.pauses, 2000), sleeps.since(sleptBefore));
    }
}

// --- notify and cancel ---------------------------------------------------------------

TEST_F(ConsoleTest, NotifyReadsOneEventOf512BytesEveryTime) {
    // A standing reply, so both polls below get the same idle event.
    ctrl->setBmicReply(NOTIFY, idleReply());
    ConsoleNotifyCommand notify;
    EXPECT_TRUE(notify.skipCacheStore());
    EXPECT_FALSE(notify.skipCacheLookup());
    EXPECT_EQ(60, notify.retryLimit());
    EXPECT_EQ(0u, notify.timeout());
    // Bytes 7 and 8 hold the 512-byte reply size high byte first (0x02, 0x00), the reverse of the
    // order a command line uses for its length.
    const Bytes expectedCdb = {0x26, 0, 0x00, 0x01, 0x80, 0x01, 0xD0, 0x02, 0x00, 0};
    EXPECT_EQ(expectedCdb, cdbOf(notify.requestBlock()));

    // The cache is on: a notify reply is never stored, so both polls are sent.
    setCommandCacheEnabled(true);
    setDefaultCacheFlag(true);
    addDeviceCacheState(controllerAddress());
    ConsoleTransport console(controller);
    for (int poll = 0; poll < 2; ++poll) {
        SCOPED_TRACE(poll);
        EXPECT_TRUE(notify.execute(console));
        EXPECT_EQ(512u, notify.bufferSize());
        // The reply size settles at 512 after the first poll and stays there; a changed size would
        // show up as a different command block or an extra send.
        EXPECT_EQ(512u, controller.getOpcodeCounter(NOTIFY));
        EXPECT_FALSE(hasCachedCommands(controllerAddress()));
    }
    std::vector<SimBmicCommand> sent = ctrl->bmicCommandsFor(NOTIFY);
    ASSERT_EQ(2u, sent.size()); // one send per poll: no growth, no second send
    for (const SimBmicCommand &command : sent) {
        EXPECT_EQ(expectedCdb, command.cdb);
        EXPECT_FALSE(command.write);
        EXPECT_EQ(512u, command.bufferSize);
    }
}

TEST_F(ConsoleTest, EventsAreDecodedAndClassified) {
    struct Row {
        const char *name;
        Bytes reply;
        ConsoleEventKind kind;
        std::string message;
    };
    Bytes full = outputReply(std::string(80, 'x'));
    // The text field ends at 74 + 80 = 154, so a decoder that looked for a NUL beyond its 80 bytes
    // would pick up this letter.
    full[154] = 'T'; // the member after the text is not part of it
    Bytes nul = outputReply("hello");
    // The five letters take bytes 74 to 78 and the NUL byte 79; what follows at 80 must not appear
    // in the message.
    nul[80] = 'z'; // after the NUL
    // Idle needs class 0, subclass 0 and a detail of at most 2. Detail 3, or subclass 1, already
    // makes the event an other one, and such an event still carries its message.
    const Row rows[] = {
        {"80 characters without a NUL", full, CONSOLE_EVENT_OUTPUT, std::string(80, 'x')},
        {"NUL after 5 characters", nul, CONSOLE_EVENT_OUTPUT, "hello"},
        {"empty output", outputReply(""), CONSOLE_EVENT_OUTPUT, ""},
        {"idle, detail 0", eventReply(0, 0, 0), CONSOLE_EVENT_IDLE, ""},
        {"idle, detail 1", eventReply(0, 0, 1), CONSOLE_EVENT_IDLE, ""},
        {"idle, detail 2", eventReply(0, 0, 2), CONSOLE_EVENT_IDLE, ""},
        {"class 0, detail 3", eventReply(0, 0, 3), CONSOLE_EVENT_OTHER, ""},
        {"class 0, subclass 1", eventReply(0, 1, 0), CONSOLE_EVENT_OTHER, ""},
        {"another class", eventReply(5, 0, 0, "ignored"), CONSOLE_EVENT_OTHER, "ignored"},
    };
    ConsoleTransport console(controller);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ctrl->queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(row.reply));
        ConsoleNotifyCommand notify;
        ASSERT_TRUE(notify.execute(console));
        NotifyOnEvent event;
        ASSERT_TRUE(notify.event(event));
        EXPECT_EQ(row.kind, classifyConsoleEvent(event));
        EXPECT_EQ(row.message, event.message);
    }
}

TEST_F(ConsoleTest, EveryListedMemberIsReadFromItsOffset) {
    Bytes reply(512, 0);
    // The values differ from member to member and their bytes are unequal, so a wrong offset or a
    // swapped byte order changes a result. 86399 does not fit in 16 bits, which shows that all
    // four bytes at offset 162 are read, although 162 is not a multiple of four.
    putLe(reply, 0, 0x11223344, 4);
    putLe(reply, 4, 0x0B0A, 2);
    putLe(reply, 6, 0x0605, 2);
    putLe(reply, 8, 0x0807, 2);
    for (size_t i = 0; i < 64; ++i)
        reply[10 + i] = uint8_t(0x80 + i);
    std::memcpy(reply.data() + 74, "text", 4);
    putLe(reply, 154, 0xA1A2A3A4, 4);
    reply[158] = 31;
    reply[159] = 12;
    putLe(reply, 160, 2024, 2);
    putLe(reply, 162, 86399, 4);
    putLe(reply, 184, 0xC0FFEE01, 4);

    NotifyOnEvent event;
    ASSERT_TRUE(decodeNotifyOnEvent(reply.data(), reply.size(), event));
    EXPECT_EQ(0x11223344u, event.relativeControllerTime);
    EXPECT_EQ(0x0B0A, event.eventClassCode);
    EXPECT_EQ(0x0605, event.eventSubClassCode);
    EXPECT_EQ(0x0807, event.eventDetailCode);
    // The block runs from byte 10 up to, but not including, byte 74, where the text begins.
    EXPECT_EQ(Bytes(reply.begin() + 10, reply.begin() + 74),
              Bytes(event.eventSpecificData, event.eventSpecificData + 64));
    EXPECT_EQ("text", event.message);
    EXPECT_EQ(0xA1A2A3A4u, event.eventTag);
    EXPECT_EQ(31, event.eventDay);
    EXPECT_EQ(12, event.eventMonth);
    EXPECT_EQ(2024, event.eventYear);
    EXPECT_EQ(86399u, event.eventSeconds);
    EXPECT_EQ(0xC0FFEE01u, event.sspFlags);

    // A reply too short for the last member is not decoded and changes nothing.
    NotifyOnEvent untouched;
    // A recognisable value put in beforehand shows that a refused decode leaves the caller's event
    // alone. The last member ends at 184 + 4 = 188, so 187 bytes are refused and 188 are accepted.
    untouched.eventClassCode = 77;
    EXPECT_FALSE(decodeNotifyOnEvent(reply.data(), 187, untouched));
    EXPECT_EQ(77, untouched.eventClassCode);
    EXPECT_FALSE(decodeNotifyOnEvent(nullptr, 512, untouched));
    EXPECT_TRUE(decodeNotifyOnEvent(reply.data(), 188, untouched));
}

// A check condition reached the controller and keeps SCSI status 2; an ioctl error means the
// command was not delivered, and the status stays 0.
TEST_F(ConsoleTest, FailedNotifiesReportTheirStatus) {
    struct Row {
        const char *name;
        SimBmicAnswer answer;
        bool delivered;
        uint8_t scsiStatus;
    };
    const Row rows[] = {
        {"check condition", SimBmicAnswer::checkCondition(5, 0x24, 0), true, 2},
        {"ioctl error", SimBmicAnswer::failure(ENODEV), false, 0},
    };
    ConsoleTransport console(controller);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ctrl->queueBmicAnswer(NOTIFY, row.answer);
        ConsoleNotifyCommand notify;
        EXPECT_FALSE(notify.execute(console));
        EXPECT_EQ(row.delivered, notify.isDelivered());
        EXPECT_EQ(row.scsiStatus, notify.getScsiStatus());
    }
}

// The command object still owns a zeroed 512-byte buffer, but the request has a null pointer and
// length 0, so none of it goes to the controller.
TEST_F(ConsoleTest, CancelHasNoDataPhase) {
    ConsoleCancelCommand cancel;
    const Bytes expectedCdb = {0x27, 0, 0, 0, 0, 0, 0xD1, 0, 0, 0};
    BMICRequest planned = cancel.requestBlock();
    EXPECT_EQ(5u, planned.direction);
    EXPECT_EQ(nullptr, planned.data);
    EXPECT_EQ(0u, planned.dataLength);
    EXPECT_EQ(expectedCdb, cdbOf(planned));

    ConsoleTransport console(controller);
    EXPECT_TRUE(cancel.execute(console));
    std::vector<SimBmicCommand> sent = ctrl->bmicCommandsFor(CANCEL);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(expectedCdb, sent[0].cdb);
    EXPECT_EQ(0u, sent[0].bufferSize);
    EXPECT_EQ(Bytes(512, 0), Bytes(cancel.buffer(), cancel.buffer() + cancel.bufferSize()));
}

// --- polling -------------------------------------------------------------------------

TEST(ConsolePollTest, WhatFollowsAPoll) {
    // failures counts the failed polls in a row, the one just made included; pause is in
    // milliseconds.
    struct Row {
        const char *name;
        bool succeeded;
        ConsoleEventKind kind;
        bool single;
        unsigned failures;
        ConsolePollAction action;
        int pause;
    };
    // In a single capture, idle and failure both end the loop. Otherwise the first failure is
    // retried at once and a later one after 500 ms. 4000000000 is above the largest 32-bit signed
    // number, so a count handled as signed would turn negative and miss the pause.
    const Row rows[] = {
        {"output", true, CONSOLE_EVENT_OUTPUT, false, 0, CONSOLE_POLL_AT_ONCE, 0},
        {"other event", true, CONSOLE_EVENT_OTHER, false, 0, CONSOLE_POLL_AT_ONCE, 0},
        {"idle", true, CONSOLE_EVENT_IDLE, false, 0, CONSOLE_POLL_AFTER_PAUSE, 500},
        {"single capture: output", true, CONSOLE_EVENT_OUTPUT, true, 0, CONSOLE_POLL_AT_ONCE, 0},
        {"single capture: idle", true, CONSOLE_EVENT_IDLE, true, 0, CONSOLE_POLL_STOP, 0},
        {"first failure", false, CONSOLE_EVENT_OTHER, false, 1, CONSOLE_POLL_AT_ONCE, 0},
        {"second failure in a row", false, CONSOLE_EVENT_OTHER, false, 2, CONSOLE_POLL_AFTER_PAUSE,
         500},
        {"many failures", false, CONSOLE_EVENT_OTHER, false, 4000000000u, CONSOLE_POLL_AFTER_PAUSE,
         500},
        {"single capture: failure", false, CONSOLE_EVENT_OTHER, true, 1, CONSOLE_POLL_STOP, 0},
    };
    for (const Row &row : rows) {
        ConsolePollStep step = nextConsolePoll(row.succeeded, row.kind, row.single, row.failures);
        EXPECT_EQ(row.action, step.action) << row.name;
        EXPECT_EQ(row.pause, step.pauseMilliseconds) << row.name;
    }
}

// Calling the monitor as a function runs its loop on the calling thread until a stop condition.
// The event in the middle of the first row costs a poll but adds no text, hence four polls for two
// texts.
TEST_F(ConsoleTest, SingleCaptureCollectsOutputUntilTheIdleAnswer) {
    struct Row {
        const char *name;
        std::vector<SimBmicAnswer> answers;
        std::vector<std::string> texts;
        size_t polls;
    };
    const Row rows[] = {
        {"output, another event, idle",
         {SimBmicAnswer::reply(outputReply("line one")), SimBmicAnswer::reply(eventReply(0, 0, 3)),
          SimBmicAnswer::reply(outputReply("line two")), SimBmicAnswer::reply(idleReply())},
         {"line one", "line two"},
         4},
        {"a failure ends it",
         {SimBmicAnswer::reply(outputReply("partial")), SimBmicAnswer::failure(EIO)},
         {"partial"},
         2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        size_t before = ctrl->bmicCommandsFor(NOTIFY).size();
        for (const SimBmicAnswer &answer : row.answers)
            ctrl->queueBmicAnswer(NOTIFY, answer);
        RecordingSink sink;
        ConsoleEventMonitor monitor(controller, sink, true);
        monitor(); // the loop on this thread
        EXPECT_EQ(row.texts, sink.all());
        EXPECT_EQ(before + row.polls, ctrl->bmicCommandsFor(NOTIFY).size());
        EXPECT_FALSE(monitor.running());
    }
    EXPECT_TRUE(sleeps.all().empty());
    EXPECT_TRUE(ctrl->bmicCommandsFor(CANCEL).empty()); // no thread, nothing to stop
}

TEST_F(ConsoleTest, MonitorThreadPassesOutputOnAndPausesWhenIdle) {
    ctrl->setBmicReply(NOTIFY, idleReply());
    ctrl->queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(outputReply("hello")));
    ctrl->queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(outputReply("world")));
    RecordingSink sink;
    ConsoleEventMonitor monitor(controller, sink);
    // Declared after the monitor so that it is destroyed first: its lambda refers to the monitor.
    TestUtil::PollerPauses pauses(sleeps, [&monitor] { return monitor.running(); });
    ASSERT_TRUE(monitor.start());
    EXPECT_FALSE(monitor.start());
    // Both outputs and two idle pauses must have happened before the test goes on, so the command
    // line below is sent while the monitor is in its idle phase.
    ASSERT_TRUE(sink.waitFor(2));
    ASSERT_TRUE(sleeps.waitFor(2));
    // A command line from this thread meanwhile.
    {
        ConsoleTransport console(controller);
        ConsoleCommandLine line("show version");
        EXPECT_TRUE(line.execute(console));
    }
    monitor.stop();
    EXPECT_FALSE(monitor.running());

    EXPECT_EQ(std::vector<std::string>({"hello", "world"}), sink.all());
    // Each poll that brought an output has no pause behind it: with two outputs and three idle
    // answers there are five polls and three pauses.
    std::vector<int> slept = sleeps.all();
    const std::vector<SimBmicCommand> &sent = ctrl->bmicCommands();
    // Every idle answer was followed by one 500 ms pause; the outputs by none.
    EXPECT_EQ(countOf(sent, NOTIFY), slept.size() + 2);
    EXPECT_EQ(std::vector<int>(slept.size(), 500), slept);
    EXPECT_EQ(1u, countOf(sent, COMMAND_LINE));
    // One cancel; at most one poll was still on its way when it was sent.
    ASSERT_EQ(1u, countOf(sent, CANCEL));
    // The search needs no end check because exactly one cancel was asserted above. With seven
    // commands and the cancel at index 5, one command follows it, which is the limit.
    size_t cancelAt = 0;
    while (sent[cancelAt].opcode != CANCEL)
        ++cancelAt;
    EXPECT_LE(sent.size() - cancelAt - 1, 1u);

    // Stopping again, or a stopped monitor's destruction, sends nothing more.
    size_t total = sent.size();
    monitor.stop();
    EXPECT_EQ(total, ctrl->bmicCommands().size());
}

TEST_F(ConsoleTest, MonitorPausesWhilePollsKeepFailing) {
    // No reply for the notify: every poll gets CHECK CONDITION (invalid
    // operation code), after two ioctl errors.
    allowUnansweredRequests("the notify has no reply on purpose");
    // These two answers go first; after them the missing reply makes the polls fail in another
    // way, and the run of failures goes on across the change.
    ctrl->queueBmicAnswer(NOTIFY, SimBmicAnswer::failure(EIO));
    ctrl->queueBmicAnswer(NOTIFY, SimBmicAnswer::failure(EIO));
    RecordingSink sink;
    ConsoleEventMonitor monitor(controller, sink);
    TestUtil::PollerPauses pauses(sleeps, [&monitor] { return monitor.running(); });
    ASSERT_TRUE(monitor.start());
    // The first failure brings no pause, so four pauses mean at least five failed polls, of which
    // the third and later are check conditions.
    ASSERT_TRUE(sleeps.waitFor(4));
    monitor.stop();

    std::vector<int> slept = sleeps.all();
    size_t polls = ctrl->bmicCommandsFor(NOTIFY).size();
    // The first failure is polled again at once, every later one after a pause.
    EXPECT_EQ(polls, slept.size() + 1);
    EXPECT_EQ(std::vector<int>(slept.size(), 500), slept);
    EXPECT_TRUE(sink.all().empty());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(CANCEL).size());
}

// --- serialised sends ----------------------------------------------------------------

namespace {

// A controller transport that notices two calls overlapping. Notifies get
// the idle answer, everything else succeeds. It orders the monitor's polls
// through the pause after each of them: the monitor pauses until the test
// asks for a poll (askForPoll) or the cancel of its stop comes, and the poll
// asked for waits inside its send until the test says that its own call is
// on its way (letPollGo), and then a millisecond more, the time a call let in
// beside it needs to show. So each poll is inside the transport as the test's
// call comes, and the monitor never polls on its own.
class OverlapDetector : public BMICDevice {
public:
    // Hooks into the fake sleep, so the monitor's pause blocks in pausedUntilAsked on the
    // monitor's own thread.
    explicit OverlapDetector(TestUtil::FakeTime &time) : m_time(time) {
        m_time.onSleep([this](int) { pausedUntilAsked(); });
    }
    // The hook captures this object, so it has to go before the object does.
    ~OverlapDetector() override { m_time.onSleep(nullptr); }

    uint16_t getMaxLogicalDrives() override { return 32; }
    uint16_t getMaxPhysicalDrives() override { return 128; }
    bool sendBMIC(BmicCommand &command) override {
        // Made first and kept to the end of the call, so that the time a poll is held below counts
        // as time inside the transport.
        Inside inside(*this);
        BMICRequest &request = *command.request();
        if (request.opcode == NOTIFY)
            holdAnAskedPoll();
        if (request.opcode == CANCEL)
            cancelled();
        // A zeroed reply has class, subclass and detail 0 and so reads as idle, which sends the
        // monitor into its pause after the poll.
        if (request.opcode == NOTIFY && request.data != nullptr && request.dataLength >= 512)
            std::memset(request.data, 0, 512);
        request.lowLevelStatus = 0;
        request.commandStatus = 0;
        request.scsiStatus = 0;
        sends.fetch_add(1);
        return true;
    }
    uint32_t getOpcodeCounter(uint8_t opcode) override {
        // Counter accesses count as calls too, so the lock of the console views has to cover them
        // as well as the send.
        Inside inside(*this);
        return counters[opcode];
    }
    void setOpcodeCounter(uint8_t opcode, uint32_t value) override {
        Inside inside(*this);
        counters[opcode] = value;
    }

    // Asks for the next poll and waits until it is held inside its send;
    // false after the bound, TestUtil::WAIT_LIMIT, which only catches a
    // monitor that no longer polls.
    bool askForPoll() {
        std::unique_lock<std::mutex> hold(m_mutex);
        // The count is read under the mutex before the request is made, so the poll this request
        // lets through cannot be missed, however fast it arrives.
        const long before = m_heldPolls;
        m_asked = true;
        m_changed.notify_all();
        return m_changed.wait_for(hold, TestUtil::WAIT_LIMIT,
                                  [this, before] { return m_heldPolls != before; });
    }
    // The held poll leaves a millisecond after this, or as soon as another
    // call comes in beside it.
    void letPollGo() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> sends{0};
    uint32_t counters[256] = {};

private:
    void pausedUntilAsked() {
        std::unique_lock<std::mutex> hold(m_mutex);
        // m_asked is left set here; the poll that follows clears it. m_cancelled stays set for
        // good, so a pause after the cancel returns at once and lets the monitor finish.
        m_changed.wait_for(hold, TestUtil::WAIT_LIMIT, [this] { return m_asked || m_cancelled; });
    }
    void holdAnAskedPoll() {
        std::unique_lock<std::mutex> hold(m_mutex);
        // A poll nobody asked for, such as the monitor's first one after its start, passes without
        // being held.
        if (!m_asked)
            return;
        m_asked = false;
        ++m_heldPolls;
        m_changed.notify_all();
        // The waits release the mutex, so letPollGo and an overlapping call can get in and wake
        // this thread.
        m_changed.wait_for(hold, TestUtil::WAIT_LIMIT, [this] { return m_letGo; });
        m_changed.wait_for(hold, std::chrono::milliseconds(1),
                           [this] { return overlapped.load(); });
        m_letGo = false;
    }
    void cancelled() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }
    void enter() {
        // fetch_add returns the value before the addition: 0 means the call is alone, 1 or more
        // means another call is still inside.
        if (inFlight.fetch_add(1) == 0)
            return;
        std::lock_guard<std::mutex> hold(m_mutex);
        // Set under the mutex so that the held poll, which tests this flag in its last wait,
        // cannot miss the wake-up.
        overlapped.store(true);
        m_changed.notify_all();
    }

    // Marks a call in progress.
    struct Inside {
        explicit Inside(OverlapDetector &owner) : m_owner(owner) { m_owner.enter(); }
        ~Inside() { m_owner.inFlight.fetch_sub(1); }
        OverlapDetector &m_owner;
    };

    TestUtil::FakeTime &m_time;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    long m_heldPolls = 0;
    bool m_letGo = false;
    bool m_cancelled = false;
};

} // namespace

TEST_F(ConsoleTest, ConsoleSendsToOneControllerNeverOverlap) {
    // Declared before the monitor and so destroyed after it, since the monitor sends through it.
    OverlapDetector detector(sleeps);
    RecordingSink sink;
    ConsoleEventMonitor monitor(detector, sink);
    ASSERT_TRUE(monitor.start());
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(detector.askForPoll()) << i;
        detector.letPollGo();
        ConsoleTransport console(detector);
        ConsoleCommandLine line("x");
        ASSERT_TRUE(line.execute(console)) << i;
    }
    monitor.stop();
    EXPECT_FALSE(detector.overlapped.load());
    // 200 held polls, 200 command lines and the cancel make at least 401 sends.
    EXPECT_GT(detector.sends.load(), 400);
    EXPECT_EQ(512u, detector.counters[NOTIFY]);
}

TEST_F(ConsoleTest, ViewsShareOneLockPerControllerTransport) {
    // Same address but another transport object: the lock belongs to the object, not to the
    // address.
    ConcreteBMICDevice other(controllerAddress(), 32, 128);
    ConsoleTransport first(controller);
    ConsoleTransport second(controller);
    ConsoleTransport elsewhere(other);
    EXPECT_TRUE(first.sharesLockWith(second));
    EXPECT_FALSE(first.sharesLockWith(elsewhere));
    {
        // A view made after others came and went still finds the same lock.
        ConsoleTransport passing(controller);
        EXPECT_TRUE(passing.sharesLockWith(first));
    }
    ConsoleTransport later(controller);
    EXPECT_TRUE(later.sharesLockWith(second));

    // The views forward to the transport they were made for.
    first.setOpcodeCounter(0x42, 7);
    EXPECT_EQ(7u, controller.getOpcodeCounter(0x42));
    EXPECT_EQ(7u, second.getOpcodeCounter(0x42));
    EXPECT_EQ(0u, elsewhere.getOpcodeCounter(0x42));
    EXPECT_EQ(32, first.getMaxLogicalDrives());
    EXPECT_EQ(128, first.getMaxPhysicalDrives());
}
