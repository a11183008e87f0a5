#ifndef VARDEX_FLASHMOD_WRITEFLASHBACKPLANENVRAM_H
#define VARDEX_FLASHMOD_WRITEFLASHBACKPLANENVRAM_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Writes an image (ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE of the
// caller's process) into the NVRAM of the device with I2C id
// ATTR_NAME_BMIC_I2C_ID on an array controller's bus (0x46 written with
// parameter id << 24 | 0x10000), then reads it back (0x46 read, id << 24,
// transfer length the image's) and compares the first 256 bytes (all of a
// shorter image). A read-back that differs is ATTR_VALUE_STATUS_FAILURE.
//
// Refused with ATTR_VALUE_STATUS_ARGUMENT_INVALID before anything is sent:
// id 1 or 8 on a family without it, an id above 255, a size or address of
// 0, an image longer than 65535 bytes (the command block's length field).
//
// Available on controllers of the NVRAM families that are OK, not locked,
// run no activation (pending initiation included) and offer at least one id
// (nvramaccess.h); the filter asks for the ids as the description does.
class WriteFlashNVRAM : public Schema::VisitorArrayController,
                        public Core::DeviceOperation,
                        public Core::CapabilityPublisher {
public:
    WriteFlashNVRAM();
    ~WriteFlashNVRAM() override;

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
