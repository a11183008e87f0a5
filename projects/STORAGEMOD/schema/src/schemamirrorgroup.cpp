#include "schemamirrorgroup.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace MirrorGroup {
INTERFACE_IDENTIFIER(ATTR_NAME_MIRROR_GROUP_NUMBER);
} // namespace MirrorGroup
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace Ids = Interface::StorageMod::MirrorGroup;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

MirrorGroup::MirrorGroup(const unsigned char &number, const DriveList &dataDrives)
    : m_dataDrives(dataDrives) {
    addAttribute(Core::AttributePair(ATTR_NAME_TYPE,
                                     Core::AttributeValue(Ids::ATTR_VALUE_TYPE_MIRROR_GROUP)));
    addAttribute(Core::AttributePair(Ids::ATTR_NAME_MIRROR_GROUP_NUMBER,
                                     Core::AttributeValue(std::to_string(number))));
}

MirrorGroup::MirrorGroup(const MirrorGroup &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               MirrorGroup>(other),
      DeviceOperationRegistry<MirrorGroup>(), m_dataDrives(other.m_dataDrives) {}

MirrorGroup::~MirrorGroup() {}

bool MirrorGroup::IsSameDevice(const Core::Device *other) {
    if (other == nullptr ||
        !other->hasAttributeValue(ATTR_NAME_TYPE, Ids::ATTR_VALUE_TYPE_MIRROR_GROUP))
        return false;
    if (!hasAttribute(Ids::ATTR_NAME_MIRROR_GROUP_NUMBER) ||
        !other->hasAttribute(Ids::ATTR_NAME_MIRROR_GROUP_NUMBER))
        return false;
    return getAttributeAsString(Ids::ATTR_NAME_MIRROR_GROUP_NUMBER) ==
           other->getAttributeAsString(Ids::ATTR_NAME_MIRROR_GROUP_NUMBER);
}

void MirrorGroup::UpdateFrom(Common::shared_ptr<Core::Device> fresh) {
    const MirrorGroup *group = dynamic_cast<const MirrorGroup *>(fresh.get());
    if (group == nullptr || group == this)
        return;
    m_dataDrives = group->m_dataDrives;
}

std::string MirrorGroup::BuildUniqueId() {
    // Groups hang below logical drives; a detached group has the tag and number alone.
    Common::shared_ptr<Core::Device> parent = GetParent();
    std::string id = parent.isNull() ? std::string() : parent->UniqueId();
    return id + ",MG:" + getAttributeAsString(Ids::ATTR_NAME_MIRROR_GROUP_NUMBER);
}

Core::OperationReturn MirrorGroup::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorMirrorGroup>(visitor, *this);
}

} // namespace Schema
