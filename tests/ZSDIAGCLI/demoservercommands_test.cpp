#include "demo/demoserver.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "ZSDIAGCLI/nodestructivecommands.h"
#include "ZSDIAGCLI/outputtargetsupport.h"
#include "ZSDIAGCLI/strictjson.h"
#include "sim/fakefs.h"
#include "simtest/simmachinetest.h"
#include "testutil/childprocess.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace FrontEndTest;

namespace {

// The commands that show a summary of the built-in simulated server, run
// one after another in one fresh process, each held against what the server
// holds.
class DemoServerCommands : public DemoServerRuns {
protected:
};

// The drives of the two controllers by their report names.
const std::vector<std::string> COMMANDS_SLOT_0_DRIVES = {
    "Physical Drive (300 GB SAS HDD) 1I:1:1", "Physical Drive (300 GB SAS HDD) 1I:1:2",
    "Physical Drive (300 GB SAS HDD) 1I:1:3", "Physical Drive (300 GB SAS HDD) 1I:1:4"};
const std::vector<std::string> COMMANDS_SLOT_2_DRIVES = {
    "Physical Drive (300 GB SAS HDD) 1I:1:1", "Physical Drive (300 GB SAS HDD) 1I:1:2",
    "Physical Drive (960 GB SATA SSD) 1I:1:3", "Physical Drive (480 GB SAS SSD) 1I:1:4",
    "Physical Drive (300 GB SAS HDD) 1I:1:5"};

std::string commandsJoined(const std::vector<std::string> &texts, const std::string &separator) {
    std::string out;
    for (const std::string &text : texts)
        out += (out.empty() ? "" : separator) + text;
    return out;
}

std::vector<std::string> commandsLines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The output of a run after its banner.
std::string commandsAfterBanner(const RunResult &run) {
    EXPECT_EQ(0u, run.output.find(BANNER)) << run.output;
    return run.output.substr(std::min(run.output.size(), BANNER.size()));
}

} // namespace

// The reader the JSON outputs are held to takes what the grammar has and
// refuses what it has not: a trailing comma, a raw control character, a
// missing quote, single quotes, a bad escape or number, text after the
// document, a key given twice, bytes that are no UTF-8.
TEST(StrictJsonReader, ReadsJsonAndRefusesWhatTheGrammarHasNot) {
    const struct {
        const char *text;
        bool reads;
    } cases[] = {
        {"{\"a\" : [1, -0.5, 2e10, true, false, null], \"b\" : {}}", true},
        {" [ \"\\u00e9\\ud83d\\ude00\\n\\\"\\/\" ] ", true},
        {"\"caf\xC3\xA9\"", true},
        {"[1, 2,]", false},
        {"{\"a\" : 1,}", false},
        {"{\"a\" : \"tab\there\"}", false},
        {"{\"a\" : \"line\nend\"}", false},
        {"{\"a : 1}", false},
        {"{a : 1}", false},
        {"{\"a\" : \"open}", false},
        {"{'a' : 1}", false},
        {"[\"\\x41\"]", false},
        {"[\"\\ud83d\"]", false},
        {"[01]", false},
        {"[1.]", false},
        {"[-]", false},
        {"{\"a\" : 1} {\"b\" : 2}", false},
        {"{\"a\" : 1, \"a\" : 2}", false},
        {"[\"\xC3\"]", false},
        {"[\"\xC0\xAF\"]", false},
        {"[1 2]", false},
        {"", false},
    };
    for (const auto &c : cases) {
        StrictJson::Value value;
        std::string error;
        EXPECT_EQ(c.reads, StrictJson::parse(c.text, value, error)) << c.text << ": " << error;
        EXPECT_EQ(c.reads, error.empty()) << c.text;
    }
    StrictJson::Value value;
    std::string error;
    ASSERT_TRUE(StrictJson::parse("{\"k\" : [\"x\\u0041\", 7]}", value, error)) << error;
    EXPECT_EQ("xA", value.at("k").items[0].text);
    EXPECT_EQ("7", value.at("k").items[1].text);
    EXPECT_EQ(StrictJson::Value::NULL_VALUE, value.at("missing").kind);
}

