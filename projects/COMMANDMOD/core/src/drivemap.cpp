#include "drivemap.h"

#include "transport.h"

#include <cstring>

using Common::BoundedReader;

namespace {

// Bits set in one byte.
unsigned int bitsIn(unsigned char byte) {
    unsigned int count = 0;
    for (; byte != 0; byte = static_cast<unsigned char>(byte & (byte - 1)))
        ++count;
    return count;
}

// A little-endian unsigned integer of width 1, 2, 4 or 8 bytes at offset.
bool readLittle(const BoundedReader &structure, unsigned long long offset, uint8_t width,
                uint64_t &value) {
    if (offset > structure.size())
        return false;
    const size_t at = static_cast<size_t>(offset);
    switch (width) {
    case 1: {
        uint8_t v = 0;
        if (!structure.u8(at, v))
            return false;
        value = v;
        return true;
    }
    case 2: {
        uint16_t v = 0;
        if (!structure.littleEndian16(at, v))
            return false;
        value = v;
        return true;
    }
    case 4: {
        uint32_t v = 0;
        if (!structure.littleEndian32(at, v))
            return false;
        value = v;
        return true;
    }
    case 8:
        return structure.littleEndian64(at, value);
    default:
        return false;
    }
}

bool isIntegerWidth(unsigned long long width) {
    return width == 1 || width == 2 || width == 4 || width == 8;
}

} // namespace

DriveMap::DriveMap()
    : m_map(nullptr, 0, Common::CopyByteBlock()), m_offset(0), m_length(0), m_scalar(true),
      m_offsetWidth(0) {}

DriveMap::DriveMap(unsigned long long length)
    : m_map(nullptr, length, Common::CopyByteBlock()), m_offset(0), m_length(length),
      m_scalar(true), m_offsetWidth(0) {}

DriveMap::DriveMap(const unsigned char *bytes, unsigned long long length)
    : m_map(bytes, length, Common::CopyByteBlock()), m_offset(0), m_length(length), m_scalar(true),
      m_offsetWidth(0) {}

DriveMap::DriveMap(const DriveMap &other)
    : m_map(other.m_map), m_offset(other.m_offset), m_length(other.m_length),
      m_scalar(other.m_scalar), m_offsetWidth(other.m_offsetWidth) {}

DriveMap &DriveMap::operator=(const DriveMap &other) {
    if (this == &other)
        return *this;
    m_map = other.m_map;
    m_offset = other.m_offset;
    m_length = other.m_length;
    m_scalar = other.m_scalar;
    m_offsetWidth = other.m_offsetWidth;
    return *this;
}

DriveMap::~DriveMap() {}

unsigned long long DriveMap::count() const { return m_length * 8; }

unsigned char *DriveMap::byteOf(unsigned long long n) const {
    const unsigned long long index = n / 8;
    // The buffer and the length always agree; both bound the access anyway.
    if (m_map.get() == nullptr || index >= m_length || index >= m_map.size())
        return nullptr;
    return m_map.get() + index;
}

bool DriveMap::isSet(unsigned long long n) const {
    const unsigned char *byte = byteOf(n);
    return byte != nullptr && (*byte & (1u << (n % 8))) != 0;
}

void DriveMap::set(unsigned long long n) {
    unsigned char *byte = byteOf(n);
    if (byte != nullptr)
        *byte = static_cast<unsigned char>(*byte | (1u << (n % 8)));
}

void DriveMap::unset(unsigned long long n) {
    unsigned char *byte = byteOf(n);
    if (byte != nullptr)
        *byte = static_cast<unsigned char>(*byte & ~(1u << (n % 8)));
}

unsigned long long DriveMap::setBitCount() const {
    unsigned long long count = 0;
    for (unsigned long long i = 0; i < m_length && i < m_map.size(); ++i)
        count += bitsIn(m_map.get()[i]);
    return count;
}

DriveMap &DriveMap::operator|=(const DriveMap &other) {
    if (this == &other || m_map.get() == nullptr || other.m_map.get() == nullptr)
        return *this;
    const unsigned long long common = m_length < other.m_length ? m_length : other.m_length;
    for (unsigned long long i = 0; i < common; ++i)
        m_map.get()[i] = static_cast<unsigned char>(m_map.get()[i] | other.m_map.get()[i]);
    return *this;
}

