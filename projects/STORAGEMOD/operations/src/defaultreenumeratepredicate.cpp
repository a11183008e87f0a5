#include "defaultreenumeratepredicate.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

namespace Interface {
namespace StorageMod {

namespace {

std::string typeOf(const Common::shared_ptr<Core::Device> &device) {
    return device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
}

} // namespace

DefaultReenumeratePredicate::DefaultReenumeratePredicate(Common::shared_ptr<Core::Device> device)
    : m_topLevelOnly(!device.isNull() &&
                     typeOf(device) == Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT) {}

DefaultReenumeratePredicate::~DefaultReenumeratePredicate() {}

bool DefaultReenumeratePredicate::RunDiscoverOperation(Common::shared_ptr<Core::Device> device,
                                                       const std::string &) {
    if (device.isNull())
        return false;
    if (!m_topLevelOnly)
        return true;
    const std::string type = typeOf(device);
    return type != ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER &&
           type != HostBusAdapter::ATTR_VALUE_TYPE_HBA;
}

} // namespace StorageMod
} // namespace Interface
