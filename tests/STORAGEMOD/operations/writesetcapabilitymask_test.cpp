/*
 * Checks the operation that sets the static switches of Mask from name and value arguments. The
 * table SWITCHES drives most of it: it yields the argument and value texts, the starting values
 * and the description expected for a given set of switch values. A test presets the switches,
 * queues arguments with setArgument, runs them with perform and compares a snapshot from
 * switchValues with its expectation. Because the switches outlive a test, the fixture saves them
 * on construction and puts them back in TearDown. Tests that need untouched starting values or the
 * registration run in a fresh process.
 */
#include "writesetcapabilitymask.h"

#include "STORAGEMOD/operations/argumentdescriptiontestsupport.h"
#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "STORAGEMOD/operations/registrationtestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/freshprocess.h"

#include "globalcapabilitymask.h"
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
typedef Interface::StorageMod::GlobalCapabilityMaskClass Mask;

// The switches in the order of the write's arguments, with the initial value
// of each and the stem of its argument name and values
// (ATTR_NAME_CAPABILITY_MASK_<stem>, ATTR_VALUE_CAPABILITY_MASK_<stem>_ENABLE
// and _DISABLE); the enable value of an inverted one stores false.
struct SwitchRow {
    const char *stem;
    // Points at the static member itself, so a write through it changes the very switch the
    // operation works on.
    bool *value;
    // Value at process start. It need not agree with enableIsDefault: ANY_SEP_FLASH starts true
    // although its disable value is the default.
    bool initial;
    // Selects which of the two values the description marks as default, whatever the switch holds
    // at the moment.
    bool enableIsDefault;
    // Set for SSD_ZENTA_PATH_DEFAULT alone, whose switch turns the feature off: ENABLE stores
    // false and DISABLE stores true.
    bool inverted;

    // All three texts grow from the stem: OFFLINE gives ATTR_NAME_CAPABILITY_MASK_OFFLINE and
    // ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE or _DISABLE.
    std::string argument() const { return std::string("ATTR_NAME_CAPABILITY_MASK_") + stem; }
    std::string enable() const {
        return std::string("ATTR_VALUE_CAPABILITY_MASK_") + stem + "_ENABLE";
    }
    std::string disable() const {
        return std::string("ATTR_VALUE_CAPABILITY_MASK_") + stem + "_DISABLE";
    }
};

const std::vector<SwitchRow> SWITCHES = {
    {"EXPERIMENTAL", &Mask::m_EnableExperimental, false, false, false},
    {"MQR", &Mask::m_EnableMQRMasking, false, false, false},
    {"GENERIC_CONTROLLER", &Mask::m_EnableGenericControllerSupport, false, false, false},
    {"OFFLINE", &Mask::m_EnableOfflineSupport, false, false, false},
    {"ACOUSTIC_DEBUG", &Mask::m_EnableAcousticDebug, false, false, false},
    {"OSTRA_SCRIPTING", &Mask::m_EnableOstraScripting, false, false, false},
    {"OSTRA_SCRIPTING_SPLITJOIN", &Mask::m_EnableOstraScriptingSplitJoin, false, false, false},
    {"ANY_SEP_FLASH", &Mask::m_EnableAnySEPFlash, true, false, false},
    {"READ_PDRIVE_CONTROLLER_INFO", &Mask::m_PDriveControllerInfo, false, false, false},
    {"ENCRYPTION_SUPPORT", &Mask::m_EncryptionSupport, true, true, false},
    {"ZENTA_CACHE_SUPPORT", &Mask::m_ZentaCacheSupport, true, true, false},
    {"ZENTA_PATH_SUPPORT", &Mask::m_ZentaPathSupport, true, true, false},
    {"SANITIZE_SUPPORT", &Mask::m_SanitizeSupport, true, true, false},
    {"DIRECT_ACCESS_SANITIZE_SUPPORT", &Mask::m_DirectAccessSanitizeSupport, true, true, false},
    {"DEVELOPMENT_MOCK_INTERFACE_SUPPORT", &Mask::m_DevelopmentMockInterfaceSupport, false, false,
     false},
    {"SSD_ZENTA_PATH_DEFAULT", &Mask::m_disableSSDZentaPathDefault, false, true, true},
};

