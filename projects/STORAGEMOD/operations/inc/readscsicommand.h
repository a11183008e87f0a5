#ifndef VARDEX_STORAGEMOD_READSCSICOMMAND_H
#define VARDEX_STORAGEMOD_READSCSICOMMAND_H

#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "passthrough.h"
#include "sharedptr.h"

#include <string>

namespace Interface {
namespace StorageMod {
namespace Device {
// Why the SCSI read pass-through failed before sending.
extern const char *ATTR_VALUE_OPERATION_FAILURE_REASON_INVALID_SCSI_DEVICE;
} // namespace Device
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// The SCSI pass-through that always reaches the device: a caller's request
// record (ATTR_NAME_SCSI_REQUEST) is sent past the command cache, its SCSI
// status byte published as ATTR_NAME_SCSI_STATUS after every send and, when
// that is not 0, a REQUEST SENSE of the device's own replaces the sense key,
// ASC and ASCQ. A command object (ATTR_NAME_SCSI_COMMAND) runs unchanged.
// Neither argument is ARGUMENT_INVALID for ATTR_NAME_SCSI_COMMAND; a device
// without SCSI transport fails with ATTR_NAME_OPERATION_FAILURE_REASON. The
// filter is the SCSI write's. Runs in no pass.
class ReadSCSICommand : public Core::DeviceOperation {
public:
    enum : uint32_t { REQUEST_SENSE_LENGTH = 128 };

    ReadSCSICommand();
    ~ReadSCSICommand() override;

    Core::OperationReturn visit(Core::Device &device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
