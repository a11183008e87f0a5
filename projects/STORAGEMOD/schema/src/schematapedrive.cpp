#include "schematapedrive.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace TapeDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_NUMBER);
} // namespace TapeDrive
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace TapeDriveIds = Interface::StorageMod::TapeDrive;

TapeDrive::TapeDrive(const std::string &deviceAddress, uint16_t deviceNumber)
    : ConcreteSCSIDevice(deviceAddress), m_deviceNumber(deviceNumber) {
    addAttribute(
        Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                            Core::AttributeValue(TapeDriveIds::ATTR_VALUE_TYPE_TAPE_DRIVE)));
    addAttribute(Core::AttributePair(TapeDriveIds::ATTR_NAME_DEVICE_NUMBER,
                                     Core::AttributeValue(std::to_string(m_deviceNumber))));
}

TapeDrive::TapeDrive(const TapeDrive &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, TapeDrive>(
          other),
      BMICForwardDevice(), ConcreteSCSIDevice(other), DeviceOperationRegistry<TapeDrive>(),
      m_deviceNumber(other.m_deviceNumber) {}

TapeDrive::~TapeDrive() {}

std::string TapeDrive::BuildUniqueId() {
    if (!HasParent())
        return "xxx";
    Core::DevicePtr controller = findOwningController(GetParent());
    // Tape drives are only discovered below controllers; elsewhere the parent
    // stands in, so that drives below different parents never share an id.
    std::string reference = controller.isNull() ? m_parent->UniqueId() : controller->UniqueId();
    return reference + ",TD:" + std::to_string(m_deviceNumber);
}

bool TapeDrive::IsSameDevice(const Core::Device *other) {
    const TapeDrive *drive = dynamic_cast<const TapeDrive *>(other);
    return drive != nullptr && drive->m_deviceNumber == m_deviceNumber;
}

Core::OperationReturn TapeDrive::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorTapeDrive>(visitor, *this);
}

} // namespace Schema
