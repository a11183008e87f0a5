#include "drivecmds.h"

bool isLargeController(BMICDevice &device) {
    return device.getMaxLogicalDrives() > SMALL_CONTROLLER_MAX_LOGICAL_DRIVES ||
           device.getMaxPhysicalDrives() > SMALL_CONTROLLER_MAX_PHYSICAL_DRIVES;
}

uint32_t settleLogicalDriveReplyLength(BMICDevice &device, BmicCommand &command, uint8_t opcode,
                                       uint32_t defaultLength, uint32_t lengthField,
                                       unsigned char *buffer, uint32_t bufferSize) {
    uint32_t length = device.getOpcodeCounter(opcode);
    if (length == 0) {
        length = defaultLength;
        device.setOpcodeCounter(opcode, length);
        if (lengthField != NO_LENGTH_FIELD && isLargeController(device)) {
            // One plain send of the buffer as it stands, outside the retry
            // rule; the transfer length the request already holds is kept.
            Interface::SysMod::Command::BMICRequest &request = *command.request();
            request.data = buffer;
            request.dataLength = bufferSize;
            bool delivered = device.sendBMIC(command);
            uint32_t reported =
                delivered ? reportedReplyLength(buffer, bufferSize, lengthField) : 0;
            if (reported != 0)
                length = reported;
            device.setOpcodeCounter(opcode, length);
        }
    }
    // A stored length always came through here or the controller-command
    // send, both bounded; a buffer is never grown past what the command
    // block can carry all the same.
    return length > MAX_CONTROLLER_REPLY_LENGTH ? uint32_t(MAX_CONTROLLER_REPLY_LENGTH) : length;
}

// --- physical drives with selectors ----------------------------------------------

GetExtendedDriveData::GetExtendedDriveData(uint16_t driveIndex)
    : SensePhysicalDriveCommand<ExtendedDriveDataTrait, false>(driveIndex),
      m_dataSelector(EXTENDED_DRIVE_DATA_SELECTOR) {
    mergeSelector();
}

GetExtendedDriveData::~GetExtendedDriveData() {}

void GetExtendedDriveData::mergeSelector() {
    m_parameter = (m_parameter & 0xFFFFFF00u) | m_dataSelector;
}

bool GetExtendedDriveData::send(BMICDevice &device) {
    mergeSelector();
    return SensePhysicalDriveCommand<ExtendedDriveDataTrait, false>::send(device);
}

SenseMNPStatistics::SenseMNPStatistics(uint16_t driveIndex, uint8_t statisticsSelector,
                                       uint8_t secondSelector)
    : SensePhysicalDriveCommand<SenseMNPStatisticsTrait, false>(driveIndex),
      m_statisticsSelector(statisticsSelector), m_secondSelector(secondSelector) {
    mergeSelectors();
}

SenseMNPStatistics::~SenseMNPStatistics() {}

void SenseMNPStatistics::mergeSelectors() {
    m_parameter = (m_parameter & 0xFF000000u) | (uint32_t(m_statisticsSelector) << 16) |
                  (uint32_t(m_secondSelector) << 8);
}

bool SenseMNPStatistics::send(BMICDevice &device) {
    mergeSelectors();
    return SensePhysicalDriveCommand<SenseMNPStatisticsTrait, false>::send(device);
}
