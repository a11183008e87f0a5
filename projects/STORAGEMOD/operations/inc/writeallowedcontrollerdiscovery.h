#ifndef VARDEX_STORAGEMOD_WRITEALLOWEDCONTROLLERDISCOVERY_H
#define VARDEX_STORAGEMOD_WRITEALLOWEDCONTROLLERDISCOVERY_H

#include "device.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemavisitors.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ModRoot {
// The arguments of the allowed-controller write: the mask type (one of the
// ATTR_VALUE_MASK_TYPE_ values) and, as often as needed, a controller-name
// identifier.
extern const char *ATTR_NAME_MASK_TYPE;
extern const char *ATTR_NAME_CONTROLLER_NAME;
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The module root's write of the allowed-controller setting
// (isControllerDiscoveryAllowed): stores the text of ATTR_NAME_MASK_TYPE
// ("" when absent, which allows no controller) as the mask type and replaces
// the name list by the value texts of every ATTR_NAME_CONTROLLER_NAME
// argument set with action 8, in their order; other arguments are ignored.
// Always succeeds. Runs in no pass; available on every device it is
// registered for (the default filter).
class WriteAllowedControllerDiscovery : public Schema::VisitorModRoot,
                                        public Core::DeviceOperation {
public:
    WriteAllowedControllerDiscovery();
    ~WriteAllowedControllerDiscovery() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ModRoot &root) override;
    std::string name() override;
    int type() override;
};

} // namespace Operations

#endif
