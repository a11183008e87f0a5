/*
 * Represents an expander as a SCSI device whose address is its source of identity. The device
 * number is decoded from that address, published as an attribute and used in the unique id, while
 * comparison works on the addresses themselves.
 */
#include "schemaexpander.h"

#include "deviceaddress.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace Expander {
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_NUMBER);
} // namespace Expander
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace ExpanderIds = Interface::StorageMod::Expander;

// The body may call getDeviceNumber because the ConcreteSCSIDevice base, which receives the
// address, is complete before the body runs.
Expander::Expander(const std::string &address) : BMICForwardDevice(), ConcreteSCSIDevice(address) {
    addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(ExpanderIds::ATTR_VALUE_TYPE_EXPANDER)));
    addAttribute(Core::AttributePair(ExpanderIds::ATTR_NAME_DEVICE_NUMBER,
                                     Core::AttributeValue(std::to_string(getDeviceNumber()))));
}

Expander::Expander(const Expander &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Expander>(
          other),
      BMICForwardDevice(), ConcreteSCSIDevice(other), DeviceOperationRegistry<Expander>() {}

Expander::~Expander() {}

// Decoded from the address on each call; the attribute holds the text of the value at
// construction.
uint16_t Expander::getDeviceNumber() const {
    return Interface::SysMod::DeviceAddress::getDeviceNumber(getAddress());
}

// Leaves the comparison to DeviceAddress instead of comparing device numbers; null or another type
// gives false.
bool Expander::IsSameDevice(const Core::Device *other) {
    const Expander *expander = dynamic_cast<const Expander *>(other);
    if (expander == nullptr)
        return false;
    return Interface::SysMod::DeviceAddress::isSameDevice(getAddress(), expander->getAddress());
}

// Device number 5 ends the id in ",E:5".
std::string Expander::BuildUniqueId() {
    // Without an owning controller the id is the tag and number alone.
    return owningControllerId(GetParent()) + ",E:" + std::to_string(getDeviceNumber());
}

Core::OperationReturn Expander::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorExpander>(visitor, *this);
}

} // namespace Schema
