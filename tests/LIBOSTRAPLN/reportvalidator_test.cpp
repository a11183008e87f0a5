#include "libostrapln.h"
#include "plreporthelper.h"
#include "reportvalidator.h"

#include "LIBOSTRAPLN/reportarchivetestsupport.h"
#include "testutil/childprocess.h"
#include "testutil/tempdir.h"

#include "compressionzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

typedef std::vector<std::pair<std::string, std::string>> ValidatorMembers;

const std::string VALID = "Report File is valid.";
const std::string CORRUPT = "Report File cannot be validated: Checksum file is corrupt.";
const std::string NOT_ZIP =
    "Report File cannot be validated: The report file is not a ZIP archive.";
const std::string INVALID = "Report File is Invalid: The file is either incomplete, or one of the "
                            "individual files failed the validation tests.";
const std::string NOT_FOUND = "Report File cannot be validated: Checksum file not found.";

const std::string A_TEXT = "abc";
const std::string B_TEXT = "the second member\r\n";
const std::string A_LINE = ArchiveTest::checksumLine("a.txt", A_TEXT);
const std::string B_LINE = ArchiveTest::checksumLine("b.txt", B_TEXT);

// An archive image of the members, in order.
std::string validatorImage(const ValidatorMembers &members) {
    Common::Compression::_ZipInMemoryFile memory;
    zipFile writer = Common::Compression::openZipFile(memory);
    for (const auto &member : members)
        EXPECT_TRUE(Common::Compression::addFileToZip(
            writer, member.first, nullptr,
            Common::Compression::ByteView{const_cast<char *>(member.second.data()),
                                          member.second.size()}));
    EXPECT_TRUE(Common::Compression::closeZipFile(writer));
    return std::string(memory.data(), memory.size());
}

// Members a.txt and b.txt and the checksum file given.
std::string withChecksum(const std::string &checksum) {
    return validatorImage({{"a.txt", A_TEXT}, {"b.txt", B_TEXT}, {"report.checksum", checksum}});
}

void putLe32(std::string &image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The member's uncompressed size as the archive states it, in its local
// header and in the central directory, replaced by a claimed one.
std::string claimingSize(std::string image, const std::string &name, uint32_t claimed) {
    const std::string local("PK\x03\x04", 4);
    const std::string central("PK\x01\x02", 4);
    for (size_t at = image.find(local); at != std::string::npos; at = image.find(local, at + 4))
        if (image.compare(at + 30, name.size(), name) == 0)
            putLe32(image, at + 22, claimed);
    for (size_t at = image.find(central); at != std::string::npos; at = image.find(central, at + 4))
        if (image.compare(at + 46, name.size(), name) == 0)
            putLe32(image, at + 24, claimed);
    return image;
}

std::string withoutTail(const std::string &image, size_t bytes) {
    return image.substr(0, image.size() - bytes);
}

// The archive (written without a comment) ending in the comment given, its
// length in the end record stated as length.
std::string withComment(std::string image, const std::string &comment, uint16_t length) {
    image[image.size() - 2] = static_cast<char>(length & 0xFF);
    image[image.size() - 1] = static_cast<char>(length >> 8);
    return image + comment;
}

struct Corruption {
    const char *what;
    std::string image; // empty: no file at all
    int code;
};

const std::vector<Corruption> &corruptions() {
    static const std::vector<Corruption> cases = {
        {"whole", withChecksum(A_LINE + B_LINE), 0},
        {"order free", withChecksum(B_LINE + A_LINE), 0},
        {"one line", validatorImage({{"a.txt", A_TEXT}, {"report.checksum", A_LINE}}), 0},
        // Every member but the checksum file must be listed, once.
        {"unlisted member",
         validatorImage({{"a.txt", A_TEXT}, {"evil.htm", "x"}, {"report.checksum", A_LINE}}), 3},
        {"member stored twice, the first listed",
         validatorImage({{"a.txt", A_TEXT}, {"a.txt", "xyz"}, {"report.checksum", A_LINE}}), 3},
        {"member stored twice, the second listed",
         validatorImage({{"a.txt", "xyz"}, {"a.txt", A_TEXT}, {"report.checksum", A_LINE}}), 3},
        {"checksum file stored twice",
         validatorImage({{"a.txt", A_TEXT}, {"report.checksum", A_LINE}, {"report.checksum", ""}}),
         3},
        {"extra separators", withChecksum(A_LINE + ";;\r\n\r\n;" + B_LINE + "\n\n"), 0},
        {"one stray character after the last line", withChecksum(A_LINE + B_LINE + "x"), 0},
        {"two stray characters", withChecksum(A_LINE + B_LINE + "xy"), 1},
        {"last line without its semicolon",
         withChecksum(A_LINE + B_LINE.substr(0, B_LINE.size() - 3)), 1},
        {"empty name", withChecksum(A_LINE + ":00000003:024D0127;\r\n"), 1},
        {"name holding a colon", withChecksum("a:b.txt:00000003:024D0127;\r\n"), 1},
        {"short size field", withChecksum("a.txt:0000003:024D0127;\r\n"), 1},
        {"long checksum field", withChecksum("a.txt:00000003:024D01270;\r\n"), 1},
        {"no colon", withChecksum("a.txt;\r\n"), 1},
        {"no line at all", withChecksum("\r\n\r\n"), 1},
        {"not an archive", "this is plain text, not an archive", 2},
        // The end record must be whole, its comment included.
        {"end record missing its last byte", withoutTail(withChecksum(A_LINE + B_LINE), 1), 2},
        {"end record missing its last two bytes", withoutTail(withChecksum(A_LINE + B_LINE), 2), 2},
        {"end record missing its last three bytes", withoutTail(withChecksum(A_LINE + B_LINE), 3),
         2},
        {"end record missing its last four bytes", withoutTail(withChecksum(A_LINE + B_LINE), 4),
         2},
        {"end record with its comment", withComment(withChecksum(A_LINE + B_LINE), "note", 4), 0},
        {"end record with its comment cut", withComment(withChecksum(A_LINE + B_LINE), "no", 4), 2},
        {"no file", "", 2},
        {"missing member", withChecksum(A_LINE + ArchiveTest::checksumLine("c.txt", "c")), 3},
        {"wrong size", withChecksum("a.txt:00000004:024D0127;\r\n"), 3},
        {"wrong checksum", withChecksum("a.txt:00000003:024D0128;\r\n"), 3},
        {"lower-case hex", withChecksum("a.txt:00000003:024d0127;\r\n"), 3},
        {"empty member listed",
         validatorImage(
             {{"slot.1", ""}, {"report.checksum", ArchiveTest::checksumLine("slot.1", "")}}),
         3},
        {"failing line after good ones", withChecksum(A_LINE + "b.txt:00000001:00000001;\r\n"), 3},
        {"no checksum file", validatorImage({{"a.txt", A_TEXT}}), 4},
        {"empty checksum file", withChecksum(""), 4},
        // A hostile archive: sizes it claims are checked before reading, and
        // reading never holds more than a small buffer.
        {"claimed size differs from the listed one",
         claimingSize(withChecksum(A_LINE), "a.txt", 0xFFFFFFF0u), 3},
        {"claimed size listed too, data shorter",
         claimingSize(withChecksum("a.txt:FFFFFFF0:024D0127;\r\n"), "a.txt", 0xFFFFFFF0u), 3},
        {"huge checksum file claimed",
         claimingSize(withChecksum(A_LINE), "report.checksum", 0x7FFFFFFFu), 1},
    };
    return cases;
}

} // namespace

