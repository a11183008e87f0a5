#include "threads.h"

#include "endingsignals.h"

#include <cstring>

namespace Common {
namespace Synchronization {

void nameThisThread(const char *name) {
    // The kernel keeps 16 bytes with the terminating null; a longer name
    // would not be set at all.
    char cut[16] = {};
    std::memcpy(cut, name, strnlen(name, sizeof cut - 1));
    pthread_setname_np(pthread_self(), cut);
}

void *threadEntry(void *threadable) {
    // A fault on this thread (a stack overflow too) still removes what is
    // armed (endingsignals.h).
    ensureAlternateSignalStack();
    Threadable *body = static_cast<Threadable *>(threadable);
    if (const char *name = body->threadName())
        nameThisThread(name);
    (*body)();
    body->onThreadExit();
    return nullptr;
}

int createThread(ThreadHandle &handle, Threadable &body) {
    handle = new pthread_t();
    int result = pthread_create(handle, nullptr, &threadEntry, &body);
    if (result != 0) {
        delete handle;
        handle = nullptr;
    }
    return result;
}

int startThread(Threadable &body) {
    pthread_t thread;
    int result = pthread_create(&thread, nullptr, &threadEntry, &body);
    // Nobody can join this thread later, so it must not stay joinable.
    if (result == 0)
        pthread_detach(thread);
    return result;
}

void joinThread(ThreadHandle &handle) {
    if (handle == nullptr)
        return;
    pthread_join(*handle, nullptr);
    delete handle;
    handle = nullptr;
}

void detachThread(ThreadHandle &handle) {
    if (handle == nullptr)
        return;
    pthread_detach(*handle);
    delete handle;
    handle = nullptr;
}

ThreadGroup::~ThreadGroup() {
    for (list<ThreadHandle *>::iterator it = m_cells.begin(); it != m_cells.end(); ++it) {
        ThreadHandle *cell = *it;
        if (cell == nullptr)
            continue;
        detachThread(*cell);
        delete cell;
    }
}

void ThreadGroup::add(ThreadHandle *cell) {
    remove(cell);
    m_cells.push_back(cell);
}

void ThreadGroup::remove(ThreadHandle *cell) {
    if (cell == nullptr || !m_cells.headAllocated())
        return;
    list<ThreadHandle *>::iterator it = m_cells.begin();
    while (it != m_cells.end()) {
        ThreadHandle *listed = *it;
        // Listing one cell twice would free it twice, whatever it holds.
        bool same = listed == cell;
        if (!same && listed != nullptr && *listed != nullptr && *cell != nullptr)
            same = pthread_equal(**listed, **cell) != 0;
        if (same)
            it = m_cells.erase(it);
        else
            ++it;
    }
}

void ThreadGroup::joinAll() {
    if (!m_cells.headAllocated())
        return;
    for (list<ThreadHandle *>::iterator it = m_cells.begin(); it != m_cells.end(); ++it) {
        if (*it != nullptr)
            joinThread(**it);
    }
}

void ThreadGroup::clear() { m_cells.clear(); }

} // namespace Synchronization
} // namespace Common
