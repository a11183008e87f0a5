/*
 * Deflates a document as a row of segments that join into one raw deflate stream, leaving holes
 * whose text is supplied later. Text goes through one deflater; opening a hole closes the current
 * segment with a full flush, and a second deflater fills holes in whatever order they come.
 * Finishing adds the final block, after which the stream can be copied out in document order or
 * inflated. Optionally a worker thread does the deflating: the writer's calls then post tasks that
 * run the same steps in order, and the writer keeps its own counts until finish has drained the
 * worker.
 */
#include "deflatesegments.h"

#include "serialworker.h"
#include "threadnames.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

namespace Common {
namespace Compression {

namespace {

// The zip members' parameters: the default level, a raw stream with the
// largest window, zlib's default memory level and strategy.
const int SegmentLevel = Z_DEFAULT_COMPRESSION;
// Negative bits tell zlib to leave out its header and trailer, as zip members need.
const int SegmentWindowBits = -MAX_WBITS;
const int SegmentMemoryLevel = 8;
const std::size_t SegmentOutputSize = 65536;

// Each deflate call goes through this pointer. It has no lock, so it has to be set before a worker
// uses it.
DeflateCall g_deflateCall = &::deflate;

} // namespace

// One zlib stream with its output buffer. The object is large because of that buffer, and the
// document keeps it on the heap.
struct DeflateSegments::Deflater {
    z_stream z;
    bool ready;
    char output[SegmentOutputSize];

    Deflater() : z(), ready(false) {
        // Zeroed allocator fields make zlib use its own allocation functions.
        std::memset(&z, 0, sizeof z);
        ready = deflateInit2(&z, SegmentLevel, Z_DEFLATED, SegmentWindowBits, SegmentMemoryLevel,
                             Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ready)
            deflateEnd(&z);
    }
    // zlib's internal state points back to its z_stream, so a copied one would not work.
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // Deflates the bytes with the flush mode into the store until zlib has
    // taken them all and, for a flush, written everything out.
    bool run(const char *bytes, std::size_t length, int flush, DeflateSegments::Store &store) {
        if (!ready)
            return false;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
        z.avail_in = static_cast<uInt>(length);
        for (;;) {
            z.next_out = reinterpret_cast<Bytef *>(output);
            z.avail_out = static_cast<uInt>(sizeof output);
            const int status = g_deflateCall(&z, flush);
            // No progress is possible when a flush follows a flush with no
            // text between: nothing is left to write then.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            store.append(output, sizeof output - z.avail_out);
            // A full output buffer may mean that more is waiting, even with all input taken, so
            // the loop calls again. Exactly 65536 bytes produced therefore cost one extra call,
            // which may find nothing to do.
            if (z.avail_in == 0 && z.avail_out != 0)
                return true;
        }
    }
};

// Fills the last block before starting another, so all blocks but the last are full. copy relies
// on that to find a position by division. Blocks already filled are not moved when the store
// grows.
void DeflateSegments::Store::append(const char *bytes, std::size_t length) {
    while (length > 0) {
        if (m_blocks.empty() || m_blocks.back().size() == BlockSize) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(BlockSize);
        }
        std::string &block = m_blocks.back();
        const std::size_t piece = std::min<std::size_t>(length, BlockSize - block.size());
        block.append(bytes, piece);
        bytes += piece;
        length -= piece;
        m_size += piece;
    }
}

// Copies the range from begin up to, not including, end, which must lie within the store. With 10
// bytes left in the first block and 25 to copy, the sink gets 10 and then 15. An empty range
// succeeds without calling the sink.
bool DeflateSegments::Store::copy(uint64_t begin, uint64_t end, PieceSink &sink) const {
    while (begin < end) {
        const std::string &block = m_blocks[begin / BlockSize];
        const std::size_t at = static_cast<std::size_t>(begin % BlockSize);
        const std::size_t piece =
            static_cast<std::size_t>(std::min<uint64_t>(end - begin, block.size() - at));
        if (!sink.take(block.data() + at, piece))
            return false;
        begin += piece;
    }
    return true;
}

// The writer's side of a document deflated on a worker: what the document
// answers before finish, the text gathered for the next hand-over, and the
// worker. A hole gets the number it has on the writer's thread: each hole
// stands behind the segment it ends, so the k-th hole is segment 2k + 1
// (while the document is good; a failed one takes no text).
struct DeflateSegments::Beside {
    explicit Beside(std::size_t pieces) : worker(pieces, ThreadNames::DEFLATE) {}

