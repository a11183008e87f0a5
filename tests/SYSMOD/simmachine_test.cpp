// The simulated machine itself: what its check finds, what a test may
// allow, renewals, the recorded time and what it leaves behind; and the one
// array controller's rules before its tables.
#include "devicenode.h"
#include "sysmodseams.h"
#include "timeseam.h"

#include "sim/sim_arraycontroller.h"
#include "sim/sim_sgio.h"
#include "sim/simfailures.h"
#include "simtest/simmachinetest.h"
#include "testutil/childprocess.h"
#include "testutil/cleansignals.h"
#include "testutil/tempdir.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <scsi/sg.h>
#include <sys/stat.h>

using Interface::SysMod::DeviceNode;
using Interface::SysMod::SendIoctl;
using Sim::Bytes;

namespace {

class SimMachineCheck : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode("/dev/sg0")); }

    // One SG_IO with a 6-byte CDB reading into data; false when it failed.
    bool inquiry(const Bytes &cdb, Bytes &data) {
        DeviceNode node("/dev/sg0");
        Bytes command = cdb;
        sg_io_hdr header;
        std::memset(&header, 0, sizeof(header));
        header.interface_id = 'S';
        header.dxfer_direction = SG_DXFER_FROM_DEV;
        header.cmd_len = uint8_t(command.size());
        header.cmdp = command.data();
        header.dxfer_len = uint32_t(data.size());
        header.dxferp = data.data();
        uint32_t error = 0;
        return SendIoctl(node, SG_IO, &header, error, 1) && header.status == 0;
    }

    bool exists(const std::string &path) const {
        struct stat st;
        return ::lstat(fs.hostPath(path).c_str(), &st) == 0;
    }
};

} // namespace

// --- the check -----------------------------------------------------------------------

TEST_F(SimMachineCheck, StepsNeverSentAndRequestsWithoutAnswerFailTheCheck) {
    kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0, 2);
    DeviceNode node("/dev/sg0");
    uint32_t error = 0;
    EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 1));
    const unsigned long other = 0x1234;
    EXPECT_FALSE(SendIoctl(node, other, nullptr, error, 1));

    testing::AssertionResult verdict = finished();
    EXPECT_FALSE(verdict);
    const std::string message = verdict.message();
    EXPECT_NE(std::string::npos, message.find("/dev/sg0: never sent")) << message;
    EXPECT_NE(std::string::npos, message.find("unanswered request 0x1234")) << message;

    // Each kind of leftover is allowed on its own.
    allowUnconsumedSteps("one of the two steps is left on purpose");
    verdict = finished();
    EXPECT_FALSE(verdict);
    EXPECT_EQ(std::string::npos, std::string(verdict.message()).find("never sent"));
    allowUnansweredRequests("the request 0x1234 has no answer on purpose");
    EXPECT_TRUE(finished());
}

TEST_F(SimMachineCheck, AnAllowanceNeedsAReasonAndHoldsUntilTheNextCheck) {
    EXPECT_NONFATAL_FAILURE(allowUnansweredRequests(""), "say why");
    EXPECT_NONFATAL_FAILURE(allowUnconsumedSteps(""), "say why");

    // The allowance covered the run before the renewal, not the next one.
    kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0);
    renewKernel("second run");
    kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0);
    EXPECT_NONFATAL_FAILURE(renewKernel("third run"), "simulated machine (second run)");
}

// Without the fixtures' reporter (the demo program, the benchmark, the fuzz
// targets) a failed check goes to the reporter installed, or to standard
// error; it is never lost.
TEST(SimMachineFailures, GoToTheInstalledReporterOrStandardError) {
    static std::vector<std::string> reported;
    reported.clear();
    const Sim::FailureReporter fixtures =
        Sim::setFailureReporter([](const std::string &message) { reported.push_back(message); });
    {
        Sim::SimMachine machine;
        machine.kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0);
        machine.allowUnansweredRequests("");
    }
    ASSERT_EQ(2u, reported.size());
    EXPECT_EQ("say why requests may go unanswered", reported[0]);
    EXPECT_NE(std::string::npos, reported[1].find("/dev/sg0: never sent")) << reported[1];

    Sim::setFailureReporter(nullptr);
    testing::internal::CaptureStderr();
    Sim::reportFailure("a check failed");
    EXPECT_EQ("a check failed\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(nullptr, Sim::setFailureReporter(fixtures));
}

