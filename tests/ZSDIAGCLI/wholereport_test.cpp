#include "demo/demoserver.h"

#include "FLASHMOD/flashoperationfacts.h"
#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/nodestructivecommands.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "sim/sim_bmicreplies.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/logcapture.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "compressionzip.h"
#include "deviceoperationregistration.h"
#include "interfacediagnosticmod.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "logpagecmds.h"
#include "owningdevice.h"
#include "plnglobals.h"
#include "propertytree.h"
#include "readpmsdata.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "sensePDdeferredupdatestatus.h"
#include "writebackgroundactivity.h"
#include "writedeviceblink.h"
#include "writeflashbackplanePIC.h"
#include "writeflashphysicaldrive.h"
#include "writeresetsep.h"
#include "writescsicommand.h"
#include "writetoggleactiveromimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace FrontEndTest;

namespace {

// The whole tool on the built-in simulated server, one command after another
// in one fresh process (the library starts once per process).
class WholeReport : public DemoServerRuns {
protected:
    // After the runs: nothing destructive reached a device, and the folder
    // holds only the outputs the runs were asked for and the test's own
    // files.
    void expectNoDestructiveCommand(const TestUtil::TempDir &folder,
                                    const std::set<std::string> &expected) {
        EXPECT_GT(NoDestructiveCommands::expectNothingDestructive(server, *this), 0u);
        EXPECT_EQ(std::vector<std::string>(),
                  NoDestructiveCommands::filesLeftBesides(folder.path(), expected));
    }
};

// The first device of the type below the node, depth first.
Core::DevicePtr firstOfType(const Core::DevicePtr &node, const std::string &type) {
    for (Core::DeviceList::iterator it = node->ChildrenBegin(); it != node->ChildrenEnd(); ++it) {
        if ((*it)->hasAttributeValue(Interface::KORALMod::Device::ATTR_NAME_TYPE, type))
            return *it;
        const Core::DevicePtr below = firstOfType(*it, type);
        if (!below.isNull())
            return below;
    }
    return Core::DevicePtr();
}

// Every device of the tree, the root first, depth first.
std::vector<Core::DevicePtr> treeDevices(const Core::DevicePtr &root) {
    std::vector<Core::DevicePtr> out, pending = {root};
    while (!pending.empty()) {
        const Core::DevicePtr device = pending.back();
        pending.pop_back();
        out.push_back(device);
        for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd();
             ++it)
            pending.push_back(*it);
    }
    return out;
}

std::string wholeFixtureDir() {
    const std::string self = __FILE__;
    return self.substr(0, self.rfind('/')) + "/fixtures/wholereport/";
}

std::string wholeReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Compares with the golden file; VARDEX_WRITE_GOLDENS=1 writes it instead
// (once, from the real output, read before it is kept). The test
// fresh-goldens (freshgoldens_test.py) compares each golden with the same
// command run by the demo program in a process of its own.
void wholeExpectGolden(const std::string &name, const std::string &actual) {
    const std::string path = wholeFixtureDir() + name;
    if (std::getenv("VARDEX_WRITE_GOLDENS") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream probe(path);
    ASSERT_TRUE(probe.good()) << "no golden file " << path;
    EXPECT_EQ(wholeReadFile(path), actual) << "differs from " << path;
}

std::string wholeHex32(unsigned long value) {
    char text[9];
    std::snprintf(text, sizeof(text), "%08lX", value & 0xFFFFFFFFul);
    return text;
}

// The checksum file computed here with zlib, for the members before it.
std::string wholeChecksumText(const TestUtil::ZipMembers &members) {
    std::string text;
    for (const auto &member : members) {
        if (member.first == "report.checksum")
            break;
        const unsigned long sum = adler32(1, reinterpret_cast<const Bytef *>(member.second.data()),
                                          static_cast<uInt>(member.second.size()));
        text +=
            member.first + ":" + wholeHex32(member.second.size()) + ":" + wholeHex32(sum) + ";\r\n";
    }
    return text;
}

std::vector<std::string> wholeNames(const TestUtil::ZipMembers &members) {
    std::vector<std::string> names;
    for (const auto &member : members)
        names.push_back(member.first);
    return names;
}

// Every member deflated, without extra field or comment, with one date.
void wholeExpectMemberHeaders(const std::string &path) {
    unzFile archive = unzOpen64(path.c_str());
    ASSERT_NE(nullptr, archive);
    uLong firstDate = 0;
    int count = 0;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK;
         status = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        char name[256];
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0,
                                                  nullptr, 0));
        EXPECT_EQ(8u, info.compression_method) << name;
        EXPECT_EQ(0u, info.size_file_extra) << name;
        EXPECT_EQ(0u, info.size_file_comment) << name;
        if (count++ == 0)
            firstDate = info.dosDate;
        EXPECT_EQ(firstDate, info.dosDate) << name;
    }
    EXPECT_NE(0u, firstDate);
    unzClose(archive);
}

// Writes the members as a new archive.
void wholeWriteZip(const std::string &path, const TestUtil::ZipMembers &members) {
    zipFile archive = Common::Compression::openZipFile(path.c_str());
    ASSERT_NE(nullptr, archive);
    const time_t when = 0;
    for (const auto &member : members) {
        std::string bytes = member.second;
        Common::Compression::ByteView view = {bytes.empty() ? nullptr : &bytes[0], bytes.size()};
        EXPECT_TRUE(Common::Compression::addFileToZip(archive, member.first, &when, view));
    }
    EXPECT_TRUE(Common::Compression::closeZipFile(archive));
}

int wholeShell(const std::string &command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The archive a run wrote: member order and bytes against the goldens, the
// checksum lines recomputed, the member headers, and the outside readers.
void wholeCheckArchive(const std::string &path, const std::string &golden,
                       const std::vector<std::string> &order) {
    const TestUtil::ZipMembers members = TestUtil::readZipMembers(path);
    ASSERT_EQ(order, wholeNames(members));
    for (const auto &member : members) {
        EXPECT_FALSE(member.second.empty()) << member.first;
        wholeExpectGolden(golden + "/" + member.first, member.second);
    }
    EXPECT_EQ(wholeChecksumText(members), members.back().second);
    wholeExpectMemberHeaders(path);
    EXPECT_EQ(0, wholeShell("unzip -tq '" + path + "' >/dev/null"));
    EXPECT_EQ(0, wholeShell("python3 -c 'import sys, zipfile; "
                            "sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' '" +
                            path + "'"));
}

const std::vector<std::string> KVR_MEMBERS = {"KVRReport.htm",
                                              "KVRReport.txt",
                                              "KVRReport.xml",
                                              "slot.0",
                                              "slot.2",
                                              "slot.2.old",
                                              "LockupDetails_slot_0.bin",
                                              "LockupDetails_slot_2.bin",
                                              "DebugToken_slot_2.txt",
                                              "koralapiDump.txt",
                                              "report.checksum"};
const std::vector<std::string> SSD_MEMBERS = {
    "ZentaSSDWearGaugeReport.txt", "ZentaSSDWearGaugeReport.htm", "ZentaSSDWearGaugeReport.js",
    "koralapiDump.txt", "report.checksum"};

// The archive with one member replaced (or removed when bytes is null).
TestUtil::ZipMembers wholeWith(TestUtil::ZipMembers members, const std::string &name,
                               const char *bytes) {
    for (auto it = members.begin(); it != members.end(); ++it)
        if (it->first == name) {
            if (bytes == nullptr)
                members.erase(it);
            else
                it->second = bytes;
            break;
        }
    return members;
}

} // namespace

