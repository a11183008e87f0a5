/*
 * Provides the hooks, re-enumeration predicates and display names that the front end links
 * against. The three cache and discovery hooks do nothing. The predicates steer a walk over the
 * device tree: Recurse reports devices to a callback, while the Run methods say which operations
 * may run on a device. The display-name functions all go through builderTypeName and so return the
 * device's type.
 */
#include "ostraplnplaceholders.h"

#include "libostrapln.h"
#include "ostracommonservices.h"
#include "ostrapersonality.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

// The shared front-end services listed in ostraplnplaceholders.h.
// Without the allowed-controller list every controller is discovered; without
// the command cache every re-enumeration reads the hardware afresh.
namespace OSTRACOMMON {

void writeAllowedControllerDiscovery(Common::shared_ptr<Core::Device>) {}

void enableCommandCache(Common::shared_ptr<Core::Device>) {}

// enableCommandCache above sets nothing up, so there is no state of its making to clear here.
void resetDeviceCaches(Common::shared_ptr<Core::Device>) {}

// The callback may be null, as TopLevelReenumeratePredicate below passes it; Recurse checks before
// calling.
ReenumeratePredicateWithCallback::ReenumeratePredicateWithCallback(DeviceCallback callback)
    : m_callback(callback) {}

ReenumeratePredicateWithCallback::~ReenumeratePredicateWithCallback() {}

// Returns true whatever the callback does, so a callback cannot stop the walk through this method.
// Devices visited with descend false are not reported.
bool ReenumeratePredicateWithCallback::Recurse(Common::shared_ptr<Core::Device> device,
                                               bool descend) {
    if (descend && m_callback != nullptr)
        m_callback(device);
    return true;
}

bool ReenumeratePredicateWithCallback::SkipWriteOperations() { return true; }

// The limit is fixed here from the starting device and does not change during the walk. The null
// test comes first so that the type is not read through a null pointer; a null device leaves the
// walk unlimited.
TopLevelReenumeratePredicateWithCallback::TopLevelReenumeratePredicateWithCallback(
    Common::shared_ptr<Core::Device> device, DeviceCallback callback)
    : ReenumeratePredicateWithCallback(callback),
      m_topLevelOnly(!device.isNull() &&
                     device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE) ==
                         Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT) {}

TopLevelReenumeratePredicateWithCallback::~TopLevelReenumeratePredicateWithCallback() {}

// Association operations are refused for every device, whether or not the walk started at the
// module root.
bool TopLevelReenumeratePredicateWithCallback::RunAssociationOperation(
    Common::shared_ptr<Core::Device>, const std::string &) {
    return false;
}

// Over the module root, the controllers and adapters are found but nothing
// below them.
bool TopLevelReenumeratePredicateWithCallback::RunDiscoverOperation(
    Common::shared_ptr<Core::Device> device, const std::string &) {
    if (device.isNull())
        return false;
    // A walk started below the module root may discover on any device that is not null.
    if (!m_topLevelOnly)
        return true;
    const std::string type =
        device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
    // The module root itself passes, so its controllers and adapters are found; those then answer
    // false, which keeps discovery from going on beneath them.
    return type != Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
           type != Interface::StorageMod::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
}

// Has no one to notify but keeps the same limit, which still depends on the type of the device
// given here.
TopLevelReenumeratePredicate::TopLevelReenumeratePredicate(Common::shared_ptr<Core::Device> root)
    : TopLevelReenumeratePredicateWithCallback(root, nullptr) {}

TopLevelReenumeratePredicate::~TopLevelReenumeratePredicate() {}

} // namespace OSTRACOMMON

// The display-name builders listed in ostraplnplaceholders.h: the device's
// type identifier stands for its name.
namespace OSTRAPERSONALITY {

namespace {

// A null device gives an empty string, so the builders below can be called without a check.
std::string builderTypeName(const Common::shared_ptr<Core::Device> &device) {
    if (device.isNull())
        return std::string();
    return device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
}

} // namespace

// Like the five builders after it, this returns the type alone, so two devices of the same type
// get the same text. It cannot serve as a key to tell them apart.
std::string getControllerDisplayName(Common::shared_ptr<Core::Device> device) {
    return builderTypeName(device);
}

std::string getArrayDisplayName(Common::shared_ptr<Core::Device> device) {
    return builderTypeName(device);
}

std::string getLogicalDriveDisplayName(Common::shared_ptr<Core::Device> device) {
    return builderTypeName(device);
}

std::string getPhysicalDriveDisplayName(Common::shared_ptr<Core::Device> device) {
    return builderTypeName(device);
}

std::string getSEPDisplayName(Common::shared_ptr<Core::Device> device) {
    return builderTypeName(device);
}

std::string getStorageEnclosureDisplayName(Common::shared_ptr<Core::Device> device) {
    return builderTypeName(device);
}

} // namespace OSTRAPERSONALITY
