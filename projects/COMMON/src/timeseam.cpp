#include "timeseam.h"

#include <atomic>
#include <climits>

namespace Common {

namespace {

class RealClock : public Clock {
public:
    std::time_t wallSeconds() override { return std::time(nullptr); }
    std::clock_t processorTicks() override { return std::clock(); }
    // The reentrant form: several threads convert at once.
    bool localTime(std::time_t when, std::tm &out) override {
        return localtime_r(&when, &out) != nullptr;
    }
};

class RealSleeper : public Sleeper {
public:
    void sleepMilliseconds(int milliseconds) override {
        // A negative count would wrap to an unsigned sleep of over an hour,
        // and a 32-bit count of microseconds overflows after about 35
        // minutes: sleep on whole seconds and nanoseconds instead.
        if (milliseconds <= 0)
            return;
        struct timespec duration;
        duration.tv_sec = milliseconds / 1000;
        duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
        nanosleep(&duration, nullptr);
    }
};

// Null means the real one, so that nothing depends on the order in which
// static objects are made.
std::atomic<Clock *> s_clock(nullptr);
std::atomic<Sleeper *> s_sleeper(nullptr);

Clock &installedClock() {
    Clock *clock = s_clock.load();
    return clock != nullptr ? *clock : systemClock();
}

Sleeper &installedSleeper() {
    Sleeper *sleeper = s_sleeper.load();
    return sleeper != nullptr ? *sleeper : systemSleeper();
}

} // namespace

Clock &systemClock() {
    static RealClock clock;
    return clock;
}

Sleeper &systemSleeper() {
    static RealSleeper sleeper;
    return sleeper;
}

Clock *setClock(Clock *clock) {
    Clock *previous = s_clock.exchange(clock == &systemClock() ? nullptr : clock);
    return previous != nullptr ? previous : &systemClock();
}

Sleeper *setSleeper(Sleeper *sleeper) {
    Sleeper *previous = s_sleeper.exchange(sleeper == &systemSleeper() ? nullptr : sleeper);
    return previous != nullptr ? previous : &systemSleeper();
}

std::time_t now() { return installedClock().wallSeconds(); }

std::clock_t processorTicks() { return installedClock().processorTicks(); }

bool localTime(std::time_t when, std::tm &out) { return installedClock().localTime(when, out); }

bool localNow(std::tm &out) { return localTime(now(), out); }

void sleepMilliseconds(int milliseconds) { installedSleeper().sleepMilliseconds(milliseconds); }

void sleepMilliseconds(const int *milliseconds) {
    if (milliseconds != nullptr)
        sleepMilliseconds(*milliseconds);
}

void sleepSeconds(unsigned int seconds) {
    const unsigned int most = static_cast<unsigned int>(INT_MAX / 1000);
    sleepMilliseconds(static_cast<int>(seconds < most ? seconds : most) * 1000);
}

} // namespace Common
