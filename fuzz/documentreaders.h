/*
 * Decodes report texts back to the characters they stand for, so that they can be compared with
 * what ruleCharacters() and ruleText() derive from the raw input. The XML and JSON readers are
 * recursive descents that share one cursor, m_at: each method starts where the one before stopped
 * and leaves the cursor behind what it took. The first failure stores its message and false
 * travels up through every caller, so parsing stops there. The handler functions work in two
 * layers, HTML references first and JavaScript escapes second, and pass their place by reference.
 * Results are appended to the caller's containers, and what was decoded before a failure stays in
 * them.
 */
#ifndef VARDEX_FUZZ_DOCUMENTREADERS_H
#define VARDEX_FUZZ_DOCUMENTREADERS_H

// Strict readers of the report documents for the fuzz targets, written apart
// from the writers: the XML report (well-formed XML 1.0 in UTF-8, its
// attribute values decoded), JSON (RFC 8259, its strings decoded) and the
// onclick handlers of the HTML fragment (each a call of a viewer function
// with single-quoted JavaScript strings, decoded). Each reader answers false
// and names what it met when a document does not read; the texts it decoded
// come out in UTF-8. And the UTF-8 rule of the report documents, as the
// characters a text stands for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DocumentReaders {

// ---- characters ----

inline void appendUtf8(std::uint32_t character, std::string &out) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        // The lead byte carries the top bits and each following byte six more under the mark 0x80.
        // U+20AC gives 0xE0|0x2, 0x80|0x02 and 0x80|0x2C, that is E2 82 AC.
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// Decodes the character at `at` when the bytes there are the shortest UTF-8
// form of a scalar value; false otherwise.
inline bool decodeUtf8(const std::string &text, std::size_t &at, std::uint32_t &character) {
    // The caller must make sure that at is inside the text. On failure at keeps its value, which
    // ruleCharacters() relies on to take the byte alone, while character may already hold a
    // partial value.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t count = 0;
    // The smallest character that needs this many bytes. Without it the overlong form C0 80 would
    // decode to 0 instead of being refused.
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        character = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        count = 1;
        minimum = 0x80;
        character = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 2;
        minimum = 0x800;
        character = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 3;
        minimum = 0x10000;
        character = lead & 0x07;
    } else {
        return false;
    }
    // The lead byte itself counts among the bytes left, so equality is already too short: a lead
    // with count 2 needs three bytes, and two left fail here before the loop could read past the
    // end.
    if (text.size() - at <= count)
        return false;
    for (std::size_t next = 1; next <= count; ++next) {
        const unsigned char byte = static_cast<unsigned char>(text[at + next]);
        if ((byte & 0xC0) != 0x80)
            return false;
        character = (character << 6) | (byte & 0x3F);
    }
    // The bit patterns alone also admit overlong forms, the surrogates and values above U+10FFFF
    // (F4 90 80 80 gives 0x110000), so the finished value is checked.
    if (character < minimum || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    at += count + 1;
    return true;
}

// The characters the report documents write for a text's bytes: each valid
// UTF-8 sequence its character (U+FFFE and U+FFFF as U+FFFD), each other
// byte the character of its value.
inline std::vector<std::uint32_t> ruleCharacters(const std::string &text) {
    std::vector<std::uint32_t> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t character = 0;
        // Only the one byte is taken and decoding starts again at the next. E2 82 41 therefore
        // becomes U+00E2, U+0082 and "A": the broken sequence does not swallow the letter after
        // it.
        if (!decodeUtf8(text, at, character))
            character = static_cast<unsigned char>(text[at++]);
        characters.push_back(character == 0xFFFE || character == 0xFFFF ? 0xFFFD : character);
    }
    return characters;
}

inline std::string ruleText(const std::string &text) {
    std::string out;
    for (std::uint32_t character : ruleCharacters(text))
        appendUtf8(character, out);
    return out;
}

// The character of a one-letter escape, from a table of letter and
// character pairs; false for a letter not in it.
inline bool simpleEscape(const char *table, char escape, std::string &out) {
    // The table is read two characters at a time up to its end mark, so it must hold whole pairs
    // and no pair can begin with a NUL. That is why javaScriptString() handles the escape \0 by
    // itself.
    for (const char *pair = table; *pair != '\0'; pair += 2)
        if (escape == pair[0]) {
            out += pair[1];
            return true;
        }
    return false;
}

