#ifndef VARDEX_COMMON_COMPRESSIONZIP_H
#define VARDEX_COMMON_COMPRESSIONZIP_H

#include "deflatesegments.h"
#include "inputstream.h"
#include "list.h"
#include "outputstream.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include <minizip/ioapi.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace Common {
namespace Compression {

// A growable memory file that minizip reads and writes through its
// file-function table, so an archive is built without touching the disk.
// The handle the open callback returns is the buffer pointer; the callbacks
// only test it for null and work on the memory file passed as opaque.
class _ZipInMemoryFile {
public:
    enum { Step = 4096 };

    _ZipInMemoryFile();
    // Copies the bytes, size, capacity and position, not the callback table.
    _ZipInMemoryFile(const _ZipInMemoryFile &other);
    virtual ~_ZipInMemoryFile();

    // The callback table with this object as opaque, made on first call.
    zlib_filefunc_def *getFileFunctions();
    // Writes the first size bytes in one write; nothing when empty.
    OutputStream &writeTo(OutputStream &stream) const;

    // Frees the image: nothing is left to write, and the file is not open.
    void discard();

    bool isOpen() const { return m_open; }
    const char *data() const { return m_buffer; }
    size_t capacity() const { return m_capacity; }
    int64_t position() const { return m_position; }
    size_t size() const { return m_size; }

    static voidpf ZCALLBACK _ZIMF_open_file(voidpf opaque, const char *filename, int mode);
    static uLong ZCALLBACK _ZIMF_read_file(voidpf opaque, voidpf stream, void *buf, uLong size);
    static uLong ZCALLBACK _ZIMF_write_file(voidpf opaque, voidpf stream, const void *buf,
                                            uLong size);
    static long ZCALLBACK _ZIMF_tell_file(voidpf opaque, voidpf stream);
    static long ZCALLBACK _ZIMF_seek_file(voidpf opaque, voidpf stream, uLong offset, int origin);
    static int ZCALLBACK _ZIMF_close_file(voidpf opaque, voidpf stream);
    static int ZCALLBACK _ZIMF_error_file(voidpf opaque, voidpf stream);

private:
    _ZipInMemoryFile &operator=(const _ZipInMemoryFile &) = delete;

    char *m_buffer;
    size_t m_capacity;
    int64_t m_position;
    size_t m_size;
    bool m_open;
    zlib_filefunc_def *m_table;
};

OutputStream &operator<<(OutputStream &stream, const _ZipInMemoryFile &file);

// A member's data for writing, or the caller's receiving buffer for reading.
struct ByteView {
    void *data;
    size_t length;
};

// Writers: a new archive on a memory file or at a path; null on failure.
zipFile openZipFile(_ZipInMemoryFile &file);
zipFile openZipFile(const char *path);
// Writes the central directory and closes; a null handle does nothing.
// False when the archive could not be completed (or there was no handle).
bool closeZipFile(zipFile handle);

// Readers on a memory file or a path; null on failure. A path is read only
// when it names a regular file (nothing else is opened in a way that could
// block) whose end record is whole.
unzFile openUnzipFile(_ZipInMemoryFile &file);
unzFile openUnzipFile(const char *path);
void closeUnzipFile(unzFile handle);

// Adds one deflated member dated with the local time of *time (now when
// time is null). False when the member could not be written whole (no
// handle, a writer error, or more bytes than a member can hold).
bool addFileToZip(zipFile handle, const std::string &name, const time_t *time,
                  const ByteView &data);

// Adds a member from a finished document already deflated at the members'
// level (DeflateSegments), its data copied as it is. False as addFileToZip,
// and for a document that is not finished or has failed.
bool addDeflatedFileToZip(zipFile handle, const std::string &name, const time_t *time,
                          const DeflateSegments &document);

// A member written in pieces, straight into its deflate stream: the pieces
// are gathered in a buffer of BufferSize bytes and handed to the zip writer
// when it is full (a write that brings whole pieces of that size while the
// buffer is empty hands them over as they are), so no whole copy of the
// member is ever held. The member is opened with its first bytes (a member
// of no bytes is never made); its length and Adler-32 are counted as the
// bytes pass. After an error of the zip writer (or past 4 GiB - 1 bytes)
// later writes are dropped and close answers false.
class ZipMemberWriter : public OutputStream {
public:
    enum { BufferSize = 65536 };

    // The time as addFileToZip takes it (null: now, when the member opens).
    ZipMemberWriter(zipFile handle, const std::string &name, const time_t *time);
    // Closes as close does, when not closed yet; the outcome is lost.
    ~ZipMemberWriter() override;

    void write(const char *bytes, const size_t &length) override;
    // Hands the rest to the zip writer and closes the member. True when every
    // byte was written and the member closed, or when there were no bytes.
    bool close();

    bool opened() const { return m_opened; }
    bool failed() const { return m_failed; }
    uint64_t length() const { return m_length; }
    unsigned long adler() const { return m_adler; }

private:
    ZipMemberWriter(const ZipMemberWriter &) = delete;
    ZipMemberWriter &operator=(const ZipMemberWriter &) = delete;

    // Hands the buffered bytes to the zip writer.
    void flush();
    // Hands bytes to the zip writer, opening the member with the first.
    void writePiece(const char *bytes, size_t length);

    zipFile m_handle;
    std::string m_name;
    bool m_timeGiven;
    time_t m_time;
    std::string m_buffer;
    uint64_t m_length;
    unsigned long m_adler;
    bool m_opened;
    bool m_closed;
    bool m_failed;
};
// Reads up to data.length bytes of the member; nothing when it is absent.
void readFileFromZip(unzFile handle, const std::string &name, const ByteView &data);
// Stores the member's uncompressed size; false when absent or no handle.
bool getZipFileSize(unzFile handle, const std::string &name, uint64_t *size);
// Member names in archive order; returns minizip's last status
// (UNZ_END_OF_LIST_OF_FILE when every name was read).
int listZipFiles(unzFile handle, Common::list<std::string> &names);

// zlib Adler-32, starting from the sum of no bytes (1).
unsigned long adler32(const void *bytes, uint32_t length);
// Adler-32 of a whole file; 0 when it cannot be opened, is empty or unreadable.
unsigned long adler32OfFile(const char *path);

// Whole-stream zlib compression and decompression; true on success.
// Decompression produces at most 8 MiB and writes nothing on failure.
bool deflateStream(InputStream &input, OutputStream &output);
bool inflateStream(InputStream &input, OutputStream &output);

} // namespace Compression
} // namespace Common

#endif
