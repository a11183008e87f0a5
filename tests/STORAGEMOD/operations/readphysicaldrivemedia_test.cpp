/*
 * Checks what reading a physical drive publishes about its media, authentication, wear and
 * encryption. A test builds a DriveRecord, sets controller attributes or command replies where the
 * case needs them, calls read() and compares the drive's attributes through text() and has().
 * Replies and controller attributes must be in place before read(), since the outcome depends on
 * them. text() is expected to give an empty string for an absent attribute, so has() is used where
 * presence itself matters. Some tests plant the text "earlier" first, which shows whether the read
 * replaced, removed or left an attribute.
 */
#include "STORAGEMOD/operations/readphysicaldrivetestsupport.h"

#include "logpagecmds.h"
#include "readextendedinfo.h"
#include "schemaarraycontroller.h"
#include "ssdwearoutestimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using PhysicalDriveTest::DriveRecord;
using PhysicalDriveTest::healthyDrive;
using SanitizeTest::dataReply;
using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;

using Rec = Operations::ReadPhysicalDriveInfo;

// A drive of the device type, rotation rate and block size.
DriveRecord driveOf(uint8_t type, uint32_t rpm, uint16_t blockSize) {
    // Starting from healthyDrive() means a test's result hangs on the three fields overridden
    // here. The last argument of set() is the field width in bytes: 1, 4 and 2 hold the uint8_t,
    // uint32_t and uint16_t parameters in full.
    DriveRecord record = healthyDrive();
    record.set(Rec::RECORD_DEVICE_TYPE, type, 1);
    record.set(Rec::RECORD_RPM, rpm, 4);
    record.set(Rec::RECORD_LOGICAL_BLOCK_SIZE, blockSize, 2);
    return record;
}

// Adds nothing to ReadBench; the separate name gives these tests a suite of their own that can be
// filtered by name.
class PhysicalDriveMediaTest : public PhysicalDriveTest::ReadBench {};

// Runs the rows on one drive device without freshController(), so what a row plants has to be
// planted again on the next pass. A failed identify and the unrecognized type 0x33 both give
// unknown and "other" values, but just the failed identify marks the drive as unsupported for
// RAID.
TEST_F(PhysicalDriveMediaTest, InterfaceProtocolMediaAndRecording) {
    struct Row {
        const char *label;
        DriveRecord record;
        bool identifyFails;
        std::string interface, protocol, media, recording;
        bool unsupportedForRaid;
    };
    // Blocks of 4096 bytes are expected to add "_4K" to the interface value and to leave protocol
    // and media alone. The unknown interface gets the suffix too, so it does not depend on the
    // type being recognized.
    const std::string sataSsd4K = std::string(PD::ATTR_VALUE_INTERFACE_SATA_SSD) + "_4K";
    const std::string unknown4K = std::string(PD::ATTR_VALUE_INTERFACE_UNKNOWN) + "_4K";
    // Type 2 at 7200 rpm should read as a SAS hard disk. The 0x1000 bit has to be set before the
    // table is built, because the shingled row works out its expected value from this record's
    // bytes.
    DriveRecord shingled = driveOf(2, 7200, 512);
    shingled.miscFlags = 0x1000;
    const Row rows[] = {
        {"failed identify", DriveRecord(), true, PD::ATTR_VALUE_INTERFACE_UNKNOWN,
         PD::ATTR_VALUE_PROTOCOL_OTHER, PD::ATTR_VALUE_MEDIA_TYPE_OTHER,
         PD::ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE, true},
        {"sata ssd with 4K blocks", driveOf(1, 1, 4096), false, sataSsd4K,
         PD::ATTR_VALUE_PROTOCOL_SATA, PD::ATTR_VALUE_MEDIA_TYPE_SSD,
         PD::ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE, false},
        {"unknown device with 4K blocks", driveOf(0x33, 0, 4096), false, unknown4K,
         PD::ATTR_VALUE_PROTOCOL_OTHER, PD::ATTR_VALUE_MEDIA_TYPE_OTHER,
         PD::ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE, false},
        {"sas disk, shingled", shingled, false, PD::ATTR_VALUE_INTERFACE_SAS,
         PD::ATTR_VALUE_PROTOCOL_SAS, PD::ATTR_VALUE_MEDIA_TYPE_HDD,
         Schema::PhysicalDrive::toSMRSupportValue(Common::copy_ptr<unsigned char>(
             shingled.bytes().data(), 3072, Common::CopyByteBlock())),
         false},
    };
    for (const Row &row : rows) {
        // Planted before each read: a row that must not restrict the drive passes only if this
        // text is still there afterwards.
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_DRIVE_TYPE, "earlier");
        // Not marked present: the later drive-type restrictions stay out.
        DriveRecord record = row.record;
        record.deviceFlags = 0;
        // Queued for the failing row alone. The other rows need command 0x15 to succeed, so an
        // answer left over from this row would spoil the next one.
        if (row.identifyFails)
            ctrl->queueBmicAnswer(0x15, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        read(record);
        EXPECT_EQ(row.interface, text(PD::ATTR_NAME_INTERFACE)) << row.label;
        EXPECT_EQ(row.protocol, text(PD::ATTR_NAME_PROTOCOL)) << row.label;
        EXPECT_EQ(row.media, text(PD::ATTR_NAME_MEDIA_TYPE)) << row.label;
        EXPECT_EQ(row.recording, text(PD::ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT))
            << row.label;
        EXPECT_EQ(row.unsupportedForRaid ? PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID
                                         : "earlier",
                  text(PD::ATTR_NAME_DRIVE_TYPE))
            << row.label;
    }
    // The shingled row's expectation comes from toSMRSupportValue() and not from a literal. Were
    // that function to return the "none" value, the row would still pass and prove nothing, so
    // this line rules that out. The index 3 must follow the row if the table is reordered.
    EXPECT_NE(PD::ATTR_VALUE_SHINGLED_MAGNETIC_RECORDING_SUPPORT_NONE, rows[3].recording);
}