TEST(SimMachineNesting, AMachineOfItsOwnIsCheckedWhenItEnds) {
    Sim::SimMachine outer;
    EXPECT_NONFATAL_FAILURE(
        {
            Sim::SimMachine inner;
            inner.kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0);
        },
        "/dev/sg0: never sent");
    outer.expectFinished();
}

// --- renewals ------------------------------------------------------------------------

TEST_F(SimMachineCheck, RenewalsEmptyTheKernelAndOnRequestTheTree) {
    kernel.addDevice("/dev/sg0").expectResult(SG_IO, 0);
    DeviceNode node("/dev/sg0");
    uint32_t error = 0;
    ASSERT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 1));
    Common::sleepMilliseconds(5);

    renewKernel("kernel only");
    EXPECT_TRUE(kernel.calls().empty());
    EXPECT_EQ(nullptr, kernel.device("/dev/sg0"));
    EXPECT_TRUE(sleeps.all().empty());
    EXPECT_TRUE(exists("/dev/sg0"));

    renewMachine("whole machine");
    EXPECT_FALSE(exists("/dev/sg0"));
    EXPECT_TRUE(fs.deviceNode("/dev/sg0"));
    EXPECT_TRUE(machine.ok());
}

// --- time ----------------------------------------------------------------------------

TEST_F(SimMachineCheck, EveryWaitLandsInOneRecordSharedWithNestedMachines) {
    Common::sleepSeconds(2);
    Common::sleepMilliseconds(50);
    {
        Sim::SimMachine inner;
        EXPECT_EQ(&sleeps, &inner.sleeps);
        Common::sleepSeconds(1);
    }
    EXPECT_EQ((std::vector<int>{2000, 50, 1000}), sleeps.all());
    EXPECT_EQ((std::vector<unsigned>{2, 0, 1}), sleeps.seconds());
}

TEST(SimMachineNesting, TheOutermostMachineRestoresEverySeam) {
    Common::Sleeper *const sleeperBefore = Common::setSleeper(nullptr);
    Common::setSleeper(sleeperBefore);
    Common::Clock *const clockBefore = Common::setClock(nullptr);
    Common::setClock(clockBefore);
    const Interface::SysMod::RawIoctlFunction ioctlBefore = Interface::SysMod::setRawIoctl(nullptr);
    Interface::SysMod::setRawIoctl(ioctlBefore);
    const std::string rootBefore = Interface::SysMod::getFileSystemRoot();
    {
        Sim::SimMachine machine;
        EXPECT_NE(rootBefore, Interface::SysMod::getFileSystemRoot());
        const std::time_t start = Common::now();
        Common::sleepSeconds(3); // recorded, not slept; the test clock moves by it
        EXPECT_EQ(std::vector<int>{3000}, machine.sleeps.all());
        EXPECT_EQ(start + 3, Common::now());
    }
    EXPECT_EQ(rootBefore, Interface::SysMod::getFileSystemRoot());
    EXPECT_EQ(sleeperBefore, Common::setSleeper(sleeperBefore));
    EXPECT_EQ(clockBefore, Common::setClock(clockBefore));
    EXPECT_EQ(ioctlBefore, Interface::SysMod::setRawIoctl(ioctlBefore));
}

// A process that ends while its machine still stands (a test body run in a
// fresh process exits from inside its fixture) removes that machine's tree;
// a forked child that ends so leaves its parent's tree alone.
TEST(SimMachineNesting, AProcessEndingWithItsMachineRemovesOnlyItsOwnTree) {
    Sim::SimMachine outer;
    TestUtil::TempDir folder;
    const std::string rootFile = folder.file("root");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            static Sim::SimMachine *const inner = new Sim::SimMachine;
            std::ofstream(rootFile) << inner->fs.root();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    std::string innerRoot;
    std::getline(std::ifstream(rootFile), innerRoot);
    ASSERT_FALSE(innerRoot.empty());
    ASSERT_NE(outer.fs.root(), innerRoot);
    struct stat st;
    EXPECT_NE(0, ::lstat(innerRoot.c_str(), &st)) << innerRoot << " is left behind";
    EXPECT_EQ(0, ::lstat(outer.fs.root().c_str(), &st)) << "the parent's tree went";
}

