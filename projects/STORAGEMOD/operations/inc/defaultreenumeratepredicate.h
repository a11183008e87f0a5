#ifndef VARDEX_STORAGEMOD_DEFAULTREENUMERATEPREDICATE_H
#define VARDEX_STORAGEMOD_DEFAULTREENUMERATEPREDICATE_H

#include "device.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {

// The re-enumeration policy that stops discovery at the controllers when it
// is built for the module root: the root's discoveries run and find the
// array controllers and host bus adapters, but none runs on an array
// controller or a host bus adapter, so nothing below them is found. Read
// operations still run everywhere. Built for any other device (or for none)
// every discovery runs. Every other decision is the base default.
class DefaultReenumeratePredicate : public Core::Device::ReenumeratePredicate {
public:
    // The device about to be re-enumerated; it is not kept.
    explicit DefaultReenumeratePredicate(Common::shared_ptr<Core::Device> device);
    ~DefaultReenumeratePredicate() override;

    // False for a null device; the operation's name is not consulted.
    bool RunDiscoverOperation(Common::shared_ptr<Core::Device> device,
                              const std::string &operationName) override;

private:
    bool m_topLevelOnly;
};

} // namespace StorageMod
} // namespace Interface

#endif
