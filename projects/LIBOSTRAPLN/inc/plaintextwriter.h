#ifndef VARDEX_LIBOSTRAPLN_PLAINTEXTWRITER_H
#define VARDEX_LIBOSTRAPLN_PLAINTEXTWRITER_H

#include "outputstream.h"
#include "propertytree.h"

#include <cstddef>
#include <string>

// The plain-text report. Its layout is fixed to the character because the
// text report scanner reads it back: property names in the first 40
// columns after the level's indentation (3 blanks a level), values from
// column 40 on, folded at blanks to lines of 160 characters, every line
// ended by CR LF. Texts are written exactly as stored. The document frame
// (header properties, device summary, consolidated error report, one part
// per controller) is writePlainTextDocument of propertyrendering.h.
namespace OSTRAPLN_PRIVATE {

// One node of the diagnostic report and its subtree, at a nesting level.
void generatePlainText(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                       unsigned int level);
// The same for the SSD wear-gauge report, which keeps only its own
// sections and has no error tables.
void generateSSDPlainText(Common::OutputStream &stream, Common::shared_ptr<Property> node,
                          unsigned int level);

// The pieces of the diagnostic report's plain text written device by
// device: the head in front of the controllers (writePlainTextDocument's
// header properties, device summary and consolidated error report; nothing
// for a root without children); a controller's heading; the node's
// children at positions first to last - 1 with their subtrees, as a device
// writes them; and the blank line that ends a controller's part.
void writePlainTextHead(Common::OutputStream &stream, PropertyComposite &root);
void writePlainTextControllerHeading(Common::OutputStream &stream, Property &controller);
void writePlainTextChildren(Common::OutputStream &stream, const Common::shared_ptr<Property> &node,
                            std::size_t first, std::size_t last);
void writePlainTextControllerClosing(Common::OutputStream &stream);

// Writes the text from startColumn of the current line; when it does not
// fit in width, folds it at the last blank of each piece (a blank at index
// 0 or 1 of a piece is no break point), writing lineEnd after each folded
// piece and startColumn blanks before the next. No lineEnd follows the
// last piece.
void writeWrappedText(Common::OutputStream &stream, const std::string &text,
                      const std::string &lineEnd, unsigned long startColumn, unsigned long width);

} // namespace OSTRAPLN_PRIVATE

#endif
