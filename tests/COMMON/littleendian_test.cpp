#include "littleendian.h"

#include <gtest/gtest.h>

#include <cstring>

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
}
