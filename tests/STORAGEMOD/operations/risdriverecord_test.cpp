#include "risdriverecord.h"

#include "STORAGEMOD/operations/drivesanitizetestsupport.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SanitizeTest;

namespace {

void putBigEndian(Bytes &bytes, size_t offset, uint64_t value, size_t width) {
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
        bytes[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

// A configuration area of blocks x blockSize bytes with a valid record:
// index byte, signature, version, length (the whole area), serial number,
// the drive's table entry (when the area holds it) and the CRC.
struct Area {
    uint32_t blocks = 48;
    uint16_t blockSize = 512;
    uint8_t index = 2;
    uint16_t version = 9;
    long length = -1; // not negative: stored instead of the area's size
    std::string serial = "PZNTA0ARH8Z5";
    uint8_t box = 1;
    uint8_t bay = 7;

    Bytes bytes() const {
        Bytes area(size_t(blocks) * blockSize, 0);
        area[0] = index;
        const char *signature = "NVZA_RIS";
        for (size_t i = 0; i < 8; ++i)
            area[16 + i] = uint8_t(signature[i]);
        putBigEndian(area, 24, version, 2);
        const uint32_t stored = length < 0 ? uint32_t(area.size()) : uint32_t(length);
        putBigEndian(area, 40, stored, 4);
        for (size_t i = 0; i < serial.size() && 4232 + i < area.size(); ++i)
            area[4232 + i] = uint8_t(serial[i]);
        const size_t entry = 21296 + 32 * size_t(index);
        if (entry + 32 <= area.size()) {
            for (size_t i = 0; i < 20; ++i)
                area[entry + i] = uint8_t('A' + i);
            area[entry + 21] = box;
            area[entry + 22] = bay;
        }
        if (stored >= 16 && stored <= area.size())
            putBigEndian(area, 8, crc32(0L, area.data() + 16, uInt(stored - 16)), 4);
        return area;
    }
};

Bytes identifyLocating(uint64_t startLba, uint32_t blocks, uint16_t blockSize, uint8_t vtx = 0) {
    Bytes reply(3072, 0);
    BmicTest::putLe(reply, 2, blockSize, 2);
    BmicTest::putLe(reply, 130, startLba, 8);
    BmicTest::putLe(reply, 138, blocks, 4);
    reply[1221] = vtx;
    return reply;
}

class RisDriveRecordTest : public SanitizeBench {
protected:
    // The drive answers the reads of the area from startLba, perCommand
    // blocks each, the failing one (counted from 0; -1 none) with an error.
    void answerReads(const Bytes &area, uint64_t startLba, uint32_t blockSize, uint32_t perCommand,
                     long failing = -1) {
        const size_t bytes = size_t(perCommand) * blockSize;
        uint8_t scratch[1];
        for (size_t i = 0; i * bytes < area.size(); ++i) {
            const uint64_t lba = startLba + i * perCommand;
            Sim::CissReply reply = dataReply(
                Bytes(area.begin() + long(i * bytes), area.begin() + long((i + 1) * bytes)));
            if (long(i) == failing)
                reply = checkCondition(3, 0x11, 0);
            if (lba > 0xFFFFFFFFull)
                answer(SCSIRead16(lba, scratch, uint32_t(bytes), uint16_t(blockSize)), reply);
            else
                answer(SCSIRead10(uint32_t(lba), scratch, uint32_t(bytes), uint16_t(blockSize)),
                       reply);
            if (long(i) == failing)
                break;
        }
    }
    // The READ commands the drive received: opcode and block count.
    std::vector<std::string> readsSent() const {
        std::vector<std::string> out;
        for (const Bytes &cdb : driveCdbs()) {
            if (cdb.empty() || (cdb[0] != 0x28 && cdb[0] != 0x88))
                continue;
            const unsigned count =
                cdb[0] == 0x28 ? (cdb[7] << 8 | cdb[8]) : (cdb[12] << 8 | cdb[13]);
            out.push_back(std::string(cdb[0] == 0x28 ? "R10x" : "R16x") + std::to_string(count));
        }
        return out;
    }
};

std::vector<std::string> times(size_t n, const std::string &text) {
    return std::vector<std::string>(n, text);
}

} // namespace

TEST_F(RisDriveRecordTest, ReadsAndChecksTheArea) {
    struct Row {
        const char *name;
        Area area;
        uint64_t startLba;
        uint8_t vtx;
        bool answered;
        std::vector<std::string> reads;
        bool valid;
    };
    Area wide;
    Area twelve;
    twelve.blocks = 12;
    Area badOld = wide;
    badOld.version = 8;
    Area badNew = wide;
    badNew.version = 260;
    Area newest = wide;
    newest.version = 259;
    Area longer = wide;
    longer.length = long(48 * 512 + 1);
    Area shortLength = wide;
    shortLength.length = 15;
    const Row rows[] = {
        {"48 blocks in commands of 8", wide, 100, 0, true, times(6, "R10x8"), true},
        {"12 blocks one by one", twelve, 100, 0, true, times(12, "R10x1"), true},
        {"across 32 bits",
         twelve,
         0xFFFFFFFFull,
         0,
         true,
         {"R10x1", "R16x1", "R16x1", "R16x1", "R16x1", "R16x1", "R16x1", "R16x1", "R16x1", "R16x1",
          "R16x1", "R16x1"},
         true},
        {"vtx support", wide, 100, 1, false, {}, false},
        {"version 8", badOld, 100, 0, true, times(6, "R10x8"), false},
        {"version 260", badNew, 100, 0, true, times(6, "R10x8"), false},
        {"version 259", newest, 100, 0, true, times(6, "R10x8"), true},
        {"length beyond the area", longer, 100, 0, true, times(6, "R10x8"), false},
        {"length below the signature", shortLength, 100, 0, true, times(6, "R10x8"), false},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        const Bytes area = row.area.bytes();
        ctrl->setBmicReply(
            SanitizeTest::IDENTIFY_DRIVE,
            identifyLocating(row.startLba, row.area.blocks, row.area.blockSize, row.vtx));
        if (row.answered)
            answerReads(area, row.startLba, row.area.blockSize, row.area.blocks % 8 == 0 ? 8 : 1);
        RisDriveRecord record(driveDevice);
        EXPECT_EQ(row.valid, record.isValid()) << row.name;
        EXPECT_EQ(row.reads, readsSent()) << row.name;
        EXPECT_EQ(row.answered ? row.area.index : 0xFF, record.index()) << row.name;
    }
}

TEST_F(RisDriveRecordTest, FactsOfAValidRecord) {
    Area area;
    ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE,
                       identifyLocating(64, area.blocks, area.blockSize));
    answerReads(area.bytes(), 64, area.blockSize, 8);
    RisDriveRecord record(driveDevice->GetSharedThis());
    ASSERT_TRUE(record.isValid());
    EXPECT_EQ("PZNTA0ARH8Z5", record.getText());
    EXPECT_EQ(2, record.index());
    EXPECT_EQ(1, record.entryValue1());
    EXPECT_EQ(7, record.entryValue2());
    EXPECT_EQ("ABCDEFGHIJKLMNOPQRST", record.entryText());
    const std::vector<Sim::SimBmicCommand> sent =
        ctrl->bmicCommandsFor(SanitizeTest::IDENTIFY_DRIVE);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(uint32_t(DRIVE_NUMBER) << 24, sent[0].parameter);
}

TEST_F(RisDriveRecordTest, SerialNumberTexts) {
    struct Row {
        std::string stored;
        std::string expected;
    };
    const Row rows[] = {
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {std::string("ABC\0DEF", 7), "ABC"},
        {"", ""},
    };
    for (const Row &row : rows) {
        freshController(row.expected);
        Area area;
        area.serial = row.stored;
        Bytes bytes = area.bytes();
        // Characters after the 16 of the field are not part of it.
        bytes[4232 + 16] = 'Z';
        putBigEndian(bytes, 8, crc32(0L, bytes.data() + 16, uInt(bytes.size() - 16)), 4);
        ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE,
                           identifyLocating(0, area.blocks, area.blockSize));
        answerReads(bytes, 0, area.blockSize, 8);
        RisDriveRecord record(driveDevice);
        EXPECT_TRUE(record.isValid()) << row.expected;
        EXPECT_EQ(row.expected, record.getText());
    }
}

