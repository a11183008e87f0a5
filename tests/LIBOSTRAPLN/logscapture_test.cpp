/*
 * Captures the logs of selected controllers into a zip archive and compares the members, in order,
 * with what each controller was set up to answer. Serial text comes from a simulated console whose
 * answers are queued beforehand, basecode text from a test device that performs the debug-log
 * operation itself. The selection and the console monitor are library globals, so a selection has
 * to be in place before a capture, and a monitor that is already held keeps the serial members
 * empty. The last test replaces the hand-made devices with ones discovered on a simulated machine.
 */
#include "consolemonitor.h"
#include "libostrapln.h"
#include "logscapture.h"
#include "plnglobals.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "sim/sim_console.h"
#include "simtest/simmachinetest.h"
#include "testutil/faketime.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "discoverhostbusadapter.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using Members = TestUtil::ZipMembers;
using TestUtil::readZipMembers;

namespace {

namespace LogsAC = Interface::StorageMod::ArrayController;
namespace LogIds = Interface::DiagnosticMod::ArrayController;

const char *const LOGS_NODE = BmicTest::CISS_NODE;
const char *const DEBUG_LOG = Interface::DiagnosticMod::ArrayController::OPERATION_READ_DEBUG_LOG;

// The debug-log operation as a test stands it in: the device performs it.
class BasecodeLogTestOperation : public Core::DeviceOperation {
public:
    BasecodeLogTestOperation() : Core::DeviceOperation(0) {}
    std::string name() override { return DEBUG_LOG; }
    int type() override { return 1; }
};

// How a controller answers the debug-log operation.
struct BasecodeAnswer {
    // The defaults describe an operation that is offered, succeeds and reports size 0, so a
    // default answer still leads to a basecode member, an empty one.
    bool offered = true;
    bool succeeds = true;
    const char *size = "0"; // null: no size attribute
    // A string rather than a C string, because a basecode log may hold zero bytes.
    std::string text;
};

// An array controller on the simulated controller's node (its console is
// that controller's) with the slot and serial number attributes given (null:
// absent) and a debug-log operation that answers as told.
class LogsTestController
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, LogsTestController>,
      public ConcreteBMICDevice {
public:
    // Every instance is built on the same controller address, so several test controllers read
    // from one console and take their answers from one queue.
    LogsTestController(const std::string &id, const char *slot, const char *serial,
                       const BasecodeAnswer &answer)
        : ConcreteBMICDevice(BmicTest::controllerAddress(), 32, 128), m_id(id), m_answer(answer),
          m_operation(new BasecodeLogTestOperation) {
        addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID,
                                         Core::AttributeValue(id)));
        // A null slot adds no attribute at all, which is a different case from an empty or unknown
        // slot text. The serial number is treated the same way.
        if (slot != nullptr)
            addAttribute(Core::AttributePair(LogsAC::ATTR_NAME_SLOT,
                                             Core::AttributeValue(std::string(slot))));
        if (serial != nullptr)
            addAttribute(Core::AttributePair(
                Interface::StorageMod::ArrayController::ATTR_NAME_CONTROLLER_SERIAL_NUMBER,
                Core::AttributeValue(std::string(serial))));
    }
    std::string BuildUniqueId() override { return m_id; }
    // Devices are the same only if they are the same object; an equal id is not enough.
    bool IsSameDevice(const Core::Device *other) override { return other == this; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }
    bool HasOperation(const std::string &name) override {
        return m_answer.offered && name == DEBUG_LOG;
    }
    // Goes through HasOperation so that the two cannot disagree: an operation that is not offered
    // comes back as a null pointer.
    Core::DeviceOperationPtr GetOperation(const std::string &name) override {
        return HasOperation(name) ? m_operation : Core::DeviceOperationPtr();
    }
    // Records the arguments, then builds the whole answer from m_answer. The operation passed in
    // supplies only its arguments; its own visit is not used.
    Core::OperationReturn PerformOperation(Core::DeviceOperationPtr operation) override {
        // Each entry reads as action, name and value, for example "8
        // ATTR_NAME_LOG_TYPE=ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG". The cast makes the action print as
        // a number.
        for (Core::DeviceOperation::ArgumentList::iterator it = operation->argumentsBegin();
             it != operation->argumentsEnd(); ++it)
            arguments.push_back(std::to_string(int(it->first)) + " " + it->second.first + "=" +
                                operation->getArgumentAsString(it->second.first));
        Core::OperationReturn result(
            m_answer.succeeds ? Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS
                              : "ATTR_VALUE_STATUS_FAILURE");
        // Without this attribute the result carries a text but no size, and the capture is
        // expected to write no basecode member.
        if (m_answer.size != nullptr)
            Core::AttributePublisher::publishAttribute(
                result,
                Core::AttributePair(LogIds::ATTR_NAME_DEBUG_LOG_SIZE,
                                    Core::AttributeValue(std::string(m_answer.size))),
                true);
        // The text is published even when the status is a failure or the size is missing, so a
        // capture that ignored either would put it into the archive and be noticed.
        Core::AttributePublisher::publishAttribute(
            result,
            Core::AttributePair(LogIds::ATTR_NAME_DEBUG_LOG_TEXT,
                                Core::AttributeValue(m_answer.text)),
            true);
        // GetOperation hands out the same object each time, so arguments left here would be
        // recorded again by the next perform. They must be read before this point.
        operation->clearArguments();
        return result;
    }

    // Grows with each perform and is never reset, so a test that compares the whole vector also
    // checks that there was only one request.
    std::vector<std::string> arguments;