// Copies the present values in table order, so a later write to a switch does not alter a snapshot
// already taken.
std::vector<bool> switchValues() {
    std::vector<bool> values;
    for (const SwitchRow &row : SWITCHES)
        values.push_back(*row.value);
    return values;
}

std::vector<bool> initialValues() {
    std::vector<bool> values;
    for (const SwitchRow &row : SWITCHES)
        values.push_back(row.initial);
    return values;
}

// The whole description expected for the switch values given.
Lines maskDescription(const std::vector<bool> &values) {
    Lines lines;
    // Values are matched to rows by position, so the vector must hold one entry per row of
    // SWITCHES.
    for (size_t i = 0; i < SWITCHES.size(); ++i) {
        const SwitchRow &row = SWITCHES[i];
        // Turns the stored value into the enabled state. For SSD_ZENTA_PATH_DEFAULT a stored false
        // gives false != true, so enable is the current value; for a plain switch the two are the
        // same.
        const bool enabled = values[i] != row.inverted;
        lines.push_back(row.argument() + " STRING SINGLE ABSOLUTE CLOSED");
        // The suffixes are independent and keep the order current, default, so one line may carry
        // both, one or neither.
        lines.push_back("  " + row.enable() + (enabled ? " current" : "") +
                        (row.enableIsDefault ? " default" : ""));
        lines.push_back("  " + row.disable() + (enabled ? "" : " current") +
                        (row.enableIsDefault ? "" : " default"));
    }
    return lines;
}

class WriteSetCapabilityMaskTest : public ::testing::Test {
protected:
    // The snapshot is taken before the test body runs, so it holds whatever the process had at
    // that point, which need not be the table's initial values.
    WriteSetCapabilityMaskTest() : root(DiscoveryTest::newRoot()), saved(switchValues()) {}
    void TearDown() override {
        for (size_t i = 0; i < SWITCHES.size(); ++i)
            *SWITCHES[i].value = saved[i];
    }

    void setArgument(const std::string &name, const std::string &value,
                     DeviceOperation::EnAction action = DeviceOperation::ABSOLUTE_VALUE) {
        // Only queues the argument; the switches change when perform visits the root.
        operation.setArgument(DeviceOperation::Argument(
            action, Core::AttributePair(name, Core::AttributeValue(value))));
    }
    Core::OperationReturn perform() {
        Core::OperationReturn result = operation.visit(static_cast<Schema::ModRoot &>(*root));
        // The same operation object serves many runs within one test. Without clearing, an
        // unrecognised name queued for one row would still be there and fail the rows after it.
        operation.clearArguments();
        return result;
    }
    Lines description() {
        return ArgumentDescriptionTest::describe(operation.pCapabilityImpl(root));
    }

    Core::DevicePtr root;
    Operations::WriteSetCapabilityMask operation;
    std::vector<bool> saved;
};

} // namespace

TEST_F(WriteSetCapabilityMaskTest, IdentityAndAvailability) {
    EXPECT_EQ("OPERATION_WRITE_SET_CAPABILITY_MASK", operation.name());
    EXPECT_EQ(DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
    // The second device is a null pointer: the write has to be available without any device, and
    // with no attribute that gives a reason.
    for (const Core::DevicePtr &device : {root, Core::DevicePtr()}) {
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device);
        EXPECT_TRUE(verdict.available);
        EXPECT_TRUE(SchemaTest::attributeList(verdict).empty());
    }
}

// The process starts with the values of the table, and the description
// shows them: ANY_SEP_FLASH enable current with disable the default,
// ENCRYPTION_SUPPORT enable both current and default, SSD_ZENTA_PATH_DEFAULT
// enable current while its switch is false.
TEST_F(WriteSetCapabilityMaskTest, StartsWithTheTableValues) {
    // The starting values can only be observed where no test has written a switch yet, hence the
    // separate process.
    TestUtil::inFreshProcess([&] {
        EXPECT_EQ(initialValues(), switchValues());
        const Lines described = description();
        EXPECT_EQ(maskDescription(initialValues()), described);
        // Sixteen switches with three lines each. It has to be an ASSERT because the lines below
        // index up to 46, which a shorter description would not have.
        ASSERT_EQ(48u, described.size());
        // ANY_SEP_FLASH is row 7, so its lines are 21 for the argument, 22 for enable and 23 for
        // disable.
        EXPECT_EQ("  ATTR_VALUE_CAPABILITY_MASK_ANY_SEP_FLASH_ENABLE current", described[22]);
        EXPECT_EQ("  ATTR_VALUE_CAPABILITY_MASK_ANY_SEP_FLASH_DISABLE default", described[23]);
        EXPECT_EQ("  ATTR_VALUE_CAPABILITY_MASK_ENCRYPTION_SUPPORT_ENABLE current default",
                  described[28]);
        EXPECT_EQ("  ATTR_VALUE_CAPABILITY_MASK_SSD_ZENTA_PATH_DEFAULT_ENABLE current default",
                  described[46]);
    });
}

