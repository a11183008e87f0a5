#ifndef VARDEX_LIBOSTRAPLN_OSTRACOMMONSERVICES_H
#define VARDEX_LIBOSTRAPLN_OSTRACOMMONSERVICES_H

#include "device.h"
#include "sharedptr.h"

#include <string>

// The shared front-end services the report library calls: the settings
// writes at start-up, the cache reset before a re-enumeration and the
// re-enumeration predicates. They are rows of the placeholder list
// in ostraplnplaceholders.h: the settings writes and the cache reset do
// nothing yet (no allowed-controller list, no command cache), and the
// top-level predicate holds only the rule that the listing needs.
namespace OSTRACOMMON {

// Called with each device a re-enumeration reaches.
typedef void (*DeviceCallback)(Common::shared_ptr<Core::Device> device);

// Runs every pass and skips write operations; always descends, handing each
// device it is asked to descend into to the callback (which may be null)
// first. A row of the placeholder list with the whole of its rule.
class ReenumeratePredicateWithCallback : public Core::Device::ReenumeratePredicate {
public:
    explicit ReenumeratePredicateWithCallback(DeviceCallback callback);
    ~ReenumeratePredicateWithCallback() override;

    bool Recurse(Common::shared_ptr<Core::Device> device, bool descend) override;
    bool SkipWriteOperations() override;

private:
    DeviceCallback m_callback;
};

// Over the module root: discovers the root's children but runs no discovery
// on array controllers and host bus adapters, no association operations and
// no write operations. Hands every device it is asked to descend into to the
// callback (which may be null); always descends.
class TopLevelReenumeratePredicateWithCallback : public ReenumeratePredicateWithCallback {
public:
    TopLevelReenumeratePredicateWithCallback(Common::shared_ptr<Core::Device> device,
                                             DeviceCallback callback);
    ~TopLevelReenumeratePredicateWithCallback() override;

    bool RunAssociationOperation(Common::shared_ptr<Core::Device>, const std::string &) override;
    bool RunDiscoverOperation(Common::shared_ptr<Core::Device> device,
                              const std::string &operationName) override;

private:
    bool m_topLevelOnly;
};

// Over the module root: the same top-level rule, without a callback.
class TopLevelReenumeratePredicate : public TopLevelReenumeratePredicateWithCallback {
public:
    explicit TopLevelReenumeratePredicate(Common::shared_ptr<Core::Device> root);
    ~TopLevelReenumeratePredicate() override;
};

// The name of an NVMe host bus adapter: "Standard NVM Express Controller".
extern const char *const strCommonNVMeContainerName;

void writeAllowedControllerDiscovery(Common::shared_ptr<Core::Device> root);
void enableCommandCache(Common::shared_ptr<Core::Device> root);
void resetDeviceCaches(Common::shared_ptr<Core::Device> device);

} // namespace OSTRACOMMON

#endif
