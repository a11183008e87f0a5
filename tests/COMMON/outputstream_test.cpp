/*
 * These tests drive an output stream interface through its file, console and buffer
 * implementations, mostly by writing bytes and reading back what arrived. Writes go in either with
 * an explicit length, which carries NUL bytes, or as text that ends at the first NUL. The file and
 * console tests also follow the failure state, which lasts after a failed write until a file
 * stream is opened again. The buffer tests centre on the step from 8192-byte chunks to one
 * gathered block, since reads must join both. The last test covers bounded copy helpers that empty
 * their destination when the source does not fit.
 */
#include "checked.h"
#include "outputstream.h"
#include "sharedptr.h"

#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using TestUtil::TempDir;

// Reads in binary so that NUL bytes survive. A file that cannot be opened gives an empty string,
// just as an empty file does, so tests of absence ask the filesystem instead.
std::string readOutputFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeString(Common::OutputStream &stream, const std::string &bytes) {
    size_t length = bytes.size();
    stream.write(bytes.data(), length);
}

// Exposes the chunk list of the buffer stream.
class InspectedBuffer : public Common::OutputStreamToBuffer {
public:
    unsigned long chunkCount() const { return m_chunks.size(); }
    size_t fill() const { return m_fill; }
};

// Each run of 26 bytes holds every letter once, and the next run is shifted by one: index 0 gives
// 'a', 1 gives 'h', 26 gives 'b'. The sequence repeats only after 676 bytes, which does not divide
// 8192, so a chunk that is lost or swapped shows up in a comparison.
std::string pattern(size_t length) {
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

TEST(ApplicationName, IsFixed) { EXPECT_EQ("application.exe", Common::applicationName()); }

TEST(OutputStream, WriteTextChainsAndStopsAtNul) {
    Common::OutputStreamToBuffer buffer;
    buffer.writeText("ab").writeText("").writeText("c\0d");
    EXPECT_EQ("abc", buffer.getBuffer());
}

TEST(OutputStreamToFile, UnopenablePathIgnoresWritesAndReportsIt) {
    TempDir dir;
    // The parent directory does not exist, and opening must not create it.
    std::string path = dir.file("missing/report.txt");
    Common::OutputStreamToFile stream(path.c_str(), false);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.good());
    writeString(stream, "ignored");
    stream.writeText("ignored too");
    EXPECT_FALSE(stream.close());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(OutputStreamToFile, AppendAddsAndTruncateReplaces) {
    TempDir dir;
    std::string path = dir.file("out.bin");
    {
        Common::OutputStreamToFile stream(path.c_str(), false);
        ASSERT_TRUE(stream.good());
        // The explicit length 4 is needed: built from the literal alone, the string would end at
        // the NUL.
        writeString(stream, std::string("ab\0c", 4));
        // Each write is flushed, so the bytes are on disk before closing.
        EXPECT_EQ(std::string("ab\0c", 4), readOutputFile(path));
    }
    {
        // The second argument chooses between appending (true) and truncating (false), so these
        // three bytes follow the four already there.
        Common::OutputStreamToFile stream(path.c_str(), true);
        writeString(stream, "def");
        EXPECT_TRUE(stream.good());
        EXPECT_TRUE(stream.close());
        EXPECT_FALSE(stream.isOpen());
    }
    EXPECT_EQ(std::string("ab\0cdef", 7), readOutputFile(path));
    {
        Common::OutputStreamToFile stream(path.c_str(), false);
        writeString(stream, "x");
    }
    EXPECT_EQ("x", readOutputFile(path));
}

TEST(OutputStreamToFile, AdoptedDescriptorWritesTheFileItWasOpenedOn) {
    TempDir dir;
    const std::string path = dir.file("created.bin");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The name now points elsewhere: the stream still writes the created file.
    const std::string moved = dir.file("moved.bin");
    ASSERT_EQ(0, std::rename(path.c_str(), moved.c_str()));
    // A null path leaves the stream unopened until a descriptor is handed in. From then on the
    // stream owns that descriptor and closes it, so the test never closes fd itself.
    Common::OutputStreamToFile stream(nullptr, false);
    EXPECT_FALSE(stream.isOpen());
    stream.openDescriptor(fd);
    ASSERT_TRUE(stream.good());
    writeString(stream, "abc");
    EXPECT_TRUE(stream.close());
    EXPECT_EQ("abc", readOutputFile(moved));
    EXPECT_FALSE(std::filesystem::exists(path));

    // A negative descriptor leaves the stream closed, and closing a stream that is not open
    // returns false.
    stream.openDescriptor(-1);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.close());
}

