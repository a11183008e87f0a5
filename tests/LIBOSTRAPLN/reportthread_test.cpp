#include "libostrapln.h"
#include "plnglobals.h"
#include "plreporthelper.h"

#include "devicenode.h"

#include "LIBOSTRAPLN/reportframetestsupport.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace FrameTest;

namespace {

// The completion callback's calls, waited for by the test.
class Completion {
public:
    static void callback(void *userData) {
        Completion &done = *static_cast<Completion *>(userData);
        std::lock_guard<std::mutex> hold(done.m_mutex);
        ++done.m_calls;
        // Called after the report stopped running.
        done.m_stateSeen = OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.m_running ? 1 : 0;
        done.m_heldSeen = int(Interface::SysMod::DeviceNodeSession::heldCount());
        if (!done.m_probe.empty()) {
            {
                Interface::SysMod::RequestNode use(done.m_probe);
            }
            done.m_heldAfterUse = int(Interface::SysMod::DeviceNodeSession::heldCount());
        }
        done.m_changed.notify_all();
    }
    // A node the callback uses: held after the use only while a node
    // session lives.
    void probeWith(const std::string &path) { m_probe = path; }
    void wait() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_changed.wait(hold, [this] { return m_calls > 0; });
    }
    int calls() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_calls;
    }
    int runningSeen() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_stateSeen;
    }
    // The device nodes held open when the callback was called.
    int heldSeen() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_heldSeen;
    }
    // The nodes held after the callback used the probe's node.
    int heldAfterUse() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_heldAfterUse;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_calls = 0;
    int m_stateSeen = -1;
    int m_heldSeen = -1;
    std::string m_probe;
    int m_heldAfterUse = -1;
};

// R (module root) holding A1 (controller, gated), E1 (enclosure), F1 (failed
// controller) and H1 (adapter), made the library's tree.
struct ThreadTree {
    CallLog log;
    Gate gate;
    Core::DevicePtr holder, root;

    ThreadTree() {
        holder = device("HOLDER", "X");
        root = add(holder, device(TYPE_ROOT, "R", &log));
        add(root, device(TYPE_AC, "A1", &log, &gate));
        add(root, device(TYPE_ENCLOSURE, "E1", &log));
        add(root, device(TYPE_FAILED, "F1", &log));
        add(root, device(TYPE_HBA, "H1", &log));
        OSTRAPLN_PRIVATE::PLNGlobals.m_root = root;
    }
};

OSTRAPLN_PRIVATE::PLReportHelper &reportHelper() {
    return OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper;
}

int reportState() { return OSTRAPLN::GetReportStatus().state; }

struct FlagCase {
    bool running, formatting, goOn, startFailed;
    int state;
};

// Cancelled outranks the other three; a failed start outranks everything.
const std::vector<FlagCase> FLAG_CASES = {
    {false, false, true, false, OSTRAPLN::REPORT_NOT_RUNNING},
    {false, true, true, false, OSTRAPLN::REPORT_NOT_RUNNING},
    {true, false, true, false, OSTRAPLN::REPORT_GENERATING},
    {true, true, true, false, OSTRAPLN::REPORT_FORMATTING},
    {true, false, false, false, OSTRAPLN::REPORT_CANCELLED},
    {true, true, false, false, OSTRAPLN::REPORT_CANCELLED},
    {false, true, false, false, OSTRAPLN::REPORT_CANCELLED},
    {false, false, true, true, OSTRAPLN::REPORT_START_FAILED},
    {false, false, false, true, OSTRAPLN::REPORT_START_FAILED},
};

} // namespace

// The status follows the helper's flags; the progress is copied only while
// the report generates, its counters widened with their sign.
TEST(ReportThread, StatusFollowsTheFlagsAndCopiesTheProgress) {
    TestUtil::inFreshProcess([] {
        const OSTRAPLN::ReportStatus before = OSTRAPLN::GetReportStatus();
        EXPECT_EQ(OSTRAPLN::REPORT_NOT_RUNNING, before.state);
        EXPECT_EQ("", before.deviceText + before.detailText);
        EXPECT_EQ(0u, before.counter1 + before.counter2 + before.counter3 + before.counter4);

        OSTRAPLN_PRIVATE::PLReportHelper &helper = reportHelper();
        EXPECT_TRUE(helper.ReportState(9, 0x80000000u, 2, "controller", 0xffffffffu, 7, "drive"));
        for (const FlagCase &c : FLAG_CASES) {
            helper.m_running = c.running;
            helper.m_formatting = c.formatting;
            helper.m_continue = c.goOn;
            helper.m_startFailed = c.startFailed;
            const OSTRAPLN::ReportStatus status = OSTRAPLN::GetReportStatus();
            const std::string row = std::to_string(c.running) + std::to_string(c.formatting) +
                                    std::to_string(c.goOn) + std::to_string(c.startFailed);
            EXPECT_EQ(c.state, status.state) << row;
            const bool copied = c.running && !c.formatting;
            EXPECT_EQ(copied ? "drive" : "", status.deviceText) << row;
            EXPECT_EQ(copied ? "controller" : "", status.detailText) << row;
            EXPECT_EQ(copied ? 0xffffffff80000000ull : 0u, status.counter1) << row;
            EXPECT_EQ(copied ? 2u : 0u, status.counter2) << row;
            EXPECT_EQ(copied ? 0xffffffffffffffffull : 0u, status.counter3) << row;
            EXPECT_EQ(copied ? 7u : 0u, status.counter4) << row;
        }
        // A stop answer once cancelled; the controller ordinal is not handed out.
        EXPECT_FALSE(helper.ReportState(1, 2, 3, "c", 4, 5, "d"));
        std::string deviceText, detailText;
        int64_t counters[4] = {};
        helper.GetProgress(deviceText, detailText, counters[0], counters[1], counters[2],
                           counters[3]);
        EXPECT_EQ("d", deviceText);
        EXPECT_EQ("c", detailText);
        EXPECT_EQ(2, counters[0]);
        EXPECT_EQ(3, counters[1]);
        EXPECT_EQ(4, counters[2]);
        EXPECT_EQ(5, counters[3]);
        EXPECT_EQ("", OSTRAPLN::GetReportText(7));
    });
}

