// The controller information read's encryption senses: the eight status
// replies of the controller's own encryption (opcode 0x1E, one sub-command
// each). Of their members only the boot password status names an attribute:
// the controller locked for want of its boot password. No key, password,
// recovery question or answer is copied out of a reply, published or logged.
#include "readarraycontrollerinfo.h"

#include "controllerinforeads.h"
#include "encryptioncmds.h"
#include "executecommand.h"
#include "interfacestoragemod.h"

using namespace ControllerInfoReads;

namespace {

namespace Ids = Interface::StorageMod::ArrayController;

const size_t ENCRYPTION_REPLY_SIZE = 512;

// ENCRYPTION_BOOT_PASSWORD_STATUS: wStatus, bit 1 set while the controller
// waits for its boot password.
const size_t BOOT_PASSWORD_STATUS = 0;
const unsigned BOOT_PASSWORD_LOCKED_BIT = 1;

template <class Trait, uint32_t N>
using EncryptionSense = SenseEncryptionClass<SenseControllerCommand<Trait>, Trait, N>;

// Sends one sense with a zeroed reply buffer through the result: true when
// the result is still a success afterwards, so that its reply may be read.
template <class Command>
bool sendEncryptionSense(Command &command, Schema::ArrayController &controller,
                         Core::OperationReturn &result) {
    return result.isSuccess() && executeCommandAndPublishStatus(command, controller, result) &&
           result.isSuccess();
}

// Sends a sense whose reply no attribute is taken from; its failure is still
// the result's.
template <class Trait, uint32_t N>
void sendUnreadSense(Schema::ArrayController &controller, Core::OperationReturn &result) {
    EncryptionSense<Trait, N> command(nullptr, ENCRYPTION_REPLY_SIZE);
    sendEncryptionSense(command, controller, result);
}

} // namespace

namespace Operations {

void ReadArrayControllerInfo::publishEncryptionSenses(Schema::ArrayController &controller,
                                                      Core::OperationReturn &result) {
    // A failed boot password status leaves no earlier lock state standing.
    controller.removeAttribute(Ids::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED);

    sendUnreadSense<SenseEncryptionLocalKEKCacheAttributesTrait,
                    ENCRYPTION_SUBCODE_LOCAL_KEK_CACHE_ATTRIBUTES>(controller, result);
    // The recovery parameters may hold the password and the recovery answer:
    // the command keeps its reply out of the command cache, and nothing is
    // read from it.
    sendUnreadSense<SetEncryptionRecoveryParamsTrait, ENCRYPTION_SUBCODE_RECOVERY_PARAMS>(
        controller, result);

    EncryptionSense<SenseEncryptionBootPasswordStatusTrait, ENCRYPTION_SUBCODE_BOOT_PASSWORD_STATUS>
        bootPassword(nullptr, ENCRYPTION_REPLY_SIZE);
    if (sendEncryptionSense(bootPassword, controller, result))
        publishBootPasswordStatus(controller, replyOf(bootPassword, ENCRYPTION_REPLY_SIZE));

    sendUnreadSense<SenseEncryptionIKEKStatusTrait, ENCRYPTION_SUBCODE_IKEK_STATUS>(controller,
                                                                                    result);
    sendUnreadSense<SenseEncryptionBootStatusTrait, ENCRYPTION_SUBCODE_BOOT_STATUS>(controller,
                                                                                    result);
    sendUnreadSense<SenseEncryptionPasswordStatusTrait, ENCRYPTION_SUBCODE_PASSWORD_STATUS>(
        controller, result);
    sendUnreadSense<SenseEncryptionKeyManagerStatusTrait, ENCRYPTION_SUBCODE_KEY_MANAGER_STATUS>(
        controller, result);
    sendUnreadSense<SenseEncryptionFeaturesAttributesTrait, ENCRYPTION_SUBCODE_FEATURES>(controller,
                                                                                         result);
}

void ReadArrayControllerInfo::publishBootPasswordStatus(Schema::ArrayController &controller,
                                                        const Reply &bootPasswordStatus) {
    uint16_t status = 0;
    if (!readerOf(bootPasswordStatus).littleEndian16(BOOT_PASSWORD_STATUS, status))
        return;
    publishFlag(controller, Ids::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED,
                ((status >> BOOT_PASSWORD_LOCKED_BIT) & 1u) != 0);
}

} // namespace Operations
