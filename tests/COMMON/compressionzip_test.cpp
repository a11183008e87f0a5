/*
 * Checks zip archives written and read through minizip, both in a growable memory image and on
 * disk, together with Adler-32 sums and whole-stream zlib compression. The archive tests add
 * members, close the writer so that the directory of the archive gets written, then reopen the
 * result and compare names, sizes, bytes and dates, mostly through one shared helper. Other tests
 * call the memory file's callbacks directly, passing the file object as minizip would pass its
 * opaque pointer, to fix its open modes, seek limits and growth. A recording stream counts write
 * calls, so failure cases can show that no call reached the output.
 */
#include "compressionzip.h"

#include "testutil/faketime.h"
#include "testutil/tempdir.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Common::Compression::_ZipInMemoryFile;
using Common::Compression::ByteView;

using TestUtil::TempDir;

// Binary mode keeps the bytes unchanged for comparison with a memory image. A file that cannot be
// opened reads as an empty string.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Records every write: how many calls and which bytes.
class RecordingStream : public Common::OutputStream {
public:
    void write(const char *bytes, const size_t &length) override {
        ++writes;
        // The parameter hides the member of the same name, so this-> is needed to append to the
        // member.
        this->bytes.append(bytes, length);
    }
    // Counted apart from the bytes so that a test can tell no call at all from a call with zero
    // bytes.
    int writes = 0;
    std::string bytes;
};

