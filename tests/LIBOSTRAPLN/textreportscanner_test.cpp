#include "demo/textreportroundtrip.h"
#include "libostrapln.h"
#include "reportsummary.h"
#include "textreportscanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OSTRAPLN_PRIVATE::TextReportScanner;
using TextReportTest::blanks;
using TextReportTest::entryLine;
using TextReportTest::scannerOver;

namespace {

struct Entry {
    std::string key;
    std::string value;
};

// The entries nextEntry gives until it fails.
std::vector<std::string> entriesOf(TextReportScanner &scanner) {
    std::vector<std::string> entries;
    std::string key;
    std::string value;
    while (scanner.nextEntry(key, value))
        entries.push_back(key + "=" + value);
    return entries;
}

// The dump value expected for these leading bytes.
std::string dumpValue(const std::vector<unsigned char> &bytes) {
    std::string value(TextReportScanner::HEX_DUMP_SIZE, '\0');
    for (size_t at = 0; at < bytes.size() && at < value.size(); ++at)
        value[at] = static_cast<char>(bytes[at]);
    return value;
}

// Walks a text the way the summaries do and counts what it met.
size_t walkAll(TextReportScanner &scanner) {
    size_t met = entriesOf(scanner).size();
    std::string name;
    while (scanner.nextController(name)) {
        ++met;
        while (scanner.nextRISArea())
            met += 1 + entriesOf(scanner).size();
    }
    return met;
}

} // namespace

// The writer's own text read back: the header entries, the controller, its
// configuration data area with the device names of its table, the signature
// and the bytes of the folded dump.
TEST(TextReportScanner, ReadsTheWritersOwnText) {
    PropertyTreeTest::ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyTreeTest::PropertyComposite> root =
        TextReportTest::buildDiagnosticReport();
    Common::OutputStreamToBuffer out;
    root->Generate(out, OSTRAPLN::FORMAT_TEXT, false, 0);
    Common::shared_ptr<TextReportScanner> scanner = scannerOver(out.getBuffer());
    EXPECT_FALSE(scanner->m_failed);
    EXPECT_EQ("", scanner->m_message);

    std::string key;
    std::string value;
    const std::vector<Entry> header = {{"KVR Version", "5.10.44.0 2021-01-20"},
                                       {"Diagnostic Module Version", "1.2.0.7"},
                                       {"Time Generated", "Tuesday December 15, 2026 9:30:00PM"}};
    for (const Entry &entry : header) {
        ASSERT_TRUE(scanner->nextEntry(key, value));
        EXPECT_EQ(entry.key, key);
        EXPECT_EQ(entry.value, value);
    }
    std::string name;
    ASSERT_TRUE(scanner->nextController(name));
    EXPECT_EQ("Zenta P440 in Slot 1", name);
    ASSERT_TRUE(scanner->nextRISArea());
    ASSERT_TRUE(scanner->nextEntry(key, value));
    EXPECT_EQ("Device Number", key);
    EXPECT_EQ("Physical Drive 1I:1:1,Physical Drive 1I:1:2", value);
    ASSERT_TRUE(scanner->nextEntry(key, value));
    EXPECT_EQ("RIS Signature", key);
    EXPECT_EQ("ZRIS", value);
    ASSERT_TRUE(scanner->nextEntry(key, value));
    EXPECT_EQ("RIS Hex Dump", key);
    EXPECT_TRUE(dumpValue(TextReportTest::areaBytes()) == value);
    EXPECT_FALSE(scanner->nextRISArea());
    EXPECT_FALSE(scanner->nextController(name));
    EXPECT_FALSE(scanner->nextEntry(key, value));
    EXPECT_FALSE(scanner->m_failed);
}

