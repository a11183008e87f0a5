#include "formathexbyte.h"

#include "stringutils.h"

namespace Operations {

std::string formatHexByte(unsigned char value) {
    std::string text;
    text += Common::toHexString<unsigned char>(value);
    return text;
}

} // namespace Operations