// The whole text is UTF-8 without U+FFFE and U+FFFF.
inline bool documentUtf8(const std::string &text, std::string &error) {
    for (std::size_t at = 0; at < text.size();) {
        // decodeUtf8() moves at past U+FFFE and U+FFFF before they are refused, so the error needs
        // the place kept from before the call.
        const std::size_t start = at;
        std::uint32_t character = 0;
        if (!decodeUtf8(text, at, character) || character == 0xFFFE || character == 0xFFFF) {
            error = "no UTF-8 character at byte " + std::to_string(start);
            return false;
        }
    }
    return true;
}

// What the readers share: the text, the place in it, the error and the
// white space both formats know.
class TextReader {
public:
    const std::string &error() const { return m_error; }

protected:
    explicit TextReader(const std::string &text) : m_text(text) {}

    // Returns false so that a caller can record the error and leave in one statement. The place
    // given is the cursor at that moment, which may lie behind the faulty item: reference() has
    // already passed the ";" when it reports an unknown entity.
    bool fail(const std::string &what) {
        m_error = what + " at byte " + std::to_string(m_at);
        return false;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skipSpace() {
        while (m_at < m_text.size() && isSpace(m_text[m_at]))
            ++m_at;
    }

    // Nothing but white space up to the end.
    bool atEnd() {
        skipSpace();
        return m_at == m_text.size() || fail("text after the document");
    }

    // A reference, not a copy: the text given to the constructor must outlive the reader, and a
    // temporary string would be gone before the read.
    const std::string &m_text;
    std::size_t m_at = 0;
    std::string m_error;
};

// ---- XML ----

class XmlReader : public TextReader {
public:
    explicit XmlReader(const std::string &text) : TextReader(text) {}

