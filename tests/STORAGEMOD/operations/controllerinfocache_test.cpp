/*
 * Checks how raw controller replies become the cache, battery, size and ratio attributes of a
 * controller. Most tests write single little-endian fields into the replies of a CacheBench, run
 * one publishing step and compare the attribute texts, with "(absent)" for an attribute that is
 * not there. The steps also read attributes that others leave on the controller, such as the
 * battery status and the cache sizes, so a test that runs one step alone sets these by hand. The
 * last test runs the whole read over simulated commands and shows that a failed cache makes array
 * discovery unavailable.
 */
#include "STORAGEMOD/operations/controllerinfotestsupport.h"

#include "discoverarray.h"
#include "interfacekoralmod.h"

#include <gtest/gtest.h>

// Inside the bench's namespace: the unity build puts other tests beside
// these.
namespace ControllerInfoTest {

namespace {

// A controller in RAID mode under a module root (the battery-backed share
// reads the controller through its tree), with cache operations supported
// on a hardware RAID controller unless told otherwise.
struct CacheBench {
    // The flag chooses whether the cache counts as usable. The later steps depend on it: without
    // it no cache status and no disabled flag are published.
    explicit CacheBench(bool usable = true) {
        root = (new Schema::ModRoot)->GetSharedThis();
        controller = offlineController();
        // The controller must hang below the root before a step runs, since the battery-backed
        // share is worked out through the tree.
        root->AddDevice(controller);
        SchemaTest::setText(*controller, "ATTR_NAME_CACHE_OPERATIONS_SUPPORTED",
                            usable ? "ATTR_VALUE_CACHE_OPERATIONS_SUPPORTED_TRUE"
                                   : "ATTR_VALUE_CACHE_OPERATIONS_SUPPORTED_FALSE");
        SchemaTest::setText(*controller, "ATTR_NAME_IS_SOFTWARE_RAID",
                            "ATTR_VALUE_IS_SOFTWARE_RAID_FALSE");
        // Byte 210 says that the cache board is there. The battery rows clear it and then expect
        // no battery status, so it is set by default.
        cache[210] = 1;
    }

    void publish() {
        // Reads the replies as they stand now, so a test can change a field and publish again. The
        // second run works on the same controller and has to remove what no longer holds.
        Info::publishCacheStatus(*controller, cache, identify, subsystem, Bytes(512, 0), false);
    }
    void sizes(bool split = false) {
        // The page flag follows from the buffer: a test that leaves pages empty has a controller
        // without feature pages, and one that fills it needs no further switch.
        Info::publishCacheSizes(*controller, cache, identify, pages, !pages.empty(), split);
    }
    std::string operator[](const char *name) const { return valueOf(*controller, name); }

