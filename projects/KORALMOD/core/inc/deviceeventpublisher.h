#ifndef VARDEX_KORALMOD_DEVICEEVENTPUBLISHER_H
#define VARDEX_KORALMOD_DEVICEEVENTPUBLISHER_H

#include "deviceassociation.h"
#include "list.h"
#include "sharedptr.h"

namespace Core {

// The device subscribers that hear of every device about to be re-enumerated.
// Reenumerate calls notify on its own thread, under the re-enumeration mutex
// and the device lock, before any pass runs. Nothing here locks: subscribers
// are added before any re-enumeration can run on another thread, and they
// must not wait for other threads that need the tree.
class DeviceEventPublisher {
public:
    typedef Common::shared_ptr<DeviceSubscriber> SubscriberPtr;

    DeviceEventPublisher();
    virtual ~DeviceEventPublisher();

    // The same subscriber object is listed.
    bool isSubscribed(const SubscriberPtr &subscriber) const;
    // Appends unless already listed; an empty pointer is not kept.
    void subscribe(const SubscriberPtr &subscriber);
    // Calls AddDevice with the device on every subscriber, in subscription
    // order; the answers are dropped.
    void notify(const Common::shared_ptr<Device> &device);

    // In subscription order, without duplicates. Nothing removes entries.
    Common::list<SubscriberPtr> subscribers;

private:
    DeviceEventPublisher(const DeviceEventPublisher &) = delete;
    DeviceEventPublisher &operator=(const DeviceEventPublisher &) = delete;
};

// The process-wide publisher that Device::SubscribeDeviceEvent fills and
// Device::Reenumerate notifies. Made on first use, released at exit.
const Common::shared_ptr<DeviceEventPublisher> &eventPublisher();

} // namespace Core

#endif
