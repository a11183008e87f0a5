// Re-enumeration of a device subtree: the association strip, the four passes
// (top-down, associations, bottom-up, write-operation filters), the summary
// result, the before-re-enumeration notification and the write-operation
// bookkeeping that the device's operation queries rely on.
#include "device.h"

#include <cstdio>
#include <string>
#include <utility>

#include "debuglog.h"
#include "debugxml.h"
#include "deviceeventpublisher.h"
#include "devicefactory.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "operationregistry.h"
#include "outputstream.h"
#include "timing.h"

namespace Core {

namespace Ids = Interface::KORALMod::Device;
namespace Result = Interface::KORALMod::OperationReturn;

namespace {

const int LOG_REENUMERATE = 0x4;
const int LOG_WRITE_FILTERS = 0x1004;

// The registry list of the device's class; null for a device whose class is
// not an operation registry (it has no registered operations).
OperationRegistry *registryOf(Device *device) { return dynamic_cast<OperationRegistry *>(device); }

// The filter's verdict on the device; an operation without a filter is
// available.
FilterReturn verdictOf(const DeviceOperationPtr &operation, const DevicePtr &device) {
    Common::shared_ptr<Filter> filter = operation->pFilterImpl();
    if (filter.isNull())
        return FilterReturn();
    return filter->apply(device);
}

// The unavailable-operation record of a refusal: the verdict's attributes plus
// the operation's name. The attributes are taken from the verdict, which the
// callers drop right after.
Common::shared_ptr<AttributeSource> refusalRecord(FilterReturn &verdict, const std::string &name) {
    AttributePublisher::publishAttribute(
        verdict, AttributePair(Result::ATTR_NAME_OPERATION_NAME, AttributeValue(name)), false);
    return Common::shared_ptr<AttributeSource>(
        new AttributeSource(std::move(static_cast<AttributeSource &>(verdict))));
}

// Calls visit(operation) for each read and discover operation of the
// registry (none when it is null), in registry order.
template <typename Visit> void forEachReadOrDiscover(OperationRegistry *registry, Visit visit) {
    if (registry == nullptr)
        return;
    for (OperationList::iterator it = registry->begin(); it != registry->end(); ++it) {
        DeviceOperationPtr operation = *it;
        if (operation.isNull())
            continue;
        const int kind = operation->type();
        if (kind == DeviceOperation::TYPE_READ || kind == DeviceOperation::TYPE_DISCOVER)
            visit(operation);
    }
}

bool runsTopDown(const DeviceOperationPtr &operation) {
    return (operation->flags() &
            (DeviceOperation::FLAG_TOP_DOWN_1 | DeviceOperation::FLAG_TOP_DOWN_2)) != 0;
}

std::string unsignedText(unsigned int value) {
    char text[21] = {0};
    std::snprintf(text, sizeof(text), "%u", value);
    return text;
}

std::string secondsText(const Common::Stopwatch &stopwatch) {
    char text[153] = {0};
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(stopwatch.elapsedSeconds()));
    return text;
}

// The topmost device above the device (the device itself when detached).
DevicePtr topOf(Device &device) {
    DevicePtr top = device.GetSharedThis();
    for (DevicePtr parent = device.GetParent(); !parent.isNull(); parent = parent->GetParent())
        top = parent;
    return top;
}

// The debug XML of the whole tree, written after a re-enumeration. The
// factory's root is written when it exists; a re-enumeration that runs before
// the factory made its root writes the tree of the re-enumerated device
// instead (making the root here would refresh it and wait for the
// re-enumeration mutex this thread holds).
void writeDebugXML(Device &reenumerated) {
    DevicePtr root = DeviceFactory::existingRoot();
    if (root.isNull())
        root = topOf(reenumerated);
    if (root.isNull())
        return;
    const std::string path = Common::applicationName() + ".xml";
    Common::OutputStreamToFile *file = new Common::OutputStreamToFile(path.c_str(), false);
    Common::shared_ptr<Common::OutputStream> stream(file);
    VisitorDebugXML visitor(stream);
    visitor.visit(*root);
    file->close();
}

} // namespace

// ---------------------------------------------------------------------------
// Before-re-enumeration subscribers

DeviceEventPublisher::DeviceEventPublisher() : subscribers() {}

DeviceEventPublisher::~DeviceEventPublisher() {}

