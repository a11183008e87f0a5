#ifndef VARDEX_LIBOSTRAPLN_OSTRACOMMONSERVICES_H
#define VARDEX_LIBOSTRAPLN_OSTRACOMMONSERVICES_H

#include "defaultreenumeratepredicate.h"
#include "device.h"
#include "map.h"
#include "sharedptr.h"

#include <semaphore.h>
#include <string>
#include <vector>

// The shared front-end services the report library calls: the settings
// writes at start-up, the cache reset before a re-enumeration and the
// re-enumeration predicates.
namespace OSTRACOMMON {

// Called with each device a re-enumeration reaches.
typedef void (*DeviceCallback)(Common::shared_ptr<Core::Device> device);

// The top-level pass: over the module root, discovers the controllers and
// host bus adapters and nothing below them (the rule of
// DefaultReenumeratePredicate); runs no association operation and defers the
// write operations. Built for any other device every discovery runs, still
// without associations and writes.
class TopLevelReenumeratePredicate : public Interface::StorageMod::DefaultReenumeratePredicate {
public:
    explicit TopLevelReenumeratePredicate(Common::shared_ptr<Core::Device> device);
    ~TopLevelReenumeratePredicate() override;

    bool RunAssociationOperation(Common::shared_ptr<Core::Device>, const std::string &) override;
    bool SkipWriteOperations() override;
};

// The top-level pass that also hands every device it is asked to descend
// into to the callback (which may be null) first; always descends. The core
// asks twice per device (top-down and bottom-up), so the callback sees each
// device twice.
class TopLevelReenumeratePredicateWithCallback : public TopLevelReenumeratePredicate {
public:
    TopLevelReenumeratePredicateWithCallback(Common::shared_ptr<Core::Device> device,
                                             DeviceCallback callback);
    ~TopLevelReenumeratePredicateWithCallback() override;

    bool Recurse(Common::shared_ptr<Core::Device> device, bool descend) override;

private:
    DeviceCallback m_callback;
};

// The full pass (every discover, read and association operation, all the
// way down) that defers the write operations and hands every device it is
// asked to descend into to the callback (which may be null) first.
class ReenumeratePredicateWithCallback : public Core::Device::ReenumeratePredicate {
public:
    explicit ReenumeratePredicateWithCallback(DeviceCallback callback);
    ~ReenumeratePredicateWithCallback() override;

    bool Recurse(Common::shared_ptr<Core::Device> device, bool descend) override;
    bool SkipWriteOperations() override;

private:
    DeviceCallback m_callback;
};

// The name of an NVMe host bus adapter: "Standard NVM Express Controller".
extern const char *const strCommonNVMeContainerName;

// The library's settings, each written by performing a write operation by
// name (arguments with action 8), when the device offers it; the result is
// not looked at. The device must not be null.
// At start-up, on the module root: only the controllers of the
// allowed-controller list are discovered from then on.
void writeAllowedControllerDiscovery(Common::shared_ptr<Core::Device> root);
// At start-up, on the module root: the command cache on, and caching the
// default for every adapter seen from then on.
void enableCommandCache(Common::shared_ptr<Core::Device> root);
// Before a re-enumeration: on the module root the cache off and on again
// (every adapter's entry and reply gone); on a controller its adapter's
// stored replies cleared, its caching left on.
void resetDeviceCaches(Common::shared_ptr<Core::Device> device);
// The controller-name identifiers of the allowed-controller list, in the
// order they are written.
const std::vector<std::string> &allowedControllerNames();

// --- controller locks -------------------------------------------------------
//
// A controller lock is held by at most one process on the machine: it is the
// POSIX named semaphore "/ostra.lock." followed by the escaped unique id of
// the controller, and the process that creates it (with count 0) holds it.
// Other processes on the machine share these names, so their form is fixed.
// Nothing here is thread-safe: one thread at a time calls these functions.

// The holder of the registry's lock objects: a plain, non-atomic count.
template <typename T> using shared_ptr = Common::shared_ptr<T>;

// One named semaphore. Every system call goes through the semaphore seam
// (semaphoreseam.h); errors are not reported beyond the results. Not copied.
class GlobalLock {
public:
    explicit GlobalLock(const std::string &name);
    // Open: removes the name when this object is the owner, else only closes.
    virtual ~GlobalLock();
    GlobalLock(const GlobalLock &) = delete;
    GlobalLock &operator=(const GlobalLock &) = delete;

    // Creates the semaphore exclusively (mode 0644), failing when the name
    // exists; with acquire its count starts at 0 and this object holds it,
    // else at 1. Makes this object the owner. True when open afterwards.
    bool create(bool acquire);
    // Attaches to an existing semaphore. True when open afterwards.
    bool open();
    // Takes the unit without waiting, when open and not yet held; with
    // takeOwnership this object then becomes the owner. True when held.
    bool tryAcquire(bool takeOwnership);
    // Whether anybody holds the lock: a free unit is taken and posted back.
    bool isTaken();
    // Posts the unit when held; with dropOwnership ends the ownership too.
    void release(bool dropOwnership);
    // Releases a held unit and closes the handle; ownership stays.
    void close();
    // Closes, then unlinks the name when owner or with force.
    void remove(bool force);
    std::string name() const;

private:
    std::string m_name;
    bool m_isOpen;
    bool m_isOwner;
    bool m_isHeld;
    sem_t *m_semaphore;
};

// The prefix of every lock name, "/ostra.lock.".
extern const std::string lockNamePrefix;
// This process's locks, by key: an empty entry means not held. Entries are
// added by lockController only and emptied, never erased, by the unlocks.
extern Common::map<std::string, shared_ptr<GlobalLock>> gControllerLockInstances;

// The key of a unique id: each of space " % * / : ; < > ? \ | becomes H and its
// code in two upper-case hexadecimal digits ("/" gives "H2F"); the rest stays.
std::string escapeLockKey(const std::string &text);

// True when this process holds the controller's lock afterwards (false for no
// controller, or when the lock exists already, here or in another process).
bool lockController(Common::shared_ptr<Core::Device> controller);
// Releases this process's lock on the controller, if it holds one.
void unlockController(Common::shared_ptr<Core::Device> controller);
// This process holds the controller's lock; answered from the registry alone.
bool isControllerLocked(Common::shared_ptr<Core::Device> controller);
// The controller's lock exists and this process does not hold it.
bool isControllerLockedElsewhere(Common::shared_ptr<Core::Device> controller);
// Releases every lock this process holds.
void releaseAllControllerLocks();

} // namespace OSTRACOMMON

#endif
