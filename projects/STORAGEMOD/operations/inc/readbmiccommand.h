#ifndef VARDEX_STORAGEMOD_READBMICCOMMAND_H
#define VARDEX_STORAGEMOD_READBMICCOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "passthrough.h"
#include "sharedptr.h"
#include "writebmiccommand.h"

#include <string>

namespace Operations {

// The controller-command pass-through that takes a command object only
// (ATTR_NAME_BMIC_COMMAND; absent: ARGUMENT_MISSING, before the device is
// looked at). A device without a BMIC transport PERFORM_NOT_REACHABLE. Runs
// in no pass.
class ReadBMICCommand : public Core::DeviceOperation {
public:
    ReadBMICCommand();
    ~ReadBMICCommand() override;

    Core::OperationReturn visit(Core::Device &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
