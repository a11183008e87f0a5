#ifndef VARDEX_FLASHMOD_WRITEFLASHSESFIRMWARE_H
#define VARDEX_FLASHMOD_WRITEFLASHSESFIRMWARE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <string>

namespace Operations {

// Downloads a firmware image from the caller's buffer (ATTR_NAME_BUFFER_ADDRESS,
// ATTR_NAME_BUFFER_SIZE, read in place) into one enclosure processor (SEP)
// by WRITE BUFFER in the mode the caller names (ATTR_NAME_SCSI_WRITE_BUFFER_MODE,
// required): 5 in one command, 1, 7 and 14 in pieces of the transfer size
// (4096 bytes unless ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE says otherwise), 15
// the activation alone without an image, 239 a deferred download in mode 14
// followed, when it succeeded, by the activation. Each WRITE BUFFER is
// repeated on unit attention and task-set-full; the pieces of every
// enclosure download in the process go one at a time. A mode-239 download
// failing with ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR adds the sense data's
// information field as ATTR_NAME_ADDITIONAL_STATUS.
//
// Below an array controller a successful download is followed by a wait
// until the controller reports the SEP again (by its WWID, or its connector
// and box, or on a multi-path controller its active path's): 15 s, then up
// to 25 looks 15 s apart; a SEP that does not come back leaves a warning in
// the debug log, never a failure. The caller's thread waits, holding the
// SEP's device lock throughout.
//
// Refused before any command (ATTR_VALUE_STATUS_ARGUMENT_INVALID naming
// the argument): a mode or buffer id above 255 instead of wrapped, a
// transfer size of 0, an address of 0, a size with a sign, an empty image
// under 239 and an image the command's fields cannot carry.
//
// Available on SEPs behind a CSMI host bus adapter, and behind an array
// controller that runs no online firmware activation (pending initiation
// included), is OK, not locked and runs firmware the flash gate of
// sepflashproducts.h accepts.
class WriteFlashSESFirmware : public Schema::VisitorSEP,
                              public Core::DeviceOperation,
                              public Core::CapabilityPublisher {
public:
    // The wait for the SEP after a download.
    enum { FIRST_WAIT_MS = 15000, PING_WAIT_MS = 15000, PING_TRIES = 25 };

    WriteFlashSESFirmware();
    ~WriteFlashSESFirmware() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::SEP &sep) override;
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

} // namespace Operations

#endif
