/*
 * Runs whole reads of one logical drive against a simulated controller: a test builds a drive,
 * loads raw reply bytes for the commands, runs the operation and compares the attributes left on
 * the drive. A top-down run sends the configuration and status commands and the follow-ups they
 * call for, while a bottom-up run settles the drive type with a single configuration command. Many
 * tests loop over a table of rows, with a new drive made for each row. An expected empty text
 * stands for an absent attribute.
 */
#include "readlogicaldriveinfo.h"

#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"

#include "STORAGEMOD/operations/logicaldriveinfotestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace LogicalDriveInfoTest;

namespace {

// Fixture for the read tests. Its helper gives a healthy volume to tests that vary one thing at a
// time: with the default unit status 0 the drive reads back as ATTR_VALUE_STATUS_OK, and a test
// may queue a failing answer or change the drive before it runs the read.
class ReadLogicalDriveInfoTest : public LogicalDriveInfoTest::Bench {
protected:
    // The drive 0 RAID 1 volume whose configuration and status replies are set.
    Schema::LogicalDrive &raid1Drive(uint8_t unitStatus = 0) {
        // The first argument is the drive number and the list names the array's data drives. An
        // empty list gives an array without data drives, which the impossible geometry test relies
        // on.
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        ctrl->setBmicReply(LDI_SENSE_CONFIG, raid1Config());
        ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply(unitStatus));
        return drive;
    }
};

} // namespace

// The full picture of one successful top-down read. The sizes follow from the configuration reply:
// a stripe of 512 blocks of 512 bytes is 256 KB, 1000 usable blocks are 500 KB, and two drives of
// 1000 blocks give the total of 2000. One of the two drives mirrors the other, so the full-volume
// stripe is still 512 blocks.
TEST_F(ReadLogicalDriveInfoTest, ATopDownReadPublishesTheVolumeAndSendsSensesOnly) {
    Schema::LogicalDrive &drive = raid1Drive();
    Bytes identify(512, 0);
    // The text is shorter than its 64-byte field, and the published name must end with the text,
    // without padding.
    Sim::Bmic::putText(identify, 30, "BOOT VOLUME", 64);
    // The unique identifier is 16 bytes at 102. The bytes 0x60 to 0x6F are published as upper-case
    // hexadecimal digits without separators, hence 6061 up to 6E6F.
    for (size_t i = 0; i < 16; ++i)
        identify[102 + i] = uint8_t(0x60 + i);
    ctrl->setBmicReply(LDI_IDENTIFY_LOGICAL, identify);

    const Core::OperationReturn result = runTopDown(drive);

    EXPECT_TRUE(result.isSuccess());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ATTR_NAME_RAID", "ATTR_VALUE_RAID_1"},
        {"ATTR_NAME_STRIPE_SIZE", "512"},
        {"ATTR_NAME_STRIPE_SIZE_KB", "256"},
        {"ATTR_NAME_DATA_OFFSET", "2048"},
        {"ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE", "1"},
        {"ATTR_NAME_IS_VOLUME_HIDDEN", "ATTR_VALUE_IS_VOLUME_HIDDEN_FALSE"},
        {"ATTR_NAME_BOOT_SUPPORT", "ATTR_VALUE_BOOT_SUPPORT_ENABLED"},
        {"ATTR_NAME_SPARE_REBUILD_MODE", "ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED"},
        {"ATTR_NAME_LOGICAL_DRIVE_NAME", "BOOT VOLUME"},
        {"ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER", "606162636465666768696A6B6C6D6E6F"},
        {"ATTR_NAME_TOTAL_BLOCKS", "2000"},
        {"ATTR_NAME_BLOCKS_PER_DRIVE", "1000"},
        {"ATTR_NAME_USEABLE_BLOCKS", "1000"},
        {"ATTR_NAME_VOLUME_SIZE_KB", "500"},
        {"ATTR_NAME_BLOCK_SIZE", "512"},
        {"ATTR_NAME_ALIGNED", "ATTR_VALUE_ALIGNED_TRUE"},
        {"ATTR_NAME_ARRAY_ACCELERATOR", "ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED"},
        {"ATTR_NAME_CACHING_ASSOCIATION", "ATTR_VALUE_CACHING_ASSOCIATION_NONE"},
        {"ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR",
         "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE"},
        {"ATTR_NAME_STRIPE_SIZE_FULL_VOLUME", "512"},
        {"ATTR_NAME_STRIPE_SIZE_FULL_VOLUME_KB", "256"},
        {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
    };
    // An absent attribute reads as an empty string, so it fails here as a mismatch and the message
    // names the attribute.
    for (const auto &row : expected)
        EXPECT_EQ(row.second, text(drive, row.first)) << row.first;
    // RAID 1 has no parity layout; no erase is under way.
    EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_PARITY_SHIFT"));
    EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_ERASE_STATUS"));
    // Unit status 0 reports no erase, so the read must not even ask for the erase progress.
    EXPECT_TRUE(ctrl->bmicCommandsFor(LDI_ERASE_PROGRESS).empty());
    ASSERT_EQ(1u, ctrl->bmicCommandsFor(LDI_SURFACE_STATUS).size());
    // A read must not change the controller. The loop covers the whole command log and not one
    // opcode, so a write sent by any step is caught.
    for (const Sim::SimBmicCommand &command : ctrl->bmicCommands())
        EXPECT_FALSE(command.write) << "opcode " << int(command.opcode);
}

