#include "lcngordr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

} // namespace

// The wire bytes of a little-endian value read back as the number they stand
// for, whatever the host's own order.
TEST(LittleEndianTest, WireBytesGiveTheirNumber) {
    const unsigned char wire32[4] = {0x04, 0x03, 0x02, 0x01};
    uint32_t raw32 = 0;
    std::memcpy(&raw32, wire32, sizeof(raw32));
    EXPECT_EQ(0x01020304u, Common::fromLittleEndian32(raw32));

    const unsigned char wire64[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    uint64_t raw64 = 0;
    std::memcpy(&raw64, wire64, sizeof(raw64));
    EXPECT_EQ(0x0102030405060708ull, Common::fromLittleEndian64(raw64));
    // The detected order of the build machine agrees with the compiler.
    EXPECT_EQ(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, Common::hostIsLittleEndian());
}

TEST(BigEndianFields, ReadAndWrite) {
    const uint8_t source[4] = {0x00, 0x00, 0x01, 0x02};
    EXPECT_EQ(258u, readBigEndian32(source));
    const uint8_t high[4] = {0xFC, 0x01, 0x80, 0x7F};
    EXPECT_EQ(0xFC01807Fu, readBigEndian32(high));

    uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    writeBigEndian16(out, 0xFC00);
    EXPECT_EQ((Bytes{0xFC, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}), Bytes(out, out + 6));
    writeBigEndian16(out + 1, 0x12345678); // only the low 16 bits
    EXPECT_EQ((Bytes{0xFC, 0x56, 0x78, 0xEE, 0xEE, 0xEE}), Bytes(out, out + 6));
    writeBigEndian32(out + 1, 0x01020304);
    EXPECT_EQ((Bytes{0xFC, 0x01, 0x02, 0x03, 0x04, 0xEE}), Bytes(out, out + 6));
    EXPECT_EQ(0x01020304u, readBigEndian32(out + 1));
}

// Each writer stores exactly its width, in its order, and nothing around it.
TEST(ByteOrderWriters, StoreTheirWidthOnly) {
    struct Row {
        const char *name;
        void (*write)(uint8_t *, uint64_t);
        Bytes expected; // one guard byte on each side
    };
    const uint64_t value = 0x0102030405060708ull;
    const Row rows[] = {
        {"big 16", [](uint8_t *at, uint64_t v) { writeBigEndian16(at, uint32_t(v)); },
         Bytes{0xEE, 0x07, 0x08, 0xEE}},
        {"big 24", [](uint8_t *at, uint64_t v) { writeBigEndian24(at, uint32_t(v)); },
         Bytes{0xEE, 0x06, 0x07, 0x08, 0xEE}},
        {"big 32", [](uint8_t *at, uint64_t v) { writeBigEndian32(at, uint32_t(v)); },
         Bytes{0xEE, 0x05, 0x06, 0x07, 0x08, 0xEE}},
        {"big 64", [](uint8_t *at, uint64_t v) { writeBigEndian64(at, v); },
         Bytes{0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xEE}},
        {"little 16", [](uint8_t *at, uint64_t v) { writeLittleEndian16(at, uint32_t(v)); },
         Bytes{0xEE, 0x08, 0x07, 0xEE}},
        {"little 32", [](uint8_t *at, uint64_t v) { writeLittleEndian32(at, uint32_t(v)); },
         Bytes{0xEE, 0x08, 0x07, 0x06, 0x05, 0xEE}},
    };
    for (const Row &row : rows) {
        Bytes bytes(row.expected.size(), 0xEE);
        row.write(bytes.data() + 1, value);
        EXPECT_EQ(row.expected, bytes) << row.name;
    }
}

// A big-endian reply field becomes the host value in place; a field that
// does not lie wholly inside the buffer is not touched.
TEST(ByteOrderConversions, BigEndianFieldsToHostInsideTheBufferOnly) {
    Bytes reply{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11};
    bigEndianToHost16(reply.data(), reply.size(), 0);
    uint16_t word = 0;
    std::memcpy(&word, reply.data(), sizeof(word));
    EXPECT_EQ(0x1234u, word);

    bigEndianToHost32(reply.data(), reply.size(), 2);
    uint32_t dword = 0;
    std::memcpy(&dword, reply.data() + 2, sizeof(dword));
    EXPECT_EQ(0x56789ABCu, dword);

    Bytes whole{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    bigEndianToHost64(whole.data(), whole.size(), 0);
    uint64_t qword = 0;
    std::memcpy(&qword, whole.data(), sizeof(qword));
    EXPECT_EQ(0x0102030405060708ull, qword);

    const Bytes before = reply;
    bigEndianToHost16(reply.data(), reply.size(), 8);          // one byte left
    bigEndianToHost32(reply.data(), reply.size(), 6);          // three bytes left
    bigEndianToHost64(reply.data(), reply.size(), 2);          // seven bytes left
    bigEndianToHost32(reply.data(), reply.size(), size_t(-2)); // an offset that wraps
    bigEndianToHost32(nullptr, 16, 0);
    EXPECT_EQ(before, reply);
}

TEST(ByteOrderConversions, TheByteSwapsOfSixteenBits) {
    const uint16_t values[] = {0x1234, 0x00FF, 0xFF00, 0xABAB, 0x0000, 0x8001};
    for (uint16_t value : values) {
        uint16_t swapped = uint16_t((value << 8) | (value >> 8));
        EXPECT_EQ(swapped, byteSwap16(value)) << value;
        EXPECT_EQ(value, byteSwap16(byteSwap16(value))) << value;
        // Big-endian order whatever the host: the high byte first in memory.
        uint16_t big = byteSwapU16(value);
        unsigned char bytes[2];
        std::memcpy(bytes, &big, 2);
        EXPECT_EQ(uint8_t(value >> 8), bytes[0]) << value;
        EXPECT_EQ(uint8_t(value), bytes[1]) << value;
    }
}

// The conversions between big-endian and host order: the value's most
// significant byte first in memory on this host, each its own inverse, and
// both branches of the host test tried through the order given.
TEST(ByteOrderConversions, BigEndianValues) {
    struct Case16 {
        uint16_t value, swapped;
    };
    const Case16 cases16[] = {{0x00FF, 0xFF00}, {0x1234, 0x3412}, {0, 0}, {0xFFFF, 0xFFFF}};
    for (const Case16 &c : cases16) {
        EXPECT_EQ(c.swapped, Common::ByteOrderDetail::bigEndian16(c.value, true)) << c.value;
        EXPECT_EQ(c.value, Common::ByteOrderDetail::bigEndian16(c.value, false)) << c.value;
        const uint16_t big = Common::toBigEndian16(c.value);
        EXPECT_EQ(c.value, Common::toBigEndian16(big)) << c.value;
        unsigned char bytes[2];
        std::memcpy(bytes, &big, sizeof(big));
        EXPECT_EQ((Bytes{uint8_t(c.value >> 8), uint8_t(c.value)}), Bytes(bytes, bytes + 2))
            << c.value;
    }

    struct Case32 {
        uint32_t value, swapped;
    };
    const Case32 cases32[] = {{0x01020304, 0x04030201},
                              {0x000000FF, 0xFF000000},
                              {0x80000001, 0x01000080},
                              {0, 0},
                              {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Case32 &c : cases32) {
        EXPECT_EQ(c.swapped, Common::swapBytes32(c.value)) << c.value;
        EXPECT_EQ(c.value, Common::swapBytes32(Common::swapBytes32(c.value))) << c.value;
        EXPECT_EQ(c.swapped, Common::ByteOrderDetail::bigEndian32(c.value, true)) << c.value;
        EXPECT_EQ(c.value, Common::ByteOrderDetail::bigEndian32(c.value, false)) << c.value;
        const uint32_t big = Common::toBigEndian32(c.value);
        EXPECT_EQ(big, Common::fromBigEndian32(c.value)) << c.value;
        EXPECT_EQ(c.value, Common::fromBigEndian32(big)) << c.value;
        unsigned char bytes[4];
        std::memcpy(bytes, &big, sizeof(big));
        EXPECT_EQ(c.value, readBigEndian32(bytes)) << c.value;
    }
}
