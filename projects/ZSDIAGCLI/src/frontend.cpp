#include "frontend.h"

#include "commandline.h"
#include "devicenode.h"
#include "timeseam.h"
#include "usagetext.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace ZSDIAGCLI_PRIVATE {

std::size_t ptMaxLen = 0;

namespace {

const char *const MESSAGE_NO_DEVICES = "No diagnosable devices found.\n";
const char *const MESSAGE_DEVICES = "Diagnosable devices:\n";
const char *const MESSAGE_CANNOT_CREATE =
    "Error: Unable to create output file at the location provided.\n";
const char *const MESSAGE_BAD_SLOT =
    "Error: The slot number entered does not identify a valid controller.\n";
const char *const MESSAGE_LOGS_FAILED = "Error: Unable to create logs report.\n";
const char *const MESSAGE_EMPTY_REPORT = "Error: The report is empty.\n";
const char *const MESSAGE_NOT_STARTED = "Error: The report could not be started.\n";
const char *const MESSAGE_CONSOLE_FAILED = "Error: Unable to write to standard output.\n";

const int POLL_MILLISECONDS = 500;

// What the command line asks for.
struct Actions {
    bool diagnosticReport;
    bool ssdReport;
    bool consoleReport;
    bool eventLogSummary;
    bool validation;
    bool logCapture;
};

// Whether the last text printed ended within a line (a progress line ends
// so).
bool lineOpen = false;

void print(Common::OutputStream &console, const std::string &text) {
    console.writeText(text.c_str());
    if (!text.empty())
        lineOpen = text[text.size() - 1] != '\n';
}

// An error message, on a line of its own also where a progress line was the
// last thing printed.
void printError(Common::OutputStream &console, const std::string &text) {
    if (lineOpen)
        print(console, "\n");
    print(console, text);
}

// Back to the start values, so that each run sees only its own command line.
void resetOptionTargets() {
    bVerbose = false;
    bDumpTextReport = false;
    reportFileName.clear();
    slotNumber.clear();
    ptMaxLen = 0;
    lineOpen = false;
}

void initializeLibrary() {
    const std::string version = versionText();
    OSTRAPLN::Initialize(false, false, true, version.c_str());
}

// Whether the caller runs as root (its effective user id is 0). The system
// may still refuse root a node (a container's device rules, a security
// module's policy): running as root is then no remedy.
bool runsAsRoot() { return geteuid() == 0; }

// A device node refused a caller other than root: what the run found lacks
// what lies behind it, so it writes no output file (the message comes at the
// end of the run). Root gets what the run could reach, and the refusals named.
bool outputWithheld() { return !Interface::SysMod::deniedDeviceNodes().empty() && !runsAsRoot(); }

int listDevices(Common::OutputStream &console) {
    printUsage(console);
    initializeLibrary();
    Common::vector<std::string> ids = OSTRAPLN::ListDevices(OSTRAPLN::PLNClassAllDevices);
    if (ids.size() == 0) {
        print(console, MESSAGE_NO_DEVICES);
        return EXIT_OK;
    }
    print(console, MESSAGE_DEVICES);
    for (unsigned long i = 0; i < ids.size(); ++i) {
        OSTRAPLN::SelectDevice(ids[i]);
        const std::map<std::string, std::string> properties =
            OSTRAPLN::GetSelectedDeviceProperties();
        std::map<std::string, std::string>::const_iterator label = properties.find("LABEL");
        if (label != properties.end())
            print(console, "   " + label->second + "\n");
    }
    return EXIT_OK;
}

int captureLogs(Common::OutputStream &console) {
    printBanner(console);
    initializeLibrary();
    OutputFile file(reportFileName);
    if (!file.isOpen()) {
        printError(console, MESSAGE_CANNOT_CREATE);
        return EXIT_FAILED;
    }
    if (!selectControllers(OSTRAPLN::PLNClassHasConsole)) {
        printError(console, MESSAGE_BAD_SLOT);
        return EXIT_FAILED;
    }
    if (!OSTRAPLN::CaptureLogs(file.stream())) {
        printError(console, MESSAGE_LOGS_FAILED);
        return EXIT_FAILED;
    }
    if (outputWithheld())
        return EXIT_FAILED;
    if (file.commit(false) != OutputFile::COMMITTED) {
        printError(console, MESSAGE_CANNOT_CREATE);
        return EXIT_FAILED;
    }
    print(console, "Wrote " + reportFileName + "\nDone\n");
    return EXIT_OK;
}

// Polls until the report has ended; answers its last state.
int pollReport(Common::OutputStream &console) {
    unsigned int dots = 1;
    bool ended = false;
    int state = OSTRAPLN::REPORT_NOT_RUNNING;
    while (!ended) {
        Common::sleepMilliseconds(POLL_MILLISECONDS);
        const OSTRAPLN::ReportStatus status = OSTRAPLN::GetReportStatus();
        state = status.state;
        const std::string line = progressLine(status, dots, ended);
        if (bVerbose)
            printProgress(console, line);
        dots = dots == 5 ? 1 : dots + 1;
    }
    return state;
}

// The output file did not open: where a folder could take no file, that
// folder is named (through a link it is not the one the name shows); where
// the new file could not be given one of the old file's facts, that fact
// and the old file (which stays as it was).
void printCannotOpen(Common::OutputStream &console, const OutputFile &file) {
    const char *fact = nullptr;
    switch (file.untakenFact()) {
    case OWNER_AND_GROUP:
        fact = "owner and group";
        break;
    case PERMISSIONS:
        fact = "permissions";
        break;
    case ACCESS_ACL:
        fact = "access ACL";
        break;
    case NO_FACT:
        break;
    }
    const std::string &old = file.untakenFrom();
    if (!file.unwritableFolder().empty())
        printError(console, "Error: Unable to create a file in " + file.unwritableFolder() + "\n");
    else if (fact != nullptr)
        printError(console, "Error: Unable to give the new report the " + std::string(fact) +
                                " of " + old + "; " + old + " is kept as it was.\n");
    else
        printError(console, "Error: Unable to open " + reportFileName + "\n");
}

// Writes the finished report into the output file of reportFileName: the
// plain text with -txt, else the archive.
int writeReportFile(Common::OutputStream &console, OutputFile &file) {
    if (bVerbose)
        printProgress(console, "Writing " + reportFileName);
    if (bDumpTextReport) {
        const std::string text = OSTRAPLN::GetReportText(OSTRAPLN::FORMAT_TEXT);
        if (text.empty()) {
            printError(console, MESSAGE_EMPTY_REPORT);
            return EXIT_FAILED;
        }
        file.stream().write(text.data(), text.size());
    } else {
        OSTRAPLN::WriteReportZip(file.stream());
    }
    // An empty file here means there was no archive to write.
    const OutputFile::CommitResult committed = file.commit(true);
    if (committed == OutputFile::NOTHING_WRITTEN) {
        printError(console, MESSAGE_EMPTY_REPORT);
        return EXIT_FAILED;
    }
    if (committed != OutputFile::COMMITTED) {
        printError(console, "Error: Unable to write " + reportFileName + "\n");
        return EXIT_FAILED;
    }
    if (bVerbose) {
        printProgress(console, "Wrote " + reportFileName);
        print(console, "\nDone\n");
    }
    return EXIT_OK;
}

// Prints the finished report: the console report's summary, or with -txt
// the plain text.
int printReport(Common::OutputStream &console, const Actions &actions, bool consoleReport) {
    print(console, "\n\n");
    const std::string text = OSTRAPLN::GetReportText(OSTRAPLN::FORMAT_TEXT);
    if (text.empty()) {
        printError(console, MESSAGE_EMPTY_REPORT);
        return EXIT_FAILED;
    }
    if (consoleReport) {
        if (actions.eventLogSummary)
            OSTRAPLN::GetEventLogSummary(console);
        else
            OSTRAPLN::GetControllerInfoSummary(console);
    }
    if (bDumpTextReport)
        printProgress(console, text);
    return EXIT_OK;
}

int runReport(Common::OutputStream &console, const Actions &actions) {
    printBanner(console);
    // The output file is made before any device is touched: a path where it
    // cannot be made ends the run at once, not after the whole report.
    OutputFile file(reportFileName);
    if (!reportFileName.empty() && !file.isOpen()) {
        printCannotOpen(console, file);
        return EXIT_FAILED;
    }
    initializeLibrary();
    const bool consoleReport = !actions.diagnosticReport && !actions.ssdReport;
    const std::string &deviceClass =
        actions.diagnosticReport ? OSTRAPLN::PLNClassKVRReport : OSTRAPLN::PLNClassSSDReport;
    if (!selectControllers(deviceClass)) {
        printError(console, MESSAGE_BAD_SLOT);
        return EXIT_FAILED;
    }
    if (actions.diagnosticReport)
        OSTRAPLN::StartKVRReport(!bDumpTextReport, reportCallback, nullptr);
    else if (actions.ssdReport)
        OSTRAPLN::StartSSDReport(!bDumpTextReport, reportCallback, nullptr);
    else
        OSTRAPLN::StartConsoleReport(reportCallback, nullptr);
    if (pollReport(console) == OSTRAPLN::REPORT_START_FAILED) {
        printError(console, MESSAGE_NOT_STARTED);
        return EXIT_FAILED;
    }
    if (!reportFileName.empty())
        return outputWithheld() ? EXIT_FAILED : writeReportFile(console, file);
    return printReport(console, actions, consoleReport);
}

int validateReport(Common::OutputStream &console) {
    printBanner(console);
    const OSTRAPLN::ValidationResult result = OSTRAPLN::ValidateReport(reportFileName);
    if (bVerbose)
        print(console, result.message + "\n");
    return result.code;
}

// Sets the action of each command given; a report command with neither -f
// nor -txt prints the usage text instead, and the answer is then false.
bool chooseActions(Common::OutputStream &console, const Common::list<std::string> &commands,
                   Actions &actions) {
    bool usable = true;
    const bool reportOutput = bDumpTextReport || !reportFileName.empty();
    bool validationOrLogs = false;
    for (Common::list<std::string>::const_iterator it = commands.begin(); it != commands.end();
         ++it)
        if (*it == "val" || *it == "logs")
            validationOrLogs = true;

    for (Common::list<std::string>::const_iterator it = commands.begin(); it != commands.end();
         ++it) {
        const std::string &command = *it;
        if (command.empty()) {
            // A lone hyphen beside -val or -logs would write a report over
            // the very file they name: it adds nothing there.
            if (!validationOrLogs)
                actions.diagnosticReport = true;
        } else if (command == "ssd" || command == "kvr") {
            if (!reportOutput) {
                printUsage(console);
                usable = false;
            } else if (command == "ssd")
                actions.ssdReport = true;
            else
                actions.diagnosticReport = true;
        } else if (command == "val") {
            actions.validation = true;
        } else if (command == "eventlog") {
            actions.consoleReport = true;
            actions.eventLogSummary = true;
        } else if (command == "ctrlinfo") {
            actions.consoleReport = true;
        } else if (command == "logs") {
            actions.logCapture = true;
        }
    }
    return usable;
}

// A failure of any action is the run's failure; validation gives its code.
void combine(int &exitCode, int result) {
    if (result != EXIT_OK)
        exitCode = result;
}

// What the run wrote or printed, as the console line of a refused node names
// it: "the report" (-kvr, -ssd), "the controller summary" (-ctrlinfo), "the
// event-log summary" (-eventlog), "the logs" (-logs), "the device listing"
// (no command); joined with "and" where a run made more than one.
std::string outputsNamed(const Actions &actions, bool listing) {
    std::vector<std::string> names;
    if (listing)
        names.push_back("the device listing");
    if (actions.logCapture)
        names.push_back("the logs");
    if (actions.diagnosticReport || actions.ssdReport)
        names.push_back("the report");
    else if (actions.consoleReport)
        names.push_back(actions.eventLogSummary ? "the event-log summary"
                                                : "the controller summary");
    if (names.empty())
        return "the output";
    std::string joined = names[0];
    for (std::size_t i = 1; i < names.size(); ++i)
        joined += " and " + names[i];
    return joined;
}

// A device node refused for lack of permission (its open, or a command sent
// through it) makes the run a failure, whatever it printed: what it found may
// lack what lies behind that node. A caller other than root is told to run as
// root (its output file was not written); root, whose output was written or
// printed, is told of each node refused, in the order of the refusals, and
// that what it got (outputs, outputsNamed) may lack what lies behind it.
void reportDeniedNodes(Common::OutputStream &console, int &exitCode, const std::string &outputs) {
    const std::vector<Interface::SysMod::DeniedNode> nodes = Interface::SysMod::deniedNodeRecords();
    if (nodes.empty())
        return;
    if (!runsAsRoot())
        printError(console, "Error: " + nodes[0].refusalText() + "; run vardex as root.\n");
    else
        for (const Interface::SysMod::DeniedNode &node : nodes)
            printError(console, "Error: " + node.refusalText() + ", though vardex runs as root; " +
                                    outputs + " may lack what lies behind it.\n");
    combine(exitCode, EXIT_FAILED);
}

} // namespace