private:
    std::string m_id;
    // A copy, since the answer passed in may be a temporary, as it is when logsController uses its
    // default argument.
    BasecodeAnswer m_answer;
    Core::DeviceOperationPtr m_operation;
};

// The library's selection holds these controllers, in order, while the
// object lives.
struct LogsSelection {
    // Fills both globals: the list gives the order of the controllers, the index leads from a
    // unique id to its device. Ids must differ, because a repeated id would be listed twice but
    // keep only the last device in the index. Nothing is cleared first, so two of these objects
    // alive together would add up.
    explicit LogsSelection(const std::vector<Common::shared_ptr<LogsTestController>> &devices) {
        for (const Common::shared_ptr<LogsTestController> &device : devices) {
            OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back(device->UniqueId());
            OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex[device->UniqueId()] = device;
        }
    }
    // Leaves both globals empty instead of restoring what they held before. Dropping the index
    // also releases its references to the test devices.
    ~LogsSelection() {
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.clear();
        OSTRAPLN_PRIVATE::PLNGlobals.m_deviceIndex =
            Common::map<std::string, Common::shared_ptr<Core::Device>>();
    }
};

Common::shared_ptr<LogsTestController> logsController(const std::string &id, const char *slot,
                                                      const char *serial,
                                                      const BasecodeAnswer &answer = {}) {
    return Common::shared_ptr<LogsTestController>(new LogsTestController(id, slot, serial, answer));
}

// CaptureLogs into a new file of the folder; the archive read back.
Members captureInto(const TestUtil::TempDir &folder, const std::string &name, bool &written) {
    // The same file name may be used for several captures in one folder, as the table tests do.
    Common::OutputStreamToFile file(folder.file(name).c_str(), false);
    written = OSTRAPLN::CaptureLogs(file);
    // The file has to be closed before the archive is read back from the path.
    EXPECT_TRUE(file.close());
    return readZipMembers(folder.file(name));
}

// One simulated controller on one device node, with a console the tests script through ctrl.
// Hand-made devices reach that console through their shared address.
class LogsCaptureTest : public Sim::SimMachineTest {
protected:
    LogsCaptureTest()
        : nodeMade(fs.deviceNode(LOGS_NODE)),
          ctrl(kernel.emplaceDevice<Sim::SimConsoleController>(LOGS_NODE)) {}
    // A fatal assertion returns from its function and cannot be used in a constructor, so the
    // result of making the node is kept and checked here.
    void SetUp() override { ASSERT_TRUE(nodeMade); }

    // Members are initialised in the order they are declared, so the node is made before the
    // controller is placed on it. Keep this one above ctrl.
    bool nodeMade;
    Sim::SimConsoleController &ctrl;
    TestUtil::TempDir folder;
};

// Kept apart from LogsCaptureTest because its test builds a complete machine and needs no
// ready-made console node.
class LogsOnSimulatedSystem : public Sim::SimMachineTest {};

const char *const CAPTURE_UNKNOWN_SLOT =
    Interface::StorageMod::HostBusAdapter::ATTR_VALUE_SLOT_UNKNOWN;

} // namespace

