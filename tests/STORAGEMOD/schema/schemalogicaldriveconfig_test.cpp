/*
 * Checks the routines of Schema::LogicalDrive that rewrite configuration records and the first and
 * last blocks of a volume. The fixture hangs one drive, number 3, below a controller device whose
 * transports end in a simulated controller; a test sets up a volume image or canned replies, runs
 * a routine and compares the recorded commands and the resulting bytes. The simulated controller
 * is replaced between rows, so images, replies and queued faults have to be set after that step.
 * Block commands go to the volume's LUN, while the BMIC commands name the drive by its index.
 */
#include "schemalogicaldrive.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaarraycontroller.h"

#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/faketime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace BmicTest;
using namespace SchemaTest;
using Schema::LogicalDrive;
namespace LD = Interface::StorageMod::LogicalDrive;

namespace {

// The logical volume's LUN as its address names it and as the controller
// receives it.
const char *const VOLUME_LUN = "CISS:0100004000000000";
// The same LUN as in the text above, one byte for each pair of hex digits: "01 00 00 40" and four
// zeros.
const Bytes VOLUME_LUN_BYTES = {0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00};
// The 16-byte SCSI forms of read and write. They carry a 64-bit start block in bytes 2 to 9 of the
// command, which is where blocksOf looks.
const uint8_t READ_16 = 0x88;
const uint8_t WRITE_16 = 0x8A;

std::string volumeLunAddress() { return lunAddress(VOLUME_LUN, "LOGICAL_DRIVE"); }

// --- volume images -----------------------------------------------------------------------

// An image of blocks, with the marks the routines look for.
struct Image {
    // Filled with a pattern instead of zeros, so that a stray write or a wrongly zeroed block
    // shows up in a comparison.
    explicit Image(size_t blocks, size_t blockSize = 512)
        : blockSize(blockSize), bytes(pattern(blocks * blockSize, 9)) {}

    // The mark sits in the last two bytes of block 0, so it moves with the block size: bytes 510
    // and 511 for 512, bytes 4094 and 4095 for 4096.
    Image &bootSignature(uint8_t first = 0x55, uint8_t second = 0xAA) {
        bytes[blockSize - 2] = first;
        bytes[blockSize - 1] = second;
        return *this;
    }
    // A GPT header in block at, naming the alternate header's block.
    Image &gptHeader(size_t at, uint64_t alternate) {
        std::memcpy(&bytes[at * blockSize], "EFI PART", 8);
        // A GPT header keeps the alternate header's block number at offset 32 as eight
        // little-endian bytes. For block 1 of a 512-byte image that is byte 544.
        putLe(bytes, at * blockSize + 32, alternate, 8);
        return *this;
    }
    Bytes block(size_t at) const {
        return Bytes(bytes.begin() + long(at * blockSize),
                     bytes.begin() + long((at + 1) * blockSize));
    }

    size_t blockSize;
    Bytes bytes;
};

// Works on its own copy, so the image passed in stays as the baseline. It overwrites without
// growing: offset plus the length of with must lie within bytes.
Bytes replaced(Bytes bytes, size_t offset, const Bytes &with) {
    std::copy(with.begin(), with.end(), bytes.begin() + long(offset));
    return bytes;
}

// The closing zero is left out, so "DEADDEAD" gives exactly eight bytes.
Bytes bytesOfText(const char *text) { return Bytes(text, text + std::strlen(text)); }

// The fixture: the simulated controller, a controller device holding its
// transports and one logical drive below it whose volume lives in the
// simulated controller.
class LogicalDriveConfigTest : public ControllerTest {
protected:
    LogicalDriveConfigTest()
        : root((new Standin::Root)->GetSharedThis()),
          arrayController(newArrayController("K1", controllerAddress())),
          drive(new LogicalDrive(3, volumeLunAddress())) {
        // The order of attachment gives the drive a controller above it. A drive on its own
        // forwards no controller commands.
        root->AddDevice(arrayController);
        arrayController->AddDevice(drive);
    }