// Each switch alone, from the opposite value: its enable value stores true
// (false when inverted), its disable value false (true when inverted), no
// other switch moves, and the description follows that switch alone.
TEST_F(WriteSetCapabilityMaskTest, EachArgumentSetsItsOwnSwitch) {
    for (size_t i = 0; i < SWITCHES.size(); ++i) {
        const SwitchRow &row = SWITCHES[i];
        SCOPED_TRACE(row.argument());
        for (bool enable : {true, false}) {
            // For a plain switch enable stores true; for the inverted one enable gives true !=
            // true, which is false.
            const bool stored = enable != row.inverted;
            // Every switch goes back to its initial value first, then the one under test gets the
            // opposite of what should be stored. A write that did nothing would therefore be
            // noticed.
            for (const SwitchRow &other : SWITCHES)
                *other.value = other.initial;
            *row.value = !stored;
            // Built from the real state with one entry replaced, so the comparison also catches a
            // write that hits a neighbouring switch.
            std::vector<bool> expected = switchValues();
            expected[i] = stored;

            setArgument(row.argument(), enable ? row.enable() : row.disable());
            Core::OperationReturn result = perform();
            EXPECT_TRUE(result.isSuccess()) << enable;
            EXPECT_EQ(expected, switchValues()) << enable;
            EXPECT_EQ(maskDescription(expected), description()) << enable;
        }
    }
}

// Arguments are taken in the order they were set, the last one of a name
// deciding.
TEST_F(WriteSetCapabilityMaskTest, SeveralArgumentsInTheirOrder) {
    setArgument("ATTR_NAME_CAPABILITY_MASK_READ_PDRIVE_CONTROLLER_INFO",
                "ATTR_VALUE_CAPABILITY_MASK_READ_PDRIVE_CONTROLLER_INFO_ENABLE");
    // SANITIZE_SUPPORT is given twice, disable first and enable last, with another argument
    // between them; the final true shows that the later one wins.
    setArgument("ATTR_NAME_CAPABILITY_MASK_SANITIZE_SUPPORT",
                "ATTR_VALUE_CAPABILITY_MASK_SANITIZE_SUPPORT_DISABLE");
    setArgument("ATTR_NAME_CAPABILITY_MASK_SSD_ZENTA_PATH_DEFAULT",
                "ATTR_VALUE_CAPABILITY_MASK_SSD_ZENTA_PATH_DEFAULT_DISABLE");
    setArgument("ATTR_NAME_CAPABILITY_MASK_SANITIZE_SUPPORT",
                "ATTR_VALUE_CAPABILITY_MASK_SANITIZE_SUPPORT_ENABLE");
    // Preset after the arguments were queued but before they are performed, so the values checked
    // below can only come from perform.
    Mask::m_PDriveControllerInfo = false;
    Mask::m_SanitizeSupport = true;
    Mask::m_disableSSDZentaPathDefault = false;
    EXPECT_TRUE(perform().isSuccess());
    EXPECT_TRUE(Mask::m_PDriveControllerInfo);
    EXPECT_TRUE(Mask::m_SanitizeSupport);
    // DISABLE on the inverted switch stores true.
    EXPECT_TRUE(Mask::m_disableSSDZentaPathDefault);
}

