#ifndef VARDEX_LIBOSTRAPLN_OSTRACOMMONSERVICES_H
#define VARDEX_LIBOSTRAPLN_OSTRACOMMONSERVICES_H

#include "defaultreenumeratepredicate.h"
#include "device.h"
#include "sharedptr.h"

#include <string>
#include <vector>

// The shared front-end services the report library calls: the settings
// writes at start-up, the cache reset before a re-enumeration and the
// re-enumeration predicates.
namespace OSTRACOMMON {

// Called with each device a re-enumeration reaches.
typedef void (*DeviceCallback)(Common::shared_ptr<Core::Device> device);

// The top-level pass: over the module root, discovers the controllers and
// host bus adapters and nothing below them (the rule of
// DefaultReenumeratePredicate); runs no association operation and defers the
// write operations. Built for any other device every discovery runs, still
// without associations and writes.
class TopLevelReenumeratePredicate : public Interface::StorageMod::DefaultReenumeratePredicate {
public:
    explicit TopLevelReenumeratePredicate(Common::shared_ptr<Core::Device> device);
    ~TopLevelReenumeratePredicate() override;

    bool RunAssociationOperation(Common::shared_ptr<Core::Device>, const std::string &) override;
    bool SkipWriteOperations() override;
};

// The top-level pass that also hands every device it is asked to descend
// into to the callback (which may be null) first; always descends. The core
// asks twice per device (top-down and bottom-up), so the callback sees each
// device twice.
class TopLevelReenumeratePredicateWithCallback : public TopLevelReenumeratePredicate {
public:
    TopLevelReenumeratePredicateWithCallback(Common::shared_ptr<Core::Device> device,
                                             DeviceCallback callback);
    ~TopLevelReenumeratePredicateWithCallback() override;

    bool Recurse(Common::shared_ptr<Core::Device> device, bool descend) override;

private:
    DeviceCallback m_callback;
};

// The full pass (every discover, read and association operation, all the
// way down) that defers the write operations and hands every device it is
// asked to descend into to the callback (which may be null) first.
class ReenumeratePredicateWithCallback : public Core::Device::ReenumeratePredicate {
public:
    explicit ReenumeratePredicateWithCallback(DeviceCallback callback);
    ~ReenumeratePredicateWithCallback() override;

    bool Recurse(Common::shared_ptr<Core::Device> device, bool descend) override;
    bool SkipWriteOperations() override;

private:
    DeviceCallback m_callback;
};

// The name of an NVMe host bus adapter: "Standard NVM Express Controller".
extern const char *const strCommonNVMeContainerName;

// The library's settings, each written by performing a write operation by
// name (arguments with action 8), when the device offers it; the result is
// not looked at. The device must not be null.
// At start-up, on the module root: only the controllers of the
// allowed-controller list are discovered from then on.
void writeAllowedControllerDiscovery(Common::shared_ptr<Core::Device> root);
// At start-up, on the module root: the command cache on, and caching the
// default for every adapter seen from then on.
void enableCommandCache(Common::shared_ptr<Core::Device> root);
// Before a re-enumeration: on the module root the cache off and on again
// (every adapter's entry and reply gone); on a controller its adapter's
// stored replies cleared, its caching left on.
void resetDeviceCaches(Common::shared_ptr<Core::Device> device);
// The controller-name identifiers of the allowed-controller list, in the
// order they are written.
const std::vector<std::string> &allowedControllerNames();

} // namespace OSTRACOMMON

#endif
