/*
 * Exercises the separate steps of a read: cache state, accelerator, rebuild and expansion
 * progress, geometry, parity layout and logical drive type. The tests write values at fixed byte
 * offsets into raw replies, run the operation on a simulated controller and compare attribute
 * texts, where an empty text means that the attribute must be absent. What a step publishes
 * depends on the reply bytes, on the record lengths that say which of them count, and on
 * attributes already held by the controller, array or drive. Some tests therefore plant old values
 * first, to show which are cleared and which stay.
 */
#include "readlogicaldriveinfo.h"

#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"

#include "STORAGEMOD/operations/logicaldriveinfotestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace LogicalDriveInfoTest;

namespace {

// Usually an attribute name with the text it must have, "" for absent. The rebuild test uses the
// same type with a physical drive's number as the key and its expected status as the text.
typedef std::map<std::string, std::string> Texts;

// Fixture for the step tests. It adds a comparison that goes through a table of names, so a row
// lists just the attributes that matter to its case and says nothing about the others.
class LogicalDriveInfoStepsTest : public LogicalDriveInfoTest::Bench {
protected:
    // Each name's text on the device ("" when absent), with the row's name.
    void expectTexts(const Core::Device &device, const Texts &expected, const std::string &row) {
        for (const auto &entry : expected)
            EXPECT_EQ(entry.second, text(device, entry.first)) << row << ": " << entry.first;
    }
};

} // namespace

// --- cache state -----------------------------------------------------------------------