// What ends the walk, what is ignored, and what earlier arguments keep.
TEST_F(WriteSetCapabilityMaskTest, FailuresKeepWhatEarlierArgumentsChanged) {
    // Two kinds of trouble are told apart. An unrecognised name or an action other than
    // ABSOLUTE_VALUE ends the walk with a failure, so OFFLINE in third place is not reached. An
    // unrecognised value is skipped, the walk goes on and the result is a success.
    const struct {
        const char *name;
        struct Given {
            DeviceOperation::EnAction action;
            const char *argument;
            const char *value;
        } given[3];
        // Number of entries of given in use; the rest are zero-initialised and must not be passed
        // to setArgument, as their texts are null.
        size_t count;
        bool success;
        bool experimental; // m_EnableExperimental afterwards
        bool offline;      // m_EnableOfflineSupport afterwards
    } rows[] = {
        {"no argument", {}, 0, true, false, false},
        {"unrecognised name after a valid one",
         {{DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL",
           "ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE"},
          {DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_UNKNOWN",
           "ATTR_VALUE_CAPABILITY_MASK_UNKNOWN_ENABLE"},
          {DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_OFFLINE",
           "ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE"}},
         3,
         false,
         true,
         false},
        {"a name that differs in case",
         {{DeviceOperation::ABSOLUTE_VALUE, "attr_name_capability_mask_offline",
           "ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE"}},
         1,
         false,
         false,
         false},
        {"action 4",
         {{DeviceOperation::RELATIVE_NON_DEFAULT, "ATTR_NAME_CAPABILITY_MASK_OFFLINE",
           "ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE"}},
         1,
         false,
         false,
         false},
        {"action 1 after a valid one",
         {{DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL",
           "ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE"},
          {DeviceOperation::RELATIVE_DEFAULT, "ATTR_NAME_CAPABILITY_MASK_OFFLINE",
           "ATTR_VALUE_CAPABILITY_MASK_OFFLINE_ENABLE"}},
         2,
         false,
         true,
         false},
        {"unrecognised value",
         {{DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_OFFLINE", "TRUE"},
          {DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_EXPERIMENTAL",
           "ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE"}},
         2,
         true,
         true,
         false},
        {"another switch's value",
         {{DeviceOperation::ABSOLUTE_VALUE, "ATTR_NAME_CAPABILITY_MASK_OFFLINE",
           "ATTR_VALUE_CAPABILITY_MASK_EXPERIMENTAL_ENABLE"}},
         1,
         true,
         false,
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows leave EXPERIMENTAL switched on, so each row starts again from the table values.
        for (const SwitchRow &each : SWITCHES)
            *each.value = each.initial;
        for (size_t i = 0; i < row.count; ++i)
            setArgument(row.given[i].argument, row.given[i].value, row.given[i].action);
        Core::OperationReturn result = perform();
        EXPECT_EQ(row.success ? KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS
                              : KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE,
                  result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS));
        // Even a failure caused by an argument does not say which argument it was.
        EXPECT_FALSE(result.hasAttribute(KM::OperationReturn::ATTR_NAME_ARGUMENT_NAME));
        EXPECT_EQ(row.experimental, Mask::m_EnableExperimental);
        EXPECT_EQ(row.offline, Mask::m_EnableOfflineSupport);
        std::vector<bool> others = switchValues();
        std::vector<bool> initial = initialValues();
        // Entries 0 and 3 are EXPERIMENTAL and OFFLINE, checked just above. Blanking them on both
        // sides leaves the other fourteen, which must still have their initial values.
        others[0] = initial[0] = false;
        others[3] = initial[3] = false;
        EXPECT_EQ(initial, others);
    }
}

// The module root offers the write once the storage registration listed it
// and the tool's enabling enabled it; performed there it changes the switch.
TEST_F(WriteSetCapabilityMaskTest, PerformedThroughTheModuleRoot) {
    // Keeps the registration, the enabling and the changed switch away from the other tests.
    TestUtil::inFreshProcess([] {
        Interface::StorageMod::registerOperations();
        ASSERT_TRUE(
            EnableOperation(deviceTypeName<Schema::ModRoot>(),
                            Interface::StorageMod::ModRoot::OPERATION_WRITE_SET_CAPABILITY_MASK));
        // This switch starts true, so disabling it makes a visible change; an operation that was
        // offered but did not act would leave it true.
        EXPECT_TRUE(RegistrationTest::performOffered(
                        DiscoveryTest::newRoot(),
                        Interface::StorageMod::ModRoot::OPERATION_WRITE_SET_CAPABILITY_MASK,
                        "ATTR_NAME_CAPABILITY_MASK_ZENTA_PATH_SUPPORT",
                        "ATTR_VALUE_CAPABILITY_MASK_ZENTA_PATH_SUPPORT_DISABLE")
                        .isSuccess());
        EXPECT_FALSE(Mask::m_ZentaPathSupport);
    });
}
