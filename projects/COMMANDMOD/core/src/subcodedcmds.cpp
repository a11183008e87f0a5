#include "subcodedcmds.h"

// Each out-of-band query puts its sub-command into the parameter before the
// generic send, so a retried attempt sends the same request again.

SenseOOBMessageInterface::~SenseOOBMessageInterface() {}

bool SenseOOBMessageInterface::send(BMICDevice &device) {
    m_parameter = OOB_SUBCODE_MESSAGE_INTERFACE;
    return SenseControllerCommand<SenseOOBMessageInterfaceTrait>::send(device);
}

void SenseOOBMessageInterface::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SenseControllerCommand<SenseOOBMessageInterfaceTrait>::fillRequest(block);
    block.blockNumber = OOB_SUBCODE_MESSAGE_INTERFACE;
}

SenseI2CInfo::~SenseI2CInfo() {}

bool SenseI2CInfo::send(BMICDevice &device) {
    m_parameter = OOB_SUBCODE_I2C_INFO;
    return SenseControllerCommand<SenseI2CInfoTrait>::send(device);
}

void SenseI2CInfo::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SenseControllerCommand<SenseI2CInfoTrait>::fillRequest(block);
    block.blockNumber = OOB_SUBCODE_I2C_INFO;
}

SenseMCTPInfo::~SenseMCTPInfo() {}

bool SenseMCTPInfo::send(BMICDevice &device) {
    m_parameter = OOB_SUBCODE_MCTP_INFO;
    return SenseControllerCommand<SenseMCTPInfoTrait>::send(device);
}

void SenseMCTPInfo::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SenseControllerCommand<SenseMCTPInfoTrait>::fillRequest(block);
    block.blockNumber = OOB_SUBCODE_MCTP_INFO;
}
