#ifndef VARDEX_COMMANDMOD_CSMICMDS_H
#define VARDEX_COMMANDMOD_CSMICMDS_H

#include "commandstatus.h"

#include <cstdint>

class CSMIDevice;

// A request that reaches a device through its CSMI transport. The request is
// an 8-byte buffer that execute zeroes on its stack and hands to send. A CSMI
// command keeps no status of its own: every status query answers 0 and the
// status text is empty, whatever the device answered.
class CSMICommand : public CommandStatus {
public:
    enum { REQUEST_SIZE = 8 };

    CSMICommand();
    ~CSMICommand() override;

    uint32_t getLowLevelStatus() const override;
    uint16_t getCommandStatus() const override;
    uint16_t getDeviceStatus() const override;
    bool hasStatusText() const override;
    const char *getStatusText() const override;

    // The answer of send with a zeroed request buffer.
    bool execute(CSMIDevice &device);

protected:
    // Fills the request buffer and sends it through the transport.
    virtual bool send(CSMIDevice &device, uint8_t *request) = 0;
};

// Pauses (non-zero pause byte) or resumes (0) the background activity of the
// addressed device. True when the request reached the driver.
class CSMIPauseResumeActivity : public CSMICommand {
public:
    // Only the low byte of the selector is kept: 1 pauses, 0 resumes.
    explicit CSMIPauseResumeActivity(int selector);
    ~CSMIPauseResumeActivity() override;

    uint8_t pause() const { return m_pause; }
    // The request buffer as sent, without a device: the pause byte in byte 0,
    // the rest zero.
    void commandBlock(uint8_t request[REQUEST_SIZE]) const;

protected:
    bool send(CSMIDevice &device, uint8_t *request) override;

private:
    uint8_t m_pause;
};

#endif
