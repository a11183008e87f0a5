/*
 * Checks how a plain-text report becomes one of two summaries: a readable controller list or a
 * JSON event log. A scanner reads the text, ReportSummaryData::collect fills the header
 * properties, the controller names in report order and a map from controller name to its areas,
 * and one of two writers prints them. The tests enter this path at different points: whole texts
 * through writeReportSummary, the library's entry points over the finished report, collect alone,
 * and the writers over data filled by hand. Layouts are compared byte for byte, and the JSON is
 * also parsed by python3, which therefore has to be installed.
 */
#include "demo/textreportroundtrip.h"
#include "lcngordr.h"
#include "libostrapln.h"
#include "reportsummary.h"

#include "testutil/hostiletexts.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using OSTRAPLN_PRIVATE::EventLogEntry;
using OSTRAPLN_PRIVATE::ReportSummaryData;
using OSTRAPLN_PRIVATE::RISArea;
using TextReportTest::blanks;
using TextReportTest::crlfLines;
using TextReportTest::entryLine;
using TextReportTest::scannerOver;

namespace {

// eventLog true asks for the JSON event log, false for the plain controller summary. A report
// whose header cannot be read gives an empty string, as the buffer then stays untouched.
std::string summaryOf(const std::string &reportText, bool eventLog) {
    Common::OutputStreamToBuffer out;
    OSTRAPLN_PRIVATE::writeReportSummary(reportText, out, eventLog);
    return out.getBuffer();
}

// The scope object comes first so that it outlives the report tree built after it. The text is
// copied out of the buffer before either goes away, so the caller depends on neither.
std::string renderedReport() {
    PropertyTreeTest::ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyTreeTest::PropertyComposite> root =
        TextReportTest::buildDiagnosticReport();
    Common::OutputStreamToBuffer out;
    root->Generate(out, OSTRAPLN::FORMAT_TEXT, false, 0);
    return out.getBuffer();
}

// The collected data in one list: the header properties, then per
// controller heading its name and each area's values.
std::vector<std::string> describe(ReportSummaryData &data) {
    // Iterating the map gives the properties in key order, not in report order, so expected lists
    // name APPLICATION_NAME first and TIMESTAMP last even for a report whose first line is the
    // time.
    std::vector<std::string> lines;
    for (Common::map<std::string, std::string>::iterator at = data.m_properties.begin();
         at != data.m_properties.end(); ++at)
        lines.push_back(at->first + "=" + at->second);
    for (Common::list<std::string>::iterator name = data.m_controllers.begin();
         name != data.m_controllers.end(); ++name) {
        lines.push_back("controller " + *name);
        // Looking up a name with no areas adds an empty list for it, which is why data is not
        // const. Two controllers of the same name share one list, so its areas are printed under
        // both.
        Common::list<RISArea> &areas = data.m_risAreas[*name];
        for (Common::list<RISArea>::iterator area = areas.begin(); area != areas.end(); ++area) {
            std::string values = "  area";
            // Each value is shown with its key, so a serial number that is present but empty ("
            // CTRL_SERIAL_NUMBER=") differs from one that was not set at all, which leaves no
            // trace in the line.
            for (Common::map<std::string, std::string>::iterator at = area->m_values.begin();
                 at != area->m_values.end(); ++at)
                values += " " + at->first + "=" + at->second;
            lines.push_back(values);
        }
    }
    return lines;
}

// A report text: CR LF after each line.
std::string report(const std::vector<std::string> &lines) { return crlfLines(lines); }

// The smallest header that collect accepts: three entries. Tests also pick single lines by index
// to reorder, replace or drop one, so the order here matters to them: application version, module
// version, time.
const std::vector<std::string> HEADER = {entryLine("KVR Version", "5.10"),
                                         entryLine("Diagnostic Module Version", "1.2"),
                                         entryLine("Time Generated", "Noon")};

// Works on a copy, because HEADER is shared by the tests.
std::vector<std::string> withHeader(const std::vector<std::string> &lines) {
    std::vector<std::string> all = HEADER;
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

// Three bytes are enough to count as a dump but far too few to reach the serial number, which the
// dump test below puts at byte 4192. An area with this dump therefore gets an empty serial number
// and no events.
const std::string DUMP = entryLine("   RIS Hex Dump", "00 01 02");

// Summary data filled by hand: two controllers, the first with two areas,
// one holding two events and one none, the second with no area.
void fillByHand(ReportSummaryData &data) {
    // PALISKO_VERSION is left unset, and the second area below gets no serial number; the expected
    // layouts show empty values for both.
    data.m_properties[OSTRAPLN_PRIVATE::APPLICATION_NAME] = "KVR";
    data.m_properties[OSTRAPLN_PRIVATE::APPLICATION_VERSION] = "5.10";
    data.m_properties[OSTRAPLN_PRIVATE::KORALAPI_VERSION] = "1.2";
    data.m_properties[OSTRAPLN_PRIVATE::TIMESTAMP] = "Noon";
    data.m_controllers.push_back("Zenta A");
    data.m_controllers.push_back("Zenta B");
    RISArea first;
    first.m_values[OSTRAPLN_PRIVATE::DEVICE_NAMES] = "PD1,PD2";
    first.m_values[OSTRAPLN_PRIVATE::CTRL_SERIAL_NUMBER] = "ZSN0001";
    // The first member counts from zero while the event log counts from one, so the entry with 0
    // is printed as "Event 1" and the one with 1 as "Event 2".
    first.m_events.push_back(EventLogEntry{0, "t0", "c0", "s0", "m0", "d0"});
    first.m_events.push_back(EventLogEntry{1, "t1", "c1", "s1", "m1", "d1"});
    RISArea second;
    second.m_values[OSTRAPLN_PRIVATE::DEVICE_NAMES] = "3";
    data.m_risAreas["Zenta A"].push_back(first);
    data.m_risAreas["Zenta A"].push_back(second);
    // The lookup alone creates the entry: Zenta B is known to the map with an empty list of areas.
    data.m_risAreas["Zenta B"];
}

// Runs python3's strict JSON reader over the text; returns what it prints:
// the document as it understood it, re-encoded in plain ASCII, or its error.
std::string pythonJson(const std::string &text) {
    // The folder has to live until python3 has read the file, so it stays a local of the whole
    // function and goes away on return, after pclose.
    TestUtil::TempDir folder;
    const std::string path = folder.write("eventlog.json", text);
    // The file is opened in binary, so json.loads decodes the bytes itself and malformed UTF-8 is
    // an error instead of being read by the locale's rules. Raw control characters inside strings
    // are refused too. json.dumps then writes plain ASCII, and print adds the line end that the
    // expected texts carry. Error output is merged in, so a failed assertion shows python's own
    // message.
    const std::string command =
        "python3 -S -c 'import json,sys; print(json.dumps(json.loads(open(sys.argv[1], \"rb\")"
        ".read())))' " +
        path + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "cannot run python3";
    std::string out;
    char buffer[4096];
    size_t got = 0;
    // Reads until the pipe is at its end, so an output longer than the buffer is joined from
    // several pieces; append takes the count because the buffer has no terminating zero.
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, got);
    // pclose also waits for the command to end. A non-zero status is added to the text, so a
    // failed parse cannot match an expected document exactly.
    const int status = pclose(pipe);
    if (status != 0)
        out += "exit status " + std::to_string(status);
    return out;
}

// The opening of an event log up to its controller list, for the
// application "KVR" without a PALISKO version.
std::string eventLogHead(const std::string &version, const std::string &module,
                         const std::string &time) {
    // Ends just before the "ControllerList" key, so a caller appends the list and the closing
    // brackets. The PALISKO entry is there with an empty value: the event log lists all five
    // properties, set or not.
    return "{\n"
           "  \"RISData\":\n"
           "  {\n"
           "    \"MetaPropertyList\":\n"
           "    [\n"
           "      { \"ID\" : \"Application Name\" , \"Value\" : \"KVR\" },\n"
           "      { \"ID\" : \"Version\" , \"Value\" : \"" +
           version +
           "\" },\n"
           "      { \"ID\" : \"Diagnostic Module Version\" , \"Value\" : \"" +
           module +
           "\" },\n"
           "      { \"ID\" : \"PALISKO Version\" , \"Value\" : \"\" },\n"
           "      { \"ID\" : \"Time Generated\" , \"Value\" : \"" +
           time +
           "\" }\n"
           "    ],\n";
}

} // namespace

