#ifndef VARDEX_DIAGNOSTICMOD_READARRAYCONTROLLERMANUFACTURINGDATA_H
#define VARDEX_DIAGNOSTICMOD_READARRAYCONTROLLERMANUFACTURINGDATA_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageidentifiers.h"

#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
// The DEFAULT record's fields.
extern const char *ATTR_NAME_MANUFACTURING_WWID;
extern const char *ATTR_NAME_MANUFACTURING_SERIAL_NUMBER;
extern const char *ATTR_NAME_MANUFACTURING_SPARE_PART_NUMBER;
extern const char *ATTR_NAME_MANUFACTURING_WELLNESS_LOG;
extern const char *ATTR_NAME_MANUFACTURING_BOARD_REVISION;
extern const char *ATTR_NAME_MANUFACTURING_PART_NUMBER;
// The OEM1 record's fields.
extern const char *ATTR_NAME_MANUFACTURING_1_WWID;
extern const char *ATTR_NAME_MANUFACTURING_1_CARD_NAME;
extern const char *ATTR_NAME_MANUFACTURING_1_MANUFACTURER;
extern const char *ATTR_NAME_MANUFACTURING_1_SERIAL_NUMBER;
extern const char *ATTR_NAME_MANUFACTURING_1_PART_NUMBER;
extern const char *ATTR_NAME_MANUFACTURING_1_MODEL;
extern const char *ATTR_NAME_MANUFACTURING_1_CARD_SKU;
extern const char *ATTR_NAME_MANUFACTURING_1_DATA_WIDTH;
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// Reads the controller's manufacturing record (0x82, 256 bytes, parameter 1)
// in the layout its ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT names and
// publishes the fields into the result: DEFAULT (format code 0) the six
// ATTR_NAME_MANUFACTURING_ attributes, texts byte for byte; OEM1 (code 1) the
// eight ATTR_NAME_MANUFACTURING_1_ attributes, texts trimmed, only when the
// record's status byte is 0. Empty texts are left out. A controller of
// neither format gets no command and a failure; a failed command leaves its
// status. Read kind with pass flags 0: performed by name only. Available on
// the JOSKAR, OEM1 and SEVRANTH families while no firmware activation runs.
class ReadArrayControllerManufacturingData : public Schema::VisitorArrayController,
                                             public Core::DeviceOperation {
public:
    ReadArrayControllerManufacturingData();
    ~ReadArrayControllerManufacturingData() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &device) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