// Controller headings: the lines the writer writes as headings (an empty
// line before and after, or the end of the text after; unindented) whose
// title ends in the marker, but for a variation in parentheses; the name is
// the trimmed text before the last marker. Other lines, empty ones and lone
// CRs are passed over: a marker in a property's value, in a table row, in
// the title of another section of a controller whose name holds it.
TEST(TextReportScanner, ControllerHeadings) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    auto heading = [](const std::string &title) { return "\r\n" + title + "\r\n\r\n"; };
    const std::vector<Case> cases = {
        {"no heading here\r\nKVR Version  1\r\n", {}},
        {"", {}},
        {heading("Zenta A   : Identify Controller  "), {"Zenta A"}},
        {"\nX : Identify Controller : Identify Controller  \n\n", {"X : Identify Controller"}},
        {"\r\n\n\r\r\n\nA: Identify Controller\n\nB : Identify Controller", {"A", "B"}},
        {heading(": Identify Controller"), {""}},
        {heading("Zenta : Identify Controller (Slot 1)"), {"Zenta"}},
        {heading("Zenta : Identify Controllers"), {}},
        {heading("Zenta : identify controller"), {}},
        {"Zenta : Identify Controller\r\n\r\n", {}},
        {"KVR Version\r\nZenta : Identify Controller\r\n\r\n", {}},
        {"\r\nZenta : Identify Controller\r\nnext\r\n", {}},
        {heading(entryLine("   Serial Number", "ZS1 : Identify Controller")), {}},
        {"\r\nDevice Severity Error\r\n------ -------- -----\r\n"
         "PD1    Critical ZS1 : Identify Controller\r\n\r\n",
         {}},
        {heading("Zenta : Identify Controller : Identify Controller") +
             heading("Zenta : Identify Controller : Cache (Module 1)") +
             heading("Zenta : Identify Controller (Slot 2) : Cache (Module 1)"),
         {"Zenta : Identify Controller"}},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<TextReportScanner> scanner = scannerOver(c.text);
        std::vector<std::string> names;
        std::string name;
        while (scanner->nextController(name))
            names.push_back(name);
        EXPECT_EQ(c.names, names) << c.text;
        EXPECT_FALSE(scanner->nextRISArea());
    }
}

// Areas start at a heading with either marker; the next controller's
// heading ends the current controller's areas and stays for nextController.
// A heading ends the entries of the area before it.
TEST(TextReportScanner, AreasBelongToTheirController) {
    const std::string text = "\r\nA : Identify Controller\r\n\r\n"
                             "\r\nA : RIS Data Area\r\n\r\n" +
                             entryLine("RIS Signature", "S1") +
                             "\r\n"
                             "skipped\r\n" +
                             entryLine("Value", "A : RIS Data Area") +
                             "\r\n"
                             "\r\nA : ZentaArray Configuration Metadata (Drive 2)\r\n\r\n" +
                             entryLine("   RIS Signature", "S2") +
                             "\r\n"
                             "\r\nB : Identify Controller\r\n\r\n"
                             "\r\nB : ZentaArray Configuration Metadata\r\n";
    Common::shared_ptr<TextReportScanner> scanner = scannerOver(text);
    std::string name;
    ASSERT_TRUE(scanner->nextController(name));
    EXPECT_EQ("A", name);
    ASSERT_TRUE(scanner->nextRISArea());
    EXPECT_EQ(std::vector<std::string>({"RIS Signature=S1"}), entriesOf(*scanner));
    ASSERT_TRUE(scanner->nextRISArea());
    EXPECT_EQ(std::vector<std::string>({"RIS Signature=S2"}), entriesOf(*scanner));
    EXPECT_FALSE(scanner->nextRISArea());
    EXPECT_FALSE(scanner->nextRISArea());
    ASSERT_TRUE(scanner->nextController(name));
    EXPECT_EQ("B", name);
    EXPECT_TRUE(scanner->nextRISArea());
    EXPECT_FALSE(scanner->nextRISArea());
    EXPECT_FALSE(scanner->nextController(name));
}

// Entry lines: longer than 40 characters; a shorter one ends the run and is
// lost. LF and CR LF line ends both work; the text after the last line end
// counts when it holds two characters or more.
TEST(TextReportScanner, EntryLines) {
    struct Case {
        std::string text;
        std::vector<std::string> entries;
        // What nextEntry gives after the run ended.
        std::vector<std::string> after;
    };
    const std::string forty = entryLine("Forty", "");
    const std::vector<Case> cases = {
        {entryLine("Key", "v") + "\r\n" + entryLine("  Other  ", "  two words  ") + "\n",
         {"Key=v", "Other=two words"},
         {}},
        {forty + "\r\n" + entryLine("Next", "1") + "\r\n", {}, {"Next=1"}},
        {entryLine("A", "1") + "\r\n\r\n\n" + forty + "\r\n" + entryLine("B", "2"),
         {"A=1"},
         {"B=2"}},
        {entryLine(std::string(40, 'k'), "v"), {std::string(40, 'k') + "=v"}, {}},
        {entryLine("Tail", "x") + "\r", {"Tail=x"}, {}},
        {entryLine("Line", "1") + "\nx", {"Line=1"}, {}},
        {entryLine("Line", "1") + "\nxy", {"Line=1"}, {}},
        {blanks(40) + "v\r\n", {"=v"}, {}},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<TextReportScanner> scanner = scannerOver(c.text);
        EXPECT_EQ(c.entries, entriesOf(*scanner)) << c.text;
        EXPECT_EQ(c.after, entriesOf(*scanner)) << c.text;
    }
}

