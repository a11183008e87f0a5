#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "testutil/freshprocess.h"
#include "testutil/heldthread.h"
#include "testutil/namedthreads.h"
#include "testutil/tempdir.h"

#include "libostrapln.h"
#include "outputstream.h"
#include "plnglobals.h"
#include "threadnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

// The tool on the built-in simulated server, each test in a fresh process.
class ThreadsAtTheEnd : public DemoServerRuns {};

// A console whose every write is lost (standard output on a full disk, a
// closed pipe).
class LostConsole : public Common::OutputStream {
public:
    void write(const char *, const size_t &) override {}
    bool good() const override { return false; }
};

// Every thread of the tool still there, by its name, as "name xN" texts (a
// thread waited for may still be listed for a moment as it ends: not
// counted).
std::vector<std::string> toolThreadsLeft() {
    std::vector<std::string> left;
    for (const char *name : {Common::ThreadNames::REPORT, Common::ThreadNames::DOCUMENTS,
                             Common::ThreadNames::DEFLATE, Common::ThreadNames::MEMBER,
                             Common::ThreadNames::CONSOLE, Common::ThreadNames::CONSOLE_EVENTS,
                             Common::ThreadNames::EVENT_POLLER, Common::ThreadNames::SEP_FLASH}) {
        const std::size_t count = TestUtil::liveThreadsNamed(name).size();
        if (count != 0)
            left.push_back(std::string(name) + " x" + std::to_string(count));
    }
    return left;
}

// The front end on the arguments with the console given, standard error
// sent to the file errors meanwhile; the exit code.
int runOn(Common::OutputStream &console, const std::vector<std::string> &arguments,
          const std::string &errors) {
    std::fflush(stderr);
    const int savedErr = dup(2);
    const int errFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errFd, 2);
    const int code = runFrontEndOn(console, arguments);
    std::fflush(stderr);
    dup2(savedErr, 2);
    close(errFd);
    close(savedErr);
    return code;
}

} // namespace

// Every command that starts a thread, and the ends a run can take (its
// output written, standard output lost), with the report thread held once
// its report has ended: the report is seen to end, its thread is still
// there, and only waiting for it lets it go. The run returns (and the
// process ends) only after every thread of the tool has ended, the report's
// thread waited for; the exit code, the message of a lost standard output
// and the output file are those of a run that never waited, and no staged
// file stays.
TEST_F(ThreadsAtTheEnd, NoThreadOfTheToolOutlivesARun) {
    TestUtil::inFreshProcess([this] {
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const std::string errors = folder.file("stderr.txt");
        const std::string lostConsole = "Error: Unable to write to standard output.\n";
        const struct {
            std::vector<std::string> line;
            bool lost;
            int exitCode;
            // What the folder holds after the run, beside the standard error
            // file.
            std::vector<std::string> files;
        } rows[] = {
            {{"-kvr", "-f", "r.zip"}, false, 0, {"r.zip"}},
            {{"-kvr", "-v", "-f", "r.zip"}, true, 1, {"r.zip"}},
            {{"-kvr", "-txt"}, false, 0, {}},
            {{"-kvr", "-txt", "-f", "r.txt"}, true, 1, {"r.txt"}},
            {{"-ssd", "-f", "s.zip"}, false, 0, {"s.zip"}},
            {{"-ssd", "-txt"}, true, 1, {}},
            {{"-ctrlinfo"}, false, 0, {}},
            {{"-eventlog"}, true, 1, {}},
            {{"-logs", "-f", "l.zip"}, false, 0, {"l.zip"}},
            {{"-logs", "-f", "l.zip"}, true, 1, {"l.zip"}},
        };
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &TestUtil::holdReportThread;
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadJoiner = &TestUtil::releaseAndJoinReportThread;
        for (const auto &row : rows) {
            std::string name;
            for (const std::string &word : row.line)
                name += word + " ";
            if (row.lost)
                name += "(standard output lost)";
            TestUtil::HeldReportStart held;
            held.atEnd = true;
            TestUtil::heldReportStart() = &held;
            // A poll of a report comes once the report thread has ended its
            // report and is held: the poll sees it ended.
            sleeps.onSleepStart([&held, &name](int milliseconds) {
                if (milliseconds == 500 && held.body != nullptr) {
                    EXPECT_TRUE(held.gate.waitArrived()) << name;
                }
            });
            Common::OutputStreamToBuffer printed;
            LostConsole lost;
            Common::OutputStream &console =
                row.lost ? static_cast<Common::OutputStream &>(lost) : printed;
            EXPECT_EQ(row.exitCode, runOn(console, row.line, errors)) << name;
            EXPECT_EQ(std::vector<std::string>(), toolThreadsLeft()) << name;
            // Without a wait in the run, the thread is let go here.
            held.gate.release();
            OSTRAPLN::EndReport();
            EXPECT_EQ(row.lost ? lostConsole : "", wholeFileText(errors)) << name;
            std::vector<std::string> files = row.files;
            files.push_back("stderr.txt");
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, namesIn(folder.path())) << name;
            for (const std::string &file : row.files) {
                if (file != "l.zip" && file.find(".zip") != std::string::npos) {
                    EXPECT_EQ(0, OSTRAPLN::ValidateReport(file).code) << name;
                }
                unlink(file.c_str());
            }
            sleeps.onSleepStart(nullptr);
            TestUtil::heldReportStart() = nullptr;
        }
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &pthread_create;
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadJoiner = &pthread_join;
    });
}
