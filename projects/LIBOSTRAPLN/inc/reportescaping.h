#ifndef VARDEX_LIBOSTRAPLN_REPORTESCAPING_H
#define VARDEX_LIBOSTRAPLN_REPORTESCAPING_H

#include "outputstream.h"

#include <string>

// Escaping of the property tree's texts for the place where the HTML and XML
// writers put them, and the writing of a text with all its bytes.
namespace OSTRAPLN_PRIVATE {

// For HTML element content and attribute values: "&", "<", ">", the double
// and single quote, "/", "%" and "|" become entities, the ampersand first so
// that no entity is escaped twice.
std::string htmlEntityEscape(const std::string &text);

// For a text inside a single-quoted argument of an onclick handler: a
// backslash before every backslash and single quote, then htmlEntityEscape.
std::string htmlArgumentEscape(const std::string &text);

// For an XML attribute value: "&", "<", ">" and the double quote become
// entities, the ampersand first. Control characters are then made safe for
// XML 1.0, which admits no other C0 character even as a reference: tab, line
// feed and carriage return become the references "&#9;", "&#10;" and
// "&#13;" (so attribute-value normalisation keeps them), and every other
// byte 0x00 to 0x1F becomes its Unicode control picture, U+2400 + the byte,
// in UTF-8 (0x01 is written as U+2401). Other bytes are left as they are.
std::string xmlAttributeEscape(const std::string &text);

// Writes every byte of the text, NUL bytes included.
void writeReportText(Common::OutputStream &stream, const std::string &text);

} // namespace OSTRAPLN_PRIVATE

#endif
