#ifndef VARDEX_KORALMOD_EVENTSOURCE_H
#define VARDEX_KORALMOD_EVENTSOURCE_H

#include <cstdint>
#include <string>

#include "attributevalue.h"
#include "deviceevent.h"
#include "list.h"
#include "map.h"
#include "sharedptr.h"
#include "synchronization.h"

namespace Core {

class Device;

// What a client hands in beside its subscriber; the library only keeps it and
// releases it. Clients derive their own record from it.
class EventContext {
public:
    virtual ~EventContext() {}
};

typedef Common::shared_ptr<EventContext> EventContextPtr;
typedef Common::shared_ptr<EventSubscriber> EventSubscriberPtr;

// Base of every event source.
class EventSource {
public:
    virtual ~EventSource() {}
};

// A source of events about devices.
class DeviceEventSource : public EventSource {
public:
    ~DeviceEventSource() override {}
    // Whether this source can report events for the device.
    virtual bool accepts(Common::shared_ptr<Device> device) = 0;
    // Starts delivering this source's events about the device to the
    // subscriber. parameters are the subscription's parameters for this source.
    virtual void subscribe(AttributeMap &parameters, Common::shared_ptr<Device> device,
                           EventSubscriberPtr subscriber, EventContextPtr context) = 0;
    // Stops that delivery.
    virtual void unsubscribe(Common::shared_ptr<Device> device, EventSubscriberPtr subscriber) = 0;
};

} // namespace Core

// Makes the sources of one registered name.
class EventSourceCreatorBase {
public:
    virtual ~EventSourceCreatorBase() {}
    // A new source; the caller owns it.
    virtual Core::EventSource *create() = 0;
};

template <typename Source> class EventSourceCreator : public EventSourceCreatorBase {
public:
    Core::EventSource *create() override { return new Source(); }
};

// One registered name. The entry owns its instance, which lives while
// useCount subscriptions hold it.
struct EventSourceRegistryEntry {
    EventSourceRegistryEntry() : name(), creator(), instance(nullptr), useCount(0) {}

    std::string name;
    Common::shared_ptr<EventSourceCreatorBase> creator;
    Core::EventSource *instance;
    uint64_t useCount;
};

typedef Common::list<EventSourceRegistryEntry> EventSourceRegistry;

// The process-wide registry, in registration order; entries are never removed
// while the process runs, so entry pointers stay valid. An instance still
// alive at exit is not destroyed.
EventSourceRegistry &eventSourceRegistry();
// The recursive lock of the registry and of every subscription operation.
// It is taken before any source's own lock.
Common::shared_ptr<Common::Synchronization::RecursiveProcessMutex> &eventSourceRegistryMutex();

// Appends an entry for name; a name already registered keeps its first
// creator, and the new one is ignored.
void registerEventSourceCreator(const std::string &name,
                                Common::shared_ptr<EventSourceCreatorBase> &creator);
// The entry of that name (exact, case-sensitive); creates and counts nothing.
bool findEventSource(const std::string &name, EventSourceRegistryEntry *&entry);

// A client's handle on the sources it names. While it exists it keeps each
// named, registered source alive (the first handle naming a source creates
// it, the last one deletes it); its destructor unsubscribes everything it
// subscribed. Names that are not registered are ignored throughout.
class EventSubscription {
public:
    // Source name -> the parameters for that source's subscribe.
    typedef Common::map<std::string, Core::AttributeMap> SourceMap;

    struct Record {
        Common::shared_ptr<Core::Device> device;
        Core::EventSubscriberPtr subscriber;
    };

    // A new handle, made under the registry lock.
    static Common::shared_ptr<EventSubscription> create(const SourceMap &sources);

    explicit EventSubscription(const SourceMap &sources);
    ~EventSubscription();

    // Whether some named source accepts the device.
    bool accepts(Common::shared_ptr<Core::Device> device);
    // Subscribes the device with every named source that accepts it, keeping
    // one record per accepting source.
    void subscribe(Common::shared_ptr<Core::Device> device, Core::EventSubscriberPtr subscriber,
                   Core::EventContextPtr context);

private:
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;

    // The live device source of a name this handle counted, else null.
    Core::DeviceEventSource *countedDeviceSource(const std::string &name);

    SourceMap sources;
    Common::list<Record> subscriptions;
    // The entries whose use count this handle raised: only these are used and
    // released, so a name registered after the handle was made is left alone.
    Common::list<EventSourceRegistryEntry *> counted;
};

#endif
