#ifndef VARDEX_LIBOSTRAPLN_LOGSCAPTURE_H
#define VARDEX_LIBOSTRAPLN_LOGSCAPTURE_H

#include "device.h"

#include <string>

namespace OSTRAPLN_PRIVATE {

// The text with every "/" and "\" turned into "_", and every "." that
// follows a "." too, so that a text taken from a device stays one plain
// name inside an archive or a folder (no separator, no "..").
std::string plainNameText(const std::string &text);

} // namespace OSTRAPLN_PRIVATE

#endif
