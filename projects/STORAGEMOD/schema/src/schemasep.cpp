#include "schemasep.h"

#include "deviceaddress.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"
#include "stringtofloat.h"

namespace Interface {
namespace StorageMod {
namespace SEP {
INTERFACE_IDENTIFIER(ATTR_NAME_DEVICE_NUMBER);
INTERFACE_IDENTIFIER(ATTR_NAME_PRODUCT_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_REVISION);
INTERFACE_IDENTIFIER(ATTR_VALUE_SEP_TYPE_SIMPLE);
INTERFACE_IDENTIFIER(ATTR_VALUE_SEP_TYPE_DIRECT_SGPIO);
INTERFACE_IDENTIFIER(ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP);
INTERFACE_IDENTIFIER(ATTR_VALUE_SEP_TYPE_SSP);
INTERFACE_IDENTIFIER(ATTR_VALUE_SEP_TYPE_DIRECT_I2C);
} // namespace SEP
} // namespace StorageMod
} // namespace Interface

namespace Schema {

namespace {

namespace SepIds = Interface::StorageMod::SEP;

// Set once at start-up, read afterwards.
SEP::FirmwareGroups &configuredGroups() {
    static SEP::FirmwareGroups groups;
    return groups;
}

} // namespace

SEP::SEP(const std::string &address, unsigned char locationKey, const std::string &location)
    : BMICForwardDevice(), ConcreteSCSIDevice(address), ConcreteCSMIDevice(address),
      m_deviceNumber(Interface::SysMod::DeviceAddress::getDeviceNumber(address)),
      m_locationKey(locationKey), m_location(location) {
    addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                                     Core::AttributeValue(SepIds::ATTR_VALUE_TYPE_SEP)));
    addAttribute(Core::AttributePair(SepIds::ATTR_NAME_DEVICE_NUMBER,
                                     Core::AttributeValue(std::to_string(getDeviceNumber()))));
}

SEP::SEP(const SEP &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, SEP>(other),
      BMICForwardDevice(), ConcreteSCSIDevice(other), ConcreteCSMIDevice(other),
      DeviceOperationRegistry<SEP>(), m_deviceNumber(other.m_deviceNumber),
      m_locationKey(other.m_locationKey), m_location(other.m_location) {}

SEP::~SEP() {}

uint16_t SEP::getDeviceNumber() const {
    return Interface::SysMod::DeviceAddress::getDeviceNumber(ConcreteSCSIDevice::getAddress());
}

std::string SEP::toSEPTypeValue(const unsigned char &code) {
    switch (code) {
    case 1:
        return SepIds::ATTR_VALUE_SEP_TYPE_DIRECT_SGPIO;
    case 2:
        return SepIds::ATTR_VALUE_SEP_TYPE_SGPIO_OVER_SMP;
    case 3:
        return SepIds::ATTR_VALUE_SEP_TYPE_SSP;
    case 4:
        return SepIds::ATTR_VALUE_SEP_TYPE_DIRECT_I2C;
    default:
        return SepIds::ATTR_VALUE_SEP_TYPE_SIMPLE;
    }
}

bool SEP::hasMinimumFirmware(const std::string *productIds, size_t count, float minimum) {
    if (!hasAttribute(SepIds::ATTR_NAME_PRODUCT_ID) ||
        !hasAttribute(SepIds::ATTR_NAME_FIRMWARE_REVISION))
        return false;
    const std::string product = getAttributeAsString(SepIds::ATTR_NAME_PRODUCT_ID);
    const float revision = stringToFloat(getAttributeAsString(SepIds::ATTR_NAME_FIRMWARE_REVISION));
    for (size_t i = 0; i < count; ++i)
        if (!productIds[i].empty() && productIds[i] == product)
            return revision >= minimum; // false for a revision that is not a number
    return false;
}

bool SEP::hasMinimumFirmwareGroupA() {
    const FirmwareGroups groups = firmwareGroups();
    return hasMinimumFirmware(groups.groupA, 2, 2.0f);
}

bool SEP::hasMinimumFirmwareGroupB() {
    const FirmwareGroups groups = firmwareGroups();
    return hasMinimumFirmware(groups.groupB, 3, 3.1f);
}

void SEP::setFirmwareGroups(const FirmwareGroups &groups) { configuredGroups() = groups; }

SEP::FirmwareGroups SEP::firmwareGroups() { return configuredGroups(); }

bool SEP::IsSameDevice(const Core::Device *other) {
    const SEP *sep = dynamic_cast<const SEP *>(other);
    if (sep == nullptr)
        return false;
    return Interface::SysMod::DeviceAddress::isSameDevice(ConcreteSCSIDevice::getAddress(),
                                                          sep->ConcreteSCSIDevice::getAddress());
}

std::string SEP::BuildUniqueId() {
    // Without an owning controller the id is the tag and key alone.
    std::string id = owningControllerId(GetParent()) + ",S:";
    id += m_locationKey != 0 ? m_location : std::to_string(getDeviceNumber());
    return id;
}

Core::OperationReturn SEP::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorSEP>(visitor, *this);
}

} // namespace Schema