// A process ended by a signal while its machine stands (a test run by hand
// and ended by timeout's SIGTERM, or by Ctrl-C) removes that machine's tree
// too; a forked child so ended leaves its parent's tree alone.
TEST(SimMachineNesting, AProcessEndedByASignalRemovesOnlyItsOwnTree) {
    Sim::SimMachine outer;
    TestUtil::TempDir folder;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string rootFile = folder.file("root" + std::to_string(signal));
        EXPECT_EXIT(
            {
                TestUtil::noCoreDump();
                TestUtil::defaultSignals({signal});
                static Sim::SimMachine *const inner = new Sim::SimMachine;
                std::ofstream(rootFile) << inner->fs.root();
                raise(signal);
                std::exit(0);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
        std::string innerRoot;
        std::getline(std::ifstream(rootFile), innerRoot);
        ASSERT_FALSE(innerRoot.empty()) << signal;
        struct stat st;
        EXPECT_NE(0, ::lstat(innerRoot.c_str(), &st)) << innerRoot << " is left behind";
        EXPECT_EQ(0, ::lstat(outer.fs.root().c_str(), &st)) << "the parent's tree went";
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// --- the array controller: rules, then tables ------------------------------------------

TEST_F(SimMachineCheck, ArrayControllerRulesAnswerBeforeItsTables) {
    Sim::SimArrayController &ctrl = kernel.emplaceDevice<Sim::SimArrayController>("/dev/sg0");
    ctrl.serialNumber = "SER1";
    const Bytes unitSerial = {0x12, 0x01, 0x80, 0x00, 0x20, 0x00};
    Bytes data(32, 0xEE);
    ASSERT_TRUE(inquiry(unitSerial, data));
    EXPECT_EQ((Bytes{0x0C, 0x80, 0x00, 4, 'S', 'E', 'R', '1'}),
              Bytes(data.begin(), data.begin() + 8));

    Sim::ScsiReply scripted;
    scripted.data = Bytes(32, 0x5A);
    ctrl.addScsiRule(Bytes{0x12, 0x01, 0x80}, scripted);
    ASSERT_TRUE(inquiry(unitSerial, data));
    EXPECT_EQ(Bytes(32, 0x5A), data);

    // Other pages still come from the tables: one the controller lacks.
    EXPECT_FALSE(inquiry(Bytes{0x12, 0x01, 0x83, 0x00, 0x20, 0x00}, data));
    EXPECT_EQ(3u, ctrl.commandsFor(0x12).size());
}

// --- the latency for measurements ---------------------------------------------------

// Every call waits the latency for real and is counted; an observer sees each
// answered call, and calls() stays empty when the kernel keeps none.
TEST_F(SimMachineCheck, TheCommandLatencyPassesForRealAndIsCounted) {
    kernel.addDevice("/dev/sg0").on(SG_IO, Sim::answerResult(0));
    DeviceNode node("/dev/sg0");
    uint32_t error = 0;
    EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 1));
    EXPECT_EQ(1u, kernel.commandCount());
    EXPECT_EQ(0, kernel.simulatedLatency().count()); // none by default

    std::vector<std::string> observed;
    kernel.setCallObserver(
        [&observed](const Sim::SimCall &call) { observed.push_back(call.path); });
    kernel.keepCalls(false);
    kernel.setCommandLatency(std::chrono::milliseconds(2));
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6));
    EXPECT_EQ(4u, kernel.commandCount());
    EXPECT_EQ(std::chrono::nanoseconds(std::chrono::milliseconds(6)), kernel.simulatedLatency());
    EXPECT_EQ(std::vector<std::string>(3, "/dev/sg0"), observed);
    EXPECT_EQ(1u, kernel.calls().size()); // only the call before keepCalls(false)

    // A renewed kernel counts from zero, adds no latency, keeps its calls and
    // calls no observer.
    renewKernel("after the measured calls");
    EXPECT_EQ(0u, kernel.commandCount());
    kernel.addDevice("/dev/sg0").on(SG_IO, Sim::answerResult(0));
    EXPECT_TRUE(SendIoctl(node, SG_IO, nullptr, error, 1));
    EXPECT_EQ(0, kernel.simulatedLatency().count());
    EXPECT_EQ(1u, kernel.calls().size());
    EXPECT_EQ(3u, observed.size());
}
