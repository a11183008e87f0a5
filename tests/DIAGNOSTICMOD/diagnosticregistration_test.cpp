/*
 * Checks which pairs of device type and operation the diagnostic module registers, and what
 * enabling such a pair does. The first test compares the tables after registration with the
 * expected rows and then registers again; the second enables operations and looks at the lists of
 * the device classes. Registration comes first in both, since enabling depends on the registered
 * pairs. Both run in a fresh process because they assert on state that outlives a single call.
 */
#include "diagnosticregistration.h"

#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "testutil/freshprocess.h"

#include "deviceoperationregistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace RegistrationTest;

namespace {

// The diagnostic module's 26 rows in order, none enabled.
const std::vector<TableRow> DIAGNOSTIC_ROWS = {
    {"ATTR_VALUE_TYPE_ARRAY", "Array", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_ARRAY", "Array", "OPERATION_WRITE_REFRESH_LOGICAL_DRIVES", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_CONFIGURATION_DATA",
     OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO",
     OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_PMS_DATA", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController",
     "OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_DEBUG_LOG", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_READ_LINK_ERRORS", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_RECOVER_CACHE_MODULE",
     OFF},
    {"ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER", "ExternalArrayController",
     "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController", "OPERATION_WRITE_SET_PMS_STATE", OFF},
    {"ATTR_VALUE_TYPE_DRIVE_CAGE", "DriveCage", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_EXPANDER", "Expander", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive", "OPERATION_READ_SSD_CACHE_STATS", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO",
     OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_WRITE_FAIL_PHYSICAL_DRIVE", OFF},
    {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive", "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO",
     OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive",
     "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_SEP", "SEP", "OPERATION_READ_SEP_INFO", OFF},
    {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure",
     "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_HBA", "HostBusAdapter", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
    {"ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", OFF},
};

// The one operation registered for all 12 device types, which lets the second test enable it on
// two classes and compare their objects.
const char *const DIAGNOSTIC_INFO = "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO";

} // namespace

TEST(DiagnosticRegistration, RecordsTheRowsInOrderAndEnablesNone) {
    TestUtil::inFreshProcess([] {
        // Guards the expected table itself: 12 rows for the diagnostic read plus 14 for the other
        // operations make 26.
        ASSERT_EQ(26u, DIAGNOSTIC_ROWS.size());
        Interface::DiagnosticMod::registerOperations();
        expectRegisteredAlone(DIAGNOSTIC_ROWS);
        // Types and operations repeat across the rows, so both counts are of distinct entries: 12
        // device types and 14 operation names. A new row raises them only if it brings a new type
        // or name.
        EXPECT_EQ(12u, deviceTypeTable().count);
        EXPECT_EQ(14u, operationCreatorPool().size());

        // Registering a second time must leave the state as it was, with no doubled rows.
        Snapshot before = snapshot();
        Interface::DiagnosticMod::registerOperations();
        EXPECT_TRUE(before == snapshot());
    });
}

// Each class that gets the diagnostic read enabled holds its own object of
// it; a pair the module never registered is not enabled.
TEST(DiagnosticRegistration, EnablingMakesOneObjectPerClassAndOnlyForRegisteredPairs) {
    TestUtil::inFreshProcess([] {
        Interface::DiagnosticMod::registerOperations();
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_SEP", DIAGNOSTIC_INFO));
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_TAPE_DRIVE", DIAGNOSTIC_INFO));
        // Repeats the first call: enabling an enabled pair still returns true, but the list
        // checked below holds the operation once.
        EXPECT_TRUE(EnableOperation("ATTR_VALUE_TYPE_SEP", DIAGNOSTIC_INFO));
        Core::OperationList &sep = listOf("SEP");
        Core::OperationList &tape = listOf("TapeDrive");
        // The lists are asserted, not just expected, because begin() is dereferenced below and an
        // empty list must end the lambda first.
        ASSERT_EQ(std::vector<std::string>{DIAGNOSTIC_INFO}, namesOf(sep));
        ASSERT_EQ(std::vector<std::string>{DIAGNOSTIC_INFO}, namesOf(tape));
        EXPECT_NE(sep.begin()->get(), tape.begin()->get());

        // The type and the operation are both registered, but in different rows: link errors
        // belong to the array controller. The refusal therefore depends on the pair, and the
        // class's list stays empty.
        EXPECT_FALSE(EnableOperation("ATTR_VALUE_TYPE_HBA", "OPERATION_READ_LINK_ERRORS"));
        EXPECT_TRUE(namesOf(listOf("HostBusAdapter")).empty());
    });
}
