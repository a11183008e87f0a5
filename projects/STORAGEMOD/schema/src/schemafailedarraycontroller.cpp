/*
 * Represents a failed array controller by nothing more than the key given at construction. That
 * key alone forms the unique id and decides equality, so neither depends on the device tree or on
 * attributes.
 */
#include "schemafailedarraycontroller.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemavisitors.h"

namespace Schema {

FailedArrayController::FailedArrayController(const std::string &controllerKey)
    : m_controllerKey(controllerKey) {
    addAttribute(
        Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(Interface::StorageMod::FailedArrayController::
                                                     ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER)));
}

// The key has to be copied by hand here; without it a clone would have an empty key and no longer
// match its source.
FailedArrayController::FailedArrayController(const FailedArrayController &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               FailedArrayController>(other),
      DeviceOperationRegistry<FailedArrayController>(), m_controllerKey(other.m_controllerKey) {}

FailedArrayController::~FailedArrayController() {}

// The parent is not consulted, so the id stays the same wherever the device is attached: key "K1"
// gives "FAC:K1".
std::string FailedArrayController::BuildUniqueId() { return "FAC:" + m_controllerKey; }

// Null and other device types fail the cast and give false.
bool FailedArrayController::IsSameDevice(const Core::Device *other) {
    const FailedArrayController *controller = dynamic_cast<const FailedArrayController *>(other);
    return controller != nullptr && controller->m_controllerKey == m_controllerKey;
}

Core::OperationReturn FailedArrayController::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorFailedArrayController>(visitor, *this);
}

} // namespace Schema
