#include "endingsignals.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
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

const int SLOT_COUNT = 8;
enum SlotState {
    SLOT_FREE,
    // Taken for a name still to be made: nothing is removed for it (before
    // an exclusive make succeeds, the name may be another user's).
    SLOT_RESERVED,
    // Its owner makes the name, or renames or removes it, with every ending
    // signal held back in its own thread: a handler on another thread waits.
    SLOT_BUSY,
    // Removed by a handler.
    SLOT_ARMED,
    // A handler removes it (another handler, and its owner, wait), then has
    // removed it (the process goes on only where a handler from before lets
    // it: the name is not removed again, nor renamed or removed by its
    // owner).
    SLOT_REMOVING,
    SLOT_GONE,
};

struct Slot {
    // Read by the handler on any thread: the other members are filled before
    // the state turns armed, and left alone while it is.
    std::atomic<int> state;
    // The thread that holds it busy: an abort within that step runs the
    // handler on that very thread, which must not wait for itself.
    std::atomic<pid_t> owner;
    int folder;
    bool tree;
    char name[PATH_MAX + 1];
};

static_assert(ATOMIC_INT_LOCK_FREE == 2, "the handler reads the slots' states");
static_assert(ATOMIC_POINTER_LOCK_FREE == 2, "the handler reads the seam");

// Zero before anything runs: every slot free, nothing installed.
Slot s_slots[SLOT_COUNT];
struct sigaction s_previous[ENDING_SIGNAL_COUNT];
bool s_installed[ENDING_SIGNAL_COUNT];
// Taking and freeing slots, on ordinary threads.
std::mutex s_lock;
int s_takenCount = 0;

std::atomic<RemovalSeam> s_removalSeam(nullptr);

void atMoment(RemovalMoment moment) {
    const RemovalSeam seam = s_removalSeam.load();
    if (seam != nullptr)
        seam(moment);
}

// Waits while a handler removes the slot's name (its end ends the process,
// unless a handler from before lets it go on); answers the state then.
int waitWhileRemoving(Slot &slot) {
    int state = slot.state.load();
    if (state != SLOT_REMOVING)
        return state;
    atMoment(REMOVAL_WAITED_FOR);
    while ((state = slot.state.load()) == SLOT_REMOVING)
        sched_yield();
    return state;
}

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

