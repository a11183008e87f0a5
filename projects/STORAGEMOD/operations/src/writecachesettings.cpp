#include "writecachesettings.h"

#include "choiceargument.h"
#include "commandcache.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace ModRoot {
INTERFACE_IDENTIFIER(ATTR_NAME_COMMAND_CACHE);
INTERFACE_IDENTIFIER(ATTR_VALUE_COMMAND_CACHE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_COMMAND_CACHE_DISABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_CACHE_DEFAULT);
INTERFACE_IDENTIFIER(ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_DEVICE_CACHE_DEFAULT_DISABLED);
} // namespace ModRoot
namespace ArrayController {
INTERFACE_IDENTIFIER(OPERATION_WRITE_CACHE_SETTINGS);
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_CACHE);
INTERFACE_IDENTIFIER(ATTR_VALUE_DEVICE_CACHE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_DEVICE_CACHE_DISABLED);
INTERFACE_IDENTIFIER(ATTR_NAME_CLEAR_DEVICE_CACHE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_CLEAR_DEVICE_CACHE_FALSE);
} // namespace ArrayController
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_CACHE_DISABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_DEVICE_NOT_YET_CACHED);
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace MR = Interface::StorageMod::ModRoot;
namespace AC = Interface::StorageMod::ArrayController;
namespace Reasons = Interface::StorageMod::UnavailableOperationReason;

enum CacheTarget { TARGET_ROOT, TARGET_CONTROLLER, TARGET_OTHER };

CacheTarget targetOf(Core::Device &device) {
    const std::string type = device.getAttributeAsString(KM::Device::ATTR_NAME_TYPE);
    if (type == KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)
        return TARGET_ROOT;
    if (type == AC::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)
        return TARGET_CONTROLLER;
    return TARGET_OTHER;
}

// The device address of a controller's transport, which names its adapter's
// cache entry; empty (no entry) for a device without one.
std::string controllerAddress(Core::Device &device) {
    const ConcreteBMICDevice *transport = dynamic_cast<const ConcreteBMICDevice *>(&device);
    return transport == nullptr ? std::string() : transport->getAddress();
}

// A value of the argument below an instance: the argument exists only for
// that value.
void nestBelow(Core::Capability &argument, const char *value, bool isDefault, bool isCurrent,
               const Common::shared_ptr<Core::Capability> &nested) {
    Common::shared_ptr<Core::Capability> instance(
        new CapabilityInstance(Core::AttributeValue(value), isDefault, isCurrent));
    instance->addCapability(nested);
    argument.addCapability(instance);
}

class WriteCacheSettingsFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        const CacheTarget target = device.isNull() ? TARGET_OTHER : targetOf(*device);
        if (target == TARGET_OTHER) {
            publishUnavailableReason(
                verdict,
                KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
        if (target == TARGET_ROOT)
            return verdict;
        verdict = FilterOFAStatus(1).apply(device);
        // Replaces the activation reason when both apply; its comment stays.
        if (!getCommandCacheEnabled())
            publishUnavailableReason(verdict,
                                     Reasons::ATTR_VALUE_UNAVAILABLE_REASON_COMMAND_CACHE_DISABLED);
        if (verdict.available && !hasDeviceCacheState(controllerAddress(*device)))
            publishUnavailableReason(verdict,
                                     Reasons::ATTR_VALUE_UNAVAILABLE_REASON_DEVICE_NOT_YET_CACHED);
        return verdict;
    }
};

Core::OperationReturn performOnRoot(const Core::DeviceOperation &operation) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    const bool cacheOn = operation.hasArgumentValue(MR::ATTR_NAME_COMMAND_CACHE,
                                                    MR::ATTR_VALUE_COMMAND_CACHE_ENABLED);
    const bool defaultGiven = operation.hasArgument(MR::ATTR_NAME_DEVICE_CACHE_DEFAULT);
    if (!operation.hasArgument(MR::ATTR_NAME_COMMAND_CACHE))
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             MR::ATTR_NAME_COMMAND_CACHE, result);
    else if (cacheOn && !defaultGiven)
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             MR::ATTR_NAME_DEVICE_CACHE_DEFAULT, result);
    if (!result.isSuccess())
        return result;
    setCommandCacheEnabled(cacheOn);
    if (defaultGiven)
        setDefaultCacheFlag(operation.hasArgumentValue(
            MR::ATTR_NAME_DEVICE_CACHE_DEFAULT, MR::ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED));
    return result;
}

