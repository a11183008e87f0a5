#include "controllercommand.h"

uint32_t reportedReplyLength(const unsigned char *reply, unsigned long long size, uint32_t field) {
    if (reply == nullptr || field == NO_LENGTH_FIELD || size < 4 || field > size - 4)
        return 0;
    uint32_t length = uint32_t(reply[field]) | (uint32_t(reply[field + 1]) << 8) |
                      (uint32_t(reply[field + 2]) << 16) | (uint32_t(reply[field + 3]) << 24);
    return length > MAX_CONTROLLER_REPLY_LENGTH ? uint32_t(MAX_CONTROLLER_REPLY_LENGTH) : length;
}

uint16_t byteSwap16(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }

uint16_t byteSwapU16(uint16_t value) {
    const uint16_t probe = 1;
    bool littleEndian = *reinterpret_cast<const unsigned char *>(&probe) == 1;
    return littleEndian ? byteSwap16(value) : value;
}

// The activation initiate and soft reset write their buffer and read the
// controller's answer back into it: direction 4, no length settling.
SetOFAInitiate::~SetOFAInitiate() {}

bool SetOFAInitiate::send(BMICDevice &device) {
    m_parameter = OFA_SUBCODE_INITIATE;
    m_direction = BMIC_DIRECTION_OUT_IN;
    return SetControllerCommand<SetOFAInitiateTrait>::send(device);
}

SetOFASoftReset::~SetOFASoftReset() {}

bool SetOFASoftReset::send(BMICDevice &device) {
    m_parameter = OFA_SUBCODE_SOFT_RESET;
    m_direction = BMIC_DIRECTION_OUT_IN;
    return SetControllerCommand<SetOFASoftResetTrait>::send(device);
}

SetOFAAbort::~SetOFAAbort() {}

bool SetOFAAbort::send(BMICDevice &device) {
    m_parameter = OFA_SUBCODE_ABORT;
    return SetControllerCommand<SetOFAAbortTrait>::send(device);
}
