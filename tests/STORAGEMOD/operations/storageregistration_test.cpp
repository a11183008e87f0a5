#include "storageregistration.h"

#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "testutil/freshprocess.h"

#include "deviceoperation.h"
#include "deviceoperationregistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace RegistrationTest;

namespace {

const char *const INVALID_FIELD_IN_CDB = "ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB";
const char *const INVALID_FIELD_IN_PARAMETER_LIST =
    "ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST";

// The storage module's 90 rows in order.
const std::vector<TableRow> STORAGE_ROWS = {
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_DISCOVER_ARRAY_CONTROLLERS", ON},
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_DISCOVER_HOST_BUS_ADAPTERS", ON},
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY", OFF},
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_WRITE_BUS_RESCAN_TYPE", OFF},
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_WRITE_SET_CAPABILITY_MASK", OFF},
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_WRITE_CACHE_SETTINGS", OFF},
    {"ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot", "OPERATION_DISCOVER_SERVER", OFF},
    {"ATTR_VALUE_TYPE_ARRAY", "Array", "OPERATION_READ_ARRAY_INFO", ON},
    {"ATTR_VALUE_TYPE_ARRAY", "Array", "OPERATION_DISCOVER_LOGICAL_DRIVES", ON},
    {"ATTR_VALUE_TYPE_ARRAY", "Array", "OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE", ON},
    {"ATTR_VALUE_TYPE_ARRAY", "Array", "OPERATION_WRITE_DEVICE_BLINK", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_ARRAY_CONTROLLER_INFO",
     ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_PORTS", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_SENSORS", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_TASKS", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_ARRAYS", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_STORAGE_ENCLOSURES",
     ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_EXPANDERS", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_SEPS", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_PHYSICAL_DRIVES",
     ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_TAPE_DRIVES", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_REMOTE_VOLUMES",
     ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_DISCOVER_STORAGE_VOLUMES",
     ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE", ON},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_DEVICE_LED_INFO", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_BMIC_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_CACHE_SETTINGS", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_DEVICE_BLINK", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_BMIC_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_REENUMERATE", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_REQUERY_PHYSICAL_DEVICE",
     OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_CONTROLLER_OFA_STATUS",
     OFF},
    {"ATTR_VALUE_TYPE_DRIVE_CAGE", "DriveCage", "OPERATION_DISCOVER_PHYSICAL_DRIVES", ON},
    {"ATTR_VALUE_TYPE_DRIVE_CAGE", "DriveCage", "OPERATION_DISCOVER_TAPE_DRIVES", ON},
    {"ATTR_VALUE_TYPE_DRIVE_CAGE", "DriveCage", "OPERATION_WRITE_DEVICE_BLINK", OFF},
    {"ATTR_VALUE_TYPE_EXPANDER", "Expander", "OPERATION_DISCOVER_PHYS", OFF},
    {"ATTR_VALUE_TYPE_EXPANDER", "Expander", "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_EXPANDER", "Expander", "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_EXPANDER", "Expander", "OPERATION_REQUERY_PHYSICAL_DEVICE", OFF},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_READ_LOGICAL_DRIVE_INFO", ON},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_READ_EXPAND_REBUILD_INFO", ON},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_DISCOVER_MIRROR_GROUPS", ON},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_DISCOVER_PARITY_GROUPS", ON},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_WRITE_DEVICE_BLINK", OFF},
    {"ATTR_VALUE_TYPE_MIRROR_GROUP", "MirrorGroup",
     "OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE", ON},
    {"ATTR_VALUE_TYPE_PARITY_GROUP", "ParityGroup",
     "OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE", ON},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_READ_PHYSICAL_DRIVE_INFO", ON},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive",
     "OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE", ON},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_DISCOVER_PHYS", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_READ_EXTENDED_INFO", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_WRITE_DEVICE_BLINK", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_SEND_ATA_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_REQUERY_PHYSICAL_DEVICE", OFF},
    {"ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive", "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive", "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive", "OPERATION_REQUERY_PHYSICAL_DEVICE", OFF},
    {"ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive", "OPERATION_DISCOVER_PHYS", OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_READ_EXTENDED_INFO", ON},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_SEND_ATA_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_PORT", "Port", "OPERATION_ASSOCIATION_PORT_DEVICE", ON},
    {"ATTR_VALUE_TYPE_PORT", "Port", "OPERATION_READ_PORT_INFO", ON},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_DISCOVER_PHYS", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_READ_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_WRITE_SCSI_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_REQUERY_PHYSICAL_DEVICE", OFF},
    {"ATTR_VALUE_TYPE_EXPANDER", "Expander", "OPERATION_SEND_SMP_COMMAND", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure", "OPERATION_DISCOVER_DRIVE_CAGES", ON},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure",
     "OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES", ON},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure", "OPERATION_DISCOVER_EXPANDERS", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure", "OPERATION_DISCOVER_SEPS", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure",
     "OPERATION_READ_STORAGE_ENCLOSURE_INFO", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure", "OPERATION_WRITE_DEVICE_BLINK", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure",
     "OPERATION_ASSOCIATION_STORAGE_ENCLOSURE_PORT", ON},
    {"ATTR_VALUE_TYPE_HBA", "HostBusAdapter", "OPERATION_DISCOVER_STORAGE_ENCLOSURES", ON},
    {"ATTR_VALUE_TYPE_HBA", "HostBusAdapter", "OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES",
     ON},
    {"ATTR_VALUE_TYPE_HBA", "HostBusAdapter", "OPERATION_DISCOVER_STORAGE_VOLUMES", ON},
    {"ATTR_VALUE_TYPE_STORAGE_VOLUME", "StorageVolume",
     "OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE", ON},
    {"ATTR_VALUE_TYPE_STORAGE_VOLUME", "StorageVolume", "OPERATION_DISCOVER_DISK_EXTENTS", ON},
    {"ATTR_VALUE_TYPE_REMOTE_VOLUME", "RemoteVolume",
     "OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER", ON},
    {"ATTR_VALUE_TYPE_SERVER", "Server", "OPERATION_DISCOVER_SLOTS", OFF},
};