    Core::DevicePtr root;
    // Public, so that a test can put another controller in its place; the lookups by name then
    // read the new one.
    Common::shared_ptr<Schema::ArrayController> controller;
    Bytes cache = Bytes(512, 0);
    Bytes identify = identifyReply(1000);
    Bytes subsystem = Bytes(2048, 0);
    Bytes pages;
};

// The items of a list attribute, joined by commas.
std::string listOf(const Core::Device &device, const char *name) {
    // Three outcomes are kept apart: no attribute, an attribute that holds something other than a
    // list, and a list. An empty list gives an empty text and so does not pass for a missing
    // attribute.
    if (!device.hasAttribute(name))
        return "(absent)";
    const Core::AttributeValue value = device.getAttribute(name);
    const Core::AttributeValueList *items = value.get<Core::AttributeValueList>();
    if (items == nullptr)
        return "(no list)";
    std::string out;
    for (Core::AttributeValueList::const_iterator it = items->begin(); it != items->end(); ++it)
        out += (out.empty() ? "" : ",") + it->text();
    return out;
}

} // namespace

// dwStatus, disable code, dirty and usable against the cache status, the
// cache state, the disable code and the controller's state.
TEST(ControllerInfoCache, StatusAndStateByFlagsAndCode) {
    // status is the 32-bit field at byte 32 and code the 16-bit field at byte 36. dirty sets up a
    // whole dirty cache, which takes several fields, and usable goes to the bench.
    struct Row {
        const char *name;
        uint32_t status;
        uint16_t code;
        bool dirty, usable;
        const char *cacheStatus, *state, *disableCode, *controllerState;
    };
    // The check of ATTR_NAME_STATUS below compares the controller state with this pointer, not
    // with its text, so a row must use this constant rather than a literal of its own.
    const char *const absent = "(absent)";
    // Bit 0 gives the OK status even beside a disabling bit, as 0x3 shows, and bit 2 outranks bit
    // 1, as 0x6 shows. Of the bits 3, 4, 5 and 19 with a state of their own, the highest one set
    // wins: 0x39 gives the state of bit 5 and 0x80039 that of bit 19. The disable code counts only
    // if bit 1 or 2 is set, so code 0 means a wrong board with 0x6 and nothing with 0x0.
    const Row rows[] = {
        {"configured, temporarily disabled", 0x3, 5, false, true, "ATTR_VALUE_CACHE_STATUS_OK",
         absent, "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXPAND_IN_PROGRESS", absent},
        {"code 17", 0x2, 17, false, true, "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_READ_ERROR",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNRECOVERABLE_ECC_READ_ERRORS",
         "ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM"},
        {"code 0 dirty", 0x6, 0, true, true, "ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_WRONG_BOARD", absent},
        {"code 0 clean", 0x6, 0, false, true, "ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_WRONG_BOARD",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_WRONG_BOARD",
         "ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM"},
        {"code 11", 0x2, 11, false, true, "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNKNOWN_OR_DEPRECATED", absent},
        {"code 33", 0x2, 33, false, true, "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_CABLE_ERROR",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CABLE_TO_BACKUP_SOURCE_ERROR", absent},
        {"code 34", 0x2, 34, false, true, "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNKNOWN_OR_DEPRECATED", absent},
        {"code 65535", 0x2, 65535, false, true, "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED",
         "ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR",
         "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNKNOWN_OR_DEPRECATED", absent},
        {"not configured", 0x0, 0, false, true, "ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED", absent,
         absent, absent},
        {"bits 3, 4, 5", 0x39, 0, false, true, "ATTR_VALUE_CACHE_STATUS_OK",
         "ATTR_VALUE_CACHE_STATE_ERROR_DETECTED_RUN_KVR", absent, absent},
        {"bits 3, 4, 5, 19", 0x80039, 0, false, true, "ATTR_VALUE_CACHE_STATUS_OK",
         "ATTR_VALUE_CACHE_STATE_DISABLED_INCOMPATIBLE_CACHE_MODULE", absent,
         "ATTR_VALUE_CONTROLLER_STATE_INCOMPATIBLE_CACHE_MODULE_ATTACHED"},
        {"bits 12, 16, 17 alone", 0x31001, 0, false, true, "ATTR_VALUE_CACHE_STATUS_OK", absent,
         absent, absent},
        {"bit 4 only", 0x11, 0, false, true, "ATTR_VALUE_CACHE_STATUS_OK",
         "ATTR_VALUE_CACHE_STATE_ERROR_POSSIBLE_DATA_LOSS_FROM_LOW_BATT", absent, absent},
        {"not usable: no status, state from the flags", 0x8, 3, false, false, absent,
         "ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE", absent, absent},
        {"not usable, disabled: no code, no table state", 0x2, 17, false, false, absent, absent,
         absent, absent},
        {"not usable, dirty", 0x0, 0, true, false, absent,
         "ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE", absent, absent},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CacheBench bench(row.usable);
        Sim::Bmic::putLe(bench.cache, 32, row.status, 4);
        Sim::Bmic::putLe(bench.cache, 36, row.code, 2);
        // A dirty cache takes both feature bits in identify byte 121, bit 0 of cache byte 250 and
        // at least one logical drive. Its state replaces the one the disable code would give, and
        // the controller then keeps no problem state, as the two code 0 rows show.
        if (row.dirty) {
            bench.identify[121] = 0x06;
            bench.cache[250] = 0x01;
            SchemaTest::setText(*bench.controller, "ATTR_NAME_LOGICAL_DRIVE_COUNT", "2");
        }
        bench.publish();
        EXPECT_EQ(row.cacheStatus, bench["ATTR_NAME_CACHE_STATUS"]);
        EXPECT_EQ(row.state, bench["ATTR_NAME_CACHE_STATE"]);
        EXPECT_EQ(row.disableCode, bench["ATTR_NAME_CACHE_STATE_DISABLE_CODE"]);
        EXPECT_EQ(row.controllerState, bench["ATTR_NAME_CONTROLLER_STATE"]);
        // The general status turns to not OK exactly when a controller state is published; a cache
        // that is only disabled for a while leaves it alone.
        EXPECT_EQ(row.controllerState == absent ? absent : "ATTR_VALUE_STATUS_NOT_OK",
                  bench["ATTR_NAME_STATUS"]);
        // The mask 6 takes bits 1 and 2. For status 0x3 the result is 2, so the cache counts as
        // disabled although its status reads OK.
        EXPECT_EQ(row.usable ? flagValue("ATTR_NAME_CACHE_DISABLED", (row.status & 6) != 0)
                             : absent,
                  bench["ATTR_NAME_CACHE_DISABLED"]);
    }
}

// A failsafe-speed module outranks a dirty cache; a dirty flag without
// logical drives is no dirty cache; the cache auto revision needs both
// identify bits.
TEST(ControllerInfoCache, LateStatesAndAutoRevision) {
    // features goes to identify byte 121, where 0x06 has both bits set and 0x02 only one.
    // driveCount is text, as the attribute holds it.
    struct Row {
        const char *name;
        uint8_t features;
        const char *driveCount;
        bool failsafe;
        const char *state, *autoRevision;
    };
    // A count that does not start with digits acts like 0 drives and is no error. The auto
    // revision does not depend on the drives: it stays 9 in both rows where the dirty state is
    // missing for lack of them.
    const Row rows[] = {
        {"failsafe over dirty", 0x06, "1", true,
         "ATTR_VALUE_CACHE_STATE_DEGRADED_MODULE_RUNNING_AT_FAILSAFE_SPEED", "9"},
        {"dirty", 0x06, "1", false, "ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE", "9"},
        {"no logical drives", 0x06, "0", false, "(absent)", "9"},
        {"a count without digits", 0x06, "many", false, "(absent)", "9"},
        {"one feature bit only", 0x02, "1", false, "(absent)", "(absent)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CacheBench bench;
        Sim::Bmic::putLe(bench.cache, 32, 0x1, 4);
        // Byte 221 holds the auto revision and is filled in each row, so its absence in the last
        // row comes from the feature bits alone.
        bench.cache[221] = 9;
        // The dirty flag is set in each row too. What differs is whether the other conditions let
        // it count.
        bench.cache[250] = 0x01;
        bench.identify[121] = row.features;
        if (row.failsafe) {
            setBit(bench.identify, 268, 27);
            setBit(bench.identify, 184, 20);
        }
        SchemaTest::setText(*bench.controller, "ATTR_NAME_LOGICAL_DRIVE_COUNT", row.driveCount);
        bench.publish();
        EXPECT_EQ(row.state, bench["ATTR_NAME_CACHE_STATE"]);
        EXPECT_EQ(row.autoRevision, bench["ATTR_NAME_CACHE_AUTO_REVISION"]);
    }
}

// Set bits of the good map against the count (fixed length 228) or the
// installed map (above it), failures, disabled caches and a missing board.
TEST(ControllerInfoCache, Batteries) {
    // good, installed and failed are bit maps with one bit for each battery, while count is a
    // plain number.
    struct Row {
        const char *name;
        uint16_t count, good, installed, failed;
        uint32_t fixedLength, status;
        uint16_t code;
        bool board;
        const char *batteryStatus, *failedList;
    };
    // At length 228 the two bits of 0x0003 are held against the count 3 and fall short. At 300
    // they are held against the two bits of the installed map and suffice, although the count
    // still says 3. For a disabled cache the maps do not matter: codes 1 and 12 mean not fully
    // charged and code 5 means OK, even with no good battery. The failed map 0x8009 has bits 0, 3
    // and 15 set, which gives the list 0,3,15.
    const Row rows[] = {
        {"2 of 3 at length 228", 3, 0x0003, 0x0007, 0, 228, 0x1, 0, true,
         "ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED", "(absent)"},
        {"2 installed above 228", 3, 0x0003, 0x0003, 0, 300, 0x1, 0, true,
         "ATTR_VALUE_BATTERY_STATUS_OK", "(absent)"},
        {"length 229 reads the installed map", 3, 0x0001, 0x0003, 0, 229, 0x1, 0, true,
         "ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED", "(absent)"},
        {"failures", 2, 0x0003, 0, 0x8009, 228, 0x1, 0, true, "ATTR_VALUE_BATTERY_STATUS_FAILED",
         "0,3,15"},
        {"disabled for low batteries", 2, 0, 0, 0, 228, 0x2, 1, true,
         "ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED", "(absent)"},
        {"disabled for a capacitor charge", 2, 0, 0, 0, 228, 0x2, 12, true,
         "ATTR_VALUE_BATTERY_STATUS_NOT_FULLY_CHARGED", "(absent)"},
        {"disabled otherwise", 2, 0, 0, 0, 228, 0x4, 5, true, "ATTR_VALUE_BATTERY_STATUS_OK",
         "(absent)"},
        {"no board", 2, 0x0003, 0, 0x0002, 228, 0x1, 0, false, "(absent)", "1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CacheBench bench;
        // The length that the reply states for itself. It decides whether the installed map at 228
        // is used; the map is written in each row regardless.
        Sim::Bmic::putLe(bench.cache, 24, row.fixedLength, 4);
        Sim::Bmic::putLe(bench.cache, 32, row.status, 4);
        Sim::Bmic::putLe(bench.cache, 36, row.code, 2);
        Sim::Bmic::putLe(bench.cache, 40, row.count, 2);
        Sim::Bmic::putLe(bench.cache, 42, row.good, 2);
        Sim::Bmic::putLe(bench.cache, 208, row.failed, 2);
        Sim::Bmic::putLe(bench.cache, 228, row.installed, 2);
        // Without a board only the battery status goes. The count and the list of failed batteries
        // are still expected.
        bench.cache[210] = row.board ? 1 : 0;
        bench.publish();
        EXPECT_EQ(std::to_string(row.count), bench["ATTR_NAME_BATTERY_PACK_COUNT"]);
        EXPECT_EQ(row.batteryStatus, bench["ATTR_NAME_BATTERY_STATUS"]);
        EXPECT_EQ(row.failedList, listOf(*bench.controller, "ATTR_NAME_BATTERY_FAILED_LIST"));
        // Only four families carry the good count.
        EXPECT_EQ("(absent)", bench["ATTR_NAME_BATTERY_GOOD_COUNT"]);
    }
}

// The good count of the four families is wBatteryStatus as it is; without
// batteries no battery attribute stays, whatever the other fields hold.
TEST(ControllerInfoCache, GoodCountFamiliesAndNoBatteries) {
    CacheBench bench;
    Sim::Bmic::putLe(bench.cache, 40, 2, 2);
    Sim::Bmic::putLe(bench.cache, 42, 0x0003, 2);
    SchemaTest::setText(*bench.controller, "ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY",
                        "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR");
    bench.publish();
    // 3 is the map 0x0003 read as a number; it is not the count of its bits, which would be 2.
    EXPECT_EQ("3", bench["ATTR_NAME_BATTERY_GOOD_COUNT"]);

    // The same controller is published again with no batteries but with a failed bit set. All four
    // attributes must go, including those the first run left behind.
    Sim::Bmic::putLe(bench.cache, 40, 0, 2);
    Sim::Bmic::putLe(bench.cache, 208, 0x0001, 2);
    bench.publish();
    for (const char *name : {"ATTR_NAME_BATTERY_PACK_COUNT", "ATTR_NAME_BATTERY_GOOD_COUNT",
                             "ATTR_NAME_BATTERY_STATUS", "ATTR_NAME_BATTERY_FAILED_LIST"})
        EXPECT_EQ("(absent)", bench[name]) << name;
}

// The cache module's memory by the subsystem reply's length; the firmware's
// cache abilities and the flash-backed unit.
TEST(ControllerInfoCache, ModuleMemoryAndAbilities) {
    CacheBench bench;
    // The field at 704 states the length of the subsystem reply. 1257 reaches the data width at
    // 1256 but not the transfer rate at 1258, so the rate stays absent although its bytes are
    // filled in.
    Sim::Bmic::putLe(bench.subsystem, 704, 1257, 4);
    Sim::Bmic::putLe(bench.subsystem, 1256, 72, 2);
    Sim::Bmic::putLe(bench.subsystem, 1258, 2133, 2);
    // Bit 0 marks the cache as configured; bit 16 has no cache state of its own and so does not
    // disturb the status.
    Sim::Bmic::putLe(bench.cache, 32, (1u << 16) | 1u, 4);
    bench.cache[230] = 0x04;
    bench.cache[15] = 0x06;
    bench.publish();
    EXPECT_EQ("72", bench["ATTR_NAME_CACHE_MODULE_MEMORY_DATA_WIDTH"]);
    EXPECT_EQ("(absent)", bench["ATTR_NAME_CACHE_MODULE_MEMORY_TRANSFER_RATE"]);
    EXPECT_EQ("ATTR_VALUE_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM_TRUE",
              bench["ATTR_NAME_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM"]);
    EXPECT_EQ("ATTR_VALUE_WAIT_FOR_CACHE_ROOM_TRUE", bench["ATTR_NAME_WAIT_FOR_CACHE_ROOM"]);
    EXPECT_EQ("ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_FALSE",
              bench["ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE"]);
    EXPECT_EQ("ATTR_VALUE_DORVASTEN_SUPPORTED_FALSE", bench["ATTR_NAME_DORVASTEN_SUPPORTED"]);
    EXPECT_EQ("(absent)", bench["ATTR_NAME_DORVASTEN_INSTALLED"]);
    EXPECT_EQ("ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED",
              bench["ATTR_NAME_NO_BATTERY_WRITE_CACHE"]);

    // 1259 now reaches the transfer rate at 1258. The publish that follows runs on the same
    // controller, so it also shows that the wait attribute from the first run is removed and not
    // left at its old value.
    Sim::Bmic::putLe(bench.subsystem, 704, 1259, 4);
    setBit(bench.identify, 184, 31);
    bench.cache[230] = 0x20;
    bench.publish();
    EXPECT_EQ("2133", bench["ATTR_NAME_CACHE_MODULE_MEMORY_TRANSFER_RATE"]);
    EXPECT_EQ("(absent)", bench["ATTR_NAME_WAIT_FOR_CACHE_ROOM"]);
    EXPECT_EQ("ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE",
              bench["ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE"]);
    EXPECT_EQ("ATTR_VALUE_DORVASTEN_INSTALLED_TRUE", bench["ATTR_NAME_DORVASTEN_INSTALLED"]);
}

// A cache that is not usable: no status, its transformation size from the
// expansion memory with no cap, and its earlier sizes gone.
TEST(ControllerInfoCache, NotUsableCache) {
    CacheBench bench(false);
    // Stands for a size left over from an earlier read, when the cache was still usable; the
    // publish must clear it.
    SchemaTest::setText(*bench.controller, "ATTR_NAME_CACHE_SIZE_TOTAL", "4096");
    bench.controller->setExpansionMemorySize(50000);
    bench.publish();
    EXPECT_EQ("(absent)", bench["ATTR_NAME_CACHE_STATUS"]);
    EXPECT_EQ("(absent)", bench["ATTR_NAME_CACHE_SIZE_TOTAL"]);
    // 50000 KB are published as 100000 in the plain attribute, which is twice the KB figure. The
    // value is above 65535 and still not cut, unlike the transformation cache of a usable
    // controller without the expand fix.
    EXPECT_EQ("100000", bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE"]);
    EXPECT_EQ("50000", bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB"]);
    EXPECT_EQ("ATTR_VALUE_POWERLESS_TRANSFORMATION_SUPPORT_FALSE",
              bench["ATTR_NAME_POWERLESS_TRANSFORMATION_SUPPORT"]);
}

// --- sizes ---------------------------------------------------------------------

// Memory fields with their shift against the published sizes.
TEST(ControllerInfoCache, Sizes) {
    // The four memory fields are raw values that the shift scales to KB, while the two percentages
    // are used as they are. expected names only the attributes a row is about.
    struct Row {
        const char *name;
        uint8_t shift;
        uint16_t total, read, write, nonBacked;
        uint8_t percentRead, percentWrite;
        bool split;
        std::map<std::string, std::string> expected;
    };
    const std::string A = "(absent)";
    // A size is the field shifted left, in KB, and the attribute without KB is twice that: 512
    // with shift 1 gives 1024 KB and 2048. Only the low five bits of the shift count, so 33 acts
    // as 1. Read and write sizes are hidden once the percentages add up to 99 or more, and also if
    // they are 0, unless the cache is split. Backed memory is the total less the non-backed part,
    // and it stops at 0 when 2048 is taken from 1024. With 256 of 1024 not backed, 768 remain, a
    // write share of 75 percent.
    const Row rows[] = {
        {"percentages of 100 hide read and write",
         1,
         512,
         128,
         384,
         0,
         25,
         75,
         false,
         {{"ATTR_NAME_CACHE_SIZE_TOTAL", "2048"},
          {"ATTR_NAME_CACHE_SIZE_TOTAL_KB", "1024"},
          {"ATTR_NAME_CACHE_SIZE_READ", A},
          {"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC", "2048"},
          {"ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED",
           "ATTR_VALUE_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED_FALSE"},
          {"ATTR_NAME_CACHE_HAS_BBWC", "ATTR_VALUE_CACHE_HAS_BBWC_TRUE"}}},
        {"percentages of 0 show them",
         1,
         512,
         128,
         384,
         0,
         0,
         0,
         false,
         {{"ATTR_NAME_CACHE_SIZE_READ", "512"},
          {"ATTR_NAME_CACHE_SIZE_READ_KB", "256"},
          {"ATTR_NAME_CACHE_SIZE_WRITE", "1536"},
          {"ATTR_NAME_CACHE_SIZE_WRITE_KB", "768"}}},
        {"a shift of 33 counts as 1",
         33,
         512,
         0,
         0,
         0,
         0,
         0,
         false,
         {{"ATTR_NAME_CACHE_SIZE_TOTAL_KB", "1024"}, {"ATTR_NAME_CACHE_SIZE_READ", A}}},
        {"a sum of 98 shows them",
         0,
         100,
         10,
         20,
         0,
         49,
         49,
         false,
         {{"ATTR_NAME_CACHE_SIZE_READ_KB", "10"}}},
        {"a sum of 99 hides them",
         0,
         100,
         10,
         20,
         0,
         49,
         50,
         false,
         {{"ATTR_NAME_CACHE_SIZE_READ_KB", A}}},
        {"split: zero sizes and no total",
         0,
         100,
         0,
         0,
         0,
         0,
         0,
         true,
         {{"ATTR_NAME_CACHE_SIZE_READ", "0"},
          {"ATTR_NAME_CACHE_SIZE_WRITE_KB", "0"},
          {"ATTR_NAME_CACHE_SIZE_TOTAL", A},
          {"ATTR_NAME_CACHE_SIZE_TOTAL_KB", A}}},
        {"no battery backing",
         0,
         1024,
         0,
         0,
         1024,
         0,
         0,
         false,
         {{"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC", "0"},
          {"ATTR_NAME_CACHE_HAS_BBWC", "ATTR_VALUE_CACHE_HAS_BBWC_FALSE"},
          {"ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED",
           "ATTR_VALUE_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED_FALSE"},
          {"ATTR_NAME_CACHE_RATIO_MAX_WRITE_PERCENT", A}}},
        {"more non-backed memory than memory backs none",
         0,
         1024,
         0,
         0,
         2048,
         0,
         0,
         false,
         {{"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC", "0"},
          {"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC_KB", "0"},
          {"ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC_KB", "2048"},
          {"ATTR_NAME_CACHE_HAS_BBWC", "ATTR_VALUE_CACHE_HAS_BBWC_FALSE"},
          {"ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED",
           "ATTR_VALUE_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED_FALSE"}}},
        {"partly backed",
         0,
         1024,
         0,
         0,
         256,
         0,
         0,
         false,
         {{"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC_KB", "768"},
          {"ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED",
           "ATTR_VALUE_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED_TRUE"},
          {"ATTR_NAME_CACHE_RATIO_MAX_WRITE_PERCENT", "75.000000"},
          {"ATTR_NAME_DEFAULT_CACHE_RATIO", "ATTR_VALUE_CACHE_RATIO_25_75"}}},
        {"split and partly backed: no total, no share",
         0,
         1024,
         0,
         0,
         256,
         0,
         0,
         true,
         {{"ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED",
           "ATTR_VALUE_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED_TRUE"},
          {"ATTR_NAME_CACHE_RATIO_MAX_WRITE_PERCENT", A}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new bench for each row, so an attribute expected to be absent cannot be left over from
        // the row before.
        CacheBench bench;
        bench.cache[217] = row.shift;
        Sim::Bmic::putLe(bench.cache, 38, row.total, 2);
        Sim::Bmic::putLe(bench.cache, 4, row.read, 2);
        Sim::Bmic::putLe(bench.cache, 6, row.write, 2);
        Sim::Bmic::putLe(bench.cache, 218, row.nonBacked, 2);
        bench.cache[224] = row.percentRead;
        bench.cache[225] = row.percentWrite;
        bench.sizes(row.split);
        // Only the listed attributes are compared; others that the step publishes go unchecked, so
        // a new rule needs its own entry.
        for (const auto &pair : row.expected)
            EXPECT_EQ(pair.second, bench[pair.first.c_str()]) << pair.first;
    }
}

// Nothing outside RAID mode unless expansion memory and powerless
// transformation are both there.
TEST(ControllerInfoCache, SizesOnlyInRaidModeOrWithPowerlessTransformation) {
    CacheBench bench;
    // Replaces the bench's controller by one that is not in RAID mode. This one is not added to
    // the root, and none of the support attributes that the constructor wrote are set on it.
    bench.controller = offlineController(false);
    Sim::Bmic::putLe(bench.cache, 38, 512, 2);
    bench.sizes();
    EXPECT_TRUE(attributesOf(*bench.controller).count("ATTR_NAME_CACHE_SIZE_TOTAL") == 0);
    // Expansion memory alone is not enough, so the sizes are still absent after this step.
    bench.controller->setExpansionMemorySize(100);
    bench.sizes();
    EXPECT_EQ("(absent)", bench["ATTR_NAME_CACHE_SIZE_TOTAL"]);
    bench.controller->setPowerlessTransformationSupported(true);
    bench.sizes();
    // Both conditions now hold, and the 512 KB of the reply appear as 1024.
    EXPECT_EQ("1024", bench["ATTR_NAME_CACHE_SIZE_TOTAL"]);
}

// The transformation cache and its 0xFFFF cap without the expand fix; the
// expand fix from page C/1 or from the identify flags; surface analysis by
// model and single-precision firmware version.
TEST(ControllerInfoCache, TransformationCacheAndSurfaceAnalysis) {
    // pages says whether the controller has feature pages at all, and pageFix whether page C/1
    // carries the expand fix. identifyFix sets the flag in the identify reply, which the rows use
    // where there are no pages.
    struct Row {
        const char *name;
        const char *model, *firmware;
        bool pages, pageFix, identifyFix;
        const char *size, *sizeKb, *surfaceAnalysis;
    };
    const char *const T = "ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_TRUE";
    const char *const F = "ATTR_VALUE_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE_FALSE";
    // Of 50000 KB 10000 are not backed, which leaves 40000 KB, or 80000 in the plain attribute.
    // Without the fix this is cut to 65535, and the KB value is half of that, rounded down to
    // 32767. The fix needs a firmware version to count: Halvera has it at 1.22 but not at 1.20,
    // and a controller without a version never gets it, even with the page bit set. Surface
    // analysis has limits of its own, 2.02 for Halvera and 1.74 for Mossbeck, and a version equal
    // to the limit is new enough.
    const Row rows[] = {
        {"capped without the fix", "ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", "3.00", true, false,
         false, "65535", "32767", F},
        {"page fix keeps it", "ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", "3.00", true, true, false,
         "80000", "40000", F},
        {"identify fix keeps it", "ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", "3.00", false, false,
         true, "80000", "40000", F},
        {"Halvera 1.20: no fix", "ATTR_VALUE_CONTROLLER_NAME_HALVERA", "1.20", false, false, true,
         "65535", "32767", T},
        {"Halvera 1.22: fix, still below 2.02", "ATTR_VALUE_CONTROLLER_NAME_HALVERA", "1.22", false,
         false, true, "80000", "40000", T},
        {"Halvera 2.02", "ATTR_VALUE_CONTROLLER_NAME_HALVERA", "2.02", false, false, true, "80000",
         "40000", F},
        {"Mossbeck 1.74 is not below 1.74", "ATTR_VALUE_CONTROLLER_NAME_MOSSBECK", "1.74", true,
         false, false, "65535", "32767", F},
        {"Mossbeck 1.73", "ATTR_VALUE_CONTROLLER_NAME_MOSSBECK", "1.73", true, false, false,
         "65535", "32767", T},
        {"no leading number reads 0", "ATTR_VALUE_CONTROLLER_NAME_ORVELIN", "v5", true, false,
         false, "65535", "32767", T},
        {"no firmware version: no fix", "ATTR_VALUE_CONTROLLER_NAME_BELTAK_B1", nullptr, true, true,
         false, "65535", "32767", F},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CacheBench bench;
        Sim::Bmic::putLe(bench.cache, 38, 50000, 2);
        Sim::Bmic::putLe(bench.cache, 218, 10000, 2);
        // The size step alone does not work out the battery status, so one battery and its OK
        // status are set by hand. Without an OK status the transformation cache would be 0 in each
        // row.
        Sim::Bmic::putLe(bench.cache, 40, 1, 2);
        SchemaTest::setText(*bench.controller, "ATTR_NAME_BATTERY_STATUS",
                            "ATTR_VALUE_BATTERY_STATUS_OK");
        SchemaTest::setText(*bench.controller, "ATTR_NAME_CONTROLLER_NAME", row.model);
        if (row.firmware != nullptr)
            SchemaTest::setText(*bench.controller, "ATTR_NAME_FIRMWARE_VERSION", row.firmware);
        // Bit 1 of the page's first byte is the fix. The page is present in rows without the fix
        // as well, which tells a cleared bit from a missing page.
        if (row.pages)
            bench.pages = pagesOf({{0xC, 0x1, {uint8_t(row.pageFix ? 0x02 : 0x00)}}});
        // Bit 2 of identify byte 41 is the other source of the fix.
        if (row.identifyFix)
            bench.identify[41] = 0x04;
        bench.sizes();
        EXPECT_EQ(row.size, bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE"]);
        EXPECT_EQ(row.sizeKb, bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB"]);
        EXPECT_EQ(row.surfaceAnalysis, bench["ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE"]);
    }
}

// Without batteries the transformation cache is the expansion memory of a
// controller with powerless transformation; with batteries not OK it is 0.
TEST(ControllerInfoCache, TransformationCacheSources) {
    CacheBench bench;
    Sim::Bmic::putLe(bench.cache, 38, 1000, 2);
    bench.controller->setExpansionMemorySize(300);
    bench.sizes();
    // The 1000 KB of cache memory do not count here: without batteries it is not used for a
    // transformation, and the expansion memory needs powerless support first.
    EXPECT_EQ("0", bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE"]);
    bench.controller->setPowerlessTransformationSupported(true);
    bench.sizes();
    // 300 KB of expansion memory, doubled as in the other plain size attributes.
    EXPECT_EQ("600", bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE"]);
    // One battery now exists, so its status decides. It has failed, and the size drops to 0
    // although expansion memory and powerless support are still there.
    Sim::Bmic::putLe(bench.cache, 40, 1, 2);
    SchemaTest::setText(*bench.controller, "ATTR_NAME_BATTERY_STATUS",
                        "ATTR_VALUE_BATTERY_STATUS_FAILED");
    bench.sizes();
    EXPECT_EQ("0", bench["ATTR_NAME_TRANSFORMATION_CACHE_SIZE"]);
}

// --- ratio ---------------------------------------------------------------------

TEST(ControllerInfoCache, Ratios) {
    // drives goes to identify byte 0. With 0 the current ratio simply repeats the default one;
    // with 1 it is worked out from the current percentages or sizes.
    struct Row {
        const char *name;
        uint16_t total, nonBacked, read, write;
        uint8_t percentRead, percentWrite, defaultRead, defaultWrite, drives;
        const char *defaultRatio, *ratio;
    };
    // The ratios move in steps of 5 and add up to 100: 12 and 88 become 15 and 85, and 10 and 93
    // become 10 and 90. Percentages that do not add up to about 100, such as 30 and 30, give way
    // to the sizes: 820 of 1024 is 80.08 percent, hence 20 and 80. A total of 0, sizes of 0 or no
    // backed memory all end at 100 and 0, so there is no division by zero and no write share
    // without backing.
    const Row rows[] = {
        {"no backing at all", 1024, 1024, 0, 0, 0, 0, 0, 0, 0, "ATTR_VALUE_CACHE_RATIO_100_0",
         "ATTR_VALUE_CACHE_RATIO_100_0"},
        {"both 0", 0, 0, 0, 0, 0, 0, 10, 90, 0, "ATTR_VALUE_CACHE_RATIO_100_0",
         "ATTR_VALUE_CACHE_RATIO_100_0"},
        {"no defaults", 1024, 0, 0, 0, 0, 0, 0, 0, 0, "ATTR_VALUE_CACHE_RATIO_50_50",
         "ATTR_VALUE_CACHE_RATIO_50_50"},
        {"defaults 10 and 93", 1024, 0, 0, 0, 0, 0, 10, 93, 0, "ATTR_VALUE_CACHE_RATIO_10_90",
         "ATTR_VALUE_CACHE_RATIO_10_90"},
        {"current 12 and 88", 1024, 0, 0, 0, 12, 88, 0, 0, 1, "ATTR_VALUE_CACHE_RATIO_50_50",
         "ATTR_VALUE_CACHE_RATIO_15_85"},
        {"current from sizes", 1024, 0, 204, 820, 0, 0, 0, 0, 1, "ATTR_VALUE_CACHE_RATIO_50_50",
         "ATTR_VALUE_CACHE_RATIO_20_80"},
        {"current sizes 0", 1024, 0, 0, 0, 30, 30, 0, 0, 1, "ATTR_VALUE_CACHE_RATIO_50_50",
         "ATTR_VALUE_CACHE_RATIO_100_0"},
        {"no total to divide by", 0, 0, 10, 20, 0, 0, 0, 0, 1, "ATTR_VALUE_CACHE_RATIO_100_0",
         "ATTR_VALUE_CACHE_RATIO_100_0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CacheBench bench;
        Sim::Bmic::putLe(bench.cache, 38, row.total, 2);
        Sim::Bmic::putLe(bench.cache, 218, row.nonBacked, 2);
        Sim::Bmic::putLe(bench.cache, 4, row.read, 2);
        Sim::Bmic::putLe(bench.cache, 6, row.write, 2);
        bench.cache[224] = row.percentRead;
        bench.cache[225] = row.percentWrite;
        bench.cache[226] = row.defaultRead;
        bench.cache[227] = row.defaultWrite;
        bench.identify[0] = row.drives;
        // Only the ratio step runs, so the controller has none of the size attributes and the
        // result rests on the replies.
        Info::publishCacheRatio(*bench.controller, bench.identify, bench.cache);
        EXPECT_EQ(row.defaultRatio, bench["ATTR_NAME_DEFAULT_CACHE_RATIO"]);
        EXPECT_EQ(row.ratio, bench["ATTR_NAME_CACHE_RATIO"]);
    }
}

// A not fully backed cache takes its default from the backed share.
TEST(ControllerInfoCache, DefaultRatioFromTheBackedShare) {
    CacheBench bench;
    Sim::Bmic::putLe(bench.cache, 38, 1000, 2);
    Sim::Bmic::putLe(bench.cache, 218, 350, 2);
    // These three attributes are normally left by the size step. They are set by hand to agree
    // with the reply: 700 of 2000 is the same 35 percent as 350 of 1000, which leaves 65 percent
    // for writes.
    SchemaTest::setText(*bench.controller, "ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED",
                        "ATTR_VALUE_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED_TRUE");
    SchemaTest::setText(*bench.controller, "ATTR_NAME_CACHE_SIZE_TOTAL", "2000");
    SchemaTest::setText(*bench.controller, "ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC", "700");
    Info::publishCacheRatio(*bench.controller, bench.identify, bench.cache);
    EXPECT_EQ("ATTR_VALUE_CACHE_RATIO_35_65", bench["ATTR_NAME_DEFAULT_CACHE_RATIO"]);
    // The quorin software controllers get no ratio from the size step.
    bench.controller->removeAttribute("ATTR_NAME_DEFAULT_CACHE_RATIO");
    SchemaTest::setText(*bench.controller, "ATTR_NAME_CONTROLLER_NAME",
                        "ATTR_VALUE_CONTROLLER_NAME_QUORIN_AHCI");
    // The size step would normally publish the default ratio again, which is why it was removed
    // first: with this controller name it must stay absent. The write share is still published, as
    // 65.000000.
    bench.sizes();
    EXPECT_EQ("(absent)", bench["ATTR_NAME_DEFAULT_CACHE_RATIO"]);
    EXPECT_EQ("65.000000", bench["ATTR_NAME_CACHE_RATIO_MAX_WRITE_PERCENT"]);
}

// --- in the whole read ---------------------------------------------------------

// A controller whose cache failed is not OK with its controller state, and
// array discovery then withholds its arrays with the status reason.
TEST_F(ControllerInfoBench, FailedCacheWithholdsArrays) {
    Bytes identify = identifyReply(1000);
    // Identify byte 0 is 1 here, as in the ratio rows that use the current ratio.
    identify[0] = 1;
    ctrl->setBmicReply(0x11, identify);
    Bytes cache(512, 0);
    cache[210] = 1;
    // Bit 1 disables the cache and code 18 names a write error. This is one of the codes that also
    // give the controller a problem state, which the filter at the end depends on.
    Sim::Bmic::putLe(cache, 32, 0x2, 4);
    Sim::Bmic::putLe(cache, 36, 18, 2);
    ctrl->setBmicReply(0xC1, cache);
    // The remaining replies are all zeros, so that the read can finish and the cache is the one
    // thing that can make the controller not OK. They must be in place before read is called.
    ctrl->setBmicReply(0x64, Bytes(512, 0));
    ctrl->setBmicReply(0x72, Bytes(16, 0));
    ctrl->setBmicReply(0x59, Bytes(512, 0));
    ctrl->setBmicReply(0x66, Bytes(2048, 0));
    ctrl->setBmicReply(0x80, 0x10000, 0, Bytes(256, 0));
    EXPECT_TRUE(read().isSuccess());
    EXPECT_EQ("ATTR_VALUE_STATUS_NOT_OK", valueOf(*device, "ATTR_NAME_STATUS"));
    EXPECT_EQ("ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM",
              valueOf(*device, "ATTR_NAME_CONTROLLER_STATE"));
    EXPECT_EQ("ATTR_VALUE_CACHE_STATE_DISABLED_WRITE_ERROR",
              valueOf(*device, "ATTR_NAME_CACHE_STATE"));

    Operations::DiscoverArray discover;
    // The filter is applied to the same device that read has filled, so the refusal comes from the
    // attributes published above and not from values set by the test.
    const Core::FilterReturn verdict = discover.pFilterImpl()->apply(device);
    EXPECT_FALSE(verdict.available);
    // Only the presence of a reason is checked, not its text, so the wording may change without
    // breaking this test.
    EXPECT_FALSE(
        verdict
            .getAttributeAsString(
                Interface::KORALMod::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON)
            .empty());
}

} // namespace ControllerInfoTest
