#include "deviceevent.h"

#include "commontime.h"
#include "device.h"
#include "interfacekoralmod.h"
#include "list.h"

namespace KM = Interface::KORALMod;

namespace {

void publishText(Core::AttributeSource &event, const char *name, const std::string &text) {
    Core::AttributePublisher::publishAttribute(
        event, Core::AttributePair(name, Core::AttributeValue(text)), false);
}

} // namespace

bool EventDelta::isChanged(const Core::AttributeValue &oldValue,
                           const Core::AttributeValue &newValue) {
    // Value equality is false when either side has no content, so an
    // attribute whose value is empty would otherwise be reported as changed
    // at every comparison, with neither an old nor a new value to show.
    if (oldValue.empty() && newValue.empty())
        return false;
    return oldValue != newValue;
}

void EventDelta::publishTreeDelta(const SubscriberPtr &subscriber, const DevicePtr &oldTree,
                                  const DevicePtr &newTree) {
    if (oldTree.isNull() && newTree.isNull())
        return;
    if (oldTree.isNull())
        publishDeviceEvent(subscriber, oldTree, newTree);
    else if (newTree.isNull())
        publishDeviceEvent(subscriber, oldTree, newTree);
    else if (oldTree->IsSameDevice(newTree.get()))
        publishAttributeChanges(subscriber, oldTree, newTree);

    // The new children not yet paired with an old one.
    Core::DeviceList pending;
    if (!newTree.isNull())
        for (Core::DeviceList::iterator it = newTree->ChildrenBegin(); it != newTree->ChildrenEnd();
             ++it)
            pending.push_back(*it);

    if (!oldTree.isNull()) {
        for (Core::DeviceList::iterator it = oldTree->ChildrenBegin(); it != oldTree->ChildrenEnd();
             ++it) {
            DevicePtr oldChild = *it;
            DevicePtr match;
            for (Core::DeviceList::iterator p = pending.begin(); p != pending.end(); ++p) {
                if (oldChild->IsSameDevice(p->get())) {
                    match = *p;
                    pending.erase(p);
                    break;
                }
            }
            publishTreeDelta(subscriber, oldChild, match);
        }
    }

    for (Core::DeviceList::iterator p = pending.begin(); p != pending.end(); ++p)
        publishTreeDelta(subscriber, DevicePtr(), *p);
}

void EventDelta::publishDeviceEvent(const SubscriberPtr &subscriber, const DevicePtr &oldDevice,
                                    const DevicePtr &newDevice) {
    const Core::AttributeValue none((std::string()));
    if (oldDevice.isNull())
        publishEvent(subscriber, newDevice, KM::Event::ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE,
                     std::string(), none, none);
    else
        publishEvent(subscriber, oldDevice, KM::Event::ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE,
                     std::string(), none, none);
}

void EventDelta::publishAttributeChanges(const SubscriberPtr &subscriber,
                                         const DevicePtr &oldDevice, const DevicePtr &newDevice) {
    const Core::AttributeValue none;
    const char *changed = KM::Event::ATTR_VALUE_EVENT_QUALIFIER_CHANGED_DEVICE;

    Core::AttributeMap remaining;
    for (Core::AttributeSource::iterator it = newDevice->attributesBegin();
         it != newDevice->attributesEnd(); ++it)
        remaining.insert(*it);

    for (Core::AttributeSource::iterator it = oldDevice->attributesBegin();
         it != oldDevice->attributesEnd(); ++it) {
        Core::AttributeMap::iterator found = remaining.find(it->first);
        if (found == remaining.end()) {
            publishEvent(subscriber, oldDevice, changed, it->first, it->second, none);
            continue;
        }
        if (isChanged(it->second, found->second))
            publishEvent(subscriber, oldDevice, changed, it->first, it->second, found->second);
        remaining.erase(it->first);
    }

    for (Core::AttributeMap::iterator it = remaining.begin(); it != remaining.end(); ++it)
        publishEvent(subscriber, newDevice, changed, it->first, none, it->second);
}

void EventDelta::publishEvent(const SubscriberPtr &subscriber, const DevicePtr &device,
                              const std::string &qualifier, const std::string &attributeName,
                              const Core::AttributeValue &oldValue,
                              const Core::AttributeValue &newValue) {
    if (subscriber.isNull() || device.isNull())
        return;
    Core::AttributeSource event;
    if (attributeName.empty())
        for (Core::AttributeSource::iterator it = device->attributesBegin();
             it != device->attributesEnd(); ++it)
            publishAttribute(event, *it, false);

    publishText(event, KM::Event::ATTR_NAME_EVENT_TIME_STAMP, Common::time().toString());
    publishText(event, KM::Event::ATTR_NAME_TYPE,
                device->getAttributeAsString(KM::Device::ATTR_NAME_TYPE));
    publishText(event, KM::Event::ATTR_NAME_EVENT_QUALIFIER, qualifier);
    publishText(event, KM::Event::ATTR_NAME_UNIQUE_ID,
                device->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID));
    publishText(event, KM::Event::ATTR_NAME_ATTR_NAME, attributeName);
    publishAttribute(event, Core::AttributePair(KM::Event::ATTR_NAME_OLD_VALUE, oldValue), false);
    publishAttribute(event, Core::AttributePair(KM::Event::ATTR_NAME_NEW_VALUE, newValue), false);

    subscriber->notifyEvent(event);
}
