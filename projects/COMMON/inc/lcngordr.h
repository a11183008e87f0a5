#ifndef VARDEX_COMMON_LCNGORDR_H
#define VARDEX_COMMON_LCNGORDR_H

#include "checked.h"

#include <cstdint>

// Big-endian (most significant byte first) fields of SCSI command blocks and
// replies. The host's byte order is tested at run time: on a little-endian
// host the bytes are reversed, on a big-endian host they are copied as they
// are. Each copy goes through the bounds-checked memcpy.

namespace Common {
namespace ByteOrderDetail {

inline bool hostIsLittleEndian() {
    const uint32_t one = 1;
    unsigned char first = 0;
    checkedMemcpy(&first, sizeof(first), &one, sizeof(first));
    return first == 1;
}

} // namespace ByteOrderDetail
} // namespace Common

// The 4 bytes at source as a big-endian unsigned 32-bit value.
inline uint32_t readBigEndian32(const void *source) {
    unsigned char bytes[4] = {0, 0, 0, 0};
    Common::checkedMemcpy(bytes, sizeof(bytes), source, sizeof(bytes));
    if (Common::ByteOrderDetail::hostIsLittleEndian()) {
        unsigned char swapped[4] = {bytes[3], bytes[2], bytes[1], bytes[0]};
        Common::checkedMemcpy(bytes, sizeof(bytes), swapped, sizeof(swapped));
    }
    uint32_t value = 0;
    Common::checkedMemcpy(&value, sizeof(value), bytes, sizeof(bytes));
    return value;
}

// Stores value as 4 big-endian bytes at destination.
inline void writeBigEndian32(void *destination, uint32_t value) {
    unsigned char bytes[4] = {0, 0, 0, 0};
    Common::checkedMemcpy(bytes, sizeof(bytes), &value, sizeof(value));
    if (Common::ByteOrderDetail::hostIsLittleEndian()) {
        unsigned char swapped[4] = {bytes[3], bytes[2], bytes[1], bytes[0]};
        Common::checkedMemcpy(bytes, sizeof(bytes), swapped, sizeof(swapped));
    }
    Common::checkedMemcpy(destination, sizeof(bytes), bytes, sizeof(bytes));
}

// Stores the low 16 bits of value as 2 big-endian bytes at destination.
inline void writeBigEndian16(void *destination, uint32_t value) {
    uint16_t low = static_cast<uint16_t>(value & 0xFFFFu);
    unsigned char bytes[2] = {0, 0};
    Common::checkedMemcpy(bytes, sizeof(bytes), &low, sizeof(low));
    if (Common::ByteOrderDetail::hostIsLittleEndian()) {
        unsigned char swapped[2] = {bytes[1], bytes[0]};
        Common::checkedMemcpy(bytes, sizeof(bytes), swapped, sizeof(swapped));
    }
    Common::checkedMemcpy(destination, sizeof(bytes), bytes, sizeof(bytes));
}

#endif
