#include "frontend.h"
#include "libostrapln.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "ZSDIAGCLI/frontendtestsupport.h"
#include "sim/sim_console.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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
        sleeps.onSleep(&FrontEndTest::reportEndsFirst);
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
        sleeps.onSleep(&FrontEndTest::reportEndsFirst);
        // The text report begins with its headers; the failed controller is
        // in it only when every controller is selected.
        const std::string reportStart = BANNER + "\n\n\rKVR Version ";
        const std::string failedInSummary =
            "Device Summary:\r\n   ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER\r\n";
        const std::string badSlot =
            BANNER + "Error: The slot number entered does not identify a valid controller.\n";
        for (const char *slot : {"2", "10"}) {
            const RunResult run = runWith({"-kvr", "-txt", "-slot", slot});
            EXPECT_EQ(0, run.exitCode) << slot;
            EXPECT_EQ(reportStart, run.output.substr(0, reportStart.size())) << slot;
            EXPECT_EQ(std::string::npos, run.output.find("FAILED_ARRAY_CONTROLLER")) << slot;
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
        EXPECT_NE(std::string::npos, all.output.find(failedInSummary));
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
