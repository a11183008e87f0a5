/*
 * Checks the SSD caching tables that Array keeps for the whole process: the caching records, the
 * list of supported algorithms and the memory figures. They are filled from the attributes of the
 * array controller at or above a device, either by initCachingInfo or by the first capacity query
 * that finds such a controller. The capacity and cache line queries then calculate from these
 * tables, while the line size can come from the controller asked about. Because the tables outlive
 * a test, the tests call initCachingInfo before they read, and the test of the very first fill
 * runs in a separate process.
 */
#include "schemaarray.h"

#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace SchemaTest;
using Schema::Array;

namespace {

typedef std::map<std::string, std::string> Attributes;

const char *const LINE_256KB = "ATTR_NAME_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED";
const char *const LINE_128KB = "ATTR_NAME_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED";
const char *const LINE_256KB_TRUE = "ATTR_VALUE_SSD_CACHING_256KB_CACHE_LINE_SUPPORTED_TRUE";
const char *const LINE_128KB_TRUE = "ATTR_VALUE_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED_TRUE";
const char *const LINE_128KB_FALSE = "ATTR_VALUE_SSD_CACHING_128KB_CACHE_LINE_SUPPORTED_FALSE";

// Builds the name for one algorithm slot: algo(0, "TYPE") gives ATTR_NAME_SSD_CACHING_ALGO0_TYPE.
// The slot number is not the algorithm type; the type is the value stored under that name.
std::string algo(int n, const char *field) {
    return "ATTR_NAME_SSD_CACHING_ALGO" + std::to_string(n) + "_" + field;
}

// A root with one array controller carrying the given attributes.
Rooted<Owner> controllerWith(const std::string &key, const Attributes &attributes) {
    Rooted<Owner> tree = ownerInTree("AC:" + key);
    setTexts(*tree, attributes);
    return tree;
}

// Copies the list into a vector that can be compared with a braced one. begin() and end() come
// from separate calls, so the loop relies on getSupportedAlgorithms() handing out the same list
// each time and not a copy.
std::vector<int32_t> supported() {
    std::vector<int32_t> out;
    for (Common::list<int32_t>::const_iterator it = Array::getSupportedAlgorithms().begin();
         it != Array::getSupportedAlgorithms().end(); ++it)
        out.push_back(*it);
    return out;
}

// The order is header size, bytes per line, data volumes per cache volume, data volume bits, cache
// volume bits. "0/0/0/12/0" is therefore a record with only the data volume limit set, to 12.
std::string recordText(const Array::CachingInfo &info) {
    return std::to_string(info.fixedHeaderSize) + "/" + std::to_string(info.bytesPerCacheLine) +
           "/" + std::to_string(info.dataVolsPerCacheVol) + "/" +
           std::to_string(info.dataVolLimitBits) + "/" + std::to_string(info.cacheVolLimitBits);
}

std::vector<std::string> records() {
    std::vector<std::string> out;
    for (int i = 0; i < Array::CACHING_INFO_RECORDS; ++i)
        out.push_back(recordText(Array::getCachingInfo(i)));
    return out;
}

// The text of a record that nothing has filled, and also of one asked for with an index outside
// the table.
const char *const ZERO = "0/0/0/0/0";

// The tables start unfilled once per process: the test runs in a process of
// its own.
TEST(ArraySsdCachingTest, TablesAreFilledOnceFromTheFirstControllerAsked) {
    // In a shared process an earlier test could already have filled the tables, and the first
    // assertion would then depend on the order of the tests.
    TestUtil::inFreshProcess([&] {
        ASSERT_FALSE(Array::isCachingDataInitialised());

        // A device with no array controller above it fills nothing.
        Core::DevicePtr loose(new Standin::Drive("loose"));
        // The failed query must not mark the tables as filled, or the query on the first real
        // controller below would find them empty and never fill them.
        EXPECT_EQ(0u, Array::maximumCacheCapacity(loose, 1));
        EXPECT_FALSE(Array::isCachingDataInitialised());
        EXPECT_EQ(0u, Array::maximumCacheCapacity(Core::DevicePtr(), 1));

        Rooted<Owner> first =
            controllerWith("1", {{algo(0, "TYPE"), "1"},
                                 {algo(0, "MAXDATAVOL_BITS"), "24"},
                                 {algo(0, "FIXED_HEADER_SIZE"), "100"},
                                 {algo(0, "BYTES_PER_CACHE_LINE"), "50"},
                                 {"ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE", "1100"},
                                 {"ATTR_NAME_SSD_CACHING_MEMORY_USED", "40"},
                                 {LINE_256KB, LINE_256KB_TRUE}});
        // Its 30 bits and version 2 are there to be ignored. Had this controller refilled the
        // tables, the capacity below would be 256 x 2^30 and the list would hold 2.
        Rooted<Owner> second = controllerWith("2", {{algo(0, "TYPE"), "1"},
                                                    {algo(0, "MAXDATAVOL_BITS"), "30"},
                                                    {"ATTR_NAME_SSD_CACHING_VERSION", "2"},
                                                    {LINE_128KB, LINE_128KB_TRUE}});

        // 256 KB lines and 24 bits: 512 x 2^24 blocks.
        EXPECT_EQ(uint64_t(1) << 33, Array::maximumCacheCapacity(first.owner, 1));
        EXPECT_TRUE(Array::isCachingDataInitialised());
        EXPECT_EQ((std::vector<int32_t>{1}), supported());
        EXPECT_EQ(1100u, Array::getCachingMemoryAvailable());
        EXPECT_EQ(40u, Array::getCachingMemoryUsed());
        // (1100 - 100) / 50 = 20. The 40 bytes in use are not subtracted; with them the result
        // would be 19.
        EXPECT_EQ(20u, Array::availableCacheLines(1));

        // The second controller gets the first one's tables with its own line size.
        EXPECT_EQ(uint64_t(256) << 24, Array::maximumCacheCapacity(second.owner, 1));
        EXPECT_EQ((std::vector<int32_t>{1}), supported());
        EXPECT_EQ(1100u, Array::getCachingMemoryAvailable());
    });
}

TEST(ArraySsdCachingTest, AnAlgorithmsRecordIsChosenByItsType) {
    // Types 1 to 4 select records 0 to 3, and any other type except 0 lands in record 1. That is
    // why type 7 in slot 3 overwrites what type 2 in slot 0 wrote. The whole record is replaced:
    // the 9 bytes per line are back to 0, since slot 3 does not give that field.
    struct Row {
        const char *name;
        Attributes attributes;
        // Expected records in index order. In the wrapping row 259 - 256 = 3 picks record 2, 70000
        // - 65536 = 4464, 300 - 256 = 44 and -1 becomes 255. "x12" has no leading number and reads
        // as 0, while " 7 bits" reads as 7.
        std::vector<std::string> records;
    } rows[] = {
        {"type 3 in algorithm 0 fills record 2",
         {{algo(0, "TYPE"), "3"},
          {algo(0, "FIXED_HEADER_SIZE"), "512"},
          {algo(0, "BYTES_PER_CACHE_LINE"), "64"},
          {algo(0, "DATAVOLS_PER_CACHEVOL"), "8"},
          {algo(0, "MAXDATAVOL_BITS"), "40"},
          {algo(0, "MAXCACHEVOL_BITS"), "32"}},
         {ZERO, ZERO, "512/64/8/40/32", ZERO}},
        {"type 0 leaves every record untouched",
         {{algo(0, "TYPE"), "0"}, {algo(0, "MAXDATAVOL_BITS"), "40"}},
         {ZERO, ZERO, ZERO, ZERO}},
        {"no type attribute: the algorithm is skipped",
         {{algo(1, "MAXDATAVOL_BITS"), "40"}},
         {ZERO, ZERO, ZERO, ZERO}},
        {"types 1, 2, 4 and an unknown one",
         {{algo(0, "TYPE"), "4"},
          {algo(0, "MAXDATAVOL_BITS"), "4"},
          {algo(1, "TYPE"), "2"},
          {algo(1, "MAXDATAVOL_BITS"), "2"},
          {algo(2, "TYPE"), "1"},
          {algo(2, "MAXDATAVOL_BITS"), "1"}},
         {"0/0/0/1/0", "0/0/0/2/0", ZERO, "0/0/0/4/0"}},
        {"a later algorithm of the same record overwrites it",
         {{algo(0, "TYPE"), "2"},
          {algo(0, "MAXDATAVOL_BITS"), "10"},
          {algo(0, "BYTES_PER_CACHE_LINE"), "9"},
          {algo(3, "TYPE"), "7"},
          {algo(3, "MAXDATAVOL_BITS"), "20"}},
         {ZERO, "0/0/0/20/0", ZERO, ZERO}},
        {"texts wrap at the field widths; 259 is type 3",
         {{algo(1, "TYPE"), "259"},
          {algo(1, "FIXED_HEADER_SIZE"), "70000"},
          {algo(1, "BYTES_PER_CACHE_LINE"), "300"},
          {algo(1, "DATAVOLS_PER_CACHEVOL"), "-1"},
          {algo(1, "MAXDATAVOL_BITS"), "x12"},
          {algo(1, "MAXCACHEVOL_BITS"), " 7 bits"}},
         {ZERO, ZERO, "4464/44/255/0/7", ZERO}},
    };
    for (const Row &row : rows) {
        Rooted<Owner> tree = controllerWith("r", row.attributes);
        // Each fill must clear the records first. The second row expects zeros everywhere although
        // the first one has just left 512/64/8/40/32 in record 2 of the same process.
        Array::initCachingInfo(tree.owner);
        EXPECT_TRUE(Array::isCachingDataInitialised()) << row.name;
        EXPECT_EQ(row.records, records()) << row.name;
    }

    // The index function sends type 0 to record 1 like any unknown type, so leaving out algorithms
    // of type 0 is up to the filling and not to this mapping.
    struct IndexRow {
        int type;
        int record;
    } indexRows[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 1}, {5, 1}, {255, 1}, {-1, 1}};
    for (const IndexRow &row : indexRows)
        EXPECT_EQ(row.record, Array::cachingInfoIndex(row.type)) << "type " << row.type;
    EXPECT_EQ(ZERO, recordText(Array::getCachingInfo(4)));
    EXPECT_EQ(ZERO, recordText(Array::getCachingInfo(-1)));
}