    // The document: the declaration, one element, white space around. The
    // attribute values, decoded, in document order.
    bool read(std::vector<std::string> &values) {
        // Compared byte for byte, so another spelling of the declaration, a byte order mark or a
        // blank ahead of it is refused.
        const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        if (m_text.compare(0, declaration.size(), declaration) != 0)
            return fail("no declaration");
        m_at = declaration.size();
        skipSpace();
        return element(values, 0) && atEnd();
    }

private:
    static bool isNameCharacter(char c, bool first) {
        // Digits, "-" and "." may continue a name but not begin it. Names are limited to ASCII
        // letters here.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
               (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
    }
    static bool isXmlCharacter(std::uint32_t c) {
        // Leaves out the other control characters, the surrogates, U+FFFE and U+FFFF. The rule
        // holds for references as well as literal characters, so &#1; is refused like the raw
        // byte.
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    bool name(std::string &out) {
        const std::size_t start = m_at;
        // The second argument is true only while nothing has been taken yet, which applies the
        // stricter rule to the first character.
        while (m_at < m_text.size() && isNameCharacter(m_text[m_at], m_at == start))
            ++m_at;
        out = m_text.substr(start, m_at - start);
        return !out.empty() || fail("no name");
    }

    // A reference after its "&", decoded.
    bool reference(std::string &out) {
        const std::size_t end = m_text.find(';', m_at);
        // The limit also keeps the number below from overflowing 32 bits: ten characters leave at
        // most eight hexadecimal digits after "#x" or nine decimal digits after "#", so 999999999
        // is the largest decimal value.
        if (end == std::string::npos || end - m_at > 10)
            return fail("unterminated reference");
        const std::string body = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        static const char *const named[][2] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        for (const auto &entity : named)
            if (body == entity[0]) {
                out += entity[1];
                return true;
            }
        if (body.size() < 2 || body[0] != '#')
            return fail("unknown entity " + body);
        // Only a small x marks hexadecimal. With "#X41" the X is taken as a decimal digit and
        // refused.
        const bool hex = body[1] == 'x';
        std::uint32_t character = 0;
        std::size_t digits = 0;
        for (std::size_t i = hex ? 2 : 1; i < body.size(); ++i, ++digits) {
            const char c = body[i];
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            if (value < 0)
                return fail("bad character reference " + body);
            // For "#x41" this runs 0*16+4 = 4, then 4*16+1 = 65, the letter A.
            character = character * (hex ? 16 : 10) + std::uint32_t(value);
        }
        // The digit count catches "#x" with nothing after it, for which the loop never runs.
        if (digits == 0 || !isXmlCharacter(character))
            return fail("reference to no XML character " + body);
        appendUtf8(character, out);
        return true;
    }

    // An attribute value after its opening quote; literal white space is
    // normalised to a blank, as an XML processor does.
    bool attributeValue(std::string &out) {
        for (;;) {
            if (m_at >= m_text.size())
                return fail("unterminated attribute value");
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '<')
                return fail("'<' in an attribute value");
            // A decoded reference goes to the value directly and skips the blank rule below, so a
            // line feed written as &#xA; stays a line feed while a literal one becomes a blank.
            if (c == '&') {
                ++m_at;
                if (!reference(out))
                    return false;
                continue;
            }
            std::uint32_t character = 0;
            if (!decodeUtf8(m_text, m_at, character) || !isXmlCharacter(character))
                return fail("no XML character");
            if (character == 0x9 || character == 0xA || character == 0xD)
                character = ' ';
            appendUtf8(character, out);
        }
    }

    bool element(std::vector<std::string> &values, int depth) {
        // Bounds the recursion, so that deeply nested input ends in an error and not in an
        // exhausted stack. The root has depth 0, so 201 nested levels are accepted.
        if (depth > 200)
            return fail("too deep");
        if (m_at >= m_text.size() || m_text[m_at] != '<')
            return fail("no element");
        ++m_at;
        std::string tag;
        if (!name(tag))
            return false;
        std::vector<std::string> names;
        for (;;) {
            // Kept to see whether skipSpace() moved. A blank is required ahead of each attribute,
            // including between two of them, but not ahead of ">" or "/>", which are tested first.
            const std::size_t before = m_at;
            skipSpace();
            if (m_text.compare(m_at, 2, "/>") == 0) {
                m_at += 2;
                return true;
            }
            if (m_at < m_text.size() && m_text[m_at] == '>') {
                ++m_at;
                break;
            }
            if (m_at == before)
                return fail("no blank before an attribute");
            std::string attribute;
            if (!name(attribute))
                return false;
            // An attribute may occur once in a tag. The list belongs to this one element, so
            // children may use the same names again.
            for (const std::string &seen : names)
                if (seen == attribute)
                    return fail("attribute " + attribute + " twice");
            names.push_back(attribute);
            // The value must follow the name as =" with no blanks around the equals sign, and
            // single quotes are refused.
            if (m_text.compare(m_at, 2, "=\"") != 0)
                return fail("no quoted value");
            m_at += 2;
            std::string value;
            if (!attributeValue(value))
                return false;
            values.push_back(value);
        }
        // Content: white space and elements only.
        for (;;) {
            skipSpace();
            if (m_text.compare(m_at, 2, "</") == 0) {
                m_at += 2;
                std::string closing;
                if (!name(closing))
                    return false;
                if (closing != tag)
                    return fail("</" + closing + "> closes <" + tag + ">");
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] != '>')
                    return fail("unclosed end tag");
                ++m_at;
                return true;
            }
            // Whatever is not an end tag must be a child. Text content, a comment or the end of
            // the input therefore fails inside this call, which is also how the loop ends on a
            // document cut short.
            if (!element(values, depth + 1))
                return false;
        }
    }
};

// ---- JSON ----

class JsonReader : public TextReader {
public:
    explicit JsonReader(const std::string &text) : TextReader(text) {}

    // One value and nothing but white space after it; every string, keys
    // included, decoded in document order.
    bool read(std::vector<std::string> &strings) { return value(strings, 0) && atEnd(); }

private:
    bool literal(const char *word) {
        const std::string text = word;
        if (m_text.compare(m_at, text.size(), text) != 0)
            return fail("no value");
        m_at += text.size();
        return true;
    }

