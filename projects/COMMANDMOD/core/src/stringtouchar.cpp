/*
 * Parses text as an unsigned char, leaving malformed input to Common::toInteger.
 */
#include "stringtouchar.h"

#include "stringutils.h"

unsigned char stringToUChar(const std::string &text) {
    return Common::toInteger<unsigned char>(text);
}