// The plain-text writer's own report read back: the header, the controller
// and the device names of its configuration data area. The serial number is
// empty and no event is listed: the area's 48 bytes end before the event
// log.
TEST(ReportSummary, SummariesOfTheWritersOwnText) {
    const std::string text = renderedReport();
    EXPECT_EQ("Application Name : KVR\n"
              "Version : 5.10.44.0 2021-01-20\n"
              "Diagnostic Module Version : 1.2.0.7\n"
              "Time Generated : Tuesday December 15, 2026 9:30:00PM\n"
              "\n"
              "Controller List:\n"
              "\n"
              "Zenta P440 in Slot 1\n"
              "Device(s)               : Physical Drive 1I:1:1,Physical Drive 1I:1:2\n"
              "Controller Serial Number: \n"
              "\n"
              "\n",
              summaryOf(text, false));
    // The same text as JSON. The area without events keeps its place: "NumEvents" is the string
    // "0" and "Events" an empty array. The serial number from the plain summary does not appear
    // here.
    const std::string eventLog = summaryOf(text, true);
    EXPECT_EQ(
        eventLogHead("5.10.44.0 2021-01-20", "1.2.0.7", "Tuesday December 15, 2026 9:30:00PM") +
            "    \"ControllerList\":\n"
            "    [\n"
            "      {\n"
            "        \"Name\" : \"Zenta P440 in Slot 1\",\n"
            "        \"EventLogs\" :\n"
            "           [\n"
            "             {\n"
            "               \"NumEvents\" : \"0\",\n"
            "               \"Devices\" : \"Physical Drive 1I:1:1,Physical Drive 1I:1:2\",\n"
            "               \"Events\" : \n"
            "                 [\n"
            "                 ]\n"
            "             }\n"
            "           ]\n"
            "      }\n"
            "    ]\n"
            "  }\n"
            "}\n",
        eventLog);
    // The writer puts a blank before the colon and json.dumps does not, so this search matches
    // python's re-encoding of the parsed document and not an echo of the input.
    EXPECT_NE(std::string::npos, pythonJson(eventLog).find("\"NumEvents\": \"0\"")) << eventLog;
}

