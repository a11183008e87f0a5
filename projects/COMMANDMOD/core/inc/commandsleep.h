#ifndef VARDEX_COMMANDMOD_COMMANDSLEEP_H
#define VARDEX_COMMANDMOD_COMMANDSLEEP_H

// The millisecond waits of the command objects (the device-ready waits after
// enclosure writes, the pauses between firmware chunks and after a full
// queue) go through one replaceable function. It defaults to
// Common::sleepMilliseconds; only test code replaces it, to count the waits
// instead of sleeping. The function may be called from several threads at
// once, so a replacement must be thread-safe.
namespace Interface {
namespace CommandMod {

typedef void (*SleepMillisecondsFunction)(int milliseconds);

// Installs fn (null restores the real sleep) and returns the one it replaces.
SleepMillisecondsFunction setSleepMilliseconds(SleepMillisecondsFunction fn);
// Calls the installed function.
void sleepMilliseconds(int milliseconds);

} // namespace CommandMod
} // namespace Interface

#endif
