#include "readarraycontrollerbootablestatus.h"

#include "attributesource.h"
#include "bootutils.h"
#include "discoverarraycontroller.h"
#include "discoverhostbusadapter.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "interfacesysmodsystem.h"
#include "sharedfilters.h"
#include "storageoperationnames.h"
#include "stringtouchar.h"
#include "stringutils.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_IS_BOOT_CONTROLLER);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE);
} // namespace ArrayController
} // namespace StorageMod
namespace KORALMod {
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED);
} // namespace UnavailableOperationReason
} // namespace KORALMod
} // namespace Interface

namespace Operations {

namespace {

namespace BootIds = Interface::StorageMod::ArrayController;

// The slot texts of a controller whose slot is not known: the identifier
// itself, and the plain text that controller discovery leaves when neither
// the descriptor nor the firmware gave a number.
bool bootSlotUnknown(const std::string &slot) {
    return slot == Interface::StorageMod::HostBusAdapter::ATTR_VALUE_SLOT_UNKNOWN ||
           slot == "UNKNOWN";
}

} // namespace

ReadArrayControllerBootableStatus::ReadArrayControllerBootableStatus()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

ReadArrayControllerBootableStatus::~ReadArrayControllerBootableStatus() {}

std::string ReadArrayControllerBootableStatus::name() {
    return BootIds::OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS;
}

int ReadArrayControllerBootableStatus::type() { return TYPE_READ; }

Common::shared_ptr<Core::Filter> ReadArrayControllerBootableStatus::pFilterImpl() const {
    class ReadArrayControllerBootableStatusFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            namespace Reason = Interface::KORALMod::UnavailableOperationReason;
            Core::FilterReturn verdict;
            if (device.get() == nullptr ||
                device->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE) !=
                    BootIds::ATTR_VALUE_TYPE_ARRAY_CONTROLLER) {
                publishUnavailableReason(verdict,
                                         Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (!Interface::SysMod::isEVSupported()) {
                publishUnavailableReason(verdict,
                                         Reason::ATTR_VALUE_UNAVAILABLE_REASON_EV_NOT_SUPPORTED);
                return verdict;
            }
            if (!device->hasAttribute(BootIds::ATTR_NAME_SLOT) ||
                !device->hasAttribute(BootIds::ATTR_NAME_SUBSYSTEM_ID) ||
                bootSlotUnknown(device->getAttributeAsString(BootIds::ATTR_NAME_SLOT)) ||
                device->hasAttribute(BootIds::ATTR_NAME_CABINET))
                publishUnavailableReason(verdict,
                                         Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new ReadArrayControllerBootableStatusFilter);
}

uint8_t ReadArrayControllerBootableStatus::bootRecordSlot(const std::string &slotText,
                                                          const std::string &family) {
    std::string slot = slotText;
    if (family == BootIds::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK && slot.size() > 1)
        slot.erase(slot.size() - 1);
    return stringToUChar(slot);
}

Core::OperationReturn
ReadArrayControllerBootableStatus::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    const uint32_t subsystemId = Common::toInteger<unsigned int>(
        controller.getAttributeAsString(BootIds::ATTR_NAME_SUBSYSTEM_ID));
    const uint8_t slot = bootRecordSlot(
        controller.getAttributeAsString(BootIds::ATTR_NAME_SLOT),
        controller.getAttributeAsString(BootIds::ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY));
    const bool boot = Core::SysMod::BootUtils::isFirstBootRecord(slot, subsystemId);
    Core::AttributePublisher::publishAttribute(
        controller,
        Core::AttributePair(
            BootIds::ATTR_NAME_IS_BOOT_CONTROLLER,
            Core::AttributeValue(std::string(boot ? BootIds::ATTR_VALUE_IS_BOOT_CONTROLLER_TRUE
                                                  : BootIds::ATTR_VALUE_IS_BOOT_CONTROLLER_FALSE))),
        false);
    return result;
}

} // namespace Operations