// A linear congruential generator: the same length and seed give the same bytes, so results can be
// compared between runs. Unsigned arithmetic wraps by definition, and bits 16 to 23 are used
// because the lowest bits of such a generator repeat after short cycles. Deflate can hardly shrink
// the result.
std::string pseudoRandom(size_t length, unsigned seed) {
    std::string s(length, '\0');
    unsigned x = seed;
    for (size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

unsigned long sumOf(const std::string &bytes) {
    return Common::Compression::adler32(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Copies the names into a standard vector, which gtest can compare and print. The list is taken by
// non-const reference because the loop walks it with a plain iterator.
std::vector<std::string> toVector(Common::list<std::string> &names) {
    std::vector<std::string> out;
    for (Common::list<std::string>::iterator it = names.begin(); it != names.end(); ++it)
        out.push_back(*it);
    return out;
}

struct Member {
    std::string name;
    std::string bytes;
};

// Covers three kinds of content: repetitive text that shrinks well, 100000 bytes that hardly
// shrink, and a member with no bytes. The order matters too, since the listing is later expected
// to give the names in the order they were added.
std::vector<Member> sampleMembers() {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "Controller slot " + std::to_string(i) + ": OK\r\n";
    return {
        {"report.txt", text},
        {"dumps/raw.bin", pseudoRandom(100000, 7)},
        {"empty.txt", ""},
    };
}

// A null stamp would date the members with the current time. The cast is needed because ByteView
// holds a pointer to non-const bytes, the same type being used as the destination of reads.
// Results are not looked at here; a member that failed to go in shows up when the archive is read
// back or compared.
void addMembers(zipFile writer, const std::vector<Member> &members, const time_t *stamp) {
    for (const Member &m : members) {
        ByteView view = {const_cast<char *>(m.bytes.data()), m.bytes.size()};
        Common::Compression::addFileToZip(writer, m.name, stamp, view);
    }
}

// Lists, sizes, reads and dates every member of an open archive.
void expectArchiveHolds(unzFile reader, const std::vector<Member> &members, time_t stamp,
                        const std::string &where) {
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_NE(nullptr, reader) << where;
    Common::list<std::string> names;
    // The leftover entry shows that listing replaces the old contents of the list instead of
    // adding to them.
    names.push_back("stale");
    // A complete listing ends by running out of members, so its normal result is
    // UNZ_END_OF_LIST_OF_FILE and not UNZ_OK. Callers that test for UNZ_OK would take a good
    // listing for a failure.
    EXPECT_EQ(UNZ_END_OF_LIST_OF_FILE, Common::Compression::listZipFiles(reader, names)) << where;
    std::vector<std::string> listed = toVector(names);
    std::vector<std::string> expected;
    for (const Member &m : members)
        expected.push_back(m.name);
    EXPECT_EQ(expected, listed) << where;

    // Zip dates carry local time without a zone, so the expected fields are computed with
    // localtime_r. That keeps the comparison right in whatever zone the test runs.
    struct tm local;
    ASSERT_NE(nullptr, localtime_r(&stamp, &local));
    for (const Member &m : members) {
        // A start value that matches no member's size, so a call that returned true without
        // storing a size would be noticed.
        uint64_t size = 12345;
        ASSERT_TRUE(Common::Compression::getZipFileSize(reader, m.name, &size)) << where << m.name;
        EXPECT_EQ(m.bytes.size(), size) << where << m.name;
        // One byte more than the member needs. It stays '#' unless the read runs past the length
        // given in the view, and it also keeps &back[0] a real byte of storage when the member is
        // empty.
        std::string back(static_cast<size_t>(size) + 1, '#');
        ByteView into = {&back[0], static_cast<size_t>(size)};
        Common::Compression::readFileFromZip(reader, m.name, into);
        EXPECT_EQ(m.bytes, back.substr(0, static_cast<size_t>(size))) << where << m.name;
        EXPECT_EQ('#', back[static_cast<size_t>(size)]) << where << m.name << ": overrun";
        EXPECT_EQ(sumOf(m.bytes), sumOf(back.substr(0, static_cast<size_t>(size))))
            << where << m.name;

        unz_file_info info;
        // Locating makes the member current, and the info call below reports on the current
        // member, so the two must stay in this order. The final 1 asks minizip for a
        // case-sensitive match.
        ASSERT_EQ(UNZ_OK, unzLocateFile(reader, m.name.c_str(), 1));
        ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0));
        // Holds for the empty member as well: it is marked as deflated, not stored.
        EXPECT_EQ(static_cast<uLong>(Z_DEFLATED), info.compression_method) << where << m.name;
        // minizip gives the full year but counts months from 0, while struct tm counts years from
        // 1900. For stamp 1700000000 in UTC, tm_year is 123, so 2023 is expected, and the month is
        // 10 for November.
        EXPECT_EQ(static_cast<uInt>(local.tm_year + 1900), info.tmu_date.tm_year) << where;
        EXPECT_EQ(static_cast<uInt>(local.tm_mon), info.tmu_date.tm_mon) << where;
        EXPECT_EQ(static_cast<uInt>(local.tm_mday), info.tmu_date.tm_mday) << where;
        EXPECT_EQ(static_cast<uInt>(local.tm_hour), info.tmu_date.tm_hour) << where;
        EXPECT_EQ(static_cast<uInt>(local.tm_min), info.tmu_date.tm_min) << where;
        EXPECT_EQ(static_cast<uInt>(local.tm_sec), info.tmu_date.tm_sec) << where;
    }
}

// ---- archives ----

TEST(ZipArchive, MemoryArchiveReopensFromMemoryAndFromItsFile) {
    const std::vector<Member> members = sampleMembers();
    const time_t stamp = 1700000000; // an even number of seconds: DOS dates keep 2 s
    _ZipInMemoryFile memory;
    // The writer works on this object through its callbacks, so the memory file has to outlive the
    // handle and stay at the same address until the archive is closed.
    zipFile writer = Common::Compression::openZipFile(memory);
    ASSERT_NE(nullptr, writer);
    EXPECT_TRUE(memory.isOpen());
    addMembers(writer, members, &stamp);
    // Closing writes the central directory and the end record. Without them the image holds member
    // data but cannot be opened as an archive.
    Common::Compression::closeZipFile(writer);
    EXPECT_FALSE(memory.isOpen());
    ASSERT_GT(memory.size(), 4u);
    // These four bytes are the signature of a zip local file header, which starts the first
    // member. The size check above keeps the comparison inside the image.
    EXPECT_EQ(0, std::memcmp("PK\x03\x04", memory.data(), 4));
    // Growth keeps the capacity ahead of the data, by one step or by the
    // doubling at most.
    EXPECT_GT(memory.capacity(), memory.size());
    EXPECT_LE(memory.capacity(), std::max<size_t>(memory.size() + 4096u, 2 * memory.size()));
    EXPECT_EQ(0u, memory.capacity() % 4096u);
    // A copy taken before any reading, used below to show that neither the reader nor the way out
    // to a file changes a byte.
    const std::string image(memory.data(), memory.size());

    // Read back from memory, twice: the reader leaves the image as it was.
    for (int round = 0; round < 2; ++round) {
        unzFile reader = Common::Compression::openUnzipFile(memory);
        expectArchiveHolds(reader, members, stamp, "memory: ");
        Common::Compression::closeUnzipFile(reader);
    }
    EXPECT_EQ(image, std::string(memory.data(), memory.size()));

    TempDir dir;
    std::string path = dir.file("report.zip");
    {
        Common::OutputStreamToFile out(path.c_str(), false);
        Common::OutputStream &same = out << memory;
        // The operator returns the stream it was given, so insertions can be chained.
        EXPECT_EQ(&out, &same);
        // The stream is closed before the file is read back by path, so that buffered bytes have
        // reached the file by then.
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(image, readFile(path));
    // Summing the file by path must agree with summing the same bytes in memory.
    EXPECT_EQ(sumOf(image), Common::Compression::adler32OfFile(path.c_str()));

    unzFile fromFile = Common::Compression::openUnzipFile(path.c_str());
    expectArchiveHolds(fromFile, members, stamp, "file: ");
    Common::Compression::closeUnzipFile(fromFile);
}

TEST(ZipArchive, ArchiveWrittenByPath) {
    TempDir dir;
    std::string path = dir.file("direct.zip");
    const std::vector<Member> members = sampleMembers();
    // Also even, so the two-second steps of the stored time lose nothing: this is 2020-09-13
    // 12:26:40 UTC.
    const time_t stamp = 1600000000;
    zipFile writer = Common::Compression::openZipFile(path.c_str());
    ASSERT_NE(nullptr, writer);
    addMembers(writer, members, &stamp);
    Common::Compression::closeZipFile(writer);
    unzFile reader = Common::Compression::openUnzipFile(path.c_str());
    expectArchiveHolds(reader, members, stamp, "path: ");
    Common::Compression::closeUnzipFile(reader);
}

TEST(ZipArchive, MemberWithoutTimeIsDatedNow) {
    // The installed clock reads 2024-03-05 14:07:09, local time being UTC.
    TestUtil::FakeTime time;
    // The fake clock above must be in place before the member is added and remain in scope,
    // because the null time passed below makes the writer take the current time.
    _ZipInMemoryFile memory;
    zipFile writer = Common::Compression::openZipFile(memory);
    Common::Compression::addFileToZip(writer, "now.txt", nullptr,
                                      ByteView{const_cast<char *>("x"), 1});
    Common::Compression::closeZipFile(writer);

    unzFile reader = Common::Compression::openUnzipFile(memory);
    ASSERT_NE(nullptr, reader);
    unz_file_info info;
    ASSERT_EQ(UNZ_OK, unzLocateFile(reader, "now.txt", 1));
    ASSERT_EQ(UNZ_OK, unzGetCurrentFileInfo(reader, &info, nullptr, 0, nullptr, 0, nullptr, 0));
    Common::Compression::closeUnzipFile(reader);
    EXPECT_EQ(2024u, info.tmu_date.tm_year);
    EXPECT_EQ(2u, info.tmu_date.tm_mon); // March, counted from 0
    EXPECT_EQ(5u, info.tmu_date.tm_mday);
    EXPECT_EQ(14u, info.tmu_date.tm_hour);
    EXPECT_EQ(7u, info.tmu_date.tm_min);
    // The stored time has room for half the seconds only: 9 / 2 gives 4, which reads back as 8.
    EXPECT_EQ(8u, info.tmu_date.tm_sec); // the stored date counts seconds in twos
}

// Separates three cases that look alike to a caller: a name that is not there, a name that differs
// only in case, and a name that is there but too long for lookup.
TEST(ZipArchive, AbsentMembersAndLongNamesReadAsNothing) {
    const std::string longName(300, 'n');
    _ZipInMemoryFile memory;
    zipFile writer = Common::Compression::openZipFile(memory);
    Common::Compression::addFileToZip(writer, "Present.txt", nullptr,
                                      ByteView{const_cast<char *>("data"), 4});
    Common::Compression::addFileToZip(writer, longName, nullptr,
                                      ByteView{const_cast<char *>("long"), 4});
    Common::Compression::closeZipFile(writer);

    unzFile reader = Common::Compression::openUnzipFile(memory);
    ASSERT_NE(nullptr, reader);
    Common::list<std::string> names;
    EXPECT_EQ(UNZ_END_OF_LIST_OF_FILE, Common::Compression::listZipFiles(reader, names));
    // The 300-character name is listed in full even though the lookup below refuses it, so a name
    // taken from the listing is no promise that its size or bytes can be read.
    EXPECT_EQ((std::vector<std::string>{"Present.txt", longName}), toVector(names));

    // "present.txt" differs from the stored "Present.txt" in its first letter only, which shows
    // that lookup respects case.
    const char *absent[] = {"missing.txt", "present.txt", ""};
    for (const char *name : absent) {
        // The marker size and the word in the buffer must both survive: a failed lookup leaves the
        // caller's storage as it was. readFileFromZip is judged here by its buffer alone, so
        // callers should ask for the size first.
        uint64_t size = 77;
        EXPECT_FALSE(Common::Compression::getZipFileSize(reader, name, &size)) << name;
        EXPECT_EQ(77u, size) << name;
        char buffer[4] = {'k', 'e', 'p', 't'};
        Common::Compression::readFileFromZip(reader, name, ByteView{buffer, sizeof(buffer)});
        EXPECT_EQ("kept", std::string(buffer, 4)) << name;
    }
    // Names of 256 characters or more are never found, even when present.
    uint64_t size = 0;
    EXPECT_FALSE(Common::Compression::getZipFileSize(reader, longName, &size));
    Common::Compression::closeUnzipFile(reader);
}

TEST(ZipArchive, NullHandlesAndUnopenableSourcesDoNothing) {
    // Each call must simply return when it gets a null handle. Outputs passed along keep their
    // values, as the 5 and the two letters below show.
    Common::Compression::addFileToZip(nullptr, "x", nullptr, ByteView{nullptr, 0});
    Common::Compression::closeZipFile(nullptr);
    Common::Compression::closeUnzipFile(nullptr);
    uint64_t size = 5;
    EXPECT_FALSE(Common::Compression::getZipFileSize(nullptr, "x", &size));
    EXPECT_EQ(5u, size);
    char buffer[2] = {'a', 'b'};
    Common::Compression::readFileFromZip(nullptr, "x", ByteView{buffer, 2});
    EXPECT_EQ("ab", std::string(buffer, 2));
    Common::list<std::string> names;
    names.push_back("old");
    // Even the failing call empties the list, so old names cannot be taken for the contents of an
    // archive that was not read.
    EXPECT_NE(UNZ_OK, Common::Compression::listZipFiles(nullptr, names));
    EXPECT_EQ(0u, names.size());

    TempDir dir;
    std::string missing = dir.file("missing.zip");
    std::string notZip = dir.write("not.zip", "this is plain text, not an archive");
    EXPECT_EQ(nullptr, Common::Compression::openUnzipFile(missing.c_str()));
    EXPECT_EQ(nullptr, Common::Compression::openUnzipFile(notZip.c_str()));
    // Missing parent directories are not created, so opening for writing fails too.
    EXPECT_EQ(nullptr, Common::Compression::openZipFile(dir.file("no/such/dir.zip").c_str()));
    _ZipInMemoryFile fresh;
    // A memory file that never took a write has no image to read, so its open callback returns
    // null and minizip gives no handle.
    EXPECT_EQ(nullptr, Common::Compression::openUnzipFile(fresh));
    RecordingStream out;
    fresh.writeTo(out);
    // Without data writeTo makes no call at all, not even one with zero bytes.
    EXPECT_EQ(0, out.writes);
}

TEST(ZipArchive, CopiedMemoryFileIsIndependent) {
    const std::vector<Member> members = sampleMembers();
    const time_t stamp = 1700000000;
    _ZipInMemoryFile original;
    zipFile writer = Common::Compression::openZipFile(original);
    addMembers(writer, members, &stamp);
    Common::Compression::closeZipFile(writer);

    // The copy is made after the archive is closed, so it takes over a complete image along with
    // its capacity and position.
    _ZipInMemoryFile copy(original);
    EXPECT_EQ(original.size(), copy.size());
    EXPECT_EQ(original.capacity(), copy.capacity());
    EXPECT_EQ(original.position(), copy.position());
    // The copy must have a buffer of its own; sharing one would tie the two objects' contents and
    // lifetimes together.
    EXPECT_NE(original.data(), copy.data());
    EXPECT_EQ(std::string(original.data(), original.size()), std::string(copy.data(), copy.size()));
    // The callback table points back at its owner. If it were copied as it stands, minizip would
    // open the copy but read through the original.
    EXPECT_EQ(&copy, copy.getFileFunctions()->opaque);
    EXPECT_EQ(&original, original.getFileFunctions()->opaque);
    unzFile reader = Common::Compression::openUnzipFile(copy);
    expectArchiveHolds(reader, members, stamp, "copy: ");
    Common::Compression::closeUnzipFile(reader);

    _ZipInMemoryFile empty;
    // Copying a file that was never opened has to cope with a null buffer. Position -1 marks that
    // state, as distinct from 0 at the start of a real image.
    _ZipInMemoryFile emptyCopy(empty);
    EXPECT_EQ(nullptr, emptyCopy.data());
    EXPECT_EQ(0u, emptyCopy.capacity());
    EXPECT_EQ(-1, emptyCopy.position());
}

// ---- memory-file callbacks ----

class MemoryFileCallbacks : public testing::Test {
protected:
    // Opens for creation and writes count bytes 0, 1, 2, ...
    voidpf createWith(size_t count) {
        // Mode 8 is minizip's create bit and starts a new image. The result stands for the open
        // file in later callbacks, which reject a null one.
        voidpf handle = _ZipInMemoryFile::_ZIMF_open_file(&file, nullptr, 8);
        std::string bytes(count, '\0');
        for (size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<char>(i);
        if (count != 0)
            _ZipInMemoryFile::_ZIMF_write_file(&file, handle, bytes.data(), count);
        return handle;
    }
    // gtest builds a new fixture for each test, so every test begins with a file that was never
    // opened.
    _ZipInMemoryFile file;
};

// minizip reaches the memory file through this table alone, so a wrong entry or opaque pointer
// would send its calls elsewhere. Asking twice must give the same table.
TEST_F(MemoryFileCallbacks, TableHoldsTheCallbacksAndThisFile) {
    zlib_filefunc_def *table = file.getFileFunctions();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(table, file.getFileFunctions());
    EXPECT_EQ(&file, table->opaque);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_open_file, table->zopen_file);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_read_file, table->zread_file);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_write_file, table->zwrite_file);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_tell_file, table->ztell_file);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_seek_file, table->zseek_file);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_close_file, table->zclose_file);
    EXPECT_EQ(&_ZipInMemoryFile::_ZIMF_error_file, table->zerror_file);
}