// Two record bytes decide the two statuses. Drive byte 0x80 is good, 0 and 1 have failure values
// of their own, and 2 gives the general failure. Carrier byte 1 is good, 2 means no communication,
// and 5 fails. Carrier byte 0 means no carrier and overrides the drive byte: with 0x80 beside it,
// both statuses become "not applicable".
TEST_F(PhysicalDriveMediaTest, DriveAndCarrierAuthentication) {
    struct Row {
        const char *label;
        bool supported;
        uint8_t drive, carrier, application, bootloader;
        const char *driveStatus;   // null: absent
        const char *carrierStatus; // null: absent
    };
    // The first row carries good bytes, 0x80 and 1, so that its missing attributes can be put down
    // to the controller's lack of support and not to the record.
    const Row rows[] = {
        {"no support", false, 0x80, 1, 3, 4, nullptr, nullptr},
        {"no carrier", true, 0x80, 0, 0, 0,
         PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK,
         PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK},
        {"carrier 5, drive 2", true, 2, 5, 7, 9, PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL,
         PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL},
        {"both good", true, 0x80, 1, 12, 250, PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_OK,
         PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK},
        {"no communication, result 0", true, 0, 2, 1, 1,
         PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT0,
         PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NO_COMMUNICATION},
        {"result 1", true, 1, 1, 1, 1, PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT1,
         PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK},
    };
    for (const Row &row : rows) {
        // The support attribute is set on some rows only, so each row needs a controller without
        // the settings of the row before.
        freshController(row.label);
        if (row.supported)
            setController(AC::ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT,
                          AC::ATTR_VALUE_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT_TRUE);
        DriveRecord record = healthyDrive();
        record.set(Rec::RECORD_DRIVE_AUTHENTICATION, row.drive, 1)
            .set(Rec::RECORD_CARRIER_AUTHENTICATION, row.carrier, 1)
            .set(Rec::RECORD_CARRIER_APPLICATION_VERSION, row.application, 1)
            .set(Rec::RECORD_CARRIER_BOOTLOADER_VERSION, row.bootloader, 1);
        read(record);
        EXPECT_EQ(row.driveStatus != nullptr, has(PD::ATTR_NAME_DRIVE_AUTHENTICATION_STATUS))
            << row.label;
        // Null stands for a controller without support, where the carrier attributes must be
        // missing as well. Leaving here also keeps a null pointer out of the string comparisons
        // below.
        if (row.driveStatus == nullptr) {
            EXPECT_FALSE(has(PD::ATTR_NAME_CARRIER_AUTHENTICATION_STATUS)) << row.label;
            EXPECT_FALSE(has(PD::ATTR_NAME_CARRIER_APPLICATION_VERSION)) << row.label;
            continue;
        }
        EXPECT_EQ(row.driveStatus, text(PD::ATTR_NAME_DRIVE_AUTHENTICATION_STATUS)) << row.label;
        EXPECT_EQ(row.carrierStatus, text(PD::ATTR_NAME_CARRIER_AUTHENTICATION_STATUS))
            << row.label;
        // Versions are published as plain decimal numbers: byte 250 becomes "250". With no carrier
        // they are still expected, as "0". std::to_string() promotes the uint8_t to int, so no
        // character conversion takes place.
        EXPECT_EQ(std::to_string(row.application), text(PD::ATTR_NAME_CARRIER_APPLICATION_VERSION))
            << row.label;
        EXPECT_EQ(std::to_string(row.bootloader), text(PD::ATTR_NAME_CARRIER_BOOTLOADER_VERSION))
            << row.label;
    }
}

