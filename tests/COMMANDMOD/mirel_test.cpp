/*
 * Builds Mirel buffers in memory and checks them byte by byte, with no real device behind them. A
 * buffer holds a 48-byte header, a 44-byte status block, a 112-byte request block, 40-byte
 * instruction records and then the image. TestMirel replaces the device texts and the clock, so
 * that equal input gives equal bytes; build fills the buffer, and View reads it back at fixed
 * offsets. Other tests cover single records, the text output for whole and damaged buffers, and
 * the same layout read through the registered structure catalogue.
 */
#include "mirel.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "koralversion.h"
#include "operationreturn.h"
#include "structureproxy.h"
#include "typeproxy.h"

#include "testutil/faketime.h"
#include "testutil/goldenfile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

typedef std::vector<uint8_t> MirelBytes;

// Assembles the value byte by byte, so it works at any alignment and on any host byte order.
// Header, status, request and record fields are stored this way.
uint32_t le32(const uint8_t *at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
// For the offset and length inside a WRITE BUFFER command block, which are 24 bits wide with the
// highest byte first, unlike the fields around them.
uint32_t be24(const uint8_t *at) { return uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2]; }
// The starting value 0 is what zlib defines for a new checksum, and an empty range gives 0.
uint32_t crcOf(const uint8_t *at, uint32_t length) { return uint32_t(::crc32(0L, at, length)); }

// A deterministic image: a byte stream of a small linear congruential generator.
MirelBytes makeImage(uint32_t size) {
    MirelBytes image(size);
    uint32_t state = 0x1234567u;
    for (uint32_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps by definition, so the stream is the same on every platform.
        // The byte comes from bits 16-23 because the low bits of such a generator repeat after
        // short periods. The golden checksums depend on these constants and on the seed.
        state = state * 1103515245u + 12345u;
        image[i] = uint8_t(state >> 16);
    }
    return image;
}

std::string fixturePath(const std::string &name) {
    // Fixtures are found next to this source file, so the source tree has to be present when the
    // test runs, and the compiler has to be given a path with a '/' in it.
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/')) + "/fixtures/" + name;
}