// "-eventlog" prints one strict JSON document holding both controllers, each
// with its configuration area's drives and its events decoded in the order
// they happened, all before the report was made: in slot 0 a drive pulled
// and pushed back in and the cache disabled for low backup power; in slot 2
// the cage's fan failing, then drive 1 failing and the mirror degrading and
// recovering onto its spare.
TEST_F(DemoServerCommands, EventLogIsStrictJsonWithBothControllersEvents) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        const RunResult run = runWith({"-eventlog"});
        EXPECT_EQ(0, run.exitCode);
        StrictJson::Value document;
        std::string error;
        ASSERT_TRUE(StrictJson::parse(commandsAfterBanner(run), document, error)) << error;
        const StrictJson::Value &data = document.at("RISData");
        std::vector<std::string> meta;
        for (const StrictJson::Value &property : data.at("MetaPropertyList").items)
            meta.push_back(property.at("ID").text);
        EXPECT_EQ(
            (std::vector<std::string>{"Application Name", "Version", "Diagnostic Module Version",
                                      "PALISKO Version", "Time Generated"}),
            meta);
        const std::vector<StrictJson::Value> &controllers = data.at("ControllerList").items;
        ASSERT_EQ(2u, controllers.size());
        const struct {
            const char *name;
            const std::vector<std::string> *drives;
            std::vector<std::string> events;
        } expected[] = {
            {"Zenta Karbisto E120 in Embedded Slot",
             &COMMANDS_SLOT_0_DRIVES,
             {"2024-02-12 09:00:00 Hot Plug/Physical Drive Change: Removed.",
              "2024-02-12 09:02:00 Hot Plug/Physical Drive Change: Inserted.",
              "2024-02-26 16:40:00 Hardware/Cache Module: Disabled."}},
            {"Zenta Karbisto E110 in slot 2",
             &COMMANDS_SLOT_2_DRIVES,
             {"2024-02-20 11:05:00 Hardware/Fan: Fan failed.",
              "2024-02-27 07:31:00 Physical Drive/Drive State: Drive failed.",
              "2024-02-27 07:31:00 Logical Drive/Status: State change.",
              "2024-02-27 07:32:00 Logical Drive/Status: State change."}},
        };
        std::vector<std::string> details;
        for (size_t i = 0; i < controllers.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(expected[i].name, controllers[i].at("Name").text);
            const std::vector<StrictJson::Value> &areas = controllers[i].at("EventLogs").items;
            ASSERT_EQ(1u, areas.size());
            EXPECT_EQ(commandsJoined(*expected[i].drives, ","), areas[0].at("Devices").text);
            const std::vector<StrictJson::Value> &events = areas[0].at("Events").items;
            EXPECT_EQ(std::to_string(events.size()), areas[0].at("NumEvents").text);
            std::vector<std::string> shown;
            for (size_t n = 0; n < events.size(); ++n) {
                const StrictJson::Value &event = events[n];
                EXPECT_EQ("Event " + std::to_string(n + 1), event.at("ID").text);
                shown.push_back(event.at("Timestamp").text + " " + event.at("Class").text + "/" +
                                event.at("Subclass").text + ": " + event.at("Summary").text);
                // The report of the test clock is made on 2024-03-05.
                EXPECT_LT(event.at("Timestamp").text, "2024-03-05") << shown.back();
                details.push_back(event.at("Detail").text);
            }
            EXPECT_EQ(expected[i].events, shown);
        }
        ASSERT_EQ(7u, details.size());
        // The drives where they sit (box 1, bay n + 1), the failure a
        // hardware error, the mirror's spare rebuilding.
        EXPECT_EQ("Physical drive number: 0x03. Configured drive flag: 1. Spare drive flag: 0. "
                  "Big drive: 0x00000003. Enclosure Box: 01. Bay: 04",
                  details[0]);
        EXPECT_EQ("Disable Code: 01. Status: 00000002.", details[2]);
        EXPECT_EQ("Physical drive number: 0x01. Failure Reason: 0x0D. Configured drive flag: 1. "
                  "Spare drive flag: 0. Big drive: 0x00000001. Enclosure bay: 02. Box: 01",
                  details[4]);
        EXPECT_NE(std::string::npos,
                  details[6].find("New logical drive state (0x05): Logical drive is currently "
                                  "recovering. Spare status (0x13)"))
            << details[6];
        EXPECT_GT(NoDestructiveCommands::expectNothingDestructive(server, *this), 0u);
    });
}

