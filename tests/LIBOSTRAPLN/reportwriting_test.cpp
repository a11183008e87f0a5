/*
 * Checks the report's text escaping, its text buffer, the XML writer and the HTML breadcrumb links
 * by comparing library output with expected text built or spelled out here. For the escapings, a
 * slow model serves as the oracle: utf8Rule makes the text valid UTF-8 first, then the HTML,
 * argument and XML rules replace characters one kind at a time, and corpus supplies the inputs.
 * The buffer and XML tests write into a RecordingStream, which shows both the joined text and
 * where one write ended and the next began. The breadcrumb test builds a small node tree under a
 * scoped factory root and compares whole link paths.
 */
#include "demo/reporttrees.h"
#include "htmlreportwriter.h"
#include "libostrapln.h"
#include "reportescaping.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// The escapings done in one pass against their rule done step by step, and
// the buffered writing the writers share.
using namespace PropertyTreeTest;
using OSTRAPLN_PRIVATE::replaceAll;

namespace {

// ---- the rule, step by step ----

// The length of the valid UTF-8 sequence at `at`, 0 for a byte of none:
// decoded by its bit patterns, a sequence is valid when it is the shortest
// form of its code point, no surrogate and not above U+10FFFF.
std::size_t sequenceLength(const std::string &text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    // A lead byte of 0x80 to 0xBF (a continuation byte) or 0xF8 and above matches no pattern and
    // gets length 0.
    const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    // Checked before the loop, so that text[at + next] stays inside the text when a sequence is
    // cut off at the end.
    if (length == 0 || text.size() - at < length)
        return 0;
    // Keeps the payload bits of the lead byte: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    unsigned long character = lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
        const unsigned char byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xC0) != 0x80)
            return 0;
        character = (character << 6) | (byte & 0x3F);
    }
    // Indexed by length, so the first two entries are fillers. E0 9F BF decodes to 0x7FF, below
    // the 0x800 a three-byte form must reach, and is refused; F4 90 80 80 decodes to 0x110000 and
    // fails the upper limit.
    const unsigned long shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < shortest[length] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    return length;
}

// Valid sequences stay (U+FFFE and U+FFFF become U+FFFD); any other byte
// above 0x7F is the character of its value.
std::string utf8Rule(const std::string &text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        // Just one byte is consumed here, and the next is judged afresh. The cut sequence E2 82
        // therefore becomes two characters, U+00E2 and U+0082, written as C3 A2 C2 82.
        if (length == 0) {
            const unsigned char byte = static_cast<unsigned char>(text[at]);
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
            at += 1;
        } else if (length == 3 && text.compare(at, 2, "\xEF\xBF") == 0 &&
                   static_cast<unsigned char>(text[at + 2]) >= 0xBE) {
            out += "\xEF\xBF\xBD";
            at += 3;
        } else {
            out.append(text, at, length);
            at += length;
        }
    }
    return out;
}

// Pairs of the text sought and its replacement, in the order they are applied.
typedef std::vector<std::pair<std::string, std::string>> Steps;

std::string inSteps(std::string text, const Steps &steps) {
    // Each step sees the output of the one before, so the order of the pairs is part of the rule.
    for (const std::pair<std::string, std::string> &step : steps)
        text = replaceAll(text, step.first, step.second);
    return text;
}

// The ampersand must come first, because the other replacements contain one: were "<" replaced
// earlier, its "&lt;" would end up as "&amp;lt;".
const Steps HTML_STEPS = {{"&", "&amp;"},  {"<", "&lt;"},   {">", "&gt;"},   {"\"", "&quot;"},
                          {"'", "&#x27;"}, {"/", "&#x2F;"}, {"%", "&#x25;"}, {"|", "&#x7C;"}};
const Steps XML_STEPS = {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}};

std::string htmlRule(const std::string &text) { return inSteps(utf8Rule(text), HTML_STEPS); }

// The rule for text inside a quoted script argument that itself stands in an HTML attribute:
// script escapes are applied first, HTML entities last. A single quote thus becomes \' and then
// \&#x27;.
std::string argumentRule(const std::string &text) {
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
    // before a quote would be doubled too and the quote would stand bare again.
    const std::string quoted = inSteps(utf8Rule(text), {{"\\", "\\\\"}, {"'", "\\'"}});
    std::string argument;
    for (std::size_t at = 0; at < quoted.size();) {
        // Never 0 here: utf8Rule leaves valid UTF-8 and the quoting adds nothing but ASCII. The
        // loop depends on that, since a length of 0 would stop it from advancing.
        const std::size_t length = sequenceLength(quoted, at);
        unsigned int character = static_cast<unsigned char>(quoted[at]) & (length == 1   ? 0x7F
                                                                           : length == 2 ? 0x1F
                                                                           : length == 3 ? 0x0F
                                                                                         : 7);
        for (std::size_t next = 1; next < length; ++next)
            character = (character << 6) | (static_cast<unsigned char>(quoted[at + next]) & 0x3F);
        if (character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 ||
            character == 0x2029) {
            // The largest character that gets here is 0x2029, so four hex digits suffice and the
            // escape takes seven bytes with its terminator.
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04X", character);
            argument += escape;
        } else {
            argument.append(quoted, at, length);
        }
        at += length;
    }
    return htmlRule(argument);
}

