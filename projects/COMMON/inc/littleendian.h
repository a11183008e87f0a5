#ifndef VARDEX_COMMON_LITTLEENDIAN_H
#define VARDEX_COMMON_LITTLEENDIAN_H

#include <cstdint>

// Values that travel in little-endian order (controller structures, request
// fields): unchanged on a little-endian host, their bytes reversed on a
// big-endian one.
namespace Common {

inline bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char *>(&probe) == 1;
}

inline uint32_t fromLittleEndian32(uint32_t value) {
    return hostIsLittleEndian() ? value : __builtin_bswap32(value);
}

inline uint64_t fromLittleEndian64(uint64_t value) {
    return hostIsLittleEndian() ? value : __builtin_bswap64(value);
}

// The way back: a host value in little-endian order (the same reversal).
inline uint64_t toLittleEndian64(uint64_t value) { return fromLittleEndian64(value); }

} // namespace Common

#endif
