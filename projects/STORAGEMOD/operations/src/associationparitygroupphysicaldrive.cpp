#include "associationparitygroupphysicaldrive.h"

#include "driveroleassociation.h"
#include "interfaceidentifier.h"
#include "schemaparitygroup.h"

namespace Interface {
namespace StorageMod {
namespace ParityGroup {
INTERFACE_IDENTIFIER(ASSOCIATION_DATA_DRIVE);
} // namespace ParityGroup
} // namespace StorageMod
} // namespace Interface

namespace Operations {

AssociationParityGroupPhysicalDrive::AssociationParityGroupPhysicalDrive()
    : Core::DeviceAssociationOperation(
          Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) {}

AssociationParityGroupPhysicalDrive::~AssociationParityGroupPhysicalDrive() {}

std::string AssociationParityGroupPhysicalDrive::name() {
    return Interface::StorageMod::ParityGroup::OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE;
}

Core::OperationReturn AssociationParityGroupPhysicalDrive::visit(Core::Device &device) {
    return DriveRole::associateGroupMembers<Schema::ParityGroup>(
        *this, device, Interface::StorageMod::ParityGroup::ASSOCIATION_DATA_DRIVE);
}

} // namespace Operations
