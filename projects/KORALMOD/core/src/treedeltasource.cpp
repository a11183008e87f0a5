#include "treedeltasource.h"

#include "device.h"
#include "devicefinder.h"
#include "interfacekoralmod.h"
#include "stringutils.h"
#include "timeseam.h"

namespace KM = Interface::KORALMod;

namespace {

typedef Common::Synchronization::RecursiveProcessMutex TreeDeltaMutex;
typedef Common::Synchronization::ScopedMutexLock<TreeDeltaMutex> TreeDeltaLock;

bool hasModuleRootType(const Core::Device &device) {
    return device.getAttributeAsString(KM::Device::ATTR_NAME_TYPE) ==
           KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
}

EventSourceKORALModTreeDelta::ModuleRootTest moduleRootTest = &hasModuleRootType;

} // namespace

// ---------------------------------------------------------------------------
// EventPollerThread

EventPollerThread::EventPollerThread(const Common::shared_ptr<std::atomic<bool>> &runningFlag,
                                     const std::atomic<uint32_t> *interval,
                                     const Common::shared_ptr<Core::Device> &polled,
                                     const Common::shared_ptr<TreeDeltaSubscriberList> &list)
    : running(runningFlag), pollInterval(interval), root(polled), subscribers(list),
      rootIsModuleRoot(false), copy(), current() {
    if (root.isNull())
        return;
    rootIsModuleRoot = root->getAttributeAsString(KM::Device::ATTR_NAME_TYPE) ==
                       KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT;
    Core::DeviceFinder rootFinder(root);
    rootFinder.addCriterion(
        KM::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(std::string(KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)));
    Core::DevicePtr moduleRoot = rootFinder.findFirst(Core::DeviceFinder::DIRECTION_UP);
    if (moduleRoot.isNull())
        return;
    // The private copy is made here, on the subscribing thread, and the
    // poller's thread works on it alone. Made on the poller's thread, the copy
    // read the live tree there, copying and releasing its device pointers,
    // whose counts are not atomic, beside the client's threads that use the
    // same pointers: a count could go wrong, and a device be freed while in
    // use or never freed.
    copy = Core::Device::CloneTree(moduleRoot);
    if (copy.isNull())
        return;
    Core::DeviceFinder copyFinder(copy);
    copyFinder.addCriterion(
        KM::Device::ATTR_NAME_UNIQUE_ID,
        Core::AttributeValue(root->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID)));
    // Not found (the library always subscribes a module root, which is):
    // nothing to poll, and the thread ends at once.
    current = copyFinder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

EventPollerThread::~EventPollerThread() {}

bool EventPollerThread::waitForNextPoll(const std::atomic<bool> &runningFlag, uint32_t intervalMs) {
    if (!runningFlag.load())
        return false;
    const std::time_t start = Common::now();
    // At least one step, whatever the interval: an interval of 0 would
    // otherwise poll back to back, holding the tree-delta lock and the
    // re-enumeration lock nearly all the time.
    uint32_t elapsedMs = 0;
    do {
        Common::sleepMilliseconds(waitStepMs);
        if (!runningFlag.load())
            return false;
        elapsedMs = static_cast<uint32_t>(Common::now() - start) * 1000u;
    } while (elapsedMs < intervalMs);
    return true;
}

bool EventPollerThread::rootHasLeftTree() {
    // The type was read when the poller was made: the attribute reads of a
    // device take no lock, HasParent takes the device's.
    return !rootIsModuleRoot && !root->HasParent();
}

void EventPollerThread::operator()() {
    // A poll runs discovery and the read operations below the polled device
    // and drops what is no longer found; it builds no associations and leaves
    // the write operations alone.
    class EventRefreshPredicate : public Core::Device::ReenumeratePredicate {
    public:
        bool RunAssociationOperation(Core::DevicePtr, const std::string &) override {
            return false;
        }
        bool SkipWriteOperations() override { return true; }
    };

    if (copy.isNull())
        return;

    while (!current.isNull() && running->load() && !rootHasLeftTree()) {
        if (!waitForNextPoll(*running, pollInterval->load()))
            break;
        if (rootHasLeftTree())
            break;

        TreeDeltaLock lock(*EventSourceKORALModTreeDelta::treeDeltaMutex());
        // A stop requested while this thread waited for the lock: the
        // stopping client joins this thread and wants no further poll.
        if (!running->load())
            break;
        Core::DevicePtr before = Core::Device::CloneTree(current);
        EventRefreshPredicate predicate;
        current->Reenumerate(predicate);
        for (TreeDeltaSubscriberList::iterator it = subscribers->begin(); it != subscribers->end();
             ++it)
            publishTreeDelta(it->subscriber, before, current);
        if (!before.isNull())
            before->Reset();
    }

    copy->Reset();
}

// ---------------------------------------------------------------------------
// EventSourceKORALModTreeDelta