std::string readFile(const std::string &path) {
    // A file that cannot be opened reads as an empty string, so a missing fixture shows up as a
    // failed comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// On a mismatch the actual text is left in the working directory for review.
void keepActual(const std::string &name, const std::string &text) {
    std::ofstream out(name + ".actual", std::ios::binary);
    out << text;
}

// The hex fixture format: "#" comment lines; other lines "OFFSET: XX XX ...".
using TestUtil::hexLines;

std::string withoutComments(const std::string &text) {
    // Empty lines are dropped along with the comments, and each remaining line gets a newline,
    // even the last one of a file that ends without it.
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            out += line + '\n';
    return out;
}

// A drive whose attributes feed the list's texts.
class Drive : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, Drive> {
public:
    // The list takes its texts from attributes, so the two overrides just return fixed answers.
    std::string BuildUniqueId() override { return "D:0"; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }
};

// The list with its texts given by the test and a fixed request time, so
// that its whole buffer is reproducible.
class TestMirel : public Mirel {
public:
    std::string deviceId, revision, serial, engine;
    // A marker is used in place of an empty string so that a test can still ask for an empty
    // version or name.
    std::string componentVersion = "\x01"; // "\x01": the base answer (the revision)
    std::string componentName = "\x01";    // "\x01": the base answer
    bool fixedTime = true;
    // The pointers pass to the list when it is built; tests that fill this vector do not delete
    // them.
    std::vector<InstructionInterface *> extra; // appended after the base instructions

    // Year, month and day share one word: 2024-03-05 is 0x07E80305, stored low byte first as 05 03
    // E8 07.
    static const uint32_t DATE = (2024u << 16) | (3u << 8) | 5u;
    // Hour, minute and second in the same manner: 14:07:09 is 0x000E0709.
    static const uint32_t TIME = (14u << 16) | (7u << 8) | 9u;

    using Mirel::getHeaderValue;
    using Mirel::padCopy;

protected:
    void initStatus() override {
        // The base goes first, since it writes the real time into the two fields replaced here.
        // The replacement also has to happen before the status checksum is taken, or the checksum
        // would not match the block.
        Mirel::initStatus();
        if (fixedTime) {
            putField32(STATUS_OFFSET + 12, DATE);
            putField32(STATUS_OFFSET + 16, TIME);
        }
    }
    bool addInstructions(const uint8_t *image, uint32_t imageSize, uint8_t mode, bool option,
                         uint32_t transferSize) override {
        // When the base refuses the image nothing is added, and the failure goes back to the
        // caller.
        if (!Mirel::addInstructions(image, imageSize, mode, option, transferSize))
            return false;
        for (InstructionInterface *instruction : extra)
            addInstruction(instruction);
        // Forgets the pointers once they are handed over, so that building again does not add the
        // same instructions a second time.
        extra.clear();
        return true;
    }
    std::string getDeviceId() override { return deviceId; }
    std::string getDeviceFirmwareRevision() override { return revision; }
    std::string getDeviceSerialNumber() override { return serial; }
    std::string getMinimumEngineVersion() override { return engine; }
    std::string getComponentVersion() override {
        // The base answer comes from the revision, so by default both versions are equal, and
        // tests of differing versions have to set this text.
        return componentVersion == "\x01" ? Mirel::getComponentVersion() : componentVersion;
    }
    std::string getComponentName() override {
        return componentName == "\x01" ? Mirel::getComponentName() : componentName;
    }
};

// The decoded parts of a built list.
struct View {
    // Borrowed from the list: a view must not be used after its list is built again or destroyed.
    const uint8_t *b;
    uint32_t size;
    uint32_t header(uint32_t offset) const { return le32(b + offset); }
    // The request block starts after header and status, 48 + 44 = 92.
    const uint8_t *request() const { return b + 92; }
    // The records start after the 112-byte request block, 92 + 112 = 204, so record 1 lies at 244.
    // The index is not checked; callers compare the instruction count first.
    const uint8_t *record(uint32_t i) const { return b + 204 + 40 * i; }
};

View viewOf(const Mirel &list) { return View{list.getBuffer(), list.getBufferSize()}; }

// Each checksum against zlib over the range its header names.
void expectChecksums(const View &v, const char *what) {
    // The status range is fixed here, while the next two checks take offset and size from the
    // header, so a wrong offset there fails as well.
    EXPECT_EQ(crcOf(v.b + 48, 44), v.header(20)) << what << ": status CRC";
    EXPECT_EQ(crcOf(v.b + v.header(24), v.header(28)), v.header(32)) << what << ": request CRC";
    // Without an image, offset, size and checksum in the header are all 0.
    const uint32_t dataCrc = v.header(40) == 0 ? 0 : crcOf(v.b + v.header(36), v.header(40));
    EXPECT_EQ(dataCrc, v.header(44)) << what << ": data CRC";
    // Covers bytes 12-47, that is, what follows the checksum's own field at offset 8. The other
    // three checksums lie in this range, so this one has to be computed last.
    EXPECT_EQ(crcOf(v.b + 12, 36), v.header(8)) << what << ": header CRC";
}

TEST(MirelTest, ChunkedImageLaysOutHeaderInstructionsAndData) {
    // 70000 is not a multiple of 32768, so the last chunk is short: 70000 - 2 * 32768 = 4464.
    const MirelBytes image = makeImage(70000);
    TestMirel list;
    list.revision = "TK07";
    ASSERT_TRUE(
        list.build(Common::shared_ptr<Core::Device>(), image.data(), 70000, 7, false, 32768));
    const View v = viewOf(list);
    // 204 bytes of fixed blocks, four records of 40 and the image: 204 + 160 + 70000 = 70364.
    ASSERT_EQ(70364u, v.size);

    struct Field {
        const char *name;
        uint32_t offset, value;
    };
    // The request size includes its records, 112 + 4 * 40 = 272, so the data starts at 92 + 272 =
    // 364. The offsets missing here, 8, 20, 32 and 44, are the checksums, which expectChecksums
    // compares.
    const Field header[] = {
        {"signature", 0, 0x436C4272}, {"header size", 4, 48},     {"status offset", 12, 48},
        {"status size", 16, 44},      {"request offset", 24, 92}, {"request size", 28, 272},
        {"data offset", 36, 364},     {"data size", 40, 70000},
    };
    for (const Field &f : header)
        EXPECT_EQ(f.value, v.header(f.offset)) << f.name;
    // Pins the order of the signature bytes directly, without going through le32.
    EXPECT_EQ(0, std::memcmp(v.b, "\x72\x42\x6C\x43", 4));
    EXPECT_EQ(4u, le32(v.request() + 104)) << "instruction count";
    // Counted from the start of the request block and not from the start of the buffer.
    EXPECT_EQ(112u, le32(v.request() + 100));
    EXPECT_EQ(40u, le32(v.request() + 108));

    // REQUEST SENSE, then the three chunks.
    EXPECT_EQ('S', v.record(0)[0]);
    // The command block starts at byte 24 of a record, so its byte n is record byte 24 + n.
    EXPECT_EQ(0x03, v.record(0)[24]);
    const uint32_t offsets[] = {0, 32768, 65536};
    const uint32_t lengths[] = {32768, 32768, 4464};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint8_t *r = v.record(i + 1);
        EXPECT_EQ(0x3B, r[24]) << "chunk " << i;
        EXPECT_EQ(7, r[25]) << "chunk " << i;
        // Each chunk gives its place twice: in the command block for the drive, high byte first,
        // and in the record for finding the data, low byte first. Both count from the start of the
        // image, so the first chunk has 0 and not 364.
        EXPECT_EQ(offsets[i], be24(r + 27)) << "chunk " << i << " CDB offset";
        EXPECT_EQ(lengths[i], be24(r + 30)) << "chunk " << i << " CDB length";
        EXPECT_EQ(offsets[i], le32(r + 8)) << "chunk " << i << " data offset";
        EXPECT_EQ(lengths[i], le32(r + 12)) << "chunk " << i << " data length";
        EXPECT_EQ(4u, le32(r + 4)) << "chunk " << i << " parameter flags";
        EXPECT_EQ(10, r[23]) << "chunk " << i << " CDB length";
    }
    EXPECT_EQ(0, std::memcmp(v.b + 364, image.data(), image.size())) << "data area";
    expectChecksums(v, "chunked");
}

TEST(MirelTest, ModesChooseTheTransfers) {
    // lengths and modes describe the WRITE BUFFER records alone; the REQUEST SENSE record in front
    // of them is added by the checks below. transfer is the largest chunk, which the one-transfer
    // modes ignore.
    struct Row {
        const char *name;
        uint8_t mode;
        bool option;
        uint32_t transfer;
        std::vector<uint32_t> lengths; // WRITE BUFFER CDB lengths, in order
        std::vector<uint8_t> modes;
        uint32_t lastParameterFlags;
    };
    // In mode 7 an image of 5000 bytes becomes 2048 + 2048 + 904. Modes 13 and 14 add a closing
    // record of mode 15 and length 0. The option turns the last record's flags from 4 into 0x64.
    const Row rows[] = {
        {"mode 5: one transfer", 5, false, 512, {5000}, {5}, 4},
        {"mode 10: one transfer, even with 0", 10, false, 0, {5000}, {10}, 4},
        {"mode 7: chunks", 7, false, 2048, {2048, 2048, 904}, {7, 7, 7}, 4},
        {"mode 7: transfer larger than image", 7, false, 1 << 20, {5000}, {7}, 4},
        {"mode 14: activation follows", 14, false, 4096, {4096, 904, 0}, {14, 14, 15}, 4},
        {"mode 14 with option", 14, true, 4096, {4096, 904, 0}, {14, 14, 15}, 0x64},
        {"mode 13 with option", 13, true, 8192, {5000, 0}, {13, 15}, 0x64},
    };
    const MirelBytes image = makeImage(5000);
    for (const Row &row : rows) {
        TestMirel list;
        ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), image.data(), 5000, row.mode,
                               row.option, row.transfer))
            << row.name;
        const View v = viewOf(list);
        const uint32_t count = le32(v.request() + 104);
        // Asserted because the loop below indexes records by the expected count.
        ASSERT_EQ(row.lengths.size() + 1, count) << row.name;
        // The closing mode 15 record makes the buffer 40 bytes longer but adds no data.
        ASSERT_EQ(204 + 40 * count + 5000, v.size) << row.name;
        for (uint32_t i = 0; i < row.lengths.size(); ++i) {
            const uint8_t *r = v.record(i + 1);
            EXPECT_EQ(row.modes[i], r[25]) << row.name << " record " << i + 1;
            EXPECT_EQ(row.lengths[i], be24(r + 30)) << row.name << " record " << i + 1;
            EXPECT_EQ(row.lengths[i], le32(r + 12)) << row.name << " record " << i + 1;
        }
        // With the option set, the rows here end in the activation record, so 0x64 is checked on
        // that record and not on the chunks before it.
        const uint8_t *last = v.record(count - 1);
        EXPECT_EQ(row.lastParameterFlags, le32(last + 4)) << row.name;
        // Activation moves no data, so both of its offsets stay 0 instead of continuing after the
        // last chunk.
        if (row.modes.back() == 15) {
            EXPECT_EQ(0u, be24(last + 27)) << row.name << ": activation offset";
            EXPECT_EQ(0u, le32(last + 8)) << row.name << ": activation data offset";
        }
        EXPECT_EQ(0, std::memcmp(v.b + v.header(36), image.data(), 5000)) << row.name;
        // Revision and component version are the same (empty) text here.
        EXPECT_EQ(row.option ? 0x14u : 0x04u, le32(v.request() + 4)) << row.name << ": flags";
        expectChecksums(v, row.name);
    }
}

