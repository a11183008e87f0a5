#ifndef VARDEX_TESTS_KORALMOD_SCRIPTDISCOVER_H
#define VARDEX_TESTS_KORALMOD_SCRIPTDISCOVER_H

// Stand-ins for the re-enumeration and tree-maintenance tests: device classes
// that are operation registries (as every storage device class is), a
// scriptable discover operation that plays the hardware, a probe operation of
// any kind with a controllable filter, and an association operation that
// links each controller with its drives both ways.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "associationoperation.h"
#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperation.h"
#include "deviceoperationregistry.h"
#include "filter.h"
#include "interfacekoralmod.h"
#include "operationcontext.h"
#include "operationreturn.h"
#include "sharedptr.h"
#include "standins.h"

namespace Script {

namespace Result = Interface::KORALMod::OperationReturn;
namespace DeviceIds = Interface::KORALMod::Device;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;

class Root;
class Controller;
class Drive;

class VisitorRoot {
public:
    virtual ~VisitorRoot() {}
    virtual Core::OperationReturn visit(Root &root) = 0;
};

class VisitorController {
public:
    virtual ~VisitorController() {}
    virtual Core::OperationReturn visit(Controller &controller) = 0;
};

class VisitorDrive {
public:
    virtual ~VisitorDrive() {}
    virtual Core::OperationReturn visit(Drive &drive) = 0;
};

// Everything the operations saw, across operations, in order: one entry
// "name@uniqueId#mode" per visit (mode -1: no context).
inline std::vector<std::string> &journal() {
    static std::vector<std::string> entries;
    return entries;
}

// The module root's stand-in: type ATTR_VALUE_TYPE_MOD_ROOT, a stored key and
// a self pointer whose count block starts at 0, so the first pointer handed
// out owns the root.
class Root : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Root>,
             public DeviceOperationRegistry<Root> {
public:
    static inline unsigned int instances = 0;

    Root() : m_key("SR:" + std::to_string(instances++)), m_selfCount(newSelfCount()) {
        addAttribute(Core::AttributePair(
            DeviceIds::ATTR_NAME_TYPE,
            Core::AttributeValue(Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT)));
        addAttribute(
            Core::AttributePair(DeviceIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(m_key)));
    }
    Root(const Root &other)
        : Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Root>(other),
          DeviceOperationRegistry<Root>(), m_key(other.m_key), m_selfCount(newSelfCount()) {}
    ~Root() override { delete m_selfCount; }

    // A new root owned by the returned pointer.
    static Core::DevicePtr make() { return (new Root)->GetSharedThis(); }

    std::string BuildUniqueId() override { return m_key; }
    bool IsSameDevice(const Core::Device *other) override {
        const Root *root = dynamic_cast<const Root *>(other);
        return root != nullptr && root->m_key == m_key;
    }
    Core::DevicePtr GetSharedThis() override {
        Lock lock(*m_mutex);
        if (m_selfCount == nullptr)
            return Core::DevicePtr();
        return Core::DevicePtr(this, m_selfCount);
    }
    Core::DevicePtr Clone() override { return (new Root(*this))->GetSharedThis(); }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return Standin::dispatch<Root, VisitorRoot>(*this, visitor);
    }

private:
    Common::SharedCount *newSelfCount() {
        Common::SharedCount *count = new Common::SharedCount;
        count->count = 0;
        count->object = this;
        count->deleter = &Root::release;
        return count;
    }
    static void release(void *object) {
        Root *root = static_cast<Root *>(object);
        root->m_selfCount = nullptr;
        delete root;
    }

    std::string m_key;
    Common::SharedCount *m_selfCount;
};

// A controller with a private cached field that UpdateFrom takes over.
class Controller
    : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Controller>,
      public DeviceOperationRegistry<Controller> {
public:
    explicit Controller(const std::string &key, const std::string &cache = std::string())
        : m_key(key), m_cache(cache) {
        addAttribute(
            Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue("CONTROLLER")));
    }
    Controller(const Controller &other)
        : Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Controller>(other),
          DeviceOperationRegistry<Controller>(), m_key(other.m_key), m_cache(other.m_cache) {}

    std::string BuildUniqueId() override { return nestedId("/C:", m_key); }
    bool IsSameDevice(const Core::Device *other) override {
        const Controller *controller = dynamic_cast<const Controller *>(other);
        return controller != nullptr && controller->m_key == m_key;
    }
    void UpdateFrom(Core::DevicePtr fresh) override {
        updatedFrom.push_back(fresh.get());
        const Controller *twin = dynamic_cast<const Controller *>(fresh.get());
        if (twin != nullptr)
            m_cache = twin->m_cache;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return Standin::dispatch<Controller, VisitorController>(*this, visitor);
    }

    const std::string &cache() const { return m_cache; }
    // The fresh devices UpdateFrom was called with.
    std::vector<Core::Device *> updatedFrom;

