#ifndef VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICTREETESTSUPPORT_H
#define VARDEX_TESTS_DIAGNOSTICMOD_DIAGNOSTICTREETESTSUPPORT_H

// Readers of the diagnostic trees the device-diagnostic read builds.

#include "attributecomposite.h"
#include "attributevalue.h"

#include <string>
#include <vector>

namespace DiagnosticTreeTest {

// The text of one entry of a node's map; "<absent>" when it has none.
inline std::string entryText(const Core::AttributeCompositePtr &node, const char *key) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr)
        return "<no map>";
    Core::AttributeMap::const_iterator it = map->find(key);
    return it == map->end() ? "<absent>" : it->second.text();
}

inline std::vector<Core::AttributeCompositePtr>
childrenOf(const Core::AttributeCompositePtr &node) {
    std::vector<Core::AttributeCompositePtr> children;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it)
        children.push_back(*it);
    return children;
}

} // namespace DiagnosticTreeTest

#endif
