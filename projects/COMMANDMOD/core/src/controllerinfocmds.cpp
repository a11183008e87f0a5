#include "controllerinfocmds.h"

GetSenseFeaturePages::~GetSenseFeaturePages() {}

GetPowerMode::~GetPowerMode() {}

GetDefaultPowerMode::~GetDefaultPowerMode() {}

GetTotalBoardPower::~GetTotalBoardPower() {}

SenseSensorInfoTemps::~SenseSensorInfoTemps() {}

// The selector's low byte becomes the drive index's high byte; the rest is
// the plain sensor read, sharing its opcode's reply length.
bool SenseSensorInfoTemps::send(BMICDevice &device) {
    m_driveIndexHigh = uint8_t(m_selector & 0xFF);
    return SenseControllerCommand<SenseSensorInfoTrait>::send(device);
}

void SenseSensorInfoTemps::fillRequest(Interface::SysMod::Command::BMICRequest &block) const {
    SenseControllerCommand<SenseSensorInfoTrait>::fillRequest(block);
    block.driveIndex = (block.driveIndex & 0xFFFF00FFu) | ((m_selector & 0xFFu) << 8);
}
