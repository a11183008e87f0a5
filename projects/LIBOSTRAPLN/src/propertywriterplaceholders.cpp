#include "propertyrendering.h"
#include "propertytree.h"

// The writers listed in ostraplnplaceholders.h: each renders nothing, so a
// report in their format is empty.
namespace OSTRAPLN_PRIVATE {

void writeHTMLDocument(Common::OutputStream &, PropertyComposite &) {}

void writePlainTextDocument(Common::OutputStream &, PropertyComposite &, bool) {}

void PropertyComposite::GenerateXML(Common::OutputStream &, int, bool, unsigned int) {}

} // namespace OSTRAPLN_PRIVATE
