#include "frontend.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "sim/simmachine.h"
#include "testutil/faketime.h"
#include "testutil/freshprocess.h"
#include "testutil/heldthread.h"
#include "testutil/tempdir.h"

#include "commandline.h"
#include "libostrapln.h"
#include "reportpresentation.h"
#include "usagetext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

// Stands in the expected texts for the time a report was generated: the
// fake clock's time as the run begins (atRunTime).
const std::string REPORT_TIME = "<report time>";

// The reports of a system without controllers: the headers and no device
// (on the console the text report follows a carriage return).
const std::string TEXT_REPORT =
    "KVR Version                             5.10.44.0 2021-01-20\r\n"
    "Diagnostic Module Version               5.10.44.0 2021-01-20\r\n"
    "Time Generated                          " +
    REPORT_TIME +
    "\r\n\r\n"
    "Device Summary:\r\n\r\nNo supported controllers were detected.\r\n\r\n";
const std::string CTRLINFO_REPORT = "Application Name : KVR\nVersion : 5.10.44.0 2021-01-20\n"
                                    "Diagnostic Module Version : 5.10.44.0 2021-01-20\n"
                                    "Time Generated : " +
                                    REPORT_TIME + "\n\nController List:\n\n\n";
const std::string EVENTLOG_REPORT = R"({
  "RISData":
  {
    "MetaPropertyList":
    [
      { "ID" : "Application Name" , "Value" : "KVR" },
      { "ID" : "Version" , "Value" : "5.10.44.0 2021-01-20" },
      { "ID" : "Diagnostic Module Version" , "Value" : "5.10.44.0 2021-01-20" },
      { "ID" : "PALISKO Version" , "Value" : "" },
      { "ID" : "Time Generated" , "Value" : "<report time>" }
    ],
    "ControllerList":
    [
    ]
  }
}
)";
const std::string BAD_SLOT =
    "Error: The slot number entered does not identify a valid controller.\n";
const std::string CANNOT_CREATE = "Error: Unable to create output file at the location provided.\n";
const std::string LOGS_FAILED = "Error: Unable to create logs report.\n";
const std::string NOT_A_ZIP =
    "Report File cannot be validated: The report file is not a ZIP archive.\n";

// Names of 255 characters, the longest a folder takes.
const std::string LONGEST_NAME = std::string(251, 'n') + ".zip";
const std::string LONGEST_TEXT_NAME(255, 't');

struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    // The poll waits the run makes: one per report.
    std::vector<int> sleeps;
    // The files the run leaves: an archive (".zip") passes validation, a
    // text report holds the text report's headers.
    std::set<std::string> files;
};

