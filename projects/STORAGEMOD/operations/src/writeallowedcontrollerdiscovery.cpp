#include "writeallowedcontrollerdiscovery.h"

#include "controlleridentification.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "storageoperationnames.h"
#include "stringlist.h"

namespace Interface {
namespace StorageMod {
namespace ModRoot {
INTERFACE_IDENTIFIER(ATTR_NAME_MASK_TYPE);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_NAME);
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace Operations {

namespace MR = Interface::StorageMod::ModRoot;

WriteAllowedControllerDiscovery::WriteAllowedControllerDiscovery()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteAllowedControllerDiscovery::~WriteAllowedControllerDiscovery() {}

std::string WriteAllowedControllerDiscovery::name() {
    return MR::OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY;
}

int WriteAllowedControllerDiscovery::type() { return TYPE_WRITE; }

Core::OperationReturn WriteAllowedControllerDiscovery::visit(Schema::ModRoot &) {
    Common::StringList names(false);
    for (ArgumentList::iterator it = argumentsBegin(); it != argumentsEnd(); ++it)
        if (it->first == ABSOLUTE_VALUE && it->second.first == MR::ATTR_NAME_CONTROLLER_NAME)
            names.add(it->second.second.text());
    setAllowedControllerDiscovery(getArgumentAsString(MR::ATTR_NAME_MASK_TYPE), names);
    return Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Operations
