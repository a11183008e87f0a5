#include "deviceassociation.h"

namespace Core {

DeviceAssociation::DeviceAssociation(const std::string &name) : m_name(name) {}

DeviceAssociation::~DeviceAssociation() {}

std::string DeviceAssociation::name() const { return m_name; }

DeviceList::iterator DeviceAssociation::devicesBegin() { return m_devices.begin(); }
DeviceList::iterator DeviceAssociation::devicesEnd() { return m_devices.end(); }
DeviceList::const_iterator DeviceAssociation::devicesBegin() const { return m_devices.begin(); }
DeviceList::const_iterator DeviceAssociation::devicesEnd() const { return m_devices.end(); }

unsigned long DeviceAssociation::deviceCount() const { return m_devices.size(); }

bool DeviceAssociation::AddDevice(Common::shared_ptr<Device> device) {
    m_devices.push_back(device);
    return true;
}

DeviceList::iterator DeviceAssociation::RemoveDevice(Common::shared_ptr<Device> device) {
    for (DeviceList::iterator it = m_devices.begin(); it != m_devices.end(); ++it)
        if (it->get() == device.get())
            return m_devices.erase(it);
    return m_devices.end();
}

} // namespace Core
