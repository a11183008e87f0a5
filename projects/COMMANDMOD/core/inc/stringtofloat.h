#ifndef VARDEX_COMMANDMOD_STRINGTOFLOAT_H
#define VARDEX_COMMANDMOD_STRINGTOFLOAT_H

#include <string>

// Reads a firmware revision text as a number for the enclosure processors'
// firmware-level tests: the longest numeric prefix after leading white space,
// as the C library's strtod reads it, in single precision; 0 when the text
// does not start with a number. A finite value beyond the single-precision
// range becomes an infinity of its sign (the conversion would otherwise be
// undefined); "nan" and "inf" texts keep their meaning.
float stringToFloat(const std::string &text);

#endif
