#include "writesoftresetarraycontroller.h"

#include "controllercommand.h"
#include "executecommand.h"
#include "flashoperationframe.h"
#include "interfaceflashmod.h"
#include "schemaarraycontroller.h"
#include "sharedfilters.h"

namespace Operations {

WriteSoftResetArrayController::WriteSoftResetArrayController()
    : Core::DeviceOperation(FlashFrame::PASS_FLAGS) {}

WriteSoftResetArrayController::~WriteSoftResetArrayController() {}

Core::OperationReturn WriteSoftResetArrayController::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result;
    NoTransferControllerCommand<SoftResetControllerTrait> reset;
    BMICDevice &transport = controller;
    // Only a request that never arrived is a failure.
    if (!reset.execute(transport) && !reset.isDelivered())
        CommandExecution::publishFailure(reset, result);
    return result;
}

std::string WriteSoftResetArrayController::name() {
    return Interface::FlashMod::ArrayController::OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER;
}

int WriteSoftResetArrayController::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteSoftResetArrayController::pFilterImpl() const {
    class WriteSoftResetArrayControllerFilter : public Core::Filter {
    public:
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            return FilterOFAStatus(1).apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new WriteSoftResetArrayControllerFilter);
}

} // namespace Operations
