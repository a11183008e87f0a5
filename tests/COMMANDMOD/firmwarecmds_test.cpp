/*
 * Checks the firmware download commands for drives, enclosures and ATA drives by what they send.
 * Most tests build a command, read its command block or execute it against a scripted device that
 * keeps every request, and compare the recorded offsets, lengths and data with a table. The SG_IO
 * tests send the enclosure commands through the concrete device to a simulated kernel instead.
 * Pauses land in a shared record, so table tests that check them clear it before each row. The
 * last group runs downloads on real threads to check who takes the process-wide flash lock and
 * that chunks never overlap.
 */
#include "firmwarecmds.h"
#include "transport.h"

#include "COMMANDMOD/scsicmdtestsupport.h"
#include "sim/fakefs.h"
#include "sim/sim_sgio.h"
#include "sim/simkernel.h"
#include "simtest/simmachinetest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <scsi/sg.h>

using CommandModTest::Bytes;
using CommandModTest::Reply;
using CommandModTest::ScriptedScsiDevice;
using CommandModTest::Sent;

namespace {

// The waits of the command objects are recorded by the simulated machine
// (sleeps) instead of slept; downloads may run on several threads.
class FirmwareChunks : public Sim::SimMachineTest {};
class FirmwareSRecords : public Sim::SimMachineTest {};
class FirmwareRetries : public Sim::SimMachineTest {};
class FirmwareLock : public Sim::SimMachineTest {};

// An image whose bytes name their offset.
Bytes image(size_t size) {
    Bytes b(size);
    // The first term alone repeats every 256 bytes, so the data at 0 and at 4096 would look the
    // same. Adding i / 256 shifts each block: byte 0 is 0 and byte 4096 is 16, so a piece cut from
    // the wrong offset is noticed.
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(i * 13 + i / 256);
    return b;
}

// One S-record of the given number of characters (even, at least 6).
std::string srecord(size_t characters) {
    char count[3];
    // The count is the number of character pairs after the four characters of type and count. For
    // 40 characters it is 36 / 2 = 18, written "12". An odd size would be rounded down and leave
    // one character too many, and a size below 4 would wrap around.
    std::snprintf(count, sizeof(count), "%02X", unsigned((characters - 4) / 2));
    return std::string("S1") + count + std::string(characters - 4, '7');
}

// The offset and length fields of a WRITE BUFFER.
struct Piece {
    // Both fields are in bytes. The ATA commands count in blocks of 512, which ataPieces converts,
    // so both families share one kind of table.
    uint32_t offset;
    uint32_t length;
    bool operator==(const Piece &o) const { return offset == o.offset && length == o.length; }
};

// Lets a failed comparison of piece lists print offsets and lengths rather than raw bytes.
std::ostream &operator<<(std::ostream &out, const Piece &p) {
    return out << "(" << p.offset << ", " << p.length << ")";
}

// Reads three bytes with the highest first, so 01 23 45 gives 0x12345. The caller must make sure
// that at + 2 lies within the command block.
uint32_t field24(const Bytes &cdb, size_t at) {
    return (uint32_t(cdb[at]) << 16) | (uint32_t(cdb[at + 1]) << 8) | cdb[at + 2];
}

// The pieces sent, with their data checked against the image.
std::vector<Piece> writeBufferPieces(const std::vector<Sent> &sent, const Bytes &img) {
    std::vector<Piece> pieces;
    for (const Sent &s : sent) {
        Piece p = {field24(s.cdb, 3), field24(s.cdb, 6)};
        // The length announced in the command block and the bytes handed to the transport are set
        // separately, so they are compared here for every piece.
        EXPECT_EQ(p.length, s.dataLength);
        // Guards the iterators below, which must not be formed past the end of the image. Both
        // fields have at most 24 bits, so their sum cannot overflow.
        if (p.offset + p.length <= img.size()) {
            EXPECT_EQ(Bytes(img.begin() + p.offset, img.begin() + p.offset + p.length), s.dataOut)
                << "piece at " << p.offset;
        } else {
            ADD_FAILURE() << "piece beyond the image at " << p.offset;
        }
        // A piece that failed a check is still kept, so the caller's comparison shows the full
        // sequence that was sent.
        pieces.push_back(p);
    }
    return pieces;
}

// Rebuilds byte offsets and lengths from the ATA pass-through block, where the low and high bytes
// of each count are two positions apart: 10 and 12 for the offset, 6 and 8 for the length. An
// offset byte of 8 means 8 * 512 = 4096. The data itself is not compared here.
std::vector<Piece> ataPieces(const std::vector<Sent> &sent) {
    std::vector<Piece> pieces;
    for (const Sent &s : sent) {
        pieces.push_back({uint32_t(s.cdb[10] | (s.cdb[12] << 8)) * 512,
                          uint32_t(s.cdb[6] | (s.cdb[8] << 8)) * 512});
        EXPECT_EQ(pieces.back().length, s.dataLength);
    }
    return pieces;
}

// Builds a CHECK CONDITION answer with fixed-format sense. The information value goes into bytes 3
// to 6, highest byte first, so 0x00ABCDEF becomes 00 AB CD EF and must come back unchanged from
// getSenseInformation.
Reply checkCondition(uint8_t key, uint32_t information = 0) {
    Reply r;
    r.scsiStatus = 2;
    r.sense = Sim::fixedSense(key, 0x29, 0);
    r.sense[3] = uint8_t(information >> 24);
    r.sense[4] = uint8_t(information >> 16);
    r.sense[5] = uint8_t(information >> 8);
    r.sense[6] = uint8_t(information);
    return r;
}

// TASK SET FULL carries its meaning in the status alone, so no sense data is set.
Reply queueFull() {
    Reply r;
    r.scsiStatus = 0x28;
    return r;
}

} // namespace