    // A simulated controller with nothing recorded yet, in place of the old one.
    void freshController() {
        // ctrl has to be pointed at the new object, since the old one is replaced. The command
        // cache is reset along with it, so that an answer obtained from the old controller does
        // not serve the next row.
        ctrl = &kernel.emplaceDevice<Sim::SimArrayController>(CISS_NODE);
        resetCommandCache();
    }
    // A fresh simulated controller whose volume is image as setUp leaves it.
    Image freshVolume(Image image, const std::function<void(Image &)> &setUp) {
        // Returns the image as it was before the routine ran, which the tests use as the baseline
        // for what may change.
        freshController();
        setUp(image);
        useImage(image);
        return image;
    }
    void useImage(const Image &image) {
        ctrl->setVolumeImage(VOLUME_LUN_BYTES, image.bytes, uint32_t(image.blockSize));
        // The block size attribute is set only for sizes other than 512, which the drive assumes
        // by itself. It is not taken away again, so a test that uses both sizes must start with
        // 512.
        if (image.blockSize != 512)
            setText(*drive, LD::ATTR_NAME_BLOCK_SIZE, std::to_string(image.blockSize));
    }
    Bytes volume() const { return ctrl->volumeImage(VOLUME_LUN_BYTES); }
    // Counts from the last freshController on, because the record of commands lives in the
    // simulated controller.
    size_t writes() const { return ctrl->commandsFor(WRITE_16).size(); }
    // The start blocks of the volume commands of one opcode, in order.
    std::vector<uint64_t> blocksOf(uint8_t opcode) const {
        std::vector<uint64_t> out;
        for (const Sim::SimControllerCommand &command : ctrl->commandsFor(opcode)) {
            uint64_t block = 0;
            // The start block is big-endian, so each step shifts the earlier bytes up by eight
            // bits. Seven zeros followed by 7 give block 7.
            for (size_t i = 2; i < 10; ++i)
                block = (block << 8) | command.cdb[i];
            out.push_back(block);
        }
        return out;
    }
    // The pass-through request fails. (A CHECK CONDITION on a volume's block
    // command is not seen as a failure by the CISS block transport.)
    static Sim::SimReportFault failedTransfer() {
        // The error is one of the request itself, EIO, so the transport sees a failed transfer and
        // not merely a SCSI status.
        Sim::SimReportFault fault;
        fault.error = EIO;
        return fault;
    }

    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> arrayController;
    Common::shared_ptr<LogicalDrive> drive;
};

} // namespace

// --- configuration revision ---------------------------------------------------------------