TEST(MemoryFileOpen, ModesDecideWhetherTheImageStarts) {
    struct Row {
        const char *name;
        bool withData;
        // The bits are minizip's own: 1 read, 2 write, 4 existing, 8 create. So 5 is read of an
        // existing file, 11 is read, write and create, and 12 is existing with create.
        int mode;
        bool handle;
        // True where opening gives an empty image with one 4096-byte step of capacity, dropping
        // what was there. Among these rows create does that unless the existing bit is set too;
        // write with existing does it only when there is no data yet.
        bool restarted;
    };
    const Row rows[] = {
        {"create on a fresh file", false, 8, true, true},
        {"read existing on a fresh file", false, 5, false, false},
        {"write existing on a fresh file", false, 6, true, true},
        {"write alone on a fresh file", false, 2, false, false},
        {"read existing keeps the data", true, 5, true, false},
        {"read alone keeps the data", true, 1, true, false},
        {"read-write existing keeps the data", true, 7, true, false},
        {"existing and create keeps the data", true, 12, true, false},
        {"read-write create discards the data", true, 11, true, true},
        {"write alone keeps the data", true, 2, true, false},
    };
    for (const Row &row : rows) {
        _ZipInMemoryFile file;
        if (row.withData) {
            voidpf h = _ZipInMemoryFile::_ZIMF_open_file(&file, nullptr, 8);
            // 5000 bytes pass the first 4096-byte step, so a kept image has capacity 8192, which a
            // restarted one cannot be mistaken for. The seek to 100 likewise shows that reopening
            // keeps the old position and does not rewind.
            std::string bytes(5000, 'd');
            _ZipInMemoryFile::_ZIMF_write_file(&file, h, bytes.data(), bytes.size());
            _ZipInMemoryFile::_ZIMF_seek_file(&file, h, 100, 0);
            _ZipInMemoryFile::_ZIMF_close_file(&file, h);
        }
        EXPECT_FALSE(file.isOpen()) << row.name;
        voidpf handle = _ZipInMemoryFile::_ZIMF_open_file(&file, "ignored", row.mode);
        // The open flag goes up even in the rows where the handle is null, so isOpen alone does
        // not tell whether opening worked.
        EXPECT_TRUE(file.isOpen()) << row.name;
        EXPECT_EQ(row.handle, handle != nullptr) << row.name;
        // The handle is the address of the data, which is why it is null for a fresh file that was
        // not started.
        EXPECT_EQ(static_cast<const void *>(file.data()), handle) << row.name;
        if (row.restarted) {
            EXPECT_EQ(4096u, file.capacity()) << row.name;
            EXPECT_EQ(0u, file.size()) << row.name;
            EXPECT_EQ(0, file.position()) << row.name;
        } else if (row.withData) {
            EXPECT_EQ(8192u, file.capacity()) << row.name;
            EXPECT_EQ(5000u, file.size()) << row.name;
            EXPECT_EQ(100, file.position()) << row.name;
        } else {
            EXPECT_EQ(0u, file.capacity()) << row.name;
            EXPECT_EQ(-1, file.position()) << row.name;
        }
    }
    EXPECT_EQ(nullptr, _ZipInMemoryFile::_ZIMF_open_file(nullptr, nullptr, 8));
}

