#include "marketingblocks.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace PD = Interface::StorageMod::PhysicalDrive;
using SchemaTest::Owner;
using SchemaTest::setText;

namespace {

// A drive with the total (absent when null) and the block size (absent when null).
std::string marketingOf(const char *total, const char *blockSize = nullptr) {
    Owner drive("", "drive");
    if (total != nullptr)
        setText(drive, PD::ATTR_NAME_TOTAL_BLOCKS, total);
    if (blockSize != nullptr)
        setText(drive, PD::ATTR_NAME_BLOCK_SIZE, blockSize);
    return Operations::getMarketingBlocks(drive);
}

} // namespace

TEST(MarketingBlocks, TableAndFormula) {
    struct Row {
        const char *total;
        const char *blockSize;
        const char *expected;
    };
    const Row rows[] = {
        // First, last and a few rows of the table; the block size plays no part.
        {"644700", nullptr, "675840"},
        {"636508", "4096", "675840"},
        {"585929308", nullptr, "629145600"},
        {"585937500", nullptr, "629145600"},
        {"585937500", "4096", "629145600"},
        {"143374738", nullptr, "150994948"},
        {"3907029168", nullptr, "4294967296"},
        {"7814037168", "512", "8589934592"},
        // One more than a key: 300.0 x 1024^3 bytes in 512-byte blocks, plus ten.
        {"585937501", nullptr, "629145610"},
        // One less than a key: 2.0 x 1024^4 / 512 rounded down to tens, plus ten.
        {"3907029167", nullptr, "4294967300"},
        // Leading blank or zero: never a key.
        {" 585937500", nullptr, "629145610"},
        {"0585937500", nullptr, "629145610"},
        // No blocks, no number: 0 gives ten.
        {"0", nullptr, "10"},
        {"blocks", nullptr, "10"},
        {"inf", nullptr, "10"},
        // 4096-byte blocks just short of 300 x 1000^3 bytes: 299.9, never rounded up.
        {"73242187", "4096", "78616990"},
        {"73242188", "4096", "78643210"},
        // The block size read as a 16-bit number; 0 (and 65536) count as 512.
        {"3000", nullptr, "3080"},
        {"3000", "512", "3080"},
        {"3000", "4096", "3130"},
        {"3000", " 4096x", "3130"},
        {"3000", "0", "3080"},
        {"3000", "65536", "3080"},
        // At the top of 64 bits the count stays in range.
        {"18446744073709551615", "1", "18446744073709551610"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, marketingOf(row.total, row.blockSize))
            << row.total << " / " << (row.blockSize ? row.blockSize : "none");
}

TEST(MarketingBlocks, NoTotalNoValue) {
    EXPECT_EQ("", marketingOf(nullptr));
    EXPECT_EQ("", marketingOf(nullptr, "512"));
}
