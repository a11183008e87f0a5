#include "eventsource.h"

#include "device.h"

namespace {

typedef Common::Synchronization::RecursiveProcessMutex RegistryMutex;
typedef Common::Synchronization::ScopedMutexLock<RegistryMutex> RegistryLock;

bool isCounted(const Common::list<EventSourceRegistryEntry *> &counted,
               const EventSourceRegistryEntry *entry) {
    for (Common::list<EventSourceRegistryEntry *>::const_iterator it = counted.begin();
         it != counted.end(); ++it)
        if (*it == entry)
            return true;
    return false;
}

} // namespace

EventSourceRegistry &eventSourceRegistry() {
    static EventSourceRegistry registry;
    return registry;
}

Common::shared_ptr<RegistryMutex> &eventSourceRegistryMutex() {
    static Common::shared_ptr<RegistryMutex> mutex(new RegistryMutex());
    return mutex;
}

void registerEventSourceCreator(const std::string &name,
                                Common::shared_ptr<EventSourceCreatorBase> &creator) {
    RegistryLock lock(*eventSourceRegistryMutex());
    EventSourceRegistryEntry *found = nullptr;
    if (findEventSource(name, found))
        return;
    EventSourceRegistryEntry entry;
    entry.name = name;
    entry.creator = creator;
    eventSourceRegistry().push_back(entry);
}

bool findEventSource(const std::string &name, EventSourceRegistryEntry *&entry) {
    RegistryLock lock(*eventSourceRegistryMutex());
    EventSourceRegistry &registry = eventSourceRegistry();
    for (EventSourceRegistry::iterator it = registry.begin(); it != registry.end(); ++it) {
        if (it->name == name) {
            entry = &*it;
            return true;
        }
    }
    return false;
}

Common::shared_ptr<EventSubscription> EventSubscription::create(const SourceMap &sources) {
    RegistryLock lock(*eventSourceRegistryMutex());
    return Common::shared_ptr<EventSubscription>(new EventSubscription(sources));
}

EventSubscription::EventSubscription(const SourceMap &wanted)
    : sources(wanted), subscriptions(), counted() {
    RegistryLock lock(*eventSourceRegistryMutex());
    for (SourceMap::iterator it = sources.begin(); it != sources.end(); ++it) {
        EventSourceRegistryEntry *entry = nullptr;
        if (!findEventSource(it->first, entry))
            continue;
        if (entry->useCount == 0)
            entry->instance = entry->creator.isNull() ? nullptr : entry->creator->create();
        ++entry->useCount;
        counted.push_back(entry);
    }
}

Core::DeviceEventSource *EventSubscription::countedDeviceSource(const std::string &name) {
    EventSourceRegistryEntry *entry = nullptr;
    if (!findEventSource(name, entry) || !isCounted(counted, entry) || entry->instance == nullptr)
        return nullptr;
    return dynamic_cast<Core::DeviceEventSource *>(entry->instance);
}

bool EventSubscription::accepts(Common::shared_ptr<Core::Device> device) {
    RegistryLock lock(*eventSourceRegistryMutex());
    for (SourceMap::iterator it = sources.begin(); it != sources.end(); ++it) {
        Core::DeviceEventSource *source = countedDeviceSource(it->first);
        if (source != nullptr && source->accepts(device))
            return true;
    }
    return false;
}

void EventSubscription::subscribe(Common::shared_ptr<Core::Device> device,
                                  Core::EventSubscriberPtr subscriber,
                                  Core::EventContextPtr context) {
    RegistryLock lock(*eventSourceRegistryMutex());
    for (SourceMap::iterator it = sources.begin(); it != sources.end(); ++it) {
        Core::DeviceEventSource *source = countedDeviceSource(it->first);
        if (source == nullptr || !source->accepts(device))
            continue;
        Record record;
        record.device = device;
        record.subscriber = subscriber;
        subscriptions.push_back(record);
        source->subscribe(it->second, device, subscriber, context);
    }
}

EventSubscription::~EventSubscription() {
    RegistryLock lock(*eventSourceRegistryMutex());
    for (SourceMap::iterator it = sources.begin(); it != sources.end(); ++it) {
        EventSourceRegistryEntry *entry = nullptr;
        if (!findEventSource(it->first, entry) || !isCounted(counted, entry))
            continue;
        Core::DeviceEventSource *source =
            entry->instance == nullptr ? nullptr
                                       : dynamic_cast<Core::DeviceEventSource *>(entry->instance);
        if (source != nullptr)
            for (Common::list<Record>::iterator r = subscriptions.begin(); r != subscriptions.end();
                 ++r)
                if (source->accepts(r->device))
                    source->unsubscribe(r->device, r->subscriber);
        if (entry->useCount > 0 && --entry->useCount == 0) {
            delete entry->instance;
            entry->instance = nullptr;
        }
    }
}
