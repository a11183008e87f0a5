#include "STORAGEMOD/operations/readphysicaldrivetestsupport.h"

#include "discoverarray.h"
#include "driveidentification.h"
#include "globalcapabilitymask.h"
#include "marketingblocks.h"
#include "readarraycontrollerinfo.h"
#include "scsicmds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using PhysicalDriveTest::DriveRecord;
using PhysicalDriveTest::healthyDrive;
using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;

using Rec = Operations::ReadPhysicalDriveInfo;

class PhysicalDriveDetailsTest : public PhysicalDriveTest::ReadBench {
protected:
    void TearDown() override {
        Interface::StorageMod::GlobalCapabilityMaskClass::m_PDriveControllerInfo = false;
        PhysicalDriveTest::ReadBench::TearDown();
    }
    // The drive's unit serial number page holds text.
    void unitSerial(const std::string &serial) {
        Bytes page(255, 0);
        page[1] = 0x80;
        page[3] = uint8_t(serial.size());
        std::copy(serial.begin(), serial.end(), page.begin() + 4);
        uint8_t buffer[255];
        answer(VPDPage80(buffer), SanitizeTest::dataReply(page));
    }
};

TEST_F(PhysicalDriveDetailsTest, Sizes) {
    struct Row {
        const char *label;
        uint16_t blockSize;
        uint32_t blocks, reserved;
        uint8_t exponent;
        const char *totalKb, *risKb, *native;
    };
    const Row rows[] = {
        {"two terabyte disk", 512, 1953525168u, 64, 0, "976762584", "32", "512"},
        {"eight logical blocks per physical", 512, 1000, 0, 3, "500", "0", "4096"},
        {"exponent taken modulo 32", 4096, 8, 1, 33, "32", "4", "8192"},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        DriveRecord record = healthyDrive();
        record.totalBlocks = row.blocks;
        record.set(Rec::RECORD_LOGICAL_BLOCK_SIZE, row.blockSize, 2)
            .set(Rec::RECORD_RESERVED_BLOCKS, row.reserved, 4)
            .set(Rec::RECORD_BLOCKS_PER_PHYSICAL_EXPONENT, row.exponent, 1);
        read(record);
        EXPECT_EQ(std::to_string(row.blocks), text(PD::ATTR_NAME_TOTAL_BLOCKS)) << row.label;
        EXPECT_EQ(row.totalKb, text(PD::ATTR_NAME_TOTAL_KB)) << row.label;
        EXPECT_EQ(std::to_string(row.reserved), text(PD::ATTR_NAME_RIS_BLOCKS)) << row.label;
        EXPECT_EQ(row.risKb, text(PD::ATTR_NAME_RIS_KB)) << row.label;
        EXPECT_EQ(std::to_string(row.blockSize), text(PD::ATTR_NAME_BLOCK_SIZE)) << row.label;
        EXPECT_EQ(row.native, text(PD::ATTR_NAME_NATIVE_BLOCK_SIZE)) << row.label;
        EXPECT_EQ(Operations::getMarketingBlocks(*driveDevice),
                  text(PD::ATTR_NAME_MARKETING_BLOCKS))
            << row.label;
    }
}

TEST_F(PhysicalDriveDetailsTest, IdentityStringsKeepTheirPadding) {
    struct Row {
        const char *label;
        bool longIds;
        std::string vpd; // "" : the page is not answered with a serial number
        const char *model;
        const char *mismatch;
    };
    const Row rows[] = {
        {"padded serial equals the page", false, "SN42    ", "MODEL-SHORT  ",
         PD::ATTR_VALUE_SERIAL_NUMBER_MISMATCH_FALSE},
        {"trimmed page differs", false, "SN42", "MODEL-SHORT  ",
         PD::ATTR_VALUE_SERIAL_NUMBER_MISMATCH_TRUE},
        {"long product id", true, "SN42    ", "LONG PRODUCT IDENTIFIER",
         PD::ATTR_VALUE_SERIAL_NUMBER_MISMATCH_FALSE},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        if (row.longIds)
            setController(AC::ATTR_NAME_DRIVE_LONG_PRODUCT_ID_SUPPORT,
                          AC::ATTR_VALUE_DRIVE_LONG_PRODUCT_ID_SUPPORT_TRUE);
        unitSerial(row.vpd);
        DriveRecord record = healthyDrive();
        record.setText(Rec::RECORD_SERIAL_NUMBER, "SN42    ")
            .setText(Rec::RECORD_DRIVE_MODEL, "MODEL-SHORT  ")
            .setText(Rec::RECORD_LONG_PRODUCT_ID, "LONG PRODUCT IDENTIFIER");
        read(record);
        EXPECT_EQ("SN42    ", text(PD::ATTR_NAME_SERIAL_NUMBER)) << row.label;
        EXPECT_EQ(row.model, text(PD::ATTR_NAME_DRIVE_MODEL)) << row.label;
        EXPECT_EQ(row.mismatch, text(PD::ATTR_NAME_SERIAL_NUMBER_MISMATCH)) << row.label;
    }
}

