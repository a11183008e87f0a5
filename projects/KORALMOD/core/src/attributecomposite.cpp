#include "attributecomposite.h"

#include <utility>

namespace Core {

AttributeComposite::AttributeComposite() : AttributePair() {}

AttributeComposite::AttributeComposite(const AttributeKey &name, const AttributeValue &value)
    : AttributePair(name, value) {}

AttributeComposite::AttributeComposite(const AttributeKey &name, AttributeValue &&value)
    : AttributePair(name, std::move(value)) {}

AttributeComposite::AttributeComposite(const AttributePair &attribute)
    : AttributePair(attribute.first, attribute.second) {}

AttributeComposite::AttributeComposite(const AttributeComposite &other)
    : AttributePair(other.first, other.second), AttributeCompositeSubscriber(),
      m_children(other.m_children) {}

AttributeComposite &AttributeComposite::operator=(const AttributeComposite &other) {
    if (this == &other)
        return *this;
    first = other.first;
    second = other.second;
    // Copied before the old children go: other may be reachable only through them.
    AttributeCompositeList children(other.m_children);
    m_children = children;
    return *this;
}

// The children, the last member, go first and in list order; then the value
// and the name.
AttributeComposite::~AttributeComposite() {}

void AttributeComposite::addComposite(const AttributeCompositePtr &child) {
    m_children.push_back(child);
}

void AttributeComposite::removeComposite(const AttributeCompositePtr &child) {
    for (AttributeCompositeList::iterator it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->get() == child.get()) {
            m_children.erase(it);
            return;
        }
    }
}

AttributeCompositeList::iterator AttributeComposite::childrenBegin() { return m_children.begin(); }
AttributeCompositeList::iterator AttributeComposite::childrenEnd() { return m_children.end(); }
AttributeCompositeList::const_iterator AttributeComposite::childrenBegin() const {
    return m_children.begin();
}
AttributeCompositeList::const_iterator AttributeComposite::childrenEnd() const {
    return m_children.end();
}

AttributeMap &editableAttributeMap(AttributeComposite &node) {
    if (AttributeMap *map = node.second.get<AttributeMap>())
        return *map;
    node.second = AttributeValue(AttributeMap());
    return *node.second.get<AttributeMap>();
}

} // namespace Core
