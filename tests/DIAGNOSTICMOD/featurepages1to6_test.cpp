/*
 * Tests how ReadDeviceDiagnosticInfo explains the bits of sense feature pages 1 to 6, and in which
 * order the page nodes of a whole reply appear. Bit tables feed lowPageByte, which writes the
 * entries a value should produce; expectPageCases then runs one decoder over rows of page lengths
 * and data and compares the explained members. Literal lists check the helpers whose output serves
 * as expectation. A fixture reads complete replies through a simulated controller, and the last
 * tests call decoders directly on a reply buffer to check its bounds and the types of the stored
 * values.
 */
#include "featurepageidentifiers.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"

#include "DIAGNOSTICMOD/featurepagenodes.h"
#include "DIAGNOSTICMOD/featurepagetestsupport.h"
#include "STORAGEMOD/operations/physicaldrivetestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace FeaturePageTestSupport;

// A byte's known bits as entries, "b S VALUE" from the set or clear text
// of each row, then its set bits of the unknown mask as "b U".
struct LowPageBit {
    int bit;
    const char *name; // the value text without its _SUPPORTED / _NOT_SUPPORTED end
};

// Known bits yield an entry whether set or clear, in table order; unknown bits yield one only when
// set, in ascending order after the known ones. A bit in neither the table nor the mask leaves no
// trace. For 0x0A with PAGE12_LINE_BITS and mask 0xF8, bits 0 to 2 give clear, set, clear, and
// 0x0A & 0xF8 = 0x08 adds "3 U".
std::vector<std::string> lowPageByte(uint32_t value, const std::vector<LowPageBit> &known,
                                     uint32_t unknown, const char *prefix) {
    std::vector<std::string> entries;
    for (const LowPageBit &row : known) {
        const bool set = ((value >> row.bit) & 1u) != 0;
        entries.push_back(std::to_string(row.bit) + (set ? " 1 " : " 0 ") + prefix + row.name +
                          (set ? "_SUPPORTED" : "_NOT_SUPPORTED"));
    }
    for (int bit = 0; bit < 32; ++bit)
        if (((value & unknown) >> bit) & 1u)
            entries.push_back(std::to_string(bit) + " U");
    return entries;
}

// Bit 0 has no row because its text ends in TRUE or FALSE, which lowPageByte cannot build;
// page11Byte adds it.
const std::vector<LowPageBit> PAGE11_BITS = {{1, "SPLITCACHE_CONFIGURATION"},
                                             {2, "CACHE_OPERATIONS"},
                                             {3, "WRITE_CACHE_BYPASS_THRESHOLD"},
                                             {4, "BACKUP_POWER_AND_GREEN_BACKUP_STATUS"}};

// Page 1/1's byte: bit 0 ends in TRUE / FALSE, the others in SUPPORTED.
std::vector<std::string> page11Byte(uint8_t value) {
    // Bit 0 goes in first so that the joined list runs in bit order. The mask 0xE0 covers bits 5
    // to 7, so bit 0, the table and the mask account for the whole byte.
    std::vector<std::string> entries = {
        (value & 1) ? "0 1 ATTR_VALUE_FLAG_SPLITCACHE_READ_ALLOCATION_ERROR_TRUE"
                    : "0 0 ATTR_VALUE_FLAG_SPLITCACHE_READ_ALLOCATION_ERROR_FALSE"};
    return joined(entries, lowPageByte(value, PAGE11_BITS, 0xE0, "ATTR_VALUE_FLAG_"));
}

} // namespace

// The page length decides what is explained: with length 0 the byte 0xFF yields nothing, and with
// length 3 the two extra bytes add no member. The one-byte rows cover the known bits all clear,
// the known bits all set, and the unknown bits alone.
TEST(LowFeaturePageDecoders, Page11ExplainsTheCacheFlags) {
    const char *const meta = "ATTR_NAME_FLAG";
    // The two names differ by one underscore, SUBPAGE against SUB_PAGE. The decoded node carries
    // the first, as the test of value types at the end also checks.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePage11Cache, 1, 1,
        "SENSE_FEATURE_PAGE_1_CACHE_SUBPAGE_1", "SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_1",
        {
            {"empty page", 0, {0xFF}, {}},
            {"0x00", 1, {0x00}, {{"bFlags", meta, page11Byte(0x00)}}},
            {"0x1F", 1, {0x1F}, {{"bFlags", meta, page11Byte(0x1F)}}},
            {"0xE0", 1, {0xE0}, {{"bFlags", meta, page11Byte(0xE0)}}},
            {"longer page", 3, {0x81, 0xFF, 0xFF}, {{"bFlags", meta, page11Byte(0x81)}}},
        });
    // The rows above take their expectation from page11Byte, so a slip in it could match an equal
    // one in the decoder. Literal strings check it independently: 0xE0 gives five clear entries,
    // then bits 5 to 7 as unknown.
    EXPECT_EQ(std::vector<std::string>(
                  {"0 0 ATTR_VALUE_FLAG_SPLITCACHE_READ_ALLOCATION_ERROR_FALSE",
                   "1 0 ATTR_VALUE_FLAG_SPLITCACHE_CONFIGURATION_NOT_SUPPORTED",
                   "2 0 ATTR_VALUE_FLAG_CACHE_OPERATIONS_NOT_SUPPORTED",
                   "3 0 ATTR_VALUE_FLAG_WRITE_CACHE_BYPASS_THRESHOLD_NOT_SUPPORTED",
                   "4 0 ATTR_VALUE_FLAG_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_NOT_SUPPORTED", "5 U",
                   "6 U", "7 U"}),
              page11Byte(0xE0));
}

