#include "writeflashbackplanePIC.h"

#include "controllercommand.h"
#include "executecommand.h"
#include "firmwaredownload.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "readstorageenclosureinfo.h"
#include "schemaarraycontroller.h"
#include "schemastorageenclosure.h"
#include "sharedfilters.h"
#include "storageidentifiers.h"

#include <vector>

namespace Operations {

namespace {

namespace BackplaneNames = Interface::FlashMod::StorageEnclosure;
namespace BackplaneIds = Interface::StorageMod::StorageEnclosure;
namespace BackplaneResult = Interface::KORALMod::OperationReturn;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Bits 16-23 of the parameter: the backplane's PIC is the target.
const uint32_t BACKPLANE_PIC_TARGET = 0x20000;
const uint32_t HIGHEST_BOX_INDEX = 0xFF;

bool isArrayController(const Common::shared_ptr<Core::Device> &device) {
    return !device.isNull() &&
           device->hasAttributeValue(
               ATTR_NAME_TYPE,
               Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
}

} // namespace

WriteFlashBackplanePIC::WriteFlashBackplanePIC() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteFlashBackplanePIC::~WriteFlashBackplanePIC() {}

std::string WriteFlashBackplanePIC::name() {
    return BackplaneNames::OPERATION_WRITE_FLASH_BACKPLANE_PIC;
}

int WriteFlashBackplanePIC::type() { return TYPE_WRITE; }

Core::OperationReturn WriteFlashBackplanePIC::visit(Schema::StorageEnclosure &enclosure) {
    Core::OperationReturn result(BackplaneResult::ATTR_VALUE_STATUS_SUCCESS);
    std::vector<unsigned char> image;
    if (!FlashFrame::singleCommandImage(*this, BackplaneNames::ATTR_NAME_BUFFER_ADDRESS,
                                        BackplaneNames::ATTR_NAME_BUFFER_SIZE, result, image))
        return result;
    uint32_t box = 0;
    const Common::shared_ptr<Core::Device> owner =
        findOwningArrayController(enclosure.GetSharedThis());
    Schema::ArrayController *controller =
        isArrayController(owner) ? dynamic_cast<Schema::ArrayController *>(owner.get()) : nullptr;
    if (controller == nullptr ||
        !FlashFrame::readNumberAttribute(enclosure, BackplaneIds::ATTR_NAME_BOX_INDEX,
                                         HIGHEST_BOX_INDEX, box)) {
        FlashFrame::publishStatus(result, BackplaneResult::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }
    const uint32_t size = uint32_t(image.size());
    SetControllerCommand<FlashPrundelBackplaneTrait> flash(image.data(), size, BMIC_DIRECTION_OUT,
                                                           box << 24 | BACKPLANE_PIC_TARGET, size);
    executeCommandAndPublishStatus(flash, *controller, result);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteFlashBackplanePIC::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(
        FirmwareDownload::emptyValueArgument(BackplaneNames::ATTR_NAME_BUFFER_ADDRESS));
    root->addCapability(
        FirmwareDownload::emptyValueArgument(BackplaneNames::ATTR_NAME_BUFFER_SIZE));
    return root;
}

Common::shared_ptr<Core::Filter> WriteFlashBackplanePIC::pFilterImpl() const {
    class WriteFlashBackplanePICFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const Common::shared_ptr<Core::Device> owner = findOwningController(device);
            FilterOFAStatus activation(1);
            if (isArrayController(owner) &&
                !FlashFrame::applyWhileAvailable(activation, owner, verdict))
                return verdict;
            if (device.isNull() ||
                !device->hasAttributeValue(BackplaneIds::ATTR_NAME_BACKPLANE_PIC_PRESENT,
                                           BackplaneIds::ATTR_VALUE_BACKPLANE_PIC_PRESENT_TRUE)) {
                publishUnavailableReason(
                    verdict, Interface::FlashMod::UnavailableOperationReason::
                                 ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE);
                FlashFrame::publishText(
                    verdict,
                    Interface::KORALMod::UnavailableOperationReason::
                        ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                    "The operation is only supported for when the backplane has PIC present.");
            }
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteFlashBackplanePICFilter);
}

} // namespace Operations
