#include "ostracommonservices.h"

#include "interfacekoralmod.h"
#include "semaphoreseam.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>

namespace OSTRACOMMON {

// Made before the registry, so destroyed after it.
const std::string lockNamePrefix("/ostra.lock.");
Common::map<std::string, shared_ptr<GlobalLock>> gControllerLockInstances;

GlobalLock::GlobalLock(const std::string &name)
    : m_name(name), m_isOpen(false), m_isOwner(false), m_isHeld(false), m_semaphore(nullptr) {}

GlobalLock::~GlobalLock() {
    if (!m_isOpen)
        return;
    if (m_isOwner)
        remove(false);
    else
        close();
}

bool GlobalLock::create(bool acquire) {
    if (m_isOpen)
        return true;
    m_isHeld = false;
    sem_t *semaphore =
        Common::semaphoreOpen(m_name.c_str(), O_CREAT | O_EXCL, 0644, acquire ? 0 : 1);
    if (semaphore != SEM_FAILED) {
        m_semaphore = semaphore;
        m_isOpen = true;
        m_isOwner = true;
        m_isHeld = acquire;
    }
    return m_isOpen;
}

bool GlobalLock::open() {
    if (m_isOpen)
        return true;
    m_isHeld = false;
    sem_t *semaphore = Common::semaphoreOpen(m_name.c_str(), 0);
    if (semaphore != SEM_FAILED) {
        m_semaphore = semaphore;
        m_isOpen = true;
    }
    return m_isOpen;
}

bool GlobalLock::tryAcquire(bool takeOwnership) {
    if (m_isOpen && !m_isHeld && Common::semaphoreTryWait(m_semaphore) == 0) {
        m_isHeld = true;
        if (takeOwnership)
            m_isOwner = true;
    }
    return m_isHeld;
}

bool GlobalLock::isTaken() {
    if (!m_isOpen || m_isHeld)
        return m_isHeld;
    if (Common::semaphoreTryWait(m_semaphore) != 0)
        return errno == EAGAIN;
    // The unit was free: give it back at once.
    m_isHeld = true;
    release(false);
    return false;
}

void GlobalLock::release(bool dropOwnership) {
    if (m_isOpen && m_isHeld) {
        Common::semaphorePost(m_semaphore);
        m_isHeld = false;
    }
    if (m_isOwner && dropOwnership)
        m_isOwner = false;
}

void GlobalLock::close() {
    if (!m_isOpen)
        return;
    release(false);
    Common::semaphoreClose(m_semaphore);
    m_isOpen = false;
}

void GlobalLock::remove(bool force) {
    close();
    if (m_isOwner || force)
        Common::semaphoreUnlink(m_name.c_str());
    m_isOwner = false;
}

std::string GlobalLock::name() const { return m_name; }

std::string escapeLockKey(const std::string &text) {
    static const char escaped[] = " \"%*/:;<>?\\|";
    std::string key;
    key.reserve(text.size());
    for (char c : text) {
        if (std::char_traits<char>::find(escaped, sizeof(escaped) - 1, c) != nullptr) {
            char code[4];
            std::snprintf(code, sizeof(code), "H%02X", static_cast<unsigned char>(c));
            key += code;
        } else {
            key += c;
        }
    }
    return key;
}

namespace {

std::string lockKey(const Common::shared_ptr<Core::Device> &controller) {
    return escapeLockKey(
        controller->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID));
}

} // namespace

bool lockController(Common::shared_ptr<Core::Device> controller) {
    if (controller.isNull())
        return false;
    const std::string key = lockKey(controller);
    shared_ptr<GlobalLock> &entry = gControllerLockInstances[key];
    // A lock object made from the same key has the same name.
    if (!entry.isNull())
        return true;
    entry = shared_ptr<GlobalLock>(new GlobalLock(lockNamePrefix + key));
    if (entry->create(true))
        return true;
    // It never opened anything: destroying it makes no system call.
    entry = shared_ptr<GlobalLock>();
    return false;
}

void unlockController(Common::shared_ptr<Core::Device> controller) {
    if (controller.isNull())
        return;
    auto entry = gControllerLockInstances.find(lockKey(controller));
    // The registry is the lock object's only holder: emptying the entry
    // posts, closes and unlinks the semaphore.
    if (entry != gControllerLockInstances.end() && !entry->second.isNull())
        entry->second = shared_ptr<GlobalLock>();
}

bool isControllerLocked(Common::shared_ptr<Core::Device> controller) {
    if (controller.isNull())
        return false;
    auto entry = gControllerLockInstances.find(lockKey(controller));
    return entry != gControllerLockInstances.end() && !entry->second.isNull();
}

bool isControllerLockedElsewhere(Common::shared_ptr<Core::Device> controller) {
    if (controller.isNull() || isControllerLocked(controller))
        return false;
    // Not the owner: its destruction only closes the handle.
    GlobalLock probe(lockNamePrefix + lockKey(controller));
    return probe.open();
}

void releaseAllControllerLocks() {
    for (auto &entry : gControllerLockInstances)
        if (!entry.second.isNull())
            entry.second = shared_ptr<GlobalLock>();
}

} // namespace OSTRACOMMON
