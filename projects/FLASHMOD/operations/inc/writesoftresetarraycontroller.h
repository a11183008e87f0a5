#ifndef VARDEX_FLASHMOD_WRITESOFTRESETARRAYCONTROLLER_H
#define VARDEX_FLASHMOD_WRITESOFTRESETARRAYCONTROLLER_H

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Asks an array controller to reset itself: controller command 0x40 without
// data. No arguments. A delivered request is a success whatever the
// controller answers (the reset may end the exchange before an answer); a
// request that never reached the controller reports the low-level status and
// "ATTR_VALUE_STATUS_COMMUNICATION_ERROR".
//
// Available unless online firmware activation is active or pending
// initiation; the controller's status is not looked at.
class WriteSoftResetArrayController : public Schema::VisitorArrayController,
                                      public Core::DeviceOperation {
public:
    WriteSoftResetArrayController();
    ~WriteSoftResetArrayController() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