TEST_F(MemoryFileCallbacks, SeekStaysInsideTheData) {
    voidpf handle = createWith(200);
    struct Row {
        const char *name;
        int origin;
        uLong offset;
        long result;
        int64_t position;
    };
    // Every row starts at position 100 of 200 bytes. Origins are 0 for the start, 1 for the
    // current position and 2 for the end, where the offset is subtracted: 200 from the end lands
    // on 0 and 201 fails. In the "current wrapping" row, 100 plus the largest uLong wraps to 99,
    // which would look valid if only the sum were tested. An unknown origin reports success but
    // moves nothing.
    const Row rows[] = {
        {"start", 0, 0, 0, 0},
        {"start to the end", 0, 200, 0, 200},
        {"start past the end", 0, 201, -1, 100},
        {"current forward", 1, 10, 0, 110},
        {"current to the end", 1, 100, 0, 200},
        {"current past the end", 1, 101, -1, 100},
        {"current wrapping", 1, ~static_cast<uLong>(0), -1, 100},
        {"end", 2, 0, 0, 200},
        {"end back to the start", 2, 200, 0, 0},
        {"end before the start", 2, 201, -1, 100},
        {"end wrapping", 2, ~static_cast<uLong>(0), -1, 100},
        {"unknown origin", 3, 5, 0, 100},
    };
    for (const Row &row : rows) {
        // Puts the position back before each row, since the successful rows move it. A refused
        // seek must leave it at 100.
        ASSERT_EQ(0, _ZipInMemoryFile::_ZIMF_seek_file(&file, handle, 100, 0));
        EXPECT_EQ(row.result,
                  _ZipInMemoryFile::_ZIMF_seek_file(&file, handle, row.offset, row.origin))
            << row.name;
        EXPECT_EQ(row.position, file.position()) << row.name;
        EXPECT_EQ(row.position, _ZipInMemoryFile::_ZIMF_tell_file(&file, handle)) << row.name;
    }
    EXPECT_EQ(-1, _ZipInMemoryFile::_ZIMF_seek_file(nullptr, handle, 0, 0));
    EXPECT_EQ(-1, _ZipInMemoryFile::_ZIMF_seek_file(&file, nullptr, 0, 0));
    EXPECT_EQ(-1, _ZipInMemoryFile::_ZIMF_tell_file(nullptr, handle));
    EXPECT_EQ(-1, _ZipInMemoryFile::_ZIMF_tell_file(&file, nullptr));
}

