#ifndef VARDEX_STORAGEMOD_DISCOVERSENSORS_H
#define VARDEX_STORAGEMOD_DISCOVERSENSORS_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// The controller answers the sensor information command.
extern const char *ATTR_NAME_BMIC_SENSOR_SUPPORTED;
extern const char *ATTR_VALUE_BMIC_SENSOR_SUPPORTED_TRUE;
// Temperatures the controller's sensors carry for the controller itself.
extern const char *ATTR_NAME_CONTROLLER_TEMPERATURE;
extern const char *ATTR_NAME_CACHE_MODULE_TEMPERATURE;
extern const char *ATTR_NAME_SUPERCAP_TEMPERATURE;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Gives an array controller that supports sensor information one sensor
// child per record of its temperature sensor table (id, location, current
// and maximum value), and publishes on the controller the current value of
// every ASIC, cache-module or capacitor sensor that the controller marks as
// its own temperature of that kind (the last such sensor wins). The result
// is always a success.
class DiscoverSensors : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    DiscoverSensors();
    ~DiscoverSensors() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    // Unavailable while the controller performs online firmware activation.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
