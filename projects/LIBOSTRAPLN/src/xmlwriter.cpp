#include "propertytree.h"
#include "reportescaping.h"

#include <string>

// The diagnostic report as XML: one element per node, named by the node's
// kind, with one XML attribute per node attribute in the map's order. Lines
// end in CR LF; the declaration in front is the formatting step's.
namespace OSTRAPLN_PRIVATE {

namespace {

const char XML_LINE_END[] = "\r\n";

void xmlWriteAttribute(Common::OutputStream &stream, const std::string &name,
                       const std::string &value) {
    writeReportText(stream, " " + name + "=\"" + xmlAttributeEscape(value) + "\"");
}

} // namespace

void PropertyComposite::GenerateXML(Common::OutputStream &stream, int format, bool ssd,
                                    unsigned int depth) {
    const std::string indent(3 * static_cast<std::string::size_type>(depth), ' ');
    writeReportText(stream, indent + "<" + GetName());

    // A section's variation goes into its id, in parentheses.
    const bool section = GetName() == "MetaStructure";
    const std::string variation = section ? GetAttribute("variation") : std::string();
    for (Common::map<std::string, std::string>::iterator attribute = m_attributes.begin();
         attribute != m_attributes.end(); ++attribute) {
        if (section && attribute->first == "variation")
            continue;
        if (section && attribute->first == "id" && !variation.empty())
            xmlWriteAttribute(stream, attribute->first, attribute->second + " (" + variation + ")");
        else
            xmlWriteAttribute(stream, attribute->first, attribute->second);
    }

    if (ChildrenBegin() == ChildrenEnd()) {
        stream.writeText("/>").writeText(XML_LINE_END);
        return;
    }
    stream.writeText(">").writeText(XML_LINE_END);
    for (ChildPosition child = ChildrenBegin(); child != ChildrenEnd(); ++child) {
        // The writer's own reference for the time it works on the child.
        Common::shared_ptr<Property> node = *child;
        node->Generate(stream, format, ssd, depth + 1);
    }
    writeReportText(stream, indent + "</" + GetName() + ">" + XML_LINE_END);
}

} // namespace OSTRAPLN_PRIVATE