// "Device Number": a following device table replaces the number by the
// names of its rows; any other line is kept for the next call.
TEST(TextReportScanner, DeviceTables) {
    const std::string header = blanks(40) + "Drive ID Device                Status ";
    const std::string rule = blanks(40) + "-------- --------------------- ------ ";
    auto row = [](const std::string &name) {
        return blanks(40) + "0x0001   " + name + blanks(22 - name.size()) + "OK     ";
    };
    struct Case {
        std::string text;
        std::vector<std::string> entries;
    };
    const std::string number = entryLine("   Device Number", "3");
    const std::vector<Case> cases = {
        {number + "\r\n" + header + "\r\n" + rule + "\r\n" + row("Drive 1") + "\r\n" +
             row("Drive 2") + "\r\n" + row("Drive 3") + "\r\n" + entryLine("RIS Signature", "S"),
         {"Device Number=Drive 1,Drive 2,Drive 3", "RIS Signature=S"}},
        {number + "\r\n" + header + "\r\n" + rule + "\r\n" + row("Drive 1") + "\r\n" +
             row("Drive 2"),
         {"Device Number=Drive 1,Drive 2"}},
        {number + "\r\n" + header + "\r\n" + rule, {"Device Number="}},
        {number + "\r\n" + header, {"Device Number="}},
        {number + "\r\n" + entryLine("RIS Signature", "S"), {"Device Number=3", "RIS Signature=S"}},
        // A table without rows: the writer's line of blanks where its header
        // would start, then the next entry.
        {number + "\r\n" + blanks(40) + "\r\n\r\n" + entryLine("   RIS Signature", "S"),
         {"Device Number=3", "RIS Signature=S"}},
        {number, {"Device Number=3"}},
        // Not a header: "Device" elsewhere, no "Status", too short.
        {number + "\r\n" + blanks(41) + "Device   Status  " + "\r\n",
         {"Device Number=3", "=Device   Status"}},
        {number + "\r\n" + blanks(49) + "Device   State  " + "\r\n",
         {"Device Number=3", "=Device   State"}},
        {number + "\r\n" + blanks(49) + "Device" + "\r\n", {"Device Number=3", "=Device"}},
        // Rows that end before the name column name nothing; one with an
        // empty name column adds an empty name.
        {number + "\r\n" + header + "\r\n" + rule + "\r\n" + blanks(45) + "\r\n" + row("A") +
             "\r\n" + row("") + "\r\n" + row("B"),
         {"Device Number=A,,B"}},
        // "Status" before the name column: the names are empty.
        {number + "\r\n" + blanks(40) + "Status   Device  " + "\r\n" + rule + "\r\n" + row("A"),
         {"Device Number="}},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<TextReportScanner> scanner = scannerOver(c.text);
        EXPECT_EQ(c.entries, entriesOf(*scanner)) << c.text;
    }
}

// "RIS Hex Dump": one byte per three characters from column 40 of the
// entry line and its continuation lines, in a buffer of 163,840 bytes.
TEST(TextReportScanner, HexDumps) {
    struct Case {
        std::string text;
        std::vector<unsigned char> bytes;
        std::vector<std::string> after;
    };
    const std::string key = "RIS Hex Dump";
    const std::vector<Case> cases = {
        {entryLine(key, "00 01 ff") + "\r\n" + blanks(40) + "10\r\n", {0x00, 0x01, 0xff, 0x10}, {}},
        {entryLine(key, "00 01 ff") + "\r\n" + entryLine("Next", "1"),
         {0x00, 0x01, 0xff},
         {"Next=1"}},
        // Upper-case digits read as hex digits; another character counts
        // from 'a', a lone digit at the end is dropped.
        {entryLine(key, "AB Cd 7f g0 1"), {0xab, 0xcd, 0x7f, 0x00}, {}},
        {entryLine(key, "0a-0b:0c") + "\r\n" + blanks(41) + "\r\n" + blanks(40) + "dd",
         {0x0a, 0x0b, 0x0c, 0xdd},
         {}},
        {entryLine(key, "12") + "\r\n" + blanks(39) + "x 34\r\n", {0x12}, {"x=34"}},
    };
    for (const Case &c : cases) {
        Common::shared_ptr<TextReportScanner> scanner = scannerOver(c.text);
        std::string name;
        std::string value;
        ASSERT_TRUE(scanner->nextEntry(name, value)) << c.text;
        EXPECT_EQ(key, name);
        EXPECT_TRUE(dumpValue(c.bytes) == value) << c.text;
        EXPECT_EQ(c.after, entriesOf(*scanner)) << c.text;
    }

    // A dump longer than the buffer: the first 163,840 bytes are kept, the
    // rest of its lines is read and dropped, and the next entry follows.
    std::vector<unsigned char> bytes;
    std::string text = entryLine(key, "");
    for (size_t at = 0; at < TextReportScanner::HEX_DUMP_SIZE + 100; ++at) {
        bytes.push_back(static_cast<unsigned char>(at % 251));
        static const char digits[] = "0123456789abcdef";
        if (at % 40 == 0 && at != 0)
            text += "\r\n" + blanks(40);
        else if (at != 0)
            text += " ";
        text += digits[bytes.back() >> 4];
        text += digits[bytes.back() & 15];
    }
    text += "\r\n" + entryLine("After", "1");
    Common::shared_ptr<TextReportScanner> scanner = scannerOver(text);
    std::string name;
    std::string value;
    ASSERT_TRUE(scanner->nextEntry(name, value));
    EXPECT_TRUE(dumpValue(bytes) == value);
    EXPECT_EQ(std::vector<std::string>({"After=1"}), entriesOf(*scanner));
}

