/*
 * Checks drive maps, the bit and element arrays that sit inside controller reply structures, with
 * GoogleTest. The first group of tests works on the maps alone: sizing, bit numbering, combining,
 * comparing, copying and bounded reads. The second group builds a reply in a plain byte vector
 * with putLittle, views it through as as the map's Structure, lets the map's constructor pick its
 * form from a controller or from the reply, and then reads, writes or clears. Results are compared
 * as byte vectors through bytesOf or as a Shape. The form is settled when a map is constructed, so
 * the counts must be in place before that, while the offset member is looked up by the later
 * calls.
 */
#include "drivemap.h"

#include "transport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Common::BoundedReader;

namespace {

typedef std::vector<unsigned char> Bytes;

// Returns a copy, so a result taken earlier does not follow later changes to the map. A null
// bytes() becomes an empty vector, which lets maps without storage be compared like the others.
Bytes bytesOf(const DriveMap &map) {
    return map.bytes() == nullptr ? Bytes() : Bytes(map.bytes(), map.bytes() + map.length());
}

// A structure map as the catalogue's templates build one: a form chosen by
// hand.
class FormMap : public DriveMap {
public:
    // With width 0, offset is where the map's bytes lie in the structure. With width 2 or 4,
    // offset is that of a little-endian member of so many bytes, and the member's value says where
    // the map lies.
    FormMap(unsigned long long offset, unsigned long long length, bool scalar, uint8_t width) {
        setForm(offset, length, scalar, width);
    }
};

TEST(DriveMapTest, ControllerSizedMapsAreZeroAndSizedByTheControllersLimits) {
    // Lengths are in bytes, rounded up and never below 16 physical and 4 logical. For example 129
    // drives need (129 + 7) / 8 = 17 bytes. The widest row also covers the rounding: 65535 + 7
    // does not fit 16 bits, and a sum cut to that width would give 0 instead of 8192.
    struct Row {
        const char *name;
        uint16_t maxLogical;
        uint16_t maxPhysical;
        unsigned long long logicalLength;
        unsigned long long physicalLength;
    } rows[] = {
        {"no limits reported", 0, 0, 4, 16},           {"at the fixed limits", 32, 128, 4, 16},
        {"one past the fixed limits", 33, 129, 5, 17}, {"larger controller", 64, 1024, 8, 128},
        {"widest counts", 65535, 65535, 8192, 8192},
    };
    for (const Row &row : rows) {
        ConcreteBMICDevice controller("", row.maxLogical, row.maxPhysical);
        PhysicalDriveMap physical(controller);
        LogicalDriveMap logical(controller);
        EXPECT_EQ(row.physicalLength, physical.length()) << row.name;
        // For these bitmaps count() is the number of bits held, not of drives: 129 drives give 17
        // bytes and so 136.
        EXPECT_EQ(row.physicalLength * 8, physical.count()) << row.name;
        EXPECT_EQ(row.logicalLength, logical.length()) << row.name;
        EXPECT_EQ(row.logicalLength * 8, logical.count()) << row.name;
        EXPECT_EQ(Bytes(row.physicalLength, 0), bytesOf(physical)) << row.name;
        EXPECT_EQ(Bytes(row.logicalLength, 0), bytesOf(logical)) << row.name;
        EXPECT_EQ(0u, physical.setBitCount()) << row.name;
    }
}

TEST(DriveMapTest, BitsAreNumberedLeastSignificantFirstAndBoundedByTheMap) {
    // Bit n is in byte n / 8 under the mask 1 << (n % 8), so bit 17 is 0x02 in byte 2. The index
    // ~0ull is there because n + 1 wraps to 0 for it, which would slip through a bounds check
    // written as a sum.
    struct Row {
        const char *name;
        std::vector<unsigned long long> setBits;
        std::vector<unsigned long long> unsetBits;
        Bytes expected;
    } rows[] = {
        {"bit 0", {0}, {}, {0x01, 0, 0, 0}},
        {"bit 9 is bit 1 of byte 1", {9}, {}, {0, 0x02, 0, 0}},
        {"last bit", {31}, {}, {0, 0, 0, 0x80}},
        {"first bit past the map", {32}, {}, {0, 0, 0, 0}},
        {"far past the map", {~0ull, 1ull << 40}, {}, {0, 0, 0, 0}},
        {"set then unset", {3, 4, 17}, {4}, {0x08, 0, 0x02, 0}},
        {"unset past the map", {7}, {32, ~0ull}, {0x80, 0, 0, 0}},
    };
    for (const Row &row : rows) {
        // The argument is a length in bytes, so the map holds bits 0 to 31.
        LogicalDriveMap map(4ull);
        for (unsigned long long n : row.setBits)
            map.set(n);
        for (unsigned long long n : row.unsetBits)
            map.unset(n);
        EXPECT_EQ(row.expected, bytesOf(map)) << row.name;
        unsigned long long expectedCount = 0;
        // Runs to twice the map's 32 bits so that isSet is also asked past the end. The n < 32
        // test comes first because row.expected has just 4 bytes to index.
        for (unsigned long long n = 0; n < 64; ++n) {
            bool expectedBit = n < 32 && (row.expected[size_t(n / 8)] & (1u << (n % 8))) != 0;
            EXPECT_EQ(expectedBit, map.isSet(n)) << row.name << " bit " << n;
            expectedCount += expectedBit ? 1 : 0;
        }
        EXPECT_FALSE(map.isSet(~0ull)) << row.name;
        EXPECT_EQ(expectedCount, map.setBitCount()) << row.name;
    }

    // A map without bytes has no valid index, so even set(0) must be ignored rather than touch
    // storage.
    DriveMap empty;
    EXPECT_EQ(0u, empty.count());
    empty.set(0);
    EXPECT_FALSE(empty.isSet(0));
    EXPECT_EQ(0u, empty.setBitCount());
}

TEST(DriveMapTest, CombiningWorksOverTheShorterMapAndEqualityNeedsEqualLengths) {
    Bytes sixteen(16, 0x0F);
    Bytes seventeen(17, 0xF0);
    PhysicalDriveMap small(sixteen.data(), sixteen.size());
    PhysicalDriveMap large(seventeen.data(), seventeen.size());

    // The 16 shared bytes become 0xF0 | 0x0F = 0xFF, and byte 16 of the longer left side keeps its
    // 0xF0.
    PhysicalDriveMap orred(large);
    orred |= small;
    Bytes expected(16, 0xFF);
    expected.push_back(0xF0);
    EXPECT_EQ(expected, bytesOf(orred));

    // The shared bytes become 0xF0 & 0x0F = 0. The last byte stays 0xF0: a missing byte on the
    // right is not treated as zero, which would have cleared it.
    PhysicalDriveMap anded(large);
    anded &= small;
    expected.assign(16, 0x00);
    expected.push_back(0xF0);
    EXPECT_EQ(expected, bytesOf(anded));

    // The shorter map takes only what it covers.
    PhysicalDriveMap shortOr(small);
    // The left side never grows; its length stays 16 and the seventeenth byte of the right side is
    // dropped.
    shortOr |= large;
    EXPECT_EQ(Bytes(16, 0xFF), bytesOf(shortOr));

    struct Row {
        const char *name;
        Bytes left;
        Bytes right;
        bool equal;
    } rows[] = {
        {"two empty maps", {}, {}, true},
        {"same bytes", {1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {"one byte differs", {1, 2, 3, 4}, {1, 2, 3, 5}, false},
        {"zero maps of different lengths", Bytes(16, 0), Bytes(17, 0), false},
        {"empty and zero", {}, {0}, false},
    };
    for (const Row &row : rows) {
        // data() of an empty vector may be null, so the empty rows also cover building a map from
        // a null pointer with length 0.
        DriveMap left(row.left.data(), row.left.size());
        DriveMap right(row.right.data(), row.right.size());
        EXPECT_EQ(row.equal, left == right) << row.name;
        // Asked in both directions because a comparison that walked just the left side's length
        // would call an empty map equal to {0} one way round and not the other.
        EXPECT_EQ(row.equal, right == left) << row.name;
        EXPECT_EQ(!row.equal, left != right) << row.name;
    }

    // The form fields take no part in equality.
    FormMap form(54, 4, false, 0);
    EXPECT_TRUE(form == DriveMap(4ull));
}

TEST(DriveMapTest, CopiesOwnTheirBytesAndKeepTheFormFields) {
    // 17 bytes hold bits 0 to 135. Bit 130, set below, falls in the last byte, so a copy cut to
    // the fixed 16 bytes would lose it and be noticed.
    FormMap source(162, 17, false, 2);
    source.set(3);
    source.set(130);

    PhysicalDriveMap copy(source);
    LogicalDriveMap assigned;
    assigned = source;
    DriveMap plainCopy(source);
    // The three maps have different types and were made by copy construction and by assignment;
    // going through the base pointer holds them to the same result. Different bytes() addresses
    // with equal contents show that each owns its storage.
    for (const DriveMap *map : std::vector<const DriveMap *>{&copy, &assigned, &plainCopy}) {
        EXPECT_EQ(bytesOf(source), bytesOf(*map));
        EXPECT_NE(source.bytes(), map->bytes());
        EXPECT_EQ(162u, map->offset());
        EXPECT_EQ(17u, map->length());
        EXPECT_FALSE(map->isScalar());
        EXPECT_EQ(2u, map->offsetWidth());
        EXPECT_EQ(136u, map->count());
    }

    // Changing the source after the copies changes none of them, and back.
    source.set(0);
    // Bit 3 is cleared in the copy and bit 0 set in the source, so sharing in either direction
    // would show in one of the four checks below.
    copy.unset(3);
    EXPECT_TRUE(assigned.isSet(3));
    EXPECT_FALSE(assigned.isSet(0));
    EXPECT_TRUE(source.isSet(3));
    EXPECT_FALSE(copy.isSet(0));

    // Assignment over a longer map takes the other's length; self-assignment
    // keeps everything.
    PhysicalDriveMap longer(64ull);
    longer = copy;
    EXPECT_EQ(bytesOf(copy), bytesOf(longer));
    // Assigning through the reference is still self-assignment. An operator= that released its
    // bytes before copying from the other side would lose them here.
    PhysicalDriveMap &self = longer;
    longer = self;
    EXPECT_EQ(bytesOf(copy), bytesOf(longer));
}

TEST(DriveMapTest, ReadingFromAStructureStaysInsideItsBuffer) {
    // A 40-byte structure: byte i holds i + 1, except the offset members.
    Bytes structure(40);
    // Must run before the offset members are stored, since it fills all 40 bytes and would
    // overwrite them.
    for (size_t i = 0; i < structure.size(); ++i)
        structure[i] = uint8_t(i + 1);
    structure[10] = 30; // u16 offset member at 10 -> 30
    structure[11] = 0;
    structure[12] = 0; // u16 offset member at 12 -> 0
    structure[13] = 0;
    structure[14] = 38; // u16 offset member at 14 -> 38 (map runs past the end)
    structure[15] = 0;
    structure[16] = 0x40; // u32 offset member at 16 -> 0x10000040 (far past the end)
    structure[17] = 0;
    structure[18] = 0;
    structure[19] = 0x10;

    // ok is the answer expected from readFrom, and a failed read must leave the map zeroed at its
    // full length. The limits are tight: 36 + 4 = 40 just fits, 37 + 4 = 41 does not, an offset
    // member at 39 would need byte 40, and a map of 3 bytes at 38 would end at 41. A width other
    // than 2 or 4, here 3, reads the map at offset itself.
    struct Row {
        const char *name;
        unsigned long long offset;
        unsigned long long length;
        bool scalar;
        uint8_t width;
        bool ok;
        Bytes expected;
    } rows[] = {
        {"fixed form", 4, 4, false, 0, true, {5, 6, 7, 8}},
        {"fixed form up to the last byte", 36, 4, false, 0, true, {37, 38, 39, 40}},
        {"fixed form past the end", 37, 4, false, 0, false, {0, 0, 0, 0}},
        {"fixed form far past the end", 1ull << 40, 4, false, 0, false, {0, 0, 0, 0}},
        {"extended form", 10, 3, false, 2, true, {31, 32, 33}},
        {"extended form, offset member holds 0", 12, 3, false, 2, false, {0, 0, 0}},
        {"extended map past the end", 14, 3, false, 2, false, {0, 0, 0}},
        {"extended map far past the end", 16, 3, false, 4, false, {0, 0, 0}},
        {"offset member past the end", 39, 3, false, 2, false, {0, 0, 0}},
        {"offset width 3 reads at the member", 4, 2, false, 3, true, {5, 6}},
        {"scalar of 4 bytes", 0, 4, true, 0, true, {}},
        {"scalar past the end", 38, 4, true, 0, false, {0, 0, 0, 0}},
        {"scalar of 3 bytes copies nothing", 0, 3, true, 0, true, {0, 0, 0}},
        {"empty map", 0, 0, false, 0, true, {}},
    };
    for (const Row &row : rows) {
        FormMap map(row.offset, row.length, row.scalar, row.width);
        map.set(1); // stale bytes never survive a read
        EXPECT_EQ(row.ok, map.readFrom(BoundedReader(structure.data(), structure.size())))
            << row.name;
        Bytes expected = row.expected;
        // The expected bytes depend on the machine, so the row leaves its list empty. The
        // structure's bytes 1, 2, 3, 4 stay in that order on a little-endian host and come out as
        // 4, 3, 2, 1 on a big-endian one.
        if (row.scalar && row.length == 4 && row.ok) {
            // One little-endian integer, kept in host order.
            const uint32_t value = 0x04030201u;
            expected.resize(4);
            std::memcpy(expected.data(), &value, 4);
        }
        EXPECT_EQ(expected, bytesOf(map)) << row.name;
    }

    // A structure that is no buffer at all.
    FormMap map(0, 4, false, 0);
    // The claimed size of 512 has room for the 4 bytes at 0, so a length check alone would accept
    // this; the null pointer itself must make the read fail.
    EXPECT_FALSE(map.readFrom(BoundedReader(nullptr, 512)));
    EXPECT_EQ(Bytes(4, 0), bytesOf(map));
}

// --- Structure maps -----------------------------------------------------------------

// What a map's constructor chose.
struct Shape {
    // The position of the map in its fixed form, or of its offset member when width is not 0. The
    // length is in bytes.
    unsigned long long offset, length;
    bool scalar;
    // Kept as unsigned rather than uint8_t, because a stream would print a uint8_t as a character.
    unsigned width;
    // Counts elements: bits for a bitmap, otherwise entries of one or more bytes. Remap count in
    // its fixed form has 256 bytes and 128 elements.
    unsigned long long count;
    bool operator==(const Shape &o) const {
        return offset == o.offset && length == o.length && scalar == o.scalar && width == o.width &&
               count == o.count;
    }
};

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ on shapes fails, so it has
// to stay in the same namespace as Shape; otherwise the message would show raw bytes.
std::ostream &operator<<(std::ostream &out, const Shape &s) {
    return out << "{offset " << s.offset << ", length " << s.length << ", scalar " << s.scalar
               << ", width " << s.width << ", count " << s.count << "}";
}

// Copies the values out, so the map may be a temporary that is gone after the call, as in the two
// helpers below.
Shape shapeOf(const DriveMap &map) {
    return {map.offset(), map.length(), map.isScalar(), map.offsetWidth(), map.count()};
}

// Stores the lowest byte first whatever the host's byte order: 600, or 0x0258, at width 2 becomes
// 0x58, 0x02. Higher bytes are dropped. Nothing is checked, so at + width must lie within bytes,
// and width must not exceed 8, the size of value.
void putLittle(Bytes &bytes, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A view, not a copy: the pointer is valid only while the vector keeps its storage. It carries no
// length, so callers pass the vector's size along with it.
template <typename Map> const typename Map::Structure *as(const Bytes &bytes) {
    return reinterpret_cast<const typename Map::Structure *>(bytes.data());
}
// Chosen for a vector that is not const, which writeTo and clear need in order to change the bytes
// in place.
template <typename Map> typename Map::Structure *as(Bytes &bytes) {
    return reinterpret_cast<typename Map::Structure *>(bytes.data());
}

// The two shapes of a map sized from the controller: at 128 physical and 32
// logical drives, and one drive more.
template <typename Map> std::vector<Shape> atControllerLimits() {
    // The order matters: the shape at the limits comes first and the one past them second, as
    // EachMapChoosesItsFormAtTheDriveLimits indexes them.
    ConcreteBMICDevice fixed("", 32, 128), extended("", 33, 129);
    return {shapeOf(Map(fixed)), shapeOf(Map(extended))};
}

// The two shapes of a map sized from its structure: a fixed length equal to
// the offset member's offset, and one more; 200 physical and 40 logical
// drives.
template <typename Map> std::vector<Shape> atStructureLimits(size_t member) {
    typedef DriveMapCountMembers<typename Map::Structure> Members;
    std::vector<Shape> shapes;
    // A fixed part that ends where the offset member starts does not contain that member, so the
    // extended form is not available; one byte more and it is. For the cache-disabled map, whose
    // member is at 9, the lengths are 9 and 10.
    for (uint32_t fixedLength : {uint32_t(member), uint32_t(member + 1)}) {
        Bytes structure(2048, 0);
        putLittle(structure, Members::fixedLength, fixedLength, 4);
        // A structure without a physical drive count has NO_MEMBER here. Without this test
        // putLittle would use that marker as an offset into the vector.
        if (Members::maxPhysical != NO_MEMBER)
            putLittle(structure, Members::maxPhysical, 200, 2);
        putLittle(structure, Members::maxLogical, 40, 2);
        // Built only after the length and counts are stored, because the constructor reads them to
        // choose the form.
        shapes.push_back(shapeOf(Map(as<Map>(structure), structure.size())));
    }
    return shapes;
}

TEST(StructureDriveMapTest, EachMapChoosesItsFormAtTheDriveLimits) {
    using namespace StructureMaps;
    // The shape of a map that found no form to use, with no bytes and no elements. It is expected
    // at the limits for maps that exist in the extended form alone.
    const Shape none = {0, 0, true, 0, 0};
    // Past the limits the length follows the element size. 129 drives take 17 bytes as bits (count
    // 136), 129 as bytes and 258 as 16-bit words. The structure-sized maps use 200 physical or 40
    // logical drives, so the current block takes 200 * 8 = 1600 bytes and the pass time 40 * 4 =
    // 160. The last row goes through its offset member in both shapes and differs only in size.
    struct Row {
        const char *name;
        std::vector<Shape> actual;
        Shape fixed, extended;
    } rows[] = {
        {"drive present",
         atControllerLimits<DrivePresent>(),
         {54, 16, false, 0, 128},
         {162, 17, false, 2, 136}},
        {"external drives",
         atControllerLimits<ExternalDrives>(),
         {70, 16, false, 0, 128},
         {164, 17, false, 2, 136}},
        {"non-disk",
         atControllerLimits<NonDisk>(),
         {86, 16, false, 0, 128},
         {166, 17, false, 2, 136}},
        {"zoned in", atControllerLimits<ZonedIn>(), none, {238, 17, false, 2, 136}},
        {"installed drives",
         atControllerLimits<InstalledDrives>(),
         {216, 16, false, 0, 128},
         {405, 17, false, 2, 136}},
        {"bus drives",
         atControllerLimits<BusDrives>(),
         {232, 16, false, 0, 128},
         {407, 17, false, 2, 136}},
        {"drive assignment",
         atControllerLimits<DriveAssignment>(),
         {98, 16, false, 0, 128},
         {250, 17, false, 2, 136}},
        {"spare assignment",
         atControllerLimits<SpareAssignment>(),
         {114, 16, false, 0, 128},
         {252, 17, false, 2, 136}},
        {"drive failure",
         atControllerLimits<DriveFailure>(),
         {539, 16, false, 0, 128},
         {1004, 17, false, 2, 136}},
        {"remap count",
         atControllerLimits<RemapCount>(),
         {555, 256, false, 0, 128},
         {1014, 258, false, 2, 129}},
        {"replacement drives",
         atControllerLimits<ReplacementDrives>(),
         {811, 16, false, 0, 128},
         {1006, 17, false, 2, 136}},
        {"active spares",
         atControllerLimits<ActiveSpares>(),
         {827, 16, false, 0, 128},
         {1008, 17, false, 2, 136}},
        {"spare to replace",
         atControllerLimits<SpareToReplace>(),
         {843, 128, false, 0, 128},
         {1012, 258, false, 2, 129}},
        {"replaced marked OK",
         atControllerLimits<ReplacedMarkedOK>(),
         {971, 16, false, 0, 128},
         {1010, 17, false, 2, 136}},
        {"rebuild percentage",
         atControllerLimits<DriveRebuildPercentage>(),
         none,
         {1016, 129, false, 2, 129}},
        {"redundant path failure",
         atControllerLimits<RedundantPathFailure>(),
         {1028, 16, false, 0, 128},
         {1024, 17, false, 2, 136}},
        {"paired drive",
         atControllerLimits<PairedDrive>(),
         {0, 512, false, 0, 256},
         {512, 258, false, 2, 129}},
        {"maintenance flags",
         atControllerLimits<MaintenanceFlags>(),
         {8, 128, false, 0, 128},
         {264, 129, false, 2, 129}},
        {"transformation capability",
         atControllerLimits<TransformationCapabilityStatus>(),
         {8, 32, false, 0, 32},
         {40, 33, false, 2, 33}},
        {"cache disabled",
         atStructureLimits<CacheDisabled>(9),
         {0, 4, true, 0, 32},
         {9, 5, false, 2, 40}},
        {"physical erase state",
         atStructureLimits<PhysicalDriveEraseState>(0),
         none,
         {0, 400, false, 4, 200}},
        {"logical erase state",
         atStructureLimits<LogicalDriveEraseState>(4),
         none,
         {4, 80, false, 4, 40}},
        {"current block",
         atStructureLimits<CurrentBlock>(1418),
         {718, 512, false, 0, 128},
         {1418, 1600, false, 4, 200}},
        {"pass time",
         atStructureLimits<SurfaceAnalysisPassTime>(1398),
         {270, 128, false, 0, 32},
         {1398, 160, false, 4, 40}},
        {"pass count",
         atStructureLimits<SurfaceAnalysisPassCount>(1402),
         {398, 128, false, 0, 32},
         {1402, 160, false, 4, 40}},
        {"controller resets",
         atStructureLimits<ControllerResets>(1406),
         {526, 64, false, 0, 32},
         {1406, 80, false, 4, 40}},
        {"blocks reassigned",
         atStructureLimits<BlocksReassigned>(1410),
         {590, 128, false, 0, 32},
         {1410, 160, false, 4, 40}},
        {"surface analysis status",
         atStructureLimits<SurfaceAnalysisStatus>(1394),
         {1230, 32, false, 0, 32},
         {1394, 80, false, 4, 40}},
        {"inconsistent block",
         atStructureLimits<InconsistentBlock>(1414),
         {1262, 128, false, 0, 32},
         {1414, 320, false, 4, 40}},
        {"volume parity repaired",
         atStructureLimits<VolumeParityInconsistenciesRepaired>(1434),
         none,
         {1434, 160, false, 4, 40}},
        {"drive parity repaired",
         atStructureLimits<DriveParityInconsistenciesRepaired>(1438),
         none,
         {1438, 800, false, 4, 200}},
        {"initialisation percent",
         atControllerLimits<InitializationPercentComplete>(),
         {1442, 32, false, 4, 32},
         {1442, 33, false, 4, 33}},
    };
    // Catches a row lost from the table, which would otherwise pass silently. Adding a row means
    // raising this number.
    EXPECT_EQ(32u, sizeof(rows) / sizeof(rows[0]));
    for (const Row &row : rows) {
        // Ends the test on a wrong size, since the lines below index both entries.
        ASSERT_EQ(2u, row.actual.size()) << row.name;
        EXPECT_EQ(row.fixed, row.actual[0]) << row.name << ": at the limits";
        EXPECT_EQ(row.extended, row.actual[1]) << row.name << ": past the limits";
    }
}

TEST(StructureDriveMapTest, ReadWriteAndClearPlaceTheFormsAsTheStructureSays) {
    using namespace StructureMaps;
    // Maintenance flags: 100 drives read 100 bytes at 8, 200 drives read 200
    // bytes at the offset held at 264.
    Bytes maintenance(1024, 0);
    // Each byte holds its own offset modulo 256, so bytes taken from a wrong place show up: offset
    // 8 holds 8 and offset 600 holds 88. The offset member is stored afterwards, or this loop
    // would overwrite it.
    for (size_t i = 0; i < maintenance.size(); ++i)
        maintenance[i] = static_cast<unsigned char>(i);
    putLittle(maintenance, 264, 600, 2);
    ConcreteBMICDevice hundred("", 32, 100), twoHundred("", 32, 200);
    MaintenanceFlags few(hundred), many(twoHundred);
    ASSERT_TRUE(few.readFrom(as<MaintenanceFlags>(maintenance), maintenance.size()));
    ASSERT_TRUE(many.readFrom(as<MaintenanceFlags>(maintenance), maintenance.size()));
    EXPECT_EQ(Bytes(maintenance.begin() + 8, maintenance.begin() + 108), bytesOf(few));
    EXPECT_EQ(Bytes(maintenance.begin() + 600, maintenance.begin() + 800), bytesOf(many));
    EXPECT_EQ(uint64_t(maintenance[8 + 7]), few.elementAt(7));
    // The fixed form covers elements 0 to 99 here. Byte 108 of the structure is not zero, so a 0
    // shows that the index was refused and not read through.
    EXPECT_EQ(0u, few.elementAt(100));

    // The cache-disabled map: one 32-bit integer at 0 in the fixed form,
    // (MLD + 7) / 8 bytes at the offset held at 9 in the extended form.
    Bytes cache(512, 0);
    // 0x80000005 has bits 0, 2 and 31 set, which are the three tested below.
    putLittle(cache, 0, 0x80000005u, 4);
    putLittle(cache, 20, 40, 2);
    // With a fixed length of 9 the offset member at 9 is not part of the structure, so the fixed
    // form is used and holds 32 bits although the count at 20 says 40 drives.
    putLittle(cache, 24, 9, 4);
    CacheDisabled fixedCache(as<CacheDisabled>(cache), cache.size());
    ASSERT_TRUE(fixedCache.readFrom(as<CacheDisabled>(cache), cache.size()));
    EXPECT_TRUE(fixedCache.isSet(0) && fixedCache.isSet(2) && fixedCache.isSet(31));
    EXPECT_EQ(3u, fixedCache.setBitCount());
    // One byte more makes the map extended: (40 + 7) / 8 = 5 bytes, found through the member at 9,
    // which points to 300. They are copied in the order stored, without the integer conversion of
    // the fixed form, hence 5, 4, 3, 2, 1.
    putLittle(cache, 24, 10, 4);
    putLittle(cache, 9, 300, 2);
    putLittle(cache, 300, 0x0102030405ull, 5);
    CacheDisabled extendedCache(as<CacheDisabled>(cache), cache.size());
    ASSERT_TRUE(extendedCache.readFrom(as<CacheDisabled>(cache), cache.size()));
    EXPECT_EQ((Bytes{5, 4, 3, 2, 1}), bytesOf(extendedCache));

    // An extended form whose offset member holds 0 is no map.
    putLittle(cache, 9, 0, 2);
    // The constructor still chooses the extended form with 5 bytes, since it goes by the fixed
    // length; the zero offset makes the read fail and leaves the map zeroed.
    CacheDisabled noMap(as<CacheDisabled>(cache), cache.size());
    EXPECT_FALSE(noMap.readFrom(as<CacheDisabled>(cache), cache.size()));
    EXPECT_EQ(Bytes(5, 0), bytesOf(noMap));

    // Three-form bitmap in its fixed form: clear zeroes the small field and
    // the extended copy, writeTo fills the big field and the extended copy.
    ConcreteBMICDevice small("", 32, 64);
    struct Row {
        const char *name;
        uint16_t extendedOffset;
    } rows[] = {{"with an extended copy", 400}, {"without one", 0}};
    for (const Row &row : rows) {
        // The 0xEE filling makes stray writes visible, because the whole 512 bytes are compared
        // after each call.
        Bytes identify(512, 0xEE);
        putLittle(identify, 162, row.extendedOffset, 2);
        DrivePresent present(small);
        present.set(3);
        Bytes expected = identify;
        // The small field is the 4 bytes at 18. The big field at 54 is expected to keep its 0xEE
        // after clear and to change only with writeTo.
        std::fill(expected.begin() + 18, expected.begin() + 22, 0);
        if (row.extendedOffset != 0)
            std::fill(expected.begin() + 400, expected.begin() + 416, 0);
        EXPECT_TRUE(present.clear(as<DrivePresent>(identify), identify.size())) << row.name;
        EXPECT_EQ(expected, identify) << row.name;
        EXPECT_TRUE(present.writeTo(as<DrivePresent>(identify), identify.size())) << row.name;
        // Drive 3 is bit 3 of byte 0, or 0x08. All 16 bytes are written, so the zeros after it
        // replace the filling as well.
        Bytes bits(16, 0);
        bits[0] = 0x08;
        std::copy(bits.begin(), bits.end(), expected.begin() + 54);
        if (row.extendedOffset != 0)
            std::copy(bits.begin(), bits.end(), expected.begin() + 400);
        EXPECT_EQ(expected, identify) << row.name;
    }

    // An extended map into a structure that holds none writes nothing.
    ConcreteBMICDevice large("", 32, 200);
    // 200 drives need 25 bytes, more than the fixed field has, so the map is extended. Setting bit
    // 150 makes a misplaced write show up, as the target is all zeros, its offset member included.
    DrivePresent extendedPresent(large);
    extendedPresent.set(150);
    Bytes identify(512, 0);
    EXPECT_FALSE(extendedPresent.writeTo(as<DrivePresent>(identify), identify.size()));
    EXPECT_EQ(Bytes(512, 0), identify);
}

TEST(StructureDriveMapTest, ElementsAreReadAtTheWidthOfTheFormInUse) {
    using namespace StructureMaps;
    Bytes status(4096, 0);
    // Both copies of the spare map are filled with different values, so an element taken from the
    // wrong copy or at the wrong width cannot match. Element 5 is at 843 + 5 as a byte and at 2000
    // + 2 * 5 as a 16-bit word.
    putLittle(status, 843 + 5, 0x21, 1); // fixed bytes
    putLittle(status, 1012, 2000, 2);    // extended words
    putLittle(status, 2000 + 2 * 5, 0x4321, 2);
    // Remap count already uses 16-bit words in its fixed form, so element 9 starts 18 bytes in.
    putLittle(status, 555 + 2 * 9, 0xBEEF, 2);
    ConcreteBMICDevice fixed("", 32, 128), extended("", 32, 129);
    SpareToReplace fixedSpare(fixed), extendedSpare(extended);
    RemapCount remap(fixed);
    ASSERT_TRUE(fixedSpare.readFrom(as<SpareToReplace>(status), status.size()));
    ASSERT_TRUE(extendedSpare.readFrom(as<SpareToReplace>(status), status.size()));
    ASSERT_TRUE(remap.readFrom(as<RemapCount>(status), status.size()));
    EXPECT_EQ(0x21u, fixedSpare.elementAt(5));
    EXPECT_EQ(0x4321u, extendedSpare.elementAt(5));
    EXPECT_EQ(0xBEEFu, remap.elementAt(9));

    // The current blocks are sized from the surface status itself: its
    // fixed length reaching past the offset member, and its 129 drives.
    Bytes surface(8192, 0);
    putLittle(surface, 718 + 4 * 3, 0xA1B2C3D4u, 4);
    putLittle(surface, 1418, 5000, 4);
    putLittle(surface, 5000 + 8 * 3, 0x1122334455667788ull, 8);
    putLittle(surface, 1428, 129, 2);
    // The fixed length decides the form, not the drive count: 1418 does not reach past the offset
    // member at 1418, so this map stays fixed with 128 elements although 129 drives are claimed.
    putLittle(surface, 1430, 1418, 4);
    CurrentBlock fixedBlock(as<CurrentBlock>(surface), surface.size());
    // Changed after fixedBlock was built and before either map is read. fixedBlock must still read
    // its 4-byte elements at 718, since the form is not chosen again by readFrom.
    putLittle(surface, 1430, 1446, 4);
    CurrentBlock extendedBlock(as<CurrentBlock>(surface), surface.size());
    EXPECT_EQ(128u, fixedBlock.count());
    EXPECT_EQ(129u, extendedBlock.count());
    ASSERT_TRUE(fixedBlock.readFrom(as<CurrentBlock>(surface), surface.size()));
    ASSERT_TRUE(extendedBlock.readFrom(as<CurrentBlock>(surface), surface.size()));
    EXPECT_EQ(0xA1B2C3D4u, fixedBlock.elementAt(3));
    EXPECT_EQ(0x1122334455667788ull, extendedBlock.elementAt(3));
    // 129 drives are elements 0 to 128, so 129 is the first index past the map and yields 0.
    EXPECT_EQ(0u, extendedBlock.elementAt(129));
}

TEST(StructureDriveMapTest, MaintenanceFlagsRoundTripIntoBothCopies) {
    using namespace StructureMaps;
    // Read, set bit 0 of drive 4's flags, clear, write back: the structure
    // then holds the changed flags in every copy in use and zeros elsewhere.
    struct Row {
        const char *name;
        uint16_t maxPhysical;
        uint16_t extendedOffset;
        // Which copies writeTo has to fill. The fixed form also fills the extended copy when its
        // offset is not 0, while the extended form leaves the fixed field alone.
        bool fixedCopy, extendedCopy;
    } rows[] = {
        {"fixed form with an extended copy", 100, 700, true, true},
        {"fixed form alone", 100, 0, true, false},
        {"extended form", 200, 700, false, true},
    };
    for (const Row &row : rows) {
        ConcreteBMICDevice controller("", 32, row.maxPhysical);
        Bytes sensed(1024, 0);
        putLittle(sensed, 264, row.extendedOffset, 2);
        for (size_t drive = 0; drive < row.maxPhysical; ++drive) {
            // The fixed field is the 256 bytes from 8 to 263 and the offset member follows at 264,
            // so this bound keeps the filling from overwriting the member. The value always has
            // bit 0 clear, which lets the bit set later be seen: drive 4 starts as 0x14.
            if (drive < 256)
                sensed[8 + drive] = static_cast<unsigned char>(0x10 | (drive & 0x0E));
            if (row.extendedOffset != 0)
                sensed[700 + drive] = static_cast<unsigned char>(0x10 | (drive & 0x0E));
        }
        MaintenanceFlags flags(controller);
        ASSERT_TRUE(flags.readFrom(as<MaintenanceFlags>(sensed), sensed.size())) << row.name;
        // set takes a bit index even though the elements are bytes, so drive 4's bit 0 is 4 * 8 =
        // 32, and 0x14 becomes 0x15.
        flags.set(4 * 8);
        // Has to come before writeTo. In the extended form writeTo does not touch the fixed field,
        // so without clear the old flags would remain there beside the new ones.
        ASSERT_TRUE(flags.clear(as<MaintenanceFlags>(sensed), sensed.size())) << row.name;
        ASSERT_TRUE(flags.writeTo(as<MaintenanceFlags>(sensed), sensed.size())) << row.name;

        Bytes expected = bytesOf(flags);
        ASSERT_EQ(size_t(row.maxPhysical), expected.size()) << row.name;
        EXPECT_EQ(0x15u, expected[4]) << row.name;
        // Takes the whole 256-byte field, not just the drives in use, so that for 100 drives the
        // 156 bytes behind them are also checked to be zero.
        const Bytes fixedCopy(sensed.begin() + 8, sensed.begin() + 8 + 256);
        Bytes fixedExpected(256, 0);
        if (row.fixedCopy)
            std::copy(expected.begin(), expected.end(), fixedExpected.begin());
        EXPECT_EQ(fixedExpected, fixedCopy) << row.name;
        if (row.extendedOffset != 0) {
            const Bytes extendedCopy(sensed.begin() + 700, sensed.begin() + 700 + row.maxPhysical);
            EXPECT_EQ(row.extendedCopy ? expected : Bytes(row.maxPhysical, 0), extendedCopy)
                << row.name;
        }
        MaintenanceFlags again(controller);
        ASSERT_TRUE(again.readFrom(as<MaintenanceFlags>(sensed), sensed.size())) << row.name;
        EXPECT_EQ(flags, again) << row.name;
    }
}

// Builds the map in its extended form for a controller, or a structure,
// claiming 65535 drives: more than the 2048-byte reply can hold.
template <typename Map> Map extendedForHugeCounts(Bytes &reply) {
    // The branch has to be decided at compile time: the two kinds of map have different
    // constructors, and the branch not taken would not compile for the other kind. For a
    // controller-sized map the reply is left unchanged.
    if constexpr (Map::sizedFromController) {
        ConcreteBMICDevice controller("", 65535, 65535);
        return Map(controller);
    } else {
        typedef DriveMapCountMembers<typename Map::Structure> Members;
        // One byte past the start of the offset member is enough to make the constructor choose
        // the extended form.
        putLittle(reply, Members::fixedLength, uint32_t(Map::offsetMember + 1), 4);
        if (Members::maxPhysical != NO_MEMBER)
            putLittle(reply, Members::maxPhysical, 65535, 2);
        putLittle(reply, Members::maxLogical, 65535, 2);
        return Map(as<Map>(reply), reply.size());
    }
}

// A hostile offset member, and a drive count larger than the reply: nothing
// is read or written outside the reply (the sanitizers watch the exact-size
// buffer), the map stays all zero and the calls answer false.
template <typename Map> void expectHostileRepliesRejected(const char *name) {
    // The first value is the largest the member can hold, 2047 is the last byte of the reply, and
    // 100 is well inside it. With 100 only the map's length can reveal the overrun: even one bit
    // per drive takes 8192 bytes against 2048.
    const uint64_t hostile[] = {uint64_t(Map::offsetMemberWidth == 2 ? 0xFFFF : 0xFFFFFFFF), 2047,
                                100};
    for (uint64_t offset : hostile) {
        Bytes reply(2048, 0x5A);
        Map map = extendedForHugeCounts<Map>(reply);
        // These two checks secure the setup. A map in its fixed form, or one short enough to fit
        // at 100, could rightly succeed and the expectations below would mean nothing.
        ASSERT_NE(0, map.offsetWidth()) << name;
        ASSERT_GT(map.length(), reply.size()) << name;
        putLittle(reply, Map::offsetMember, offset, Map::offsetMemberWidth);
        // Taken after the counts and the offset are stored, so that a difference later can only
        // come from writeTo.
        const Bytes before = reply;
        EXPECT_FALSE(map.readFrom(as<Map>(reply), reply.size())) << name << " at " << offset;
        EXPECT_EQ(Bytes(map.length(), 0), bytesOf(map)) << name << " at " << offset;
        EXPECT_FALSE(map.writeTo(as<Map>(reply), reply.size())) << name << " at " << offset;
        EXPECT_EQ(before, reply) << name << " at " << offset;
        // clear also zeroes fixed fields that lie inside the reply, as the maintenance flags test
        // shows for the extended form, so the bytes may change here and are not compared with
        // before.
        map.clear(as<Map>(reply), reply.size());
        EXPECT_EQ(before.size(), reply.size()) << name;
    }
    // The member itself past the end of a short reply.
    Bytes reply(2048, 0);
    Map map = extendedForHugeCounts<Map>(reply);
    // Ends one byte into the offset member, so its first byte is present and the rest is not. The
    // map was sized from the full reply and keeps its extended form, which means the lookup of the
    // member itself has to fail.
    Bytes shortReply(size_t(Map::offsetMember + 1), 0x5A);
    EXPECT_FALSE(map.readFrom(as<Map>(shortReply), shortReply.size())) << name;
    EXPECT_FALSE(map.writeTo(as<Map>(shortReply), shortReply.size())) << name;
    EXPECT_EQ(Bytes(shortReply.size(), 0x5A), shortReply) << name;
}

TEST(StructureDriveMapTest, HostileOffsetsAndOversizedCountsStayInsideTheReply) {
    using namespace StructureMaps;
    // Each call instantiates the checks for one map type, using that type's own offset member and
    // width; the text only labels failures. A map type added to the table of shapes needs a line
    // here too, as nothing links the two lists.
    expectHostileRepliesRejected<DrivePresent>("drive present");
    expectHostileRepliesRejected<ExternalDrives>("external drives");
    expectHostileRepliesRejected<NonDisk>("non-disk");
    expectHostileRepliesRejected<ZonedIn>("zoned in");
    expectHostileRepliesRejected<InstalledDrives>("installed drives");
    expectHostileRepliesRejected<BusDrives>("bus drives");
    expectHostileRepliesRejected<DriveAssignment>("drive assignment");
    expectHostileRepliesRejected<SpareAssignment>("spare assignment");
    expectHostileRepliesRejected<DriveFailure>("drive failure");
    expectHostileRepliesRejected<RemapCount>("remap count");
    expectHostileRepliesRejected<ReplacementDrives>("replacement drives");
    expectHostileRepliesRejected<ActiveSpares>("active spares");
    expectHostileRepliesRejected<SpareToReplace>("spare to replace");
    expectHostileRepliesRejected<ReplacedMarkedOK>("replaced marked OK");
    expectHostileRepliesRejected<DriveRebuildPercentage>("rebuild percentage");
    expectHostileRepliesRejected<RedundantPathFailure>("redundant path failure");
    expectHostileRepliesRejected<PairedDrive>("paired drive");
    expectHostileRepliesRejected<MaintenanceFlags>("maintenance flags");
    expectHostileRepliesRejected<TransformationCapabilityStatus>("transformation capability");
    expectHostileRepliesRejected<CacheDisabled>("cache disabled");
    expectHostileRepliesRejected<PhysicalDriveEraseState>("physical erase state");
    expectHostileRepliesRejected<LogicalDriveEraseState>("logical erase state");
    expectHostileRepliesRejected<CurrentBlock>("current block");
    expectHostileRepliesRejected<SurfaceAnalysisPassTime>("pass time");
    expectHostileRepliesRejected<SurfaceAnalysisPassCount>("pass count");
    expectHostileRepliesRejected<ControllerResets>("controller resets");
    expectHostileRepliesRejected<BlocksReassigned>("blocks reassigned");
    expectHostileRepliesRejected<SurfaceAnalysisStatus>("surface analysis status");
    expectHostileRepliesRejected<InconsistentBlock>("inconsistent block");
    expectHostileRepliesRejected<VolumeParityInconsistenciesRepaired>("volume parity repaired");
    expectHostileRepliesRejected<DriveParityInconsistenciesRepaired>("drive parity repaired");
    expectHostileRepliesRejected<InitializationPercentComplete>("initialisation percent");
}

} // namespace
