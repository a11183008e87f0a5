#ifndef VARDEX_TESTS_LIBOSTRAPLN_DIAGNOSTICCOMPOSITEBUILDER_H
#define VARDEX_TESTS_LIBOSTRAPLN_DIAGNOSTICCOMPOSITEBUILDER_H

// Hand-built diagnostic composite trees, shaped as the device-diagnostic
// operation leaves them, and a line-per-node description of the report
// properties they are converted into.

#include "attributecomposite.h"
#include "attributevalue.h"
#include "propertytree.h"
#include "reportgenerator.h"

#include <string>
#include <utility>
#include <vector>

namespace DiagnosticBuild {

typedef Core::AttributeCompositePtr CompositeNode;
typedef std::vector<std::pair<std::string, Core::AttributeValue>> CompositeAttributes;
typedef std::vector<CompositeNode> CompositeChildren;

// A node of that kind whose value is the map of the attributes given.
inline CompositeNode node(const std::string &kind, const CompositeAttributes &attributes,
                          const CompositeChildren &children = CompositeChildren()) {
    Core::AttributeMap values;
    for (const std::pair<std::string, Core::AttributeValue> &attribute : attributes)
        values[attribute.first] = attribute.second;
    CompositeNode built(new Core::AttributeComposite(kind, Core::AttributeValue(values)));
    for (const CompositeNode &child : children)
        built->addComposite(child);
    return built;
}

inline CompositeNode structure(const std::string &name,
                               const CompositeChildren &children = CompositeChildren()) {
    return node("ATTR_NAME_STRUCTURE", {{"ATTR_NAME_NAME", name}}, children);
}

// A member as the framework writes it: name, type, size, offset and value.
inline CompositeNode member(const std::string &name, const std::string &value,
                            const CompositeChildren &children = CompositeChildren(),
                            const std::string &offset = "0") {
    return node("ATTR_NAME_MEMBER",
                {{"ATTR_NAME_NAME", name},
                 {"ATTR_NAME_TYPE", "BYTE"},
                 {"ATTR_NAME_SIZE", "1"},
                 {"ATTR_NAME_OFFSET", offset},
                 {"ATTR_NAME_VALUE", value}},
                children);
}

inline CompositeNode memberStructure(const std::string &name, const CompositeChildren &instances) {
    return node("ATTR_NAME_MEMBER_STRUCTURE",
                {{"ATTR_NAME_NAME", name},
                 {"ATTR_NAME_TYPE", "STRUCT"},
                 {"ATTR_NAME_SIZE", "64"},
                 {"ATTR_NAME_OFFSET", "16"}},
                instances);
}

inline CompositeNode instance(const std::string &offset, const std::string &size,
                              const CompositeChildren &members) {
    return node("ATTR_NAME_MEMBER_STRUCTURE_INSTANCE",
                {{"ATTR_NAME_OFFSET", offset}, {"ATTR_NAME_SIZE", size}}, members);
}

inline CompositeNode bitPosition(const CompositeAttributes &attributes) {
    return node("ATTR_NAME_BIT_POSITION", attributes);
}

inline CompositeNode indexNode(const CompositeAttributes &attributes,
                               const CompositeChildren &bits = CompositeChildren()) {
    return node("ATTR_NAME_INDEX", attributes, bits);
}

inline CompositeNode errorRecord(const std::string &name, const std::string &value) {
    return node("ATTR_NAME_ERROR",
                {{"ATTR_NAME_TYPE", "WORD"}, {"ATTR_NAME_NAME", name}, {"ATTR_NAME_VALUE", value}});
}

// A meta value: (flag-set attribute name, value identifier).
inline Core::AttributeValue metaValue(const std::string &set, const std::string &value) {
    return Core::AttributeValue(Core::AttributePair(set, Core::AttributeValue(value)));
}

// One node as "Name {key=value, ...}", the attributes in their map order.
inline std::string describeNode(OSTRAPLN_PRIVATE::Property &property) {
    std::string line = property.GetName() + " {";
    bool first = true;
    for (OSTRAPLN_PRIVATE::PropertyAttributes::iterator it = property.m_attributes.begin();
         it != property.m_attributes.end(); ++it) {
        line += (first ? "" : ", ") + it->first + "=" + it->second;
        first = false;
    }
    return line + "}";
}

inline void describeInto(OSTRAPLN_PRIVATE::Property &property, const std::string &indent,
                         std::vector<std::string> &lines) {
    lines.push_back(indent + describeNode(property));
    for (OSTRAPLN_PRIVATE::Property::ChildPosition at = property.ChildrenBegin();
         at != property.ChildrenEnd(); ++at)
        describeInto(**at, indent + "  ", lines);
}

// The subtrees of the node's children, one line per node, each level
// indented by two more blanks than its parent.
inline std::vector<std::string> describeChildren(OSTRAPLN_PRIVATE::Property &property) {
    std::vector<std::string> lines;
    for (OSTRAPLN_PRIVATE::Property::ChildPosition at = property.ChildrenBegin();
         at != property.ChildrenEnd(); ++at)
        describeInto(**at, "", lines);
    return lines;
}

// The line of a pseudo-member row.
inline std::string row(const std::string &id, const std::string &value,
                       const std::string &size = std::string()) {
    return "MetaProperty {id=" + id +
           ", size=" + (size.empty() ? std::to_string(value.size()) : size) +
           ", type=char [], value=" + value + "}";
}

// The line of a member converted generically (its shown name, its readable
// value when it has one, type, size, value; the offset only feeds the member
// formatting).
inline std::string memberLine(const std::string &name, const std::string &value,
                              const std::string &metaValue = std::string()) {
    return "MetaProperty {id=" + name + (metaValue.empty() ? "" : ", metaValue=" + metaValue) +
           ", size=1, type=BYTE, value=" + value + "}";
}

// A parent node for the conversions, as the device node builder makes it.
inline Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite>
deviceNode(const std::string &deviceType = "ArrayController") {
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> device(
        new OSTRAPLN_PRIVATE::PropertyComposite("Device"));
    device->m_attributes["deviceType"] = deviceType;
    return device;
}

// The lines of what the dispatcher makes of the node under a fresh device
// node of that type.
inline std::vector<std::string> dispatched(OSTRAPLN_PRIVATE::CReportGenerator &generator,
                                           const CompositeNode &composite,
                                           const std::string &deviceType = "ArrayController") {
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> device = deviceNode(deviceType);
    generator.convertDiagnosticComposite(composite, device);
    return describeChildren(*device);
}

} // namespace DiagnosticBuild

#endif
