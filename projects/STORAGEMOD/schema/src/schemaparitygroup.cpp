#include "schemaparitygroup.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace ParityGroup {
INTERFACE_IDENTIFIER(ATTR_NAME_PARITY_GROUP_NUMBER);
} // namespace ParityGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace Ids = Interface::StorageMod::ParityGroup;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

ParityGroup::ParityGroup(const unsigned char &number, const DriveList &dataDrives)
    : m_dataDrives(dataDrives) {
    addAttribute(Core::AttributePair(ATTR_NAME_TYPE,
                                     Core::AttributeValue(Ids::ATTR_VALUE_TYPE_PARITY_GROUP)));
    addAttribute(Core::AttributePair(Ids::ATTR_NAME_PARITY_GROUP_NUMBER,
                                     Core::AttributeValue(std::to_string(number))));
}

ParityGroup::ParityGroup(const ParityGroup &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               ParityGroup>(other),
      DeviceOperationRegistry<ParityGroup>(), m_dataDrives(other.m_dataDrives) {}

ParityGroup::~ParityGroup() {}

bool ParityGroup::IsSameDevice(const Core::Device *other) {
    if (other == nullptr ||
        !other->hasAttributeValue(ATTR_NAME_TYPE, Ids::ATTR_VALUE_TYPE_PARITY_GROUP))
        return false;
    if (!hasAttribute(Ids::ATTR_NAME_PARITY_GROUP_NUMBER) ||
        !other->hasAttribute(Ids::ATTR_NAME_PARITY_GROUP_NUMBER))
        return false;
    return getAttributeAsString(Ids::ATTR_NAME_PARITY_GROUP_NUMBER) ==
           other->getAttributeAsString(Ids::ATTR_NAME_PARITY_GROUP_NUMBER);
}

void ParityGroup::UpdateFrom(Common::shared_ptr<Core::Device> fresh) {
    const ParityGroup *group = dynamic_cast<const ParityGroup *>(fresh.get());
    if (group == nullptr || group == this)
        return;
    m_dataDrives = group->m_dataDrives;
}

std::string ParityGroup::BuildUniqueId() {
    // Groups hang below logical drives; a detached group has the tag and number alone.
    Common::shared_ptr<Core::Device> parent = GetParent();
    std::string id = parent.isNull() ? std::string() : parent->UniqueId();
    return id + ",PG:" + getAttributeAsString(Ids::ATTR_NAME_PARITY_GROUP_NUMBER);
}

Core::OperationReturn ParityGroup::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorParityGroup>(visitor, *this);
}

} // namespace Schema
