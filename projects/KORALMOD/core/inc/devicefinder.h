#ifndef VARDEX_KORALMOD_DEVICEFINDER_H
#define VARDEX_KORALMOD_DEVICEFINDER_H

#include <string>

#include "attributevalue.h"
#include "device.h"
#include "filter.h"
#include "list.h"
#include "sharedptr.h"

namespace Core {

// Collects the devices whose attributes have given values, from a start
// device upwards through its parents (DIRECTION_UP) or downwards through its
// descendants, depth first in child-list order (DIRECTION_DOWN). Any other
// direction tests the start device only. Devices that are not valid (marked
// deleted) are skipped together with everything reached through them.
//
// A device matches when every criterion holds: each attribute criterion names
// an attribute the device has whose text equals the criterion value's text
// (so the number 5 matches the text "5"; an empty text still needs the
// attribute), each required operation is offered, each required filter finds
// the device available, each required association is held. With no criteria
// every visited device matches.
//
// The finder takes no lock of its own; each device call locks that device for
// its own duration, so callers search trees that nobody changes meanwhile.
class DeviceFinder {
public:
    enum Direction { DIRECTION_UP = 1, DIRECTION_DOWN = 2 };

    explicit DeviceFinder(const Common::shared_ptr<Device> &start);
    virtual ~DeviceFinder();

    // One expected value per attribute name: a later one replaces the earlier.
    void addCriterion(const AttributePair &criterion);
    void addCriterion(const std::string &name, const AttributeValue &value);
    void addOperationCriterion(const std::string &operationName);
    void addAssociationCriterion(const std::string &associationName);
    void addFilterCriterion(const Common::shared_ptr<Filter> &filter);

    // Appends the matches in visiting order; the list is not emptied first.
    void find(DeviceList &found, int direction);
    // The first match in visiting order (upwards the nearest one), or null.
    // Skips devices that are not valid also in a DeletedDeviceFinder.
    Common::shared_ptr<Device> findFirst(int direction);

    // One step of the collection: tests the device, then goes on to its parent
    // or its children through this same (virtual) step.
    virtual void search(Common::shared_ptr<Device> device, DeviceList &found, int direction);
    bool matches(Common::shared_ptr<Device> device);

protected:
    // search without the validity test, for the variants that want deleted
    // devices too.
    void searchFrom(const Common::shared_ptr<Device> &device, DeviceList &found, int direction);

private:
    DeviceFinder(const DeviceFinder &);
    DeviceFinder &operator=(const DeviceFinder &);

    Common::shared_ptr<Device> firstFrom(const Common::shared_ptr<Device> &device, int direction);

    Common::shared_ptr<Device> m_start;
    AttributeMap m_criteria;
    Common::list<std::string> m_operations;
    Common::list<std::string> m_associations;
    Common::list<Common::shared_ptr<Filter>> m_filters;
};

// A finder that also visits devices marked deleted and searches below them.
// Its findFirst is the DeviceFinder's and still skips them.
class DeletedDeviceFinder : public DeviceFinder {
public:
    explicit DeletedDeviceFinder(const Common::shared_ptr<Device> &start);
    ~DeletedDeviceFinder() override;

    void search(Common::shared_ptr<Device> device, DeviceList &found, int direction) override;
};

} // namespace Core

#endif