// A report with a callback runs on its own thread: it shows as generating
// from the start call on (before its thread has even begun), a second start
// meanwhile is ignored, there is no report text until it ends, and it ends
// not running with the callback called after that. Without a selection the thread takes the root's
// controllers and adapters after a top-level re-enumeration.
TEST(ReportThread, AsyncReportRunsAloneAndEnds) {
    TestUtil::inFreshProcess([] {
        ThreadTree tree;
        Completion done, ignored;
        OSTRAPLN::StartKVRReport(false, &Completion::callback, &done);
        EXPECT_EQ(OSTRAPLN::REPORT_GENERATING, reportState());
        tree.gate.waitArrived();
        EXPECT_EQ(OSTRAPLN::REPORT_GENERATING, reportState());
        EXPECT_FALSE(reportHelper().m_formatting);
        // The tree is the report thread's until it ends: no text meanwhile.
        EXPECT_EQ("", OSTRAPLN::GetReportText(OSTRAPLN::FORMAT_XML));

        OSTRAPLN::StartConsoleReport(&Completion::callback, &ignored);
        OSTRAPLN::StartKVRReport(true, &Completion::callback, &ignored);
        tree.gate.release();
        done.wait();
        reportHelper().WaitForReport();

        EXPECT_EQ(1, done.calls());
        EXPECT_EQ(0, done.runningSeen());
        EXPECT_EQ(0, ignored.calls());
        EXPECT_EQ(OSTRAPLN::REPORT_NOT_RUNNING, reportState());
        EXPECT_TRUE(reportHelper().m_formatting) << "formatting stays set until the next start";
        EXPECT_TRUE(reportHelper().m_zipHandle == nullptr) << "zip false: no archive";
        EXPECT_EQ((std::vector<std::string>{"R:top", "A1:report", "F1:report", "H1:report"}),
                  tree.log.entries());
        EXPECT_EQ("KVRReport",
                  OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());
        EXPECT_EQ(0u, OSTRAPLN::GetReportText(OSTRAPLN::FORMAT_XML).find("<?xml"));
        EXPECT_FALSE(OSTRAPLN::IsSSDReport());
    });
}

// While a report runs, the device nodes opened for requests stay open for
// the requests after them, on any thread; the report closes them all, and
// its node session has ended, before it is seen to end: a node used then
// is not held.
TEST(ReportThread, TheNodesHeldForTheReportCloseBeforeItEnds) {
    TestUtil::inFreshProcess([] {
        ThreadTree tree;
        TestUtil::TempDir folder;
        const std::string path = folder.path() + "/node";
        std::ofstream(path.c_str()) << "node";
        Completion done;
        done.probeWith(path);
        OSTRAPLN::StartKVRReport(false, &Completion::callback, &done);
        tree.gate.waitArrived();
        int fd = -1;
        {
            Interface::SysMod::RequestNode use(path);
            ASSERT_TRUE(use.node().isOpen());
            fd = use.node().fd();
        }
        EXPECT_EQ(1u, Interface::SysMod::DeviceNodeSession::heldCount());
        EXPECT_GE(::fcntl(fd, F_GETFD), 0) << "held open";
        tree.gate.release();
        done.wait();
        reportHelper().WaitForReport();
        EXPECT_EQ(0, done.heldSeen());
        EXPECT_EQ(0, done.heldAfterUse()) << "the report's session had ended";
        EXPECT_EQ(0u, Interface::SysMod::DeviceNodeSession::heldCount());
        EXPECT_LT(::fcntl(fd, F_GETFD), 0) << "closed";
    });
}