// Every result code, each from an archive corrupted to give it.
TEST(ReportValidation, EveryCorruptionGivesItsCode) {
    const std::vector<std::string> messages = {VALID, CORRUPT, NOT_ZIP, INVALID, NOT_FOUND};
    TestUtil::TempDir folder;
    int index = 0;
    for (const Corruption &c : corruptions()) {
        const std::string path = folder.file("r" + std::to_string(index++) + ".zip");
        if (!c.image.empty())
            folder.write(path.substr(folder.path().size() + 1), c.image);
        const OSTRAPLN::ValidationResult result = OSTRAPLN::ValidateReport(path);
        EXPECT_EQ(c.code, result.code) << c.what;
        EXPECT_EQ(messages[static_cast<size_t>(c.code)], result.message) << c.what;
    }
}

// One validator evaluates once and keeps its answer.
TEST(ReportValidation, ValidatingTwiceGivesTheSameResult) {
    TestUtil::TempDir folder;
    const std::string path = folder.write("r.zip", withChecksum(A_LINE + "b.txt:00;"));
    OSTRAPLN_PRIVATE::ReportValidator validator(path);
    int32_t code = 7;
    std::string message;
    validator.getResult(code, message);
    EXPECT_EQ(1, code);
    EXPECT_EQ(CORRUPT, message);
    // The file changes; the answer does not.
    folder.write("r.zip", withChecksum(A_LINE));
    validator.getResult(code, message);
    EXPECT_EQ(1, code);
    EXPECT_EQ(CORRUPT, message);

    OSTRAPLN_PRIVATE::ReportValidator missing(folder.file("none.zip"));
    missing.getResult(code, message);
    EXPECT_EQ(2, code);
    EXPECT_EQ(NOT_ZIP, message);
}

