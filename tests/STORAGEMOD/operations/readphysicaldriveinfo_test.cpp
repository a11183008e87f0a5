#include "STORAGEMOD/operations/readphysicaldrivetestsupport.h"

#include "discoverarray.h"
#include "interfacekoralmod.h"
#include "readphysicaldriveinfo.h"
#include "storageidentifiers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SanitizeTest::DRIVE_NUMBER;
using Sim::Bytes;
namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
namespace KM = Interface::KORALMod;

const uint8_t PD_INFO_IDENTIFY = 0x15;
const uint8_t PD_INFO_EXTENDED_DATA = 0x84;
const uint8_t PD_INFO_MNP = 0xA0;

using PhysicalDriveTest::DriveRecord;
using PhysicalDriveTest::putLittle;
using PhysicalDriveTest::stamped;

class ReadPhysicalDriveInfoTest : public PhysicalDriveTest::ReadBench {
protected:
    Operations::ReadPhysicalDriveInfo operation;
};

TEST_F(ReadPhysicalDriveInfoTest, NameTypeAndPasses) {
    EXPECT_EQ("OPERATION_READ_PHYSICAL_DRIVE_INFO", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_READ, operation.type());
    EXPECT_EQ(7u, unsigned(operation.flags()));
}

TEST_F(ReadPhysicalDriveInfoTest, FailedIdentifyStillSucceedsAndClearsConditionalAttributes) {
    const char *const conditional[] = {PD::ATTR_NAME_ERASE_STATUS,
                                       PD::ATTR_NAME_ERASE_PATTERN,
                                       PD::ATTR_NAME_ERASE_PERCENT_COMPLETE,
                                       PD::ATTR_NAME_SANITIZE_ESTIMATED_TIME,
                                       PD::ATTR_NAME_SANITIZE_CRYPTO_SCRAMBLE_ESTIMATED_TIME,
                                       AC::ATTR_NAME_VTX_SUPPORT,
                                       PD::ATTR_NAME_CURRENT_TEMPERATURE,
                                       PD::ATTR_NAME_TEMPERATURE_THRESHOLD,
                                       PD::ATTR_NAME_MAXIMUM_TEMPERATURE,
                                       PD::ATTR_NAME_BOOT_TARGET};
    for (const char *name : conditional)
        SchemaTest::setText(*driveDevice, name, "stale");
    ctrl->queueBmicAnswer(PD_INFO_IDENTIFY, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Operations::ReadPhysicalDriveInfo op;
    Core::OperationReturn result = op.visit(*driveDevice);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
              result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS));
    for (const char *name : conditional)
        EXPECT_FALSE(driveDevice->hasAttribute(name)) << name;
    EXPECT_TRUE(ctrl->bmicCommandsFor(PD_INFO_MNP).empty());
}

TEST_F(ReadPhysicalDriveInfoTest, DriveWithoutArrayControllerReadsControllerTestsAsFalse) {
    Core::DevicePtr lone = (new Schema::ModRoot)->GetSharedThis();
    Schema::PhysicalDrive *orphan =
        new Schema::PhysicalDrive(BmicTest::driveAddress(), DRIVE_NUMBER, 0);
    lone->AddDevice(Core::DevicePtr(orphan));
    orphan = dynamic_cast<Schema::PhysicalDrive *>(SchemaTest::childrenOf(*lone)[0]);
    ASSERT_NE(nullptr, orphan);
    DriveRecord record;
    record.oemId = 1;
    record.connectorMode = 1;
    ctrl->setBmicReply(PD_INFO_IDENTIFY, record.bytes());
    Operations::ReadPhysicalDriveInfo op;
    EXPECT_TRUE(op.visit(*orphan).isSuccess());
    EXPECT_TRUE(ctrl->bmicCommandsFor(PD_INFO_EXTENDED_DATA).empty());
    // Mode 0 without a controller: neither visible nor exposed.
    EXPECT_EQ(PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE,
              orphan->getAttributeAsString(PD::ATTR_NAME_DRIVE_EXPOSED_TO_OS));
}

// --- HBA mask state -----------------------------------------------------------