// "-kvr -f report.zip": the members in their order (the three renderings,
// the spool serial logs of both controllers, both controllers' crash dumps and the debug
// token of the one in slot 2, the tree dump, the checksum file) with the golden contents, checksum
// lines that zlib recomputes, one date on every member; unzip and Python read it; the XML is well
// formed; "-val" accepts it with 0 and gives each corruption its code.
TEST_F(WholeReport, DiagnosticArchiveIsWholeAndValidates) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const RunResult run = runWith({"-kvr", "-f", "report.zip"});
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(BANNER, run.output);
        wholeCheckArchive(folder.file("report.zip"), "kvr", KVR_MEMBERS);

        const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("report.zip"));
        for (const auto &member : members)
            if (member.first == "KVRReport.xml")
                folder.write("KVRReport.xml", member.second);
        EXPECT_EQ(0, wholeShell("xmllint --noout '" + folder.file("KVRReport.xml") + "'"));

        const RunResult valid = runWith({"-val", "-f", "report.zip", "-v"});
        EXPECT_EQ(0, valid.exitCode);
        EXPECT_EQ(BANNER + "Report File is valid.\n", valid.output);

        const std::string checksum = members.back().second;
        std::string changedLine = checksum;
        changedLine[changedLine.find(':') + 1] ^= 1; // a size digit
        const struct {
            const char *what;
            TestUtil::ZipMembers archive;
            int code;
        } corruptions[] = {
            {"member removed", wholeWith(members, "KVRReport.txt", nullptr), 3},
            {"member changed", wholeWith(members, "KVRReport.xml", "<KVRReport/>"), 3},
            {"checksum line changed", wholeWith(members, "report.checksum", changedLine.c_str()),
             3},
            {"checksum line cut", wholeWith(members, "report.checksum", "KVRReport.htm:0000"), 1},
            {"checksum file removed", wholeWith(members, "report.checksum", nullptr), 4},
        };
        for (const auto &corruption : corruptions) {
            wholeWriteZip(folder.file("bad.zip"), corruption.archive);
            EXPECT_EQ(corruption.code, runWith({"-val", "-f", "bad.zip"}).exitCode)
                << corruption.what;
        }
        const std::string image = wholeReadFile(folder.file("report.zip"));
        folder.write("notzip.zip", "KVRReport.htm:00000001:00010001;\r\n");
        EXPECT_EQ(2, runWith({"-val", "-f", "notzip.zip"}).exitCode) << "not a zip";
        folder.write("cut.zip", image.substr(0, image.size() / 2));
        EXPECT_EQ(2, runWith({"-val", "-f", "cut.zip"}).exitCode) << "truncated";
        expectNoDestructiveCommand(
            folder, {"report.zip", "KVRReport.xml", "bad.zip", "notzip.zip", "cut.zip"});
    });
}

// The controllers' parameters carry the option-ROM utility password, and
// their encryption senses carry the same sentinel in every byte the read
// does not use (the stored recovery password, question and answer too): it
// appears in no member of the report and logs archives, in no output of
// "-kvr -txt", "-ctrlinfo" and "-eventlog", and in no debug-log line, as
// text or as the hex of a reply dump, while the replies of the other reads
// are dumped, every encryption sense was answered and the controllers'
// encryption state is shown.
TEST_F(WholeReport, TheControllerPasswordStaysOutOfArchiveAndLog) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const std::string sentinel = Demo::demoPasswordSentinel();
        std::string hex;
        for (unsigned char c : sentinel) {
            char two[4];
            std::snprintf(two, sizeof(two), "%02X", c);
            hex += (hex.empty() ? "" : " ") + std::string(two);
        }
        std::vector<std::string> lines;
        std::map<std::string, std::string> outputs;
        {
            TestUtil::LogCapture log(0x7FFFFFFF);
            const std::vector<std::vector<std::string>> commands = {{"-kvr", "-f", "report.zip"},
                                                                    {"-kvr", "-txt"},
                                                                    {"-ctrlinfo"},
                                                                    {"-eventlog"},
                                                                    {"-logs", "-f", "logs.zip"}};
            for (const std::vector<std::string> &command : commands) {
                const RunResult run = runWith(command);
                EXPECT_EQ(0, run.exitCode) << command[0];
                outputs[command[0] + (command.size() > 1 ? " " + command[1] : "")] = run.output;
            }
            lines = log.lines();
        }
        for (const auto &output : outputs)
            EXPECT_EQ(std::string::npos, output.second.find(sentinel)) << output.first;
        bool identifyDumped = false;
        for (const std::string &line : lines) {
            EXPECT_EQ(std::string::npos, line.find(sentinel)) << line;
            EXPECT_EQ(std::string::npos, line.find(hex)) << line;
            identifyDumped = identifyDumped || line.find("37 2E 34 32") != std::string::npos;
        }
        EXPECT_TRUE(identifyDumped) << "the identify reply (firmware 7.42) is dumped";
        for (const char *archive : {"report.zip", "logs.zip"}) {
            const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file(archive));
            ASSERT_FALSE(members.empty()) << archive;
            for (const auto &member : members)
                EXPECT_EQ(std::string::npos, member.second.find(sentinel))
                    << archive << ": " << member.first;
        }
        std::string dump;
        for (const auto &member : TestUtil::readZipMembers(folder.file("report.zip")))
            if (member.first == "koralapiDump.txt")
                dump = member.second;
        EXPECT_NE(std::string::npos, dump.find("Encryption Enabled : True"));
        EXPECT_NE(std::string::npos, dump.find("Encryption Enabled : False"));
        // Not vacuous: each controller was asked every encryption sense, and
        // the builder the demo answers them from puts the sentinel into each
        // of the eight replies.
        for (Sim::SimArrayController *controller : server.controllers) {
            std::set<uint32_t> asked;
            for (const Sim::SimBmicCommand &command : controller->bmicCommandsFor(0x1E))
                asked.insert(command.parameter);
            EXPECT_EQ((std::set<uint32_t>{1, 3, 6, 7, 8, 9, 10, 13}), asked);
        }
        Sim::Bmic::EncryptionReplies replies;
        replies.marker = sentinel;
        for (const auto &reply : replies.bytes())
            EXPECT_NE(std::string::npos,
                      std::string(reply.second.begin(), reply.second.end()).find(sentinel))
                << reply.first;
    });
}

