#include "stringutils.h"

#include "lcngordr.h"
#include "safec.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

// Characters reach the C classification functions as unsigned char values:
// in the C locale this classifies every char exactly as its sign-extended
// value would, without relying on the library accepting negative indexes.

bool IsTrimmable(int c) {
    if (c == 0)
        return true;
    if (c < -128 || c > 255)
        return false;
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsZero(int c) { return c == '0'; }

unsigned char nearestMultipleOf5Percent(unsigned char percent) {
    return Common::roundToMultipleOf5(&percent);
}

namespace Common {

namespace {

int lowerOf(char c) { return asciiLower(c); }

bool isDecimalDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// True when the n characters at a and b match ignoring case.
bool sameIgnoringCase(const char *a, const char *b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (lowerOf(a[i]) != lowerOf(b[i]))
            return false;
    return true;
}

// Value of at most maxDigits hexadecimal digits read from the end of the text
// after the optional prefix.
unsigned long hexTail(const std::string &text, unsigned int maxDigits) {
    std::size_t start = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        start = 2;
    else if (text.size() > 1 && (text[0] == 'x' || text[0] == 'X'))
        start = 1;
    unsigned long value = 0;
    unsigned int digits = 0;
    for (std::size_t i = text.size(); i > start && digits < maxDigits; ++digits) {
        const int d = hexDigitValue(text[--i]);
        if (d < 0)
            break;
        value |= static_cast<unsigned long>(d) << (4 * digits);
    }
    return value;
}

std::string cutAtNul(std::string text) {
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

bool isLineWhitespace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimLeft(const std::string &text) {
    std::size_t first = 0;
    while (first < text.size() && IsTrimmable(text[first]))
        ++first;
    return text.substr(first);
}

std::string trimRight(const std::string &text) {
    std::size_t end = text.size();
    while (end > 0 && IsTrimmable(text[end - 1]))
        --end;
    return text.substr(0, end);
}

std::string trim(const std::string &text) { return trimLeft(trimRight(text)); }

std::string trimLeadingZeros(const std::string &text) {
    std::size_t first = 0;
    while (first < text.size() && IsZero(text[first]))
        ++first;
    return text.substr(first);
}

std::string toLower(const std::string &text) {
    std::string out(text);
    char *const at = &out[0];
    const std::size_t size = out.size();
    for (std::size_t i = 0; i < size; ++i)
        at[i] = asciiLower(at[i]);
    return out;
}

std::string printablePrefix(const std::string &text) {
    std::string out;
    appendPrintablePrefix(text, out);
    return out;
}

void appendPrintablePrefix(const std::string &text, std::string &out) {
    // Eight bytes a step while none of them is below 32 or above 126: a
    // byte below 32 sets its high bit in word - 0x20.., one above 126 in
    // word + 0x01.. (or has it set already). A carry between bytes can only
    // make a step stop early, at a word the bytes below look through.
    const std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t highs = 0x8080808080808080ull;
    const char *const data = text.data();
    const std::size_t size = text.size();
    std::size_t length = 0;
    for (std::uint64_t word; length + 8 <= size; length += 8) {
        std::memcpy(&word, data + length, 8);
        if ((((word - 0x20 * ones) & ~word) | word | (word + ones)) & highs)
            break;
    }
    while (length < size && !isUnprintableByte(data[length]))
        ++length;
    out.append(data, length);
}

std::string toUpper(const std::string &text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = asciiUpper(out[i]);
    return out;
}

template <typename T> void parseInteger(T &value, const std::string &text) {
    std::size_t i = 0;
    const std::size_t size = text.size();
    while (i < size && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    value = 0;
    for (; i < size && isDecimalDigit(text[i]); ++i)
        value = static_cast<T>(value * 10u + static_cast<unsigned int>(text[i] - '0'));
    if (negative)
        value = static_cast<T>(T(0) - value);
}

template <typename T> T toInteger(const std::string &text) {
    T value = 0;
    parseInteger(value, text);
    return value;
}

template void parseInteger<unsigned char>(unsigned char &, const std::string &);
template void parseInteger<unsigned short>(unsigned short &, const std::string &);
template void parseInteger<unsigned int>(unsigned int &, const std::string &);
template void parseInteger<unsigned long>(unsigned long &, const std::string &);
template unsigned char toInteger<unsigned char>(const std::string &);
template unsigned short toInteger<unsigned short>(const std::string &);
template unsigned int toInteger<unsigned int>(const std::string &);
template unsigned long toInteger<unsigned long>(const std::string &);

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <typename T> std::string toHexString(const T &value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    const bool little = hostIsLittleEndian();
    // The digits of "%02X", from a table: device addresses are made of
    // these, a few thousand times per discovery.
    static const char DIGITS[] = "0123456789ABCDEF";
    char out[2 * sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const unsigned char b = little ? bytes[sizeof(T) - 1 - i] : bytes[i];
        out[2 * i] = DIGITS[b >> 4];
        out[2 * i + 1] = DIGITS[b & 0x0f];
    }
    return std::string(out, sizeof out);
}

template std::string toHexString<unsigned char>(const unsigned char &);
template std::string toHexString<unsigned short>(const unsigned short &);
template std::string toHexString<unsigned int>(const unsigned int &);

unsigned char hexStringToUInt32(const std::string &text, unsigned int *value) {
    const std::size_t length = std::strlen(text.c_str());
    if (length == 0)
        return 1;
    if (length > 8)
        return 2;
    *value = 0;
    unsigned int weight = 1;
    for (std::size_t i = length; i > 0; --i) {
        const int d = hexDigitValue(text[i - 1]);
        if (d < 0)
            return 4;
        *value += static_cast<unsigned int>(d) * weight;
        weight *= 16;
    }
    return 0;
}

unsigned char hexToUInt8(const std::string &text) {
    return static_cast<unsigned char>(hexTail(text, 2));
}

unsigned short hexToUInt16(const std::string &text) {
    return static_cast<unsigned short>(hexTail(text, 4));
}

unsigned int hexToUInt32(const std::string &text) {
    return static_cast<unsigned int>(hexTail(text, 8));
}

unsigned long hexToUInt64(const std::string &text) { return hexTail(text, 16); }

unsigned char hexStringToUInt8(const std::string &text) { return hexToUInt8(text); }

std::string hexTextToBytes(const std::string &text) {
    std::string bytes;
    bytes.reserve((text.size() + 1) / 2);
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes += static_cast<char>(hexStringToUInt8(text.substr(i, 2)));
    return bytes;
}

std::string digitsAndDotsToString(const unsigned char *bytes, unsigned short count) {
    std::string out;
    out.reserve(count);
    for (unsigned short i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (isDecimalDigit(c) || c == '.')
            out += c;
    }
    return out;
}

bool parseDottedQuad(unsigned char *quad, const std::string &text) {
    unsigned int fields[4] = {0, 0, 0, 0};
    const int read =
        sscanf_s(text.c_str(), "%u.%u.%u.%u", &fields[0], &fields[1], &fields[2], &fields[3]);
    bool fits = true;
    for (int i = 0; i < 4; ++i) {
        quad[i] = static_cast<unsigned char>(fields[i] & 0xFF);
        if (fields[i] > 0xFF)
            fits = false;
    }
    return read == 4 && fits;
}

std::string dottedQuadToString(const unsigned char *quad) {
    char text[30];
    sprintf_s(text, sizeof(text), "%d.%d.%d.%d", quad[0], quad[1], quad[2], quad[3]);
    return text;
}

std::string intToDottedQuad(int value) {
    unsigned char quad[4];
    std::memcpy(quad, &value, sizeof(quad));
    return dottedQuadToString(quad);
}

std::string macAddressToString(const unsigned char *mac) {
    std::string out;
    for (int i = 0; i < 6; ++i) {
        char pair[4];
        sprintf_s(pair, sizeof(pair), "%02X:", static_cast<unsigned int>(mac[i]));
        out += pair;
    }
    out.erase(out.size() - 1);
    return out;
}

unsigned char roundToMultipleOf5(const unsigned char *value) {
    const unsigned char v = *value;
    const unsigned char remainder = static_cast<unsigned char>(v % 5);
    if (remainder == 0)
        return v;
    if (remainder <= 2)
        return static_cast<unsigned char>(v - remainder);
    return static_cast<unsigned char>(v + (5 - remainder));
}

std::size_t indexOfString(const char *const *first, const char *const *last, const char *text) {
    std::size_t index = 0;
    for (const char *const *entry = first; entry != last; ++entry, ++index)
        if (std::strcmp(*entry, text) == 0)
            return index;
    return index;
}

int caseInsensitiveCompare(const std::string &a, const std::string &b, std::size_t n) {
    const std::size_t lengthA = a.size() < n ? a.size() : n;
    const std::size_t lengthB = b.size() < n ? b.size() : n;
    if (lengthA != lengthB)
        return 1;
    return sameIgnoringCase(a.data(), b.data(), lengthA) ? 0 : 1;
}

bool caseInsensitiveEquals(const std::string &a, const std::string &b) {
    return a.size() == b.size() && caseInsensitiveCompare(a, b, a.size()) == 0;
}

bool caseInsensitiveEquals(const std::string &a, const char *b) {
    return caseInsensitiveEquals(a, std::string(b));
}

bool caseInsensitiveNotEquals(const std::string &a, const std::string &b) {
    return !caseInsensitiveEquals(a, b);
}

bool caseInsensitiveNotEquals(const std::string &a, const char *b) {
    return !caseInsensitiveEquals(a, b);
}

std::size_t caseInsensitiveFind(const std::string &text, const char *needle, std::size_t pos,
                                std::size_t n) {
    const std::size_t size = text.size();
    if (size < n || pos > size - n)
        return std::string::npos;
    for (std::size_t p = pos; p <= size - n; ++p)
        if (sameIgnoringCase(text.data() + p, needle, n))
            return p;
    return std::string::npos;
}

std::size_t caseInsensitiveFind(const std::string &text, const std::string &needle,
                                std::size_t pos) {
    return caseInsensitiveFind(text, needle.data(), pos, needle.size());
}

std::size_t caseInsensitiveFind(const std::string &text, char needle, std::size_t pos) {
    return caseInsensitiveFind(text, &needle, pos, 1);
}

std::size_t caseInsensitiveRFind(const std::string &text, const char *needle, std::size_t pos,
                                 std::size_t n) {
    const std::size_t size = text.size();
    if (n > size)
        return std::string::npos;
    if (size == 0)
        pos = 0;
    else if (pos >= size)
        pos = size - 1;
    if (pos + n > size)
        pos = size - n;
    for (std::size_t p = pos + 1; p > 0; --p)
        if (sameIgnoringCase(text.data() + p - 1, needle, n))
            return p - 1;
    return std::string::npos;
}

std::size_t caseInsensitiveRFind(const std::string &text, const std::string &needle,
                                 std::size_t pos) {
    return caseInsensitiveRFind(text, needle.data(), pos, needle.size());
}

std::size_t caseInsensitiveRFind(const std::string &text, const char *needle, std::size_t pos) {
    return caseInsensitiveRFind(text, needle, pos, std::strlen(needle));
}

std::size_t caseInsensitiveRFind(const std::string &text, char needle, std::size_t pos) {
    return caseInsensitiveRFind(text, &needle, pos, 1);
}

std::size_t findCString(const std::string &text, const char *needle, std::size_t start) {
    return text.find(needle, start);
}

std::string concatenate(const std::string &a, const std::string &b) { return a + b; }

std::string concatenate(const std::string &a, const char *b) { return cutAtNul(a + b); }

std::string concatenate(const char *a, const std::string &b) { return cutAtNul(a + b); }

std::string concatenate(const char *a, const char *b) { return cutAtNul(std::string(a) + b); }

std::string substring(const std::string &text, std::size_t pos, std::size_t n) {
    return cutAtNul(text.substr(pos, n));
}

} // namespace Common

std::string bytesToHexString(const unsigned char *data, std::size_t count,
                             const std::string &separator) {
    std::string text;
    if (data == nullptr)
        return text;
    text.reserve(count * (2 + separator.size()));
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += separator;
        text += Common::toHexString<unsigned char>(data[i]);
    }
    return text;
}

void hexStringToBytes(const std::string &text, unsigned char *buffer, std::size_t length) {
    if (buffer == nullptr)
        return;
    const std::size_t pairs = std::min(length, text.size() / 2);
    for (std::size_t i = 0; i < pairs; ++i)
        buffer[i] = Common::hexStringToUInt8(text.substr(2 * i, 2));
}
