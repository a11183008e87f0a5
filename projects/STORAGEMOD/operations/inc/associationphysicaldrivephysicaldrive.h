#ifndef VARDEX_STORAGEMOD_ASSOCIATIONPHYSICALDRIVEPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONPHYSICALDRIVEPHYSICALDRIVE_H

#include "associationoperation.h"
#include "filter.h"
#include "map.h"
#include "operationreturn.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
extern const char *ASSOCIATION_ACTIVE_SPARE;
} // namespace PhysicalDrive

namespace ArrayController {
// Decimal text of the number of configured logical drives.
extern const char *ATTR_NAME_LOGICAL_DRIVE_COUNT;
} // namespace ArrayController

namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED;
} // namespace UnavailableOperationReason
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Links a spare drive both ways, under ASSOCIATION_ACTIVE_SPARE, with each
// data drive of its controller that it stands in for in some logical drive,
// as the logical drives' status replies tell. Runs only on spare drives of a
// controller with logical drives. A status command that fails is the result
// (the links other logical drives confirm are still made).
class AssociationPhysicalDrivePhysicalDrive : public Core::DeviceAssociationOperation {
public:
    // Spare drive number to the number of the drive it replaces.
    typedef Common::map<unsigned short, unsigned short, Common::less<unsigned short>> SpareMap;

    AssociationPhysicalDrivePhysicalDrive();
    ~AssociationPhysicalDrivePhysicalDrive() override;

    std::string name() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Core::Device &device) override;

    // The active spares of one logical drive from its Sense Logical Drive
    // Status reply: up to 128 drives the 16-byte bit map at 827 and the
    // one-byte table at 843; above, the bit map and the 16-bit table at the
    // offsets held at 1008 and 1012. A map or table that does not lie wholly
    // inside the reply received, or an offset of 0, gives the empty map; so
    // does a failed command, whose status goes to result unless result
    // already holds a failure.
    static SpareMap buildActiveSpareMap(Common::shared_ptr<Core::Device> logicalDrive,
                                        Core::OperationReturn &result);
};

} // namespace Operations

#endif
