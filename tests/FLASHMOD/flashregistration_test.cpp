/*
 * Checks what the flash module puts into the process-wide registration tables: the device and
 * operation pairs, the operation creators and one status row for flash errors. Two entry points
 * share a guard that can be taken once per process, so the test bodies run in a fresh process and
 * start from unregistered tables. Registration alone enables nothing; the later tests call
 * EnableOperation and then look at the operation list of the device type. FLASH_ROWS is the
 * expected table, and its order matters because a test takes a prefix of it.
 */
#include "flashregistration.h"

#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "testutil/freshprocess.h"

#include "deviceoperationregistration.h"
#include "writebackgroundactivity.h"
#include "writeflasharraycontrollerfirmware.h"
#include "writesoftresetarraycontroller.h"
#include "writetoggleactiveromimage.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace RegistrationTest;

namespace {

// The flash module's 22 rows in order, none enabled; row 14 repeats row 11.
const std::vector<TableRow> FLASH_ROWS = {
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_FLASH_NVRAM", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_NVRAM", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_FLASH_FBWC", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_FLASH_SEP_FIRMWARE",
     OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE", OFF},
    {"ATTR_VALUE_TYPE_HBA", "HostBusAdapter", "OPERATION_WRITE_FLASH_SEP_FIRMWARE", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_WRITE_FLASH_SEP_FIRMWARE", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_WRITE_FLASH_SES_FIRMWARE", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_WRITE_RESET_SEP", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_WRITE_FLASH_SES_FIRMWARE", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER",
     OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_WRITE_FLASH_PHYSICAL_DRIVE",
     OFF},
    {"ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive", "OPERATION_WRITE_FLASH_TAPE_DRIVE", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_SENSE_DEFERRED_UPDATE_STATUS",
     OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive",
     "OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE", OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_WRITE_FLASH_PHYSICAL_DRIVE", OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure", "OPERATION_WRITE_FLASH_BACKPLANE_PIC",
     OFF},
};

// The status text that a matching flash error is translated to; the helper below looks it up both
// in the table and through a probe.
const char *const FLASH_ERROR = "ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR";

// Plain functions without arguments, so that the test can keep either entry point in a function
// pointer and swap their order.
void full() { Interface::FlashMod::registerOperations(); }
void controllerFirmware() { Interface::FlashMod::registerControllerFirmwareOperation(); }

// The flash-error row is the one row with the text, at the end of the
// table, and matches command status 255 with check condition, illegal
// request, sense code 0x2C and any qualifier, nothing else.
void expectOneFlashErrorRowAtTheEnd() {
    // Counting by text catches a second copy of the row, which the look at the last row below
    // would not notice.
    EXPECT_EQ(1, statusRowsWithText(FLASH_ERROR));
    std::vector<std::string> rows = snapshot().statusRows;
    // Calling back() on an empty vector is undefined, so the helper returns here when there are no
    // rows.
    ASSERT_FALSE(rows.empty());
    // The numbers are decimal: 44 is sense code 0x2C, and the closing 255 stands for any
    // qualifier, not for the value 255.
    EXPECT_EQ("255/2/5/44/255=" + std::string(FLASH_ERROR), rows.back());
    // The first two cases differ only in the qualifier and both match. 0xFFFF has 255 in its low
    // byte and still must not match, so the command status is compared in full width and not cut
    // to eight bits.
    const struct {
        uint16_t command;
        uint8_t asc, ascq;
        bool flashError;
    } cases[] = {
        {0x00FF, 0x2C, 0x11, true},  {0x00FF, 0x2C, 0x00, true},  {0x00FF, 0x2D, 0x00, false},
        {0x0001, 0x2C, 0x00, false}, {0x0000, 0x2C, 0x11, false}, {0x1234, 0x2C, 0x11, false},
        {0xFFFF, 0x2C, 0x00, false},
    };
    // The expected flag is compared with whether the text came out, so a negative case passes with
    // whatever other text the probe yields.
    for (const auto &c : cases)
        EXPECT_EQ(c.flashError,
                  std::string(FLASH_ERROR) ==
                      StatusProbe(c.command, 0x02, 0x05, c.asc, c.ascq).getStatusText())
            << "command status " << c.command << ", ASC " << int(c.asc) << ", ASCQ " << int(c.ascq);
}

} // namespace

