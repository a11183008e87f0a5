#include "devicefinder.h"

namespace Core {

DeviceFinder::DeviceFinder(const Common::shared_ptr<Device> &start) : m_start(start) {}

DeviceFinder::~DeviceFinder() {}

void DeviceFinder::addCriterion(const AttributePair &criterion) { m_criteria.insert(criterion); }

void DeviceFinder::addCriterion(const std::string &name, const AttributeValue &value) {
    m_criteria.insert(AttributePair(name, value));
}

void DeviceFinder::addOperationCriterion(const std::string &operationName) {
    m_operations.push_back(operationName);
}

void DeviceFinder::addAssociationCriterion(const std::string &associationName) {
    m_associations.push_back(associationName);
}

void DeviceFinder::addFilterCriterion(const Common::shared_ptr<Filter> &filter) {
    m_filters.push_back(filter);
}

void DeviceFinder::find(DeviceList &found, int direction) { search(m_start, found, direction); }

Common::shared_ptr<Device> DeviceFinder::findFirst(int direction) {
    return firstFrom(m_start, direction);
}

bool DeviceFinder::matches(Common::shared_ptr<Device> device) {
    if (device.isNull())
        return false;

    // The first criterion that fails decides. Names are looked up by their
    // keys, and texts compared in place where the values hold std::string.
    std::string wantedScratch;
    std::string heldScratch;
    for (AttributeMap::iterator it = m_criteria.begin(); it != m_criteria.end(); ++it) {
        if (!device->hasAttribute(it->first))
            return false;
        if (device->getAttributeText(it->first, heldScratch) != it->second.text(wantedScratch))
            return false;
    }

    for (Common::list<std::string>::iterator it = m_operations.begin(); it != m_operations.end();
         ++it)
        if (!device->HasOperation(*it))
            return false;

    for (Common::list<Common::shared_ptr<Filter>>::iterator it = m_filters.begin();
         it != m_filters.end(); ++it) {
        if (it->isNull() || !(*it)->apply(device).available)
            return false;
    }

    for (Common::list<std::string>::iterator it = m_associations.begin();
         it != m_associations.end(); ++it)
        if (!device->HasAssociation(*it))
            return false;

    return true;
}

void DeviceFinder::search(Common::shared_ptr<Device> device, DeviceList &found, int direction) {
    if (device.isNull() || !device->IsValid())
        return;
    searchFrom(device, found, direction);
}

void DeviceFinder::searchFrom(const Common::shared_ptr<Device> &device, DeviceList &found,
                              int direction) {
    if (device.isNull())
        return;
    if (matches(device))
        found.push_back(device);

    if (direction == DIRECTION_UP) {
        if (device->HasParent())
            search(device->GetParent(), found, direction);
    } else if (direction == DIRECTION_DOWN) {
        DeviceList::iterator end = device->ChildrenEnd();
        for (DeviceList::iterator it = device->ChildrenBegin(); it != end; ++it)
            search(*it, found, direction);
    }
}

Common::shared_ptr<Device> DeviceFinder::firstFrom(const Common::shared_ptr<Device> &device,
                                                   int direction) {
    if (device.isNull() || !device->IsValid())
        return Common::shared_ptr<Device>();
    if (matches(device))
        return device;

    if (direction == DIRECTION_UP) {
        if (device->HasParent())
            return firstFrom(device->GetParent(), direction);
    } else if (direction == DIRECTION_DOWN) {
        DeviceList::iterator end = device->ChildrenEnd();
        for (DeviceList::iterator it = device->ChildrenBegin(); it != end; ++it) {
            Common::shared_ptr<Device> first = firstFrom(*it, direction);
            if (!first.isNull())
                return first;
        }
    }
    return Common::shared_ptr<Device>();
}

DeletedDeviceFinder::DeletedDeviceFinder(const Common::shared_ptr<Device> &start)
    : DeviceFinder(start) {}

DeletedDeviceFinder::~DeletedDeviceFinder() {}

void DeletedDeviceFinder::search(Common::shared_ptr<Device> device, DeviceList &found,
                                 int direction) {
    searchFrom(device, found, direction);
}

} // namespace Core
