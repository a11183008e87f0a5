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
      m_retryLimit(DEFAULT_RETRY_LIMIT), m_senseCapacity(0) {
    std::memset(static_cast<void *>(&m_request), 0, sizeof(m_request));
}

BmicCommand::~BmicCommand() {}

void BmicCommand::prepare() {}

bool BmicCommand::send(BMICDevice &device) { return device.sendBMIC(*this); }

void BmicCommand::complete() {}

void BmicCommand::attachSenseBuffer(uint8_t *sense, uint32_t length) {
    m_request.sense = sense;
    m_request.senseLength = length;
    m_senseCapacity = length;
}

uint32_t BmicCommand::senseInReach() const {
    return m_request.sense == nullptr ? 0 : m_senseCapacity;
}

uint8_t BmicCommand::senseByte(uint32_t index) const {
    return index < senseInReach() ? m_request.sense[index] : 0;
}

bool BmicCommand::replyCallsForRetry(uint8_t scsiStatus, const uint8_t *sense, uint32_t length) {
    if (scsiStatus != CHECK_CONDITION)
        return false;
    uint8_t key = sense != nullptr && length > 2 ? sense[2] & 0x0F : 0;
    uint8_t asc = sense != nullptr && length > 12 ? sense[12] : 0;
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

    // The sense buffer lives for this run only; nothing reads it after we
    // return. A send may replace it by its caller's (attachSenseBuffer), and
    // the sense is then read from there, within that buffer's length.
    uint8_t sense[SENSE_LENGTH] = {};
    attachSenseBuffer(sense, SENSE_LENGTH);
    m_request.timeout = m_timeout;

    // A controller that kept calling for retries through a whole earlier
    // command is wedged: retrying each later one as well would hold a report
    // for hours, so they go once and fail as they answer.
    const unsigned limit = m_retryLimit != 0 && device.retriesExhausted() ? 0 : m_retryLimit;
    prepare();
    bool result = false;
    unsigned sends = 0;
    bool again = false;
    do {
        result = send(device);
        ++sends;
        again = replyCallsForRetry(m_request.scsiStatus, m_request.sense, senseInReach());
        if (again && limit != 0) {
            Common::DebugLog::print("BMIC COMMAND RETRY");
            Common::sleepMilliseconds(RETRY_PAUSE_MILLISECONDS);
        }
    } while (again && sends < limit + 1);
    if (again && limit != 0)
        device.noteRetriesExhausted();
    complete();

    bool verdict;
    if (m_request.lowLevelStatus != 0) {
        m_lowLevelStatus = m_request.lowLevelStatus;
        m_delivered = false;
        verdict = false;
    } else if (m_request.commandStatus == 0 && m_request.scsiStatus == 0) {
        verdict = result;
    } else {
        takeVerdictStatus();
        verdict = m_commandStatus == COMMAND_STATUS_DATA_UNDERRUN ||
                  m_commandStatus == COMMAND_STATUS_DATA_OVERRUN;
    }
    m_request.sense = nullptr;
    m_senseCapacity = 0;
    return verdict;
}

void BmicCommand::takeVerdictStatus() {
    m_commandStatus = m_request.commandStatus;
    m_scsiStatus = m_request.scsiStatus;
    if (m_request.senseLength > 1) {
        m_senseKey = senseByte(2) & 0x0F;
        m_asc = senseByte(12);
        m_ascq = senseByte(13);
    }
}
