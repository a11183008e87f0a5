#include "demo/demoserver.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "sim/sim_csmihba.h"
#include "sim/sim_drives.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/hostiletexts.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace FrontEndTest;

namespace {

using Sim::Bytes;

// What the hostile drive says of itself, each text with a mark behind its
// first unprintable byte that no plain-text output may show.
const std::string HOSTILE_PRODUCT = "ZQ\x1b]0;X\x07\r\nFgQ1"; // INQUIRY product, 16 bytes
const std::string HOSTILE_REVISION = "Z\xff\xfe\x01";         // INQUIRY revision
const std::string HOSTILE_SERIAL =
    "ZQSER\r\nZenta Karbisto E120 : Physical Drive Info\r\n\x1b[2JFgQ2"; // page 0x80
// The SCSI name string of page 0x83, the drive's WWID: a line feed in it.
const std::string HOSTILE_NAME = "naa.ZQ0052\nFgQ3 : Physical Drive Info";

std::vector<TestUtil::HostileText> hostileDriveTexts() {
    return {{HOSTILE_PRODUCT, "ZQ", "FgQ1"},
            {HOSTILE_SERIAL, "ZQSER", "FgQ2"},
            {HOSTILE_NAME, "naa.ZQ0052", "FgQ3"}};
}

Bytes hostileBytes(const std::string &text) { return Bytes(text.begin(), text.end()); }

// A solid-state SAS drive on phy 3 of the demo's SAS adapter whose texts
// are the hostile ones: its WWID comes from the SCSI name string of a short
// identification page (its length in byte 3).
void addHostileDrive(Sim::SimCsmiHba &hba) {
    using namespace Sim::Drives;
    const Bytes sas = Sim::sasAddress(0x52);
    hba.phys.push_back(Sim::SimHbaPhy::endDevice(3, sas));
    Sim::SimEndDevice disk = Sim::SimEndDevice::disk(sas, HOSTILE_PRODUCT);
    disk.vendorId = "ZENTA";
    disk.revision = HOSTILE_REVISION;
    hba.endDevices.push_back(disk);
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x00},
                   Sim::csmiSspReply(0, supportedPages({0x00, 0x80, 0x83, 0xB1})));
    const Bytes page = identificationPage({designator(0x03, 0x08, hostileBytes(HOSTILE_NAME))});
    EXPECT_EQ(0, page[2]);
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x83}, Sim::csmiSspReply(0, page));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x80},
                   Sim::csmiSspReply(0, unitSerialPage(HOSTILE_SERIAL)));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0xB1}, Sim::csmiSspReply(0, characteristicsPage(1)));
    hba.addSspRule(sas, Bytes{0x5A}, Sim::csmiSspReply(2, Bytes(), Sim::fixedSense(5, 0x20, 0)));
    hba.addSspRule(sas, Bytes{0x25}, Sim::csmiSspReply(0, capacity10(937703087, 512)));
}

class HostileDeviceTexts : public Sim::SimMachineTest {
protected:
    void SetUp() override {
        Sim::SimMachineTest::SetUp();
        addHostileDrive(*Demo::layOutDemoServer(*this).adapter);
        allowUnansweredRequests("the demo server answers what a report reads, not every probe");
        allowUnconsumedSteps("the demo server answers what a report reads, not every probe");
    }
};

// The member of the archive; a missing one fails the test.
std::string hostileMember(const std::string &archive, const std::string &name) {
    const std::string member = TestUtil::zipMember(TestUtil::readZipMembers(archive), name);
    EXPECT_FALSE(member.empty()) << "no member " << name << " in " << archive;
    return member;
}

std::string hostileFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The document a command prints: its output after the banner and the line
// ends and carriage return the front end puts before the document (its
// own, not the document's).
std::string printedDocument(const RunResult &run) {
    EXPECT_EQ(0, run.exitCode);
    EXPECT_EQ(0u, run.output.find(BANNER));
    const size_t start = run.output.find_first_not_of("\r\n", BANNER.size());
    return start == std::string::npos ? std::string() : run.output.substr(start);
}

} // namespace

// A drive whose model, revision, serial number and WWID hold line ends,
// escape sequences, controls and bytes that are no UTF-8 forges no line of
// any plain-text output: the text reports in both archives and on the
// console, the device-tree dumps, the two summaries. Each of its texts shows
// up to its first unprintable byte.
TEST_F(HostileDeviceTexts, NoPlainTextOutputCarriesADevicesLineBreakOrControl) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const std::vector<TestUtil::HostileText> texts = hostileDriveTexts();
        const std::vector<TestUtil::HostileText> none;

        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const std::string report = hostileMember(folder.file("report.zip"), "KVRReport.txt");
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(report, "\r\n", texts, texts));
        // The dump lays out with tabs; it shows the drive's attributes as
        // read.
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(
            hostileMember(folder.file("report.zip"), "koralapiDump.txt"), "\n", texts, texts,
            true));

        const std::string text = printedDocument(runWith({"-kvr", "-txt"}));
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(text, "\r\n", texts, texts));
        EXPECT_EQ(0, runWith({"-kvr", "-txt", "-f", "report.txt"}).exitCode);
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(hostileFile(folder.file("report.txt")),
                                                      "\r\n", texts, texts));

        ASSERT_EQ(0, runWith({"-ssd", "-f", "ssd.zip"}).exitCode);
        const std::string ssd =
            hostileMember(folder.file("ssd.zip"), "ZentaSSDWearGaugeReport.txt");
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(ssd, "\r\n", texts, none));
        EXPECT_NE(std::string::npos, ssd.find("ZQSER")) << ssd;
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(
            hostileMember(folder.file("ssd.zip"), "koralapiDump.txt"), "\n", texts, texts, true));
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(printedDocument(runWith({"-ssd", "-txt"})),
                                                      "\r\n", texts, none));

        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(printedDocument(runWith({"-ctrlinfo"})), "\n",
                                                      texts, none));
        EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(printedDocument(runWith({"-eventlog"})), "\n",
                                                      texts, none));
    });
}
