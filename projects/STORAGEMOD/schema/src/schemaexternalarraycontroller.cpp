/*
 * Represents an external array controller reached through a SCSI address. The address supplies the
 * device number and decides whether two objects mean the same device. The unique id combines the
 * owning controller, the device number and the remote enclosure box index, an attribute that is
 * not set at construction but has to be added afterwards.
 */
#include "schemaexternalarraycontroller.h"

#include "deviceaddress.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace ExternalArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX);
// The constructor publishes just the type and the device number; the attributes from here on are
// left for other code to add.
INTERFACE_IDENTIFIER(ATTR_NAME_VENDOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_PORT);
INTERFACE_IDENTIFIER(ATTR_VALUE_CONTROLLER_PORT_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_ACTIVE_PORT);
INTERFACE_IDENTIFIER(ATTR_NAME_WWID);
INTERFACE_IDENTIFIER(ATTR_NAME_TBM_ADDRESS);
INTERFACE_IDENTIFIER(ATTR_NAME_ENCLOSURE_ADDRESS);
} // namespace ExternalArrayController
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace ExternalArrayControllerIds = Interface::StorageMod::ExternalArrayController;

// Passing the address to the base first is what lets the body derive the device number from it.
ExternalArrayController::ExternalArrayController(const std::string &address)
    : BMICForwardDevice(), ConcreteSCSIDevice(address) {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(
            ExternalArrayControllerIds::ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER)));
    addAttribute(Core::AttributePair(ExternalArrayControllerIds::ATTR_NAME_DEVICE_NUMBER,
                                     Core::AttributeValue(std::to_string(getDeviceNumber()))));
}

// The address goes along with the SCSI base, while the forwarding base and the operation registry
// start fresh.
ExternalArrayController::ExternalArrayController(const ExternalArrayController &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               ExternalArrayController>(other),
      BMICForwardDevice(), ConcreteSCSIDevice(other),
      DeviceOperationRegistry<ExternalArrayController>() {}

ExternalArrayController::~ExternalArrayController() {}

uint16_t ExternalArrayController::getDeviceNumber() const {
    return Interface::SysMod::DeviceAddress::getDeviceNumber(getAddress());
}

// The box index plays no part here: two objects match by address even if only one of them has the
// index yet.
bool ExternalArrayController::IsSameDevice(const Core::Device *other) {
    const ExternalArrayController *controller =
        dynamic_cast<const ExternalArrayController *>(other);
    if (controller == nullptr)
        return false;
    return Interface::SysMod::DeviceAddress::isSameDevice(getAddress(), controller->getAddress());
}

// The result depends on whether the box index attribute is present, so an id built before it is
// added differs from one built afterwards.
std::string ExternalArrayController::BuildUniqueId() {
    // Without an owning controller the id is the tag and key alone.
    const std::string box =
        hasAttribute(ExternalArrayControllerIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX)
            ? getAttributeAsString(ExternalArrayControllerIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX)
            : std::string("noRemoteBoxIndex");
    // Device number 3 in box 1 ends in ",EAC:3:1"; without the attribute it ends in
    // ",EAC:3:noRemoteBoxIndex", so the id keeps its two parts after the tag.
    return owningControllerId(GetParent()) + ",EAC:" + std::to_string(getDeviceNumber()) + ":" +
           box;
}

Core::OperationReturn ExternalArrayController::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorExternalArrayController>(visitor, *this);
}

} // namespace Schema
