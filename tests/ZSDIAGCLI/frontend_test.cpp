#include "frontend.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "testutil/faketime.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

#include "commandline.h"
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

const std::string EMPTY_REPORT = "Error: The report is empty.\n";
const std::string BAD_SLOT =
    "Error: The slot number entered does not identify a valid controller.\n";
const std::string CANNOT_CREATE = "Error: Unable to create output file at the location provided.\n";
const std::string LOGS_FAILED = "Error: Unable to create logs report.\n";
const std::string NOT_A_ZIP =
    "Report File cannot be validated: The report file is not a ZIP archive.\n";

struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    // The poll waits the run makes: one per report.
    std::vector<int> sleeps;
};

// Every command and option against the exit code and the whole output, run
// in an empty folder that must stay empty: the report library finds no
// device and yields no report yet, so every report and capture ends in its
// error message, and nothing is left behind.
const std::vector<Case> CASES = {
    // No command: the usage text, then the listing (empty until the library
    // finds devices).
    {{}, 0, USAGE + NO_DEVICES, {}},
    // A report command with neither -f nor -txt: the usage text alone.
    {{"-kvr"}, 0, USAGE, {}},
    {{"-ssd"}, 0, USAGE, {}},
    {{"-kvr", "-v"}, 0, USAGE, {}},
    {{"-ssd", "-slot", "1"}, 0, USAGE, {}},
    // Parse failures: the usage text, exit code 0.
    {{"-v"}, 0, USAGE, {}},
    {{"-"}, 0, USAGE, {}},
    {{"-f", "d", "-txt"}, 0, USAGE, {}},
    {{"-f", "d", "-slot", "1"}, 0, USAGE, {}},
    {{"-val"}, 0, USAGE, {}},
    {{"-val", "-f", "r", "-txt"}, 0, USAGE, {}},
    {{"-val", "-f", "r", "-slot", "1"}, 0, USAGE, {}},
    {{"-logs"}, 0, USAGE, {}},
    {{"-logs", "-f", "l", "-txt"}, 0, USAGE, {}},
    {{"-eventlog", "-f", "e"}, 0, USAGE, {}},
    {{"-ctrlinfo", "-txt"}, 0, USAGE, {}},
    {{"-kvr", "-kvr", "-f", "d"}, 0, USAGE, {}},
    {{"-kvr", "-ssd", "-f", "d"}, 0, USAGE, {}},
    {{"-val", "-logs", "-f", "d"}, 0, USAGE, {}},
    {{"-", "-kvr", "-f", "d"}, 0, USAGE, {}},
    {{"-f"}, 0, USAGE, {}},
    {{"-kvr", "-f", "-v"}, 0, USAGE, {}},
    {{"-kvr", "-f", "-slot"}, 0, USAGE, {}},
    {{"-kvr", "-f", "-kvr"}, 0, USAGE, {}},
    {{"-kvr", "-f", "-"}, 0, USAGE, {}},
    {{"-kvr", "-slot"}, 0, USAGE, {}},
    {{"kvr", "-f", "d"}, 0, USAGE, {}},
    {{"", "-f", "d"}, 0, USAGE, {}},
    {{"--", "-f", "d"}, 0, USAGE, {}},
    {{"-KVR", "-f", "d"}, 0, USAGE, {}},
    {{"-kvr", "-F", "d"}, 0, USAGE, {}},
    {{"-kvr", "-f", "d", "-V"}, 0, USAGE, {}},
    {{"-eventlog", "extra"}, 0, USAGE, {}},
    // The diagnostic report, by -kvr or by options alone: no archive.
    {{"-kvr", "-f", "diag"}, 1, BANNER + EMPTY_REPORT, {500}},
    {{"-f", "diag"}, 1, BANNER + EMPTY_REPORT, {500}},
    {{"-v", "-v", "-f", "diag"}, 1, BANNER + "\rDone\rWriting diag.zip" + EMPTY_REPORT, {500}},
    {{"-kvr", "-f", "diag", "-"}, 1, BANNER + EMPTY_REPORT, {500}},
    // The output name gets ".zip" unless it ends in it; -f twice keeps the second.
    {{"-kvr", "-v", "-f", "diag.zip"},
     1,
     BANNER + "\rDone\rWriting diag.zip" + EMPTY_REPORT,
     {500}},
    {{"-kvr", "-v", "-f", "D.ZIP"}, 1, BANNER + "\rDone\rWriting D.ZIP.zip" + EMPTY_REPORT, {500}},
    {{"-kvr", "-v", "-f", ".zip"}, 1, BANNER + "\rDone\rWriting .zip.zip" + EMPTY_REPORT, {500}},
    {{"-kvr", "-v", "-f", "a", "-f", "b"},
     1,
     BANNER + "\rDone\rWriting b.zip" + EMPTY_REPORT,
     {500}},
    {{"-kvr", "-v", "-f", "-out"}, 1, BANNER + "\rDone\rWriting -out.zip" + EMPTY_REPORT, {500}},
    // The text report: to the console, or to a file without the suffix.
    {{"-kvr", "-txt"}, 1, BANNER + "\n\n" + EMPTY_REPORT, {500}},
    {{"-kvr", "-txt", "-v", "-f", "out"}, 1, BANNER + "\rDone\rWriting out" + EMPTY_REPORT, {500}},
    {{"-ssd", "-txt"}, 1, BANNER + "\n\n" + EMPTY_REPORT, {500}},
    {{"-ssd", "-f", "wear"}, 1, BANNER + EMPTY_REPORT, {500}},
    // An output folder that does not exist: after the report, the message.
    {{"-kvr", "-f", "missing/diag"}, 1, BANNER + "Error: Unable to open missing/diag.zip\n", {500}},
    {{"-ssd", "-txt", "-f", "missing/wear"},
     1,
     BANNER + "Error: Unable to open missing/wear\n",
     {500}},
    // A -slot that names no controller: no report.
    {{"-kvr", "-f", "diag", "-slot", "1"}, 1, BANNER + BAD_SLOT, {}},
    {{"-ssd", "-f", "wear", "-slot", "0"}, 1, BANNER + BAD_SLOT, {}},
    {{"-kvr", "-txt", "-slot", ""}, 1, BANNER + BAD_SLOT, {}},
    {{"-eventlog", "-slot", "2"}, 1, BANNER + BAD_SLOT, {}},
    // The console summaries.
    {{"-eventlog"}, 1, BANNER + "\n\n" + EMPTY_REPORT, {500}},
    {{"-ctrlinfo"}, 1, BANNER + "\n\n" + EMPTY_REPORT, {500}},
    {{"-ctrlinfo", "-v"}, 1, BANNER + "\rDone\n\n" + EMPTY_REPORT, {500}},
    // Validation: the validator's code is the exit code (2: no archive to
    // open); -v prints its message.
    {{"-val", "-f", "r"}, 2, BANNER, {}},
    {{"-val", "-v", "-f", "r.zip"}, 2, BANNER + NOT_A_ZIP, {}},
    // Beside -val or -logs a lone hyphen adds no report over their file.
    {{"-val", "-f", "r", "-"}, 2, BANNER, {}},
    {{"-logs", "-f", "l", "-"}, 1, BANNER + LOGS_FAILED, {}},
    // Log capture.
    {{"-logs", "-f", "l"}, 1, BANNER + LOGS_FAILED, {}},
    {{"-logs", "-v", "-f", "l"}, 1, BANNER + LOGS_FAILED, {}},
    {{"-logs", "-f", "l", "-slot", "1"}, 1, BANNER + BAD_SLOT, {}},
    {{"-logs", "-f", "missing/l"}, 1, BANNER + CANNOT_CREATE, {}},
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
// in an empty folder of its own, with the poll waits recorded.
template <typename Body> void inEmptyFolder(Body body) {
    TestUtil::inFreshProcess([&] {
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        TestUtil::FakeTime time;
        body(folder, time);
    });
}

} // namespace

TEST(FrontEnd, EveryCommandAndOptionGivesItsOutputAndExitCode) {
    inEmptyFolder([](const TestUtil::TempDir &folder, TestUtil::FakeTime &time) {
        for (const Case &c : CASES) {
            const size_t before = time.all().size();
            const RunResult run = runWith(c.arguments);
            EXPECT_EQ(c.exitCode, run.exitCode) << joined(c.arguments);
            EXPECT_EQ(c.output, run.output) << joined(c.arguments);
            EXPECT_EQ(c.sleeps, time.since(before)) << joined(c.arguments);
            EXPECT_EQ(std::set<std::string>(), filesIn(folder.path())) << joined(c.arguments);
        }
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

// The same flow in one process keeps no option of an earlier run.
TEST(FrontEnd, EachRunStartsFromTheStartValues) {
    inEmptyFolder([](const TestUtil::TempDir &, TestUtil::FakeTime &) {
        runWith({"-kvr", "-txt", "-v", "-f", "x", "-slot", "4"});
        const RunResult run = runWith({"-kvr", "-f", "y"});
        EXPECT_EQ(BANNER + EMPTY_REPORT, run.output);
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