private:
    std::string m_key;
    std::string m_cache;
};

// A drive; a sticky one survives a rediscovery of its parent that does not
// report it (it is no stale candidate).
class Drive : public Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Drive>,
              public DeviceOperationRegistry<Drive> {
public:
    explicit Drive(const std::string &key, bool sticky = false) : m_key(key), m_sticky(sticky) {
        addAttribute(Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue("DRIVE")));
    }
    Drive(const Drive &other)
        : Common::CloneableInherit<Standin::TestComposite, Core::DevicePtr, Drive>(other),
          DeviceOperationRegistry<Drive>(), m_key(other.m_key), m_sticky(other.m_sticky) {}

    std::string BuildUniqueId() override { return nestedId("/D:", m_key); }
    bool IsSameDevice(const Core::Device *other) override {
        const Drive *drive = dynamic_cast<const Drive *>(other);
        return drive != nullptr && drive->m_key == m_key;
    }
    bool IsStaleCandidate() override { return !m_sticky; }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return Standin::dispatch<Drive, VisitorDrive>(*this, visitor);
    }

private:
    std::string m_key;
    bool m_sticky;
};

// Empties the registry lists of the three classes.
inline void clearRegistries() {
    DeviceOperationRegistry<Root>::sm_operations.clear();
    DeviceOperationRegistry<Controller>::sm_operations.clear();
    DeviceOperationRegistry<Drive>::sm_operations.clear();
}

template <typename X> void enable(const Core::DeviceOperationPtr &operation) {
    DeviceOperationRegistry<X>::sm_operations.push_back(operation);
}

inline std::string modeOf(Core::DeviceOperation &operation) {
    Core::OperationContextPtr context = operation.getContext();
    return context.isNull() ? "-1" : std::to_string(context->mode());
}

// An operation of any kind on all three classes. Its filter counts its calls
// and refuses the devices for which refuse answers true, with reason.
class Probe : public Core::DeviceOperation,
              public VisitorRoot,
              public VisitorController,
              public VisitorDrive {
public:
    using Core::DeviceOperation::visit;

    Probe(const std::string &name, int type, int flags)
        : Core::DeviceOperation(flags), m_name(name), m_type(type) {}

    std::string name() override { return m_name; }
    int type() override { return m_type; }
    Common::shared_ptr<Core::Filter> pFilterImpl() const override {
        return Common::shared_ptr<Core::Filter>(new ProbeFilter(const_cast<Probe *>(this)));
    }

    Core::OperationReturn visit(Root &root) override { return record(root); }
    Core::OperationReturn visit(Controller &controller) override { return record(controller); }
    Core::OperationReturn visit(Drive &drive) override { return record(drive); }

    std::function<bool(Core::Device *)> refuse;
    std::string reason = Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
    std::string status = Result::ATTR_VALUE_STATUS_SUCCESS;
    std::function<void(Core::Device &)> hook;
    int runs = 0;
    int filterCalls = 0;
    // The pass context's source-device id as the last run saw it.
    std::string sourceSeen;

private:
    class ProbeFilter : public Core::Filter {
    public:
        explicit ProbeFilter(Probe *probe) : m_probe(probe) {}
        Core::FilterReturn apply(Core::DevicePtr device) override {
            ++m_probe->filterCalls;
            Core::FilterReturn verdict;
            if (m_probe->refuse && m_probe->refuse(device.get())) {
                verdict.available = false;
                verdict.addAttribute(Core::AttributePair(Reason::ATTR_NAME_UNAVAILABLE_REASON,
                                                         Core::AttributeValue(m_probe->reason)));
            }
            return verdict;
        }

    private:
        Probe *m_probe;
    };

    Core::OperationReturn record(Core::Device &device) {
        ++runs;
        journal().push_back(m_name + "@" + device.UniqueId() + "#" + modeOf(*this));
        Core::OperationContextPtr context = getContext();
        sourceSeen = context.isNull()
                         ? std::string()
                         : context->getAttribute(
                               Core::OperationContext::ATTR_NAME_REENUMERATE_SOURCE_DEVICE_ID);
        if (hook)
            hook(device);
        return Core::OperationReturn(status);
    }

    std::string m_name;
    int m_type;
};

