#ifndef VARDEX_COMMON_LCNGORDR_H
#define VARDEX_COMMON_LCNGORDR_H

#include "boundedreader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Byte order of values that travel between this system and a device:
// big-endian (most significant byte first) fields of SCSI command blocks and
// replies, little-endian ones of controller structures and request fields.
// The readers and writers of wire bytes work byte by byte and give the same
// bytes on every host; only the conversions of whole values in memory
// depend on the host's own order.

namespace Common {

// Found at every call, never cached: the first byte of a 32-bit 1.
inline bool hostIsLittleEndian() {
    const uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, sizeof(first));
    return first == 1;
}

// The four bytes of the value in reverse order, on every host.
inline uint32_t swapBytes32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// A little-endian value as the host holds it: unchanged on a little-endian
// host, its bytes reversed on a big-endian one.
inline uint32_t fromLittleEndian32(uint32_t value) {
    return hostIsLittleEndian() ? value : swapBytes32(value);
}

inline uint64_t fromLittleEndian64(uint64_t value) {
    return hostIsLittleEndian() ? value : __builtin_bswap64(value);
}

// The way back: a host value in little-endian order (the same reversal).
inline uint64_t toLittleEndian64(uint64_t value) { return fromLittleEndian64(value); }

namespace ByteOrderDetail {

// The low count bytes of value at destination, most significant first
// (bigEndian) or last.
inline void put(void *destination, uint64_t value, size_t count, bool bigEndian) {
    unsigned char *bytes = static_cast<unsigned char *>(destination);
    for (size_t i = 0; i < count; ++i)
        bytes[bigEndian ? count - 1 - i : i] = static_cast<unsigned char>(value >> (8 * i));
}

// Replaces the big-endian field of T at offset with its host-order value;
// a field outside the buffer of size bytes is left alone.
template <typename T> void bigEndianToHost(uint8_t *buffer, size_t size, size_t offset) {
    T value = 0;
    if (BoundedReader(buffer, size).read(offset, true, value))
        std::memcpy(buffer + offset, &value, sizeof(value));
}

} // namespace ByteOrderDetail
} // namespace Common

// The 4 bytes at source as a big-endian unsigned 32-bit value.
inline uint32_t readBigEndian32(const void *source) {
    const unsigned char *bytes = static_cast<const unsigned char *>(source);
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Stores the low 16, 24, 32 or all 64 bits of value as big-endian bytes at destination.
inline void writeBigEndian16(void *destination, uint32_t value) {
    Common::ByteOrderDetail::put(destination, value, 2, true);
}
inline void writeBigEndian24(void *destination, uint32_t value) {
    Common::ByteOrderDetail::put(destination, value, 3, true);
}
inline void writeBigEndian32(void *destination, uint32_t value) {
    Common::ByteOrderDetail::put(destination, value, 4, true);
}
inline void writeBigEndian64(void *destination, uint64_t value) {
    Common::ByteOrderDetail::put(destination, value, 8, true);
}

// Stores the low 16 or all 32 bits of value as little-endian bytes at destination.
inline void writeLittleEndian16(void *destination, uint32_t value) {
    Common::ByteOrderDetail::put(destination, value, 2, false);
}
inline void writeLittleEndian32(void *destination, uint32_t value) {
    Common::ByteOrderDetail::put(destination, value, 4, false);
}

// In-place conversions of big-endian reply fields at offset to host order;
// fields outside the buffer of size bytes are left alone.
inline void bigEndianToHost16(uint8_t *buffer, size_t size, size_t offset) {
    Common::ByteOrderDetail::bigEndianToHost<uint16_t>(buffer, size, offset);
}
inline void bigEndianToHost32(uint8_t *buffer, size_t size, size_t offset) {
    Common::ByteOrderDetail::bigEndianToHost<uint32_t>(buffer, size, offset);
}
inline void bigEndianToHost64(uint8_t *buffer, size_t size, size_t offset) {
    Common::ByteOrderDetail::bigEndianToHost<uint64_t>(buffer, size, offset);
}

// Exchanges the two bytes of a u16.
inline uint16_t byteSwap16(uint16_t value) { return uint16_t((value >> 8) | (value << 8)); }

namespace Common {
namespace ByteOrderDetail {

// The conversions between big-endian and host order for a host of the
// order given, so that both branches can be tried on any host.
inline uint16_t bigEndian16(uint16_t value, bool littleEndianHost) {
    return littleEndianHost ? byteSwap16(value) : value;
}
inline uint32_t bigEndian32(uint32_t value, bool littleEndianHost) {
    return littleEndianHost ? swapBytes32(value) : value;
}

} // namespace ByteOrderDetail
} // namespace Common

// The u16 in big-endian byte order.
inline uint16_t byteSwapU16(uint16_t value) {
    return Common::ByteOrderDetail::bigEndian16(value, Common::hostIsLittleEndian());
}

// Conversions of whole values between big-endian and host order. Each is
// its own inverse, so one serves both ways: a big-endian field read from a
// buffer to its host value, a host value to the big-endian one to store.
namespace Common {

inline uint16_t toBigEndian16(uint16_t value) { return byteSwapU16(value); }

inline uint32_t fromBigEndian32(uint32_t value) {
    return ByteOrderDetail::bigEndian32(value, hostIsLittleEndian());
}

inline uint32_t toBigEndian32(uint32_t value) { return fromBigEndian32(value); }

} // namespace Common

#endif
