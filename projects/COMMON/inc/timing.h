#ifndef VARDEX_COMMON_TIMING_H
#define VARDEX_COMMON_TIMING_H

#include <cstdint>

namespace Common {

// Measures the processor time of the whole process (clock(), read through
// the clock of timeseam.h), not wall-clock time: a command waiting in the
// kernel for a device adds little to it.
class Stopwatch {
public:
    Stopwatch();
    void reset();
    // Processor seconds since construction or the last reset.
    float elapsedSeconds() const;

private:
    int64_t m_start;
};

} // namespace Common

#endif