// A cancel during generation shows as cancelled from then on; the report
// winds down, builds no archive, stops running and still calls back.
TEST(ReportThread, CancelDuringGenerationEndsWithoutArchive) {
    TestUtil::inFreshProcess([] {
        ThreadTree tree;
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back("H1");
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back("A1");
        Completion done;
        OSTRAPLN::StartSSDReport(true, &Completion::callback, &done);
        tree.gate.waitArrived();
        OSTRAPLN::CancelReport();
        EXPECT_EQ(OSTRAPLN::REPORT_CANCELLED, reportState());
        tree.gate.release();
        done.wait();
        reportHelper().WaitForReport();
        EXPECT_EQ(OSTRAPLN::REPORT_CANCELLED, reportState());
        EXPECT_FALSE(reportHelper().m_running);
        EXPECT_TRUE(reportHelper().m_formatting);
        EXPECT_TRUE(reportHelper().m_zipHandle == nullptr);
        // The selection in tree order; every selected controller is walked.
        EXPECT_EQ((std::vector<std::string>{"A1:report", "H1:report"}), tree.log.entries());
        EXPECT_TRUE(OSTRAPLN::IsSSDReport());
        EXPECT_EQ("SSDWearGaugeReport",
                  OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());
    });
}

// A cancel made after the start call but before the thread begins holds:
// the report runs with a stop answer throughout. A cancel before the start
// call belongs to the report before and is dropped by the start.
TEST(ReportThread, CancelBeforeTheThreadBeginsIsKept) {
    TestUtil::inFreshProcess([] {
        ThreadTree tree;
        tree.gate.release();
        TestUtil::HeldReportStart held;
        TestUtil::heldReportStart() = &held;
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &TestUtil::holdReportThread;

        OSTRAPLN::CancelReport();
        Completion done;
        OSTRAPLN::StartKVRReport(false, &Completion::callback, &done);
        EXPECT_EQ(OSTRAPLN::REPORT_GENERATING, reportState()) << "the earlier cancel is dropped";
        held.gate.waitArrived();
        OSTRAPLN::CancelReport();
        held.gate.release();
        done.wait();
        reportHelper().WaitForReport();
        EXPECT_EQ(OSTRAPLN::REPORT_CANCELLED, reportState());
        EXPECT_FALSE(reportHelper().m_continue);
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &pthread_create;
        TestUtil::heldReportStart() = nullptr;
    });
}

// A thread that cannot be created is a failed start: no report runs, the
// status says so at once, nothing is called back; the next start runs.
TEST(ReportThread, ThreadThatCannotBeCreatedIsAFailedStart) {
    TestUtil::inFreshProcess([] {
        ThreadTree tree;
        tree.gate.release();
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &TestUtil::refuseReportThread;
        Completion refused;
        OSTRAPLN::StartKVRReport(true, &Completion::callback, &refused);
        EXPECT_EQ(OSTRAPLN::REPORT_START_FAILED, reportState());
        EXPECT_FALSE(reportHelper().m_running);
        EXPECT_EQ(0, refused.calls());
        EXPECT_TRUE(tree.log.entries().empty());

        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &pthread_create;
        Completion done;
        OSTRAPLN::StartKVRReport(false, &Completion::callback, &done);
        done.wait();
        reportHelper().WaitForReport();
        EXPECT_EQ(OSTRAPLN::REPORT_NOT_RUNNING, reportState());
        EXPECT_EQ(4u, tree.log.entries().size());
    });
}

// Without a callback the report runs inside the start call; the console
// report leaves the SSD flag alone. An inline start while a report runs on
// its thread waits for that report to end before its own begins.
TEST(ReportThread, InlineReportRunsInsideTheStartCall) {
    TestUtil::inFreshProcess([] {
        ThreadTree tree;
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back("F1");
        OSTRAPLN::StartSSDReport(false, nullptr, nullptr);
        EXPECT_EQ(OSTRAPLN::REPORT_NOT_RUNNING, reportState());
        EXPECT_EQ((std::vector<std::string>{"F1:report"}), tree.log.entries());
        OSTRAPLN::StartConsoleReport(nullptr, nullptr);
        EXPECT_TRUE(OSTRAPLN::IsSSDReport());
        EXPECT_EQ("KVRReport",
                  OSTRAPLN_PRIVATE::PropertyFactory::GetRoot(std::string())->GetName());

        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.clear();
        OSTRAPLN_PRIVATE::PLNGlobals.m_selectedDevices.push_back("A1");
        Completion done;
        OSTRAPLN::StartKVRReport(false, &Completion::callback, &done);
        tree.gate.waitArrived();
        std::thread releaser([&tree] { tree.gate.release(); });
        OSTRAPLN::StartKVRReport(false, nullptr, nullptr);
        releaser.join();
        EXPECT_EQ(1, done.calls()) << "the threaded report ended first";
        EXPECT_EQ((std::vector<std::string>{"F1:report", "F1:report", "A1:report", "A1:report"}),
                  tree.log.entries());
        EXPECT_EQ(OSTRAPLN::REPORT_NOT_RUNNING, reportState());
        EXPECT_FALSE(OSTRAPLN::IsSSDReport());
    });
}
