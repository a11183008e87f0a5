/*
 * Checks how a physical drive read settles the drive's status, its RAID restriction and its
 * sanitize capabilities. The tables pair a DriveRecord and controller attributes with the
 * attributes expected after read(). freshController() starts each table row, because attributes
 * set for one row would change the result of the next. The failed-identify test instead reads one
 * device twice on purpose, to see what survives. Besides the attributes, the status table counts
 * controller commands, which shows whether the read went on to fetch statistics.
 */
#include "STORAGEMOD/operations/readphysicaldrivetestsupport.h"

#include "discoverarraycontroller.h"
#include "discoverphysicaldrive.h"
#include "drivesanitize.h"
#include "marketingblocks.h"
#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using PhysicalDriveTest::DriveRecord;
using PhysicalDriveTest::healthyDrive;
using SanitizeTest::DRIVE_NUMBER;
using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;

using Rec = Operations::ReadPhysicalDriveInfo;

// The controller command whose reply is primed and whose uses are counted in the status table;
// both sides must name the same number.
const uint8_t MNP_STATISTICS = 0xA0;

// Adds nothing to ReadBench beyond a suite name of its own.
class PhysicalDriveStatusTest : public PhysicalDriveTest::ReadBench {};

// Status is settled by rules tried in order, and the row labels carry the rule numbers. Several
// rows come in pairs, one that triggers a rule and one that just misses it. For example, extra
// flags 0x600 predict failure while 0x200 alone does not, and more-flags 0x07 predicts failure
// while 0x05, which lacks bit 1, does not.
TEST_F(PhysicalDriveStatusTest, StatusRulesInOrder) {
    struct Row {
        const char *label;
        DriveRecord record;
        bool transient;
        bool largeDrives;
        uint16_t progressWord; // 0: no erase progress reply
        const char *status;
        const char *vtx; // "" : absent
        // True in exactly the rows whose status is OK: with any other status the statistics
        // command must not be sent.
        bool statisticsRead;
    };
    // A record with no device flags set falls under the first rule, where the failure reason picks
    // the status: 0x37 gives the PSA failure and 0x36 the plain one.
    DriveRecord psa = DriveRecord();
    psa.totalBlocks = 1000;
    psa.stamped = 1;
    psa.set(Rec::RECORD_LAST_FAILURE_REASON, 0x37, 1);
    DriveRecord failed = psa;
    failed.set(Rec::RECORD_LAST_FAILURE_REASON, 0x36, 1);
    // Keeps failure reason 0x37, yet bit 1 of the device flags is enough to pass the first rule,
    // so the reason is ignored and the drive is OK.
    DriveRecord secondFlag = psa;
    secondFlag.deviceFlags = 0x02;
    DriveRecord healthy = PhysicalDriveTest::stamped();
    // Returns a changed copy and leaves healthy as it is, so each row differs from the healthy
    // drive by one field.
    const auto with = [&healthy](size_t offset, uint64_t value, unsigned width) {
        DriveRecord record = healthy;
        record.set(offset, value, width);
        return record;
    };
    DriveRecord noBlocks = healthy;
    noBlocks.totalBlocks = 0;
    // All ones in the 32-bit block count means "see the 64-bit count" only when the controller
    // supports large drives. With that support and no big count the size is not valid; without it,
    // 0xFFFFFFFF is taken as an ordinary count.
    DriveRecord bigUnset = healthy;
    bigUnset.totalBlocks = 0xFFFFFFFFu;
    DriveRecord bigSet = bigUnset;
    // 0x123456789 does not fit in 32 bits, so this size can be given only through the 8-byte
    // field.
    bigSet.set(Rec::RECORD_BIG_TOTAL_BLOCKS, 0x123456789ull, 8);
    const Row rows[] = {
        {"C1 failed due to PSA", psa, false, false, 0, PD::ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA, "",
         false},
        {"C1 failed", failed, false, false, 0, PD::ATTR_VALUE_STATUS_FAILED, "", false},
        {"C1 passes on device flag bit 1", secondFlag, false, false, 0, PD::ATTR_VALUE_STATUS_OK,
         "", true},
        {"C2 predictive failure", with(Rec::RECORD_EXTRA_DEVICE_FLAGS, 0x600, 2), false, false, 0,
         PD::ATTR_VALUE_STATUS_PREDICTIVE_FAILURE, "", false},
        {"bit 9 alone is no predictive failure", with(Rec::RECORD_EXTRA_DEVICE_FLAGS, 0x200, 2),
         false, false, 0, PD::ATTR_VALUE_STATUS_OK, "", true},
        {"C3 unrecognized drive", with(Rec::RECORD_VTX_SUPPORT, 4, 1), false, false, 0,
         PD::ATTR_VALUE_STATUS_NOT_SUPPORTED, AC::ATTR_VALUE_VTX_SUPPORT_UNRECOGNIZED_DRIVE, false},
        {"C3 unknown support code", with(Rec::RECORD_VTX_SUPPORT, 200, 1), false, false, 0,
         PD::ATTR_VALUE_STATUS_NOT_SUPPORTED, AC::ATTR_VALUE_VTX_SUPPORT_UNKNOWN, false},
        {"single-ported code is supported", with(Rec::RECORD_VTX_SUPPORT, 1, 1), false, false, 0,
         PD::ATTR_VALUE_STATUS_OK, "", true},
        {"C4 transient data drive", healthy, true, false, 0,
         PD::ATTR_VALUE_STATUS_TRANSIENT_DATA_DRIVE, "", false},
        {"C5 erase completed", with(Rec::RECORD_EXTRA_DEVICE_FLAGS, 0x10, 2), false, false, 0x6403,
         PD::ATTR_VALUE_STATUS_ERASE_COMPLETED, "", false},
        {"C5 erase queued", with(Rec::RECORD_EXTRA_DEVICE_FLAGS, 0x10, 2), false, false, 0x0001,
         PD::ATTR_VALUE_STATUS_QUEUED_FOR_ERASE, "", false},
        {"C5 keeps a zero-flag drive out of C1",
         [&] {
             // The base record has zero flags and reason 0x37, which on its own is the PSA
             // failure. Extra flag 0x10 brings in the erase check, and its result must win.
             DriveRecord record = psa;
             record.set(Rec::RECORD_EXTRA_DEVICE_FLAGS, 0x10, 2);
             return record;
         }(),
         false, false, 0x2A02, PD::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS, "", false},
        {"C7 predictive from more flags", with(Rec::RECORD_MORE_DEVICE_FLAGS, 0x07, 1), false,
         false, 0, PD::ATTR_VALUE_STATUS_PREDICTIVE_FAILURE, "", false},
        {"C7 needs bit 1 or 3", with(Rec::RECORD_MORE_DEVICE_FLAGS, 0x05, 1), false, false, 0,
         PD::ATTR_VALUE_STATUS_OK, "", true},
        {"C8 no blocks", noBlocks, false, false, 0, PD::ATTR_VALUE_STATUS_SIZE_NOT_VALID, "",
         false},
        {"C8 large drive without its big count",
         [&] {
             DriveRecord record = bigUnset;
             return record;
         }(),
         false, true, 0, PD::ATTR_VALUE_STATUS_SIZE_NOT_VALID, "", false},
        {"C9 large drive", bigSet, false, true, 0, PD::ATTR_VALUE_STATUS_OK, "", true},
        {"all ones without large drive support is a count", bigUnset, false, false, 0,
         PD::ATTR_VALUE_STATUS_OK, "", true},
        {"C9 healthy", healthy, false, false, 0, PD::ATTR_VALUE_STATUS_OK, "", true},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        // The transient mark is read from the drive device and not from the record, so it has to
        // be set before read().
        if (row.transient)
            SchemaTest::setText(*driveDevice, PD::ATTR_NAME_TRANSIENT_DATA_DRIVE,
                                PD::ATTR_VALUE_TRANSIENT_DATA_DRIVE_TRUE);
        if (row.largeDrives)
            setController(AC::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                          AC::ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
        // The high byte is the percentage done and the low byte the state: 0x6403 is 100 percent
        // and completed, 0x2A02 is 42 percent and in progress, 0x0001 is 0 percent and queued.
        // Zero can serve as "no reply" since each erase row has a nonzero state.
        if (row.progressWord != 0)
            ctrl->setBmicReply(SanitizeTest::ERASE_PROGRESS,
                               SanitizeTest::progressReply(row.progressWord));
        // Primed for every row, so a count of zero below means the command was not sent, not that
        // it went unanswered.
        ctrl->setBmicReply(MNP_STATISTICS, Bytes(512, 0));
        read(row.record);
        EXPECT_EQ(row.status, text(PD::ATTR_NAME_STATUS)) << row.label;
        EXPECT_EQ(row.vtx, text(AC::ATTR_NAME_VTX_SUPPORT)) << row.label;
        EXPECT_EQ(row.statisticsRead ? 1u : 0u, ctrl->bmicCommandsFor(MNP_STATISTICS).size())
            << row.label;
        // The primed statistics are 512 zero bytes, and the service hours attribute must still be
        // published for them.
        EXPECT_EQ(row.statisticsRead, has(PD::ATTR_NAME_MNP_SERVICE_HOURS)) << row.label;
        if (row.progressWord != 0)
            EXPECT_EQ(std::to_string(row.progressWord >> 8),
                      text(PD::ATTR_NAME_ERASE_PERCENT_COMPLETE))
                << row.label;
        else
            EXPECT_FALSE(has(PD::ATTR_NAME_ERASE_PERCENT_COMPLETE)) << row.label;
    }
}

// Checks when a drive is marked as unsupported for RAID. Support codes 7 and 6 do so themselves.
// Otherwise a shingled drive is restricted, and so are 4K and NVMe drives unless the controller
// supports arrays of them. Support code 3 on a shingled drive publishes its own reason and leaves
// the drive type alone.
TEST_F(PhysicalDriveStatusTest, VtxDriveTypeAndRestrictions) {
    struct Row {
        const char *label;
        DriveRecord record;
        const char *fourK;     // controller flag value, or null
        const char *nvme;      // controller flag value, or null
        const char *driveType; // "earlier": unchanged
        const char *vtx;
    };
    DriveRecord healthy = healthyDrive();
    const auto with = [&healthy](size_t offset, uint64_t value, unsigned width) {
        DriveRecord record = healthy;
        record.set(offset, value, width);
        return record;
    };
    DriveRecord shingled = healthy;
    shingled.miscFlags = 0x800;
    DriveRecord fourK = with(Rec::RECORD_LOGICAL_BLOCK_SIZE, 4096, 2);
    DriveRecord fourKAbsent = fourK;
    // Bit 1 alone is enough to avoid the failed status in the table above, but here it does not
    // count as present, so the 4K restriction is not applied.
    fourKAbsent.deviceFlags = 0x02;
    DriveRecord nvme = with(Rec::RECORD_DEVICE_TYPE, 9, 1);
    DriveRecord shingledVtx = shingled;
    shingledVtx.set(Rec::RECORD_VTX_SUPPORT, 3, 1);
    const Row rows[] = {
        {"smr code", with(Rec::RECORD_VTX_SUPPORT, 7, 1), nullptr, nullptr,
         PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID,
         AC::ATTR_VALUE_VTX_SUPPORT_UNSUPPORTED_SMR_DRIVE},
        {"block size code", with(Rec::RECORD_VTX_SUPPORT, 6, 1), nullptr, nullptr,
         PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID,
         AC::ATTR_VALUE_VTX_SUPPORT_UNSUPPORTED_BLOCK_SIZE},
        {"shingled drive", shingled, nullptr, nullptr,
         PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID, ""},
        {"shingled, other support code", shingledVtx, nullptr, nullptr, "earlier",
         AC::ATTR_VALUE_VTX_SUPPORT_SMALLER_CAPACITY_DRIVE_NOT_SUPPORTED},
        {"4K without 4K arrays", fourK, nullptr, nullptr,
         PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID, ""},
        {"4K with 4K arrays", fourK, "ATTR_VALUE_4K_RAID_SUPPORTED_TRUE", nullptr, "earlier", ""},
        {"4K, not marked present", fourKAbsent, nullptr, nullptr, "earlier", ""},
        {"nvme without nvme arrays", nvme, nullptr, nullptr,
         PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID, ""},
        {"nvme with nvme arrays", nvme, nullptr,
         "ATTR_VALUE_CONTROLLER_SUPPORTS_NVME_CONFIGURATION_TRUE", "earlier", ""},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        if (row.fourK != nullptr)
            setController(AC::ATTR_NAME_4K_RAID_SUPPORTED, row.fourK);
        if (row.nvme != nullptr)
            setController(AC::ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION, row.nvme);
        // Left unchanged when no restriction applies, which tells "not written" apart from
        // "written with another value".
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_DRIVE_TYPE, "earlier");
        read(row.record);
        EXPECT_EQ(row.driveType, text(PD::ATTR_NAME_DRIVE_TYPE)) << row.label;
        EXPECT_EQ(row.vtx, text(AC::ATTR_NAME_VTX_SUPPORT)) << row.label;
    }
}

