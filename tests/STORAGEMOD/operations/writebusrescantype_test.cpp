/*
 * Checks the write that turns one of three named values into two process-wide flags, one for bus
 * scans in general and one for the scans discovery makes. A test puts the flags in a known state
 * with setBusRescanType, visits a module root with the operation, and compares the returned
 * status, the flags, the log line and the argument description. The last test goes through
 * registration and enabling instead of calling the operation directly. Tests that depend on the
 * untouched start state, or that change the registration, run in a fresh process.
 */
#include "writebusrescantype.h"

#include "STORAGEMOD/operations/argumentdescriptiontestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "testutil/freshprocess.h"
#include "testutil/logcapture.h"

#include "busscans.h"
#include "interfacekoralmod.h"
#include "schemamodroot.h"
#include "storagedevicetypes.h"
#include "storageoperationnames.h"
#include "storageregistration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace KM = Interface::KORALMod;
using ArgumentDescriptionTest::Lines;
using Core::DeviceOperation;

const char *const RESCAN_TYPE = "ATTR_NAME_BUS_RESCAN_TYPE";

// The description with the marks given to the three values, in their order.
Lines rescanDescription(const char *allDisabled, const char *allEnabled,
                        const char *discoveryDisabled) {
    // The marks are appended straight to the value names, so each must bring its own leading
    // space, as in " current default"; an unmarked value takes an empty string.
    return {"ATTR_NAME_BUS_RESCAN_TYPE STRING SINGLE ABSOLUTE CLOSED",
            std::string("  ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED") + allDisabled,
            std::string("  ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED") + allEnabled,
            std::string("  ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED") + discoveryDisabled};
}

// Gives the exact line the write logs; both parameters are the words Enabled or Disabled, general
// scans first.
std::string rescanLogLine(const char *busScans, const char *discoveryBusScans) {
    return std::string("Rescan flags updated. AllowBusScans: ") + busScans +
           ", AllowDiscoveryBusScans: " + discoveryBusScans;
}

class WriteBusRescanTypeTest : public ::testing::Test {
protected:
    WriteBusRescanTypeTest() : root(DiscoveryTest::newRoot()) {}
    // Puts both flags back on, which is how the process starts, so that a later test does not
    // inherit this one's setting.
    void TearDown() override { setBusRescanType(BUS_RESCAN_ALL_ENABLED); }

    Schema::ModRoot &modRoot() { return static_cast<Schema::ModRoot &>(*root); }
    // Builds the description anew at each call, because the current mark follows the flags as they
    // are at that moment.
    Lines description() {
        return ArgumentDescriptionTest::describe(operation.pCapabilityImpl(root));
    }

    Core::DevicePtr root;
    Operations::WriteBusRescanType operation;
};

} // namespace

