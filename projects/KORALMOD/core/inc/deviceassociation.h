#ifndef VARDEX_KORALMOD_DEVICEASSOCIATION_H
#define VARDEX_KORALMOD_DEVICEASSOCIATION_H

#include <string>

#include "list.h"
#include "sharedptr.h"

namespace Core {

class Device;

typedef Common::list<Common::shared_ptr<Device>> DeviceList;

// Receiver of devices: a device takes children through it, an association
// its members.
class DeviceSubscriber {
public:
    virtual ~DeviceSubscriber() {}
    virtual bool AddDevice(Common::shared_ptr<Device> device) = 0;
    // Returns the position after the removed entry.
    virtual DeviceList::iterator RemoveDevice(Common::shared_ptr<Device> device) = 0;
};

// A named list of devices kept on a device ("ASSOCIATION_DATA_DRIVE", ...),
// besides the parent-child tree. The association holds shared references, so
// a listed device stays alive while it is listed, also after it left the tree.
// Nothing here locks: the holding device's lock guards it.
class DeviceAssociation : public DeviceSubscriber {
public:
    explicit DeviceAssociation(const std::string &name);
    ~DeviceAssociation() override;

    std::string name() const;

    DeviceList::iterator devicesBegin();
    DeviceList::iterator devicesEnd();
    DeviceList::const_iterator devicesBegin() const;
    DeviceList::const_iterator devicesEnd() const;
    unsigned long deviceCount() const;

    // Appends without a duplicate test; always true.
    bool AddDevice(Common::shared_ptr<Device> device) override;
    // Unlinks the first entry holding the same device object and returns the
    // position after it; the end position when the device is not listed.
    DeviceList::iterator RemoveDevice(Common::shared_ptr<Device> device) override;

private:
    DeviceAssociation(const DeviceAssociation &);
    DeviceAssociation &operator=(const DeviceAssociation &);

    std::string m_name;
    DeviceList m_devices;
};

} // namespace Core

#endif
