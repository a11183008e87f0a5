/*
 * Asks the operation to create associations from the source device to whatever meets the
 * predicates, within the controller found to own that device, and returns a default-constructed
 * result.
 */
#include "driveroleassociation.h"

#include "owningdevice.h"

namespace DriveRole {

Core::OperationReturn associateDrives(Core::DeviceAssociationOperation &operation,
                                      Core::Device &source,
                                      Core::DeviceAssociationOperation::PredicateList &predicates) {
    Common::shared_ptr<Core::Device> device = source.GetSharedThis();
    Common::shared_ptr<Core::Device> scope = findOwningController(device);
    operation.createAssociations(device, predicates, scope);
    return Core::OperationReturn();
}

} // namespace DriveRole
