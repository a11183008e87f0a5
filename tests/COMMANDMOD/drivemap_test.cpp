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

Bytes bytesOf(const DriveMap &map) {
    return map.bytes() == nullptr ? Bytes() : Bytes(map.bytes(), map.bytes() + map.length());
}

// A structure map as the catalogue's templates build one: a form chosen by
// hand.
class FormMap : public DriveMap {
public:
    FormMap(unsigned long long offset, unsigned long long length, bool scalar, uint8_t width) {
        setForm(offset, length, scalar, width);
    }
};

TEST(DriveMapTest, ControllerSizedMapsAreZeroAndSizedByTheControllersLimits) {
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
        EXPECT_EQ(row.physicalLength * 8, physical.count()) << row.name;
        EXPECT_EQ(row.logicalLength, logical.length()) << row.name;
        EXPECT_EQ(row.logicalLength * 8, logical.count()) << row.name;
        EXPECT_EQ(Bytes(row.physicalLength, 0), bytesOf(physical)) << row.name;
        EXPECT_EQ(Bytes(row.logicalLength, 0), bytesOf(logical)) << row.name;
        EXPECT_EQ(0u, physical.setBitCount()) << row.name;
    }
}

TEST(DriveMapTest, BitsAreNumberedLeastSignificantFirstAndBoundedByTheMap) {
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
        LogicalDriveMap map(4ull);
        for (unsigned long long n : row.setBits)
            map.set(n);
        for (unsigned long long n : row.unsetBits)
            map.unset(n);
        EXPECT_EQ(row.expected, bytesOf(map)) << row.name;
        unsigned long long expectedCount = 0;
        for (unsigned long long n = 0; n < 64; ++n) {
            bool expectedBit = n < 32 && (row.expected[size_t(n / 8)] & (1u << (n % 8))) != 0;
            EXPECT_EQ(expectedBit, map.isSet(n)) << row.name << " bit " << n;
            expectedCount += expectedBit ? 1 : 0;
        }
        EXPECT_FALSE(map.isSet(~0ull)) << row.name;
        EXPECT_EQ(expectedCount, map.setBitCount()) << row.name;
    }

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

    PhysicalDriveMap orred(large);
    orred |= small;
    Bytes expected(16, 0xFF);
    expected.push_back(0xF0);
    EXPECT_EQ(expected, bytesOf(orred));

    PhysicalDriveMap anded(large);
    anded &= small;
    expected.assign(16, 0x00);
    expected.push_back(0xF0);
    EXPECT_EQ(expected, bytesOf(anded));

    // The shorter map takes only what it covers.
    PhysicalDriveMap shortOr(small);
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
        DriveMap left(row.left.data(), row.left.size());
        DriveMap right(row.right.data(), row.right.size());
        EXPECT_EQ(row.equal, left == right) << row.name;
        EXPECT_EQ(row.equal, right == left) << row.name;
        EXPECT_EQ(!row.equal, left != right) << row.name;
    }

    // The form fields take no part in equality.
    FormMap form(54, 4, false, 0);
    EXPECT_TRUE(form == DriveMap(4ull));
}

TEST(DriveMapTest, CopiesOwnTheirBytesAndKeepTheFormFields) {
    FormMap source(162, 17, false, 2);
    source.set(3);
    source.set(130);

    PhysicalDriveMap copy(source);
    LogicalDriveMap assigned;
    assigned = source;
    DriveMap plainCopy(source);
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
    PhysicalDriveMap &self = longer;
    longer = self;
    EXPECT_EQ(bytesOf(copy), bytesOf(longer));
}

TEST(DriveMapTest, ReadingFromAStructureStaysInsideItsBuffer) {
    // A 40-byte structure: byte i holds i + 1, except the offset members.
    Bytes structure(40);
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
    EXPECT_FALSE(map.readFrom(BoundedReader(nullptr, 512)));
    EXPECT_EQ(Bytes(4, 0), bytesOf(map));
}

// --- Structure maps -----------------------------------------------------------------

// What a map's constructor chose.
struct Shape {
    unsigned long long offset, length;
    bool scalar;
    unsigned width;
    unsigned long long count;
    bool operator==(const Shape &o) const {
        return offset == o.offset && length == o.length && scalar == o.scalar && width == o.width &&
               count == o.count;
    }
};

std::ostream &operator<<(std::ostream &out, const Shape &s) {
    return out << "{offset " << s.offset << ", length " << s.length << ", scalar " << s.scalar
               << ", width " << s.width << ", count " << s.count << "}";
}

Shape shapeOf(const DriveMap &map) {
    return {map.offset(), map.length(), map.isScalar(), map.offsetWidth(), map.count()};
}

void putLittle(Bytes &bytes, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

template <typename Map> const typename Map::Structure *as(const Bytes &bytes) {
    return reinterpret_cast<const typename Map::Structure *>(bytes.data());
}
template <typename Map> typename Map::Structure *as(Bytes &bytes) {
    return reinterpret_cast<typename Map::Structure *>(bytes.data());
}

// The two shapes of a map sized from the controller: at 128 physical and 32
// logical drives, and one drive more.
template <typename Map> std::vector<Shape> atControllerLimits() {
    ConcreteBMICDevice fixed("", 32, 128), extended("", 33, 129);
    return {shapeOf(Map(fixed)), shapeOf(Map(extended))};
}

// The two shapes of a map sized from its structure: a fixed length equal to
// the offset member's offset, and one more; 200 physical and 40 logical
// drives.
template <typename Map> std::vector<Shape> atStructureLimits(size_t member) {
    typedef DriveMapCountMembers<typename Map::Structure> Members;
    std::vector<Shape> shapes;
    for (uint32_t fixedLength : {uint32_t(member), uint32_t(member + 1)}) {
        Bytes structure(2048, 0);
        putLittle(structure, Members::fixedLength, fixedLength, 4);
        if (Members::maxPhysical != NO_MEMBER)
            putLittle(structure, Members::maxPhysical, 200, 2);
        putLittle(structure, Members::maxLogical, 40, 2);
        shapes.push_back(shapeOf(Map(as<Map>(structure), structure.size())));
    }
    return shapes;
}

TEST(StructureDriveMapTest, EachMapChoosesItsFormAtTheDriveLimits) {
    using namespace StructureMaps;
    const Shape none = {0, 0, true, 0, 0};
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
         atControllerLimits<CurrentBlock>(),
         {718, 512, false, 0, 128},
         {1418, 1032, false, 4, 129}},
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
    EXPECT_EQ(32u, sizeof(rows) / sizeof(rows[0]));
    for (const Row &row : rows) {
        ASSERT_EQ(2u, row.actual.size()) << row.name;
        EXPECT_EQ(row.fixed, row.actual[0]) << row.name << ": at the limits";
        EXPECT_EQ(row.extended, row.actual[1]) << row.name << ": past the limits";
    }
}

} // namespace
