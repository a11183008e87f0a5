#include "consolemonitor.h"
#include "libostrapln.h"
#include "plnglobals.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "sim/sim_console.h"
#include "simtest/simmachinetest.h"
#include "testutil/faketime.h"
#include "testutil/recordedlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using OSTRAPLN_PRIVATE::ConsoleMonitor;
using Sim::SimBmicAnswer;
using Sim::SimBmicCommand;

const uint8_t NOTIFY = Sim::CONSOLE_NOTIFY_OPCODE;
const uint8_t CANCEL = Sim::CONSOLE_CANCEL_OPCODE;
const uint8_t COMMAND_LINE = Sim::CONSOLE_COMMAND_LINE_OPCODE;

// Every text the monitor delivers, in order; the user data is this object.
class MonitorTexts : public Common::OutputStream, public TestUtil::RecordedList<std::string> {
public:
    void write(const char *bytes, const size_t &length) override {
        add(std::string(bytes, length));
    }
};

void recordMonitorText(Common::OutputStream *userData, const char *text, unsigned long length) {
    userData->write(text, size_t(length));
}

size_t waitsOf(const std::vector<int> &waits, int milliseconds) {
    return size_t(std::count(waits.begin(), waits.end(), milliseconds));
}

// A controller device on the simulated controller's node, whose console
// answers command lines as scripted.
class ConsoleMonitorTest : public Sim::SimMachineTest {
protected:
    ConsoleMonitorTest()
        : nodeMade(fs.deviceNode(BmicTest::CISS_NODE)),
          ctrl(kernel.emplaceDevice<Sim::SimConsoleController>(BmicTest::CISS_NODE)),
          device(new BmicTest::StandinController()) {}

    void SetUp() override {
        resetCommandCache();
        ASSERT_TRUE(nodeMade);
    }
    void TearDown() override {
        pauses.reset();
        resetCommandCache();
        Sim::SimMachineTest::TearDown();
    }

    // The monitor polls at a pace and this thread's waits last until it has
    // paused once more or stopped (TestUtil::PollerPauses), so that a wait
    // for the monitor sees it work on any machine, however loaded.
    void letWaitsPass(const ConsoleMonitor &monitor) {
        pauses.reset(); // the hook of an earlier monitor goes first
        pauses.reset(
            new TestUtil::PollerPauses(sleeps, [&monitor] { return monitor.keepRunning(); }));
    }
    std::unique_ptr<TestUtil::PollerPauses> pauses;

    // A one-shot monitor started and stopped at once, as the logs capture
    // runs it; what it delivered. It ends stopped: it sends no command line.
    std::vector<std::string> captureOnce() {
        MonitorTexts delivered;
        ConsoleMonitor monitor(device, true, &recordMonitorText, &delivered);
        EXPECT_EQ(0, monitor.Start());
        monitor.StopAndJoin();
        EXPECT_FALSE(monitor.started());
        EXPECT_FALSE(monitor.threadActive());
        EXPECT_FALSE(monitor.keepRunning()) << "a one-shot monitor that ended is stopped";
        EXPECT_FALSE(monitor.SendCommand("help", false));
        return delivered.all();
    }

    bool nodeMade;
    Sim::SimConsoleController &ctrl;
    Core::DevicePtr device;
    MonitorTexts texts;
};

// The library's globals hold this one device (or these ids) as the selection
// while the object lives, and nothing afterwards.
struct ConsoleSelection {
    ConsoleSelection(Core::DevicePtr device, const std::vector<std::string> &ids) {
        OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
        for (const std::string &id : ids) {
            globals.m_selectedDevices.push_back(id);
            globals.m_deviceIndex[id] = device;
        }
    }
    ~ConsoleSelection() {
        OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
        OSTRAPLN::StopConsoleMonitor();
        globals.m_selectedDevices.clear();
        globals.m_deviceIndex = Common::map<std::string, Common::shared_ptr<Core::Device>>();
    }
};

} // namespace

// --- the polling thread ------------------------------------------------------------

