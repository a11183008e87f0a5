#include "commandstatus.h"

#include <cerrno>

const char *SCSIStatus::DEFAULT_SUCCESS = "ATTR_VALUE_STATUS_SUCCESS";
const char *SCSIStatus::DEFAULT_FAILURE = "ATTR_VALUE_STATUS_FAILURE";
const char *SCSIStatus::DEFAULT_COMMUNICATION_ERROR = "ATTR_VALUE_STATUS_COMMUNICATION_ERROR";

namespace {

bool sameKey(const StatusMapping &row, uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey,
             uint8_t asc, uint8_t ascq) {
    return row.commandStatus == commandStatus && row.scsiStatus == scsiStatus &&
           row.senseKey == senseKey && row.asc == asc && row.ascq == ascq;
}

bool byteMatches(uint8_t rowValue, uint8_t value) {
    return rowValue == SCSIStatus::ANY || rowValue == value;
}

StatusMapping makeRow(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey, uint8_t asc,
                      uint8_t ascq, const char *text) {
    StatusMapping row;
    row.commandStatus = commandStatus;
    row.scsiStatus = scsiStatus;
    row.senseKey = senseKey;
    row.asc = asc;
    row.ascq = ascq;
    row.text = text;
    return row;
}

LowLevelStatusMapping makeLowLevelRow(uint32_t lowLevelStatus, const char *text) {
    LowLevelStatusMapping row;
    row.lowLevelStatus = lowLevelStatus;
    row.text = text;
    return row;
}

} // namespace

SCSIStatus::SCSIStatus() { clearStatus(); }

SCSIStatus::~SCSIStatus() {}

void SCSIStatus::clearStatus() {
    m_delivered = false;
    m_lowLevelStatus = 0;
    m_commandStatus = 0;
    m_scsiStatus = 0;
    m_senseKey = 0;
    m_asc = 0;
    m_ascq = 0;
    m_senseKeySpecific[0] = m_senseKeySpecific[1] = m_senseKeySpecific[2] = 0;
}

uint32_t SCSIStatus::getLowLevelStatus() const { return m_lowLevelStatus; }

uint16_t SCSIStatus::getCommandStatus() const { return m_commandStatus; }

uint16_t SCSIStatus::getDeviceStatus() const { return m_scsiStatus; }

const StatusMapping *SCSIStatus::findStatusMapping() const {
    const Common::list<StatusMapping> &rows = statusMappings();
    for (Common::list<StatusMapping>::const_iterator it = rows.begin(); it != rows.end(); ++it) {
        if ((it->commandStatus == ANY_COMMAND_STATUS || it->commandStatus == m_commandStatus) &&
            byteMatches(it->scsiStatus, m_scsiStatus) && byteMatches(it->senseKey, m_senseKey) &&
            byteMatches(it->asc, m_asc) && byteMatches(it->ascq, m_ascq))
            return &*it;
    }
    return nullptr;
}

bool SCSIStatus::hasStatusText() const {
    if (!m_delivered)
        return true;
    return findStatusMapping() != nullptr;
}

const char *SCSIStatus::getStatusText() const {
    if (m_delivered) {
        const StatusMapping *row = findStatusMapping();
        return row ? row->text : DEFAULT_FAILURE;
    }
    const Common::list<LowLevelStatusMapping> &rows = lowLevelStatusMappings();
    for (Common::list<LowLevelStatusMapping>::const_iterator it = rows.begin(); it != rows.end();
         ++it) {
        if (it->lowLevelStatus == m_lowLevelStatus)
            return it->text;
    }
    return DEFAULT_COMMUNICATION_ERROR;
}

Common::list<StatusMapping> &SCSIStatus::statusMappings() {
    static Common::list<StatusMapping> rows;
    static bool initialised = false;
    if (!initialised) {
        initialised = true;
        rows.push_back(makeRow(COMMAND_STATUS_SUCCESS, 0, 0, 0, 0, DEFAULT_SUCCESS));
        rows.push_back(makeRow(COMMAND_STATUS_DATA_UNDERRUN, ANY, ANY, ANY, ANY, DEFAULT_SUCCESS));
        rows.push_back(makeRow(COMMAND_STATUS_DATA_OVERRUN, ANY, ANY, ANY, ANY, DEFAULT_SUCCESS));
        rows.push_back(makeRow(COMMAND_STATUS_INVALID, ANY, ANY, ANY, ANY, DEFAULT_FAILURE));
    }
    return rows;
}

Common::list<LowLevelStatusMapping> &SCSIStatus::lowLevelStatusMappings() {
    static Common::list<LowLevelStatusMapping> rows;
    static bool initialised = false;
    if (!initialised) {
        initialised = true;
        rows.push_back(makeLowLevelRow(0, DEFAULT_SUCCESS));
        rows.push_back(makeLowLevelRow(EBUSY, DEFAULT_COMMUNICATION_ERROR));
        rows.push_back(makeLowLevelRow(EAGAIN, DEFAULT_COMMUNICATION_ERROR));
    }
    return rows;
}

void SCSIStatus::addStatusMapping(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey,
                                  uint8_t asc, uint8_t ascq, const char *text) {
    removeStatusMapping(commandStatus, scsiStatus, senseKey, asc, ascq);
    statusMappings().push_back(makeRow(commandStatus, scsiStatus, senseKey, asc, ascq, text));
}

void SCSIStatus::removeStatusMapping(uint16_t commandStatus, uint8_t scsiStatus, uint8_t senseKey,
                                     uint8_t asc, uint8_t ascq) {
    Common::list<StatusMapping> &rows = statusMappings();
    for (Common::list<StatusMapping>::iterator it = rows.begin(); it != rows.end(); ++it) {
        if (sameKey(*it, commandStatus, scsiStatus, senseKey, asc, ascq)) {
            rows.erase(it);
            return;
        }
    }
}

void SCSIStatus::addLowLevelStatusMapping(uint32_t lowLevelStatus, const char *text) {
    removeLowLevelStatusMapping(lowLevelStatus);
    lowLevelStatusMappings().push_back(makeLowLevelRow(lowLevelStatus, text));
}

void SCSIStatus::removeLowLevelStatusMapping(uint32_t lowLevelStatus) {
    Common::list<LowLevelStatusMapping> &rows = lowLevelStatusMappings();
    for (Common::list<LowLevelStatusMapping>::iterator it = rows.begin(); it != rows.end(); ++it) {
        if (it->lowLevelStatus == lowLevelStatus) {
            rows.erase(it);
            return;
        }
    }
}
