#ifndef VARDEX_STORAGEMOD_ASSOCIATIONPARITYGROUPPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONPARITYGROUPPHYSICALDRIVE_H

#include "associationoperation.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ParityGroup {
extern const char *ASSOCIATION_DATA_DRIVE;
} // namespace ParityGroup
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Lists on a parity group, under ASSOCIATION_DATA_DRIVE, the physical drives
// of its controller whose numbers are in the group's member list; the drives
// get no link back.
class AssociationParityGroupPhysicalDrive : public Core::DeviceAssociationOperation {
public:
    AssociationParityGroupPhysicalDrive();
    ~AssociationParityGroupPhysicalDrive() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