TEST_F(ConsoleMonitorTest, OneShotMonitorDeliversThePendingOutputAndEndsWhenIdle) {
    struct Row {
        const char *name;
        std::vector<SimBmicAnswer> answers;
        std::vector<std::string> texts;
        size_t polls;
    };
    const std::string longText(100, 'x');
    const std::vector<Row> rows = {
        {"idle at once: one poll, nothing", {}, {}, 1},
        {"each output piece once, cut at 80; detail 3 and other events are polled again",
         {SimBmicAnswer::reply(Sim::consoleOutputReply("line one\r\n")),
          SimBmicAnswer::reply(Sim::consoleEventReply(0, 0, 3)),
          SimBmicAnswer::reply(Sim::consoleOutputReply(longText)),
          SimBmicAnswer::reply(Sim::consoleEventReply(0, 1, 0)),
          SimBmicAnswer::reply(Sim::consoleEventReply(5, 0, 0, "not console text"))},
         {"line one\r\n", std::string(80, 'x')},
         6},
        {"a failed poll ends it",
         {SimBmicAnswer::reply(Sim::consoleOutputReply("partial")), SimBmicAnswer::failure(EIO)},
         {"partial"},
         2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const size_t before = ctrl.bmicCommandsFor(NOTIFY).size();
        for (const SimBmicAnswer &answer : row.answers)
            ctrl.queueBmicAnswer(NOTIFY, answer);
        EXPECT_EQ(row.texts, captureOnce());
        const std::vector<SimBmicCommand> polls = ctrl.bmicCommandsFor(NOTIFY);
        ASSERT_EQ(before + row.polls, polls.size());
        for (size_t i = before; i < polls.size(); ++i) {
            EXPECT_FALSE(polls[i].write);
            EXPECT_EQ(0x18001u, polls[i].parameter);
            EXPECT_EQ(0u, polls[i].driveIndex);
            EXPECT_EQ(512u, polls[i].bufferSize);
        }
    }
    EXPECT_TRUE(ctrl.bmicCommandsFor(CANCEL).empty()) << "a one-shot monitor ends by itself";
    EXPECT_TRUE(ctrl.bmicCommandsFor(COMMAND_LINE).empty());
    EXPECT_TRUE(sleeps.all().empty());
}

// A console that never falls idle: the one-shot capture keeps every reply it
// read, ends at its count of replies (console text or any other event) or,
// when each answer takes a second, at its deadline, and then cancels the
// controller's notification, after its last poll. A log that falls idle at
// the last answer within the bound is taken whole, without a cancel.
TEST_F(ConsoleMonitorTest, OneShotCaptureOfAConsoleThatNeverFallsIdleEndsAtItsBound) {
    const size_t most = ConsoleMonitor::ONE_SHOT_MAX_REPLIES;
    const size_t seconds = ConsoleMonitor::ONE_SHOT_DEADLINE_SECONDS;
    const Sim::Bytes line = Sim::consoleOutputReply("tick\r\n");
    struct Row {
        const char *name;
        size_t pending;         // lines queued before the standing answer
        Sim::Bytes standing;    // every later poll's answer
        int answerMilliseconds; // the time each answer takes
        size_t polls;           // = the replies read
        size_t texts;
        bool cancelled;
    };
    const std::vector<Row> rows = {
        {"console text, then other events without end: the count", most / 2,
         Sim::consoleEventReply(0, 0, 3), 0, most, most / 2, true},
        {"slow console text without end: the deadline", 0, line, 1000, seconds, seconds, true},
        {"idle at the last answer the deadline allows", seconds - 1, Sim::consoleIdleReply(), 1000,
         seconds, seconds - 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const size_t polled = ctrl.bmicCommandsFor(NOTIFY).size();
        const size_t cancels = ctrl.bmicCommandsFor(CANCEL).size();
        ctrl.setBmicReply(NOTIFY, row.standing);
        for (size_t i = 0; i < row.pending; ++i)
            ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(line));
        const int answerTime = row.answerMilliseconds;
        ctrl.onPoll([this, answerTime] { sleeps.advanceMilliseconds(answerTime); });
        EXPECT_EQ(std::vector<std::string>(row.texts, "tick\r\n"), captureOnce());
        EXPECT_EQ(row.polls, ctrl.bmicCommandsFor(NOTIFY).size() - polled);
        ASSERT_EQ(cancels + (row.cancelled ? 1 : 0), ctrl.bmicCommandsFor(CANCEL).size());
        if (row.cancelled) {
            const SimBmicCommand cancel = ctrl.bmicCommands().back();
            EXPECT_EQ(CANCEL, cancel.opcode) << "no poll after the cancel";
            EXPECT_EQ(0u, cancel.parameter);
            EXPECT_TRUE(cancel.dataOut.empty());
        }
    }
    ctrl.onPoll(std::function<void()>());
    EXPECT_TRUE(sleeps.all().empty()) << "the capture waits for nothing";
}

TEST_F(ConsoleMonitorTest, ContinuousMonitorPausesWhenIdleAndIsCancelledWhenStopped) {
    ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(Sim::consoleOutputReply("hello")));
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    letWaitsPass(monitor);
    ASSERT_EQ(0, monitor.Start());
    ASSERT_TRUE(texts.waitFor(1));
    ASSERT_TRUE(sleeps.waitFor(2)) << "idle answers are followed by pauses";
    EXPECT_TRUE(monitor.threadActive());
    monitor.StopAndJoin();
    EXPECT_FALSE(monitor.threadActive());
    EXPECT_FALSE(monitor.started());

    EXPECT_EQ(std::vector<std::string>({"hello"}), texts.all());
    const std::vector<int> waits = sleeps.all();
    const size_t polls = ctrl.bmicCommandsFor(NOTIFY).size();
    // One 500 ms pause after every idle answer (the last poll may have been
    // cut short by the stop), none after the output; the stop waited in
    // 10 ms steps.
    EXPECT_GE(waitsOf(waits, 500) + 1, polls - 1);
    EXPECT_LE(waitsOf(waits, 500), polls - 1);
    EXPECT_EQ(waits.size(), waitsOf(waits, 500) + waitsOf(waits, 10));
    // One cancel, without data; at most the poll on its way came after it.
    const std::vector<SimBmicCommand> sent = ctrl.bmicCommands();
    ASSERT_EQ(1u, ctrl.bmicCommandsFor(CANCEL).size());
    const SimBmicCommand cancel = ctrl.bmicCommandsFor(CANCEL)[0];
    EXPECT_EQ(0u, cancel.parameter);
    EXPECT_EQ(0u, cancel.driveIndex);
    EXPECT_TRUE(cancel.dataOut.empty());
    size_t cancelAt = 0;
    while (sent[cancelAt].opcode != CANCEL)
        ++cancelAt;
    EXPECT_LE(sent.size() - cancelAt - 1, 1u);

    // Stopping again sends nothing more.
    monitor.StopAndJoin();
    monitor.Stop();
    EXPECT_EQ(sent.size(), ctrl.bmicCommands().size());
}