TEST(MirelTest, RefusesImagesThatCannotBeCarried) {
    struct Row {
        const char *name;
        uint32_t size;
        uint8_t mode;
        uint32_t transfer;
    };
    // The command block has 24 bits for offset and length, at most 0xFFFFFF. In the last row 256
    // chunks of 0x10000 bytes reach 0x1000000, so chunk 257 would start at an offset that needs 25
    // bits, although its length of 0x100 would fit.
    const Row rows[] = {
        {"transfer size 0 would never advance", 4096, 7, 0},
        {"transfer size 0, deferred mode", 4096, 14, 0},
        {"one transfer longer than 24 bits", 0x1000001, 5, 0},
        {"chunk offsets beyond 24 bits", 0x1000100, 7, 0x10000},
    };
    for (const Row &row : rows) {
        const MirelBytes image(row.size, 0x5A);
        TestMirel list;
        // A list that held a buffer before keeps nothing of it.
        ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, false, 0));
        EXPECT_FALSE(list.build(Common::shared_ptr<Core::Device>(), image.data(), row.size,
                                row.mode, false, row.transfer))
            << row.name;
        // After a refusal the list is empty in every respect, so a caller who ignores the result
        // cannot pick up the buffer of the earlier build.
        EXPECT_EQ(nullptr, list.getBuffer()) << row.name;
        EXPECT_EQ(0u, list.getBufferSize()) << row.name;
        EXPECT_EQ(0u, list.getInstructionCount()) << row.name;
    }
    // The largest offset that fits still builds.
    const MirelBytes image(0x1000000, 0x11);
    TestMirel list;
    // Two chunks at offsets 0 and 0x800000. The image is larger than 24 bits can count, but each
    // offset and length fits, so the size alone is no reason to refuse.
    EXPECT_TRUE(list.build(Common::shared_ptr<Core::Device>(), image.data(), 0x1000000, 7, false,
                           0x800000));
}

TEST(MirelTest, WithoutImageTheDataAreaStaysEmpty) {
    struct Row {
        const char *name;
        const uint8_t *image;
        uint32_t size;
    };
    const uint8_t some[4] = {1, 2, 3, 4};
    // Either sign of a missing image is enough. The first row names 4096 bytes without a pointer,
    // so the size must not lead to a read.
    const Row rows[] = {{"no pointer", nullptr, 4096}, {"size 0", some, 0}};
    for (const Row &row : rows) {
        TestMirel list;
        ASSERT_TRUE(
            list.build(Common::shared_ptr<Core::Device>(), row.image, row.size, 14, false, 32768))
            << row.name;
        const View v = viewOf(list);
        // Mode 14 still sends its activation when there are no chunks, which gives two records
        // after the 204 fixed bytes.
        EXPECT_EQ(204u + 80u, v.size) << row.name << ": REQUEST SENSE and activation";
        EXPECT_EQ(0u, v.header(36)) << row.name;
        EXPECT_EQ(0u, v.header(40)) << row.name;
        EXPECT_EQ(0u, v.header(44)) << row.name;
        expectChecksums(v, row.name);
    }
}

TEST(MirelTest, HeaderCrcCoversTheOtherChecksums) {
    const MirelBytes image = makeImage(3000);
    TestMirel first, second;
    // Both lists have the same image and the same sizes, so offsets and lengths in the header
    // agree and just the checksums can differ.
    first.revision = "AB01";
    second.revision = "AB02"; // changes the status and request blocks only
    ASSERT_TRUE(
        first.build(Common::shared_ptr<Core::Device>(), image.data(), 3000, 7, false, 1024));
    ASSERT_TRUE(
        second.build(Common::shared_ptr<Core::Device>(), image.data(), 3000, 7, false, 1024));
    const View a = viewOf(first), b = viewOf(second);
    EXPECT_NE(a.header(20), b.header(20));
    EXPECT_NE(a.header(32), b.header(32));
    // The data area holds the image alone, so another revision leaves its checksum as it was.
    EXPECT_EQ(a.header(44), b.header(44));
    EXPECT_NE(a.header(8), b.header(8));
    // Bytes 12-19 are the status offset and size; the status checksum follows at 20. As the layout
    // fields are equal, the differing header checksum can come only from the checksums it covers.
    EXPECT_EQ(0, std::memcmp(a.b + 12, b.b + 12, 8)) << "the covered fields before the CRCs agree";
}

