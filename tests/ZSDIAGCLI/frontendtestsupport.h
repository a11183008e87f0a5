#ifndef VARDEX_TESTS_ZSDIAGCLI_FRONTENDTESTSUPPORT_H
#define VARDEX_TESTS_ZSDIAGCLI_FRONTENDTESTSUPPORT_H

#include "cacheddiscoveries.h"
#include "frontend.h"
#include "plnglobals.h"

#include "outputstream.h"

#include <string>
#include <vector>

namespace FrontEndTest {

// The banner, as every command but the listing prints it first.
const std::string BANNER = "\nZenta Storage Diagnostics 5.10.44.0 2021-01-20\n";

// The usage text, banner first: 51 lines.
const std::string USAGE = BANNER + R"(
Usage: vardex [ -kvr | -ssd | -val | -logs ] [ command-specific options ]

-kvr  : KVR Report Generation

   Generate a complete report and save to zipfile: reportFileName.

      vardex -kvr -f reportFileName [ -v ] [ -slot < controller slot number > ]
         -v    : Verbose output.
         -slot : Report for the controller at this slot.

   Generate a standard text report and save to file: textReportFileName.

      vardex -kvr -txt [ -f textReportFileName ] [ -v ]
         -f textReportFileName : Save output to textReportFileName.
         -v : Verbose output.

-ssd  : Zenta SSD Wear Gauge Report Generation

   Generate a complete report and save to zipfile: reportFileName.

      vardex -ssd -f reportFileName [ -v ] [ -slot < controller slot number > ]
         -v : Verbose output.
         -slot : Report for the controller at this slot.

   Generate a standard text report and save to file: textReportFileName.

      vardex -ssd -txt [ -f textReportFileName ] [ -v ]
         -f textReportFileName : Save output to textReportFileName.
         -v : Verbose output.

-val  : KVR and Zenta SSD Wear Gauge Report Validation

      vardex -val -f reportFileName [ -v ]
         -v : Output validation results.

      Command return codes:
         0: Report File is Valid.
         1: Report File cannot be validated: Checksum file is corrupt.
         2: Report File cannot be validated: The report file is not a ZIP archive.
         3: Report File is Invalid: The archive is incomplete, or one of the files
            failed the validation tests.
         4: Report File cannot be validated: Checksum file not found.

-logs : Capturing Serial/Basecode Logs

      vardex -logs -f logFileName [ -slot < controller slot number > ]
         -slot : capture for a single controller designated by slot

)";

const std::string NO_DEVICES = "No diagnosable devices found.\n";

// A sleep-start hook for the front end's poll waits (500 ms): the report
// thread ends before the poll's wait moves the clock, so a report is polled
// exactly once and its time is the one its run began at, however the two
// threads are scheduled.
inline void reportEndsFirst(int milliseconds) {
    if (milliseconds == 500)
        OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.WaitForReport();
}

// How often the part stands in the text (overlapping counts).
inline size_t occurrences(const std::string &text, const std::string &part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The output and exit code of one run of the front end.
struct RunResult {
    int exitCode;
    std::string output;
};

// The command cache as a new process has it when a run begins: nothing kept.
// Its switches need no writing here: every path of a run that reaches a
// device writes them on the module root first (off, then on with caching
// the default), as the library's start-up leaves them.
inline void cacheAsInANewProcess() { resetCacheToProcessStart(); }

// Runs the front end on the arguments (the program name is put in front)
// with the console given, and with the command cache as a new process has
// it: every run of a test sees the cache states a run of the tool sees,
// whatever ran before it. Answers the exit code.
inline int runFrontEndOn(Common::OutputStream &console, const std::vector<std::string> &arguments) {
    std::vector<const char *> argv;
    argv.push_back("vardex-under-test");
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    cacheAsInANewProcess();
    return ZSDIAGCLI_PRIVATE::runFrontEnd(static_cast<int>(arguments.size() + 1), argv.data(),
                                          console);
}

// Runs the front end so on a console of its own, whose text is the output.
inline RunResult runWith(const std::vector<std::string> &arguments) {
    Common::OutputStreamToBuffer console;
    RunResult run;
    run.exitCode = runFrontEndOn(console, arguments);
    run.output = console.getBuffer();
    return run;
}

} // namespace FrontEndTest

#endif
