#include "propertyrendering.h"
#include "propertytree.h"

// The writers listed in ostraplnplaceholders.h: each renders nothing, so a
// report in their format is empty.
namespace OSTRAPLN_PRIVATE {

void writePlainTextDocument(Common::OutputStream &, PropertyComposite &, bool) {}

} // namespace OSTRAPLN_PRIVATE