TEST(OutputStreamToFile, FailedWriteOnFullDeviceIsReported) {
    // On Linux this device opens normally but refuses written bytes with a no-space error, so the
    // failure comes from the write and not from the open.
    Common::OutputStreamToFile stream("/dev/full", false);
    ASSERT_TRUE(stream.isOpen());
    EXPECT_TRUE(stream.good());
    // An empty write is not a failure.
    writeString(stream, "");
    EXPECT_TRUE(stream.good());
    writeString(stream, "report text");
    EXPECT_FALSE(stream.good());
    EXPECT_TRUE(stream.isOpen());
    // The failed write left the descriptor open, and close still returns false to report the
    // earlier loss.
    EXPECT_FALSE(stream.close());
}

TEST(OutputStreamToFile, ReopeningClearsAnEarlierFailure) {
    TempDir dir;
    std::string path = dir.file("again.txt");
    Common::OutputStreamToFile stream("/dev/full", false);
    writeString(stream, "lost");
    EXPECT_FALSE(stream.good());
    // The stream is still open on the full device here; open switches it to the new path and drops
    // the failure, so the later close can return true.
    stream.open(path.c_str(), false);
    EXPECT_TRUE(stream.good());
    writeString(stream, "kept");
    EXPECT_TRUE(stream.close());
    EXPECT_EQ("kept", readOutputFile(path));
}

TEST(OutputStreamToFile, DefaultNameIsApplicationLogInWorkingDirectory) {
    TempDir dir;
    // With a null buffer getcwd allocates the result, which is why it is freed below. The working
    // directory belongs to the whole process, so it has to be restored for the tests that follow.
    char *previous = getcwd(nullptr, 0);
    ASSERT_NE(nullptr, previous);
    ASSERT_EQ(0, chdir(dir.path().c_str()));
    {
        Common::OutputStreamToFile log(false);
        log.writeText("line\n");
        EXPECT_TRUE(log.good());
    }
    {
        Common::OutputStreamToFile log(true);
        log.writeText("more\n");
    }
    EXPECT_EQ(0, chdir(previous));
    std::free(previous);
    EXPECT_EQ("line\nmore\n", readOutputFile(dir.file("application.exe.log")));
}

TEST(OutputStreamToFile, HeldThroughSharedPointerClosesOnRelease) {
    TempDir dir;
    std::string path = dir.file("shared.txt");
    {
        // The pointer is the only owner, so leaving the block releases the stream before the file
        // is read.
        Common::shared_ptr<Common::OutputStream> sink(
            new Common::OutputStreamToFile(path.c_str(), false));
        sink->writeText("through the base");
    }
    EXPECT_EQ("through the base", readOutputFile(path));
}

TEST(OutputStreamToConsole, WritesBytesToStandardOutput) {
    testing::internal::CaptureStdout();
    Common::OutputStreamToConsole console;
    console.writeText("hello ");
    writeString(console, std::string("w\0rld", 5));
    EXPECT_EQ(std::string("hello w\0rld", 11), testing::internal::GetCapturedStdout());
}

// Standard output on the full device: the write or its flush fails, and
// the stream says so from then on; an empty write alone is no failure.
TEST(OutputStreamToConsole, AFailedWriteOrFlushIsReported) {
    // Output still pending from earlier must leave before descriptor 1 is redirected, or it would
    // go to the full device and fail there.
    std::fflush(stdout);
    const int saved = dup(1);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    ASSERT_EQ(1, dup2(full, 1));
    Common::OutputStreamToConsole console;
    writeString(console, "");
    // Results are kept in variables and checked only after the descriptor is restored, because a
    // failed expectation prints to standard output.
    const bool goodAfterNothing = console.good();
    console.writeText("lost");
    const bool goodAfterText = console.good();
    writeString(console, "");
    const bool goodAfterAll = console.good();
    // The C stream keeps its error flag until it is cleared, and would carry it into later tests.
    clearerr(stdout);
    dup2(saved, 1);
    close(saved);
    close(full);
    EXPECT_TRUE(goodAfterNothing);
    EXPECT_FALSE(goodAfterText);
    EXPECT_FALSE(goodAfterAll);
    // Sinks that cannot fail stay good.
    Common::OutputStreamToBuffer buffer;
    writeString(buffer, "kept");
    EXPECT_TRUE(static_cast<Common::OutputStream &>(buffer).good());
}