// With nothing selected no archive is made and the file stays empty.
TEST(LogsCapture, EmptySelectionWritesNothing) {
    TestUtil::TempDir folder;
    Common::OutputStreamToFile file(folder.file("logs.zip").c_str(), false);
    EXPECT_FALSE(OSTRAPLN::CaptureLogs(file));
    EXPECT_TRUE(file.close());
    // Even an empty zip archive holds an end record, so a size of zero shows that no archive was
    // begun.
    EXPECT_EQ(0u, std::filesystem::file_size(folder.file("logs.zip")));
}

TEST(LogsCapture, NamesTakenFromDevicesStayPlain) {
    // Slashes and backslashes become underscores, and a dot that follows a kept dot does too. In
    // "sn_..." the first dot stays, the second is replaced, and the third stays because it now
    // follows an underscore, which gives "sn_._.". Colons are kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"slot_3", "slot_3"},      {"slot_2:3", "slot_2:3"}, {"slot_../x", "slot_.__x"},
        {"sn_a/b\\c", "sn_a_b_c"}, {"sn_...", "sn_._."},     {"", ""},
    };
    for (const auto &c : cases) {
        const std::string plain = OSTRAPLN_PRIVATE::plainNameText(c.first);
        EXPECT_EQ(c.second, plain) << c.first;
        // The two rules behind the table: a result never holds a slash or two dots in a row, so it
        // remains a single file name.
        EXPECT_EQ(std::string::npos, plain.find('/'));
        EXPECT_EQ(std::string::npos, plain.find(".."));
    }
}

// Per controller in selection order: its console text, then its basecode
// log; the names carry the slot, else the serial number, else nothing.
TEST_F(LogsCaptureTest, ArchiveHoldsEachControllersConsoleAndBasecodeLogs) {
    BasecodeAnswer three;
    three.size = "6";
    // The length is given because the text holds a zero byte: b, c, zero, one, 3 and ! make six.
    // The literal is split so that the 3 is not read as a further digit of the hexadecimal escape.
    three.text = std::string("bc\0\x01"
                             "3!",
                             6);
    BasecodeAnswer five;
    five.size = "2";
    five.text = "b5";
    Common::shared_ptr<LogsTestController> slot3 = logsController("Z:3", "3", "SN3", three);
    Common::shared_ptr<LogsTestController> slot5 = logsController("Z:5", "5", nullptr, five);
    ctrl.queueBmicAnswer(Sim::CONSOLE_NOTIFY_OPCODE,
                         Sim::SimBmicAnswer::reply(Sim::consoleOutputReply("three\r\n")));
    // Both controllers share one queue, so this idle answer is what ends the log of slot 3.
    // Without it the next output would be read into the same member.
    ctrl.queueBmicAnswer(Sim::CONSOLE_NOTIFY_OPCODE,
                         Sim::SimBmicAnswer::reply(Sim::consoleIdleReply()));
    ctrl.queueBmicAnswer(Sim::CONSOLE_NOTIFY_OPCODE,
                         Sim::SimBmicAnswer::reply(Sim::consoleOutputReply("five\r\n")));
    // The order given here is the order of the members in the archive.
    LogsSelection selection({slot3, slot5});
    bool written = false;
    const Members members = captureInto(folder, "logs.zip", written);
    EXPECT_TRUE(written);
    EXPECT_EQ((Members{{"serial_log_slot_3.txt", "three\r\n"},
                       {"basecode_log_slot_3.bin", three.text},
                       {"serial_log_slot_5.txt", "five\r\n"},
                       {"basecode_log_slot_5.bin", "b5"}}),
              members);
    // The basecode log asked for, with the absolute-value action.
    EXPECT_EQ(std::vector<std::string>({"8 ATTR_NAME_LOG_TYPE=ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG"}),
              slot3->arguments);
    // The capture used the global monitor for its reading and must have let go of it by now.
    EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
    // Both consoles fell idle by themselves, so there was no pending notification to cancel.
    EXPECT_TRUE(ctrl.bmicCommandsFor(Sim::CONSOLE_CANCEL_OPCODE).empty());
}