// Every command and option against the exit code, the whole output and the
// files left, run in an empty folder: the report library finds no device,
// so a report holds its headers alone, and a capture ends in its error
// message and leaves nothing behind.
const std::vector<Case> CASES = {
    // No command: the usage text, then the listing (empty until the library
    // finds devices).
    {{}, 0, USAGE + NO_DEVICES, {}, {}},
    // A report command with neither -f nor -txt: the usage text alone, and
    // a failure, so that a script can tell its mistake from a report.
    {{"-kvr"}, 1, USAGE, {}, {}},
    {{"-ssd"}, 1, USAGE, {}, {}},
    {{"-kvr", "-v"}, 1, USAGE, {}, {}},
    {{"-ssd", "-slot", "1"}, 1, USAGE, {}, {}},
    // Parse failures: the usage text, exit code 1.
    {{"-v"}, 1, USAGE, {}, {}},
    {{"-"}, 1, USAGE, {}, {}},
    {{"-f", "d", "-txt"}, 1, USAGE, {}, {}},
    {{"-f", "d", "-slot", "1"}, 1, USAGE, {}, {}},
    {{"-val"}, 1, USAGE, {}, {}},
    {{"-val", "-f", "r", "-txt"}, 1, USAGE, {}, {}},
    {{"-val", "-f", "r", "-slot", "1"}, 1, USAGE, {}, {}},
    {{"-logs"}, 1, USAGE, {}, {}},
    {{"-logs", "-f", "l", "-txt"}, 1, USAGE, {}, {}},
    {{"-eventlog", "-f", "e"}, 1, USAGE, {}, {}},
    {{"-ctrlinfo", "-txt"}, 1, USAGE, {}, {}},
    {{"-kvr", "-kvr", "-f", "d"}, 1, USAGE, {}, {}},
    {{"-kvr", "-ssd", "-f", "d"}, 1, USAGE, {}, {}},
    {{"-val", "-logs", "-f", "d"}, 1, USAGE, {}, {}},
    {{"-", "-kvr", "-f", "d"}, 1, USAGE, {}, {}},
    {{"-f"}, 1, USAGE, {}, {}},
    {{"-kvr", "-f", "-v"}, 1, USAGE, {}, {}},
    {{"-kvr", "-f", "-slot"}, 1, USAGE, {}, {}},
    {{"-kvr", "-f", "-kvr"}, 1, USAGE, {}, {}},
    {{"-kvr", "-f", "-"}, 1, USAGE, {}, {}},
    {{"-kvr", "-slot"}, 1, USAGE, {}, {}},
    {{"kvr", "-f", "d"}, 1, USAGE, {}, {}},
    {{"", "-f", "d"}, 1, USAGE, {}, {}},
    {{"--", "-f", "d"}, 1, USAGE, {}, {}},
    {{"-KVR", "-f", "d"}, 1, USAGE, {}, {}},
    {{"-kvr", "-F", "d"}, 1, USAGE, {}, {}},
    {{"-kvr", "-f", "d", "-V"}, 1, USAGE, {}, {}},
    {{"-eventlog", "extra"}, 1, USAGE, {}, {}},
    // The diagnostic report, by -kvr or by options alone: its archive.
    {{"-kvr", "-f", "diag"}, 0, BANNER, {500}, {"diag.zip"}},
    {{"-f", "diag"}, 0, BANNER, {500}, {"diag.zip"}},
    {{"-v", "-v", "-f", "diag"},
     0,
     BANNER + "\rDone\rWriting diag.zip\rWrote diag.zip  \nDone\n",
     {500},
     {"diag.zip"}},
    {{"-kvr", "-f", "diag", "-"}, 0, BANNER, {500}, {"diag.zip"}},
    // The output name gets ".zip" unless it ends in it; -f twice keeps the second.
    {{"-kvr", "-v", "-f", "diag.zip"},
     0,
     BANNER + "\rDone\rWriting diag.zip\rWrote diag.zip  \nDone\n",
     {500},
     {"diag.zip"}},
    {{"-kvr", "-v", "-f", "D.ZIP"},
     0,
     BANNER + "\rDone\rWriting D.ZIP.zip\rWrote D.ZIP.zip  \nDone\n",
     {500},
     {"D.ZIP.zip"}},
    {{"-kvr", "-v", "-f", ".zip"},
     0,
     BANNER + "\rDone\rWriting .zip.zip\rWrote .zip.zip  \nDone\n",
     {500},
     {".zip.zip"}},
    {{"-kvr", "-v", "-f", "a", "-f", "b"},
     0,
     BANNER + "\rDone\rWriting b.zip\rWrote b.zip  \nDone\n",
     {500},
     {"b.zip"}},
    {{"-kvr", "-v", "-f", "-out"},
     0,
     BANNER + "\rDone\rWriting -out.zip\rWrote -out.zip  \nDone\n",
     {500},
     {"-out.zip"}},
    // The text report: to the console, or to a file without the suffix.
    {{"-kvr", "-txt"}, 0, BANNER + "\n\n\r" + TEXT_REPORT, {500}, {}},
    {{"-kvr", "-txt", "-v", "-f", "out"},
     0,
     BANNER + "\rDone\rWriting out\rWrote out  \nDone\n",
     {500},
     {"out"}},
    {{"-ssd", "-txt"}, 0, BANNER + "\n\n\r" + TEXT_REPORT, {500}, {}},
    {{"-ssd", "-f", "wear"}, 0, BANNER, {500}, {"wear.zip"}},
    // An output folder that does not exist: the message at once, no report.
    {{"-kvr", "-f", "missing/diag"},
     1,
     BANNER + "Error: Unable to open missing/diag.zip\n",
     {},
     {}},
    {{"-ssd", "-txt", "-f", "missing/wear"},
     1,
     BANNER + "Error: Unable to open missing/wear\n",
     {},
     {}},
    // The longest names a folder takes: the staged file's name is shorter.
    {{"-kvr", "-f", LONGEST_NAME}, 0, BANNER, {500}, {LONGEST_NAME}},
    {{"-kvr", "-txt", "-f", LONGEST_TEXT_NAME}, 0, BANNER, {500}, {LONGEST_TEXT_NAME}},
    // A -slot that names no controller: no report.
    {{"-kvr", "-f", "diag", "-slot", "1"}, 1, BANNER + BAD_SLOT, {}, {}},
    {{"-ssd", "-f", "wear", "-slot", "0"}, 1, BANNER + BAD_SLOT, {}, {}},
    {{"-kvr", "-txt", "-slot", ""}, 1, BANNER + BAD_SLOT, {}, {}},
    {{"-eventlog", "-slot", "2"}, 1, BANNER + BAD_SLOT, {}, {}},
    // The console summaries.
    {{"-eventlog"}, 0, BANNER + "\n\n" + EVENTLOG_REPORT, {500}, {}},
    {{"-ctrlinfo"}, 0, BANNER + "\n\n" + CTRLINFO_REPORT, {500}, {}},
    {{"-ctrlinfo", "-v"}, 0, BANNER + "\rDone\n\n" + CTRLINFO_REPORT, {500}, {}},
    // Validation: the validator's code is the exit code (2: no archive to
    // open); -v prints its message.
    {{"-val", "-f", "r"}, 2, BANNER, {}, {}},
    {{"-val", "-v", "-f", "r.zip"}, 2, BANNER + NOT_A_ZIP, {}, {}},
    // Beside -val or -logs a lone hyphen adds no report over their file.
    {{"-val", "-f", "r", "-"}, 2, BANNER, {}, {}},
    {{"-logs", "-f", "l", "-"}, 1, BANNER + LOGS_FAILED, {}, {}},
    // Log capture.
    {{"-logs", "-f", "l"}, 1, BANNER + LOGS_FAILED, {}, {}},
    {{"-logs", "-v", "-f", "l"}, 1, BANNER + LOGS_FAILED, {}, {}},
    {{"-logs", "-f", "l", "-slot", "1"}, 1, BANNER + BAD_SLOT, {}, {}},
    {{"-logs", "-f", "missing/l"}, 1, BANNER + CANNOT_CREATE, {}, {}},
};

