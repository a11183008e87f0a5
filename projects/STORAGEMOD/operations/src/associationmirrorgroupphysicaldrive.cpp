#include "associationmirrorgroupphysicaldrive.h"

#include "driveroleassociation.h"
#include "interfaceidentifier.h"
#include "schemamirrorgroup.h"

namespace Interface {
namespace StorageMod {
namespace MirrorGroup {
INTERFACE_IDENTIFIER(ASSOCIATION_DATA_DRIVE);
} // namespace MirrorGroup
} // namespace StorageMod
} // namespace Interface

namespace Operations {

AssociationMirrorGroupPhysicalDrive::AssociationMirrorGroupPhysicalDrive()
    : Core::DeviceAssociationOperation(
          Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) {}

AssociationMirrorGroupPhysicalDrive::~AssociationMirrorGroupPhysicalDrive() {}

std::string AssociationMirrorGroupPhysicalDrive::name() {
    return Interface::StorageMod::MirrorGroup::OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE;
}

Core::OperationReturn AssociationMirrorGroupPhysicalDrive::visit(Core::Device &device) {
    return DriveRole::associateGroupMembers<Schema::MirrorGroup>(
        *this, device, Interface::StorageMod::MirrorGroup::ASSOCIATION_DATA_DRIVE);
}

} // namespace Operations
