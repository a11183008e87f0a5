/*
 * Checks the in-place byte order conversion of controller structures described by layout tables,
 * and of performance sample records whose layout follows from a version in their header. The tests
 * set the converters' host order themselves, so both orders run on one machine; that order is
 * shared state, which the fixture puts back after each test. A typical test fills a buffer with a
 * byte pattern, converts it, then reads the old bytes as little-endian and the new ones as
 * big-endian and expects equal values. Bytes outside the expected members are compared too, so one
 * swap too many fails as well.
 */
#include "byteorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Bytes that differ from their neighbours, so that every swap shows.
Bytes byteOrderImage(size_t size) {
    Bytes bytes(size);
    // The step of 7 is odd, so values repeat only after 256 bytes: offsets 1 to 4 hold 8, 15, 22
    // and 29, and the cast keeps the low eight bits.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    return bytes;
}

// The first byte is the least significant: 8, 15, 22, 29 read as 0x1D160F08. The caller must keep
// offset + width inside the buffer.
uint64_t readLittle(const Bytes &bytes, size_t offset, size_t width) {
    uint64_t value = 0;
    // The cast comes before the shift because members may be 8 bytes wide, and a shift of up to 56
    // bits would overflow an int.
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t(bytes[offset + i]) << (8 * i);
    return value;
}

// The first byte is the most significant, so 29, 22, 15, 8 also read as 0x1D160F08. A member is
// therefore swapped when readLittle before and readBig after agree.
uint64_t readBig(const Bytes &bytes, size_t offset, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[offset + i];
    return value;
}

// Counts values rather than table entries: a member with a count of 64 adds 64.
size_t elementCount(const ByteOrderLayout &layout) {
    size_t count = 0;
    for (size_t i = 0; i < layout.memberCount; ++i)
        count += layout.members[i].count;
    return count;
}

// The byte offsets that a big-endian conversion of the layout may change.
std::vector<bool> convertedBytes(const ByteOrderLayout &layout) {
    std::vector<bool> touched(layout.size, false);
    for (size_t i = 0; i < layout.memberCount; ++i) {
        const ByteOrderMember &m = layout.members[i];
        // Element k starts k strides after the member's offset. The stride can exceed the width,
        // as in an array of records, and the bytes between the elements then stay unmarked.
        for (size_t k = 0; k < m.count; ++k)
            for (size_t b = 0; b < m.width; ++b)
                touched[m.offset + k * m.stride + b] = true;
    }
    return touched;
}

class ByteOrderTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a forced host order cannot leak into the next test.
    void TearDown() override { setConverterHostOrder(CONVERTER_HOST_DETECTED); }
};

} // namespace

