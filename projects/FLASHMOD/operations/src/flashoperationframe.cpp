#include "flashoperationframe.h"

#include "checked.h"
#include "devicefinder.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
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

Common::shared_ptr<Core::Capability> firmwareFileDescription(const char *name) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    Common::shared_ptr<Core::Capability> file = argumentClass(
        name, Cap::ATTR_VALUE_INSTANCE_TYPE_FILE, Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
    file->addCapability(argumentValue(Core::AttributeValue(std::string()), true));
    root->addCapability(file);
    return root;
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

bool singleCommandImage(const Core::DeviceOperation &operation, const char *addressName,
                        const char *sizeName, Core::OperationReturn &result,
                        std::vector<unsigned char> &image) {
    requireArgument(operation, addressName, result);
    requireArgument(operation, sizeName, result);
    if (!result.isSuccess())
        return false;
    const uint32_t size = Common::toInteger<unsigned int>(operation.getArgumentAsString(sizeName));
    const unsigned long address =
        Common::toInteger<unsigned long>(operation.getArgumentAsString(addressName));
    // Address 0 (or a text without digits) names no image.
    if (address == 0) {
        refuseArgument(addressName, result);
        return false;
    }
    // A longer image would be announced with the wrong length.
    if (size > 0xFFFF) {
        refuseArgument(sizeName, result);
        return false;
    }
    image.assign(size, 0);
    if (size != 0)
        Common::checkedMemcpy(image.data(), image.size(), reinterpret_cast<const void *>(address),
                              size);
    return true;
}

bool hasFamily(const Core::Device &controller, std::initializer_list<const char *> families) {
    const std::string family = controller.getAttributeAsString(
        Interface::StorageMod::ArrayController::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY);
    for (const char *one : families)
        if (family == one)
            return true;
    return false;
}

bool readNumberAttribute(const Core::Device &device, const char *name, uint32_t maximum,
                         uint32_t &value) {
    if (!device.hasAttribute(name))
        return false;
    const std::string text = Common::trim(device.getAttributeAsString(name));
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t read = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        read = read * 10 + uint64_t(c - '0');
    }
    if (read > maximum)
        return false;
    value = uint32_t(read);
    return true;
}

bool readDeviceNumber(const Core::Device &drive, uint16_t &number) {
    uint32_t value = 0;
    if (!readNumberAttribute(drive, Interface::StorageMod::PhysicalDrive::ATTR_NAME_DEVICE_NUMBER,
                             0xFFFF, value))
        return false;
    number = uint16_t(value);
    return true;
}

Common::shared_ptr<Core::Device>
driveArrayController(const Common::shared_ptr<Core::Device> &drive) {
    const Common::shared_ptr<Core::Device> owner = findOwningController(drive);
    if (owner.isNull())
        return owner;
    Core::DeviceFinder finder(owner);
    finder.addCriterion(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(
            std::string(Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)));
    return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

void publishStatus(Core::OperationReturn &result, const char *status) {
    publishText(result, Result::ATTR_NAME_STATUS, status);
}

void publishText(Core::AttributeSource &target, const char *name, const std::string &text) {
    target.addAttribute(Core::AttributePair(std::string(name), Core::AttributeValue(text)));
}

} // namespace FlashFrame