TEST(MirelTest, RequestFlagsCompareRevisionAndComponentVersion) {
    struct Row {
        const char *revision, *component;
        bool option;
        uint32_t flags;
    };
    // Equal texts give 4, a greater revision gives 2 and a smaller one 0; the option adds 0x10.
    // The comparison is by character and not by number, and a longer text is greater than its own
    // beginning, as AB is than A. The byte 0xC1 has to count as greater than 'A' (0x41), which
    // fails where characters are compared as signed.
    const Row rows[] = {
        {"1.00", "1.00", false, 0x04}, {"1.00", "1.00", true, 0x14},  {"3.00", "2.50", false, 0x02},
        {"2.50", "3.00", false, 0x00}, {"B100", "A200", false, 0x02}, {"A200", "B100", false, 0},
        {"1.5", "A", false, 0x00},     {"AB", "A", false, 0x02},      {"A", "AB", false, 0x00},
        {"\xC1", "A", false, 0x02},    {"3.00", "2.50", true, 0x12},
    };
    for (const Row &row : rows) {
        TestMirel list;
        list.revision = row.revision;
        list.componentVersion = row.component;
        ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, row.option, 0));
        EXPECT_EQ(row.flags, le32(viewOf(list).request() + 4))
            << row.revision << " against " << row.component;
    }
    TestMirel same; // the base component version is the revision
    same.revision = "X9";
    ASSERT_TRUE(same.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, false, 0));
    EXPECT_EQ(0x04u, le32(viewOf(same).request() + 4));
}

TEST(MirelTest, TextFieldsArePaddedAndCut) {
    struct Row {
        const char *name;
        std::string deviceId;
        std::string vendor;  // 8 bytes
        std::string product; // 16 bytes
    };
    // The first 8 characters go to the vendor field and the next 16 to the product field; what is
    // left is dropped. A part that is present but short is filled with spaces, while a product
    // without any characters stays zero.
    const Row rows[] = {
        {"exactly 8", "TSYDRIVE", "TSYDRIVE", std::string(16, '\0')},
        {"short", "ATA", "ATA     ", std::string(16, '\0')},
        {"longer", "ATA     MB4000GVYZK", "ATA     ", "MB4000GVYZK     "},
        {"cut to 16", "ATA     0123456789ABCDEFGHIJ", "ATA     ", "0123456789ABCDEF"},
    };
    for (const Row &row : rows) {
        TestMirel list;
        list.deviceId = row.deviceId;
        list.revision = "TK0712";
        list.serial = "ZC1234";
        list.engine = "01";
        ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, false, 0));
        const uint8_t *r = viewOf(list).request();
        EXPECT_EQ(row.vendor, std::string(reinterpret_cast<const char *>(r + 52), 8)) << row.name;
        EXPECT_EQ(row.product, std::string(reinterpret_cast<const char *>(r + 60), 16)) << row.name;
        // The field has 4 bytes, so TK0712 loses its last two characters.
        EXPECT_EQ("TK07", std::string(reinterpret_cast<const char *>(r + 76), 4)) << row.name;
        // The serial number is filled with zeros, unlike the space-filled text fields around it.
        EXPECT_EQ(std::string("ZC1234") + std::string(14, '\0'),
                  std::string(reinterpret_cast<const char *>(r + 80), 20))
            << row.name;
        EXPECT_EQ("01  ", std::string(reinterpret_cast<const char *>(r + 48), 4)) << row.name;
        // The two fields at 40 and 44 carry the same 4 characters here, because the component
        // version falls back to the revision.
        EXPECT_EQ("TK07", std::string(reinterpret_cast<const char *>(r + 40), 4)) << row.name;
        EXPECT_EQ("TK07", std::string(reinterpret_cast<const char *>(r + 44), 4)) << row.name;
    }

    // The old ROM version takes at most 4 characters and keeps zeros after a short text.
    TestMirel list;
    list.revision = "AB";
    ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, false, 0));
    EXPECT_EQ(std::string("AB\0\0", 4),
              std::string(reinterpret_cast<const char *>(viewOf(list).b + 48 + 28), 4));

    // The base component name: the library version, space-filled to 32.
    char name[64];
    // Each number is reduced to its low byte, so the longest text has 9 + 15 = 24 characters and
    // fits the 32-byte field.
    std::snprintf(name, sizeof(name), "KORALAPI %u.%u.%u.%u",
                  Interface::KORALMod::getVersionMajor() & 0xFF,
                  Interface::KORALMod::getVersionMinor() & 0xFF,
                  Interface::KORALMod::getVersionRevision() & 0xFF,
                  Interface::KORALMod::getVersionBuild() & 0xFF);
    std::string expected = name;
    // Filled with spaces to the full width, since the field has no terminating zero to end the
    // comparison.
    expected.resize(32, ' ');
    EXPECT_EQ(expected,
              std::string(reinterpret_cast<const char *>(viewOf(list).request() + 8), 32));

    // There is no room for a terminator: all 8 bytes are field, 5 of fill and 3 of text, so the
    // check passes the length explicitly.
    uint8_t field[8];
    TestMirel::padCopy(field, "xyz", 8, '.', true);
    EXPECT_EQ(".....xyz", std::string(reinterpret_cast<char *>(field), 8)) << "right-aligned";
}

TEST(MirelTest, StatusBlockCarriesTheRequestTime) {
    // The installed clock reads 2024-03-05 14:07:09, local time being UTC.
    TestUtil::FakeTime time;
    TestMirel list;
    // Leaves the base class's time in place, the one spot where these tests look at the clock
    // rather than at the fixed values.
    list.fixedTime = false;
    ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, false, 0));
    const View v = viewOf(list);
    // The block starts with its own size. The time fields follow at block offsets 12 and 16, which
    // are 60 and 64 in the buffer.
    EXPECT_EQ(44u, le32(v.b + 48));
    EXPECT_EQ(0u, le32(v.b + 52));
    EXPECT_EQ(1u, le32(v.b + 56));
    EXPECT_EQ((2024u << 16) | (3u << 8) | 5u, le32(v.b + 60)) << std::hex << le32(v.b + 60);
    EXPECT_EQ((14u << 16) | (7u << 8) | 9u, le32(v.b + 64)) << std::hex << le32(v.b + 64);
}