// --- wear gauge -----------------------------------------------------------------

TEST_F(PhysicalDriveMediaTest, ControllerWearGauge) {
    struct Row {
        const char *label;
        uint8_t type;
        uint16_t blockSize;
        uint16_t extra;
        uint16_t hours;
        // Bit 15 is the log-full mark and the lower 15 bits count hundredths of a percent. So
        // 0x8032 is log full with 0x32 = 50, or 0.50 percent, and 0x7FFF is 32767, or 327.67
        // percent with the mark clear.
        uint16_t endurance;
        const char *supported; // null: no wear attribute at all
        const char *utilization;
        const char *trip;
        const char *logFull;
        bool estimate;
    };
    const Row rows[] = {
        {"sata ssd with 4K blocks is not listed", 1, 4096, 0x600, 100, 50, nullptr, "", "", "",
         false},
        {"sas disk", 2, 512, 0x600, 100, 50, nullptr, "", "", "", false},
        {"no wear data", 2, 512, 0x020, 100, 50, PD::ATTR_VALUE_EXINFO_SUPPORTED_FALSE, "", "", "",
         false},
        {"log full, half a percent", 2, 512, 0x420, 100, 0x8032,
         PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE, "0.500000",
         PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE,
         PD::ATTR_VALUE_EXINFO_LOG_FULL_TRUE, true},
        {"largest figure", 9, 512, 0x420, 100, 0x7FFF, PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE,
         "327.670000", PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE,
         PD::ATTR_VALUE_EXINFO_LOG_FULL_FALSE, true},
        {"trip set: no estimate", 1, 512, 0x620, 100, 1234, PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE,
         "12.340000", PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE,
         PD::ATTR_VALUE_EXINFO_LOG_FULL_FALSE, false},
        {"nvme ssd with 4K blocks", 9, 4096, 0x420, 100, 1234, PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE,
         "12.340000", PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE,
         PD::ATTR_VALUE_EXINFO_LOG_FULL_FALSE, true},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        setController(AC::ATTR_NAME_GASGAUGE_SUPPORTED, AC::ATTR_VALUE_GASGAUGE_SUPPORTED_TRUE);
        DriveRecord record = driveOf(row.type, 0, row.blockSize);
        record.set(Rec::RECORD_EXTRA_DEVICE_FLAGS, row.extra, 2)
            .set(Rec::RECORD_POWER_ON_HOURS, row.hours, 2)
            .set(Rec::RECORD_PERCENT_ENDURANCE_USED, row.endurance, 2);
        read(record);
        EXPECT_EQ(row.supported != nullptr, has(PD::ATTR_NAME_EXINFO_SUPPORTED)) << row.label;
        // Comparing a null const char pointer with a string is undefined, so rows without wear
        // attributes stop at the has() check above.
        if (row.supported != nullptr) {
            EXPECT_EQ(row.supported, text(PD::ATTR_NAME_EXINFO_SUPPORTED)) << row.label;
        }
        // Power-on hours appear together with the utilization, so an empty utilization in the row
        // also stands for absent hours.
        const bool figures = std::string(row.utilization) != "";
        EXPECT_EQ(figures ? std::to_string(row.hours) : "",
                  text(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS))
            << row.label;
        EXPECT_EQ(row.utilization, text(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION)) << row.label;
        EXPECT_EQ(row.trip, text(PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT)) << row.label;
        EXPECT_EQ(row.logFull, text(PD::ATTR_NAME_EXINFO_LOG_FULL)) << row.label;
        // Presence alone is checked here; the value of an estimate is worked out in the SAS solid
        // state test that follows.
        EXPECT_EQ(row.estimate, has(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
            << row.label;
    }
}

// Without the controller's gauge, a SAS drive with rotation rate 1 is asked directly through two
// log pages. The first half makes both fail; the second answers them and checks the figures and
// the commands sent. The attributes that come with the controller's gauge, supported and log full,
// must stay absent even when the pages answer.
TEST_F(PhysicalDriveMediaTest, SasSolidStateDriveAskedWithoutGauge) {
    // Both pages fail: nothing, and no estimate.
    uint8_t buffer[20];
    answer(ReadSSMLogPage(buffer), SanitizeTest::checkCondition(5, 0x24, 0));
    answer(ReadPDLogPage(buffer), SanitizeTest::checkCondition(5, 0x24, 0));
    read(driveOf(2, 1, 512));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_SUPPORTED));

    // 65536 whole hours stay 65536, not 0, and the estimate uses them.
    freshController("pages answer");
    // Byte 0 holds the page code 0x11 and byte 11 the percentage used, here 10, which is published
    // as "10.000000".
    Bytes media(12, 0);
    media[0] = 0x11;
    media[11] = 10;
    Bytes scan(20, 0);
    scan[0] = 0x15;
    // The page counts minutes as a 32-bit big-endian number in bytes 8 to 11. 65536 * 60 = 3932160
    // = 0x003C0000, so the bytes are 00 3C 00 00. The unsigned literals keep the shifts on an
    // unsigned value.
    const uint32_t minutes = 65536u * 60u;
    scan[8] = uint8_t(minutes >> 24);
    scan[9] = uint8_t(minutes >> 16);
    scan[10] = uint8_t(minutes >> 8);
    scan[11] = uint8_t(minutes);
    answer(ReadSSMLogPage(buffer), dataReply(media));
    answer(ReadPDLogPage(buffer), dataReply(scan));
    read(driveOf(2, 1, 512));
    EXPECT_EQ("10.000000", text(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION));
    EXPECT_EQ("65536", text(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS));
    // 65536 hours for 10 percent: 90 / (10 / 65536 * 24) days.
    EXPECT_EQ("24576", text(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_SUPPORTED));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_LOG_FULL));

    std::vector<Bytes> sent = driveCdbs();
    std::vector<Bytes> logSense;
    // Other commands may be sent during the read, so only those with the LOG SENSE opcode 0x4D are
    // kept, in the order they were sent.
    for (const Bytes &cdb : sent)
        if (!cdb.empty() && cdb[0] == 0x4D)
            logSense.push_back(cdb);
    // An ASSERT and not an EXPECT, since the lines below index both entries. The count of two
    // covers the second read alone and relies on freshController() having dropped the commands of
    // the first.
    ASSERT_EQ(2u, logSense.size());
    // The low six bits of byte 2 are the page code: 0x51 asks for page 0x11 here and 0x55 for page
    // 0x15 below. The wear page must come first.
    EXPECT_EQ(Bytes({0x4D, 0x00, 0x51, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}), logSense[0]);
    EXPECT_EQ(Bytes({0x4D, 0x00, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00}), logSense[1]);
}