// The listing without arguments names both controllers by their marketing
// names and slots, the embedded one first, after the usage text.
TEST_F(DemoServerCommands, ListingNamesBothControllersByNameAndSlot) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        const RunResult run = runWith({});
        EXPECT_EQ(0, run.exitCode);
        EXPECT_EQ(USAGE + "Diagnosable devices:\n"
                          "   Embedded Zenta Karbisto E120 (Slot 0)\n"
                          "   Zenta Karbisto E110 in Slot 2\n",
                  run.output);
        EXPECT_GT(NoDestructiveCommands::expectNothingDestructive(server, *this), 0u);
    });
}

// "-ctrlinfo" lists both controllers with what it prints of each: its name,
// then for its configuration area the drives the area names and the serial
// number of the controller that made the configuration, the controller's
// own (the one its serial number page gives).
TEST_F(DemoServerCommands, ControllerInfoListsBothControllersWithDrivesAndSerialNumbers) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        const RunResult run = runWith({"-ctrlinfo"});
        EXPECT_EQ(0, run.exitCode);
        const std::string text = commandsAfterBanner(run);
        const size_t list = text.find("\n\nController List:\n\n");
        ASSERT_NE(std::string::npos, list) << text;
        // Slot 0 is the controller on bus 8, slot 2 the one on bus 5.
        const std::string serial0 = server.controllers[1]->serialNumber;
        const std::string serial2 = server.controllers[0]->serialNumber;
        EXPECT_NE(serial0, serial2);
        EXPECT_EQ((std::vector<std::string>{
                      "Zenta Karbisto E120 in Embedded Slot",
                      "Device(s)               : " + commandsJoined(COMMANDS_SLOT_0_DRIVES, ","),
                      "Controller Serial Number: " + serial0,
                      "",
                      "Zenta Karbisto E110 in slot 2",
                      "Device(s)               : " + commandsJoined(COMMANDS_SLOT_2_DRIVES, ","),
                      "Controller Serial Number: " + serial2,
                      "",
                      "",
                  }),
                  commandsLines(text.substr(list + 20)));
        const std::vector<std::string> header = commandsLines(text.substr(0, list));
        ASSERT_LE(4u, header.size());
        const std::vector<std::string> fields(header.end() - 4, header.end());
        EXPECT_EQ("Application Name : KVR", fields[0]);
        EXPECT_EQ(0u, fields[3].find("Time Generated : ")) << fields[3];
        EXPECT_GT(NoDestructiveCommands::expectNothingDestructive(server, *this), 0u);
    });
}

