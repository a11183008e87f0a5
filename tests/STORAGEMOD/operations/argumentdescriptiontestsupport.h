#ifndef VARDEX_TESTS_STORAGEMOD_ARGUMENTDESCRIPTIONTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_ARGUMENTDESCRIPTIONTESTSUPPORT_H

// A write operation's argument description as lines, to compare whole:
//
//   ATTR_NAME_X STRING SINGLE ABSOLUTE CLOSED
//     ATTR_VALUE_X_ONE current default
//     ATTR_VALUE_X_TWO
//
// one line per argument (its name, then instance type, cardinality, action and
// range without their ATTR_VALUE_..._ prefixes), below it one line per value
// in list order with its marks. A node of an unexpected kind shows as such.

#include "capability.h"
#include "interfacekoralmod.h"
#include "sharedptr.h"

#include <string>
#include <vector>

namespace ArgumentDescriptionTest {

typedef std::vector<std::string> Lines;

inline std::string withoutPrefix(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size())
                                                       : "<" + text + ">";
}

// " word" for a mark of the expected value, "" without the mark.
inline std::string markOf(const Core::Capability &value, const char *name, const char *expected,
                          const std::string &word) {
    if (!value.hasAttribute(name))
        return "";
    const std::string text = value.getAttributeAsString(name);
    return text == expected ? " " + word : " <" + word + " mark " + text + ">";
}

inline Lines describe(const Common::shared_ptr<Core::Capability> &root) {
    namespace Names = Interface::KORALMod::Capability;
    Lines lines;
    if (root.isNull())
        return {"<no description>"};
    if (root->getType() != Names::ATTR_NAME_CAPABILITY)
        lines.push_back("<root of kind " + root->getType() + ">");
    for (Core::CapabilityList::const_iterator c = root->capabilitiesBegin();
         c != root->capabilitiesEnd(); ++c) {
        const Core::Capability &argument = **c;
        if (argument.getType() != Names::ATTR_NAME_CAPABILITY_CLASS)
            lines.push_back("<node of kind " + argument.getType() + ">");
        const std::string name = argument.getAttributeAsString(Names::ATTR_NAME_ATTRIBUTE_NAME);
        lines.push_back(
            name + " " +
            withoutPrefix(argument.getAttributeAsString(Names::ATTR_NAME_INSTANCE_TYPE),
                          "ATTR_VALUE_INSTANCE_TYPE_") +
            " " +
            withoutPrefix(argument.getAttributeAsString(Names::ATTR_NAME_CARDINALITY),
                          "ATTR_VALUE_CARDINALITY_") +
            " " +
            withoutPrefix(argument.getAttributeAsString(Names::ATTR_NAME_ACTION),
                          "ATTR_VALUE_ACTION_") +
            " " +
            withoutPrefix(argument.getAttributeAsString(Names::ATTR_NAME_INSTANCE_RANGE),
                          "ATTR_VALUE_INSTANCE_RANGE_"));
        for (Core::CapabilityList::const_iterator v = argument.capabilitiesBegin();
             v != argument.capabilitiesEnd(); ++v) {
            const Core::Capability &value = **v;
            std::string line = "  " + value.getAttributeAsString(name);
            if (value.getType() != Names::ATTR_NAME_CAPABILITY_INSTANCE)
                line += " <of kind " + value.getType() + ">";
            line += markOf(value, Names::ATTR_NAME_CURRENT_VALUE,
                           Names::ATTR_VALUE_CURRENT_VALUE_TRUE, "current");
            line += markOf(value, Names::ATTR_NAME_DEFAULT_VALUE,
                           Names::ATTR_VALUE_DEFAULT_VALUE_TRUE, "default");
            if (value.capabilityCount() != 0)
                line += " <with nodes below>";
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace ArgumentDescriptionTest

#endif
