#ifndef VARDEX_STORAGEMOD_WRITEBUSRESCANTYPE_H
#define VARDEX_STORAGEMOD_WRITEBUSRESCANTYPE_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ModRoot {
// The required argument of the bus rescan type write and its three values.
extern const char *ATTR_NAME_BUS_RESCAN_TYPE;
extern const char *ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED;
extern const char *ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED;
extern const char *ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED;
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The module root's write of the two bus rescan flags (busscans.h) from
// ATTR_NAME_BUS_RESCAN_TYPE, whatever action it was set with. Without the
// argument: ATTR_VALUE_STATUS_ARGUMENT_MISSING, nothing changed, nothing
// logged. A value that is none of the three: ATTR_VALUE_STATUS_ARGUMENT_INVALID
// and the flags unchanged. Every value given is followed by one debug-log
// entry (mask 1) with the flags as they now are. Runs in no pass; available
// on every device (the default filter).
class WriteBusRescanType : public Schema::VisitorModRoot,
                           public Core::DeviceOperation,
                           public Core::CapabilityPublisher {
public:
    WriteBusRescanType();
    ~WriteBusRescanType() override;

    using Core::DeviceOperation::visit;
    // The module root is not looked at.
    Core::OperationReturn visit(Schema::ModRoot &root) override;
    // ALL_DISABLED, ALL_ENABLED (the default) and DISCOVERY_DISABLED, the one
    // the flags hold now marked current.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
};

} // namespace Operations

#endif