namespace {

// One SSD's wear as a rendering shows it: the drive and its utilisation.
struct CommandsWear {
    std::string drive;
    double used;
    bool operator==(const CommandsWear &other) const {
        return drive == other.drive && used == other.used;
    }
};

std::ostream &operator<<(std::ostream &out, const CommandsWear &wear) {
    return out << wear.drive << " " << wear.used;
}

// Every SSD of the server in the order the reports walk it (the controllers
// in the order found, each one's drives by place), with the share of its
// endurance used: the SATA and the SAS SSD of the controller in slot 2, the
// SAS SSD behind the SAS adapter, the NVMe drive and the SATA SSD of the
// plain adapter.
const std::vector<CommandsWear> COMMANDS_SSDS = {
    {"Physical Drive (960 GB SATA SSD) 1I:1:3", 31.25},
    {"Physical Drive (480 GB SAS SSD) 1I:1:4", 7},
    {"480 GB SAS SSD (SN: ZSN51)", 12},
    {"1.6 TB NVMe SSD (SN: ZN0042A)", 3},
    {"1 TB SATA SSD (SN: ZS1234)", 8},
};

// The wear gauges of the plain-text SSD report: each section titled
// "<controller> : <drive> : SSD Wear Gauge" with its Utilization line.
std::vector<CommandsWear> commandsTextWear(const std::string &text) {
    std::vector<CommandsWear> out;
    const std::string title = " : SSD Wear Gauge";
    bool inGauge = false;
    for (const std::string &line : commandsLines(text)) {
        if (line.size() > title.size() &&
            line.compare(line.size() - title.size(), title.size(), title) == 0) {
            const std::string heading = line.substr(0, line.size() - title.size());
            out.push_back({heading.substr(heading.rfind(" : ") + 3), -1});
            inGauge = true;
        } else if (inGauge && line.find("   Utilization ") == 0) {
            out.back().used = std::atof(line.substr(15).c_str());
            inGauge = false;
        }
    }
    return out;
}

// The SSDs of the wear-gauge data file: every device below every device
// list that carries an "SSDWearGauge" array, depth first, with the value of
// its "Utilization" entry.
void commandsJsonWear(const StrictJson::Value &device, std::vector<CommandsWear> &out) {
    const StrictJson::Value &gauge = device.at("SSDWearGauge");
    if (gauge.kind == StrictJson::Value::ARRAY) {
        out.push_back({device.at("marketingName").text, -1});
        for (const StrictJson::Value &entry : gauge.items)
            if (entry.at("id").text == "Utilization")
                out.back().used = std::atof(entry.at("value").text.c_str());
    }
    for (const StrictJson::Value &child : device.at("DeviceList").items)
        commandsJsonWear(child, out);
}

} // namespace

// "-ssd" has one wear row per SSD of the server, in text and in the
// archive's data file (which reads strictly), in the order the reports walk
// the server, the most worn (the SATA SSD of slot 2) first. The page sorts
// the rows by wear itself (tests/browser).
TEST_F(DemoServerCommands, SsdReportsHaveOneWearRowPerSsd) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        const RunResult text = runWith({"-ssd", "-txt"});
        EXPECT_EQ(0, text.exitCode);
        EXPECT_EQ(COMMANDS_SSDS, commandsTextWear(text.output));

        ASSERT_EQ(0, runWith({"-ssd", "-f", "ssd.zip"}).exitCode);
        const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("ssd.zip"));
        EXPECT_EQ(COMMANDS_SSDS,
                  commandsTextWear(TestUtil::zipMember(members, "ZentaSSDWearGaugeReport.txt")));
        const std::string script = TestUtil::zipMember(members, "ZentaSSDWearGaugeReport.js");
        const std::string assignment = "var SSDWearGaugeReportJSON = ";
        ASSERT_EQ(0u, script.find(assignment));
        StrictJson::Value data;
        std::string error;
        ASSERT_TRUE(StrictJson::parse(script.substr(assignment.size()), data, error)) << error;
        std::vector<CommandsWear> wear;
        for (const StrictJson::Value &device : data.at("SSDWearGaugeReport").at("DeviceList").items)
            commandsJsonWear(device, wear);
        EXPECT_EQ(COMMANDS_SSDS, wear);
        EXPECT_GT(NoDestructiveCommands::expectNothingDestructive(server, *this), 0u);
    });
}