std::string joined(const std::vector<std::string> &arguments) {
    std::string text;
    for (const std::string &argument : arguments)
        text += "[" + argument + "]";
    return text;
}

std::set<std::string> filesIn(const std::string &folder) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contentOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs body in a fresh process (the library initialises once per process),
// on an empty simulated machine (so the host's own adapters are never
// reported), in an empty folder of its own, with the poll waits recorded.
// Each poll wait lets the report thread finish first, so that every report
// is polled exactly once.
template <typename Body> void inEmptyFolder(Body body) {
    TestUtil::inFreshProcess([&] {
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        Sim::SimMachine system;
        system.sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        body(folder, system.sleeps);
    });
}

// The expected text with the report time of a run that begins now.
std::string atRunTime(std::string text) {
    const std::string::size_type at = text.find(REPORT_TIME);
    if (at != std::string::npos)
        text.replace(at, REPORT_TIME.size(), OSTRAPLN_PRIVATE::currentTimeText());
    return text;
}

bool endsWith(const std::string &text, const std::string &tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs each case against its exit code, output, poll waits and the files it
// leaves (each removed again, so that every case starts in an empty folder).
void expectCases(const std::vector<Case> &cases, const TestUtil::TempDir &folder,
                 TestUtil::FakeTime &time) {
    for (const Case &c : cases) {
        const size_t before = time.all().size();
        const std::string output = atRunTime(c.output);
        const std::string textReport = atRunTime(TEXT_REPORT);
        const RunResult run = runWith(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode) << joined(c.arguments);
        EXPECT_EQ(output, run.output) << joined(c.arguments);
        EXPECT_EQ(c.sleeps, time.since(before)) << joined(c.arguments);
        EXPECT_EQ(c.files, filesIn(folder.path())) << joined(c.arguments);
        for (const std::string &name : c.files) {
            const std::string path = folder.file(name);
            if (endsWith(name, ".zip"))
                EXPECT_EQ(0, OSTRAPLN::ValidateReport(path).code) << joined(c.arguments);
            else
                EXPECT_EQ(textReport, contentOf(path)) << joined(c.arguments);
            std::filesystem::remove(path);
        }
    }
}

} // namespace

TEST(FrontEnd, EveryCommandAndOptionGivesItsOutputAndExitCode) {
    inEmptyFolder([](const TestUtil::TempDir &folder, TestUtil::FakeTime &time) {
        expectCases(CASES, folder, time);
    });
}

