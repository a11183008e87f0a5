#ifndef VARDEX_COMMON_BOUNDEDREADER_H
#define VARDEX_COMMON_BOUNDEDREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Common {

// A read-only view of a buffer that a device filled (a reply, sense data, a
// ROM image). Every offset, count and length that a device reports is read
// through it: a read that would leave the buffer fails, leaves its output
// alone and never touches memory past the end. A null buffer is an empty view.
class BoundedReader {
public:
    BoundedReader() : m_bytes(nullptr), m_size(0) {}
    BoundedReader(const void *bytes, size_t size)
        : m_bytes(static_cast<const uint8_t *>(bytes)), m_size(bytes != nullptr ? size : 0) {}

    size_t size() const { return m_size; }
    const uint8_t *data() const { return m_bytes; }

    // True when count bytes starting at offset lie inside the view.
    bool contains(size_t offset, size_t count) const {
        return offset <= m_size && count <= m_size - offset;
    }

    // The count bytes at offset as a view of their own; false (and an empty
    // view) when they do not lie inside this one.
    bool sub(size_t offset, size_t count, BoundedReader &out) const {
        if (!contains(offset, count)) {
            out = BoundedReader();
            return false;
        }
        out = BoundedReader(m_bytes + offset, count);
        return true;
    }
    // The same view cut to at most count bytes.
    BoundedReader prefix(size_t count) const {
        return BoundedReader(m_bytes, count < m_size ? count : m_size);
    }

    // The unsigned integer T (1, 2, 4 or 8 bytes) at offset, most significant
    // byte first or last.
    template <typename T> bool read(size_t offset, bool mostSignificantFirst, T &value) const {
        if (!contains(offset, sizeof(T)))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v = (v << 8) | m_bytes[offset + (mostSignificantFirst ? i : sizeof(T) - 1 - i)];
        value = static_cast<T>(v);
        return true;
    }

    // The same reads by name.
    bool u8(size_t offset, uint8_t &value) const { return read(offset, true, value); }
    bool bigEndian16(size_t offset, uint16_t &value) const { return read(offset, true, value); }
    bool bigEndian32(size_t offset, uint32_t &value) const { return read(offset, true, value); }
    bool bigEndian64(size_t offset, uint64_t &value) const { return read(offset, true, value); }
    bool littleEndian16(size_t offset, uint16_t &value) const { return read(offset, false, value); }
    bool littleEndian32(size_t offset, uint32_t &value) const { return read(offset, false, value); }
    bool littleEndian64(size_t offset, uint64_t &value) const { return read(offset, false, value); }

    // Copies count bytes at offset into destination (of destinationSize bytes).
    bool copyOut(size_t offset, size_t count, void *destination, size_t destinationSize) const {
        if (!contains(offset, count) || count > destinationSize || (count > 0 && !destination))
            return false;
        if (count > 0)
            std::memcpy(destination, m_bytes + offset, count);
        return true;
    }

private:
    const uint8_t *m_bytes;
    size_t m_size;
};

} // namespace Common

#endif
