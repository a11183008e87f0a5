#include "schemasensor.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemavisitors.h"

namespace Interface {
namespace StorageMod {
namespace Sensor {
INTERFACE_IDENTIFIER(ATTR_NAME_SENSOR_ID);
INTERFACE_IDENTIFIER(ATTR_NAME_SENSOR_LOCATION);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_INLET_AMBIENT);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_ASIC);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_TOP);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_BOTTOM);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_FRONT);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_BACK);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_CACHE);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_CAPACITOR);
INTERFACE_IDENTIFIER(ATTR_VALUE_SENSOR_LOCATION_UNKNOWN);
INTERFACE_IDENTIFIER(ATTR_NAME_SENSOR_CURRENT_VALUE);
INTERFACE_IDENTIFIER(ATTR_NAME_SENSOR_MAX_VALUE_SINCE_POWER_ON);
} // namespace Sensor
} // namespace StorageMod
} // namespace Interface

namespace Schema {

Sensor::Sensor(const std::string & /*deviceAddress*/, uint16_t sensorIndex)
    : m_sensorIndex(sensorIndex) {
    addAttribute(Core::AttributePair(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(Interface::StorageMod::Sensor::ATTR_VALUE_TYPE_SENSOR)));
}

Sensor::Sensor(const Sensor &other)
    : Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>, Sensor>(
          other),
      BMICForwardDevice(), DeviceOperationRegistry<Sensor>(), m_sensorIndex(other.m_sensorIndex) {}

Sensor::~Sensor() {}

std::string Sensor::BuildUniqueId() {
    if (!HasParent())
        return "xxx";
    Core::DevicePtr controller = findOwningArrayController(GetParent());
    // Sensors are only discovered below controllers; elsewhere the parent
    // stands in, so that sensors below different parents never share an id.
    std::string reference = controller.isNull() ? m_parent->UniqueId() : controller->UniqueId();
    return reference + ",Sensor:" + std::to_string(m_sensorIndex);
}

bool Sensor::IsSameDevice(const Core::Device *other) {
    Sensor *sensor = dynamic_cast<Sensor *>(const_cast<Core::Device *>(other));
    return sensor != nullptr && sensor->UniqueId() == UniqueId();
}

Core::OperationReturn Sensor::Perform(Core::VisitorDevice *visitor) {
    return performVisit<VisitorSensor>(visitor, *this);
}

} // namespace Schema
