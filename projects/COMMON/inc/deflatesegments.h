#ifndef VARDEX_COMMON_DEFLATESEGMENTS_H
#define VARDEX_COMMON_DEFLATESEGMENTS_H

#include "outputstream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct z_stream_s;

namespace Common {
namespace Compression {

// A document deflated (raw deflate, the zip members' level and window) as
// it is written, in segments that need not be written in the order they
// stand in the document. Text that comes in document order is written to
// the stream and goes into the open segment; a hole keeps the place of a
// text known only later (a summary of what follows): it ends the open
// segment, and the text given for it any time before finish is deflated on
// its own. Every segment ends with a full flush, so no segment refers to
// another's bytes: their deflate data one after the other in document
// order, then a final empty block, is the whole document's deflate stream.
// The document's length, CRC-32 and Adler-32 are put together from the
// segments' own.
//
// Text goes to zlib as it is written, a hole's text in pieces of
// BufferSize bytes. A document is never longer than 4 GiB - 1 bytes (what
// a zip member holds): past that, or after a zlib error, the document has
// failed and later writes are dropped. Not thread-safe; a document is
// written by one thread at a time.
//
// With deflateBeside, zlib runs on a worker thread of the document's own:
// the text written is handed over in pieces of BufferSize bytes, and each
// hole and hole text in its turn, while the writer goes on. What zlib makes
// is the same: without a flush it does not depend on the pieces a text
// comes in.
class DeflateSegments : public OutputStream {
public:
    enum { BufferSize = 65536 };

    DeflateSegments();
    ~DeflateSegments() override;

    // From now on zlib runs on a worker thread (where one can be started),
    // at most `pieces` hand-overs behind the writer. Before anything is
    // written. good(), finished() and the lengths answer on the writer's
    // side at once (a zlib error shows in good() once the worker meets it);
    // the checksums and the deflate stream are read after finish, which
    // waits for the worker (before, they are those of an empty document).
    void deflateBeside(std::size_t pieces = 4);

    // Appends to the open segment; nothing once finished or failed.
    void write(const char *bytes, const size_t &length) override;
    bool good() const override;

    // Ends the open segment and keeps a hole's place behind it; what is
    // written next follows the hole. Returns the hole's number.
    std::size_t openHole();
    // The hole's text, deflated on its own. A hole not filled by finish
    // stays empty; a second fill, a fill of no hole or one after finish
    // fails the document.
    void fillHole(std::size_t hole, const char *bytes, std::size_t length);
    void fillHole(std::size_t hole, const std::string &text) {
        fillHole(hole, text.data(), text.size());
    }

    // Ends the open segment and the document: no text is taken afterwards.
    // False when the document has failed.
    bool finish();
    bool finished() const;

    uint64_t length() const;
    // The bytes written to the stream so far, without the holes' texts.
    uint64_t streamLength() const;
    unsigned long crc32() const;
    unsigned long adler32() const;

    // Receives the pieces of the finished document's deflate stream in
    // order; answers false to stop.
    class PieceSink {
    public:
        virtual ~PieceSink() {}
        virtual bool take(const char *bytes, std::size_t length) = 0;
    };
    // Hands the deflate stream to the sink, in document order; false when
    // the document is not finished, has failed, or the sink stopped.
    bool deflated(PieceSink &sink) const;
    // The finished document's bytes, inflated from its segments and written
    // to the stream; false when it is not finished or has failed.
    bool inflateTo(OutputStream &stream) const;
    // The deflate stream's size in bytes (of a finished document).
    uint64_t deflatedSize() const;

private:
    DeflateSegments(const DeflateSegments &) = delete;
    DeflateSegments &operator=(const DeflateSegments &) = delete;

    // Deflate output kept in blocks of its own: a segment's bytes are a
    // range of the store, which never moves what it holds.
    class Store {
    public:
        uint64_t size() const { return m_size; }
        void append(const char *bytes, std::size_t length);
        bool copy(uint64_t begin, uint64_t end, PieceSink &sink) const;

    private:
        enum { BlockSize = 262144 };
        std::vector<std::string> m_blocks;
        uint64_t m_size = 0;
    };

    struct Segment {
        bool hole;      // a hole's text (from the hole store) or the stream's
        bool filled;    // a hole given its text
        uint64_t begin; // the deflate bytes in their store
        uint64_t end;
        uint64_t length; // the text's bytes
        unsigned long crc;
        unsigned long adler;
    };

    struct Deflater;
    struct Beside;

    // What write, openHole, fillHole and finish do with zlib, on the
    // writer's thread or the worker's.
    void deflateText(const char *bytes, std::size_t length);
    std::size_t openSegmentHole();
    void deflateHole(std::size_t hole, const char *bytes, std::size_t length);
    bool finishSegments();
    // With a worker: hands the text gathered so far over to it, and then
    // opens the hole that stands behind the text, or ends the document.
    enum AfterPiece { PIECE_ONLY, PIECE_THEN_HOLE, PIECE_THEN_FINISH };
    void handOverPiece(AfterPiece after);
    // A failure on the writer's side: told to the worker, which drops the
    // rest.
    void failBeside();
    // Whether what the worker keeps may be read here: no worker, or finish
    // has waited for it.
    bool settled() const;
    // Ends the open segment with a full flush: its bytes end on a byte and
    // refer to nothing before.
    void closeOpenSegment();
    void fail();

    // Null unless deflateBeside; then everything below is the worker's
    // until finish has waited for it.
    Beside *m_beside;
    Deflater *m_stream;
    Deflater *m_holes;
    Store m_streamStore;
    Store m_holeStore;
    std::vector<Segment> m_segments;
    // The open segment's text so far.
    uint64_t m_openLength;
    unsigned long m_openCrc;
    unsigned long m_openAdler;
    uint64_t m_openBegin;
    // The final empty block, ending the stream.
    std::string m_end;
    uint64_t m_length;
    uint64_t m_streamLength;
    bool m_finished;
    bool m_failed;
};

// The zlib call that deflates a document's text, zlib's deflate unless a
// test replaced it (to make zlib fail). Set before a document is made.
typedef int (*DeflateCall)(::z_stream_s *stream, int flush);
void setDeflateCall(DeflateCall call);

} // namespace Compression
} // namespace Common

#endif
