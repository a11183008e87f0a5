#include "reportescaping.h"

#include "propertytree.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace OSTRAPLN_PRIVATE {

namespace {

struct EscapeStep {
    const char *find;
    const char *replacement;
};

const EscapeStep ESCAPE_HTML_ENTITIES[] = {
    {"&", "&amp;"},  {"<", "&lt;"},   {">", "&gt;"},   {"\"", "&quot;"},
    {"'", "&#x27;"}, {"/", "&#x2F;"}, {"%", "&#x25;"}, {"|", "&#x7C;"},
};

const EscapeStep ESCAPE_HANDLER_ARGUMENT[] = {
    {"\\", "\\\\"},
    {"'", "\\'"},
};

const EscapeStep ESCAPE_XML_ENTITIES[] = {
    {"&", "&amp;"},
    {"<", "&lt;"},
    {">", "&gt;"},
    {"\"", "&quot;"},
};

// The length of the UTF-8 sequence that starts at the byte, 0 when none
// does (a stray continuation byte, an overlong form, a surrogate, a code
// point above U+10FFFF or a sequence cut short).
std::size_t utf8SequenceLength(const std::string &text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t next = 1; next < length; ++next) {
        const unsigned char byte = static_cast<unsigned char>(text[at + next]);
        if (byte < (next == 1 ? low : 0x80) || byte > (next == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// The UTF-8 form of a character below U+0800.
void appendTwoByteCharacter(unsigned int character, std::string &out) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
}

// Each step replaces over the whole text of the step before, in table order.
template <std::size_t N>
std::string escapeInSteps(const std::string &text, const EscapeStep (&steps)[N]) {
    std::string escaped = text;
    for (const EscapeStep &step : steps)
        escaped = replaceAll(escaped, step.find, step.replacement);
    return escaped;
}

// The code point of the valid UTF-8 sequence of the given length at `at`.
unsigned int utf8CodePoint(const std::string &text, std::size_t at, std::size_t length) {
    static const unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    unsigned int character = static_cast<unsigned char>(text[at]) & leadBits[length];
    for (std::size_t next = 1; next < length; ++next)
        character = (character << 6) | (static_cast<unsigned char>(text[at + next]) & 0x3F);
    return character;
}

// A character that ends a line or controls the terminal rather than shows.
bool isControlCharacter(unsigned int character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 ||
           character == 0x2029;
}

} // namespace

std::size_t appendUtf8Sequence(const std::string &text, std::size_t at, std::string &out) {
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 3 && text.compare(at, 2, "\xEF\xBF") == 0 &&
        static_cast<unsigned char>(text[at + 2]) >= 0xBE)
        out += "\xEF\xBF\xBD";
    else
        out.append(text, at, length);
    return length;
}

std::string utf8ReportText(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = appendUtf8Sequence(text, at, out);
        if (length == 0)
            appendTwoByteCharacter(static_cast<unsigned char>(text[at]), out);
        at += length == 0 ? 1 : length;
    }
    return out;
}

std::string htmlEntityEscape(const std::string &text) {
    return escapeInSteps(utf8ReportText(text), ESCAPE_HTML_ENTITIES);
}

std::string htmlArgumentEscape(const std::string &text) {
    const std::string quoted = escapeInSteps(utf8ReportText(text), ESCAPE_HANDLER_ARGUMENT);
    std::string argument;
    argument.reserve(quoted.size());
    for (std::size_t at = 0; at < quoted.size();) {
        const std::size_t length = std::max<std::size_t>(1, utf8SequenceLength(quoted, at));
        const unsigned int character = utf8CodePoint(quoted, at, length);
        if (isControlCharacter(character)) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04X", character);
            argument += escape;
        } else {
            argument.append(quoted, at, length);
        }
        at += length;
    }
    return htmlEntityEscape(argument);
}

std::string xmlAttributeEscape(const std::string &text) {
    const std::string escaped = escapeInSteps(utf8ReportText(text), ESCAPE_XML_ENTITIES);
    std::string safe;
    safe.reserve(escaped.size());
    for (char c : escaped) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20) {
            safe += c;
        } else if (byte == '\t') {
            safe += "&#9;";
        } else if (byte == '\n') {
            safe += "&#10;";
        } else if (byte == '\r') {
            safe += "&#13;";
        } else {
            // U+2400 + byte in UTF-8: E2 90 80+byte.
            safe += '\xE2';
            safe += '\x90';
            safe += static_cast<char>(0x80 + byte);
        }
    }
    return safe;
}

void writeReportText(Common::OutputStream &stream, const std::string &text) {
    if (!text.empty())
        stream.write(text.data(), text.size());
}

} // namespace OSTRAPLN_PRIVATE
