#ifndef VARDEX_LIBOSTRAPLN_HTMLREPORTWRITER_H
#define VARDEX_LIBOSTRAPLN_HTMLREPORTWRITER_H

#include "outputstream.h"
#include "propertytree.h"

#include <cstddef>
#include <string>

// The pieces of the diagnostic report's HTML fragment (writeHTMLDocument in
// propertyrendering.h writes the whole of it). The fragment goes into the
// viewer page, whose script functions its links call and whose style
// classes its tables use.
namespace OSTRAPLN_PRIVATE {

// Between the links of a breadcrumb: no-break space, right arrow, no-break
// space.
extern const char HTML_BREADCRUMB_SEPARATOR[];

// Chooses the opening tag of the next property row or nested-table row
// ("altRowColor" while set) and flips with each such row. Process-wide,
// initially true and never reset, so the pattern runs on across sections,
// devices and renderings.
extern bool htmlAlternateRow;

// The table, caption row or property row of one node and of what it holds,
// by the node's kind; a kind without a form writes nothing. The level is
// passed on unchanged.
void writeHTMLNode(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                   unsigned int level);

// The note written in place of the configuration metadata.
extern const char HTML_METADATA_NOTE[];

// What a rendering into a report archive's member keeps for the same tree
// rendered again later: it is told where each property row's alternating
// opening tag and each metadata note begin (the text the writer appends to
// is given: the place is the bytes written before it and its size), and it
// appends the note in the member's own form.
class HtmlMemberMarks {
public:
    virtual ~HtmlMemberMarks() {}
    virtual void alternatingRow(const std::string &text) = 0;
    virtual void metadataNote(std::string &text, const char *note) = 0;
};

// The pieces of the fragment a report written device by device is made of:
// the table in front of the controllers (writeHTMLDocument's first part,
// nothing for a root without children); a device's table up to its
// attached devices, the rows of those, the tables and rows of its children
// at positions first to last - 1 (their subtrees included; with marks, the
// member's form), and the end of its table.
void writeHTMLTopTable(Common::OutputStream &stream, PropertyComposite &root);
void writeHTMLDeviceOpening(Common::OutputStream &stream, const Common::shared_ptr<Property> &node);
void writeHTMLAttachedDevices(Common::OutputStream &stream,
                              const Common::shared_ptr<Property> &node);
void writeHTMLChildren(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                       std::size_t first, std::size_t last, HtmlMemberMarks *marks);
void writeHTMLDeviceClosing(Common::OutputStream &stream);

// Puts the node's breadcrumb in front of the path: the top link, then a
// link to every ancestor below the root, each followed by the separator;
// the node itself adds only a separator.
void buildLinkPath(const Common::shared_ptr<Property> &node, std::string &path,
                   const char *separator);

// A link to the device, then an indented table of the links of its attached
// devices, recursively.
void writeDeviceLinkTree(Common::shared_ptr<Property> node, Common::OutputStream &stream);

} // namespace OSTRAPLN_PRIVATE

#endif