DriveMap &DriveMap::operator&=(const DriveMap &other) {
    if (this == &other || m_map.get() == nullptr || other.m_map.get() == nullptr)
        return *this;
    const unsigned long long common = m_length < other.m_length ? m_length : other.m_length;
    for (unsigned long long i = 0; i < common; ++i)
        m_map.get()[i] = static_cast<unsigned char>(m_map.get()[i] & other.m_map.get()[i]);
    return *this;
}

bool DriveMap::operator==(const DriveMap &other) const {
    if (m_length != other.m_length)
        return false;
    if (m_length == 0)
        return true;
    if (m_map.get() == nullptr || other.m_map.get() == nullptr)
        return m_map.get() == other.m_map.get();
    return std::memcmp(m_map.get(), other.m_map.get(), static_cast<size_t>(m_length)) == 0;
}

void DriveMap::setForm(unsigned long long offset, unsigned long long length, bool scalar,
                       uint8_t offsetWidth) {
    m_map.replaceWithBytes(length);
    m_offset = offset;
    m_length = length;
    m_scalar = scalar;
    m_offsetWidth = offsetWidth;
}

void DriveMap::zero() {
    if (m_map.get() != nullptr && m_map.size() != 0)
        std::memset(m_map.get(), 0, static_cast<size_t>(m_map.size()));
}

bool DriveMap::readFrom(const BoundedReader &structure) {
    zero();
    unsigned long long at = m_offset;
    if (isIntegerWidth(m_offsetWidth)) {
        uint64_t stored = 0;
        if (!readLittle(structure, m_offset, m_offsetWidth, stored) || stored == 0)
            return false;
        at = stored;
    }
    if (m_scalar) {
        if (!isIntegerWidth(m_length))
            return true;
        uint64_t value = 0;
        if (!readLittle(structure, at, static_cast<uint8_t>(m_length), value))
            return false;
        // Kept in host order, as wide as the map.
        switch (m_length) {
        case 1: {
            const uint8_t v = static_cast<uint8_t>(value);
            std::memcpy(m_map.get(), &v, 1);
            break;
        }
        case 2: {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(m_map.get(), &v, 2);
            break;
        }
        case 4: {
            const uint32_t v = static_cast<uint32_t>(value);
            std::memcpy(m_map.get(), &v, 4);
            break;
        }
        default:
            std::memcpy(m_map.get(), &value, 8);
            break;
        }
        return true;
    }
    if (at > structure.size() || m_length > m_map.size())
        return false;
    return m_length == 0 ||
           structure.copyOut(static_cast<size_t>(at), static_cast<size_t>(m_length), m_map.get(),
                             static_cast<size_t>(m_map.size()));
}

// --- PhysicalDriveMap, LogicalDriveMap -----------------------------------------------

PhysicalDriveMap::PhysicalDriveMap(BMICDevice &controller)
    : DriveMap(lengthFor(controller.getMaxPhysicalDrives())) {}

PhysicalDriveMap::PhysicalDriveMap(uint16_t maxPhysicalDrives, unsigned long long bigField,
                                   unsigned long long offsetMember) {
    if (maxPhysicalDrives > 128)
        setForm(offsetMember, lengthFor(maxPhysicalDrives), false, 2);
    else
        setForm(bigField, lengthFor(maxPhysicalDrives), false, 0);
}

PhysicalDriveMap::~PhysicalDriveMap() {}

unsigned long long PhysicalDriveMap::lengthFor(uint16_t maxPhysicalDrives) {
    return maxPhysicalDrives > 128 ? (static_cast<unsigned long long>(maxPhysicalDrives) + 7) / 8
                                   : 16;
}

LogicalDriveMap::LogicalDriveMap(BMICDevice &controller)
    : DriveMap(lengthFor(controller.getMaxLogicalDrives())) {}

LogicalDriveMap::~LogicalDriveMap() {}

unsigned long long LogicalDriveMap::lengthFor(uint16_t maxLogicalDrives) {
    return maxLogicalDrives > 32 ? (static_cast<unsigned long long>(maxLogicalDrives) + 7) / 8 : 4;
}

// --- Structure maps -----------------------------------------------------------------

