#ifndef VARDEX_FLASHMOD_WRITEFLASHBACKPLANEPIC_H
#define VARDEX_FLASHMOD_WRITEFLASHBACKPLANEPIC_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Hands a firmware image for an enclosure's backplane microcontroller (PIC)
// to the array controller that owns the enclosure, in one command: 0x6C
// written with a copy of the caller's buffer (ATTR_NAME_BUFFER_ADDRESS,
// ATTR_NAME_BUFFER_SIZE), parameter bytes from the most significant the
// enclosure's box index, 2, 0, 0, the image's length in the command block.
// The controller passes it on; the operation does not judge the image.
//
// Nothing is sent for an address of 0 or an image longer than 65535 bytes
// (ATTR_VALUE_STATUS_ARGUMENT_INVALID), nor, failing, for an enclosure
// without a box index (never flashed as box 0) or without an array
// controller above it (a failed controller is none).
//
// Available on enclosures whose backplane reports a PIC, while the owning
// array controller runs no online firmware activation (pending initiation
// included).
class WriteFlashBackplanePIC : public Schema::VisitorStorageEnclosure,
                               public Core::DeviceOperation,
                               public Core::CapabilityPublisher {
public:
    WriteFlashBackplanePIC();
    ~WriteFlashBackplanePIC() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::StorageEnclosure &enclosure) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