// --- commands as data -------------------------------------------------------------

TEST(FirmwareCommands, CommandBlocks) {
    // The commands get raw pointers into this image, so it has to outlive them. The rows also
    // expect block.data to be that same pointer, which shows that the first piece is not copied.
    static Bytes img = image(12288);
    uint8_t *i = img.data();
    // The direction is 2 in rows that carry data to the device and 5 in rows without data.
    struct Row {
        const char *name;
        std::shared_ptr<ScsiCommand> command;
        Bytes cdb;
        uint32_t direction;
        uint32_t length;
        uint8_t *data;
    };
    // A chunked command shows only its first piece here: mode 7 with 10000 bytes and a chunk of
    // 4096 gives 00 10 00, while mode 5 ignores the chunk and gives 10000 as 00 27 10. ATA lengths
    // are in blocks, so 0x20000 bytes are 256 blocks, with 0 in byte 6 and 1 in byte 8. The ATA
    // constructor without a mode uses mode 3.
    const Row rows[] = {
        {"write buffer, whole image",
         std::make_shared<SCSIWriteBuffer>(5, i, 0x12345, 3),
         {0x3B, 0x05, 0x03, 0, 0, 0, 0x01, 0x23, 0x45, 0},
         2,
         0x12345,
         i},
        {"write buffer, mode of 16 bits",
         std::make_shared<SCSIWriteBuffer>(0x10E, i, 16, 0),
         {0x3B, 0x0E, 0, 0, 0, 0, 0, 0, 16, 0},
         2,
         16,
         i},
        {"write buffer, no data",
         std::make_shared<SCSIWriteBuffer>(15, nullptr, 0, 0),
         {0x3B, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         nullptr},
        {"drive, whole",
         std::make_shared<FlashPhysicalDriveFirmware>(5, i, 10000, 4096, 0),
         {0x3B, 0x05, 0, 0, 0, 0, 0x00, 0x27, 0x10, 0},
         2,
         10000,
         i},
        {"drive, first chunk",
         std::make_shared<FlashPhysicalDriveFirmware>(7, i, 10000, 4096, 2),
         {0x3B, 0x07, 0x02, 0, 0, 0, 0x00, 0x10, 0x00, 0},
         2,
         4096,
         i},
        {"drive, chunk larger than the image",
         std::make_shared<FlashPhysicalDriveFirmware>(14, i, 1000, 4096, 0),
         {0x3B, 0x0E, 0, 0, 0, 0, 0x00, 0x03, 0xE8, 0},
         2,
         1000,
         i},
        {"enclosure activate",
         std::make_shared<FlashSESFirmware>(15, nullptr, 0, 4096, 0),
         {0x3B, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0},
         5,
         0,
         nullptr},
        {"enclosure, buffer id",
         std::make_shared<FlashSESFirmware>(7, i, 8192, 4096, 9),
         {0x3B, 0x07, 0x09, 0, 0, 0, 0x00, 0x10, 0x00, 0},
         2,
         4096,
         i},
        {"ata microcode, whole",
         std::make_shared<SCSIATADownloadMicrocode>(7, i, 4096),
         {0x85, 0x0A, 0x06, 0, 7, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x92, 0},
         2,
         4096,
         i},
        {"ata drive, first chunk",
         std::make_shared<FlashATAPhysicalDriveFirmware>(i, 12288, 4096),
         {0x85, 0x0A, 0x06, 0, 3, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0x92, 0},
         2,
         4096,
         i},
        {"ata drive, mode 15 whole",
         std::make_shared<FlashATAPhysicalDriveFirmware>(15, i, 0x20000, 4096),
         {0x85, 0x0A, 0x06, 0, 15, 0, 0x00, 0, 0x01, 0, 0, 0, 0, 0, 0x92, 0},
         2,
         0x20000,
         i},
    };
    for (const Row &row : rows) {
        CommandBlock block;
        // Stops the test on a refusal, because the comparisons below read the block that this call
        // fills.
        ASSERT_TRUE(row.command->commandBlock(block)) << row.name;
        EXPECT_EQ(row.cdb, Bytes(block.cdb, block.cdb + block.cdbLength)) << row.name;
        EXPECT_EQ(row.direction, block.direction) << row.name;
        EXPECT_EQ(row.length, block.dataLength) << row.name;
        EXPECT_EQ(row.data, block.data) << row.name;
    }
}

// Checks the limits of setTransfer, which takes the length before the offset. Nothing is executed,
// so the 16 byte buffer can stand behind much larger lengths.
TEST(FirmwareCommands, TransferFields) {
    static uint8_t data[16];
    SCSIWriteBuffer buffer(7, data, 16, 1);
    EXPECT_TRUE(buffer.setTransfer(data, 0xFFFFFF, 0xFFFFFF));
    // 0x1000000 is the first value that needs 25 bits. Refused calls must leave the earlier
    // transfer in place, which is why the block read below still holds 0xFFFFFF in both fields.
    EXPECT_FALSE(buffer.setTransfer(data, 0x1000000, 0)); // nothing changed
    EXPECT_FALSE(buffer.setTransfer(data, 0, 0x1000000));
    CommandBlock block;
    buffer.commandBlock(block);
    EXPECT_EQ((Bytes{0x3B, 0x07, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}),
              Bytes(block.cdb, block.cdb + 10));
    EXPECT_EQ(0xFFFFFFu, buffer.request()->dataLength);
    ASSERT_NE(nullptr, buffer.request()->cdb); // the object's own CDB
    EXPECT_EQ(0x3B, buffer.request()->cdb[0]);
    EXPECT_EQ(10, buffer.request()->cdbLength);

    SCSIATADownloadMicrocode ata(3, data, 512);
    // 4096 bytes are 8 blocks for the length in byte 6, and 8192 bytes are 16 blocks for the
    // offset in byte 10.
    EXPECT_TRUE(ata.setTransfer(data, 4096, 8192));
    ata.commandBlock(block);
    EXPECT_EQ(8, block.cdb[6]);
    EXPECT_EQ(0, block.cdb[8]);
    EXPECT_EQ(16, block.cdb[10]);
    EXPECT_EQ(0, block.cdb[12]);
    // 0xFFFF blocks is the largest count that fits in two bytes. The bytes between the halves of
    // each count must stay 0.
    EXPECT_TRUE(ata.setTransfer(data, 0xFFFF * 512, 0xFFFF * 512));
    ata.commandBlock(block);
    EXPECT_EQ((Bytes{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF}), Bytes(block.cdb + 6, block.cdb + 13));
    // One block more than the limit needs a 17th bit and is refused rather than cut to 0.
    EXPECT_FALSE(ata.setTransfer(data, 0x10000 * 512, 0));
    EXPECT_FALSE(ata.setTransfer(data, 1000, 0)); // not whole blocks
    EXPECT_FALSE(ata.setTransfer(data, 512, 100));
}

// --- chunks ---------------------------------------------------------------------------------

TEST_F(FirmwareChunks, PiecesOfEachDownloader) {
    enum Kind { DRIVE, ENCLOSURE, ATA };
    // The pieces list includes the one the device fails, since it was sent, and nothing may follow
    // it. The sleeps are the pauses in the order they were recorded.
    struct Row {
        const char *name;
        Kind kind;
        int mode;
        uint32_t length;
        uint32_t chunk;
        int failAt; // the piece (0-based) the device fails; -1 none
        bool result;
        std::vector<Piece> pieces;
        std::vector<int> sleeps;
    };
    // 10000 bytes by 4096 give 4096 + 4096 + 1808. The same mode number can mean different things:
    // 7 is chunked for drives and enclosures but sends the whole image for ATA. Enclosure
    // downloads pause for 50 after each piece of full chunk size, even the last or a failed one,
    // but not after a shorter last piece. So both 10000 and 8192 bytes give two pauses.
    const Row rows[] = {
        {"drive 10000 by 4096",
         DRIVE,
         7,
         10000,
         4096,
         -1,
         true,
         {{0, 4096}, {4096, 4096}, {8192, 1808}},
         {}},
        {"drive 10000 by 5000", DRIVE, 1, 10000, 5000, -1, true, {{0, 5000}, {5000, 5000}}, {}},
        {"drive length equal to the chunk", DRIVE, 14, 4096, 4096, -1, true, {{0, 4096}}, {}},
        {"drive mode 6",
         DRIVE,
         6,
         3000,
         1024,
         -1,
         true,
         {{0, 1024}, {1024, 1024}, {2048, 952}},
         {}},
        {"drive whole mode 4", DRIVE, 4, 10000, 4096, -1, true, {{0, 10000}}, {}},
        {"drive stops at a failed piece",
         DRIVE,
         7,
         10000,
         4096,
         1,
         false,
         {{0, 4096}, {4096, 4096}},
         {}},
        {"drive last piece fails",
         DRIVE,
         7,
         10000,
         4096,
         2,
         false,
         {{0, 4096}, {4096, 4096}, {8192, 1808}},
         {}},
        {"enclosure 10000 by 4096",
         ENCLOSURE,
         7,
         10000,
         4096,
         -1,
         true,
         {{0, 4096}, {4096, 4096}, {8192, 1808}},
         {50, 50}},
        {"enclosure length equal to the chunk",
         ENCLOSURE,
         1,
         8192,
         4096,
         -1,
         true,
         {{0, 4096}, {4096, 4096}},
         {50, 50}},
        {"enclosure whole mode 5", ENCLOSURE, 5, 10000, 4096, -1, true, {{0, 10000}}, {}},
        // The failing piece is not retried (sense key 5) and ends the download.
        {"enclosure stops at a failed piece",
         ENCLOSURE,
         14,
         10000,
         4096,
         1,
         false,
         {{0, 4096}, {4096, 4096}},
         {50, 50}},
        {"ata 12288 by 4096",
         ATA,
         3,
         12288,
         4096,
         -1,
         true,
         {{0, 4096}, {4096, 4096}, {8192, 4096}},
         {}},
        {"ata 10240 by 4096",
         ATA,
         14,
         10240,
         4096,
         -1,
         true,
         {{0, 4096}, {4096, 4096}, {8192, 2048}},
         {}},
        {"ata whole mode 7", ATA, 7, 10240, 4096, -1, true, {{0, 10240}}, {}},
        {"ata stops at a failed piece", ATA, 3, 12288, 4096, 0, false, {{0, 4096}}, {}},
    };
    for (const Row &row : rows) {
        // The record belongs to the fixture and would otherwise carry the pauses of earlier rows
        // into this one.
        sleeps.clear();
        Bytes img = image(row.length);
        std::unique_ptr<ScsiCommand> command;
        if (row.kind == DRIVE)
            command.reset(
                new FlashPhysicalDriveFirmware(row.mode, img.data(), row.length, row.chunk, 0));
        else if (row.kind == ENCLOSURE)
            command.reset(new FlashSESFirmware(row.mode, img.data(), row.length, row.chunk, 0));
        else
            command.reset(
                new FlashATAPhysicalDriveFirmware(row.mode, img.data(), row.length, row.chunk));

        ScriptedScsiDevice device;
        int piece = 0;
        // Counts requests, not pieces. The two agree because sense key 5 is not retried, so each
        // piece is sent once. A failAt of -1 never matches and every request succeeds.
        device.responder = [&](const Sent &) {
            return piece++ == row.failAt ? checkCondition(5) : Reply();
        };
        EXPECT_EQ(row.result, command->execute(device)) << row.name;
        if (row.kind == ATA) {
            EXPECT_EQ(row.pieces, ataPieces(device.sent)) << row.name;
            // The pass-through block carries the download mode in byte 4, whereas WRITE BUFFER has
            // it in byte 1.
            for (const Sent &s : device.sent) {
                EXPECT_EQ(uint8_t(row.mode), s.cdb[4]) << row.name;
                EXPECT_EQ(2u, s.direction) << row.name;
            }
        } else {
            EXPECT_EQ(row.pieces, writeBufferPieces(device.sent, img)) << row.name;
            for (const Sent &s : device.sent)
                EXPECT_EQ(uint8_t(row.mode), s.cdb[1]) << row.name;
        }
        EXPECT_EQ(row.sleeps, sleeps.all()) << row.name;
    }
}

// Every row is refused before the device is touched. A download that began and then found a bad
// argument would leave part of an image on the device, so lengths, modes and records have to be
// checked first.
TEST_F(FirmwareChunks, RefusedWithoutSending) {
    enum Kind { DRIVE, ENCLOSURE, ATA };
    static Bytes img = image(10240);
    static std::string records = srecord(40) + "\r\n" + srecord(60) + "\r\n";
    // Only the first two characters of the second record are replaced, so its length and the
    // record after it stay right and the type is the sole fault.
    static std::string malformed =
        srecord(40) + "\r\n" + "X1" + srecord(60).substr(2) + "\r\n" + srecord(30) + "\r\n";
    // The count FF asks for 255 pairs, or 510 characters, but only four follow.
    static std::string pastTheEnd = srecord(40) + "\r\nS1FF0000";
    static std::string notHex = srecord(40) + "\r\nS1G0" + std::string(20, '0') + "\r\n";
    // Two CR LF pairs before the first record are refused, while PiecesOfWholeRecords accepts a
    // single pair there.
    static std::string tooManyLineEnds = "\r\n\r\n" + srecord(40);
    static std::string blank = "\r\n\r\n  \r\n";
    // Two pieces of good records, then one that is not a record: no piece
    // of the image may be sent.
    static std::string badTail;
    // The string is static, so a repeated run of the test in one process would otherwise append
    // the records again.
    if (badTail.empty()) {
        // The 150 records take 150 * 102 = 15300 characters and the first piece ends at 11322, so
        // the bad line lies behind the second piece. It is found in time only if the whole text is
        // checked before the first send.
        for (int i = 0; i < 150; ++i)
            badTail += srecord(100) + "\r\n";
        badTail += "garbage\r\n";
    }
    // The commands take a pointer to writable bytes, hence the const_cast. Pass only named
    // strings, as the pointer would dangle for a temporary.
    auto text = [](const std::string &s) {
        return reinterpret_cast<uint8_t *>(const_cast<char *>(s.data()));
    };
    struct Row {
        const char *name;
        Kind kind;
        int mode;
        uint8_t *data;
        uint32_t length;
        uint32_t chunk;
    };
    // Modes 263 and 270 are 256 + 7 and 256 + 14 and select S-records for enclosures; the drive
    // command refuses 263. The cut record row ends at 50: 42 characters for the first record and
    // its line end, then 8 of the 60 in the next. For ATA, 10240 is 20 blocks, but 10000 and 1000
    // are not multiples of 512. The 0x1000000 row claims more than the image holds, so it has to
    // be refused without reading the data.
    const Row rows[] = {
        {"drive mode 2", DRIVE, 2, img.data(), 10240, 4096},
        {"drive mode 263", DRIVE, 263, img.data(), 10240, 4096},
        {"drive chunk 0", DRIVE, 7, img.data(), 10240, 0},
        {"drive chunked, no image", DRIVE, 7, nullptr, 10240, 4096},
        {"drive chunked, empty image", DRIVE, 7, img.data(), 0, 4096},
        {"drive whole, length without an image", DRIVE, 5, nullptr, 10240, 4096},
        {"drive whole, beyond 24 bits", DRIVE, 5, img.data(), 0x1000000, 4096},
        {"enclosure mode 6", ENCLOSURE, 6, img.data(), 10240, 4096},
        {"enclosure mode 0", ENCLOSURE, 0, img.data(), 10240, 4096},
        {"enclosure chunk 0", ENCLOSURE, 7, img.data(), 10240, 0},
        {"enclosure s-records, malformed record", ENCLOSURE, 263, text(malformed),
         uint32_t(malformed.size()), 4096},
        {"enclosure s-records, record past the end", ENCLOSURE, 270, text(pastTheEnd),
         uint32_t(pastTheEnd.size()), 4096},
        {"enclosure s-records, count not hex", ENCLOSURE, 270, text(notHex),
         uint32_t(notHex.size()), 4096},
        {"enclosure s-records, three line ends first", ENCLOSURE, 270, text(tooManyLineEnds),
         uint32_t(tooManyLineEnds.size()), 4096},
        {"enclosure s-records, malformed after the first piece", ENCLOSURE, 263, text(badTail),
         uint32_t(badTail.size()), 4096},
        {"enclosure s-records, no record", ENCLOSURE, 263, text(blank), uint32_t(blank.size()),
         4096},
        {"enclosure s-records, empty", ENCLOSURE, 263, text(records), 0, 4096},
        {"enclosure s-records, cut record", ENCLOSURE, 263, text(records), 50, 4096},
        {"ata mode 1", ATA, 1, img.data(), 10240, 4096},
        {"ata mode 5", ATA, 5, img.data(), 10240, 4096},
        {"ata chunk 0", ATA, 3, img.data(), 10240, 0},
        {"ata image not whole blocks", ATA, 3, img.data(), 10000, 4096},
        {"ata chunk not whole blocks", ATA, 3, img.data(), 10240, 1000},
        {"ata whole image not whole blocks", ATA, 7, img.data(), 10000, 4096},
    };
    for (const Row &row : rows) {
        sleeps.clear();
        std::unique_ptr<ScsiCommand> command;
        if (row.kind == DRIVE)
            command.reset(
                new FlashPhysicalDriveFirmware(row.mode, row.data, row.length, row.chunk, 0));
        else if (row.kind == ENCLOSURE)
            command.reset(new FlashSESFirmware(row.mode, row.data, row.length, row.chunk, 0));
        else
            command.reset(
                new FlashATAPhysicalDriveFirmware(row.mode, row.data, row.length, row.chunk));
        CommandBlock block;
        // commandBlock must refuse as well, so a caller that only inspects the command sees the
        // same verdict as one that executes it.
        EXPECT_FALSE(command->commandBlock(block)) << row.name;
        ScriptedScsiDevice device;
        EXPECT_FALSE(command->execute(device)) << row.name;
        EXPECT_TRUE(device.sent.empty()) << row.name;
        EXPECT_TRUE(sleeps.all().empty()) << row.name;
        // A refusal is not reported as a transport or device error: the command still counts as
        // delivered with status 0. Only the false result of execute tells the caller.
        EXPECT_TRUE(command->isDelivered()) << row.name;
        EXPECT_EQ(0, command->getScsiStatus()) << row.name;
    }
}

// --- S-records ----------------------------------------------------------------------------------

TEST_F(FirmwareSRecords, PiecesOfWholeRecords) {
    struct Row {
        const char *name;
        std::string text;
        int mode;
        std::vector<Piece> pieces;
    };
    // With CR LF the records take 42 + 62 + 32 characters.
    const std::string three =
        srecord(40) + "\r\n" + srecord(60) + "\r\n" + srecord(30) + "\r\n"; // 136 characters
    // 111 records of 100 characters and CR LF reach 11264 characters.
    std::string longText;
    for (int i = 0; i < 150; ++i)
        longText += srecord(100) + "\r\n";
    std::string lineFeeds;
    // With a single line feed each record takes 201 characters. 56 of them reach 11256, just short
    // of 11264, so the 57th still belongs to the piece, and 120 records split into 57, 57 and 6.
    for (int i = 0; i < 120; ++i)
        lineFeeds += srecord(200) + "\n";
    // Pieces end between records and ignore the chunk size of 4096 passed below. A leading line
    // end is skipped, so that piece starts at offset 2, and padding after the last record is not
    // sent. The offset on the wire is the position in the text, not an address from a record.
    const Row rows[] = {
        {"three records", three, 263, {{0, 136}}},
        {"three records, mode 270", three, 270, {{0, 136}}},
        {"leading line end", "\r\n" + three, 263, {{2, 136}}},
        {"no line ends", srecord(40) + srecord(30), 263, {{0, 70}}},
        {"padding after the last record",
         three + "\r\n\r\n" + std::string(5, '\0'),
         263,
         {{0, 136}}},
        {"cut after the record that reaches 11264",
         longText,
         263,
         {{0, 111 * 102}, {111 * 102, 39 * 102}}},
        {"single line feeds",
         lineFeeds,
         270,
         {{0, 57 * 201}, {57 * 201, 57 * 201}, {114 * 201, 6 * 201}}},
    };
    for (const Row &row : rows) {
        sleeps.clear();
        Bytes img(row.text.begin(), row.text.end());
        FlashSESFirmware flash(row.mode, img.data(), uint32_t(img.size()), 4096, 0);
        CommandBlock block;
        // Before execute, the command block already describes the first piece, including an offset
        // other than 0.
        ASSERT_TRUE(flash.commandBlock(block)) << row.name;
        EXPECT_EQ(row.pieces[0].offset, field24(Bytes(block.cdb, block.cdb + 10), 3)) << row.name;
        EXPECT_EQ(row.pieces[0].length, block.dataLength) << row.name;

        ScriptedScsiDevice device;
        EXPECT_TRUE(flash.execute(device)) << row.name;
        EXPECT_EQ(row.pieces, writeBufferPieces(device.sent, img)) << row.name;
        // The 256 in the mode only selects the S-record format and must not reach the device: 263
        // is sent as 7 and 270 as 14.
        for (const Sent &s : device.sent)
            EXPECT_EQ(row.mode == 263 ? 0x07 : 0x0E, s.cdb[1]) << row.name;
        EXPECT_TRUE(sleeps.all().empty()) << row.name; // no pause between pieces
    }
}

// 300 records of 102 characters make pieces of 111, 111 and 78 records. The second answer fails
// with sense key 3, which is not retried, so the third piece must not go out and the sense of the
// failure must remain readable.
TEST_F(FirmwareSRecords, FailedPieceEndsTheDownload) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += srecord(100) + "\r\n";
    Bytes img(text.begin(), text.end());
    FlashSESFirmware flash(263, img.data(), uint32_t(img.size()), 4096, 0);
    ScriptedScsiDevice device;
    device.replies.push_back(Reply());
    device.replies.push_back(checkCondition(3, 0x00ABCDEF));
    EXPECT_FALSE(flash.execute(device));
    ASSERT_EQ(2u, device.sent.size()); // of three pieces
    EXPECT_EQ(0x00ABCDEFu, flash.getSenseInformation());
    EXPECT_EQ(3, flash.getSenseKey());
}