namespace {

// Bit 5 has an empty name, so lowPageByte leaves two underscores in a row there, which page12Flags
// repairs. All eight bits are listed, hence the unknown mask of 0 passed with this table.
const std::vector<LowPageBit> PAGE12_FLAG_BITS = {{0, "RAID_0"},
                                                  {1, "RAID_1_AND_10"},
                                                  {2, "RAID_5_AND_50"},
                                                  {3, "RAID_6_AND_60"},
                                                  {4, "RAID_5_WRITEBACK"},
                                                  {5, ""},
                                                  {6, "MAX_MIN_STRIP_REPORTING"},
                                                  {7, "CONFIG_CACHE_LINE"}};
const std::vector<LowPageBit> PAGE12_LINE_BITS = {{0, "64_KB"}, {1, "128_KB"}, {2, "256_KB"}};

std::vector<std::string> page12Flags(uint8_t value) {
    std::vector<std::string> entries =
        lowPageByte(value, PAGE12_FLAG_BITS, 0, "ATTR_VALUE_FLAG_SSD_CACHING_");
    // Bit 5 is the caching support itself, no level in its name.
    for (std::string &entry : entries) {
        // "SSD_CACHING__" is 13 characters, the count passed to replace. With bit 5 set,
        // ATTR_VALUE_FLAG_SSD_CACHING__SUPPORTED becomes ATTR_VALUE_FLAG_SSD_CACHING_SUPPORTED;
        // the other names have no double underscore and stay as they are.
        const size_t doubled = entry.find("SSD_CACHING__");
        if (doubled != std::string::npos)
            entry.replace(doubled, 13, "SSD_CACHING_");
    }
    return entries;
}

} // namespace

// The cache line sizes are data byte 19: explained from wPageLength 20 on.
TEST(LowFeaturePageDecoders, Page12ExplainsTheLineSizesOnlyFromLengthTwenty) {
    const char *const meta = "ATTR_NAME_FLAG";
    const char *const lineMeta = "ATTR_NAME_SSD_CACHE_LINE_SIZE";
    // Byte 0 = 0x21 sets bits 0 and 5, and byte 19 = 0x0A sets bit 1 and the unknown bit 3. The
    // first four rows share this data, so the differences between them come from the length alone.
    PageBytes whole(20, 0);
    whole[0] = 0x21;
    whole[19] = 0x0A;
    PageBytes allSet(20, 0);
    allSet[0] = 0xFF;
    allSet[19] = 0xFF;
    const std::vector<std::string> lines0A =
        lowPageByte(0x0A, PAGE12_LINE_BITS, 0xF8, "ATTR_VALUE_SSD_CACHE_LINE_SIZE_");
    // Lengths 19 and 20 sit on either side of the limit: offset 19 is the twentieth byte, so a
    // page of 19 ends just before it although the data has a value there.
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePage12LUCache, 1, 2,
        "SENSE_FEATURE_PAGE_1_CACHE_SUBPAGE_2_LU_CACHE",
        "SENSE_FEATURE_PAGE_1_CACHE_SUB_PAGE_2_LU_CACHE",
        {
            {"empty page", 0, whole, {}},
            {"one byte", 1, whole, {{"bFlags", meta, page12Flags(0x21)}}},
            {"19 bytes", 19, whole, {{"bFlags", meta, page12Flags(0x21)}}},
            {"20 bytes",
             20,
             whole,
             {{"bFlags", meta, page12Flags(0x21)},
              {"bSupportedCacheLineSizes", lineMeta, lines0A}}},
            {"all set",
             20,
             allSet,
             {{"bFlags", meta, page12Flags(0xFF)},
              {"bSupportedCacheLineSizes", lineMeta,
               lowPageByte(0xFF, PAGE12_LINE_BITS, 0xF8, "ATTR_VALUE_SSD_CACHE_LINE_SIZE_")}}},
        });
    EXPECT_EQ(std::vector<std::string>({"0 0 ATTR_VALUE_SSD_CACHE_LINE_SIZE_64_KB_NOT_SUPPORTED",
                                        "1 1 ATTR_VALUE_SSD_CACHE_LINE_SIZE_128_KB_SUPPORTED",
                                        "2 0 ATTR_VALUE_SSD_CACHE_LINE_SIZE_256_KB_NOT_SUPPORTED",
                                        "3 U"}),
              lines0A);
    EXPECT_EQ("5 1 ATTR_VALUE_FLAG_SSD_CACHING_SUPPORTED", page12Flags(0x21)[5]);
}

