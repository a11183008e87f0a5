#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "testutil/freshprocess.h"
#include "testutil/logcapture.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "libostrapln.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

// The demo server with the controller in slot 0 wedged: every controller
// command (CDB 0x26 read, 0x27 write) it gets is answered with CHECK
// CONDITION, UNIT ATTENTION (power on or reset occurred).
class WedgedController : public DemoServerRuns {
protected:
    void SetUp() override {
        DemoServerRuns::SetUp();
        Sim::ScsiReply attention;
        attention.status = 2;
        attention.sense = Sim::fixedSense(6, 0x29, 0);
        Sim::CissReply cissAttention;
        cissAttention.commandStatus = 1; // target status
        cissAttention.scsiStatus = 2;
        cissAttention.sense = attention.sense;
        for (uint8_t cdb : {0x26, 0x27}) {
            server.controllers[0]->addScsiRule(Sim::Bytes{cdb}, attention);
            server.controllers[0]->addRule(Sim::Bytes{cdb}, cissAttention);
        }
    }
};

} // namespace

// "-kvr -f": the first command to the wedged controller (its identify, at
// the library's start) is retried in full (61 sends, 61 pauses of 2000 ms);
// every later one, from the discoveries and the report's re-enumeration that
// make transports of their own, is sent once, so the report ends with the
// waits of that one retry alone. The archive is whole and validates and
// shows the controller's failure; the other controller is reported in full.
TEST_F(WedgedController, TheReportEndsAfterOneFullRetry) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        size_t retryLines = 0;
        {
            TestUtil::LogCapture log(1);
            const RunResult run = runWith({"-kvr", "-f", "report.zip"});
            EXPECT_EQ(0, run.exitCode);
            EXPECT_EQ(BANNER, run.output);
            for (const std::string &line : log.lines())
                retryLines += line.find("BMIC COMMAND RETRY") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(61u, retryLines);
        const std::vector<int> waits = sleeps.all();
        EXPECT_EQ(61, std::count(waits.begin(), waits.end(), 2000));
        EXPECT_EQ(0, OSTRAPLN::ValidateReport(folder.file("report.zip")).code);

        // The wedged controller answers no identify: it is the failed
        // controller of the report, with its critical error in the text and
        // the XML; the controller in slot 0 is reported in full.
        const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("report.zip"));
        const std::string failure = "Controller communication failure error. The controller is "
                                    "not responding to configuration commands.";
        const std::string text = TestUtil::zipMember(members, "KVRReport.txt");
        EXPECT_NE(std::string::npos, text.find("Report for Zenta Karbisto E110 in slot UNKNOWN"));
        EXPECT_NE(std::string::npos,
                  text.find("Zenta Karbisto E110 in slot UNKNOWN Critical " + failure));
        EXPECT_NE(std::string::npos, TestUtil::zipMember(members, "KVRReport.xml").find(failure));
        EXPECT_NE(std::string::npos, text.find("Report for Zenta Karbisto E120 in Embedded Slot"));
        EXPECT_NE(std::string::npos, TestUtil::zipMember(members, "koralapiDump.txt")
                                         .find("Controller:    Zenta Karbisto E120\tSlot:0"));
    });
}
