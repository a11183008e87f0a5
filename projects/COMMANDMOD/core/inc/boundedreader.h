#ifndef VARDEX_COMMANDMOD_BOUNDEDREADER_H
#define VARDEX_COMMANDMOD_BOUNDEDREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Interface {
namespace CommandMod {

// A read-only view of a reply buffer. Every offset, count and length that a
// device reports is read through it: a read that would leave the buffer
// fails, leaves its output alone and never touches memory past the end.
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

    bool u8(size_t offset, uint8_t &value) const {
        if (!contains(offset, 1))
            return false;
        value = m_bytes[offset];
        return true;
    }
    bool bigEndian16(size_t offset, uint16_t &value) const {
        uint64_t v = 0;
        if (!readBig(offset, 2, v))
            return false;
        value = static_cast<uint16_t>(v);
        return true;
    }
    bool bigEndian32(size_t offset, uint32_t &value) const {
        uint64_t v = 0;
        if (!readBig(offset, 4, v))
            return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    bool bigEndian64(size_t offset, uint64_t &value) const { return readBig(offset, 8, value); }
    bool littleEndian16(size_t offset, uint16_t &value) const {
        uint64_t v = 0;
        if (!readLittle(offset, 2, v))
            return false;
        value = static_cast<uint16_t>(v);
        return true;
    }
    bool littleEndian32(size_t offset, uint32_t &value) const {
        uint64_t v = 0;
        if (!readLittle(offset, 4, v))
            return false;
        value = static_cast<uint32_t>(v);
        return true;
    }
    bool littleEndian64(size_t offset, uint64_t &value) const {
        return readLittle(offset, 8, value);
    }

    // Copies count bytes at offset into destination (of destinationSize bytes).
    bool copyOut(size_t offset, size_t count, void *destination, size_t destinationSize) const {
        if (!contains(offset, count) || count > destinationSize || (count > 0 && !destination))
            return false;
        if (count > 0)
            std::memcpy(destination, m_bytes + offset, count);
        return true;
    }

private:
    bool readBig(size_t offset, size_t count, uint64_t &value) const {
        if (!contains(offset, count))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < count; ++i)
            v = (v << 8) | m_bytes[offset + i];
        value = v;
        return true;
    }
    bool readLittle(size_t offset, size_t count, uint64_t &value) const {
        if (!contains(offset, count))
            return false;
        uint64_t v = 0;
        for (size_t i = count; i > 0; --i)
            v = (v << 8) | m_bytes[offset + i - 1];
        value = v;
        return true;
    }

    const uint8_t *m_bytes;
    size_t m_size;
};

} // namespace CommandMod
} // namespace Interface

#endif
