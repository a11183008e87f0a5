#ifndef VARDEX_COMMANDMOD_ENCRYPTIONCMDS_H
#define VARDEX_COMMANDMOD_ENCRYPTIONCMDS_H

#include "controllercommand.h"
#include "requestrecords.h"
#include "transport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

// The controller's encryption state, all read through one sense command
// (opcode 0x1E, a 512-byte reply); the sub-command N in the parameter picks
// the structure the controller returns. Nothing here writes encryption
// settings: the recovery-parameters trait, too, reads the stored parameters
// back (sub-command 3).

// --- traits -------------------------------------------------------------------

struct SenseEncryptionLocalKEKCacheAttributesTrait : ControllerTrait<0x1E, 512> {};
struct SetEncryptionRecoveryParamsTrait : ControllerTrait<0x1E, 512> {};
struct SenseEncryptionBootPasswordStatusTrait : ControllerTrait<0x1E, 512> {};
struct SenseEncryptionIKEKStatusTrait : ControllerTrait<0x1E, 512> {};
struct SenseEncryptionBootStatusTrait : ControllerTrait<0x1E, 512> {};
struct SenseEncryptionPasswordStatusTrait : ControllerTrait<0x1E, 512> {};
struct SenseEncryptionKeyManagerStatusTrait : ControllerTrait<0x1E, 512> {};
struct SenseEncryptionFeaturesAttributesTrait : ControllerTrait<0x1E, 512> {};

enum : uint32_t {
    ENCRYPTION_SUBCODE_LOCAL_KEK_CACHE_ATTRIBUTES = 1,
    ENCRYPTION_SUBCODE_RECOVERY_PARAMS = 3,
    ENCRYPTION_SUBCODE_BOOT_PASSWORD_STATUS = 6,
    ENCRYPTION_SUBCODE_IKEK_STATUS = 7,
    ENCRYPTION_SUBCODE_BOOT_STATUS = 8,
    ENCRYPTION_SUBCODE_PASSWORD_STATUS = 9,
    ENCRYPTION_SUBCODE_KEY_MANAGER_STATUS = 10,
    ENCRYPTION_SUBCODE_FEATURES = 13,
};

// --- the command ------------------------------------------------------------------

// An encryption sense with sub-command N. Command is SenseControllerCommand<
// Trait>; the send writes N into the command's parameter and the request
// whatever the caller left there, then sends as the generic send does. The
// reply is used as received (no conversion, no check).
template <class Command, class Trait, uint32_t N> class SenseEncryptionClass : public Command {
    static_assert(std::is_base_of<ControllerCommand<Trait>, Command>::value,
                  "the base must be a command of the same trait");

public:
    static constexpr uint32_t SUB_COMMAND = N;

    // A zero-filled reply buffer of the trait's default length.
    SenseEncryptionClass() : Command() {}
    // The buffer is a private copy of size bytes of block (zero-filled when
    // block is null).
    SenseEncryptionClass(const void *block, uint32_t size, uint32_t direction = BMIC_DIRECTION_IN,
                         uint32_t parameter = 0, uint32_t cdbTransferLength = 0,
                         uint8_t driveIndexHigh = 0)
        : Command(block, size, direction, parameter, cdbTransferLength, driveIndexHigh) {}
    ~SenseEncryptionClass() override {}

protected:
    bool send(BMICDevice &device) override {
        this->m_parameter = N;
        // The recovery parameters carry the password: their reply is never
        // kept in the command cache (the system interface never dumps the
        // replies of this opcode to the log).
        if (N == ENCRYPTION_SUBCODE_RECOVERY_PARAMS)
            this->setSkipCacheStore(true);
        return Command::send(device);
    }
    void fillRequest(Interface::SysMod::Command::BMICRequest &block) const override {
        Command::fillRequest(block);
        block.blockNumber = N;
    }
};

// --- the stored password-recovery parameters ------------------------------------
//
// "ENCRYPTION_PASSWORD_RECOVERY_PARAMS" (512 bytes, little-endian): a 16-byte
// password field, the u32 role, the 256-byte recovery question, a 64-byte
// answer and 172 reserved bytes. The password and the answer are secrets:
// nothing here reads, copies, logs or shows them. Readers take the reply and
// its size and never read past either the field or the buffer.
namespace EncryptionRecoveryParams {

enum : size_t {
    PASSWORD_LENGTH = 16,
    ROLE_OFFSET = 16,
    QUESTION_OFFSET = 20,
    QUESTION_LENGTH = 256,
    ANSWER_OFFSET = 276,
    ANSWER_LENGTH = 64,
    RESERVED_OFFSET = 340,
    RESERVED_LENGTH = 172,
    RECORD_LENGTH = 512,
};

static_assert(ROLE_OFFSET == PASSWORD_LENGTH && QUESTION_OFFSET == ROLE_OFFSET + 4 &&
                  ANSWER_OFFSET == QUESTION_OFFSET + QUESTION_LENGTH &&
                  RESERVED_OFFSET == ANSWER_OFFSET + ANSWER_LENGTH &&
                  RECORD_LENGTH == RESERVED_OFFSET + RESERVED_LENGTH,
              "the recovery parameters record is 512 bytes");

// The recovery question: the text from byte 20 up to its first NUL, at most
// the 256 bytes of the field and never past the buffer; empty when the buffer
// ends before the field.
std::string question(const unsigned char *reply, size_t size);
// The role (u32 at byte 16); false, role untouched, when the buffer is too
// short.
bool role(const unsigned char *reply, size_t size, uint32_t &value);

} // namespace EncryptionRecoveryParams

#endif