// One child as the hardware reports it.
struct Child {
    enum Kind { CONTROLLER, DRIVE };
    Kind kind;
    std::string key;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string cache;   // a controller's cached field
    bool sticky = false; // a drive that is no stale candidate
};

// The hardware stand-in: for each parent unique id, the children it reports
// now. Each visit builds fresh devices from the script and hands them to the
// parent with AddDevice, as a discover operation does.
class ScriptDiscover : public Core::DeviceOperation, public VisitorRoot, public VisitorController {
public:
    using Core::DeviceOperation::visit;

    static inline const char *NAME = "OPERATION_DISCOVER_SCRIPT";

    explicit ScriptDiscover(int flags = FLAG_TOP_DOWN_1 | FLAG_TOP_DOWN_2 | FLAG_ASSOCIATION)
        : Core::DeviceOperation(flags) {}

    std::string name() override { return NAME; }
    int type() override { return TYPE_DISCOVER; }

    Core::OperationReturn visit(Root &root) override { return discover(root); }
    Core::OperationReturn visit(Controller &controller) override { return discover(controller); }

    std::map<std::string, std::vector<Child>> script;
    // Answers of AddDevice, one per reported child, in order.
    std::vector<bool> added;
    // The fresh devices made, in order (kept to tell them from merged ones).
    std::vector<Core::DevicePtr> made;

private:
    Core::OperationReturn discover(Core::Device &parent) {
        const std::string id = parent.UniqueId();
        journal().push_back(std::string(NAME) + "@" + id + "#" + modeOf(*this));
        std::map<std::string, std::vector<Child>>::iterator found = script.find(id);
        if (found == script.end())
            return Core::OperationReturn();
        for (const Child &child : found->second) {
            Core::DevicePtr fresh;
            if (child.kind == Child::CONTROLLER)
                fresh = Core::DevicePtr(new Controller(child.key, child.cache));
            else
                fresh = Core::DevicePtr(new Drive(child.key, child.sticky));
            for (const auto &attribute : child.attributes)
                fresh->addAttribute(
                    Core::AttributePair(attribute.first, Core::AttributeValue(attribute.second)));
            made.push_back(fresh);
            added.push_back(parent.AddDevice(fresh));
        }
        return Core::OperationReturn();
    }
};

// Links every controller with its drives: the controller's
// "ASSOCIATION_DRIVE" lists them, each drive's "ASSOCIATION_CONTROLLER" lists
// the controller. Shared pointers both ways: a cycle that only the tree's
// destruction (or the next re-enumeration) breaks.
class LinkDrives : public Core::DeviceAssociationOperation, public VisitorController {
public:
    using Core::DeviceOperation::visit;

    static inline const char *NAME = "OPERATION_ASSOCIATION_CONTROLLER_DRIVE";

    LinkDrives() : Core::DeviceAssociationOperation("DRIVE") {}
    std::string name() override { return NAME; }

    Core::OperationReturn visit(Controller &controller) override {
        journal().push_back(std::string(NAME) + "@" + controller.UniqueId() + "#" + modeOf(*this));
        class ChildOf : public AssociationPredicate {
        public:
            ChildOf() : AssociationPredicate("ASSOCIATION_DRIVE", LINK_ON_SOURCE) {}
            bool matches(Core::DevicePtr source, Core::DevicePtr candidate) override {
                return candidate->GetParent().get() == source.get();
            }
        } toDrives;
        Core::DevicePtr self = controller.GetSharedThis();
        createAssociations(self, toDrives, Core::DevicePtr());
        for (Core::DeviceList::iterator it = controller.ChildrenBegin();
             it != controller.ChildrenEnd(); ++it)
            linkDevices("ASSOCIATION_CONTROLLER", *it, self);
        return Core::OperationReturn();
    }
};

} // namespace Script

#endif
