#include "timing.h"

#include "timeseam.h"

namespace Common {

Stopwatch::Stopwatch() : m_start(static_cast<int64_t>(processorTicks())) {}

void Stopwatch::reset() { m_start = static_cast<int64_t>(processorTicks()); }

float Stopwatch::elapsedSeconds() const {
    return static_cast<float>(static_cast<int64_t>(processorTicks()) - m_start) / 1000000.0;
}

} // namespace Common
