#include "writeflashdrivezentacarrier.h"

#include "controllercommand.h"
#include "discoverarraycontroller.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "sharedfilters.h"

#include <vector>

namespace Operations {

namespace {

namespace CarrierNames = Interface::FlashMod::DriveZentaCarrier;
namespace Reason = Interface::FlashMod::UnavailableOperationReason;
namespace Result = Interface::KORALMod::OperationReturn;
namespace AC = Interface::StorageMod::ArrayController;
namespace Attr = FlashControllerAttributes;

// Bits 16-23 of the parameter: the carrier is the target.
const uint32_t CARRIER_TARGET = 0x10000;

} // namespace

WriteFlashDriveZentaCarrier::WriteFlashDriveZentaCarrier()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashDriveZentaCarrier::~WriteFlashDriveZentaCarrier() {}

std::string WriteFlashDriveZentaCarrier::name() {
    return CarrierNames::OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER;
}

int WriteFlashDriveZentaCarrier::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashDriveZentaCarrier::visit(Schema::PhysicalDrive &drive) {
    Core::OperationReturn result;
    std::vector<unsigned char> image;
    if (!FlashFrame::singleCommandImage(*this, CarrierNames::ATTR_NAME_BUFFER_ADDRESS,
                                        CarrierNames::ATTR_NAME_BUFFER_SIZE, result, image))
        return result;
    uint16_t number = 0;
    const Common::shared_ptr<Core::Device> owner =
        FlashFrame::driveArrayController(drive.GetSharedThis());
    Schema::ArrayController *controller = dynamic_cast<Schema::ArrayController *>(owner.get());
    if (controller == nullptr || !FlashFrame::readDeviceNumber(drive, number)) {
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }
    const uint32_t size = uint32_t(image.size());
    SetControllerCommand<FlashDriveZentaCarrierTrait> flash(
        image.data(), size, BMIC_DIRECTION_OUT, physicalDriveParameter(number) | CARRIER_TARGET,
        size, physicalDriveIndexHigh(number));
    executeCommandAndPublishStatus(flash, *controller, result);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashDriveZentaCarrier::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    return FlashFrame::firmwareFileDescription(CarrierNames::ATTR_NAME_FIRMWARE_FILE_NAME);
}

Common::shared_ptr<Core::Filter> WriteFlashDriveZentaCarrier::pFilterImpl() const {
    class WriteFlashDriveZentaCarrierFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const Common::shared_ptr<Core::Device> controller =
                device.isNull() ? device : FlashFrame::driveArrayController(device);
            if (controller.isNull()) {
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE);
                return verdict;
            }
            FilterOFAStatus activation(1);
            if (!FlashFrame::applyWhileAvailable(activation, controller, verdict))
                return verdict;
            if (!FlashFrame::hasFamily(*controller,
                                       {Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN,
                                        AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK})) {
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
                FlashFrame::publishText(
                    verdict,
                    Interface::KORALMod::UnavailableOperationReason::
                        ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                    "The operation is only supported for FW families QUORIN and BELTAK");
            } else if (!device->hasAttributeValue(
                           Attr::ATTR_NAME_CARRIER_AUTHENTICATION_STATUS,
                           Attr::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK)) {
                publishUnavailableReason(
                    verdict,
                    Reason::ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK);
                FlashFrame::publishText(verdict,
                                        Interface::KORALMod::UnavailableOperationReason::
                                            ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                                        "The carrier authentication status is not OK - "
                                        "pPhysicalDriveStatus->bDriveAuthenticati");
            }
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashDriveZentaCarrierFilter);
}

} // namespace Operations
