#ifndef VARDEX_TESTS_DEMO_REPORTTREES_H
#define VARDEX_TESTS_DEMO_REPORTTREES_H

#include "propertytree.h"

#include <string>
#include <utility>
#include <vector>

namespace PropertyTreeTest {

using OSTRAPLN_PRIVATE::Property;
using OSTRAPLN_PRIVATE::PropertyComposite;
using OSTRAPLN_PRIVATE::PropertyFactory;

// Puts the factory's root aside for the life of the scope (the factory then
// has no root) and puts it back afterwards, with whatever the test made
// released, so no test leaves a report tree behind for the next.
class ScopedFactoryRoot {
public:
    ScopedFactoryRoot() { m_saved.swap(PropertyFactory::sm_pRoot); }
    ~ScopedFactoryRoot() { m_saved.swap(PropertyFactory::sm_pRoot); }

private:
    ScopedFactoryRoot(const ScopedFactoryRoot &) = delete;
    ScopedFactoryRoot &operator=(const ScopedFactoryRoot &) = delete;

    Common::shared_ptr<PropertyComposite> m_saved;
};

typedef std::vector<std::pair<std::string, std::string>> Attributes;

// A composite of that kind with the attributes set in the order given.
inline Common::shared_ptr<PropertyComposite> makeNode(const std::string &kind,
                                                      const Attributes &attributes) {
    Common::shared_ptr<PropertyComposite> node(new PropertyComposite(kind));
    for (const std::pair<std::string, std::string> &attribute : attributes)
        node->m_attributes[attribute.first] = attribute.second;
    return node;
}

// makeNode, added under parent.
inline Common::shared_ptr<PropertyComposite>
addNode(const Common::shared_ptr<PropertyComposite> &parent, const std::string &kind,
        const Attributes &attributes) {
    Common::shared_ptr<PropertyComposite> node = makeNode(kind, attributes);
    parent->AddChild(node);
    return node;
}

// The children's pointers in walk order.
inline std::vector<Property *> childrenOf(Property &node) {
    std::vector<Property *> children;
    for (Property::ChildPosition at = node.ChildrenBegin(); at != node.ChildrenEnd(); ++at)
        children.push_back(at->get());
    return children;
}

} // namespace PropertyTreeTest

#endif
