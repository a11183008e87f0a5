#include "deflatesegments.h"

#include "compressionzip.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Common::Compression::DeflateSegments;

// Text that compresses well and repeats across segments, so that a
// reference from one segment into another would show.
std::string reportLike(std::size_t length, unsigned seed) {
    static const char *const words[] = {"<tr><td>",   "Drive ",  "</td></tr>\r\n",
                                        "Status OK ", "0x00FF ", "Temperature",
                                        "=\"",        "1I:1:"};
    std::string text;
    unsigned x = seed;
    while (text.size() < length) {
        x = x * 1103515245u + 12345u;
        text += words[(x >> 16) % 8];
        text += std::to_string((x >> 8) % 97);
    }
    text.resize(length);
    return text;
}

std::string randomBytes(std::size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    unsigned x = seed;
    for (char &byte : bytes) {
        x = x * 1103515245u + 12345u;
        byte = static_cast<char>(x >> 16);
    }
    return bytes;
}

struct Collected : DeflateSegments::PieceSink {
    std::string bytes;
    bool take(const char *data, std::size_t length) override {
        bytes.append(data, length);
        return true;
    }
};

struct Buffer : Common::OutputStream {
    std::string bytes;
    void write(const char *data, const size_t &length) override { bytes.append(data, length); }
};

// What an ordinary raw inflater makes of the stream, or "<bad>".
std::string rawInflate(const std::string &deflated) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "<bad>";
    std::string out;
    std::vector<char> chunk(1 << 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(chunk.data());
        z.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk.data(), chunk.size() - z.avail_out);
    }
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : "<bad>";
}

// The whole document in one deflate stream at the same level, for size.
std::size_t oneStreamSize(const std::string &text) {
    z_stream z;
    std::memset(&z, 0, sizeof z);
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<char> out(deflateBound(&z, static_cast<uLong>(text.size())) + 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const std::size_t size = out.size() - z.avail_out;
    deflateEnd(&z);
    return size;
}

// One step of a document: text in order ("w"), a hole ("h") or the text
// of the n-th hole made so far ("f").
struct Step {
    char kind;
    std::string text;
    std::size_t hole;
};

struct Case {
    const char *name;
    std::vector<Step> steps;
    // The document as a reader sees it.
    std::string expected;
};

std::vector<Case> documentCases() {
    const std::string a = reportLike(200000, 1), b = reportLike(90000, 2),
                      c = randomBytes(70001, 3), d = reportLike(5, 4);
    return {
        {"nothing", {}, ""},
        {"one stream", {{'w', a, 0}}, a},
        {"many small writes", {}, ""}, // filled below
        {"hole filled at once", {{'w', b, 0}, {'h', "", 0}, {'f', d, 0}, {'w', a, 0}}, b + d + a},
        {"hole filled at the end",
         {{'w', b, 0},
          {'h', "", 0},
          {'w', a, 0},
          {'h', "", 0},
          {'w', c, 0},
          {'f', a, 1},
          {'f', c + b, 0}},
         b + c + b + a + a + c},
        {"hole first, stream empty between holes",
         {{'h', "", 0}, {'h', "", 0}, {'f', b, 1}, {'f', d, 0}, {'w', a, 0}},
         d + b + a},
        {"hole never filled stays empty", {{'w', d, 0}, {'h', "", 0}, {'w', b, 0}}, d + b},
        {"empty hole text", {{'w', d, 0}, {'h', "", 0}, {'f', "", 0}}, d},
    };
}

// Both ways of deflating: on the writer's thread, and beside it on the
// document's worker (at most one piece or a few behind).
struct Way {
    const char *name;
    std::size_t pieces; // 0: on the writer's thread
};
const Way WAYS[] = {{"direct", 0}, {"beside, one piece behind", 1}, {"beside", 4}};

void prepare(DeflateSegments &document, const Way &way) {
    if (way.pieces != 0)
        document.deflateBeside(way.pieces);
}

// Returns the holes' numbers.
std::vector<std::size_t> run(DeflateSegments &document, const Case &test) {
    std::vector<std::size_t> holes;
    for (const Step &step : test.steps) {
        if (step.kind == 'w')
            document.write(step.text.data(), step.text.size());
        else if (step.kind == 'h')
            holes.push_back(document.openHole());
        else
            document.fillHole(holes.at(step.hole), step.text);
    }
    return holes;
}

TEST(DeflateSegments, PiecesInAnyOrderMakeTheDocumentAndItsSums) {
    std::vector<Case> cases = documentCases();
    // Writes of every size around the buffer's, and single bytes.
    const std::string text = reportLike(3 * DeflateSegments::BufferSize + 17, 9);
    for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 3 + 1) {
        piece = std::min(piece, text.size() - at);
        cases[2].steps.push_back({'w', text.substr(at, piece), 0});
    }
    cases[2].expected = text;

    // Deflated beside the writer, a document is byte for byte the one
    // deflated directly.
    for (const Case &test : cases) {
        std::string direct;
        std::vector<std::size_t> directHoles;
        for (const Way &way : WAYS) {
            const std::string name = std::string(test.name) + ", " + way.name;
            DeflateSegments document;
            prepare(document, way);
            const std::vector<std::size_t> holes = run(document, test);
            if (way.pieces == 0)
                directHoles = holes;
            EXPECT_EQ(directHoles, holes) << name;
            EXPECT_EQ(test.expected.size(), document.length()) << name;
            ASSERT_TRUE(document.finish()) << name;
            EXPECT_TRUE(document.good()) << name;
            EXPECT_TRUE(document.finished()) << name;
            EXPECT_EQ(test.expected.size(), document.length()) << name;
            const Bytef *bytes = reinterpret_cast<const Bytef *>(test.expected.data());
            const uInt size = static_cast<uInt>(test.expected.size());
            EXPECT_EQ(::crc32(::crc32(0L, Z_NULL, 0), bytes, size), document.crc32()) << name;
            EXPECT_EQ(::adler32(::adler32(0L, Z_NULL, 0), bytes, size), document.adler32()) << name;

            Collected deflated;
            ASSERT_TRUE(document.deflated(deflated)) << name;
            EXPECT_EQ(deflated.bytes.size(), document.deflatedSize()) << name;
            EXPECT_TRUE(rawInflate(deflated.bytes) == test.expected) << name;
            if (way.pieces == 0)
                direct = deflated.bytes;
            EXPECT_TRUE(deflated.bytes == direct) << name;
            Buffer inflated;
            ASSERT_TRUE(document.inflateTo(inflated)) << name;
            EXPECT_TRUE(inflated.bytes == test.expected) << name;
        }
    }
}