TEST_F(LogicalDriveConfigTest, RevisionStampFollowsTheFirstRuleThatHolds) {
    // A little-endian value written into the record.
    struct Put {
        // width is in bytes: {16, 1000, 8} stores 1000 in bytes 16 to 23.
        size_t offset;
        uint64_t value;
        size_t width;
    };
    struct Row {
        const char *name;
        std::vector<const char *> features; // controller attributes set true
        std::vector<Put> record;
        uint8_t revision;
    };
    const Put bigSize = {16, 1000, 8};
    // The rows go down by revision, and many also carry marks of lower rules to prove the order.
    // The first sets the 4K RAID feature, worth 17 alone, and 3 in byte 274, worth 16, yet gets
    // 20. The value 0x09 in byte 26 has bits 3 and 0 set and gives 14, the result of bit 3, while
    // 0x01 gives 13. A size of 2^32 blocks is the first that 32 bits cannot hold.
    const std::vector<Row> rows = {
        {"drive write cache policy wins over everything",
         {"ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT", "ATTR_NAME_4K_RAID_SUPPORTED"},
         {{274, 3, 1}, {26, 0x09, 1}, {16, 1ull << 40, 8}},
         20},
        {"SSD caching cache line",
         {"ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED"},
         {bigSize},
         19},
        {"NVMe configuration", {"ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION"}, {bigSize}, 18},
        {"4K RAID", {"ATTR_NAME_4K_RAID_SUPPORTED", "ATTR_NAME_ENCRYPTION_SUPPORTED"}, {}, 17},
        {"LU cache write policy 3", {"ATTR_NAME_ENCRYPTION_SUPPORTED"}, {{274, 3, 1}}, 16},
        {"encryption", {"ATTR_NAME_ENCRYPTION_SUPPORTED"}, {{26, 0x08, 1}}, 15},
        {"volume alignment", {}, {{88, 1, 1}, {26, 0x08, 1}}, 15},
        {"more unit flags bit 3", {}, {{26, 0x09, 1}}, 14},
        {"more unit flags bit 0", {}, {{26, 0x01, 1}, {87, 0x02, 1}}, 13},
        {"logical drive property bit 2", {}, {{87, 0x04, 1}}, 13},
        {"logical drive property bit 1", {}, {{87, 0x02, 1}}, 11},
        {"fast parity initialisation", {}, {{28, 0x01, 1}}, 11},
        // RAID 0 over two drives.
        {"needs 64-bit fields",
         {},
         {{30, 0xFFFF, 2}, {6, 2, 1}, {16, 1ull << 33, 8}, {50, 128, 2}, {98, 0x03, 1}},
         10},
        {"more blocks than 32 bits address", {}, {{16, 1ull << 32, 8}}, 9},
        {"32 sectors over 65535 cylinders",
         {},
         {{44, 32, 1}, {30, 0xFFFF, 2}, {16, 1000, 8}, {114, 0x03, 1}},
         8},
        {"two spares", {}, {{114, 0x03, 1}}, 7},
        {"one spare, a size", {}, {{114, 0x01, 1}, {16, 5, 8}}, 5},
        {"nothing at all", {}, {}, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Common::shared_ptr<Schema::ArrayController> controller =
            newArrayController("K9", controllerAddress());
        for (const char *feature : row.features) {
            // Adding 10 skips "ATTR_NAME_", so "ATTR_NAME_4K_RAID_SUPPORTED" is given the value
            // "ATTR_VALUE_4K_RAID_SUPPORTED_TRUE".
            std::string value = std::string("ATTR_VALUE_") + (feature + 10) + "_TRUE";
            setText(*controller, feature, value);
        }
        Bytes record(1024, 0);
        // The bytes to be stamped start with values that no row expects, so one left unwritten is
        // noticed.
        record[84] = 7;
        record[85] = 7;
        record[86] = 7;
        record[82] = 99;
        for (const Put &put : row.record)
            putLe(record, put.offset, put.value, put.width);
        Common::copy_ptr<unsigned char> config = heldBytes(record);
        LimitTransport transport(128);
        // The record is changed in place; there is no return value to check.
        LogicalDrive::stampConfigurationRevision(controller, transport, config);
        Bytes after = bytesOf(config);
        EXPECT_EQ(row.revision, after[82]);
        // Bytes 84 to 86 get the same three values in each row, whichever revision was chosen.
        EXPECT_EQ((Bytes{0, 0, 8}), Bytes(after.begin() + 84, after.begin() + 87));
        // Nothing else changes.
        after[82] = record[82];
        // With the four stamped bytes put back, the whole record must equal the input, which rules
        // out a write anywhere else.
        after[84] = record[84];
        after[85] = record[85];
        after[86] = record[86];
        EXPECT_EQ(record, after);
    }

    // A feature reported as false does not count.
    Common::shared_ptr<Schema::ArrayController> controller =
        newArrayController("K9", controllerAddress());
    // The attribute is present but its value ends in _FALSE, so a test for mere presence would
    // wrongly give 20. With a record of zeros no other rule holds and the result is the lowest
    // revision, 4.
    setText(*controller, "ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT",
            "ATTR_VALUE_DRIVE_WRITE_CACHE_POLICY_SUPPORT_FALSE");
    Common::copy_ptr<unsigned char> config = heldBytes(Bytes(1024, 0));
    LimitTransport transport(128);
    LogicalDrive::stampConfigurationRevision(controller, transport, config);
    EXPECT_EQ(4, config.get()[82]);
}

TEST_F(LogicalDriveConfigTest, RevisionStampReadsTheExtendedSpareMapOnlyInsideTheRecord) {
    struct Row {
        const char *name;
        uint16_t mapOffset;
        size_t bufferSize;
        uint8_t revision;
    };
    // 256 drives: a 32-byte map at the offset held in bytes 252-253.
    const Row rows[] = {
        {"inside the record", 600, 1024, 7},
        {"ends at the record's end", 992, 1024, 7},
        {"past the record's end", 993, 1024, 4},
        {"past the record in a longer buffer", 1000, 2048, 4},
        {"offset 0: no extended map", 0, 1024, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes record(row.bufferSize, 0);
        putLe(record, 252, row.mapOffset, 2);
        record[114] = 0x03; // the fixed map is not read for 256 drives
        if (row.mapOffset != 0) {
            // One spare in the first byte of the map and one in the last, so two are counted only
            // if the whole map is read.
            record[row.mapOffset] = 0x01;
            // For offset 993 the last byte would be 1024, just outside the buffer, so the index is
            // held at 1023.
            record[std::min<size_t>(row.mapOffset + 31, record.size() - 1)] |= 0x80;
        }
        Common::copy_ptr<unsigned char> config = heldBytes(record);
        LimitTransport transport(256);
        // With a null controller no feature can apply, and the record alone decides.
        LogicalDrive::stampConfigurationRevision(Core::DevicePtr(), transport, config);
        EXPECT_EQ(row.revision, config.get()[82]);
    }
    // A record too short to be a configuration record is left alone.
    Common::copy_ptr<unsigned char> tiny = heldBytes(Bytes(100, 0x11));
    LimitTransport transport(128);
    LogicalDrive::stampConfigurationRevision(Core::DevicePtr(), transport, tiny);
    // At 100 bytes the record does contain bytes 82 to 86, so it is the length check that keeps
    // them from being stamped.
    EXPECT_EQ(Bytes(100, 0x11), bytesOf(tiny));
}

// --- time stamps --------------------------------------------------------------------------

TEST_F(LogicalDriveConfigTest, TimeStampsPackTheLocalTime) {
    // The installed clock reads 2024-03-05 14:07:09, local time being UTC.
    TestUtil::FakeTime time;
    // Starting with all bits set shows that the old value is replaced and not merely combined with
    // the new one.
    uint32_t minute = 0xFFFFFFFF;
    LogicalDrive::packDateTimeToMinute(minute);
    // 0x1FF has nine bits set, while the field on top of the time has room for six.
    uint32_t second = LogicalDrive::packDateTimeToSecond(0x1FF);
    // From the top: 12 bits of year, 4 of month, 5 of day, 5 of hour and 6 of minute, which fill
    // the 32 bits.
    EXPECT_EQ(2024u, minute >> 20);
    EXPECT_EQ(3u, (minute >> 16) & 0xF); // 1 to 12
    EXPECT_EQ(5u, (minute >> 11) & 0x1F);
    EXPECT_EQ(14u, (minute >> 6) & 0x1F);
    EXPECT_EQ(7u, minute & 0x3F);

    // This stamp holds seconds but no year. From the bottom: 6 bits each for second and minute, 5
    // each for hour and day, 4 for the month and 6 for the caller's value.
    EXPECT_EQ(9u, second & 0x3F);
    EXPECT_EQ(7u, (second >> 6) & 0x3F);
    EXPECT_EQ(14u, (second >> 12) & 0x1F);
    EXPECT_EQ(5u, (second >> 17) & 0x1F);
    EXPECT_EQ(2u, (second >> 22) & 0xF); // 0 to 11
    EXPECT_EQ(0x3Fu, second >> 26);      // the low 6 bits of 0x1FF

    // Each reading is the clock's time then.
    time.advanceMilliseconds(61000);
    // 61 seconds after 14:07:09 it is 14:08:10, so both the minute and the second move.
    LogicalDrive::packDateTimeToMinute(minute);
    EXPECT_EQ(8u, minute & 0x3F);
    EXPECT_EQ(10u, LogicalDrive::packDateTimeToSecond(0) & 0x3F);
}

// --- boot signature and GPT headers through the block transport ------------------------------

TEST_F(LogicalDriveConfigTest, BootSignatureInvalidatedAndRestoredGivesBlockZeroBack) {
    // 512 comes first because useImage does not take the block size attribute away again.
    const size_t sizes[] = {512, 4096};
    for (size_t blockSize : sizes) {
        SCOPED_TRACE(blockSize);
        const Image image = freshVolume(Image(4, blockSize), [](Image &i) { i.bootSignature(); });
        EXPECT_TRUE(drive->hasBootSignature());

        EXPECT_TRUE(drive->invalidateBootSignature());
        // Only the last two bytes of block 0 change, to DE AD; the rest of the volume must stay as
        // it was.
        EXPECT_EQ(replaced(image.bytes, blockSize - 2, {0xDE, 0xAD}), volume());
        EXPECT_FALSE(drive->hasBootSignature());
        // Invalidating twice changes nothing more and writes nothing.
        size_t before = writes();
        // Having nothing to invalidate is a success, not a failure.
        EXPECT_TRUE(drive->invalidateBootSignature());
        EXPECT_EQ(before, writes());

        EXPECT_TRUE(drive->restoreBootSignature());
        EXPECT_EQ(image.bytes, volume());
        EXPECT_TRUE(drive->hasBootSignature());
        // One write for the invalidation and one for the restoration, both to block 0. The
        // repeated invalidation adds none.
        EXPECT_EQ((std::vector<uint64_t>{0, 0}), blocksOf(WRITE_16));
    }
}

TEST_F(LogicalDriveConfigTest, BootRoutinesLeaveBlocksWithoutTheirMarkAlone) {
    // The pattern carries neither the boot signature nor the mark of an invalidated one, so both
    // routines succeed without writing.
    Image plain(2);
    useImage(plain);
    EXPECT_FALSE(drive->hasBootSignature());
    EXPECT_TRUE(drive->invalidateBootSignature());
    EXPECT_TRUE(drive->restoreBootSignature());
    EXPECT_EQ(0u, writes());
    EXPECT_EQ(plain.bytes, volume());
}

TEST_F(LogicalDriveConfigTest, GptHeadersInvalidatedWhereTheyCarryTheirSignature) {
    struct Row {
        const char *name;
        std::function<void(Image &)> setUp;
        std::vector<uint64_t> written;
        std::function<Bytes(const Image &)> expected;
    };
    // As long as "EFI PART", so it covers the signature and leaves the rest of the header,
    // including the alternate's block number, in place.
    const Bytes dead = bytesOfText("DEADDEAD");
    // The alternate is found only through the primary header. It is left alone when its block
    // lacks the signature, when the primary names block 0 although block 7 holds a header, and
    // when the named block 99 lies outside the eight blocks. The call still succeeds in each of
    // these cases.
    const std::vector<Row> rows = {
        {"no GPT header", [](Image &) {}, {}, [](const Image &i) { return i.bytes; }},
        {"primary and alternate",
         [](Image &i) { i.gptHeader(1, 7).gptHeader(7, 1); },
         {1, 7},
         [dead](const Image &i) { return replaced(replaced(i.bytes, 512, dead), 7 * 512, dead); }},
        {"alternate without its signature",
         [](Image &i) { i.gptHeader(1, 6); },
         {1},
         [dead](const Image &i) { return replaced(i.bytes, 512, dead); }},
        {"no alternate named",
         [](Image &i) { i.gptHeader(1, 0).gptHeader(7, 1); },
         {1},
         [dead](const Image &i) { return replaced(i.bytes, 512, dead); }},
        {"alternate past the volume",
         [](Image &i) { i.gptHeader(1, 99); },
         {1},
         [dead](const Image &i) { return replaced(i.bytes, 512, dead); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Image image = freshVolume(Image(8), row.setUp);
        EXPECT_TRUE(drive->invalidateGptHeaders());
        // The order is compared too: the primary header is written before the alternate.
        EXPECT_EQ(row.written, blocksOf(WRITE_16));
        EXPECT_EQ(row.expected(image), volume());
    }
}

TEST_F(LogicalDriveConfigTest, ClearingGptHeadersZerosBlockOneAndTheAlternateHeader) {
    struct Row {
        const char *name;
        uint16_t number;
        std::function<void(Image &)> setUp;
        std::vector<uint64_t> written;
    };
    // Unlike invalidation, clearing zeros block 1 even without a GPT header, and zeros the
    // alternate block without asking for a signature there: block 6 holds only the pattern. The
    // alternate's number is believed only when block 1 has the header signature. An unknown drive
    // number counts as success with nothing written.
    const std::vector<Row> rows = {
        {"no GPT header: block 1 only", 3, [](Image &) {}, {1}},
        {"GPT header with alternate", 3, [](Image &i) { i.gptHeader(1, 6); }, {1, 6}},
        {"GPT header without alternate", 3, [](Image &i) { i.gptHeader(1, 0); }, {1}},
        {"alternate named without a GPT header",
         3,
         [](Image &i) { putLe(i.bytes, 512 + 32, 6, 8); },
         {1}},
        {"no drive of that number", 4, [](Image &i) { i.gptHeader(1, 6); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Image image = freshVolume(Image(8), row.setUp);
        // Static, so it searches the tree below root for the drive with that number; the fixture's
        // drive is number 3.
        EXPECT_TRUE(LogicalDrive::clearGptHeaders(root, row.number));
        EXPECT_EQ(row.written, blocksOf(WRITE_16));
        Bytes expected = image.bytes;
        // Whole blocks become zero, not just the signatures, so the expected image is built from
        // the list of written blocks.
        for (uint64_t block : row.written)
            expected = replaced(expected, size_t(block) * 512, Bytes(512, 0));
        EXPECT_EQ(expected, volume());
    }
}

TEST_F(LogicalDriveConfigTest, FailedBlockWritesAreReportedAndFailedReadsWriteNothing) {
    struct Row {
        const char *name;
        uint8_t failingOpcode;
        std::function<bool(LogicalDrive &)> run;
        bool answer;
        size_t writes;
    };
    // A failed write gives false, but a failed read looks like a block without its mark: nothing
    // is written and the invalidating calls answer true. After a failed write of the primary GPT
    // header the alternate is still written, hence two writes with the answer false.
    const std::vector<Row> rows = {
        {"boot signature write", WRITE_16,
         [](LogicalDrive &d) { return d.invalidateBootSignature(); }, false, 1},
        {"boot signature read", READ_16,
         [](LogicalDrive &d) { return d.invalidateBootSignature(); }, true, 0},
        {"presence test read", READ_16, [](LogicalDrive &d) { return d.hasBootSignature(); }, false,
         0},
        {"GPT primary write", WRITE_16, [](LogicalDrive &d) { return d.invalidateGptHeaders(); },
         false, 2},
        {"GPT primary read", READ_16, [](LogicalDrive &d) { return d.invalidateGptHeaders(); },
         true, 0},
        {"GPT clear write", WRITE_16,
         [this](LogicalDrive &) { return LogicalDrive::clearGptHeaders(root, 3); }, false, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The image carries the boot signature and both GPT headers, so each routine would have
        // something to write if its reads succeeded.
        freshVolume(Image(8), [](Image &i) { i.bootSignature().gptHeader(1, 7).gptHeader(7, 1); });
        // Queued after freshVolume, which replaces the controller the fault has to sit in.
        ctrl->queueVolumeFault(row.failingOpcode, failedTransfer());
        EXPECT_EQ(row.answer, row.run(*drive));
        EXPECT_EQ(row.writes, writes());
    }
}

// --- block 0 through the controller's commands --------------------------------------------------

TEST_F(LogicalDriveConfigTest, FirstBlockCommandsUseTheRecordsBlockSize) {
    struct Row {
        const char *name;
        uint16_t blockSize;
        bool lengthInBytes;
        Bytes signatureBytes; // bytes 440-443 as read
        bool writes;
        uint16_t transferLength;
    };
    // The transfer length is 1 when it counts blocks, or the block size when it is in bytes. One
    // byte other than zero among 440 to 443 counts as a signature and prevents the write. A block
    // size of 520 is not handled: no command is sent and the call still answers true.
    const Row rows[] = {
        {"512, transfer count 1", 512, false, Bytes(4, 0), true, 1},
        {"4096, length in bytes", 4096, true, Bytes(4, 0), true, 4096},
        {"512, length in bytes", 512, true, Bytes(4, 0), true, 512},
        {"signature already set", 512, false, Bytes{0, 0, 0, 1}, false, 1},
        {"other block size", 520, false, Bytes(4, 0), false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController();
        Bytes block =
            replaced(pattern(row.blockSize == 4096 ? 4096 : 512, 3), 440, row.signatureBytes);
        // The reply is tied to parameter 0 and drive 3, so a read with other values would not get
        // this block.
        ctrl->setBmicReply(0x20, 0, 3, block);
        ctrl->acceptBmicWrite(0x30);
        Bytes record(1024, 0);
        // The record holds the signature little-endian, as 78 56 34 12 in bytes 0 to 3.
        putLe(record, 0, 0x12345678, 4);
        putLe(record, 24, row.blockSize, 2);

        EXPECT_TRUE(
            LogicalDrive::writeDiskSignature(controller, 3, row.lengthInBytes, heldBytes(record)));
        std::vector<SimBmicCommand> reads = ctrl->bmicCommandsFor(0x20);
        std::vector<SimBmicCommand> written = ctrl->bmicCommandsFor(0x30);
        // An unsupported size must not even lead to a read, so the whole command record has to be
        // empty.
        if (row.blockSize != 512 && row.blockSize != 4096) {
            EXPECT_TRUE(ctrl->bmicCommands().empty());
            continue;
        }
        ASSERT_EQ(1u, reads.size());
        EXPECT_EQ(3, reads[0].driveIndex);
        EXPECT_EQ(0u, reads[0].parameter);
        EXPECT_EQ(row.transferLength, reads[0].transferLength);
        if (!row.writes) {
            EXPECT_TRUE(written.empty());
            continue;
        }
        ASSERT_EQ(1u, written.size());
        EXPECT_EQ(row.transferLength, written[0].transferLength);
        // The signature arrives in the block most significant byte first, the reverse of its order
        // in the record. The other bytes are written back as they were read.
        EXPECT_EQ(replaced(block, 440, {0x12, 0x34, 0x56, 0x78}), written[0].dataOut);
    }
}

TEST_F(LogicalDriveConfigTest, ZeroingTheFirstBlockWritesZerosAndReportsAFailedWrite) {
    struct Row {
        const char *name;
        bool readFails;
        bool writeFails;
        bool answer;
        size_t writes;
    };
    // The outcome is uneven on purpose: a failed read ends the call with true and nothing written,
    // and only a failed write is reported as false.
    const Row rows[] = {
        {"read and write", false, false, true, 1},
        {"failed read: nothing written", true, false, true, 0},
        {"failed write", false, true, false, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController();
        ctrl->setBmicReply(0x20, pattern(4096, 5));
        ctrl->acceptBmicWrite(0x30);
        // Not an answer that calls for a retry.
        if (row.readFails)
            ctrl->queueBmicAnswer(0x20, SimBmicAnswer::checkCondition(3, 0x11, 0));
        if (row.writeFails)
            ctrl->queueBmicAnswer(0x30, SimBmicAnswer::checkCondition(3, 0x0C, 0));
        Bytes record(1024, 0);
        putLe(record, 24, 4096, 2);
        // Drive 7 is not the fixture's drive; the routine goes by the number it is given.
        EXPECT_EQ(row.answer, LogicalDrive::zeroFirstBlock(controller, 7, heldBytes(record)));
        std::vector<SimBmicCommand> written = ctrl->bmicCommandsFor(0x30);
        ASSERT_EQ(row.writes, written.size());
        EXPECT_EQ(1u, ctrl->bmicCommandsFor(0x20).size()); // no retries of the read
        if (!written.empty()) {
            // The block read before was a pattern, so these zeros cannot come from the reply.
            // Their count follows the 4096 in the record, while the transfer length stays 1.
            EXPECT_EQ(Bytes(4096, 0), written[0].dataOut);
            EXPECT_EQ(1, written[0].transferLength);
            EXPECT_EQ(7, written[0].driveIndex);
        }
    }
}

// --- configuration deletion and SSD caching removal ------------------------------------------

TEST_F(LogicalDriveConfigTest, DeletingTheConfigurationWritesTheRecordWithoutAssignedDrives) {
    const Bytes record = pattern(1024, 21);
    // 0x50 reads the configuration record of drive 3 and 0x51 writes it back.
    ctrl->setBmicReply(0x50, 0, 3, record);
    ctrl->acceptBmicWrite(0x51);
    Core::OperationReturn result = drive->deleteConfiguration();
    EXPECT_TRUE(result.isSuccess());
    std::vector<SimBmicCommand> sets = ctrl->bmicCommandsFor(0x51);
    ASSERT_EQ(1u, sets.size());
    EXPECT_EQ(3, sets[0].driveIndex);
    // Only bytes 10 and 11 are cleared. The rest goes back as it was read, so the routine has to
    // read before it writes.
    EXPECT_EQ(replaced(record, 10, {0, 0}), sets[0].dataOut);

    struct Row {
        const char *name;
        uint8_t failingOpcode;
        size_t sets;
    };
    // A failed read must stop the call, since there would be no record to send back.
    const Row rows[] = {{"failed read: nothing written", 0x50, 0}, {"failed write", 0x51, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController();
        resetCommandCache();
        ctrl->setBmicReply(0x50, record);
        ctrl->acceptBmicWrite(0x51);
        // Sense key 5 has to come through to the caller as the text "5", whichever of the two
        // commands failed.
        ctrl->queueBmicAnswer(row.failingOpcode, SimBmicAnswer::checkCondition(5, 0x26, 0));
        Core::OperationReturn failed = drive->deleteConfiguration();
        EXPECT_FALSE(failed.isSuccess());
        EXPECT_EQ("5", failed.getAttributeAsString(
                           Interface::KORALMod::OperationReturn::ATTR_NAME_SCSI_SENSE_KEY));
        EXPECT_EQ(row.sets, ctrl->bmicCommandsFor(0x51).size());
    }
}

TEST_F(LogicalDriveConfigTest, SsdCacheRemovalAddressesTheCacheVolumeAndReportsFailures) {
    struct Row {
        const char *name;
        const char *association; // null: none
        bool cacheRemovalMode;
        bool fails;
        bool primary;
        std::vector<uint32_t> parameters;
        bool success;
    };
    // The parameter holds the mode in its upper 16 bits, 2 or 3, and the number of the cache
    // volume in the lower ones: (2 << 16) | 9 is 0x20009. A primary volume uses the number from
    // its cache LUN attribute, the cache volume its own number, 3. The return value tells whether
    // the drive was the primary volume and stays true when the removal fails; the failure shows
    // only in result.
    const Row rows[] = {
        {"primary volume, mode 2",
         "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN",
         true,
         false,
         true,
         {(2u << 16) | 9},
         true},
        {"primary volume, mode 3",
         "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN",
         false,
         false,
         true,
         {(3u << 16) | 9},
         true},
        {"cache volume: its own number",
         "ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN",
         true,
         false,
         false,
         {(2u << 16) | 3},
         true},
        {"no association", nullptr, true, false, false, {}, true},
        {"failed removal",
         "ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN",
         true,
         true,
         true,
         {(2u << 16) | 9},
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        freshController();
        ctrl->acceptBmicWrite(0xC0);
        if (row.fails)
            ctrl->queueBmicAnswer(0xC0, SimBmicAnswer::checkCondition(5, 0x26, 0));
        // The drive is shared by the rows, so the association left by the previous one has to go
        // first.
        drive->removeAttribute(LD::ATTR_NAME_CACHING_ASSOCIATION);
        if (row.association != nullptr)
            setText(*drive, LD::ATTR_NAME_CACHING_ASSOCIATION, row.association);
        // Set in each row, also where it must not be used: the cache volume's row would show 9 if
        // its own number were ignored.
        setText(*drive, LD::ATTR_NAME_CACHE_LUN, "9");

        Core::OperationReturn result;
        EXPECT_EQ(row.primary, drive->removeSsdCacheAssociation(row.cacheRemovalMode, result));
        // Without an association no command is sent, and the untouched result counts as success.
        EXPECT_EQ(row.success, result.isSuccess());
        std::vector<uint32_t> parameters;
        for (const SimBmicCommand &command : ctrl->bmicCommandsFor(0xC0)) {
            parameters.push_back(command.parameter);
            EXPECT_TRUE(command.write);
            EXPECT_EQ(1, command.driveIndex & 0xFF);
            // The command carries no data of interest, but it does send a block of 512 zeros.
            EXPECT_EQ(Bytes(512, 0), command.dataOut);
        }
        EXPECT_EQ(row.parameters, parameters);
    }
}