// An operation of a name no module uses, to fill the pair table.
class FillerOperation : public Core::DeviceOperation {
public:
    FillerOperation()
        : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}
    std::string name() override { return "OPERATION_TEST_FILLER"; }
    int type() override { return TYPE_WRITE; }
};

} // namespace

TEST(StorageRegistration, RecordsTheRowsInOrderAndEnablesTheMarkedOnes) {
    TestUtil::inFreshProcess([] {
        ASSERT_EQ(90u, STORAGE_ROWS.size());
        Interface::StorageMod::registerOperations();
        expectRegisteredAlone(STORAGE_ROWS);
        EXPECT_EQ(90u, operationPairTable().count);
        EXPECT_EQ(18u, deviceTypeTable().count);
        EXPECT_EQ(1, statusRowsWithText(INVALID_FIELD_IN_CDB));
        EXPECT_EQ(1, statusRowsWithText(INVALID_FIELD_IN_PARAMETER_LIST));

        // A second call adds no pair, prototype or status row.
        Snapshot before = snapshot();
        Interface::StorageMod::registerOperations();
        EXPECT_TRUE(before == snapshot());
    });
}

// Both texts match check condition with illegal request and their sense code
// whatever the command status and the qualifier.
TEST(StorageRegistration, IllegalRequestTextsMatchEveryCommandStatus) {
    TestUtil::inFreshProcess([] {
        Interface::StorageMod::registerOperations();
        struct Case {
            uint16_t commandStatus;
            uint8_t senseKey;
            uint8_t asc;
            uint8_t ascq;
            std::string text;
        };
        const std::string other = SCSIStatus::DEFAULT_FAILURE;
        const Case cases[] = {
            {0x0000, 0x05, 0x24, 0x00, INVALID_FIELD_IN_CDB},
            {0x1234, 0x05, 0x24, 0x7F, INVALID_FIELD_IN_CDB},
            {0x00FF, 0x05, 0x24, 0x00, INVALID_FIELD_IN_CDB},
            {0x0000, 0x05, 0x26, 0x01, INVALID_FIELD_IN_PARAMETER_LIST},
            {0x1234, 0x05, 0x26, 0x00, INVALID_FIELD_IN_PARAMETER_LIST},
            {0x1234, 0x05, 0x25, 0x00, other},
            {0x1234, 0x06, 0x24, 0x00, other},
        };
        for (const Case &c : cases) {
            StatusProbe status(c.commandStatus, 0x02, c.senseKey, c.asc, c.ascq);
            EXPECT_EQ(c.text, status.getStatusText())
                << c.commandStatus << " " << int(c.senseKey) << " " << int(c.asc);
        }
    });
}

// With room for 12 more pairs, rows 13 to 90 are refused: nothing of them is
// written, no creator pooled and no prototype appended, enabled or not.
TEST(StorageRegistration, RowsPastThePairTableCapacityAreRefused) {
    TestUtil::inFreshProcess([] {
        Common::shared_ptr<DeviceOperationCreatorBase> filler =
            newOperationCreator<FillerOperation>();
        for (unsigned int i = 0; i < OPERATION_PAIR_CAPACITY - 12; ++i)
            ASSERT_TRUE(RegisterOperation("T_FILL_" + std::to_string(i), filler, false));
        Interface::StorageMod::registerOperations();

        ASSERT_EQ(static_cast<unsigned int>(OPERATION_PAIR_CAPACITY), operationPairTable().count);
        std::vector<std::string> pairs = recordedPairs();
        std::vector<std::string> stored(pairs.end() - 12, pairs.end());
        std::vector<std::string> first12;
        for (size_t i = 0; i < 12; ++i)
            first12.push_back(std::string(STORAGE_ROWS[i].type) + " " + STORAGE_ROWS[i].operation);
        EXPECT_EQ(first12, stored);
        EXPECT_EQ(13u, pooledNames().size());
        EXPECT_EQ(std::vector<std::string>{"OPERATION_READ_ARRAY_CONTROLLER_INFO"},
                  namesOf(listOf("ArrayController")));
        EXPECT_TRUE(namesOf(listOf("DriveCage")).empty());
        EXPECT_TRUE(namesOf(listOf("RemoteVolume")).empty());
        EXPECT_FALSE(
            EnableOperation("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "OPERATION_DISCOVER_ARRAYS"));
        EXPECT_TRUE(namesOf(listOf("ArrayController")).size() == 1);
    });
}