TEST(ArraySsdCachingTest, FillingFromADeviceUsesTheControllerAboveIt) {
    Rooted<Owner> tree =
        controllerWith("c", {{algo(0, "TYPE"), "1"}, {algo(0, "MAXDATAVOL_BITS"), "12"}});
    Common::shared_ptr<Standin::Drive> below = attach(*tree.owner, new Standin::Drive("below"));
    Array::initCachingInfo(below);
    EXPECT_EQ("0/0/0/12/0", records()[0]);

    // Without a controller above, the tables stay as they were.
    Array::initCachingInfo(Core::DevicePtr(new Standin::Drive("loose")));
    // The old record survives, so the clearing must not happen until a controller has been found.
    EXPECT_EQ("0/0/0/12/0", records()[0]);
}

TEST(ArraySsdCachingTest, SupportedAlgorithmsFollowTheCachingVersion) {
    struct Row {
        const char *name;
        Attributes attributes;
        int32_t entry;
    } rows[] = {
        {"version 2", {{"ATTR_NAME_SSD_CACHING_VERSION", "2"}}, 2},
        {"version 1", {{"ATTR_NAME_SSD_CACHING_VERSION", "1"}}, 1},
        {"no version", {}, 1},
        {"version text is compared whole", {{"ATTR_NAME_SSD_CACHING_VERSION", "2 "}}, 1},
    };
    for (const Row &row : rows) {
        Rooted<Owner> tree = controllerWith("v", row.attributes);
        Array::initCachingInfo(tree.owner);
        EXPECT_EQ((std::vector<int32_t>{row.entry}), supported()) << row.name;
        // Filling again has to replace the list; appending would give two entries here.
        Array::initSupportedAlgorithms(tree.owner);
        EXPECT_EQ((std::vector<int32_t>{row.entry}), supported()) << row.name << ", refilled";
    }
}