TEST_F(MemoryFileCallbacks, ReadEndsExactlyAtTheEndOfTheData) {
    voidpf handle = createWith(200);
    unsigned char out[16];
    ASSERT_EQ(0, _ZipInMemoryFile::_ZIMF_seek_file(&file, handle, 196, 0));
    std::memset(out, 0xEE, sizeof(out));
    // 196 + 8 passes the end at 200, so the read gives nothing at all. Unlike fread it does not
    // hand over the four bytes that are left, and neither the position nor the buffer changes.
    EXPECT_EQ(0u, _ZipInMemoryFile::_ZIMF_read_file(&file, handle, out, 8));
    EXPECT_EQ(196, file.position());
    EXPECT_EQ(0xEE, out[0]);
    // Four bytes end exactly at 200 and are allowed; one more byte from there is refused below.
    EXPECT_EQ(4u, _ZipInMemoryFile::_ZIMF_read_file(&file, handle, out, 4));
    EXPECT_EQ(200, file.position());
    const unsigned char last[4] = {196, 197, 198, 199};
    EXPECT_EQ(0, std::memcmp(last, out, 4));
    EXPECT_EQ(0u, _ZipInMemoryFile::_ZIMF_read_file(&file, handle, out, 1));
    EXPECT_EQ(0u, _ZipInMemoryFile::_ZIMF_read_file(nullptr, handle, out, 1));
    EXPECT_EQ(0u, _ZipInMemoryFile::_ZIMF_read_file(&file, nullptr, out, 1));
    EXPECT_EQ(0u, _ZipInMemoryFile::_ZIMF_write_file(nullptr, handle, out, 1));
    EXPECT_EQ(0u, _ZipInMemoryFile::_ZIMF_write_file(&file, nullptr, out, 1));
    EXPECT_EQ(200u, file.size());
}

// A member written in pieces of every size, small and past the writer's
// buffer, makes the very archive that one whole write makes; its length and
// sum are those of its bytes. A member of no bytes is not made.
TEST(ZipMemberWriter, PiecesMakeTheArchiveOneWriteMakes) {
    const time_t stamp = 1700000000;
    // The first member has 370000 bytes, more than the largest piece, and mixes a long run of one
    // letter with data that hardly shrinks. The second is smaller than most pieces and goes in
    // with one write for those.
    const std::vector<Member> members = {
        {"text.txt", std::string(70000, 'a') + pseudoRandom(300000, 11)},
        {"small.txt", "one line\r\n"},
    };
    _ZipInMemoryFile whole;
    zipFile writer = Common::Compression::openZipFile(whole);
    addMembers(writer, members, &stamp);
    ASSERT_TRUE(Common::Compression::closeZipFile(writer));

    const size_t pieces[] = {1, 7, 4096, 65535, 65536, 200000};
    for (size_t piece : pieces) {
        _ZipInMemoryFile streamed;
        zipFile handle = Common::Compression::openZipFile(streamed);
        for (const Member &m : members) {
            Common::Compression::ZipMemberWriter member(handle, m.name, &stamp);
            for (size_t at = 0; at < m.bytes.size(); at += piece)
                member.write(m.bytes.data() + at, std::min(piece, m.bytes.size() - at));
            // Closing comes first because it completes the member; length and sum are still
            // available afterwards.
            EXPECT_TRUE(member.close()) << piece;
            EXPECT_TRUE(member.opened()) << piece;
            EXPECT_EQ(m.bytes.size(), member.length()) << piece;
            EXPECT_EQ(sumOf(m.bytes), member.adler()) << piece;
        }
        // The empty member must leave no trace, or the comparison below would fail: the archive
        // written whole has two members only. addFileToZip differs here, since it does make a
        // member of no bytes.
        Common::Compression::ZipMemberWriter empty(handle, "empty.txt", &stamp);
        empty.write("", 0);
        EXPECT_TRUE(empty.close());
        EXPECT_FALSE(empty.opened());
        ASSERT_TRUE(Common::Compression::closeZipFile(handle));
        // Compares complete images, headers and dates included, which works because both archives
        // use the same fixed stamp.
        EXPECT_EQ(std::string(whole.data(), whole.size()),
                  std::string(streamed.data(), streamed.size()))
            << piece;
    }
}