// A long pending log that falls idle is taken whole, without a cancel; a
// console that never falls idle (one line a second) still lets the capture
// end: its serial log holds every line read up to the deadline, the
// controller's notification is cancelled, and the basecode log follows.
TEST_F(LogsCaptureTest, ConsoleThatNeverFallsIdleStillEndsTheCapture) {
    // The expected line and poll counts follow from the monitor's own deadline, so the test keeps
    // working if that constant changes.
    const size_t seconds = OSTRAPLN_PRIVATE::ConsoleMonitor::ONE_SHOT_DEADLINE_SECONDS;
    const Sim::Bytes line = Sim::consoleOutputReply("console line\r\n");
    struct Row {
        const char *name;
        size_t pending;         // lines queued before the standing answer
        Sim::Bytes standing;    // every later poll's answer
        int answerMilliseconds; // the time each answer takes
        size_t lines;
        size_t polls;
        size_t cancels;
    };
    // In the first row answers take no time, so 3000 lines and one idle answer make 3001 polls and
    // the deadline never comes near. In the second each answer costs 1000 milliseconds, so one
    // line is read for each second of the deadline, and then a single cancel follows.
    const std::vector<Row> rows = {
        {"3,000 lines pending, then idle", 3000, Sim::consoleIdleReply(), 0, 3000, 3001, 0},
        {"a console that never falls idle", 0, line, 1000, seconds, seconds, 1},
    };
    BasecodeAnswer log;
    log.size = "3";
    log.text = "log";
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The simulated controller keeps its command record across rows, so the counts so far are
        // noted and only the difference is compared.
        const size_t polled = ctrl.bmicCommandsFor(Sim::CONSOLE_NOTIFY_OPCODE).size();
        const size_t cancels = ctrl.bmicCommandsFor(Sim::CONSOLE_CANCEL_OPCODE).size();
        // The standing reply answers once the queue is used up; the lines queued below are served
        // before it.
        ctrl.setBmicReply(Sim::CONSOLE_NOTIFY_OPCODE, row.standing);
        for (size_t i = 0; i < row.pending; ++i)
            ctrl.queueBmicAnswer(Sim::CONSOLE_NOTIFY_OPCODE, Sim::SimBmicAnswer::reply(line));
        const int answerTime = row.answerMilliseconds;
        // Polling moves the fake clock, so the deadline is reached without any real waiting. The
        // time is copied into the callback.
        ctrl.onPoll([this, answerTime] { sleeps.advanceMilliseconds(answerTime); });
        // Declared inside the loop so that its destructor empties the selection before the next
        // row adds its own controller.
        LogsSelection selection({logsController("Z:3", "3", nullptr, log)});
        bool written = false;
        const Members members = captureInto(folder, "logs.zip", written);
        EXPECT_TRUE(written);
        std::string lines;
        for (size_t i = 0; i < row.lines; ++i)
            lines += "console line\r\n";
        // Compared whole, reported by size: the serial log runs to 42 KB.
        ASSERT_EQ(2u, members.size());
        EXPECT_EQ("serial_log_slot_3.txt", members[0].first);
        EXPECT_TRUE(lines == members[0].second) << members[0].second.size() << " bytes";
        EXPECT_EQ((std::pair<std::string, std::string>("basecode_log_slot_3.bin", "log")),
                  members[1]);
        EXPECT_EQ(row.polls, ctrl.bmicCommandsFor(Sim::CONSOLE_NOTIFY_OPCODE).size() - polled);
        EXPECT_EQ(cancels + row.cancels, ctrl.bmicCommandsFor(Sim::CONSOLE_CANCEL_OPCODE).size());
        EXPECT_TRUE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
    }
    // Removes the callback, which holds a pointer to this fixture.
    ctrl.onPoll(std::function<void()>());
}

