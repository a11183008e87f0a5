#ifndef VARDEX_STORAGEMOD_READOFASTATUS_H
#define VARDEX_STORAGEMOD_READOFASTATUS_H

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
// An unsigned 8-bit value, while an activation phase runs.
extern const char *ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE;
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// Reads where an online firmware activation stands (the initiate status
// sense) and publishes the phase, its percentage and the delays on the
// controller. Available only on controllers with activation supported and
// enabled; fails with the sense.
class ReadOFAStatus : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    ReadOFAStatus();
    ~ReadOFAStatus() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

    // Removes the status, percentage and delays, then publishes them anew:
    // nothing without support, NOT_ENABLED when disabled, else from the
    // sense, which is not sent when result has already failed and whose
    // failure lands in result only.
    static void publishOFAStatus(Schema::ArrayController &controller,
                                 Core::OperationReturn &result);
};

} // namespace Operations

#endif