// Without an archive the member fails with its first bytes, and later
// writes are dropped; a member not closed is completed and closed when its
// writer goes, so the archive still completes.
TEST(ZipMemberWriter, FailsWithoutAnArchiveAndClosesWhenDropped) {
    Common::Compression::ZipMemberWriter lost(nullptr, "a.txt", nullptr);
    // The member is opened in the archive by its first bytes, not by the constructor. With nothing
    // written there is nothing to fail, so closing succeeds even with a null archive.
    EXPECT_TRUE(lost.close());
    Common::Compression::ZipMemberWriter none(nullptr, "a.txt", nullptr);
    none.write("abc", 3);
    EXPECT_FALSE(none.close());
    EXPECT_TRUE(none.failed());
    // The failure sticks: this write does not start the member again, and the second close still
    // reports false.
    none.write("def", 3);
    EXPECT_FALSE(none.close());

    _ZipInMemoryFile memory;
    zipFile handle = Common::Compression::openZipFile(memory);
    {
        // The inner scope makes the destructor run while the archive is still open. If the member
        // writer outlived closeZipFile, it would have to finish its member on a handle that is
        // gone.
        Common::Compression::ZipMemberWriter dropped(handle, "dropped.txt", nullptr);
        const std::string bytes = pseudoRandom(100000, 2);
        dropped.write(bytes.data(), bytes.size());
        EXPECT_TRUE(dropped.opened());
    }
    EXPECT_TRUE(Common::Compression::closeZipFile(handle));
    unzFile reader = Common::Compression::openUnzipFile(memory);
    uint64_t size = 0;
    EXPECT_TRUE(Common::Compression::getZipFileSize(reader, "dropped.txt", &size));
    // The full size shows that bytes still held back when the writer went out of scope were
    // written as well.
    EXPECT_EQ(100000u, size);
    Common::Compression::closeUnzipFile(reader);
}

TEST(MemoryFileWrite, GrowsInWholeStepsAheadOfTheNeed) {
    struct Row {
        size_t count;
        size_t capacity;
    };
    // Opening gives 4096 bytes, and a write of 4096 still fits. When a write does not fit, a need
    // that is an exact multiple of the step gets one step more: 8192 bytes lead to 12288, and
    // 12288 to 16384, while 4097 is rounded up to 8192.
    const Row rows[] = {
        {1, 4096}, {4096, 4096}, {4097, 8192}, {5000, 8192}, {8192, 12288}, {12288, 16384},
    };
    for (const Row &row : rows) {
        _ZipInMemoryFile file;
        voidpf handle = _ZipInMemoryFile::_ZIMF_open_file(&file, nullptr, 8);
        std::string bytes = pseudoRandom(row.count, 3);
        EXPECT_EQ(row.count,
                  _ZipInMemoryFile::_ZIMF_write_file(&file, handle, bytes.data(), row.count))
            << row.count;
        EXPECT_EQ(row.capacity, file.capacity()) << row.count;
        EXPECT_EQ(row.count, file.size()) << row.count;
        EXPECT_EQ(static_cast<int64_t>(row.count), file.position()) << row.count;
        EXPECT_EQ(bytes, std::string(file.data(), file.size())) << row.count;
    }
}

// Many pieces, as minizip writes them: the capacity at least doubles on each
// growth, so an image of n bytes is grown a logarithmic number of times.
TEST(MemoryFileWrite, GrowsGeometricallyOverManyPieces) {
    // Uses pieces far larger than the initial capacity, so the first write already forces a growth
    // and later ones show whether doubling takes over.
    _ZipInMemoryFile file;
    voidpf handle = _ZipInMemoryFile::_ZIMF_open_file(&file, nullptr, 8);
    const std::string piece = pseudoRandom(65536, 5);
    std::string written;
    unsigned growths = 0;
    size_t capacity = file.capacity();
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(piece.size(),
                  _ZipInMemoryFile::_ZIMF_write_file(&file, handle, piece.data(), piece.size()));
        written += piece;
        if (file.capacity() != capacity) {
            EXPECT_GE(file.capacity(), 2 * capacity) << i;
            capacity = file.capacity();
            ++growths;
        }
        EXPECT_EQ(0u, file.capacity() % 4096u);
        // The upper bound keeps doubling from wasting more than half of the buffer.
        EXPECT_LE(file.capacity(), 2 * file.size());
    }
    // 64 pieces of 65536 bytes make 4194304, which is 4096 doubled ten times, so twelve growths
    // leave some room. Growing just enough for each piece would take about one growth per piece.
    EXPECT_LE(growths, 12u);
    EXPECT_EQ(written, std::string(file.data(), file.size()));
}