// "-logs" holds each controller's serial log (the console output it had
// pending: the cache of the one in slot 0, the rebuild of the one in slot
// 2) and its basecode log, whole.
TEST_F(DemoServerCommands, LogsHoldBothControllersSerialAndBasecodeLogs) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        TestUtil::TempDir folder;
        ASSERT_EQ(0, chdir(folder.path().c_str()));
        ASSERT_EQ(0, runWith({"-logs", "-f", "logs.zip"}).exitCode);
        const TestUtil::ZipMembers members = TestUtil::readZipMembers(folder.file("logs.zip"));
        std::vector<std::string> names;
        for (const auto &member : members)
            names.push_back(member.first);
        EXPECT_EQ((std::vector<std::string>{"serial_log_slot_0.txt", "basecode_log_slot_0.bin",
                                            "serial_log_slot_2.txt", "basecode_log_slot_2.bin"}),
                  names);
        EXPECT_EQ("Cache module: backup power lost\r\n"
                  "Cache module: temporarily disabled, low backup power\r\n",
                  TestUtil::zipMember(members, "serial_log_slot_0.txt"));
        EXPECT_EQ("Cache module: backup power charged\r\n"
                  "Logical drive 1: rebuild onto drive 1I:1:5 at 65%\r\n",
                  TestUtil::zipMember(members, "serial_log_slot_2.txt"));
        for (const char *slot : {"0", "2"}) {
            std::string basecode;
            for (int line = 0; line < 40; ++line)
                basecode +=
                    "basecode slot " + std::string(slot) + " line " + std::to_string(line) + "\n";
            EXPECT_EQ(basecode, TestUtil::zipMember(members, std::string("basecode_log_slot_") +
                                                                 slot + ".bin"));
        }
        EXPECT_GT(NoDestructiveCommands::expectNothingDestructive(server, *this), 0u);
    });
}