// Without a text, or when its header cannot be read, nothing is written.
TEST(ReportSummary, NothingWithoutAReadableHeader) {
    // The three empty results stand for no text at all, an unknown first key, and a third line
    // that is no entry. The last check is the counterpart: a header with no controller after it is
    // enough for output in both forms.
    for (bool eventLog : {false, true}) {
        EXPECT_EQ("", summaryOf("", eventLog));
        EXPECT_EQ("", summaryOf(report({entryLine("Bogus", "1")}), eventLog));
        EXPECT_EQ("", summaryOf(report({HEADER[0], HEADER[1], "short"}), eventLog));
        EXPECT_NE("", summaryOf(report(HEADER), eventLog));
    }
}

// The entry points render the finished report as plain text and print the
// summary of that text; with no report there is nothing to print.
TEST(ReportSummary, EntryPointsSummariseTheReportText) {
    // Both entry points must be called before the report is built, while the scope still leaves
    // the factory without one. Calling them later would no longer test the case of nothing to
    // print.
    PropertyTreeTest::ScopedFactoryRoot scope;
    Common::OutputStreamToBuffer console;
    OSTRAPLN::GetEventLogSummary(console);
    OSTRAPLN::GetControllerInfoSummary(console);
    EXPECT_TRUE(console.isEmpty());

    // The returned tree is not kept: GetReportText and the summaries find the report through the
    // factory's root, which the scope object manages for this test.
    TextReportTest::buildDiagnosticReport();
    const std::string text = OSTRAPLN::GetReportText(OSTRAPLN::FORMAT_TEXT);
    OSTRAPLN::GetControllerInfoSummary(console);
    EXPECT_EQ(summaryOf(text, false), console.getBuffer());
    // The stream appends, so without clearing it the event log would follow the controller summary
    // in the buffer and the comparison would fail.
    console.clear();
    OSTRAPLN::GetEventLogSummary(console);
    EXPECT_EQ(summaryOf(text, true), console.getBuffer());
}

