#include "discoverremotevolumes.h"

#include "adapterfields.h"
#include "deviceaddress.h"
#include "discoveryservices.h"
#include "interfacekoralmod.h"
#include "schemaremotevolume.h"
#include "sharedfilters.h"

#include <cstdint>

namespace Operations {

namespace RV = Interface::StorageMod::RemoteVolume;
using Interface::SysMod::DeviceAddress;

DiscoverRemoteVolumes::DiscoverRemoteVolumes()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverRemoteVolumes::~DiscoverRemoteVolumes() {}

std::string DiscoverRemoteVolumes::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_REMOTE_VOLUMES;
}

int DiscoverRemoteVolumes::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverRemoteVolumes::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new FilterOFAStatus(0));
}

Core::OperationReturn DiscoverRemoteVolumes::visit(Schema::ArrayController &controller) {
    Interface::SysMod::LogicalDeviceMap devices(controller);
    for (Interface::SysMod::Discovery::AddressList::iterator it = devices.externalDevices.begin();
         it != devices.externalDevices.end(); ++it) {
        const DeviceAddress::Fields fields = DeviceAddress::split(*it);
        Schema::RemoteVolume *volume = new Schema::RemoteVolume();
        AdapterFields::publish(*volume, RV::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER,
                               fields[DeviceAddress::uniqueId]);
        volume->addAttribute(Core::AttributePair(
            RV::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX,
            Core::AttributeValue(uint16_t(DeviceAddress::getLogicalDriveNumber(*it)))));
        AdapterFields::publish(*volume, RV::ATTR_NAME_VOLUME_NUMBER,
                               fields[DeviceAddress::deviceNumber]);
        controller.AddDevice(Core::DevicePtr(volume));
    }
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
