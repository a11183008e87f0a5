#include "sensePDdeferredupdatestatus.h"

#include "checked.h"
#include "controllercommand.h"
#include "deferredupdatefilter.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "schemaphysicaldrive.h"
#include "stringutils.h"

namespace Operations {

namespace {

namespace DeferredArgs = Interface::FlashMod::PhysicalDrive;
namespace Cap = Interface::KORALMod::Capability;
namespace Result = Interface::KORALMod::OperationReturn;

} // namespace

SenseDeferredUpdate::SenseDeferredUpdate() : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

SenseDeferredUpdate::~SenseDeferredUpdate() {}

std::string SenseDeferredUpdate::name() {
    return DeferredArgs::OPERATION_SENSE_DEFERRED_UPDATE_STATUS;
}

int SenseDeferredUpdate::type() { return TYPE_READ; }

Core::OperationReturn SenseDeferredUpdate::visit(Schema::PhysicalDrive &drive) {
    Core::OperationReturn result;
    FlashFrame::requireArgument(*this, DeferredArgs::ATTR_NAME_BUFFER_ADDRESS, result);
    FlashFrame::requireArgument(*this, DeferredArgs::ATTR_NAME_BUFFER_SIZE, result);
    if (!result.isSuccess())
        return result;
    const uint32_t size =
        Common::toInteger<unsigned int>(getArgumentAsString(DeferredArgs::ATTR_NAME_BUFFER_SIZE));
    const unsigned long address = Common::toInteger<unsigned long>(
        getArgumentAsString(DeferredArgs::ATTR_NAME_BUFFER_ADDRESS));
    if (size != STATUS_SIZE) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_BUFFER_SIZE, result);
        return result;
    }
    if (address == 0) {
        FlashFrame::refuseArgument(DeferredArgs::ATTR_NAME_BUFFER_ADDRESS, result);
        return result;
    }
    uint16_t number = 0;
    if (!FlashFrame::readDeviceNumber(drive, number)) {
        FlashFrame::publishStatus(result, Result::ATTR_VALUE_STATUS_FAILURE);
        return result;
    }
    SenseControllerCommand<SenseDeferredUpdateStatusTrait> sense(
        physicalDriveParameter(number), STATUS_SIZE, physicalDriveIndexHigh(number));
    executeCommandAndPublishStatus(sense, drive, result);
    if (result.isSuccess() && sense.bufferSize() >= STATUS_SIZE)
        Common::checkedMemcpy(reinterpret_cast<void *>(address), STATUS_SIZE, sense.buffer(),
                              STATUS_SIZE);
    return result;
}

Common::shared_ptr<Core::Filter> SenseDeferredUpdate::pFilterImpl() const {
    class SenseDeferredUpdateFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FlashFrame::deferredUpdateAvailability(device, 0, false);
        }
    };
    return Common::shared_ptr<Core::Filter>(new SenseDeferredUpdateFilter);
}

Common::shared_ptr<Core::Capability>
SenseDeferredUpdate::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    for (const char *name :
         {DeferredArgs::ATTR_NAME_BUFFER_ADDRESS, DeferredArgs::ATTR_NAME_BUFFER_SIZE}) {
        Common::shared_ptr<Core::Capability> argument = FlashFrame::argumentClass(
            name, Cap::ATTR_VALUE_INSTANCE_TYPE_NUMERIC, Cap::ATTR_VALUE_INSTANCE_RANGE_OPEN);
        argument->addCapability(FlashFrame::argumentValue(Core::AttributeValue(std::string())));
        root->addCapability(argument);
    }
    return root;
}

} // namespace Operations
