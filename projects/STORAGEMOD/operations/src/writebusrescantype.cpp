#include "writebusrescantype.h"

#include "busscans.h"
#include "choiceargument.h"
#include "debuglog.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "storageoperationnames.h"

namespace Interface {
namespace StorageMod {
namespace ModRoot {
INTERFACE_IDENTIFIER(ATTR_NAME_BUS_RESCAN_TYPE);
INTERFACE_IDENTIFIER(ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED);
} // namespace ModRoot
} // namespace StorageMod
} // namespace Interface

namespace {

namespace KM = Interface::KORALMod;
namespace MR = Interface::StorageMod::ModRoot;

const char *enabledText(bool flag) { return flag ? "Enabled" : "Disabled"; }

} // namespace

namespace Operations {

WriteBusRescanType::WriteBusRescanType()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteBusRescanType::~WriteBusRescanType() {}

std::string WriteBusRescanType::name() { return MR::OPERATION_WRITE_BUS_RESCAN_TYPE; }

int WriteBusRescanType::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Capability>
WriteBusRescanType::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    const bool busScans = getAllowBusScans();
    const bool discoveryBusScans = getAllowDiscoveryBusScans();
    Common::shared_ptr<Core::Capability> argument =
        newChoiceArgument(MR::ATTR_NAME_BUS_RESCAN_TYPE);
    addChoice(*argument, MR::ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED, false,
              !busScans && !discoveryBusScans);
    addChoice(*argument, MR::ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED, true,
              busScans && discoveryBusScans);
    addChoice(*argument, MR::ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED, false,
              busScans && !discoveryBusScans);
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(argument);
    return root;
}

Core::OperationReturn WriteBusRescanType::visit(Schema::ModRoot &) {
    Core::OperationReturn result(KM::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    if (!hasArgument(MR::ATTR_NAME_BUS_RESCAN_TYPE)) {
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             MR::ATTR_NAME_BUS_RESCAN_TYPE, result);
        return result;
    }
    const std::string value = getArgumentAsString(MR::ATTR_NAME_BUS_RESCAN_TYPE);
    if (value == MR::ATTR_VALUE_BUS_RESCAN_TYPE_ALL_ENABLED)
        setBusRescanType(BUS_RESCAN_ALL_ENABLED);
    else if (value == MR::ATTR_VALUE_BUS_RESCAN_TYPE_ALL_DISABLED)
        setBusRescanType(BUS_RESCAN_ALL_DISABLED);
    else if (value == MR::ATTR_VALUE_BUS_RESCAN_TYPE_DISCOVERY_DISABLED)
        setBusRescanType(BUS_RESCAN_DISCOVERY_DISABLED);
    else
        publishArgumentError(KM::OperationReturn::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             MR::ATTR_NAME_BUS_RESCAN_TYPE, result);
    Common::DebugLog::printMasked(
        1, "Rescan flags updated. AllowBusScans: %s, AllowDiscoveryBusScans: %s",
        enabledText(getAllowBusScans()), enabledText(getAllowDiscoveryBusScans()));
    return result;
}

} // namespace Operations
