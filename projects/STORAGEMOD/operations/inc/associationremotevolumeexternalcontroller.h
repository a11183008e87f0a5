#ifndef VARDEX_STORAGEMOD_ASSOCIATIONREMOTEVOLUMEEXTERNALCONTROLLER_H
#define VARDEX_STORAGEMOD_ASSOCIATIONREMOTEVOLUMEEXTERNALCONTROLLER_H

#include "associationoperation.h"
#include "operationreturn.h"

#include <string>

namespace Operations {

// Links a remote volume with the external array controllers of its controller whose remote
// enclosure box index text equals its own, under "ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER"
// on both ends; an empty box index matches nothing. The result is always a success.
class AssociationRemoteVolumeExternalController : public Core::DeviceAssociationOperation {
public:
    AssociationRemoteVolumeExternalController();
    ~AssociationRemoteVolumeExternalController() override;

    std::string name() override;
    Core::OperationReturn visit(Core::Device &device) override;
};

} // namespace Operations

#endif