bool DeviceEventPublisher::isSubscribed(const SubscriberPtr &subscriber) const {
    for (Common::list<SubscriberPtr>::const_iterator it = subscribers.begin();
         it != subscribers.end(); ++it)
        if (it->get() == subscriber.get())
            return true;
    return false;
}

void DeviceEventPublisher::subscribe(const SubscriberPtr &subscriber) {
    if (subscriber.isNull() || isSubscribed(subscriber))
        return;
    subscribers.push_back(subscriber);
}

void DeviceEventPublisher::notify(const Common::shared_ptr<Device> &device) {
    for (Common::list<SubscriberPtr>::iterator it = subscribers.begin(); it != subscribers.end();
         ++it)
        if (!it->isNull())
            (*it)->AddDevice(device);
}

const Common::shared_ptr<DeviceEventPublisher> &eventPublisher() {
    static const Common::shared_ptr<DeviceEventPublisher> publisher(new DeviceEventPublisher);
    return publisher;
}

void Device::NotifyBeforeReenumerate() {
    Lock lock(*m_mutex);
    DevicePtr self = GetSharedThis();
    if (!self.isNull())
        eventPublisher()->notify(self);
}

bool Device::SubscribeDeviceEvent(const std::string &eventType,
                                  Common::shared_ptr<DeviceSubscriber> subscriber) {
    if (eventType != Interface::KORALMod::Event::ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE ||
        subscriber.isNull())
        return false;
    eventPublisher()->subscribe(subscriber);
    return true;
}

// ---------------------------------------------------------------------------
// Entry points

OperationReturnList Device::Reenumerate(ReenumeratePredicate &predicate) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> reenumLock(
        *reenumMutex);
    Common::shared_ptr<Mutex> mutex = m_mutex;
    Lock lock(*mutex);
    NotifyBeforeReenumerate();
    return ReenumerateBody(predicate);
}

OperationReturnList Device::ReenumerateBody(ReenumeratePredicate &predicate) {
    Common::shared_ptr<Mutex> mutex = m_mutex;
    Lock lock(*mutex);

    const std::string major = unsignedText(Interface::KORALMod::getVersionMajor());
    const std::string minor = unsignedText(Interface::KORALMod::getVersionMinor());
    const std::string revision = unsignedText(Interface::KORALMod::getVersionRevision());
    const std::string build = unsignedText(Interface::KORALMod::getVersionBuild());
    Common::DebugLog::printMasked(LOG_REENUMERATE, "Reenumerate Start: %s.%s.%s.%s", major.c_str(),
                                  minor.c_str(), revision.c_str(), build.c_str());

    Common::Stopwatch stopwatch;
    OperationReturnList results;

    OperationContextPtr context(new OperationContext(OperationContext::MODE_TOP_DOWN));
    context->setAttribute(OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID,
                          getAttributeAsString(Ids::ATTR_NAME_UNIQUE_ID));

    // A detached device that cannot hand out a pointer to itself has nothing
    // the passes could walk from: only the summary is produced.
    DevicePtr self = GetSharedThis();
    StripAssociations(self, predicate, results);

    Common::DebugLog::printMasked(LOG_REENUMERATE, "Top-Down Reenumerate");
    TopDownReenumerate(self, predicate, context, results);

    Common::DebugLog::printMasked(LOG_REENUMERATE, "CreateAssociations");
    CreateAssociations(self, predicate, results);

    Common::DebugLog::printMasked(LOG_REENUMERATE, "Bottom-Up Reenumerate");
    context->setMode(OperationContext::MODE_BOTTOM_UP);
    BottomUpReenumerate(self, predicate, context, results);

    Common::DebugLog::printMasked(LOG_REENUMERATE, "RegisterWriteOperations");
    RegisterWriteOperations(self, predicate, results);

    if (Interface::KORALMod::m_enableDebugXMLFile)
        writeDebugXML(*this);

    OperationReturn summary(Result::ATTR_VALUE_STATUS_SUCCESS);
    AttributePublisher::publishAttribute(
        summary, AttributePair(Result::ATTR_NAME_UNIQUE_ID, AttributeValue(UniqueId())), false);
    AttributePublisher::publishAttribute(
        summary,
        AttributePair(Result::ATTR_NAME_OPERATION_NAME,
                      AttributeValue(std::string(Ids::OPERATION_DEVICE_INTERFACE))),
        false);
    if (Interface::KORALMod::m_enableProfiling)
        summary.addAttribute(
            AttributePair(Result::ATTR_NAME_PERFORM_TIME, AttributeValue(secondsText(stopwatch))));
    results.push_back(summary);

    Common::DebugLog::printMasked(LOG_REENUMERATE, "Reenumerate Complete");
    return results;
}