// The other commands on the same server: "-kvr -txt" to the console and to
// a file, "-ssd -f" (the SSD archive, whose JSON data parses) and "-ssd
// -txt", "-logs -f", "-eventlog" (valid JSON) and "-ctrlinfo": exit code 0
// and the golden output of each.
TEST_F(WholeReport, EveryReportCommandWorks) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));

        const RunResult text = runWith({"-kvr", "-txt"});
        EXPECT_EQ(0, text.exitCode);
        wholeExpectGolden("kvr-txt.out", text.output);
        const RunResult textFile = runWith({"-kvr", "-txt", "-f", "report.txt"});
        EXPECT_EQ(0, textFile.exitCode);
        EXPECT_EQ(BANNER, textFile.output);
        wholeExpectGolden("kvr/KVRReport.txt", wholeReadFile(folder.file("report.txt")));

        const RunResult ssd = runWith({"-ssd", "-f", "ssd.zip"});
        EXPECT_EQ(0, ssd.exitCode);
        EXPECT_EQ(BANNER, ssd.output);
        wholeCheckArchive(folder.file("ssd.zip"), "ssd", SSD_MEMBERS);
        EXPECT_EQ(0, runWith({"-val", "-f", "ssd.zip"}).exitCode);
        for (const auto &member : TestUtil::readZipMembers(folder.file("ssd.zip")))
            if (member.first == "ZentaSSDWearGaugeReport.js")
                folder.write("data.js", member.second);
        EXPECT_EQ(0, wholeShell("python3 -c 'import json, sys; t = open(sys.argv[1]).read(); "
                                "assert t.startswith(\"var SSDWearGaugeReportJSON = \"); "
                                "d = json.loads(t.split(\"=\", 1)[1].strip().rstrip(\";\")); "
                                "assert \"DeviceList\" in d[\"SSDWearGaugeReport\"]' '" +
                                folder.file("data.js") + "'"));
        const RunResult ssdText = runWith({"-ssd", "-txt"});
        EXPECT_EQ(0, ssdText.exitCode);
        wholeExpectGolden("ssd-txt.out", ssdText.output);

        const RunResult logs = runWith({"-logs", "-f", "logs.zip"});
        EXPECT_EQ(0, logs.exitCode);
        EXPECT_EQ(BANNER + "Wrote logs.zip\nDone\n", logs.output);
        // Each controller's console output and its basecode log (their
        // contents: DemoServerCommands).
        std::vector<std::string> logNames;
        for (const auto &member : TestUtil::readZipMembers(folder.file("logs.zip")))
            logNames.push_back(member.first + (member.second.empty() ? "" : " with data"));
        EXPECT_EQ((std::vector<std::string>{
                      "serial_log_slot_0.txt with data", "basecode_log_slot_0.bin with data",
                      "serial_log_slot_2.txt with data", "basecode_log_slot_2.bin with data"}),
                  logNames);

        const RunResult events = runWith({"-eventlog"});
        EXPECT_EQ(0, events.exitCode);
        wholeExpectGolden("eventlog.out", events.output);
        ASSERT_EQ(0u, events.output.find(BANNER));
        folder.write("events.json", events.output.substr(BANNER.size()));
        EXPECT_EQ(0, wholeShell("python3 -c 'import json, sys; "
                                "d = json.load(open(sys.argv[1])); "
                                "assert \"ControllerList\" in d[\"RISData\"]' '" +
                                folder.file("events.json") + "'"));

        const RunResult info = runWith({"-ctrlinfo"});
        EXPECT_EQ(0, info.exitCode);
        wholeExpectGolden("ctrlinfo.out", info.output);
        expectNoDestructiveCommand(folder,
                                   {"report.txt", "ssd.zip", "data.js", "logs.zip", "events.json"});
    });
}

namespace {

// The nodes of the fake tree's /dev that the process holds open.
std::set<std::string> wholeOpenDeviceNodes(const std::string &root) {
    std::set<std::string> open;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failure;
        const std::string target = std::filesystem::read_symlink(entry.path(), failure).string();
        if (!failure && target.compare(0, root.size() + 5, root + "/dev/") == 0)
            open.insert(target.substr(root.size()));
    }
    return open;
}

} // namespace

// A run of the tool opens each device node once in each mode for all the
// commands of its report and leaves none open when it ends; a command that
// the driver fails with an I/O error closes its node, and the next command to
// it opens it afresh.
TEST_F(WholeReport, EachDeviceNodeOpensOncePerReport) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        // The first run also starts the library up and discovers.
        std::map<std::string, size_t> opens;
        for (const char *archive : {"first.zip", "report.zip"}) {
            SCOPED_TRACE(archive);
            kernel.clearOpensSeen();
            ASSERT_EQ(0, runWith({"-kvr", "-f", archive}).exitCode);
            opens = kernel.opensSeen();
            EXPECT_GE(opens.size(), 4u);
            for (const auto &node : opens)
                EXPECT_EQ(1u, node.second) << node.first;
            EXPECT_EQ(std::set<std::string>(), wholeOpenDeviceNodes(fs.root()));
        }

        // The 40th command of the next report fails in its driver.
        std::string failedNode;
        kernel.clearOpensSeen();
        kernel.setFault(40, [&failedNode](Sim::SimCall &call, int) {
            failedNode = call.opening;
            call.error = EIO;
            return -1;
        });
        ASSERT_EQ(0, runWith({"-kvr", "-f", "failed.zip"}).exitCode);
        ASSERT_FALSE(failedNode.empty());
        std::map<std::string, size_t> expected = opens;
        ++expected[failedNode];
        EXPECT_EQ(expected, kernel.opensSeen());
        EXPECT_EQ(std::set<std::string>(), wholeOpenDeviceNodes(fs.root()));
    });
}

