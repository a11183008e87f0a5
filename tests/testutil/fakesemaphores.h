#ifndef VARDEX_TESTS_FAKESEMAPHORES_H
#define VARDEX_TESTS_FAKESEMAPHORES_H

#include "semaphoreseam.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestUtil {

// The test side of the semaphore seam: named semaphores kept in memory, every
// call recorded in order as one text ("open NAME FLAGS MODE VALUE" with the
// flags in hexadecimal and the mode in octal, "close NAME", "unlink NAME",
// "post NAME", "wait NAME", "trywait NAME", "getvalue NAME"; a handle's
// NAME is the one it was opened with). While it lives it is the process's
// semaphore system; the destructor puts back the one installed before.
//
// As on the machine, an unlinked semaphore lives on for the handles still open
// on it, and a name can be created anew meanwhile. A wait on a count of 0
// fails with EDEADLK instead of blocking. failNextOpen makes the next open fail
// with that errno, whatever the name.
class FakeSemaphores : public Common::SemaphoreSystem {
public:
    FakeSemaphores() { m_previous = Common::setSemaphoreSystem(this); }
    ~FakeSemaphores() override { Common::setSemaphoreSystem(m_previous); }
    FakeSemaphores(const FakeSemaphores &) = delete;
    FakeSemaphores &operator=(const FakeSemaphores &) = delete;

    sem_t *open(const char *name, int flags, mode_t mode, unsigned int value) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        char text[64];
        std::snprintf(text, sizeof(text), " 0x%x 0%o %u", unsigned(flags), unsigned(mode), value);
        m_calls.push_back("open " + std::string(name) + text);
        if (m_failNextOpen != 0) {
            errno = m_failNextOpen;
            m_failNextOpen = 0;
            return SEM_FAILED;
        }
        auto named = m_named.find(name);
        if (named != m_named.end() && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
            errno = EEXIST;
            return SEM_FAILED;
        }
        if (named == m_named.end()) {
            if ((flags & O_CREAT) == 0) {
                errno = ENOENT;
                return SEM_FAILED;
            }
            named = m_named.emplace(name, std::make_shared<Count>(Count{int(value)})).first;
        }
        std::unique_ptr<sem_t> handle(new sem_t());
        sem_t *address = handle.get();
        m_handles[address] = Handle{name, named->second, std::move(handle)};
        return address;
    }
    int close(sem_t *semaphore) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        Handle *handle = find(semaphore, "close");
        if (handle == nullptr)
            return -1;
        m_handles.erase(semaphore);
        return 0;
    }
    int unlink(const char *name) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_calls.push_back("unlink " + std::string(name));
        if (m_named.erase(name) == 0) {
            errno = ENOENT;
            return -1;
        }
        return 0;
    }
    int post(sem_t *semaphore) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        Handle *handle = find(semaphore, "post");
        if (handle == nullptr)
            return -1;
        ++handle->count->value;
        return 0;
    }
    int wait(sem_t *semaphore) override { return take(semaphore, "wait", EDEADLK); }
    int tryWait(sem_t *semaphore) override { return take(semaphore, "trywait", EAGAIN); }
    int getValue(sem_t *semaphore, int *value) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        Handle *handle = find(semaphore, "getvalue");
        if (handle == nullptr)
            return -1;
        *value = handle->count->value;
        return 0;
    }

    // --- for the test ---

    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_calls;
    }
    void clearCalls() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_calls.clear();
    }
    bool exists(const std::string &name) const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_named.count(name) != 0;
    }
    // The count of the semaphore that the name stands for; -1 when it does not exist.
    int value(const std::string &name) const {
        std::lock_guard<std::mutex> hold(m_mutex);
        auto named = m_named.find(name);
        return named == m_named.end() ? -1 : named->second->value;
    }
    // Makes a semaphore of that name exist, as another process would.
    void make(const std::string &name, int value) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_named[name] = std::make_shared<Count>(Count{value});
    }
    size_t openHandles() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_handles.size();
    }
    void failNextOpen(int error) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_failNextOpen = error;
    }

private:
    struct Count {
        int value;
    };
    struct Handle {
        std::string name;
        std::shared_ptr<Count> count;
        std::unique_ptr<sem_t> storage;
    };

    // Records the call; null (with errno EINVAL) for a handle that is not open.
    Handle *find(sem_t *semaphore, const char *call) {
        auto handle = m_handles.find(semaphore);
        m_calls.push_back(std::string(call) + " " +
                          (handle == m_handles.end() ? std::string("?") : handle->second.name));
        if (handle == m_handles.end()) {
            errno = EINVAL;
            return nullptr;
        }
        return &handle->second;
    }
    int take(sem_t *semaphore, const char *call, int errorAtZero) {
        std::lock_guard<std::mutex> hold(m_mutex);
        Handle *handle = find(semaphore, call);
        if (handle == nullptr)
            return -1;
        if (handle->count->value == 0) {
            errno = errorAtZero;
            return -1;
        }
        --handle->count->value;
        return 0;
    }

    mutable std::mutex m_mutex;
    Common::SemaphoreSystem *m_previous = nullptr;
    std::map<std::string, std::shared_ptr<Count>> m_named;
    std::map<sem_t *, Handle> m_handles;
    std::vector<std::string> m_calls;
    int m_failNextOpen = 0;
};

} // namespace TestUtil

#endif
