#ifndef VARDEX_FUZZ_FUZZTEXTS_H
#define VARDEX_FUZZ_FUZZTEXTS_H

// The texts of a fuzz input, one after the other: each is a length byte and
// that many bytes (fewer at the end of the input); past the end every text
// is empty and every number 0. And the failure of a fuzz target's check.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzTexts {

class Texts {
public:
    Texts(const uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    std::string next() {
        const std::size_t length = number();
        const std::size_t count = length < m_size - m_at ? length : m_size - m_at;
        const std::string text(reinterpret_cast<const char *>(m_data) + m_at, count);
        m_at += count;
        return text;
    }

    unsigned number() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Ends the run as a crash that names the document and what was wrong.
[[noreturn]] inline void fail(const char *document, const std::string &what) {
    std::fprintf(stderr, "%s: %s\n", document, what.c_str());
    std::abort();
}

} // namespace FuzzTexts

#endif
