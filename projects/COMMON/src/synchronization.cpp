#include "synchronization.h"

#include "checked.h"
#include "safec.h"
#include "semaphoreseam.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/ipc.h>
#include <utility>

namespace Common {
namespace Synchronization {

ProcessMutex::ProcessMutex() : m_mutex(new pthread_mutex_t) {
    pthread_mutex_init(m_mutex, nullptr);
}

ProcessMutex::~ProcessMutex() {
    pthread_mutex_destroy(m_mutex);
    delete m_mutex;
}

int ProcessMutex::lock() { return pthread_mutex_lock(m_mutex); }

int ProcessMutex::unlock() { return pthread_mutex_unlock(m_mutex); }

RecursiveProcessMutex::RecursiveProcessMutex()
    : m_mutex(new pthread_mutex_t), m_count(0), m_condition(new pthread_cond_t),
      m_owner(new pthread_t()), m_owned(false) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutex_init(m_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    pthread_cond_init(m_condition, nullptr);
}

RecursiveProcessMutex::~RecursiveProcessMutex() {
    pthread_mutex_destroy(m_mutex);
    delete m_mutex;
    pthread_cond_destroy(m_condition);
    delete m_condition;
    delete m_owner;
}

int RecursiveProcessMutex::lock() {
    pthread_mutex_lock(m_mutex);
    pthread_t self = pthread_self();
    if (m_owned && pthread_equal(*m_owner, self)) {
        ++m_count;
        return pthread_mutex_unlock(m_mutex);
    }
    while (m_owned)
        pthread_cond_wait(m_condition, m_mutex);
    *m_owner = self;
    m_owned = true;
    m_count = 1;
    return pthread_mutex_unlock(m_mutex);
}

int RecursiveProcessMutex::unlock() {
    pthread_mutex_lock(m_mutex);
    if (m_owned && !pthread_equal(*m_owner, pthread_self()))
        return pthread_mutex_unlock(m_mutex);
    // An unlock of a free mutex only drives the count below zero; the next
    // lock sets it to 1 again.
    if (--m_count == 0) {
        m_owned = false;
        pthread_cond_signal(m_condition);
    }
    return pthread_mutex_unlock(m_mutex);
}

namespace {

// Semaphore names always start with exactly the caller's "/" or one of ours.
std::string semaphoreName(const char *name) {
    if (name[0] == '/')
        return std::string(name);
    return std::string("/") + name;
}

// Closes a handle without disturbing the errno of the operation before it.
void closeQuietly(sem_t *semaphore) {
    if (semaphore == SEM_FAILED)
        return;
    int saved = errno;
    semaphoreClose(semaphore);
    errno = saved;
}

} // namespace

bool createSemaphoreExclusive(const char *name, int *createError) {
    if (name == nullptr) {
        errno = EINVAL;
        if (createError != nullptr)
            *createError = EINVAL;
        return true;
    }
    sem_t *semaphore = semaphoreOpen(semaphoreName(name).c_str(), O_CREAT | O_EXCL, 0644, 0);
    if (semaphore == SEM_FAILED) {
        if (createError != nullptr)
            *createError = errno;
        return true;
    }
    // Only the semaphore's existence matters here; whoever uses it opens it.
    closeQuietly(semaphore);
    if (createError != nullptr)
        *createError = 0;
    return false;
}

sem_t *openSemaphore(const char *name) {
    if (name == nullptr) {
        errno = EINVAL;
        return SEM_FAILED;
    }
    return semaphoreOpen(semaphoreName(name).c_str(), O_CREAT, 0644, 0);
}

sem_t *openOrCreateSemaphore(const char *name, bool &existed, int *createError) {
    existed = false;
    if (name == nullptr) {
        existed = createSemaphoreExclusive(name, createError);
        return SEM_FAILED;
    }
    std::string prefixed = semaphoreName(name);
    existed = createSemaphoreExclusive(prefixed.c_str(), createError);
    return openSemaphore(prefixed.c_str());
}

void closeAndUnlinkSemaphore(const char *name) {
    if (name == nullptr)
        return;
    closeQuietly(openSemaphore(name));
    semaphoreUnlink(semaphoreName(name).c_str());
}

int removeSemaphore(const char *name) {
    closeAndUnlinkSemaphore(name);
    return 1;
}

// The handles opened below are closed again after use: the semaphore's value
// lives on in the named object, not in this process's handle.
int postSemaphore(const char *name) {
    sem_t *semaphore = openSemaphore(name);
    if (semaphore == SEM_FAILED)
        return -1;
    int result = semaphorePost(semaphore);
    closeQuietly(semaphore);
    return result;
}

int waitSemaphore(const char *name) {
    sem_t *semaphore = openSemaphore(name);
    if (semaphore == SEM_FAILED)
        return -1;
    int result = semaphoreWait(semaphore);
    closeQuietly(semaphore);
    return result;
}

int drainAndWaitSemaphore(const char *name) {
    sem_t *semaphore = openSemaphore(name);
    if (semaphore == SEM_FAILED)
        return -1;
    int value = 0;
    while (semaphoreGetValue(semaphore, &value) == 0 && value > 0)
        semaphoreWait(semaphore);
    int result = semaphoreWait(semaphore);
    closeQuietly(semaphore);
    return result;
}

key_t lockFileKey(const char *name) {
    static std::once_flag once;
    static bool directoryKnown = false;
    static std::string directory;
    std::call_once(once, [] {
        const char *value = std::getenv("MQRXE_LOCK_FILES_DIR");
        if (value != nullptr) {
            directory = value;
            directoryKnown = true;
        }
    });
    // Without a lock-file directory there is no valid path to derive a key from.
    if (!directoryKnown || name == nullptr)
        return -1;
    ensureConstraintHandler();
    char path[256] = {0};
    if (sprintf_s(path, sizeof(path), "%s%s", directory.c_str(), name) < 0)
        return -1;
    return ftok(path, 0);
}

int semWait(sem_t *semaphore) { return semaphoreWait(semaphore); }

key_t makeKey(const char *path) { return ftok(path, 0); }

Mutex::Mutex(std::string name)
    : m_state(NOT_HELD), m_name(std::move(name)), m_handle(new sem_t *(nullptr)) {}

Mutex::~Mutex() {
    release();
    closeHandle();
    delete m_handle;
}

void Mutex::closeHandle() {
    if (*m_handle != nullptr)
        closeQuietly(*m_handle);
    *m_handle = nullptr;
}

bool Mutex::tryLock() {
    if (m_state == HELD)
        return true;
    int createError = 0;
    if (!createSemaphoreExclusive(m_name.c_str(), &createError)) {
        sem_t *semaphore = openSemaphore(m_name.c_str());
        *m_handle = semaphore == SEM_FAILED ? nullptr : semaphore;
        m_state = HELD;
    } else if (createError == EEXIST) {
        m_state = HELD_ELSEWHERE;
    } else {
        // Nobody is known to hold it: this attempt simply failed.
        m_state = NOT_HELD;
        errno = createError;
    }
    return m_state == HELD;
}

bool Mutex::release() {
    if (m_state == HELD) {
        closeHandle();
        removeSemaphore(m_name.c_str());
        m_state = NOT_HELD;
    }
    return m_state == NOT_HELD;
}

int Mutex::wait() {
    release();
    return waitSemaphore(m_name.c_str());
}

} // namespace Synchronization
} // namespace Common
