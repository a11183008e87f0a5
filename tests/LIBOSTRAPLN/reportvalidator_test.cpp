#include "libostrapln.h"
#include "plreporthelper.h"
#include "reportvalidator.h"

#include "LIBOSTRAPLN/reportarchivetestsupport.h"
#include "testutil/tempdir.h"

#include "compressionzip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

struct Corruption {
    const char *what;
    std::string image; // empty: no file at all
    int code;
};

const std::vector<Corruption> &corruptions() {
    static const std::vector<Corruption> cases = {
        {"whole", withChecksum(A_LINE + B_LINE), 0},
        {"order free", withChecksum(B_LINE + A_LINE), 0},
        {"one line", withChecksum(A_LINE), 0},
        {"unlisted members ignored",
         validatorImage({{"a.txt", A_TEXT}, {"extra", "x"}, {"report.checksum", A_LINE}}), 0},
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