// A stop that comes before the thread polls is kept: the thread never polls
// and the join cannot wait for ever.
TEST_F(ConsoleMonitorTest, StopBeforePollingBeginsStillStopsTheMonitor) {
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    monitor.Stop();
    EXPECT_TRUE(ctrl.bmicCommands().empty()) << "nothing is sent before the thread polls";
    ASSERT_EQ(0, monitor.Start());
    monitor.StopAndJoin();
    EXPECT_TRUE(ctrl.bmicCommandsFor(NOTIFY).empty());
    EXPECT_FALSE(monitor.threadActive());

    // Started and stopped at once, again and again: every join returns.
    for (int i = 0; i < 20; ++i) {
        ConsoleMonitor quick(device, false, &recordMonitorText, &texts);
        letWaitsPass(quick);
        ASSERT_EQ(0, quick.Start());
        quick.StopAndJoin();
        EXPECT_FALSE(quick.threadActive());
        pauses.reset();
    }
    EXPECT_TRUE(texts.all().empty());
}

// A continuous monitor whose polls keep failing pauses before every next poll.
TEST_F(ConsoleMonitorTest, FailingPollsPauseBeforeTheNextOne) {
    for (int i = 0; i < 3; ++i)
        ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::failure(EIO));
    for (int i = 0; i < 100; ++i)
        ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::checkCondition(5, 0x20, 0));
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    letWaitsPass(monitor);
    ASSERT_EQ(0, monitor.Start());
    ASSERT_TRUE(sleeps.waitFor(4));
    monitor.StopAndJoin();
    const std::vector<int> waits = sleeps.all();
    const size_t polls = ctrl.bmicCommandsFor(NOTIFY).size();
    ASSERT_GE(polls, 4u);
    // Every failed poll but perhaps the last (cut short by the stop) was
    // followed by its pause.
    EXPECT_GE(waitsOf(waits, 500) + 1, polls);
    EXPECT_LE(waitsOf(waits, 500), polls);
    EXPECT_TRUE(texts.all().empty());
}