// Collection from report texts: the header in any order, controllers in
// report order with their areas, and the failures of the header.
TEST(ReportSummary, CollectsHeaderControllersAndAreas) {
    // data is compared for failing cases as well and then shows what had been stored before
    // collect gave up. error holds a text for an unknown key and stays empty for a line that
    // cannot be read as an entry or a header that is too short.
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        bool collected;
        std::string error;
        std::vector<std::string> data;
    };
    // Headings as the writer writes them: an empty line before and after.
    auto heading = [](const std::string &title) { return "\r\n" + title + "\r\n"; };
    // The title says C in all cases, yet the areas are expected under A, B or C alike: an area
    // belongs to the last "Identify Controller" heading before it, whatever name its own heading
    // carries.
    const std::string area = heading("C : ZentaArray Configuration Metadata");
    const std::vector<std::string> header = {"APPLICATION_NAME=KVR", "APPLICATION_VERSION=5.10",
                                             "KORALAPI_VERSION=1.2", "TIMESTAMP=Noon"};
    auto with = [&header](const std::vector<std::string> &rest) {
        std::vector<std::string> all = header;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // Reading the dump is what sets this value. An area that ends without its dump therefore has
    // no such key, as the "  area DEVICE_NAMES=1" and bare "  area" lines below expect.
    const std::string serial = " CTRL_SERIAL_NUMBER=";
    // An area is complete once it has both its device number and its dump, in either order: in the
    // dump-first case S1 comes before that point and is kept, S2 comes after it and is not. For a
    // repeated name the later areas replace the earlier ones, so both A entries show device 2. The
    // header is read as three entries, which is why a PALISKO version in third place leaves no
    // TIMESTAMP. The application's name is what precedes the final " Version" of its key;
    // "Versions" does not qualify.
    const std::vector<Case> cases = {
        {"three controllers, one area each",
         withHeader({heading("A : Identify Controller"), area, entryLine("Device Number", "1"),
                     DUMP, heading("B : Identify Controller"), area,
                     entryLine("Device Number", "2"), DUMP, heading("C : Identify Controller"),
                     area, entryLine("Device Number", "3"), DUMP}),
         true, "",
         with({"controller A", "  area" + serial + " DEVICE_NAMES=1", "controller B",
               "  area" + serial + " DEVICE_NAMES=2", "controller C",
               "  area" + serial + " DEVICE_NAMES=3"})},
        {"a controller without areas",
         withHeader({heading("A : Identify Controller"), heading("B : Identify Controller"), area,
                     entryLine("Device Number", "1"), DUMP}),
         true, "", with({"controller A", "controller B", "  area" + serial + " DEVICE_NAMES=1"})},
        {"the same name twice",
         withHeader({heading("A : Identify Controller"), area, entryLine("Device Number", "1"),
                     DUMP, heading("A : Identify Controller"), area,
                     entryLine("Device Number", "2"), DUMP}),
         true, "",
         with({"controller A", "  area" + serial + " DEVICE_NAMES=2", "controller A",
               "  area" + serial + " DEVICE_NAMES=2"})},
        {"dump first, signature after both",
         withHeader({heading("A : Identify Controller"), area, entryLine("RIS Signature", "S1"),
                     DUMP, entryLine("Device Number", "1"), entryLine("RIS Signature", "S2")}),
         true, "", with({"controller A", "  area" + serial + " DEVICE_NAMES=1 RIS_SIGNATURE=S1"})},
        {"an area without its dump ends at the next heading",
         withHeader({heading("A : Identify Controller"), area, entryLine("   Device Number", "1"),
                     area, heading("B : Identify Controller"), area, DUMP}),
         true, "",
         with({"controller A", "  area DEVICE_NAMES=1", "  area", "controller B",
               "  area" + serial})},
        {"header in another order",
         {entryLine("Time Generated", "Noon"), entryLine("Diagnostic Module Version", "1.2"),
          entryLine("Zenta Tool Version", "7"), heading("A : Identify Controller")},
         true,
         "",
         {"APPLICATION_NAME=Zenta Tool", "APPLICATION_VERSION=7", "KORALAPI_VERSION=1.2",
          "TIMESTAMP=Noon", "controller A"}},
        {"PALISKO version before the time",
         {HEADER[0], HEADER[1], entryLine("PALISKO Version", "3.1"), HEADER[2],
          heading("A : Identify Controller")},
         true,
         "",
         {"APPLICATION_NAME=KVR", "APPLICATION_VERSION=5.10", "KORALAPI_VERSION=1.2",
          "PALISKO_VERSION=3.1", "controller A"}},
        {"the last \" Version\" names the application",
         {entryLine("A Version B Version", "1"), HEADER[1], HEADER[2]},
         true,
         "",
         {"APPLICATION_NAME=A Version B", "APPLICATION_VERSION=1", "KORALAPI_VERSION=1.2",
          "TIMESTAMP=Noon"}},
        {"an unknown first key",
         {entryLine("Bogus", "1"), HEADER[0], HEADER[1], HEADER[2]},
         false,
         "Invalid pair name received from scanner: Bogus",
         {}},
        {"an unknown third key",
         {HEADER[0], HEADER[1], entryLine("Versions", "1")},
         false,
         "Invalid pair name received from scanner: Versions",
         {"APPLICATION_NAME=KVR", "APPLICATION_VERSION=5.10", "KORALAPI_VERSION=1.2"}},
        {"a short first line", {"KVR Version 5.10", HEADER[1], HEADER[2]}, false, "", {}},
        {"a header of two entries",
         {HEADER[0], HEADER[1]},
         false,
         "",
         {"APPLICATION_NAME=KVR", "APPLICATION_VERSION=5.10", "KORALAPI_VERSION=1.2"}},
    };
    for (const Case &c : cases) {
        ReportSummaryData data(scannerOver(report(c.lines)));
        EXPECT_EQ(c.collected, data.collect()) << c.what;
        EXPECT_EQ(c.error, data.m_error) << c.what;
        EXPECT_EQ(c.data, describe(data)) << c.what;
    }

    // A failed scanner fails the collection before reading anything.
    Common::shared_ptr<OSTRAPLN_PRIVATE::TextReportScanner> failed = scannerOver(report(HEADER));
    // The text behind this scanner has a perfectly readable header, so the empty result can only
    // come from the flag, which has to be set before collect runs.
    failed->m_failed = true;
    ReportSummaryData data(failed);
    EXPECT_FALSE(data.collect());
    EXPECT_TRUE(describe(data).empty());
    // Two owners, the local pointer and data: the collector shares the scanner it is given, and
    // the failure has not made it let go.
    EXPECT_EQ(2u, failed.useCount());
}

