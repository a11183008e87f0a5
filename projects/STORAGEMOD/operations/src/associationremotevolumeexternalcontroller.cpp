#include "associationremotevolumeexternalcontroller.h"

#include "associationrules.h"
#include "owningdevice.h"
#include "schemaexternalarraycontroller.h"
#include "schemaremotevolume.h"

namespace {

namespace RV = Interface::StorageMod::RemoteVolume;
namespace EAC = Interface::StorageMod::ExternalArrayController;

class RemoteVolumeExternalControllerPredicate
    : public Core::DeviceAssociationOperation::AssociationPredicate {
public:
    RemoteVolumeExternalControllerPredicate()
        : AssociationPredicate(RV::ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER, LINK_BOTH) {}

    bool matches(Common::shared_ptr<Core::Device> volume,
                 Common::shared_ptr<Core::Device> controller) override {
        return !volume.isNull() && !controller.isNull() &&
               sameIdentifier(
                   volume->getAttributeAsString(RV::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX),
                   controller->getAttributeAsString(EAC::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX));
    }
};

} // namespace

namespace Operations {

AssociationRemoteVolumeExternalController::AssociationRemoteVolumeExternalController()
    : Core::DeviceAssociationOperation(std::string()) {}

AssociationRemoteVolumeExternalController::~AssociationRemoteVolumeExternalController() {}

std::string AssociationRemoteVolumeExternalController::name() {
    return RV::OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER;
}

Core::OperationReturn AssociationRemoteVolumeExternalController::visit(Core::Device &device) {
    const Core::DevicePtr volume = device.GetSharedThis();
    const Core::DevicePtr owner = findOwningController(volume);
    RemoteVolumeExternalControllerPredicate predicate;
    if (!owner.isNull())
        createAssociations(volume, predicate, EAC::ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER,
                           owner);
    return Core::OperationReturn();
}

} // namespace Operations