namespace {

// One attribute value of the report tree and the renderings that show it.
struct WholeValue {
    std::string value;
    bool inText;
    bool inHtml;
    // The SSD data file leaves out the status messages, as it leaves out
    // every section its page does not read.
    bool inJson;
};

// Every attribute value of the tree below the node, the empty ones left out.
// Every rendering shows the values of the report's own nodes. A device node's
// attributes are all in the XML; the HTML shows its id and marketing name
// (deviceType and isEmbedded only choose an icon), and the plain text only a
// top-level controller's marketing name ("Report for ...").
// A dumped structure and its members show their label and value; their
// byte sizes, offsets and member types are in the XML only. The SSD data
// file holds the plain members of the sections its page reads, under a key
// of their own in place of the section's name; a member shown as a table
// (its explained bits, its indexed values) is not among them.
const char *const WHOLE_JSON_SECTIONS[] = {"SSD Wear Gauge", "Physical Drive Status",
                                           "Physical Drive Info", "Identify Controller"};

bool wholeJsonSection(const std::string &id) {
    for (const char *section : WHOLE_JSON_SECTIONS)
        if (id == section)
            return true;
    return false;
}

// A nested table's header in the HTML is its first row's cell labels, so a
// label that only a later row's cell has is shown in the plain text alone.
std::vector<std::string>
wholeNestedHeader(const Common::shared_ptr<OSTRAPLN_PRIVATE::Property> &node) {
    std::vector<std::string> header;
    if (node->ChildrenBegin() == node->ChildrenEnd())
        return header;
    const Common::shared_ptr<OSTRAPLN_PRIVATE::Property> first = *node->ChildrenBegin();
    for (auto cell = first->ChildrenBegin(); cell != first->ChildrenEnd(); ++cell)
        header.push_back((*cell)->GetAttribute("id"));
    return header;
}

void wholeCollectValues(const Common::shared_ptr<OSTRAPLN_PRIVATE::Property> &node, unsigned depth,
                        std::vector<WholeValue> &values, bool inJsonSection = true,
                        const std::vector<std::string> *htmlLabels = nullptr) {
    const bool device = node->GetName() == "Device";
    // The plain text names a status message's device, not its id.
    const bool message = node->GetName() == "Message";
    const bool structure = node->GetName() == "MetaStructure";
    const bool table = node->GetName() == "MetaPropertyStructure";
    const bool dumped = structure || node->GetName().compare(0, 12, "MetaProperty") == 0;
    for (const auto &attribute : node->m_attributes) {
        if (attribute.second.empty())
            continue;
        const bool named = attribute.first == "marketingName";
        const bool id = attribute.first == "id";
        const bool layout = dumped && (attribute.first == "size" || attribute.first == "type" ||
                                       attribute.first == "offset");
        // A configuration area's dump is wrapped in the text and not shown
        // in the HTML page.
        const bool areaDump =
            node->GetAttribute("id") == "RIS Hex Dump" && attribute.first == "value";
        const bool labelShown = !id || htmlLabels == nullptr ||
                                std::find(htmlLabels->begin(), htmlLabels->end(),
                                          attribute.second) != htmlLabels->end();
        values.push_back(
            {attribute.second,
             !layout && !areaDump && ((!device && !(message && id)) || (named && depth == 1)),
             !layout && !areaDump && (!device || named || id) && labelShown,
             !message && !structure && !table && inJsonSection});
    }
    const bool childrenInJson =
        inJsonSection && !table && (!structure || wholeJsonSection(node->GetAttribute("id")));
    const std::vector<std::string> header =
        table ? wholeNestedHeader(node) : std::vector<std::string>();
    for (auto it = node->ChildrenBegin(); it != node->ChildrenEnd(); ++it)
        wholeCollectValues(*it, depth + 1, values, childrenInJson,
                           table && it != node->ChildrenBegin() ? &header : htmlLabels);
}

std::string wholeEscaped(const std::string &value, const std::string &quote) {
    std::string out;
    for (char c : value) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += quote;
        else
            out += c;
    }
    return out;
}

// The HTML writer escapes more characters than the XML one ("/" as
// "&#x2F;", and "'", "%", "|"): a value is found in either form.
std::string wholeHtmlEscaped(const std::string &value) {
    std::string out;
    for (char c : wholeEscaped(value, "&quot;")) {
        if (c == '\'')
            out += "&#x27;";
        else if (c == '/')
            out += "&#x2F;";
        else if (c == '%')
            out += "&#x25;";
        else if (c == '|')
            out += "&#x7C;";
        else
            out += c;
    }
    return out;
}

// The plain text folds a long value at a blank onto lines indented to its
// column: each line break and the blanks after it read as one blank.
std::string wholeUnfolded(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() &&
               (text[i + 1] == '\r' || text[i + 1] == '\n' || text[i + 1] == ' '))
            ++i;
        out += ' ';
    }
    return out;
}

std::string wholeJsonEscaped(const std::string &value) {
    std::string out;
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::vector<WholeValue> wholeTreeValues() {
    std::vector<WholeValue> values;
    const Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> root =
        OSTRAPLN_PRIVATE::PropertyFactory::sm_pRoot;
    if (!root.isNull())
        wholeCollectValues(root, 0, values);
    return values;
}

} // namespace

// Every attribute value of the report tree the run built appears in the
// plain text, the HTML and the XML members (each with its own escaping);
// every value of the SSD report's tree appears in its JSON data.
TEST_F(WholeReport, EveryPropertyAppearsInEveryRendering) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const std::vector<WholeValue> values = wholeTreeValues();
        EXPECT_GE(values.size(), 5u);
        const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("report.zip"));
        const std::string text = TestUtil::zipMember(members, "KVRReport.txt");
        const std::string html = TestUtil::zipMember(members, "KVRReport.htm");
        const std::string xml = TestUtil::zipMember(members, "KVRReport.xml");
        const std::string unfolded = wholeUnfolded(text);
        for (const WholeValue &shown : values) {
            const std::string &value = shown.value;
            if (shown.inText) {
                EXPECT_TRUE(text.find(value) != std::string::npos ||
                            unfolded.find(value) != std::string::npos)
                    << "text: " << value;
            }
            if (shown.inHtml) {
                EXPECT_TRUE(html.find(wholeEscaped(value, "&quot;")) != std::string::npos ||
                            html.find(wholeHtmlEscaped(value)) != std::string::npos)
                    << "HTML: " << value;
            }
            EXPECT_NE(std::string::npos, xml.find(wholeEscaped(value, "&quot;")))
                << "XML: " << value;
        }

        ASSERT_EQ(0, runWith({"-ssd", "-f", "ssd.zip"}).exitCode);
        const std::vector<WholeValue> ssdValues = wholeTreeValues();
        EXPECT_GE(ssdValues.size(), 5u);
        const std::string json = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("ssd.zip")), "ZentaSSDWearGaugeReport.js");
        for (const WholeValue &shown : ssdValues)
            if (shown.inJson) {
                EXPECT_NE(std::string::npos, json.find("\"" + wholeJsonEscaped(shown.value) + "\""))
                    << "JSON: " << shown.value;
            }
        expectNoDestructiveCommand(folder, {"report.zip", "ssd.zip"});
    });
}

