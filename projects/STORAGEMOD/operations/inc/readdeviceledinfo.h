#ifndef VARDEX_STORAGEMOD_READDEVICELEDINFO_H
#define VARDEX_STORAGEMOD_READDEVICELEDINFO_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace ArrayController {
// Result attributes, all text: the identify duration set and the time it has
// run (in the controller's unit), how many drives show their identify LED
// and their numbers, ascending and joined by ",".
extern const char *ATTR_NAME_IDENTIFY_ORIGINAL_DURATION;
extern const char *ATTR_NAME_IDENTIFY_ELAPSED_DURATION;
extern const char *ATTR_NAME_NUM_DEVICES_IDENTIFYING;
extern const char *ATTR_NAME_IDENTIFYING_DEVICE_NUMBERS;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Which physical drives of the controller show their identify LED, from the
// controller's maintenance record (sense only). A query performed by name:
// the findings go into the result, nothing onto the controller. Unavailable
// while an online firmware activation phase runs. A record too short to hold
// the flag bytes where it places them is a failure, never "no drive".
class ReadDeviceLEDInfo : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    ReadDeviceLEDInfo();
    ~ReadDeviceLEDInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    int type() override;
};

} // namespace Operations

#endif
