/*
 * Attaches a task device for the surface scan to an array controller and derives its status from
 * the surface delay the controller reports. The visit builds the task with its fixed name and
 * type, sends the sense command, and adds a status only if the delay could be read. The task is
 * attached either way, while the returned result carries the outcome of the command.
 */
#include "discovertasks.h"

#include "adapterfields.h"
#include "boundedreader.h"
#include "controllerinfocmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schematasks.h"
#include "sharedfilters.h"

namespace Interface {
namespace StorageMod {
namespace Tasks {
INTERFACE_IDENTIFIER(ATTR_NAME_TASK_NAME);
INTERFACE_IDENTIFIER(ATTR_NAME_TASK_TYPE);
INTERFACE_IDENTIFIER(ATTR_NAME_TASK_STATUS);
} // namespace Tasks
} // namespace StorageMod
} // namespace Interface

namespace {

namespace TK = Interface::StorageMod::Tasks;
using AdapterFields::publish;

// wSurfaceDelay of the Sense Surface Status reply: u16 little-endian.
const size_t SURFACE_DELAY = 100;

} // namespace

namespace Operations {

const char *const DiscoverTasks::SURFACE_SCAN = "SurfaceScan";

DiscoverTasks::DiscoverTasks()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverTasks::~DiscoverTasks() {}

std::string DiscoverTasks::name() {
    return Interface::StorageMod::ArrayController::OPERATION_DISCOVER_TASKS;
}

int DiscoverTasks::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverTasks::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new FilterOFAStatus(0));
}

// Any nonzero delay counts as running: 15 gives RUNNING, 0 gives STOPPED.
const char *DiscoverTasks::statusOf(uint16_t surfaceDelay) {
    return surfaceDelay != 0 ? TK::ATTR_VALUE_TASK_STATUS_RUNNING
                             : TK::ATTR_VALUE_TASK_STATUS_STOPPED;
}

Core::OperationReturn DiscoverTasks::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    // Checked before the task is allocated; another type returns success with nothing added.
    if (!controller.hasAttributeValue(
            Interface::KORALMod::Device::ATTR_NAME_TYPE,
            Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
        return result;
    Schema::Tasks *task =
        new Schema::Tasks(controller.ConcreteSCSIDevice::getAddress(), SURFACE_SCAN);
    publish(*task, TK::ATTR_NAME_TASK_NAME, SURFACE_SCAN);
    publish(*task, TK::ATTR_NAME_TASK_TYPE, TK::ATTR_VALUE_TASK_TYPE_SURFACE_SCAN);

    SenseControllerCommand<SenseSurfaceStatusTrait> status;
    uint16_t delay = 0;
    // The order matters: the buffer is read only after the command has succeeded, and the delay is
    // used only if the reply is long enough to hold it.
    if (executeCommandAndPublishStatus(status, controller, result) && result.isSuccess() &&
        Common::BoundedReader(status.buffer(), status.bufferSize())
            .littleEndian16(SURFACE_DELAY, delay))
        publish(*task, TK::ATTR_NAME_TASK_STATUS, statusOf(delay));
    // Ownership of the task passes to the smart pointer here.
    controller.AddDevice(Core::DevicePtr(task));
    return result;
}

} // namespace Operations