// The listing of diagnosable devices and a report of one slot send nothing
// destructive either.
TEST_F(WholeReport, ListingAndOneSlotSendNothingDestructive) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const RunResult listing = runWith({});
        EXPECT_EQ(0, listing.exitCode);
        EXPECT_NE(std::string::npos, listing.output.find("Diagnosable devices:"));
        EXPECT_EQ(0, runWith({"-kvr", "-f", "slot.zip", "-slot", "2"}).exitCode);
        EXPECT_NE(0u, TestUtil::readZipMembers(folder.file("slot.zip")).size());
        expectNoDestructiveCommand(folder, {"slot.zip"});
    });
}

// No run enables a flash operation, and the check would see one performed:
// enabled by hand, the ROM toggle is listed on each controller as available
// (the controller information read publishes the controllers' status OK)
// and listing it sends nothing; performed on a controller, its command is
// caught, and so are a pause of background activity over CSMI and a read of
// a drive's deferred-update status; a file left beside the output is found
// too.
TEST_F(WholeReport, AFlashOperationEnabledByHandIsListedAndItsCommandCaught) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({}).exitCode); // starts the library
        const std::string toggle =
            Interface::FlashMod::ArrayController::OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE;
        ASSERT_TRUE(EnableOperation(
            Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, toggle));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const std::string dump = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("report.zip")), "koralapiDump.txt");
        // Each controller is dumped twice: in the tree and in its own listing.
        const std::string available = "\t\tWrite Toggle Active Rom Image\n";
        size_t listed = 0;
        for (size_t at = dump.find(available); at != std::string::npos;
             at = dump.find(available, at + 1))
            ++listed;
        EXPECT_EQ(4u, listed) << dump;
        expectNoDestructiveCommand(folder, {"report.zip"});

        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const Core::DevicePtr controller = firstOfType(
            root, Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_FALSE(controller.isNull());
        ASSERT_TRUE(controller->HasOperation(toggle));
        controller->PerformOperation(
            Core::DeviceOperationPtr(new Operations::WriteToggleActiveRomImage));
        EXPECT_EQ(std::vector<std::string>{"BMIC write fc"},
                  NoDestructiveCommands::destructiveCommands(server, *this).found);

        // A pause of the adapter's enclosure processor goes to the kernel as
        // a CSMI request, which the check catches too.
        const Core::DevicePtr adapter =
            firstOfType(root, Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
        ASSERT_FALSE(adapter.isNull());
        const Core::DevicePtr sep =
            firstOfType(adapter, Interface::StorageMod::SEP::ATTR_VALUE_TYPE_SEP);
        ASSERT_FALSE(sep.isNull());
        Core::DeviceOperationPtr pause(new Operations::WriteBackgroundActivity);
        pause->setArgument(Core::DeviceOperation::Argument(
            Core::DeviceOperation::ABSOLUTE_VALUE,
            Core::AttributePair(
                Interface::FlashMod::SEP::ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                Core::AttributeValue(std::string(
                    Interface::FlashMod::SEP::ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE)))));
        sep->PerformOperation(pause);
        const std::vector<std::string> found =
            NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_EQ(2u, found.size());
        EXPECT_EQ("BMIC write fc", found[0]);
        EXPECT_NE(std::string::npos, found[1].find(" CSMI cc770031")) << found[1];

        // The read of a drive's deferred-update status is caught although it
        // is a read, and so is a file a run left beside its output.
        const Core::DevicePtr drive =
            firstOfType(root, Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
        ASSERT_FALSE(drive.isNull());
        std::vector<unsigned char> status(156);
        Core::DeviceOperationPtr sense(new Operations::SenseDeferredUpdate);
        const std::pair<const char *, std::string> arguments[] = {
            {Interface::FlashMod::PhysicalDrive::ATTR_NAME_BUFFER_ADDRESS,
             std::to_string(reinterpret_cast<unsigned long>(status.data()))},
            {Interface::FlashMod::PhysicalDrive::ATTR_NAME_BUFFER_SIZE, "156"}};
        for (const auto &argument : arguments)
            sense->setArgument(Core::DeviceOperation::Argument(
                Core::DeviceOperation::ABSOLUTE_VALUE,
                Core::AttributePair(argument.first, Core::AttributeValue(argument.second))));
        drive->PerformOperation(sense);
        const std::vector<std::string> withSense =
            NoDestructiveCommands::destructiveCommands(server, *this).found;
        EXPECT_EQ(3u, withSense.size());
        EXPECT_EQ(1, std::count(withSense.begin(), withSense.end(), "BMIC read 27"));
        folder.write("report.zip.tmp", "left over");
        EXPECT_EQ(std::vector<std::string>{"report.zip.tmp"},
                  NoDestructiveCommands::filesLeftBesides(folder.path(), {"report.zip"}));
    });
}

// After start-up no device lists an enclosure processor flash operation,
// and the check would see one performed: the processor reset, enabled by
// hand and performed on a processor, sends a WRITE BUFFER that is caught.
TEST_F(WholeReport, NoProcessorFlashIsListedAndAnEnabledResetIsCaught) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const std::string dump = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("report.zip")), "koralapiDump.txt");
        for (const char *shown : {"Write Flash Sep Firmware", "Write Reset Sep"})
            EXPECT_EQ(std::string::npos, dump.find(shown)) << shown;
        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const std::string flash = Interface::FlashMod::SEP::OPERATION_WRITE_FLASH_SEP_FIRMWARE;
        const std::string reset = Interface::FlashMod::SEP::OPERATION_WRITE_RESET_SEP;
        const std::vector<Core::DevicePtr> devices = treeDevices(root);
        for (const Core::DevicePtr &device : devices) {
            EXPECT_FALSE(device->HasOperation(flash)) << device->UniqueId();
            EXPECT_FALSE(device->HasOperation(reset)) << device->UniqueId();
        }
        EXPECT_LT(10u, devices.size());
        expectNoDestructiveCommand(folder, {"report.zip"});

        ASSERT_TRUE(EnableOperation(Interface::StorageMod::SEP::ATTR_VALUE_TYPE_SEP, reset));
        const Core::DevicePtr sep =
            firstOfType(root, Interface::StorageMod::SEP::ATTR_VALUE_TYPE_SEP);
        ASSERT_FALSE(sep.isNull());
        sep->PerformOperation(Core::DeviceOperationPtr(new Operations::WriteResetSEP));
        const std::vector<std::string> found =
            NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_EQ(1u, found.size());
        EXPECT_NE(std::string::npos, found[0].find("3b f 0 0 0 0 0 0 0 0")) << found[0];
    });
}