TEST_F(LogicalDriveInfoStepsTest, TheCacheStateDecisionTree) {
    // Bit 0x01 marks the cache LUN and 0x02 the primary LUN. Without SSD caching the configuration
    // record alone decides and no statistics are asked for. With it, any of the three bits used
    // here causes one statistics command, whose state can overrule the bits: code 16, destroyed,
    // takes the association from a cache LUN and turns that of a primary LUN into none.
    struct Row {
        const char *name;
        bool ssdCaching;
        // The cache bits are at byte 268, so a record of length 268 ends just before them and the
        // 0x03 of the first row is ignored. A length of 300 covers them and the fields after them.
        uint32_t fixedLength;
        uint8_t bits;
        uint8_t state; // LU_CACHE_STATS bCacheState
        // Flush progress is the share already written, as a fraction: 100 dirty lines of 400 at
        // the start give (400 - 100) / 400 = 0.75. With 500 dirty of 400 the result is held at 0
        // and does not go negative or wrap.
        uint32_t dirty, starting;
        // A caching version of -1 leaves out the write policy status and the requested policy,
        // though the settings reply has values for both.
        const char *version;
        Texts expected;
        size_t statisticsSent;
    } rows[] = {
        {"no SSD caching, short record",
         false,
         268,
         0x03,
         0,
         0,
         0,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_NONE"},
          {"ATTR_NAME_CACHE_LUN", ""}},
         0},
        {"no SSD caching, primary LUN in the record",
         false,
         300,
         0x02,
         0,
         0,
         0,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN"},
          {"ATTR_NAME_CACHE_LUN", "5"},
          {"ATTR_NAME_PRIMARY_LUN", "0"},
          {"ATTR_NAME_CACHE_WRITE_POLICY", "ATTR_VALUE_CACHE_WRITE_POLICY_WRITEBACK"},
          {"ATTR_NAME_CACHE_ALGORITHM", ""},
          {"ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR",
           "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_SSD_CACHE"}},
         0},
        {"SSD caching, no bits",
         true,
         300,
         0x00,
         1,
         0,
         0,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_NONE"},
          {"ATTR_NAME_LU_CACHE_STATE", ""}},
         0},
        {"SSD caching, third bit only: state and flush, no association",
         true,
         300,
         0x04,
         32,
         100,
         400,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", ""},
          {"ATTR_NAME_LU_CACHE_STATE", "ATTR_VALUE_LU_CACHE_STATE_FLUSHING"},
          {"ATTR_NAME_DIRTY_CACHE_LINES", ""},
          {"ATTR_NAME_STARTING_DIRTY_CACHE_LINES", "400"},
          {"ATTR_NAME_CACHE_FLUSH_PROGRESS_PERCENT", "0.750000"}},
         1},
        {"cache LUN destroyed",
         true,
         300,
         0x01,
         16,
         7,
         0,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", ""},
          {"ATTR_NAME_LU_CACHE_STATE", "ATTR_VALUE_LU_CACHE_STATE_DESTROYED"},
          {"ATTR_NAME_DIRTY_CACHE_LINES", "7"},
          {"ATTR_NAME_CACHE_LUN", ""},
          {"ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR",
           "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE"}},
         1},
        {"primary LUN with a destroyed code",
         true,
         300,
         0x02,
         16,
         7,
         0,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_NONE"},
          {"ATTR_NAME_LU_CACHE_STATE", ""},
          {"ATTR_NAME_PRIMARY_LUN", ""}},
         1},
        {"cache LUN, good, dirty lines above the start of the flush",
         true,
         300,
         0x01,
         1,
         500,
         400,
         "1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN"},
          {"ATTR_NAME_PRIMARY_LUN", "5"},
          {"ATTR_NAME_CACHE_LUN", "0"},
          {"ATTR_NAME_LU_CACHE_STATE", "ATTR_VALUE_LU_CACHE_STATE_GOOD"},
          {"ATTR_NAME_DIRTY_CACHE_LINES", "500"},
          {"ATTR_NAME_CACHE_FLUSH_PROGRESS_PERCENT", "0.000000"},
          {"ATTR_NAME_CACHE_ALGORITHM", "ATTR_VALUE_CACHE_ALGORITHM_REGIONAL"},
          {"ATTR_NAME_CACHE_WRITE_POLICY", "ATTR_VALUE_CACHE_WRITE_POLICY_WRITEBACK"},
          {"ATTR_NAME_CACHE_WRITE_POLICY_STATUS",
           "ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_CACHE_LUN_DEGRADED"},
          {"ATTR_NAME_CACHE_WRITE_POLICY_REQUESTED",
           "ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_WRITETHROUGH"},
          {"ATTR_NAME_SSD_CACHING_CACHE_LINE_SIZE_KB", "256"},
          {"ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR",
           "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE"}},
         1},
        {"primary LUN, SSD cache wins, caching version -1",
         true,
         300,
         0x02,
         99,
         3,
         0,
         "-1",
         {{"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN"},
          {"ATTR_NAME_LU_CACHE_STATE", "ATTR_VALUE_LU_CACHE_STATE_UNKNOWN"},
          {"ATTR_NAME_CACHE_WRITE_POLICY_STATUS", ""},
          {"ATTR_NAME_CACHE_WRITE_POLICY_REQUESTED", ""},
          {"ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR",
           "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_SSD_CACHE"}},
         1},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        if (row.ssdCaching)
            controllerHas("ATTR_NAME_SSD_CACHING_SUPPORTED",
                          "ATTR_VALUE_SSD_CACHING_SUPPORTED_TRUE");
        controllerHas("ATTR_NAME_SSD_CACHING_VERSION", row.version);
        Bytes config = raid1Config();
        putLe(config, 264, row.fixedLength, 4);
        config[268] = row.bits;
        // The other LUN of the pair. A primary LUN publishes 5 as its cache LUN and its own number
        // 0 as primary; a cache LUN publishes them the other way round.
        putLe(config, 271, 5, 2);
        config[273] = 3;
        config[274] = 3;
        // The cache line size is in blocks: 512 blocks of 512 bytes are published as 256 KB.
        putLe(config, 275, 512, 4);
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        Bytes statistics(512, 0);
        statistics[3] = row.state;
        putLe(statistics, 4, row.dirty, 4);
        putLe(statistics, 108, row.starting, 4);
        // Statistics and settings share one opcode and are told apart by the parameter, 0x10000
        // here and 0 below, so each needs a reply of its own.
        ctrl->setBmicReply(LDI_CACHE_CONFIG, 0x10000, 1, statistics);
        Bytes settings(512, 0);
        settings[13] = 2;
        settings[14] = 4;
        ctrl->setBmicReply(LDI_CACHE_CONFIG, 0x00000, 1, settings);
        // Taken after the set-up and before the read, so that the count below covers the commands
        // of this row alone.
        const size_t before = ctrl->bmicCommandsFor(LDI_CACHE_CONFIG).size();

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        expectTexts(drive, row.expected, row.name);
        size_t statisticsSent = 0;
        // The settings and the accelerator state use this opcode too, so the opcode alone would
        // count too many; the parameter singles out the statistics.
        for (const Sim::SimBmicCommand &command : receivedSince(LDI_CACHE_CONFIG, before))
            if (command.parameter == 0x10000)
                ++statisticsSent;
        EXPECT_EQ(row.statisticsSent, statisticsSent) << row.name;
    }
}

