#include "bmiccommand.h"

#include "debuglog.h"
#include "timeseam.h"

#include <cstring>

namespace {

enum : uint8_t {
    CHECK_CONDITION = 2,
    SENSE_NOT_READY = 2,
    SENSE_ILLEGAL_REQUEST = 5,
    SENSE_UNIT_ATTENTION = 6,
    ASC_NOT_READY_CAUSE = 0x04,
};

} // namespace

BmicCommand::BmicCommand()
    : m_request(), m_skipCacheStore(false), m_skipCacheLookup(false), m_timeout(0),
      m_retryLimit(DEFAULT_RETRY_LIMIT) {
    std::memset(static_cast<void *>(&m_request), 0, sizeof(m_request));
}

BmicCommand::~BmicCommand() {}

void BmicCommand::prepare() {}

bool BmicCommand::send(BMICDevice &device) { return device.sendBMIC(*this); }

void BmicCommand::complete() {}

bool BmicCommand::replyCallsForRetry(uint8_t scsiStatus, const uint8_t *sense) {
    if (scsiStatus != CHECK_CONDITION)
        return false;
    uint8_t key = sense[2] & 0x0F;
    uint8_t asc = sense[12];
    return key == SENSE_UNIT_ATTENTION ||
           (asc == ASC_NOT_READY_CAUSE && (key == SENSE_NOT_READY || key == SENSE_ILLEGAL_REQUEST));
}

bool BmicCommand::execute(BMICDevice &device) {
    m_delivered = true;
    m_lowLevelStatus = 0;
    m_commandStatus = 0;
    m_scsiStatus = 0;
    m_senseKey = 0;
    m_asc = 0;
    m_ascq = 0;

    // The sense buffer lives for this run only; the request keeps pointing at
    // it until the next run replaces it, and nothing reads it after we return.
    uint8_t sense[SENSE_LENGTH] = {};
    m_request.sense = sense;
    m_request.senseLength = SENSE_LENGTH;
    m_request.timeout = m_timeout;

    prepare();
    bool result = false;
    unsigned sends = 0;
    bool again = false;
    do {
        result = send(device);
        ++sends;
        again = replyCallsForRetry(m_request.scsiStatus, sense);
        if (again && m_retryLimit != 0) {
            Common::DebugLog::print("BMIC COMMAND RETRY");
            Common::sleepMilliseconds(RETRY_PAUSE_MILLISECONDS);
        }
    } while (again && sends < unsigned(m_retryLimit) + 1);
    complete();

    if (m_request.lowLevelStatus != 0) {
        m_lowLevelStatus = m_request.lowLevelStatus;
        m_delivered = false;
        m_request.sense = nullptr;
        return false;
    }
    if (m_request.commandStatus == 0 && m_request.scsiStatus == 0) {
        m_request.sense = nullptr;
        return result;
    }
    takeVerdictStatus(sense);
    m_request.sense = nullptr;
    return m_commandStatus == COMMAND_STATUS_DATA_UNDERRUN ||
           m_commandStatus == COMMAND_STATUS_DATA_OVERRUN;
}

void BmicCommand::takeVerdictStatus(const uint8_t *sense) {
    m_commandStatus = m_request.commandStatus;
    m_scsiStatus = m_request.scsiStatus;
    if (m_request.senseLength > 1) {
        m_senseKey = sense[2] & 0x0F;
        m_asc = sense[12];
        m_ascq = sense[13];
    }
}
