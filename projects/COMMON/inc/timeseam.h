#ifndef VARDEX_COMMON_TIMESEAM_H
#define VARDEX_COMMON_TIMESEAM_H

#include <ctime>

// Every wait of the program and every reading of a clock goes through the
// calls below, and they go through the installed sleeper and clock. Both
// default to the real machine; only test code installs others (there is no
// environment variable and no option for it), for instance a clock that
// stands still and a sleeper that records the waits and advances that clock
// instead of blocking.
//
// The installed objects are read atomically, so a thread may sleep or read
// the clock while the main thread installs; an installed object is used from
// every thread that sleeps or reads the clock meanwhile, so it must be
// thread-safe, and it must stay alive until it is replaced again.
namespace Common {

// A source of the time of day, of processor time and of the local calendar.
class Clock {
public:
    virtual ~Clock() {}
    // Calendar time in whole seconds since the epoch; (time_t)-1 when the
    // clock cannot be read.
    virtual std::time_t wallSeconds() = 0;
    // Processor time of the whole process, in clock() ticks (CLOCKS_PER_SEC
    // per second).
    virtual std::clock_t processorTicks() = 0;
    // The broken-down local time of a calendar time; false when it cannot be
    // converted (out is then undefined).
    virtual bool localTime(std::time_t when, std::tm &out) = 0;
};

// Blocks the calling thread.
class Sleeper {
public:
    virtual ~Sleeper() {}
    // Every count is handed on as asked, 0 and negative ones included.
    virtual void sleepMilliseconds(int milliseconds) = 0;
};

// The real machine: time(), clock(), localtime_r(), and nanosleep() (which
// returns at once for 0 or a negative count and may end early on a signal).
Clock &systemClock();
Sleeper &systemSleeper();

// Install clock or sleeper (null restores the real one) and return the one
// installed before, so that it can be put back.
Clock *setClock(Clock *clock);
Sleeper *setSleeper(Sleeper *sleeper);

// --- through the installed clock ------------------------------------------

std::time_t now();
std::clock_t processorTicks();
bool localTime(std::time_t when, std::tm &out);
// localTime of now().
bool localNow(std::tm &out);

// --- through the installed sleeper ----------------------------------------

void sleepMilliseconds(int milliseconds);
// The same with the count read through a pointer; a null pointer sleeps not at all.
void sleepMilliseconds(const int *milliseconds);
// Whole seconds, handed to the sleeper in milliseconds (counts too large for
// that are capped).
void sleepSeconds(unsigned int seconds);

} // namespace Common

#endif
