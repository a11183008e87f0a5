#include "schematasks.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace Tasks {
INTERFACE_IDENTIFIER(ATTR_VALUE_TASK_TYPE_SURFACE_SCAN);
INTERFACE_IDENTIFIER(ATTR_VALUE_TASK_STATUS_RUNNING);
INTERFACE_IDENTIFIER(ATTR_VALUE_TASK_STATUS_STOPPED);
} // namespace Tasks
} // namespace StorageMod
} // namespace Interface

namespace Schema {

Tasks::Tasks(const std::string & /*deviceAddress*/, const std::string &taskName)
    : m_taskName(taskName) {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::Tasks::ATTR_VALUE_TYPE_TASK)));
}

Tasks::Tasks(const Tasks &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Tasks>(
          other),
      BMICForwardDevice(), DeviceOperationRegistry<Tasks>(), m_taskName(other.m_taskName) {}

Tasks::~Tasks() {}

std::string Tasks::BuildUniqueId() {
    if (!HasParent())
        return "xxx";
    Core::DevicePtr controller = findOwningArrayController(GetParent());
    // Tasks are only discovered below controllers; elsewhere the parent
    // stands in, so that tasks below different parents never share an id.
    std::string reference = controller.isNull() ? m_parent->UniqueId() : controller->UniqueId();
    return reference + ",Task:" + m_taskName;
}

bool Tasks::IsSameDevice(const Core::Device *other) {
    Tasks *task = dynamic_cast<Tasks *>(const_cast<Core::Device *>(other));
    return task != nullptr && task->UniqueId() == UniqueId();
}

Core::OperationReturn Tasks::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorTasks>(visitor, *this);
}

} // namespace Schema