// --- retries of enclosure downloads
// ----------------------------------------------------------------

TEST_F(FirmwareRetries, UnitAttentionAndQueueFull) {
    // The script is answered first, one reply per attempt, and the standing reply covers every
    // attempt after it.
    struct Row {
        const char *name;
        std::vector<Reply> script; // then the standing answer
        Reply standing;
        bool result;
        size_t sends;
        size_t queueFullSleeps;
        uint32_t senseInformation;
    };
    // The transport reports a shorter sense length: every attempt must still
    // offer the whole buffer.
    Reply attention = checkCondition(6, 0x11);
    attention.overrideSenseLength = true;
    // If this reported length were carried into the next attempt, the device would be offered 18
    // bytes instead of 32. The loop over the sent requests checks for that.
    attention.senseLength = 18;
    Reply descriptorAttention;
    // Descriptor sense keeps the key in byte 1 rather than byte 2, so the retry works only if the
    // format is taken into account.
    descriptorAttention.scsiStatus = 2;
    descriptorAttention.sense = Sim::descriptorSense(6, 0x29, 0);
    Reply busy;
    // The command fails below the SCSI layer here, and such a failure ends the download after one
    // attempt.
    busy.lowLevelStatus = 16;
    // A unit attention allows ten retries: ten and then a good answer succeed on send 11, while an
    // eleventh fails the download. A full queue is tried 12001 times with a pause of 50 after
    // each, the last included. Both kinds may mix, and any other failure ends the download at
    // once. After a final success the sense information reads 0, not the 0x11 of an earlier
    // attempt.
    const Row rows[] = {
        {"unit attention every time", {}, attention, false, 11, 0, 0x11},
        {"task set full every time", {}, queueFull(), false, 12001, 12001, 0},
        {"another sense key", {}, checkCondition(3, 0x12345678), false, 1, 0, 0x12345678},
        {"not delivered", {}, busy, false, 1, 0, 0},
        {"two unit attentions, then good", {attention, attention}, Reply(), true, 3, 0, 0},
        {"descriptor sense unit attention", {descriptorAttention}, Reply(), true, 2, 0, 0},
        {"three full queues, then good",
         {queueFull(), queueFull(), queueFull()},
         Reply(),
         true,
         4,
         3,
         0},
        {"ten unit attentions, then good", std::vector<Reply>(10, attention), Reply(), true, 11, 0,
         0},
        {"mixed, then another failure",
         {attention, queueFull(), attention},
         checkCondition(5, 0x42),
         false,
         4,
         1,
         0x42},
    };
    for (const Row &row : rows) {
        sleeps.clear();
        Bytes img = image(2048);
        // Mode 5 sends the image in one piece, so there are no pauses between chunks and every
        // recorded pause comes from a full queue.
        FlashSESFirmware flash(5, img.data(), 2048, 4096, 0);
        ScriptedScsiDevice device;
        for (const Reply &r : row.script)
            device.replies.push_back(r);
        Reply standing = row.standing;
        device.responder = [standing](const Sent &) { return standing; };
        EXPECT_EQ(row.result, flash.execute(device)) << row.name;
        // The loop below uses the first request as its reference, so a wrong count ends the test
        // here.
        ASSERT_EQ(row.sends, device.sent.size()) << row.name;
        for (const Sent &s : device.sent) {
            if (s.cdb != device.sent[0].cdb || s.senseLength != 32u) {
                ADD_FAILURE() << row.name
                              << ": every attempt sends the same piece with the "
                                 "whole sense buffer";
                // One message is enough; a row can hold 12001 requests.
                break;
            }
        }
        EXPECT_EQ(std::vector<int>(row.queueFullSleeps, 50), sleeps.all()) << row.name;
        EXPECT_EQ(row.senseInformation, flash.getSenseInformation()) << row.name;
    }
}