// After a failed identify the read reports the drive as failed but must not clear the erase mark,
// because it has learned nothing about the erase. Serial number mismatch and block count stay
// absent for the same reason.
TEST_F(PhysicalDriveStatusTest, FailedIdentifyStatusKeepsTheEraseRunningMark) {
    SchemaTest::setText(*driveDevice, PD::ATTR_NAME_SANITIZE_ERASE_RUNNING,
                        PD::ATTR_VALUE_SANITIZE_ERASE_RUNNING_TRUE);
    SchemaTest::setText(*driveDevice, PD::ATTR_NAME_STATUS, PD::ATTR_VALUE_STATUS_OK);
    // Meant for the first read only; the second read below needs its identify to succeed.
    ctrl->queueBmicAnswer(0x15, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    read(DriveRecord());
    EXPECT_EQ(PD::ATTR_VALUE_STATUS_FAILED, text(PD::ATTR_NAME_STATUS));
    EXPECT_TRUE(has(PD::ATTR_NAME_SANITIZE_ERASE_RUNNING));
    EXPECT_FALSE(has(PD::ATTR_NAME_SERIAL_NUMBER_MISMATCH));
    EXPECT_FALSE(has(PD::ATTR_NAME_TOTAL_BLOCKS));

    // An identified drive loses the mark when no erase is running.
    read(healthyDrive());
    // Depends on the first half having left the mark in place on this same device; a fresh
    // controller between the reads would make the check empty.
    EXPECT_FALSE(has(PD::ATTR_NAME_SANITIZE_ERASE_RUNNING));
    EXPECT_EQ(PD::ATTR_VALUE_STATUS_OK, text(PD::ATTR_NAME_STATUS));
}

// --- sanitize capabilities ----------------------------------------------------------

// Every sanitize attribute the capability step may publish, in name order.
const char *const SANITIZE_ATTRIBUTES[] = {
    PD::ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME,
    PD::ATTR_NAME_SANITIZE_ERASE_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_ESTIMATED_TIME,
    PD::ATTR_NAME_SANITIZE_LOCK,
    PD::ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_ERROR,
    PD::ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_LOCK_FREEZE_ERROR,
    PD::ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_METHOD_BLOCK_ERASE_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_METHOD_CRYPTO_SCRAMBLE_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_METHOD_OVERWRITE_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_UNRESTRICTED_SUPPORTED,
    PD::ATTR_NAME_SANITIZE_WHITELISTED_DRIVE,
};

// Compares the full set of published sanitize attributes for each row. Support byte 0x05 gives
// overwrite and crypto scramble, and 0x12 gives block erase. With support byte 0 the one attribute
// left says that erase is not supported, and with the aacraid driver nothing is published although
// the support byte is 0x07.
TEST_F(PhysicalDriveStatusTest, SanitizeCapabilitiesFromTheController) {
    struct Row {
        const char *label;
        const char *driver;
        uint8_t deviceType;
        uint8_t support, policy;
        // Times are published as plain numbers, but the limits differ: an overwrite time of 65535
        // is published and 0 is not, while a crypto time of 65535 is left out. The crypto time
        // does not follow the method flag: the SATA row publishes 30 with crypto scramble
        // unsupported.
        uint16_t overwriteTime, cryptoTime;
        std::vector<std::string> expected; // "name=value" of each ATTR_NAME_SANITIZE_ attribute
    };
    const Row rows[] = {
        {"aacraid driver", "aacraid", 2, 0x07, 0, 5, 5, {}},
        {"no sanitize",
         "zcraid",
         2,
         0x00,
         0,
         5,
         5,
         {"ATTR_NAME_SANITIZE_ERASE_SUPPORTED=ATTR_VALUE_SANITIZE_ERASE_SUPPORTED_FALSE"}},
        {"sas drive gets no lock attributes",
         "zcraid",
         2,
         0x05,
         0x07,
         0xFFFF,
         0xFFFF,
         {"ATTR_NAME_SANITIZE_ERASE_SUPPORTED=ATTR_VALUE_SANITIZE_ERASE_SUPPORTED_TRUE",
          "ATTR_NAME_SANITIZE_ESTIMATED_TIME=65535",
          "ATTR_NAME_SANITIZE_METHOD_BLOCK_ERASE_SUPPORTED=ATTR_VALUE_SANITIZE_METHOD_BLOCK_ERASE_"
          "SUPPORTED_FALSE",
          "ATTR_NAME_SANITIZE_METHOD_CRYPTO_SCRAMBLE_SUPPORTED=ATTR_VALUE_SANITIZE_METHOD_CRYPTO_"
          "SCRAMBLE_SUPPORTED_TRUE",
          "ATTR_NAME_SANITIZE_METHOD_OVERWRITE_SUPPORTED=ATTR_VALUE_SANITIZE_METHOD_OVERWRITE_"
          "SUPPORTED_TRUE",
          "ATTR_NAME_SANITIZE_UNRESTRICTED_SUPPORTED=ATTR_VALUE_SANITIZE_UNRESTRICTED_SUPPORTED_"
          "FALSE",
          "ATTR_NAME_SANITIZE_WHITELISTED_DRIVE=ATTR_VALUE_SANITIZE_WHITELISTED_DRIVE_FALSE"}},
        {"sata drive with freeze lock",
         "zcraid",
         1,
         0x12,
         0x05 | 0x20,
         0,
         30,
         {"ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME=30",
          "ATTR_NAME_SANITIZE_ERASE_SUPPORTED=ATTR_VALUE_SANITIZE_ERASE_SUPPORTED_TRUE",
          "ATTR_NAME_SANITIZE_LOCK=ATTR_VALUE_SANITIZE_LOCK_FREEZE",
          "ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_ERROR=ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_ERROR_TRUE",
          "ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED=ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_"
          "SUPPORTED_FALSE",
          "ATTR_NAME_SANITIZE_LOCK_FREEZE_ERROR=ATTR_VALUE_SANITIZE_LOCK_FREEZE_ERROR_FALSE",
          "ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED=ATTR_VALUE_SANITIZE_LOCK_FREEZE_SUPPORTED_TRUE",
          "ATTR_NAME_SANITIZE_METHOD_BLOCK_ERASE_SUPPORTED=ATTR_VALUE_SANITIZE_METHOD_BLOCK_ERASE_"
          "SUPPORTED_TRUE",
          "ATTR_NAME_SANITIZE_METHOD_CRYPTO_SCRAMBLE_SUPPORTED=ATTR_VALUE_SANITIZE_METHOD_CRYPTO_"
          "SCRAMBLE_SUPPORTED_FALSE",
          "ATTR_NAME_SANITIZE_METHOD_OVERWRITE_SUPPORTED=ATTR_VALUE_SANITIZE_METHOD_OVERWRITE_"
          "SUPPORTED_FALSE",
          "ATTR_NAME_SANITIZE_UNRESTRICTED_SUPPORTED=ATTR_VALUE_SANITIZE_UNRESTRICTED_SUPPORTED_"
          "TRUE",
          "ATTR_NAME_SANITIZE_WHITELISTED_DRIVE=ATTR_VALUE_SANITIZE_WHITELISTED_DRIVE_FALSE"}},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        controllerSanitizes();
        setController(AC::ATTR_NAME_DRIVER_NAME, row.driver);
        // Set for every row, so the SAS row's lack of lock attributes comes from the drive type
        // and not from the controller.
        setController(AC::ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED,
                      "ATTR_VALUE_SANITIZE_LOCK_FREEZE_SUPPORTED_TRUE");
        DriveRecord record = healthyDrive();
        // The fields without a named constant are addressed by literal byte offset: one byte each
        // for support and policy, two for each time.
        record.set(Rec::RECORD_DEVICE_TYPE, row.deviceType, 1)
            .set(1866, row.support, 1)
            .set(2552, row.policy, 1)
            .set(1940, row.overwriteTime, 2)
            .set(1944, row.cryptoTime, 2);
        read(record);
        // Collected in the order of SANITIZE_ATTRIBUTES, so each expected list must keep that
        // order. Comparing whole lists catches an extra attribute as well as a missing one, but a
        // new attribute goes unnoticed until its name is added to the array.
        std::vector<std::string> seen;
        for (const char *name : SANITIZE_ATTRIBUTES)
            if (has(name))
                seen.push_back(std::string(name) + "=" + text(name));
        EXPECT_EQ(row.expected, seen) << row.label;
    }
}

} // namespace