void printProgress(Common::OutputStream &console, const std::string &text) {
    if (text.empty())
        return;
    std::string line = text;
    if (line.size() >= ptMaxLen)
        ptMaxLen = line.size();
    else
        line.append(ptMaxLen - line.size(), ' ');
    print(console, "\r" + line);
}

std::string progressLine(const OSTRAPLN::ReportStatus &status, unsigned int dots, bool &ended) {
    ended = false;
    const std::string trail = " " + std::string(dots, '.');
    if (status.state == OSTRAPLN::REPORT_GENERATING)
        return "Processing Device " + std::to_string(status.counter3) + " of " +
               std::to_string(status.counter4) + trail;
    if (status.state == OSTRAPLN::REPORT_FORMATTING)
        return "Formatting" + trail;
    ended = true;
    return "Done";
}

std::string withZipSuffix(const std::string &name) {
    const std::string suffix = ".zip";
    if (name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return name + suffix;
    return name;
}

bool selectControllers(const std::string &deviceClass) {
    if (optionsGiven.find("slot") == optionsGiven.end()) {
        OSTRAPLN::SelectAllDevices(deviceClass);
        return true;
    }
    Common::vector<std::string> ids = OSTRAPLN::ListDevices(deviceClass);
    for (unsigned long i = 0; i < ids.size(); ++i) {
        OSTRAPLN::SelectDevice(ids[i]);
        const std::map<std::string, std::string> properties =
            OSTRAPLN::GetSelectedDeviceProperties();
        std::map<std::string, std::string>::const_iterator slot = properties.find("SLOT");
        if (slot != properties.end() && slot->second == slotNumber)
            return true;
    }
    return false;
}

void reportCallback(void *) {}

namespace {

// The commands of one command line; the exit code.
int runCommands(int argc, const char *const argv[], Common::OutputStream &console) {
    resetOptionTargets();
    Interface::SysMod::clearDeniedDeviceNodes();
    // Each device node is opened once for all the commands of the run (the
    // report's thread closes them before the report ends).
    Interface::SysMod::DeviceNodeSession nodes;
    Common::list<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    if (!parseCommandLine(arguments, commandTable, COMMAND_COUNT, booleanOptionTable,
                          BOOLEAN_OPTION_COUNT, valueOptionTable, VALUE_OPTION_COUNT)) {
        printUsage(console);
        return EXIT_FAILED;
    }
    if (!bDumpTextReport && !reportFileName.empty())
        reportFileName = withZipSuffix(reportFileName);

    Common::list<std::string> commands;
    Common::set<std::string> options;
    collectCommands(commands, options);
    int exitCode = EXIT_OK;
    if (commands.empty()) {
        exitCode = listDevices(console);
        reportDeniedNodes(console, exitCode, outputsNamed(Actions(), true));
        return exitCode;
    }

    Actions actions = {false, false, false, false, false, false};
    if (!chooseActions(console, commands, actions))
        exitCode = EXIT_FAILED;

    if (actions.logCapture)
        combine(exitCode, captureLogs(console));
    if (actions.diagnosticReport || actions.ssdReport || actions.consoleReport)
        combine(exitCode, runReport(console, actions));
    reportDeniedNodes(console, exitCode, outputsNamed(actions, false));
    if (actions.validation)
        exitCode = validateReport(console);
    return exitCode;
}

} // namespace

// What was printed is the run's output: when it did not all reach standard
// output (a full disk, a closed pipe), the run failed, whatever its commands
// did (an output file written stays). The message goes where it may still be
// read. Whichever way the run ends, the report's thread is waited for first:
// the process never ends while it runs (its last steps would meet what the
// process's end tears down).
int runFrontEnd(int argc, const char *const argv[], Common::OutputStream &console) {
    const int exitCode = runCommands(argc, argv, console);
    OSTRAPLN::EndReport();
    if (console.good())
        return exitCode;
    std::fputs(MESSAGE_CONSOLE_FAILED, stderr);
    std::fflush(stderr);
    return EXIT_FAILED;
}

} // namespace ZSDIAGCLI_PRIVATE