// Sends the enclosure commands through ConcreteSCSIDevice, so that the SG_IO request itself can be
// checked. The device member is constructed before SetUp creates the node, so the node is there
// only by the time a command is executed.
class FirmwareOverSgIo : public Sim::SimMachineTest {
protected:
    void SetUp() override { ASSERT_TRUE(fs.deviceNode(NODE)); }

    static constexpr const char *NODE = "/dev/sg9";
    ConcreteSCSIDevice device{CommandModTest::sgAddress(NODE)};
};

TEST_F(FirmwareOverSgIo, UnitAttentionRetriedElevenTimes) {
    Sim::ScsiReply attention;
    attention.status = 2;
    attention.sense = Sim::fixedSense(6, 0x29, 0);
    // Byte 6 is the lowest byte of the information field, so the value read back is 0x77.
    attention.sense[6] = 0x77;
    // This answer stands for every SG_IO call, so only the command's own limit ends the retries.
    kernel.addDevice(NODE).on(SG_IO, Sim::answerSgIo(attention));

    Bytes img = image(1000);
    FlashSESFirmware flash(15, img.data(), 1000, 4096, 2);
    EXPECT_FALSE(flash.execute(device));
    ASSERT_EQ(11u, kernel.calls().size());
    for (const Sim::SimCall &call : kernel.calls()) {
        Sim::ScsiSent sent = Sim::decodeSgIo(call);
        // Buffer id 2 is in byte 2, and 03 E8 is the length of 1000. Mode 15 carries data here
        // because an image was given.
        EXPECT_EQ((Bytes{0x3B, 0x0F, 0x02, 0, 0, 0, 0x00, 0x03, 0xE8, 0}), sent.cdb);
        EXPECT_EQ(SG_DXFER_TO_DEV, sent.dxferDirection);
        EXPECT_EQ(img, sent.dataOut);
        EXPECT_EQ(32u, sent.senseCapacity);
    }
    // The execute reports the failure with the status and sense of the last attempt.
    EXPECT_EQ(2, flash.getScsiStatus());
    EXPECT_EQ(6, flash.getSenseKey());
    EXPECT_EQ(0x77u, flash.getSenseInformation());
}

