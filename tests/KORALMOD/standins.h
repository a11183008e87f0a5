#ifndef VARDEX_TESTS_KORALMOD_STANDINS_H
#define VARDEX_TESTS_KORALMOD_STANDINS_H

// Small device classes for the core's tests. They keep the contract that the
// storage device classes keep with the core: a root that hands out shared
// pointers to itself from a count of its own, a controller and a drive, each
// with its own visitor interface, identity by key, Clone through
// Common::CloneableInherit and Perform as the visitor dispatch.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperation.h"
#include "interfacekoralmod.h"
#include "operationreturn.h"
#include "sharedptr.h"
#include "visitordevice.h"

namespace Standin {

namespace Result = Interface::KORALMod::OperationReturn;
namespace DeviceIds = Interface::KORALMod::Device;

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

// Live and destroyed device objects of all stand-in classes; counted from
// every thread that copies or frees devices (the tree poller's among them).
struct Census {
    static inline std::atomic<int> live{0};
    static inline std::atomic<int> destroyed{0};
};

// Accept step of class X: not reachable unless the visitor implements X's
// visitor interface, then exactly the visit's result.
template <typename X, typename VisitorX>
Core::OperationReturn dispatch(X &device, Core::VisitorDevice *visitor) {
    Core::OperationReturn result(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    if (visitor == nullptr)
        return result;
    VisitorX *typed = dynamic_cast<VisitorX *>(visitor);
    if (typed != nullptr)
        result = typed->visit(device);
    return result;
}

// What the passes and the tree-maintenance code do to a device's protected
// state, reachable by the tests.
class TestComposite : public Core::DeviceComposite {
public:
    TestComposite() { ++Census::live; }
    TestComposite(const TestComposite &other) : Core::DeviceComposite(other) { ++Census::live; }
    ~TestComposite() override {
        --Census::live;
        ++Census::destroyed;
    }

    void markDeleted(bool deleted) { setDeletedMark(deleted); }
    Mutex *mutex() const { return m_mutex.get(); }
    void setShareParentMutex(bool share) { m_shareParentMutex = share; }
    bool shareParentMutex() const { return m_shareParentMutex; }
    void listOperation(const Core::DeviceOperationPtr &operation) {
        m_operations.push_back(operation);
    }
    void listUnavailable(const std::string &operationName, const std::string &reason) {
        Common::shared_ptr<Core::AttributeSource> record(new Core::AttributeSource);
        record->addAttribute(Core::AttributePair(
            Interface::KORALMod::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON,
            Core::AttributeValue(reason)));
        record->addAttribute(Core::AttributePair(Result::ATTR_NAME_OPERATION_NAME,
                                                 Core::AttributeValue(operationName)));
        m_unavailableOperations.push_back(record);
    }
    Core::Device *parentLink() const { return m_parent; }

protected:
    // Nested unique id: the parent's id, then tag and key.
    std::string nestedId(const char *tag, const std::string &key) {
        std::string id = m_parent != nullptr ? m_parent->UniqueId() : std::string();
        return id + tag + key;
    }
};

// The module root's stand-in. Its self pointer shares a count block of its own
// that starts at 0 and whose deleter frees the root, so the first pointer
// handed out is the owning one.
class Root : public Common::CloneableInherit<TestComposite, Core::DevicePtr, Root> {
public:
    static inline unsigned int instances = 0;

    Root() : m_key("SR:" + std::to_string(instances++)), m_selfCount(newSelfCount()) {
        addAttribute(Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue("ROOT")));
        addAttribute(
            Core::AttributePair(DeviceIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(m_key)));
    }
    // A copy keeps the key and gets a self count of its own.
    Root(const Root &other)
        : Common::CloneableInherit<TestComposite, Core::DevicePtr, Root>(other), m_key(other.m_key),
          m_selfCount(newSelfCount()) {}
    // The block is freed here only when the root goes without its self
    // pointer; otherwise the releasing shared pointer frees it.
    ~Root() override { delete m_selfCount; }

    std::string BuildUniqueId() override { return m_key; }
    bool IsSameDevice(const Core::Device *other) override {
        const Root *root = dynamic_cast<const Root *>(other);
        return root != nullptr && root->m_key == m_key;
    }
    Core::DevicePtr GetSharedThis() override {
        Lock lock(*m_mutex);
        if (m_selfCount == nullptr) // being destroyed: never revive
            return Core::DevicePtr();
        return Core::DevicePtr(this, m_selfCount);
    }
    // The copy's own self pointer: its count becomes 1.
    Core::DevicePtr Clone() override { return (new Root(*this))->GetSharedThis(); }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return dispatch<Root, VisitorRoot>(*this, visitor);
    }

