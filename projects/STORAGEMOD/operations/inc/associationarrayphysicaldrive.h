#ifndef VARDEX_STORAGEMOD_ASSOCIATIONARRAYPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONARRAYPHYSICALDRIVE_H

#include "associationoperation.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Array {
extern const char *ASSOCIATION_DATA_DRIVE;
extern const char *ASSOCIATION_SPARE_DRIVE;
extern const char *ASSOCIATION_TRANSIENT_DATA_DRIVE;
} // namespace Array
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Links an array both ways with the physical drives of its controller that
// its data, spare and transient data drive maps hold, under
// ASSOCIATION_DATA_DRIVE, ASSOCIATION_SPARE_DRIVE and
// ASSOCIATION_TRANSIENT_DATA_DRIVE. A drive in two maps gets both links.
class AssociationArrayPhysicalDrive : public Core::DeviceAssociationOperation {
public:
    AssociationArrayPhysicalDrive();
    ~AssociationArrayPhysicalDrive() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