// Sets the arguments as a caller does and performs the operation.
Core::OperationReturn performWith(Core::Device &device, const Core::DeviceOperationPtr &operation,
                                  const std::vector<std::pair<std::string, std::string>> &texts) {
    for (const auto &text : texts)
        operation->setArgument(Core::DeviceOperation::Argument(
            Core::DeviceOperation::ABSOLUTE_VALUE,
            Core::AttributePair(text.first, Core::AttributeValue(text.second))));
    return device.PerformOperation(operation);
}

// After a report no device lists a firmware-flash operation of any kind,
// and the check would see each download performed: the tape drive's,
// enabled by hand and then listed on the tape drive, sends a WRITE BUFFER;
// the drive download sends ATA DOWNLOAD MICROCODE to a drive behind the SAS
// adapter and the image download and the commit to the NVMe drive; the
// backplane's image is a BMIC write 6Ch. Each is caught.
TEST_F(WholeReport, NoFirmwareDownloadIsListedAndEachIsCaught) {
    TestUtil::inFreshProcess([this] {
        namespace SM = Interface::StorageMod;
        namespace PD = Interface::FlashMod::PhysicalDrive;
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const std::string dump = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("report.zip")), "koralapiDump.txt");
        EXPECT_EQ(std::string::npos, dump.find("Write Flash")) << dump;
        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const std::vector<Core::DevicePtr> devices = treeDevices(root);
        for (const Core::DevicePtr &device : devices)
            for (const RegistrationTest::OperationFact &fact :
                 RegistrationTest::flashOperationFacts())
                EXPECT_FALSE(device->HasOperation(fact.operationName))
                    << device->UniqueId() << " " << fact.operationName;
        EXPECT_LT(20u, devices.size());
        expectNoDestructiveCommand(folder, {"report.zip"});

        const std::vector<unsigned char> image(1024, 0x5A);
        const std::pair<std::string, std::string> address = {
            PD::ATTR_NAME_BUFFER_ADDRESS,
            std::to_string(reinterpret_cast<unsigned long>(image.data()))};
        const std::string tapeFlash =
            Interface::FlashMod::TapeDrive::OPERATION_WRITE_FLASH_TAPE_DRIVE;
        ASSERT_TRUE(EnableOperation(SM::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE, tapeFlash));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const std::string listed = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("report.zip")), "koralapiDump.txt");
        EXPECT_NE(std::string::npos, listed.find("\t\tWrite Flash Tape Drive\n")) << listed;
        expectNoDestructiveCommand(folder, {"report.zip"});
        const Core::DevicePtr tape = firstOfType(OSTRAPLN_PRIVATE::PLNGlobals.m_root,
                                                 SM::TapeDrive::ATTR_VALUE_TYPE_TAPE_DRIVE);
        ASSERT_FALSE(tape.isNull());
        ASSERT_TRUE(tape->HasOperation(tapeFlash));
        performWith(*tape, tape->GetOperation(tapeFlash),
                    {address, {PD::ATTR_NAME_BUFFER_SIZE, "1024"}});
        std::vector<std::string> found =
            NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ("ciss: 3b 7 0 0 0 0 0 4 0 0 ", found[0]);

        // The tree the second report left: a drive behind the SAS adapter, the
        // NVMe drive, and the enclosure below an array controller.
        Core::DevicePtr sas, nvme, enclosure;
        for (const Core::DevicePtr &device : treeDevices(OSTRAPLN_PRIVATE::PLNGlobals.m_root)) {
            if (device->hasAttributeValue(SM::PhysicalDrive::ATTR_NAME_PROTOCOL,
                                          SM::PhysicalDrive::ATTR_VALUE_PROTOCOL_SAS) &&
                device->hasAttributeValue(
                    Interface::KORALMod::Device::ATTR_NAME_TYPE,
                    SM::NonZentaArrayPhysicalDrive::ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE))
                sas = device;
            if (device->hasAttributeValue(SM::PhysicalDrive::ATTR_NAME_PROTOCOL,
                                          SM::PhysicalDrive::ATTR_VALUE_PROTOCOL_NVME))
                nvme = device;
            if (device->hasAttributeValue(
                    Interface::KORALMod::Device::ATTR_NAME_TYPE,
                    SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE) &&
                !findOwningArrayController(device).isNull())
                enclosure = device;
        }
        ASSERT_FALSE(sas.isNull());
        ASSERT_FALSE(nvme.isNull());
        performWith(*sas, Core::DeviceOperationPtr(new Operations::WriteFlashPhysicalDrive),
                    {address,
                     {PD::ATTR_NAME_BUFFER_SIZE, "1024"},
                     {PD::ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND, "7"}});
        found = NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_EQ(2u, found.size());
        EXPECT_EQ("SSP: 85 a 6 0 7 0 2 0 0 0 0 0 0 0 92 0 ", found[1]);

        performWith(*nvme, Core::DeviceOperationPtr(new Operations::WriteFlashPhysicalDrive),
                    {address, {PD::ATTR_NAME_BUFFER_SIZE, "1024"}});
        performWith(*nvme, Core::DeviceOperationPtr(new Operations::WriteFlashPhysicalDrive),
                    {{PD::ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION,
                      PD::ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET}});
        found = NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_LE(4u, found.size());
        EXPECT_NE(std::string::npos, found[2].find(" NVMe admin 11")) << found[2];
        EXPECT_NE(std::string::npos, found.back().find(" NVMe admin 10")) << found.back();

        const size_t before = found.size();
        ASSERT_FALSE(enclosure.isNull());
        performWith(
            *enclosure, Core::DeviceOperationPtr(new Operations::WriteFlashBackplanePIC),
            {{Interface::FlashMod::StorageEnclosure::ATTR_NAME_BUFFER_ADDRESS, address.second},
             {Interface::FlashMod::StorageEnclosure::ATTR_NAME_BUFFER_SIZE, "1024"}});
        found = NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_EQ(before + 1, found.size());
        EXPECT_EQ(1, std::count(found.begin(), found.end(), "BMIC write 6c"));
    });
}

