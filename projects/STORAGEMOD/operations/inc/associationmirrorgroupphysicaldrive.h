#ifndef VARDEX_STORAGEMOD_ASSOCIATIONMIRRORGROUPPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONMIRRORGROUPPHYSICALDRIVE_H

#include "associationoperation.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace MirrorGroup {
extern const char *ASSOCIATION_DATA_DRIVE;
} // namespace MirrorGroup
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Lists on a mirror group, under ASSOCIATION_DATA_DRIVE, the physical drives
// of its controller whose numbers are in the group's member list; the drives
// get no link back.
class AssociationMirrorGroupPhysicalDrive : public Core::DeviceAssociationOperation {
public:
    AssociationMirrorGroupPhysicalDrive();
    ~AssociationMirrorGroupPhysicalDrive() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
