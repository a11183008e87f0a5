#ifndef VARDEX_KORALMOD_ATTRIBUTECOMPOSITE_H
#define VARDEX_KORALMOD_ATTRIBUTECOMPOSITE_H

#include <string>

#include "any.h"
#include "attributevalue.h"
#include "list.h"
#include "pair.h"
#include "sharedptr.h"

namespace Core {

class AttributeComposite;
typedef Common::shared_ptr<AttributeComposite> AttributeCompositePtr;
typedef Common::list<AttributeCompositePtr> AttributeCompositeList;

} // namespace Core

namespace Common {

// Composite tree: "%llx:%lx" of the node's address and its current reference
// count (never the tree's content); equal when both point to the same node.
template <>
struct AnyTraits<Core::AttributeCompositePtr>
    : AnySharedPointerTraits<Core::AttributeCompositePtr> {};

} // namespace Common

namespace Core {

// Receiver of child nodes.
class AttributeCompositeSubscriber {
public:
    virtual ~AttributeCompositeSubscriber() {}
    virtual void addComposite(const AttributeCompositePtr &child) = 0;
    virtual void removeComposite(const AttributeCompositePtr &child) = 0;
};

// Marker base of the operations that publish composite trees.
class AttributeCompositePublisher {
public:
    virtual ~AttributeCompositePublisher() {}
};

// One node of a result tree (decoded diagnostic structures, configuration
// data, counters): a name and a value (the pair's first and second, read and
// written directly) and an ordered list of shared children. Parents are not
// recorded; a node may be the child of several parents. A cycle is never
// freed: build trees downwards only. A whole tree travels as one attribute
// value holding an AttributeCompositePtr.
class AttributeComposite : public AttributePair, public AttributeCompositeSubscriber {
public:
    // Empty name, the empty text as value, no children.
    AttributeComposite();
    AttributeComposite(const AttributeKey &name, const AttributeValue &value);
    AttributeComposite(const AttributeKey &name, AttributeValue &&value);
    explicit AttributeComposite(const AttributePair &attribute);
    // Name and value are copied; the children are shared, not copied.
    AttributeComposite(const AttributeComposite &other);
    AttributeComposite &operator=(const AttributeComposite &other);
    // Releases the children in list order, then the value and the name.
    ~AttributeComposite() override;

    // Appends the child; no test for duplicates or null.
    void addComposite(const AttributeCompositePtr &child) override;
    // Removes the first entry pointing to the same node, if any.
    void removeComposite(const AttributeCompositePtr &child) override;

    AttributeCompositeList::iterator childrenBegin();
    AttributeCompositeList::iterator childrenEnd();
    AttributeCompositeList::const_iterator childrenBegin() const;
    AttributeCompositeList::const_iterator childrenEnd() const;

private:
    AttributeCompositeList m_children;
};

// The node's attribute map, to change in place; a node whose value holds
// anything else is first given an empty map.
AttributeMap &editableAttributeMap(AttributeComposite &node);

} // namespace Core

#endif