// No console output is queued here, so the serial members are empty in every row and the rows
// differ only in member names and in the basecode answer.
TEST_F(LogsCaptureTest, MemberNamesAndBasecodeAnswers) {
    struct Row {
        const char *name;
        const char *slot;
        const char *serial;
        BasecodeAnswer answer;
        Members members;
    };
    // An operation that is absent, fails or reports no size gives no basecode member. A size that
    // reads as 0 gives a member that is present but empty, whatever the text says.
    BasecodeAnswer none;
    none.offered = false;
    BasecodeAnswer failed;
    failed.succeeds = false;
    failed.size = "4";
    failed.text = "lost";
    BasecodeAnswer noSize;
    noSize.size = nullptr;
    noSize.text = "lost";
    BasecodeAnswer zero;
    zero.size = "0";
    zero.text = "not read";
    // The size arrives as text; one without digits counts as 0 and not as a missing size.
    BasecodeAnswer noDigits;
    noDigits.size = "many";
    noDigits.text = "not read";
    BasecodeAnswer log;
    log.size = "3";
    log.text = "log";
    // The slot is used first, with the prefix slot_, then the serial number with sn_. The
    // unknown-slot identifier counts as no slot, so that row falls through to the serial number.
    // With neither, nothing follows the fixed part: "serial_log_.txt".
    const std::vector<Row> rows = {
        {"unknown slot: the serial number",
         CAPTURE_UNKNOWN_SLOT,
         "ABC123",
         log,
         {{"serial_log_sn_ABC123.txt", ""}, {"basecode_log_sn_ABC123.bin", "log"}}},
        {"neither", nullptr, nullptr, log, {{"serial_log_.txt", ""}, {"basecode_log_.bin", "log"}}},
        {"slot wins over serial",
         "7",
         "ABC123",
         log,
         {{"serial_log_slot_7.txt", ""}, {"basecode_log_slot_7.bin", "log"}}},
        {"a slot text with a path stays one name",
         "../up",
         nullptr,
         log,
         {{"serial_log_slot_.._up.txt", ""}, {"basecode_log_slot_.._up.bin", "log"}}},
        {"no debug-log operation", "3", nullptr, none, {{"serial_log_slot_3.txt", ""}}},
        {"failed operation", "3", nullptr, failed, {{"serial_log_slot_3.txt", ""}}},
        {"no size", "3", nullptr, noSize, {{"serial_log_slot_3.txt", ""}}},
        {"size 0: an empty member",
         "3",
         nullptr,
         zero,
         {{"serial_log_slot_3.txt", ""}, {"basecode_log_slot_3.bin", ""}}},
        {"size without digits reads as 0",
         "3",
         nullptr,
         noDigits,
         {{"serial_log_slot_3.txt", ""}, {"basecode_log_slot_3.bin", ""}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LogsSelection selection({logsController("Z:1", row.slot, row.serial, row.answer)});
        bool written = false;
        // The capture runs while the comparison is evaluated, so written is set by the time the
        // next line reads it.
        EXPECT_EQ(row.members, captureInto(folder, "logs.zip", written));
        // A missing basecode member does not make the capture fail: written is true for every row.
        EXPECT_TRUE(written);
    }
}

TEST_F(LogsCaptureTest, BasecodeRecordCarriesTheCaptureTime) {
    BasecodeAnswer log;
    log.size = "3";
    log.text = "log";
    // Called directly with a device, so no selection is needed.
    const OSTRAPLN::LogFile record =
        OSTRAPLN::CaptureBasecodeLog(logsController("Z:1", "4", nullptr, log));
    EXPECT_EQ("basecode_log_slot_4.bin", record.name);
    // The clock is the fake one and nothing has advanced it, so the time is exactly its start
    // value.
    EXPECT_EQ(TestUtil::FakeTime::START, record.timeStamp);
    EXPECT_EQ("log", record.data);
    // A null device gives an empty record, with no name and time 0, rather than an error.
    const OSTRAPLN::LogFile nothing = OSTRAPLN::CaptureBasecodeLog(Core::DevicePtr());
    EXPECT_EQ("", nothing.name);
    EXPECT_EQ(0, nothing.timeStamp);
}

// A monitor already held: the capture leaves it alone and the console
// members stay empty.
TEST_F(LogsCaptureTest, HeldMonitorLeavesTheConsoleMembersEmpty) {
    // The default answer has size 0, so the basecode member is present and empty even though the
    // monitor is held.
    Common::shared_ptr<LogsTestController> controller = logsController("Z:3", "3", nullptr);
    LogsSelection selection({controller});
    // Pending output goes to the held monitor, not into the archive.
    ctrl.queueBmicAnswer(Sim::CONSOLE_NOTIFY_OPCODE,
                         Sim::SimBmicAnswer::reply(Sim::consoleOutputReply("not captured")));
    // Takes the global monitor before the capture does. The assertion below makes sure it is
    // really held, as the test would prove nothing otherwise.
    OSTRAPLN::StartConsoleMonitor(false, nullptr, nullptr);
    ASSERT_FALSE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
    bool written = false;
    const Members members = captureInto(folder, "logs.zip", written);
    // Still held after the capture, so the capture neither replaced nor released a monitor it did
    // not start.
    EXPECT_FALSE(OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor.isNull());
    // The monitor is global, so it is stopped here before the selection goes away and other tests
    // run.
    OSTRAPLN::StopConsoleMonitor();
    EXPECT_EQ((Members{{"serial_log_slot_3.txt", ""}, {"basecode_log_slot_3.bin", ""}}), members);
}

// The simulated system: the failed controller and the two answering ones,
// in child order; the debug-log operation of this build is never available,
// so only the console members are written.
TEST_F(LogsOnSimulatedSystem, ArchiveOfTheConsoleControllers) {
    // The machine and its consoles are set up before the fresh process starts, and the code inside
    // works on them through captured references.
    DiscoveryTest::MixedMachine built = DiscoveryTest::buildMixedMachine(*this, false);
    // Two separate outputs end up joined in one member, as "slot two ready" with its line end and
    // then "> ".
    Sim::setUpConsole(*built.answering[0], {"slot two ready\r\n", "> "});
    Sim::setUpConsole(*built.answering[1], {"slot ten ready\r\n"});
    TestUtil::inFreshProcess([&] {
        OSTRAPLN::Initialize(false, false, true, nullptr);
        ASSERT_TRUE(OSTRAPLN::SelectAllDevices(OSTRAPLN::PLNClassHasConsole));
        // The failed controller is counted as well, which makes three with the two that answer.
        ASSERT_EQ(3u, OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.size());
        TestUtil::TempDir folder;
        bool written = false;
        const Members members = captureInto(folder, "logs.zip", written);
        EXPECT_TRUE(written);
        // The failed controller's discovery gives it the slot text UNKNOWN,
        // which is not the unknown-slot identifier.
        EXPECT_EQ((Members{{"serial_log_slot_UNKNOWN.txt", ""},
                           {"serial_log_slot_10.txt", "slot ten ready\r\n"},
                           {"serial_log_slot_2.txt", "slot two ready\r\n> "}}),
                  members);
        // Each answering controller was polled until idle and never cancelled.
        for (Sim::SimArrayController *controller : built.answering) {
            EXPECT_TRUE(controller->bmicCommandsFor(Sim::CONSOLE_CANCEL_OPCODE).empty());
            EXPECT_FALSE(controller->bmicCommandsFor(Sim::CONSOLE_NOTIFY_OPCODE).empty());
        }

        // The serial log of one controller, taken live; nothing from the
        // spool folder in this build, nothing for a failed controller or for
        // two selected.
        const Common::vector<std::string> ids = OSTRAPLN::ListDevices(OSTRAPLN::PLNClassHasConsole);
        // ListDevices leaves out the failed controller that SelectAllDevices includes, hence two
        // ids here against three selected above. They keep the child order, so ids[1] is slot 2,
        // the controller given new output on the next line.
        ASSERT_EQ(2u, ids.size());
        Sim::setUpConsole(*built.answering[0], {"again\r\n"});
        ASSERT_TRUE(OSTRAPLN::SelectDevice(ids[1]));
        // The argument chooses the source: true reads the console live, false looks in the spool
        // folder.
        const Common::vector<OSTRAPLN::LogFile> live = OSTRAPLN::CaptureSerialLog(true);
        ASSERT_EQ(1u, live.size());
        EXPECT_EQ("serial_log_slot_2.txt", live[0].name);
        EXPECT_EQ("again\r\n", live[0].data);
        EXPECT_EQ(TestUtil::FakeTime::START, live[0].timeStamp);
        EXPECT_EQ(0u, OSTRAPLN::CaptureSerialLog(false).size());
        // With everything selected again the result is empty, since a serial log is taken only for
        // a single selected controller.
        ASSERT_TRUE(OSTRAPLN::SelectAllDevices(OSTRAPLN::PLNClassHasConsole));
        EXPECT_EQ(0u, OSTRAPLN::CaptureSerialLog(true).size());
        // The failed controller comes first in child order. Its id is copied out before
        // SelectDevice changes the list it is read from.
        const std::string failedController = OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices[0];
        ASSERT_TRUE(OSTRAPLN::SelectDevice(failedController));
        EXPECT_EQ(0u, OSTRAPLN::CaptureSerialLog(true).size()) << "a failed controller";
    });
}
