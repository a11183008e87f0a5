#include "writeflashFBWCfirmware.h"

#include "controllercommand.h"
#include "discoverarraycontroller.h"
#include "executecommand.h"
#include "flashcontrollerattributes.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"

#include <vector>

namespace Operations {

namespace {

namespace FbwcNames = Interface::FlashMod::FBWC;
namespace Reason = Interface::FlashMod::UnavailableOperationReason;
namespace AC = Interface::StorageMod::ArrayController;
namespace Attr = FlashControllerAttributes;

} // namespace

WriteFlashFBWC::WriteFlashFBWC() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashFBWC::~WriteFlashFBWC() {}

std::string WriteFlashFBWC::name() { return FbwcNames::OPERATION_WRITE_FLASH_FBWC; }

int WriteFlashFBWC::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashFBWC::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    std::vector<unsigned char> image;
    if (!FlashFrame::singleCommandImage(*this, FbwcNames::ATTR_NAME_BUFFER_ADDRESS,
                                        FbwcNames::ATTR_NAME_BUFFER_SIZE, result, image))
        return result;
    const uint32_t size = uint32_t(image.size());
    SetControllerCommand<FlashFBWCTrait> flash(image.data(), size, BMIC_DIRECTION_OUT, 0, size);
    executeCommandAndPublishStatus(flash, controller, result);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashFBWC::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    return FlashFrame::firmwareFileDescription(FbwcNames::ATTR_NAME_FIRMWARE_FILE_NAME);
}

Common::shared_ptr<Core::Filter> WriteFlashFBWC::pFilterImpl() const {
    class WriteFlashFBWCFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict = FlashFrame::controllerStatusAndActivation(device);
            if (!verdict.available || device.isNull())
                return verdict;
            if (!FlashFrame::hasFamily(*device, {Attr::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN,
                                                 AC::ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_BELTAK}))
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED);
            else if (!device->isAttributeTrue(Attr::ATTR_NAME_QUORIN_CACHE_SUPPORTED))
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_SUPPORTED);
            else if (!device->isAttributeTrue(Attr::ATTR_NAME_QUORIN_CACHE_INSTALLED))
                publishUnavailableReason(
                    verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_INSTALLED);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashFBWCFilter);
}

} // namespace Operations