    bool hexQuad(std::uint32_t &unit) {
        // Checked for all four digits at once, so the loop can read without testing the end each
        // time.
        if (m_text.size() - m_at < 4)
            return fail("short \\u escape");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return fail("bad \\u escape");
            unit = unit * 16 + std::uint32_t(digit);
        }
        return true;
    }

    // The caller has already seen the opening quote at the cursor; it is skipped here without a
    // test.
    bool string(std::string &out) {
        ++m_at; // the opening quote
        for (;;) {
            if (m_at >= m_text.size())
                return fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                std::uint32_t character = 0;
                if (!decodeUtf8(m_text, m_at, character))
                    return fail("no UTF-8 in a string");
                appendUtf8(character, out);
                continue;
            }
            if (m_text.size() - m_at < 2)
                return fail("unterminated escape");
            const char escape = m_text[m_at + 1];
            m_at += 2;
            // The pairs are the one-letter escapes of JSON, with "/" among them. The letter u is
            // not in the table and falls through to the code below.
            if (simpleEscape("\"\"\\\\//b\bf\fn\nr\rt\t", escape, out))
                continue;
            if (escape != 'u')
                return fail("bad escape");
            std::uint32_t unit = 0;
            if (!hexQuad(unit))
                return false;
            // A low half is valid only directly after a high one, where the block below takes it,
            // so one met here stands alone.
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return fail("lone low surrogate");
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                std::uint32_t low = 0;
                if (m_text.compare(m_at, 2, "\\u") != 0)
                    return fail("lone high surrogate");
                m_at += 2;
                if (!hexQuad(low))
                    return false;
                if (low < 0xDC00 || low > 0xDFFF)
                    return fail("lone high surrogate");
                // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(unit, out);
        }
    }

    bool number() {
        const std::size_t start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        while (m_at < m_text.size() &&
               ((m_text[m_at] >= '0' && m_text[m_at] <= '9') || m_text[m_at] == '.' ||
                m_text[m_at] == 'e' || m_text[m_at] == 'E' || m_text[m_at] == '+' ||
                m_text[m_at] == '-'))
            ++m_at;
        return m_at > start || fail("no value");
    }

    bool value(std::vector<std::string> &strings, int depth) {
        if (depth > 200)
            return fail("too deep");
        skipSpace();
        if (m_at >= m_text.size())
            return fail("no value");
        const char c = m_text[m_at];
        if (c == '"') {
            // The entry is added before it is decoded, which puts a key ahead of the strings in
            // its value: {"a":["b"],"c":1} gives a, b, c. The reference from back() stays valid
            // because string() does not touch the list.
            strings.push_back(std::string());
            return string(strings.back());
        }
        if (c == 't')
            return literal("true");
        if (c == 'f')
            return literal("false");
        if (c == 'n')
            return literal("null");
        // Any other character ends up here too, and number() answers "no value" when it can take
        // nothing.
        if (c != '{' && c != '[')
            return number();
        const bool object = c == '{';
        const char close = object ? '}' : ']';
        ++m_at;
        skipSpace();
        // An empty object or array is settled only here, ahead of the loop. After a comma the loop
        // demands another item, so [1,] fails with "no value" and {"a":1,} with "no key".
        if (m_at < m_text.size() && m_text[m_at] == close) {
            ++m_at;
            return true;
        }
        for (;;) {
            if (object) {
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] != '"')
                    return fail("no key");
                strings.push_back(std::string());
                if (!string(strings.back()))
                    return false;
                skipSpace();
                if (m_at >= m_text.size() || m_text[m_at] != ':')
                    return fail("no ':'");
                ++m_at;
            }
            if (!value(strings, depth + 1))
                return false;
            skipSpace();
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                ++m_at;
                continue;
            }
            if (m_at < m_text.size() && m_text[m_at] == close) {
                ++m_at;
                return true;
            }
            return fail("no ',' or close");
        }
    }
};

// ---- the HTML fragment's handlers ----

// Decodes the HTML character references of an attribute value.
inline bool decodeHtmlAttribute(const std::string &value, std::string &out, std::string &error) {
    for (std::size_t at = 0; at < value.size();) {
        if (value[at] != '&') {
            out += value[at++];
            continue;
        }
        const std::size_t end = value.find(';', at);
        // The "&" counts here, so at most nine characters remain for the body. The digits then
        // stay far below the range of std::stoul, which would throw on a number too large.
        if (end == std::string::npos || end - at > 10) {
            error = "unterminated reference";
            return false;
        }
        const std::string body = value.substr(at + 1, end - at - 1);
        at = end + 1;
        static const char *const named[][2] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"nbsp", "\xC2\xA0"}};
        bool done = false;
        for (const auto &entity : named)
            if (body == entity[0]) {
                out += entity[1];
                done = true;
            }
        if (done)
            continue;
        if (body.size() < 2 || body[0] != '#') {
            error = "unknown entity " + body;
            return false;
        }
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string digits = body.substr(hex ? 2 : 1);
        // Checked before the conversion, since std::stoul throws on text without digits and
        // silently stops at a foreign character.
        if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF"
                                                           : "0123456789") != std::string::npos) {
            error = "bad character reference " + body;
            return false;
        }
        appendUtf8(std::uint32_t(std::stoul(digits, nullptr, hex ? 16 : 10)), out);
    }
    return true;
}

