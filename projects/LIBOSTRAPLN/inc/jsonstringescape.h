#ifndef VARDEX_LIBOSTRAPLN_JSONSTRINGESCAPE_H
#define VARDEX_LIBOSTRAPLN_JSONSTRINGESCAPE_H

#include <string>

namespace OSTRAPLN_PRIVATE {

// The text as the inside of a JSON string (without the quotes): a backslash
// before every backslash and double quote, every byte below 0x20 as \u00XX
// (upper-case hex digits); bytes above 0x7F by the UTF-8 rule of
// reportescaping.h, a byte that is no UTF-8 as \u00XX too; every other byte
// unchanged.
std::string jsonEscapedText(const std::string &text);
// The same, appended to out in one pass.
void appendJsonEscapedText(const std::string &text, std::string &out);

} // namespace OSTRAPLN_PRIVATE

#endif