// An existing archive named by -val or -logs stays as it was, whatever else
// the command line holds and however the run ends (the table above shows
// that a lone hyphen beside them runs no report at all).
TEST(FrontEnd, ValidationAndLogCaptureNeverOverwriteTheirFile) {
    inEmptyFolder([](const TestUtil::TempDir &folder, TestUtil::FakeTime &) {
        const std::vector<std::vector<std::string>> lines = {{"-val", "-f", "r", "-"},
                                                             {"-val", "-f", "r.zip", "-v", "-"},
                                                             {"-logs", "-f", "r", "-"},
                                                             {"-logs", "-f", "r"},
                                                             {"-logs", "-slot", "3", "-f", "r"}};
        for (const std::vector<std::string> &line : lines) {
            folder.write("r.zip", "PK earlier archive");
            runWith(line);
            EXPECT_EQ(std::set<std::string>({"r.zip"}), filesIn(folder.path())) << joined(line);
            EXPECT_EQ("PK earlier archive", contentOf(folder.file("r.zip"))) << joined(line);
        }
    });
}

// The first poll comes before the report thread has begun: the report
// already shows as being generated, and the poll goes on until it ends.
TEST(FrontEnd, FirstPollSeesTheReportRunningBeforeItsThreadBegins) {
    inEmptyFolder([](const TestUtil::TempDir &, TestUtil::FakeTime &time) {
        TestUtil::HeldReportStart held;
        TestUtil::heldReportStart() = &held;
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &TestUtil::holdReportThread;
        int polls = 0;
        time.onSleepStart(nullptr);
        time.onSleep([&polls, &held](int milliseconds) {
            if (milliseconds == 500 && ++polls == 2) {
                held.gate.release();
                FrontEndTest::reportEndsFirst(milliseconds);
            }
        });
        const RunResult run = runWith({"-kvr", "-txt", "-v"});
        EXPECT_EQ(0, run.exitCode);
        // The report began after both polls had moved the clock, and nothing
        // has moved it since.
        EXPECT_EQ(BANNER + "\rProcessing Device 0 of 0 .\rDone" + std::string(22, ' ') + "\n\n\r" +
                      atRunTime(TEXT_REPORT),
                  run.output);
        EXPECT_EQ(std::vector<int>({500, 500}), time.all());
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &pthread_create;
        TestUtil::heldReportStart() = nullptr;
    });
}

// A report whose thread cannot be created is no report: its own message
// (after -v's progress line, on a line of its own) and a failure exit after
// one poll; the next start runs again.
TEST(FrontEnd, ReportThatCannotStartFailsTheRun) {
    inEmptyFolder([](const TestUtil::TempDir &folder, TestUtil::FakeTime &time) {
        const std::string notStarted = "Error: The report could not be started.\n";
        const std::vector<Case> cases = {
            {{"-kvr", "-f", "diag"}, 1, BANNER + notStarted, {500}, {}},
            {{"-ssd", "-txt", "-v"}, 1, BANNER + "\rDone\n" + notStarted, {500}, {}},
            {{"-ctrlinfo"}, 1, BANNER + notStarted, {500}, {}},
        };
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &TestUtil::refuseReportThread;
        expectCases(cases, folder, time);
        OSTRAPLN_PRIVATE::PLReportHelper::sm_threadStarter = &pthread_create;
        const std::string textReport = atRunTime(TEXT_REPORT);
        const RunResult again = runWith({"-kvr", "-txt"});
        EXPECT_EQ(0, again.exitCode);
        EXPECT_EQ(BANNER + "\n\n\r" + textReport, again.output);
    });
}

// The same flow in one process keeps no option of an earlier run.
TEST(FrontEnd, EachRunStartsFromTheStartValues) {
    inEmptyFolder([](const TestUtil::TempDir &, TestUtil::FakeTime &) {
        runWith({"-kvr", "-txt", "-v", "-f", "x", "-slot", "4"});
        const RunResult run = runWith({"-kvr", "-f", "y"});
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(BANNER, run.output);
        EXPECT_FALSE(ZSDIAGCLI_PRIVATE::bVerbose);
        EXPECT_FALSE(ZSDIAGCLI_PRIVATE::bDumpTextReport);
        EXPECT_EQ("y.zip", ZSDIAGCLI_PRIVATE::reportFileName);
        EXPECT_EQ("", ZSDIAGCLI_PRIVATE::slotNumber);
    });
}

TEST(FrontEnd, UsageTextHoldsFiftyOneLines) {
    size_t lines = 0;
    for (char c : USAGE)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(51u, lines);
    Common::OutputStreamToBuffer out;
    ZSDIAGCLI_PRIVATE::printUsage(out);
    EXPECT_EQ(USAGE, out.getBuffer());
    Common::OutputStreamToBuffer banner;
    ZSDIAGCLI_PRIVATE::printBanner(banner);
    EXPECT_EQ(BANNER, banner.getBuffer());
    EXPECT_EQ("5.10.44.0 2021-01-20", ZSDIAGCLI_PRIVATE::versionText());
}