// The deflate stream is the same however the text is cut into writes (the
// writes go to zlib as they come): a document's archive member does not
// depend on how its writers hand their text over.
TEST(DeflateSegments, TheStreamDoesNotDependOnThePiecesWritten) {
    const std::string before = reportLike(300000, 7),
                      after = reportLike(150000, 8) + randomBytes(20000, 9);
    std::string reference;
    for (const Way &way : WAYS)
        for (const std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096),
                                        std::size_t(65536), std::size_t(200000), std::size_t(0)}) {
            DeflateSegments document;
            prepare(document, way);
            for (const std::string *text : {&before, &after}) {
                const std::size_t step = piece == 0 ? text->size() : piece;
                for (std::size_t at = 0; at < text->size(); at += step)
                    document.write(text->data() + at, std::min(step, text->size() - at));
                if (text == &before)
                    document.fillHole(document.openHole(), "between");
            }
            ASSERT_TRUE(document.finish()) << piece << " " << way.name;
            Collected deflated;
            ASSERT_TRUE(document.deflated(deflated)) << piece << " " << way.name;
            if (reference.empty())
                reference = deflated.bytes;
            EXPECT_TRUE(reference == deflated.bytes) << piece << " " << way.name;
        }
    EXPECT_TRUE(rawInflate(reference) == before + "between" + after);
}