TEST_F(PhysicalDriveDetailsTest, FirmwareRequirement) {
    struct Row {
        const char *label;
        std::string firmware, minimum;
        const char *required;
        const char *minimumText; // "" : absent
    };
    const Row rows[] = {
        {"equal", "HPD4", "HPD4", PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_FALSE, "HPD4"},
        {"sorts before", "HPD3", "HPD4", PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE, "HPD4"},
        {"prefix sorts first", "HPD", "HPD4", PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE, "HPD4"},
        {"byte-wise, unsigned",
         "\xE0"
         "1",
         "A1", PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_FALSE, "A1"},
        {"padded minimum", "0005", " 0006 ", PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE, "0006"},
        {"no minimum", "0001", "", PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_FALSE, ""},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        DriveRecord record = healthyDrive();
        record.setText(Rec::RECORD_FIRMWARE_REVISION, row.firmware)
            .setText(Rec::RECORD_MIN_GOOD_FIRMWARE, row.minimum);
        read(record);
        EXPECT_EQ(row.required, text(PD::ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE)) << row.label;
        EXPECT_EQ(row.minimumText, text(PD::ATTR_NAME_MIN_GOOD_FIRMWARE_REVISION)) << row.label;
        EXPECT_EQ(row.firmware, text(PD::ATTR_NAME_FIRMWARE_REVISION)) << row.label;
    }
}

TEST(PhysicalDriveFirmwareQuirks, RowAppliesOnlyWithoutAReportedMinimum) {
    const std::vector<Operations::FirmwareQuirk> quirks = {
        {"MODEL A", {"0001", "0002", "0003"}, "0004"}};
    EXPECT_EQ("0004", Rec::minimumGoodRevision("MODEL A", "0002", "", quirks));
    EXPECT_EQ("0009", Rec::minimumGoodRevision("MODEL A", "0002", "0009", quirks));
    EXPECT_EQ("", Rec::minimumGoodRevision("MODEL A", "0005", "", quirks));
    EXPECT_EQ("", Rec::minimumGoodRevision("MODEL B", "0002", "", quirks));
}

// The built-in row: a drive of its model at one of its three revisions that
// reports no minimum gets the row's minimum and needs the update; another
// revision or model gets neither, and a minimum the drive reports wins.
TEST_F(PhysicalDriveDetailsTest, TheBuiltInQuirkRow) {
    const std::vector<Operations::FirmwareQuirk> &quirks = Rec::firmwareQuirks();
    ASSERT_EQ(1u, quirks.size());
    for (const std::string &revision : quirks[0].revisions)
        EXPECT_LE(revision.size(), 8u) << revision;
    EXPECT_LE(quirks[0].minimum.size(), 8u);

    struct Row {
        const char *label;
        std::string model, firmware, minimum;
        const char *required;
        const char *minimumText; // "" : absent
    };
    const char *T = PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE;
    const char *F = PD::ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_FALSE;
    const std::string MODEL = "ZENTA   ZX300 SAS";
    const Row rows[] = {
        {"first revision", MODEL, "ZD01", "", T, "ZD04"},
        {"second revision", MODEL, "ZD02", "", T, "ZD04"},
        {"third revision, padded model", "  " + MODEL + "  ", "ZD03", "", T, "ZD04"},
        {"the minimum itself", MODEL, "ZD04", "", F, ""},
        {"a later revision", MODEL, "ZD05", "", F, ""},
        {"another model", "ZENTA   ZX600 SAS", "ZD01", "", F, ""},
        {"the drive's own minimum", MODEL, "ZD01", "ZD01", F, "ZD01"},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        DriveRecord record = healthyDrive();
        record.setText(Rec::RECORD_DRIVE_MODEL, row.model)
            .setText(Rec::RECORD_FIRMWARE_REVISION, row.firmware)
            .setText(Rec::RECORD_MIN_GOOD_FIRMWARE, row.minimum);
        read(record);
        EXPECT_EQ(row.required, text(PD::ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE)) << row.label;
        EXPECT_EQ(row.minimumText, text(PD::ATTR_NAME_MIN_GOOD_FIRMWARE_REVISION)) << row.label;
    }
}