namespace {

const std::vector<LowPageBit> PAGE21_FLAG_BITS = {{0, "MULTIPLE_PARITY_GROUPS"},
                                                  {1, "CLEAR_CONFIGURATION"},
                                                  {2, "FAILED_OR_MISSING_DRIVE_OVERRIDE_BIT"},
                                                  {3, "RAID_1_WRITE_DATA_BUFFERING_FROM_HOST"},
                                                  {4, "REORDER_LOGICAL_VOLUMES_COMMAND"},
                                                  {5, "GREATER_THAN_2_TIB_LOGICAL_DRIVES"},
                                                  {6, "SPLIT_MIRROR"},
                                                  {7, "ONLINE_SPLIT_MIRROR"}};
const std::vector<LowPageBit> PAGE21_FLAG2_BITS = {
    {0, "MORE_THAN_7_DRIVES_PER_SCSI_BUS"},
    {1, "BIG_DRIVE_ASSIGNMENT_MAPS_AND_NUMBERING"},
    {2, "SSD_OVER_PROVISIONING_OPTIMIZATION"},
    {3, "VARIABLE_LENGTH_EXTENDED_DRIVE_MAP_AND_NUMBERING"},
    {4, "PARITY_RAID"},
    {5, "4K_RAID"},
    {6, "MIN_STRIP_SIZE"},
    {7, "RAID_1_1N_10_WITH_MIX_DRIVE_TYPES"}};
// Bit 1 has neither a row here nor a place in the mask 0xF8, which covers bits 3 to 7; that is how
// its silence is expressed.
const std::vector<LowPageBit> PAGE21_SPARE_BITS = {{0, "ROAMING_SPARES"},
                                                   {2, "PREDICTIVE_SPARE_REBUILD"}};
// Names bits 0 to 10 of a 32-bit field. The mask 0xFFFFF800 that page21Member passes with it
// covers 11 to 31, so no bit of the bitmap is silent when set.
const std::vector<LowPageBit> PAGE21_LEVEL_BITS = {
    {0, "RAID_0"},  {1, "RAID_1"},  {2, "RAID_4"},          {3, "RAID_5"},
    {4, "RAID_6"},  {5, "RAID_51"}, {6, "RAID_40"},         {7, "RAID_50"},
    {8, "RAID_60"}, {9, "RAID_10"}, {10, "N_WAY_MIRRORING"}};

// Builds the expectation for one member, numbered in page order: 0 and 1 are the flag bytes, 2 the
// spares byte, and any other number the bitmap. The value is 32 bits wide for the bitmap's sake;
// for the other members callers pass a byte value.
MemberExpectation page21Member(int which, uint32_t value) {
    switch (which) {
    case 0:
        return {"bFlags", "ATTR_NAME_FLAG",
                lowPageByte(value, PAGE21_FLAG_BITS, 0, "ATTR_VALUE_FLAG_")};
    case 1:
        return {"bFlags2", "ATTR_NAME_FLAG2",
                lowPageByte(value, PAGE21_FLAG2_BITS, 0, "ATTR_VALUE_FLAG2_")};
    case 2:
        return {"bFlagsForSpares", "ATTR_NAME_FLAG_FOR_SPARES",
                lowPageByte(value, PAGE21_SPARE_BITS, 0xF8, "ATTR_VALUE_FLAG_FOR_SPARES_")};
    default:
        return {"dwRAIDLevelSupportBitmap", "ATTR_NAME_RAID_LEVEL_SUPPORT_MAP",
                lowPageByte(value, PAGE21_LEVEL_BITS, 0xFFFFF800u,
                            "ATTR_VALUE_RAID_LEVEL_SUPPORT_MAP_")};
    }
}

} // namespace

// Each member is explained once the page holds its bytes: the bitmap only
// with all four (wPageLength 8), never from the next entry's bytes. Bit 1
// of the spares byte leaves no trace, set or clear.
TEST(LowFeaturePageDecoders, Page21ExplainsEachMemberThePageHolds) {
    // The bitmap is little-endian in bytes 4 to 7: 00 01 00 00 is 0x100, bit 8, and in the second
    // set 00 04 00 80 is 0x80000400, bits 10 and 31. Byte 3 belongs to no explained member, so
    // lengths 3 and 4 expect the same result. The spares value 0x02 sets just the silent bit 1.
    const PageBytes data = {0x80, 0xFF, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00};
    const PageBytes high = {0x00, 0x00, 0xFF, 0x00, 0x00, 0x04, 0x00, 0x80};
    // Lengths 5 and 7 end inside the bitmap. A decoder that tested for its first byte alone would
    // explain it from incomplete data, so these rows expect the three byte members and no more.
    std::vector<PageCase> rows = {
        {"empty page", 0, data, {}},
        {"length 1", 1, data, {page21Member(0, 0x80)}},
        {"length 2", 2, data, {page21Member(0, 0x80), page21Member(1, 0xFF)}},
        {"length 3",
         3,
         data,
         {page21Member(0, 0x80), page21Member(1, 0xFF), page21Member(2, 0x02)}},
        {"length 4",
         4,
         data,
         {page21Member(0, 0x80), page21Member(1, 0xFF), page21Member(2, 0x02)}},
        {"length 5: the bitmap's bytes are the next entry's",
         5,
         data,
         {page21Member(0, 0x80), page21Member(1, 0xFF), page21Member(2, 0x02)}},
        {"length 7",
         7,
         data,
         {page21Member(0, 0x80), page21Member(1, 0xFF), page21Member(2, 0x02)}},
        {"length 8: bit 8 alone",
         8,
         data,
         {page21Member(0, 0x80), page21Member(1, 0xFF), page21Member(2, 0x02),
          page21Member(3, 0x100)}},
        {"bits 10 and 31, spares all set",
         8,
         high,
         {page21Member(0, 0), page21Member(1, 0), page21Member(2, 0xFF),
          page21Member(3, 0x80000400u)}},
    };
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePage21RAID, 2, 1,
                    "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1",
                    rows);
    // The spares byte 0xFF: bits 0 and 2, then 3 to 7 unknown; nothing for bit 1.
    EXPECT_EQ(std::vector<std::string>(
                  {"0 1 ATTR_VALUE_FLAG_FOR_SPARES_ROAMING_SPARES_SUPPORTED",
                   "2 1 ATTR_VALUE_FLAG_FOR_SPARES_PREDICTIVE_SPARE_REBUILD_SUPPORTED", "3 U",
                   "4 U", "5 U", "6 U", "7 U"}),
              page21Member(2, 0xFF).entries);
    // Eleven known levels plus the one unknown bit that is set make 12 entries. A known entry sits
    // at the index of its bit, and the unknown one follows at 11. ASSERT keeps a shorter list from
    // being indexed.
    const std::vector<std::string> levels = page21Member(3, 0x80000400u).entries;
    ASSERT_EQ(12u, levels.size());
    EXPECT_EQ("10 1 ATTR_VALUE_RAID_LEVEL_SUPPORT_MAP_N_WAY_MIRRORING_SUPPORTED", levels[10]);
    EXPECT_EQ("31 U", levels[11]);
}

