#include "writerescanphysicaldrives.h"

#include "controllercommand.h"
#include "diagnosticoperationsupport.h"
#include "executecommand.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "schemaarraycontroller.h"
#include "transport.h"

namespace {

// The pause's parameter: hot-plug events disabled while it lasts.
const uint32_t RESCAN_DISABLE_HOTPLUG_EVENTS = 1;

class WriteRescanPhysicalDrivesFilter : public Core::Filter {
public:
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
        return Operations::DiagnosticSupport::ofaVerdict(device, 1);
    }
};

} // namespace

namespace Operations {

WriteRescanPhysicalDrives::WriteRescanPhysicalDrives()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

WriteRescanPhysicalDrives::~WriteRescanPhysicalDrives() {}

std::string WriteRescanPhysicalDrives::name() {
    return Interface::DiagnosticMod::ArrayController::OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES;
}

int WriteRescanPhysicalDrives::type() { return TYPE_WRITE; }

Common::shared_ptr<Core::Filter> WriteRescanPhysicalDrives::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new WriteRescanPhysicalDrivesFilter());
}

Core::OperationReturn WriteRescanPhysicalDrives::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    BMICDevice &transport = controller;
    NoTransferControllerCommand<PauseBackgroundActivityTrait> pause(RESCAN_DISABLE_HOTPLUG_EVENTS);
    NoTransferControllerCommand<ResumeBackgroundActivityTrait> resume(0);
    const bool paused = pause.execute(transport);
    const bool resumed = resume.execute(transport);
    if (!paused)
        CommandExecution::publishFailure(pause, result);
    else if (!resumed)
        CommandExecution::publishFailure(resume, result);
    return result;
}

} // namespace Operations
