#include "writebackgroundactivity.h"

#include "controllercommand.h"
#include "csmicmds.h"
#include "discoverhostbusadapter.h"
#include "executecommand.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemasep.h"
#include "sharedfilters.h"

namespace Operations {

namespace {

namespace Flash = Interface::FlashMod::ArrayController;
namespace Hotplug = Interface::FlashMod::SEP;
namespace Cap = Interface::KORALMod::Capability;
namespace Storage = Interface::StorageMod;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

enum BackgroundState { STATE_PAUSE, STATE_RESUME, STATE_UNKNOWN };

BackgroundState requestedState(const Core::DeviceOperation &operation) {
    if (operation.hasArgumentValue(Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                                   Flash::ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE))
        return STATE_PAUSE;
    if (operation.hasArgumentValue(Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE,
                                   Flash::ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE))
        return STATE_RESUME;
    return STATE_UNKNOWN;
}

// The state argument is there and names one of the two states; otherwise
// the result says what is wrong with it.
bool checkState(const Core::DeviceOperation &operation, Core::OperationReturn &result) {
    if (!FlashFrame::requireArgument(operation, Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, result))
        return false;
    if (requestedState(operation) != STATE_UNKNOWN)
        return true;
    FlashFrame::refuseArgument(Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, result);
    return false;
}

} // namespace

WriteBackgroundActivity::WriteBackgroundActivity()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteBackgroundActivity::~WriteBackgroundActivity() {}

Core::OperationReturn WriteBackgroundActivity::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    if (!checkState(*this, result))
        return result;
    bool holdHotplug = true;
    if (hasArgument(Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS))
        holdHotplug = hasArgumentValue(Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS,
                                       Hotplug::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE);
    const uint32_t parameter = holdHotplug ? 1 : 0;
    if (requestedState(*this) == STATE_PAUSE) {
        NoTransferControllerCommand<PauseBackgroundActivityTrait> pause(parameter);
        executeCommandAndPublishStatus(pause, controller, result);
    } else {
        NoTransferControllerCommand<ResumeBackgroundActivityTrait> resume(parameter);
        executeCommandAndPublishStatus(resume, controller, result);
    }
    return result;
}

Core::OperationReturn WriteBackgroundActivity::visit(Schema::SEP &sep) {
    return pauseOrResumeOver(sep);
}

Core::OperationReturn WriteBackgroundActivity::visit(Schema::NonZentaArrayPhysicalDrive &drive) {
    return pauseOrResumeOver(drive);
}

Core::OperationReturn WriteBackgroundActivity::pauseOrResumeOver(CSMIDevice &transport) {
    Core::OperationReturn result;
    if (!checkState(*this, result))
        return result;
    CSMIPauseResumeActivity request(requestedState(*this) == STATE_PAUSE ? 1 : 0);
    if (!request.execute(transport))
        FlashFrame::publishStatus(result,
                                  Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
    return result;
}

Common::shared_ptr<Core::Capability>
WriteBackgroundActivity::pCapabilityImpl(Common::shared_ptr<Core::Device> device) {
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    const char *const states[] = {Flash::ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE,
                                  Flash::ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE};
    root->addCapability(
        FlashFrame::closedTextArgument(Flash::ATTR_NAME_BACKGROUND_ACTIVITY_STATE, states, 2));
    if (!device.isNull() &&
        device->hasAttributeValue(ATTR_NAME_TYPE,
                                  Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        Common::shared_ptr<Core::Capability> hotplug = FlashFrame::argumentClass(
            Hotplug::ATTR_NAME_DISABLE_HOTPLUG_EVENTS, Cap::ATTR_VALUE_INSTANCE_TYPE_STRING,
            Cap::ATTR_VALUE_INSTANCE_RANGE_CLOSED);
        hotplug->addCapability(FlashFrame::argumentValue(
            Core::AttributeValue(Hotplug::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE), true));
        hotplug->addCapability(FlashFrame::argumentValue(
            Core::AttributeValue(Hotplug::ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE)));
        root->addCapability(hotplug);
    }
    return root;
}

std::string WriteBackgroundActivity::name() {
    return Flash::OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE;
}

int WriteBackgroundActivity::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteBackgroundActivity::pFilterImpl() const {
    class WriteBackgroundActivityFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            Core::FilterReturn verdict;
            if (device.isNull()) {
                publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                      ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
                return verdict;
            }
            if (device->hasAttributeValue(
                    ATTR_NAME_TYPE, Storage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
                return FlashFrame::controllerStatusAndActivation(device);
            Common::shared_ptr<Core::Device> owner = findOwningController(device);
            const bool csmiAdapter =
                !owner.isNull() &&
                owner->hasAttributeValue(ATTR_NAME_TYPE,
                                         Storage::HostBusAdapter::ATTR_VALUE_TYPE_HBA) &&
                owner->hasAttributeValue(Storage::HostBusAdapter::ATTR_NAME_ADAPTER_TYPE,
                                         Storage::HostBusAdapter::ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA);
            const bool behindIt =
                device->hasAttributeValue(ATTR_NAME_TYPE, Storage::SEP::ATTR_VALUE_TYPE_SEP) ||
                device->hasAttributeValue(ATTR_NAME_TYPE,
                                          Storage::NonZentaArrayPhysicalDrive::
                                              ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE);
            if (!csmiAdapter || !behindIt)
                publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                      ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteBackgroundActivityFilter);
}

} // namespace Operations
