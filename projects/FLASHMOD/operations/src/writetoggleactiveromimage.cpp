#include "writetoggleactiveromimage.h"

#include "controllercommand.h"
#include "executecommand.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"

namespace Operations {

WriteToggleActiveRomImage::WriteToggleActiveRomImage()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteToggleActiveRomImage::~WriteToggleActiveRomImage() {}

Core::OperationReturn WriteToggleActiveRomImage::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    NoTransferControllerCommand<ToggleActiveRomTrait> toggle;
    executeCommandAndPublishStatus(toggle, controller, result);
    return result;
}

std::string WriteToggleActiveRomImage::name() {
    return Interface::FlashMod::ArrayController::OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE;
}

int WriteToggleActiveRomImage::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteToggleActiveRomImage::pFilterImpl() const {
    class WriteToggleActiveRomImageFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            namespace Attr = FlashControllerAttributes;
            Core::FilterReturn verdict = FlashFrame::controllerStatusAndActivation(device);
            if (verdict.available && !device.isNull() &&
                device->hasAttributeValue(Attr::ATTR_NAME_RECOVERY_ROM_SUPPORTED,
                                          Attr::ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE))
                publishUnavailableReason(
                    verdict, Interface::FlashMod::UnavailableOperationReason::
                                 ATTR_VALUE_UNAVAILABLE_REASON_RECOVERY_ROM_NOT_SUPPORTED);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteToggleActiveRomImageFilter);
}

} // namespace Operations