TEST(ReportSummary, ControllerSummaryLayout) {
    // The writer is called without collect, so no property is set. Each label is still printed
    // with an empty value, and the list heading is followed by its blank line and the closing one.
    ReportSummaryData none(scannerOver(""));
    Common::OutputStreamToBuffer out;
    none.writeControllerSummary(out);
    EXPECT_EQ("Application Name : \nVersion : \nDiagnostic Module Version : \nTime Generated : \n"
              "\nController List:\n\n\n",
              out.getBuffer());

    ReportSummaryData data(scannerOver(""));
    fillByHand(data);
    // This name gets no entry in m_risAreas, unlike Zenta B, which has an empty list; both print
    // as a name and a blank line. The quotes stay as they are because this summary is plain text.
    data.m_controllers.push_back("Zenta \"C\"");
    Common::OutputStreamToBuffer filled;
    data.writeControllerSummary(filled);
    // The device and serial lines repeat for each area, with one blank line after each controller
    // and one more at the end. The two events of the first area leave no trace in this form.
    EXPECT_EQ("Application Name : KVR\n"
              "Version : 5.10\n"
              "Diagnostic Module Version : 1.2\n"
              "Time Generated : Noon\n"
              "\n"
              "Controller List:\n"
              "\n"
              "Zenta A\n"
              "Device(s)               : PD1,PD2\n"
              "Controller Serial Number: ZSN0001\n"
              "Device(s)               : 3\n"
              "Controller Serial Number: \n"
              "\n"
              "Zenta B\n"
              "\n"
              "Zenta \"C\"\n"
              "\n"
              "\n",
              filled.getBuffer());
}