// A few holes cost next to nothing beside one stream of the whole text.
TEST(DeflateSegments, FewHolesCompressAsOneStream) {
    const std::string head = reportLike(3000, 5), body = reportLike(2000000, 6);
    DeflateSegments document;
    const std::size_t hole = document.openHole();
    for (std::size_t at = 0; at < body.size(); at += 700)
        document.write(body.data() + at, std::min<std::size_t>(700, body.size() - at));
    document.fillHole(hole, head);
    ASSERT_TRUE(document.finish());
    const std::size_t whole = oneStreamSize(head + body);
    EXPECT_LT(document.deflatedSize(), whole + whole / 100 + 64);
}

// Misuse fails the document for good: nothing is handed out afterwards.
// A failed document: finish and good say so, and neither its stream nor
// its text can be read.
void expectFailedAtFinish(DeflateSegments &document, const std::string &name) {
    EXPECT_FALSE(document.finish()) << name;
    EXPECT_FALSE(document.good()) << name;
    Collected deflated;
    EXPECT_FALSE(document.deflated(deflated)) << name;
    Buffer inflated;
    EXPECT_FALSE(document.inflateTo(inflated)) << name;
}

TEST(DeflateSegments, MisuseFailsTheDocument) {
    const struct {
        const char *name;
        void (*misuse)(DeflateSegments &);
    } cases[] = {
        {"a hole filled twice",
         [](DeflateSegments &d) {
             const std::size_t hole = d.openHole();
             d.fillHole(hole, "one");
             d.fillHole(hole, "two");
         }},
        {"a fill of no hole", [](DeflateSegments &d) { d.fillHole(5, "x"); }},
        {"a fill of the stream's segment",
         [](DeflateSegments &d) {
             d.write("text", 4);
             d.openHole();
             d.fillHole(0, "x");
         }},
        {"a fill after finish",
         [](DeflateSegments &d) {
             const std::size_t hole = d.openHole();
             d.finish();
             d.fillHole(hole, "late");
         }},
    };
    for (const Way &way : WAYS)
        for (const auto &test : cases) {
            const std::string name = std::string(test.name) + ", " + way.name;
            DeflateSegments document;
            prepare(document, way);
            test.misuse(document);
            // The writer's side knows at once.
            EXPECT_FALSE(document.good()) << name;
            expectFailedAtFinish(document, name);
            Common::Compression::_ZipInMemoryFile file;
            zipFile handle = Common::Compression::openZipFile(file);
            EXPECT_FALSE(
                Common::Compression::addDeflatedFileToZip(handle, "m.txt", nullptr, document))
                << name;
            Common::Compression::closeZipFile(handle);
        }
}

TEST(DeflateSegments, WritesAfterFinishAreDroppedAndUnfinishedGivesNothing) {
    for (const Way &way : WAYS) {
        DeflateSegments document;
        prepare(document, way);
        document.write("kept", 4);
        Collected early;
        EXPECT_FALSE(document.deflated(early)) << "not finished, " << way.name;
        Buffer unfinished;
        EXPECT_FALSE(document.inflateTo(unfinished)) << way.name;
        ASSERT_TRUE(document.finish()) << way.name;
        document.write("dropped", 7);
        Buffer inflated;
        ASSERT_TRUE(document.inflateTo(inflated)) << way.name;
        EXPECT_EQ("kept", inflated.bytes) << way.name;
        EXPECT_EQ(4u, document.length()) << way.name;
    }
}

// A document deflated beside its writer and never finished (its writer
// gave up) goes with its worker, whatever it was still handed; until finish
// its checksums and stream are those of nothing, while its lengths follow
// the writes at once.
TEST(DeflateSegments, BesideAnUnfinishedDocumentGoesWithItsWorker) {
    const std::string text = reportLike(20 * DeflateSegments::BufferSize + 3, 11);
    for (const std::size_t stopAfter : {std::size_t(0), std::size_t(1), std::size_t(20)}) {
        DeflateSegments document;
        document.deflateBeside(2);
        const std::size_t hole = document.openHole();
        for (std::size_t piece = 0; piece < stopAfter; ++piece)
            document.write(text.data() + piece * DeflateSegments::BufferSize,
                           DeflateSegments::BufferSize);
        document.fillHole(hole, "head");
        EXPECT_EQ(stopAfter * DeflateSegments::BufferSize + 4, document.length()) << stopAfter;
        EXPECT_EQ(stopAfter * DeflateSegments::BufferSize, document.streamLength()) << stopAfter;
        EXPECT_TRUE(document.good()) << stopAfter;
        EXPECT_FALSE(document.finished()) << stopAfter;
        EXPECT_EQ(::crc32(0L, Z_NULL, 0), document.crc32()) << stopAfter;
        EXPECT_EQ(0u, document.deflatedSize()) << stopAfter;
    }
}

