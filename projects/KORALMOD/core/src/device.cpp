#include "device.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "debuglog.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "timing.h"
#include "visitordevice.h"

namespace Core {

namespace Result = Interface::KORALMod::OperationReturn;

Common::shared_ptr<Common::Synchronization::ProcessMutex>
    Device::reenumMutex(new Common::Synchronization::ProcessMutex);

namespace {

// The positions a device without children hands out. The list's head is made
// during the one-time initialisation, so later begin and end calls only read.
DeviceList &noChildren() {
    static DeviceList empty;
    static const bool headMade = (empty.begin() == empty.end());
    (void)headMade;
    return empty;
}

} // namespace

Device::Device()
    : AttributePublisher(), AttributeSource(), DeviceSubscriber(), DeviceAssociationSubscriber(),
      OperationSource(), m_mutex(new Mutex), m_shareParentMutex(true), m_parent(nullptr),
      m_operations(), m_writeOperationsPending(false), m_associations(), m_unavailableOperations(),
      m_deleted(false), m_stateChangedAt(noteDeviceTreeChange()),
      m_childrenChangedAt(m_stateChangedAt), m_subtreeChangedAt(m_stateChangedAt),
      m_changedFirst(nullptr), m_changedLast(nullptr), m_changedPrevious(nullptr),
      m_changedNext(nullptr), m_changeOwner(nullptr), m_changeOrderPartial(false) {
    countChangesInTree();
}

Device::Device(const Device &other)
    : AttributePublisher(), AttributeSource(other), DeviceSubscriber(),
      DeviceAssociationSubscriber(), OperationSource(), m_mutex(new Mutex),
      m_shareParentMutex(other.m_shareParentMutex), m_parent(nullptr), m_operations(),
      m_writeOperationsPending(false), m_associations(), m_unavailableOperations(),
      m_deleted(false), m_stateChangedAt(noteDeviceTreeChange()),
      m_childrenChangedAt(m_stateChangedAt), m_subtreeChangedAt(m_stateChangedAt),
      m_changedFirst(nullptr), m_changedLast(nullptr), m_changedPrevious(nullptr),
      m_changedNext(nullptr), m_changeOwner(nullptr), m_changeOrderPartial(false) {
    countChangesInTree();
}

Device::~Device() {
    OperationReturnList ignored;
    RemoveAllAssociations(ignored, false);
    ClearUnavailableOperations();
    // An entry overwritten in place leaves no dangling place behind.
    if (m_changeOwner != nullptr)
        m_changeOwner->unlinkChanged(*this);
    releaseChangeOrder();
    noteDeviceTreeChange();
}

// --- change stamps ---------------------------------------------------------------

namespace {

std::atomic<bool> g_changeStampsExact(true);

} // namespace

bool Device::ChangeStampsExact() { return g_changeStampsExact.load(); }

void Device::setDeletedMark(bool deleted) {
    if (m_deleted == deleted)
        return;
    m_deleted = deleted;
    storeChanged(noteDeviceTreeChange());
}

void Device::storeChanged(unsigned long long reading) {
    m_stateChangedAt = reading;
    stampSubtrees(reading);
}

void Device::stampSubtrees(unsigned long long reading) {
    for (Device *device = this; device != nullptr; device = device->m_changeOwner) {
        device->m_subtreeChangedAt = reading;
        Device *owner = device->m_changeOwner;
        if (owner != nullptr && owner->m_changedLast != device) {
            owner->unlinkChanged(*device);
            owner->appendChanged(*device);
        }
    }
}

void Device::unlinkChanged(Device &child) {
    if (child.m_changedPrevious != nullptr)
        child.m_changedPrevious->m_changedNext = child.m_changedNext;
    else
        m_changedFirst = child.m_changedNext;
    if (child.m_changedNext != nullptr)
        child.m_changedNext->m_changedPrevious = child.m_changedPrevious;
    else
        m_changedLast = child.m_changedPrevious;
    child.m_changedPrevious = nullptr;
    child.m_changedNext = nullptr;
}

void Device::appendChanged(Device &child) {
    child.m_changedPrevious = m_changedLast;
    child.m_changedNext = nullptr;
    if (m_changedLast != nullptr)
        m_changedLast->m_changedNext = &child;
    else
        m_changedFirst = &child;
    m_changedLast = &child;
}

void Device::noteChildInserted(Device *child) {
    const unsigned long long reading = noteDeviceTreeChange();
    if (child == nullptr || child->m_changeOwner == this) {
        m_changeOrderPartial = true;
    } else {
        if (child->m_changeOwner != nullptr)
            g_changeStampsExact.store(false);
        else {
            child->m_changeOwner = this;
            appendChanged(*child);
        }
        child->m_subtreeChangedAt = reading;
    }
    m_childrenChangedAt = reading;
    stampSubtrees(reading);
}

void Device::noteChildErased(Device *child, bool stillListed) {
    const unsigned long long reading = noteDeviceTreeChange();
    if (child != nullptr && child->m_changeOwner == this && !stillListed) {
        unlinkChanged(*child);
        child->m_changeOwner = nullptr;
        child->m_subtreeChangedAt = reading;
    }
    m_childrenChangedAt = reading;
    stampSubtrees(reading);
}

void Device::releaseChangeOrder() {
    Device *child = m_changedFirst;
    while (child != nullptr) {
        Device *next = child->m_changedNext;
        child->m_changedPrevious = nullptr;
        child->m_changedNext = nullptr;
        child->m_changeOwner = nullptr;
        child = next;
    }
    m_changedFirst = nullptr;
    m_changedLast = nullptr;
}

bool Device::IsValid() {
    Lock lock(*m_mutex);
    return !m_deleted;
}

bool Device::HasParent() {
    Lock lock(*m_mutex);
    return m_parent != nullptr;
}

DevicePtr Device::GetParent() {
    Lock lock(*m_mutex);
    if (m_parent == nullptr)
        return DevicePtr();
    return m_parent->GetSharedThis();
}

DeviceList::iterator Device::ChildrenBegin() {
    Lock lock(*m_mutex);
    return noChildren().begin();
}

DeviceList::iterator Device::ChildrenEnd() {
    Lock lock(*m_mutex);
    return noChildren().end();
}

void Device::Accept(VisitorDevice &visitor) {
    Lock lock(*m_mutex);
    for (DeviceList::iterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
        if (!it->isNull())
            (*it)->Accept(visitor);
    visitor.visit(*this);
}

bool Device::HasChild(DevicePtr device) {
    Lock lock(*m_mutex);
    if (device.isNull())
        return false;
    for (DeviceList::iterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
        if (device->IsSameDevice(it->get()))
            return true;
    return false;
}

DevicePtr Device::TwinOf(Device &fresh) {
    Lock lock(*m_mutex);
    for (DeviceList::iterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
        if (!it->isNull() && fresh.IsSameDevice(it->get()))
            return *it;
    return DevicePtr();
}

DevicePtr Device::SharedChild(const Device *child) {
    Lock lock(*m_mutex);
    for (DeviceList::iterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
        if (it->get() == child)
            return *it;
    return DevicePtr();
}

std::string Device::UniqueId() {
    Lock lock(*m_mutex);
    return BuildUniqueId();
}

bool Device::IsSameDevice(const Device *) {
    Lock lock(*m_mutex);
    return true;
}

std::string Device::TwinKey() const { return std::string(); }

DevicePtr Device::GetSharedThis() {
    Lock lock(*m_mutex);
    if (m_parent != nullptr)
        return m_parent->SharedChild(this);
    return DevicePtr();
}

void Device::bringWriteOperationsUpToDate() {
    if (m_writeOperationsPending)
        EnsureWriteOperations();
}

UnavailableOperationList::iterator Device::UnavailableOperationsBegin() {
    Lock lock(*m_mutex);
    bringWriteOperationsUpToDate();
    return m_unavailableOperations.begin();
}

UnavailableOperationList::iterator Device::UnavailableOperationsEnd() {
    Lock lock(*m_mutex);
    return m_unavailableOperations.end();
}

bool Device::HasUnavailableOperation(const std::string &name) {
    Lock lock(*m_mutex);
    return !GetUnavailableOperation(name).isNull();
}

Common::shared_ptr<AttributeSource> Device::GetUnavailableOperation(const std::string &name) {
    Lock lock(*m_mutex);
    bringWriteOperationsUpToDate();
    for (UnavailableOperationList::iterator it = m_unavailableOperations.begin();
         it != m_unavailableOperations.end(); ++it)
        if (!it->isNull() && (*it)->getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME) == name)
            return *it;
    return Common::shared_ptr<AttributeSource>();
}

OperationList::iterator Device::OperationsBegin() {
    Lock lock(*m_mutex);
    bringWriteOperationsUpToDate();
    return m_operations.begin();
}

OperationList::iterator Device::OperationsEnd() {
    Lock lock(*m_mutex);
    return m_operations.end();
}

bool Device::HasOperation(const std::string &name) {
    Lock lock(*m_mutex);
    return !GetOperation(name).isNull();
}

DeviceOperationPtr Device::GetOperation(const std::string &name) {
    Lock lock(*m_mutex);
    bringWriteOperationsUpToDate();
    const AttributeKey key(name);
    for (OperationList::iterator it = m_operations.begin(); it != m_operations.end(); ++it)
        if (!it->isNull() && (*it)->isNamed(key))
            return *it;
    return DeviceOperationPtr();
}

AssociationList::iterator Device::AssociationsBegin() {
    Lock lock(*m_mutex);
    return m_associations.begin();
}

AssociationList::iterator Device::AssociationsEnd() {
    Lock lock(*m_mutex);
    return m_associations.end();
}

bool Device::HasAssociation(const std::string &name) {
    Lock lock(*m_mutex);
    return !GetAssociation(name).isNull();
}

DeviceAssociationPtr Device::GetAssociation(const std::string &name) {
    Lock lock(*m_mutex);
    for (AssociationList::iterator it = m_associations.begin(); it != m_associations.end(); ++it)
        if (!it->isNull() && (*it)->name() == name)
            return *it;
    return DeviceAssociationPtr();
}

namespace {

// One log entry taken literally: attribute values may hold '%'.
void logLine(const std::string &text) { Common::DebugLog::write(1, text.c_str(), true, true); }

} // namespace

OperationReturn Device::PerformOperation(DeviceOperationPtr operation) {
    Lock lock(*m_mutex);
    Common::Stopwatch stopwatch;
    OperationReturn result(Result::ATTR_VALUE_STATUS_DEVICE_DELETED);
    std::string operationName;

    if (operation.isNull()) {
        // Nothing to run: answered as a visit that reached nothing.
        result = OperationReturn(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    } else {
        operationName = operation->name();
        if (!m_deleted) {
            Common::DebugLog::print("%s %s", "Performing Operation: ", operationName.c_str());
            result = operation->visit(*this);
        }
        operation->clearArguments();
    }

    AttributePublisher::publishAttribute(
        result, AttributePair(Result::ATTR_NAME_UNIQUE_ID, AttributeValue(UniqueId())), false);
    AttributePublisher::publishAttribute(
        result, AttributePair(Result::ATTR_NAME_OPERATION_NAME, AttributeValue(operationName)),
        false);

    const bool profiling = Interface::KORALMod::m_enableProfiling;
    if (profiling) {
        char elapsed[153] = {0};
        std::snprintf(elapsed, sizeof(elapsed), "%f",
                      static_cast<double>(stopwatch.elapsedSeconds()));
        result.addAttribute(AttributePair(Result::ATTR_NAME_PERFORM_TIME, AttributeValue(elapsed)));
    }

    if ((!result.isSuccess() || profiling) && Common::DebugLog::isEnabled()) {
        for (AttributeSource::iterator it = result.attributesBegin(); it != result.attributesEnd();
             ++it)
            logLine(it->first + " = " + it->second.text());
        logLine(std::string());
    }
    return result;
}

void Device::UpdateFrom(DevicePtr) {}

bool Device::AddAssociation(DeviceAssociationPtr association) {
    Lock lock(*m_mutex);
    if (association.isNull())
        return false;
    const std::string name = association->name();
    if (HasAssociation(name))
        RemoveAssociation(GetAssociation(name));
    if (association->deviceCount() == 0)
        return false;
    m_associations.push_back(association);
    return true;
}

AssociationList::iterator Device::RemoveAssociation(DeviceAssociationPtr association) {
    Lock lock(*m_mutex);
    for (AssociationList::iterator it = m_associations.begin(); it != m_associations.end(); ++it)
        if (it->get() == association.get())
            return m_associations.erase(it);
    return m_associations.end();
}

void Device::RemoveAssociation(const std::string &name) {
    Lock lock(*m_mutex);
    if (HasAssociation(name))
        RemoveAssociation(GetAssociation(name));
}

void Device::RemoveAllAssociations(OperationReturnList &results, bool recursive) {
    Lock lock(*m_mutex);
    AssociationList::iterator it = m_associations.begin();
    while (it != m_associations.end())
        it = RemoveAssociation(*it);
    if (!recursive)
        return;
    for (DeviceList::iterator child = ChildrenBegin(); child != ChildrenEnd(); ++child)
        if (!child->isNull())
            (*child)->RemoveAllAssociations(results, true);
}

void Device::ClearUnavailableOperations() { m_unavailableOperations.clear(); }

bool Device::IsStaleCandidate() { return true; }

bool Device::AppendChild(DevicePtr) {
    Lock lock(*m_mutex);
    return false;
}

DeviceList::iterator Device::EraseChild(DevicePtr) {
    Lock lock(*m_mutex);
    return noChildren().end();
}

} // namespace Core
