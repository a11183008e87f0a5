#ifndef VARDEX_FLASHMOD_READNVRAM_H
#define VARDEX_FLASHMOD_READNVRAM_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Reads 256 bytes from the NVRAM of the device with I2C id
// ATTR_NAME_BMIC_I2C_ID on an array controller's bus (0x46 read, parameter
// id << 24, transfer length 256) into the file ATTR_NAME_OUTPUT_FILE_NAME:
// exactly those bytes, nothing else. The file is written beside its final
// name and renamed over it only when whole, so a failed write leaves no part
// of a file and an existing one as it was; a file that cannot be made or
// fully written is ATTR_VALUE_STATUS_FAILURE.
//
// Refused with ATTR_VALUE_STATUS_ARGUMENT_INVALID before anything is sent:
// id 1 on a family without it, an id above 255, an empty output path. Id 8
// is not offered but sent when given.
//
// Availability as the NVRAM write's, but a pending activation does not
// block, and a firmware version below 0.02 does.
class ReadNVRAM : public Schema::VisitorArrayController,
                  public Core::DeviceOperation,
                  public Core::CapabilityPublisher {
public:
    ReadNVRAM();
    ~ReadNVRAM() override;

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
