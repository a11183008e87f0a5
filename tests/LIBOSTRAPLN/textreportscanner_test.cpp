#include "libostrapln.h"
#include "textreportscanner.h"
#include "textreporttestsupport.h"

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

// Controller headings: the trimmed text before the last marker; other
// lines, empty ones and lone CRs are passed over.
TEST(TextReportScanner, ControllerHeadings) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"no heading here\r\nKVR Version  1\r\n", {}},
        {"", {}},
        {"  Zenta A : Identify Controller\r\n", {"Zenta A"}},
        {"X : Identify Controller : Identify Controller  \n", {"X : Identify Controller"}},
        {"\r\n\n\r\r\n A: Identify Controller\nB : Identify Controller", {"A", "B"}},
        {": Identify Controller\r\n", {""}},
        {"Zenta : Identify Controllers\r\n", {"Zenta"}},
        {"Zenta : identify controller\r\n", {}},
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

// Areas start at either marker; the next controller's heading ends the
// current controller's areas and stays for nextController.
TEST(TextReportScanner, AreasBelongToTheirController) {
    const std::string text = "A : Identify Controller\r\n"
                             "A : RIS Data Area\r\n" +
                             entryLine("RIS Signature", "S1") +
                             "\r\n"
                             "skipped\r\n"
                             "A : ZentaArray Configuration Metadata (Drive 2)\r\n"
                             "B : Identify Controller\r\n"
                             "B : ZentaArray Configuration Metadata\r\n";
    Common::shared_ptr<TextReportScanner> scanner = scannerOver(text);
    std::string name;
    ASSERT_TRUE(scanner->nextController(name));
    EXPECT_EQ("A", name);
    ASSERT_TRUE(scanner->nextRISArea());
    EXPECT_EQ(std::vector<std::string>({"RIS Signature=S1"}), entriesOf(*scanner));
    ASSERT_TRUE(scanner->nextRISArea());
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