std::string xmlRule(const std::string &text) {
    std::string out;
    // The entities are in place before this loop adds its own references, so the ampersand of
    // "&#9;" is not escaped again. Tab, line feed and carriage return are written as references
    // because an XML parser turns the bare characters into blanks in an attribute value. The other
    // control bytes become their visible pictures: 0x01 gives E2 90 81, which is U+2401.
    for (char c : inSteps(utf8Rule(text), XML_STEPS)) {
        // Compared unsigned: where char is signed, the bytes of a multi-byte sequence would be
        // negative and taken for control characters.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20)
            out += c;
        else if (byte == '\t')
            out += "&#9;";
        else if (byte == '\n')
            out += "&#10;";
        else if (byte == '\r')
            out += "&#13;";
        else
            out += std::string("\xE2\x90") + static_cast<char>(0x80 + byte);
    }
    return out;
}

// Every byte alone; every pair of the bytes where a rule changes; the
// sequences at the edges of the rule whole, cut short and next to others;
// and mixed texts made of all of them.
std::vector<std::string> corpus() {
    std::vector<std::string> texts = {""};
    for (unsigned int byte = 0; byte < 0x100; ++byte)
        texts.push_back(std::string(1, static_cast<char>(byte)));
    const char edgeBytes[] = "\x00\x09\x0A\x0D\x1F !\"%&'/<>\\|~\x7F\x80\x85\x9F\xA0\xBF\xC0\xC1"
                             "\xC2\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF";
    // The length is given explicitly because the first byte is a NUL, at which a string built from
    // the pointer alone would end. The 1 taken off is the literal's own terminator.
    const std::string edges(edgeBytes, sizeof(edgeBytes) - 1);
    for (char first : edges)
        for (char second : edges)
            texts.push_back(std::string(1, first) + second);
    const std::vector<std::string> sequences = {
        "\xC2\x80",         "\xC2\x85",         "\xC2\x9F",         "\xC2\xA0",
        "\xDF\xBF",         "\xE0\xA0\x80",     "\xE0\x9F\xBF",     "\xE2\x80\xA8",
        "\xE2\x80\xA9",     "\xE2\x80\x93",     "\xED\x9F\xBF",     "\xED\xA0\x80",
        "\xEF\xBF\xBC",     "\xEF\xBF\xBD",     "\xEF\xBF\xBE",     "\xEF\xBF\xBF",
        "\xF0\x90\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80",
        "\xC0\xAF",         "\xE2\x82",         "\xF0\x9F\x98"};
    for (const std::string &sequence : sequences) {
        texts.push_back(sequence);
        texts.push_back("a" + sequence + "&");
        // The cut form lacks its last byte; the next one has continuation bytes left over with no
        // lead in front of them.
        texts.push_back(sequence.substr(0, sequence.size() - 1));
        texts.push_back(sequence + sequence.substr(1));
    }
    // A fixed pseudo-random walk over the pieces, long enough that runs of
    // plain text lie between the escapes.
    std::vector<std::string> pieces = sequences;
    for (char byte : edges)
        pieces.push_back(std::string(1, byte));
    pieces.push_back("plain text 0x1F ");
    // The start value is fixed, so a failing text turns up again on the next run.
    unsigned long state = 12345;
    for (int text = 0; text < 200; ++text) {
        std::string mixed;
        for (int piece = 0; piece < 24; ++piece) {
            state = state * 1103515245 + 12345;
            // The low bits of such a generator repeat after short periods, so they are shifted out
            // before a piece is picked.
            mixed += pieces[(state >> 8) % pieces.size()];
        }
        texts.push_back(mixed);
    }
    return texts;
}

// Spells a text as hex bytes for failure messages, since much of the corpus is unprintable or
// invalid UTF-8.
std::string visible(const std::string &text) {
    std::string shown;
    for (char c : text) {
        char hex[5];
        // Without the unsigned cast a negative char would print as eight digits and be cut to fit
        // the buffer.
        std::snprintf(hex, sizeof(hex), "\\x%02X", static_cast<unsigned char>(c));
        shown += hex;
    }
    return shown;
}