TEST(MirelTest, InstructionRecords) {
    struct Row {
        const char *name;
        Mirel::InstructionInterface *instruction;
        MirelBytes record; // the 40 bytes
    };
    // Starts from 40 zero bytes and sets the ones listed, so a byte that is not named has to be 0
    // in the record.
    auto record = [](std::initializer_list<std::pair<int, uint8_t>> bytes) {
        MirelBytes r(40, 0);
        for (const auto &b : bytes)
            r[size_t(b.first)] = b.second;
        return r;
    };
    // Variables rather than constants because the WRITE BUFFER constructor changes them: a caller
    // can build one chunk after the other from the same three.
    uint32_t chunk = 0x12345, offset = 0x10, remaining = 0x100;
    // The sleep time 10000 is 0x2710, stored as 10 27 after the command byte. In the WRITE BUFFER
    // row the offset and length stand only in the command block; bytes 8-15 stay 0 here, while in
    // a built list they carry the place of the data.
    Row rows[] = {
        {"sleep", new Mirel::CtrlSleepInstruction(10000),
         record({{0, 'C'}, {23, 3}, {24, 1}, {25, 0x10}, {26, 0x27}})},
        {"bus device reset", new Mirel::CtrlBusDeviceResetInstruction(),
         record({{0, 'C'}, {23, 1}, {24, 2}})},
        {"request sense", new Mirel::RequestSenseInstruction(96, true),
         record({{0, 'S'}, {1, 60}, {2, 1}, {12, 96}, {23, 6}, {24, 3}, {25, 1}, {28, 96}})},
        {"test unit ready", new Mirel::TestUnitReadyInstruction(),
         record({{0, 'S'}, {1, 60}, {2, 1}, {16, 120}, {18, 0xF4}, {19, 1}, {23, 6}})},
        {"start stop unit", new Mirel::StartStopUnitInstruction(),
         record({{0, 'S'},
                 {1, 60},
                 {2, 1},
                 {16, 120},
                 {18, 0xF4},
                 {19, 1},
                 {23, 6},
                 {24, 0x1B},
                 {28, 1}})},
        {"write buffer, chunk cut to remaining",
         new Mirel::WriteBufferInstruction(5, chunk, offset, remaining),
         record({{0, 'S'}, {1, 60}, {4, 4}, {23, 10}, {24, 0x3B}, {25, 5}, {29, 0x10}, {31, 1}})},
    };
    // The chunk of 0x12345 was cut to the 0x100 bytes remaining, the offset moved on by that much
    // to 0x110, and nothing is left.
    EXPECT_EQ(0x100u, chunk);
    EXPECT_EQ(0x110u, offset);
    EXPECT_EQ(0u, remaining);
    for (Row &row : rows) {
        ASSERT_EQ(40u, row.instruction->serializedSize()) << row.name;
        const uint8_t *bytes = row.instruction->serialize();
        ASSERT_NE(nullptr, bytes) << row.name;
        EXPECT_EQ(row.record, MirelBytes(bytes, bytes + 40)) << row.name;
        // The same address on a second call: the instruction keeps its record, so callers must not
        // free it.
        EXPECT_EQ(bytes, row.instruction->serialize()) << row.name << ": the record is reused";
        // Reset drops the record and the command, after which there is nothing to serialize and
        // the size is 0.
        row.instruction->reset();
        EXPECT_EQ(0u, row.instruction->serializedSize()) << row.name << " after reset";
        EXPECT_EQ(nullptr, row.instruction->serialize()) << row.name << " after reset";
        // No list took these instructions over, so the test has to delete them itself.
        delete row.instruction;
    }

    // Control commands: a different command drops the parameters, the same keeps them.
    Mirel::CtrlSleepInstruction sleep(2000);
    // 1 is the command a sleep instruction already has, so its length stays at one command byte
    // and two parameter bytes.
    sleep.setCommand(1);
    EXPECT_EQ(3, sleep.commandLength());
    // Another command would read the old parameters wrongly, so just the command byte remains.
    sleep.setCommand(2);
    EXPECT_EQ(2, sleep.command());
    EXPECT_EQ(1, sleep.commandLength());
    EXPECT_EQ(0, sleep.parameterLength());

    // A copy takes the fields and makes a record of its own.
    Mirel::TestUnitReadyInstruction original;
    original.setDataOffset(77);
    // Serialized before the copy is made, so that the original already has a record the copy could
    // wrongly share.
    const uint8_t *own = original.serialize();
    Mirel::TestUnitReadyInstruction copy(original);
    const uint8_t *copied = copy.serialize();
    EXPECT_NE(own, copied);
    EXPECT_EQ(MirelBytes(own, own + 40), MirelBytes(copied, copied + 40));

    Mirel::ScsiInstruction scsi;
    // The record has 16 bytes for the command block, bytes 24-39. One byte more is refused, and
    // the length stays 0 instead of being cut.
    const uint8_t longCdb[17] = {0};
    EXPECT_FALSE(scsi.setCdb(longCdb, 17));
    EXPECT_EQ(0, scsi.cdbLength());
}

TEST(MirelTest, InstructionWithoutCommandKeepsItsSlot) {
    TestMirel list;
    // An instruction with no command set, placed between two others so that a slot left out would
    // move the one behind it.
    list.extra.push_back(new Mirel::CtrlInstruction());
    list.extra.push_back(new Mirel::CtrlSleepInstruction(10000));
    ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), nullptr, 0, 7, false, 0));
    const View v = viewOf(list);
    EXPECT_EQ(3u, le32(v.request() + 104));
    // All three records count in the request size: REQUEST SENSE, the empty one and the sleep.
    EXPECT_EQ(112u + 120u, v.header(28));
    // The slot is filled with zeros and not skipped, because a reader finds record i at i times 40
    // bytes.
    EXPECT_EQ(MirelBytes(40, 0), MirelBytes(v.record(1), v.record(1) + 40));
    EXPECT_EQ('C', v.record(2)[0]);
    expectChecksums(v, "empty slot");
}