// Hostile texts: every prefix of a report, texts without line ends, a null
// buffer; the scanner reads only the bytes it was given and ends.
TEST(TextReportScanner, TruncatedAndHostileTextsStayInTheirBuffer) {
    PropertyTreeTest::ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyTreeTest::PropertyComposite> root =
        TextReportTest::buildDiagnosticReport();
    Common::OutputStreamToBuffer out;
    root->Generate(out, OSTRAPLN::FORMAT_TEXT, false, 0);
    const std::string text = out.getBuffer();
    size_t full = 0;
    for (size_t length = 0; length <= text.size(); ++length) {
        // Every cut near a line end, and every 13th byte elsewhere.
        const size_t lineEnd = text.find('\n', length >= 3 ? length - 3 : 0);
        const bool nearLineEnd = lineEnd != std::string::npos && lineEnd <= length + 3;
        if (!nearLineEnd && length % 13 != 0 && length != text.size())
            continue;
        Common::shared_ptr<TextReportScanner> scanner = scannerOver(text.substr(0, length));
        const size_t met = walkAll(*scanner);
        if (length == text.size())
            full = met;
        std::string name;
        std::string value;
        EXPECT_FALSE(scanner->nextController(name));
        EXPECT_FALSE(scanner->nextEntry(name, value));
        EXPECT_FALSE(scanner->m_failed);
    }
    // Header entries, the controller, the area and its run of entries.
    EXPECT_LT(6u, full);

    const std::vector<std::string> hostile = {
        "x",
        "\n",
        "\r",
        std::string(70, 'k') + " : Identify Controller" + std::string(10, '\0'),
        entryLine("Device Number", "1") + "\n" + blanks(49) + "Device Status",
        entryLine("Device Number", "1") + "\n" + blanks(49) + "Device Status\n" +
            std::string(45, ' '),
        entryLine("RIS Hex Dump", "0"),
        entryLine("RIS Hex Dump", "0") + "\n" + blanks(41),
        std::string("\0\0\0\n", 4) + entryLine("K", std::string(3, '\0')),
    };
    for (const std::string &sample : hostile) {
        Common::shared_ptr<TextReportScanner> scanner = scannerOver(sample);
        walkAll(*scanner);
        std::string name;
        EXPECT_FALSE(scanner->nextController(name));
    }

    // A null buffer is an empty text, whatever length comes with it.
    TextReportScanner empty(Common::shared_ptr<char>(), 100);
    std::string key;
    std::string value;
    EXPECT_FALSE(empty.nextEntry(key, value));
    EXPECT_FALSE(empty.nextController(key));
    EXPECT_FALSE(empty.nextRISArea());
}

