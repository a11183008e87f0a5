#include "frontend.h"
#include "libostrapln.h"
#include "stringutils.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/ordinaryusersupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "sim/sim_console.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

class FrontEndOnSimulatedSystem : public Sim::SimMachineTest {};

} // namespace

// No arguments on the simulated machine with controllers and adapters: the
// usage text and the label of each array controller (the failed controller
// and the adapters are not listed), exit code 0.
TEST_F(FrontEndOnSimulatedSystem, NoArgumentsPrintUsageAndListing) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        const RunResult run = runWith({});
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(USAGE + "Diagnosable devices:\n"
                          "   Zenta Karbisto E120 in Slot 10\n"
                          "   Zenta Karbisto E110 in Slot 2\n",
                  run.output);
    });
}

// "-slot" picks the controller whose slot key is the option's text and
// leaves it the only one selected; a slot no controller has stops the run
// before the report. Without "-slot" every controller and adapter is
// selected. (The report itself is still empty.)
TEST_F(FrontEndOnSimulatedSystem, SlotSelectsTheControllerInThatSlot) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        // The text report begins with its headers; the failed controller is
        // in it only when every controller is selected.
        const std::string reportStart = BANNER + "\n\n\rKVR Version ";
        const std::string failedInSummary =
            "Device Summary:\r\n   Zenta Karbisto E110 in slot UNKNOWN\r\n";
        const std::string badSlot =
            BANNER + "Error: The slot number entered does not identify a valid controller.\n";
        for (const char *slot : {"2", "10"}) {
            const RunResult run = runWith({"-kvr", "-txt", "-slot", slot});
            EXPECT_EQ(0, run.exitCode) << slot;
            EXPECT_EQ(reportStart, run.output.substr(0, reportStart.size())) << slot;
            EXPECT_EQ(std::string::npos, run.output.find("in slot UNKNOWN")) << slot;
            const std::map<std::string, std::string> properties =
                OSTRAPLN::GetSelectedDeviceProperties();
            ASSERT_EQ(1u, properties.count("SLOT")) << slot;
            EXPECT_EQ(slot, properties.at("SLOT"));
        }
        for (const char *slot : {"3", "1", "0", "", "2 "}) {
            const RunResult run = runWith({"-kvr", "-txt", "-slot", slot});
            EXPECT_EQ(1, run.exitCode) << slot;
            EXPECT_EQ(badSlot, run.output) << "[" << slot << "]";
        }
        const RunResult all = runWith({"-kvr", "-txt"});
        EXPECT_EQ(0, all.exitCode);
        EXPECT_EQ(reportStart, all.output.substr(0, reportStart.size()));
        EXPECT_NE(std::string::npos, all.output.find(failedInSummary)) << all.output;
        EXPECT_TRUE(OSTRAPLN::GetSelectedDeviceProperties().empty()) << "five selected";
    });
}

// "-logs" writes the logs archive of the console controllers: with "-slot"
// the one in that slot, without it every one (the failed controller too).
// This build reads no basecode log, so only the console members are there.
TEST_F(FrontEndOnSimulatedSystem, LogsCaptureWritesTheConsoleLogsArchive) {
    DiscoveryTest::MixedMachine built = DiscoveryTest::buildMixedMachine(*this, false);
    Sim::setUpConsole(*built.answering[0], {"slot two ready\r\n"});
    Sim::setUpConsole(*built.answering[1], {"slot ten ready\r\n"});
    TestUtil::inFreshProcess([] {
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const RunResult one = runWith({"-logs", "-f", "one.zip", "-slot", "2"});
        EXPECT_EQ(0, one.exitCode);
        EXPECT_EQ(BANNER + "Wrote one.zip\nDone\n", one.output);
        EXPECT_EQ((TestUtil::ZipMembers{{"serial_log_slot_2.txt", "slot two ready\r\n"}}),
                  TestUtil::readZipMembers(folder.file("one.zip")));
        const RunResult all = runWith({"-logs", "-f", "all.zip"});
        EXPECT_EQ(0, all.exitCode);
        EXPECT_EQ((TestUtil::ZipMembers{{"serial_log_slot_UNKNOWN.txt", ""},
                                        {"serial_log_slot_10.txt", "slot ten ready\r\n"},
                                        {"serial_log_slot_2.txt", ""}}),
                  TestUtil::readZipMembers(folder.file("all.zip")));
    });
}

