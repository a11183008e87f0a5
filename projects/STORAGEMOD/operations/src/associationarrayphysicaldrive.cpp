#include "associationarrayphysicaldrive.h"

#include "driveroleassociation.h"
#include "interfaceidentifier.h"
#include "schemaarray.h"
#include "schemaphysicaldrive.h"

namespace Interface {
namespace StorageMod {
namespace Array {
INTERFACE_IDENTIFIER(ASSOCIATION_DATA_DRIVE);
INTERFACE_IDENTIFIER(ASSOCIATION_SPARE_DRIVE);
INTERFACE_IDENTIFIER(ASSOCIATION_TRANSIENT_DATA_DRIVE);
} // namespace Array
} // namespace StorageMod
} // namespace Interface

namespace {

namespace ArrayIds = Interface::StorageMod::Array;
typedef Core::DeviceAssociationOperation::AssociationPredicate Predicate;

// A physical drive whose device number is set in one drive map of the array
// (the source), linked both ways.
template <const PhysicalDriveMap &(Schema::Array::*Map)() const>
class ArrayRolePredicate : public Predicate {
public:
    explicit ArrayRolePredicate(const char *associationName)
        : Predicate(associationName, LINK_BOTH) {}
    bool matches(Common::shared_ptr<Core::Device> source,
                 Common::shared_ptr<Core::Device> candidate) override {
        Schema::Array *array = dynamic_cast<Schema::Array *>(source.get());
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(candidate.get());
        // The map's own bounds: a number past its bytes is not in it.
        return array != nullptr && drive != nullptr &&
               (array->*Map)().isSet(drive->getDeviceNumber());
    }
};

typedef ArrayRolePredicate<&Schema::Array::getDataDriveMap> DataDrivePredicate;
typedef ArrayRolePredicate<&Schema::Array::getSpareDriveMap> SpareDrivePredicate;
typedef ArrayRolePredicate<&Schema::Array::getTransientDataDriveMap> TransientDataDrivePredicate;

} // namespace

namespace Operations {

AssociationArrayPhysicalDrive::AssociationArrayPhysicalDrive()
    : Core::DeviceAssociationOperation(
          Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE) {}

AssociationArrayPhysicalDrive::~AssociationArrayPhysicalDrive() {}

std::string AssociationArrayPhysicalDrive::name() {
    return ArrayIds::OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE;
}

Core::OperationReturn AssociationArrayPhysicalDrive::visit(Core::Device &device) {
    DataDrivePredicate data(ArrayIds::ASSOCIATION_DATA_DRIVE);
    SpareDrivePredicate spare(ArrayIds::ASSOCIATION_SPARE_DRIVE);
    TransientDataDrivePredicate transient(ArrayIds::ASSOCIATION_TRANSIENT_DATA_DRIVE);
    Core::DeviceAssociationOperation::PredicateList predicates;
    predicates.push_back(&data);
    predicates.push_back(&spare);
    predicates.push_back(&transient);
    return DriveRole::associateDrives(*this, device, predicates);
}

} // namespace Operations
