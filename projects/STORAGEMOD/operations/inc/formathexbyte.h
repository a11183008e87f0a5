#ifndef VARDEX_STORAGEMOD_FORMATHEXBYTE_H
#define VARDEX_STORAGEMOD_FORMATHEXBYTE_H

#include <string>

namespace Operations {

// One byte as its two upper-case hexadecimal digits ("%02X"), as the drive
// and external controller discoveries show identifier bytes.
std::string formatHexByte(unsigned char value);

} // namespace Operations

#endif