// A monitor destroyed while its thread polls stops and joins it first.
TEST_F(ConsoleMonitorTest, DestroyingARunningMonitorStopsItsThread) {
    {
        ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
        letWaitsPass(monitor);
        ASSERT_EQ(0, monitor.Start());
        ASSERT_TRUE(sleeps.waitFor(1));
    }
    pauses.reset();
    EXPECT_EQ(1u, ctrl.bmicCommandsFor(CANCEL).size());
    const size_t polls = ctrl.bmicCommandsFor(NOTIFY).size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(polls, ctrl.bmicCommandsFor(NOTIFY).size()) << "no thread polls any more";
}

// A device that is no controller transport: the thread ends at once, the
// stop sends nothing and every command fails.
TEST_F(ConsoleMonitorTest, DeviceWithoutControllerTransportGetsNothingSent) {
    Core::DevicePtr drive(new BmicTest::StandinForwarder);
    Core::DevicePtr none;
    for (const Core::DevicePtr &target : {drive, none}) {
        MonitorTexts delivered;
        ConsoleMonitor monitor(target, false, &recordMonitorText, &delivered);
        ASSERT_EQ(0, monitor.Start());
        monitor.StopAndJoin();
        EXPECT_FALSE(monitor.threadActive());
        EXPECT_FALSE(monitor.SendCommand("help", false)) << "stopped";
        ConsoleMonitor fresh(target, false, &recordMonitorText, &delivered);
        EXPECT_FALSE(fresh.SendCommand("help", false));
        EXPECT_EQ(6u, delivered.count());
    }
    EXPECT_TRUE(ctrl.bmicCommands().empty());
}

// --- command lines -------------------------------------------------------------------

TEST_F(ConsoleMonitorTest, CommandLinesUpTo253CharactersAreSent) {
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    const std::string longest(253, 'a');
    ASSERT_TRUE(monitor.SendCommand("show version", false));
    ASSERT_TRUE(monitor.SendCommand(longest, false));
    EXPECT_FALSE(monitor.SendCommand(longest + "a", false));
    EXPECT_EQ(std::vector<std::string>(
                  {"Command is too long. A maximum command length of 253 characters is "
                   "supported.\n"}),
              texts.all());
    const std::vector<SimBmicCommand> lines = ctrl.bmicCommandsFor(COMMAND_LINE);
    ASSERT_EQ(2u, lines.size());
    Sim::Bytes block(512, 0);
    const std::string first = "show version\r\n";
    std::copy(first.begin(), first.end(), block.begin());
    EXPECT_TRUE(lines[0].write);
    EXPECT_EQ(block, lines[0].dataOut);
    EXPECT_EQ(0u, lines[0].parameter);
    // The length + 3, low byte first: 15 and 256.
    EXPECT_EQ(0x0F00u, lines[0].transferLength);
    EXPECT_EQ(0x0001u, lines[1].transferLength);
    EXPECT_EQ(std::vector<std::string>({"show version", longest}), ctrl.commandLines());
    EXPECT_TRUE(sleeps.all().empty()) << "no wait without waitForOutput";
    // Never started: the stop and join do nothing and the monitor still sends.
    monitor.StopAndJoin();
    EXPECT_TRUE(ctrl.bmicCommandsFor(CANCEL).empty());
    EXPECT_TRUE(monitor.SendCommand("show clock", false));
}

