#include "schemaport.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace Port {
INTERFACE_IDENTIFIER(ATTR_NAME_PORT_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_MODE_ZENTAARRAY);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_MODE_HBA);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_MODE_MIXED);
INTERFACE_IDENTIFIER(ATTR_VALUE_PORT_MODE_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_PENDING_PORT_MODE);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_PORT_MODE_ZENTAARRAY);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_PORT_MODE_HBA);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_PORT_MODE_MIXED);
INTERFACE_IDENTIFIER(ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN);
} // namespace Port
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace PortIds = Interface::StorageMod::Port;

// Filled by this unit's static initialisation, before main.
const char *Port::sMode[Port::MODE_COUNT] = {
    PortIds::ATTR_VALUE_PORT_MODE_ZENTAARRAY, PortIds::ATTR_VALUE_PORT_MODE_HBA,
    PortIds::ATTR_VALUE_PORT_MODE_MIXED, PortIds::ATTR_VALUE_PORT_MODE_UNKNOWN};
const char *Port::sPendingMode[Port::MODE_COUNT] = {
    PortIds::ATTR_VALUE_PENDING_PORT_MODE_ZENTAARRAY, PortIds::ATTR_VALUE_PENDING_PORT_MODE_HBA,
    PortIds::ATTR_VALUE_PENDING_PORT_MODE_MIXED, PortIds::ATTR_VALUE_PENDING_PORT_MODE_UNKNOWN};

namespace {

unsigned int modeIndex(unsigned int code) {
    return code < Port::MODE_COUNT - 1 ? code : Port::MODE_COUNT - 1;
}

} // namespace

Port::Port(const std::string & /*deviceAddress*/, uint16_t portNumber) : m_portNumber(portNumber) {
    addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(PortIds::ATTR_VALUE_TYPE_PORT)));
}

Port::Port(const Port &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Port>(
          other),
      BMICForwardDevice(), DeviceOperationRegistry<Port>(), m_portNumber(other.m_portNumber) {}

Port::~Port() {}

std::string Port::BuildUniqueId() {
    if (!HasParent())
        return "xxx";
    Core::DevicePtr controller = findOwningArrayController(GetParent());
    // Port discovery only runs below controllers; elsewhere the parent stands
    // in, so that ports below different parents never share an id.
    std::string reference = controller.isNull() ? m_parent->UniqueId() : controller->UniqueId();
    return reference + ",Port:" + std::to_string(m_portNumber);
}

bool Port::IsSameDevice(const Core::Device *other) {
    const Port *port = dynamic_cast<const Port *>(other);
    return port != nullptr && port->m_portNumber == m_portNumber;
}

Core::OperationReturn Port::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorPort>(visitor, *this);
}

bool Port::publishPortMode(Core::AttributeSource &port, unsigned int mode,
                           unsigned int pendingMode) {
    unsigned int current = modeIndex(mode);
    unsigned int pending = modeIndex(pendingMode);
    port.addAttribute(
        Core::AttributePair(PortIds::ATTR_NAME_PORT_MODE, Core::AttributeValue(sMode[current])));
    port.addAttribute(Core::AttributePair(PortIds::ATTR_NAME_PENDING_PORT_MODE,
                                          Core::AttributeValue(sPendingMode[pending])));
    return current != pending;
}

} // namespace Schema