// Removes each armed name once. A name its owner is busy with is waited for
// (its thread holds every ending signal back meanwhile, so it is this one
// only for an abort, which lets its own signal through), and so is one
// another handler removes, so that the process does not end while that
// removal is half done. (That removal is never this thread's own: every
// ending signal is held back in the handler.)
void removeArmed() {
    for (Slot &slot : s_slots) {
        for (;;) {
            int state = slot.state.load();
            // An abort in the middle of the step (an exception that nothing
            // catches): the name may be made or renamed away, or not yet, so
            // it is left as it is.
            if (state == SLOT_BUSY && slot.owner.load() == gettid())
                break;
            if (state == SLOT_BUSY) {
                sched_yield();
                continue;
            }
            if (state == SLOT_REMOVING) {
                waitWhileRemoving(slot);
                break;
            }
            if (state != SLOT_ARMED)
                break;
            if (!slot.state.compare_exchange_strong(state, SLOT_REMOVING))
                continue;
            atMoment(REMOVAL_BEGUN);
            if (slot.tree)
                removeEntryAt(slot.folder, slot.name, 0);
            else
                unlinkat(slot.folder, slot.name, 0);
            int removing = SLOT_REMOVING;
            slot.state.compare_exchange_strong(removing, SLOT_GONE);
            break;
        }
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

// The least room an alternate signal stack is given: the removal's walk of
// a tree holds a buffer for each level it goes down, and a sanitizer's
// frames are larger.
const std::size_t SIGNAL_STACK_ROOM = 128 * 1024;

// The alternate signal stack a thread was given here, with a page below it
// that nothing may touch, so that a handler that outgrows it faults at once
// rather than write over another mapping. Freed when the thread ends.
class ThreadSignalStack {
public:
    ThreadSignalStack() : m_mapping(nullptr), m_guard(0), m_size(0) {}
    ~ThreadSignalStack() {
        if (m_mapping == nullptr)
            return;
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == m_mapping + m_guard &&
            (current.ss_flags & SS_DISABLE) == 0) {
            // Never the stack a handler still runs on.
            if ((current.ss_flags & SS_ONSTACK) != 0)
                return;
            stack_t off;
            std::memset(&off, 0, sizeof off);
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(m_mapping, m_guard + m_size);
    }

    bool ensure() {
        stack_t current;
        if (sigaltstack(nullptr, &current) != 0)
            return false;
        if ((current.ss_flags & SS_DISABLE) == 0)
            return true;
        if (m_mapping != nullptr)
            return install(); // this thread's own, let go of since
        const long page = sysconf(_SC_PAGESIZE);
        m_guard = page > 0 ? std::size_t(page) : 4096;
        std::size_t size = SIGNAL_STACK_ROOM;
#ifdef _SC_SIGSTKSZ
        const long least = sysconf(_SC_SIGSTKSZ);
        if (least > 0 && std::size_t(least) * 4 > size)
            size = std::size_t(least) * 4;
#endif
        m_size = (size + m_guard - 1) / m_guard * m_guard;
        void *mapping = mmap(nullptr, m_guard + m_size, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            return false;
        m_mapping = static_cast<char *>(mapping);
        if (mprotect(m_mapping, m_guard, PROT_NONE) != 0 || !install()) {
            munmap(m_mapping, m_guard + m_size);
            m_mapping = nullptr;
            return false;
        }
        return true;
    }

private:
    bool install() {
        stack_t stack;
        std::memset(&stack, 0, sizeof stack);
        stack.ss_sp = m_mapping + m_guard;
        stack.ss_size = m_size;
        return sigaltstack(&stack, nullptr) == 0;
    }

    ThreadSignalStack(const ThreadSignalStack &) = delete;
    ThreadSignalStack &operator=(const ThreadSignalStack &) = delete;

    char *m_mapping;
    std::size_t m_guard;
    std::size_t m_size;
};

thread_local ThreadSignalStack t_signalStack;

// Every ending signal.
void endingSet(sigset_t &set) {
    sigemptyset(&set);
    for (int signal : ENDING_SIGNALS)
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
        // No second ending signal in the middle of the removal: one sent
        // waits, one the removal raises itself ends the process at once.
        endingSet(action.sa_mask);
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

// A child forked from this process starts with nothing armed: the names are
// its parent's to remove, and the dispositions from before come back, so
// that the child's own first name installs the handlers anew (over whatever
// the child set meanwhile). The lock is held across the fork, so the child
// never finds it taken by a thread it does not have; and the forking thread
// holds the ending signals back from before the fork until the slots are
// forgotten in the child and the lock let go in the parent. A signal that
// reaches the child meanwhile (the threads library does not hold signals
// back over a fork) waits, and arrives once nothing of the parent's is armed
// there: otherwise the child's copy of the handlers would remove the parent's
// names, or wait for good for a step that a thread it does not have was in.
// Objects the child inherited hold nothing there (s_forks).
//
// The forking thread's signal mask from before the fork (kept while the lock
// is held across it), and the forks this process has come through.
sigset_t s_maskBeforeFork;
unsigned long long s_forks = 0;

extern "C" void lockForFork() {
    s_lock.lock();
    sigset_t ending;
    endingSet(ending);
    pthread_sigmask(SIG_BLOCK, &ending, &s_maskBeforeFork);
}
extern "C" void unlockAfterFork() {
    const sigset_t mask = s_maskBeforeFork;
    s_lock.unlock();
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}
extern "C" void forgetInForkedChild() {
    ++s_forks;
    for (Slot &slot : s_slots)
        slot.state.store(SLOT_FREE);
    if (s_takenCount > 0)
        restoreHandlers();
    s_takenCount = 0;
    const sigset_t mask = s_maskBeforeFork;
    s_lock.unlock();
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

// A free slot taken as reserved (the handlers installed with the first one
// taken), or -1 when every slot is taken; with the forks this process came
// through, which tell it from a slot of the process it was forked from.
int takeSlot(unsigned long long &forks) {
    // Outside the lock: a fork meanwhile holds the fork handlers' own lock
    // as it takes this one.
    static std::once_flag forkHandled;
    std::call_once(forkHandled,
                   [] { pthread_atfork(&lockForFork, &unlockAfterFork, &forgetInForkedChild); });
    std::lock_guard<std::mutex> hold(s_lock);
    forks = s_forks;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        int expected = SLOT_FREE;
        if (!s_slots[i].state.compare_exchange_strong(expected, SLOT_RESERVED))
            continue;
        if (s_takenCount++ == 0)
            installHandlers();
        return i;
    }
    return -1;
}

// The dispositions from before put back with the last slot freed. A slot a
// handler removes is freed only once that removal is done: until then the
// handlers stay (one that waits for it does not end the process meanwhile),
// and the owner does not go on (to end the process by its return).
void freeSlot(int index) {
    Slot &slot = s_slots[index];
    for (;;) {
        waitWhileRemoving(slot);
        std::lock_guard<std::mutex> hold(s_lock);
        // A handler may take an armed slot up to the exchange.
        int state = slot.state.load();
        if (state == SLOT_REMOVING || !slot.state.compare_exchange_strong(state, SLOT_FREE))
            continue;
        if (--s_takenCount == 0)
            restoreHandlers();
        return;
    }
}

// Puts a busy slot in the state given when it goes, an exception's unwinding
// included (a handler would wait for a busy slot for good).
class LeavingBusy {
public:
    LeavingBusy(Slot *slot, int state) : m_slot(slot), m_state(state) {
        if (m_slot != nullptr) {
            m_slot->owner.store(gettid());
            m_slot->state.store(SLOT_BUSY);
        }
    }
    ~LeavingBusy() {
        if (m_slot != nullptr)
            m_slot->state.store(m_state);
    }
    void leaveAs(int state) { m_state = state; }

private:
    LeavingBusy(const LeavingBusy &) = delete;
    LeavingBusy &operator=(const LeavingBusy &) = delete;

    Slot *m_slot;
    int m_state;
};

} // namespace

// The slot this one took, or -1: none, or one the process this one was
// forked from took (freed in this process, maybe taken by another since).
int RemovedAtEnding::ownSlot() {
    if (m_slot >= 0 && m_forks != s_forks)
        m_slot = -1;
    return m_slot;
}

bool RemovedAtEnding::reserve() {
    if (ownSlot() >= 0 && s_slots[m_slot].state.load() == SLOT_RESERVED)
        return true;
    disarm();
    // The thread that makes a name (the main thread, for the output file)
    // may overflow its stack while it is armed.
    ensureAlternateSignalStack();
    m_slot = takeSlot(m_forks);
    return m_slot >= 0;
}

bool RemovedAtEnding::makeArmed(int folder, bool tree,
                                const std::function<bool(std::string &name)> &make) {
    const bool reservedHere = !(ownSlot() >= 0 && s_slots[m_slot].state.load() == SLOT_RESERVED);
    if (reservedHere)
        reserve();
    Slot *const slot = m_slot >= 0 ? &s_slots[m_slot] : nullptr;
    bool made = false;
    {
        const EndingSignalsHeld held;
        LeavingBusy busy(slot, SLOT_RESERVED);
        std::string name;
        made = make(name);
        if (made && slot != nullptr && !name.empty() && name.size() <= PATH_MAX &&
            name.find('\0') == std::string::npos) {
            slot->folder = folder;
            slot->tree = tree;
            std::memcpy(slot->name, name.c_str(), name.size() + 1);
            busy.leaveAs(SLOT_ARMED);
        }
    }
    if (reservedHere && !armed())
        disarm();
    return made;
}

bool RemovedAtEnding::arm(int folder, const std::string &name, bool tree) {
    makeArmed(folder, tree, [&name](std::string &made) {
        made = name;
        return true;
    });
    return armed();
}

bool RemovedAtEnding::letGo(const std::function<bool()> &change) {
    ownSlot();
    bool gone = false;
    {
        const EndingSignalsHeld held;
        // The owner first: a handler on another thread that finds the slot
        // busy must not take the step for its own.
        if (m_slot >= 0)
            s_slots[m_slot].owner.store(gettid());
        int state = SLOT_ARMED;
        if (m_slot < 0 || !s_slots[m_slot].state.compare_exchange_strong(state, SLOT_BUSY)) {
            // Removed by a handler, or being removed (waited for): the name
            // may be another's now.
            if (state == SLOT_REMOVING || state == SLOT_GONE) {
                waitWhileRemoving(s_slots[m_slot]);
                return false;
            }
            return change();
        }
        LeavingBusy busy(&s_slots[m_slot], SLOT_ARMED);
        gone = change();
        if (gone)
            busy.leaveAs(SLOT_RESERVED);
    }
    if (gone)
        disarm();
    return gone;
}

bool RemovedAtEnding::armed() const {
    return m_slot >= 0 && m_forks == s_forks && s_slots[m_slot].state.load() == SLOT_ARMED;
}

void RemovedAtEnding::disarm() {
    if (ownSlot() < 0)
        return;
    freeSlot(m_slot);
    m_slot = -1;
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set;
    endingSet(set);
    pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}
EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

void setRemovalSeam(RemovalSeam seam) { s_removalSeam.store(seam); }

bool ensureAlternateSignalStack() { return t_signalStack.ensure(); }

bool removeTreeAt(int folder, const char *name) { return removeEntryAt(folder, name, 0); }

} // namespace Common
