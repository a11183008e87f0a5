#ifndef VARDEX_KORALMOD_CAPABILITYFINDER_H
#define VARDEX_KORALMOD_CAPABILITYFINDER_H

#include <string>

#include "attributevalue.h"
#include "capability.h"
#include "list.h"
#include "map.h"
#include "pair.h"
#include "sharedptr.h"

namespace Core {

// Searches the children of one capability node for nodes whose attributes
// match every criterion by text (a criterion "5" matches a stored number 5).
// Made on the stack for one search; it never changes the tree. A finder on a
// null node finds nothing.
class CapabilityFinder {
public:
    explicit CapabilityFinder(const Common::shared_ptr<Capability> &capability);

    // A criterion of the same name takes the new value.
    void addCriterion(const AttributePair &criterion);
    // Every criterion names an attribute the node has, with the same text.
    // With no criteria every node matches; a null node matches nothing.
    bool matches(const Common::shared_ptr<Capability> &capability) const;

    // Appends the matching direct children in order; the list is not cleared.
    void find(CapabilityList &found) const;
    // The first matching direct child; null when none.
    Common::shared_ptr<Capability> findFirst() const;
    // Adds the criterion ("ATTR_NAME_ATTRIBUTE_NAME", name), which stays in
    // the finder, and returns the first match.
    Common::shared_ptr<Capability> findFirstClass(const std::string &name);
    // Appends each matching direct child and, for each child that does not
    // match, all of that child's own children, unfiltered.
    void findNested(CapabilityList &found) const;
    // Depth search: appends every match with its path ("ROOT|ARG|value|...")
    // in step; the children of a match are not searched. The path starts with
    // the label of the finder's own node, or with the given prefix.
    void findWithPaths(CapabilityList &found, Common::list<std::string> &paths) const;
    void findWithPaths(CapabilityList &found, Common::list<std::string> &paths,
                       const std::string &prefix) const;

private:
    // "ROOT", a class's argument name, an instance's value (its first
    // attribute in name order other than the two marks), else "".
    static std::string label(const Capability &capability);

    Common::shared_ptr<Capability> m_capability;
    AttributeMap m_criteria;
};

} // namespace Core

#endif
