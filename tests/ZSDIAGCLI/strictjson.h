#ifndef VARDEX_TESTS_ZSDIAGCLI_STRICTJSON_H
#define VARDEX_TESTS_ZSDIAGCLI_STRICTJSON_H

// A strict reader of JSON documents (RFC 8259) for the tests of the tool's
// JSON outputs: one value with nothing but white space around it; strings
// in double quotes, without raw control characters, with only the escapes
// the grammar has and their \u surrogates paired; numbers by the grammar
// (no leading zeros, no lone sign or point); no trailing commas, no
// duplicate keys in an object; the bytes above 127 well-formed UTF-8. It
// answers false and says what it met where when a document does not read.
//
//   StrictJson::Value document;
//   std::string error;
//   ASSERT_TRUE(StrictJson::parse(text, document, error)) << error;
//   document.at("RISData").at("ControllerList").items.size()

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace StrictJson {

struct Value {
    enum Kind { NULL_VALUE, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };
    Kind kind = NULL_VALUE;
    std::string text;              // a string decoded, a number or literal as written
    std::vector<std::string> keys; // an object's keys, in order
    std::vector<Value> items;      // an array's elements, an object's values

    // The value of a key of an object; a null value when there is none.
    const Value &at(const std::string &key) const {
        static const Value none;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return items[i];
        return none;
    }
};

class Parser {
public:
    explicit Parser(const std::string &text) : m_text(text) {}

    bool document(Value &out) {
        if (!value(out, 0))
            return false;
        space();
        return m_at == m_text.size() || fail("text after the document");
    }

    const std::string &error() const { return m_error; }

private:
    const std::string &m_text;
    size_t m_at = 0;
    std::string m_error;

    bool fail(const std::string &what) {
        if (m_error.empty())
            m_error = what + " at byte " + std::to_string(m_at);
        return false;
    }

    bool more() const { return m_at < m_text.size(); }
    char next() const { return more() ? m_text[m_at] : '\0'; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    void space() {
        while (more() && (next() == ' ' || next() == '\t' || next() == '\n' || next() == '\r'))
            ++m_at;
    }

    bool value(Value &out, int depth) {
        if (depth > 100)
            return fail("nesting too deep");
        space();
        switch (next()) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            out.kind = Value::STRING;
            return string(out.text);
        case 't':
            return literal("true", Value::BOOLEAN, out);
        case 'f':
            return literal("false", Value::BOOLEAN, out);
        case 'n':
            return literal("null", Value::NULL_VALUE, out);
        default:
            return number(out);
        }
    }

    bool literal(const char *word, Value::Kind kind, Value &out) {
        const std::string expected = word;
        if (m_text.compare(m_at, expected.size(), expected) != 0)
            return fail("no value");
        m_at += expected.size();
        out.kind = kind;
        out.text = expected;
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(Value &out) {
        const size_t start = m_at;
        if (next() == '-')
            ++m_at;
        if (next() == '0') {
            ++m_at;
        } else if (digit(next())) {
            while (digit(next()))
                ++m_at;
        } else {
            return fail("no value");
        }
        if (next() == '.') {
            ++m_at;
            if (!digit(next()))
                return fail("no digit after the point");
            while (digit(next()))
                ++m_at;
        }
        if (next() == 'e' || next() == 'E') {
            ++m_at;
            if (next() == '+' || next() == '-')
                ++m_at;
            if (!digit(next()))
                return fail("no digit in the exponent");
            while (digit(next()))
                ++m_at;
        }
        if (digit(next()))
            return fail("leading zero");
        out.kind = Value::NUMBER;
        out.text = m_text.substr(start, m_at - start);
        return true;
    }

    bool hex4(uint32_t &unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++m_at) {
            const char c = next();
            const int nibble = digit(c)               ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (nibble < 0)
                return fail("bad \\u escape");
            unit = unit * 16 + uint32_t(nibble);
        }
        return true;
    }

    static void utf8(uint32_t c, std::string &out) {
        if (c < 0x80) {
            out += char(c);
            return;
        }
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else {
            if (c < 0x10000) {
                out += char(0xE0 | (c >> 12));
            } else {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
            }
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }

    // One well-formed UTF-8 sequence of two to four bytes, copied.
    bool multibyte(std::string &out) {
        const unsigned char lead = static_cast<unsigned char>(next());
        const size_t count = lead >= 0xC2 && lead <= 0xDF   ? 1
                             : lead >= 0xE0 && lead <= 0xEF ? 2
                             : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                            : 0;
        if (count == 0 || m_at + count >= m_text.size())
            return fail("no UTF-8");
        uint32_t c = lead & (0x3F >> count);
        for (size_t i = 1; i <= count; ++i) {
            const unsigned char b = static_cast<unsigned char>(m_text[m_at + i]);
            if ((b & 0xC0) != 0x80)
                return fail("no UTF-8");
            c = (c << 6) | (b & 0x3F);
        }
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[count] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return fail("no UTF-8");
        out.append(m_text, m_at, count + 1);
        m_at += count + 1;
        return true;
    }

    bool string(std::string &out) {
        ++m_at; // the opening quote
        for (;;) {
            if (!more())
                return fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(next());
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return fail("raw control character in a string");
            if (c >= 0x80) {
                if (!multibyte(out))
                    return false;
                continue;
            }
            ++m_at;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (!more())
                return fail("unterminated string");
            const char escape = next();
            ++m_at;
            const std::string simple = "\"\\/bfnrt";
            const std::string meant = "\"\\/\b\f\n\r\t";
            const size_t which = simple.find(escape);
            if (which != std::string::npos) {
                out += meant[which];
                continue;
            }
            if (escape != 'u')
                return fail("bad escape");
            uint32_t unit = 0;
            if (!hex4(unit))
                return false;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return fail("lone low surrogate");
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                uint32_t low = 0;
                if (m_text.compare(m_at, 2, "\\u") != 0)
                    return fail("lone high surrogate");
                m_at += 2;
                if (!hex4(low))
                    return false;
                if (low < 0xDC00 || low > 0xDFFF)
                    return fail("lone high surrogate");
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            utf8(unit, out);
        }
    }

    // The members of an array or object up to its closing bracket; the
    // opening one is at m_at.
    bool array(Value &out, int depth) {
        out.kind = Value::ARRAY;
        ++m_at;
        space();
        if (next() == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1))
                return false;
            space();
            if (next() == ']') {
                ++m_at;
                return true;
            }
            if (next() != ',')
                return fail("no ',' or ']'");
            ++m_at;
        }
    }

    bool object(Value &out, int depth) {
        out.kind = Value::OBJECT;
        ++m_at;
        space();
        if (next() == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            space();
            if (next() != '"')
                return fail("no key");
            std::string key;
            if (!string(key))
                return false;
            for (const std::string &seen : out.keys)
                if (seen == key)
                    return fail("key \"" + key + "\" twice");
            space();
            if (next() != ':')
                return fail("no ':'");
            ++m_at;
            out.keys.push_back(key);
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1))
                return false;
            space();
            if (next() == '}') {
                ++m_at;
                return true;
            }
            if (next() != ',')
                return fail("no ',' or '}'");
            ++m_at;
        }
    }
};

// Reads the whole text as one JSON document into out; false with the error
// (what was met, at which byte) when it does not read.
inline bool parse(const std::string &text, Value &out, std::string &error) {
    Parser parser(text);
    out = Value();
    const bool read = parser.document(out);
    error = parser.error();
    return read;
}

} // namespace StrictJson

#endif
