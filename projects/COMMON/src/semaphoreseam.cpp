#include "semaphoreseam.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>

namespace Common {

namespace {

// glibc keeps the semaphores a process has mapped in one search tree that
// sem_open and sem_close update under a lock of its own, which race detectors
// do not see: they take a report of two threads' updates for a race. So the
// two calls are ordered here too, under a mutex of the program's own.
class RealSemaphores : public SemaphoreSystem {
public:
    sem_t *open(const char *name, int flags, mode_t mode, unsigned int value) override {
        std::lock_guard<std::mutex> hold(m_mappings);
        if ((flags & O_CREAT) != 0)
            return sem_open(name, flags, mode, value);
        return sem_open(name, flags);
    }
    int close(sem_t *semaphore) override {
        std::lock_guard<std::mutex> hold(m_mappings);
        return sem_close(semaphore);
    }
    int unlink(const char *name) override { return sem_unlink(name); }
    int post(sem_t *semaphore) override { return sem_post(semaphore); }
    int wait(sem_t *semaphore) override { return sem_wait(semaphore); }
    int tryWait(sem_t *semaphore) override { return sem_trywait(semaphore); }
    int getValue(sem_t *semaphore, int *value) override { return sem_getvalue(semaphore, value); }

private:
    std::mutex m_mappings;
};

// Null means the real one, so that nothing depends on the order in which
// static objects are made.
std::atomic<SemaphoreSystem *> s_semaphores(nullptr);

SemaphoreSystem &installed() {
    SemaphoreSystem *semaphores = s_semaphores.load();
    return semaphores != nullptr ? *semaphores : systemSemaphores();
}

} // namespace

SemaphoreSystem &systemSemaphores() {
    // Never destroyed: static destructors that run after it would be gone
    // (the controller locks released at exit) still call through it.
    static RealSemaphores *const semaphores = new RealSemaphores;
    return *semaphores;
}

SemaphoreSystem *setSemaphoreSystem(SemaphoreSystem *semaphores) {
    SemaphoreSystem *previous =
        s_semaphores.exchange(semaphores == &systemSemaphores() ? nullptr : semaphores);
    return previous != nullptr ? previous : &systemSemaphores();
}

sem_t *semaphoreOpen(const char *name, int flags, mode_t mode, unsigned int value) {
    return installed().open(name, flags, mode, value);
}

int semaphoreClose(sem_t *semaphore) { return installed().close(semaphore); }

int semaphoreUnlink(const char *name) { return installed().unlink(name); }

int semaphorePost(sem_t *semaphore) { return installed().post(semaphore); }

int semaphoreWait(sem_t *semaphore) { return installed().wait(semaphore); }

int semaphoreTryWait(sem_t *semaphore) { return installed().tryWait(semaphore); }

int semaphoreGetValue(sem_t *semaphore, int *value) {
    return installed().getValue(semaphore, value);
}

} // namespace Common
