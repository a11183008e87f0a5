#include "devicecomposite.h"

namespace Core {

DeviceComposite::DeviceComposite()
    : Device(), m_children(), m_entries(), m_twinKeys(), m_walkChildren(false) {}

DeviceComposite::DeviceComposite(const DeviceComposite &other)
    : Device(other), m_children(), m_entries(), m_twinKeys(), m_walkChildren(false) {}

DeviceComposite::~DeviceComposite() {
    OperationReturnList ignored;
    RemoveAllAssociations(ignored, true);
    for (DeviceList::iterator it = m_children.begin(); it != m_children.end(); ++it)
        if (!it->isNull() && (*it)->m_parent == this)
            (*it)->m_parent = nullptr;
    releaseChangeOrder();
    m_children.clear();
}

DeviceList::iterator DeviceComposite::ChildrenBegin() { return m_children.begin(); }

DeviceList::iterator DeviceComposite::ChildrenEnd() { return m_children.end(); }

DeviceList::iterator DeviceComposite::insertChild(DeviceList::iterator position,
                                                  const DevicePtr &child) {
    DeviceList::iterator entry = m_children.insert(position, child);
    noteChildInserted(child.get());
    if (m_walkChildren)
        return entry;
    // An empty entry is found only by walking.
    if (child.isNull()) {
        m_walkChildren = true;
        return entry;
    }
    // An entry put before the one kept for the same object or key would be
    // the first: such lists are walked from now on.
    if (!m_entries.emplace(child.get(), entry).second) {
        m_walkChildren = true;
        return entry;
    }
    const std::string key = child->TwinKey();
    if (!key.empty() && !m_twinKeys.emplace(key, entry).second)
        m_walkChildren = true;
    return entry;
}

bool DeviceComposite::AppendChild(DevicePtr child) {
    noteDeviceTreeChange();
    insertChild(m_children.end(), child);
    return true;
}

DeviceList::iterator DeviceComposite::EraseChild(DevicePtr child) {
    noteDeviceTreeChange();
    if (!m_walkChildren && !child.isNull()) {
        std::unordered_map<const Device *, DeviceList::iterator>::iterator found =
            m_entries.find(child.get());
        if (found == m_entries.end())
            return m_children.end();
        const DeviceList::iterator entry = found->second;
        m_entries.erase(found);
        std::unordered_map<std::string, DeviceList::iterator>::iterator keyed =
            m_twinKeys.find(child->TwinKey());
        if (keyed != m_twinKeys.end() && keyed->second == entry)
            m_twinKeys.erase(keyed);
        const DeviceList::iterator next = m_children.erase(entry);
        noteChildErased(child.get(), false);
        return next;
    }
    for (DeviceList::iterator it = m_children.begin(); it != m_children.end(); ++it)
        if (it->get() == child.get()) {
            const DeviceList::iterator next = m_children.erase(it);
            // An object listed twice keeps its place in the change order.
            bool stillListed = false;
            for (DeviceList::iterator rest = m_children.begin();
                 !stillListed && rest != m_children.end(); ++rest)
                stillListed = rest->get() == child.get();
            noteChildErased(child.get(), stillListed);
            return next;
        }
    return m_children.end();
}

DevicePtr DeviceComposite::TwinOf(Device &fresh) {
    const std::string key = fresh.TwinKey();
    if (m_walkChildren || key.empty())
        return Device::TwinOf(fresh);
    // Every child fresh recognises has its key: the one kept is the only
    // candidate.
    std::unordered_map<std::string, DeviceList::iterator>::iterator found = m_twinKeys.find(key);
    if (found == m_twinKeys.end() || !fresh.IsSameDevice(found->second->get()))
        return DevicePtr();
    return *found->second;
}

DevicePtr DeviceComposite::SharedChild(const Device *child) {
    if (m_walkChildren)
        return Device::SharedChild(child);
    std::unordered_map<const Device *, DeviceList::iterator>::iterator found =
        m_entries.find(child);
    return found == m_entries.end() ? DevicePtr() : *found->second;
}

} // namespace Core