namespace {

// A command's output or an archive member with every time of day ("2:07:09",
// "14:07:09") blotted out (the test clock moves with each run's waits).
std::string commandsUntimed(const std::string &text) {
    const auto digitAt = [&text](size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    std::string out = text;
    // "h:mm:ss" or "hh:mm:ss", found by its first colon.
    for (size_t colon = out.find(':'); colon != std::string::npos; colon = out.find(':', colon + 1))
        if (colon > 0 && digitAt(colon - 1) && digitAt(colon + 1) && digitAt(colon + 2) &&
            colon + 3 < text.size() && text[colon + 3] == ':' && digitAt(colon + 4) &&
            digitAt(colon + 5)) {
            const size_t start = colon >= 2 && digitAt(colon - 2) ? colon - 2 : colon - 1;
            out.replace(start, colon + 6 - start, std::string(colon + 6 - start, '#'));
        }
    return out;
}

// The first line where two texts differ, with its number.
std::string commandsFirstDifference(const std::string &one, const std::string &other) {
    const std::vector<std::string> a = commandsLines(one), b = commandsLines(other);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return "line " + std::to_string(i + 1) + ": \"" + (i < a.size() ? a[i] : "") +
                   "\" against \"" + (i < b.size() ? b[i] : "") + "\"";
    return std::string();
}

// The PCI functions of the tree dump's adapter listing, in its order.
std::vector<std::string> commandsDumpedAdapters(const std::string &dump) {
    std::vector<std::string> functions;
    const std::string label = "\nDevice Base ID         :/sys/devices/pci0000:00/";
    for (std::string::size_type at = dump.find(label); at != std::string::npos;
         at = dump.find(label, at + 1))
        functions.push_back(
            dump.substr(at + label.size(), dump.find('\n', at + 1) - (at + label.size())));
    return functions;
}

// What the demo's commands gave in one run: what the listing, "-ctrlinfo"
// and "-eventlog" printed (by those names), and the members of the "-kvr"
// and "-ssd" archives ("kvr/" or "ssd/" and the member's name), in the order
// printed and archived.
typedef std::vector<std::pair<std::string, std::string>> CommandsOutputs;

// Runs the commands in a child forked from this process, with every folder
// listed the other way round when reversed, and answers what they gave
// (nothing when a command failed). Each run starts from what the process
// had before either ran: the report library keeps the device tree it found
// first for the rest of its process, so a second run in one process would
// only repeat the first one's order.
CommandsOutputs commandsOutputsOf(bool reversed) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> printing = {
        {"listing", {}}, {"-ctrlinfo", {"-ctrlinfo"}}, {"-eventlog", {"-eventlog"}}};
    TestUtil::TempDir folder;
    const TestUtil::ChildRun run = TestUtil::runInChild(
        [&] {
            std::unique_ptr<Sim::ListedInReverse> otherWayRound;
            if (reversed)
                otherWayRound.reset(new Sim::ListedInReverse);
            for (size_t i = 0; i < printing.size(); ++i) {
                const RunResult printed = runWith(printing[i].second);
                std::ofstream(folder.file(std::to_string(i)), std::ios::binary) << printed.output;
                if (printed.exitCode != 0)
                    return 1;
            }
            for (const char *kind : {"kvr", "ssd"})
                if (runWith(
                        {"-" + std::string(kind), "-f", folder.file(kind + std::string(".zip"))})
                        .exitCode != 0)
                    return 1;
            return 0;
        },
        0, TestUtil::CHILD_LIMIT);
    CommandsOutputs outputs;
    if (!run.exited || run.exitCode != 0) {
        ADD_FAILURE() << "the commands' run " << (reversed ? "reversed" : "as made")
                      << " ended with " << run.exitCode << ", signal " << run.signal;
        return outputs;
    }
    for (size_t i = 0; i < printing.size(); ++i)
        outputs.emplace_back(printing[i].first, wholeFileText(folder.file(std::to_string(i))));
    for (const char *kind : {"kvr", "ssd"})
        for (const auto &member : TestUtil::readZipMembers(folder.file(kind + std::string(".zip"))))
            outputs.emplace_back(std::string(kind) + "/" + member.first, member.second);
    return outputs;
}

// An output cut into its lines, and the page's lines at each tag's end, in
// sorted order; a checksum's lines lose the sum (which each change of the
// content it sums changes). The page numbers its controllers' icons by
// place: the numbers are blotted out.
std::vector<std::string> commandsPieces(const std::string &text, bool checksum) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (std::string::size_type at = 0; at <= text.size(); ++at)
        if (at == text.size() || text[at] == '\n' || text[at] == '>') {
            std::string piece = text.substr(start, at - start);
            if (checksum)
                piece = piece.substr(0, piece.rfind(':'));
            const std::string icon = "\"controllerIcon";
            for (std::string::size_type number = piece.find(icon); number != std::string::npos;
                 number = piece.find(icon, number + 1))
                for (std::string::size_type digit = number + icon.size();
                     digit < piece.size() && piece[digit] >= '0' && piece[digit] <= '9'; ++digit)
                    piece[digit] = '#';
            pieces.push_back(piece);
            start = at + 1;
        }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// Which of the two array controllers an output names first: "E120" (slot
// 0, on bus 8), "E110" (slot 2, on bus 5), or "" when it does not name both.
std::string commandsFirstController(const std::string &text) {
    const std::string::size_type e120 = text.find("Karbisto E120"),
                                 e110 = text.find("Karbisto E110");
    if (e120 == std::string::npos || e110 == std::string::npos)
        return std::string();
    return e120 < e110 ? "E120" : "E110";
}

} // namespace

