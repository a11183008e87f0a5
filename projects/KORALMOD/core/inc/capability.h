#ifndef VARDEX_KORALMOD_CAPABILITY_H
#define VARDEX_KORALMOD_CAPABILITY_H

#include <cstdint>
#include <string>

#include "attributesource.h"
#include "list.h"
#include "sharedptr.h"

namespace Core {

class Capability;

typedef Common::list<Common::shared_ptr<Capability>> CapabilityList;

// Receiver of capability nodes.
class CapabilitySubscriber {
public:
    virtual ~CapabilitySubscriber() {}
    virtual void addCapability(const Common::shared_ptr<Capability> &capability) = 0;
    virtual void removeCapability(const Common::shared_ptr<Capability> &capability) = 0;
};

// Marker base of an operation that describes the arguments it accepts.
class CapabilityPublisher {
public:
    virtual ~CapabilityPublisher() {}
};

// A node of the tree that describes what an operation accepts. The root
// ("ATTR_NAME_CAPABILITY") holds one class node per argument
// ("ATTR_NAME_CAPABILITY_CLASS": argument name, instance type, cardinality,
// action, range, optional bounds); a class holds its accepted values as
// instance nodes ("ATTR_NAME_CAPABILITY_INSTANCE"), marked default or current;
// a class may hang below an instance when the argument exists only for that
// value. The kind of a node is its type text alone: CapabilityClass and
// CapabilityInstance only construct the attributes.
//
// Nodes are shared through Common::shared_ptr (plain counts); a child may
// stand below several parents. Nothing is locked: a tree is built and read by
// one thread at a time, and text forms share one process-wide indentation
// counter.
class Capability : public AttributePublisher, public AttributeSource, public CapabilitySubscriber {
public:
    // A root: no attributes, no children.
    Capability();
    // Copies the attributes and the type text; the children are shared.
    Capability(const Capability &other);
    Capability &operator=(const Capability &other);
    ~Capability() override;

    // Appends the child. When this node is a class and the child an instance,
    // the instance's value first moves from "ATTR_NAME_CAPABILITY_INSTANCE" to
    // the class's argument name (as text), and every existing child listing
    // the same value text is dropped, so the new object ends the list.
    // A null pointer is ignored.
    void addCapability(const Common::shared_ptr<Capability> &capability) override;
    // Unlinks the first direct child that is the same object; anything else
    // changes nothing.
    void removeCapability(const Common::shared_ptr<Capability> &capability) override;

    CapabilityList::iterator capabilitiesBegin();
    CapabilityList::iterator capabilitiesEnd();
    CapabilityList::const_iterator capabilitiesBegin() const;
    CapabilityList::const_iterator capabilitiesEnd() const;
    int capabilityCount() const;
    std::string getType() const;

    // An independent copy of the whole tree: every node new, same order, same
    // type texts and attributes.
    Common::shared_ptr<Capability> deepCopy() const;

    // The text under name of the first direct child that has that attribute
    // and is marked default; "" when none.
    std::string getDefaultValue(const std::string &name) const;
    // The first direct child holding any attribute whose value equals text as
    // a std::string value (type-strict: an unmerged numeric instance is not
    // found by its text); null when none.
    Common::shared_ptr<Capability> getCapabilityWithValue(const std::string &text) const;
    bool hasCapabilityWithValue(const std::string &text) const;
    // The LAST direct child whose argument name is name; null when none. With
    // print set, first writes the text form to standard output.
    Common::shared_ptr<Capability> findClass(const std::string &name, bool print) const;
    // The instance of value text in the class of that argument name.
    Common::shared_ptr<Capability> findInstance(const std::string &name, const std::string &value,
                                                bool print) const;

    // One line per node below this one, depth first, each ended by "\n";
    // the first level is indented by indentation steps of three blanks, each
    // deeper one by indentation + 1 steps more. "" for a node without
    // children. A negative indentation counts as 0.
    std::string toString(int indentation) const;
    // The text form of a tree for the device-tree dump; "" for a null tree.
    static std::string toText(const Common::shared_ptr<Capability> &capability, int indentation);

    // The structural attribute names: the ones the text form does not print.
    static bool isCapabilityAttribute(const std::string &name);

    // Indentation depth of the text form being produced; back at its earlier
    // value when toString returns.
    static uint32_t sm_indentLevel;

protected:
    std::string m_type;
    CapabilityList m_capabilities;

private:
    static std::string childrenToString(const Capability &node, uint32_t indentation);
    static std::string nodeToString(const Capability &node);
};

} // namespace Core

// One argument: its attribute name, instance type, cardinality, action and
// instance range, stored in that order. Bounds are added afterwards with
// addAttribute ("ATTR_NAME_MINIMUM_VALUE", "ATTR_NAME_MAXIMUM_VALUE").
class CapabilityClass : public Core::Capability {
public:
    CapabilityClass(const Core::AttributeValue &attributeName,
                    const Core::AttributeValue &instanceType,
                    const Core::AttributeValue &cardinality, const Core::AttributeValue &action,
                    const Core::AttributeValue &instanceRange);
    ~CapabilityClass() override;
};

// One accepted value, held under "ATTR_NAME_CAPABILITY_INSTANCE" until the
// instance joins a class; a set flag adds its mark, a clear one nothing.
class CapabilityInstance : public Core::Capability {
public:
    CapabilityInstance(const Core::AttributeValue &value, const bool &isDefault,
                       const bool &isCurrent);
    ~CapabilityInstance() override;
};

#endif
