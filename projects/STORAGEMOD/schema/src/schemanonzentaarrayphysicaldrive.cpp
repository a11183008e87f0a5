#include "schemanonzentaarrayphysicaldrive.h"

#include <vector>
#include <zlib.h>

#include "checked.h"
#include "deviceaddress.h"
#include "interfacekoralmod.h"
#include "schemavisitors.h"

namespace Schema {

namespace {

// The identity buffer has at least this many bytes, and always ends in a
// zero byte.
const size_t IDENTITY_BUFFER_SIZE = 1024;

std::string reform(const std::string &address) {
    // split is bounded to the 28 fields; a longer text keeps its rest,
    // separators included, in the last field, whose line ends join blanks.
    return Interface::SysMod::DeviceAddress::join(Interface::SysMod::DeviceAddress::split(address));
}

} // namespace

NonZentaArrayPhysicalDrive::NonZentaArrayPhysicalDrive(const std::string &driveAddress,
                                                       const std::string &nvmeAddress)
    : ConcreteSCSIDevice(driveAddress), ConcreteATADevice(driveAddress),
      ConcreteCSMIDevice(driveAddress), ConcreteNVMEDevice(nvmeAddress) {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::NonZentaArrayPhysicalDrive::
                                 ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)));
    m_identity = identityText(driveAddress, nvmeAddress);
    m_key = keyFor(m_identity);
}

NonZentaArrayPhysicalDrive::NonZentaArrayPhysicalDrive(const NonZentaArrayPhysicalDrive &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                               NonZentaArrayPhysicalDrive>(other),
      ConcreteSCSIDevice(other), ConcreteATADevice(other), ConcreteCSMIDevice(other),
      ConcreteNVMEDevice(other), DeviceOperationRegistry<NonZentaArrayPhysicalDrive>(),
      m_identity(other.m_identity), m_key(other.m_key) {}

NonZentaArrayPhysicalDrive::~NonZentaArrayPhysicalDrive() {}

std::string NonZentaArrayPhysicalDrive::identityText(const std::string &driveAddress,
                                                     const std::string &nvmeAddress) {
    return reform(driveAddress) + reform(nvmeAddress);
}

std::string NonZentaArrayPhysicalDrive::keyFor(const std::string &identity) {
    size_t size =
        identity.size() < IDENTITY_BUFFER_SIZE ? IDENTITY_BUFFER_SIZE : identity.size() + 1;
    std::vector<unsigned char> buffer(size, 0);
    if (!identity.empty())
        Common::checkedMemcpy(buffer.data(), buffer.size(), identity.data(), identity.size());
    uLong crc = ::crc32(0L, buffer.data(), static_cast<uInt>(buffer.size()));
    return "NONZAPD:" + std::to_string(static_cast<unsigned int>(crc));
}

std::string NonZentaArrayPhysicalDrive::BuildUniqueId() { return m_key; }

bool NonZentaArrayPhysicalDrive::IsSameDevice(const Core::Device *other) {
    const NonZentaArrayPhysicalDrive *drive =
        dynamic_cast<const NonZentaArrayPhysicalDrive *>(other);
    return drive != nullptr && drive->getKey() == m_key && drive->m_identity == m_identity;
}

std::string NonZentaArrayPhysicalDrive::TwinKey() const { return "NonZentaDrive:" + m_identity; }

void NonZentaArrayPhysicalDrive::UpdateFrom(Core::DevicePtr /*fresh*/) { clearAttributes(); }

Core::OperationReturn NonZentaArrayPhysicalDrive::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorNonZentaArrayPhysicalDrive>(visitor, *this);
}

} // namespace Schema
