#include "writeresetsep.h"

#include "executecommand.h"
#include "firmwarecmds.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemasep.h"
#include "sepflashproducts.h"
#include "sharedfilters.h"

namespace Operations {

namespace {

namespace Storage = Interface::StorageMod;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

const int RESET_MODE_F = 0x0F;
const uint32_t RESET_PIECE_SIZE = 4096;

} // namespace

WriteResetSEP::WriteResetSEP() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteResetSEP::~WriteResetSEP() {}

std::string WriteResetSEP::name() { return Interface::FlashMod::SEP::OPERATION_WRITE_RESET_SEP; }

int WriteResetSEP::type() { return TYPE_WRITE; }

Core::OperationReturn WriteResetSEP::visit(Schema::SEP &sep) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    FlashSESFirmware activate(RESET_MODE_F, nullptr, 0, RESET_PIECE_SIZE, 0);
    executeCommandAndPublishStatus(activate, sep, result);
    return result;
}

Common::shared_ptr<Core::Filter> WriteResetSEP::pFilterImpl() const {
    class WriteResetSEPFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            const Common::shared_ptr<Core::Device> controller =
                device.isNull() ? device : findOwningController(device);
            // Nothing to reset through without a controller above.
            if (controller.isNull()) {
                publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                      ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            const bool hba = controller->hasAttributeValue(
                ATTR_NAME_TYPE, Storage::HostBusAdapter::ATTR_VALUE_TYPE_HBA);
            FilterOFAStatus activation(1);
            FilterControllerStatus status;
            if (!FlashFrame::applyWhileAvailable(activation, controller, verdict))
                return verdict;
            if (!hba && !FlashFrame::applyWhileAvailable(status, controller, verdict))
                return verdict;
            if (!device->hasAttributeValue(ATTR_NAME_TYPE, Storage::SEP::ATTR_VALUE_TYPE_SEP))
                return verdict;
            if (!SEPFlashProducts::isModeEFSep(device)) {
                publishUnavailableReason(verdict,
                                         Interface::FlashMod::UnavailableOperationReason::
                                             ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET);
                return verdict;
            }
            if (hba)
                return verdict;
            const bool array = controller->hasAttributeValue(
                ATTR_NAME_TYPE, Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER);
            SEPFlashProducts::applyControllerGate(
                SEPFlashProducts::data().resetGate,
                array ? controller : Common::shared_ptr<Core::Device>(), verdict);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteResetSEPFilter);
}

} // namespace Operations