TEST_F(WriteBusRescanTypeTest, IdentityAndAvailability) {
    EXPECT_EQ("OPERATION_WRITE_BUS_RESCAN_TYPE", operation.name());
    EXPECT_EQ(DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
    EXPECT_TRUE(operation.pFilterImpl()->apply(root).available);
    // An empty device pointer is accepted as well, so the filter must not read anything from the
    // device.
    EXPECT_TRUE(operation.pFilterImpl()->apply(Core::DevicePtr()).available);
}

// Both flags start on; the description marks ALL_ENABLED current and
// default.
TEST_F(WriteBusRescanTypeTest, StartsWithEveryRescanAllowed) {
    // The initial flag values can be seen just where nothing has set them yet, hence the separate
    // process.
    TestUtil::inFreshProcess([&] {
        EXPECT_TRUE(getAllowBusScans());
        EXPECT_TRUE(getAllowDiscoveryBusScans());
        EXPECT_EQ(rescanDescription("", " current default", ""), description());
    });
}

// Each value from a given setting: the status, the flags and the log entry
// after it, and the description then. The action is never looked at; a value
// not recognised leaves the flags as they were and still logs them.
TEST_F(WriteBusRescanTypeTest, EachValueSetsTheFlagsAndLogsThem) {
    // Each start differs from the state that a wrong result would leave. The two refused values
    // start from a setting other than ALL_ENABLED, so falling back to the default would be noticed
    // as well as taking the value.
    const struct {
        const char *name;
        BusRescanType start;
        DeviceOperation::EnAction action;
        const char *value;
        const char *status;
        bool busScans;
        bool discoveryBusScans;
        // The words expected in the log line, for AllowBusScans and then AllowDiscoveryBusScans.
        const char *logged[2];
        Lines described;
    } rows[] = {
        {"discovery disabled",
         BUS_RESCAN_ALL_ENABLED,
         DeviceOperation::ABSOLUTE_VALUE,
         "ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED",
         KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
         true,
         false,
         {"Enabled", "Disabled"},
         rescanDescription("", " default", " current")},
        {"all disabled",
         BUS_RESCAN_ALL_ENABLED,
         DeviceOperation::ABSOLUTE_VALUE,
         "ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED",
         KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
         false,
         false,
         {"Disabled", "Disabled"},
         rescanDescription(" current", " default", "")},
        {"all enabled again",
         BUS_RESCAN_ALL_DISABLED,
         DeviceOperation::ABSOLUTE_VALUE,
         "ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED",
         KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
         true,
         true,
         {"Enabled", "Enabled"},
         rescanDescription("", " current default", "")},
        {"any action is taken",
         BUS_RESCAN_ALL_ENABLED,
         DeviceOperation::RELATIVE_NON_DEFAULT,
         "ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED",
         KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
         false,
         false,
         {"Disabled", "Disabled"},
         rescanDescription(" current", " default", "")},
        {"lower case",
         BUS_RESCAN_DISCOVERY_DISABLED,
         DeviceOperation::ABSOLUTE_VALUE,
         "attr_value_bus_rescan_type_all_disabled",
         KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         true,
         false,
         {"Enabled", "Disabled"},
         rescanDescription("", " default", " current")},
        {"empty text",
         BUS_RESCAN_ALL_DISABLED,
         DeviceOperation::ABSOLUTE_VALUE,
         "",
         KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
         false,
         false,
         {"Disabled", "Disabled"},
         rescanDescription(" current", " default", "")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        setBusRescanType(row.start);
        operation.setArgument(DeviceOperation::Argument(
            row.action, Core::AttributePair(RESCAN_TYPE, Core::AttributeValue(row.value))));
        // The capture opens after the start setting is applied, so the comparison covers what the
        // visit logs and nothing from the preparation.
        TestUtil::LogCapture log(1);
        Core::OperationReturn result = operation.visit(modRoot());
        operation.clearArguments();
        EXPECT_EQ(row.status, result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS));
        // A refusal names the argument at fault; after a success the attribute reads as empty
        // text.
        EXPECT_EQ(result.isSuccess() ? "" : RESCAN_TYPE,
                  result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME));
        EXPECT_EQ(row.busScans, getAllowBusScans());
        EXPECT_EQ(row.discoveryBusScans, getAllowDiscoveryBusScans());
        // Expects exactly one line, so a repeated entry fails too. For the lower case row it reads
        // Enabled, Disabled: the kept start setting, not the requested one.
        EXPECT_EQ(std::vector<std::string>{rescanLogLine(row.logged[0], row.logged[1])},
                  log.lines());
        EXPECT_EQ(row.described, description());
    }
}

TEST_F(WriteBusRescanTypeTest, WithoutTheArgumentNothingChangesAndNothingIsLogged) {
    setBusRescanType(BUS_RESCAN_DISCOVERY_DISABLED);
    // The value is a valid one but the argument's name lacks the _TYPE ending, so the lookup by
    // name finds nothing and the result is a missing argument, not an invalid one.
    operation.setArgument(DeviceOperation::Argument(
        DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair("ATTR_NAME_BUS_RESCAN",
                            Core::AttributeValue("ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED"))));
    TestUtil::LogCapture log(1);
    Core::OperationReturn result = operation.visit(modRoot());
    EXPECT_EQ(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
              result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS));
    EXPECT_EQ(RESCAN_TYPE,
              result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME));
    EXPECT_TRUE(getAllowBusScans());
    EXPECT_FALSE(getAllowDiscoveryBusScans());
    // A missing argument ends the visit before the log call, unlike an unrecognised value, which
    // is refused but still logged.
    EXPECT_TRUE(log.lines().empty());
}

// The module root offers the write once the storage registration listed it
// and the tool's enabling enabled it; performed there it changes the flags.
TEST_F(WriteBusRescanTypeTest, PerformedThroughTheModuleRoot) {
    // Registering and enabling act on process-wide tables and the write changes the flags, so all
    // of it stays in its own process.
    TestUtil::inFreshProcess([] {
        Interface::StorageMod::registerOperations();
        // An assertion that stops here, since performing an operation that was not enabled would
        // tell nothing about the write itself.
        ASSERT_TRUE(
            EnableOperation(deviceTypeName<Schema::ModRoot>(),
                            Interface::StorageMod::ModRoot::OPERATION_WRITE_BUS_RESCAN_TYPE));
        EXPECT_TRUE(RegistrationTest::performOffered(
                        DiscoveryTest::newRoot(),
                        Interface::StorageMod::ModRoot::OPERATION_WRITE_BUS_RESCAN_TYPE,
                        RESCAN_TYPE, "ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED")
                        .isSuccess());
        // Both flags started on in this process, so the one that is now off was changed by the
        // performed write.
        EXPECT_TRUE(getAllowBusScans());
        EXPECT_FALSE(getAllowDiscoveryBusScans());
    });
}
