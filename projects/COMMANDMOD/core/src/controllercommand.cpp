#include "controllercommand.h"

#include "lcngordr.h"

uint32_t reportedReplyLength(const unsigned char *reply, unsigned long long size, uint32_t field) {
    if (reply == nullptr || field == NO_LENGTH_FIELD || size < 4 || field > size - 4)
        return 0;
    uint32_t length = uint32_t(reply[field]) | (uint32_t(reply[field + 1]) << 8) |
                      (uint32_t(reply[field + 2]) << 16) | (uint32_t(reply[field + 3]) << 24);
    return length > MAX_CONTROLLER_REPLY_LENGTH ? uint32_t(MAX_CONTROLLER_REPLY_LENGTH) : length;
}

uint32_t replyBufferGrowth(uint32_t storedLength, uint32_t defaultLength) {
    uint32_t ceiling = defaultLength > MAX_CONTROLLER_REPLY_LENGTH
                           ? defaultLength
                           : uint32_t(MAX_CONTROLLER_REPLY_LENGTH);
    return storedLength > ceiling ? ceiling : storedLength;
}

// The activation initiate and soft reset write their buffer and read the
// controller's answer back into it: direction 4, no length settling.
SetOFAInitiate::~SetOFAInitiate() {}

bool SetOFAInitiate::send(BMICDevice &device) {
    m_parameter = OFA_SUBCODE_INITIATE;
    m_direction = BMIC_DIRECTION_OUT_IN;
    return SetControllerCommand<SetOFAInitiateTrait>::send(device);
}

void SetOFAInitiate::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SetControllerCommand<SetOFAInitiateTrait>::fillRequest(block);
    block.blockNumber = OFA_SUBCODE_INITIATE;
    block.direction = BMIC_DIRECTION_OUT_IN;
}

SetOFASoftReset::~SetOFASoftReset() {}

bool SetOFASoftReset::send(BMICDevice &device) {
    m_parameter = OFA_SUBCODE_SOFT_RESET;
    m_direction = BMIC_DIRECTION_OUT_IN;
    return SetControllerCommand<SetOFASoftResetTrait>::send(device);
}

void SetOFASoftReset::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SetControllerCommand<SetOFASoftResetTrait>::fillRequest(block);
    block.blockNumber = OFA_SUBCODE_SOFT_RESET;
    block.direction = BMIC_DIRECTION_OUT_IN;
}

SetOFAAbort::~SetOFAAbort() {}

bool SetOFAAbort::send(BMICDevice &device) {
    m_parameter = OFA_SUBCODE_ABORT;
    return SetControllerCommand<SetOFAAbortTrait>::send(device);
}

void SetOFAAbort::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SetControllerCommand<SetOFAAbortTrait>::fillRequest(block);
    block.blockNumber = OFA_SUBCODE_ABORT;
}
