// Tree maintenance: attaching or merging discovered devices, removing
// subtrees, deep copies, and the two fixed re-enumerations Refresh and Reset.
#include "device.h"

#include "interfacekoralmod.h"

namespace Core {

namespace Ids = Interface::KORALMod::Device;

bool Device::AddDevice(DevicePtr fresh) {
    Lock lock(*m_mutex);
    if (fresh.isNull())
        return false;

    // The question is put to the fresh device; the first child in list order
    // that it recognises is merged into.
    DevicePtr twin = TwinOf(*fresh);

    if (twin.isNull()) {
        if (fresh->m_shareParentMutex)
            fresh->m_mutex = m_mutex;
        fresh->setDeletedMark(false);
        // Counted here as well, whatever a class's own AppendChild does.
        noteDeviceTreeChange();
        const bool appended = AppendChild(fresh);
        fresh->m_parent = this;
        // Children's ids are built from their parent's: known only now.
        fresh->addAttribute(
            AttributePair(Ids::ATTR_NAME_UNIQUE_ID, AttributeValue(fresh->UniqueId())));
        return appended;
    }

    // A rediscovered device: the existing child keeps its identity (object,
    // children, associations, operation lists, lock, parent) and takes over
    // what the fresh one brings.
    Common::shared_ptr<Mutex> twinMutex = twin->m_mutex;
    Lock twinLock(*twinMutex);
    twin->setDeletedMark(false);
    // The same object handed in again has nothing new, and copying a store
    // into itself would walk entries that are being replaced.
    if (twin.get() != fresh.get()) {
        twin->UpdateFrom(fresh);
        const AttributeSource &brought = *fresh;
        for (AttributeSource::const_iterator it = brought.attributesBegin();
             it != brought.attributesEnd(); ++it)
            twin->AttributeSource::addAttribute(*it);
    }
    twin->addAttribute(AttributePair(Ids::ATTR_NAME_UNIQUE_ID, AttributeValue(twin->UniqueId())));
    return false;
}

DeviceList::iterator Device::RemoveDevice(DevicePtr child) {
    Lock lock(*m_mutex);
    if (child.isNull())
        return ChildrenEnd();
    Common::shared_ptr<Mutex> childMutex = child->m_mutex;
    Lock childLock(*childMutex);
    RemoveAllChildren(child);
    // A removed subtree is never visited again, so nothing would strip its own
    // associations later: links among its devices (a controller listing its
    // drives, each drive listing the controller) would keep the whole subtree
    // alive for ever. Associations of devices still in the tree that list the
    // removed device keep it alive until they go.
    OperationReturnList ignored;
    child->RemoveAllAssociations(ignored, false);
    child->m_parent = nullptr;
    noteDeviceTreeChange();
    return EraseChild(child);
}

void Device::RemoveAllChildren(DevicePtr device) {
    if (device.isNull())
        return;
    Common::shared_ptr<Mutex> mutex = device->m_mutex;
    Lock lock(*mutex);
    DeviceList::iterator it = device->ChildrenBegin();
    while (it != device->ChildrenEnd()) {
        DevicePtr child = *it;
        if (child.isNull()) {
            ++it;
            continue;
        }
        child->setDeletedMark(true);
        it = device->RemoveDevice(child);
    }
}

DevicePtr Device::CloneTree(DevicePtr source) {
    if (source.isNull())
        return DevicePtr();
    Common::shared_ptr<Mutex> sourceMutex = source->m_mutex;
    Lock lock(*sourceMutex);

    DevicePtr copy = source->Clone();
    if (copy.isNull())
        return copy;
    // A class's copy constructor might have filled these; a copy starts bare.
    copy->m_parent = nullptr;
    copy->m_associations.clear();
    for (DeviceList::iterator it = copy->ChildrenBegin(); it != copy->ChildrenEnd();)
        it = copy->EraseChild(*it);

    // Hands a lock down a copied subtree: every device that shares its
    // parent's lock takes the new one, so the whole copy runs under the copy
    // root's lock as a tree built with AddDevice does.
    struct Locks {
        static void handDown(Device &parent, const Common::shared_ptr<Mutex> &mutex) {
            for (DeviceList::iterator it = parent.ChildrenBegin(); it != parent.ChildrenEnd(); ++it)
                if (!it->isNull() && (*it)->m_shareParentMutex) {
                    (*it)->m_mutex = mutex;
                    handDown(**it, mutex);
                }
        }
    };

    for (DeviceList::iterator it = source->ChildrenBegin(); it != source->ChildrenEnd(); ++it) {
        if (it->isNull())
            continue;
        DevicePtr childCopy = CloneTree(*it);
        if (childCopy.isNull())
            continue;
        childCopy->m_parent = copy.get();
        if (childCopy->m_shareParentMutex) {
            childCopy->m_mutex = copy->m_mutex;
            Locks::handDown(*childCopy, copy->m_mutex);
        }
        copy->AppendChild(childCopy);
    }
    return copy;
}

// Re-enumerates this device alone: its own read operations and association
// operations run, its discover operations are listed but not run, no child is
// marked (one already marked still goes).
OperationReturnList Device::Refresh() {
    class RefreshPredicate : public ReenumeratePredicate {
    public:
        bool RunDiscoverOperation(DevicePtr, const std::string &) override { return false; }
        bool Recurse(DevicePtr, bool) override { return false; }
        bool MarkChildrenStale(DevicePtr) override { return false; }
    };
    // Reenumerate takes the re-enumeration mutex and then the device lock.
    // Holding the device lock here first would take the two in the opposite
    // order and deadlock against a Reenumerate on another thread.
    RefreshPredicate predicate;
    return Reenumerate(predicate);
}

// Runs nothing: drops every stale-candidate child at every level, strips the
// associations, re-lists read and discover availability and lists no write
// operation.
OperationReturnList Device::Reset() {
    class ResetPredicate : public ReenumeratePredicate {
    public:
        bool RunAssociationOperation(DevicePtr, const std::string &) override { return false; }
        bool RunDiscoverOperation(DevicePtr, const std::string &) override { return false; }
        bool RunReadOperation(DevicePtr, const std::string &) override { return false; }
        bool RunWriteFilter(DevicePtr, const std::string &) override { return false; }
    };
    // Same lock order as Refresh.
    ResetPredicate predicate;
    return Reenumerate(predicate);
}

} // namespace Core
