#ifndef VARDEX_FLASHMOD_WRITEFLASHDRIVEZENTACARRIER_H
#define VARDEX_FLASHMOD_WRITEFLASHDRIVEZENTACARRIER_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Writes a firmware image (ATTR_NAME_BUFFER_ADDRESS, ATTR_NAME_BUFFER_SIZE
// of the caller's process) into the carrier of a physical drive in one
// command to the drive's array controller: 0x6C written, parameter bytes
// from the most significant the drive number's low byte, 1, 0, 0, index byte
// its high byte, the image's length in the command block. An address of 0 or
// an image longer than 65535 bytes is ATTR_VALUE_STATUS_ARGUMENT_INVALID; a
// drive without a readable device number or without an array controller
// fails; nothing is sent then. The description offers
// ATTR_NAME_FIRMWARE_FILE_NAME, which the perform does not read.
//
// Available when the drive's array controller runs no activation (pending
// initiation included), is of the QUORIN or BELTAK family, and the carrier's
// authentication status is OK; first refusal wins.
class WriteFlashDriveZentaCarrier : public Schema::VisitorPhysicalDrive,
                                    public Core::DeviceOperation,
                                    public Core::CapabilityPublisher {
public:
    WriteFlashDriveZentaCarrier();
    ~WriteFlashDriveZentaCarrier() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::PhysicalDrive &drive) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