TEST(ArraySsdCachingTest, MaximumCacheCapacity) {
    struct Row {
        const char *name;
        Attributes lines;
        const char *bits; // algorithm 0, type 1
        // Blocks of 512 bytes: a 64, 128 or 256 KB line is 128, 256 or 512 blocks, shifted left by
        // the bits. 256 << 20 is the first row. Bits 0 means no capacity and not a shift by zero,
        // which would give 512. 65 bits shift by 1, so 128 becomes 256, and 256 << 63 leaves
        // nothing within 64 bits.
        uint64_t blocks;
    } rows[] = {
        {"128 KB lines, 20 bits", {{LINE_128KB, LINE_128KB_TRUE}}, "20", uint64_t(256) << 20},
        {"256 KB lines, 24 bits", {{LINE_256KB, LINE_256KB_TRUE}}, "24", uint64_t(1) << 33},
        {"256 KB wins over 128 KB",
         {{LINE_256KB, LINE_256KB_TRUE}, {LINE_128KB, LINE_128KB_TRUE}},
         "10",
         uint64_t(512) << 10},
        {"128 KB not supported: 64 KB lines",
         {{LINE_128KB, LINE_128KB_FALSE}},
         "10",
         uint64_t(128) << 10},
        {"64 KB lines, 64 bits", {}, "64", (uint64_t(1) << 63) - 128},
        {"bits 0", {{LINE_256KB, LINE_256KB_TRUE}}, "0", 0},
        {"bits 65 count modulo 64", {}, "65", 256},
        {"bits 63 wrap", {{LINE_128KB, LINE_128KB_TRUE}}, "63", 0},
        {"record never filled", {}, nullptr, 0},
    };
    for (const Row &row : rows) {
        Attributes attributes = row.lines;
        // Without bits the type is left out as well, so the fill skips the algorithm and record 0
        // stays empty.
        if (row.bits != nullptr) {
            attributes[algo(0, "TYPE")] = "1";
            attributes[algo(0, "MAXDATAVOL_BITS")] = row.bits;
        }
        Rooted<Owner> tree = controllerWith("m", attributes);
        Array::initCachingInfo(tree.owner);
        EXPECT_EQ(row.blocks, Array::maximumCacheCapacity(tree.owner, 1)) << row.name;
    }

    // The line size given in kilobytes reads no attribute.
    Rooted<Owner> tree =
        controllerWith("k", {{algo(0, "TYPE"), "1"}, {algo(0, "MAXDATAVOL_BITS"), "20"}});
    Array::initCachingInfo(tree.owner);
    // Only 64, 128 and 256 are known line sizes. Any other size in the table gives 0 and is not
    // rounded to a neighbour.
    struct LineRow {
        uint64_t kilobytes;
        uint64_t blocks;
    } lineRows[] = {{64, uint64_t(128) << 20},
                    {128, uint64_t(256) << 20},
                    {256, uint64_t(512) << 20},
                    {32, 0},
                    {512, 0},
                    {0, 0}};
    for (const LineRow &row : lineRows)
        EXPECT_EQ(row.blocks, Array::maximumCacheCapacityForLineSize(1, row.kilobytes))
            << row.kilobytes << " KB";
    EXPECT_EQ(0u, Array::maximumCacheCapacityForLineSize(2, 64)) << "record 1 is empty";
}

