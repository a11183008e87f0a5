#ifndef VARDEX_TESTS_HELDTHREAD_H
#define VARDEX_TESTS_HELDTHREAD_H

#include "testutil/recordedlist.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <pthread.h>

namespace TestUtil {

// Holds whoever passes it until released; the test can wait for the first
// arrival, for TestUtil::WAIT_LIMIT at most (false then: nobody came). Once
// released it holds nobody.
class Gate {
public:
    void pass() {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_released; });
    }
    bool waitArrived() {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_changed.wait_for(hold, WAIT_LIMIT, [this] { return m_arrived; });
    }
    void release() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_released = false;
};

// Thread starters with pthread_create's contract (for a thread-start seam):
// one that starts the thread with its body held at the gate of
// heldReportStart() until the test releases it, and one that cannot start a
// thread.
struct HeldReportStart {
    Gate gate;
    void *(*body)(void *) = nullptr;
    void *argument = nullptr;
};

inline HeldReportStart *&heldReportStart() {
    static HeldReportStart *held = nullptr;
    return held;
}

inline void *heldReportThread(void *) {
    HeldReportStart &held = *heldReportStart();
    held.gate.pass();
    return held.body(held.argument);
}

inline int holdReportThread(pthread_t *thread, const pthread_attr_t *attributes,
                            void *(*body)(void *), void *argument) {
    heldReportStart()->body = body;
    heldReportStart()->argument = argument;
    return pthread_create(thread, attributes, &heldReportThread, nullptr);
}

inline int refuseReportThread(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *) {
    return EAGAIN;
}

} // namespace TestUtil

#endif
