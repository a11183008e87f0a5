#include "schemaslot.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"

namespace Interface {
namespace StorageMod {
namespace Slot {
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_DESIGNATION);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_IN_USE);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_TYPE);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_BUS);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_SEGMENT_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_SLOT_DEVICE_FUNCTION);
} // namespace Slot
} // namespace StorageMod
} // namespace Interface

namespace Schema {

Slot::Slot(const std::string &key) : m_key(key) {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::Slot::ATTR_VALUE_TYPE_SLOT)));
}

Slot::Slot(const Slot &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Slot>(
          other),
      BMICForwardDevice(), DeviceOperationRegistry<Slot>(), m_key(other.m_key) {}

Slot::~Slot() {}

std::string Slot::getKey() const { return m_key; }

std::string Slot::BuildUniqueId() { return "Slot:" + m_key; }

bool Slot::IsSameDevice(const Core::Device *other) {
    const Slot *slot = dynamic_cast<const Slot *>(other);
    return slot != nullptr && slot->m_key == m_key;
}

Core::OperationReturn Slot::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorSlot>(visitor, *this);
}

} // namespace Schema
