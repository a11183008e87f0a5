#include "reportescaping.h"

#include <cstddef>

namespace OSTRAPLN_PRIVATE {

namespace {

// The text in place of each ASCII byte of one escaping (empty where the
// byte stays), and the bytes at which a scan for plain runs stops: those
// with a text and every byte above 0x7F.
struct EscapeTable {
    std::string replacement[0x80];
    bool stops[0x100];
    // The same with NUL stopping too, for a scan that the text's terminating
    // NUL ends.
    bool scanStops[0x100];

    EscapeTable() : replacement(), stops(), scanStops() {
        for (unsigned int byte = 0x80; byte < 0x100; ++byte)
            stops[byte] = scanStops[byte] = true;
        scanStops[0] = true;
    }
    void set(unsigned char byte, const std::string &text) {
        replacement[byte] = text;
        stops[byte] = scanStops[byte] = true;
    }
};

const char HEX_DIGITS[] = "0123456789ABCDEF";

// "\u" and the character's code in four upper-case hex digits.
std::string unicodeEscape(unsigned int character) {
    std::string escape = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        escape += HEX_DIGITS[(character >> shift) & 0xF];
    return escape;
}

// The characters that have entities in HTML text; each is replaced by its
// entity alone, so the ampersand's entity is never escaped a second time.
void setHtmlEntities(EscapeTable &table) {
    table.set('&', "&amp;");
    table.set('<', "&lt;");
    table.set('>', "&gt;");
    table.set('"', "&quot;");
    table.set('\'', "&#x27;");
    table.set('/', "&#x2F;");
    table.set('%', "&#x25;");
    table.set('|', "&#x7C;");
}

const EscapeTable &utf8Table() {
    static const EscapeTable table;
    return table;
}

const EscapeTable &htmlEntityTable() {
    static const EscapeTable table = [] {
        EscapeTable built;
        setHtmlEntities(built);
        return built;
    }();
    return table;
}

// Inside a handler's argument, the backslash and quote escapes come first
// and the entity escaping after them, so the quote's backslash stays before
// its entity.
const EscapeTable &htmlArgumentTable() {
    static const EscapeTable table = [] {
        EscapeTable built;
        setHtmlEntities(built);
        built.set('\\', "\\\\");
        built.set('\'', "\\&#x27;");
        for (unsigned int byte = 0; byte < 0x20; ++byte)
            built.set(static_cast<unsigned char>(byte), unicodeEscape(byte));
        built.set(0x7F, unicodeEscape(0x7F));
        return built;
    }();
    return table;
}

const EscapeTable &xmlAttributeTable() {
    static const EscapeTable table = [] {
        EscapeTable built;
        built.set('&', "&amp;");
        built.set('<', "&lt;");
        built.set('>', "&gt;");
        built.set('"', "&quot;");
        for (unsigned int byte = 0; byte < 0x20; ++byte) {
            // U+2400 + byte in UTF-8: E2 90 80+byte.
            const char picture[] = {'\xE2', '\x90', static_cast<char>(0x80 + byte)};
            built.set(static_cast<unsigned char>(byte), std::string(picture, sizeof(picture)));
        }
        built.set('\t', "&#9;");
        built.set('\n', "&#10;");
        built.set('\r', "&#13;");
        return built;
    }();
    return table;
}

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

// The character at `at` (a byte above 0x7F) by the UTF-8 rule, appended;
// returns the number of bytes it took.
std::size_t appendReportCharacter(const std::string &text, std::size_t at, std::string &out) {
    const std::size_t length = appendUtf8Sequence(text, at, out);
    if (length != 0)
        return length;
    appendTwoByteCharacter(static_cast<unsigned char>(text[at]), out);
    return 1;
}

// The same inside a handler's argument, where a control character (a stray
// byte of 0x80 to 0x9F stands for one too) is its \u escape.
std::size_t appendArgumentCharacter(const std::string &text, std::size_t at, std::string &out) {
    const std::size_t length = utf8SequenceLength(text, at);
    const unsigned int character =
        length == 0 ? static_cast<unsigned char>(text[at]) : utf8CodePoint(text, at, length);
    if (isControlCharacter(character)) {
        out += unicodeEscape(character);
        return length == 0 ? 1 : length;
    }
    return appendReportCharacter(text, at, out);
}

// One pass over the text: runs of bytes that stay are appended whole, an
// ASCII byte with a replacement is replaced, and the character at a byte
// above 0x7F goes through `character`, which returns its length.
//
// The scan for a run stops at a NUL too: the text's terminating NUL then
// ends it without a bound check per byte, and a NUL inside the text that
// the table keeps is taken into the run.
template <typename Character>
void appendEscaped(const std::string &text, std::string &out, const EscapeTable &table,
                   Character character) {
    const char *const data = text.data();
    const std::size_t size = text.size();
    const bool *const stops = table.scanStops;
    const auto stopsScan = [stops](char c) { return stops[static_cast<unsigned char>(c)]; };
    std::size_t at = 0;
    std::size_t run = 0;
    while (at < size) {
        while (!stopsScan(data[run]) && !stopsScan(data[run + 1]) && !stopsScan(data[run + 2]) &&
               !stopsScan(data[run + 3]))
            run += 4;
        while (!stopsScan(data[run]))
            ++run;
        const unsigned char byte = static_cast<unsigned char>(data[run]);
        if (run < size && !table.stops[byte]) {
            ++run;
            continue;
        }
        out.append(data + at, run - at);
        if (run == size)
            return;
        if (byte < 0x80) {
            out += table.replacement[byte];
            at = run + 1;
        } else {
            at = run + character(text, run, out);
        }
        run = at;
    }
}

template <typename Append> std::string escapedCopy(const std::string &text, Append append) {
    std::string out;
    out.reserve(text.size());
    append(text, out);
    return out;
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

void appendUtf8ReportText(const std::string &text, std::string &out) {
    appendEscaped(text, out, utf8Table(), appendReportCharacter);
}

void appendHtmlEntityEscape(const std::string &text, std::string &out) {
    appendEscaped(text, out, htmlEntityTable(), appendReportCharacter);
}

void appendHtmlArgumentEscape(const std::string &text, std::string &out) {
    appendEscaped(text, out, htmlArgumentTable(), appendArgumentCharacter);
}

void appendXmlAttributeEscape(const std::string &text, std::string &out) {
    appendEscaped(text, out, xmlAttributeTable(), appendReportCharacter);
}

std::string utf8ReportText(const std::string &text) {
    return escapedCopy(text, appendUtf8ReportText);
}

std::string htmlEntityEscape(const std::string &text) {
    return escapedCopy(text, appendHtmlEntityEscape);
}

std::string htmlArgumentEscape(const std::string &text) {
    return escapedCopy(text, appendHtmlArgumentEscape);
}

std::string xmlAttributeEscape(const std::string &text) {
    return escapedCopy(text, appendXmlAttributeEscape);
}

void writeReportText(Common::OutputStream &stream, const std::string &text) {
    if (!text.empty())
        stream.write(text.data(), text.size());
}

namespace {

// The storage the thread's last buffer left, empty while a buffer holds it.
thread_local std::string reportTextSpare;

} // namespace

ReportTextBuffer::ReportTextBuffer(Common::OutputStream &stream) : m_stream(stream), m_text() {
    m_text.swap(reportTextSpare);
    if (m_text.capacity() < 2 * SpillSize)
        m_text.reserve(2 * SpillSize);
}

ReportTextBuffer::~ReportTextBuffer() {
    // A buffer grown by one large piece lets its storage go; of two nested
    // buffers, the larger storage stays.
    if (m_text.capacity() <= 4 * SpillSize && m_text.capacity() > reportTextSpare.capacity()) {
        m_text.clear();
        m_text.swap(reportTextSpare);
    }
}

void ReportTextBuffer::spillWords() {
    const std::size_t words = m_text.size() & ~static_cast<std::size_t>(7);
    m_stream.write(m_text.data(), words);
    m_text.erase(0, words);
}

void ReportTextBuffer::flush() {
    writeReportText(m_stream, m_text);
    m_text.clear();
}

} // namespace OSTRAPLN_PRIVATE
