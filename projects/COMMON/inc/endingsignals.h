#ifndef VARDEX_COMMON_ENDINGSIGNALS_H
#define VARDEX_COMMON_ENDINGSIGNALS_H

#include <csignal>
#include <functional>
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
// signal stack, with async-signal-safe calls only. Reserving, arming and
// disarming happen on ordinary threads, never in a handler; the handlers are
// installed while anything is reserved or armed and the dispositions from
// before are put back when the last name is disarmed.
//
// A name is made and armed, and renamed or removed and disarmed, each as one
// step for the ending signals (makeArmed, letGo): the thread holds every one
// of them back meanwhile, those it raises itself too (a fault or a trap then
// ends the process at once, as no handler may run; abort() lets its own
// signal through), and a handler on another thread waits for the step to
// end. So a signal at any moment removes the name once it is this process's
// and never before nor after: not a name another user made first, nor one
// another made again once this one was renamed away.
//
// A name belongs to the process that armed it: a child forked from it starts
// with nothing armed and the dispositions from before (a signal that ends it
// removes only the names it armed itself). The forking thread holds every
// ending signal back across the fork, so one that reaches the child at once
// waits until then and never finds the parent's names armed there. What a
// child inherited (a RemovedAtEnding of its parent's) holds nothing in it:
// it disarms nothing there, not a name the child armed since in the place
// its parent's had.
//
// A removal a handler has begun is waited for by a handler on another thread
// and by the name's owner (letGo, disarm, which keep the handlers installed
// until then), so the process does not end while it is half done: neither
// by a second signal nor by going on past the owner's letting go.
namespace Common {

// One armed name. Disarmed by disarm(), letGo() or when it goes.
class RemovedAtEnding {
public:
    RemovedAtEnding() : m_slot(-1), m_forks(0) {}
    ~RemovedAtEnding() { disarm(); }

    // Takes a place for a name still to be made, and installs the handlers
    // and the calling thread's alternate signal stack, so that nothing is
    // left to do between the make and the arming: nothing is removed for a
    // reserved place. Disarms what this one holds first. False when as many
    // names as can be kept are armed already.
    bool reserve();
    // Calls make, which makes a name (a file created exclusively, a fresh
    // folder) and gives it, read from the folder descriptor (AT_FDCWD: the
    // working folder), which must stay open until it is disarmed; answers
    // whether it did. What it made is armed in the same step (in the place
    // reserved, else in any free one; with tree, a folder is removed with
    // everything below it), unless the name is too long or no place is to be
    // had: armed() says. Answers make's answer.
    bool makeArmed(int folder, bool tree, const std::function<bool(std::string &name)> &make);
    // Arms a name that exists already. False when it was not armed (the name
    // is too long, or no place is to be had).
    bool arm(int folder, const std::string &name, bool tree);
    // Calls change, which renames the armed name away or removes it and
    // answers whether it did, and disarms the name in the same step when it
    // did (otherwise it stays armed). With nothing armed, change is called
    // alone; where a handler removes the name or has removed it, not at all
    // (false, once that removal is done). Answers whether the name is gone.
    bool letGo(const std::function<bool()> &change);
    // Where a handler removes the name, returns once that removal is done.
    void disarm();
    bool armed() const;

private:
    RemovedAtEnding(const RemovedAtEnding &) = delete;
    RemovedAtEnding &operator=(const RemovedAtEnding &) = delete;
    int ownSlot();

    int m_slot;
    // The forks the process had come through when it took m_slot.
    unsigned long long m_forks;
};

// Every ending signal held back in the calling thread while it lives, those
// it raises itself too: one sent meanwhile waits, and arrives once it is
// let go. For the steps above.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();

private:
    EndingSignalsHeld(const EndingSignalsHeld &) = delete;
    EndingSignalsHeld &operator=(const EndingSignalsHeld &) = delete;

    sigset_t m_previous;
};

// The moments of a handler's removal, for a test that holds a removal there
// or looks; the tool itself sets nothing.
enum RemovalMoment {
    // A handler has taken an armed name and is to remove it.
    REMOVAL_BEGUN,
    // A handler, or the name's owner, is to wait for the removal another
    // handler has begun.
    REMOVAL_WAITED_FOR,
};
// Called in a handler too, on its thread: async-signal-safe calls only.
typedef void (*RemovalSeam)(RemovalMoment moment);
// Calls seam at each moment from now on (nullptr: none, the default).
void setRemovalSeam(RemovalSeam seam);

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