TEST_F(MemoryFileCallbacks, WritesInsideTheDataOverwriteInPlace) {
    voidpf handle = createWith(100);
    std::string before(file.data(), file.size());
    // Growing keeps what was written before.
    std::string more(5000, 'm');
    // 100 + 5000 bytes pass the first 4096, so the buffer grows here. The calls below go on using
    // the handle from before the growth, and it must still be accepted.
    _ZipInMemoryFile::_ZIMF_write_file(&file, handle, more.data(), more.size());
    EXPECT_EQ(before + more, std::string(file.data(), file.size()));
    ASSERT_EQ(0, _ZipInMemoryFile::_ZIMF_seek_file(&file, handle, 10, 0));
    EXPECT_EQ(5u, _ZipInMemoryFile::_ZIMF_write_file(&file, handle, "HEADR", 5));
    // The write moves the position from 10 to 15, while the size stays at 5100 because the bytes
    // replace old ones.
    EXPECT_EQ(15, file.position());
    EXPECT_EQ(5100u, file.size());
    EXPECT_EQ("HEADR", std::string(file.data() + 10, 5));
    // A write that passes the end raises the size.
    ASSERT_EQ(0, _ZipInMemoryFile::_ZIMF_seek_file(&file, handle, 2, 2));
    EXPECT_EQ(4u, _ZipInMemoryFile::_ZIMF_write_file(&file, handle, "tail", 4));
    EXPECT_EQ(5102u, file.size());
    EXPECT_EQ("mmtail", std::string(file.data() + 5096, 6));
}

TEST_F(MemoryFileCallbacks, CloseClearsTheOpenFlagAndErrorIsAlwaysZero) {
    voidpf handle = createWith(10);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(0, _ZipInMemoryFile::_ZIMF_error_file(&file, handle));
    // Closing ends the session but keeps the image, so the data can still be written out below, in
    // a single call. A null file is accepted as well.
    EXPECT_EQ(0, _ZipInMemoryFile::_ZIMF_close_file(&file, handle));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(0, _ZipInMemoryFile::_ZIMF_close_file(nullptr, handle));
    RecordingStream out;
    file.writeTo(out);
    EXPECT_EQ(1, out.writes);
    // The length is given because the string starts with a zero byte. The escapes are octal, so
    // \10 and \11 are 8 and 9.
    EXPECT_EQ(std::string("\0\1\2\3\4\5\6\7\10\11", 10), out.bytes);
}

// ---- checksums ----

TEST(Adler32, KnownSums) {
    struct Row {
        std::string bytes;
        unsigned long sum;
    };
    // The low half is 1 plus the sum of the bytes and the high half adds up the low halves, both
    // modulo 65521. For "a", 1 + 97 is 98, or 0x62, in both halves. Three zero bytes leave the low
    // half at 1 and raise the high half to 3, so even zeros count.
    const Row rows[] = {
        {"", 1ul},
        {"a", 0x00620062ul},
        {"abc", 0x024D0127ul},
        {"Wikipedia", 0x11E60398ul},
        {std::string("\0\0\0", 3), 0x00030001ul},
    };
    TempDir dir;
    for (const Row &row : rows) {
        EXPECT_EQ(row.sum, sumOf(row.bytes)) << "'" << row.bytes << "'";
        std::string path = dir.write("sum.bin", row.bytes);
        // An empty file has no sum: 0, not the 1 of no bytes.
        EXPECT_EQ(row.bytes.empty() ? 0ul : row.sum,
                  Common::Compression::adler32OfFile(path.c_str()))
            << "file '" << row.bytes << "'";
    }
    // A missing file gives 0 too, so this result cannot tell it from an empty one.
    EXPECT_EQ(0ul, Common::Compression::adler32OfFile(dir.file("missing").c_str()));
}

// ---- whole-stream compression ----

TEST(StreamCompression, DeflateThenInflateGivesTheInputBack) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + " of the controller log\n";
    struct Row {
        const char *name;
        std::string bytes;
    };
    // The empty row matters because no input still has to produce a valid zlib stream, which the
    // checks below unpack to nothing. The last row makes the output about as large as the input.
    const Row rows[] = {
        {"text", text},
        {"empty", ""},
        {"incompressible, several output windows", pseudoRandom(300000, 11)},
    };
    for (const Row &row : rows) {
        Common::InputStreamFromBuffer input(row.bytes);
        Common::OutputStreamToBuffer compressed;
        ASSERT_TRUE(Common::Compression::deflateStream(input, compressed)) << row.name;
        const std::string packed = compressed.getBuffer();
        // zlib itself reads it.
        std::vector<unsigned char> check(row.bytes.size() + 1);
        // Passed in as the room available and changed by uncompress to the length produced. The
        // buffer has one byte to spare, so a result one byte too long would be seen as a mismatch
        // and not as lack of room.
        uLongf checkLength = static_cast<uLongf>(check.size());
        ASSERT_EQ(Z_OK, uncompress(check.data(), &checkLength,
                                   reinterpret_cast<const Bytef *>(packed.data()),
                                   static_cast<uLong>(packed.size())))
            << row.name;
        EXPECT_EQ(row.bytes, std::string(reinterpret_cast<char *>(check.data()), checkLength))
            << row.name;

        Common::InputStreamFromBuffer packedInput(packed);
        Common::OutputStreamToBuffer restored;
        ASSERT_TRUE(Common::Compression::inflateStream(packedInput, restored)) << row.name;
        EXPECT_EQ(row.bytes, restored.getBuffer()) << row.name;
    }
}

TEST(StreamCompression, InputComesThroughTheStoredReader) {
    TempDir dir;
    std::string path = dir.write("log.txt", "first line\nsecond line\n");
    // With no reader set, the whole file is taken, both lines and their line ends.
    Common::InputStreamFromFile file(path.c_str());
    Common::OutputStreamToBuffer fromFile;
    ASSERT_TRUE(Common::Compression::deflateStream(file, fromFile));
    Common::InputStreamFromBuffer packedFile(fromFile.getBuffer());
    Common::OutputStreamToBuffer whole;
    ASSERT_TRUE(Common::Compression::inflateStream(packedFile, whole));
    EXPECT_EQ("first line\nsecond line\n", whole.getBuffer());

    Common::InputStreamFromBuffer lines("first line\nsecond line\n");
    // The stream holds a pointer to the method used for reading, and deflateStream goes through
    // it. With readLine it gets the first line without its line end, so setting a reader decides
    // how much is compressed.
    lines.setReader(&Common::InputStream::readLine);
    Common::OutputStreamToBuffer oneLine;
    ASSERT_TRUE(Common::Compression::deflateStream(lines, oneLine));
    Common::InputStreamFromBuffer packedLine(oneLine.getBuffer());
    Common::OutputStreamToBuffer restored;
    ASSERT_TRUE(Common::Compression::inflateStream(packedLine, restored));
    EXPECT_EQ("first line", restored.getBuffer());
}