// A SATA drive with rotation rate 1 is asked for two pages of log 0x04. Both are refused, and the
// read must then publish no wear figures, estimate or warning.
TEST_F(PhysicalDriveMediaTest, SataSolidStateDriveWhoseStatisticsFail) {
    uint8_t page[512];
    answer(ATAReadLogExt(0x04, 0x01, 1, page, sizeof(page)),
           SanitizeTest::checkCondition(5, 0x24, 0));
    answer(ATAReadLogExt(0x04, 0x07, 1, page, sizeof(page)),
           SanitizeTest::checkCondition(5, 0x24, 0));
    read(driveOf(1, 1, 512));
    const std::vector<Bytes> sent = driveCdbs();
    // Exactly one command per page is required: the failure of page 0x01 must not stop the request
    // for 0x07, and neither may be repeated. The cast to int in the message prints a number
    // instead of a control character.
    for (uint8_t statisticsPage : {uint8_t(0x01), uint8_t(0x07)}) {
        const Bytes cdb =
            SanitizeTest::cdbOf(ATAReadLogExt(0x04, statisticsPage, 1, page, sizeof(page)));
        EXPECT_EQ(1, std::count(sent.begin(), sent.end(), cdb)) << int(statisticsPage);
    }
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT));
    EXPECT_FALSE(has(PD::ATTR_NAME_EXINFO_HAS_56DAY_WARNING));
}

