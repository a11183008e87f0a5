#ifndef VARDEX_COMMON_ENDINGSIGNALS_H
#define VARDEX_COMMON_ENDINGSIGNALS_H

#include <csignal>
#include <string>

// Names that must not outlive the process: a file written under a temporary
// name, a scratch folder. While one is armed, every signal that would end the
// process and that it can catch first removes each armed name, then ends the
// process as the signal would have: hang-up, interrupt, quit, a broken pipe,
// termination, the alarm and user signals, the processor and file size
// limits, an abort (std::terminate ends so, an exception that escapes a
// thread or an allocation that fails with nothing to catch it) and a fault.
// A signal the process ignores stays ignored. The real-time signals, whose
// default ends the process too, are left as they are: they, SIGKILL and the
// machine stopping can leave an armed name behind.
//
// The removal runs on whichever thread takes the signal, on its alternate
// signal stack, with async-signal-safe calls only. Arming and disarming
// happen on ordinary threads, never in a handler; the handlers are installed
// while anything is armed and the dispositions from before are put back when
// the last name is disarmed.
namespace Common {

// One armed name. Disarmed by disarm() or when it goes.
class RemovedAtEnding {
public:
    RemovedAtEnding() : m_slot(-1) {}
    ~RemovedAtEnding() { disarm(); }

    // Arms name, read from the folder descriptor (AT_FDCWD: the working
    // folder), which must stay open until it is disarmed. With tree, a folder
    // is removed with everything below it. False when the name is too long or
    // as many names as can be kept are armed already (nothing is armed then).
    bool arm(int folder, const std::string &name, bool tree);
    void disarm();
    bool armed() const { return m_slot >= 0; }

private:
    RemovedAtEnding(const RemovedAtEnding &) = delete;
    RemovedAtEnding &operator=(const RemovedAtEnding &) = delete;

    int m_slot;
};

// The ending signals that arrive from outside the thread (all but the
// faults and the abort) held back in the calling thread while it lives, so
// that a name can be made and armed with no such signal in between.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();

private:
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

    sigset_t m_previous;
};

// Gives the calling thread an alternate signal stack, where it has none yet,
// for as long as the thread lives: the handlers above run on it, so a stack
// overflow that faults while a name is armed still removes the name. A stack
// the thread has already (a sanitizer's own) is kept. Arming gives one to the
// arming thread, and every thread the tool starts takes one as it starts
// (threads.h, the report thread). False when none could be had.
bool ensureAlternateSignalStack();

// Removes name, read from the folder descriptor (AT_FDCWD: the working
// folder), and, when it is a folder, everything below it first. Links are
// removed, never followed. Only async-signal-safe calls, so a signal handler
// may run it. False when something could not be removed.
bool removeTreeAt(int folder, const char *name);

} // namespace Common

#endif
