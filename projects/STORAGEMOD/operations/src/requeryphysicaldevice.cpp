#include "requeryphysicaldevice.h"

#include "controllercommand.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "lcngordr.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemaexpander.h"
#include "schemaphysicaldrive.h"
#include "schemasep.h"
#include "schematapedrive.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "stringutils.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_REQUERY_COMMAND_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_REQUERY_COMMAND_SUPPORTED_FALSE);
} // namespace ArrayController
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_UNSUPPORTED);
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

// The device's number as the controller counts it, from its decimal text;
// a device without one gets nothing sent.
Core::OperationReturn requeryNumbered(Core::Device &device, const char *numberName) {
    if (!device.hasAttribute(numberName))
        return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
    return Operations::RequeryPhysicalDevice::requery(
        device.GetSharedThis(),
        Common::toInteger<unsigned int>(device.getAttributeAsString(numberName)));
}

} // namespace

namespace Operations {

RequeryPhysicalDevice::RequeryPhysicalDevice()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

RequeryPhysicalDevice::~RequeryPhysicalDevice() {}

std::string RequeryPhysicalDevice::name() {
    return SM::ArrayController::OPERATION_REQUERY_PHYSICAL_DEVICE;
}

int RequeryPhysicalDevice::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Capability>
RequeryPhysicalDevice::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    return Common::shared_ptr<Core::Capability>(new Core::Capability);
}

Common::shared_ptr<Core::Filter> RequeryPhysicalDevice::pFilterImpl() const {
    class RequeryPhysicalDeviceFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            Common::shared_ptr<Core::Device> controller = findOwningController(device);
            if (!controller.isNull() &&
                controller->hasAttributeValue(
                    KM::Device::ATTR_NAME_TYPE,
                    SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
                Core::FilterReturn guard = FilterOFAStatus(0).apply(controller);
                static_cast<Core::AttributeSource &>(verdict) = guard;
                verdict.available = guard.available;
            }
            // No controller at all (nothing to ask) counts as unsupported.
            if (verdict.available &&
                (controller.isNull() ||
                 !controller->isAttributeTrue(
                     SM::ArrayController::ATTR_NAME_REQUERY_COMMAND_SUPPORTED)))
                publishUnavailableReason(verdict,
                                         SM::UnavailableOperationReason::
                                             ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_UNSUPPORTED);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new RequeryPhysicalDeviceFilter);
}

Core::OperationReturn RequeryPhysicalDevice::requery(const Common::shared_ptr<Core::Device> &device,
                                                     uint32_t specifier) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    BMICDevice *transport = device.isNull() ? nullptr : dynamic_cast<BMICDevice *>(device.get());
    if (transport == nullptr)
        return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    uint8_t buffer[8];
    writeLittleEndian32(&buffer[0], DETAIL_REQUERY);
    writeLittleEndian32(&buffer[4], specifier);
    SetControllerCommand<PerformDeviceManagementTrait> command(buffer, sizeof(buffer));
    executeCommandAndPublishStatus(command, *transport, result);
    return result;
}

Core::OperationReturn RequeryPhysicalDevice::visit(Schema::ArrayController &controller) {
    return requery(controller.GetSharedThis(), WHOLE_CONTROLLER);
}

Core::OperationReturn RequeryPhysicalDevice::visit(Schema::SEP &sep) {
    return requeryNumbered(sep, SM::SEP::ATTR_NAME_DEVICE_NUMBER);
}

Core::OperationReturn RequeryPhysicalDevice::visit(Schema::Expander &expander) {
    return requeryNumbered(expander, SM::Expander::ATTR_NAME_DEVICE_NUMBER);
}

Core::OperationReturn RequeryPhysicalDevice::visit(Schema::PhysicalDrive &drive) {
    return requeryNumbered(drive, SM::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER);
}

Core::OperationReturn RequeryPhysicalDevice::visit(Schema::TapeDrive &tape) {
    return requeryNumbered(tape, SM::TapeDrive::ATTR_NAME_DEVICE_NUMBER);
}

} // namespace Operations