TEST(LowFeaturePageDecoders, Page31ExplainsTheBackupFlag) {
    const char *const meta = "ATTR_NAME_FLAG";
    const std::vector<LowPageBit> bits = {{0, "NO_BATTERY_WRITE_CACHE"}};
    // Bit 0 is the one known bit, and 0xFE marks the other seven as unknown. The lambda holds the
    // table by reference, so it must not outlive this test body.
    auto backup = [&bits](uint8_t value) {
        return lowPageByte(value, bits, 0xFE, "ATTR_VALUE_FLAG_");
    };
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePage31Backup, 3, 1,
                    "SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1",
                    "SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1",
                    {
                        {"empty page", 0, {0x81}, {}},
                        {"0x00", 1, {0x00}, {{"bFlags", meta, backup(0x00)}}},
                        {"0x01", 1, {0x01}, {{"bFlags", meta, backup(0x01)}}},
                        {"0x81", 1, {0x81}, {{"bFlags", meta, backup(0x81)}}},
                        {"0xFE", 1, {0xFE}, {{"bFlags", meta, backup(0xFE)}}},
                    });
    EXPECT_EQ(
        std::vector<std::string>({"0 1 ATTR_VALUE_FLAG_NO_BATTERY_WRITE_CACHE_SUPPORTED", "7 U"}),
        backup(0x81));
    // One clear entry for bit 0 plus seven unknown bits.
    EXPECT_EQ(8u, backup(0xFE).size());
}

namespace {

const std::vector<LowPageBit> PAGE41_FLAG1_BITS = {{0, "SENSE_EXPANSION_CAPABILITY_COMMAND"},
                                                   {1, "RAPID_PARITY_INITIALIZATION"},
                                                   {2, "SANITIZE_ERASE"},
                                                   {3, "MODIFY_REBUILD_MODE"},
                                                   {4, "LOGICAL_DRIVE_ERASE"},
                                                   {5, "RAPID_REBUILD"},
                                                   {6, "RESYNC_ROLLBACK"},
                                                   {7, "PHYSICAL_DRIVE_ERASE"}};
const std::vector<LowPageBit> PAGE41_MONITORING_BITS = {{0, "PERIODIC_SAMPLING"},
                                                        {1, "BMIC_SENSOR"},
                                                        {2, "PERIODIC_TIMERS_DETAIL"},
                                                        {3, "PERIODIC_TIMERS_CONFIGURATION"}};

} // namespace

TEST(LowFeaturePageDecoders, Page41ExplainsEachByteUnderItsOwnGate) {
    // 0x80 sets flag bit 7, and 0x32 sets known bit 1 and unknown bits 4 and 5. The 0xFF in byte 2
    // must produce nothing, so length 3 expects the same members as length 2. The last byte, 0x81,
    // counts once the length is 4.
    const PageBytes data = {0x80, 0x32, 0xFF, 0x81};
    const MemberExpectation flags1 = {"bFlags1", "ATTR_NAME_FLAG1",
                                      lowPageByte(0x80, PAGE41_FLAG1_BITS, 0, "ATTR_VALUE_FLAG1_")};
    const MemberExpectation monitoring = {
        "bMonitoringFlags", "ATTR_NAME_MONITORING_FLAG",
        lowPageByte(0x32, PAGE41_MONITORING_BITS, 0xF0, "ATTR_VALUE_MONITORING_FLAG_")};
    // No bit of this byte is expected with a name: bit 7 is reported as unknown, while bit 0, also
    // set in 0x81, leaves no entry. When no entry results the member is not expected at all, as
    // the last row shows with 0x01. The null stands where the other members give their attribute
    // name.
    const MemberExpectation flags2 = {"bFlags2", nullptr, {"7 U"}};
    expectPageCases(
        &ReadDeviceDiagnosticInfo::decodeFeaturePage41Background, 4, 1,
        "SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1", "SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_1",
        {
            {"empty page", 0, data, {}},
            {"length 1", 1, data, {flags1}},
            {"length 2", 2, data, {flags1, monitoring}},
            {"length 3", 3, data, {flags1, monitoring}},
            {"length 4", 4, data, {flags1, monitoring, flags2}},
            {"all set",
             4,
             {0xFF, 0x0F, 0x00, 0x01},
             {{"bFlags1", "ATTR_NAME_FLAG1",
               lowPageByte(0xFF, PAGE41_FLAG1_BITS, 0, "ATTR_VALUE_FLAG1_")},
              {"bMonitoringFlags", "ATTR_NAME_MONITORING_FLAG",
               lowPageByte(0x0F, PAGE41_MONITORING_BITS, 0xF0, "ATTR_VALUE_MONITORING_FLAG_")}}},
        });
    // The four known bits take indexes 0 to 3, then bits 4 and 5 of 0x32 follow as unknown.
    EXPECT_EQ("5 U", monitoring.entries.back());
    EXPECT_EQ("4 U", monitoring.entries[4]);
}

TEST(LowFeaturePageDecoders, Page42ExplainsBothEraseBytesNeverTheLock) {
    const std::vector<LowPageBit> write = {{0, "PHYSICAL_DRIVE_ERASE_ON_RAID_CONNECTOR"},
                                           {1, "PHYSICAL_DRIVE_ERASE_ON_HBA_CONNECTOR"},
                                           {2, "PHYSICAL_DRIVE_ERASE_ON_MIXED_CONNECTOR"}};
    const std::vector<LowPageBit> sanitize = {{0, "SANITIZE_ERASE_ON_RAID_CONNECTOR"},
                                              {1, "SANITIZE_ERASE_ON_HBA_CONNECTOR"},
                                              {2, "SANITIZE_ERASE_ON_MIXED_CONNECTOR"}};
    // 0x05 sets bits 0 and 2 of the first byte. The third byte is 0xFF, yet the row of length 3
    // expects just the two erase members, so a decoder that explained it would fail here.
    const PageBytes data = {0x05, 0xFF, 0xFF};
    const MemberExpectation writeErase = {
        "bWriteEraseSupport", "ATTR_NAME_WRITE_ERASE_SUPPORT",
        lowPageByte(0x05, write, 0xF8, "ATTR_VALUE_WRITE_ERASE_SUPPORT_")};
    const MemberExpectation sanitizeErase = {
        "bSanitizeEraseSupport", "ATTR_NAME_SANITIZE_ERASE_SUPPORT",
        lowPageByte(0xFF, sanitize, 0xF8, "ATTR_VALUE_SANITIZE_ERASE_SUPPORT_")};
    // The row of zeros shows that a byte without set bits still has its member, with three
    // NOT_SUPPORTED entries. A member is missing when the page is too short, not when its value is
    // zero.
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePage42Erase, 4, 2,
                    "SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE",
                    "SENSE_FEATURE_PAGE_4_BACKGROUND_SUB_PAGE_2_ERASE",
                    {
                        {"empty page", 0, data, {}},
                        {"length 1", 1, data, {writeErase}},
                        {"length 3", 3, data, {writeErase, sanitizeErase}},
                        {"clear",
                         2,
                         {0x00, 0x00},
                         {{"bWriteEraseSupport", "ATTR_NAME_WRITE_ERASE_SUPPORT",
                           lowPageByte(0, write, 0xF8, "ATTR_VALUE_WRITE_ERASE_SUPPORT_")},
                          {"bSanitizeEraseSupport", "ATTR_NAME_SANITIZE_ERASE_SUPPORT",
                           lowPageByte(0, sanitize, 0xF8, "ATTR_VALUE_SANITIZE_ERASE_SUPPORT_")}}},
                    });
    EXPECT_EQ(8u, sanitizeErase.entries.size());
}

