#include "devicecomposite.h"

namespace Core {

DeviceComposite::DeviceComposite() : Device(), m_children() {}

DeviceComposite::DeviceComposite(const DeviceComposite &other) : Device(other), m_children() {}

DeviceComposite::~DeviceComposite() {
    OperationReturnList ignored;
    RemoveAllAssociations(ignored, true);
    for (DeviceList::iterator it = m_children.begin(); it != m_children.end(); ++it)
        if (!it->isNull() && (*it)->m_parent == this)
            (*it)->m_parent = nullptr;
    m_children.clear();
}

DeviceList::iterator DeviceComposite::ChildrenBegin() { return m_children.begin(); }

DeviceList::iterator DeviceComposite::ChildrenEnd() { return m_children.end(); }

bool DeviceComposite::AppendChild(DevicePtr child) {
    noteDeviceTreeChange();
    m_children.push_back(child);
    return true;
}

DeviceList::iterator DeviceComposite::EraseChild(DevicePtr child) {
    noteDeviceTreeChange();
    for (DeviceList::iterator it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child.get())
            return m_children.erase(it);
    return m_children.end();
}

} // namespace Core