namespace {

// value as a little-endian integer of width bytes.
void putLittle(unsigned char *at, uint64_t value, unsigned long long width) {
    for (unsigned long long i = 0; i < width; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Whether length bytes at offset lie wholly inside size bytes.
bool inside(size_t size, unsigned long long offset, unsigned long long length) {
    return offset <= size && length <= size - offset;
}

} // namespace

uint64_t DriveMap::elementAt(unsigned long long n) const {
    const unsigned long long elements = count();
    if (elements == 0 || n >= elements || m_map.get() == nullptr)
        return 0;
    const unsigned long long width = m_length / elements;
    if (!isIntegerWidth(width))
        return 0;
    // The bytes are the structure's little-endian elements, or one integer in
    // host order (a scalar map is a bitmap and has no elements).
    uint64_t value = 0;
    for (unsigned long long i = 0; i < width; ++i)
        value |= uint64_t(m_map.get()[n * width + i]) << (8 * i);
    return value;
}

unsigned long long DriveMap::storedOffset(const unsigned char *structure, size_t size,
                                          unsigned long long memberOffset, uint8_t width) {
    uint64_t value = 0;
    if (structure == nullptr ||
        !readLittle(BoundedReader(structure, size), memberOffset, width, value))
        return 0;
    return value;
}

bool DriveMap::zeroField(unsigned char *structure, size_t size, unsigned long long offset,
                         unsigned long long length) {
    if (structure == nullptr || !inside(size, offset, length))
        return false;
    std::memset(structure + offset, 0, static_cast<size_t>(length));
    return true;
}

bool DriveMap::writeInto(unsigned char *structure, size_t size, unsigned long long memberOffset,
                         uint8_t memberWidth) const {
    if (structure == nullptr)
        return false;
    const bool fixed = m_offsetWidth == 0;
    auto writeAt = [&](unsigned long long at) {
        if (m_scalar) {
            if (!isIntegerWidth(m_length))
                return true;
            if (!inside(size, at, m_length))
                return false;
            uint64_t value = 0;
            switch (m_length) {
            case 1:
                value = m_map.get()[0];
                break;
            case 2: {
                uint16_t v = 0;
                std::memcpy(&v, m_map.get(), 2);
                value = v;
                break;
            }
            case 4: {
                uint32_t v = 0;
                std::memcpy(&v, m_map.get(), 4);
                value = v;
                break;
            }
            default:
                std::memcpy(&value, m_map.get(), 8);
                break;
            }
            putLittle(structure + at, value, m_length);
            return true;
        }
        if (!inside(size, at, m_length))
            return false;
        if (m_length != 0)
            std::memcpy(structure + at, m_map.get(), static_cast<size_t>(m_length));
        return true;
    };
    const unsigned long long extended = storedOffset(structure, size, memberOffset, memberWidth);
    bool whole = true;
    if (extended != 0)
        whole = writeAt(extended);
    else if (!fixed)
        return false; // the structure holds no extended map
    if (fixed)
        whole = writeAt(m_offset) && whole;
    return whole;
}

namespace DriveMapFamily {

bool controllerChoosesExtended(const Rule &rule, BMICDevice &controller) {
    if (rule.alwaysExtended)
        return true;
    return rule.physical ? controller.getMaxPhysicalDrives() > 128
                         : controller.getMaxLogicalDrives() > 32;
}

unsigned long long controllerDrives(const Rule &rule, BMICDevice &controller) {
    return rule.physical ? controller.getMaxPhysicalDrives() : controller.getMaxLogicalDrives();
}

bool structureChoosesExtended(const unsigned char *structure, size_t size,
                              unsigned long long fixedLengthMember,
                              unsigned long long memberOffset) {
    uint64_t fixedLength = 0;
    if (structure == nullptr ||
        !readLittle(BoundedReader(structure, size), fixedLengthMember, 4, fixedLength))
        return false;
    return fixedLength > memberOffset;
}

uint16_t structureCount(const unsigned char *structure, size_t size, unsigned long long offset) {
    uint64_t value = 0;
    if (structure == nullptr || offset == NO_MEMBER ||
        !readLittle(BoundedReader(structure, size), offset, 2, value))
        return 0;
    return static_cast<uint16_t>(value);
}

unsigned long long extendedLength(const Rule &rule, unsigned long long drives) {
    return rule.extendedWidth == 0 ? (drives + 7) / 8 : drives * rule.extendedWidth;
}

} // namespace DriveMapFamily