// Anything but a regular file is no archive, and is refused without waiting
// on it (a FIFO with no writer would block an open for reading for ever).
TEST(ReportValidation, OnlyARegularFileIsRead) {
    TestUtil::TempDir folder;
    ASSERT_EQ(0, mkfifo(folder.file("fifo.zip").c_str(), 0600));
    ASSERT_EQ(0, mkdir(folder.file("folder.zip").c_str(), 0700));
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.file("socket.zip");
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(0, bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof(address)));
    for (const std::string &path : {folder.file("fifo.zip"), folder.file("folder.zip"), socketPath,
                                    std::string("/dev/null")}) {
        const TestUtil::ChildRun run = TestUtil::runInChild(
            [&path] { return OSTRAPLN::ValidateReport(path).code; }, 0, TestUtil::CHILD_LIMIT);
        EXPECT_TRUE(run.exited) << path << " did not end within 2 minutes";
        EXPECT_EQ(2, run.exitCode) << path;
    }
    close(listening);
}

namespace {

void putLe(std::string &out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An archive image of count stored members of four bytes, each listed in
// its checksum file, the last member. Written here byte by byte, as the zip
// writer would, for speed: a count over 65,535 is stated as 65,535 in the
// end record, as the zip writer states it.
std::string manyMembers(unsigned int count) {
    std::string image;
    std::string directory;
    std::string checksum;
    auto add = [&image, &directory](const std::string &name, const std::string &bytes) {
        const uint32_t crc = static_cast<uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), bytes.size()));
        const uint32_t offset = static_cast<uint32_t>(image.size());
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        const uint32_t nameSize = static_cast<uint32_t>(name.size());
        // Local header: version 2.0, no flags, stored, 1980-01-01.
        putLe(image, 0x04034B50, 4);
        for (uint32_t field : {20u, 0u, 0u, 0u, 0x21u})
            putLe(image, field, 2);
        for (uint32_t field : {crc, size, size})
            putLe(image, field, 4);
        putLe(image, nameSize, 2);
        putLe(image, 0, 2);
        image += name + bytes;
        putLe(directory, 0x02014B50, 4);
        for (uint32_t field : {20u, 20u, 0u, 0u, 0u, 0x21u})
            putLe(directory, field, 2);
        for (uint32_t field : {crc, size, size})
            putLe(directory, field, 4);
        for (uint32_t field : {nameSize, 0u, 0u, 0u, 0u})
            putLe(directory, field, 2);
        putLe(directory, 0, 4);
        putLe(directory, offset, 4);
        directory += name;
    };
    for (unsigned int i = 0; i < count; ++i) {
        const std::string name = "m" + std::to_string(i);
        const std::string bytes = {char(i), char(i >> 8), char(i >> 16), 'x'};
        add(name, bytes);
        checksum += ArchiveTest::checksumLine(name, bytes);
    }
    add("report.checksum", checksum);
    const uint32_t entries = count + 1 > 0xFFFF ? 0xFFFF : count + 1;
    const uint32_t directoryOffset = static_cast<uint32_t>(image.size());
    image += directory;
    putLe(image, 0x06054B50, 4);
    for (uint32_t field : {0u, 0u, entries, entries})
        putLe(image, field, 2);
    putLe(image, static_cast<uint32_t>(directory.size()), 4);
    putLe(image, directoryOffset, 4);
    putLe(image, 0, 2);
    return image;
}

} // namespace

// The central directory is read once: 100,000 members cost about a hundred
// times the processor time of 1,000, not the ten thousand times of a walk
// from the directory's start for each member. Each archive is validated in
// a child of its own (the same fixed cost for each); a child ends once it
// passes thirty times the time of the archive ten times smaller (linear
// growth takes ten, square growth a hundred), so that square growth fails in
// minutes rather than hours.
TEST(ReportValidation, TimeGrowsWithTheMemberCountNotItsSquare) {
    TestUtil::TempDir folder;
    const unsigned int counts[] = {1000, 10000, 100000};
    for (unsigned int count : counts)
        folder.write(std::to_string(count) + ".zip", manyMembers(count));
    // budgetSeconds 0: no budget.
    auto validate = [&folder](unsigned int count, double budgetSeconds) {
        const std::string path = folder.file(std::to_string(count) + ".zip");
        return TestUtil::runInChild([&path] { return OSTRAPLN::ValidateReport(path).code; },
                                    static_cast<long>(budgetSeconds * 1e6), 0);
    };
    double seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
        const TestUtil::ChildRun run = validate(counts[0], 0);
        ASSERT_TRUE(run.exited);
        ASSERT_EQ(0, run.exitCode);
        seconds = std::min(seconds, run.cpuSeconds);
    }
    const double first = seconds;
    for (unsigned int count : {counts[1], counts[2]}) {
        const TestUtil::ChildRun run = validate(count, seconds * 30);
        ASSERT_TRUE(run.exited) << count << " members took more than 30 times the processor "
                                << "time of a tenth as many (" << seconds << " s)";
        EXPECT_EQ(0, run.exitCode) << count;
        std::printf("validation of %u members: %.3f s, %.1f times a tenth as many\n", count,
                    run.cpuSeconds, run.cpuSeconds / seconds);
        seconds = run.cpuSeconds;
    }
    EXPECT_LT(seconds / first, 1000.0) << "1,000 members: " << first << " s";
}
