#include "requeryphysicaldevice.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaexpander.h"
#include "schemasep.h"
#include "schematapedrive.h"
#include "storageoperationnames.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace RequeryTests {

using namespace SanitizeTest;
namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

const uint8_t DEVICE_MANAGEMENT = 0x9A;

std::string statusOf(const Core::OperationReturn &result) {
    return result.getAttributeAsString(KM::OperationReturn::ATTR_NAME_STATUS);
}

template <class T> T *addChild(Core::Device &parent, T *child) {
    parent.AddDevice(Core::DevicePtr(child));
    T *kept = nullptr;
    for (Core::Device *each : SchemaTest::childrenOf(parent))
        if (dynamic_cast<T *>(each) != nullptr)
            kept = dynamic_cast<T *>(each);
    return kept;
}

class RequeryTest : public SanitizeBench {
protected:
    Core::OperationReturn requery(Core::Device &device) {
        return device.PerformOperation(
            Core::DeviceOperationPtr(new Operations::RequeryPhysicalDevice));
    }
    std::string verdictOn(Core::Device &device) {
        Operations::RequeryPhysicalDevice operation;
        Core::FilterReturn verdict = operation.pFilterImpl()->apply(device.GetSharedThis());
        return verdict.available
                   ? std::string("available")
                   : verdict.getAttributeAsString(
                         KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON);
    }
};

// One write of the 8-byte buffer: detail 1, then the device's number, or all
// ones for the controller itself.
TEST_F(RequeryTest, SendsTheDeviceManagementBuffer) {
    const struct {
        const char *label;
        int device;         // 0 controller, 1 drive, 2 SEP, 3 tape, 4 expander
        const char *number; // nullptr: keep what the device has
        Bytes buffer;
    } rows[] = {
        {"controller", 0, nullptr, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"drive 5", 1, nullptr, {1, 0, 0, 0, 5, 0, 0, 0}},
        {"SEP 300", 2, "300", {1, 0, 0, 0, 0x2C, 0x01, 0, 0}},
        {"tape 12", 3, nullptr, {1, 0, 0, 0, 12, 0, 0, 0}},
        {"expander, digits then text", 4, "17abc", {1, 0, 0, 0, 17, 0, 0, 0}},
    };
    for (const auto &row : rows) {
        freshController(row.label);
        ctrl->acceptBmicWrite(DEVICE_MANAGEMENT);
        Core::Device *device = controllerDevice.get();
        if (row.device == 1)
            device = driveDevice;
        if (row.device == 2)
            device = addChild(*controllerDevice, new Schema::SEP(BmicTest::driveAddress(), 1, "x"));
        if (row.device == 3)
            device =
                addChild(*controllerDevice, new Schema::TapeDrive(BmicTest::driveAddress(), 12));
        if (row.device == 4)
            device = addChild(*controllerDevice, new Schema::Expander(BmicTest::driveAddress()));
        ASSERT_NE(nullptr, device) << row.label;
        if (row.number != nullptr)
            SchemaTest::setText(*device, SM::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER, row.number);
        EXPECT_EQ("ATTR_VALUE_STATUS_SUCCESS", statusOf(requery(*device))) << row.label;
        const std::vector<Sim::SimBmicCommand> sent = ctrl->bmicCommands();
        ASSERT_EQ(1u, sent.size()) << row.label;
        EXPECT_EQ(BmicTest::expectedCdb(true, DEVICE_MANAGEMENT, 0, 0, 8), sent[0].cdb)
            << row.label;
        EXPECT_EQ(row.buffer, sent[0].dataOut) << row.label;
    }
}

// A device without a number is refused, never taken for the whole controller;
// a failed command leaves its status; a device without a transport is not
// reached.
TEST_F(RequeryTest, RefusalsAndFailures) {
    Schema::SEP *unnumbered =
        addChild(*controllerDevice, new Schema::SEP(BmicTest::driveAddress(), 1, "x"));
    ASSERT_NE(nullptr, unnumbered);
    if (unnumbered->hasAttribute(SM::SEP::ATTR_NAME_DEVICE_NUMBER))
        unnumbered->removeAttribute(SM::SEP::ATTR_NAME_DEVICE_NUMBER);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", statusOf(requery(*unnumbered)));
    EXPECT_TRUE(ctrl->bmicCommands().empty());

    ctrl->queueBmicAnswer(DEVICE_MANAGEMENT, Sim::SimBmicAnswer::checkCondition(5, 0x24, 0));
    Core::OperationReturn failed = requery(*driveDevice);
    EXPECT_EQ("ATTR_VALUE_STATUS_FAILURE", statusOf(failed));
    EXPECT_EQ("36", failed.getAttributeAsString(KM::OperationReturn::ATTR_NAME_SCSI_ASC));
    EXPECT_EQ(1u, ctrl->bmicCommands().size());

    EXPECT_EQ("ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE",
              statusOf(Operations::RequeryPhysicalDevice::requery(root, 1)));
    EXPECT_EQ(1u, ctrl->bmicCommands().size());
}

TEST_F(RequeryTest, OfferedBelowAControllerThatSupportsIt) {
    namespace AC = SM::ArrayController;
    const char *const unsupported = "ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_UNSUPPORTED";
    const struct {
        const char *supported; // nullptr: no attribute
        const char *ofa;       // nullptr: none
        std::string expected;
    } rows[] = {
        {AC::ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_TRUE, nullptr, "available"},
        {AC::ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_FALSE, nullptr, unsupported},
        {nullptr, nullptr, unsupported},
        {AC::ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_TRUE, AC::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING,
         "available"},
        {AC::ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_TRUE, AC::ATTR_VALUE_OFA_STATUS_FLUSHING,
         "ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE"},
    };
    for (const auto &row : rows) {
        makeDevices();
        if (row.supported != nullptr)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_REQUERY_COMMAND_SUPPORTED,
                                row.supported);
        if (row.ofa != nullptr)
            SchemaTest::setText(*controllerDevice, AC::ATTR_NAME_OFA_STATUS, row.ofa);
        const std::string label = std::string(row.supported != nullptr ? row.supported : "none") +
                                  " " + (row.ofa != nullptr ? row.ofa : "");
        EXPECT_EQ(row.expected, verdictOn(*controllerDevice)) << label;
        EXPECT_EQ(row.expected, verdictOn(*driveDevice)) << label;
    }
    // No controller at all.
    EXPECT_EQ(unsupported, verdictOn(*root));

    Operations::RequeryPhysicalDevice operation;
    EXPECT_EQ("OPERATION_REQUERY_PHYSICAL_DEVICE", operation.name());
    EXPECT_EQ(Core::DeviceOperation::TYPE_WRITE, operation.type());
    EXPECT_EQ(0, operation.pCapabilityImpl(controllerDevice)->capabilityCount());
}

} // namespace RequeryTests
