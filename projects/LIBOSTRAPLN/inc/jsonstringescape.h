#ifndef VARDEX_LIBOSTRAPLN_JSONSTRINGESCAPE_H
#define VARDEX_LIBOSTRAPLN_JSONSTRINGESCAPE_H

#include <string>

namespace OSTRAPLN_PRIVATE {

// The text as the inside of a JSON string (without the quotes): a backslash
// before every backslash and double quote, every byte below 0x20 as \u00XX
// (upper-case hex digits); every other byte unchanged.
std::string jsonEscapedText(const std::string &text);

} // namespace OSTRAPLN_PRIVATE

#endif
