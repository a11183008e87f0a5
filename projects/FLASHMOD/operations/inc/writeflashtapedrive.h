#ifndef VARDEX_FLASHMOD_WRITEFLASHTAPEDRIVE_H
#define VARDEX_FLASHMOD_WRITEFLASHTAPEDRIVE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Downloads a firmware image from the caller's buffer (ATTR_NAME_BUFFER_ADDRESS,
// ATTR_NAME_BUFFER_SIZE, read in place) into a tape drive by WRITE BUFFER
// through the drive's SCSI transport: modes 4 and 5 in one command, 6, 7
// and 14 in pieces of the transfer size (32768 bytes unless
// ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE says otherwise), 239 as a deferred
// download in mode 14 followed, when it succeeded, by the activation in
// mode 15 with the same buffer id. Mode 7 and buffer id 0 unless the
// arguments say otherwise. Nothing is read back and nothing waits.
//
// Refused before any command (ATTR_VALUE_STATUS_ARGUMENT_INVALID naming
// the argument): a mode or buffer id above 255 instead of wrapped, a
// transfer size of 0, an address of 0, a size with a sign, an empty image
// under 239 and an image the command's fields cannot carry.
//
// Available while the owning array controller is OK, not locked and runs
// no online firmware activation (pending initiation included).
class WriteFlashTapeDrive : public Schema::VisitorTapeDrive,
                            public Core::DeviceOperation,
                            public Core::CapabilityPublisher {
public:
    WriteFlashTapeDrive();
    ~WriteFlashTapeDrive() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::TapeDrive &drive) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
