#include "owningdevice.h"

#include "attributesource.h"
#include "devicefinder.h"
#include "executecommand.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

namespace {

namespace DeviceIds = Interface::KORALMod::Device;
namespace Result = Interface::KORALMod::OperationReturn;

// Upward searches from the device, one type after the other; the finder keeps
// one criterion per name, so each new type replaces the one before.
Common::shared_ptr<Core::Device> findFirstOfTypes(const Common::shared_ptr<Core::Device> &device,
                                                  const char *const *types, size_t count) {
    Core::DeviceFinder finder(device);
    Common::shared_ptr<Core::Device> found;
    for (size_t i = 0; i < count && found.isNull(); ++i) {
        finder.addCriterion(
            Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue(types[i])));
        found = finder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    }
    return found;
}

} // namespace

Common::shared_ptr<Core::Device>
findOwningController(const Common::shared_ptr<Core::Device> &device) {
    const char *const types[] = {
        Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
        Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA,
        Interface::StorageMod::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER,
    };
    return findFirstOfTypes(device, types, sizeof(types) / sizeof(types[0]));
}

Common::shared_ptr<Core::Device>
findOwningArrayController(const Common::shared_ptr<Core::Device> &device) {
    const char *const types[] = {
        Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER,
        Interface::StorageMod::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER,
    };
    return findFirstOfTypes(device, types, sizeof(types) / sizeof(types[0]));
}

std::string owningControllerId(const Common::shared_ptr<Core::Device> &device) {
    Common::shared_ptr<Core::Device> controller = findOwningController(device);
    return controller.isNull() ? std::string() : controller->UniqueId();
}

void publishArgumentError(const char *status, const char *argumentName,
                          Core::OperationReturn &result) {
    Core::AttributePublisher::publishAttribute(
        result, Core::AttributePair(Result::ATTR_NAME_STATUS, Core::AttributeValue(status)), false);
    Core::AttributePublisher::publishAttribute(
        result,
        Core::AttributePair(Result::ATTR_NAME_ARGUMENT_NAME, Core::AttributeValue(argumentName)),
        false);
}

std::string formatLowLevelStatus(const unsigned char &status) {
    return CommandExecution::statusNumberText(status, false);
}
