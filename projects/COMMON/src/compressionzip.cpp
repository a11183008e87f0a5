/*
 * Reads and writes zip archives through minizip, and adds zlib checksums and whole-stream
 * compression. Minizip reaches its bytes through tables of callbacks: one table works on a growing
 * image in memory, the other reads a disk file through a small block cache. An archive is opened
 * into a handle, members are added or read one at a time through it, and closing the handle
 * completes the archive. Members come from one buffer, from a document deflated beforehand, or
 * piece by piece from a writer that opens its member at the first piece. The handle holds the
 * current member, so calls on one handle depend on their order.
 */
#include "compressionzip.h"

#include "timeseam.h"

#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Common {
namespace Compression {

namespace {

// The zlib version handed to deflateInit_ and inflateInit_. zlib only
// compares its first character with its own, so any 1.x library accepts it.
const char *const StreamVersion = "1.2.3";

// Output buffer of deflateStream, emptied into the output stream after each call of deflate.
const size_t DeflateWindow = 65536;
// The whole result of inflateStream has to fit in this, since it is inflated in a single call.
const size_t InflateLimit = 8388608;
const uLong NameBufferSize = 1024;

// The table's opaque pointer is the object itself. The callbacks work on that, and test the stream
// argument for null at most.
_ZipInMemoryFile *memoryFile(voidpf opaque) { return static_cast<_ZipInMemoryFile *>(opaque); }

// An archive on disk, read with pread through a few cached blocks: minizip
// reads its headers a byte or a field at a time and moves between the
// central directory and the members for every member it opens, and a seek
// here costs nothing. The file is opened and checked before minizip sees it
// (the table's opaque pointer).
class DiskArchive {
public:
    // Position 10000 lies in block 2 (8192 to 12287) at offset 1808.
    enum { BlockSize = 4096, BlockCount = 4 };

    // Takes over the descriptor. UINT64_MAX marks a block that holds nothing: no position divided
    // by BlockSize reaches it. Use counts start at 0 and the clock hands out 1 and up, so unused
    // blocks are filled before a cached one is replaced.
    DiskArchive(int descriptor, uint64_t size)
        : m_descriptor(descriptor), m_size(size), m_position(0), m_failed(false), m_clock(0) {
        for (Block &block : m_blocks) {
            block.index = UINT64_MAX;
            block.length = 0;
            block.used = 0;
        }
    }
    ~DiskArchive() { ::close(m_descriptor); }
    // A copy would close the same descriptor a second time.
    DiskArchive(const DiskArchive &) = delete;
    DiskArchive &operator=(const DiskArchive &) = delete;

    uint64_t size() const { return m_size; }
    uint64_t position() const { return m_position; }
    bool failed() const { return m_failed; }
    // Any position is accepted, even past the end; a read from there copies nothing.
    void seek(uint64_t position) { m_position = position; }

    // Copies up to length bytes from the position on; fewer at the end of
    // the file or on a read error.
    size_t read(void *into, size_t length) {
        char *out = static_cast<char *>(into);
        size_t copied = 0;
        // A read may span blocks: 10 bytes from position 4090 take 6 from block 0 and 4 from block
        // 1. The position moves with each piece, so after a short read it stands behind the last
        // byte copied.
        while (copied < length && m_position < m_size) {
            const Block *block = blockAt(m_position / BlockSize);
            if (block == nullptr)
                break;
            const size_t offset = static_cast<size_t>(m_position % BlockSize);
            // The block may hold less than m_size promises, for instance when the file shrank
            // after it was opened. Without this stop the subtraction below would wrap.
            if (offset >= block->length)
                break;
            size_t piece = block->length - offset;
            if (piece > length - copied)
                piece = length - copied;
            std::memcpy(out + copied, block->data + offset, piece);
            copied += piece;
            m_position += piece;
        }
        return copied;
    }

private:
    // length is what pread delivered, less than BlockSize for the block at the file's end. used is
    // the clock's value at the last access.
    struct Block {
        uint64_t index;
        size_t length;
        unsigned long used;
        char data[BlockSize];
    };

