#ifndef VARDEX_COMMON_OUTPUTSTREAM_H
#define VARDEX_COMMON_OUTPUTSTREAM_H

#include "list.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace Common {

// Abstract byte sink: report files, memory buffers, the console, the debug log.
class OutputStream {
public:
    virtual ~OutputStream() {}
    // Writes exactly length bytes.
    virtual void write(const char *bytes, const size_t &length) = 0;
    // False once a write could not be completed (the stream's own kind says
    // when: a file or the console whose write or flush failed); a sink that
    // cannot fail stays true.
    virtual bool good() const { return true; }

    // Writes a NUL-terminated text (without the NUL) through write; chains.
    OutputStream &writeText(const char *text);
};

// The fixed application name from which default file names are made.
std::string applicationName();

// One step of a stream that hands its bytes on in pieces of size bytes:
// appends to piece as many of the length bytes as it has room for (the whole
// piece reserved at once) and answers how many it took. The caller hands the
// piece on once it holds size bytes.
inline std::size_t fillPiece(std::string &piece, std::size_t size, const char *bytes,
                             std::size_t length) {
    if (piece.capacity() < size)
        piece.reserve(size);
    const std::size_t room = size - piece.size();
    const std::size_t part = length < room ? length : room;
    piece.append(bytes, part);
    return part;
}

// Output stream over a file opened by path. Writes report nothing to the
// writer; the owner asks isOpen() and good() (and the result of close())
// to learn whether everything written reached the file.
class OutputStreamToFile : public OutputStream {
public:
    OutputStreamToFile(const char *path, const bool &append);
    // Opens applicationName() + ".log".
    explicit OutputStreamToFile(const bool &append);
    ~OutputStreamToFile() override;

    // Opens the path for binary writing, appending ("ab") or from the start
    // ("wb"); a file still open is closed first.
    void open(const char *path, const bool &append);
    // Takes over an open file descriptor for binary writing (closed with the
    // stream), so a file created exclusively is written without opening its
    // name a second time.
    void openDescriptor(int descriptor);
    // One fwrite of the whole length, then fflush; ignored when not open.
    void write(const char *bytes, const size_t &length) override;
    // Closes an open file. Returns false when the open, a write or the close
    // failed since the last open.
    bool close();

    bool isOpen() const { return m_file != nullptr; }
    // Open, and no write has failed since it was opened.
    bool good() const override { return m_file != nullptr && !m_failed; }
    // The bytes handed to write since the last open.
    size_t bytesWritten() const { return m_written; }

private:
    OutputStreamToFile(const OutputStreamToFile &) = delete;
    OutputStreamToFile &operator=(const OutputStreamToFile &) = delete;

    FILE *m_file;
    bool m_failed;
    size_t m_written;
};

// Output stream to standard output; every write is flushed. good() turns
// false for good once a write or a flush of standard output fails (a full
// disk, a closed pipe, /dev/full).
class OutputStreamToConsole : public OutputStream {
public:
    OutputStreamToConsole() : m_failed(false) {}
    void write(const char *bytes, const size_t &length) override;
    bool good() const override { return !m_failed; }

private:
    bool m_failed;
};

// Byte store shared by the memory output and input streams.
class DataBuffer {
public:
    virtual ~DataBuffer() {}
    // Brings the byte string up to date before it is read.
    virtual void sync() {}

protected:
    std::string m_bytes;
};

// Memory output stream. Written bytes go into a list of 8192-byte chunks so
// that appending never moves what was written; gather() joins them onto the
// byte string when the content is taken.
class OutputStreamToBuffer : public virtual DataBuffer, public virtual OutputStream {
public:
    enum { ChunkSize = 8192 };

    OutputStreamToBuffer();
    ~OutputStreamToBuffer() override;

    void write(const char *bytes, const size_t &length) override;
    // Moves every chunk byte to the end of the byte string and frees the chunks.
    virtual void gather();
    void sync() override { gather(); }

    std::string &getBuffer();
    const char *getData();
    size_t size() const;
    bool isEmpty() const { return size() == 0; }
    // Copies content bytes from offset into buffer; the rest of the buffer is
    // filled with spaces. Returns the number of bytes copied.
    size_t readAt(size_t offset, char *buffer, size_t length) const;
    void clear();

protected:
    Common::list<char *> m_chunks;
    size_t m_fill; // bytes used in the last chunk

private:
    OutputStreamToBuffer(const OutputStreamToBuffer &) = delete;
    OutputStreamToBuffer &operator=(const OutputStreamToBuffer &) = delete;
};

} // namespace Common

#endif