namespace {

const std::vector<LowPageBit> PAGE51_FLAG_BITS = {{0, "DUAL_DOMAIN"},
                                                  {1, "SAS_ZONING"},
                                                  {2, "PHY_TO_PHY_MAPS"},
                                                  {3, "LONG_CONNECTOR_NAMES"},
                                                  {4, "ENABLE_DISABLE_RIGHT_PHYS"},
                                                  {5, "SAS_FEATURES"},
                                                  {6, "SAT_PASS_THROUGH_READ"},
                                                  {7, "SAT_PASS_THROUGH_WRITE"}};
const std::vector<LowPageBit> PAGE51_FLAG2_BITS = {{0, "LONG_BOX_CONNECTOR_NAME"},
                                                   {1, "CONTROLLER_PHY_RATE_CHANGE"},
                                                   {2, "CONTROLLER_HOST_CONFIGURE_PHY"},
                                                   {3, "CONTROLLER_GLOBAL_SEP_UNMASK"}};
const std::vector<LowPageBit> PAGE51_RATE_BITS = {{2, "6_GBPS"}, {3, "12_GBPS"}, {4, "24_GBPS"}};

// The rates come before the unknown bits although their bit numbers are higher, since lowPageByte
// handles its table first and the mask afterwards.
std::vector<std::string> page51Rates(uint8_t value) {
    return lowPageByte(value, PAGE51_RATE_BITS, 0x03, "ATTR_VALUE_MAX_PHY_RATE_SUPPORT_MAP_");
}

} // namespace

// The high-rate bitmap is data byte 3: explained from wPageLength 4 on,
// its rates first, then its unknown bits 0 and 1; bits 5 to 7 are silent.
TEST(LowFeaturePageDecoders, Page51ExplainsTheRateBitmapOnlyWhenHeld) {
    // Byte 2 is not explained, so length 3 expects the same members as length 2. The last two rows
    // change it to 0x00 and 0xFF without any effect on the expectation, while the rate byte after
    // it varies.
    const PageBytes data = {0xFF, 0xF0, 0x7F, 0xFF};
    const MemberExpectation flags = {"bFlags", "ATTR_NAME_FLAG",
                                     lowPageByte(0xFF, PAGE51_FLAG_BITS, 0, "ATTR_VALUE_FLAG_")};
    const MemberExpectation flags2 = {
        "bFlags2", "ATTR_NAME_FLAG2",
        lowPageByte(0xF0, PAGE51_FLAG2_BITS, 0xF0, "ATTR_VALUE_FLAG2_")};
    auto rates = [](uint8_t value) {
        return MemberExpectation{"bSupportedHighRateBitmap", "ATTR_NAME_MAX_PHY_RATE_SUPPORT_MAP",
                                 page51Rates(value)};
    };
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePage51Connectivity, 5, 1,
                    "SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1",
                    "SENSE_FEATURE_PAGE_5_CONNECTIVITY_SUB_PAGE_1",
                    {
                        {"empty page", 0, data, {}},
                        {"length 1", 1, data, {flags}},
                        {"length 2", 2, data, {flags, flags2}},
                        {"length 3", 3, data, {flags, flags2}},
                        {"length 4", 4, data, {flags, flags2, rates(0xFF)}},
                        {"rates 0x00", 4, {0xFF, 0xF0, 0x00, 0x00}, {flags, flags2, rates(0x00)}},
                        {"rates 0xE0", 4, {0xFF, 0xF0, 0xFF, 0xE0}, {flags, flags2, rates(0xE0)}},
                    });
    EXPECT_EQ(std::vector<std::string>({"2 1 ATTR_VALUE_MAX_PHY_RATE_SUPPORT_MAP_6_GBPS_SUPPORTED",
                                        "3 1 ATTR_VALUE_MAX_PHY_RATE_SUPPORT_MAP_12_GBPS_SUPPORTED",
                                        "4 1 ATTR_VALUE_MAX_PHY_RATE_SUPPORT_MAP_24_GBPS_SUPPORTED",
                                        "0 U", "1 U"}),
              page51Rates(0xFF));
    // 0xE0 sets bits 5 to 7 alone, so what remains is the three rates as not supported.
    EXPECT_EQ(3u, page51Rates(0xE0).size());
}

