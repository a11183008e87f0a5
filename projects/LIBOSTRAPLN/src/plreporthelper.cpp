#include "plreporthelper.h"

#include <pthread.h>

namespace OSTRAPLN_PRIVATE {

// Guards the progress values and texts shared with the polling thread.
pthread_mutex_t progressMutex = PTHREAD_MUTEX_INITIALIZER;

PLReportHelper::PLReportHelper()
    : m_generator(), m_controllerOrdinal(0), m_deviceText(), m_detailText(), m_counter1(0),
      m_counter2(0), m_counter3(0), m_counter4(0), m_running(false), m_formatting(false),
      m_continue(true), m_zipFile(), m_zipHandle(nullptr) {}

PLReportHelper::~PLReportHelper() {}

bool PLReportHelper::ReportState(uint32_t controllerOrdinal, uint32_t counter1, uint32_t counter2,
                                 const std::string &detailText, uint32_t counter3,
                                 uint32_t counter4, const std::string &deviceText) {
    pthread_mutex_lock(&progressMutex);
    m_controllerOrdinal = static_cast<int32_t>(controllerOrdinal);
    m_counter1 = static_cast<int32_t>(counter1);
    m_counter2 = static_cast<int32_t>(counter2);
    m_detailText = detailText;
    m_counter3 = static_cast<int32_t>(counter3);
    m_counter4 = static_cast<int32_t>(counter4);
    m_deviceText = deviceText;
    const bool goOn = m_continue;
    pthread_mutex_unlock(&progressMutex);
    return goOn;
}

// The counters come back widened with their sign; the controller ordinal is
// not handed out.
void PLReportHelper::GetProgress(std::string &deviceText, std::string &detailText,
                                 int64_t &counter1, int64_t &counter2, int64_t &counter3,
                                 int64_t &counter4) {
    pthread_mutex_lock(&progressMutex);
    deviceText = m_deviceText;
    detailText = m_detailText;
    counter1 = m_counter1;
    counter2 = m_counter2;
    counter3 = m_counter3;
    counter4 = m_counter4;
    pthread_mutex_unlock(&progressMutex);
}

void PLReportHelper::Cancel() { m_continue = false; }

} // namespace OSTRAPLN_PRIVATE
