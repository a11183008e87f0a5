/*
 * Represents a drive cage, known by two location bytes and a port. These three values form its
 * key: IsSameDevice compares them and BuildUniqueId writes them out after the id of the owning
 * controller. The drive map travels with the cage through copies and UpdateFrom but takes no part
 * in its identity.
 */
#include "schemadrivecage.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace DriveCage {
INTERFACE_IDENTIFIER(ATTR_NAME_PORT);
} // namespace DriveCage
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace DriveCageIds = Interface::StorageMod::DriveCage;

// The port is kept twice: as a member for the key and as an attribute for code that reads the
// device generically.
DriveCage::DriveCage(unsigned char locationByte0, unsigned char locationByte1,
                     const std::string &port, const PhysicalDriveMap &driveMap)
    : BMICForwardDevice(), m_locationByte0(locationByte0), m_locationByte1(locationByte1),
      m_port(port), m_driveMap(driveMap) {
    addAttribute(
        Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(DriveCageIds::ATTR_VALUE_TYPE_DRIVE_CAGE)));
    addAttribute(Core::AttributePair(DriveCageIds::ATTR_NAME_PORT, Core::AttributeValue(port)));
}

// The key and drive map are copied, while the forwarding base and the operation registry start
// fresh.
DriveCage::DriveCage(const DriveCage &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, DriveCage>(
          other),
      BMICForwardDevice(), DeviceOperationRegistry<DriveCage>(),
      m_locationByte0(other.m_locationByte0), m_locationByte1(other.m_locationByte1),
      m_port(other.m_port), m_driveMap(other.m_driveMap) {}

DriveCage::~DriveCage() {}

// The cast gives null for a null pointer or another device type, so both compare as different. A
// changed drive map does not make it another cage.
bool DriveCage::IsSameDevice(const Core::Device *other) {
    const DriveCage *cage = dynamic_cast<const DriveCage *>(other);
    return cage != nullptr && cage->m_locationByte0 == m_locationByte0 &&
           cage->m_locationByte1 == m_locationByte1 && cage->m_port == m_port;
}

void DriveCage::UpdateFrom(Common::shared_ptr<Core::Device> fresh) {
    const DriveCage *twin = dynamic_cast<const DriveCage *>(fresh.get());
    // A device of another type is ignored, and updating from itself would have no effect.
    if (twin == nullptr || twin == this)
        return;
    m_locationByte0 = twin->m_locationByte0;
    m_locationByte1 = twin->m_locationByte1;
    m_port = twin->m_port;
    m_driveMap = twin->m_driveMap;
}

// std::to_string prints the location bytes as numbers, not characters: bytes 1 and 2 with port
// "1I" end the id in ",DC:1:2:1I".
std::string DriveCage::BuildUniqueId() {
    // Without an owning controller the id is the tag and key alone.
    return owningControllerId(GetParent()) + ",DC:" + std::to_string(m_locationByte0) + ":" +
           std::to_string(m_locationByte1) + ":" + m_port;
}

Core::OperationReturn DriveCage::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorDriveCage>(visitor, *this);
}

} // namespace Schema