// An output file that cannot be made ends the run before the library
// starts: the message, exit code 1, and no command reaches a device.
TEST_F(FrontEndOnSimulatedSystem, UnwritableOutputStopsBeforeAnyCommand) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([this] {
        for (const std::vector<std::string> &line :
             {std::vector<std::string>{"-kvr", "-f", "/no/such/folder/r.zip"},
              std::vector<std::string>{"-ssd", "-txt", "-v", "-f", "/no/such/folder/r.txt"}}) {
            const RunResult run = runWith(line);
            EXPECT_EQ(1, run.exitCode) << line.back();
            EXPECT_EQ(BANNER + "Error: Unable to open " + line.back() + "\n", run.output);
            EXPECT_TRUE(kernel.calls().empty()) << kernel.calls().size() << " calls";
            EXPECT_TRUE(sleeps.all().empty()) << "no report polled";
        }
    });
}

namespace {

// What one run sends: each request to a node, in order, then the command
// blocks each array controller received (the bytes that say what was asked,
// without the program's buffer addresses).
std::vector<std::string> sentByRun(Sim::SimKernel &kernel,
                                   const std::vector<Sim::SimArrayController *> &controllers,
                                   const std::vector<std::string> &line) {
    std::vector<size_t> before;
    for (const Sim::SimArrayController *controller : controllers)
        before.push_back(controller->commands().size());
    kernel.clearCalls();
    EXPECT_EQ(0, runWith(line).exitCode);
    std::vector<std::string> sent;
    for (const Sim::SimCall &call : kernel.calls())
        sent.push_back(call.path + " " + std::to_string(call.request));
    for (size_t i = 0; i < controllers.size(); ++i)
        for (size_t at = before[i]; at < controllers[i]->commands().size(); ++at) {
            const Sim::SimControllerCommand &command = controllers[i]->commands()[at];
            sent.push_back(controllers[i]->node + " " + command.transport + " " +
                           bytesToHexString(command.lun.data(), command.lun.size(), "") + " " +
                           bytesToHexString(command.cdb.data(), command.cdb.size(), ""));
        }
    return sent;
}

} // namespace

// A report that follows another in one process sends what the first report
// of a new process sends: the command cache starts each run as a new process
// has it, so the later run finds the adapters anew and caches its
// controllers' replies as the first did.
TEST_F(FrontEndOnSimulatedSystem, ALaterRunSendsWhatANewProcessSends) {
    DiscoveryTest::MixedMachine built = DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([this, &built] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        const std::vector<Sim::SimArrayController *> controllers = {
            built.answering[0], built.answering[1], built.silent};
        const std::vector<std::string> first = sentByRun(kernel, controllers, {"-kvr", "-txt"});
        const std::vector<std::string> later = sentByRun(kernel, controllers, {"-kvr", "-txt"});
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, later);
    });
}

namespace {

// Takes from this process the capabilities that let root open a file its
// mode refuses, so that a node of mode 0 refuses the tool with EACCES.
void dropFileAccessOverride() {
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    ASSERT_EQ(0, syscall(SYS_capget, &header, data));
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    ASSERT_EQ(0, syscall(SYS_capset, &header, data));
}

} // namespace