TEST_F(PhysicalDriveDetailsTest, FurtherIdentifiersAndHealth) {
    struct Row {
        const char *label;
        uint8_t type;
        uint32_t rpm;
        uint8_t evenMore;
        const char *speed; // "" : absent
        const char *ncqCapable;
        const char *ncqEnabled;
    };
    const Row rows[] = {
        {"rounded to the hundred", 2, 7199, 0xC0, "7200", "", ""},
        {"halves round up", 1, 7150, 0x00, "7200", PD::ATTR_VALUE_NCQ_CAPABLE_FALSE, ""},
        {"solid state", 1, 1, 0xC0, "", PD::ATTR_VALUE_NCQ_CAPABLE_TRUE,
         PD::ATTR_VALUE_NCQ_ENABLED_TRUE},
        {"nvme", 9, 15000, 0x40, "", "", ""},
        {"sata, capable not enabled", 1, 5400, 0x40, "5400", PD::ATTR_VALUE_NCQ_CAPABLE_TRUE,
         PD::ATTR_VALUE_NCQ_ENABLED_FALSE},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        unitSerial("SN");
        if (row.type == 1 && row.rpm == 1) {
            // The solid-state drive's own wear statistics, asked without a gauge.
            uint8_t page[512];
            for (uint8_t statistics : {uint8_t(0x01), uint8_t(0x07)})
                answer(ATAReadLogExt(0x04, statistics, 1, page, sizeof(page)),
                       SanitizeTest::checkCondition(5, 0x24, 0));
        }
        DriveRecord record = healthyDrive();
        record.set(Rec::RECORD_DEVICE_TYPE, row.type, 1)
            .set(Rec::RECORD_RPM, row.rpm, 4)
            .set(Rec::RECORD_EVEN_MORE_DEVICE_FLAGS, row.evenMore, 1);
        read(record);
        EXPECT_EQ(row.speed, text(PD::ATTR_NAME_ROTATIONAL_SPEED)) << row.label;
        EXPECT_EQ(row.ncqCapable, text(PD::ATTR_NAME_NCQ_CAPABLE)) << row.label;
        EXPECT_EQ(row.ncqEnabled, text(PD::ATTR_NAME_NCQ_ENABLED)) << row.label;
    }

    ctrl->setBmicReply(0xA0, Bytes(512, 0));
    DriveRecord record = healthyDrive();
    record.stamped = 1;
    record.set(Rec::RECORD_WWID, 0x0102030405060708ull, 8)
        .set(Rec::RECORD_PHY_COUNT, 2, 2)
        .set(Rec::RECORD_PATH_PRESENT_MAP, 0x01, 1)
        .set(Rec::RECORD_PATH_FAILURE_MAP, 0x02, 1)
        .set(Rec::RECORD_EXTRA_DEVICE_FLAGS, 0x40, 2);
    read(record);
    EXPECT_EQ("0807060504030201", text(PD::ATTR_NAME_WWID));
    EXPECT_EQ(PD::ATTR_VALUE_STAMPED_YES, text(PD::ATTR_NAME_STAMPED));
    EXPECT_EQ(PD::ATTR_VALUE_LAST_FAILURE_REASON_NO_FAILURE,
              text(PD::ATTR_NAME_LAST_FAILURE_REASON));
    EXPECT_EQ("2", text(PD::ATTR_NAME_PHY_COUNT));
    EXPECT_EQ(PD::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE,
              text(PD::ATTR_NAME_MULTI_DOMAIN_STATUS));
    EXPECT_EQ(PD::ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_TRUE,
              text(PD::ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER));

    freshController("zero identifiers");
    read(healthyDrive());
    EXPECT_FALSE(has(PD::ATTR_NAME_WWID));
    EXPECT_EQ(PD::ATTR_VALUE_STAMPED_NO, text(PD::ATTR_NAME_STAMPED));
    EXPECT_FALSE(has(PD::ATTR_NAME_MULTI_DOMAIN_STATUS));
    EXPECT_EQ(PD::ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_FALSE,
              text(PD::ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER));
}