// A failure of the configuration or the status command ends the read and becomes its result.
// Attributes of an earlier read that may no longer hold are removed all the same, while later
// steps do not run: no status is published and no surface status command goes out.
TEST_F(ReadLogicalDriveInfoTest, AFailedMainCommandIsTheResultAndStopsTheRead) {
    struct Row {
        const char *name;
        uint8_t opcode;
        bool configured; // the configuration steps ran
    } rows[] = {{"configuration", LDI_SENSE_CONFIG, false}, {"status", LDI_SENSE_STATUS, true}};
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = raid1Drive();
        // These two stand for an earlier read. They must be gone in both rows, also when the very
        // first command fails, so their removal cannot depend on a successful reply.
        SchemaTest::setText(drive, "ATTR_NAME_BOOT_TARGET", "ATTR_VALUE_BOOT_TARGET_TRUE");
        SchemaTest::setText(drive, "ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ERASING");
        // The queued answer is taken ahead of the reply that raid1Drive() set for the same opcode.
        // Its first argument, 5, is the sense key that the result must carry.
        ctrl->queueBmicAnswer(row.opcode, Sim::SimBmicAnswer::checkCondition(5, 0x20, 0));
        // The command log can hold entries of an earlier row, so the check compares the counts
        // before and after the read and does not expect zero.
        const size_t surfaceBefore = ctrl->bmicCommandsFor(LDI_SURFACE_STATUS).size();

        const Core::OperationReturn result = runTopDown(drive);

        EXPECT_FALSE(result.isSuccess()) << row.name;
        EXPECT_EQ("5", result.getAttributeAsString("ATTR_NAME_SCSI_SENSE_KEY")) << row.name;
        // After a failed configuration command no RAID level is published. After a failed status
        // command the configuration steps have already run, and what they published stays.
        EXPECT_EQ(row.configured, drive.hasAttribute("ATTR_NAME_RAID")) << row.name;
        EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_STATUS")) << row.name;
        EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_BOOT_TARGET")) << row.name;
        EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_ERASE_STATUS")) << row.name;
        EXPECT_EQ(surfaceBefore, ctrl->bmicCommandsFor(LDI_SURFACE_STATUS).size()) << row.name;
    }
}