namespace {

const std::vector<LowPageBit> PAGE61_FLAG1_BITS = {{0, "NATIVE_COMMAND_QUEUING"},
                                                   {1, "ZENTASSD_WEAR_GAUGE"},
                                                   {2, "CONFIGURE_DRIVE_IO_PROFILING_COMMAND"},
                                                   {3, "GREATER_THAN_2_TIB_PHYSICAL_DRIVES"},
                                                   {4, "4_KIB_MIREL_REQUEST_SIZE"},
                                                   {5, "DIRECT_IMMEDIATE_DRIVE_FW_FLASHING"},
                                                   {6, "IMMEDIATE_MODE_DISK_DRIVE_FW_UPDATES"},
                                                   {7, "DEFERRED_CODE_LOAD_DRIVE_FW_UPDATES"}};
const std::vector<LowPageBit> PAGE61_FLAG2_BITS = {{0, "HBA_MODE_IDENTIFY_LED"},
                                                   {1, "CONTROLLER_BMIC_SET_DRIVE_PARAMS"},
                                                   {2, "PD_MISC_FLAGS_BIT14"},
                                                   {3, "ALL_DRIVE_WRITE_CACHE_POLICY"},
                                                   {4, "SELF_ENCRYPTING_DRIVE_DISCOVERY"},
                                                   {5, "UPDATE_SECURITY_STATUS"},
                                                   {6, "LONG_PRODUCT_ID"},
                                                   {7, "EXTENDED_DRIVE_DATA"}};
// The one named bit of its byte; the test covers the other seven with mask 0xFE, so 0x81 gives bit
// 0 as supported and then "7 U".
const std::vector<LowPageBit> PAGE61_VENDOR_BITS = {{0, "DRIVE_AND_CARRIER_AUTHENTICATION"}};

} // namespace

TEST(LowFeaturePageDecoders, Page61ExplainsTheDriveFlags) {
    // The first byte is all clear and the second has just bit 7 set, so each entry of the first
    // reads NOT_SUPPORTED and a single entry of the second reads SUPPORTED.
    const PageBytes data = {0x00, 0x80, 0x81};
    const MemberExpectation flags1 = {"bFlags1", "ATTR_NAME_FLAG1",
                                      lowPageByte(0x00, PAGE61_FLAG1_BITS, 0, "ATTR_VALUE_FLAG1_")};
    const MemberExpectation flags2 = {"bFlags2", "ATTR_NAME_FLAG2",
                                      lowPageByte(0x80, PAGE61_FLAG2_BITS, 0, "ATTR_VALUE_FLAG2_")};
    auto vendor = [](uint8_t value) {
        return MemberExpectation{
            "bVendorFlags1", "ATTR_NAME_VENDOR_FLAG1",
            lowPageByte(value, PAGE61_VENDOR_BITS, 0xFE, "ATTR_VALUE_VENDOR_FLAG1_")};
    };
    expectPageCases(&ReadDeviceDiagnosticInfo::decodeFeaturePage61Drive, 6, 1,
                    "SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1",
                    "SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1",
                    {
                        {"empty page", 0, data, {}},
                        {"length 1", 1, data, {flags1}},
                        {"length 2", 2, data, {flags1, flags2}},
                        {"length 3", 3, data, {flags1, flags2, vendor(0x81)}},
                        {"vendor 0xFE", 3, {0x00, 0x80, 0xFE}, {flags1, flags2, vendor(0xFE)}},
                        {"vendor 0x00", 3, {0x00, 0x80, 0x00}, {flags1, flags2, vendor(0x00)}},
                    });
    EXPECT_EQ(8u, vendor(0xFE).entries.size());
    // With an unknown mask of 0 nothing follows the known bits, so the last entry is bit 7, the
    // one set in 0x80.
    EXPECT_EQ("7 1 ATTR_VALUE_FLAG2_EXTENDED_DRIVE_DATA_SUPPORTED", flags2.entries.back());
}

namespace {

// A controller whose sense feature pages reply the test sets, read once
// through the controller's own transport.
class SenseFeaturePageReadTest : public PhysicalDriveTest::PhysicalDriveBench {
protected:
    // The base SetUp runs first. The registration after it is the same call that the plain tests
    // further down make for themselves, having no fixture.
    void SetUp() override {
        PhysicalDriveTest::PhysicalDriveBench::SetUp();
        registerControllerStructures(false);
    }

    // The names of the nodes the read appends under a fresh diagnostic node,
    // which holds one child already.
    std::vector<std::string> readPages(const PageBytes &reply, bool fail = false) {
        // A test may call this several times, and the count below insists on one command per call,
        // so no call may be answered from what an earlier one left in the cache.
        resetCommandCache();
        ctrl->setBmicReply(0x61, reply);
        // The failure is queued on top of the reply, so a failing row still has full page data set
        // and must add no page all the same.
        if (fail)
            ctrl->queueBmicAnswer(0x61, Sim::SimBmicAnswer::failure(EIO));
        // The controller's record of commands spans calls, so the check takes the growth since
        // this point rather than the total.
        const size_t before = ctrl->bmicCommandsFor(0x61).size();
        Core::AttributeCompositePtr node(new Core::AttributeComposite(
            PageTreeKeys::ATTR_NAME_DIAGNOSTIC_DATA, Core::AttributeValue(Core::AttributeMap())));
        // This child shows that the read appends to the node instead of replacing its content: it
        // must survive and stay at the front of the resulting names.
        node->addComposite(Core::AttributeCompositePtr(
            new Core::AttributeComposite("EARLIER", Core::AttributeValue(Core::AttributeMap()))));
        Operations::ReadDeviceDiagnosticInfo operation;
        operation.readSenseFeaturePages(*controllerDevice, *controllerDevice, node);
        EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x61).size() - before) << "one command";
        std::vector<std::string> names;
        for (const Core::AttributeCompositePtr &child : nodesUnder(node))
            names.push_back(child->first == "EARLIER"
                                ? std::string("EARLIER")
                                : textOf(child, PageTreeKeys::ATTR_NAME_NAME));
        return names;
    }
};

