#include "commandsleep.h"

#include "timing.h"

#include <atomic>

namespace Interface {
namespace CommandMod {

namespace {

void realSleep(int milliseconds) { Common::sleepMilliseconds(milliseconds); }

std::atomic<SleepMillisecondsFunction> s_sleep(&realSleep);

} // namespace

SleepMillisecondsFunction setSleepMilliseconds(SleepMillisecondsFunction fn) {
    return s_sleep.exchange(fn != nullptr ? fn : &realSleep);
}

void sleepMilliseconds(int milliseconds) { s_sleep.load()(milliseconds); }

} // namespace CommandMod
} // namespace Interface