// A bottom-up read must leave alone what a top-down read published. The planted erase status
// survives here, whereas the top-down read in the test above removes it. The one thing added is
// the drive type, for which the configuration command is enough.
TEST_F(ReadLogicalDriveInfoTest, ABottomUpReadSendsOnlyTheTypeCommandAndRemovesNothing) {
    Schema::LogicalDrive &drive = raid1Drive();
    SchemaTest::setText(drive, "ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ERASING");
    SchemaTest::setText(drive, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK");

    EXPECT_TRUE(runBottomUp(drive).isSuccess());

    EXPECT_EQ("ATTR_VALUE_ERASE_STATUS_ERASING", text(drive, "ATTR_NAME_ERASE_STATUS"));
    EXPECT_EQ("ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA", text(drive, "ATTR_NAME_LOGICAL_DRIVE_TYPE"));
    // This has to be an assertion that stops the test, because the next line indexes the first
    // command.
    ASSERT_EQ(1u, ctrl->bmicCommands().size());
    EXPECT_EQ(LDI_SENSE_CONFIG, ctrl->bmicCommands()[0].opcode);
}

// The new operation object is visited directly and has been given no direction. The RAID level and
// the one status command prove the top-down path, since a bottom-up read sends no status command.
TEST_F(ReadLogicalDriveInfoTest, WithoutAContextTheReadRunsTopDown) {
    Schema::LogicalDrive &drive = raid1Drive();
    Operations::ReadLogicalDriveInfo fresh;
    EXPECT_TRUE(fresh.visit(drive).isSuccess());
    EXPECT_EQ("ATTR_VALUE_RAID_1", text(drive, "ATTR_NAME_RAID"));
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(LDI_SENSE_STATUS).size());
}

// --- erase progress ----------------------------------------------------------------

TEST_F(ReadLogicalDriveInfoTest, TheEraseWordOfTheDriveGivesStatusPatternAndPercent) {
    // The word holds the percentage in its high byte, the pattern in the next four bits and the
    // status code in the lowest four. 0x3222 is 0x32 = 50 percent, pattern 2 and code 2, erasing;
    // 0x05C1 is 5 percent, pattern 0xC for unmap and code 1, queued. Code 5 is aborted and code 0
    // counts as erasing, but neither shows a pattern or a percentage.
    struct Row {
        const char *name;
        uint16_t drive;
        uint16_t word;
        uint32_t fixedLength;
        uint16_t words;
        // In the last row the word of drive 0 would fit at 1022 in the 1024 bytes, but the four
        // declared words would end at 1030. Nothing may be published then.
        uint32_t offset;
        const char *status, *pattern, *percent;
    } rows[] = {
        {"aborted", 0, 0x3225, 16, 4, 64, "ATTR_VALUE_ERASE_STATUS_ABORTED", "", ""},
        {"erasing", 0, 0x3222, 16, 4, 64, "ATTR_VALUE_ERASE_STATUS_ERASING",
         "ATTR_VALUE_ERASE_PATTERN_2", "50"},
        {"queued, unmap", 2, 0x05C1, 16, 4, 64, "ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE",
         "ATTR_VALUE_ERASE_UNMAP", "5"},
        {"code 0", 0, 0x3200, 16, 4, 64, "ATTR_VALUE_ERASE_STATUS_ERASING", "", ""},
        {"drive past the words", 5, 0x3222, 16, 4, 64, "", "", ""},
        {"no words (fixed length 4)", 0, 0x3222, 4, 4, 64, "", "", ""},
        {"words past the reply", 0, 0x3222, 16, 4, 1022, "", "", ""},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(row.drive, {0, 1});
        ctrl->setBmicReply(LDI_SENSE_CONFIG, raid1Config());
        ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply(15)); // erase in progress
        Bytes erase(1024, 0);
        putLe(erase, 4, row.offset, 4);
        putLe(erase, 10, row.words, 2);
        putLe(erase, 16, row.fixedLength, 4);
        // The word is written for the rows that expect nothing too, so they show that the limits
        // are honoured and not merely that the bytes were zero. Drive 5 has its word at 64 + 10 =
        // 74, beyond the four declared words.
        putLe(erase, size_t(row.offset) + 2u * row.drive, row.word, 2);
        ctrl->setBmicReply(LDI_ERASE_PROGRESS, erase);

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        EXPECT_EQ(row.status, text(drive, "ATTR_NAME_ERASE_STATUS")) << row.name;
        EXPECT_EQ(row.pattern, text(drive, "ATTR_NAME_ERASE_PATTERN")) << row.name;
        EXPECT_EQ(row.percent, text(drive, "ATTR_NAME_ERASE_PERCENT_COMPLETE")) << row.name;
    }
}