TEST(MirelTest, HeaderValuesComeFromTheDevice) {
    Drive *drive = new Drive;
    // Added through the Drive pointer before the shared pointer takes the object over as a plain
    // device.
    drive->addAttribute(
        Core::AttributePair("ATTR_NAME_SERIAL_NUMBER", Core::AttributeValue("ZC1")));
    Common::shared_ptr<Core::Device> device(drive);
    TestMirel list;
    // Before a build the list has no device, and the answer is an empty text and not an error.
    EXPECT_EQ("", list.getHeaderValue("ATTR_NAME_SERIAL_NUMBER")) << "no device yet";
    ASSERT_TRUE(list.build(device, nullptr, 0, 7, false, 0));
    EXPECT_EQ("ZC1", list.getHeaderValue("ATTR_NAME_SERIAL_NUMBER"));
    // An attribute the device does not have reads as an empty text as well.
    EXPECT_EQ("", list.getHeaderValue("ATTR_NAME_DRIVE_MODEL"));
    // One reference here and one in the list, so the device outlives a caller that lets go of it
    // first.
    EXPECT_EQ(2u, device.useCount()) << "the list shares the device";
}

// A large image, chunked with deferred activation: every byte before the data
// area against the checked-in golden, the data area against the image.
TEST(MirelTest, GoldenDeferredUpdateBuffer) {
    // Not a multiple of the transfer size: 30 chunks of 32768 bytes make 983040, and chunk 31
    // carries the remaining 16963.
    const uint32_t size = 1000003;
    const MirelBytes image = makeImage(size);
    TestMirel list;
    list.deviceId = "ATA     MB4000GVYZK";
    list.revision = "TK07";
    list.componentVersion = "TK09";
    list.serial = "ZC1234AB";
    list.engine = "0102";
    list.componentName = "KORALAPI 1.2.3.4";
    ASSERT_TRUE(
        list.build(Common::shared_ptr<Core::Device>(), image.data(), size, 14, true, 32768));
    const View v = viewOf(list);
    const uint32_t dataOffset = v.header(36);
    // 33 records of 40 bytes after the fixed 204 put the data at offset 1524.
    ASSERT_EQ(204u + 40u * 33u, dataOffset) << "REQUEST SENSE, 31 chunks, activation";
    ASSERT_EQ(dataOffset + size, v.size);
    EXPECT_EQ(0, std::memcmp(v.b + dataOffset, image.data(), size));
    expectChecksums(v, "golden");

    // Only the part before the image is written as text, which keeps the fixture small; the image
    // has been compared above.
    const std::string actual = hexLines(v.b, dataOffset);
    const std::string golden = withoutComments(readFile(fixturePath("mirel_deferred_1000003.hex")));
    if (actual != golden)
        keepActual("mirel_deferred_1000003.hex", actual);
    EXPECT_EQ(golden, actual);
    char summary[80];
    // These values are fixed numbers, so they catch a change that alters the buffer and its
    // checksums together, which expectChecksums would accept.
    std::snprintf(summary, sizeof(summary), "%08X %08X %08X %08X", v.header(8), v.header(20),
                  v.header(32), v.header(44));
    EXPECT_EQ("29AB96D2 8DE58F9A E606588D 498C0575", std::string(summary))
        << "header, status, request and data CRCs";
}

TEST(MirelTest, HexTableRowsReadHighestByteFirst) {
    uint8_t bytes[40];
    for (int i = 0; i < 40; ++i)
        bytes[i] = uint8_t(0x30 + i);
    // A control character prints as a dot in the text column but keeps its value in the hex
    // columns.
    bytes[1] = 0x07;
    // The hex columns run from right to left and the text from left to right, so byte 0 is the
    // last hex value and the first character. 40 bytes make two full rows and one of 8, which is
    // padded on the left in hex and on the right in text.
    const std::string expected =
        "0F 0E 0D 0C OB 0A 09 08 07 06 05 04 03 02 01 00 |    | 0123456789ABCDEF\n"
        "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- | -- | ----------------\n"
        "3F 3E 3D 3C 3B 3A 39 38 37 36 35 34 33 32 07 30 | 00 | 0.23456789:;<=>?\n"
        "4F 4E 4D 4C 4B 4A 49 48 47 46 45 44 43 42 41 40 | 10 | @ABCDEFGHIJKLMNO\n"
        "                        57 56 55 54 53 52 51 50 | 20 | PQRSTUVW        \n";
    EXPECT_EQ(expected, Mirel::hexTable(bytes, 40));

    // The last row's offset decides the width of the offset column, here one digit for 0; the
    // heading lines shrink with it.
    const std::string single =
        "0F 0E 0D 0C OB 0A 09 08 07 06 05 04 03 02 01 00 |   | 0123456789ABCDEF\n"
        "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- | - | ----------------\n"
        "                                             41 | 0 | A               \n";
    EXPECT_EQ(single, Mirel::hexTable(reinterpret_cast<const uint8_t *>("A"), 1));
    // No bytes or no pointer give an empty text without the heading.
    EXPECT_EQ("", Mirel::hexTable(bytes, 0));
    EXPECT_EQ("", Mirel::hexTable(nullptr, 40));

    // The offset width follows the last row's offset: 0xFF0 needs three
    // digits, 0x1000 four.
    const MirelBytes big(16 * 256 + 1, 0);
    // 4096 bytes end with the row at 0xFF0; the one byte more in the second table opens a row at
    // 0x1000.
    const std::string three = Mirel::hexTable(big.data(), 16 * 256);
    EXPECT_NE(std::string::npos, three.find("| 000 | "));
    EXPECT_NE(std::string::npos, three.find("| FF0 | "));
    const std::string four = Mirel::hexTable(big.data(), uint32_t(big.size()));
    EXPECT_NE(std::string::npos, four.find("| 0000 | "));
    EXPECT_NE(std::string::npos, four.find("| 1000 | "));
}

