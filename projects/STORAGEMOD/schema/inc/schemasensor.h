#ifndef VARDEX_STORAGEMOD_SCHEMASENSOR_H
#define VARDEX_STORAGEMOD_SCHEMASENSOR_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "sharedptr.h"
#include "transport.h"

namespace Interface {
namespace StorageMod {
namespace Sensor {
extern const char *ATTR_NAME_SENSOR_ID;
extern const char *ATTR_NAME_SENSOR_LOCATION;
extern const char *ATTR_VALUE_SENSOR_LOCATION_INLET_AMBIENT;
extern const char *ATTR_VALUE_SENSOR_LOCATION_ASIC;
extern const char *ATTR_VALUE_SENSOR_LOCATION_TOP;
extern const char *ATTR_VALUE_SENSOR_LOCATION_BOTTOM;
extern const char *ATTR_VALUE_SENSOR_LOCATION_FRONT;
extern const char *ATTR_VALUE_SENSOR_LOCATION_BACK;
extern const char *ATTR_VALUE_SENSOR_LOCATION_CACHE;
extern const char *ATTR_VALUE_SENSOR_LOCATION_CAPACITOR;
extern const char *ATTR_VALUE_SENSOR_LOCATION_UNKNOWN;
extern const char *ATTR_NAME_SENSOR_CURRENT_VALUE;
extern const char *ATTR_NAME_SENSOR_MAX_VALUE_SINCE_POWER_ON;
} // namespace Sensor
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One temperature sensor of an array controller, known by its index in the
// controller's sensor data. Sensor discovery builds new ones on every pass:
// an unattached sensor's id is "xxx", which matches no attached sensor, so
// the old ones are dropped after the pass and the new ones take their place.
class Sensor : public Common::CloneableInherit<Core::DeviceComposite,
                                               Common::shared_ptr<Core::Device>, Sensor>,
               public BMICForwardDevice,
               public DeviceOperationRegistry<Sensor> {
public:
    // The controller's address is not kept.
    Sensor(const std::string &deviceAddress, uint16_t sensorIndex);
    Sensor(const Sensor &other);
    ~Sensor() override;

    // "xxx" without a parent; else the owning array controller's id (the
    // parent's when there is none above), ",Sensor:" and the index.
    std::string BuildUniqueId() override;
    // Another sensor with the same unique id.
    bool IsSameDevice(const Core::Device *other) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    uint16_t getSensorIndex() const { return m_sensorIndex; }

private:
    uint16_t m_sensorIndex;
};

} // namespace Schema

#endif
