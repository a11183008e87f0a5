#include "timing.h"

#include <ctime>

namespace Common {

Stopwatch::Stopwatch() : m_start(static_cast<int64_t>(clock())) {}

void Stopwatch::reset() { m_start = static_cast<int64_t>(clock()); }

float Stopwatch::elapsedSeconds() const {
    return static_cast<float>(static_cast<int64_t>(clock()) - m_start) / 1000000.0;
}

void sleepMilliseconds(int milliseconds) {
    // A negative count would wrap to an unsigned sleep of over an hour, and a
    // 32-bit count of microseconds overflows after about 35 minutes: sleep
    // on whole seconds and nanoseconds instead.
    if (milliseconds <= 0)
        return;
    struct timespec duration;
    duration.tv_sec = milliseconds / 1000;
    duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    nanosleep(&duration, nullptr);
}

void sleepMilliseconds(const int *milliseconds) {
    if (milliseconds != nullptr)
        sleepMilliseconds(*milliseconds);
}

} // namespace Common
