#include "outputstream.h"

#include "checked.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Common {

OutputStream &OutputStream::writeText(const char *text) {
    if (text != nullptr) {
        size_t length = std::strlen(text);
        write(text, length);
    }
    return *this;
}

std::string applicationName() { return std::string("application.exe"); }

// ---- OutputStreamToFile ----

OutputStreamToFile::OutputStreamToFile(const char *path, const bool &append)
    : m_file(nullptr), m_failed(false), m_written(0) {
    open(path, append);
}

OutputStreamToFile::OutputStreamToFile(const bool &append)
    : m_file(nullptr), m_failed(false), m_written(0) {
    std::string path = applicationName() + ".log";
    open(path.c_str(), append);
}

OutputStreamToFile::~OutputStreamToFile() { close(); }

void OutputStreamToFile::open(const char *path, const bool &append) {
    if (m_file != nullptr)
        close();
    m_file = path != nullptr ? std::fopen(path, append ? "ab" : "wb") : nullptr;
    m_failed = m_file == nullptr;
    m_written = 0;
}

void OutputStreamToFile::openDescriptor(int descriptor) {
    if (m_file != nullptr)
        close();
    m_file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (m_file == nullptr && descriptor >= 0)
        ::close(descriptor);
    m_failed = m_file == nullptr;
    m_written = 0;
}

void OutputStreamToFile::write(const char *bytes, const size_t &length) {
    if (m_file == nullptr)
        return;
    // A zero-length item is never counted as written, so only a real
    // shortfall marks the stream as failed.
    size_t items = std::fwrite(bytes, length, 1, m_file);
    if (length != 0 && items != 1)
        m_failed = true;
    if (std::fflush(m_file) != 0)
        m_failed = true;
    m_written += length;
}

bool OutputStreamToFile::close() {
    if (m_file != nullptr) {
        if (std::fclose(m_file) != 0)
            m_failed = true;
        m_file = nullptr;
    }
    return !m_failed;
}

// ---- OutputStreamToConsole ----

void OutputStreamToConsole::write(const char *bytes, const size_t &length) {
    // As for a file: a zero-length item is never counted as written.
    if (std::fwrite(bytes, length, 1, stdout) != 1 && length != 0)
        m_failed = true;
    if (std::fflush(stdout) != 0)
        m_failed = true;
}

// ---- OutputStreamToBuffer ----

OutputStreamToBuffer::OutputStreamToBuffer() : m_fill(0) {}

OutputStreamToBuffer::~OutputStreamToBuffer() { clear(); }

void OutputStreamToBuffer::write(const char *bytes, const size_t &length) {
    if (m_chunks.begin() == m_chunks.end()) {
        m_chunks.push_back(new char[ChunkSize]);
        m_fill = 0;
    }
    size_t done = 0;
    while (done < length) {
        size_t room = ChunkSize - m_fill;
        size_t count = length - done < room ? length - done : room;
        char *last = *(--m_chunks.end());
        checkedMemcpy(last + m_fill, room, bytes + done, count);
        m_fill += count;
        done += count;
        if (m_fill == ChunkSize) {
            m_chunks.push_back(new char[ChunkSize]);
            m_fill = 0;
        }
    }
}

void OutputStreamToBuffer::gather() {
    if (m_chunks.begin() == m_chunks.end())
        return;
    size_t total = size();
    std::string block;
    block.reserve(total);
    block.append(m_bytes);
    while (m_chunks.begin() != m_chunks.end()) {
        Common::list<char *>::iterator first = m_chunks.begin();
        Common::list<char *>::iterator second = first;
        ++second;
        size_t count = second == m_chunks.end() ? m_fill : static_cast<size_t>(ChunkSize);
        block.append(*first, count);
        delete[] *first;
        m_chunks.erase(first);
    }
    m_fill = 0;
    m_bytes.swap(block);
}

std::string &OutputStreamToBuffer::getBuffer() {
    gather();
    return m_bytes;
}

const char *OutputStreamToBuffer::getData() {
    gather();
    return m_bytes.data();
}

size_t OutputStreamToBuffer::size() const {
    unsigned long chunks = m_chunks.size();
    size_t full = chunks > 1 ? static_cast<size_t>(chunks - 1) * ChunkSize : 0;
    return full + m_fill + m_bytes.size();
}

size_t OutputStreamToBuffer::readAt(size_t offset, char *buffer, size_t length) const {
    if (buffer == nullptr)
        return 0;
    std::memset(buffer, ' ', length);
    size_t total = size();
    if (offset >= total)
        return 0;
    size_t wanted = total - offset < length ? total - offset : length;
    size_t copied = 0;

    // Gathered bytes first.
    if (offset < m_bytes.size()) {
        size_t count = m_bytes.size() - offset;
        if (count > wanted)
            count = wanted;
        std::memcpy(buffer, m_bytes.data() + offset, count);
        copied = count;
        offset = 0;
    } else {
        offset -= m_bytes.size();
    }

    // Then the chunks, the last one only up to the fill.
    Common::list<char *>::const_iterator it = m_chunks.begin();
    Common::list<char *>::const_iterator end = m_chunks.end();
    while (copied < wanted && it != end) {
        Common::list<char *>::const_iterator following = it;
        ++following;
        size_t used = following == end ? m_fill : static_cast<size_t>(ChunkSize);
        if (offset >= used) {
            offset -= used;
        } else {
            size_t count = used - offset;
            if (count > wanted - copied)
                count = wanted - copied;
            std::memcpy(buffer + copied, *it + offset, count);
            copied += count;
            offset = 0;
        }
        it = following;
    }
    return copied;
}

void OutputStreamToBuffer::clear() {
    for (Common::list<char *>::iterator it = m_chunks.begin(); it != m_chunks.end(); ++it)
        delete[] *it;
    m_chunks.clear();
    m_fill = 0;
    m_bytes.clear();
}

} // namespace Common
