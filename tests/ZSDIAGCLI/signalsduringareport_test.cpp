#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "demo/scaledserver.h"
#include "testutil/childprocess.h"
#include "testutil/cleansignals.h"
#include "testutil/recordedlist.h"
#include "testutil/tempdir.h"

#include "libostrapln.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

// How one run of "-kvr -f" in a child ended.
struct EndedRun {
    bool exited;
    int exitCode;
    int signal;
    std::chrono::milliseconds took;
};

class SignalsDuringAReport : public Sim::SimMachineTest {
protected:
    // Runs "-kvr -f report" in a child forked from this process; with a
    // signal, sends it to the child after the delay given (to the whole
    // process, so any of its threads may take it). A child that has not
    // ended within TestUtil::WAIT_LIMIT is killed (SIGKILL).
    EndedRun runReportInChild(const std::string &report, int signal,
                              std::chrono::microseconds delay);
};

EndedRun SignalsDuringAReport::runReportInChild(const std::string &report, int signal,
                                                std::chrono::microseconds delay) {
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        TestUtil::noCoreDump();
        if (signal != 0)
            TestUtil::defaultSignals({signal});
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        _exit(runWith({"-kvr", "-f", report}).exitCode);
    }
    EndedRun run = {false, -1, 0, std::chrono::milliseconds(0)};
    if (child < 0)
        return run;
    if (signal != 0) {
        std::this_thread::sleep_for(delay);
        kill(child, signal);
    }
    int status = 0;
    if (!TestUtil::waitForChild(child, TestUtil::WAIT_LIMIT, status, nullptr))
        return run;
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

} // namespace

// Each ending signal at random moments of a report of the benchmark's
// server of eight controllers with 64 drives each, sent to the process from
// outside as a user's kill or a dropped session would: the process ends by
// that signal (or, when it came too late, with its report written), and the
// old report stays byte for byte or a complete new one that validates
// replaces it. No temporary file is left.
TEST_F(SignalsDuringAReport, AtAnyMomentTheOldReportOrACompleteNewOneStays) {
    Demo::layOutScaledServer(*this, 8, 64, 2);
    allowUnansweredRequests("the scaled server answers what a report reads, not every probe");
    allowUnconsumedSteps("the scaled server answers what a report reads, not every probe");
    TestUtil::TempDir folder;
    const std::string report = folder.file("report.zip");
    const EndedRun whole = runReportInChild(report, 0, std::chrono::microseconds(0));
    ASSERT_TRUE(whole.exited && whole.exitCode == 0) << whole.exitCode << " " << whole.signal;
    ASSERT_EQ(0, OSTRAPLN::ValidateReport(report).code);
    std::string old = wholeFileText(report);

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // One moment in the walk's half of the run, one in the rest of it up to
    // a little past its end, so that the archive's writing and its rename
    // are among the moments.
    const long took =
        long(std::chrono::duration_cast<std::chrono::microseconds>(whole.took).count());
    std::uniform_int_distribution<long> moments[] = {
        std::uniform_int_distribution<long>(0, took / 2),
        std::uniform_int_distribution<long>(took / 2, took * 11 / 10)};
    for (const int signal : {SIGHUP, SIGQUIT, SIGPIPE}) {
        for (std::uniform_int_distribution<long> &moment : moments) {
            const std::chrono::microseconds delay(moment(random));
            const EndedRun run = runReportInChild(report, signal, delay);
            const std::string at =
                std::to_string(signal) + " after " + std::to_string(delay.count()) + " us";
            EXPECT_TRUE(run.signal == signal || (run.exited && run.exitCode == 0))
                << at << ": exit " << run.exitCode << ", signal " << run.signal;
            EXPECT_EQ(std::vector<std::string>({"report.zip"}), namesIn(folder.path())) << at;
            const std::string now = wholeFileText(report);
            if (now != old) {
                EXPECT_EQ(0, OSTRAPLN::ValidateReport(report).code) << at;
                old = now;
            }
        }
    }
}