TEST_F(ConsoleMonitorTest, FailedCommandLineDeliversItsStatus) {
    ctrl.queueBmicAnswer(COMMAND_LINE, SimBmicAnswer::checkCondition(5, 0x24, 0x01));
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    EXPECT_FALSE(monitor.SendCommand("bad", true));
    const std::vector<std::string> delivered = texts.all();
    ASSERT_EQ(6u, delivered.size());
    EXPECT_EQ("Error Sending BMIC command.Command Status: 0x0001\n", delivered[0]);
    EXPECT_EQ(0u, delivered[1].find("      Low-level Status: 0x"));
    EXPECT_EQ(std::string("      Low-level Status: 0x").size() + 9, delivered[1].size());
    EXPECT_EQ("      SCSI Status: 0x02\n", delivered[2]);
    EXPECT_EQ("      Sense Key: 0x05\n", delivered[3]);
    EXPECT_EQ("      ASC: 0x24\n", delivered[4]);
    EXPECT_EQ("      ASCQ: 0x01\n", delivered[5]);
    EXPECT_TRUE(sleeps.all().empty()) << "a failed line is not waited for";
}

// With waitForOutput the command is done once its output has come and the
// console is idle again; output that never ends is a failure.
TEST_F(ConsoleMonitorTest, WaitForOutputEndsAtTheIdleAnswerOrFailsWithATimeout) {
    ctrl.answer("show version", {"Version 1.0\r\n", "ok\r\n"});
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    letWaitsPass(monitor);
    ASSERT_EQ(0, monitor.Start());
    ASSERT_TRUE(sleeps.waitFor(1)) << "the monitor polls";

    const size_t before = sleeps.count();
    EXPECT_TRUE(monitor.SendCommand("show version", true));
    EXPECT_EQ(std::vector<std::string>({"Version 1.0\r\n", "ok\r\n"}), texts.all());
    EXPECT_LT(waitsOf(sleeps.since(before), 10), 500u) << "ended before the wait ran out";

    // A line the console never answers.
    EXPECT_FALSE(monitor.SendCommand("silent", true));
    EXPECT_EQ("Command timeout\n", texts.all().back());
    monitor.StopAndJoin();
    EXPECT_EQ(std::vector<std::string>({"show version", "silent"}), ctrl.commandLines());
}

TEST_F(ConsoleMonitorTest, WaitWithoutAPollingThreadRunsOutAndFails) {
    ConsoleMonitor monitor(device, false, &recordMonitorText, &texts);
    EXPECT_FALSE(monitor.SendCommand("show version", true));
    EXPECT_EQ(std::vector<std::string>({"Command timeout\n"}), texts.all());
    // 500 steps of 10 ms, then 10 ms more.
    EXPECT_EQ(std::vector<int>(501, 10), sleeps.all());
    EXPECT_EQ(1u, ctrl.bmicCommandsFor(COMMAND_LINE).size());
}

// --- the entry points ----------------------------------------------------------------

TEST_F(ConsoleMonitorTest, EntryPointsDoNothingUnlessOneDeviceIsSelected) {
    Common::OutputStreamToBuffer console;
    {
        ConsoleSelection none(device, {});
        OSTRAPLN::StartConsoleMonitor(true, &OSTRAPLN_PRIVATE::appendConsoleText, &console);
        OSTRAPLN::StartConsoleMonitor(false, &OSTRAPLN_PRIVATE::appendConsoleText, &console);
        EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
        EXPECT_FALSE(OSTRAPLN::SendConsoleCommand("help"));
        OSTRAPLN::StopConsoleMonitor();
    }
    {
        ConsoleSelection two(device, {"ZENTA:1", "ZENTA:2"});
        OSTRAPLN::StartConsoleMonitor(false, &OSTRAPLN_PRIVATE::appendConsoleText, &console);
        EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
        EXPECT_FALSE(OSTRAPLN::SendConsoleCommand("help"));
    }
    {
        // An id without a device.
        ConsoleSelection missing(Core::DevicePtr(), {"ZENTA:1"});
        EXPECT_FALSE(OSTRAPLN::SendConsoleCommand("help"));
    }
    EXPECT_TRUE(console.isEmpty());
    EXPECT_TRUE(ctrl.bmicCommands().empty());
}

