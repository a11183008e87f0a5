#include "nvramaccess.h"

#include "controllerinfocmds.h"
#include "discoverarraycontroller.h"
#include "drivesanitize.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <cstdlib>
#include <string>

namespace FlashFrame {
namespace Nvram {

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace Attr = FlashControllerAttributes;
namespace Cap = Interface::KORALMod::Capability;
namespace NvramNames = Interface::FlashMod::NVRAM;
namespace Reason = Interface::FlashMod::UnavailableOperationReason;
namespace Result = Interface::KORALMod::OperationReturn;

const size_t BAY_COUNT_OFFSET = 266;
const float MINIMUM_FIRMWARE = 0.02f;

// Box 0 or 1 reports bays: its bus parameters, read without publishing.
bool boxHasBays(Schema::ArrayController &controller, uint32_t box) {
    SenseControllerCommand<SenseBusParametersTrait> bus(box);
    BMICDevice &transport = controller;
    if (!bus.execute(transport) || bus.bufferSize() <= BAY_COUNT_OFFSET)
        return false;
    return bus.buffer()[BAY_COUNT_OFFSET] != 0;
}

} // namespace

bool hasIdOne(const Core::Device &controller) {
    return hasFamily(controller, {Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH,
                                  AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
                                  Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1});
}

bool hasIdEight(const Core::Device &controller) {
    return hasFamily(controller, {Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE,
                                  AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
                                  Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1});
}

bool hasNvram(const Core::Device &controller) {
    return hasFamily(controller, {AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO,
                                  AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO,
                                  Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE,
                                  Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1,
                                  AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR,
                                  Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH});
}

Common::shared_ptr<Core::Capability> idArgument(const Common::shared_ptr<Core::Device> &controller,
                                                bool withIdEight, size_t &offered) {
    Common::shared_ptr<Core::Capability> ids =
        argumentClass(NvramNames::ATTR_NAME_BMIC_I2C_ID, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
                      Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
    offered = 0;
    if (controller.isNull())
        return ids;
    const auto offer = [&ids, &offered](int id) {
        ids->addCapability(argumentValue(Core::AttributeValue(id)));
        ++offered;
    };
    if (hasIdOne(*controller))
        offer(1);
    Schema::ArrayController *bmic = dynamic_cast<Schema::ArrayController *>(controller.get());
    for (uint32_t box = 0; bmic != nullptr && box < 2; ++box)
        if (boxHasBays(*bmic, box))
            offer(int(4 + box));
    if (withIdEight && hasIdEight(*controller))
        offer(8);
    return ids;
}

Common::shared_ptr<Core::Capability> describe(const Common::shared_ptr<Core::Capability> *classes,
                                              size_t count, size_t offered) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    if (offered == 0) {
        publishText(*root,
                    Interface::KORALMod::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON,
                    Reason::ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND);
        return root;
    }
    for (size_t i = 0; i < count; ++i)
        root->addCapability(classes[i]);
    return root;
}

Core::FilterReturn availability(const Common::shared_ptr<Core::Device> &controller,
                                int pendingSwitch, bool checkFirmwareVersion, bool withIdEight) {
    Core::FilterReturn verdict;
    FilterControllerStatus status;
    FilterOFAStatus activation(pendingSwitch);
    if (!applyWhileAvailable(status, controller, verdict) ||
        !applyWhileAvailable(activation, controller, verdict))
        return verdict;
    if (controller.isNull() || !hasNvram(*controller)) {
        publishUnavailableReason(verdict,
                                 Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
        return verdict;
    }
    if (checkFirmwareVersion && controller->hasAttribute(AC::ATTR_NAME_FIRMWARE_VERSION)) {
        const float version = static_cast<float>(std::strtod(
            controller->getAttributeAsString(AC::ATTR_NAME_FIRMWARE_VERSION).c_str(), nullptr));
        if (version < MINIMUM_FIRMWARE) {
            publishUnavailableReason(
                verdict, Attr::ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE);
            return verdict;
        }
    }
    size_t offered = 0;
    idArgument(controller, withIdEight, offered);
    if (offered == 0)
        publishUnavailableReason(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND);
    return verdict;
}

bool checkId(const Core::DeviceOperation &operation, const Core::Device &controller,
             Core::OperationReturn &result, uint8_t &id) {
    const std::string text = operation.getArgumentAsString(NvramNames::ATTR_NAME_BMIC_I2C_ID);
    if (!hasIdOne(controller) && Common::toInteger<unsigned short>(text) == 1)
        refuseArgument(NvramNames::ATTR_NAME_BMIC_I2C_ID, result);
    if (!result.isSuccess())
        return false;
    // Read wide, so that 257 is refused instead of addressing id 1.
    const unsigned long wide = Common::toInteger<unsigned long>(text);
    if (wide > 0xFF) {
        refuseArgument(NvramNames::ATTR_NAME_BMIC_I2C_ID, result);
        return false;
    }
    id = uint8_t(wide);
    return true;
}

} // namespace Nvram
} // namespace FlashFrame