// --- surface analysis and parity initialisation --------------------------------------

TEST_F(ReadLogicalDriveInfoTest, SurfaceStatusInTheLegacyAndTheExtendedForms) {
    // BYTES: the legacy arrays (status bytes); WORDS: extended status words
    // and counters with the legacy percentage of wCurrentVolume; EXTENDED:
    // every extended array, the percentage too.
    enum Form { BYTES, WORDS, EXTENDED };
    // Bit 0x08 says that parity initialisation applies; without it, as in 0x10, no parity status
    // is published. Bits 0x10 and 0x20 are errors of the previous and the current pass, so 0x38
    // means both passes and not started. 0x2A adds 0x02, failed. In the words 0x0200 is in
    // progress, but 0x01, completed, goes first, as 0x0209 shows. Bit 0x80 also means in progress
    // and suppresses the percentage.
    struct Row {
        const char *name;
        Form form;
        uint16_t drive;
        uint16_t status;
        uint16_t currentVolume;
        const char *uncorrected, *parity, *percent;
    } rows[] = {
        {"both passes, not started", BYTES, 1, 0x38, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED", ""},
        {"failed, current pass", BYTES, 1, 0x2A, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_CURRENT_PASS",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_FAILED", ""},
        {"no parity bit", BYTES, 1, 0x10, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS", "", ""},
        {"byte in progress (0x80): no percentage", BYTES, 1, 0x88, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS", ""},
        {"completed before in progress", WORDS, 1, 0x0209, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_COMPLETED", ""},
        {"in progress, 0x80 set: no percentage", WORDS, 1, 0x0288, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS", ""},
        {"in progress, legacy percentage", WORDS, 1, 0x0208, 1,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS", "42"},
        {"in progress, another current volume", WORDS, 1, 0x0208, 3,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS", ""},
        {"extended word and percentage", EXTENDED, 40, 0x0208, 40,
         "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE",
         "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS", "61"},
    };
    for (const Row &row : rows) {
        // The extended row uses drive 40, so the controller must allow more than 32 logical
        // drives.
        const uint16_t maxLogical = row.form == EXTENDED ? 64 : 32;
        Schema::LogicalDrive &drive = newDrive(row.drive, {0, 1}, maxLogical);
        Bytes surface(7168, 0);
        putLe(surface, 1390, row.currentVolume, 2);
        // The legacy percentage is one value, valid for the volume named at 1390; with volume 3
        // there, drive 1 gets none. In the extended row the named volume is drive 40 itself, so
        // the expected 61 shows that the per-drive percentage is preferred to 42.
        surface[1392] = 42;
        // The value at 1430 selects the form. 1394 ends where the array offsets begin, 1420 takes
        // in the offsets at 1394 to 1410 but not the one at 1442, and 1446 ends just after that
        // one, which brings in the per-drive percentages.
        if (row.form == BYTES) {
            putLe(surface, 1430, 1394, 4);
            surface[1230 + row.drive] = uint8_t(row.status);
            putLe(surface, 398 + 4u * row.drive, 7, 4);
        } else {
            putLe(surface, 1430, row.form == EXTENDED ? 1446 : 1420, 4);
            putLe(surface, 1426, maxLogical, 2);
            putLe(surface, 1394, 2000, 4); // status words
            putLe(surface, 1398, 2200, 4); // pass times
            putLe(surface, 1402, 2500, 4); // pass counts
            putLe(surface, 1410, 2800, 4); // blocks reassigned
            putLe(surface, 1442, 3100, 4); // percentages
            // Entries are found by drive number and entry size: for drive 40 the status word is at
            // 2000 + 80 = 2080, the pass count at 2500 + 160 = 2660 and the percentage at 3100 +
            // 40 = 3140.
            putLe(surface, 2000 + 2u * row.drive, row.status, 2);
            putLe(surface, 2500 + 4u * row.drive, 7, 4);
            surface[3100 + row.drive] = 61;
            surface[398 + 4u * row.drive] = 99; // the legacy count is not used
        }
        ctrl->setBmicReply(LDI_SURFACE_STATUS, surface);

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        EXPECT_EQ(row.uncorrected, text(drive, "ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR"))
            << row.name;
        EXPECT_EQ(row.parity, text(drive, "ATTR_NAME_PARITY_INITIALIZATION_STATUS")) << row.name;
        EXPECT_EQ(row.percent, text(drive, "ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE"))
            << row.name;
        EXPECT_EQ("7", text(drive, "ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT")) << row.name;
        // The replies leave the pass times at zero. A zero time is published as 0 and not treated
        // as absent.
        EXPECT_EQ("0", text(drive, "ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME")) << row.name;
    }
}

TEST_F(ReadLogicalDriveInfoTest, SurfaceArraysOutsideTheReplyLeaveTheirAttributesAbsent) {
    // Extended arrays whose offsets point past the reply, and a drive number
    // beyond the arrays' entries: nothing is read for the drive.
    struct Row {
        const char *name;
        uint16_t drive;
        // At 7160 the status word of drive 1 would fit at 7162, but 64 words need 128 bytes and
        // end at 7288, past the 7168 of the reply. 0xFFFFFFF0 plus 128 wraps to 112 in 32 bits and
        // would then seem to lie inside. In the last row drive 40 has its bytes at 2080 within the
        // reply, but just 8 entries are declared.
        uint32_t offset;
        uint16_t entries;
    } rows[] = {
        {"offsets past the reply", 1, 7160, 64},
        {"offsets near the top of the range", 1, 0xFFFFFFF0u, 64},
        {"drive beyond the entries", 40, 2000, 8},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(row.drive, {0, 1}, 64);
        ctrl->setBmicReply(LDI_SENSE_CONFIG, raid1Config());
        ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply());
        // Filled with ones so that a stray read shows up as a published attribute. That includes
        // the legacy arrays: a drive whose extended entry is out of reach must not fall back to
        // them.
        Bytes surface(7168, 0xFF);
        putLe(surface, 1422, 7168, 4); // the whole reply, no more
        putLe(surface, 1430, 1446, 4);
        putLe(surface, 1426, row.entries, 2);
        for (size_t field : {1394, 1398, 1402, 1410, 1442})
            putLe(surface, field, row.offset, 4);
        ctrl->setBmicReply(LDI_SURFACE_STATUS, surface);

        EXPECT_TRUE(runTopDown(drive).isSuccess()) << row.name;

        for (const char *name :
             {"ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
              "ATTR_NAME_PARITY_INITIALIZATION_STATUS", "ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME",
              "ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT",
              "ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED"})
            EXPECT_FALSE(drive.hasAttribute(name)) << row.name << ": " << name;
    }
}

// Surface results are dropped for a drive without redundancy (fault tolerance 0) and for a failed
// one (unit status 1). The reply does hold a status byte, 0x38, that would otherwise publish
// errors in both passes, and the planted pass count shows that old values are removed too.
TEST_F(ReadLogicalDriveInfoTest, ARaid0OrFailedDriveLosesItsSurfaceAttributes) {
    struct Row {
        const char *name;
        uint16_t faultTolerance;
        uint8_t unitStatus;
    } rows[] = {{"RAID 0", 0, 0}, {"failed", 2, 1}};
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        Bytes config = raid1Config();
        putLe(config, 12, row.faultTolerance, 2);
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply(row.unitStatus));
        Bytes surface(7168, 0);
        surface[1230] = 0x38;
        ctrl->setBmicReply(LDI_SURFACE_STATUS, surface);
        SchemaTest::setText(drive, "ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT", "3");

        runTopDown(drive);

        EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT")) << row.name;
        EXPECT_FALSE(drive.hasAttribute("ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR"))
            << row.name;
    }
}

// --- stripe sizes, spares and the boot target ----------------------------------------

TEST_F(ReadLogicalDriveInfoTest, StripeSizesOfTheWholeVolumeAndTheTransformationLimit) {
    // RAID 5 over four drives has three for data, so the full stripe is 3 x 512 = 1536 blocks or
    // 768 KB. Transformation memory of exactly 768 KB is enough and 767 is too little. With no
    // memory, or on a cache volume (property bit 0x04), the question does not arise and the
    // attribute is absent.
    struct Row {
        const char *name;
        const char *transformKB;
        uint8_t property;
        const char *tooLarge;
    } rows[] = {
        {"memory enough", "768", 0, "ATTR_VALUE_STRIPE_SIZE_TOO_LARGE_FOR_TRANSFORM_FALSE"},
        {"memory short", "767", 0, "ATTR_VALUE_STRIPE_SIZE_TOO_LARGE_FOR_TRANSFORM_TRUE"},
        {"no memory", "0", 0, ""},
        {"cache volume", "767", 0x04, ""},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1, 2, 3});
        controllerHas("ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB", row.transformKB);
        Bytes config = raid1Config();
        putLe(config, 12, 3, 2); // RAID 5
        config[6] = 2;
        config[87] = row.property;
        ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
        ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply());

        runTopDown(drive);

        EXPECT_EQ("ATTR_VALUE_RAID_5", text(drive, "ATTR_NAME_RAID")) << row.name;
        EXPECT_EQ("1536", text(drive, "ATTR_NAME_STRIPE_SIZE_FULL_VOLUME")) << row.name;
        EXPECT_EQ("768", text(drive, "ATTR_NAME_STRIPE_SIZE_FULL_VOLUME_KB")) << row.name;
        EXPECT_EQ(row.tooLarge, text(drive, "ATTR_NAME_STRIPE_SIZE_TOO_LARGE_FOR_TRANSFORM"))
            << row.name;
    }
}

TEST_F(ReadLogicalDriveInfoTest, AnImpossibleGeometryGivesNoFullVolumeStripe) {
    // RAID 5 over an array without data drives counts -1 data drives; the
    // whole-volume stripe is 0, not a wrapped product.
    Schema::LogicalDrive &drive = newDrive(0, {});
    Bytes config = raid1Config();
    // Fault tolerance 3 with distribution 2 is RAID 5, which takes one drive for parity: 0 - 1 =
    // -1. Times the 512-block stripe, that would wrap to 4294966784 in 32 unsigned bits.
    putLe(config, 12, 3, 2);
    config[6] = 2;
    ctrl->setBmicReply(LDI_SENSE_CONFIG, config);
    ctrl->setBmicReply(LDI_SENSE_STATUS, statusReply());

    runTopDown(drive);

    EXPECT_EQ("0", text(drive, "ATTR_NAME_STRIPE_SIZE_FULL_VOLUME"));
    EXPECT_EQ("0", text(drive, "ATTR_NAME_STRIPE_SIZE_FULL_VOLUME_KB"));
}

TEST_F(ReadLogicalDriveInfoTest, SpareStatusesFollowTheSwitchAndThePredictiveRebuild) {
    // The expected second text is just the ending of the value, and an empty one means that the
    // attribute must be absent. The general spare statuses depend on the experimental switch; the
    // predictive ones depend on the controller attribute and appear with the switch off.
    struct Row {
        const char *name;
        bool experimental;
        bool predictive;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        {"switch on",
         true,
         false,
         {{"ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED", "_TRUE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_REBUILDING", "_FALSE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_SPARE_REBUILT", "_TRUE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED", "_FALSE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_ACTIVATED", "_TRUE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION", "_FALSE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE", ""}}},
        {"switch off, predictive rebuild",
         false,
         true,
         {{"ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED", ""},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE", "_TRUE"},
          {"ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE", "_FALSE"}}},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = newDrive(0, {0, 1});
        // The switch is a static member, so it outlasts the row. It is therefore set in both rows,
        // and the last one leaves it off.
        Interface::StorageMod::GlobalCapabilityMaskClass::m_EnableExperimental = row.experimental;
        if (row.predictive)
            controllerHas("ATTR_NAME_PREDICTIVE_SPARE_REBUILD",
                          "ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED");
        ctrl->setBmicReply(LDI_SENSE_CONFIG, raid1Config());
        Bytes status = statusReply();
        // 0x15 sets three bits, matched by three true attributes with the others false. 0x40 sets
        // one, for an active predictive rebuild that is not complete.
        status[498] = row.predictive ? 0x40 : 0x15;
        ctrl->setBmicReply(LDI_SENSE_STATUS, status);

        runTopDown(drive);

        for (const auto &attribute : row.expected) {
            // Dropping the ten characters of ATTR_NAME_ leaves the stem shared by name and value,
            // so VOLUME_SPARE_STATUS_DESIGNATED and _TRUE become
            // ATTR_VALUE_VOLUME_SPARE_STATUS_DESIGNATED_TRUE.
            const std::string value =
                attribute.second.empty()
                    ? std::string()
                    : "ATTR_VALUE_" + attribute.first.substr(10) + attribute.second;
            EXPECT_EQ(value, text(drive, attribute.first)) << row.name << ": " << attribute.first;
        }
    }
}

TEST_F(ReadLogicalDriveInfoTest, TheBootTargetIsTheControllersPrimaryOrSecondaryVolume) {
    const std::string id = "606162636465666768696A6B6C6D6E6F";
    // The drive is marked when its identifier equals the primary or the secondary boot volume of
    // the controller. The secondary counts only if a primary is present, even one that does not
    // match: "00" lets it through and an absent primary does not. The nullptr rows need a
    // controller without the attributes of earlier rows.
    struct Row {
        const char *name;
        const char *primary;   // nullptr: absent
        const char *secondary; // nullptr: absent
        bool identified;
        bool marked;
    } rows[] = {
        {"primary", "606162636465666768696A6B6C6D6E6F", nullptr, true, true},
        {"secondary", "00", "606162636465666768696A6B6C6D6E6F", true, true},
        {"neither", "00", "01", true, false},
        {"secondary without primary", nullptr, "606162636465666768696A6B6C6D6E6F", true, false},
        {"no identifier", "00", nullptr, false, false},
    };
    for (const Row &row : rows) {
        Schema::LogicalDrive &drive = raid1Drive();
        if (row.primary != nullptr)
            controllerHas("ATTR_NAME_BOOT_VOLUME_PRIMARY", row.primary);
        if (row.secondary != nullptr)
            controllerHas("ATTR_NAME_BOOT_VOLUME_SECONDARY", row.secondary);
        Bytes identify(512, 0);
        if (row.identified)
            for (size_t i = 0; i < 16; ++i)
                identify[102 + i] = uint8_t(0x60 + i);
        ctrl->setBmicReply(LDI_IDENTIFY_LOGICAL, identify);

        runTopDown(drive);
        EXPECT_EQ(row.marked ? "ATTR_VALUE_BOOT_TARGET_TRUE" : "",
                  text(drive, "ATTR_NAME_BOOT_TARGET"))
            << row.name;
        // The second run goes the other way over the same drive. It must neither drop the mark nor
        // add one that the top-down read did not make.
        runBottomUp(drive);
        EXPECT_EQ(row.marked ? "ATTR_VALUE_BOOT_TARGET_TRUE" : "",
                  text(drive, "ATTR_NAME_BOOT_TARGET"))
            << row.name << " (bottom-up)";
    }
}
