#ifndef VARDEX_DIAGNOSTICMOD_WRITESETPMSSTATE_H
#define VARDEX_DIAGNOSTICMOD_WRITESETPMSSTATE_H

#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
extern const char *ATTR_NAME_PMS_STATE;
extern const char *ATTR_VALUE_PMS_STATE_ENABLED;
extern const char *ATTR_VALUE_PMS_STATE_DISABLED;
extern const char *ATTR_VALUE_OPERATION_FAILURE_REASON_PMS_ALREADY_ENABLED;
} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {

// Starts ("ATTR_VALUE_PMS_STATE_ENABLED": 0xA7) or stops
// ("ATTR_VALUE_PMS_STATE_DISABLED": 0xA9) the controller's performance
// monitoring ("OPERATION_WRITE_SET_PMS_STATE"); the argument ATTR_NAME_PMS_STATE
// has no default. A refused start names its reason in
// ATTR_NAME_OPERATION_FAILURE_REASON: already enabled for sense key 5 with
// additional sense code 0x20, ATTR_VALUE_STATUS_NOT_SUPPORTED otherwise.
// Available on a configured controller of the families that monitor, while
// no online firmware activation runs or is pending.
class WriteSetPMSState : public Schema::VisitorArrayController,
                         public Core::DeviceOperation,
                         public Core::CapabilityPublisher {
public:
    WriteSetPMSState();
    ~WriteSetPMSState() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
