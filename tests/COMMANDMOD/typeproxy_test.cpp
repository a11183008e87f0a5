/*
 * Checks how type proxies turn raw bytes into text and text back into bytes, and how the factory
 * finds a proxy by its type text. Two table tests pick a proxy with proxyFor() and run it in one
 * or both directions, a third calls the free conversion functions directly, and the last covers
 * registration. The proxies write into buffers owned by the caller, so the tables also pin which
 * bytes must stay untouched. The factory's list is static and shared by the process, so its test
 * runs in a process of its own.
 */
#include "typeproxy.h"

#include "stringutils.h"

#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> TypeBytes;

std::string shown(TypeProxy &proxy, const TypeBytes &bytes) {
    uint64_t length = bytes.size();
    // The text starts out non-empty so that a proxy with nothing to show has to clear it. Without
    // this, the rows expecting "" could not tell clearing from leaving the string alone.
    std::string text = "stale";
    proxy.toString(bytes.data(), length, text);
    return text;
}

// The caller owns the proxy. Kinds are compared exactly, and whatever matches none of them gets
// the plain hex proxy named "[unknown]", so a misspelt kind in a table does not fail here but is
// shown byte by byte.
std::unique_ptr<TypeProxy> proxyFor(const std::string &kind) {
    if (kind == "BYTE")
        return std::unique_ptr<TypeProxy>(new NumberTypeProxy<unsigned char, true>(kind));
    if (kind == "WORD")
        return std::unique_ptr<TypeProxy>(new NumberTypeProxy<unsigned short, true>(kind));
    if (kind == "DWORD")
        return std::unique_ptr<TypeProxy>(new NumberTypeProxy<unsigned int, true>(kind));
    if (kind == "QWORD")
        return std::unique_ptr<TypeProxy>(new NumberTypeProxy<unsigned long long, true>(kind));
    if (kind == "BYTE []")
        return std::unique_ptr<TypeProxy>(new NumberArrayTypeProxy<unsigned char, true>(kind));
    if (kind == "WORD []")
        return std::unique_ptr<TypeProxy>(new NumberArrayTypeProxy<unsigned short, true>(kind));
    if (kind == "DWORD []")
        return std::unique_ptr<TypeProxy>(new NumberArrayTypeProxy<unsigned int, true>(kind));
    if (kind == "int")
        return std::unique_ptr<TypeProxy>(new NumberTypeProxy<int, true>(kind));
    if (kind == "char []")
        return std::unique_ptr<TypeProxy>(new StringTypeProxy(kind));
    if (kind == "RESERVED []")
        return std::unique_ptr<TypeProxy>(new NullTypeProxy(kind));
    return std::unique_ptr<TypeProxy>(new HexTypeProxy("[unknown]"));
}

} // namespace

// The number format reads each element little-endian and shows it most
// significant byte first, whatever the host; characters stand as they are,
// reserved bytes show nothing.
TEST(TypeProxy, ShowsEachTypeAsItsText) {
    struct Row {
        const char *kind;
        TypeBytes bytes;
        std::string text;
    };
    // Several rows have lengths that do not fit the element size. Five bytes as "WORD []" show two
    // words and drop the fifth, one byte shows nothing, and a "DWORD" given six bytes shows the
    // first four.
    const Row rows[] = {
        {"DWORD", {1, 2, 3, 4}, "0x04030201"},
        {"WORD []", {1, 2, 3, 4}, "0x0201 0x0403"},
        {"BYTE []", {1, 2, 3, 4}, "0x01 0x02 0x03 0x04"},
        {"QWORD", {1, 2, 3, 4, 5, 6, 7, 8}, "0x0807060504030201"},
        {"WORD []", {0x34, 0x12, 0x78, 0x56, 0x9A}, "0x1234 0x5678"},
        {"[unknown]", {1, 2}, "0x01 0x02"},
        {"int", {0xFF, 0xFF, 0xFF, 0xFF}, "0xFFFFFFFF"},
        {"BYTE", {0x0A}, "0x0A"},
        {"DWORD []", {0, 0, 0, 0xAB, 0xCD, 0, 0, 0}, "0xAB000000 0x000000CD"},
        {"WORD []", {7}, ""},
        {"DWORD", {1, 2, 3, 4, 5, 6}, "0x04030201"},
        {"BYTE []", {}, ""},
        {"char []", {'A', 'B', 0, 0, 0, 0, 0, 0}, std::string("AB\0\0\0\0\0\0", 8)},
        {"char []", {'A', 'B', 'C', 'D'}, "ABCD"},
        {"RESERVED []", {1, 2, 3}, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " " + row.text);
        std::unique_ptr<TypeProxy> proxy = proxyFor(row.kind);
        EXPECT_EQ(row.text, shown(*proxy, row.bytes));
        // A number text reads back to the bytes it shows.
        const std::string kind = row.kind;
        // These two do not read back: filling characters keeps room for a NUL, so "ABCD" in four
        // bytes would lose its D, and reserved bytes give no text to read.
        if (kind == "char []" || kind == "RESERVED []")
            continue;
        TypeBytes back(row.bytes.size(), 0);
        uint64_t length = back.size();
        proxy->fromString(back.data(), length, row.text);
        // Texts are compared rather than bytes because left-over bytes are not in the text. For
        // the five-byte "WORD []" row, back ends in 0 where the source had 0x9A, yet both show
        // "0x1234 0x5678".
        EXPECT_EQ(row.text, shown(*proxy, back));
    }
}

