/*
 * Builds Sensor devices below an array controller from the records of its SensorData table. The
 * visit goes on when the controller carries the sensor support attribute as true; otherwise it
 * returns success and adds nothing. For a record it creates a device keyed by controller address
 * and record index, publishes the readings, and attaches it to the controller. Two helpers
 * translate the record's location code: one into display text, the other into the controller
 * attribute that repeats some temperatures.
 */
#include "discoversensors.h"

#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "replyfieldtext.h"
#include "schemasensor.h"
#include "sensordata.h"
#include "sharedfilters.h"

namespace Interface {
namespace StorageMod {
namespace ArrayController {
INTERFACE_IDENTIFIER(ATTR_NAME_BMIC_SENSOR_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_VALUE_BMIC_SENSOR_SUPPORTED_TRUE);
INTERFACE_IDENTIFIER(ATTR_NAME_CONTROLLER_TEMPERATURE);
INTERFACE_IDENTIFIER(ATTR_NAME_CACHE_MODULE_TEMPERATURE);
INTERFACE_IDENTIFIER(ATTR_NAME_SUPERCAP_TEMPERATURE);
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace S = Interface::StorageMod::Sensor;
using Operations::publishUnlessEmpty;

// The code is the index into the table: 0 gives the inlet text, 7 the capacitor text, and 8 or
// more falls back to the unknown text.
const char *locationText(uint8_t code) {
    // The table stores the addresses of the constants, so a text is read through its pointer at
    // the time of the call.
    static const char *const *const texts[] = {
        &S::ATTR_VALUE_SENSOR_LOCATION_INLET_AMBIENT, &S::ATTR_VALUE_SENSOR_LOCATION_ASIC,
        &S::ATTR_VALUE_SENSOR_LOCATION_TOP,           &S::ATTR_VALUE_SENSOR_LOCATION_BOTTOM,
        &S::ATTR_VALUE_SENSOR_LOCATION_FRONT,         &S::ATTR_VALUE_SENSOR_LOCATION_BACK,
        &S::ATTR_VALUE_SENSOR_LOCATION_CACHE,         &S::ATTR_VALUE_SENSOR_LOCATION_CAPACITOR};
    return code < sizeof(texts) / sizeof(texts[0]) ? *texts[code]
                                                   : S::ATTR_VALUE_SENSOR_LOCATION_UNKNOWN;
}

// The controller attribute a sensor of this location carries, or null.
const char *controllerTemperatureName(uint8_t location) {
    // These codes are positions in the table of locationText: 1 is the ASIC, 6 the cache, 7 the
    // capacitor. A change to that table's order has to be repeated here.
    switch (location) {
    case 1:
        return AC::ATTR_NAME_CONTROLLER_TEMPERATURE;
    case 6:
        return AC::ATTR_NAME_CACHE_MODULE_TEMPERATURE;
    case 7:
        return AC::ATTR_NAME_SUPERCAP_TEMPERATURE;
    default:
        return nullptr;
    }
}

} // namespace

namespace Operations {

DiscoverSensors::DiscoverSensors()
    : Core::DeviceOperation(FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION) {}

DiscoverSensors::~DiscoverSensors() {}

std::string DiscoverSensors::name() { return AC::OPERATION_DISCOVER_SENSORS; }

int DiscoverSensors::type() { return TYPE_DISCOVER; }

Common::shared_ptr<Core::Filter> DiscoverSensors::pFilterImpl() const {
    class DiscoverSensorsFilter : public Core::Filter {
    public:
        // The firmware activation test alone decides here. Sensor support is left to visit, which
        // then succeeds without adding devices.
        Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
            FilterOFAStatus ofa(0);
            return ofa.apply(device);
        }
    };
    return Common::shared_ptr<Core::Filter>(new DiscoverSensorsFilter);
}

Core::OperationReturn DiscoverSensors::visit(Schema::ArrayController &controller) {
    Core::OperationReturn result(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS);
    if (!controller.isAttributeTrue(AC::ATTR_NAME_BMIC_SENSOR_SUPPORTED))
        return result;
    SensorData table(&controller);
    const std::string address = controller.ConcreteSCSIDevice::getAddress();
    // A record that is missing leaves a gap rather than shifting the rest: if record 1 is null,
    // the devices for records 0 and 2 still get the IDs 0 and 2.
    for (uint32_t i = 0; i < table.getSensorCount(); ++i) {
        const SensorData::SensorInfo *record = table.getSensorInfo(i);
        if (record == nullptr)
            continue;
        Core::DevicePtr sensor(new Schema::Sensor(address, uint16_t(i)));
        publishUnlessEmpty(*sensor, S::ATTR_NAME_SENSOR_ID,
                           Core::AttributeValue((unsigned long long)i));
        publishUnlessEmpty(*sensor, S::ATTR_NAME_SENSOR_LOCATION,
                           Core::AttributeValue(locationText(record->location())));
        publishUnlessEmpty(*sensor, S::ATTR_NAME_SENSOR_CURRENT_VALUE,
                           Core::AttributeValue((unsigned int)record->currentValue()));
        publishUnlessEmpty(*sensor, S::ATTR_NAME_SENSOR_MAX_VALUE_SINCE_POWER_ON,
                           Core::AttributeValue((unsigned int)record->maxValueSincePowerOn()));
        const char *temperature = controllerTemperatureName(record->location());
        // The reading is copied to the controller when two conditions hold: the location has an
        // attribute there and the record's own flag is set.
        if (temperature != nullptr && record->controllerTemperatureFlag() != 0)
            publishUnlessEmpty(controller, temperature,
                               Core::AttributeValue((unsigned int)record->currentValue()));
        controller.AddDevice(sensor);
    }
    return result;
}

} // namespace Operations
