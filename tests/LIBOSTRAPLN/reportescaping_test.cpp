#include "jsonstringescape.h"
#include "reportescaping.h"
#include "reportsummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The one rule of every report document for bytes that are not UTF-8, as
// each writer applies it: the XML attribute, the HTML text, the SSD data
// file's JSON string and the event log's JSON string.
TEST(ReportEscaping, OneUtf8RuleForEveryWriter) {
    struct Case {
        const char *what;
        std::string text;
        std::string utf8;     // XML and HTML
        std::string dataFile; // the SSD data file
        std::string eventLog; // the event log
    };
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"plain", "plain 1", "plain 1", "plain 1", "plain 1"},
        {"valid UTF-8 of every length",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93 \xF0\x9F\x98\x80 \xEF\xBF\xBC\xEF\xBF\xBD",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93 \xF0\x9F\x98\x80 \xEF\xBF\xBC\xEF\xBF\xBD",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93 \xF0\x9F\x98\x80 \xEF\xBF\xBC\xEF\xBF\xBD",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x80\x93 \xF0\x9F\x98\x80 \xEF\xBF\xBC\xEF\xBF\xBD"},
        {"0xFF", "a\xFF", "a\xC3\xBF", "a\\u00FF", "a\\u00ff"},
        {"a lone continuation byte", "\x80z", "\xC2\x80z", "\\u0080z", "\\u0080z"},
        {"a sequence cut short", "\xE2\x82!", "\xC3\xA2\xC2\x82!", "\\u00E2\\u0082!",
         "\\u00e2\\u0082!"},
        {"a sequence cut by the end", "x\xF0\x9F\x98", "x\xC3\xB0\xC2\x9F\xC2\x98",
         "x\\u00F0\\u009F\\u0098", "x\\u00f0\\u009f\\u0098"},
        {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF", "\\u00C0\\u00AF", "\\u00c0\\u00af"},
        {"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", "\\u00ED\\u00A0\\u0080",
         "\\u00ed\\u00a0\\u0080"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80",
         "\\u00F4\\u0090\\u0080\\u0080", "\\u00f4\\u0090\\u0080\\u0080"},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE-\xEF\xBF\xBF", replacement + "-" + replacement,
         replacement + "-" + replacement, replacement + "-" + replacement},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.utf8, OSTRAPLN_PRIVATE::utf8ReportText(c.text)) << c.what;
        EXPECT_EQ(c.utf8, OSTRAPLN_PRIVATE::xmlAttributeEscape(c.text)) << c.what;
        EXPECT_EQ(c.utf8, OSTRAPLN_PRIVATE::htmlEntityEscape(c.text)) << c.what;
        EXPECT_EQ(c.dataFile, OSTRAPLN_PRIVATE::jsonEscapedText(c.text)) << c.what;
        EXPECT_EQ(c.eventLog, OSTRAPLN_PRIVATE::jsonStringText(c.text)) << c.what;
    }
}

// A NUL inside a text is one of its bytes wherever it stands, in runs of any
// length: kept where the escaping keeps it, replaced where it is replaced,
// and the bytes after it follow.
TEST(ReportEscaping, NulBytesInsideTheText) {
    const std::string picture = "\xE2\x90\x80";
    for (std::size_t length = 1; length <= 11; ++length)
        for (std::size_t at = 0; at < length; ++at) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i)
                text += static_cast<char>('a' + i);
            text[at] = '\0';
            std::string xml = text;
            xml.replace(at, 1, picture);
            EXPECT_EQ(text, OSTRAPLN_PRIVATE::utf8ReportText(text)) << length << " " << at;
            EXPECT_EQ(text, OSTRAPLN_PRIVATE::htmlEntityEscape(text)) << length << " " << at;
            EXPECT_EQ(xml, OSTRAPLN_PRIVATE::xmlAttributeEscape(text)) << length << " " << at;
        }
}