// A stream that keeps every write apart.
class RecordingStream : public Common::OutputStream {
public:
    void write(const char *bytes, const size_t &length) override {
        writes.push_back(std::string(bytes, length));
    }
    std::string all() const {
        std::string joined;
        for (const std::string &piece : writes)
            joined += piece;
        return joined;
    }
    std::vector<std::string> writes;
};

// A node that writes itself straight to the stream.
class MarkerNode : public PropertyComposite {
public:
    MarkerNode() : PropertyComposite("Marker") {}
    // Ignores its format and indentation arguments, so the marker appears flush left at whatever
    // depth the node hangs.
    void Generate(Common::OutputStream &stream, int, bool, unsigned int) override {
        stream.writeText("<!--marker-->\r\n");
    }
};

} // namespace

TEST(ReportEscaping, OnePassGivesTheStepByStepResult) {
    for (const std::string &text : corpus()) {
        EXPECT_EQ(utf8Rule(text), OSTRAPLN_PRIVATE::utf8ReportText(text)) << visible(text);
        EXPECT_EQ(htmlRule(text), OSTRAPLN_PRIVATE::htmlEntityEscape(text)) << visible(text);
        EXPECT_EQ(argumentRule(text), OSTRAPLN_PRIVATE::htmlArgumentEscape(text)) << visible(text);
        EXPECT_EQ(xmlRule(text), OSTRAPLN_PRIVATE::xmlAttributeEscape(text)) << visible(text);
    }
}

// The appending forms keep what the text held before.
TEST(ReportEscaping, AppendingKeepsTheTextBefore) {
    const std::string text = "a&\xFF<\x01";
    typedef void (*Append)(const std::string &, std::string &);
    typedef std::string (*Escape)(const std::string &);
    const std::vector<std::pair<Append, Escape>> escapings = {
        {OSTRAPLN_PRIVATE::appendUtf8ReportText, OSTRAPLN_PRIVATE::utf8ReportText},
        {OSTRAPLN_PRIVATE::appendHtmlEntityEscape, OSTRAPLN_PRIVATE::htmlEntityEscape},
        {OSTRAPLN_PRIVATE::appendHtmlArgumentEscape, OSTRAPLN_PRIVATE::htmlArgumentEscape},
        {OSTRAPLN_PRIVATE::appendXmlAttributeEscape, OSTRAPLN_PRIVATE::xmlAttributeEscape}};
    for (const std::pair<Append, Escape> &escaping : escapings) {
        // Ends in a lone lead byte on purpose: a function that escaped the whole of out again,
        // rather than just the text added, would turn C3 into C3 83.
        std::string out = "before\xC3";
        escaping.first(text, out);
        EXPECT_EQ("before\xC3" + escaping.second(text), out);
    }
}

// Spills are whole words; the flush writes the rest; nothing is written
// unasked, on destruction neither.
TEST(ReportTextBuffer, WritesWholeWordsInOrderAndTheRestAtFlush) {
    RecordingStream stream;
    std::string expected;
    {
        OSTRAPLN_PRIVATE::ReportTextBuffer buffer(stream);
        // The pieces add up to 78,870 bytes, enough for several spills of 16,384 or more. That is
        // 6 over a multiple of 8, so whole-word spills must leave something for the flush to
        // write.
        for (int piece = 0; piece < 5000; ++piece) {
            const std::string text =
                "piece " + std::to_string(piece) + std::string(piece % 13, '.');
            buffer.text() += text;
            expected += text;
            buffer.spill();
        }
        ASSERT_GE(stream.writes.size(), 3u);
        for (const std::string &write : stream.writes) {
            EXPECT_EQ(0u, write.size() % 8);
            EXPECT_GE(write.size(), 16384u);
        }
        const std::size_t spilled = stream.writes.size();
        buffer.flush();
        EXPECT_EQ(spilled + 1, stream.writes.size());
        EXPECT_EQ(expected, stream.all());
        // A second flush with nothing pending must not reach the stream, not even with an empty
        // write.
        buffer.flush();
        EXPECT_EQ(spilled + 1, stream.writes.size());
        // Left unflushed when the buffer goes out of scope; the check after the block shows that
        // it was dropped.
        buffer.text() += "left";
    }
    EXPECT_EQ(expected, stream.all());
}

