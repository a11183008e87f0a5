#ifndef VARDEX_KORALMOD_DEVICEOPERATION_H
#define VARDEX_KORALMOD_DEVICEOPERATION_H

#include <atomic>
#include <string>

#include "attributesource.h"
#include "attributevalue.h"
#include "filter.h"
#include "list.h"
#include "operationcontext.h"
#include "operationreturn.h"
#include "pair.h"
#include "sharedptr.h"
#include "visitordevice.h"

namespace Core {

class Capability;
class Device;

// Marker base of the classes that hand out devices.
class DevicePublisher {
public:
    virtual ~DevicePublisher() {}
};

// A named unit of work on one device: discover its children, read its state,
// link it with other devices or change something on it.
//
// One object per (device type, operation) lives in the type's registry list
// and is shared by every device of that type, in every tree: arguments and
// context set on it are seen by the next user. PerformOperation clears the
// arguments after every run. Nothing here locks; the device lock taken by the
// caller guards the object, and one object must not be set up and used from
// two threads at once.
//
// An operation class derives from DeviceOperation and from the visitor
// interface of every device class X it works on, constructs the base with its
// pass flags, implements name, type and one visit (X &) per class, and may
// override pFilterImpl and pCapabilityImpl. A class that declares visit
// overloads should also say "using Core::DeviceOperation::visit;" so that the
// visit of Core::Device stays visible.
class DeviceOperation : public VisitorDevice, public AttributePublisher, public DevicePublisher {
public:
    // Kinds returned by type().
    enum Kind { TYPE_READ = 0, TYPE_WRITE = 1, TYPE_DISCOVER = 2, TYPE_ASSOCIATION = 3 };

    // Pass flag bits: 1 or 2 let the top-down pass run a read or discover
    // operation, 4 the association pass an association operation, 8 the
    // bottom-up pass a read operation. In use: 0 (on demand only), 7, 15.
    enum PassFlag {
        FLAG_TOP_DOWN_1 = 1,
        FLAG_TOP_DOWN_2 = 2,
        FLAG_ASSOCIATION = 4,
        FLAG_BOTTOM_UP = 8
    };

    // How an argument's value is to be applied.
    enum EnAction { RELATIVE_DEFAULT = 1, RELATIVE_NON_DEFAULT = 4, ABSOLUTE_VALUE = 8 };

    typedef Common::pair<EnAction, AttributePair> Argument;
    typedef Common::list<Argument> ArgumentList;

    // Results of completeArguments.
    enum Completion { ARGUMENTS_COMPLETE = 0, ARGUMENT_MISSING = 1, ARGUMENT_INVALID = 2 };

    explicit DeviceOperation(int flags);
    // Releases the context and the arguments.
    virtual ~DeviceOperation() = 0;

    // visit (Device &) is inherited: the device's visitor dispatch.

    // The accepted arguments for the device: a new tree on every call; by
    // default an empty root. The device is not looked at.
    virtual Common::shared_ptr<Capability> pCapabilityImpl(Common::shared_ptr<Device> device);
    // The "OPERATION_" identifier text.
    virtual std::string name() = 0;
    // TYPE_READ, TYPE_WRITE, TYPE_DISCOVER or TYPE_ASSOCIATION.
    virtual int type() = 0;
    // A new availability filter on every call; by default a NullFilter.
    virtual Common::shared_ptr<Filter> pFilterImpl() const;

    int flags() const { return m_flags; }

    // Context given by the running re-enumeration. Setting the pointer already
    // held changes nothing; another pointer releases the old one.
    void setContext(const Common::shared_ptr<OperationContext> &context);
    // May be null: no re-enumeration has given this operation a context yet.
    Common::shared_ptr<OperationContext> getContext() const;

    // Removes an entry equal in action, name and value, then appends the
    // entry: the same entry moves to the end; the same name with another
    // action or value is added beside the old one, which the name lookups
    // keep finding first.
    void setArgument(const Argument &argument);
    // Unlinks the first entry equal in action, name and (typed) value.
    void removeArgument(const Argument &argument);
    void clearArguments();
    bool hasArgument(const std::string &name) const;
    // The value of the first entry of that name; the empty text when absent.
    AttributeValue getArgument(const std::string &name) const;
    // Its text; "" when absent.
    std::string getArgumentAsString(const std::string &name) const;
    // Present, and its text equals text as a whole.
    bool hasArgumentValue(const std::string &name, const std::string &text) const;
    ArgumentList::iterator argumentsBegin();
    ArgumentList::iterator argumentsEnd();

    // Same name text and same kind.
    static bool isSameOperation(DeviceOperation &first, DeviceOperation &second);
    // Whether name() gives that text. An operation's name does not change over
    // its life: it is asked of name() once and kept as its key, so that the
    // devices' lookups by name copy no text. Safe from several threads.
    bool isNamed(const AttributeKey &name);

    // Checks the set arguments against pCapabilityImpl (device) and adds the
    // defaults of the arguments not given. ARGUMENTS_COMPLETE, ARGUMENT_MISSING
    // (an argument that must be given has no default) or ARGUMENT_INVALID (a
    // given value is not accepted; wins over a missing one).
    int completeArguments(Common::shared_ptr<Device> device);

private:
    DeviceOperation(const DeviceOperation &) = delete;
    DeviceOperation &operator=(const DeviceOperation &) = delete;

    void completeBelow(const Common::shared_ptr<Capability> &node, int &code);
    const Argument *findArgument(const std::string &name) const;

    int m_flags;
    // The interned text of the name's key; null until the first isNamed.
    std::atomic<const std::string *> m_nameText;
    ArgumentList m_arguments;
    Common::shared_ptr<OperationContext> m_context;
};

typedef Common::shared_ptr<DeviceOperation> DeviceOperationPtr;
// A device type's registry list and a device's list of available operations.
typedef Common::list<DeviceOperationPtr> OperationList;

} // namespace Core

#endif
