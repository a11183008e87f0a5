#ifndef VARDEX_STORAGEMOD_ASSOCIATIONARRAYCONTROLLERPHYSICALDRIVE_H
#define VARDEX_STORAGEMOD_ASSOCIATIONARRAYCONTROLLERPHYSICALDRIVE_H

#include "associationoperation.h"
#include "filter.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Operations {

// Lists on an array controller, under "ASSOCIATION_UNASSIGNED_PHYSICAL_DRIVE",
// its physical drives whose drive type is unassigned; the drives get no link
// back. Unavailable while the controller's status is not OK.
class AssociationArrayControllerPhysicalDrive : public Core::DeviceAssociationOperation {
public:
    // The association's name; no identifier names it.
    static const char *const UNASSIGNED_PHYSICAL_DRIVE;

    AssociationArrayControllerPhysicalDrive();
    ~AssociationArrayControllerPhysicalDrive() override;

    std::string name() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