// A single-quoted JavaScript string at `at`, decoded; at then follows it.
inline bool javaScriptString(const std::string &text, std::size_t &at, std::string &out,
                             std::string &error) {
    if (at >= text.size() || text[at] != '\'') {
        error = "no string";
        return false;
    }
    ++at;
    for (;;) {
        if (at >= text.size()) {
            error = "unterminated string";
            return false;
        }
        const char c = text[at];
        if (c == '\'') {
            ++at;
            return true;
        }
        // The last two are U+2028 and U+2029 in UTF-8, compared as bytes because this loop copies
        // bytes and does not decode characters.
        if (c == '\n' || c == '\r' || text.compare(at, 3, "\xE2\x80\xA8") == 0 ||
            text.compare(at, 3, "\xE2\x80\xA9") == 0) {
            error = "line end in a string";
            return false;
        }
        if (c != '\\') {
            out += c;
            ++at;
            continue;
        }
        if (at + 1 >= text.size()) {
            error = "unterminated escape";
            return false;
        }
        const char escape = text[at + 1];
        at += 2;
        if (simpleEscape("\\\\''\"\"n\nr\rt\tb\bf\fv\v", escape, out))
            continue;
        // \0 is a NUL only when no digit follows. With one, as in \01, it falls through to a width
        // of 0 and is refused.
        if (escape == '0' && (at >= text.size() || text[at] < '0' || text[at] > '9')) {
            out += '\0';
            continue;
        }
        const std::size_t width = escape == 'x' ? 2 : escape == 'u' ? 4 : 0;
        // substr() gives fewer digits at the end of the text, which the size test below turns into
        // an error.
        const std::string digits = width == 0 ? std::string() : text.substr(at, width);
        if (width == 0 || digits.size() != width ||
            digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            error = "bad escape";
            return false;
        }
        at += width;
        // The number is a character and not a byte, so \xE9 is added as C3 A9.
        appendUtf8(std::uint32_t(std::stoul(digits, nullptr, 16)), out);
    }
}

// One handler call: the function's name, then its decoded arguments.
struct HandlerCall {
    std::string function;
    std::vector<std::string> arguments;
};

// Every onclick handler of the fragment, each a call of a viewer function
// with string arguments and nothing else.
inline bool readHandlers(const std::string &fragment, std::vector<HandlerCall> &calls,
                         std::string &error) {
    const std::string opening = "onclick=\"";
    for (std::size_t at = fragment.find(opening); at != std::string::npos;
         at = fragment.find(opening, at)) {
        at += opening.size();
        // The attribute ends at the first raw quote, so this search must come before decoding: a
        // quote inside the handler is still written as a reference at this point.
        const std::size_t end = fragment.find('"', at);
        if (end == std::string::npos) {
            error = "unterminated onclick";
            return false;
        }
        std::string handler;
        // HTML comes off before JavaScript, the order in which a browser does it.
        // ScrollToKVRReportDevice(&#39;a\x26b&#39;); first becomes a call with 'a\x26b', and
        // javaScriptString() then yields a&b.
        if (!decodeHtmlAttribute(fragment.substr(at, end - at), handler, error))
            return false;
        at = end + 1;
        const std::size_t open = handler.find('(');
        HandlerCall call;
        call.function = handler.substr(0, open);
        // Without a bracket substr() has returned the whole handler, and open + 1 would be no
        // usable place, so that case must leave here.
        if (open == std::string::npos || (call.function != "ScrollToKVRReportTop" &&
                                          call.function != "ScrollToKVRReportDevice" &&
                                          call.function != "ScrollToKVRReportDeviceSection")) {
            error = "no viewer call: " + handler;
            return false;
        }
        std::size_t next = open + 1;
        while (next < handler.size() && handler[next] == '\'') {
            call.arguments.push_back(std::string());
            if (!javaScriptString(handler, next, call.arguments.back(), error))
                return false;
            if (next < handler.size() && handler[next] == ',')
                ++next;
        }
        // All that remains must be exactly this ending, so a second statement or a blank is
        // refused. A call without arguments passes the loop untouched and is tested from its
        // bracket on.
        if (handler.compare(next, std::string::npos, ");") != 0) {
            error = "the call does not end: " + handler;
            return false;
        }
        calls.push_back(call);
    }
    return true;
}

} // namespace DocumentReaders

#endif