    Common::SharedCount *selfCount() const { return m_selfCount; }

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

class Controller : public Common::CloneableInherit<TestComposite, Core::DevicePtr, Controller> {
public:
    explicit Controller(const std::string &key) : m_key(key) {
        addAttribute(
            Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue("CONTROLLER")));
    }
    Controller(const Controller &other) = default;

    std::string BuildUniqueId() override { return nestedId("C:", m_key); }
    bool IsSameDevice(const Core::Device *other) override {
        const Controller *controller = dynamic_cast<const Controller *>(other);
        return controller != nullptr && controller->m_key == m_key;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return dispatch<Controller, VisitorController>(*this, visitor);
    }

private:
    std::string m_key;
};

class Drive : public Common::CloneableInherit<TestComposite, Core::DevicePtr, Drive> {
public:
    explicit Drive(const std::string &key) : m_key(key) {
        addAttribute(Core::AttributePair(DeviceIds::ATTR_NAME_TYPE, Core::AttributeValue("DRIVE")));
    }
    Drive(const Drive &other) = default;

    std::string BuildUniqueId() override { return nestedId(",D:", m_key); }
    bool IsSameDevice(const Core::Device *other) override {
        const Drive *drive = dynamic_cast<const Drive *>(other);
        return drive != nullptr && drive->m_key == m_key;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override {
        return dispatch<Drive, VisitorDrive>(*this, visitor);
    }

private:
    std::string m_key;
};

// An operation that visits all three classes (or only some) and records what
// it saw. Each visit answers with a copy of reply, after running hook.
class ProbeOperation : public Core::DeviceOperation,
                       public VisitorRoot,
                       public VisitorController,
                       public VisitorDrive {
public:
    using Core::DeviceOperation::visit;

    explicit ProbeOperation(const std::string &name, int type = TYPE_READ, int flags = 0)
        : Core::DeviceOperation(flags), m_name(name), m_type(type) {}

    std::string name() override { return m_name; }
    int type() override { return m_type; }

    Core::OperationReturn visit(Root &root) override { return record(root, visitsRoot); }
    Core::OperationReturn visit(Controller &controller) override {
        return record(controller, visitsController);
    }
    Core::OperationReturn visit(Drive &drive) override { return record(drive, visitsDrive); }

    // Unique ids of the visited devices, in visiting order.
    std::vector<std::string> visited;
    // The arguments as the visit saw them, one "name=value" per entry.
    std::vector<std::string> argumentsSeen;
    Core::OperationReturn reply;
    std::function<void()> hook;
    int visitsRoot = 0;
    int visitsController = 0;
    int visitsDrive = 0;

private:
    Core::OperationReturn record(Core::Device &device, int &counter) {
        ++counter;
        visited.push_back(device.UniqueId());
        argumentsSeen.clear();
        for (ArgumentList::iterator it = argumentsBegin(); it != argumentsEnd(); ++it)
            argumentsSeen.push_back(it->second.first + "=" + it->second.second.text());
        if (hook)
            hook();
        return reply;
    }

    std::string m_name;
    int m_type;
};

// An operation that works on drives only.
class DriveOnlyOperation : public Core::DeviceOperation, public VisitorDrive {
public:
    using Core::DeviceOperation::visit;

    DriveOnlyOperation() : Core::DeviceOperation(0) {}
    std::string name() override { return "OPERATION_DRIVE_ONLY"; }
    int type() override { return TYPE_READ; }
    Core::OperationReturn visit(Drive &) override {
        ++visits;
        return Core::OperationReturn();
    }
    int visits = 0;
};

// A hand-built tree: root, two controllers, two drives under the first and
// one under the second. Children are attached with AddDevice.
struct Tree {
    Root *rootObject;
    Core::DevicePtr root;
    Common::shared_ptr<Controller> c1, c2;
    Common::shared_ptr<Drive> d1a, d1b, d2a;

    Tree()
        : rootObject(new Root), root(rootObject->GetSharedThis()), c1(new Controller("1")),
          c2(new Controller("2")), d1a(new Drive("a")), d1b(new Drive("b")), d2a(new Drive("a")) {
        root->AddDevice(c1);
        root->AddDevice(c2);
        c1->AddDevice(d1a);
        c1->AddDevice(d1b);
        c2->AddDevice(d2a);
    }
};

} // namespace Standin

#endif