// A retry inside a chunked download must repeat the same piece and then go on with the next one.
// The answers are expected in this order, one per call.
TEST_F(FirmwareOverSgIo, ChunksThenActivate) {
    Sim::SimDevice &sep = kernel.addDevice(NODE);
    Sim::ScsiReply good, attention;
    attention.status = 2;
    attention.sense = Sim::fixedSense(6, 0x29, 0);
    sep.expect(SG_IO, Sim::answerSgIo(good), "piece 1");
    sep.expect(SG_IO, Sim::answerSgIo(attention), "piece 2, unit attention");
    sep.expect(SG_IO, Sim::answerSgIo(good), "piece 2 again");
    sep.expect(SG_IO, Sim::answerSgIo(good), "piece 3");
    sep.expect(SG_IO, Sim::answerSgIo(good), "activate");

    Bytes img = image(10000);
    FlashSESFirmware flash(7, img.data(), 10000, 4096, 0);
    EXPECT_TRUE(flash.execute(device));
    // Without an image, mode 15 sends a command with no data phase.
    FlashSESFirmware activate(15, nullptr, 0, 4096, 0);
    EXPECT_TRUE(activate.execute(device));
    kernel.expectAllConsumed();
    ASSERT_EQ(5u, kernel.calls().size());
    // 4096 appears twice because the second piece is sent again after the unit attention.
    const uint32_t offsets[4] = {0, 4096, 4096, 8192};
    for (int i = 0; i < 4; ++i) {
        Sim::ScsiSent sent = Sim::decodeSgIo(kernel.calls()[i]);
        EXPECT_EQ(offsets[i], field24(sent.cdb, 3)) << "call " << i;
        // The last piece is the rest, 10000 - 8192 = 1808.
        EXPECT_EQ(i == 3 ? 1808u : 4096u, sent.dataOutLength) << "call " << i;
    }
    Sim::ScsiSent last = Sim::decodeSgIo(kernel.calls()[4]);
    EXPECT_EQ((Bytes{0x3B, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0}), last.cdb);
    EXPECT_EQ(SG_DXFER_NONE, last.dxferDirection);
    EXPECT_EQ(0u, last.dataOutLength);
    // One pause for each of the two full pieces. The retry adds none, and neither do the short
    // last piece and the activation.
    EXPECT_EQ((std::vector<int>{50, 50}), sleeps.all());
}

