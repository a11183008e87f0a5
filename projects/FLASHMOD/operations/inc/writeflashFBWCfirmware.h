#ifndef VARDEX_FLASHMOD_WRITEFLASHFBWCFIRMWARE_H
#define VARDEX_FLASHMOD_WRITEFLASHFBWCFIRMWARE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Writes a firmware image (ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE
// of the caller's process) into an array controller's write-cache module in
// one controller command: 0x6C written, parameter 0, the image's length in
// the command block. An address of 0 or an image longer than 65535 bytes is
// ATTR_VALUE_STATUS_ARGUMENT_INVALID, nothing sent. The description offers
// ATTR_NAME_FIRMWARE_FILE_NAME, which the perform does not read.
//
// Available on controllers that are OK, not locked, run no activation
// (pending initiation included), of the QUORIN or BELTAK family, whose
// cache module is supported and installed; first refusal wins.
class WriteFlashFBWC : public Schema::VisitorArrayController,
                       public Core::DeviceOperation,
                       public Core::CapabilityPublisher {
public:
    WriteFlashFBWC();
    ~WriteFlashFBWC() override;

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