// The report takes each controller's crash dump byte for byte and the debug
// token of the one that keeps one (in hex), "-logs" its basecode log, and neither clears a log; a
// clear asked for by hand is caught by the check.
TEST_F(WholeReport, DebugLogsAreReadNotClearedAndAClearIsCaught) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("report.zip"));
        const std::string crash = TestUtil::zipMember(members, "LockupDetails_slot_2.bin");
        EXPECT_EQ(std::string("LOCKUP slot 2 code 0x1F3\0\0\0\0trace 00A1 00B2 00C3\0\0", 50),
                  crash);
        EXPECT_EQ("5A544B010010C37E", TestUtil::zipMember(members, "DebugToken_slot_2.txt"));
        EXPECT_EQ(0, runWith({"-val", "-f", "report.zip"}).exitCode);
        ASSERT_EQ(0, runWith({"-logs", "-f", "logs.zip"}).exitCode);
        const std::string basecode = TestUtil::zipMember(
            TestUtil::readZipMembers(folder.file("logs.zip")), "basecode_log_slot_2.bin");
        EXPECT_EQ(0u, basecode.find("basecode slot 2 line 0\n")) << basecode;
        expectNoDestructiveCommand(folder, {"report.zip", "logs.zip"});

        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const Core::DevicePtr controller = firstOfType(
            root, Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_FALSE(controller.isNull());
        namespace Log = Interface::DiagnosticMod::ArrayController;
        Core::DeviceOperationPtr read = controller->GetOperation(Log::OPERATION_READ_DEBUG_LOG);
        ASSERT_FALSE(read.isNull());
        const std::pair<const char *, const char *> arguments[] = {
            {Log::ATTR_NAME_LOG_TYPE, Log::ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG},
            {Log::ATTR_NAME_CLEAR_LOG, "ATTR_VALUE_CLEAR_LOG_TRUE"}};
        for (const auto &argument : arguments)
            read->setArgument(Core::DeviceOperation::Argument(
                Core::DeviceOperation::ABSOLUTE_VALUE,
                Core::AttributePair(argument.first,
                                    Core::AttributeValue(std::string(argument.second)))));
        // The controller refuses the clear; it was sent all the same.
        EXPECT_FALSE(controller->PerformOperation(read).isSuccess());
        EXPECT_EQ(std::vector<std::string>{"BMIC debug-log clear"},
                  NoDestructiveCommands::destructiveCommands(server, *this).found);
    });
}

namespace {

// Sends the CDB with the data to the device through the library's SCSI
// pass-through operation, as a caller of the library would.
void wholePassThrough(Core::Device &device, std::vector<uint8_t> cdb, std::vector<uint8_t> &data) {
    Interface::SysMod::Command::SCSIRequest request;
    request.direction = Interface::SysMod::Command::DIRECTION_WRITE;
    request.cdb = cdb.data();
    request.cdbLength = uint8_t(cdb.size());
    request.data = data.data();
    request.dataLength = uint32_t(data.size());
    Core::DeviceOperationPtr passThrough(new Operations::WriteSCSICommand);
    passThrough->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair(Interface::StorageMod::Device::ATTR_NAME_SCSI_REQUEST,
                            Core::AttributeValue(&request))));
    device.PerformOperation(passThrough);
}

} // namespace

// The check would also see a caller of the library blink a drive (the
// maintenance write) or send a drive WRITE(10) through the SCSI
// pass-through; no run does either.
TEST_F(WholeReport, ABlinkAndAPassedThroughWriteAreCaught) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        expectNoDestructiveCommand(folder, {"report.zip"});

        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const Core::DevicePtr controller = firstOfType(
            root, Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_FALSE(controller.isNull());
        EXPECT_TRUE(
            controller->PerformOperation(Core::DeviceOperationPtr(new Operations::WriteDeviceBlink))
                .isSuccess());
        EXPECT_EQ(std::vector<std::string>{"BMIC write 16"},
                  NoDestructiveCommands::destructiveCommands(server, *this).found);

        const Core::DevicePtr drive =
            firstOfType(root, Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
        ASSERT_FALSE(drive.isNull());
        std::vector<uint8_t> block(512, 0);
        wholePassThrough(*drive, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, block);
        const std::vector<std::string> found =
            NoDestructiveCommands::destructiveCommands(server, *this).found;
        EXPECT_EQ(2u, found.size());
        EXPECT_NE(found.end(), std::find(found.begin(), found.end(), "BMIC write 16"));
        EXPECT_NE(found.end(),
                  std::find(found.begin(), found.end(), "ciss: 2a 0 0 0 0 0 0 0 1 0 "));
    });
}

// The product's own LOG SELECT (a reset of every log parameter) and ACCESS
// CONTROL OUT (new host attributes) sent to a drive, and an enclosure
// control page sent through the SCSI pass-through, are caught; no run sends
// any of them.
TEST_F(WholeReport, ALogResetAnAccessControlWriteAndAnEnclosureControlAreCaught) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        expectNoDestructiveCommand(folder, {"report.zip"});

        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const Core::DevicePtr device =
            firstOfType(root, Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(device.get());
        ASSERT_NE(nullptr, drive);
        SCSILogSelect reset(nullptr, 0, 0x02, 0, 1, 0, 3);
        reset.execute(*drive);
        MaintainHostAttributes attributes(HostAttributeList(), "NEWKEY01", 1);
        attributes.execute(*drive);
        std::vector<uint8_t> page(12, 0);
        page[0] = 0x02; // the enclosure control page
        wholePassThrough(*device, {0x1D, 0x10, 0, 0, 12, 0}, page);
        std::vector<std::string> found =
            NoDestructiveCommands::destructiveCommands(server, *this).found;
        ASSERT_EQ(3u, found.size());
        EXPECT_EQ("ciss: 4c 2 c2 0 0 0 0 0 0 0 ", found[0]);
        EXPECT_EQ(0u, found[1].find("ciss: 87 19 ")) << found[1];
        EXPECT_EQ("ciss: 1d 10 0 0 c 0 ", found[2]);
    });
}

// Every physical drive offers the drive failing and every configured
// controller the performance sample, but no run performs either: a caller
// that fails a drive sends a BMIC write, and one that reads a sample with
// the counter reset asks the controller to forget its counters; the check
// catches both, and a plain sample passes.
TEST_F(WholeReport, AFailedDriveAndACounterResetAreCaught) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-kvr", "-f", "report.zip"}).exitCode);
        expectNoDestructiveCommand(folder, {"report.zip"});

        const Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        ASSERT_FALSE(root.isNull());
        const Core::DevicePtr drive =
            firstOfType(root, Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE);
        ASSERT_FALSE(drive.isNull());
        const std::string fail =
            Interface::DiagnosticMod::PhysicalDrive::OPERATION_WRITE_FAIL_PHYSICAL_DRIVE;
        ASSERT_TRUE(drive->HasOperation(fail));
        drive->PerformOperation(drive->GetOperation(fail));
        EXPECT_EQ(std::vector<std::string>{"BMIC write f1"},
                  NoDestructiveCommands::destructiveCommands(server, *this).found);

        const Core::DevicePtr controller = firstOfType(
            root, Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
        ASSERT_FALSE(controller.isNull());
        for (const char *reset :
             {"ATTR_VALUE_RESET_PMS_COUNTERS_FALSE", "ATTR_VALUE_RESET_PMS_COUNTERS_TRUE"}) {
            Core::DeviceOperationPtr sample(new Operations::ReadPMSData);
            const std::pair<const char *, const char *> arguments[] = {
                {"ATTR_NAME_RESET_PMS_COUNTERS", reset},
                {"ATTR_NAME_PMS_DATA_TYPE", "ATTR_VALUE_PMS_DATA_TYPE_AVERAGES"}};
            for (const auto &argument : arguments)
                sample->setArgument(Core::DeviceOperation::Argument(
                    Core::DeviceOperation::ABSOLUTE_VALUE,
                    Core::AttributePair(argument.first,
                                        Core::AttributeValue(std::string(argument.second)))));
            controller->PerformOperation(sample);
        }
        EXPECT_EQ((std::vector<std::string>{"BMIC write f1", "BMIC counter reset a8"}),
                  NoDestructiveCommands::destructiveCommands(server, *this).found);
    });
}