// Every text the number format gives reads back to the bytes it came from;
// decimal tokens and short texts fill what they name and leave the rest.
TEST(TypeProxy, NumberFillReadsTheTextBack) {
    struct Row {
        const char *kind;
        TypeBytes before;
        std::string text;
        TypeBytes after;
    };
    // Values too wide for the element keep their low bits: "0xABC" in a BYTE stores 0xBC. Decimal
    // 300 is 0x012C and is stored as 2C 01, and -1 becomes 0xFF. Missing tokens leave bytes alone,
    // so "12 -1" keeps the third 9. A token that is no number differs from an empty text: "junk"
    // stores 0, while "" leaves the old value.
    const Row rows[] = {
        {"DWORD", {0, 0, 0, 0}, "0x04030201", {1, 2, 3, 4}},
        {"WORD []", {0, 0, 0, 0}, "0x0201 0x0403", {1, 2, 3, 4}},
        {"QWORD", TypeBytes(8, 0), "0x0807060504030201", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"int", {0, 0, 0, 0}, "0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"WORD []", {9, 9, 9, 9}, "  0x1  ", {1, 0, 9, 9}},
        {"BYTE []", {9, 9, 9}, "12 -1", {12, 0xFF, 9}},
        {"WORD", {0, 0}, "300", {0x2C, 0x01}},
        {"DWORD", {5, 5, 5, 5}, "", {5, 5, 5, 5}},
        {"BYTE", {5}, "0xABC", {0xBC}},
        {"[unknown]", {0, 0}, "0x0A 0x0B", {0x0A, 0x0B}},
        {"BYTE", {5}, "junk", {0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " '" + row.text + "'");
        std::unique_ptr<TypeProxy> proxy = proxyFor(row.kind);
        // Works on a copy filled with the row's old bytes, so the comparison covers the bytes
        // written as well as those that must survive.
        TypeBytes bytes = row.before;
        uint64_t length = bytes.size();
        proxy->fromString(bytes.data(), length, row.text);
        EXPECT_EQ(row.after, bytes);
    }

    // Characters: at most length - 1 of them and a NUL; reserved: zeros.
    TypeBytes text = {'x', 'x', 'x', 'x', 'x'};
    // The buffer has five bytes but the length says four, which makes the last 'x' a guard against
    // writing too far. Three characters and the NUL fit.
    uint64_t length = 4;
    StringTypeProxy("char []").fromString(text.data(), length, "ABCDEF");
    EXPECT_EQ((TypeBytes{'A', 'B', 'C', 0, 'x'}), text);
    // A shorter text writes its characters and one NUL and does not pad: the 'C' from the first
    // call is still there at index 2.
    length = 5;
    StringTypeProxy("char []").fromString(text.data(), length, "Z");
    EXPECT_EQ((TypeBytes{'Z', 0, 'C', 0, 'x'}), text);
    TypeBytes reserved = {1, 2, 3};
    // Reserved bytes are zeroed over the given length, whatever the text says; "0x01" is not
    // parsed.
    length = 3;
    NullTypeProxy("RESERVED []").fromString(reserved.data(), length, "0x01");
    EXPECT_EQ(TypeBytes(3, 0), reserved);
}

TEST(TypeProxy, FreeFunctionsFormatAndParse) {
    const unsigned short word = 0x0102;
    // The width follows the type, two digits per byte with leading zeros, so an int holding 16
    // gives eight digits.
    EXPECT_EQ("0x0102", valueToHexString<unsigned short>(&word));
    const unsigned char five = 5;
    EXPECT_EQ("0x05", valueToHexString<unsigned char>(&five));
    const int minusOne = -1, sixteen = 16;
    EXPECT_EQ("0xFFFFFFFF", valueToHexString<int>(&minusOne));
    EXPECT_EQ("0x00000010", valueToHexString<int>(&sixteen));

    const unsigned char bytes[] = {0x0A, 0x1B};
    uint64_t two = 2, zero = 0;
    EXPECT_EQ("0x0A 0x1B", numberToHexString<unsigned char>(bytes, two));
    // The length counts bytes, not elements: the same two bytes make one short, with the second
    // byte as the high half.
    EXPECT_EQ("0x1B0A", numberToHexString<unsigned short>(bytes, two));
    EXPECT_EQ("", numberToHexString<unsigned char>(bytes, zero));

    struct Row {
        const char *text;
        unsigned char value;
    };
    // Parsing skips leading white space, takes a sign and stops at the first character that is not
    // a digit, so "12ab" gives 12. The result is cut to the type: 300 - 256 = 44, and -1 gives
    // 255.
    const Row rows[] = {{"  -1", 255}, {"300", 44}, {"12ab", 12}, {"+7", 7},
                        {"none", 0},   {"", 0},     {"\t\n 9", 9}};
    for (const Row &row : rows) {
        // The starting 99 shows that a text without digits does store 0, rather than leaving the
        // value as it was.
        unsigned char value = 99;
        parseDecimal<unsigned char>(&value, row.text);
        EXPECT_EQ(row.value, value) << "'" << row.text << "'";
    }

    // The system-wide byte/text converters keep their rules.
    EXPECT_EQ("0A:1B", bytesToHexString(bytes, 2, ":"));
    EXPECT_EQ("0A1B", bytesToHexString(bytes, 2, ""));
    EXPECT_EQ("", bytesToHexString(bytes, 0, ":"));
    unsigned char buffer[4] = {1, 2, 3, 4};
    // Digits are taken in pairs: "AB" fills the first byte, the single "C" is dropped, and the
    // other three bytes keep their values.
    hexStringToBytes("ABC", buffer, sizeof(buffer));
    EXPECT_EQ((TypeBytes{0xAB, 2, 3, 4}), TypeBytes(buffer, buffer + 4));
}

// Lookups match the exact registered text only; the first registration of a
// text stays.
TEST(TypeProxyFactory, FindsExactTextsAndKeepsTheFirstProxy) {
    // The registered proxies sit in a static list that outlives a factory object. A fresh process
    // makes sure that the list starts empty, which the first lookup and the count of 3 depend on.
    TestUtil::inFreshProcess([] {
        TypeProxyFactory factory;
        EXPECT_TRUE(factory.getTypeProxy("BYTE").isNull());
        Common::shared_ptr<TypeProxy> first(new NumberTypeProxy<unsigned char, true>("BYTE"));
        Common::shared_ptr<TypeProxy> second(new NumberTypeProxy<unsigned char, true>("BYTE"));
        Common::shared_ptr<TypeProxy> dword(new NumberTypeProxy<unsigned int, true>("DWORD"));
        Common::shared_ptr<TypeProxy> array(
            new NumberArrayTypeProxy<unsigned int, true>("DWORD []"));
        factory.registerTypeProxy(first);
        factory.registerTypeProxy(dword);
        // A different object under a text already taken. It is not added, so four registrations
        // leave three entries, and "BYTE" still finds the first proxy.
        factory.registerTypeProxy(second);
        factory.registerTypeProxy(array);
        EXPECT_EQ(3u, TypeProxyFactory::m_typeProxyList.size());
        EXPECT_EQ(first.get(), factory.getTypeProxy("BYTE").get());
        EXPECT_EQ(dword.get(), factory.getTypeProxy("DWORD").get());
        EXPECT_EQ(array.get(), factory.getTypeProxy("DWORD []").get());
        // Near misses: another case, a trailing space, a missing inner space, an empty text and an
        // unregistered name. A lookup that trimmed or ignored case would find "DWORD" for some of
        // them.
        for (const char *miss : {"dword", "DWORD ", "DWORD[]", "", "INT32"})
            EXPECT_TRUE(factory.getTypeProxy(miss).isNull()) << "'" << miss << "'";
    });
}