TEST_F(ByteOrderTest, LayoutsHaveTheListedMembersInsideTheirStructures) {
    struct Row {
        const ByteOrderLayout *layout;
        const char *name;
        uint32_t size;
        // Array elements count one by one, so the drive error log has 2 + 64 * 3 + 1 = 195 of
        // them.
        size_t elements; // converted values
    };
    const Row rows[] = {
        {&ByteOrderLayouts::IDENTIFY_CONTROLLER, "IDENTIFY_CONTROLLER", 1024, 13},
        {&ByteOrderLayouts::CONTROLLER_PARAMETERS, "CONTROLLER_PARAMETERS", 512, 5},
        {&ByteOrderLayouts::CACHE_CONFIG_STATUS, "CACHE_CONFIG_STATUS", 512, 15},
        {&ByteOrderLayouts::SENSE_BUS_PARAMETERS, "SENSE_BUS_PARAMETERS", 1536, 1},
        {&ByteOrderLayouts::SENSE_EXPANSION_ABILITY, "SENSE_EXPANSION_ABILITY", 512, 2},
        {&ByteOrderLayouts::MAINTENANCE_OPERATION, "MAINTENANCE_OPERATION", 512, 2},
        {&ByteOrderLayouts::SURFACE_STATUS, "SURFACE_STATUS", 7168, 2},
        {&ByteOrderLayouts::MNP_STATUS, "MNP_STATUS", 16, 3},
        {&ByteOrderLayouts::SENSE_MNP_STATISTICS, "SENSE_MNP_STATISTICS", 512, 39},
        {&ByteOrderLayouts::SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG,
         "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", 1536, 2 + 64 * 3 + 1},
        {&ByteOrderLayouts::PASS_THROUGH_SPECIAL_INQUIRY, "PASS_THROUGH_SPECIAL_INQUIRY", 802, 4},
        {&ByteOrderLayouts::PHYSICAL_DRIVE_STATUS, "PHYSICAL_DRIVE_STATUS", 3072, 12},
        {&ByteOrderLayouts::FAIL_PHYSICAL_DRIVE_OPERATION, "FAIL_PHYSICAL_DRIVE_OPERATION", 512, 1},
        {&ByteOrderLayouts::LOGICAL_DRIVE_STATUS, "LOGICAL_DRIVE_STATUS", 3584, 8},
        {&ByteOrderLayouts::IDENTIFY_LOGICAL_DRIVE, "IDENTIFY_LOGICAL_DRIVE", 512, 8},
        {&ByteOrderLayouts::LOGICAL_DRIVE_CONFIG, "LOGICAL_DRIVE_CONFIG", 1024, 21},
        {&ByteOrderLayouts::MNP_PARAMETER_CONTROL, "MNP_PARAMETER_CONTROL", 128, 43},
        {&ByteOrderLayouts::SENSE_MNP_THRESHOLDS, "SENSE_MNP_THRESHOLDS", 160, 36},
        {&ByteOrderLayouts::REDUNDANT_CONTROLLER_PARAMETERS, "REDUNDANT_CONTROLLER_PARAMETERS", 512,
         4},
    };
    // Every production layout has its row here.
    for (const ByteOrderLayout *layout : allByteOrderLayouts()) {
        // Compares addresses, not names, so a second layout object with the same name would not
        // pass as listed.
        bool listed = false;
        for (const Row &row : rows)
            listed = listed || row.layout == layout;
        EXPECT_TRUE(listed) << layout->name;
    }
    // With each layout found above, equal counts also rule out surplus or repeated rows. A new
    // layout needs its row here before the test passes again.
    EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), allByteOrderLayouts().count);
    for (const Row &row : rows) {
        const ByteOrderLayout &layout = *row.layout;
        EXPECT_STREQ(row.name, layout.name);
        EXPECT_EQ(row.size, layout.size) << row.name;
        EXPECT_EQ(row.elements, elementCount(layout)) << row.name;
        // The lookup by name has to return the very same object, not an equal copy.
        EXPECT_EQ(row.layout, findByteOrderLayout(row.name)) << row.name;
        // Widths of 2, 4 or 8 bytes, inside the structure, no byte twice.
        std::vector<int> uses(layout.size, 0);
        for (size_t i = 0; i < layout.memberCount; ++i) {
            const ByteOrderMember &m = layout.members[i];
            EXPECT_TRUE(m.width == 2 || m.width == 4 || m.width == 8) << row.name << " " << i;
            // Has to be fatal and come before the counting loop, which would otherwise write past
            // the end of uses. The last element decides: one at offset 8 + 63 * 20 + 16 = 1284
            // with a width of 2 ends at 1286, within 1536.
            ASSERT_LE(m.offset + (m.count - 1) * m.stride + m.width, layout.size)
                << row.name << " " << i;
            for (size_t k = 0; k < m.count; ++k)
                for (size_t b = 0; b < m.width; ++b)
                    ++uses[m.offset + k * m.stride + b];
        }
        for (size_t b = 0; b < layout.size; ++b)
            EXPECT_LE(uses[b], 1) << row.name << " byte " << b;
    }
    // A name without a layout gives null instead of some default layout.
    EXPECT_EQ(nullptr, findByteOrderLayout("NOTIFY_ON_EVENT"));
}

