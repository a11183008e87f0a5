#include "ostracommonservices.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemamodroot.h"
#include "storageoperationnames.h"
#include "writeallowedcontrollerdiscovery.h"
#include "writecachesettings.h"

#include <utility>

// The library's settings, written through the storage module's write
// operations.
namespace OSTRACOMMON {

namespace {

namespace MR = Interface::StorageMod::ModRoot;
namespace AC = Interface::StorageMod::ArrayController;

typedef std::vector<std::pair<const char *, std::string>> SettingArguments;

// The controller-name identifiers whose controllers the tool discovers: every
// model of the identification tables but the generic fallback, the modular
// controllers of the VTX_BRISKEL family and the single models left out by
// name (none of them in the tables today), and two further names that no
// identification table produces, the first also known to the controller
// information read.
const std::vector<std::string> ALLOWED_CONTROLLER_NAMES = {
    "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2",
    "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E3", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E4",
    "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E5", "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E6",
    "ATTR_VALUE_CONTROLLER_NAME_KARBISTO_R1",
};

// Performs the named write with the arguments in order (action 8 each), when
// the device offers it; the result is dropped.
void writeSetting(const Common::shared_ptr<Core::Device> &device, const char *operationName,
                  const SettingArguments &arguments) {
    if (!device->HasOperation(operationName))
        return;
    Core::DeviceOperationPtr operation = device->GetOperation(operationName);
    if (operation.isNull())
        return;
    for (const std::pair<const char *, std::string> &argument : arguments)
        operation->setArgument(Core::DeviceOperation::Argument(
            Core::DeviceOperation::ABSOLUTE_VALUE,
            Core::AttributePair(argument.first, Core::AttributeValue(argument.second))));
    device->PerformOperation(operation);
}

const SettingArguments &cacheOnWithDefault() {
    static const SettingArguments arguments = {
        {MR::ATTR_NAME_COMMAND_CACHE, MR::ATTR_VALUE_COMMAND_CACHE_ENABLED},
        {MR::ATTR_NAME_DEVICE_CACHE_DEFAULT, MR::ATTR_VALUE_DEVICE_CACHE_DEFAULT_ENABLED}};
    return arguments;
}

} // namespace

const std::vector<std::string> &allowedControllerNames() { return ALLOWED_CONTROLLER_NAMES; }

void writeAllowedControllerDiscovery(Common::shared_ptr<Core::Device> root) {
    if (root.isNull())
        return;
    SettingArguments arguments = {{MR::ATTR_NAME_MASK_TYPE, MR::ATTR_VALUE_MASK_TYPE_ENABLED}};
    for (const std::string &name : ALLOWED_CONTROLLER_NAMES)
        arguments.push_back(std::make_pair(MR::ATTR_NAME_CONTROLLER_NAME, name));
    writeSetting(root, MR::OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY, arguments);
}

void enableCommandCache(Common::shared_ptr<Core::Device> root) {
    if (root.isNull())
        return;
    writeSetting(root, MR::OPERATION_WRITE_CACHE_SETTINGS, cacheOnWithDefault());
}

void resetDeviceCaches(Common::shared_ptr<Core::Device> device) {
    if (device.isNull())
        return;
    const std::string type =
        device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
    if (!device->HasOperation(MR::OPERATION_WRITE_CACHE_SETTINGS))
        return;
    if (type == Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT) {
        writeSetting(device, MR::OPERATION_WRITE_CACHE_SETTINGS,
                     {{MR::ATTR_NAME_COMMAND_CACHE, MR::ATTR_VALUE_COMMAND_CACHE_DISABLED}});
        writeSetting(device, MR::OPERATION_WRITE_CACHE_SETTINGS, cacheOnWithDefault());
        return;
    }
    writeSetting(device, AC::OPERATION_WRITE_CACHE_SETTINGS,
                 {{AC::ATTR_NAME_DEVICE_CACHE, AC::ATTR_VALUE_DEVICE_CACHE_ENABLED},
                  {AC::ATTR_NAME_CLEAR_DEVICE_CACHE, AC::ATTR_VALUE_CLEAR_DEVICE_CACHE_TRUE}});
}

} // namespace OSTRACOMMON
