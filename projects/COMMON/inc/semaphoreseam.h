#ifndef VARDEX_COMMON_SEMAPHORESEAM_H
#define VARDEX_COMMON_SEMAPHORESEAM_H

#include <semaphore.h>
#include <sys/types.h>

// Every call of the program on a POSIX named semaphore goes through the
// functions below, and they go through the installed semaphore system. It
// defaults to the real machine; only test code installs another (there is no
// environment variable and no option for it), for instance one that keeps its
// semaphores in memory and records every call.
//
// The installed object is read atomically; it is used from every thread that
// calls meanwhile, so it must be thread-safe when threads use semaphores, and
// it must stay alive until it is replaced again.
namespace Common {

// The named-semaphore calls, with the results and errno of their POSIX forms.
class SemaphoreSystem {
public:
    virtual ~SemaphoreSystem() {}
    // sem_open: with O_CREAT in flags, mode and value apply to a semaphore that
    // this call creates; without it they are not used. SEM_FAILED on failure.
    virtual sem_t *open(const char *name, int flags, mode_t mode, unsigned int value) = 0;
    virtual int close(sem_t *semaphore) = 0;
    virtual int unlink(const char *name) = 0;
    virtual int post(sem_t *semaphore) = 0;
    virtual int wait(sem_t *semaphore) = 0;
    // -1 with errno EAGAIN when the count is 0; never blocks.
    virtual int tryWait(sem_t *semaphore) = 0;
    virtual int getValue(sem_t *semaphore, int *value) = 0;
};

// The real machine: sem_open, sem_close, sem_unlink, sem_post, sem_wait,
// sem_trywait and sem_getvalue.
SemaphoreSystem &systemSemaphores();

// Installs semaphores (null restores the real ones) and returns the ones
// installed before, so that they can be put back.
SemaphoreSystem *setSemaphoreSystem(SemaphoreSystem *semaphores);

// --- through the installed semaphore system --------------------------------

sem_t *semaphoreOpen(const char *name, int flags, mode_t mode = 0, unsigned int value = 0);
int semaphoreClose(sem_t *semaphore);
int semaphoreUnlink(const char *name);
int semaphorePost(sem_t *semaphore);
int semaphoreWait(sem_t *semaphore);
int semaphoreTryWait(sem_t *semaphore);
int semaphoreGetValue(sem_t *semaphore, int *value);

} // namespace Common

#endif
