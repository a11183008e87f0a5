#ifndef VARDEX_STORAGEMOD_WRITESCSICOMMAND_H
#define VARDEX_STORAGEMOD_WRITESCSICOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "passthrough.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// The SCSI pass-through of a caller of the library. With
// ATTR_NAME_SCSI_REQUEST it sends the caller's request record (read, never
// written) under the command cache's ordinary rules; else the ScsiCommand
// that ATTR_NAME_SCSI_COMMAND points to, unchanged. A failed command leaves
// its status attributes in the result; argument errors are ARGUMENT_MISSING
// or ARGUMENT_INVALID; a device without a SCSI transport PERFORM_NOT_REACHABLE.
// Unavailable on a device without SCSI transport and on an array controller
// in online firmware activation (pending included). Runs in no pass.
class WriteSCSICommand : public Core::DeviceOperation {
public:
    WriteSCSICommand();
    ~WriteSCSICommand() override;

    Core::OperationReturn visit(Core::Device &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