// The simulated tree listing every folder the other way round, each order
// run in a process of its own: the two array controllers, which the slot
// sort does not order (it finds the same slot for both and swaps what it
// does not order), come in the other order, E110 in slot 2 first, in all
// that follows the listing: the listing, the summaries, each report and its
// slot-named members, the tree dump and its adapter listing. Nothing else
// changes: every output holds the same lines (the page's tags) as before,
// in another order where it names both, byte for byte the same where not.
TEST_F(DemoServerCommands, ListedTheOtherWayRoundOnlyWhatIsTakenAsListedTurns) {
    TestUtil::inFreshProcess([this] {
        sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
        const CommandsOutputs asMade = commandsOutputsOf(false);
        const CommandsOutputs reversed = commandsOutputsOf(true);
        const auto named = [](const CommandsOutputs &outputs, const std::string &name) {
            for (const auto &output : outputs)
                if (output.first == name)
                    return output.second;
            return std::string();
        };
        const auto names = [](const CommandsOutputs &outputs) {
            std::vector<std::string> out;
            for (const auto &output : outputs)
                out.push_back(output.first);
            return out;
        };
        // What each order gives: the devices listed, the members of the
        // report named by slot, the tree dump's adapters (the slot-2
        // controller's function, bus 5, has the first node made).
        const struct {
            const char *order;
            const CommandsOutputs &outputs;
            std::string devices;
            std::vector<std::string> slotMembers;
            std::vector<std::string> adapters;
        } orders[] = {
            {"as made",
             asMade,
             "   Embedded Zenta Karbisto E120 (Slot 0)\n   Zenta Karbisto E110 in Slot 2\n",
             {"kvr/slot.0", "kvr/slot.2", "kvr/slot.2.old", "kvr/LockupDetails_slot_0.bin",
              "kvr/LockupDetails_slot_2.bin", "kvr/DebugToken_slot_2.txt"},
             {"0000:05:00.0", "0000:08:00.0", "0000:07:00.0", "0000:0a:00.0", "0000:06:00.0"}},
            {"reversed",
             reversed,
             "   Zenta Karbisto E110 in Slot 2\n   Embedded Zenta Karbisto E120 (Slot 0)\n",
             {"kvr/slot.2", "kvr/slot.2.old", "kvr/slot.0", "kvr/LockupDetails_slot_2.bin",
              "kvr/DebugToken_slot_2.txt", "kvr/LockupDetails_slot_0.bin"},
             {"0000:08:00.0", "0000:05:00.0", "0000:07:00.0", "0000:0a:00.0", "0000:06:00.0"}},
        };
        for (const auto &order : orders) {
            SCOPED_TRACE(order.order);
            std::vector<std::string> expected = {"listing",           "-ctrlinfo",
                                                 "-eventlog",         "kvr/KVRReport.htm",
                                                 "kvr/KVRReport.txt", "kvr/KVRReport.xml"};
            expected.insert(expected.end(), order.slotMembers.begin(), order.slotMembers.end());
            expected.insert(expected.end(),
                            {"kvr/koralapiDump.txt", "kvr/report.checksum",
                             "ssd/ZentaSSDWearGaugeReport.txt", "ssd/ZentaSSDWearGaugeReport.htm",
                             "ssd/ZentaSSDWearGaugeReport.js", "ssd/koralapiDump.txt",
                             "ssd/report.checksum"});
            EXPECT_EQ(expected, names(order.outputs));
            EXPECT_EQ(USAGE + "Diagnosable devices:\n" + order.devices,
                      named(order.outputs, "listing"));
            EXPECT_EQ(order.adapters,
                      commandsDumpedAdapters(named(order.outputs, "kvr/koralapiDump.txt")));
        }
        size_t namingBoth = 0;
        for (const auto &output : asMade) {
            SCOPED_TRACE(output.first);
            const std::string made = commandsUntimed(output.second);
            const std::string turned = commandsUntimed(named(reversed, output.first));
            const std::string first = commandsFirstController(made);
            if (!first.empty()) {
                ++namingBoth;
                EXPECT_EQ("E120", first);
                EXPECT_EQ("E110", commandsFirstController(turned));
            }
            const bool checksum = output.first.find("/report.checksum") != std::string::npos;
            if (first.empty() && !checksum)
                EXPECT_TRUE(made == turned) << commandsFirstDifference(made, turned);
            else
                EXPECT_EQ(commandsPieces(made, checksum), commandsPieces(turned, checksum));
        }
        // All but the slots' members, the summary page (its data file fills
        // it) and the checksums.
        EXPECT_EQ(10u, namingBoth);
    });
}