TEST_F(ByteOrderTest, LittleEndianHostLeavesEveryBufferAsItWas) {
    // The wire order is little-endian, so on such a host both directions must be no-ops.
    setConverterHostOrder(CONVERTER_HOST_LITTLE_ENDIAN);
    for (const ByteOrderLayout *layout : allByteOrderLayouts())
        for (int direction : {0, 2}) {
            Bytes bytes = byteOrderImage(layout->size);
            convertByteOrder(*layout, bytes.data(), bytes.size(), direction);
            EXPECT_EQ(byteOrderImage(layout->size), bytes) << layout->name << " " << direction;
        }
    // The detected order of the build machine agrees with the compiler.
    setConverterHostOrder(CONVERTER_HOST_DETECTED);
    // Compares the run-time detection with the compiler's predefined macros, so it holds on a
    // build machine of either order.
    EXPECT_EQ(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, converterHostIsLittleEndian());
}

TEST_F(ByteOrderTest, BigEndianHostSwapsExactlyTheListedMembers) {
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    for (const ByteOrderLayout *layout : allByteOrderLayouts()) {
        const Bytes wire = byteOrderImage(layout->size);
        // One map serves both directions, since the same members are swapped to the host and to
        // the wire.
        const std::vector<bool> touched = convertedBytes(*layout);
        for (int direction : {0, 2}) {
            Bytes bytes = wire;
            convertByteOrder(*layout, bytes.data(), bytes.size(), direction);
            for (size_t i = 0; i < layout->memberCount; ++i) {
                const ByteOrderMember &m = layout->members[i];
                for (size_t k = 0; k < m.count; ++k) {
                    size_t at = m.offset + k * m.stride;
                    // At offset 1 with a width of 4 the wire bytes 8, 15, 22, 29 must have become
                    // 29, 22, 15, 8; both reads then give 0x1D160F08.
                    EXPECT_EQ(readLittle(wire, at, m.width), readBig(bytes, at, m.width))
                        << layout->name << " offset " << at;
                }
            }
            // Without this pass a converter that also swapped unlisted members would go unnoticed.
            for (size_t b = 0; b < layout->size; ++b)
                if (!touched[b]) {
                    EXPECT_EQ(wire[b], bytes[b]) << layout->name << " byte " << b;
                }
            // A second conversion (prepare after complete, or the reverse) restores the wire bytes.
            convertByteOrder(*layout, bytes.data(), bytes.size(), 2 - direction);
            EXPECT_EQ(wire, bytes) << layout->name << " " << direction;
        }
    }
}

