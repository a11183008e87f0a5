#include "ostrapersonality.h"

#include "readarraycontrollerinfo.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"

namespace OSTRAPERSONALITY {

namespace Ids = Interface::StorageMod::ArrayController;

Common::shared_ptr<Core::Device> findControllerAncestor(Common::shared_ptr<Core::Device> device) {
    // A parent that cannot be had as a shared pointer ends the walk too.
    while (device->HasParent() && !device->hasAttribute(Ids::ATTR_NAME_CONTROLLER_NAME)) {
        Common::shared_ptr<Core::Device> parent = device->GetParent();
        if (parent.isNull())
            break;
        device = parent;
    }
    return device;
}

bool isOwnVendorController(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return false;
    const Common::shared_ptr<Core::Device> owner = findControllerAncestor(device);
    std::string vendor;
    if (owner->hasAttribute(Ids::ATTR_NAME_CONTROLLER_VENDOR_ID))
        vendor = Common::trim(owner->getAttributeAsString(Ids::ATTR_NAME_CONTROLLER_VENDOR_ID));
    return vendor == "Norvik" || vendor == "Varnis";
}

} // namespace OSTRAPERSONALITY