// Buffers one after another, nested and on several threads at once each
// write only their own text, however large the one before grew.
TEST(ReportTextBuffer, BuffersAfterOthersStartEmpty) {
    // One round keeps an outer buffer pending while a nested one fills and flushes, then abandons
    // a third with text still in it. Faults are collected as text in wrong, so an empty string
    // means the round passed.
    const auto writeRound = [](int round, std::string &wrong) {
        RecordingStream outer;
        OSTRAPLN_PRIVATE::ReportTextBuffer first(outer);
        first.text() += "outer " + std::to_string(round);
        {
            RecordingStream inner;
            OSTRAPLN_PRIVATE::ReportTextBuffer nested(inner);
            // Rounds 0, 3, 6 and so on use 100,000 characters and the rest 10, so small buffers
            // follow large ones.
            nested.text() += std::string(round % 3 == 0 ? 100000 : 10, 'n');
            nested.flush();
            if (inner.all() != std::string(round % 3 == 0 ? 100000 : 10, 'n'))
                wrong += "nested " + std::to_string(round) + ";";
        }
        {
            RecordingStream unflushed;
            OSTRAPLN_PRIVATE::ReportTextBuffer left(unflushed);
            if (!left.text().empty())
                wrong += "left " + std::to_string(round) + ";";
            // Leaves text behind at destruction, which must not show up in a buffer of a later
            // round.
            left.text() += "never written";
        }
        first.flush();
        if (outer.all() != "outer " + std::to_string(round))
            wrong += "outer " + std::to_string(round) + ";";
    };
    // Sized before the threads start, so no reallocation moves the strings; each thread writes to
    // its own element, and they are read after the joins.
    std::vector<std::string> wrong(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < wrong.size(); ++t)
        threads.emplace_back([t, &wrong, &writeRound] {
            for (int round = 0; round < 20; ++round)
                writeRound(round, wrong[t]);
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(std::vector<std::string>(wrong.size()), wrong);
    std::string here;
    // Repeats a large round on the main thread once the others have ended.
    writeRound(3, here);
    EXPECT_EQ("", here);
}

// A child that writes to the stream itself lands between its siblings'
// elements, as if every element were written as it comes.
TEST(XmlWriter, ChildWritingItselfKeepsItsPlace) {
    Common::shared_ptr<PropertyComposite> root = makeNode("KVRReport", {});
    addNode(root, "MetaProperty", {{"id", "first"}});
    root->AddChild(Common::shared_ptr<Property>(new MarkerNode()));
    Common::shared_ptr<PropertyComposite> device = addNode(root, "Device", {{"id", "d"}});
    device->AddChild(Common::shared_ptr<Property>(new MarkerNode()));
    addNode(device, "MetaProperty", {{"id", "last"}});
    RecordingStream stream;
    // For the markers to land in place, the text gathered before each must reach the stream ahead
    // of it, including the opening Device tag.
    root->Generate(stream, OSTRAPLN::FORMAT_XML, false, 0);
    EXPECT_EQ("<KVRReport>\r\n"
              "   <MetaProperty id=\"first\"/>\r\n"
              "<!--marker-->\r\n"
              "   <Device id=\"d\">\r\n"
              "<!--marker-->\r\n"
              "      <MetaProperty id=\"last\"/>\r\n"
              "   </Device>\r\n"
              "</KVRReport>\r\n",
              stream.all());
}

// A path that is not empty gets the node's own link in front of it; with an
// empty separator an empty path stays without links.
TEST(HtmlWriter, BreadcrumbInFrontOfAPath) {
    ScopedFactoryRoot scope;
    Common::shared_ptr<PropertyComposite> root = PropertyFactory::GetRoot("KVRReport");
    Common::shared_ptr<PropertyComposite> controller =
        addNode(root, "Device", {{"id", "C"}, {"marketingName", "Ctl"}});
    Common::shared_ptr<PropertyComposite> drive =
        addNode(controller, "Device", {{"id", "D"}, {"marketingName", "Drv"}});
    const std::string link = "<a style=\"cursor:hand;cursor:pointer;\"";
    const std::string top = link + " title=\"Scroll to the top of the report\" "
                                   "onclick=\"ScrollToKVRReportTop();\">[ Top ]</a>";
    auto crumb = [&](const std::string &id, const std::string &name) {
        return link +
               " title=\"Click to scroll to this device\" onclick=\"ScrollToKVRReportDevice('" +
               id + "');\">[ " + name + " ]</a>";
    };
    std::string path = "tail";
    OSTRAPLN_PRIVATE::buildLinkPath(drive, path, "/");
    // The separator stands between the links but not before the old path: "tail" follows the last
    // link directly.
    EXPECT_EQ(top + "/" + crumb("C", "Ctl") + "/" + crumb("D", "Drv") + "tail", path);
    // The path is both input and output, so the result of the former call has to be cleared or it
    // would become the tail of the next.
    path.clear();
    OSTRAPLN_PRIVATE::buildLinkPath(drive, path, "");
    // Just the root's link to the top is left; the links for C and D are not added.
    EXPECT_EQ(top, path);
    path = "x";
    OSTRAPLN_PRIVATE::buildLinkPath(drive, path, "");
    EXPECT_EQ(top + crumb("C", "Ctl") + crumb("D", "Drv") + "x", path);
}
