#ifndef VARDEX_COMMON_SYNCHRONIZATION_H
#define VARDEX_COMMON_SYNCHRONIZATION_H

#include <cstdint>
#include <pthread.h>
#include <semaphore.h>
#include <string>
#include <sys/types.h>

namespace Common {

// Base of every lock class: lock objects are never copied or assigned.
class NonCopyable {
public:
    virtual ~NonCopyable() {}

protected:
    NonCopyable() {}

private:
    NonCopyable(const NonCopyable &) = delete;
    NonCopyable &operator=(const NonCopyable &) = delete;
};

namespace Synchronization {

// Plain, non-recursive in-process mutex. Locking it twice from one thread
// deadlocks.
class ProcessMutex : private NonCopyable {
public:
    ProcessMutex();
    ~ProcessMutex() override;

    int lock();
    int unlock();

private:
    pthread_mutex_t *m_mutex;
};

// Recursive mutex: the holding thread may lock it again any number of times
// and must unlock it as often. The inner mutex guards only the bookkeeping;
// waiting threads sleep on the condition.
class RecursiveProcessMutex : private NonCopyable {
public:
    RecursiveProcessMutex();
    ~RecursiveProcessMutex() override;

    int lock();
    int unlock();

private:
    pthread_mutex_t *m_mutex;
    int64_t m_count;
    pthread_cond_t *m_condition;
    pthread_t *m_owner;
    bool m_owned;
};

// Holds M locked for the lifetime of the object.
template <typename M> class ScopedMutexLock : private NonCopyable {
public:
    explicit ScopedMutexLock(M &mutex) : m_mutex(&mutex) { m_mutex->lock(); }
    ~ScopedMutexLock() override { m_mutex->unlock(); }

private:
    M *m_mutex;
};

// Named inter-process lock: holding it means that this object created the
// named semaphore exclusively. Names without a leading "/" get one.
class Mutex : private NonCopyable {
public:
    enum State {
        HELD = 0,           // held by this object
        HELD_ELSEWHERE = 1, // the last attempt found the semaphore existing
        NOT_HELD = 2        // initial; also after an attempt that could not create it
    };

    explicit Mutex(std::string name);
    ~Mutex() override;

    // True when this object holds the lock after the call. A creation failure
    // other than an existing semaphore leaves the state NOT_HELD (and errno set).
    bool tryLock();
    // True when the object does not hold the lock after the call.
    bool release();
    // Releases this object's hold, then blocks until the semaphore is posted.
    int wait();
    int32_t getState() const { return m_state; }

private:
    void closeHandle();

    int32_t m_state;
    std::string m_name;
    sem_t **m_handle;
};

// Exclusive creation of a named semaphore (mode 0644, value 0). Returns false
// when this call created it, true when it could not: when createError is given
// it receives 0 on creation, EEXIST when the semaphore existed already, or the
// errno of any other failure. The handle is closed again; the semaphore itself
// stays until it is unlinked.
bool createSemaphoreExclusive(const char *name, int *createError = nullptr);
// Opens the named semaphore, creating it when absent; SEM_FAILED on failure
// (and for a null name).
sem_t *openSemaphore(const char *name);
// existed receives whether exclusive creation failed (see createSemaphoreExclusive,
// whose errno createError receives); then the semaphore is opened.
sem_t *openOrCreateSemaphore(const char *name, bool &existed, int *createError = nullptr);
void closeAndUnlinkSemaphore(const char *name);
int removeSemaphore(const char *name);
// Signalling through the semaphore's value; -1 when it cannot be opened.
int postSemaphore(const char *name);
int waitSemaphore(const char *name);
// Takes every pending count, then waits for one more post.
int drainAndWaitSemaphore(const char *name);

// System V key of a lock file: ftok of MQRXE_LOCK_FILES_DIR (read once per
// process) followed directly by the name. -1 when the variable is not set or
// the path does not fit 256 bytes.
key_t lockFileKey(const char *name);
int semWait(sem_t *semaphore);
key_t makeKey(const char *path);

} // namespace Synchronization
} // namespace Common

#endif
