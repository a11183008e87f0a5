#include "schemaphy.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace Phy {
INTERFACE_IDENTIFIER(ATTR_NAME_PHY_NUMBER);
} // namespace Phy
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace Ids = Interface::StorageMod::Phy;

Phy::Phy(const uint16_t &phyNumber) : m_phyNumber(phyNumber) {
    addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(Ids::ATTR_VALUE_TYPE_PHY)));
    addAttribute(Core::AttributePair(
        Ids::ATTR_NAME_PHY_NUMBER, Core::AttributeValue(static_cast<unsigned short>(m_phyNumber))));
}

Phy::Phy(const Phy &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Phy>(other),
      BMICForwardDevice(), DeviceOperationRegistry<Phy>(), m_phyNumber(other.m_phyNumber) {}

Phy::~Phy() {}

std::string Phy::BuildUniqueId() {
    if (!HasParent())
        return "xxx";
    return m_parent->UniqueId() + ",PY:" + std::to_string(m_phyNumber);
}

bool Phy::IsSameDevice(const Core::Device *other) {
    const Phy *phy = dynamic_cast<const Phy *>(other);
    return phy != nullptr && phy->m_phyNumber == m_phyNumber;
}

Core::OperationReturn Phy::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorPhy>(visitor, *this);
}

} // namespace Schema
