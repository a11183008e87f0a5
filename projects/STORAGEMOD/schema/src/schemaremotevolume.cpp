#include "schemaremotevolume.h"

#include <atomic>

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace RemoteVolume {
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX);
INTERFACE_IDENTIFIER(OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER);
INTERFACE_IDENTIFIER(ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER);
} // namespace RemoteVolume
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace {

namespace RemoteVolumeIds = Interface::StorageMod::RemoteVolume;

std::atomic<unsigned long long> nextInstance(0);

// Both absent, or both present with equal texts.
bool sameAttribute(const Core::Device &one, const Core::Device &other, const char *name) {
    const bool present = one.hasAttribute(name);
    if (present != other.hasAttribute(name))
        return false;
    return !present || one.getAttributeAsString(name) == other.getAttributeAsString(name);
}

} // namespace

RemoteVolume::RemoteVolume() : m_instance(nextInstance++) {
    addAttribute(
        Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(RemoteVolumeIds::ATTR_VALUE_TYPE_REMOTE_VOLUME)));
}

RemoteVolume::RemoteVolume(const RemoteVolume &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               RemoteVolume>(other),
      DeviceOperationRegistry<RemoteVolume>(), m_instance(other.m_instance) {}

RemoteVolume::~RemoteVolume() {}

bool RemoteVolume::hasIdentity() const {
    return hasAttribute(RemoteVolumeIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER) ||
           hasAttribute(RemoteVolumeIds::ATTR_NAME_VOLUME_NUMBER);
}

bool RemoteVolume::IsSameDevice(const Core::Device *other) {
    const RemoteVolume *volume = dynamic_cast<const RemoteVolume *>(other);
    if (volume == nullptr)
        return false;
    if (!hasIdentity() && !volume->hasIdentity())
        return m_instance == volume->m_instance;
    return sameAttribute(*this, *volume, RemoteVolumeIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER) &&
           sameAttribute(*this, *volume, RemoteVolumeIds::ATTR_NAME_VOLUME_NUMBER);
}

std::string RemoteVolume::BuildUniqueId() {
    std::string key;
    if (!hasIdentity()) {
        key = "RVN:" + std::to_string(m_instance);
    } else {
        key = "RV:";
        if (hasAttribute(RemoteVolumeIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER))
            key += getAttributeAsString(RemoteVolumeIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
        if (hasAttribute(RemoteVolumeIds::ATTR_NAME_VOLUME_NUMBER))
            key += ",V:" + getAttributeAsString(RemoteVolumeIds::ATTR_NAME_VOLUME_NUMBER);
    }
    Common::shared_ptr<Core::Device> owner = findOwningController(GetParent());
    return owner.isNull() ? key : owner->UniqueId() + "," + key;
}

Core::OperationReturn RemoteVolume::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorRemoteVolume>(visitor, *this);
}

} // namespace Schema
