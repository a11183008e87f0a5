// Tree maintenance: attaching, removing and copying devices, Refresh, Reset.
//
// PROVISIONAL: minimal bodies until the tree-maintenance unit is written;
// that unit replaces this whole file. AddDevice attaches without looking for
// a twin to merge into, RemoveDevice detaches only the child itself,
// CloneTree copies the source device without its children, and Refresh and
// Reset run nothing.
#include "device.h"

#include "interfacekoralmod.h"

namespace Core {

bool Device::AddDevice(DevicePtr fresh) {
    Lock lock(*m_mutex);
    if (fresh.isNull())
        return false;
    if (fresh->m_shareParentMutex)
        fresh->m_mutex = m_mutex;
    fresh->m_deleted = false;
    const bool appended = AppendChild(fresh);
    fresh->m_parent = this;
    fresh->addAttribute(AttributePair(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID,
                                      AttributeValue(fresh->UniqueId())));
    return appended;
}

DeviceList::iterator Device::RemoveDevice(DevicePtr child) {
    Lock lock(*m_mutex);
    if (child.isNull())
        return ChildrenEnd();
    Lock childLock(*child->m_mutex);
    child->m_parent = nullptr;
    return EraseChild(child);
}

void Device::RemoveAllChildren(DevicePtr) {}

DevicePtr Device::CloneTree(DevicePtr source) {
    if (source.isNull())
        return DevicePtr();
    Lock lock(*source->m_mutex);
    return source->Clone();
}

OperationReturnList Device::Refresh() {
    Lock lock(*m_mutex);
    return OperationReturnList();
}

OperationReturnList Device::Reset() {
    Lock lock(*m_mutex);
    return OperationReturnList();
}

} // namespace Core