// zlib's deflate, failing from its n-th call on (0: never).
int g_deflateCalls = 0;
int g_deflateFailsAt = 0;
int failingDeflate(z_streamp stream, int flush) {
    if (g_deflateFailsAt != 0 && ++g_deflateCalls >= g_deflateFailsAt)
        return Z_STREAM_ERROR;
    return deflate(stream, flush);
}

// A zlib failure fails the document, on the writer's thread at once and
// beside it once the worker meets it: the writer may write on, its writes
// are dropped, and finish, the checksums' reader and the member all fail.
TEST(DeflateSegments, AZlibFailureFailsTheDocumentOnEitherThread) {
    const std::string text = reportLike(12 * DeflateSegments::BufferSize, 12);
    Common::Compression::setDeflateCall(&failingDeflate);
    for (const Way &way : WAYS)
        for (const int failsAt : {1, 3}) {
            const std::string name = std::string(way.name) + ", call " + std::to_string(failsAt);
            g_deflateCalls = 0;
            g_deflateFailsAt = failsAt;
            DeflateSegments document;
            prepare(document, way);
            const std::size_t hole = document.openHole();
            for (std::size_t at = 0; at < text.size(); at += 1000)
                document.write(text.data() + at, std::min<std::size_t>(1000, text.size() - at));
            document.fillHole(hole, "head");
            if (way.pieces == 0) {
                EXPECT_FALSE(document.good()) << name;
            }
            expectFailedAtFinish(document, name);
        }
    g_deflateFailsAt = 0;
    Common::Compression::setDeflateCall(nullptr);
}

// The zip member made from the segments reads back whole, its CRC checked
// by the reader, beside a member the ordinary way.
TEST(DeflateSegments, ZipMemberReadsBackWithItsCrc) {
    const std::string head = reportLike(1000, 7), body = reportLike(300000, 8);
    DeflateSegments document;
    document.write("<html>", 6);
    const std::size_t hole = document.openHole();
    document.write(body.data(), body.size());
    document.fillHole(hole, head);
    ASSERT_TRUE(document.finish());
    const std::string expected = "<html>" + head + body;

    const time_t stamp = 1700000000;
    Common::Compression::_ZipInMemoryFile file;
    zipFile writer = Common::Compression::openZipFile(file);
    ASSERT_TRUE(Common::Compression::addDeflatedFileToZip(writer, "doc.htm", &stamp, document));
    const Common::Compression::ByteView plain = {const_cast<char *>("plain"), 5};
    ASSERT_TRUE(Common::Compression::addFileToZip(writer, "plain.txt", &stamp, plain));
    ASSERT_TRUE(Common::Compression::closeZipFile(writer));

    unzFile reader = Common::Compression::openUnzipFile(file);
    ASSERT_TRUE(reader != nullptr);
    ASSERT_EQ(UNZ_OK, unzLocateFile(reader, "doc.htm", 0));
    unz_file_info info;
    ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(expected.size(), info.uncompressed_size);
    EXPECT_EQ(document.deflatedSize(), info.compressed_size);
    EXPECT_EQ(static_cast<unsigned>(Z_DEFLATED), info.compression_method);
    ASSERT_EQ(UNZ_OK, unzOpenCurrentFile(reader));
    std::string read(expected.size() + 1, '\0');
    const int got = unzReadCurrentFile(reader, &read[0], static_cast<unsigned>(read.size()));
    ASSERT_EQ(static_cast<int>(expected.size()), got);
    read.resize(static_cast<std::size_t>(got));
    EXPECT_TRUE(read == expected);
    // The reader compares the CRC of what it inflated with the stored one.
    EXPECT_EQ(UNZ_OK, unzCloseCurrentFile(reader));
    Common::Compression::closeUnzipFile(reader);
}

} // namespace
