#ifndef VARDEX_KORALMOD_DEVICE_H
#define VARDEX_KORALMOD_DEVICE_H

#include <functional>
#include <string>

#include "attributesource.h"
#include "deviceassociation.h"
#include "deviceoperation.h"
#include "list.h"
#include "operationcontext.h"
#include "operationreturn.h"
#include "sharedptr.h"
#include "synchronization.h"

namespace Core {

class VisitorDevice;

typedef Common::shared_ptr<Device> DevicePtr;
typedef Common::shared_ptr<DeviceAssociation> DeviceAssociationPtr;
typedef Common::list<DeviceAssociationPtr> AssociationList;
// One record per operation that a filter refused on a device: the filter's
// reason attributes plus ATTR_NAME_OPERATION_NAME.
typedef Common::list<Common::shared_ptr<AttributeSource>> UnavailableOperationList;

// Receiver of associations: a device keeps its associations through it.
class DeviceAssociationSubscriber {
public:
    virtual ~DeviceAssociationSubscriber() {}
    virtual bool AddAssociation(DeviceAssociationPtr association) = 0;
    // Returns the position after the removed entry.
    virtual AssociationList::iterator RemoveAssociation(DeviceAssociationPtr association) = 0;
};

// What operations are run on: the available operations and the accept step
// of the visitor dispatch, which every concrete device class implements.
class OperationSource {
public:
    virtual OperationList::iterator OperationsBegin() = 0;
    virtual OperationList::iterator OperationsEnd() = 0;
    virtual bool HasOperation(const std::string &name) = 0;
    virtual DeviceOperationPtr GetOperation(const std::string &name) = 0;
    virtual ~OperationSource() {}
    // Starts from ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE; when the visitor
    // is not null and implements the class's visitor interface, calls its
    // visit with the device as that class and assigns the result over it.
    virtual OperationReturn Perform(VisitorDevice *visitor) = 0;
};

// A node of the device tree. All tree logic lives here; device classes derive
// from DeviceComposite through Common::CloneableInherit and supply identity
// (BuildUniqueId, IsSameDevice), copying, and the accept step (Perform).
//
// Locking: every operation below holds the device's recursive mutex for its
// whole call, except BuildUniqueId, Clone, IsStaleCandidate, the default
// UpdateFrom and the children-list primitives of DeviceComposite. A device
// attached to a parent takes over the parent's mutex (when
// m_shareParentMutex is set, the default), so one tree runs under one lock.
// Re-enumerations first take the process-wide reenumMutex, then the device
// mutex.
//
// Attribute reads of the AttributeSource base take no lock, and even lookups
// write (the attribute map's lookup memory): code that reads a device's
// attributes while another thread may use the tree holds the device lock.
class Device : public AttributePublisher,
               public AttributeSource,
               public DeviceSubscriber,
               public DeviceAssociationSubscriber,
               public OperationSource {
public:
    typedef Common::Synchronization::RecursiveProcessMutex Mutex;
    typedef Common::Synchronization::ScopedMutexLock<Mutex> Lock;

    // The policy of one re-enumeration: which operations run, where the walk
    // descends, whether children may be dropped. The defaults run everything.
    class ReenumeratePredicate {
    public:
        virtual ~ReenumeratePredicate() {}
        virtual bool RunAssociationOperation(DevicePtr, const std::string &) { return true; }
        virtual bool RunDiscoverOperation(DevicePtr, const std::string &) { return true; }
        virtual bool RunReadOperation(DevicePtr, const std::string &) { return true; }
        // fromPass: asked by a pass (true) or by the association strip (false).
        virtual bool Recurse(DevicePtr, bool) { return true; }
        virtual bool SkipWriteOperations() { return false; }
        virtual bool RunWriteFilter(DevicePtr, const std::string &) { return true; }
        virtual bool MarkChildrenStale(DevicePtr) { return true; }
    };

    // Serialises all re-enumerations of the process. Plain, not recursive:
    // an operation run by a pass must not start another re-enumeration.
    static Common::shared_ptr<Common::Synchronization::ProcessMutex> reenumMutex;

    Device();
    // Copies the attributes and m_shareParentMutex only: the copy has a mutex
    // of its own, no parent, no operations, records or associations.
    Device(const Device &other);
    virtual ~Device() = 0;

    virtual bool IsValid();
    virtual bool HasParent();
    // The parent's own GetSharedThis; empty without a parent.
    virtual DevicePtr GetParent();
    // No children here: an empty range.
    virtual DeviceList::iterator ChildrenBegin();
    virtual DeviceList::iterator ChildrenEnd();
    // Post-order: every child's Accept in list order, then the visitor's
    // visit of this device. The visits' results are dropped.
    virtual void Accept(VisitorDevice &visitor);
    // Some child for which device's IsSameDevice answers true.
    virtual bool HasChild(DevicePtr device);
    // The first child in list order for which fresh's IsSameDevice answers
    // true, skipping empty entries; empty when there is none.
    virtual DevicePtr TwinOf(Device &fresh);
    // The first entry of the children list that holds this very object;
    // empty when it is not a child.
    virtual DevicePtr SharedChild(const Device *child);
    // What BuildUniqueId builds now; nothing is cached.
    virtual std::string UniqueId();
    // True for any device here; every concrete class compares its keys.
    virtual bool IsSameDevice(const Device *other);
    // A text equal for every two devices of which one's IsSameDevice answers
    // true for the other, and that stays what it is while the device lives,
    // so that a parent finds the twin of a fresh device by it. Empty here and
    // in every class that gives none: their twins are searched child by child.
    virtual std::string TwinKey() const;
    // The shared pointer in the parent's children list that holds this
    // device; empty without a parent. The module root overrides it.
    virtual DevicePtr GetSharedThis();

    // The begin and lookup queries first evaluate pending write operations.
    virtual UnavailableOperationList::iterator UnavailableOperationsBegin();
    virtual UnavailableOperationList::iterator UnavailableOperationsEnd();
    virtual bool HasUnavailableOperation(const std::string &name);
    // The first record whose ATTR_NAME_OPERATION_NAME is name, else empty.
    virtual Common::shared_ptr<AttributeSource> GetUnavailableOperation(const std::string &name);
    OperationList::iterator OperationsBegin() override;
    OperationList::iterator OperationsEnd() override;
    bool HasOperation(const std::string &name) override;
    // The first available operation of that name (the shared object itself).
    DeviceOperationPtr GetOperation(const std::string &name) override;
    virtual AssociationList::iterator AssociationsBegin();
    virtual AssociationList::iterator AssociationsEnd();
    virtual bool HasAssociation(const std::string &name);

    // Runs the operation on this device: ATTR_VALUE_STATUS_DEVICE_DELETED
    // without running it when the device is marked deleted; clears the
    // operation's arguments in every case; adds ATTR_NAME_UNIQUE_ID and
    // ATTR_NAME_OPERATION_NAME. Logs (mask 1) the run and, for a failure,
    // every result attribute.
    virtual OperationReturn PerformOperation(DeviceOperationPtr operation);

    // Re-enumeration and tree maintenance (devicereenumerate.cpp and
    // devicetree.cpp).
    virtual OperationReturnList Refresh();
    virtual void UpdateOperationLists();
    virtual OperationReturnList Reset();
    virtual OperationReturnList Reenumerate(ReenumeratePredicate &predicate);
    // Takes over cached private data from a freshly discovered twin; nothing here.
    virtual void UpdateFrom(DevicePtr fresh);
    virtual OperationReturnList ReenumerateBody(ReenumeratePredicate &predicate);
    bool AddDevice(DevicePtr fresh) override;
    DeviceList::iterator RemoveDevice(DevicePtr child) override;

    // Replaces an association of the same name; keeps it only when it holds
    // at least one device.
    bool AddAssociation(DeviceAssociationPtr association) override;
    // Unlinks this very association object; the end position when absent.
    AssociationList::iterator RemoveAssociation(DeviceAssociationPtr association) override;

    virtual std::string BuildUniqueId() = 0;
    // Supplied by Common::CloneableInherit.
    virtual DevicePtr Clone() = 0;
    // True: the device may be marked deleted before its parent's discovery
    // runs again.
    virtual bool IsStaleCandidate();
    // No children here: false, nothing kept.
    virtual bool AppendChild(DevicePtr child);
    // No children here: an empty position.
    virtual DeviceList::iterator EraseChild(DevicePtr child);

    // The first association of that name, else empty.
    DeviceAssociationPtr GetAssociation(const std::string &name);
    void RemoveAssociation(const std::string &name);
    // Removes every association of this device and, when recursive, of the
    // whole subtree. results is handed down and never written.
    void RemoveAllAssociations(OperationReturnList &results, bool recursive);
    // Called under the lock by its callers.
    void ClearUnavailableOperations();

    // Deep copy of a subtree; the copy shares the copy root's lock.
    static DevicePtr CloneTree(DevicePtr source);
    void RemoveAllChildren(DevicePtr device);

    // --- change stamps ----------------------------------------------------
    //
    // Each stamp is the reading of deviceTreeChanges() that a change left
    // (noteDeviceTreeChange), so that whoever keeps something computed from
    // a subtree with the reading taken before computing it knows it still
    // holds while the subtree's stamp is not above that reading. Every stamp
    // starts with the device's construction, itself counted, so that a new
    // object at the address of a destroyed one is never taken for it. Read
    // them as the children lists are read: under the tree's lock, or while
    // nobody changes the tree.

    // The device's own state: its attribute store and its deleted mark.
    unsigned long long StateChangedAt() const { return m_stateChangedAt; }
    // Its children list: an entry put in or taken out.
    unsigned long long ChildrenChangedAt() const { return m_childrenChangedAt; }
    // The latest stamp of the device and of everything below it in the
    // children lists.
    unsigned long long SubtreeChangedAt() const { return m_subtreeChangedAt; }
    // The children in the order of their SubtreeChangedAt, the latest first,
    // each object once: the children changed after a reading are the ones
    // met before the first that is not above it. Null without children.
    Device *LatestChangedChild() const { return m_changedLast; }
    Device *EarlierChangedSibling() const { return m_changedPrevious; }
    // False once the children list held an empty entry or one object twice:
    // that order then does not stand for the list, which is walked instead.
    bool ChangeOrderHoldsAllChildren() const { return !m_changeOrderPartial; }
    // False once a device object went into a second children list while it
    // was in one (nothing here does that): its changes reach the first list's
    // owner only, so no subtree stamp can be relied on any more.
    static bool ChangeStampsExact();

    void NotifyBeforeReenumerate();
    bool SubscribeDeviceEvent(const std::string &eventType,
                              Common::shared_ptr<DeviceSubscriber> subscriber);

    // Passes, called on the device whose lock is used, with the device to visit.
    // Each walks the subtree with WalkPass: with this device's lock held,
    // visit(device) runs before the device's children are walked (visitFirst)
    // or after them; each child is walked under the device's own lock, as far
    // as predicate.Recurse(device, descend) allows.
    void WalkPass(const DevicePtr &device, ReenumeratePredicate &predicate, bool descend,
                  bool visitFirst, const std::function<void(const DevicePtr &)> &visit);
    void StripAssociations(DevicePtr device, ReenumeratePredicate &predicate,
                           OperationReturnList &results);
    void TopDownReenumerate(DevicePtr device, ReenumeratePredicate &predicate,
                            OperationContextPtr context, OperationReturnList &results);
    void CreateAssociations(DevicePtr device, ReenumeratePredicate &predicate,
                            OperationReturnList &results);
    void BottomUpReenumerate(DevicePtr device, ReenumeratePredicate &predicate,
                             OperationContextPtr context, OperationReturnList &results);
    void RegisterWriteOperations(DevicePtr device, ReenumeratePredicate &predicate,
                                 OperationReturnList &results);
    // Per-device steps.
    void RunAssociationOperations(OperationReturnList &results, ReenumeratePredicate &predicate);
    void UpdateWriteOperations(OperationReturnList &results, ReenumeratePredicate &predicate);
    void EnsureWriteOperations();

protected:
    // Sets the deleted mark; a mark that changes counts as a change of the
    // device's state.
    void setDeletedMark(bool deleted);
    // Stamps the device's state and the subtrees above it.
    void storeChanged(unsigned long long reading) override;
    // A child's entry put into or taken out of this device's children list
    // (DeviceComposite): keeps the change order and stamps the list.
    void noteChildInserted(Device *child);
    void noteChildErased(Device *child, bool stillListed);
    // Every child leaves the change order (the list is being destroyed).
    void releaseChangeOrder();

    // Taken by every operation; shared with the parent once attached.
    Common::shared_ptr<Mutex> m_mutex;
    bool m_shareParentMutex;
    // Never owning; cleared by RemoveDevice and when the parent is destroyed.
    Device *m_parent;
    OperationList m_operations;
    bool m_writeOperationsPending;
    AssociationList m_associations;
    UnavailableOperationList m_unavailableOperations;
    bool m_deleted;

private:
    Device &operator=(const Device &) = delete;

    // Evaluates the write operations when they are still pending.
    void bringWriteOperationsUpToDate();
    // Stamps the subtree of this device and of each owner above it, each
    // moved to the latest place of its owner's change order.
    void stampSubtrees(unsigned long long reading);
    void unlinkChanged(Device &child);
    void appendChanged(Device &child);

    unsigned long long m_stateChangedAt;
    unsigned long long m_childrenChangedAt;
    unsigned long long m_subtreeChangedAt;
    // The change order of this device's children (oldest first, so the
    // latest is appended) and this device's place in its owner's: the device
    // whose children list holds it, which its changes are handed up to.
    Device *m_changedFirst;
    Device *m_changedLast;
    Device *m_changedPrevious;
    Device *m_changedNext;
    Device *m_changeOwner;
    bool m_changeOrderPartial;

    friend class DeviceComposite;
};

} // namespace Core

#endif