// What keeps a record from being valid after the reads: a changed byte, a
// failed read (the rest stays zero), a failed identify (no area located).
TEST_F(RisDriveRecordTest, DamagedOrMissingAreas) {
    Area area;
    Bytes changed = area.bytes();
    changed[5000] ^= 0x01;
    ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE,
                       identifyLocating(0, area.blocks, area.blockSize));
    answerReads(changed, 0, area.blockSize, 8);
    EXPECT_FALSE(RisDriveRecord(driveDevice).isValid());

    freshController("failed read");
    ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE,
                       identifyLocating(0, area.blocks, area.blockSize));
    answerReads(area.bytes(), 0, area.blockSize, 8, 3);
    RisDriveRecord partly(driveDevice);
    EXPECT_FALSE(partly.isValid());
    EXPECT_EQ(4u, readsSent().size());
    EXPECT_EQ(0, partly.entryValue1()); // the table lies in the part never read

    freshController("failed identify");
    allowUnansweredRequests("the controller has no identify reply");
    RisDriveRecord none(driveDevice);
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(0xFF, none.index());
    EXPECT_EQ("", none.getText());
    EXPECT_TRUE(readsSent().empty());
    EXPECT_EQ("", none.entryText());

    // Not a physical drive: nothing is sent.
    freshController("not a drive");
    RisDriveRecord notADrive(Core::DevicePtr(controllerDevice).get());
    EXPECT_FALSE(notADrive.isValid());
    EXPECT_TRUE(ctrl->commands().empty());
}

// Size and block size come from the drive: an area whose product is beyond
// the bound, or would not even fit in 32 bits, is neither allocated nor read.
TEST_F(RisDriveRecordTest, AreaSizeFromTheDriveIsBounded) {
    struct Row {
        const char *name;
        uint32_t blocks;
        uint16_t blockSize;
    };
    const Row rows[] = {
        {"largest product", 0xFFFFFFFFu, 0xFFFF},
        {"one block beyond the bound", RisDriveRecord::MAX_RECORD_SIZE / 512 + 1, 512},
        {"zero block size", 16, 0},
        {"no blocks", 0, 512},
    };
    for (const Row &row : rows) {
        freshController(row.name);
        ctrl->setBmicReply(SanitizeTest::IDENTIFY_DRIVE,
                           identifyLocating(0, row.blocks, row.blockSize));
        RisDriveRecord record(driveDevice);
        EXPECT_FALSE(record.isValid()) << row.name;
        EXPECT_EQ(0xFF, record.index()) << row.name;
        EXPECT_TRUE(readsSent().empty()) << row.name;
    }
}
