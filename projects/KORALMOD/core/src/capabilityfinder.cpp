#include "capabilityfinder.h"

#include "interfacekoralmod.h"

namespace Core {

namespace {
namespace Names = Interface::KORALMod::Capability;
}

CapabilityFinder::CapabilityFinder(const Common::shared_ptr<Capability> &capability)
    : m_capability(capability), m_criteria() {}

void CapabilityFinder::addCriterion(const AttributePair &criterion) {
    m_criteria.insert(criterion);
}

bool CapabilityFinder::matches(const Common::shared_ptr<Capability> &capability) const {
    if (capability.isNull())
        return false;
    unsigned long count = 0;
    for (AttributeMap::const_iterator it = m_criteria.begin(); it != m_criteria.end(); ++it)
        if (capability->hasAttribute(it->first) &&
            capability->getAttributeAsString(it->first) == it->second.text())
            ++count;
    return count == m_criteria.size();
}

void CapabilityFinder::find(CapabilityList &found) const {
    if (m_capability.isNull())
        return;
    const Capability &node = *m_capability;
    for (CapabilityList::const_iterator it = node.capabilitiesBegin(); it != node.capabilitiesEnd();
         ++it)
        if (matches(*it))
            found.push_back(*it);
}

Common::shared_ptr<Capability> CapabilityFinder::findFirst() const {
    CapabilityList found;
    find(found);
    if (found.empty())
        return Common::shared_ptr<Capability>();
    return *found.begin();
}

Common::shared_ptr<Capability> CapabilityFinder::findFirstClass(const std::string &name) {
    addCriterion(AttributePair(Names::ATTR_NAME_ATTRIBUTE_NAME, AttributeValue(name)));
    return findFirst();
}

void CapabilityFinder::findNested(CapabilityList &found) const {
    if (m_capability.isNull())
        return;
    const Capability &node = *m_capability;
    for (CapabilityList::const_iterator it = node.capabilitiesBegin(); it != node.capabilitiesEnd();
         ++it) {
        if (matches(*it)) {
            found.push_back(*it);
        } else {
            CapabilityFinder everything(*it);
            everything.find(found);
        }
    }
}

void CapabilityFinder::findWithPaths(CapabilityList &found,
                                     Common::list<std::string> &paths) const {
    if (m_capability.isNull())
        return;
    findWithPaths(found, paths, label(*m_capability));
}

void CapabilityFinder::findWithPaths(CapabilityList &found, Common::list<std::string> &paths,
                                     const std::string &prefix) const {
    if (m_capability.isNull())
        return;
    const Capability &node = *m_capability;
    for (CapabilityList::const_iterator it = node.capabilitiesBegin(); it != node.capabilitiesEnd();
         ++it) {
        const std::string path = prefix + "|" + label(**it);
        if (matches(*it)) {
            found.push_back(*it);
            paths.push_back(path);
        } else {
            CapabilityFinder deeper(*it);
            deeper.m_criteria = m_criteria;
            deeper.findWithPaths(found, paths, path);
        }
    }
}

std::string CapabilityFinder::label(const Capability &capability) {
    const std::string type = capability.getType();
    if (type == Names::ATTR_NAME_CAPABILITY)
        return "ROOT";
    if (type == Names::ATTR_NAME_CAPABILITY_CLASS)
        return capability.getAttributeAsString(Names::ATTR_NAME_ATTRIBUTE_NAME);
    if (type == Names::ATTR_NAME_CAPABILITY_INSTANCE) {
        for (AttributeSource::const_iterator a = capability.attributesBegin();
             a != capability.attributesEnd(); ++a)
            if (a->first != Names::ATTR_NAME_CURRENT_VALUE &&
                a->first != Names::ATTR_NAME_DEFAULT_VALUE)
                return a->second.text();
    }
    return std::string();
}

} // namespace Core
