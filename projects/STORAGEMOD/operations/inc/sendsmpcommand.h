#ifndef VARDEX_STORAGEMOD_SENDSMPCOMMAND_H
#define VARDEX_STORAGEMOD_SENDSMPCOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "passthrough.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// The SMP pass-through of an expander. With ATTR_NAME_SMP_REQUEST it sends a
// copy of the caller's request record and then, whatever the outcome, copies
// the response's frame type, function, function result and length back into
// the record (the response bytes land in the caller's own buffer); else it
// runs the SMPCommand that ATTR_NAME_SMP_COMMAND points to. Publishes
// ATTR_NAME_STATUS only; argument errors as ARGUMENT_MISSING or
// ARGUMENT_INVALID. Any other device than an expander: PERFORM_NOT_REACHABLE.
// Unavailable (NOT_APPLICABLE) unless the device has a SCSI transport whose
// address allows SMP. Runs in no pass.
class SendSMPCommand : public Schema::VisitorExpander, public Core::DeviceOperation {
public:
    SendSMPCommand();
    ~SendSMPCommand() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::Expander &expander) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