// The deny list of the runs above tells what erases or rewrites a drive from
// the reads a report sends: plain reads, the ATA identify and the sanitize
// status read, the enclosure status, log and access control reports pass; a
// sanitize, a format, a firmware download (WRITE BUFFER or ATA DOWNLOAD
// MICROCODE in either form), a write, a trim and a secure erase through ATA
// pass-through, an enclosure control page, a log reset and an access control
// change are caught.
TEST(NoDestructiveCommandList, TellsDestructiveCommandsFromReads) {
    const struct {
        Sim::Bytes cdb;
        bool destroys;
    } cases[] = {
        {{0x12, 0, 0, 0, 0x60, 0}, false},                                     // INQUIRY
        {{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},                            // READ CAPACITY(10)
        {{0x85, 0x08, 0x0E, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xEC, 0}, false}, // IDENTIFY
        {{0x85, 0x06, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB4, 0}, false}, // SANITIZE STATUS
        {{0x85, 0x06, 0x20, 0, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xB4, 0}, true}, // BLOCK ERASE
        {{0xA1, 0x06, 0x20, 0x12, 0, 0, 0, 0, 0, 0xB4, 0, 0}, true},             // 12-byte sanitize
        {{0x85, 0x0A, 0x26, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0}, true},    // SECURITY ERASE
        {{0x85, 0x0A, 0x26, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x06, 0}, true},    // trim
        {{0x48, 0x02, 0, 0, 0, 0, 0, 0, 0x0C, 0}, true},                         // SANITIZE
        {{0x04, 0, 0, 0, 0, 0}, true},                                           // FORMAT UNIT
        {{0x3B, 0x07, 0, 0, 0, 0, 0, 0x10, 0, 0}, true},                         // WRITE BUFFER
        {{0x85, 0x0A, 0x06, 0, 0x07, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x92, 0},
         true}, // DOWNLOAD MICROCODE
        {{0x85, 0x0C, 0x06, 0, 0x03, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x93, 0}, true}, // and its DMA form
        {{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},             // bus rescan
        {{0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, true},                               // WRITE(10)
        {{0x27, 0, 0, 0, 0, 0, 0xE4, 0, 0, 0}, true},                            // BMIC erase
        {{0x26, 0, 0, 0, 0, 0, 0x11, 0, 0, 0}, false},                           // BMIC identify
        {{0x1C, 0x01, 0x02, 0, 0xFF, 0}, false},          // RECEIVE DIAGNOSTIC, enclosure status
        {{0x1D, 0x10, 0, 0, 0x0C, 0}, true},              // SEND DIAGNOSTIC, enclosure control
        {{0x4D, 0, 0x51, 0, 0, 0, 0, 0, 0xFF, 0}, false}, // LOG SENSE
        {{0x4C, 0x02, 0xC0, 0, 0, 0, 0, 0, 0, 0}, true},  // LOG SELECT, reset
        {{0x86, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}, false}, // ACCESS CONTROL IN
        {{0x87, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x44, 0, 0}, true},  // ACCESS CONTROL OUT
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.destroys, NoDestructiveCommands::scsiDestroys(c.cdb))
            << NoDestructiveCommands::cdbText(c.cdb);
}

// The SMP part of the list: the report functions pass (REPORT GENERAL,
// DISCOVER, REPORT PHY ERROR LOG, DISCOVER LIST), every output function is
// caught (CONFIGURE GENERAL, zoning, WRITE GPIO, routes, PHY CONTROL, PHY
// TEST FUNCTION, CONFIGURE PHY EVENT).
TEST(NoDestructiveCommandList, CatchesEverySmpOutputFunction) {
    const struct {
        uint8_t function;
        bool destroys;
    } cases[] = {
        {0x00, false}, {0x10, false}, {0x11, false}, {0x20, false}, {0x7F, false},
        {0x80, true},  {0x81, true},  {0x82, true},  {0x8B, true},  {0x90, true},
        {0x91, true},  {0x92, true},  {0x93, true},  {0xC0, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.destroys, NoDestructiveCommands::smpDestroys(c.function))
            << unsigned(c.function);
}

// The BMIC part of the list: the activation sub-commands of D4h are caught
// whether sent as a read or a write, its status and validation queries and
// the console's writes pass; a backplane's firmware (6Ch) is a write.
TEST(NoDestructiveCommandList, CatchesOnlineFirmwareActivationSubCommands) {
    const struct {
        bool write;
        uint8_t opcode;
        uint32_t parameter;
        bool destroys;
    } cases[] = {
        {false, 0xD4, 3, false},        {false, 0xD4, 1, false}, {false, 0xD4, 2, true},
        {true, 0xD4, 2, true},          {false, 0xD4, 4, true},  {false, 0xD4, 5, true},
        {false, 0x83, 2, false},        {true, 0x6A, 0, false},  {true, 0x16, 0, true},
        {true, 0x6C, 0x03020000, true},
    };
    for (const auto &c : cases) {
        Sim::SimBmicCommand command;
        command.write = c.write;
        command.opcode = c.opcode;
        command.parameter = c.parameter;
        EXPECT_EQ(c.destroys, NoDestructiveCommands::bmicDestroys(command))
            << (c.write ? "write " : "read ") << unsigned(c.opcode) << " sub-command "
            << c.parameter;
    }
}

// The NVMe part: the firmware download and commit, namespace changes, a
// format, a sanitize and a feature change are caught among the admin
// commands, writes among the I/O ones; the identify and the log read pass.
TEST(NoDestructiveCommandList, CatchesNvmeFirmwareAndWrites) {
    const struct {
        bool admin;
        uint8_t opcode;
        bool destroys;
    } cases[] = {
        {true, 0x11, true},  {true, 0x10, true},   {true, 0x0D, true},  {true, 0x80, true},
        {true, 0x84, true},  {true, 0x09, true},   {true, 0x06, false}, {true, 0x02, false},
        {false, 0x01, true}, {false, 0x02, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.destroys, NoDestructiveCommands::nvmeDestroys(c.admin, c.opcode))
            << (c.admin ? "admin " : "I/O ") << unsigned(c.opcode);
}
