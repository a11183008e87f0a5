/*
 * Checks the write operation that stores which controllers discovery may use, as a mask type plus
 * an ordered list of names kept in process-wide state. The fixture loads arguments into one
 * operation object, visits a module root with it, and the tests read the outcome back through free
 * functions. Because that state outlives a single test, it is reset before and after each one.
 */
#include "writeallowedcontrollerdiscovery.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"

#include "controlleridentification.h"
#include "interfacekoralmod.h"
#include "schemamodroot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef Core::DeviceOperation::EnAction Action;

class WriteAllowedControllerDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { resetAllowedControllerDiscovery(); }
    void TearDown() override { resetAllowedControllerDiscovery(); }

    void set(Action action, const char *name, const std::string &value) {
        operation.setArgument(Core::DeviceOperation::Argument(
            action, Core::AttributePair(name, Core::AttributeValue(value))));
    }
    // Clears the arguments after the visit, because the operation object is reused within a test.
    // Without this the second write would still carry the first one's mask and names.
    std::string perform() {
        Core::OperationReturn result = operation.visit(static_cast<Schema::ModRoot &>(*root));
        operation.clearArguments();
        return result.getAttributeAsString(Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS);
    }
    // Copies the names into a vector so that one comparison checks both content and order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const std::string &name : getAllowedControllerNames())
            out.push_back(name);
        return out;
    }

    Core::DevicePtr root = DiscoveryTest::newRoot();
    Operations::WriteAllowedControllerDiscovery operation;
};

const char *const MASK = "ATTR_NAME_MASK_TYPE";
const char *const NAME = "ATTR_NAME_CONTROLLER_NAME";
const Action ABSOLUTE = Core::DeviceOperation::ABSOLUTE_VALUE;

} // namespace

TEST_F(WriteAllowedControllerDiscoveryTest, Identity) {
    EXPECT_EQ("OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(7, operation.flags());
    EXPECT_TRUE(operation.pFilterImpl()->apply(root).available);
}

// The mask type and the names of action 8 are stored in order; a name of
// another action and other arguments are ignored; only the listed names are
// then allowed.
TEST_F(WriteAllowedControllerDiscoveryTest, StoresTheMaskAndTheNames) {
    set(ABSOLUTE, MASK, "ATTR_VALUE_MASK_TYPE_ENABLED");
    set(ABSOLUTE, NAME, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2");
    set(Core::DeviceOperation::RELATIVE_DEFAULT, NAME, "ATTR_VALUE_CONTROLLER_NAME_GENERIC");
    set(ABSOLUTE, "ATTR_NAME_OTHER", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3");
    set(ABSOLUTE, NAME, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1");
    // Of the five arguments three count: the mask, then E2, then E1. E2 was given first and stays
    // first, so the list is not sorted.
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", perform());
    EXPECT_EQ("ATTR_VALUE_MASK_TYPE_ENABLED", getAllowedControllerMaskType());
    EXPECT_EQ((std::vector<std::string>{"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2",
                                        "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1"}),
              names());
    EXPECT_TRUE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1"));
    // GENERIC came with RELATIVE_DEFAULT and E3 under another attribute name, so neither joined
    // the list.
    EXPECT_FALSE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_GENERIC"));
    EXPECT_FALSE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3"));

    // A second write replaces the list; without a mask type nothing is allowed.
    set(ABSOLUTE, NAME, "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3");
    EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", perform());
    // A write without a mask argument stores an empty mask; the ENABLED of the first write does
    // not survive.
    EXPECT_EQ("", getAllowedControllerMaskType());
    EXPECT_EQ((std::vector<std::string>{"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3"}), names());
    EXPECT_FALSE(isControllerDiscoveryAllowed("ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3"));
}