Core::OperationReturn performOnController(const Core::DeviceOperation &operation,
                                          const std::string &address) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    if (!operation.hasArgument(AC::ATTR_NAME_DEVICE_CACHE)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             AC::ATTR_NAME_DEVICE_CACHE, result);
        return result;
    }
    const bool enable =
        operation.hasArgumentValue(AC::ATTR_NAME_DEVICE_CACHE, AC::ATTR_VALUE_DEVICE_CACHE_ENABLED);
    setDeviceCacheEnabled(address, enable);
    if (enable && operation.hasArgumentValue(AC::ATTR_NAME_CLEAR_DEVICE_CACHE,
                                             AC::ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE))
        clearDeviceCacheIfEnabled(address);
    return result;
}

} // namespace

namespace Operations {

WriteCacheSettings::WriteCacheSettings()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteCacheSettings::~WriteCacheSettings() {}

std::string WriteCacheSettings::name() { return MR::OPERATION_WRITE_CACHE_SETTINGS; }

int WriteCacheSettings::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteCacheSettings::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new WriteCacheSettingsFilter);
}

Common::shared_ptr<Core::Capability>
WriteCacheSettings::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    const CacheTarget target = device.isNull() ? TARGET_OTHER : targetOf(*device);
    if (target == TARGET_ROOT) {
        const bool cacheOn = getCommandCacheEnabled();
        const bool defaultOn = getDefaultCacheFlag();
        Common::shared_ptr<Core::Capability> defaults =
            newChoiceArgument(MR::ATTR_NAME_DEVICE_CACHE_DEFAULT);
        addChoice(*defaults, MR::ATTR_VALUE_DEVICE_CACHE_DEFAULT_DISABLED, false, !defaultOn);
        addChoice(*defaults, MR::ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED, true, defaultOn);
        Common::shared_ptr<Core::Capability> cache = newChoiceArgument(MR::ATTR_NAME_COMMAND_CACHE);
        addChoice(*cache, MR::ATTR_VALUE_COMMAND_CACHE_DISABLED, false, !cacheOn);
        nestBelow(*cache, MR::ATTR_VALUE_COMMAND_CACHE_ENABLED, true, cacheOn, defaults);
        root->addCapability(cache);
    } else if (target == TARGET_CONTROLLER) {
        const std::string address = controllerAddress(*device);
        const bool entryOn = isDeviceCacheEnabled(address);
        Common::shared_ptr<Core::Capability> cache = newChoiceArgument(AC::ATTR_NAME_DEVICE_CACHE);
        addChoice(*cache, AC::ATTR_VALUE_DEVICE_CACHE_DISABLED, false, !entryOn);
        if (hasCachedCommands(address)) {
            Common::shared_ptr<Core::Capability> clear =
                newChoiceArgument(AC::ATTR_NAME_CLEAR_DEVICE_CACHE);
            addChoice(*clear, AC::ATTR_VALUE_CLEAR_DEVICE_CACHE_FALSE, true, false);
            addChoice(*clear, AC::ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE, false, false);
            nestBelow(*cache, AC::ATTR_VALUE_DEVICE_CACHE_ENABLED, true, entryOn, clear);
        } else {
            addChoice(*cache, AC::ATTR_VALUE_DEVICE_CACHE_ENABLED, true, entryOn);
        }
        root->addCapability(cache);
    }
    return root;
}

Core::OperationReturn WriteCacheSettings::visit(Core::Device &device) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    switch (targetOf(device)) {
    case TARGET_ROOT:
        result = performOnRoot(*this);
        break;
    case TARGET_CONTROLLER:
        result = performOnController(*this, controllerAddress(device));
        break;
    case TARGET_OTHER:
        break;
    }
    return result;
}

} // namespace Operations
