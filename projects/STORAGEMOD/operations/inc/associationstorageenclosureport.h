#ifndef VARDEX_STORAGEMOD_ASSOCIATIONSTORAGEENCLOSUREPORT_H
#define VARDEX_STORAGEMOD_ASSOCIATIONSTORAGEENCLOSUREPORT_H

#include "associationoperation.h"
#include "operationreturn.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace StorageEnclosure {
extern const char *ASSOCIATION_STORAGE_ENCLOSURE_PORT;
} // namespace StorageEnclosure
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Links a storage enclosure with the ports of its array controller that it is cabled to, under
// "ASSOCIATION_STORAGE_ENCLOSURE_PORT" on both ends: a port matches when its name is the name of
// a connector of the enclosure's path set, read from the enclosure's Sense Bus Parameters (one
// command per port). A failed command makes its port not match and is reported in the result.
// Enclosures below a host bus adapter match no port.
class AssociationStorageEnclosurePort : public Core::DeviceAssociationOperation {
public:
    AssociationStorageEnclosurePort();
    ~AssociationStorageEnclosurePort() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