TEST_F(PhysicalDriveDetailsTest, TemperaturesAndRapidParity) {
    struct Row {
        const char *label;
        uint8_t current, threshold, maximum;
        const char *vendor; // or null
        bool rpiSupported;
        uint16_t extra;
        const char *currentText, *thresholdText, *maximumText, *rpi;
    };
    const Row rows[] = {
        {"all read", 35, 60, 48, nullptr, true, 0x4000, "35", "60", "48",
         PD::ATTR_VALUE_RPI_CAPABLE_TRUE},
        {"not reported", 0xFF, 0, 0, nullptr, true, 0, "", "", "",
         PD::ATTR_VALUE_RPI_CAPABLE_FALSE},
        {"maker without a maximum", 0, 1, 60, "Tremba", false, 0x4000, "", "1", "", ""},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_CURRENT_TEMPERATURE, "99");
        if (row.vendor != nullptr)
            setController(AC::ATTR_NAME_CONTROLLER_VENDOR_ID, row.vendor);
        if (row.rpiSupported)
            setController(AC::ATTR_NAME_RAPID_PARITY_INITIALIZATION_SUPPORTED,
                          AC::ATTR_VALUE_RAPID_PARITY_INITIALIZATION_SUPPORTED_TRUE);
        DriveRecord record = healthyDrive();
        record.set(Rec::RECORD_CURRENT_TEMPERATURE, row.current, 1)
            .set(Rec::RECORD_TEMPERATURE_THRESHOLD, row.threshold, 1)
            .set(Rec::RECORD_MAXIMUM_TEMPERATURE, row.maximum, 1)
            .set(Rec::RECORD_EXTRA_DEVICE_FLAGS, row.extra, 2);
        read(record);
        EXPECT_EQ(row.currentText, text(PD::ATTR_NAME_CURRENT_TEMPERATURE)) << row.label;
        EXPECT_EQ(row.thresholdText, text(PD::ATTR_NAME_TEMPERATURE_THRESHOLD)) << row.label;
        EXPECT_EQ(row.maximumText, text(PD::ATTR_NAME_MAXIMUM_TEMPERATURE)) << row.label;
        EXPECT_EQ(row.rpi, text(PD::ATTR_NAME_RPI_CAPABLE)) << row.label;
    }
}

TEST_F(PhysicalDriveDetailsTest, CreatingControllerOnlyWhenSwitchedOn) {
    read(healthyDrive());
    EXPECT_FALSE(has(PD::ATTR_NAME_RIS_VALID));
    Interface::StorageMod::GlobalCapabilityMaskClass::m_PDriveControllerInfo = true;
    // An unstamped drive has no reserved area to read.
    read(healthyDrive());
    EXPECT_EQ(PD::ATTR_VALUE_RIS_VALID_FALSE, text(PD::ATTR_NAME_RIS_VALID));
    EXPECT_FALSE(has(PD::ATTR_NAME_CREATING_CONTROLLER_SERIAL_NUMBER));
}

// --- boot target, self-encrypting state, unsupported reasons -------------------------

