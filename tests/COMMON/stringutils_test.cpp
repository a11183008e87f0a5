/*
 * Checks the free text helpers, mostly through tables of inputs and expected results: trimming,
 * case, number and hex conversion, address texts, rounding, and search without regard to case. The
 * rows concentrate on the edges: embedded NUL bytes, values too wide for the target type, and
 * input that is malformed or empty. Several helpers that look alike differ there, for instance in
 * whether a lone last hex digit counts or whether a NUL ends the text, so one cannot simply
 * replace another. Where a helper writes through an argument, the test fills the target first to
 * show whether it was written.
 */
#include "stringutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// Serves both as the result for not found and, in the backward searches, as a start position
// beyond any text.
const std::size_t npos = std::string::npos;

// Makes a std::string from a literal that may hold NUL bytes.
template <std::size_t N> std::string bytes(const char (&literal)[N]) {
    // N includes the literal's closing NUL, so one is taken off: "a\0b" is an array of 4 and gives
    // a string of 3. Building from a plain pointer would stop at the first NUL.
    return std::string(literal, N - 1);
}

TEST(StringUtils, CharacterSets) {
    // Runs from -128 to 255 so that it covers a byte passed as a signed char as well as an
    // unsigned one.
    for (int c = -128; c <= 255; ++c) {
        const bool space =
            c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        EXPECT_EQ(space || c == 0, IsTrimmable(c)) << "IsTrimmable " << c;
        EXPECT_EQ(c == '0', IsZero(c)) << "IsZero " << c;
        EXPECT_EQ(c == ' ' || c == '\t' || c == '\n' || c == '\r', Common::isLineWhitespace(c))
            << "isLineWhitespace " << c;
    }
}

// NUL bytes are trimmed at the ends like spaces but kept in the middle. The byte 0xA0, a no-break
// space in Latin-1, stays.
TEST(StringUtils, Trimming) {
    struct Row {
        std::string text, left, right, both;
    } rows[] = {
        {"\t value \r\n", "value \r\n", "\t value", "value"},
        {"    ", "", "", ""},
        {"", "", "", ""},
        {bytes("abc\0\0"), bytes("abc\0\0"), "abc", "abc"},
        {bytes("\0 a b\v\f"), bytes("a b\v\f"), bytes("\0 a b"), "a b"},
        {bytes("x\0y"), bytes("x\0y"), bytes("x\0y"), bytes("x\0y")},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.left, Common::trimLeft(r.text)) << "row " << r.text;
        EXPECT_EQ(r.right, Common::trimRight(r.text)) << "row " << r.text;
        EXPECT_EQ(r.both, Common::trim(r.text)) << "row " << r.text;
    }
}

