#include "encryptioncmds.h"

#include "boundedreader.h"

namespace EncryptionRecoveryParams {

std::string question(const unsigned char *reply, size_t size) {
    Common::BoundedReader whole(reply, size);
    if (!whole.contains(QUESTION_OFFSET, 0))
        return std::string();
    // The field as far as the buffer holds it; the question never runs on
    // into the answer behind it.
    size_t available = whole.size() - QUESTION_OFFSET;
    Common::BoundedReader field;
    whole.sub(QUESTION_OFFSET, available < QUESTION_LENGTH ? available : QUESTION_LENGTH, field);
    size_t length = 0;
    while (length < field.size() && field.data()[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char *>(field.data()), length);
}

bool role(const unsigned char *reply, size_t size, uint32_t &value) {
    return Common::BoundedReader(reply, size).littleEndian32(ROLE_OFFSET, value);
}

} // namespace EncryptionRecoveryParams