TEST_F(ByteOrderTest, KnownMembersByCatalogueOffset) {
    // A little-endian controller image with known values, converted as a
    // big-endian host would: the listed members read back as those values in
    // host (big-endian) order; the unlisted ones keep their wire order.
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    struct Row {
        const ByteOrderLayout *layout;
        const char *member;
        uint32_t offset;
        uint32_t width;
        // False marks a member that is left out of the layout on purpose of this table: its bytes
        // must come through in wire order.
        bool converted;
    };
    const Row rows[] = {
        {&ByteOrderLayouts::IDENTIFY_CONTROLLER, "dwConfigurationSignature", 1, 4, true},
        {&ByteOrderLayouts::IDENTIFY_CONTROLLER, "wOptionRomFWBuild", 280, 2, true},
        {&ByteOrderLayouts::IDENTIFY_CONTROLLER, "wPCIDeviceID", 365, 2, false},
        {&ByteOrderLayouts::CACHE_CONFIG_STATUS, "dwCacheDisabledMap", 0, 4, true},
        {&ByteOrderLayouts::CACHE_CONFIG_STATUS, "dwTotalStructureLength", 16, 4, false},
        {&ByteOrderLayouts::CACHE_CONFIG_STATUS, "wTotalAvailableMemorySize", 222, 2, true},
        {&ByteOrderLayouts::PHYSICAL_DRIVE_STATUS, "qwBIGTotalBlockCount", 122, 8, true},
        {&ByteOrderLayouts::PHYSICAL_DRIVE_STATUS, "wPowerOnHours", 1858, 2, true},
        {&ByteOrderLayouts::LOGICAL_DRIVE_CONFIG, "dwSignature", 0, 4, true},
        {&ByteOrderLayouts::LOGICAL_DRIVE_CONFIG, "logicalDriveParamTable.wLandingZone", 42, 2,
         true},
        {&ByteOrderLayouts::LOGICAL_DRIVE_CONFIG, "qwExtendedBlocksPerDrive", 242, 8, true},
        {&ByteOrderLayouts::IDENTIFY_LOGICAL_DRIVE, "logicalDriveParamTable.wPreCompCylinder", 11,
         2, true},
        {&ByteOrderLayouts::IDENTIFY_LOGICAL_DRIVE, "qwBigBlocksInLogicalDrive", 94, 8, true},
        {&ByteOrderLayouts::SENSE_MNP_STATISTICS, "qwSectorsRead", 72, 8, true},
        {&ByteOrderLayouts::SENSE_MNP_STATISTICS, "dwPredictiveFailureErrors", 208, 4, true},
        {&ByteOrderLayouts::SENSE_BUS_PARAMETERS, "wConnectionFlags", 128, 2, true},
        {&ByteOrderLayouts::SENSE_BUS_PARAMETERS, "dwTotalStructureLength", 412, 4, false},
        {&ByteOrderLayouts::SURFACE_STATUS, "wSurfaceDelay", 100, 2, true},
        {&ByteOrderLayouts::SURFACE_STATUS, "dwFixedStructureLength", 1430, 4, false},
        {&ByteOrderLayouts::SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG,
         "PhysicalDriveErrorLogEntries[63].wAdditionalInformation", 8 + 63 * 20 + 16, 2, true},
        {&ByteOrderLayouts::SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG, "dwReferenceTime", 1288, 4, true},
    };
    for (const Row &row : rows) {
        // Keeps the leading bytes of the constant: a width of 2 shifts by 48 and gives 0x0102, a
        // width of 4 gives 0x01020304, and a width of 8 shifts by nothing. No two bytes are equal,
        // so a wrong order shows.
        const uint64_t value = 0x0102030405060708ull >> (8 * (8 - row.width));
        Bytes bytes(row.layout->size, 0);
        // Stores the value least significant byte first, as on the wire: 0x0102 becomes 02 01.
        for (uint32_t i = 0; i < row.width; ++i)
            bytes[row.offset + i] = static_cast<unsigned char>(value >> (8 * i));
        convertByteOrder(*row.layout, bytes.data(), bytes.size(), 0);
        // A converted 02 01 has become 01 02 and reads big-endian as 0x0102; an unconverted one is
        // still 02 01 and reads little-endian as the same value. One expected value therefore fits
        // both kinds of row.
        EXPECT_EQ(value, row.converted ? readBig(bytes, row.offset, row.width)
                                       : readLittle(bytes, row.offset, row.width))
            << row.layout->name << "." << row.member;
    }
}

TEST_F(ByteOrderTest, ShortBuffersAreConvertedAsFarAsTheyGo) {
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    // IDENTIFY_CONTROLLER cut inside dwDrivePresentMap (18..21): only the
    // signature at 1..4 is whole; nothing beyond the buffer is written.
    Bytes bytes = byteOrderImage(64);
    // The length passed is 20 while the vector holds 64 bytes, so a write past the given length
    // lands in valid memory and shows up in the comparison.
    convertByteOrder(ByteOrderLayouts::IDENTIFY_CONTROLLER, bytes.data(), 20, 0);
    Bytes expected = byteOrderImage(64);
    // Reverses the four signature bytes by hand, outer pair and inner pair, independently of the
    // converter. Bytes 18 and 19 stay as they were, because half a member cannot be swapped.
    std::swap(expected[1], expected[4]);
    std::swap(expected[2], expected[3]);
    EXPECT_EQ(expected, bytes);
    // A null buffer must be left alone even with a full length; there is nothing to compare, so
    // the check is that the call returns.
    convertByteOrder(ByteOrderLayouts::IDENTIFY_CONTROLLER, nullptr, 1024, 0);
}

// --- performance sample records ------------------------------------------------------