// Every page once, last page first in the reply.
FeatureReply everyLowAndHighPage() {
    // Pages run down from 0xE to 0x1, and sub-pages run down within a page, so nodes created in
    // reply order would start with sub-page 8 of page 0xE.
    FeatureReply reply;
    reply.page(0xE, 8, {1}).page(0xE, 7, PageBytes(18, 0x01)).page(0xE, 6, {0, 1, 0});
    reply.page(0xE, 5, {1}).page(0xE, 4, {1, 0, 0, 0}).page(0xE, 3, {0, 1, 1, 0, 0});
    reply.page(0xE, 2, {0, 1, 0, 0, 0}).page(0xD, 1, {1, 0, 0, 0});
    reply.page(0xC, 1, PageBytes(7, 0)).page(0xB, 1, {1}).page(0xA, 1, {0});
    reply.page(0x9, 1, {1, 1, 8}).page(0x8, 2, PageBytes(10, 1)).page(0x8, 1, {2});
    reply.page(0x7, 1, {1}).page(0x6, 1, {1, 2, 3}).page(0x5, 1, {1, 2, 3, 4});
    reply.page(0x4, 2, {1, 2, 3}).page(0x4, 1, {1, 2, 3, 4}).page(0x3, 1, {1});
    reply.page(0x2, 1, PageBytes(8, 1)).page(0x1, 2, PageBytes(20, 1)).page(0x1, 1, {1});
    return reply;
}

// The node the test appends first, then every page's node.
std::vector<std::string> earlierThenEveryPage() {
    std::vector<std::string> nodes = {"EARLIER"};
    const std::vector<std::string> &pages = FeaturePageTestSupport::everyFeaturePageNode();
    nodes.insert(nodes.end(), pages.begin(), pages.end());
    return nodes;
}

} // namespace

// The nodes stand in the decoders' order whatever the reply's order.
TEST_F(SenseFeaturePageReadTest, PagesStandInTheDecodersOrder) {
    EXPECT_EQ(earlierThenEveryPage(), readPages(everyLowAndHighPage().bytes()));
    // 00 00 0E 00 | 03 01 01 00 81 | 01 01 01 00 1F: 1/1 before 3/1.
    PageBytes two = {0x00, 0x00, 0x0E, 0x00, 0x03, 0x01, 0x01,
                     0x00, 0x81, 0x01, 0x01, 0x01, 0x00, 0x1F};
    // The reply's length is little-endian in bytes 2 and 3: 0x000E = 14 covers the 4-byte reply
    // header and two entries of 4 header bytes and 1 data byte each. The zeros added up to 512 lie
    // beyond that length and belong to no entry.
    two.resize(512, 0);
    EXPECT_EQ(std::vector<std::string>({"EARLIER", "SENSE_FEATURE_PAGE_1_CACHE_SUBPAGE_1",
                                        "SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1"}),
              readPages(two));
}