TEST_F(LogicalDriveInfoStepsTest, TheArrayAcceleratorAndTheCacheDisabledMap) {
    // The accelerator is disabled if the drive's bit is set in the map, if the cache is disabled
    // for all drives or permanently, or if the command fails. The accelerator in effect then reads
    // as all disabled, unless unit flag 0x08 turns it into IO bypass.
    struct Row {
        const char *name;
        uint16_t drive;
        uint16_t maxLogical;
        const char *cacheStatus;
        uint8_t disableAll;
        // A length of 24 brings in the extended map; with 8 the legacy map of 32 drives at the
        // start of the reply is used.
        uint32_t fixedLength; // of the cache configuration status
        // Bits to set in the map, not always that of the drive under test. Drive 40 with bit 8 is
        // chosen because 40 mod 32 is 8: a lookup that wrapped round in the legacy map would
        // wrongly find the drive disabled.
        std::vector<unsigned> disabled;
        bool failed;
        uint8_t unitFlags;
        const char *accelerator, *inEffect;
    } rows[] = {
        {"enabled",
         3,
         32,
         "",
         0,
         24,
         {1},
         false,
         0,
         "ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE"},
        {"legacy map bit",
         3,
         32,
         "",
         0,
         8,
         {3},
         false,
         0,
         "ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_ALL_DISABLED"},
        {"drive 40 past the legacy map",
         40,
         64,
         "",
         0,
         8,
         {8},
         false,
         0,
         "ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE"},
        {"extended map bit",
         40,
         64,
         "",
         0,
         24,
         {40},
         false,
         0,
         "ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_ALL_DISABLED"},
        {"disabled for all, IO bypass",
         3,
         32,
         "",
         1,
         8,
         {},
         false,
         0x08,
         "ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_IO_BYPASS"},
        {"permanently disabled",
         3,
         32,
         "ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED",
         0,
         8,
         {},
         false,
         0,
         "ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_ALL_DISABLED"},
        {"command failed",
         3,
         32,
         "",
         0,
         8,
         {},
         true,
         0,
         "ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_ALL_DISABLED"},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(row.drive, {0, 1}, row.maxLogical);
        if (*row.cacheStatus != '\0')
            controllerHas("ATTR_NAME_CACHE_STATUS", row.cacheStatus);
        Bytes config = raid1Config();
        config[26] = row.unitFlags;
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        Bytes cache(512, 0);
        cache[8] = row.disableAll;
        putLe(cache, 24, row.fixedLength, 4);
        putLe(cache, 20, row.maxLogical, 2);
        putLe(cache, 9, 100, 2); // the extended map
        // Bit n is bit n mod 8 of byte n / 8, counted from the map's start. Bit 40 of the extended
        // map is bit 0 of byte 100 + 5 = 105, and bit 3 of the legacy map is 0x08 in byte 0.
        for (unsigned n : row.disabled) {
            if (row.fixedLength > 9)
                cache[100 + n / 8] |= uint8_t(1u << (n % 8));
            else if (n < 32)
                cache[n / 8] |= uint8_t(1u << (n % 8));
        }
        ctrl->setBmicReply(LDI_CACHE_CONFIG, cache);
        // Unlike the configuration and status commands, this one may fail without failing the
        // read. The accelerator is then reported as disabled, the cautious answer.
        if (row.failed)
            ctrl->queueBmicAnswer(LDI_CACHE_CONFIG, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        EXPECT_EQ(row.accelerator, text(drive, "ATTR_NAME_ARRAY_ACCELERATOR")) << row.name;
        EXPECT_EQ(row.inEffect, text(drive, "ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR")) << row.name;
    }
}

// --- status, progress and rebuilding drives -------------------------------------------

TEST_F(LogicalDriveInfoStepsTest, StatusProgressAndBasesOfZero) {
    // A rebuild is measured against the blocks per drive and an expansion against the usable
    // blocks: 250 left of 1000 is 75 percent done, 100 left of 1000 is 90. If the base is zero or
    // smaller than what is left, the blocks are published without a percentage. Statuses 4 and 12
    // are still waiting, so they show 0 percent whatever is left.
    struct Row {
        const char *name;
        uint8_t unitStatus;
        uint32_t blocksPerDrive, usable; // of the configuration
        // All ones here sends the reader to the 64-bit count, so 100 is used. If that count is
        // zero, the all-ones value stands as 4294967295; it exceeds the 1000 usable blocks, so
        // there is no percentage.
        uint32_t left;
        uint64_t bigLeft;
        Texts expected;
    } rows[] = {
        {"rebuilding",
         5,
         1000,
         1000,
         250,
         0,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_RECOVERING"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"},
          {"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "75.000000"},
          // no replacement drive in the map: no share of the fault tolerance
          {"ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE", ""}}},
        {"rebuilding, no blocks per drive",
         5,
         0,
         1000,
         250,
         0,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"},
          {"ATTR_NAME_REBUILD_PERCENT_COMPLETE", ""},
          {"ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE", ""}}},
        {"rebuilding, more left than the drive holds",
         5,
         100,
         1000,
         250,
         0,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"}, {"ATTR_NAME_REBUILD_PERCENT_COMPLETE", ""}}},
        {"ready for recovery",
         4,
         1000,
         1000,
         250,
         0,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "250"},
          {"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "0.000000"}}},
        {"expanding, big blocks left",
         10,
         1000,
         1000,
         0xFFFFFFFFu,
         100,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "100"},
          {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", "90.000000"}}},
        {"expanding, no usable blocks",
         10,
         1000,
         0,
         100,
         0,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "100"}, {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", ""}}},
        {"expanding, all ones without big blocks",
         10,
         1000,
         1000,
         0xFFFFFFFFu,
         0,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "4294967295"},
          {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", ""}}},
        {"queued for expansion",
         12,
         1000,
         1000,
         100,
         0,
         {{"ATTR_NAME_BLOCKS_LEFT_TO_EXPAND", "100"},
          {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", "0.000000"}}},
        {"rapid parity initialisation",
         18,
         1000,
         1000,
         500,
         0,
         {{"ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE_EXTENDED", "50.000000"}}},
        {"ok clears the progress",
         0,
         1000,
         1000,
         100,
         0,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", ""},
          {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", ""}}},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        // Progress of an earlier read. The last row, with status OK, must remove both values,
        // although the reply still says that 100 blocks are left.
        SchemaTest::setText(drive, "ATTR_NAME_BLOCKS_LEFT_TO_REBUILD", "9");
        SchemaTest::setText(drive, "ATTR_NAME_EXPAND_PERCENT_COMPLETE", "9.000000");
        Bytes config = raid1Config();
        putLe(config, 78, row.blocksPerDrive, 4);
        putLe(config, 74, row.usable, 4);
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        Bytes status = statusReply(row.unitStatus);
        putLe(status, 421, row.left, 4);
        putLe(status, 988, row.bigLeft, 8);
        // All ones in this byte and in the word at 1002 mean that no drive is named as the one
        // being rebuilt. No marking of physical drives plays into these rows.
        status[987] = 0xFF;
        putLe(status, 1002, 0xFFFF, 2);
        ctrl->setBmicReply(LDI_SENSE_STATUS, status);

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        expectTexts(drive, row.expected, row.name);
    }
}

TEST_F(LogicalDriveInfoStepsTest, ARebuildMarksTheDrivesBeingRebuilt) {
    // 128 drives: the 16-byte map at 811; 256: the extended map at the offset
    // the record gives, and per-drive percentages.
    struct Row {
        const char *name;
        uint16_t maxPhysical;
        // Number of the drive being rebuilt, 0xFF for none. The 16-bit number next to it, with
        // 0xFFFF for none, can name drives such as 200 on controllers with more than 128.
        uint8_t big;
        uint16_t extended;
        // Where the extended map of replacement drives starts. At 3580 its 32 bytes would end at
        // 3612, past the record, so the map is ignored: drive 3 keeps its OK status while drive
        // 200, named by number, is still marked.
        uint16_t mapAt;
        Texts expected;
        // Two drives are needed for fault tolerance. One is 75 percent rebuilt and the other has
        // not begun, so the share is 75 / 2 = 37.5 percent.
        const char *faultTolerance;
    } rows[] = {
        {"by the big field",
         128,
         3,
         0xFFFF,
         0,
         {{"3", "ATTR_VALUE_STATUS_REBUILDING"},
          {"5", "ATTR_VALUE_STATUS_REBUILD_WAIT"},
          {"7", "ATTR_VALUE_STATUS_OK"},
          {"200", "ATTR_VALUE_STATUS_OK"}},
         "37.500000"},
        {"none named, 128 drives",
         128,
         0xFF,
         0xFFFF,
         0,
         {{"3", "ATTR_VALUE_STATUS_OK"}, {"5", "ATTR_VALUE_STATUS_OK"}},
         "37.500000"},
        {"extended drive number",
         256,
         0xFF,
         200,
         1100,
         {{"200", "ATTR_VALUE_STATUS_REBUILDING"},
          {"3", "ATTR_VALUE_STATUS_REBUILD_WAIT"},
          {"5", "ATTR_VALUE_STATUS_REBUILD_WAIT"}},
         ""},
        {"per-drive percentages",
         256,
         0xFF,
         0xFFFF,
         1100,
         {{"7", "ATTR_VALUE_STATUS_REBUILDING"},
          {"200", "ATTR_VALUE_STATUS_REBUILDING"},
          {"3", "ATTR_VALUE_STATUS_REBUILD_WAIT"}},
         ""},
        {"extended map past the record",
         256,
         0xFF,
         200,
         3580,
         {{"200", "ATTR_VALUE_STATUS_REBUILDING"}, {"3", "ATTR_VALUE_STATUS_OK"}},
         ""},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1}, 32, row.maxPhysical);
        // All drives start as OK, so a status that differs afterwards was set by the read. Drive
        // 200 is there for the extended forms; on a 128-drive controller it must stay untouched.
        for (uint16_t n : {3, 5, 7, 200})
            addPhysicalDrive(n, "ATTR_VALUE_STATUS_OK");
        Bytes config = raid1Config();
        putLe(config, 14, 2, 2); // two drives for fault tolerance
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        Bytes status = statusReply(5);
        putLe(status, 421, 250, 4);
        status[987] = row.big;
        putLe(status, 1002, row.extended, 2);
        // Drives 3 and 5 are the replacements. The one being rebuilt is marked as rebuilding and
        // the others in the map wait, but if nothing tells which drive is at work, the 128-drive
        // form marks none.
        const std::vector<unsigned> replaced = {3, 5};
        // The map has one bit per drive: 16 bytes for 128 drives at a fixed place, 32 bytes for
        // 256 drives at a place given by the record itself.
        if (row.maxPhysical <= 128) {
            Sim::Bmic::putMap(status, 811, replaced, 16);
        } else {
            putLe(status, 1006, row.mapAt, 2);
            Sim::Bmic::putMap(status, row.mapAt, replaced, 32);
            putLe(status, 1016, 1200, 2);
            // Per-drive percentages, used when no number names the drive. Drives 7 and 200, at 40
            // and 99, count as being rebuilt although they are not in the map, while drive 3 is in
            // the map with 0 percent and so waits.
            status[1200 + 7] = 40;
            status[1200 + 200] = 99;
            status[1200 + 201] = 100;
        }
        ctrl->setBmicReply(LDI_SENSE_STATUS, status);

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        for (Core::DeviceList::iterator it = controllerDevice->ChildrenBegin();
             it != controllerDevice->ChildrenEnd(); ++it) {
            const std::string number = text(**it, "ATTR_NAME_DEVICE_NUMBER");
            // The children are looked up by device number, and those the row does not mention are
            // passed over. The count check must come first, since at() throws for an unknown key.
            if (row.expected.count(number) != 0) {
                EXPECT_EQ(row.expected.at(number), text(**it, "ATTR_NAME_STATUS"))
                    << row.name << ": drive " << number;
            }
        }
        EXPECT_EQ("75.000000", text(drive, "ATTR_NAME_REBUILD_PERCENT_COMPLETE")) << row.name;
        // Here an empty text means that the row makes no claim, not that the attribute must be
        // absent as in the other tables.
        if (*row.faultTolerance != '\0') {
            EXPECT_EQ(row.faultTolerance,
                      text(drive, "ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE"))
                << row.name;
        }
    }
}

TEST_F(LogicalDriveInfoStepsTest, TheStatusPrecedenceAndTheControllerGatedDetails) {
    // The unit status is interim recovery in all three rows. A drive marked as a cache LUN on a
    // controller without SSD caching is reported as unsupported instead, and this goes before the
    // unit status. The details are in the reply each time, but are published only if the
    // controller attributes announce support for them.
    struct Row {
        const char *name;
        Texts controller;
        uint8_t bits; // bLUCacheBits
        uint8_t encryption;
        Texts expected;
    } rows[] = {
        {"caching volume without SSD caching",
         {},
         0x01,
         0,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_UNSUPPORTED_ON_THIS_CONTROLLER"}}},
        {"no association keeps its status",
         {},
         0x00,
         0,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_INTERIM_RECOVERY"},
          {"ATTR_NAME_MISSING_DRIVE_COUNT", ""},
          {"ATTR_NAME_MULTI_DOMAIN_STATUS", ""},
          {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION", ""}}},
        {"multi-path, missing drives, encryption",
         {{"ATTR_NAME_MULTI_PATH_SUPPORTED", "ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE"},
          {"ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED",
           "ATTR_VALUE_MISSING_DRIVE_COUNT_SUPPORTED_TRUE"},
          {"ATTR_NAME_ENCRYPTION_ENABLED", "ATTR_VALUE_ENCRYPTION_ENABLED_TRUE"}},
         0x00,
         0x03,
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_INTERIM_RECOVERY"},
          {"ATTR_NAME_MISSING_DRIVE_COUNT", "2"},
          {"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"},
          {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION", "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON"},
          {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT",
           "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT_TRUE"},
          {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT",
           "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT_FALSE"},
          {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE", ""},
          {"ATTR_NAME_MEDIA_EXCHANGE_READY", "ATTR_VALUE_MEDIA_EXCHANGE_READY_TRUE"}}},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        for (const auto &entry : row.controller)
            controllerHas(entry.first, entry.second);
        Bytes config = raid1Config();
        // The length must reach past 268, or the cache bits set on the next line would not count
        // and the first row would keep its interim recovery status.
        putLe(config, 264, 300, 4);
        config[268] = row.bits;
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        Bytes status = statusReply(3);
        putLe(status, 5, 2, 2);
        status[535] = 1;
        // 0x03 sets two flags: encryption is on and the volume waits for a key. The rekey flag is
        // clear and is published as false, whereas without encryption on the controller no such
        // attribute appears.
        status[1026] = row.encryption;
        status[1027] = 0x02;
        putLe(status, 1044, 1051, 4); // the volatile key flags are not there
        ctrl->setBmicReply(LDI_SENSE_STATUS, status);

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        expectTexts(drive, row.expected, row.name);
    }
}

// --- geometry and configuration ---------------------------------------------------

TEST_F(LogicalDriveInfoStepsTest, GeometrySizesAndAlignment) {
    // The total is the assigned drives times 1000 blocks per drive, so 0 drives give 0. The size
    // in KB is half the usable blocks. Alignment compares the data offset in bytes with the
    // array's alignment: 2048 x 512 = 1048576 fits exactly, 63 x 512 = 32256 does not. An absent
    // or zero alignment counts as aligned, which also avoids a division by zero.
    struct Row {
        const char *name;
        uint32_t blocksOnVolume;
        // Used when the 32-bit count is all ones. 8589934592 blocks give 4294967296 KB, one more
        // than 32 bits can hold, so the size needs 64-bit arithmetic as well.
        uint64_t bigBlocks;
        uint16_t assigned;
        uint32_t dataOffset;
        const char *alignment; // nullptr: the array has none
        const char *usable, *sizeKB, *total, *aligned;
    } rows[] = {
        {"big volume", 0xFFFFFFFFu, 8589934592ull, 2, 2048, nullptr, "8589934592", "4294967296",
         "2000", "ATTR_VALUE_ALIGNED_TRUE"},
        {"aligned", 1000, 0, 0, 2048, "1048576", "1000", "500", "0", "ATTR_VALUE_ALIGNED_TRUE"},
        {"misaligned", 1000, 0, 2, 63, "1048576", "1000", "500", "2000",
         "ATTR_VALUE_ALIGNED_FALSE"},
        {"zero alignment", 1000, 0, 2, 63, "0", "1000", "500", "2000", "ATTR_VALUE_ALIGNED_TRUE"},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        SchemaTest::setText(drive, "ATTR_NAME_IS_BIG_LOGICAL_DRIVE",
                            "ATTR_VALUE_IS_BIG_LOGICAL_DRIVE_TRUE");
        if (row.alignment != nullptr) {
            // The alignment belongs to the array and not to the logical drive. It is in bytes, so
            // the block size is planted with it to convert the data offset.
            SchemaTest::setText(*arrayDevice, "ATTR_NAME_ALIGNMENT_SIZE", row.alignment);
            SchemaTest::setText(*arrayDevice, "ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE", "512");
        }
        Bytes config = raid1Config();
        putLe(config, 74, row.blocksOnVolume, 4);
        putLe(config, 16, row.bigBlocks, 8);
        putLe(config, 10, row.assigned, 2);
        putLe(config, 66, row.dataOffset, 4);
        putLe(config, 30, 1023, 2);
        config[32] = 255;
        config[44] = 63;
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);

        runTopDown(drive);

        expectTexts(drive,
                    {{"ATTR_NAME_USEABLE_BLOCKS", row.usable},
                     {"ATTR_NAME_VOLUME_SIZE_KB", row.sizeKB},
                     {"ATTR_NAME_TOTAL_BLOCKS", row.total},
                     {"ATTR_NAME_ALIGNED", row.aligned},
                     {"ATTR_NAME_HEADS", "255"},
                     {"ATTR_NAME_SECTORS", "63"},
                     {"ATTR_NAME_CYLINDERS", "1023"},
                     // the big drive bit is clear: an earlier value stays
                     {"ATTR_NAME_IS_BIG_LOGICAL_DRIVE", "ATTR_VALUE_IS_BIG_LOGICAL_DRIVE_TRUE"}},
                    row.name);
    }
}

TEST_F(LogicalDriveInfoStepsTest, ConfigurationValues) {
    // The timestamp is packed into 32 bits: minutes in the lowest 6, then 5 for the hour, 5 for
    // the day, 4 for the month and 12 for the year. Parts with one digit are padded with a zero,
    // as in 03-07 09:05.
    EXPECT_EQ("2019-03-07 09:05", Operations::ReadLogicalDriveInfo::backupTimestampText(
                                      (2019u << 20) | (3u << 16) | (7u << 11) | (9u << 6) | 5u));
    // Zeros at the end of a label are cut off, while a zero before the last non-zero byte becomes
    // a space, so AB, zero, CD reads "AB CD". A final 0xFF is shown as a space too, but it keeps
    // the zeros before it: X is followed by 63 spaces.
    struct Label {
        const char *name;
        Bytes bytes;
        std::string expected;
    } labels[] = {
        {"trailing zeros", {'D', 'A', 'T', 'A'}, "DATA"},
        {"inner zero", {0x41, 0x42, 0x00, 0x43, 0x44}, "AB CD"},
        {"last byte 0xFF", {'X'}, "X" + std::string(63, ' ')},
        {"all zero", {}, ""},
    };
    for (Label &label : labels) {
        // The function is told to read 64 bytes, so the short lists must be extended to that size
        // before the call. The 0xFF can go into the last byte only after this.
        label.bytes.resize(64, 0);
        if (std::string(label.name) == "last byte 0xFF")
            label.bytes[63] = 0xFF;
        EXPECT_EQ(label.expected,
                  Operations::ReadLogicalDriveInfo::volumeLabelText(label.bytes.data(), 64))
            << label.name;
    }
}

TEST_F(LogicalDriveInfoStepsTest, ParityLayoutGroupsStateAndTimestamp) {
    // Distribution 2 makes fault tolerance 3 a RAID 5 and 7 makes it a RAID 50, which alone of the
    // two has a parity group count. Shift 64 means never, and 16 has no name and is reported as
    // unknown. For RAID 1 the same shift byte is ignored, since there is no parity to lay out.
    struct Row {
        const char *name;
        uint16_t faultTolerance;
        uint8_t distribution;
        uint8_t shift;
        uint8_t flags; // bConfigurationFlags
        // Zero means that there is no timestamp, so no attribute is published. The second row
        // packs its parts in the layout checked by ConfigurationValues.
        uint32_t timestamp;
        Texts expected;
    } rows[] = {
        {"RAID 5, odd shift",
         3,
         2,
         16,
         0,
         0,
         {{"ATTR_NAME_RAID", "ATTR_VALUE_RAID_5"},
          {"ATTR_NAME_PARITY_SHIFT", "ATTR_VALUE_PARITY_SHIFT_UNKNOWN"},
          {"ATTR_NAME_PARITY_DISTRIBUTION", "ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC"},
          {"ATTR_NAME_PARITY_GROUP_COUNT", ""},
          {"ATTR_NAME_BACKUP_TIMESTAMP", ""}}},
        {"RAID 50 groups, lock-up, timestamp",
         3,
         7,
         64,
         1,
         (2024u << 20) | (12u << 16) | (16u << 11) | (13u << 6) | 45u,
         {{"ATTR_NAME_RAID", "ATTR_VALUE_RAID_50"},
          {"ATTR_NAME_PARITY_SHIFT", "ATTR_VALUE_PARITY_SHIFT_NEVER"},
          {"ATTR_NAME_PARITY_GROUP_COUNT", "2"},
          {"ATTR_NAME_BACKUP_TIMESTAMP", "2024-12-16 13:45"}}},
        {"RAID 1 has no layout",
         2,
         0,
         16,
         0,
         0,
         {{"ATTR_NAME_PARITY_SHIFT", ""}, {"ATTR_NAME_PARITY_DISTRIBUTION", ""}}},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1, 2, 3});
        // Values of an earlier read. The RAID 5 row must lose the group count and the RAID 1 row
        // the shift, so a change of RAID level leaves nothing behind.
        SchemaTest::setText(drive, "ATTR_NAME_PARITY_GROUP_COUNT", "9");
        SchemaTest::setText(drive, "ATTR_NAME_PARITY_SHIFT", "ATTR_VALUE_PARITY_SHIFT_NEVER");
        Bytes config = raid1Config();
        putLe(config, 12, row.faultTolerance, 2);
        config[6] = row.distribution;
        config[29] = 2;
        config[71] = 1;
        config[72] = row.shift;
        config[57] = row.flags;
        putLe(config, 89, row.timestamp, 4);
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);

        runTopDown(drive);

        expectTexts(drive, row.expected, row.name);
        // The state attribute exists exactly when the flags byte is set; its text is not checked.
        EXPECT_EQ(row.flags != 0, drive.hasAttribute("ATTR_NAME_STATE")) << row.name;
    }
}

// --- logical drive type ----------------------------------------------------------------

TEST_F(LogicalDriveInfoStepsTest, TheLogicalDriveTypeTable) {
    // Drive 0 (signature 100, partner 200) and, in most rows, drive 1
    // (signature 200, partner 100), both RAID 0 of the same size.
    struct Row {
        const char *name;
        // Property byte of each drive: 0x04 is a cache volume and 0x02 the backup half of a split
        // mirror. In 0x06 both are set and cache wins, even with a partner present.
        uint8_t property0, property1;
        bool partner;
        // A primary is recognised only if its backup is hidden and stamped; with a visible backup
        // the drive is plain data. A backup half needs a partner that has not failed and passes
        // the pair check, and otherwise counts as an orphan.
        bool partnerHidden, partnerStamped, partnerFailed;
        bool sizesDiffer;
        const char *type0;
    } rows[] = {
        {"cache volume", 0x06, 0, true, false, false, false, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE"},
        {"no partner", 0, 0, false, false, false, false, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA"},
        {"no partner, backup half", 0x02, 0, false, false, false, false, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"},
        {"primary of a hidden, stamped backup", 0, 0x02, true, true, true, false, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY"},
        {"pair whose partner is visible", 0, 0x02, true, false, true, false, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA"},
        {"backup of a visible primary", 0x02, 0, true, false, false, false, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP"},
        {"backup of a failed primary", 0x02, 0, true, false, false, true, false,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"},
        {"pair check fails", 0x02, 0, true, false, false, false, true,
         "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive0 = newDrive(0, {0, 1});
        Schema::LogicalDrive &drive1 = addDrive(1);
        // Both drives get the same geometry, so the pair check succeeds unless a row changes
        // something. Only the total blocks are varied, 1000 against 2000.
        const char *attributes[][2] = {
            {"ATTR_NAME_RAID", "ATTR_VALUE_RAID_0"},
            {"ATTR_NAME_TOTAL_BLOCKS", "1000"},
            {"ATTR_NAME_STRIPE_SIZE", "128"},
            {"ATTR_NAME_SECTORS", "32"},
            {"ATTR_NAME_DATA_OFFSET", "0"},
            {"ATTR_NAME_ARRAY_ACCELERATOR", "ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED"}};
        for (Schema::LogicalDrive *drive : {&drive0, &drive1})
            for (const auto &attribute : attributes)
                SchemaTest::setText(*drive, attribute[0], attribute[1]);
        SchemaTest::setText(drive0, "ATTR_NAME_SIGNATURE", "100");
        SchemaTest::setText(drive0, "ATTR_NAME_SIGNATURE_OTHER", "200");
        // Partners must name each other. With 300 here drive 1 still points to signature 100, but
        // no drive has the 200 that drive 0 looks for, so there is no pair.
        SchemaTest::setText(drive1, "ATTR_NAME_SIGNATURE", row.partner ? "200" : "300");
        SchemaTest::setText(drive1, "ATTR_NAME_SIGNATURE_OTHER", "100");
        if (row.partnerHidden)
            SchemaTest::setText(drive1, "ATTR_NAME_IS_VOLUME_HIDDEN",
                                "ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE");
        if (row.partnerStamped)
            SchemaTest::setText(drive1, "ATTR_NAME_BACKUP_TIMESTAMP", "2024-01-01 00:00");
        if (row.partnerFailed)
            SchemaTest::setText(drive1, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED");
        if (row.sizesDiffer)
            SchemaTest::setText(drive1, "ATTR_NAME_TOTAL_BLOCKS", "2000");
        Bytes config = raid1Config();
        config[87] = row.property0;
        // The two drives need different property bytes, so the replies are set per drive; the
        // argument before the bytes is the drive number.
        ctrl->setBmicReply(LDI_SENSE_CONFIG, 0, 0, config);
        config[87] = row.property1;
        ctrl->setBmicReply(LDI_SENSE_CONFIG, 0, 1, config);

        // The bottom-up read settles the type without reading the geometry again, so the
        // attributes planted above stay in force. A top-down read would publish them anew from the
        // configuration reply.
        EXPECT_TRUE(runBottomUp(drive0).isSuccess()) << row.name;

        EXPECT_EQ(row.type0, text(drive0, "ATTR_NAME_LOGICAL_DRIVE_TYPE")) << row.name;
    }
}

// A failed configuration command is fatal to a top-down read but not to this step: the result is a
// success without sense data, and the drive falls back to data. The planted cache type shows that
// an old type is overwritten and not kept.
TEST_F(LogicalDriveInfoStepsTest, ADriveWithoutSignaturesOrTheCommandIsData) {
    Schema::LogicalDrive &drive = newDrive(0, {0, 1});
    SchemaTest::setText(drive, "ATTR_NAME_LOGICAL_DRIVE_TYPE",
                        "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE");
    ctrl->queueBmicAnswer(LDI_SENSE_CONFIG, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));

    const Core::OperationReturn result = runBottomUp(drive);

    EXPECT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.hasAttribute("ATTR_NAME_SCSI_SENSE_KEY"));
    EXPECT_EQ("ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA", text(drive, "ATTR_NAME_LOGICAL_DRIVE_TYPE"));
    // Without signatures there is nothing to match, and the search gives a null device. Callers
    // have to test for that before they use the partner.
    EXPECT_TRUE(Operations::ReadLogicalDriveInfo::findSplitMirrorPartner(drive).isNull());
}