std::string zlibCompress(const std::string &bytes) {
    // compressBound gives the largest size the result can have, so compress does not run out of
    // room. The call then changes length to the real size, and the string is cut to it.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef *>(&out[0]), &length,
             reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uLong>(bytes.size()));
    out.resize(length);
    return out;
}

TEST(StreamCompression, InflateStopsAtEightMebibytes) {
    // The limit, 8 * 1024 * 1024, applies to the unpacked size and is inclusive: exactly this many
    // bytes pass and one more fails. A run of one letter packs very small, so the size of the
    // input gives no hint of the result.
    const size_t limit = 8388608;
    {
        Common::InputStreamFromBuffer input(zlibCompress(std::string(limit, 'z')));
        RecordingStream out;
        EXPECT_TRUE(Common::Compression::inflateStream(input, out));
        EXPECT_EQ(1, out.writes);
        EXPECT_EQ(limit, out.bytes.size());
    }
    {
        Common::InputStreamFromBuffer input(zlibCompress(std::string(limit + 1, 'z')));
        RecordingStream out;
        EXPECT_FALSE(Common::Compression::inflateStream(input, out));
        // Output is handed over in one write after everything is unpacked, so going past the limit
        // leaves no partial data in the stream.
        EXPECT_EQ(0, out.writes);
    }
}

TEST(StreamCompression, BadInputFailsAndWritesNothing) {
    // Half of a good stream still starts with a valid header, so unpacking may get under way
    // before the input runs out. Even then nothing may be written.
    std::string truncated = zlibCompress(pseudoRandom(1000, 5));
    truncated.resize(truncated.size() / 2);
    const std::string inputs[] = {"", "not zlib data at all", truncated};
    for (const std::string &bytes : inputs) {
        Common::InputStreamFromBuffer input(bytes);
        RecordingStream out;
        EXPECT_FALSE(Common::Compression::inflateStream(input, out)) << bytes.size() << " bytes";
        EXPECT_EQ(0, out.writes) << bytes.size() << " bytes";
    }
}

TEST(StreamCompression, OldVersionTextIsAcceptedByThisZlib) {
    // zlib compares only the first character of the version it is given.
    z_stream z;
    // Zeroing leaves the allocator fields null, which tells zlib to use its own defaults. It is
    // done again before the second init so that nothing is left over from the first.
    std::memset(&z, 0, sizeof(z));
    ASSERT_EQ(Z_OK, inflateInit_(&z, "1.2.3", static_cast<int>(sizeof(z_stream))));
    // Each successful init needs its matching end call, which frees the state zlib allocated.
    EXPECT_EQ(Z_OK, inflateEnd(&z));
    std::memset(&z, 0, sizeof(z));
    ASSERT_EQ(Z_OK,
              deflateInit_(&z, Z_DEFAULT_COMPRESSION, "1.2.3", static_cast<int>(sizeof(z_stream))));
    EXPECT_EQ(Z_OK, deflateEnd(&z));
}

// The writer reports what it could not do: a member or an archive it could
// not complete is a false result, so a caller can refuse to use the image;
// discard leaves nothing to write.
TEST(ZipArchive, WriterResultsAndDiscard) {
    _ZipInMemoryFile memory;
    zipFile writer = Common::Compression::openZipFile(memory);
    ASSERT_NE(nullptr, writer);
    EXPECT_TRUE(Common::Compression::addFileToZip(writer, "a.txt", nullptr,
                                                  ByteView{const_cast<char *>("abc"), 3}));
    // A null pointer is fine when the length is 0, and the empty member counts as added.
    EXPECT_TRUE(Common::Compression::addFileToZip(writer, "empty", nullptr, ByteView{nullptr, 0}));
    // A name longer than a zip entry can hold is refused.
    EXPECT_FALSE(Common::Compression::addFileToZip(writer, std::string(70000, 'n'), nullptr,
                                                   ByteView{const_cast<char *>("x"), 1}));
    EXPECT_FALSE(Common::Compression::addFileToZip(nullptr, "a.txt", nullptr,
                                                   ByteView{const_cast<char *>("abc"), 3}));
    EXPECT_TRUE(memory.isOpen());
    EXPECT_TRUE(Common::Compression::closeZipFile(writer));
    EXPECT_FALSE(memory.isOpen());
    EXPECT_FALSE(Common::Compression::closeZipFile(nullptr));
    EXPECT_NE(0u, memory.size());

    // Frees the finished image and returns the object to an empty state, so a later writeTo has
    // nothing to send.
    memory.discard();
    EXPECT_EQ(0u, memory.size());
    EXPECT_EQ(nullptr, memory.data());
    EXPECT_FALSE(memory.isOpen());
    RecordingStream out;
    memory.writeTo(out);
    EXPECT_EQ(0, out.writes);
    // A discarded file takes a new archive.
    writer = Common::Compression::openZipFile(memory);
    ASSERT_NE(nullptr, writer);
    EXPECT_TRUE(Common::Compression::closeZipFile(writer));
    // The end record has 22 bytes of fixed fields, and with no members and no archive comment
    // nothing else is written. The exact size also shows that nothing of the discarded archive is
    // left.
    EXPECT_EQ(22u, memory.size()) << "an empty archive is its end record";
}

} // namespace