TEST(MirelTest, DescribeGoldenRequestBuffer) {
    TestMirel list;
    list.deviceId = "ATA     MB4000GVYZK";
    list.revision = "TK07";
    list.serial = "ZC1234AB";
    list.componentName = "KORALAPI 1.2.3.4";
    list.extra.push_back(new Mirel::CtrlSleepInstruction(2000));
    list.extra.push_back(new Mirel::CtrlInstruction()); // no command: skipped silently
    const MirelBytes image = makeImage(600);
    // Chunks of 512 and 88 bytes and an activation follow the REQUEST SENSE, and after them come
    // the two extra instructions.
    ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), image.data(), 600, 14, false, 512));
    const std::string actual = list.toString();
    const std::string golden = readFile(fixturePath("mirel_describe_request.txt"));
    if (actual != golden)
        keepActual("mirel_describe_request.txt", actual);
    EXPECT_EQ(golden, actual);
    // The list's own text and the static function must agree, so a buffer can be described without
    // the list that made it.
    EXPECT_EQ(actual, Mirel::describe(list.getBuffer(), list.getBufferSize()));
}

TEST(MirelTest, DescribeStaysInsideTheData) {
    TestMirel list;
    // 100 bytes in chunks of 40, 40 and 20 make four records, so the data area starts at 204 + 160
    // = 364, exactly where a record 4 would be. Byte 0 of the image is then the tag of record 4
    // and byte 40 the tag of record 5.
    MirelBytes image = makeImage(100);
    image[0] = 'C';  // the data area read as records: a control tag ...
    image[40] = 'X'; // ... and an unknown one
    ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), image.data(), 100, 7, false, 40));
    const View v = viewOf(list); // REQUEST SENSE and three chunks
    ASSERT_EQ(4u, le32(v.request() + 104));

    // The controller's 156-byte status reply: no header and no instructions.
    const MirelBytes reply(v.b + 48, v.b + 204);
    const std::string status = Mirel::describe(reply.data(), uint32_t(reply.size()));
    EXPECT_EQ(0u, status.find("Mirel Header Request Offset: N/A\n"
                              "Mirel Request Instruction Offset: 112\n"
                              "Mirel Request Instruction Count: 4\n"
                              "Mirel Request Instruction Size: 40\n"
                              "Mirel Total Size: 432\n"
                              "Mirel Header:\nN/A\n\nMirel Status:\n"))
        << status;
    EXPECT_EQ(std::string::npos, status.find("Instructions")) << status;
    // 16 is the length of the searched heading with both newlines. Comparing all the rest of the
    // text shows that nothing follows the request table.
    EXPECT_EQ(Mirel::hexTable(reply.data() + 44, 112),
              status.substr(status.find("\nMirel Request:\n") + 16));

    struct Row {
        const char *name;
        uint32_t size;
        bool patchCount;
        uint32_t count;
        bool patchSize;
        uint32_t recordSize;
        size_t records; // instruction titles expected
        bool truncated;
    };
    // The cut at 204 + 80 + 10 leaves two whole records. With the huge count, record 4 adds a
    // fifth title, record 5 has an unknown tag and adds none, and record 6 would need 40 bytes
    // where 20 are left. Record sizes too small for a record, or too large for the data, give no
    // titles, and a size of 0 must not loop forever. Data that ends after the last record does not
    // count as truncated.
    const Row rows[] = {
        {"whole buffer", v.size, false, 0, false, 0, 4, false},
        {"cut inside the third record", 204 + 40 * 2 + 10, false, 0, false, 0, 2, true},
        {"cut after the records", 204 + 40 * 4, false, 0, false, 0, 4, false},
        // Records 4 and 5 lie in the data area (tags 'C' and 'X'); 6 leaves the data.
        {"count far beyond the data", v.size, true, 0xFFFFFFFFu, false, 0, 5, true},
        {"records of 0 bytes", v.size, false, 0, true, 0, 0, true},
        {"records of 8 bytes", v.size, false, 0, true, 8, 0, true},
        {"huge records", v.size, false, 0, true, 0x7FFFFFFF, 0, true},
        {"only a signature", 4, false, 0, false, 0, 0, false},
        {"shorter than a header", 30, false, 0, false, 0, 0, false},
    };
    for (const Row &row : rows) {
        MirelBytes copy(v.b, v.b + row.size); // exactly size bytes: reads past them show
        // The count lies at byte 104 of the request block and the record size at 108. Rows that
        // patch them use the whole buffer, so both places exist.
        if (row.patchCount)
            std::memcpy(&copy[92 + 104], &row.count, 4);
        if (row.patchSize)
            std::memcpy(&copy[92 + 108], &row.recordSize, 4);
        const std::string text = Mirel::describe(copy.data(), uint32_t(copy.size()));
        size_t titles = 0;
        // Counts titles by a piece of text they share; the search goes on one character after each
        // hit, so it always advances.
        for (size_t at = text.find(" Instruction ("); at != std::string::npos;
             at = text.find(" Instruction (", at + 1))
            ++titles;
        EXPECT_EQ(row.records, titles) << row.name;
        // The size is tested first, because subtracting 11 from the length of a shorter text would
        // wrap around.
        const bool truncated =
            text.size() >= 11 && text.compare(text.size() - 11, 11, "<TRUNCATED>") == 0;
        EXPECT_EQ(row.truncated, truncated) << row.name;
    }
    EXPECT_NE(std::string::npos, Mirel::describe(nullptr, 0).find("N/A"));
}

} // namespace

// A number member of a catalogue layout laid over the image.
uint32_t catalogueValue(const char *structure, const uint8_t *at, const char *member) {
    // The proxy gives numbers as text with a leading 0x, such as 0x2C for 44. The prefix is cut
    // off before the conversion, and a text with nothing behind it counts as 0. The caller has to
    // pass an address with the whole structure behind it.
    const std::string text = StructureProxy(structure, at).getMemberValue(member);
    EXPECT_EQ(0u, text.find("0x")) << structure << "." << member << ": " << text;
    return text.size() > 2 ? uint32_t(std::stoul(text.substr(2), nullptr, 16)) : 0;
}

uint64_t catalogueOffset(const char *structure, const char *member) {
    std::string type;
    // The offset starts as the largest value because 0 is a real offset, that of the header in the
    // fixed front.
    uint64_t size = 0, offset = ~uint64_t(0);
    bool isStructure = false;
    StructureProxy(structure, nullptr).getMemberInfo(member, type, size, offset, isStructure);
    return offset;
}