    // The block of that index, read when it is not cached (over the one
    // used longest ago); null when it cannot be read.
    const Block *blockAt(uint64_t index) {
        // One pass both looks for the block and finds the one to replace, the block with the
        // smallest use count. With counts 7, 4, 9 and 5 the second block gives way.
        Block *oldest = &m_blocks[0];
        for (Block &block : m_blocks) {
            if (block.index == index) {
                block.used = ++m_clock;
                return &block;
            }
            if (block.used < oldest->used)
                oldest = &block;
        }
        // Keeps index * BlockSize within a signed 64-bit file offset, which pread takes.
        if (index > static_cast<uint64_t>(INT64_MAX) / BlockSize)
            return nullptr;
        const ssize_t got =
            ::pread(m_descriptor, oldest->data, BlockSize, static_cast<off_t>(index * BlockSize));
        // The block read into no longer counts as holding its former contents, so it is marked
        // empty. m_failed stays set from here on, and minizip learns of it through diskError.
        if (got < 0) {
            m_failed = true;
            oldest->index = UINT64_MAX;
            return nullptr;
        }
        oldest->index = index;
        oldest->length = static_cast<size_t>(got);
        oldest->used = ++m_clock;
        return oldest;
    }

    int m_descriptor;
    uint64_t m_size;
    // The next byte to read. Seeking changes just this number; the descriptor's own offset is not
    // used, as pread is given its offset.
    uint64_t m_position;
    bool m_failed;
    unsigned long m_clock;
    Block m_blocks[BlockCount];
};

DiskArchive *diskArchive(voidpf stream) { return static_cast<DiskArchive *>(stream); }

// The archive was built before minizip was called, so opening hands it back as the stream. The
// name and mode are not looked at.
voidpf ZCALLBACK diskOpen(voidpf opaque, const void *, int) { return opaque; }

// A count below size is how minizip notices the end of the file or a failed read.
uLong ZCALLBACK diskRead(voidpf, voidpf stream, void *buf, uLong size) {
    return static_cast<uLong>(diskArchive(stream)->read(buf, size));
}

// The archive is read-only here; 0 bytes written reports a failure.
uLong ZCALLBACK diskWrite(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK diskTell(voidpf, voidpf stream) { return diskArchive(stream)->position(); }

// Offsets are unsigned and are added to the base, so moving back takes an absolute position.
// Returns 0 on success, and -1 for an unknown origin or a sum beyond 64 bits.
long ZCALLBACK diskSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    DiskArchive *archive = diskArchive(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = archive->position();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = archive->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    if (offset > UINT64_MAX - base)
        return -1;
    archive->seek(base + offset);
    return 0;
}

// Ends the archive's life and closes its descriptor with it. The unzip handle owns the archive
// once minizip has opened it.
int ZCALLBACK diskClose(voidpf, voidpf stream) {
    delete diskArchive(stream);
    return 0;
}

int ZCALLBACK diskError(voidpf, voidpf stream) { return diskArchive(stream)->failed() ? 1 : 0; }

// The end-of-central-directory record: 22 bytes from its signature, then
// its comment; it lies within the last 65,535 + 22 bytes.
const size_t EndRecordSize = 22;
// 65,557 bytes: the longest comment its 16-bit length allows, plus the record's fixed part.
const size_t EndRecordSpan = 65535 + EndRecordSize;

// The last end-record signature of the file begins a whole record, comment
// included. minizip takes that signature even when bytes of its record are
// missing, and reads what is not there as zeros.
bool endRecordWhole(DiskArchive &archive) {
    // Runs before minizip gets the archive and leaves the position at 0. A file too short for the
    // record, a short read or a missing signature all give false.
    const uint64_t size = archive.size();
    if (size < EndRecordSize)
        return false;
    const size_t span = size < EndRecordSpan ? static_cast<size_t>(size) : EndRecordSpan;
    std::vector<unsigned char> tail(span);
    archive.seek(size - span);
    const bool read = archive.read(tail.data(), span) == span;
    archive.seek(0);
    if (!read)
        return false;
    // Searches backwards so that the last signature is met first. The first index tried is span -
    // 4, the last one with four bytes left: a span of 22 starts at 18. span is at least 22 here,
    // so span - 3 cannot wrap.
    for (size_t at = span - 3; at-- > 0;) {
        if (tail[at] != 0x50 || tail[at + 1] != 0x4B || tail[at + 2] != 0x05 ||
            tail[at + 3] != 0x06)
            continue;
        // The search does not go on to an earlier signature, because minizip would settle on this
        // one.
        if (span - at < EndRecordSize)
            return false;
        // The comment's length stands low byte first at offset 20: bytes 05 01 mean 0x0105, or
        // 261. More bytes than that may follow the record, fewer may not.
        const size_t comment = tail[at + 20] | (static_cast<size_t>(tail[at + 21]) << 8);
        return span - at - EndRecordSize >= comment;
    }
    return false;
}

} // namespace

// ---- _ZipInMemoryFile ----

_ZipInMemoryFile::_ZipInMemoryFile()
    : m_buffer(nullptr), m_capacity(0), m_position(-1), m_size(0), m_open(false), m_table(nullptr) {
}

// The copy gets its own buffer of the same capacity, of which the first m_size bytes are copied.
// The callback table is left out, since its opaque pointer names the other object; the copy builds
// its own on demand. The open flag is not carried over either.
_ZipInMemoryFile::_ZipInMemoryFile(const _ZipInMemoryFile &other)
    : m_buffer(nullptr), m_capacity(0), m_position(-1), m_size(0), m_open(false), m_table(nullptr) {
    if (other.m_capacity != 0 && other.m_buffer != nullptr) {
        m_buffer = static_cast<char *>(std::malloc(other.m_capacity));
        if (m_buffer == nullptr)
            throw std::bad_alloc();
        m_capacity = other.m_capacity;
        m_size = other.m_size;
        m_position = other.m_position;
        std::memcpy(m_buffer, other.m_buffer, m_size);
    }
}

_ZipInMemoryFile::~_ZipInMemoryFile() {
    discard();
    delete m_table;
    m_table = nullptr;
}

// Back to the state of a new object, except that the callback table stays: it points to this
// object, which is still valid, and minizip may have been given it.
void _ZipInMemoryFile::discard() {
    std::free(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
    m_position = -1;
    m_size = 0;
    m_open = false;
}

// Built at the first call and owned by the object. The callbacks reach the object through opaque,
// so it must stay alive and at its address while a zip or unzip handle made from the table is
// open.
zlib_filefunc_def *_ZipInMemoryFile::getFileFunctions() {
    if (m_table == nullptr) {
        m_table = new zlib_filefunc_def;
        m_table->zopen_file = &_ZIMF_open_file;
        m_table->zread_file = &_ZIMF_read_file;
        m_table->zwrite_file = &_ZIMF_write_file;
        m_table->ztell_file = &_ZIMF_tell_file;
        m_table->zseek_file = &_ZIMF_seek_file;
        m_table->zclose_file = &_ZIMF_close_file;
        m_table->zerror_file = &_ZIMF_error_file;
        m_table->opaque = this;
    }
    return m_table;
}

// An empty image writes nothing to the stream.
OutputStream &_ZipInMemoryFile::writeTo(OutputStream &stream) const {
    if (m_size != 0 && m_buffer != nullptr)
        stream.write(m_buffer, m_size);
    return stream;
}

OutputStream &operator<<(OutputStream &stream, const _ZipInMemoryFile &file) {
    return file.writeTo(stream);
}

// The buffer's address serves as minizip's stream handle. It goes stale when a write moves the
// buffer, which is why the other callbacks merely test it for null and take the buffer from the
// object.
voidpf ZCALLBACK _ZipInMemoryFile::_ZIMF_open_file(voidpf opaque, const char *, int mode) {
    _ZipInMemoryFile *self = memoryFile(opaque);
    if (self == nullptr)
        return nullptr;
    const bool readOnly = (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
    const bool existing = (mode & ZLIB_FILEFUNC_MODE_EXISTING) != 0;
    const bool create = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0;
    // An image is kept when it is opened for reading, or opened as existing while there is a
    // buffer. Creating without the existing flag starts afresh, as does asking for an existing
    // image when there is none.
    if (!readOnly && !(existing && self->m_buffer != nullptr) && (existing || create)) {
        // A new, empty image: whatever was there before is discarded.
        std::free(self->m_buffer);
        self->m_buffer = static_cast<char *>(std::malloc(Step));
        self->m_capacity = self->m_buffer != nullptr ? Step : 0;
        self->m_position = 0;
        self->m_size = 0;
    }
    self->m_open = true;
    // Null when there is no image to read or no memory for a new one, which makes minizip's open
    // fail.
    return self->m_buffer;
}

uLong ZCALLBACK _ZipInMemoryFile::_ZIMF_read_file(voidpf opaque, voidpf stream, void *buf,
                                                  uLong size) {
    _ZipInMemoryFile *self = memoryFile(opaque);
    if (self == nullptr || stream == nullptr || self->m_buffer == nullptr || self->m_position < 0)
        return 0;
    size_t position = static_cast<size_t>(self->m_position);
    // All or nothing: a read reaching past the data copies no byte and leaves the position alone.
    // With 100 bytes of data, 10 bytes from position 95 give 0. The first test keeps the
    // subtraction in the second from wrapping.
    if (position > self->m_size || size > self->m_size - position)
        return 0;
    if (size != 0)
        std::memcpy(buf, self->m_buffer + position, size);
    self->m_position += static_cast<int64_t>(size);
    return size;
}

uLong ZCALLBACK _ZipInMemoryFile::_ZIMF_write_file(voidpf opaque, voidpf stream, const void *buf,
                                                   uLong size) {
    _ZipInMemoryFile *self = memoryFile(opaque);
    if (self == nullptr || stream == nullptr || self->m_buffer == nullptr || self->m_position < 0)
        return 0;
    size_t position = static_cast<size_t>(self->m_position);
    // Leaves room for one more Step above the end of the data, so neither position + size nor the
    // rounding up below can overflow.
    if (size > SIZE_MAX - position - Step)
        return 0;
    size_t need = position + size;
    if (need > self->m_capacity) {
        // Whole steps, 1..4096 bytes more than needed, and at least twice the
        // capacity before: minizip writes an archive in many small pieces, and
        // a growth by the need alone would copy the whole image for each.
        // realloc moves a large image by remapping its pages, not by copying.
        size_t grown = self->m_capacity + ((need - self->m_capacity) / Step) * Step + Step;
        // With 4096-byte steps, a capacity of 40960 and a need of 41000 round up to 45056, and
        // doubling then makes it 81920. The bound on the capacity keeps the doubling itself from
        // overflowing.
        if (self->m_capacity <= SIZE_MAX / 4 && grown < 2 * self->m_capacity)
            grown = 2 * self->m_capacity;
        char *larger = static_cast<char *>(std::realloc(self->m_buffer, grown));
        // realloc leaves the old block in place when it fails, so the image, its size and the
        // position are unchanged.
        if (larger == nullptr)
            return 0;
        self->m_buffer = larger;
        self->m_capacity = grown;
    }
    if (size != 0)
        std::memcpy(self->m_buffer + position, buf, size);
    self->m_position = static_cast<int64_t>(need);
    // Minizip goes back to fill in a member's header once its sizes are known. Such a write lies
    // inside the data and must not shorten it.
    if (need > self->m_size)
        self->m_size = need;
    return size;
}

long ZCALLBACK _ZipInMemoryFile::_ZIMF_tell_file(voidpf opaque, voidpf stream) {
    _ZipInMemoryFile *self = memoryFile(opaque);
    if (self == nullptr || stream == nullptr)
        return -1;
    return static_cast<long>(self->m_position);
}

// Returns 0 when the position was moved and -1 when the target was refused.
long ZCALLBACK _ZipInMemoryFile::_ZIMF_seek_file(voidpf opaque, voidpf stream, uLong offset,
                                                 int origin) {
    _ZipInMemoryFile *self = memoryFile(opaque);
    if (self == nullptr || stream == nullptr)
        return -1;
    const uint64_t size = self->m_size;
    uint64_t target = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        target = offset;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        // A negative position, as before the first opening, counts towards the target: from -1 an
        // offset of 5 leads to 4, while an offset of 0 would stay below the start and is refused.
        if (self->m_position < 0) {
            uint64_t back = static_cast<uint64_t>(-self->m_position);
            if (offset < back)
                return -1;
            target = offset - back;
        } else {
            uint64_t position = static_cast<uint64_t>(self->m_position);
            if (position > size || offset > size - position)
                return -1;
            target = position + offset;
        }
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        if (offset > size)
            return -1;
        // The offset counts backwards from the end: 22 in an image of 100 bytes leads to 78.
        target = size - offset;
        break;
    default:
        return 0;
    }
    // Positions outside the data are refused and the position is kept.
    if (target > size)
        return -1;
    self->m_position = static_cast<int64_t>(target);
    return 0;
}

// The image outlives the close, so that it can be written to a stream or opened again for reading.
int ZCALLBACK _ZipInMemoryFile::_ZIMF_close_file(voidpf opaque, voidpf) {
    _ZipInMemoryFile *self = memoryFile(opaque);
    if (self != nullptr)
        self->m_open = false;
    return 0;
}

// No error state is kept: a failed read or write shows in its returned count.
int ZCALLBACK _ZipInMemoryFile::_ZIMF_error_file(voidpf, voidpf) { return 0; }

// ---- archives ----

zipFile openZipFile(_ZipInMemoryFile &file) {
    // Creating discards an image the object already held. The callback takes no name, so the path
    // given here has no effect.
    return zipOpen2("", APPEND_STATUS_CREATE, nullptr, file.getFileFunctions());
}

zipFile openZipFile(const char *path) {
    if (path == nullptr)
        return nullptr;
    return zipOpen(path, APPEND_STATUS_CREATE);
}

// Closing writes the central directory, without which the archive cannot be read. A false result
// therefore means that the archive is incomplete, even if each member was added with success.
bool closeZipFile(zipFile handle) {
    if (handle == nullptr)
        return false;
    return zipClose(handle, nullptr) == ZIP_OK;
}

// Fails for an object without an image, as its open callback then returns null.
unzFile openUnzipFile(_ZipInMemoryFile &file) { return unzOpen2(nullptr, file.getFileFunctions()); }

// Returns null unless the path leads to a regular file with a whole end record. On success the
// handle owns the archive object and the descriptor, and closeUnzipFile releases both.
unzFile openUnzipFile(const char *path) {
    if (path == nullptr)
        return nullptr;
    // Opened without blocking, so that a FIFO or a device is refused rather
    // than waited on: only a regular file is read.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    struct stat facts;
    // Asked of the descriptor rather than the path, so the file checked is the very one that is
    // read.
    if (::fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode) || facts.st_size < 0) {
        ::close(descriptor);
        return nullptr;
    }
    DiskArchive *archive =
        new (std::nothrow) DiskArchive(descriptor, static_cast<uint64_t>(facts.st_size));
    if (archive == nullptr) {
        ::close(descriptor);
        return nullptr;
    }
    // From here the archive object owns the descriptor: deleting it closes the file, and a
    // separate close would be one too many.
    if (!endRecordWhole(*archive)) {
        delete archive;
        return nullptr;
    }
    // Minizip copies the table, so a local one is enough. The 64-bit form is used so that
    // positions are not limited by the width of long.
    zlib_filefunc64_def functions = {&diskOpen, &diskRead,  &diskWrite, &diskTell,
                                     &diskSeek, &diskClose, &diskError, archive};
    // minizip closes the archive when it cannot open it.
    return unzOpen2_64(path, &functions);
}

void closeUnzipFile(unzFile handle) {
    if (handle != nullptr)
        unzClose(handle);
}

namespace {

// Opens a new member, deflated at the default level, dated with the local
// time of the stamp (now when none is given). A raw member takes deflate
// data already made at that level, with its length and CRC-32 at the close.
bool openMember(zipFile handle, const std::string &name, const time_t *time, bool raw = false) {
    // The fields stay zero when the local time cannot be worked out.
    time_t stamp = time != nullptr ? *time : Common::now();
    zip_fileinfo info;
    std::memset(&info, 0, sizeof(info));
    struct tm local;
    if (Common::localTime(stamp, local)) {
        info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        // Minizip takes the year as struct tm counts it, from 1900: 124 is stored as 44 years
        // after 1980, which is 2024. Months count from 0 in both.
        info.tmz_date.tm_year = static_cast<uInt>(local.tm_year);
    }
    // DOS date 0: minizip computes the stored date from the fields above.
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = 0;
    return zipOpenNewFileInZip2(handle, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, raw ? 1 : 0) == ZIP_OK;
}

} // namespace

bool addDeflatedFileToZip(zipFile handle, const std::string &name, const time_t *time,
                          const DeflateSegments &document) {
    // The document must be finished, as closing a raw member needs its final length and CRC-32.
    if (handle == nullptr || !document.finished() || !document.good())
        return false;
    if (!openMember(handle, name, time, true))
        return false;
    // Hands each piece of the deflated document to the open member. A false result ends the
    // copying at that piece.
    struct ToMember : DeflateSegments::PieceSink {
        zipFile member;
        explicit ToMember(zipFile into) : member(into) {}
        bool take(const char *bytes, std::size_t length) override {
            return zipWriteInFileInZip(member, bytes, static_cast<unsigned>(length)) == ZIP_OK;
        }
    } toMember(handle);
    // The member is closed even after a failed write, so the handle is not left with an open
    // member. Both steps must succeed.
    const bool written = document.deflated(toMember);
    const bool closed = zipCloseFileInZipRaw(handle, static_cast<uLong>(document.length()),
                                             document.crc32()) == ZIP_OK;
    return written && closed;
}

bool addFileToZip(zipFile handle, const std::string &name, const time_t *time,
                  const ByteView &data) {
    // Minizip takes the count in 32 bits; a longer buffer is refused, as the cast below would cut
    // it.
    if (handle == nullptr || data.length > UINT32_MAX)
        return false;
    if (!openMember(handle, name, time))
        return false;
    const bool written =
        zipWriteInFileInZip(handle, data.data, static_cast<uint32_t>(data.length)) == ZIP_OK;
    const bool closed = zipCloseFileInZip(handle) == ZIP_OK;
    return written && closed;
}

// ---- ZipMemberWriter ----

ZipMemberWriter::ZipMemberWriter(zipFile handle, const std::string &name, const time_t *time)
    : m_handle(handle), m_name(name), m_timeGiven(time != nullptr),
      m_time(time != nullptr ? *time : 0), m_buffer(), m_length(0),
      m_adler(::adler32(0L, Z_NULL, 0)), m_opened(false), m_closed(false), m_failed(false) {}

// Closes a member that was left open, but the result is lost here. A caller who needs it calls
// close first, and the writer must be gone or closed before its zip handle is closed.
ZipMemberWriter::~ZipMemberWriter() { close(); }

// Gathers small writes into pieces of BufferSize, so that minizip is not called for each. After a
// failure or a close, further bytes are dropped without notice; close reports the failure.
void ZipMemberWriter::write(const char *bytes, const size_t &length) {
    if (m_failed || m_closed || length == 0)
        return;
    // The total stays within 32 bits, so this subtraction does not wrap. The write that would
    // exceed the limit is refused whole and the member counts as failed.
    if (length > UINT32_MAX - m_length) {
        m_failed = true;
        return;
    }
    m_length += length;
    // Covers the text as written, before it is deflated, and includes bytes still waiting in the
    // buffer.
    m_adler = ::adler32(m_adler, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    size_t at = 0;
    while (at < length && !m_failed) {
        // A whole piece goes to the zip writer straight from the bytes.
        if (m_buffer.empty() && length - at >= BufferSize) {
            // With an empty buffer, a write of two and a half buffers sends two pieces from here
            // and gathers the last half. Bytes already gathered must go first, hence the test for
            // an empty buffer.
            writePiece(bytes + at, BufferSize);
            at += BufferSize;
            continue;
        }
        at += fillPiece(m_buffer, BufferSize, bytes + at, length - at);
        if (m_buffer.size() == BufferSize)
            flush();
    }
}

void ZipMemberWriter::flush() {
    if (m_failed || m_buffer.empty())
        return;
    writePiece(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

// The member is opened at the first piece, not in the constructor, so other members can be added
// to the handle until then.
void ZipMemberWriter::writePiece(const char *bytes, size_t length) {
    if (!m_opened) {
        // Set before the attempt, so a failed opening is not tried again.
        m_opened = true;
        if (m_handle == nullptr || !openMember(m_handle, m_name, m_timeGiven ? &m_time : nullptr)) {
            // Marks the member closed as well: there is none to close, and close must not ask
            // minizip to do it.
            m_closed = true;
            m_failed = true;
            return;
        }
    }
    if (zipWriteInFileInZip(m_handle, bytes, static_cast<unsigned>(length)) != ZIP_OK)
        m_failed = true;
}

// Can be called repeatedly; later calls return the first result. A writer that received no bytes
// adds no member at all and still reports success.
bool ZipMemberWriter::close() {
    if (m_closed)
        return !m_failed;
    // May open the member, when all the text was shorter than one buffer, and may also fail and
    // set m_closed. That is why m_closed is tested again below.
    flush();
    if (m_opened && !m_closed) {
        m_closed = true;
        if (zipCloseFileInZip(m_handle) != ZIP_OK)
            m_failed = true;
    }
    m_closed = true;
    // Gives the buffer's memory back, where clear would keep it allocated.
    std::string().swap(m_buffer);
    return !m_failed;
}

// Fills the caller's buffer with at most data.length bytes of the member. Nothing is reported
// back: when the member is missing or cannot be opened, the buffer keeps what it held.
// getZipFileSize tells beforehand how large the buffer must be.
void readFileFromZip(unzFile handle, const std::string &name, const ByteView &data) {
    if (handle == nullptr)
        return;
    // The 1 makes the comparison of names case-sensitive.
    if (unzLocateFile(handle, name.c_str(), 1) != UNZ_OK)
        return;
    if (unzOpenCurrentFile(handle) != UNZ_OK)
        return;
    if (data.data != nullptr && data.length != 0) {
        unsigned length = data.length > UINT_MAX ? UINT_MAX : static_cast<unsigned>(data.length);
        unzReadCurrentFile(handle, data.data, length);
    }
    unzCloseCurrentFile(handle);
}

// Passing a null size turns this into a test whether the member exists. It moves the handle's
// current member.
bool getZipFileSize(unzFile handle, const std::string &name, uint64_t *size) {
    if (handle == nullptr)
        return false;
    if (unzLocateFile(handle, name.c_str(), 1) != UNZ_OK)
        return false;
    unz_file_info info;
    if (unzGetCurrentFileInfo(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (size != nullptr)
        *size = info.uncompressed_size;
    return true;
}

// Running through all members ends with UNZ_END_OF_LIST_OF_FILE, so that is the result of a
// complete listing; another value means it stopped early. UNZ_OK is not returned, and names found
// before an error stay in the list.
int listZipFiles(unzFile handle, Common::list<std::string> &names) {
    names.clear();
    int status = unzGoToFirstFile(handle);
    if (status != UNZ_OK)
        return status;
    // One byte more than minizip is told, so a name cut at the buffer's end
    // is still terminated.
    char name[NameBufferSize + 1];
    while (status == UNZ_OK) {
        // Cleared for each member: a name that fills the buffer gets no terminator from minizip,
        // and the zero in the extra byte ends it.
        std::memset(name, 0, sizeof(name));
        // This minizip fills in the record without checking its pointer.
        unz_file_info info;
        status = unzGetCurrentFileInfo(handle, &info, name, NameBufferSize, nullptr, 0, nullptr, 0);
        if (status != UNZ_OK)
            break;
        names.push_back(std::string(name));
        status = unzGoToNextFile(handle);
    }
    return status;
}

// ---- checksums ----

unsigned long adler32(const void *bytes, uint32_t length) {
    // zlib's start value, 1, which is also the sum of no bytes.
    uLong sum = ::adler32(0L, Z_NULL, 0);
    return ::adler32(sum, static_cast<const Bytef *>(bytes), length);
}

// Loads the whole file into memory and sums it. 0 stands for a null path and for a file that
// cannot be opened, measured or read; an empty file gives 0 too, unlike adler32 above, which gives
// 1 for no bytes.
unsigned long adler32OfFile(const char *path) {
    if (path == nullptr)
        return 0;
    FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return 0;
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length <= 0) {
        std::fclose(file);
        return 0;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    // Just the bytes that were read enter the sum.
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got == 0)
        return 0;
    // Summed in pieces that fit zlib's 32-bit count, so files of 4 GiB and
    // more get their true sum.
    uLong sum = ::adler32(0L, Z_NULL, 0);
    const unsigned char *at = bytes.data();
    while (got != 0) {
        uInt piece = got > UINT_MAX ? UINT_MAX : static_cast<uInt>(got);
        sum = ::adler32(sum, at, piece);
        at += piece;
        got -= piece;
    }
    return sum;
}

// ---- whole-stream compression ----

bool deflateStream(InputStream &input, OutputStream &output) {
    // Holds output, not input: the input is read as a whole into text below.
    std::vector<unsigned char> window(DeflateWindow, 0);
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    // zlib checks the structure's size together with the version, to refuse a caller built with a
    // different layout.
    if (deflateInit_(&z, Z_DEFAULT_COMPRESSION, StreamVersion,
                     static_cast<int>(sizeof(z_stream))) != Z_OK)
        return false;

    std::string text;
    input.read(text);
    // zlib counts input in 32 bits; a longer input is refused rather than cut.
    bool ok = text.size() <= UINT_MAX;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = ok ? static_cast<uInt>(text.size()) : 0;

    // Writes out what the last call produced and gives zlib the whole buffer again. It must follow
    // each deflate call, since zlib continues where next_out and avail_out were left.
    auto flushWindow = [&]() {
        size_t produced = DeflateWindow - z.avail_out;
        output.write(reinterpret_cast<const char *>(window.data()), produced);
        std::memset(window.data(), 0, produced);
        z.next_out = window.data();
        z.avail_out = static_cast<uInt>(DeflateWindow);
    };
    z.next_out = window.data();
    z.avail_out = static_cast<uInt>(DeflateWindow);

    // A call returns when the input is used up or the buffer is full. An empty input skips this
    // loop and still gets a valid, empty stream from the next one.
    while (ok && z.avail_in != 0) {
        if (deflate(&z, Z_NO_FLUSH) != Z_OK) {
            ok = false;
            break;
        }
        flushWindow();
    }
    while (ok) {
        // Z_OK means the buffer filled up before the stream's end, so another round is needed. The
        // bytes are written out before the result is judged, which means that a failed run may
        // leave a partial stream in the output.
        int result = deflate(&z, Z_FINISH);
        flushWindow();
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK)
            ok = false;
    }
    // Reached on failure too, since zlib's state has to be freed in any case.
    int ended = deflateEnd(&z);
    return ok && ended == Z_OK;
}

bool inflateStream(InputStream &input, OutputStream &output) {
    std::vector<unsigned char> produced(InflateLimit, 0);
    std::string text;
    input.read(text);
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (inflateInit_(&z, StreamVersion, static_cast<int>(sizeof(z_stream))) != Z_OK)
        return false;
    bool ok = text.size() <= UINT_MAX;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = ok ? static_cast<uInt>(text.size()) : 0;
    z.next_out = produced.data();
    z.avail_out = static_cast<uInt>(InflateLimit);
    // Z_FINISH in one call succeeds just when the whole result fits the buffer. A result above
    // 8,388,608 bytes, or a cut or damaged input, gives false with nothing written.
    if (ok && inflate(&z, Z_FINISH) == Z_STREAM_END) {
        size_t length = static_cast<size_t>(z.total_out);
        output.write(reinterpret_cast<const char *>(produced.data()), length);
    } else {
        ok = false;
    }
    int ended = inflateEnd(&z);
    return ok && ended == Z_OK;
}

} // namespace Compression
} // namespace Common