// --- the process-wide lock -----------------------------------------------------------------------

namespace {

// A device that notes how many chunk transfers are in flight at once.
class OverlapDevice : public ScriptedScsiDevice {
public:
    // Each download has its own device, but all of them count in the same two atomics, which must
    // outlive the devices.
    explicit OverlapDevice(std::atomic<int> &inFlight, std::atomic<int> &most)
        : m_inFlight(inFlight), m_most(most) {}
    bool sendSCSI(ScsiCommand &command) override {
        int now = ++m_inFlight;
        int seen = m_most.load();
        // Raises the maximum without a lock. If another thread changed it first, the exchange
        // fails and loads the new value into seen, and the loop ends once that value is at least
        // as large as now.
        while (now > seen && !m_most.compare_exchange_weak(seen, now)) {
        }
        // A real sleep, not a recorded one. It keeps the transfer in flight long enough for other
        // threads to run into it; without it an overlap could easily go unseen.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        bool result = ScriptedScsiDevice::sendSCSI(command);
        --m_inFlight;
        return result;
    }

private:
    std::atomic<int> &m_inFlight;
    std::atomic<int> &m_most;
};

} // namespace

// Three downloads of 20 chunks each compete for the lock while their devices count the transfers
// in flight.
TEST_F(FirmwareLock, ChunksOfParallelDownloadsNeverOverlap) {
    std::atomic<int> inFlight(0), most(0);
    Bytes img = image(4096 * 20);
    auto download = [&]() {
        OverlapDevice device(inFlight, most);
        FlashSESFirmware flash(7, img.data(), uint32_t(img.size()), 4096, 0);
        return flash.execute(device) && device.sent.size() == 20;
    };
    // The explicit policy forces a thread of its own. With the default policy the downloads could
    // be deferred and run one after another inside get, and an overlap could never occur.
    std::future<bool> a = std::async(std::launch::async, download);
    std::future<bool> b = std::async(std::launch::async, download);
    std::future<bool> c = std::async(std::launch::async, download);
    EXPECT_TRUE(a.get());
    EXPECT_TRUE(b.get());
    EXPECT_TRUE(c.get());
    // Exactly 1 also shows that the counter was reached, which a maximum of 0 would not.
    EXPECT_EQ(1, most.load());
    // 3 * 20 pauses: the image is a multiple of the chunk size, so the last piece of each download
    // is a full one and pauses too.
    EXPECT_EQ(60u, sleeps.all().size());
}