TEST(ReadPhysicalDriveInfoExposure, MatrixOfModesAndFlags) {
    struct Row {
        const char *label;
        uint8_t mode;
        bool bit14, masked, visible, exposedBit, listedType;
        bool exposed;
    };
    const Row rows[] = {
        {"hba, not masked", 1, false, false, false, false, false, true},
        {"hba, masked", 1, true, true, true, true, true, false},
        {"raid, visible", 0, false, false, true, false, false, true},
        {"raid, visible but masked", 0, false, true, true, false, false, false},
        {"raid, exposed bit without support", 0, false, false, false, true, false, false},
        {"raid, exposed bit with support", 0, true, true, false, true, false, true},
        {"mixed with support, exposed bit", 2, true, true, false, true, false, true},
        {"mixed with support, no exposed bit", 2, true, false, true, false, true, false},
        {"mixed, listed type", 2, false, false, false, false, true, true},
        {"mixed, visible", 2, false, false, true, false, false, true},
        {"mixed, masked", 2, false, true, true, false, true, false},
        {"mixed, nothing", 2, false, false, false, true, false, false},
        {"mode 3", 3, true, false, true, true, true, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.exposed,
                  Operations::ReadPhysicalDriveInfo::exposedToHost(
                      row.mode, row.bit14, row.masked, row.visible, row.exposedBit, row.listedType))
            << row.label;
}

TEST_F(ReadPhysicalDriveInfoTest, MaskStateFromRecordAndControllerMode) {
    struct Row {
        const char *label;
        const char *mixedSupported; // value of the mixed-mode support, or null
        const char *controllerMode; // or null
        uint8_t connectorMode;
        uint32_t flags;
        const char *masked;
        const char *exposed;
    };
    const Row rows[] = {
        {"mixed controller, drive in hba mode, masked",
         AC::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE, nullptr, 1, 0x80,
         PD::ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE, PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE},
        {"raid, visible", nullptr, nullptr, 0, 0x100, PD::ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE,
         PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_TRUE},
        {"hba controller ignores the connector mode", nullptr, AC::ATTR_VALUE_CONTROLLER_MODE_HBA,
         2, 0, PD::ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE,
         PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_TRUE},
        {"connector mode 3 on a mixed controller", AC::ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE,
         nullptr, 3, 0x100, PD::ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_FALSE,
         PD::ATTR_VALUE_DRIVE_EXPOSED_TO_OS_FALSE},
    };
    for (const Row &row : rows) {
        controllerDevice->removeAttribute(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED);
        controllerDevice->removeAttribute(AC::ATTR_NAME_CONTROLLER_MODE);
        if (row.mixedSupported != nullptr)
            setController(AC::ATTR_NAME_HBA_MIXED_MODE_SUPPORTED, row.mixedSupported);
        if (row.controllerMode != nullptr)
            setController(AC::ATTR_NAME_CONTROLLER_MODE, row.controllerMode);
        DriveRecord record;
        record.connectorMode = row.connectorMode;
        record.miscFlags = row.flags;
        read(record);
        EXPECT_EQ(row.masked, text(PD::ATTR_NAME_MASKED_FROM_HBA_HAS_RIS)) << row.label;
        EXPECT_EQ(row.exposed, text(PD::ATTR_NAME_DRIVE_EXPOSED_TO_OS)) << row.label;
    }
}

// --- extended drive data --------------------------------------------------------

TEST_F(ReadPhysicalDriveInfoTest, ExtendedDriveDataSkuStopsAtItsField) {
    setController(AC::ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED,
                  AC::ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_TRUE);
    Bytes reply(26, 0);
    const std::string sku = "SKU4567890123"; // 13 characters, no NUL
    const std::string part = "PN-77";
    std::copy(sku.begin(), sku.end(), reply.begin());
    std::copy(part.begin(), part.end(), reply.begin() + 13);
    ctrl->setBmicReply(PD_INFO_EXTENDED_DATA, reply);
    DriveRecord record;
    record.oemId = 1;
    read(record);
    EXPECT_EQ(sku, text(PD::ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU));
    EXPECT_EQ(part, text(PD::ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_PART_NUMBER));
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(PD_INFO_EXTENDED_DATA);
    ASSERT_EQ(1u, sent.size());
    ASSERT_GE(sent[0].cdb.size(), 10u);
    EXPECT_EQ(Bytes({DRIVE_NUMBER, 0x00, 0x00, 0x01}),
              Bytes(sent[0].cdb.begin() + 2, sent[0].cdb.begin() + 6));
    EXPECT_EQ(0, sent[0].cdb[9]);
}

TEST_F(ReadPhysicalDriveInfoTest, ExtendedDriveDataNotAskedOrNotStored) {
    struct Row {
        const char *label;
        const char *support; // or null
        uint8_t oemId;
        bool fails;
        bool sent;
    };
    const Row rows[] = {
        {"oem id 2", AC::ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_TRUE, 2, false, false},
        {"no support", nullptr, 1, false, false},
        {"support false", AC::ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_FALSE, 1, false, false},
        {"command fails", AC::ATTR_VALUE_EXTENDED_DRIVE_DATA_SUPPORTED_TRUE, 1, true, true},
    };
    for (const Row &row : rows) {
        controllerDevice->removeAttribute(AC::ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED);
        if (row.support != nullptr)
            setController(AC::ATTR_NAME_EXTENDED_DRIVE_DATA_SUPPORTED, row.support);
        SchemaTest::setText(*driveDevice, PD::ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU, "earlier");
        const size_t before = ctrl->bmicCommandsFor(PD_INFO_EXTENDED_DATA).size();
        if (row.fails)
            ctrl->queueBmicAnswer(PD_INFO_EXTENDED_DATA,
                                  Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
        DriveRecord record;
        record.oemId = row.oemId;
        read(record);
        EXPECT_EQ(row.sent ? before + 1 : before,
                  ctrl->bmicCommandsFor(PD_INFO_EXTENDED_DATA).size())
            << row.label;
        EXPECT_EQ("earlier", text(PD::ATTR_NAME_PHYSICAL_DRIVE_OEM_ID_1_SKU)) << row.label;
    }
}

// --- MNP statistics ---------------------------------------------------------------

struct MnpField {
    const char *name;
    size_t offset;
    unsigned width;
};

const MnpField MNP_FIELDS[] = {
    {PD::ATTR_NAME_MNP_SECTORS_READ, 72, 8},
    {PD::ATTR_NAME_MNP_SECTORS_WRITTEN, 96, 8},
    {PD::ATTR_NAME_MNP_HARD_READ_ERRORS, 80, 4},
    {PD::ATTR_NAME_MNP_RETRY_RECOVERED_READ_ERRORS, 84, 4},
    {PD::ATTR_NAME_MNP_ECC_RECOVERED_READ_ERRORS, 88, 8},
    {PD::ATTR_NAME_MNP_HARD_WRITE_ERRORS, 104, 4},
    {PD::ATTR_NAME_MNP_RETRY_RECOVERED_WRITE_ERRORS, 108, 4},
    {PD::ATTR_NAME_MNP_SEEK_COUNT, 112, 8},
    {PD::ATTR_NAME_MNP_SEEK_ERRORS, 120, 8},
    {PD::ATTR_NAME_MNP_HOT_PLUG_COUNT, 182, 4},
    {PD::ATTR_NAME_MNP_FAILED_READ_RECOVERS, 158, 2},
    {PD::ATTR_NAME_MNP_SCSI_BUS_FAULTS, 178, 4},
    {PD::ATTR_NAME_MNP_DRQ_TIME_OUTS, 150, 2},
    {PD::ATTR_NAME_MNP_OTHER_TIME_OUTS, 152, 2},
    {PD::ATTR_NAME_MNP_SPIN_UP_ERRORS, 156, 2},
    {PD::ATTR_NAME_MNP_FORMAT_ERRORS, 162, 2},
    {PD::ATTR_NAME_MNP_NOT_READY_ERRORS, 166, 4},
    {PD::ATTR_NAME_MNP_FAILED_WRITE_RECOVERS, 160, 2},
    {PD::ATTR_NAME_MNP_ABORTED_COMMANDS, 202, 2},
    {PD::ATTR_NAME_MNP_HARDWARE_ERRORS, 200, 2},
    {PD::ATTR_NAME_MNP_MEDIA_FAILURES, 198, 2},
    {PD::ATTR_NAME_MNP_BAD_TARGET_ERRORS, 206, 2},
};

TEST_F(ReadPhysicalDriveInfoTest, MnpCountersOfAllOnesAreNotKeptPerWidth) {
    Bytes allOnes(512, 0);
    for (const MnpField &field : MNP_FIELDS)
        putLittle(allOnes, field.offset, UINT64_MAX, field.width);
    putLittle(allOnes, 68, 0xFFFFFFFFu, 4);
    putLittle(allOnes, 208, 0xFFFFFFFFu, 4);
    ctrl->setBmicReply(PD_INFO_MNP, allOnes);
    read(stamped());
    for (const MnpField &field : MNP_FIELDS)
        EXPECT_FALSE(driveDevice->hasAttribute(field.name)) << field.name;
    // The first two are published whatever they hold.
    EXPECT_EQ("71582788", text(PD::ATTR_NAME_MNP_SERVICE_HOURS));
    EXPECT_EQ("4294967295", text(PD::ATTR_NAME_MNP_PREDICTIVE_FAILURES));

    // One below all ones is a value, at each width.
    Bytes nearlyAllOnes(512, 0);
    for (const MnpField &field : MNP_FIELDS)
        putLittle(nearlyAllOnes, field.offset, UINT64_MAX - 1, field.width);
    ctrl->setBmicReply(PD_INFO_MNP, nearlyAllOnes);
    read(stamped());
    for (const MnpField &field : MNP_FIELDS) {
        const char *expected = field.width == 2   ? "65534"
                               : field.width == 4 ? "4294967294"
                                                  : "18446744073709551614";
        EXPECT_EQ(expected, text(field.name)) << field.name;
    }
}

TEST_F(ReadPhysicalDriveInfoTest, MnpZerosServiceHoursAndRequest) {
    struct Row {
        uint32_t minutes;
        const char *hours;
    };
    const Row rows[] = {{119, "1"}, {120, "2"}, {0, "0"}};
    for (const Row &row : rows) {
        Bytes reply(512, 0);
        putLittle(reply, 68, row.minutes, 4);
        ctrl->setBmicReply(PD_INFO_MNP, reply);
        read(stamped());
        EXPECT_EQ(row.hours, text(PD::ATTR_NAME_MNP_SERVICE_HOURS)) << row.minutes;
        for (const MnpField &field : MNP_FIELDS)
            EXPECT_EQ("0", text(field.name)) << field.name;
    }
    std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommandsFor(PD_INFO_MNP);
    ASSERT_FALSE(sent.empty());
    ASSERT_GE(sent[0].cdb.size(), 10u);
    EXPECT_EQ(Bytes({DRIVE_NUMBER, 0x00, 0x02, 0x00}),
              Bytes(sent[0].cdb.begin() + 2, sent[0].cdb.begin() + 6));
}

TEST_F(ReadPhysicalDriveInfoTest, UnstampedDriveOrFailedCommandKeepsEarlierCounters) {
    SchemaTest::setText(*driveDevice, PD::ATTR_NAME_MNP_SEEK_COUNT, "earlier");
    read(PhysicalDriveTest::healthyDrive());
    EXPECT_TRUE(ctrl->bmicCommandsFor(PD_INFO_MNP).empty());
    ctrl->queueBmicAnswer(PD_INFO_MNP, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    read(stamped());
    EXPECT_EQ(1u, ctrl->bmicCommandsFor(PD_INFO_MNP).size());
    EXPECT_EQ("earlier", text(PD::ATTR_NAME_MNP_SEEK_COUNT));
    EXPECT_FALSE(driveDevice->hasAttribute(PD::ATTR_NAME_MNP_SERVICE_HOURS));
}

// --- unit serial number -------------------------------------------------------------

TEST_F(ReadPhysicalDriveInfoTest, UnitSerialNumberPage) {
    struct Row {
        const char *label;
        uint8_t length;
        std::string text;
        bool published;
        std::string expected;
    };
    const Row rows[] = {
        {"page length 0", 0, "ABC", false, ""},
        {"first byte NUL", 8, std::string("\0BC", 3), false, ""},
        {"NUL ends the text", 20, std::string("ABC\0DEF", 7), true, "ABC"},
        {"trailing blanks stay", 6, "SN01  XY", true, "SN01  "},
    };
    for (const Row &row : rows) {
        freshController(row.label);
        Bytes page(255, 0);
        page[1] = 0x80;
        page[3] = row.length;
        std::copy(row.text.begin(), row.text.end(), page.begin() + 4);
        uint8_t buffer[255];
        answer(VPDPage80(buffer), SanitizeTest::dataReply(page));
        read(DriveRecord());
        EXPECT_EQ(row.published, driveDevice->hasAttribute(PD::ATTR_NAME_VPD80_SERIAL_NUMBER))
            << row.label;
        EXPECT_EQ(row.expected, text(PD::ATTR_NAME_VPD80_SERIAL_NUMBER)) << row.label;
    }
}

} // namespace