TEST(ReportSummary, EventLogSummaryLayout) {
    // With nothing collected the document must still be complete JSON: five properties with empty
    // values and an empty controller array. The first check fixes the layout of that array, the
    // second its meaning to a parser.
    ReportSummaryData none(scannerOver(""));
    Common::OutputStreamToBuffer empty;
    none.writeEventLogSummary(empty);
    const std::string emptyText = empty.getBuffer();
    EXPECT_NE(std::string::npos, emptyText.find("    \"ControllerList\":\n    [\n    ]\n  }\n}\n"));
    EXPECT_EQ("{\"RISData\": {\"MetaPropertyList\": [{\"ID\": \"Application Name\", \"Value\": "
              "\"\"}, {\"ID\": \"Version\", \"Value\": \"\"}, {\"ID\": \"Diagnostic Module "
              "Version\", \"Value\": \"\"}, {\"ID\": \"PALISKO Version\", \"Value\": \"\"}, "
              "{\"ID\": \"Time Generated\", \"Value\": \"\"}], \"ControllerList\": []}}\n",
              pythonJson(emptyText));

    ReportSummaryData data(scannerOver(""));
    fillByHand(data);
    Common::OutputStreamToBuffer out;
    data.writeEventLogSummary(out);
    const std::string text = out.getBuffer();
    // Commas stand between neighbours and not after the last one, at every level: events, areas
    // and controllers. Zenta B has no area, so it has no "EventLogs" key and its "Name" line ends
    // without a comma, whereas the area without events keeps an empty "Events" array.
    const std::string controllers = "    \"ControllerList\":\n"
                                    "    [\n"
                                    "      {\n"
                                    "        \"Name\" : \"Zenta A\",\n"
                                    "        \"EventLogs\" :\n"
                                    "           [\n"
                                    "             {\n"
                                    "               \"NumEvents\" : \"2\",\n"
                                    "               \"Devices\" : \"PD1,PD2\",\n"
                                    "               \"Events\" : \n"
                                    "                 [\n"
                                    "                   {\n"
                                    "                     \"ID\" : \"Event 1\",\n"
                                    "                     \"Timestamp\" : \"t0\",\n"
                                    "                     \"Class\" : \"c0\",\n"
                                    "                     \"Subclass\" : \"s0\",\n"
                                    "                     \"Summary\" : \"m0\",\n"
                                    "                     \"Detail\" : \"d0\"\n"
                                    "                   },\n"
                                    "                   {\n"
                                    "                     \"ID\" : \"Event 2\",\n"
                                    "                     \"Timestamp\" : \"t1\",\n"
                                    "                     \"Class\" : \"c1\",\n"
                                    "                     \"Subclass\" : \"s1\",\n"
                                    "                     \"Summary\" : \"m1\",\n"
                                    "                     \"Detail\" : \"d1\"\n"
                                    "                   }\n"
                                    "                 ]\n"
                                    "             },\n"
                                    "             {\n"
                                    "               \"NumEvents\" : \"0\",\n"
                                    "               \"Devices\" : \"3\",\n"
                                    "               \"Events\" : \n"
                                    "                 [\n"
                                    "                 ]\n"
                                    "             }\n"
                                    "           ]\n"
                                    "      },\n"
                                    "      {\n"
                                    "        \"Name\" : \"Zenta B\"\n"
                                    "      }\n"
                                    "    ]\n"
                                    "  }\n"
                                    "}\n";
    EXPECT_EQ(eventLogHead("5.10", "1.2", "Noon") + controllers, text);
    EXPECT_NE(std::string::npos, pythonJson(text).find("\"ID\": \"Event 2\"")) << text;
}