// Whichever entry point runs first takes the one guard and does its work;
// the other then does nothing.
TEST(FlashRegistration, TheFirstEntryPointDecides) {
    // One order of the two entry points, with the number of leading FLASH_ROWS that must be
    // registered after the first call.
    struct Case {
        const char *name;
        void (*first)();
        void (*second)();
        size_t rows; // rows of FLASH_ROWS that end up registered
    };
    // The single row of the second case is the first of FLASH_ROWS, the controller firmware flash
    // on the array controller; calling the full registration afterwards must not add the other 21.
    const Case cases[] = {
        {"full table first", &full, &controllerFirmware, 22},
        {"controller firmware first", &controllerFirmware, &full, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The guard cannot be released again, so without a process of its own the second case
        // would find it already taken by the first.
        TestUtil::inFreshProcess([&c] {
            // Keeps the prefix taken below within the vector: begin() + 22 is valid only while
            // there are at least 22 rows.
            ASSERT_EQ(22u, FLASH_ROWS.size());
            c.first();
            std::vector<TableRow> registered(FLASH_ROWS.begin(), FLASH_ROWS.begin() + c.rows);
            expectRegisteredAlone(registered);
            expectOneFlashErrorRowAtTheEnd();

            // Neither the other entry point, nor a repeat of the first, nor a direct request for
            // the status row may change the tables. The direct request returns false because the
            // row is already there.
            Snapshot before = snapshot();
            c.second();
            c.first();
            EXPECT_FALSE(registerDeviceFlashErrorStatus());
            EXPECT_TRUE(before == snapshot());
        });
    }
}

TEST(FlashRegistration, FullTableCountsAndTheRepeatedPairEnablesOnce) {
    TestUtil::inFreshProcess([] {
        full();
        // The 22 rows hold 21 different pairs, since SEP with the SES firmware flash occurs twice.
        // They name 7 device types and 16 operations; the background activity operation, for
        // example, serves three types but has one creator.
        EXPECT_EQ(21u, operationPairTable().count);
        EXPECT_EQ(7u, deviceTypeTable().count);
        EXPECT_EQ(16u, operationCreatorPool().size());

        // Enabling a pair that is already enabled still reports success, but the list must hold
        // the operation once.
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_SEP", "OPERATION_WRITE_FLASH_SES_FIRMWARE"));
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_SEP", "OPERATION_WRITE_FLASH_SES_FIRMWARE"));
        EXPECT_EQ(std::vector<std::string>{"OPERATION_WRITE_FLASH_SES_FIRMWARE"},
                  namesOf(listOf("SEP")));
    });
}

// Enabled by a caller, the controller rows put the operations themselves into
// the array controller's list, in the order enabled, each of its own class.
TEST(FlashRegistration, EnabledControllerRowsAreTheOperationsThemselves) {
    TestUtil::inFreshProcess([] {
        full();
        // These are rows 1, 6, 7 and 8 of FLASH_ROWS, in that order.
        const std::vector<std::string> names = {
            "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE",
            "OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE",
            "OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER",
            "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE",
        };
        for (const std::string &name : names)
            EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", name)) << name;
        EXPECT_EQ(names, namesOf(listOf("ArrayController")));
        // Has to stay in step with names above, as the comparison below goes position by position.
        const std::vector<std::type_index> classes = {
            typeid(Operations::WriteFlashArrayControllerFirmware),
            typeid(Operations::WriteToggleActiveRomImage),
            typeid(Operations::WriteSoftResetArrayController),
            typeid(Operations::WriteBackgroundActivity),
        };
        std::vector<std::type_index> listed;
        // Applying typeid to the pointed-to object gives its actual class, which tells the real
        // operation from another class registered under the same name.
        for (const Core::DeviceOperationPtr &operation : listOf("ArrayController"))
            listed.push_back(typeid(*operation));
        EXPECT_TRUE(classes == listed);
        // The background activity operation is enabled for two further device types through their
        // own pairs; the list of the second must hold it and nothing that was enabled for the
        // array controller.
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_SEP",
                                    "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE"));
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE",
                                    "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE"));
        EXPECT_EQ(std::vector<std::string>{"OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE"},
                  namesOf(listOf("NonZentaArrayPhysicalDrive")));
    });
}