    // Counted when text is handed in, so the writer's thread can answer at once without waiting
    // for the worker.
    uint64_t length = 0;
    uint64_t streamLength = 0;
    bool failed = false;
    bool finished = false;
    std::vector<bool> holesFilled;
    // Text not yet handed over, at most BufferSize bytes.
    std::string piece;
    // Set by the worker once zlib has failed.
    std::atomic<bool> workerFailed{false};
    // Declared last and so destroyed first: tasks still waiting can set workerFailed, which must
    // exist until they have run.
    Synchronization::SerialWorker worker;
};

// Null puts zlib's own deflate back.
void setDeflateCall(DeflateCall call) { g_deflateCall = call != nullptr ? call : &::deflate; }

DeflateSegments::DeflateSegments()
    : m_beside(nullptr), m_stream(new Deflater), m_holes(nullptr), m_streamStore(), m_holeStore(),
      m_segments(), m_openLength(0), m_openCrc(::crc32(0L, Z_NULL, 0)),
      m_openAdler(::adler32(0L, Z_NULL, 0)), m_openBegin(0), m_end(), m_length(0),
      m_streamLength(0), m_finished(false), m_failed(false) {
    if (!m_stream->ready)
        fail();
}

DeflateSegments::~DeflateSegments() {
    // The worker first: it runs what is still handed over, then ends.
    delete m_beside;
    delete m_stream;
    delete m_holes;
}

// Takes effect on a fresh document; after text, a hole or finish the call does nothing. A failure
// of the constructor is carried over to the writer's side.
void DeflateSegments::deflateBeside(std::size_t pieces) {
    if (m_beside != nullptr || m_length != 0 || !m_segments.empty() || m_finished)
        return;
    m_beside = new Beside(pieces);
    m_beside->failed = m_failed;
}

// The writer's flag is set at once, but m_failed belongs to the worker's thread until finish, so
// setting it is posted as a task.
void DeflateSegments::failBeside() {
    m_beside->failed = true;
    // Once finished the worker has stopped: the document is this thread's.
    if (m_beside->finished)
        fail();
    else
        m_beside->worker.post([this]() { fail(); });
}

// Tells whether this thread may read the segments and stores. Before finish they belong to the
// worker, if there is one.
bool DeflateSegments::settled() const { return m_beside == nullptr || m_beside->finished; }

void DeflateSegments::fail() {
    m_failed = true;
    if (m_beside != nullptr)
        m_beside->workerFailed.store(true);
}

// With a worker, true is provisional until finish: text accepted earlier may still fail when its
// turn comes.
bool DeflateSegments::good() const {
    if (m_beside != nullptr)
        return !m_beside->failed && !m_beside->workerFailed.load();
    return !m_failed;
}

bool DeflateSegments::finished() const {
    return m_beside != nullptr ? m_beside->finished : m_finished;
}

// Includes the text of filled holes, which streamLength leaves out.
uint64_t DeflateSegments::length() const {
    return m_beside != nullptr ? m_beside->length : m_length;
}

uint64_t DeflateSegments::streamLength() const {
    return m_beside != nullptr ? m_beside->streamLength : m_streamLength;
}

void DeflateSegments::write(const char *bytes, const size_t &length) {
    if (m_beside == nullptr) {
        deflateText(bytes, length);
        return;
    }
    Beside &beside = *m_beside;
    if (beside.failed || beside.finished || length == 0)
        return;
    // Keeps the whole document, holes included, within 32 bits. The same test in deflateText
    // guards the document without a worker.
    if (length > UINT32_MAX - beside.length) {
        failBeside();
        return;
    }
    beside.length += length;
    beside.streamLength += length;
    std::size_t at = 0;
    while (at < length) {
        // Small writes are gathered so that a task is not posted for each. The remainder waits for
        // a later write, a hole or finish.
        at += fillPiece(beside.piece, BufferSize, bytes + at, length - at);
        if (beside.piece.size() == BufferSize)
            handOverPiece(PIECE_ONLY);
    }
}

// Posts the gathered text together with the step that must follow it, in one task. The piece may
// be empty, as when two holes follow one another; the step is still carried out.
void DeflateSegments::handOverPiece(AfterPiece after) {
    std::string piece;
    // Leaves the writer an empty piece while the task takes the text with it, so the two threads
    // share no buffer.
    piece.swap(m_beside->piece);
    m_beside->worker.post([this, after, piece = std::move(piece)]() {
        deflateText(piece.data(), piece.size());
        if (after == PIECE_THEN_HOLE)
            openSegmentHole();
        else if (after == PIECE_THEN_FINISH)
            finishSegments();
    });
}

// Runs on the worker's thread when there is one, otherwise on the caller's. The checksums cover
// just the open segment; crc32 and adler32 combine them later.
void DeflateSegments::deflateText(const char *bytes, std::size_t length) {
    if (m_failed || m_finished || length == 0)
        return;
    if (length > UINT32_MAX - m_length) {
        fail();
        return;
    }
    m_length += length;
    m_streamLength += length;
    m_openLength += length;
    m_openCrc =
        ::crc32(m_openCrc, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    m_openAdler =
        ::adler32(m_openAdler, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    // Straight from the writer's bytes: without a flush, what zlib makes of
    // a text does not depend on the pieces it is handed in.
    if (!m_stream->run(bytes, length, Z_NO_FLUSH, m_streamStore))
        fail();
}

void DeflateSegments::closeOpenSegment() {
    // A full flush ends on a byte boundary and makes zlib forget the text so far. Later data then
    // has no references back across this point, which lets a hole's separately deflated bytes be
    // put in between.
    if (!m_stream->run(nullptr, 0, Z_FULL_FLUSH, m_streamStore)) {
        fail();
        return;
    }
    const Segment segment = {false,        true,      m_openBegin, m_streamStore.size(),
                             m_openLength, m_openCrc, m_openAdler};
    // Added even without text: two holes in a row get an empty segment between them, which keeps
    // the hole numbers odd.
    m_segments.push_back(segment);
    m_openBegin = m_streamStore.size();
    m_openLength = 0;
    m_openCrc = ::crc32(0L, Z_NULL, 0);
    m_openAdler = ::adler32(0L, Z_NULL, 0);
}

std::size_t DeflateSegments::openHole() {
    if (m_beside == nullptr)
        return openSegmentHole();
    // The text so far goes first: the hole stands behind it.
    handOverPiece(PIECE_THEN_HOLE);
    m_beside->holesFilled.push_back(false);
    // The first hole is 1, the second 3. This must agree with the index openSegmentHole gives the
    // hole on the worker.
    return 2 * m_beside->holesFilled.size() - 1;
}

std::size_t DeflateSegments::openSegmentHole() {
    // A finished document has no deflater left, so the flush must be skipped then.
    if (!m_failed && !m_finished)
        closeOpenSegment();
    // Until it is filled, the hole covers an empty range and adds nothing to the output or the
    // checksums.
    const Segment hole = {true, false, 0, 0, 0, ::crc32(0L, Z_NULL, 0), ::adler32(0L, Z_NULL, 0)};
    m_segments.push_back(hole);
    return m_segments.size() - 1;
}

void DeflateSegments::fillHole(std::size_t hole, const char *bytes, std::size_t length) {
    if (m_beside == nullptr) {
        deflateHole(hole, bytes, length);
        return;
    }
    Beside &beside = *m_beside;
    if (beside.failed)
        return;
    // Turns the number back into a place in holesFilled: 5 becomes 2. The tests that follow mirror
    // those of deflateHole, so a bad number or a second filling is known on the writer's side at
    // once.
    const std::size_t place = (hole - 1) / 2;
    if (beside.finished || hole % 2 == 0 || place >= beside.holesFilled.size() ||
        beside.holesFilled[place] || length > UINT32_MAX - beside.length) {
        failBeside();
        return;
    }
    beside.holesFilled[place] = true;
    beside.length += length;
    // The text is copied, as the caller's bytes may be gone by the time the task runs.
    beside.worker.post([this, hole, text = std::string(bytes, length)]() {
        deflateHole(hole, text.data(), text.size());
    });
}

// Each hole can be filled once, before finish, in any order. Anything else fails the whole
// document.
void DeflateSegments::deflateHole(std::size_t hole, const char *bytes, std::size_t length) {
    if (m_failed)
        return;
    if (m_finished || hole >= m_segments.size() || !m_segments[hole].hole ||
        m_segments[hole].filled || length > UINT32_MAX - m_length) {
        fail();
        return;
    }
    // A second deflater, made for the first hole, leaves the main stream's state untouched. Holes
    // share it because the full flush after each one cuts the references to earlier text.
    if (m_holes == nullptr)
        m_holes = new Deflater;
    Segment &segment = m_segments[hole];
    segment.filled = true;
    // The store keeps holes in the order of filling; begin and end let the document find each one
    // again.
    segment.begin = m_holeStore.size();
    // A hole's text is deflated in pieces of the buffer's size, as the
    // stream's is, then flushed on its own.
    std::size_t at = 0;
    // Runs at least once, so that a hole filled with empty text is flushed too.
    do {
        const std::size_t piece = std::min<std::size_t>(length - at, BufferSize);
        const bool last = at + piece == length;
        if (!m_holes->run(bytes + at, piece, last ? Z_FULL_FLUSH : Z_NO_FLUSH, m_holeStore)) {
            fail();
            return;
        }
        at += piece;
    } while (at < length);
    segment.end = m_holeStore.size();
    segment.length = length;
    segment.crc =
        ::crc32(segment.crc, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    segment.adler =
        ::adler32(segment.adler, reinterpret_cast<const Bytef *>(bytes), static_cast<uInt>(length));
    m_length += length;
}

// Waits until the worker has done all its tasks, after which the document may be read from this
// thread. A second call just returns the result again.
bool DeflateSegments::finish() {
    if (m_beside == nullptr)
        return finishSegments();
    Beside &beside = *m_beside;
    if (!beside.finished) {
        beside.finished = true;
        handOverPiece(PIECE_THEN_FINISH);
        beside.worker.drain();
    }
    return good();
}

bool DeflateSegments::finishSegments() {
    if (m_finished || m_failed)
        return !m_failed;
    closeOpenSegment();
    if (!m_failed) {
        // The final block: the stream ends, everything before it already
        // written out.
        Store end;
        // The final block goes to m_end rather than the stream's store, because it has to come
        // after every segment, even when the last one is a hole.
        if (!m_stream->run(nullptr, 0, Z_FINISH, end)) {
            fail();
        } else {
            struct Collect : PieceSink {
                std::string &text;
                explicit Collect(std::string &into) : text(into) {}
                bool take(const char *bytes, std::size_t length) override {
                    text.append(bytes, length);
                    return true;
                }
            } collect(m_end);
            end.copy(0, end.size(), collect);
        }
    }
    m_finished = true;
    // The deflaters' state is not needed any more.
    delete m_stream;
    m_stream = nullptr;
    delete m_holes;
    m_holes = nullptr;
    return !m_failed;
}

unsigned long DeflateSegments::crc32() const {
    unsigned long crc = ::crc32(0L, Z_NULL, 0);
    // While a worker still has the document, the result is the checksum of empty text.
    if (!settled())
        return crc;
    // Goes through the segments in document order, whatever order the holes were filled in.
    // Combining needs just each part's checksum and length, so no text is read again.
    for (const Segment &segment : m_segments)
        crc = ::crc32_combine(crc, segment.crc, static_cast<z_off_t>(segment.length));
    return ::crc32_combine(crc, m_openCrc, static_cast<z_off_t>(m_openLength));
}

unsigned long DeflateSegments::adler32() const {
    unsigned long adler = ::adler32(0L, Z_NULL, 0);
    if (!settled())
        return adler;
    for (const Segment &segment : m_segments)
        adler = ::adler32_combine(adler, segment.adler, static_cast<z_off_t>(segment.length));
    return ::adler32_combine(adler, m_openAdler, static_cast<z_off_t>(m_openLength));
}

// Hands out the raw stream piece by piece: the segments in document order, then the final block.
// Fails when the sink refuses a piece.
bool DeflateSegments::deflated(PieceSink &sink) const {
    if (!settled() || !m_finished || m_failed)
        return false;
    for (const Segment &segment : m_segments) {
        const Store &store = segment.hole ? m_holeStore : m_streamStore;
        if (!store.copy(segment.begin, segment.end, sink))
            return false;
    }
    return m_end.empty() || sink.take(m_end.data(), m_end.size());
}

// Equals the number of bytes deflated hands out once the document is finished and good. Before
// that the open segment is missing from it.
uint64_t DeflateSegments::deflatedSize() const {
    if (!settled())
        return 0;
    uint64_t size = m_end.size();
    for (const Segment &segment : m_segments)
        size += segment.end - segment.begin;
    return size;
}

bool DeflateSegments::inflateTo(OutputStream &stream) const {
    if (!settled() || !m_finished || m_failed)
        return false;
    // A sink that inflates the pieces as they come. The zlib state carries over from one piece to
    // the next, so the pieces may be cut anywhere.
    struct Inflating : PieceSink {
        z_stream z;
        bool ready;
        bool ended;
        OutputStream &out;
        char output[SegmentOutputSize];
        explicit Inflating(OutputStream &to) : z(), ready(false), ended(false), out(to) {
            std::memset(&z, 0, sizeof z);
            ready = inflateInit2(&z, SegmentWindowBits) == Z_OK;
        }
        ~Inflating() override {
            if (ready)
                inflateEnd(&z);
        }
        bool take(const char *bytes, std::size_t length) override {
            if (!ready || ended)
                return false;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
            z.avail_in = static_cast<uInt>(length);
            // On while bytes are left, and while a full output buffer may
            // leave more output waiting.
            do {
                z.next_out = reinterpret_cast<Bytef *>(output);
                z.avail_out = static_cast<uInt>(sizeof output);
                const int status = inflate(&z, Z_NO_FLUSH);
                // Written before the status is judged, so the stream may have received part of the
                // text when the result is false.
                if (sizeof output > z.avail_out)
                    out.write(output, sizeof output - z.avail_out);
                if (status == Z_STREAM_END) {
                    ended = true;
                    // Bytes left over after the stream's end count as an error, as does a further
                    // piece.
                    return z.avail_in == 0;
                }
                // The previous round filled the output buffer exactly and used up the input:
                // nothing was waiting, which is no failure.
                if (status == Z_BUF_ERROR && z.avail_in == 0)
                    return true;
                if (status != Z_OK)
                    return false;
            } while (z.avail_in > 0 || z.avail_out == 0);
            return true;
        }
    } inflating(stream);
    // All pieces may be accepted although the stream is cut short, so its end must have been seen
    // as well.
    return deflated(inflating) && inflating.ended;
}

} // namespace Compression
} // namespace Common
