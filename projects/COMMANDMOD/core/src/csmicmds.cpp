#include "csmicmds.h"

#include "transport.h"

#include <cstring>

// --- CSMICommand ----------------------------------------------------------------

CSMICommand::CSMICommand() {}
CSMICommand::~CSMICommand() {}

uint32_t CSMICommand::getLowLevelStatus() const { return 0; }
uint16_t CSMICommand::getCommandStatus() const { return 0; }
uint16_t CSMICommand::getDeviceStatus() const { return 0; }
bool CSMICommand::hasStatusText() const { return false; }
const char *CSMICommand::getStatusText() const { return ""; }

bool CSMICommand::execute(CSMIDevice &device) {
    uint8_t request[REQUEST_SIZE];
    std::memset(request, 0, sizeof(request));
    return send(device, request);
}

// --- CSMIPauseResumeActivity ------------------------------------------------------

CSMIPauseResumeActivity::CSMIPauseResumeActivity(int selector)
    : m_pause(static_cast<uint8_t>(selector & 0xFF)) {}

CSMIPauseResumeActivity::~CSMIPauseResumeActivity() {}

void CSMIPauseResumeActivity::commandBlock(uint8_t request[REQUEST_SIZE]) const {
    std::memset(request, 0, REQUEST_SIZE);
    request[0] = m_pause;
}

bool CSMIPauseResumeActivity::send(CSMIDevice &device, uint8_t *request) {
    request[0] = m_pause;
    return device.sendCSMI(request);
}