// A one-transfer image (REQUEST SENSE and one WRITE BUFFER) read through the
// registered deferred-update layouts: every block lies where the fixed
// front's members say, the header names those places, the two records read
// as SCSI instructions and the four checksums match zlib over the ranges the
// header names.
TEST(MirelTest, ImageReadsThroughTheCatalogueLayouts) {
    // Both registrations come before the first proxy, since the layouts below are looked up by
    // name.
    registerControllerStructures(false);
    registerCatalogueTypeProxies();
    const MirelBytes image = makeImage(5000);
    TestMirel list;
    list.revision = "AB01";
    list.serial = "SN42";
    // Mode 5 sends the image in one piece whatever the transfer size, so the 512 makes no chunks.
    ASSERT_TRUE(list.build(Common::shared_ptr<Core::Device>(), image.data(), 5000, 5, false, 512));
    const uint8_t *b = list.getBuffer();
    const uint64_t fixedSize = StructureProxy("MIREL_DDFF_FIXED", nullptr).size();
    const uint64_t recordSize = StructureProxy("DDFF_SCSI_INST", nullptr).size();
    // The literal sizes tie the catalogue to the offsets that the other tests use: 48 + 44 + 112 =
    // 204.
    ASSERT_EQ(204u, fixedSize);
    ASSERT_EQ(40u, recordSize);
    ASSERT_EQ(fixedSize + 2 * recordSize + 5000, list.getBufferSize());

    const uint64_t status = catalogueOffset("MIREL_DDFF_FIXED", "DDFFStatus");
    const uint64_t request = catalogueOffset("MIREL_DDFF_FIXED", "DDFFRequest");
    ASSERT_EQ(0u, catalogueOffset("MIREL_DDFF_FIXED", "DDFFHeader"));
    ASSERT_EQ(48u, status);
    ASSERT_EQ(92u, request);
    // The expected values come from the catalogue's own sizes and offsets, so the two descriptions
    // of the layout have to agree. With two records the request size is 112 + 80 = 192 and the
    // data offset 204 + 80 = 284.
    const struct {
        const char *member;
        uint64_t value;
    } header[] = {
        {"dwSignature", 0x436C4272},
        {"dwHeaderSize", StructureProxy("DDFF_HEADER", nullptr).size()},
        {"dwStatusOffset", status},
        {"dwStatusSize", StructureProxy("DDFF_STATUS", nullptr).size()},
        {"dwRequestOffset", request},
        {"dwRequestSize", StructureProxy("DDFF_REQUEST", nullptr).size() + 2 * recordSize},
        {"dwDataOffset", fixedSize + 2 * recordSize},
        {"dwDataSize", 5000},
    };
    for (const auto &field : header)
        EXPECT_EQ(field.value, catalogueValue("DDFF_HEADER", b, field.member)) << field.member;

    EXPECT_EQ(44u, catalogueValue("DDFF_STATUS", b + status, "dwFixedSize"));
    EXPECT_EQ(1u, catalogueValue("DDFF_STATUS", b + status, "dwStatus"));
    EXPECT_EQ(112u, catalogueValue("DDFF_REQUEST", b + request, "dwFixedSize"));
    EXPECT_EQ(112u, catalogueValue("DDFF_REQUEST", b + request, "dwInstructionOff"));
    EXPECT_EQ(2u, catalogueValue("DDFF_REQUEST", b + request, "dwInstructionCount"));
    EXPECT_EQ(recordSize, catalogueValue("DDFF_REQUEST", b + request, "dwInstructionSize"));
    // Five bytes take in the zero after the four characters, which shows where the text ends.
    EXPECT_EQ(0, std::memcmp(b + request + catalogueOffset("DDFF_REQUEST", "sDeviceSerialNumber"),
                             "SN42\0", 5));

    // The records follow the request: REQUEST SENSE, then the whole image.
    const uint8_t *records =
        b + request + catalogueValue("DDFF_REQUEST", b + request, "dwInstructionOff");
    // REQUEST SENSE has a 6-byte command block and WRITE BUFFER a 10-byte one.
    const struct {
        uint32_t cdbLength, opcode;
    } expected[] = {{6, 0x03}, {10, 0x3B}};
    for (uint32_t i = 0; i < 2; ++i) {
        // Adds the record number to failure messages, as both rounds run the same checks.
        SCOPED_TRACE(i);
        const uint8_t *record = records + i * recordSize;
        EXPECT_EQ(uint32_t('S'), catalogueValue("DDFF_SCSI_INST", record, "bTag"));
        EXPECT_EQ(expected[i].cdbLength, catalogueValue("DDFF_SCSI_INST", record, "bCDBLength"));
        // The operation code is the first byte of the command block, so it is read straight from
        // the record at that member's offset.
        EXPECT_EQ(expected[i].opcode, record[catalogueOffset("DDFF_SCSI_INST", "bCDB")]);
    }
    EXPECT_EQ(5000u, catalogueValue("DDFF_SCSI_INST", records + recordSize, "dwDataLength"));

    // The checksums, each over the range the header gives.
    const uint32_t dataOffset = catalogueValue("DDFF_HEADER", b, "dwDataOffset");
    EXPECT_EQ(0, std::memcmp(b + dataOffset, image.data(), image.size()));
    // The header checksum starts at the field right behind it, so its range is 48 - 12 = 36 bytes,
    // taken here from the member's offset.
    const uint64_t afterCrc = catalogueOffset("DDFF_HEADER", "dwStatusOffset");
    const struct {
        const char *member;
        uint32_t crc;
    } checksums[] = {
        {"dwStatusCRC", crcOf(b + status, catalogueValue("DDFF_HEADER", b, "dwStatusSize"))},
        {"dwRequestCRC", crcOf(b + request, catalogueValue("DDFF_HEADER", b, "dwRequestSize"))},
        {"dwDataCRC", crcOf(b + dataOffset, 5000)},
        {"dwCRC", crcOf(b + afterCrc, uint32_t(48 - afterCrc))},
    };
    EXPECT_EQ(12u, afterCrc);
    for (const auto &checksum : checksums)
        EXPECT_EQ(checksum.crc, catalogueValue("DDFF_HEADER", b, checksum.member))
            << checksum.member;
}
