#ifndef VARDEX_LIBOSTRAPLN_HTMLREPORTWRITER_H
#define VARDEX_LIBOSTRAPLN_HTMLREPORTWRITER_H

#include "outputstream.h"
#include "propertytree.h"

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