// ---------------------------------------------------------------------------
// Passes: each is called on the device whose lock it uses (the start device,
// then the parent of the visited device) with the device to visit.

void Device::WalkPass(const DevicePtr &device, ReenumeratePredicate &predicate, bool descend,
                      bool visitFirst, const std::function<void(const DevicePtr &)> &visit) {
    Lock lock(*m_mutex);
    if (device.isNull())
        return;
    if (visitFirst)
        visit(device);
    if (predicate.Recurse(device, descend))
        for (DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd(); ++it) {
            DevicePtr child = *it;
            if (!child.isNull())
                device->WalkPass(child, predicate, descend, visitFirst, visit);
        }
    if (!visitFirst)
        visit(device);
}

void Device::StripAssociations(DevicePtr device, ReenumeratePredicate &predicate,
                               OperationReturnList &results) {
    WalkPass(device, predicate, false, true, [&results](const DevicePtr &visited) {
        visited->RemoveAllAssociations(results, false);
    });
}

void Device::TopDownReenumerate(DevicePtr device, ReenumeratePredicate &predicate,
                                OperationContextPtr context, OperationReturnList &results) {
    WalkPass(device, predicate, true, true, [&](const DevicePtr &visited) {
        // The id is built only for the log.
        if (Common::DebugLog::isEnabled())
            Common::DebugLog::printMasked(LOG_REENUMERATE, "Processing device: %s",
                                          visited->UniqueId().c_str());

        visited->m_operations.clear();
        visited->ClearUnavailableOperations();

        // Children that no discovery below confirms again are dropped in a moment.
        if (predicate.MarkChildrenStale(visited))
            for (DeviceList::iterator it = visited->ChildrenBegin(); it != visited->ChildrenEnd();
                 ++it)
                if (!it->isNull() && (*it)->IsStaleCandidate())
                    (*it)->setDeletedMark(true);

        // Read and discover operations, interleaved in registry order.
        forEachReadOrDiscover(registryOf(visited.get()), [&](const DeviceOperationPtr &operation) {
            const std::string name = operation->name();
            FilterReturn verdict = verdictOf(operation, visited);
            if (!verdict.available) {
                visited->m_unavailableOperations.push_back(refusalRecord(verdict, name));
                return;
            }
            if (runsTopDown(operation)) {
                const bool run = operation->type() == DeviceOperation::TYPE_READ
                                     ? predicate.RunReadOperation(visited, name)
                                     : predicate.RunDiscoverOperation(visited, name);
                if (run) {
                    operation->setContext(context);
                    results.push_back(visited->PerformOperation(operation));
                }
            }
            operation->setContext(OperationContext::defaultContext());
            visited->m_operations.push_back(operation);
        });

        // Whoever marked them: marked children go now, with their subtrees.
        DeviceList::iterator child = visited->ChildrenBegin();
        while (child != visited->ChildrenEnd()) {
            DevicePtr current = *child;
            if (!current.isNull() && current->m_deleted)
                child = visited->RemoveDevice(current);
            else
                ++child;
        }
    });
}

void Device::CreateAssociations(DevicePtr device, ReenumeratePredicate &predicate,
                                OperationReturnList &results) {
    WalkPass(device, predicate, true, true, [&](const DevicePtr &visited) {
        visited->RunAssociationOperations(results, predicate);
    });
}

void Device::BottomUpReenumerate(DevicePtr device, ReenumeratePredicate &predicate,
                                 OperationContextPtr context, OperationReturnList &results) {
    WalkPass(device, predicate, true, false, [&](const DevicePtr &visited) {
        // The lists were filled top-down; a refusal here records nothing.
        OperationRegistry *registry = registryOf(visited.get());
        if (registry == nullptr)
            return;
        for (OperationList::iterator it = registry->begin(); it != registry->end(); ++it) {
            DeviceOperationPtr operation = *it;
            if (operation.isNull() || operation->type() != DeviceOperation::TYPE_READ)
                continue;
            if (!verdictOf(operation, visited).available)
                continue;
            if ((operation->flags() & DeviceOperation::FLAG_BOTTOM_UP) != 0 &&
                predicate.RunReadOperation(visited, operation->name())) {
                operation->setContext(context);
                results.push_back(visited->PerformOperation(operation));
            }
            operation->setContext(OperationContext::defaultContext());
        }
    });
}