// The bytes handed over since the open are counted, through a descriptor
// taken over as through a path; a new open counts from 0 again.
TEST(OutputStreamToFile, CountsItsBytesSinceTheOpen) {
    TempDir dir;
    const std::string path = dir.write("kept.txt", "old");
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    Common::OutputStreamToFile stream(nullptr, false);
    stream.openDescriptor(fd);
    EXPECT_EQ(0u, stream.bytesWritten());
    writeString(stream, "new");
    writeString(stream, "");
    EXPECT_EQ(3u, stream.bytesWritten());
    EXPECT_TRUE(stream.close());
    EXPECT_EQ("new", readOutputFile(path));
    stream.open(path.c_str(), true);
    // The file already holds three bytes, yet the count is 0: it measures what this open has
    // written, not the file's size.
    EXPECT_EQ(0u, stream.bytesWritten());
}

TEST(OutputStreamToBuffer, NewStreamIsEmptyAndOneByteIsNot) {
    Common::OutputStreamToBuffer buffer;
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(0u, buffer.size());
    EXPECT_EQ("", buffer.getBuffer());
    writeString(buffer, "x");
    EXPECT_FALSE(buffer.isEmpty());
    EXPECT_EQ(1u, buffer.size());
}

TEST(OutputStreamToBuffer, FullChunkStartsTheNextAtOnce) {
    InspectedBuffer buffer;
    // Exactly one chunk's worth: the full chunk is followed by an empty second one straight away,
    // hence two chunks and a fill of 0. Gathering then empties the chunk list.
    writeString(buffer, pattern(8192));
    EXPECT_EQ(8192u, buffer.size());
    EXPECT_EQ(2u, buffer.chunkCount());
    EXPECT_EQ(0u, buffer.fill());
    EXPECT_EQ(pattern(8192), buffer.getBuffer());
    EXPECT_EQ(0u, buffer.chunkCount());
}

TEST(OutputStreamToBuffer, SmallPiecesEqualOneWrite) {
    const std::string content = pattern(20000);
    InspectedBuffer pieces;
    // Pieces of 7 do not line up with the chunks: the one at 8190 puts 2 bytes in the first chunk
    // and 5 in the second. The last piece, at 19999, is a single byte.
    for (size_t at = 0; at < content.size(); at += 7) {
        size_t length = content.size() - at < 7 ? content.size() - at : 7;
        pieces.write(content.data() + at, length);
        ASSERT_EQ(at + length, pieces.size()) << "after the piece at " << at;
    }
    EXPECT_EQ(3u, pieces.chunkCount());
    EXPECT_EQ(20000u - 2 * 8192u, pieces.fill());
    Common::OutputStreamToBuffer whole;
    writeString(whole, content);
    EXPECT_EQ(whole.getBuffer(), pieces.getBuffer());
    EXPECT_EQ(content, pieces.getBuffer());
    EXPECT_EQ(0, std::memcmp(content.data(), pieces.getData(), content.size()));
}

TEST(OutputStreamToBuffer, GatherAgainKeepsOldBytesBeforeNewOnes) {
    Common::OutputStreamToBuffer buffer;
    writeString(buffer, "first ");
    EXPECT_EQ("first ", buffer.getBuffer());
    EXPECT_EQ("first ", buffer.getBuffer());
    writeString(buffer, pattern(9000));
    EXPECT_EQ(6u + 9000u, buffer.size());
    EXPECT_EQ("first " + pattern(9000), buffer.getBuffer());
}

TEST(OutputStreamToBuffer, ClearEmptiesAndStaysUsable) {
    InspectedBuffer buffer;
    writeString(buffer, "gathered");
    // Gathering first leaves 8 bytes in the joined block and the next 10000 in chunks, so clear
    // has to empty both places.
    buffer.getBuffer();
    writeString(buffer, pattern(10000));
    buffer.clear();
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(0u, buffer.chunkCount());
    writeString(buffer, "again");
    EXPECT_EQ("again", buffer.getBuffer());
}

