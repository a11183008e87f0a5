#include "associationarraycontrollerphysicaldrive.h"

#include "driveroleassociation.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;

// Any candidate whose drive type is unassigned; the scope already limits the
// candidates to the controller's drives.
class ArrayControllerUnassignedDrivePredicate
    : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    ArrayControllerUnassignedDrivePredicate()
        : AssociationPredicate(
              Operations::AssociationArrayControllerPhysicalDrive::UNASSIGNED_PHYSICAL_DRIVE,
              LINK_ON_SOURCE) {}
    bool matches(Common::shared_ptr<Core::Device>,
                 Common::shared_ptr<Core::Device> candidate) override {
        return !candidate.isNull() &&
               candidate->hasAttributeValue(PD::ATTR_NAME_DRIVE_TYPE,
                                            PD::ATTR_VALUE_DRIVE_TYPE_UNASSIGNED);
    }
};

} // namespace

namespace Operations {

const char *const AssociationArrayControllerPhysicalDrive::UNASSIGNED_PHYSICAL_DRIVE =
    "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE";

AssociationArrayControllerPhysicalDrive::AssociationArrayControllerPhysicalDrive()
    : Core::DeviceAssociationOperation(PD::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) {}

AssociationArrayControllerPhysicalDrive::~AssociationArrayControllerPhysicalDrive() {}

std::string AssociationArrayControllerPhysicalDrive::name() {
    return Interface::StorageMod::ArrayController::
        OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE;
}

Common::shared_ptr<Core::Filter> AssociationArrayControllerPhysicalDrive::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new FilterControllerStatusNoEncryptionLockoutCheck);
}

Core::OperationReturn AssociationArrayControllerPhysicalDrive::visit(Core::Device &device) {
    ArrayControllerUnassignedDrivePredicate unassigned;
    Core::DeviceAssociationOperation::PredicateList predicates;
    predicates.push_back(&unassigned);
    return DriveRole::associateDrives(*this, device, predicates);
}

} // namespace Operations