void Device::RegisterWriteOperations(DevicePtr device, ReenumeratePredicate &predicate,
                                     OperationReturnList &results) {
    WalkPass(device, predicate, true, true, [&](const DevicePtr &visited) {
        visited->m_writeOperationsPending = true;
        if (!predicate.SkipWriteOperations())
            visited->UpdateWriteOperations(results, predicate);
    });
}

// ---------------------------------------------------------------------------
// Per-device steps

void Device::RunAssociationOperations(OperationReturnList &results,
                                      ReenumeratePredicate &predicate) {
    Lock lock(*m_mutex);
    DevicePtr self = GetSharedThis();
    OperationRegistry *registry = registryOf(this);
    if (self.isNull() || registry == nullptr)
        return;
    for (OperationList::iterator it = registry->begin(); it != registry->end(); ++it) {
        DeviceOperationPtr operation = *it;
        if (operation.isNull() || operation->type() != DeviceOperation::TYPE_ASSOCIATION ||
            (operation->flags() & DeviceOperation::FLAG_ASSOCIATION) == 0)
            continue;
        const std::string name = operation->name();
        if (!predicate.RunAssociationOperation(self, name))
            continue;
        FilterReturn verdict = verdictOf(operation, self);
        if (verdict.available)
            results.push_back(PerformOperation(operation));
        else
            m_unavailableOperations.push_back(refusalRecord(verdict, name));
    }
}

void Device::UpdateWriteOperations(OperationReturnList &, ReenumeratePredicate &predicate) {
    Lock lock(*m_mutex);
    if (!m_writeOperationsPending)
        return;
    // Filters are never handed an empty device: a device that can give no
    // pointer to itself (one removed from its tree) lists no write operation.
    DevicePtr self = GetSharedThis();
    OperationRegistry *registry = registryOf(this);
    if (!self.isNull() && registry != nullptr) {
        // The id is only for the log lines.
        const std::string id = Common::DebugLog::isEnabled()
                                   ? getAttributeAsString(Ids::ATTR_NAME_UNIQUE_ID)
                                   : std::string();
        for (OperationList::iterator it = registry->begin(); it != registry->end(); ++it) {
            DeviceOperationPtr operation = *it;
            if (operation.isNull() || operation->type() != DeviceOperation::TYPE_WRITE)
                continue;
            const std::string name = operation->name();
            if (!predicate.RunWriteFilter(self, name))
                continue;
            Common::DebugLog::printMasked(LOG_WRITE_FILTERS,
                                          "Applying operation filter %s for device %s",
                                          name.c_str(), id.c_str());
            FilterReturn verdict = verdictOf(operation, self);
            if (verdict.available) {
                Common::DebugLog::printMasked(LOG_WRITE_FILTERS,
                                              "Operation %s allowed for device %s", name.c_str(),
                                              id.c_str());
                operation->clearArguments();
                operation->setContext(OperationContext::defaultContext());
                m_operations.push_back(operation);
            } else {
                Common::DebugLog::printMasked(LOG_WRITE_FILTERS,
                                              "Operation %s NOT allowed for device %s",
                                              name.c_str(), id.c_str());
                m_unavailableOperations.push_back(refusalRecord(verdict, name));
            }
        }
    }
    m_writeOperationsPending = false;
}

void Device::EnsureWriteOperations() {
    Lock lock(*m_mutex);
    OperationReturnList ignored;
    ReenumeratePredicate defaults;
    UpdateWriteOperations(ignored, defaults);
}

void Device::UpdateOperationLists() {
    Lock lock(*m_mutex);
    if (!m_writeOperationsPending) {
        // Keep the read and discover availability of the last re-enumeration;
        // drop the write part and the association refusals.
        OperationList operations;
        UnavailableOperationList unavailable;
        forEachReadOrDiscover(registryOf(this), [&](const DeviceOperationPtr &operation) {
            const std::string name = operation->name();
            if (HasOperation(name))
                operations.push_back(operation);
            else if (HasUnavailableOperation(name))
                unavailable.push_back(GetUnavailableOperation(name));
        });
        m_operations = std::move(operations);
        m_unavailableOperations = std::move(unavailable);
        m_writeOperationsPending = true;
    }
    EnsureWriteOperations();
}

} // namespace Core