TEST(ArraySsdCachingTest, AvailableCacheLines) {
    struct Row {
        const char *name;
        const char *memory;
        const char *header;
        const char *bytesPerLine;
        // The memory left after the header, divided by the bytes per line and rounded down: (1127
        // - 1000) / 64 = 1. A header larger than the memory must give 0, because an unsigned
        // difference would wrap to a huge count, and 0 bytes per line must not reach the division.
        uint64_t lines;
    } rows[] = {
        {"header takes all the memory", "1000", "1000", "64", 0},
        {"room for one line", "1064", "1000", "64", 1},
        {"just short of two lines", "1127", "1000", "64", 1},
        {"header beyond the memory", "10", "1000", "64", 0},
        {"no bytes per line", "100000", "0", "0", 0},
        {"no memory reported", nullptr, "0", "8", 0},
        {"no header", "100000", "0", "200", 500},
    };
    for (const Row &row : rows) {
        // Slot 2 carries type 4, so the values land in record 3 and are asked for by type 4, not
        // by the slot.
        Attributes attributes = {{algo(2, "TYPE"), "4"},
                                 {algo(2, "FIXED_HEADER_SIZE"), row.header},
                                 {algo(2, "BYTES_PER_CACHE_LINE"), row.bytesPerLine}};
        // When the memory is not reported, the figure must fall back to 0. Keeping the 100000 of
        // the row before would give 100000 / 8 = 12500 lines.
        if (row.memory != nullptr)
            attributes["ATTR_NAME_SSD_CACHING_MEMORY_AVAILABLE"] = row.memory;
        Rooted<Owner> tree = controllerWith("a", attributes);
        Array::initCachingInfo(tree.owner);
        EXPECT_EQ(row.lines, Array::availableCacheLines(4)) << row.name;
        EXPECT_EQ(0u, Array::availableCacheLines(1)) << row.name << ": record 0 is empty";
    }
}

} // namespace