// The test holds flashMutex itself and sees which kinds of download still finish.
TEST_F(FirmwareLock, OnlyChunkedDownloadsTakeTheLock) {
    const std::string text = srecord(40) + "\r\n";
    Bytes records(text.begin(), text.end());
    Bytes img = image(8192);
    struct Row {
        const char *name;
        int mode;
        Bytes *data;
        bool locks;
    };
    const Row rows[] = {
        {"whole image", 5, &img, false},
        {"activate", 15, nullptr, false},
        {"s-records", 263, &records, false},
        {"chunks", 7, &img, true},
    };
    for (const Row &row : rows) {
        // Taken before the thread starts, so a chunked download cannot slip through first.
        FlashSESFirmware::flashMutex.lock();
        // The download needs another thread, because this one holds the mutex and would block
        // itself. Capturing the row by reference works because get is called before the loop moves
        // on.
        std::future<bool> done = std::async(std::launch::async, [&row]() {
            ScriptedScsiDevice device;
            FlashSESFirmware flash(row.mode, row.data ? row.data->data() : nullptr,
                                   row.data ? uint32_t(row.data->size()) : 0, 4096, 0);
            return flash.execute(device);
        });
        // A download held by the lock never ends while it is held, however long
        // it is given; one that does not take it ends, and its generous bound
        // is reached only when the lock holds it up after all.
        const std::chrono::milliseconds wait(row.locks ? 100 : 120000);
        const bool finishedWhileLocked = done.wait_for(wait) == std::future_status::ready;
        // Must come before get, which would otherwise wait forever for the chunked download.
        FlashSESFirmware::flashMutex.unlock();
        EXPECT_EQ(!row.locks, finishedWhileLocked) << row.name;
        // A download that was held up must still complete with success once the lock is free.
        EXPECT_TRUE(done.get()) << row.name;
    }
}
