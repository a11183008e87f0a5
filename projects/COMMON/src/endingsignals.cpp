#include "endingsignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace Common {

namespace {

// Every signal whose default action ends the process and that a process may
// catch, but the real-time ones (the threads library and the sanitizers
// keep some of those for themselves).
const int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                              SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                              SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};
const int ENDING_SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

// Raised by the thread's own instruction: the handler returns, the
// instruction runs again and faults under the disposition from before (which
// sees the fault's own details).
bool isFault(int signal) {
    return signal == SIGILL || signal == SIGBUS || signal == SIGFPE || signal == SIGSEGV;
}

// Raised by the thread itself (abort, a breakpoint or trace trap, a system
// call that seccomp traps): not held back, as holding them would not stop
// them. A trap's instruction has run once the handler returns, so the signal
// is raised again, as for those sent from outside.
bool isRaisedWithin(int signal) {
    return isFault(signal) || signal == SIGABRT || signal == SIGTRAP || signal == SIGSYS;
}

const int SLOT_COUNT = 8;
enum SlotState { SLOT_FREE, SLOT_FILLING, SLOT_ARMED };

struct Slot {
    // Read by the handler on any thread: the other members are filled before
    // the state turns armed, and left alone while it is.
    std::atomic<int> state;
    int folder;
    bool tree;
    char name[PATH_MAX + 1];
};

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the handler reads the slots' states");

// Zero before anything runs: every slot free, nothing installed.
Slot s_slots[SLOT_COUNT];
struct sigaction s_previous[ENDING_SIGNAL_COUNT];
bool s_installed[ENDING_SIGNAL_COUNT];
// Arming and disarming, on ordinary threads.
std::mutex s_lock;
int s_armedCount = 0;

// A folder nested deeper than this is left (each level holds a buffer of the
// handler's stack).
const int MAXIMUM_DEPTH = 32;

bool removeEntryAt(int folder, const char *name, int depth) {
    if (unlinkat(folder, name, 0) == 0 || errno == ENOENT)
        return true;
    // A folder: what it holds first.
    if ((errno != EISDIR && errno != EPERM) || depth >= MAXIMUM_DEPTH)
        return false;
    const int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
        return errno == ENOENT;
    bool removed = false;
    // Removing what was read does not hide what is left, but a second look
    // costs little where a file system would.
    for (int pass = 0; pass < 3 && !removed; ++pass) {
        alignas(struct dirent64) char entries[1024];
        if (lseek(inner, 0, SEEK_SET) != 0)
            break;
        ssize_t got;
        while ((got = getdents64(inner, entries, sizeof entries)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const struct dirent64 *entry =
                    reinterpret_cast<const struct dirent64 *>(entries + at);
                at += entry->d_reclen;
                const char *entryName = entry->d_name;
                if (std::strcmp(entryName, ".") != 0 && std::strcmp(entryName, "..") != 0)
                    removeEntryAt(inner, entryName, depth + 1);
            }
        }
        removed = unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
        if (!removed && errno != ENOTEMPTY && errno != EEXIST)
            break;
    }
    close(inner);
    return removed;
}

void removeArmed() {
    for (Slot &slot : s_slots) {
        if (slot.state.load() != SLOT_ARMED)
            continue;
        if (slot.tree)
            removeEntryAt(slot.folder, slot.name, 0);
        else
            unlinkat(slot.folder, slot.name, 0);
    }
}

int indexOf(int signal) {
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        if (ENDING_SIGNALS[i] == signal)
            return i;
    return -1;
}

extern "C" void removeArmedThenEnd(int signal, siginfo_t *info, void *) {
    const int savedErrno = errno;
    removeArmed();
    // The disposition from before, then the signal again: once this handler
    // returns, the process ends as it would have.
    const int index = indexOf(signal);
    if (index >= 0)
        sigaction(signal, &s_previous[index], nullptr);
    errno = savedErrno;
    if (isFault(signal) && info != nullptr && info->si_code > 0)
        return;
    raise(signal);
}

void heldSet(sigset_t &set) {
    sigemptyset(&set);
    for (int signal : ENDING_SIGNALS)
        if (!isRaisedWithin(signal))
            sigaddset(&set, signal);
}

void installHandlers() {
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i) {
        s_installed[i] = false;
        struct sigaction current;
        if (sigaction(ENDING_SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = &removeArmedThenEnd;
        // No second ending signal in the middle of the removal.
        heldSet(action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
        s_previous[i] = current;
        s_installed[i] = sigaction(ENDING_SIGNALS[i], &action, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        if (s_installed[i])
            sigaction(ENDING_SIGNALS[i], &s_previous[i], nullptr);
}

} // namespace

bool RemovedAtEnding::arm(int folder, const std::string &name, bool tree) {
    disarm();
    if (name.empty() || name.size() > PATH_MAX || name.find('\0') != std::string::npos)
        return false;
    std::lock_guard<std::mutex> hold(s_lock);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int expected = SLOT_FREE;
        if (!s_slots[i].state.compare_exchange_strong(expected, SLOT_FILLING))
            continue;
        Slot &slot = s_slots[i];
        slot.folder = folder;
        slot.tree = tree;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.state.store(SLOT_ARMED);
        if (s_armedCount++ == 0)
            installHandlers();
        m_slot = i;
        return true;
    }
    return false;
}

void RemovedAtEnding::disarm() {
    if (m_slot < 0)
        return;
    std::lock_guard<std::mutex> hold(s_lock);
    s_slots[m_slot].state.store(SLOT_FREE);
    m_slot = -1;
    if (--s_armedCount == 0)
        restoreHandlers();
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set;
    heldSet(set);
    pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

bool removeTreeAt(int folder, const char *name) { return removeEntryAt(folder, name, 0); }

} // namespace Common