TEST_F(PhysicalDriveDetailsTest, BootTargetBySecondaryVolume) {
    const std::string id = "0102030405060708090A0B0C0D0E0F10";
    DriveRecord record = healthyDrive();
    Bytes raw;
    for (int i = 1; i <= 16; ++i)
        raw.push_back(uint8_t(i));
    record.setText(Rec::RECORD_DEVICE_UNIQUE_ID, std::string(raw.begin(), raw.end()));
    SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_BOOT_VOLUME_PRIMARY, "OTHER");
    SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_BOOT_VOLUME_SECONDARY, id);
    read(record);
    EXPECT_EQ(PD::ATTR_VALUE_BOOT_TARGET_TRUE, text(PD::ATTR_NAME_BOOT_TARGET));

    controllerDevice->removeAttribute(AC::ATTR_NAME_BOOT_VOLUME_SECONDARY);
    read(record);
    EXPECT_FALSE(has(PD::ATTR_NAME_BOOT_TARGET));
}

TEST_F(PhysicalDriveDetailsTest, SelfEncryptingState) {
    struct Row {
        uint32_t features;
        const char *sed;
        const char *security; // "" : absent
    };
    const Row rows[] = {
        {0x31, PD::ATTR_VALUE_DRIVE_FEATURE_SED_TRUE,
         PD::ATTR_VALUE_DRIVE_SED_SECURITY_STATUS_OWNED_AND_LOCKED},
        {0x11, PD::ATTR_VALUE_DRIVE_FEATURE_SED_TRUE,
         PD::ATTR_VALUE_DRIVE_SED_SECURITY_STATUS_OWNED_AND_UNLOCKED},
        {0x01, PD::ATTR_VALUE_DRIVE_FEATURE_SED_TRUE,
         PD::ATTR_VALUE_DRIVE_SED_SECURITY_STATUS_SECURITY_NOT_ENABLED},
        {0x30, PD::ATTR_VALUE_DRIVE_FEATURE_SED_FALSE, ""},
    };
    setController(AC::ATTR_NAME_SED_INFO_SUPPORTED, AC::ATTR_VALUE_SED_INFO_SUPPORTED_TRUE);
    for (const Row &row : rows) {
        DriveRecord record = healthyDrive();
        record.set(Rec::RECORD_DRIVE_FEATURE_FLAGS, row.features, 4);
        read(record);
        EXPECT_EQ(row.sed, text(PD::ATTR_NAME_DRIVE_FEATURE_SED)) << row.features;
        EXPECT_EQ(row.security, text(PD::ATTR_NAME_DRIVE_SED_SECURITY_STATUS)) << row.features;
    }
    // A failed identify still reads the zero record.
    ctrl->queueBmicAnswer(0x15, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    read(DriveRecord());
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_FEATURE_SED_FALSE, text(PD::ATTR_NAME_DRIVE_FEATURE_SED));
}

TEST_F(PhysicalDriveDetailsTest, UnsupportedReasons) {
    struct Row {
        uint8_t vtx;
        uint16_t reasons;
        std::vector<std::string> expected;
        bool published;
    };
    const Row rows[] = {
        {4,
         0x0021,
         {PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_FORMAT,
          PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNKNOWN},
         true},
        {2,
         0x801E,
         {PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_SECURITY,
          PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_BACKPLANE,
          PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_CONTROLLER,
          PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_SWRAID_NVME,
          PD::ATTR_VALUE_DRIVE_UNSUPPORTED_REASON_UNKNOWN},
         true},
        {0, 0x0021, {}, false},
        {4, 0x0000, {}, false},
    };
    for (const Row &row : rows) {
        freshController(std::to_string(row.vtx) + "/" + std::to_string(row.reasons));
        DriveRecord record = healthyDrive();
        record.set(Rec::RECORD_VTX_SUPPORT, row.vtx, 1)
            .set(Rec::RECORD_UNSUPPORTED_REASON, row.reasons, 2);
        read(record);
        ASSERT_EQ(row.published, has(PD::ATTR_NAME_DRIVE_UNSUPPORTED_REASON)) << row.reasons;
        if (!row.published)
            continue;
        const Core::AttributeValue value =
            driveDevice->getAttribute(PD::ATTR_NAME_DRIVE_UNSUPPORTED_REASON);
        const Core::AttributeValueList *list = value.get<Core::AttributeValueList>();
        ASSERT_NE(nullptr, list);
        std::vector<std::string> seen;
        for (Core::AttributeValueList::const_iterator it = list->begin(); it != list->end(); ++it)
            seen.push_back(it->text());
        EXPECT_EQ(row.expected, seen) << row.reasons;
    }
}

} // namespace
