#include "frontend.h"

#include "STORAGEMOD/discoverytestsupport.h"
#include "ZSDIAGCLI/frontendtestsupport.h"
#include "sim/simmachine.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

using namespace FrontEndTest;

namespace {

class FrontEndOnSimulatedSystem : public Sim::SimMachineTest {};

} // namespace

// No arguments on the simulated machine with controllers and adapters: the
// usage text and what the listing finds, exit code 0.
TEST_F(FrontEndOnSimulatedSystem, NoArgumentsPrintUsageAndListing) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        const RunResult run = runWith({});
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(USAGE + NO_DEVICES, run.output);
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
