#include "flashoperationframe.h"

#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "sharedfilters.h"
#include "stringutils.h"

namespace FlashFrame {

namespace {

namespace Cap = Interface::KORALMod::Capability;
namespace Result = Interface::KORALMod::OperationReturn;
namespace Controller = Interface::FlashMod::ArrayController;

} // namespace

const char *const STATUS_FAILED = "ATTR_VALUE_STATUS_FAILED";

Common::shared_ptr<Core::Capability> argumentClass(const char *name, const char *instanceType,
                                                   const char *range) {
    return Common::shared_ptr<Core::Capability>(new CapabilityClass(
        Core::AttributeValue(name), Core::AttributeValue(instanceType),
        Core::AttributeValue(Cap::ATTR_VALUE_CARDINALITY_SINGLE),
        Core::AttributeValue(Cap::ATTR_VALUE_ACTION_ABSOLUTE), Core::AttributeValue(range)));
}

Common::shared_ptr<Core::Capability> argumentValue(const Core::AttributeValue &value,
                                                   bool isDefault, bool isCurrent) {
    return Common::shared_ptr<Core::Capability>(
        new CapabilityInstance(value, isDefault, isCurrent));
}

Common::shared_ptr<Core::Capability> closedTextArgument(const char *name, const char *const *values,
                                                        size_t count) {
    Common::shared_ptr<Core::Capability> node = argumentClass(
        name, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING, Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    for (size_t i = 0; i < count; ++i)
        node->addCapability(argumentValue(Core::AttributeValue(values[i])));
    return node;
}

bool applyWhileAvailable(Core::Filter &filter, const Common::shared_ptr<Core::Device> &device,
                         Core::FilterReturn &verdict) {
    if (!verdict.available)
        return false;
    verdict = filter.apply(device);
    return verdict.available;
}

Core::FilterReturn controllerStatusAndActivation(const Common::shared_ptr<Core::Device> &device) {
    Core::FilterReturn verdict;
    FilterControllerStatus status;
    FilterOFAStatus activation(1);
    if (applyWhileAvailable(status, device, verdict))
        applyWhileAvailable(activation, device, verdict);
    return verdict;
}

bool requireArgument(const Core::DeviceOperation &operation, const char *name,
                     Core::OperationReturn &result) {
    if (operation.hasArgument(name))
        return true;
    publishArgumentError(Result::ATTR_VALUE_STATUS_ARGUMENT_MISSING, name, result);
    return false;
}

void refuseArgument(const char *name, Core::OperationReturn &result) {
    publishArgumentError(Result::ATTR_VALUE_STATUS_ARGUMENT_INVALID, name, result);
}

unsigned long bufferAddressArgument(const Core::DeviceOperation &operation) {
    return Common::toInteger<unsigned long>(
        operation.getArgumentAsString(Controller::ATTR_NAME_BUFFER_ADDRESS));
}

uint32_t bufferSizeArgument(const Core::DeviceOperation &operation) {
    return Common::toInteger<unsigned int>(
        operation.getArgumentAsString(Controller::ATTR_NAME_BUFFER_SIZE));
}

void publishStatus(Core::OperationReturn &result, const char *status) {
    publishText(result, Result::ATTR_NAME_STATUS, status);
}

void publishText(Core::AttributeSource &target, const char *name, const std::string &text) {
    target.addAttribute(Core::AttributePair(std::string(name), Core::AttributeValue(text)));
}

} // namespace FlashFrame