namespace {

// A record filled with the pattern, into which a test then writes the header fields it needs. Copy
// the bytes for comparison only after the last put32, or those writes count as changes.
struct PmsImage {
    Bytes bytes;
    explicit PmsImage(size_t size) : bytes(byteOrderImage(size)) {}
    void put32(size_t offset, uint32_t value) {
        // Writes in wire order whatever the host order is set to, since the converter expects a
        // little-endian record.
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
};

struct PmsResult {
    // The fields start at 0 and are handed to the converter by reference, so a value it does not
    // set reads as 0.
    uint32_t volumeEntrySize = 0, physicalEntrySize = 0, volumeFieldsExtent = 0,
             physicalFieldsExtent = 0, volumeDataOffset = 0, physicalDataOffset = 0;
};

// Converts in place and returns the reported layout. The length is separate from the vector's
// size, so a test can keep spare bytes behind the record; note that convertPmsRecord takes it as
// its second argument.
PmsResult convertPms(Bytes &bytes, bool offsets, uint16_t volumes, uint16_t physicals,
                     size_t length) {
    PmsResult r;
    convertPmsRecord(bytes.data(), length, offsets, volumes, physicals, r.volumeEntrySize,
                     r.physicalEntrySize, r.volumeFieldsExtent, r.physicalFieldsExtent,
                     r.volumeDataOffset, r.physicalDataOffset);
    return r;
}

struct Member {
    size_t offset;
    size_t width;
};

// Every expected member swapped, every other byte as it was.
testing::AssertionResult convertedExactly(const Bytes &before, const Bytes &after,
                                          const std::vector<Member> &members) {
    // Members are checked first and mark their bytes; whatever stays unmarked must be identical.
    // The expected list thus has to be complete: a converted member missing from it is reported as
    // a changed byte.
    std::vector<bool> touched(before.size(), false);
    for (const Member &m : members) {
        if (readLittle(before, m.offset, m.width) != readBig(after, m.offset, m.width))
            return testing::AssertionFailure() << "not converted at " << m.offset;
        for (size_t b = 0; b < m.width; ++b)
            touched[m.offset + b] = true;
    }
    for (size_t b = 0; b < before.size(); ++b)
        if (!touched[b] && before[b] != after[b])
            return testing::AssertionFailure() << "byte " << b << " changed";
    return testing::AssertionSuccess();
}

bool swapped(const Bytes &before, const Bytes &after, size_t offset, size_t width) {
    return readLittle(before, offset, width) == readBig(after, offset, width);
}

} // namespace

TEST_F(ByteOrderTest, PmsVersion100) {
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    PmsImage record(5464);
    // The double word at offset 4 selects the layout, and it is itself one of the header members
    // that get swapped.
    record.put32(4, 100);
    Bytes before = record.bytes;
    PmsResult r = convertPms(record.bytes, true, 2, 3, record.bytes.size());
    EXPECT_EQ(64u, r.volumeEntrySize);
    EXPECT_EQ(52u, r.physicalEntrySize);
    EXPECT_EQ(32u, r.volumeFieldsExtent);
    EXPECT_EQ(0u, r.physicalFieldsExtent);
    // The record offsets are asked for, yet the data still follows directly at 88 in this version,
    // with the physical entries at 88 + 2 * 64 = 216.
    EXPECT_EQ(88u, r.volumeDataOffset);
    EXPECT_EQ(2u * 64 + 88, r.physicalDataOffset);

    std::vector<Member> expected;
    for (size_t offset = 0; offset < 28; offset += 4) // 7 header members
        expected.push_back({offset, 4});
    // The counters fill only the first 32 bytes of each 64-byte entry; the other 32 must keep
    // their wire order.
    for (size_t volume = 0; volume < 2; ++volume)
        for (size_t offset = 0; offset < 32; offset += 4) // 8 counters each
            expected.push_back({88 + volume * 64 + offset, 4});
    EXPECT_TRUE(convertedExactly(before, record.bytes, expected)); // no physical counter
}

TEST_F(ByteOrderTest, PmsLayoutByStructureVersion) {
    struct Row {
        uint32_t version;
        uint32_t volumeEntrySize;
        uint32_t volumeFieldsExtent;
        uint32_t physicalFieldsExtent;
    };
    // Each row gives version, entry size and the extents of the volume and physical counters.
    // Versions 103 and 104 differ only in the physical extent, and 200 shares the layout of 110.
    const Row rows[] = {
        {100, 64, 32, 0},    {101, 64, 56, 12},   {103, 64, 56, 12}, {104, 64, 56, 20},
        {106, 64, 56, 20},   {107, 64, 64, 24},   {108, 96, 84, 24}, {109, 96, 84, 28},
        {110, 320, 320, 28}, {200, 320, 320, 28},
    };
    // The reported layout must not depend on the host order, although only the big-endian run
    // changes the record.
    for (ConverterHostOrder order : {CONVERTER_HOST_LITTLE_ENDIAN, CONVERTER_HOST_BIG_ENDIAN})
        for (const Row &row : rows) {
            setConverterHostOrder(order);
            PmsImage record(5464);
            record.put32(4, row.version);
            PmsResult r = convertPms(record.bytes, false, 3, 1, record.bytes.size());
            EXPECT_EQ(row.volumeEntrySize, r.volumeEntrySize) << row.version;
            EXPECT_EQ(row.volumeFieldsExtent, r.volumeFieldsExtent) << row.version;
            EXPECT_EQ(row.physicalFieldsExtent, r.physicalFieldsExtent) << row.version;
            EXPECT_EQ(52u, r.physicalEntrySize) << row.version;
            EXPECT_EQ(88u, r.volumeDataOffset) << row.version;
            // The physical entries follow the three volume entries: version 108 gives 88 + 3 * 96
            // = 376, version 110 gives 88 + 3 * 320 = 1048.
            EXPECT_EQ(88u + 3 * row.volumeEntrySize, r.physicalDataOffset) << row.version;
        }
}

TEST_F(ByteOrderTest, PmsVersion110WithRecordOffsets) {
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    // Neither offset matches the packed layout, which would be 88 and 88 + 640 = 728. The 8 spare
    // bytes put the physical data at 768, so a converter that computed the positions itself would
    // fail.
    const uint32_t volumeData = 120, physicalData = 120 + 2 * 320 + 8;
    PmsImage record(5464);
    record.put32(4, 110);
    record.put32(80, volumeData);
    record.put32(84, physicalData);
    Bytes before = record.bytes;
    PmsResult r = convertPms(record.bytes, true, 2, 2, record.bytes.size());
    EXPECT_EQ(320u, r.volumeEntrySize);
    EXPECT_EQ(52u, r.physicalEntrySize);
    EXPECT_EQ(320u, r.volumeFieldsExtent);
    EXPECT_EQ(28u, r.physicalFieldsExtent);
    EXPECT_EQ(volumeData, r.volumeDataOffset);
    EXPECT_EQ(physicalData, r.physicalDataOffset);

    std::vector<Member> expected;
    for (size_t offset = 0; offset < 100; offset += 4) // every header double word ...
        if (offset != 76)
            expected.push_back({offset, 4});
    // Offset 76 holds two words instead of a double word, hence its exclusion above; swapping it
    // as 4 bytes would exchange the two words as well.
    for (size_t offset : {76, 78, 100, 102}) // ... and word
        expected.push_back({offset, 2});
    for (size_t volume = 0; volume < 2; ++volume) {
        for (size_t offset = 0; offset <= 84; offset += 4) // 22 counters
            expected.push_back({volumeData + volume * 320 + offset, 4});
        // The bytes from 88 to 95 of each entry are left out of the list and must stay unchanged,
        // although the reported extent covers all 320.
        for (size_t offset = 96; offset < 320; offset += 4) // the four arrays
            expected.push_back({volumeData + volume * 320 + offset, 4});
    }
    for (size_t drive = 0; drive < 2; ++drive)
        for (size_t offset = 0; offset <= 24; offset += 4) // 7 counters, 52 bytes apart
            expected.push_back({physicalData + drive * 52 + offset, 4});
    EXPECT_TRUE(convertedExactly(before, record.bytes, expected));
}

TEST_F(ByteOrderTest, PmsVersion105WithoutRecordOffsets) {
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    PmsImage record(5464);
    record.put32(4, 105);
    // Both offsets point inside the record, so using them by mistake would move the data and
    // change the reported positions.
    record.put32(80, 4000);
    record.put32(84, 5000);
    Bytes before = record.bytes;
    PmsResult r = convertPms(record.bytes, false, 1, 1, record.bytes.size());
    EXPECT_EQ(88u, r.volumeDataOffset);
    // One 64-byte volume entry after the header puts the physical data at 152.
    EXPECT_EQ(88u + 64, r.physicalDataOffset);
    EXPECT_EQ(56u, r.volumeFieldsExtent);
    EXPECT_EQ(20u, r.physicalFieldsExtent);
    // The two record offsets keep their wire order.
    EXPECT_EQ(readLittle(before, 80, 8), readLittle(record.bytes, 80, 8));
    EXPECT_TRUE(swapped(before, record.bytes, 76, 2));
    EXPECT_TRUE(swapped(before, record.bytes, 72, 4));
    EXPECT_TRUE(swapped(before, record.bytes, 88 + 52, 4));  // last volume counter below 56
    // A single byte is enough here: in a swapped double word the first byte would be replaced by
    // the fourth, which is 21 higher in the pattern, modulo 256.
    EXPECT_EQ(before[88 + 56], record.bytes[88 + 56]);       // first one above it
    EXPECT_TRUE(swapped(before, record.bytes, 152 + 16, 4)); // last physical counter below 20
    EXPECT_EQ(before[152 + 20], record.bytes[152 + 20]);
}

TEST_F(ByteOrderTest, PmsRecordStaysInsideItsBuffer) {
    setConverterHostOrder(CONVERTER_HOST_BIG_ENDIAN);
    struct Row {
        const char *name;
        uint32_t volumeData;
        uint32_t physicalData;
        uint16_t volumes;
        uint16_t physicals;
        size_t length;
        // Everything from here to the end of the vector is compared, so it lies at or before the
        // length passed to the converter, except where the two are equal.
        size_t untouchedFrom; // no byte from here on changes
    };
    // In 32 bits 0xFFFFFF00 + 320 wraps to 64, which would look like a position inside the buffer.
    // In the last row the volume entry would end at 5300 + 320 = 5620 and the physical counters at
    // 5440 + 28 = 5468, both past 5464, so nothing from 5300 on may change.
    const Row rows[] = {
        {"offsets far past the end", 0xFFFFFF00u, 0xFFFFFFF0u, 64, 256, 5464, 5464},
        {"entries running over the end", 5000, 5400, 64, 256, 5464, 5464},
        {"buffer shorter than the header", 88, 100, 4, 4, 30, 30},
        {"records cut by the end are left whole", 5300, 5440, 1, 1, 5464, 5300},
    };
    for (const Row &row : rows) {
        // The vector is longer than any length in the table, so an overrun hits bytes that can be
        // compared instead of foreign memory.
        PmsImage record(6000);
        record.put32(4, 110);
        record.put32(80, row.volumeData);
        record.put32(84, row.physicalData);
        const Bytes before = record.bytes;
        convertPms(record.bytes, true, row.volumes, row.physicals, row.length);
        for (size_t b = row.untouchedFrom; b < before.size(); ++b)
            ASSERT_EQ(before[b], record.bytes[b]) << row.name << " byte " << b;
    }
    // The little-endian host changes nothing and still reports the layout.
    setConverterHostOrder(CONVERTER_HOST_LITTLE_ENDIAN);
    PmsImage record(5464);
    record.put32(4, 110);
    record.put32(80, 104);
    record.put32(84, 104 + 320);
    const Bytes before = record.bytes;
    PmsResult r = convertPms(record.bytes, true, 1, 1, record.bytes.size());
    EXPECT_EQ(before, record.bytes);
    EXPECT_EQ(104u, r.volumeDataOffset);
    // 104 + 320 = 424 is taken from the record's own offset field, which a little-endian host
    // reads without changing it.
    EXPECT_EQ(424u, r.physicalDataOffset);
}
