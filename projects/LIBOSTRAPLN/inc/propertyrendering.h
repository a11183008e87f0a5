#ifndef VARDEX_LIBOSTRAPLN_PROPERTYRENDERING_H
#define VARDEX_LIBOSTRAPLN_PROPERTYRENDERING_H

#include "outputstream.h"
#include "propertytree.h"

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

} // namespace OSTRAPLN_PRIVATE

#endif
