#ifndef VARDEX_COMMON_THREADS_H
#define VARDEX_COMMON_THREADS_H

#include "list.h"

#include <pthread.h>

namespace Common {
namespace Synchronization {

// Body of a thread. The object must outlive its thread: the thread calls
// operator() and then onThreadExit on it and never deletes it.
class Threadable {
public:
    virtual ~Threadable() {}
    virtual void operator()() = 0;
    virtual void onThreadExit() {}
    // The name the thread gives itself as it starts (what ps and
    // /proc/<pid>/task/<tid>/comm show), or null to keep the one it
    // inherits.
    virtual const char *threadName() const { return nullptr; }
};

// Gives the calling thread name, cut to the 15 bytes a thread's name holds.
void nameThisThread(const char *name);

// A started thread: a heap-held pthread_t owned by whoever keeps the handle;
// null means that there is no thread.
typedef pthread_t *ThreadHandle;

// Start routine of every thread: gives the thread an alternate signal stack
// (endingsignals.h) and names it after its body, runs the body, then
// onThreadExit; returns null.
void *threadEntry(void *threadable);

// Starts a thread running body and keeps it in handle. Returns the
// pthread_create result; on failure the handle is left null.
int createThread(ThreadHandle &handle, Threadable &body);
// Starts a thread that is not kept (it is detached at once, so it cleans up
// after itself). Returns the pthread_create result.
int startThread(Threadable &body);
// Wait for (join) or let go of (detach) the thread; the handle is freed and
// null afterwards. A null handle is left alone.
void joinThread(ThreadHandle &handle);
void detachThread(ThreadHandle &handle);

// Threads started in batches: a list of pointers to heap-allocated handle
// cells, in insertion order. The group owns the cells it still lists when it
// is destroyed; it takes no lock and belongs to one thread.
class ThreadGroup {
public:
    ThreadGroup() {}
    ThreadGroup(const ThreadGroup &) = delete;
    ThreadGroup &operator=(const ThreadGroup &) = delete;
    // Detaches every thread still listed and frees the listed cells.
    ~ThreadGroup();

    // Lists cell once, at the end: entries for the same thread, or for the
    // very same cell, are removed first.
    void add(ThreadHandle *cell);
    // Unlinks every entry whose handle designates the same thread as cell's
    // (both handles non-null), and entries that are cell itself. The cells
    // are untouched.
    void remove(ThreadHandle *cell);
    // Joins every listed thread in list order; the entries stay, now null.
    void joinAll();
    // Forgets every entry without touching the cells.
    void clear();

private:
    list<ThreadHandle *> m_cells;
};

} // namespace Synchronization
} // namespace Common

#endif
