#ifndef VARDEX_COMMANDMOD_STRINGTOUCHAR_H
#define VARDEX_COMMANDMOD_STRINGTOUCHAR_H

#include <string>

// The unsigned 8-bit value of a decimal text: leading white space skipped, one
// optional sign, the digits up to the first other character accumulated
// modulo 256 and, after a '-', negated modulo 256; 0 when no digit follows.
// The firmware flash code reads its byte-sized settings with it.
unsigned char stringToUChar(const std::string &text);

#endif
