#include "propertyrendering.h"
#include "propertytree.h"

// The writers listed in ostraplnplaceholders.h: each renders nothing, so a
// report in their format is empty.
namespace OSTRAPLN_PRIVATE {

void writeHTMLDocument(Common::OutputStream &, PropertyComposite &) {}

void PropertyComposite::GenerateXML(Common::OutputStream &, int, bool, unsigned int) {}

void PropertyComposite::GenerateSSDWearGaugeJSON(Common::OutputStream &, int, unsigned int) {}

void PropertyComposite::WriteJSONObject(Common::OutputStream &, unsigned int) {}

void PropertyComposite::WriteJSONMetaStructure(Common::OutputStream &, int, unsigned int,
                                               std::string) {}

void PropertyComposite::WriteJSONDevice(Common::OutputStream &, int, unsigned int) {}

void PropertyComposite::WriteJSONKey(Common::OutputStream &, std::string) {}

} // namespace OSTRAPLN_PRIVATE