void EventSourceKORALModTreeDelta::setModuleRootTest(ModuleRootTest test) {
    moduleRootTest = test != nullptr ? test : &hasModuleRootType;
}

Common::shared_ptr<TreeDeltaMutex> &EventSourceKORALModTreeDelta::treeDeltaMutex() {
    static Common::shared_ptr<TreeDeltaMutex> mutex(new TreeDeltaMutex());
    return mutex;
}

EventSourceKORALModTreeDelta::EventSourceKORALModTreeDelta()
    : pollIntervalMs(noInterval), pollers() {}

EventSourceKORALModTreeDelta::~EventSourceKORALModTreeDelta() {
    // Pollers outlive their source only by mistake; they read its interval,
    // so they are stopped before it goes.
    Common::list<PollerEntry> stopping;
    {
        TreeDeltaLock lock(*treeDeltaMutex());
        for (Common::list<PollerEntry>::iterator it = pollers.begin(); it != pollers.end(); ++it) {
            it->running->store(false);
            stopping.push_back(*it);
        }
        pollers.clear();
    }
    for (Common::list<PollerEntry>::iterator it = stopping.begin(); it != stopping.end(); ++it)
        stopPoller(*it);
}

bool EventSourceKORALModTreeDelta::accepts(Common::shared_ptr<Core::Device> device) {
    TreeDeltaLock lock(*treeDeltaMutex());
    return !device.isNull() && moduleRootTest(*device);
}

void EventSourceKORALModTreeDelta::subscribe(Core::AttributeMap &parameters,
                                             Common::shared_ptr<Core::Device> device,
                                             Core::EventSubscriberPtr subscriber,
                                             Core::EventContextPtr context) {
    TreeDeltaLock lock(*treeDeltaMutex());
    if (device.isNull())
        return;

    unsigned int requested = 0;
    Core::AttributeMap::iterator asked =
        parameters.find(KM::EventSourceTreeDelta::ATTR_NAME_POLL_INTERVAL_DELAY);
    if (asked != parameters.end())
        Common::parseInteger(requested, asked->second.text());
    const uint32_t current = pollIntervalMs.load();
    if (requested == 0) {
        if (current == noInterval)
            pollIntervalMs.store(0);
    } else if (requested < current || current == noInterval) {
        pollIntervalMs.store(requested);
    }

    TreeDeltaSubscriberRecord record;
    record.subscriber = subscriber;
    record.context = context;

    for (Common::list<PollerEntry>::iterator it = pollers.begin(); it != pollers.end(); ++it) {
        if (it->root->IsSameDevice(device.get())) {
            it->subscribers->push_back(record);
            return;
        }
    }

    PollerEntry entry;
    entry.running = Common::shared_ptr<std::atomic<bool>>(new std::atomic<bool>(true));
    entry.subscribers = Common::shared_ptr<TreeDeltaSubscriberList>(new TreeDeltaSubscriberList());
    entry.subscribers->push_back(record);
    entry.root = device;
    // Takes the private copy of the tree now, on this thread.
    entry.poller = new EventPollerThread(entry.running, &pollIntervalMs, device, entry.subscribers);
    entry.thread = new Common::Synchronization::ThreadHandle(nullptr);
    // A thread that cannot be started leaves a null handle: the root is
    // listed, but nothing polls it.
    Common::Synchronization::createThread(*entry.thread, *entry.poller);
    pollers.push_back(entry);
}

void EventSourceKORALModTreeDelta::unsubscribe(Common::shared_ptr<Core::Device> device,
                                               Core::EventSubscriberPtr subscriber) {
    PollerEntry stopping;
    {
        TreeDeltaLock lock(*treeDeltaMutex());
        if (device.isNull())
            return;
        Common::list<PollerEntry>::iterator it = pollers.begin();
        while (it != pollers.end() && !it->root->IsSameDevice(device.get()))
            ++it;
        if (it == pollers.end())
            return;

        TreeDeltaSubscriberList &list = *it->subscribers;
        for (TreeDeltaSubscriberList::iterator r = list.begin(); r != list.end(); ++r) {
            if (r->subscriber.get() == subscriber.get()) {
                list.erase(r);
                break;
            }
        }
        if (!list.empty())
            return;

        it->running->store(false);
        stopping = *it;
        pollers.erase(it);
    }
    // Joined with the lock released: the poller may be waiting for it.
    stopPoller(stopping);
}

unsigned long EventSourceKORALModTreeDelta::pollerCount() {
    TreeDeltaLock lock(*treeDeltaMutex());
    return pollers.size();
}

void EventSourceKORALModTreeDelta::stopPoller(PollerEntry &entry) {
    if (entry.thread != nullptr) {
        Common::Synchronization::joinThread(*entry.thread);
        Common::Synchronization::detachThread(*entry.thread);
        delete entry.thread;
        entry.thread = nullptr;
    }
    delete entry.poller;
    entry.poller = nullptr;
}
