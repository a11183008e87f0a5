/*
 * Drives one six-byte view through integer reads in both byte orders, sub-views, prefixes and
 * copies, pairing offsets that just fit with offsets one too far. Outputs start with marker
 * values, so a failed read that still stored something would show.
 */
#include "boundedreader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using Common::BoundedReader;

namespace {

typedef std::vector<uint8_t> Bytes;

} // namespace

TEST(BoundedReader, ReadsInsideOnly) {
    const uint8_t bytes[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    BoundedReader view(bytes, sizeof(bytes));
    uint8_t b = 0xEE;
    uint16_t w = 0xEEEE;
    uint32_t d = 0xEEEEEEEE;
    uint64_t q = 7;
    EXPECT_TRUE(view.u8(5, b));
    EXPECT_EQ(0xBCu, b);
    EXPECT_FALSE(view.u8(6, b));
    EXPECT_EQ(0xBCu, b); // a failed read leaves its output alone
    EXPECT_TRUE(view.bigEndian16(4, w));
    EXPECT_EQ(0x9ABCu, w);
    EXPECT_FALSE(view.bigEndian16(5, w));
    EXPECT_TRUE(view.littleEndian16(0, w));
    EXPECT_EQ(0x3412u, w);
    EXPECT_TRUE(view.bigEndian32(2, d));
    EXPECT_EQ(0x56789ABCu, d);
    EXPECT_FALSE(view.bigEndian32(3, d));
    EXPECT_TRUE(view.littleEndian32(0, d));
    EXPECT_EQ(0x78563412u, d);
    EXPECT_TRUE(view.littleEndian32(2, d));
    EXPECT_EQ(0xBC9A7856u, d);
    EXPECT_FALSE(view.littleEndian32(3, d));
    EXPECT_FALSE(view.bigEndian64(0, q));
    EXPECT_FALSE(view.littleEndian64(0, q));
    EXPECT_EQ(7u, q);
    // Offset plus length wraps to 0 here and to 1 in the next check, so a bound tested by that sum
    // would let both through.
    EXPECT_FALSE(view.u8(size_t(-1), b)); // offsets that wrap around
    EXPECT_FALSE(view.contains(size_t(-1), 2));

    BoundedReader part;
    EXPECT_TRUE(view.sub(2, 4, part));
    EXPECT_EQ(4u, part.size());
    EXPECT_FALSE(part.u8(4, b));
    // 3 + 4 passes the end at 6. The failed call also empties part, which held four bytes until
    // now.
    EXPECT_FALSE(view.sub(3, 4, part));
    EXPECT_EQ(0u, part.size());
    EXPECT_EQ(3u, view.prefix(3).size());
    // A prefix longer than the view is cut to the view's size.
    EXPECT_EQ(6u, view.prefix(100).size());

    uint8_t out[3] = {0, 0, 0};
    EXPECT_FALSE(view.copyOut(4, 3, out, sizeof(out))); // past the view
    EXPECT_FALSE(view.copyOut(0, 4, out, sizeof(out))); // past the destination
    EXPECT_EQ((Bytes{0, 0, 0}), Bytes(out, out + 3));   // failed copies write nothing
    EXPECT_TRUE(view.copyOut(3, 3, out, sizeof(out)));
    EXPECT_EQ((Bytes{0x78, 0x9A, 0xBC}), Bytes(out, out + 3));

    // A null pointer gives an empty view, whatever length comes with it.
    BoundedReader none(nullptr, 10);
    EXPECT_EQ(0u, none.size());
    EXPECT_FALSE(none.u8(0, b));
}