// Strips every leading zero, even the last one, so the text 0 becomes empty and a caller that
// needs a number has to handle that. A space in front stops the trimming.
TEST(StringUtils, TrimLeadingZeros) {
    struct Row {
        std::string text, expected;
    } rows[] = {
        {"0", ""}, {"000", ""}, {"0100", "100"}, {"00 ", " "}, {" 0", " 0"}, {"abc", "abc"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, Common::trimLeadingZeros(r.text)) << "row " << r.text;
}

// Only ASCII letters change; the byte 0xC4 passes through, and the NUL does not end the text.
TEST(StringUtils, CaseConversion) {
    const std::string text = bytes("MiXeD 1.2_z\0\xC4");
    EXPECT_EQ(bytes("mixed 1.2_z\0\xC4"), Common::toLower(text));
    EXPECT_EQ(bytes("MIXED 1.2_Z\0\xC4"), Common::toUpper(text));
}

// Printable ASCII is 32 to 126; a text is kept up to its first other byte,
// so no line end, control, escape or non-ASCII byte of it remains.
TEST(StringUtils, PrintablePrefixEndsAtTheFirstUnprintableByte) {
    // Values from 128 up turn negative where char is signed, and they must still count as
    // unprintable.
    for (int c = 0; c <= 255; ++c)
        EXPECT_EQ(c < 32 || c > 126, Common::isUnprintableByte(static_cast<char>(c))) << c;
    const struct {
        std::string text;
        std::string expected;
    } rows[] = {
        {"", ""},
        {" Zenta ~{}", " Zenta ~{}"},
        {"SN1\r\nReport for X", "SN1"},
        {"LF\nnext", "LF"},
        {"\x1b[2J", ""},
        {bytes("A\0B"), "A"},
        {"tab\there", "tab"},
        {"del\x7f", "del"},
        {"caf\xc3\xa9", "caf"},
        {"bad\xff\xfe", "bad"},
        {"c1\xc2\x9b", "c1"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.expected, Common::printablePrefix(row.text)) << row.text;
        // Starts with text in place to show that the append form keeps what is already there.
        std::string out = "head:";
        Common::appendPrintablePrefix(row.text, out);
        EXPECT_EQ("head:" + row.expected, out) << row.text;
    }
    // Texts of several words, scanned eight bytes a step: each byte value
    // at each place of them, after printable bytes next to both ends of the
    // printable range, and every printable byte kept.
    std::string printable;
    for (int c = 32; c <= 126; ++c)
        printable += static_cast<char>(c);
    EXPECT_EQ(printable, Common::printablePrefix(printable));
    for (int c = 0; c <= 255; ++c)
        for (std::size_t at = 0; at < 27; ++at) {
            std::string text(27, '~');
            for (std::size_t i = 0; i < text.size(); i += 3)
                text[i] = ' ';
            text[at] = static_cast<char>(c);
            // The expected length comes from the single-byte check, so the fast scan is held to
            // it: a line feed at 9 must leave exactly the first 9 bytes.
            const std::size_t shown = Common::isUnprintableByte(text[at]) ? at : text.size();
            ASSERT_EQ(text.substr(0, shown), Common::printablePrefix(text)) << c << " at " << at;
        }
}

// A value too wide for its type wraps and is not clamped: 70000 is 273 * 256 + 112, so a byte gets
// 112, and 65536 + 4464, so 16 bits get 4464. Leading whitespace and one sign are accepted, but
// the digits must follow the sign at once, and reading stops at the first other character. The
// last column relies on a 64-bit unsigned long.
TEST(StringUtils, DecimalTextWrapsInEachWidth) {
    struct Row {
        std::string text;
        unsigned char u8;
        unsigned short u16;
        unsigned int u32;
        unsigned long u64;
    } rows[] = {
        {"70000", 112, 4464, 70000u, 70000ul},
        {"+7", 7, 7, 7u, 7ul},
        {"- 5", 0, 0, 0u, 0ul},
        {"-1", 255, 65535, 4294967295u, 18446744073709551615ul},
        {"4294967296", 0, 0, 0u, 4294967296ul},
        {"18446744073709551617", 1, 1, 1u, 1ul},
        {"  \t\n\v\f42abc", 42, 42, 42u, 42ul},
        {"300", 44, 300, 300u, 300ul},
        {"12 34", 12, 12, 12u, 12ul},
        {"-0", 0, 0, 0u, 0ul},
        {"+-3", 0, 0, 0u, 0ul},
        {"abc", 0, 0, 0u, 0ul},
        {"", 0, 0, 0u, 0ul},
        {"-2", 254, 65534, 4294967294u, 18446744073709551614ul},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.u8, Common::toInteger<unsigned char>(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u16, Common::toInteger<unsigned short>(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u32, Common::toInteger<unsigned int>(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u64, Common::toInteger<unsigned long>(r.text)) << "row " << r.text;

        // The out form writes the same value over whatever was there.
        unsigned short u16 = 999;
        Common::parseInteger(u16, r.text);
        EXPECT_EQ(r.u16, u16) << "row " << r.text;
        unsigned long u64 = 999;
        Common::parseInteger(u64, r.text);
        EXPECT_EQ(r.u64, u64) << "row " << r.text;
    }
}

// The width follows from the type, two digits a byte, so small values are padded: 5 as an unsigned
// int gives eight digits.
TEST(StringUtils, ToHexStringMostSignificantByteFirst) {
    EXPECT_EQ("0A", Common::toHexString<unsigned char>(0x0A));
    EXPECT_EQ("FF", Common::toHexString<unsigned char>(0xFF));
    EXPECT_EQ("1A2B", Common::toHexString<unsigned short>(0x1A2B));
    EXPECT_EQ("0000", Common::toHexString<unsigned short>(0));
    EXPECT_EQ("00000005", Common::toHexString<unsigned int>(5));
    EXPECT_EQ("DEADBEEF", Common::toHexString<unsigned int>(0xDEADBEEFu));
}

TEST(StringUtils, HexStringToUInt32Codes) {
    const unsigned int untouched = 0xCAFEBABE;
    // Code 1 means empty and 2 more than eight digits, and both leave the output alone. Code 4
    // reports a character that is not a hex digit but still writes a value, made of the digits
    // after it: 12G4 gives 4. The length is measured up to the first NUL, so 1234, a NUL and five
    // more digits are not too long. Those literals are split because \0 followed by 5 would be
    // read as one octal escape.
    struct Row {
        std::string text;
        unsigned char code;
        unsigned int value;
    } rows[] = {
        {"1a2B", 0, 0x1A2B},
        {"FFFFFFFF", 0, 0xFFFFFFFF},
        {"0", 0, 0},
        {"0x1F", 4, 0x1F},
        {"12G4", 4, 0x4},
        {"G", 4, 0},
        {"123456789", 2, untouched},
        {"", 1, untouched},
        // Read only up to the first NUL.
        {bytes("12\0"
               "34"),
         0, 0x12},
        {bytes("1234\0"
               "56789"),
         0, 0x1234},
        {bytes("\0"
               "5"),
         1, untouched},
    };
    for (const Row &r : rows) {
        unsigned int value = untouched;
        EXPECT_EQ(r.code, Common::hexStringToUInt32(r.text, &value)) << "row " << r.text;
        EXPECT_EQ(r.value, value) << "row " << r.text;
    }
}

// These forms report no error. The value comes out as if each character that is not a hex digit
// set it back to 0, which covers the 0x prefix and also makes 1G give 0 and G1 give 1. With too
// many digits the last ones win: 12345 gives 0x45 as a byte and 0x2345 in 16 bits.
TEST(StringUtils, HexToUIntPrefixAndDigitLimits) {
    struct Row {
        std::string text;
        unsigned char u8;
        unsigned short u16;
        unsigned int u32;
        unsigned long u64;
    } rows[] = {
        {"0x", 0, 0, 0u, 0ul},
        {"x1F", 0x1F, 0x1F, 0x1Fu, 0x1Ful},
        {"X5", 5, 5, 5u, 5ul},
        {"x", 0, 0, 0u, 0ul},
        {"0x5", 5, 5, 5u, 5ul},
        {"0X1234", 0x34, 0x1234, 0x1234u, 0x1234ul},
        {"05", 5, 5, 5u, 5ul},
        {"00x5", 5, 5, 5u, 5ul},
        {"0xG", 0, 0, 0u, 0ul},
        {"12345", 0x45, 0x2345, 0x12345u, 0x12345ul},
        {"G1", 1, 1, 1u, 1ul},
        {"1G", 0, 0, 0u, 0ul},
        {"fF", 0xFF, 0xFF, 0xFFu, 0xFFul},
        {"123456789ABCDEF01", 0x01, 0xEF01, 0xABCDEF01u, 0x23456789ABCDEF01ul},
        {"", 0, 0, 0u, 0ul},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.u8, Common::hexToUInt8(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u8, Common::hexStringToUInt8(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u16, Common::hexToUInt16(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u32, Common::hexToUInt32(r.text)) << "row " << r.text;
        EXPECT_EQ(r.u64, Common::hexToUInt64(r.text)) << "row " << r.text;
    }
}

// An odd last digit makes a byte of its own, so 123 gives 0x12 and 0x03. Characters that are not
// hex digits still use up their places: zz gives one zero byte.
TEST(StringUtils, HexTextToBytes) {
    struct Row {
        std::string text, expected;
    } rows[] = {
        {"0a1B", "\x0a\x1b"},
        {"FF00", bytes("\xff\0")},
        {"123", "\x12\x03"},
        {"zz", bytes("\0")},
        {"", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, Common::hexTextToBytes(r.text)) << "row " << r.text;
}

TEST(StringUtils, BytesToHexStringJoinsPairsWithTheSeparatorOnly) {
    // This array hides the bytes helper above, which therefore cannot be called in this test.
    const unsigned char bytes[] = {0x0A, 0x1B, 0xFF};
    EXPECT_EQ("0A:1B", bytesToHexString(bytes, 2, ":"));
    EXPECT_EQ("0A1BFF", bytesToHexString(bytes, 3, ""));
    EXPECT_EQ("0A 1B FF", bytesToHexString(bytes, 3, " "));
    EXPECT_EQ("", bytesToHexString(bytes, 0, ":"));
    EXPECT_EQ("", bytesToHexString(nullptr, 3, ":"));
}

TEST(StringUtils, HexStringToBytesFillsOnlyWholePairsWithinTheBuffer) {
    unsigned char buffer[4] = {1, 2, 3, 4};
    // The lone C is ignored and buffer[1] keeps its 2, unlike in hexTextToBytes, where it would
    // become a byte.
    hexStringToBytes("ABC", buffer, sizeof(buffer));
    EXPECT_EQ(0xAB, buffer[0]);
    EXPECT_EQ(2, buffer[1]);
    EXPECT_EQ(4, buffer[3]);
    // The limit of 2 wins over the five pairs in the text, so buffer[2] keeps its 3.
    hexStringToBytes("0102030405", buffer, 2);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(2, buffer[1]);
    EXPECT_EQ(3, buffer[2]);
    // Has nothing to compare: the call only has to return without writing through the null buffer.
    hexStringToBytes("FF", nullptr, 4);
}

// The length given decides where reading ends, not the NUL in the middle: the 3 after it is still
// kept. The byte 0xB2, a superscript two in Latin-1, is not taken for a digit.
TEST(StringUtils, DigitsAndDotsKeepsOnlyDigitsAndDots) {
    const unsigned char revision[] = {'1', '.', '2', 'a', 0, ' ', '3', '-', 0xB2, '.'};
    EXPECT_EQ("1.23.", Common::digitsAndDotsToString(revision, sizeof(revision)));
    EXPECT_EQ("1.", Common::digitsAndDotsToString(revision, 2));
    EXPECT_EQ("", Common::digitsAndDotsToString(revision, 0));
}

TEST(StringUtils, ParseDottedQuad) {
    struct Row {
        std::string text;
        bool ok;
        unsigned char quad[4];
    } rows[] = {
        {"192.168.1.254", true, {192, 168, 1, 254}},
        {" 10.0.0.1", true, {10, 0, 0, 1}},
        {"1.2.3.4x", true, {1, 2, 3, 4}},
        {"256.1.2.3", false, {0, 1, 2, 3}},
        {"1.2.3.300", false, {1, 2, 3, 44}},
        {"1.2.3", false, {1, 2, 3, 0}},
        {"a.b.c.d", false, {0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0}},
    };
    for (const Row &r : rows) {
        // No row expects 0xEE, so each of the four bytes must be written even when parsing fails.
        // A part above 255 fails but still leaves its low byte, 300 - 256 = 44, and missing parts
        // become 0. Callers must therefore check the result before using the bytes.
        unsigned char quad[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(r.ok, Common::parseDottedQuad(quad, r.text)) << "row " << r.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.quad[i], quad[i]) << "row " << r.text << " byte " << i;
    }
}

TEST(StringUtils, AddressTexts) {
    // Six bytes long because the MAC text below reads them all; the dotted quad uses just the
    // first four.
    const unsigned char zero[6] = {0, 0, 0, 0, 0, 0};
    const unsigned char quad[4] = {192, 168, 1, 2};
    const unsigned char high[4] = {255, 255, 255, 255};
    const unsigned char mac[6] = {0x00, 0x1A, 0x2B, 0xFF, 0x10, 0x09};
    EXPECT_EQ("0.0.0.0", Common::dottedQuadToString(zero));
    EXPECT_EQ("192.168.1.2", Common::dottedQuadToString(quad));
    EXPECT_EQ("255.255.255.255", Common::dottedQuadToString(high));
    EXPECT_EQ("00:00:00:00:00:00", Common::macAddressToString(zero));
    EXPECT_EQ("00:1A:2B:FF:10:09", Common::macAddressToString(mac));

    // Memory order; this host stores the lowest byte first.
    const unsigned int one = 1;
    if (*reinterpret_cast<const unsigned char *>(&one) == 1) {
        // With the lowest byte first, 0x0401A8C0 lies in memory as C0 A8 01 04, which reads 192,
        // 168, 1, 4. A host with the other byte order would give the reverse, hence the condition.
        EXPECT_EQ("192.168.1.4", Common::intToDottedQuad(0x0401A8C0));
        EXPECT_EQ("255.255.255.255", Common::intToDottedQuad(-1));
    }
}

TEST(StringUtils, RoundToMultipleOf5) {
    struct Row {
        unsigned char value, expected;
    } rows[] = {
        {0, 0},   {1, 0},    {2, 0},     {3, 5},     {4, 5},     {5, 5},     {12, 10},
        {13, 15}, {99, 100}, {100, 100}, {252, 250}, {253, 255}, {254, 255}, {255, 255},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.expected, Common::roundToMultipleOf5(&r.value)) << "row " << int(r.value);
        EXPECT_EQ(r.expected, nearestMultipleOf5Percent(r.value)) << "row " << int(r.value);
    }
    // A whole number is at most 2 away from its nearest multiple of 5, so there are no ties to
    // settle: 12 goes to 10 and 13 to 15. As 255 is itself a multiple, rounding 253 up still fits
    // in a byte.
    for (int v = 0; v <= 255; ++v) {
        const unsigned char byte = static_cast<unsigned char>(v);
        const int rounded = Common::roundToMultipleOf5(&byte);
        EXPECT_EQ(0, rounded % 5) << v;
        EXPECT_LE(std::abs(rounded - v), 2) << v;
    }
}

// A miss returns the number of entries, here 4, so callers compare the result with that count. For
// an empty table this is 0, the same number as a hit on the first entry elsewhere.
TEST(StringUtils, IndexOfString) {
    const char *table[] = {"a", "bb", "c", "bb"};
    EXPECT_EQ(1u, Common::indexOfString(table, table + 4, "bb"));
    EXPECT_EQ(0u, Common::indexOfString(table, table + 4, "a"));
    EXPECT_EQ(4u, Common::indexOfString(table, table + 4, "B"));
    EXPECT_EQ(4u, Common::indexOfString(table, table + 4, ""));
    EXPECT_EQ(0u, Common::indexOfString(table, table, "a"));
}

// The result is 0 for equal and 1 for different, here even where the first text sorts lower, so it
// cannot serve for ordering. The limit may exceed both lengths: ab and abc differ under 5, while
// abc and ABCd agree under 3.
TEST(StringUtils, CaseInsensitiveCompareAndEquals) {
    struct Row {
        std::string a, b;
        std::size_t n;
        int expected;
    } rows[] = {
        {"ABC", "abd", 2, 0}, {"ABC", "abd", 3, 1}, {"x", "y", 0, 0},
        {"ab", "AB", 5, 0},   {"ab", "abc", 5, 1},  {"abc", "ABCd", 3, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, Common::caseInsensitiveCompare(r.a, r.b, r.n))
            << "row " << r.a << "/" << r.b << "/" << r.n;

    struct EqRow {
        std::string a, b;
        bool equal;
    } eqRows[] = {
        {"Hello", "hELLO", true},
        {"Hello", "Hell", false},
        {"", "", true},
        {"a1_", "A1_", true},
        {bytes("a\0b"), bytes("A\0c"), false},
        {bytes("a\0b"), bytes("A\0B"), true},
    };
    for (const EqRow &r : eqRows) {
        EXPECT_EQ(r.equal, Common::caseInsensitiveEquals(r.a, r.b)) << "row " << r.a;
        EXPECT_EQ(!r.equal, Common::caseInsensitiveNotEquals(r.a, r.b)) << "row " << r.a;
    }
    EXPECT_TRUE(Common::caseInsensitiveEquals(std::string("Hello"), "HELLO"));
    EXPECT_FALSE(Common::caseInsensitiveEquals(std::string("Hello"), "HELLO!"));
    EXPECT_TRUE(Common::caseInsensitiveNotEquals(std::string("Hello"), "Help"));
}

// An empty needle matches at the start position as long as that is not beyond the text: 3 is
// accepted in abc, 4 is not. Hits before the start are skipped, so o from 5 on finds the one at 7,
// not the one at 4.
TEST(StringUtils, CaseInsensitiveFind) {
    struct Row {
        std::string text, needle;
        std::size_t pos, expected;
    } rows[] = {
        {"Hello World", "WORLD", 0, 6},
        {"Hello World", "o", 5, 7},
        {"abcabc", "BC", 2, 4},
        {"abc", "", 1, 1},
        {"abc", "", 3, 3},
        {"abc", "", 4, npos},
        {"ab", "abc", 0, npos},
        {"abc", "c", 3, npos},
        {"abc", "C", 2, 2},
        {"abc", "x", 0, npos},
        {"", "", 0, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.expected, Common::caseInsensitiveFind(r.text, r.needle, r.pos))
            << "row " << r.text << "/" << r.needle << "/" << r.pos;
    EXPECT_EQ(6u, Common::caseInsensitiveFind("hello world", 'W'));
    EXPECT_EQ(npos, Common::caseInsensitiveFind("hello world", 'W', 7));
    // The last argument limits the needle to its first 2 characters, so the xx is not compared.
    EXPECT_EQ(2u, Common::caseInsensitiveFind("abcdef", "CDxx", 0, 2));
}

// The position is the last place where a match may start, not where it must end: abc from 3 in
// abcabc is found at 3, from 2 only at 0. An empty needle gives the last character's index, 2 in
// abc, where std::string::rfind would give 3.
TEST(StringUtils, CaseInsensitiveRFindClampsPosition) {
    struct Row {
        std::string text, needle;
        std::size_t pos, expected;
    } rows[] = {
        {"abc", "A", npos, 0},       {"abcabc", "ABC", npos, 3}, {"abcabc", "abc", 2, 0},
        {"abcabc", "abc", 3, 3},     {"abcabc", "BC", 100, 4},   {"abcabc", "C", 100, 5},
        {"abc", "abcd", npos, npos}, {"abc", "ABC", npos, 0},    {"abc", "x", npos, npos},
        {"aXa", "x", 0, npos},       {"aXa", "x", 1, 1},         {"abc", "", npos, 2},
        {"", "", npos, 0},           {"", "a", npos, npos},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.expected, Common::caseInsensitiveRFind(r.text, r.needle, r.pos))
            << "row " << r.text << "/" << r.needle << "/" << r.pos;
        EXPECT_EQ(r.expected, Common::caseInsensitiveRFind(r.text, r.needle.c_str(), r.pos))
            << "C-string row " << r.text << "/" << r.needle << "/" << r.pos;
    }
    // A needle that could match running past the end (heap text, so a read
    // beyond it shows) is tried only where it fits.
    const std::string longText = bytes("0123456789abcdefghijZ\0Z");
    // The text has 23 characters and the needle 3, so 20 is the last start that fits. The Z at 22
    // also begins like the needle, but comparing there would read past the end.
    EXPECT_EQ(20u, Common::caseInsensitiveRFind(longText, bytes("z\0z")));
    EXPECT_EQ(0u, Common::caseInsensitiveRFind("abc", 'A'));
    EXPECT_EQ(3u, Common::caseInsensitiveRFind("abcA", 'a'));
    EXPECT_EQ(1u, Common::caseInsensitiveRFind("xABx", "abZZ", npos, 2));
}

TEST(StringUtils, FindCStringIsCaseSensitive) {
    EXPECT_EQ(4u, Common::findCString("abcabc", "bc", 2));
    EXPECT_EQ(npos, Common::findCString("abc", "B", 0));
}

// Joining two std::string objects keeps embedded NULs. As soon as one side is a C string, the
// result ends at the first NUL, so a, NUL, b joined with c gives just a and the c is lost.
// Substrings are cut in the same way.
TEST(StringUtils, ConcatenateAndSubstringCutAtNul) {
    const std::string withNul = bytes("a\0b");
    EXPECT_EQ("abcd", Common::concatenate(std::string("ab"), std::string("cd")));
    EXPECT_EQ(bytes("a\0bc"), Common::concatenate(withNul, std::string("c")));
    EXPECT_EQ("a", Common::concatenate(withNul, "c"));
    EXPECT_EQ("xa", Common::concatenate("x", withNul));
    EXPECT_EQ("xy", Common::concatenate("x", "y"));

    EXPECT_EQ("ell", Common::substring("hello", 1, 3));
    EXPECT_EQ("llo", Common::substring("hello", 2));
    EXPECT_EQ("ab", Common::substring(bytes("ab\0cd"), 0));
    // Starting exactly at the end gives an empty text; one further throws.
    EXPECT_EQ("", Common::substring("abc", 3));
    EXPECT_THROW(Common::substring("abc", 4), std::out_of_range);
}

} // namespace