// A controller node refused to the caller. An ordinary user (in group disk,
// every other node open to it): every command that discovers prints the
// permission message once, at the end and on a line of its own, and exits
// with 1; what it found lacks what lies behind the node, so no output file is
// left: none where there was none, the old one byte for byte where there was
// one, and no temporary file. Root refused the node by the system (here,
// without its right to open what a file's mode refuses): each command gives
// what it could reach, the output file written (over the old one) or the
// listing and report printed with the other controller, then one line naming
// the node and what of its output may lack what lies behind it (the report,
// a summary, the logs, the listing), and exits with 1. Each command line in a
// process of its own, as the tool runs.
TEST_F(FrontEndOnSimulatedSystem, PermissionDeniedOnANodeFailsTheRun) {
    DiscoveryTest::buildMixedMachine(*this, false);
    const std::string denied =
        "Error: Opening /dev/sg1 was refused (Permission denied); run vardex as root.\n";
    const struct {
        std::vector<std::string> line;
        const char *oldFile; // the output file's content before the run, or none
        const char *output;  // what root's line says may lack what lies behind the node
    } rows[] = {
        {{}, nullptr, "the device listing"},
        {{"-kvr", "-f", "r.zip"}, nullptr, "the report"},
        {{"-kvr", "-v", "-f", "r.zip"}, "old report", "the report"},
        {{"-kvr", "-txt", "-f", "r.txt"}, "old text", "the report"},
        {{"-ssd", "-f", "s.zip"}, nullptr, "the report"},
        {{"-kvr", "-txt"}, nullptr, "the report"},
        {{"-ctrlinfo"}, nullptr, "the controller summary"},
        {{"-eventlog"}, nullptr, "the event-log summary"},
        {{"-logs", "-f", "l.zip"}, nullptr, "the logs"},
        {{"-logs", "-f", "l.zip"}, "old logs", "the logs"},
    };
    for (const bool root : {false, true}) {
        for (const auto &row : rows) {
            TestUtil::inFreshProcess([this, &row, root, &denied] {
                sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
                TestUtil::TempDir folder;
                ASSERT_EQ(0, chdir(folder.path().c_str()));
                const bool toFile = row.line.size() > 1 && row.line[row.line.size() - 2] == "-f";
                if (row.oldFile != nullptr)
                    folder.write(row.line.back(), row.oldFile);
                ASSERT_TRUE(layOutNodesAsUdev(fs));
                ASSERT_EQ(0, chmod(fs.hostPath("/dev/sg1").c_str(), 0));
                const std::string label =
                    std::string(root ? "root: " : "user: ") +
                    (row.line.empty() ? std::string("no arguments") : row.line[0]) +
                    (row.oldFile != nullptr ? " over an old file" : "");
                const std::string deniedToRoot =
                    std::string("Error: Opening /dev/sg1 was refused (Permission denied), though "
                                "vardex runs as root; ") +
                    row.output + " may lack what lies behind it.\n";
                const std::string message = root ? deniedToRoot : denied;
                const auto expectations = [&row, &message, &label] {
                    const RunResult run = runWith(row.line);
                    EXPECT_EQ(1, run.exitCode) << label;
                    EXPECT_EQ(1u, occurrences(run.output, message)) << label << "\n" << run.output;
                    const size_t at = run.output.rfind(message);
                    EXPECT_EQ(run.output.size() - message.size(), at) << label << "\n"
                                                                      << run.output;
                    EXPECT_EQ('\n', at != std::string::npos && at > 0 ? run.output[at - 1] : 0)
                        << label << ": not on a line of its own\n"
                        << run.output;
                    return run;
                };
                if (!root) {
                    ASSERT_TRUE(giveToOrdinaryUser(folder.path()));
                    if (row.oldFile != nullptr) {
                        ASSERT_TRUE(giveToOrdinaryUser(folder.file(row.line.back())));
                    }
                    EXPECT_TRUE(asDiskUser([&expectations, &label] {
                        EXPECT_EQ(std::string::npos, expectations().output.find("Wrote")) << label;
                    })) << label;
                } else {
                    dropFileAccessOverride();
                    const RunResult run = expectations();
                    if (row.line.empty() || row.line.back() == "-txt" ||
                        row.line[0] == "-ctrlinfo") {
                        EXPECT_NE(std::string::npos, run.output.find("Zenta Karbisto E120"))
                            << label << "\n"
                            << run.output;
                    }
                }
                const std::vector<std::string> left = namesIn(folder.path());
                if (root && toFile) {
                    EXPECT_EQ(std::vector<std::string>{row.line.back()}, left) << label;
                    const std::string written = wholeFileText(folder.file(row.line.back()));
                    EXPECT_NE(row.oldFile != nullptr ? row.oldFile : "", written) << label;
                } else if (row.oldFile != nullptr) {
                    EXPECT_EQ(std::vector<std::string>{row.line.back()}, left) << label;
                    EXPECT_EQ(row.oldFile, wholeFileText(folder.file(row.line.back()))) << label;
                } else {
                    EXPECT_TRUE(left.empty()) << label << ": " << left.front();
                }
            });
        }
    }
}

// The built tool on this machine's own system, without seams: the usage text
// and the listing of what it finds (no controller here), exit code 0.
TEST(FrontEndOnRealSystem, BuiltToolWithoutArgumentsPrintsUsage) {
    FILE *tool = popen(VARDEX_TOOL_PATH, "r");
    ASSERT_NE(nullptr, tool);
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), tool)) > 0)
        output.append(buffer, got);
    const int status = pclose(tool);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(USAGE + NO_DEVICES, output);
}

// The built tool with standard output on the full device (vardex >
// /dev/full): the listing it prints is lost, so it says so on standard error
// and exits with 1.
TEST(FrontEndOnRealSystem, BuiltToolOntoAFullStandardOutputFails) {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full here";
    int errors[2];
    ASSERT_EQ(0, pipe(errors));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(full, 1);
        dup2(errors[1], 2);
        close(errors[0]);
        execl(VARDEX_TOOL_PATH, VARDEX_TOOL_PATH, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(full);
    close(errors[1]);
    std::string message;
    char buffer[4096];
    ssize_t got;
    while ((got = read(errors[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, size_t(got));
    close(errors[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(1, WEXITSTATUS(status));
    EXPECT_EQ("Error: Unable to write to standard output.\n", message);
}