TEST_F(ConsoleMonitorTest, OneShotEntryCollectsThePendingOutputAndKeepsNoMonitor) {
    ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(Sim::consoleOutputReply("boot\r\n")));
    ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(Sim::consoleOutputReply("ready\r\n")));
    ConsoleSelection one(device, {"ZENTA:1"});
    Common::OutputStreamToBuffer console;
    OSTRAPLN::StartConsoleMonitor(true, &OSTRAPLN_PRIVATE::appendConsoleText, &console);
    EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
    EXPECT_EQ("boot\r\nready\r\n", console.getBuffer());
    EXPECT_EQ(3u, ctrl.bmicCommandsFor(NOTIFY).size());

    // Without a held monitor a command line is sent at once, not waited for.
    EXPECT_TRUE(OSTRAPLN::SendConsoleCommand("show clock"));
    EXPECT_EQ(std::vector<std::string>({"show clock"}), ctrl.commandLines());
    EXPECT_TRUE(sleeps.all().empty());
    EXPECT_TRUE(ctrl.bmicCommandsFor(CANCEL).empty());
}

TEST_F(ConsoleMonitorTest, HeldMonitorCarriesCommandsUntilStopped) {
    ctrl.answer("show version", {"Version 1.0\r\n"});
    ConsoleSelection one(device, {"ZENTA:1"});
    OSTRAPLN::StartConsoleMonitor(false, &recordMonitorText, &texts);
    Common::shared_ptr<ConsoleMonitor> held = OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor;
    ASSERT_FALSE(held.isNull());
    letWaitsPass(*held);
    // A second start while one is held changes nothing.
    Common::OutputStreamToBuffer other;
    OSTRAPLN::StartConsoleMonitor(false, &OSTRAPLN_PRIVATE::appendConsoleText, &other);
    EXPECT_EQ(held.get(), OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.get());

    // Through the held monitor the command waits for its output.
    EXPECT_TRUE(OSTRAPLN::SendConsoleCommand("show version"));
    EXPECT_EQ(std::vector<std::string>({"Version 1.0\r\n"}), texts.all());
    EXPECT_FALSE(OSTRAPLN::SendConsoleCommand("silent")) << "its output never ends";

    OSTRAPLN::StopConsoleMonitor();
    EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
    EXPECT_FALSE(held->threadActive());
    EXPECT_EQ(1u, ctrl.bmicCommandsFor(CANCEL).size());
    EXPECT_TRUE(other.isEmpty());
    OSTRAPLN::StopConsoleMonitor();
    EXPECT_EQ(1u, ctrl.bmicCommandsFor(CANCEL).size());
}

// Console output from the monitor thread and messages of SendCommand from
// this thread go to one stream that is not thread-safe: they never overlap.
TEST_F(ConsoleMonitorTest, DeliveriesFromBothThreadsNeverOverlap) {
    for (int i = 0; i < 200; ++i)
        ctrl.queueBmicAnswer(NOTIFY, SimBmicAnswer::reply(Sim::consoleOutputReply("out\n")));
    Common::OutputStreamToBuffer console;
    ConsoleMonitor monitor(device, false, &OSTRAPLN_PRIVATE::appendConsoleText, &console);
    letWaitsPass(monitor);
    ASSERT_EQ(0, monitor.Start());
    const std::string tooLong(254, 'a');
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(monitor.SendCommand(tooLong, false));
    ASSERT_TRUE(sleeps.waitFor(1)) << "the output is all polled";
    monitor.StopAndJoin();
    const std::string all = console.getBuffer();
    const std::string refused =
        "Command is too long. A maximum command length of 253 characters is supported.\n";
    size_t outputs = 0, refusals = 0;
    for (size_t at = all.find("out\n"); at != std::string::npos; at = all.find("out\n", at + 1))
        ++outputs;
    for (size_t at = all.find(refused); at != std::string::npos; at = all.find(refused, at + 1))
        ++refusals;
    EXPECT_EQ(200u, outputs);
    EXPECT_EQ(100u, refusals);
    EXPECT_EQ(200 * 4 + 100 * refused.size(), all.size());
}