TEST_F(SenseFeaturePageReadTest, WhatTheReplyDoesNotHoldAddsNothing) {
    const std::vector<std::string> nothing = {"EARLIER"};
    struct Row {
        const char *what;
        PageBytes reply;
        bool fail;
        std::vector<std::string> names;
    };
    // A total of 7 leaves 3 bytes after the 4-byte reply header, fewer than the 4 an entry header
    // needs, so page 1/1 must not be picked up although its bytes are there.
    PageBytes cutTotal = FeatureReply().page(0x1, 1, {0x1F}).totalLength(7).bytes();
    // The last three rows concern entries rather than lengths: pages 0xF and 0x0 get no node, an
    // entry of page 0xF is stepped over to reach those behind it, and a page given twice yields
    // one node. Names alone are compared, so the duplicate row does not tell which of the two
    // entries was used.
    const Row rows[] = {
        {"a failed command", everyLowAndHighPage().bytes(), true, nothing},
        {"no entry", everyLowAndHighPage().totalLength(4).bytes(), false, nothing},
        {"a total below 8", cutTotal, false, nothing},
        {"page F and page 0 only", FeatureReply().page(0xF, 1, {0xFF}).page(0x0, 1, {0xFF}).bytes(),
         false, nothing},
        {"page F among them",
         FeatureReply().page(0xF, 1, {0xFF}).page(0x3, 1, {0x01}).page(0x1, 1, {0}).bytes(),
         false,
         {"EARLIER", "SENSE_FEATURE_PAGE_1_CACHE_SUBPAGE_1",
          "SENSE_FEATURE_PAGE_3_BACKUP_SUB_PAGE_1"}},
        {"a duplicate page",
         FeatureReply().page(0x6, 1, {0}).page(0x6, 1, {0xFF}).bytes(),
         false,
         {"EARLIER", "SENSE_FEATURE_PAGE_6_DRIVE_SUB_PAGE_1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.names, readPages(row.reply, row.fail));
    }
}

// A page entry whose header is the reply's last four bytes is dumped as far
// as the reply goes, also when its wPageLength claims data, and its bytes
// past the end are never read (the copy is exactly 512 bytes on the heap:
// the sanitizer watches it).
TEST(LowFeaturePageDecoders, AnEntryAtTheReplyEndIsReadInsideIt) {
    registerControllerStructures(false);
    struct Row {
        const char *what;
        PageDecoder decoder;
        uint8_t page, subPage;
        uint16_t length;
        size_t members;
    };
    // The row claiming 8 bytes expects the same as those of length 0: with no data byte inside the
    // reply, nothing may be explained, not even as a clear bit.
    const Row rows[] = {
        {"2/1 header only", &ReadDeviceDiagnosticInfo::decodeFeaturePage21RAID, 2, 1, 0, 1},
        {"2/1 claiming data", &ReadDeviceDiagnosticInfo::decodeFeaturePage21RAID, 2, 1, 8, 1},
        {"1/2 header only", &ReadDeviceDiagnosticInfo::decodeFeaturePage12LUCache, 1, 2, 0, 1},
        {"5/1 header only", &ReadDeviceDiagnosticInfo::decodeFeaturePage51Connectivity, 5, 1, 0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        FeatureReply reply;
        // This filler places the tested entry exactly: 4 bytes of reply header, 4 of entry header
        // and 500 of data make 508, so the next header fills bytes 508 to 511 and its data would
        // begin at 512.
        reply.entry(0x1F, 0, 500, PageBytes(500, 0xFF));
        reply.entry(row.page, row.subPage, row.length, {});
        // The total 0xFFFF promises far more than the buffer has, which leaves the size argument
        // of 512 as the limit that a decoder must respect.
        const PageBytes bytes = reply.totalLength(0xFFFF).bytes();
        std::unique_ptr<unsigned char[]> held(new unsigned char[512]);
        std::copy(bytes.begin(), bytes.end(), held.get());
        ReadDeviceDiagnosticInfo operation;
        Core::AttributeCompositePtr parent(new Core::AttributeComposite());
        (operation.*row.decoder)(held.get(), 512, parent);
        const std::vector<Core::AttributeCompositePtr> nodes = nodesUnder(parent);
        ASSERT_EQ(1u, nodes.size());
        for (const Core::AttributeCompositePtr &node : nodes) {
            EXPECT_EQ(row.members, nodesUnder(node).size()) << "only the page header";
            EXPECT_TRUE(explainedLines(node).empty());
        }
    }
}

// The 32-bit level bitmap keeps its bit numbers as u8, known and unknown
// alike; bit values are int, meanings pairs holding std::string, the
// unknown-bit status and the renamed node's name C strings.
TEST(LowFeaturePageDecoders, RaidLevelEntriesHoldTheirValuesInTheirOwnTypes) {
    registerControllerStructures(false);
    // The bitmap bytes 01 00 00 80 read as 0x80000001: bit 0 is set and known, bit 31 set and
    // unknown, the rest clear. Page 2/1 comes first in the reply, yet the nodes follow the order
    // of the decoder calls below, 1/1 and then 2/1, on which nodes[0] and nodes[1] depend.
    const PageBytes reply = FeatureReply()
                                .page(0x2, 1, {0, 0, 0, 0, 0x01, 0x00, 0x00, 0x80})
                                .page(0x1, 1, {0x00})
                                .bytes();
    ReadDeviceDiagnosticInfo operation;
    Core::AttributeCompositePtr parent(new Core::AttributeComposite());
    operation.decodeFeaturePage11Cache(reply.data(), reply.size(), parent);
    operation.decodeFeaturePage21RAID(reply.data(), reply.size(), parent);
    const std::vector<Core::AttributeCompositePtr> nodes = nodesUnder(parent);
    ASSERT_EQ(2u, nodes.size());
    const Core::AttributeValue *name = valueOf(nodes[0], PageTreeKeys::ATTR_NAME_NAME);
    // Checks in three steps that the attribute exists, that it holds the asked type, and that the
    // text matches. get returns a pointer, here to a const char *, hence the dereference; the
    // ASSERT keeps a null one from being followed. STREQ compares characters, not addresses.
    ASSERT_NE(nullptr, name);
    ASSERT_NE(nullptr, name->get<const char *>());
    EXPECT_STREQ("SENSE_FEATURE_PAGE_1_CACHE_SUBPAGE_1", *name->get<const char *>());

    const std::vector<Core::AttributeCompositePtr> bits =
        nodesUnder(ReadDeviceDiagnosticInfo::findMember(nodes[1], "dwRAIDLevelSupportBitmap"));
    // Eleven known levels and bit 31 make 12. In the rows below, index is a position in this list
    // and number a bit number: they agree for known bits, such as 9 and 9, but the unknown bit 31
    // stands at index 11.
    ASSERT_EQ(12u, bits.size());
    struct Row {
        size_t index;
        unsigned char number;
        int bitValue;
        const char *meaning;
        const char *status;
    };
    const Row rows[] = {
        {0, 0, 1, "ATTR_VALUE_RAID_LEVEL_SUPPORT_MAP_RAID_0_SUPPORTED", nullptr},
        {9, 9, 0, "ATTR_VALUE_RAID_LEVEL_SUPPORT_MAP_RAID_10_NOT_SUPPORTED", nullptr},
        {11, 31, 1, "ATTR_VALUE_FLAG_UNKNOWN", "ATTR_VALUE_STATUS_UNKNOWN_BIT_SET"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        const Core::AttributeCompositePtr &bit = bits[row.index];
        const Core::AttributeValue *number = valueOf(bit, PageTreeKeys::ATTR_NAME_VALUE);
        ASSERT_NE(nullptr, number);
        // The bit's number is asked for as unsigned char and its value further down as int, so a
        // change of either type in the decoder fails here even if the numbers stay equal.
        ASSERT_NE(nullptr, number->get<unsigned char>());
        EXPECT_EQ(row.number, *number->get<unsigned char>());
        const Core::AttributeValue *bitValue = valueOf(bit, PageTreeKeys::ATTR_NAME_BIT_VALUE);
        ASSERT_NE(nullptr, bitValue);
        ASSERT_NE(nullptr, bitValue->get<int>());
        EXPECT_EQ(row.bitValue, *bitValue->get<int>());
        const Core::AttributeValue *meta = valueOf(bit, PageTreeKeys::ATTR_NAME_META_VALUE);
        ASSERT_NE(nullptr, meta);
        // The meaning is the second half of a pair, and that half is again a typed value, so it
        // needs its own get and its own null check.
        const Core::AttributePair *pair = meta->get<Core::AttributePair>();
        ASSERT_NE(nullptr, pair);
        ASSERT_NE(nullptr, pair->second.get<std::string>());
        EXPECT_EQ(row.meaning, *pair->second.get<std::string>());
        const Core::AttributeValue *status = valueOf(bit, PageTreeKeys::ATTR_NAME_STATUS);
        // A known bit must have no status attribute at all, whether set or clear; the unknown one
        // must have it with the given text.
        if (row.status == nullptr) {
            EXPECT_EQ(nullptr, status);
        } else {
            ASSERT_NE(nullptr, status);
            ASSERT_NE(nullptr, status->get<const char *>());
            EXPECT_STREQ(row.status, *status->get<const char *>());
        }
    }
}
