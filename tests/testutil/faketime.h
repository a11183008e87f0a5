#ifndef VARDEX_TESTS_FAKETIME_H
#define VARDEX_TESTS_FAKETIME_H

#include "timeseam.h"

#include "testutil/recordedlist.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace TestUtil {

// The test side of the time seam: a clock that moves only when told or when
// something sleeps, and a sleeper that records each wait (the recorded list,
// in milliseconds, in order) and advances that clock by it instead of
// blocking. While it lives it is the process's sleeper and, unless made
// SLEEP_ONLY, its clock; the destructor puts back what was installed before,
// so instances nest (the innermost made last). Its local time is UTC, so
// texts do not depend on the machine's time zone, and its processor time
// stands still. Safe to use from several threads.
class FakeTime : public Common::Clock, public Common::Sleeper, public RecordedList<int> {
public:
    enum Parts { SLEEP_AND_CLOCK, SLEEP_ONLY };

    // 2024-03-05 14:07:09 UTC.
    static constexpr std::time_t START = 1709647629;

    explicit FakeTime(Parts parts = SLEEP_AND_CLOCK, std::time_t start = START)
        : m_start(start), m_installsClock(parts == SLEEP_AND_CLOCK) {
        m_previousSleeper = Common::setSleeper(this);
        if (m_installsClock)
            m_previousClock = Common::setClock(this);
    }
    ~FakeTime() override {
        if (m_installsClock)
            Common::setClock(m_previousClock);
        Common::setSleeper(m_previousSleeper);
    }
    FakeTime(const FakeTime &) = delete;
    FakeTime &operator=(const FakeTime &) = delete;

    // --- the sleeper ---------------------------------------------------------

    // Runs the start hook, if any, then advances the clock by the wait (by
    // nothing when it is 0 or negative), records it, then runs the hook, if
    // any.
    void sleepMilliseconds(int milliseconds) override {
        std::function<void(int)> startHook;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            startHook = m_startHook;
        }
        if (startHook)
            startHook(milliseconds);
        std::function<void(int)> hook;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            if (milliseconds > 0)
                m_elapsedMs += milliseconds;
            hook = m_hook;
        }
        add(milliseconds);
        if (hook)
            hook(milliseconds);
    }

    // Runs after every wait, on the sleeping thread, with its count.
    void onSleep(std::function<void(int)> hook) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_hook = hook;
    }

    // Runs as every wait begins, before the clock moves, on the sleeping
    // thread, with its count: what another thread does meanwhile sees the
    // time the wait began.
    void onSleepStart(std::function<void(int)> hook) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_startHook = hook;
    }

    // --- the clock -----------------------------------------------------------

    std::time_t wallSeconds() override {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_start + static_cast<std::time_t>(m_elapsedMs / 1000);
    }
    std::clock_t processorTicks() override { return 0; }
    bool localTime(std::time_t when, std::tm &out) override {
        return gmtime_r(&when, &out) != nullptr;
    }

    // Moves the clock on (or, with a negative count, back).
    void advanceMilliseconds(long long milliseconds) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_elapsedMs += milliseconds;
    }
    // Milliseconds since the start time.
    long long elapsedMilliseconds() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_elapsedMs;
    }

private:
    const std::time_t m_start;
    const bool m_installsClock;
    Common::Sleeper *m_previousSleeper = nullptr;
    Common::Clock *m_previousClock = nullptr;

    mutable std::mutex m_mutex;
    long long m_elapsedMs = 0;
    std::function<void(int)> m_hook;
    std::function<void(int)> m_startHook;
};

// The waits alone, recorded instead of slept; the clock stays the one
// installed before.
class SleepRecorder : public FakeTime {
public:
    SleepRecorder() : FakeTime(SLEEP_ONLY) {}
};

// Paces a thread that polls through the time seam (a monitor) while this
// object is time's hook (onSleep). Each wait of any other thread than the
// one that made it passes a millisecond of real time, so that the poller
// never polls on and on while the test needs the processor. Each wait of the
// thread that made it lasts until the poller has paused once more or
// running() says it no longer polls (asked every millisecond: a poller that
// stops tells nobody), so that a wait for the poller sees it work on any
// machine, however loaded; the bound, WAIT_LIMIT, only catches a poller that
// no longer runs. Destroy it only once no other thread waits through time.
class PollerPauses {
public:
    PollerPauses(FakeTime &time, std::function<bool()> running)
        : m_time(time), m_state(std::make_shared<State>()) {
        const std::thread::id own = std::this_thread::get_id();
        std::shared_ptr<State> state = m_state;
        m_time.onSleep([state, own, running](int) {
            if (std::this_thread::get_id() != own) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::lock_guard<std::mutex> hold(state->mutex);
                ++state->pauses;
                state->changed.notify_all();
                return;
            }
            std::unique_lock<std::mutex> hold(state->mutex);
            const long seen = state->pauses;
            const auto limit = std::chrono::steady_clock::now() + WAIT_LIMIT;
            do
                state->changed.wait_for(hold, std::chrono::milliseconds(1),
                                        [&] { return state->pauses != seen; });
            while (state->pauses == seen && running() && std::chrono::steady_clock::now() < limit);
        });
    }
    ~PollerPauses() { m_time.onSleep(nullptr); }
    PollerPauses(const PollerPauses &) = delete;
    PollerPauses &operator=(const PollerPauses &) = delete;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        long pauses = 0;
    };
    FakeTime &m_time;
    std::shared_ptr<State> m_state;
};

} // namespace TestUtil

#endif