TEST(OutputStreamToBuffer, ReadAtCopiesContentAcrossGatheredBytesAndChunks) {
    // 100 gathered bytes, then three chunks: 8192, 8192 and 1000 bytes.
    const std::string gathered = pattern(100);
    const std::string written = pattern(17384);
    Common::OutputStreamToBuffer buffer;
    writeString(buffer, gathered);
    buffer.getBuffer();
    writeString(buffer, written);
    const std::string content = gathered + written;
    ASSERT_EQ(content.size(), buffer.size());

    struct Row {
        const char *name;
        size_t offset;
        size_t length;
    };
    const Row rows[] = {
        {"inside the gathered bytes", 10, 20},
        {"across the end of the gathered bytes", 95, 10},
        {"first chunk byte", 100, 1},
        {"across the first chunk boundary", 100 + 8190, 5},
        {"inside the second chunk", 100 + 8192 + 17, 300},
        {"into the last chunk's fill", 100 + 2 * 8192 + 990, 10},
        {"past the end is cut", 100 + 2 * 8192 + 995, 20},
        {"everything", 0, content.size()},
        {"zero length", 50, 0},
    };
    for (const Row &row : rows) {
        // Eight guard bytes follow the requested length, to show a write beyond it.
        std::string out(row.length + 8, '#');
        size_t copied = buffer.readAt(row.offset, &out[0], row.length);
        // For the row past the end, offset 17479 of 17484 leaves 5 bytes to copy, and the other 15
        // requested are filled with spaces. The subtraction is unsigned, so a row's offset must
        // not exceed the content size.
        size_t expected = std::min(row.length, content.size() - row.offset);
        EXPECT_EQ(expected, copied) << row.name;
        EXPECT_EQ(content.substr(row.offset, expected), out.substr(0, expected)) << row.name;
        EXPECT_EQ(std::string(row.length - expected, ' '),
                  out.substr(expected, row.length - expected))
            << row.name;
        EXPECT_EQ(std::string(8, '#'), out.substr(row.length)) << row.name << ": overrun";
    }
    // Reading changes nothing.
    EXPECT_EQ(content, buffer.getBuffer());
}

TEST(OutputStreamToBuffer, ReadAtAtOrBeyondTheEndCopiesNothing) {
    Common::OutputStreamToBuffer buffer;
    writeString(buffer, "abc");
    const size_t offsets[] = {3, 4, 1000};
    for (size_t offset : offsets) {
        // Four bytes are requested and become spaces; the fifth must keep its 'x'.
        char out[5] = {'x', 'x', 'x', 'x', 'x'};
        EXPECT_EQ(0u, buffer.readAt(offset, out, 4)) << "offset " << offset;
        EXPECT_EQ("    x", std::string(out, 5)) << "offset " << offset;
    }
}

TEST(CheckedWrappers, ViolationsClearTheDestinationAndReturnACode) {
    char dest[8];
    std::memset(dest, 'x', sizeof(dest));
    const char source[16] = "0123456789abcde";
    // The source is 16 bytes with its NUL and the destination 8: nothing is copied in part, and
    // all 8 bytes become zero.
    EXPECT_NE(0, Common::checkedMemcpy(dest, sizeof(dest), source, sizeof(source)));
    EXPECT_EQ(std::string(8, '\0'), std::string(dest, 8));
    EXPECT_EQ(0, Common::checkedMemcpy(dest, sizeof(dest), source, 4));
    EXPECT_EQ("0123", std::string(dest, 4));

    std::memset(dest, 'x', sizeof(dest));
    EXPECT_NE(0, Common::checkedStrcpy(dest, sizeof(dest), "far too long"));
    EXPECT_EQ('\0', dest[0]);
    EXPECT_EQ(0, Common::checkedStrcpy(dest, sizeof(dest), "short"));
    EXPECT_STREQ("short", dest);
    // "short" and "er!" make 8 characters, but the NUL needs a ninth byte, so the call fails and
    // the text already there is lost too.
    EXPECT_NE(0, Common::checkedStrcat(dest, sizeof(dest), "er!"));
    EXPECT_EQ('\0', dest[0]);
}

} // namespace
