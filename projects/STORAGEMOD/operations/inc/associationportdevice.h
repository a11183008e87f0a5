#ifndef VARDEX_STORAGEMOD_ASSOCIATIONPORTDEVICE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONPORTDEVICE_H

#include "associationoperation.h"
#include "operationreturn.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Port {
extern const char *ASSOCIATION_PORT_DEVICE;
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Links a controller port with the physical drives attached to it, under
// "ASSOCIATION_PORT_DEVICE" on both ends: on a controller that supports mixed mode a drive whose
// Identify Physical Drive lists the port's connection number among its connections (the drive
// addressed by its whole number), otherwise a drive whose port name is the port's name. A failed
// identify makes the drive not match and is reported in the result.
class AssociationPortDevice : public Core::DeviceAssociationOperation {
public:
    AssociationPortDevice();
    ~AssociationPortDevice() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