// --- encryption -------------------------------------------------------------------

const char *const KEY_STATE_FLAGS[] = {
    PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY,
    PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_KEY_SAVE_PENDING,
    PD::ATTR_NAME_ENCRYPTION_UNABLE_TO_DECRYPT_KEK,
    PD::ATTR_NAME_ENCRYPTION_KEK_NOT_FOUND,
    PD::ATTR_NAME_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE,
};

// Checks which encryption attributes follow from the controller setting, the drive's encrypted bit
// (0x2 in miscFlags) and the key fields. With encryption off at the controller, earlier values
// stay as they were. With it on, an unencrypted drive loses its key state flags and key name even
// though the record still holds 0xFF and "KEY".
TEST_F(PhysicalDriveMediaTest, EncryptionState) {
    struct Row {
        const char *label;
        bool enabled;
        uint32_t misc;
        uint8_t keyState;
        std::string keyName;
        // Bit 0x08 marks the data keys as volatile and 0x10 marks their backup. The rows use 0x18,
        // 0x10, 0x08 and 0, so every combination is covered.
        uint16_t keyFlags;
        bool flagsPublished;
        const char *encrypted; // null: encryption attributes untouched
        std::string expectedName;
        const char *volatileKeys;
        const char *backup;
    };
    // Fills the whole 64-byte name field, leaving no room for a terminator, so the reader has to
    // stop by length.
    const std::string fullName(64, 'K');
    const Row rows[] = {
        {"controller does not encrypt", false, 0x2, 0xFF, "KEY", 0x18, false, nullptr, "", "", ""},
        {"not encrypted, all key bits", true, 0x0, 0xFF, "KEY", 0x00, false,
         PD::ATTR_VALUE_ENCRYPTION_ENCRYPTED_DRIVE_FALSE, "",
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_FALSE,
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_FALSE},
        {"encrypted, all key bits, full name", true, 0x2, 0xFF, fullName, 0x18, true,
         PD::ATTR_VALUE_ENCRYPTION_ENCRYPTED_DRIVE_TRUE, fullName,
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_TRUE,
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_TRUE},
        {"encrypted, blank name", true, 0x2, 0x00, "      ", 0x10, false,
         PD::ATTR_VALUE_ENCRYPTION_ENCRYPTED_DRIVE_TRUE, "",
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_FALSE,
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_TRUE},
        {"encrypted, padded name", true, 0x2, 0x00, "  key one ", 0x08, false,
         PD::ATTR_VALUE_ENCRYPTION_ENCRYPTED_DRIVE_TRUE, "key one",
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_TRUE,
         PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_FALSE},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        if (row.enabled)
            setController(AC::ATTR_NAME_ENCRYPTION_ENABLED, AC::ATTR_VALUE_ENCRYPTION_ENABLED_TRUE);
        // Old values on the device let one check tell three outcomes apart: left alone, removed,
        // or replaced by a fresh value.
        for (const char *name : KEY_STATE_FLAGS)
            SchemaTest::setText(*driveDevice, name, "earlier");
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_NEEDS_KEY,
                            "earlier");
        DriveRecord record = healthyDrive();
        // The name field ends where the flags that hold the encrypted bit begin.
        record.miscFlags = row.misc;
        record.set(Rec::RECORD_ENCRYPTION_FLAGS, row.keyState, 1)
            .setText(Rec::RECORD_ENCRYPTION_KEY_NAME, row.keyName)
            .set(Rec::RECORD_DRIVE_ENCRYPTION_FLAGS, row.keyFlags, 2);
        read(record);
        if (row.encrypted == nullptr) {
            for (const char *name : KEY_STATE_FLAGS)
                EXPECT_EQ("earlier", text(name)) << row.label << " " << name;
            EXPECT_FALSE(has(PD::ATTR_NAME_ENCRYPTION_ENCRYPTED_DRIVE)) << row.label;
            continue;
        }
        // Must be gone in every row where the controller encrypts, whatever the drive's own state.
        EXPECT_FALSE(has(PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_NEEDS_KEY)) << row.label;
        for (const char *name : KEY_STATE_FLAGS) {
            EXPECT_EQ(row.flagsPublished, has(name)) << row.label << " " << name;
            if (row.flagsPublished) {
                // "ATTR_NAME_" is 10 characters long, so this turns a name of the form ATTR_NAME_X
                // into ATTR_VALUE_X_TRUE. It relies on the attribute strings keeping to that
                // pattern.
                EXPECT_EQ(std::string(name).replace(0, 10, "ATTR_VALUE_") + "_TRUE", text(name))
                    << name;
            }
        }
        EXPECT_EQ(row.encrypted, text(PD::ATTR_NAME_ENCRYPTION_ENCRYPTED_DRIVE)) << row.label;
        // Spaces around a name are trimmed, so "  key one " becomes "key one". A name of spaces
        // alone trims to nothing and the attribute must then be absent, not present and empty.
        EXPECT_EQ(!row.expectedName.empty(), has(PD::ATTR_NAME_ENCRYPTION_DRIVE_KEY_NAME))
            << row.label;
        EXPECT_EQ(row.expectedName, text(PD::ATTR_NAME_ENCRYPTION_DRIVE_KEY_NAME)) << row.label;
        EXPECT_EQ(row.volatileKeys, text(PD::ATTR_NAME_ENCRYPTION_DATA_KEYS_VOLATILE)) << row.label;
        EXPECT_EQ(row.backup, text(PD::ATTR_NAME_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP))
            << row.label;
    }
}

// Reads the same drive device twice, without freshController() between, to show that modes the
// second record lacks are removed. 0x3C is 0x04 + 0x08 + 0x10 + 0x20 and turns on all four modes;
// 0x04 leaves mode D alone. The test does not tie the other three bits to particular modes.
TEST_F(PhysicalDriveMediaTest, WriteBufferModesFollowEachRead) {
    const char *const modes[] = {PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_D,
                                 PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_E,
                                 PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_7,
                                 PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_5};
    DriveRecord record = healthyDrive();
    record.miscFlags = 0x3C;
    read(record);
    for (const char *name : modes)
        EXPECT_EQ(std::string(name).replace(0, 10, "ATTR_VALUE_") + "_TRUE", text(name)) << name;
    record.miscFlags = 0x04;
    read(record);
    EXPECT_TRUE(has(modes[0]));
    // Starts at 1 because modes[0], mode D, is the one that stays; its place at the head of the
    // array matters.
    for (size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(has(modes[i])) << modes[i];
}

} // namespace