// Every text goes into the event log as a JSON string: quotes, backslashes
// and control characters escaped, UTF-8 kept, other bytes as the code point
// of the same number.
TEST(ReportSummary, JsonStringTexts) {
    struct Case {
        std::string text;
        std::string json;
    };
    // The text with a zero byte gives its length, 3, because the string would otherwise end at
    // that byte. Of the byte sequences, "\xe2\x82" is cut short, "\xc0\xaf" is an overlong form,
    // "\xed\xa0\x80" would be the surrogate U+D800 and "\xf4\x90\x80\x80" would be U+110000, past
    // the last code point U+10FFFF, so each of their bytes is escaped by itself. U+FFFE and U+FFFF
    // are well-formed but are replaced by U+FFFD. A slash and 0x7f pass unchanged.
    const std::vector<Case> cases = {
        {"plain text", "plain text"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\dir\\", "C:\\\\dir\\\\"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {"\x01\x1f\x7f/", "\\u0001\\u001f\x7f/"},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xff\xfe", "\\u00ff\\u00fe"},
        {"\xe2\x82", "\\u00e2\\u0082"},
        {"\xc0\xaf", "\\u00c0\\u00af"},
        {"\xed\xa0\x80", "\\u00ed\\u00a0\\u0080"},
        {"\xf4\x90\x80\x80", "\\u00f4\\u0090\\u0080\\u0080"},
        {"\x80x", "\\u0080x"},
        {"\xef\xbf\xbe \xef\xbf\xbf \xef\xbf\xbd", "\xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.json, OSTRAPLN_PRIVATE::jsonStringText(c.text)) << c.json;
}

// Hostile texts in every place of the event log still give a document that
// python3's strict reader takes, with the texts it holds.
TEST(ReportSummary, EventLogIsValidJsonWhateverTheTexts) {
    ReportSummaryData data(scannerOver(""));
    // Each header value tries another kind of text: a quote, a backslash at the very end that
    // could swallow the closing quote, a tab and a line end, a zero byte, and control characters.
    data.m_properties[OSTRAPLN_PRIVATE::APPLICATION_NAME] = "Ze\"nta";
    data.m_properties[OSTRAPLN_PRIVATE::APPLICATION_VERSION] = "C:\\dir\\";
    data.m_properties[OSTRAPLN_PRIVATE::KORALAPI_VERSION] = "tab\there\nline";
    data.m_properties[OSTRAPLN_PRIVATE::PALISKO_VERSION] = std::string("nul\0x", 5);
    data.m_properties[OSTRAPLN_PRIVATE::TIMESTAMP] = "\x01\x1f\x7f";
    // The same string is the list entry and the key of m_risAreas; if the two differed, the writer
    // would not find the area and the texts in it would go untested.
    const std::string name = "Ctrl \"A\" \\ \xc3\xa9";
    data.m_controllers.push_back(name);
    RISArea area;
    area.m_values[OSTRAPLN_PRIVATE::DEVICE_NAMES] = "\xff\xfe bad \xef\xbf\xbe";
    // Slot number 41 comes out as "Event 42". The four sequences after the time are a valid euro
    // sign, a truncated one, an overlong form, and a surrogate next to a valid four-byte
    // character.
    area.m_events.push_back(EventLogEntry{41, "\r\b\f", "\xe2\x82\xac", "\xe2\x82", "\xc0\xaf",
                                          "\xed\xa0\x80 \xf0\x9f\x98\x80"});
    data.m_risAreas[name].push_back(area);
    Common::OutputStreamToBuffer out;
    data.writeEventLogSummary(out);
    EXPECT_EQ("{\"RISData\": {\"MetaPropertyList\": ["
              "{\"ID\": \"Application Name\", \"Value\": \"Ze\\\"nta\"}, "
              "{\"ID\": \"Version\", \"Value\": \"C:\\\\dir\\\\\"}, "
              "{\"ID\": \"Diagnostic Module Version\", \"Value\": \"tab\\there\\nline\"}, "
              "{\"ID\": \"PALISKO Version\", \"Value\": \"nul\\u0000x\"}, "
              "{\"ID\": \"Time Generated\", \"Value\": \"\\u0001\\u001f\\u007f\"}], "
              "\"ControllerList\": [{\"Name\": \"Ctrl \\\"A\\\" \\\\ \\u00e9\", \"EventLogs\": "
              "[{\"NumEvents\": \"1\", \"Devices\": \"\\u00ff\\u00fe bad \\ufffd\", \"Events\": "
              "[{\"ID\": \"Event 42\", \"Timestamp\": \"\\r\\b\\f\", \"Class\": \"\\u20ac\", "
              "\"Subclass\": \"\\u00e2\\u0082\", \"Summary\": \"\\u00c0\\u00af\", "
              "\"Detail\": \"\\u00ed\\u00a0\\u0080 \\ud83d\\ude00\"}]}]}]}}\n",
              pythonJson(out.getBuffer()));
}

// A dump that holds an event log: its serial number goes to "ctrlinfo", its
// events, decoded, to "eventlog".
TEST(ReportSummary, EventsAndSerialNumberOfADump) {
    // The zero-filled area is just long enough for the two events: 8228 bytes up to the first
    // slot, then 44 bytes for each.
    std::vector<unsigned char> area(8228 + 2 * 44, 0);
    // Sixteen bytes with blanks in front and zeros behind; the summary is expected to show the
    // bare ZSN0042, without either padding.
    std::memcpy(&area[4192], "  ZSN0042\0\0\0\0\0\0\0", 16);
    writeBigEndian16(&area[8224], 2); // two events from slot 0
    unsigned char *slot = &area[8228];
    writeBigEndian16(slot, 5); // a logical drive's state change
    // These two values show up in the detail text as logical drive 0x0002 and previous state 0x03.
    // Bytes left at zero give the new state 0x00 and the spare status 0x00.
    writeBigEndian32(slot + 8, 2);
    writeBigEndian32(slot + 12, 3);
    // The date is packed as year in the upper 16 bits, then month and day in one byte each: 2021,
    // 1 and 5 print as 2021-01-05.
    writeBigEndian32(slot + 28, 2021u << 16 | 1u << 8 | 5u);
    // The time is the number of seconds since midnight: 25200 + 240 + 9 = 25449 prints as
    // 07:04:09.
    writeBigEndian32(slot + 32, 7 * 3600 + 4 * 60 + 9);
    slot += 44;
    writeBigEndian16(slot, 14); // a class without texts, and no time stamp
    // A day's last second is 86399, so 86400 is one past the range, and the date word of this slot
    // stays zero. The event is still counted and listed, with empty texts.
    writeBigEndian32(slot + 32, 86400);
    const std::string text = report(withHeader(
        {"\r\nZenta A : Identify Controller\r\n",
         "\r\nZenta A : ZentaArray Configuration Metadata\r\n", entryLine("Device Number", "PD1"),
         entryLine("RIS Hex Dump", TextReportTest::hexDump(area))}));

    EXPECT_NE(std::string::npos, summaryOf(text, false)
                                     .find("Zenta A\nDevice(s)               : PD1\n"
                                           "Controller Serial Number: ZSN0042\n"));
    const std::string eventLog = summaryOf(text, true);
    // The search text starts at "NumEvents" and runs to the end of the array, so it also fixes the
    // number of events, their order and the missing comma after the last one.
    EXPECT_NE(std::string::npos,
              eventLog.find("               \"NumEvents\" : \"2\",\n"
                            "               \"Devices\" : \"PD1\",\n"
                            "               \"Events\" : \n"
                            "                 [\n"
                            "                   {\n"
                            "                     \"ID\" : \"Event 1\",\n"
                            "                     \"Timestamp\" : \"2021-01-05 07:04:09\",\n"
                            "                     \"Class\" : \"Logical Drive\",\n"
                            "                     \"Subclass\" : \"Status\",\n"
                            "                     \"Summary\" : \"State change.\",\n"
                            "                     \"Detail\" : \"State change, logical drive "
                            "0x0002. Previous logical drive state (0x03): Logical drive is "
                            "degraded. New logical drive state (0x00): Logical drive OK. Spare "
                            "status (0x00): No spare configured\"\n"
                            "                   },\n"
                            "                   {\n"
                            "                     \"ID\" : \"Event 2\",\n"
                            "                     \"Timestamp\" : \"\",\n"
                            "                     \"Class\" : \"\",\n"
                            "                     \"Subclass\" : \"\",\n"
                            "                     \"Summary\" : \"\",\n"
                            "                     \"Detail\" : \"\"\n"
                            "                   }\n"
                            "                 ]\n"))
        << eventLog;
    EXPECT_NE(std::string::npos, pythonJson(eventLog).find("\"ID\": \"Event 2\"")) << eventLog;
}

// The controller summary is plain text: hostile texts (line ends, escapes,
// controls, bytes that are no UTF-8) in its header values, controller
// names, device lists and the serial number a controller's event log
// carries show up to their first unprintable byte and forge no line.
TEST(ReportSummary, ControllerSummaryTextsForgeNoLine) {
    const std::vector<TestUtil::HostileText> texts = TestUtil::hostileTexts("Zs");
    ASSERT_GE(texts.size(), 8u);
    ReportSummaryData data(scannerOver(""));
    size_t next = 0;
    // Covers the four header values that the controller summary prints; the PALISKO version is not
    // among them and so gets no text here.
    for (const std::string *key :
         {&OSTRAPLN_PRIVATE::APPLICATION_NAME, &OSTRAPLN_PRIVATE::APPLICATION_VERSION,
          &OSTRAPLN_PRIVATE::KORALAPI_VERSION, &OSTRAPLN_PRIVATE::TIMESTAMP})
        data.m_properties[*key] = texts[next++].text;
    for (unsigned n = 0; n < 2; ++n) {
        // Kept in a variable because the index has moved on by the time the name is needed again
        // as the key of m_risAreas.
        const std::string name = texts[next++].text;
        data.m_controllers.push_back(name);
        OSTRAPLN_PRIVATE::RISArea area;
        area.m_values[OSTRAPLN_PRIVATE::DEVICE_NAMES] = texts[next++].text;
        area.m_values[OSTRAPLN_PRIVATE::CTRL_SERIAL_NUMBER] = texts[next++].text;
        data.m_risAreas[name].push_back(area);
    }
    Common::OutputStreamToBuffer out;
    data.writeControllerSummary(out);
    // Takes the texts that were actually placed, from the front, so it has to come after the last
    // use of next.
    const std::vector<TestUtil::HostileText> shown(texts.begin(), texts.begin() + next);
    EXPECT_TRUE(TestUtil::plainTextHoldsNoForgery(out.getBuffer(), "\n", texts, shown))
        << out.getBuffer();
}
