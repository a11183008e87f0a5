#ifndef VARDEX_FLASHMOD_WRITEFLASHARRAYCONTROLLERFIRMWARE_H
#define VARDEX_FLASHMOD_WRITEFLASHARRAYCONTROLLERFIRMWARE_H

#include "capability.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <string>

namespace Operations {

// Replaces an array controller's firmware and drives its online firmware
// activation. ATTR_NAME_CMD chooses the request:
//
// - absent or ATTR_VALUE_CMD_SIMPLE_FLASH: the image, from the caller's
//   buffer (ATTR_NAME_BUFFER_ADDRESS and ATTR_NAME_BUFFER_SIZE, both set) or
//   else from ATTR_NAME_FIRMWARE_FILE_NAME, goes to the controller as: pause
//   background activity (0x98), free the collected buffer (0xD3), the image
//   in segments of 16 KiB (0xD2, segment i of N in the parameter as i low,
//   N low, i high, N high), flash (0xF7; parameter 2 when ATTR_NAME_TOFU is
//   ATTR_VALUE_TOFU_ENABLE, else 0), on the file road free again, resume
//   (0x99). The first failed segment ends the transfer and no flash is sent;
//   pause, free and resume never change the result. The buffer road's flash
//   without TOFU has a time-out of 60 seconds. A buffer address of 0 and an
//   image of more than 65535 segments are ATTR_VALUE_STATUS_ARGUMENT_INVALID
//   before any command; a size of 0 sends nothing and succeeds.
// - ATTR_VALUE_CMD_OFA_VALIDATE, _INITIATE (after ATTR_NAME_OFA_INITIATE_DELAY
//   minutes, at most 65535), _ABORT, _SOFT_RESET: the activation steps,
//   controller command 0xD4 with sub-command 1, 2, 4 or 5 and a 16-byte
//   record. A controller that does not support or enable activation is
//   refused before any command with ATTR_NAME_VALIDATE_FAILURE_REASON; a
//   controller's refusal lists its reasons there too. A refused validation
//   stays a success (the reasons are its answer); a refused initiation or
//   soft reset is a failure: ATTR_VALUE_STATUS_FAILURE for the controller's
//   refusal, "ATTR_VALUE_STATUS_FAILED" for the operation's own.
// - any other text: ATTR_VALUE_STATUS_ARGUMENT_INVALID, nothing sent.
//
// While an activation is delaying or pending only abort and validate (not
// while pending) are accepted, and while one runs only abort; other requests
// get "ATTR_VALUE_STATUS_FAILED" with
// ATTR_VALUE_OPERATION_FAILURE_REASON_OFA_RUNNING.
//
// Available on array controllers whose firmware is not locked by
// encryption; the activation state does not make it unavailable (abort must
// stay reachable), it shapes the argument description instead.
class WriteFlashArrayControllerFirmware : public Schema::VisitorArrayController,
                                          public Core::DeviceOperation,
                                          public Core::CapabilityPublisher {
public:
    // Segments carry at most this many bytes; an image has at most
    // MAX_SEGMENTS of them.
    enum : uint32_t { SEGMENT_SIZE = 16384, MAX_SEGMENTS = 65535 };

    WriteFlashArrayControllerFirmware();
    ~WriteFlashArrayControllerFirmware() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    // Built from the controller's activation state and capabilities.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    int type() override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;

private:
    void performSimpleFlash(Schema::ArrayController &controller, Core::OperationReturn &result);
    Core::OperationReturn flashFromBuffer(Schema::ArrayController &controller);
    void transferImage(Schema::ArrayController &controller, const unsigned char *image,
                       uint32_t size, bool fileRoad, Core::OperationReturn &result);

    void performOFAValidate(Schema::ArrayController &controller, Core::OperationReturn &result);
    void performOFAInitiate(Schema::ArrayController &controller, Core::OperationReturn &result);
    void performOFAAbort(Schema::ArrayController &controller, Core::OperationReturn &result);
    void performOFASoftReset(Schema::ArrayController &controller, Core::OperationReturn &result);
    // True when the controller supports and enables activation; otherwise
    // the reason is published and false answered.
    static bool checkOFAEnabled(Schema::ArrayController &controller, Core::OperationReturn &result);
    // Sends an initiate or soft reset record both ways; a refusing answer
    // publishes its reasons and fails the result.
    template <class Command>
    static void sendRefusable(Command &command, Schema::ArrayController &controller,
                              Core::OperationReturn &result);
    // The reasons of a refusing 16-byte answer (response code not 0), in
    // bit order; answers whether the controller refused.
    static bool publishValidateFailureReasons(Core::OperationReturn &result,
                                              const unsigned char *answer);
};

} // namespace Operations

#endif