// Reports built by hand, written by the plain-text writer and read back in
// the summaries' calling order: the header, the controllers in order and
// every area's device names, signature and dump come back as written,
// whatever the texts hold; neither the scanner nor the summary collection
// meets a controller that was not written.
TEST(TextReportScanner, RoundTripThroughTheWriter) {
    using TextReportTest::RoundTripArea;
    using TextReportTest::RoundTripController;
    using TextReportTest::RoundTripReport;
    const std::vector<unsigned char> dump = TextReportTest::areaBytes();
    const std::vector<unsigned char> shortDump = {0x5A, 0x00, 0x52, 0x49, 0x53};
    auto area = [&dump](const std::string &variation, const std::vector<std::string> &devices) {
        return RoundTripArea{variation, std::to_string(devices.size()), devices, "ZRIS", dump};
    };
    struct Case {
        const char *what;
        RoundTripReport report;
    };
    RoundTripReport clean;
    clean.controllers = {
        {"Zenta P440 in Slot 1",
         "PZNTA0ARH8Z1",
         "",
         {"ZS100001", "ZS100002"},
         {area("Drive 1I:1:1", {"Physical Drive 1I:1:1", "Physical Drive 1I:1:2"})}},
        {"Zenta P840 in Slot 3",
         "PZNTA0ARH8Z3",
         "Drive failed",
         {"ZS300001"},
         {area("Drive 1I:1:1", {"Physical Drive 1I:1:1"}),
          area("Drive 2I:1:1", {"Physical Drive 2I:1:1"})}}};

    // Names of 30 characters and more make every heading longer than the
    // key field; an area without its dump still ends at its own end.
    RoundTripReport longNames;
    longNames.controllers = {
        {"Zenta P440ar Controller in Embedded Slot 0",
         "PZNTA0ARH8Z0",
         "",
         {"ZS000001"},
         {RoundTripArea{"Drive 1I:1:1", "1", {"Physical Drive 1I:1:1"}, "ZRIS", {}},
          area("Drive 1I:1:2", {"Physical Drive 1I:1:2"})}},
        {"Zenta P840ar Controller in Slot Number 12",
         "PZNTA0ARH8Z9",
         "",
         {},
         {RoundTripArea{"Drive 1I:1:1", "0", {}, "ZRIS", {}}}}};

    // A device table without rows: its signature and dump are still read.
    RoundTripReport emptyTable;
    emptyTable.controllers = {{"Zenta P440 in Slot 1",
                               "PZNTA0ARH8Z1",
                               "",
                               {"ZS100001"},
                               {RoundTripArea{"Drive 1I:1:1", "0", {}, "ZRIS", shortDump},
                                area("Drive 1I:1:2", {"Physical Drive 1I:1:2"})}},
                              {"Zenta P840 in Slot 3",
                               "PZNTA0ARH8Z3",
                               "",
                               {},
                               {RoundTripArea{"Drive 1I:1:1", "0", {}, "ZRIS", dump}}}};

    // The markers and the layout's own texts in every value: a drive's,
    // the controller's serial, an error message, a signature, device names.
    RoundTripReport hostile;
    const std::string marker = ": Identify Controller";
    hostile.controllers = {
        {"Zenta P440 in Slot 1",
         "X : RIS Data Area",
         "ZS1 " + marker + " failed",
         {"ZS1 " + marker, "ZS2 : ZentaArray Configuration Metadata", "Report for Zenta B",
          std::string(40, '-'), "Device Summary:"},
         {RoundTripArea{
             "Drive 1I:1:1", "2", {"PD " + marker, "Device   Status"}, "Y " + marker, dump}}},
        {"Zenta B" + marker,
         "ZS3" + marker + " (Slot 2)",
         "",
         {"Zenta B" + marker},
         {area("Drive 1I:1:1" + marker, {"Physical Drive 1I:1:1"})}},
        {"Zenta C : ZentaArray Configuration Metadata",
         "",
         "",
         {"(Slot 1)"},
         {area("Drive 1I:1:1", {"Physical Drive 1I:1:1"})}},
        {"Zenta D" + marker + " (Slot 4)", "", "", {}, {area("Drive 1I:1:1", {})}}};

    const std::vector<Case> cases = {{"clean texts", clean},
                                     {"long controller names", longNames},
                                     {"device tables without rows", emptyTable},
                                     {"hostile texts", hostile}};
    for (const Case &c : cases) {
        PropertyTreeTest::ScopedFactoryRoot scope;
        Common::shared_ptr<PropertyTreeTest::PropertyComposite> root =
            TextReportTest::buildRoundTripReport(c.report);
        Common::OutputStreamToBuffer out;
        root->Generate(out, OSTRAPLN::FORMAT_TEXT, false, 0);
        const std::string text = out.getBuffer();
        EXPECT_EQ(TextReportTest::describeRoundTrip(c.report),
                  TextReportTest::readBackRoundTrip(text))
            << c.what << "\n"
            << text;

        OSTRAPLN_PRIVATE::ReportSummaryData summary(scannerOver(text));
        ASSERT_TRUE(summary.collect()) << c.what;
        std::vector<std::string> names;
        for (const RoundTripController &controller : c.report.controllers)
            names.push_back(controller.name);
        std::vector<std::string> collected;
        for (Common::list<std::string>::iterator at = summary.m_controllers.begin();
             at != summary.m_controllers.end(); ++at)
            collected.push_back(*at);
        EXPECT_EQ(names, collected) << c.what;
    }
}
