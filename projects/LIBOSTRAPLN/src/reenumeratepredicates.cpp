#include "ostracommonservices.h"

// The predicates with which the report library chooses what a
// re-enumeration does.
namespace OSTRACOMMON {

namespace {

// Hands the device to the callback when the core asks to descend into it.
bool descendWithCallback(DeviceCallback callback, Common::shared_ptr<Core::Device> device,
                         bool descend) {
    if (descend && callback != nullptr)
        callback(device);
    return true;
}

} // namespace

TopLevelReenumeratePredicate::TopLevelReenumeratePredicate(Common::shared_ptr<Core::Device> device)
    : Interface::StorageMod::DefaultReenumeratePredicate(device) {}

TopLevelReenumeratePredicate::~TopLevelReenumeratePredicate() {}

bool TopLevelReenumeratePredicate::RunAssociationOperation(Common::shared_ptr<Core::Device>,
                                                           const std::string &) {
    return false;
}

bool TopLevelReenumeratePredicate::SkipWriteOperations() { return true; }

TopLevelReenumeratePredicateWithCallback::TopLevelReenumeratePredicateWithCallback(
    Common::shared_ptr<Core::Device> device, DeviceCallback callback)
    : TopLevelReenumeratePredicate(device), m_callback(callback) {}

TopLevelReenumeratePredicateWithCallback::~TopLevelReenumeratePredicateWithCallback() {}

bool TopLevelReenumeratePredicateWithCallback::Recurse(Common::shared_ptr<Core::Device> device,
                                                       bool descend) {
    return descendWithCallback(m_callback, device, descend);
}

ReenumeratePredicateWithCallback::ReenumeratePredicateWithCallback(DeviceCallback callback)
    : m_callback(callback) {}

ReenumeratePredicateWithCallback::~ReenumeratePredicateWithCallback() {}

bool ReenumeratePredicateWithCallback::Recurse(Common::shared_ptr<Core::Device> device,
                                               bool descend) {
    return descendWithCallback(m_callback, device, descend);
}

bool ReenumeratePredicateWithCallback::SkipWriteOperations() { return true; }

} // namespace OSTRACOMMON
