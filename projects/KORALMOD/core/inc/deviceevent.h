#ifndef VARDEX_KORALMOD_DEVICEEVENT_H
#define VARDEX_KORALMOD_DEVICEEVENT_H

#include <string>

#include "attributesource.h"
#include "attributevalue.h"
#include "sharedptr.h"

namespace Core {

class Device;

// Marker base of everything that sends events.
class EventPublisher {
public:
    virtual ~EventPublisher() {}
};

// Receiver of device events. An event is an attribute store named by the
// Interface::KORALMod::Event identifiers; it lives only for the call. Called
// synchronously on the thread that found the change (a poller thread), with
// the event source's lock held.
class EventSubscriber {
public:
    virtual ~EventSubscriber() {}
    virtual void notifyEvent(AttributeSource &event) = 0;
};

} // namespace Core

// Turns the differences between two copies of a device tree into events: one
// per new device, per deleted device and per changed attribute, in pre-order
// (a device's own events before its children's; among siblings, the old
// devices in old order, then the added ones in new order). Keeps no state.
//
// The devices are read without taking their locks: both trees must belong to
// the calling thread (the poller's private copies).
class EventDelta : public Core::AttributePublisher, public Core::EventPublisher {
public:
    typedef Common::shared_ptr<Core::Device> DevicePtr;
    typedef Common::shared_ptr<Core::EventSubscriber> SubscriberPtr;

    ~EventDelta() override {}

    // Every change from oldTree to newTree (either may be null).
    void publishTreeDelta(const SubscriberPtr &subscriber, const DevicePtr &oldTree,
                          const DevicePtr &newTree);
    // One new-device event (oldDevice null) or deleted-device event (newDevice
    // null), carrying the device's attributes.
    void publishDeviceEvent(const SubscriberPtr &subscriber, const DevicePtr &oldDevice,
                            const DevicePtr &newDevice);
    // The changed-attribute events of one device present in both trees.
    // Removed and changed attributes are reported against the old copy, added
    // ones against the new copy. Two values without content count as equal
    // here, so an unchanged attribute never yields an event.
    void publishAttributeChanges(const SubscriberPtr &subscriber, const DevicePtr &oldDevice,
                                 const DevicePtr &newDevice);
    // Builds one event and hands it to the subscriber. With an empty
    // attributeName the device's own attributes come first. Pairs with an
    // empty text are left out.
    void publishEvent(const SubscriberPtr &subscriber, const DevicePtr &device,
                      const std::string &qualifier, const std::string &attributeName,
                      const Core::AttributeValue &oldValue, const Core::AttributeValue &newValue);

    // Whether a device event must report the attribute as changed: the values
    // differ by type or by the type's equality, unless both have no content.
    static bool isChanged(const Core::AttributeValue &oldValue,
                          const Core::AttributeValue &newValue);
};

#endif
