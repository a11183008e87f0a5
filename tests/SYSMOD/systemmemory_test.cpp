#include "systemmemory.h"

#include "sim/fakefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Interface::SysMod::readPhysicalMemory;
using Interface::SysMod::usesPhysicalMemoryReadPath;

// The byte the fake memory device holds at a physical address.
uint8_t memoryByte(uint64_t address) { return uint8_t((address * 7u) ^ (address >> 9)); }

std::string fakeMemory(uint64_t size) {
    std::string bytes(size, '\0');
    for (uint64_t i = 0; i < size; ++i)
        bytes[i] = char(memoryByte(i));
    return bytes;
}

TEST(SystemMemoryTest, ChoosesReadOnlyForUnforcedRangesInsideTheRomSegment) {
    struct Row {
        const char *name;
        uint64_t address, length;
        bool force, byRead;
    };
    const Row rows[] = {
        {"whole ROM segment", 0xF0000, 0x10000, false, true},
        {"whole ROM segment, forced", 0xF0000, 0x10000, true, false},
        {"first byte of the segment", 0xE0000, 1, false, true},
        {"last byte of the segment", 0xFFFFF, 1, false, true},
        {"starts below the segment", 0xDFFFF, 2, false, false},
        {"ends above the segment", 0xFFFF0, 32, false, false},
        {"above the segment", 0x100000, 16, false, false},
        {"length wraps the address space", 0xF0000, ~uint64_t(0), false, false},
        {"empty range", 0xF0000, 0, false, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.byRead, usesPhysicalMemoryReadPath(row.address, row.length, row.force))
            << row.name;
}

class SystemMemoryReadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs.writeFile("/dev/mem", fakeMemory(0x110000))); }

    // Reads and compares with the fake device's bytes; the buffer is exactly
    // length bytes so that a copy past it is caught.
    ::testing::AssertionResult readsBack(uint64_t address, uint64_t length, bool force) {
        std::vector<uint8_t> buffer(length, 0xEE);
        if (!readPhysicalMemory(address, buffer.data(), length, force))
            return ::testing::AssertionFailure() << "read failed";
        for (uint64_t i = 0; i < length; ++i)
            if (buffer[i] != memoryByte(address + i))
                return ::testing::AssertionFailure() << "byte " << i << " differs";
        return ::testing::AssertionSuccess();
    }

    Sim::FakeFs fs;
};

TEST_F(SystemMemoryReadTest, CopiesTheRangeOnBothPaths) {
    EXPECT_TRUE(readsBack(0xF0000, 0x10000, false)) << "read path";
    EXPECT_TRUE(readsBack(0xF0000, 0x10000, true)) << "mapped";
    EXPECT_TRUE(readsBack(0xDFFFF, 2, false)) << "mapped below the segment";
    EXPECT_TRUE(readsBack(0xFFFF0, 32, false)) << "mapped across the segment end";
    // Not page aligned: mapped from the page start, copied from the right offset.
    EXPECT_TRUE(readsBack(0x100123, 100, false)) << "unaligned mapping";
}

TEST_F(SystemMemoryReadTest, FailsWithoutDeviceOrWhenTheDeviceEndsEarly) {
    uint8_t buffer[64] = {0};
    const uint64_t rom = 0xFFFC0, above = 0x10FFE0, length = 64, none = 0;
    EXPECT_FALSE(readPhysicalMemory(rom, buffer, none, false)) << "empty range";
    EXPECT_FALSE(readPhysicalMemory(rom, nullptr, length, false)) << "no buffer";

    // A device shorter than the range: a short read, and no mapping past its end.
    ASSERT_TRUE(fs.writeFile("/dev/mem", fakeMemory(0xFFFE0)));
    EXPECT_FALSE(readPhysicalMemory(rom, buffer, length, false)) << "read path, short device";
    EXPECT_FALSE(readPhysicalMemory(rom, buffer, length, true)) << "mapped, short device";
    EXPECT_FALSE(readPhysicalMemory(above, buffer, length, false)) << "mapped beyond the end";

    ASSERT_TRUE(fs.remove("/dev/mem"));
    EXPECT_FALSE(readPhysicalMemory(rom, buffer, length, false)) << "read path, no device";
    EXPECT_FALSE(readPhysicalMemory(rom, buffer, length, true)) << "mapped, no device";
}

} // namespace
