#ifndef VARDEX_STORAGEMOD_WRITEBMICCOMMAND_H
#define VARDEX_STORAGEMOD_WRITEBMICCOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "passthrough.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// The controller-command pass-through of a caller of the library: the
// BmicCommand that ATTR_NAME_BMIC_COMMAND points to, tried first, or else the
// caller's request record (ATTR_NAME_BMIC_REQUEST), sent unchanged at every
// attempt (the record is never written), both with the retries of every
// controller command. Neither argument is ARGUMENT_INVALID for
// ATTR_NAME_BMIC_COMMAND; a device without a BMIC transport
// PERFORM_NOT_REACHABLE. Runs in no pass.
class WriteBMICCommand : public Core::DeviceOperation {
public:
    WriteBMICCommand();
    ~WriteBMICCommand() override;

    Core::OperationReturn visit(Core::Device &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

// The filter of both controller-command pass-throughs: unavailable on a
// device without a BMIC transport and while the array controller at or above
// the device performs online firmware activation (not while it is only
// pending).
Core::FilterReturn controllerCommandFilter(const Common::shared_ptr<Core::Device> &device);

} // namespace Operations

#endif
