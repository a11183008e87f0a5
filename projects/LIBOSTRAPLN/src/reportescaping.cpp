#include "reportescaping.h"

#include "propertytree.h"

#include <cstddef>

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

// Each step replaces over the whole text of the step before, in table order.
template <std::size_t N>
std::string escapeInSteps(const std::string &text, const EscapeStep (&steps)[N]) {
    std::string escaped = text;
    for (const EscapeStep &step : steps)
        escaped = replaceAll(escaped, step.find, step.replacement);
    return escaped;
}

} // namespace

std::string htmlEntityEscape(const std::string &text) {
    return escapeInSteps(text, ESCAPE_HTML_ENTITIES);
}

std::string htmlArgumentEscape(const std::string &text) {
    return htmlEntityEscape(escapeInSteps(text, ESCAPE_HANDLER_ARGUMENT));
}

std::string xmlAttributeEscape(const std::string &text) {
    const std::string escaped = escapeInSteps(text, ESCAPE_XML_ENTITIES);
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
