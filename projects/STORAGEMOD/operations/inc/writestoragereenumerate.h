#ifndef VARDEX_STORAGEMOD_WRITESTORAGEREENUMERATE_H
#define VARDEX_STORAGEMOD_WRITESTORAGEREENUMERATE_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Device {
// The scope of an on-demand re-enumeration; DEFAULT when absent.
extern const char *ATTR_NAME_REENUMERATE_TYPE;
extern const char *ATTR_VALUE_REENUMERATE_TYPE_DEFAULT;
extern const char *ATTR_VALUE_REENUMERATE_TYPE_LOGICAL;
extern const char *ATTR_VALUE_REENUMERATE_TYPE_PHYSICAL;
} // namespace Device
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Re-enumerates an array controller's logical configuration only: the
// controller runs its reads and, of its discoveries, the array discovery
// alone, and keeps every child; arrays and logical drives run every
// discovery, their children marked stale first. The walk descends only
// through the controller, its arrays and logical drives (the children of
// the controller are still visited), and write filters are evaluated only
// there. Every answer comes from the device's ATTR_NAME_TYPE.
class LogicalReenumeratePredicate : public Core::Device::ReenumeratePredicate {
public:
    ~LogicalReenumeratePredicate() override;

    bool RunDiscoverOperation(Core::DevicePtr device, const std::string &operationName) override;
    // The flag is not looked at.
    bool Recurse(Core::DevicePtr device, bool fromPass) override;
    bool RunWriteFilter(Core::DevicePtr device, const std::string &operationName) override;
    bool MarkChildrenStale(Core::DevicePtr device) override;
};

// The on-demand re-enumeration of an array controller, in the scope
// ATTR_NAME_REENUMERATE_TYPE names: LOGICAL (LogicalReenumeratePredicate),
// PHYSICAL (the controller refreshed, then its storage enclosures discovered
// again and each re-enumerated) or, for DEFAULT and any other text,
// everything below the controller. Sends no command of its own. Publishes
// ATTR_VALUE_STATUS_FAILURE when any re-enumeration, refresh or the enclosure
// discovery it started did not succeed, and nothing else. Available while the
// controller's status is OK. Runs in no pass.
//
// It takes the re-enumeration mutex while the device lock is held by
// PerformOperation: it must be performed outside any re-enumeration, by the
// one thread that works on the tree.
class WriteStorageReenumerate : public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteStorageReenumerate();
    ~WriteStorageReenumerate() override;

    Core::OperationReturn visit(Core::Device &device) override;
    // DEFAULT (the default), then on an array controller LOGICAL and
    // PHYSICAL; none is current.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // True when every result reports success, stopping at the first that
    // does not; an empty list is a success.
    static bool allSucceeded(const Core::OperationReturnList &results);
    // Performs the named discovery on the device (without arguments) when the
    // device offers it; a failed discovery ends here with false. Then
    // re-enumerates fully, in pre-order, the device and each descendant whose
    // ATTR_NAME_TYPE is type, every one even after a failure; true when all
    // succeeded (or none was found). A device in no tree (null) finds nothing.
    static bool rediscoverDevices(const Core::DevicePtr &device, const std::string &type,
                                  const std::string &operationName);
};

} // namespace Operations

#endif
