#ifndef VARDEX_COMMON_TIMING_H
#define VARDEX_COMMON_TIMING_H

#include <cstdint>

namespace Common {

// Measures the processor time of the whole process (clock()), not wall-clock
// time: a command waiting in the kernel for a device adds little to it.
class Stopwatch {
public:
    Stopwatch();
    void reset();
    // Processor seconds since construction or the last reset.
    float elapsedSeconds() const;

private:
    int64_t m_start;
};

// Sleeps the calling thread; 0 or a negative count returns at once. A signal
// may end the sleep early; it is not resumed.
void sleepMilliseconds(int milliseconds);
// The same with the count read through a pointer; a null pointer sleeps not at all.
void sleepMilliseconds(const int *milliseconds);

} // namespace Common

#endif
