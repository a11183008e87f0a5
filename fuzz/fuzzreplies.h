#ifndef VARDEX_FUZZ_FUZZREPLIES_H
#define VARDEX_FUZZ_FUZZREPLIES_H

// Splits a fuzz input among the replies of a simulated machine, always the
// same way for the same bytes. Each reply, in the order the target asks for
// them, takes one piece of the input: a kind byte, a 16-bit little-endian
// length L and (for the kinds that use them) L payload bytes, cut at the
// input's end. The kind (modulo 4) says what becomes of the reply the
// machine would send without the fuzzer (its base):
//
//   0  the base as it is (the payload is skipped);
//   1  the base with the payload xor-ed over it, longer when the payload is;
//   2  the payload instead of the base;
//   3  the base cut to L bytes (no payload).
//
// An empty input, or one that has run out, leaves every reply as its base:
// the machine then answers as the test bench's good machine does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzReplies {

typedef std::vector<uint8_t> Bytes;

class ReplySplitter {
public:
    ReplySplitter(const uint8_t *data, size_t size) : m_data(data), m_size(size), m_at(0) {}

    Bytes next(const Bytes &base) {
        if (m_size - m_at < 3) {
            m_at = m_size;
            return base;
        }
        const uint8_t kind = m_data[m_at] % 4;
        const size_t length = size_t(m_data[m_at + 1]) | size_t(m_data[m_at + 2]) << 8;
        m_at += 3;
        if (kind == 3)
            return Bytes(base.begin(), base.begin() + std::min(length, base.size()));
        const size_t taken = std::min(length, m_size - m_at);
        const uint8_t *payload = m_data + m_at;
        m_at += taken;
        if (kind == 0)
            return base;
        if (kind == 2)
            return Bytes(payload, payload + taken);
        Bytes out = base;
        if (out.size() < taken)
            out.resize(taken, 0);
        for (size_t i = 0; i < taken; ++i)
            out[i] ^= payload[i];
        return out;
    }

    // A reply of no base: empty unless the input gives one.
    Bytes next() { return next(Bytes()); }

    // One byte of the input (0 when it has run out).
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at;
};

} // namespace FuzzReplies

#endif
