#include "writesetpmsstate.h"

#include "choiceargument.h"
#include "controllercommand.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_PMS_STATE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PMS_STATE_ENABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_PMS_STATE_DISABLED);
INTERFACE_IDENTIFIER(ATTR_VALUE_OPERATION_FAILURE_REASON_PMS_ALREADY_ENABLED);
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

namespace {

namespace PmsStateIds = Interface::DiagnosticMod::ArrayController;
namespace PmsStateResult = Interface::KORALMod::OperationReturn;

// The firmware families whose controllers keep performance statistics.
const char *const PMS_STATE_FAMILIES[] = {
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_JOSKAR",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_PASKIVO",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_KARBISTO",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SAS",
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH",
};
const char PMS_STATE_FAMILY_NAME[] = "ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY";

// A refusal with sense key 5 (illegal request) and additional sense code
// 0x20, as the result holds them in decimal.
const char PMS_ALREADY_RUNNING_SENSE_KEY[] = "5";
const char PMS_ALREADY_RUNNING_ASC[] = "32";

class WriteSetPMSStateFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        Core::FilterReturn verdict;
        bool monitors = false;
        if (!device.isNull())
            for (const char *family : PMS_STATE_FAMILIES)
                monitors = monitors || device->hasAttributeValue(PMS_STATE_FAMILY_NAME, family);
        if (!monitors) {
            publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                                  ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
            return verdict;
        }
        return Operations::DiagnosticSupport::configuredControllerVerdict(device, 1);
    }
};

} // namespace

namespace Operations {

WriteSetPMSState::WriteSetPMSState()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteSetPMSState::~WriteSetPMSState() {}

std::string WriteSetPMSState::name() { return PmsStateIds::OPERATION_WRITE_SET_PMS_STATE; }

int WriteSetPMSState::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteSetPMSState::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new WriteSetPMSStateFilter());
}

Common::shared_ptr<Core::Capability>
WriteSetPMSState::pCapabilityImpl(Common::shared_ptr<Core::Device>) {
    Common::shared_ptr<Core::Capability> state =
        newChoiceArgument(PmsStateIds::ATTR_NAME_PMS_STATE);
    addChoice(*state, PmsStateIds::ATTR_VALUE_PMS_STATE_ENABLED, false, false);
    addChoice(*state, PmsStateIds::ATTR_VALUE_PMS_STATE_DISABLED, false, false);
    Common::shared_ptr<Core::Capability> root(new Core::Capability);
    root->addCapability(state);
    return root;
}

Core::OperationReturn WriteSetPMSState::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(PmsStateResult::ATTR_VALUE_STATUS_SUCCESS);
    if (!hasArgument(PmsStateIds::ATTR_NAME_PMS_STATE)) {
        publishArgumentError(PmsStateResult::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
                             PmsStateIds::ATTR_NAME_PMS_STATE, result);
        return result;
    }
    const std::string state = getArgumentAsString(PmsStateIds::ATTR_NAME_PMS_STATE);
    if (state == PmsStateIds::ATTR_VALUE_PMS_STATE_ENABLED) {
        NoTransferControllerCommand<StartControllerPerformanceMonitoringTrait> start;
        executeCommandAndPublishStatus(start, controller, result);
        if (!result.isSuccess()) {
            const char *reason = PmsStateResult::ATTR_VALUE_STATUS_NOT_SUPPORTED;
            if (result.hasAttribute(PmsStateResult::ATTR_NAME_SCSI_STATUS) &&
                result.getAttributeAsString(PmsStateResult::ATTR_NAME_SCSI_SENSE_KEY) ==
                    PMS_ALREADY_RUNNING_SENSE_KEY &&
                result.getAttributeAsString(PmsStateResult::ATTR_NAME_SCSI_ASC) ==
                    PMS_ALREADY_RUNNING_ASC)
                reason = PmsStateIds::ATTR_VALUE_OPERATION_FAILURE_REASON_PMS_ALREADY_ENABLED;
            result.addAttribute(Core::AttributePair(
                PmsStateResult::ATTR_NAME_OPERATION_FAILURE_REASON, Core::AttributeValue(reason)));
        }
    } else if (state == PmsStateIds::ATTR_VALUE_PMS_STATE_DISABLED) {
        NoTransferControllerCommand<StopControllerPerformanceMonitoringTrait> stop;
        executeCommandAndPublishStatus(stop, controller, result);
    } else {
        publishArgumentError(PmsStateResult::ATTR_VALUE_STATUS_ARGUMENT_INVALID,
                             PmsStateIds::ATTR_NAME_PMS_STATE, result);
    }
    return result;
}

} // namespace Operations
