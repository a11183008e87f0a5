#ifndef VARDEX_LIBOSTRAPLN_PROPERTYRENDERING_H
#define VARDEX_LIBOSTRAPLN_PROPERTYRENDERING_H

#include "outputstream.h"
#include "propertytree.h"

#include <cstddef>
#include <cstring>
#include <string>

// How a rendering of the property tree picks its writer. Generate on the
// report's root takes the format code (OSTRAPLN::FORMAT_*) and the report
// kind: the diagnostic report is written as HTML, XML or plain text, the SSD
// wear-gauge report as its JSON data file or plain text; every other pair
// writes nothing.
namespace OSTRAPLN_PRIVATE {

enum PropertyWriter {
    PROPERTY_WRITER_NONE,
    PROPERTY_WRITER_HTML_DOCUMENT,
    PROPERTY_WRITER_XML,
    PROPERTY_WRITER_TEXT_DOCUMENT,
    PROPERTY_WRITER_SSD_JSON,
    PROPERTY_WRITER_SSD_TEXT_DOCUMENT,
};

// The writer Generate runs for a format code and report kind.
PropertyWriter propertyWriterFor(int format, bool ssd);

// The documents written from a root's children: the diagnostic report's
// HTML fragment, and the plain-text report of either kind.
void writeHTMLDocument(Common::OutputStream &stream, PropertyComposite &root);
void writePlainTextDocument(Common::OutputStream &stream, PropertyComposite &root, bool ssd);

// The XML document's declaration line, in front of the root's element.
extern const char XML_DECLARATION[];
// The pieces of the XML document written device by device: a node's start
// tag at a depth (closed at once for an empty element), its children at
// positions first to last - 1 with their subtrees, one level deeper, and
// its end tag.
void writeXMLElementOpening(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                            unsigned int depth, bool empty);
void writeXMLChildren(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                      std::size_t first, std::size_t last, unsigned int depth);
void writeXMLElementClosing(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                            unsigned int depth);

// Calls visit on each of the node's children at positions first to
// last - 1 (up to its last child when it has fewer): the pieces of a
// document written device by device take their children so.
template <typename Visit>
void forEachChildIn(Property &node, std::size_t first, std::size_t last, Visit visit) {
    Property::ChildPosition at = node.ChildrenBegin();
    const Property::ChildPosition end = node.ChildrenEnd();
    for (std::size_t child = 0; child < last && at != end; ++child, ++at)
        if (child >= first)
            visit(*at);
}

// The node's stored text of the attribute, or the empty text when it has
// none: GetAttribute without the copy. The reference holds while the
// attribute stays as it is.
const std::string &attributeText(Property &node, const std::string &name);
const std::string &attributeText(Property &node, const PropertyName &name);

// Whether the text is the literal, its length compared first: the writers
// ask it of every node's kind.
template <std::size_t N> bool textIs(const std::string &text, const char (&literal)[N]) {
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// displayValue of the node, appended to out with each attribute text in it
// through `append` (the words and separators of its own as they are). Since
// no escaping changes a blank, a parenthesis or "empty", escaping the whole
// display value gives the same as appending it through the escaping.
typedef void (*ReportTextAppender)(const std::string &text, std::string &out);
void appendDisplayValue(Property &node, std::string &out, ReportTextAppender append);
void appendPlainText(const std::string &text, std::string &out);

} // namespace OSTRAPLN_PRIVATE

#endif
