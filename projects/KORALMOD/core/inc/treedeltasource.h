#ifndef VARDEX_KORALMOD_TREEDELTASOURCE_H
#define VARDEX_KORALMOD_TREEDELTASOURCE_H

#include <atomic>
#include <cstdint>

#include "attributevalue.h"
#include "deviceevent.h"
#include "eventsource.h"
#include "list.h"
#include "sharedptr.h"
#include "synchronization.h"
#include "threadnames.h"
#include "threads.h"

namespace Core {

class Device;

// Marker of the classes that work on private copies of a device tree.
class CloneConsumer {
public:
    virtual ~CloneConsumer() {}
};

} // namespace Core

// One subscriber of a polled module root, with the context it came with.
struct TreeDeltaSubscriberRecord {
    Core::EventSubscriberPtr subscriber;
    Core::EventContextPtr context;
};

typedef Common::list<TreeDeltaSubscriberRecord> TreeDeltaSubscriberList;

// The thread body that polls one module root. It keeps a private copy of the
// root's tree, re-enumerates that copy at the poll interval and sends every
// subscriber the changes found between the copy before and after each poll.
// The live tree is only copied, never re-enumerated.
//
// The shared pointers' counts are not atomic, so no count may be touched by
// two threads at once: the poller is made, and its private copy taken, by
// the subscribing thread, and it is deleted by the stopping thread once its
// own thread was joined. That thread copies and releases pointers of the
// private copy only; of the live tree it reads just the subscribed device's
// parent link, under the device's lock.
class EventPollerThread : public Common::Synchronization::Threadable,
                          public EventDelta,
                          public Core::CloneConsumer {
public:
    // The stop flag is tested every waitStepMs while waiting.
    static constexpr int waitStepMs = 500;

    // Takes the private copy of the tree above and below root (on the
    // calling thread, which must hold treeDeltaMutex).
    EventPollerThread(const Common::shared_ptr<std::atomic<bool>> &running,
                      const std::atomic<uint32_t> *pollInterval,
                      const Common::shared_ptr<Core::Device> &root,
                      const Common::shared_ptr<TreeDeltaSubscriberList> &subscribers);
    // Releases the shared references and the private copy; touches neither
    // the thread nor the source. Called once the thread has ended.
    ~EventPollerThread() override;

    void operator()() override;
    const char *threadName() const override { return Common::ThreadNames::EVENT_POLLER; }

    // The pause before a poll: steps of waitStepMs (Common::sleepMilliseconds)
    // until the seconds clock (Common::now) has advanced by at least
    // intervalMs since the start of the wait, so the pause is counted up to
    // whole seconds. An interval of 0 still pauses for one step, so that a
    // poller never polls back to back. Returns false as soon as a step ends
    // with the flag cleared (or when it is clear from the start).
    static bool waitForNextPoll(const std::atomic<bool> &running, uint32_t intervalMs);

private:
    EventPollerThread(const EventPollerThread &) = delete;
    EventPollerThread &operator=(const EventPollerThread &) = delete;

    // The subscribed device is gone from its tree: detached and not a root.
    bool rootHasLeftTree();

    Common::shared_ptr<std::atomic<bool>> running;
    const std::atomic<uint32_t> *pollInterval;
    Common::shared_ptr<Core::Device> root;
    Common::shared_ptr<TreeDeltaSubscriberList> subscribers;
    // Whether root carried the module-root type when it was subscribed.
    bool rootIsModuleRoot;
    // The private copy of root's module root, and root's device in it (null
    // when either could not be found or made: the thread then ends at once).
    Common::shared_ptr<Core::Device> copy;
    Common::shared_ptr<Core::Device> current;
};

// The library's one event source ("EVENT_SOURCE_KORALMOD_TREE_DELTA"): for a
// subscribed module root it reports every device added below the root,
// removed from it, or changing an attribute, by running one EventPollerThread
// per subscribed root.
//
// Lock order: the registry lock, then treeDeltaMutex, then the
// re-enumeration lock and the device locks. The poller's threads are joined
// with treeDeltaMutex released, and a poller tests its stop flag again once
// it holds the lock, so a stopping poller never polls once more.
class EventSourceKORALModTreeDelta : public Core::DeviceEventSource {
public:
    // No subscriber has asked for an interval yet.
    static constexpr uint32_t noInterval = 300001;

    // Decides whether a device is a module root. The default test answers
    // true for a device whose ATTR_NAME_TYPE text is ATTR_VALUE_TYPE_MOD_ROOT;
    // the storage device model can install the type test of its root class.
    typedef bool (*ModuleRootTest)(const Core::Device &device);
    static void setModuleRootTest(ModuleRootTest test);

    EventSourceKORALModTreeDelta();
    // Stops and joins any poller still running, then frees the list.
    ~EventSourceKORALModTreeDelta() override;

    // A module root (not null).
    bool accepts(Common::shared_ptr<Core::Device> device) override;
    // Adds the subscriber to the poller of the device's root, starting the
    // poller for a root not yet polled. ATTR_NAME_POLL_INTERVAL_DELAY in
    // parameters asks for a poll interval in milliseconds: the source polls at
    // the smallest non-zero interval asked for; a first subscriber asking for
    // none fixes it at 0.
    void subscribe(Core::AttributeMap &parameters, Common::shared_ptr<Core::Device> device,
                   Core::EventSubscriberPtr subscriber, Core::EventContextPtr context) override;
    // Removes the subscriber; the last one stops and joins the root's poller.
    void unsubscribe(Common::shared_ptr<Core::Device> device,
                     Core::EventSubscriberPtr subscriber) override;

    uint32_t currentPollInterval() const { return pollIntervalMs.load(); }
    unsigned long pollerCount();

    // Guards the interval updates, the poller list, every subscriber list and
    // each poll cycle, across all sources.
    static Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> &treeDeltaMutex();

private:
    struct PollerEntry {
        PollerEntry() : poller(nullptr), thread(nullptr), running(), root(), subscribers() {}

        EventPollerThread *poller;
        Common::Synchronization::ThreadHandle *thread;
        Common::shared_ptr<std::atomic<bool>> running;
        Common::shared_ptr<Core::Device> root;
        Common::shared_ptr<TreeDeltaSubscriberList> subscribers;
    };

    EventSourceKORALModTreeDelta(const EventSourceKORALModTreeDelta &) = delete;
    EventSourceKORALModTreeDelta &operator=(const EventSourceKORALModTreeDelta &) = delete;

    // Joins the entry's thread and frees what the entry owns. Called without
    // treeDeltaMutex: the poller may be waiting for it.
    static void stopPoller(PollerEntry &entry);

    std::atomic<uint32_t> pollIntervalMs;
    Common::list<PollerEntry> pollers;
};

#endif
