/*
 * Checks the decoding of the "$IPL" table from a ROM image, and the reordering of boot entries and
 * of 8-byte boot records, against byte arrays built by hand. A test either puts an image into a
 * fake /dev/mem and lets BootOrder load it, or writes straight into the static tables of BootOrder
 * and BootUtils before calling them. Those statics outlive a test, so the fixture resets them
 * before each one. Firmware reads and writes are refused here, so the tests look for changes in
 * the memory tables while the calls that had to save them return false.
 */
#include "bootutils.h"

#include "sim/fakefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Core::SysMod::BootOrder;
using Core::SysMod::BootUtils;
using Core::SysMod::IPLTable;

// These strings serve both ways: the decoder stores them as an entry's typeName, getBootOrder
// lists them, and setFirstBootDevice takes one to choose the entry to move.
const char *const FLOPPY = "ATTR_VALUE_BOOT_DEVICE_ORDER_FLOPPY";
const char *const PXE = "ATTR_VALUE_BOOT_DEVICE_ORDER_PXE";
const char *const CONTROLLER = "ATTR_VALUE_BOOT_DEVICE_ORDER_TSYCONTROLLER";
const char *const UNKNOWN = "ATTR_VALUE_BOOT_DEVICE_ORDER_UNKNOWN_DEVICE";

typedef std::vector<uint8_t> Bytes;

// One 16-byte ROM IPL entry.
void putEntry(Bytes &rom, size_t at, uint16_t type, uint16_t text, uint8_t devfn, uint8_t bus) {
    std::memset(&rom[at], 0x5A, 16); // unused bytes are not read
    // The type and the text offset are stored low byte first, so 0x0280 becomes the bytes 0x80,
    // 0x02.
    rom[at] = uint8_t(type);
    rom[at + 1] = uint8_t(type >> 8);
    rom[at + 8] = uint8_t(text);
    rom[at + 9] = uint8_t(text >> 8);
    // The device is in the upper five bits and the function in the lower three: (3 << 3) | 1 is
    // 0x19 and must decode to device 3, function 1.
    rom[at + 10] = devfn;
    rom[at + 11] = bus;
}

// Copies the terminating zero too, since the decoder reads a text up to a zero or the end of the
// image. The image must have room for text.size() + 1 bytes from at.
void putText(Bytes &rom, size_t at, const std::string &text) {
    std::memcpy(&rom[at], text.c_str(), text.size() + 1);
}

// A 64 KB ROM image with "$IPL" at an odd offset and three entries.
Bytes threeEntryRom() {
    Bytes rom(0x10000, 0);
    const size_t table = 0x2341;
    std::memcpy(&rom[table], "$IPL", 4);
    // Entries start right after the four signature bytes and are 16 bytes apart: 0x2345, 0x2355,
    // 0x2365, with the terminator at 0x2375. Text offsets count from the start of the image.
    putEntry(rom, table + 4, 0x0001, 0x8000, 0x00, 0);
    putEntry(rom, table + 20, 0x0280, 0x8040, (3 << 3) | 1, 0x21);
    putEntry(rom, table + 36, 0x0010, 0x8080, (0x1F << 3) | 7, 0x80);
    putEntry(rom, table + 52, 0x0000, 0x8030, 0, 0); // ends the table
    putEntry(rom, table + 68, 0x0003, 0x8030, 0, 0); // never read
    putText(rom, 0x8000, "Floppy Drive (A:)");
    putText(rom, 0x8040, "Embedded LOM 1 Port 1");
    putText(rom, 0x8080, "Embedded RAID 1");
    return rom;
}

// Turns the list into a std::vector so that one EXPECT_EQ can compare a whole boot order, its
// length and sequence included.
std::vector<std::string> names(Common::list<std::string> list) {
    std::vector<std::string> out;
    for (Common::list<std::string>::iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    return out;
}

// Gives each test the same starting state: 256 zero record bytes not yet marked as read, an order
// table whose first byte names no entry, and no decoded IPL table.
class BootTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(BootUtils::m_records, 0, sizeof(BootUtils::m_records));
        // The length counts bytes, not records: 256 is the full set of 32 records of 8 bytes.
        BootUtils::m_recordsLength = 256;
        BootUtils::m_bRecordsValid = false;
        std::memset(BootOrder::m_THYIPLTable, 0, sizeof(BootOrder::m_THYIPLTable));
        BootOrder::m_THYIPLTable[0] = 0xFF;
        BootOrder::m_THYIPLTableLength = 16;
        // With these flags and the map cleared, a test cannot be answered from what an earlier one
        // loaded.
        BootOrder::m_bootDevicesTableValid = false;
        BootOrder::m_bOrderTableRead = false;
        BootOrder::m_systemIPLTable.clear();
    }

    // The fake memory device with the ROM image in the system ROM segment.
    void installRom(const Bytes &rom) {
        // One megabyte is just enough: the segment starts at 0xF0000 and a 0x10000-byte image ends
        // at 0x100000. A larger image would be copied past the end of the string.
        std::string memory(0x100000, '\0');
        std::memcpy(&memory[0xF0000], rom.data(), rom.size());
        // A failed ASSERT in a helper leaves only the helper; the calling test goes on without the
        // ROM.
        ASSERT_TRUE(fs.writeFile("/dev/mem", memory));
    }

    // Writes one record in its stored layout: the id high byte first in bytes 0 to 3, the slot in
    // byte 4, and a tag in byte 7 by which a test can follow the record when it moves. Bytes 5 and
    // 6 keep their values.
    static void setRecord(uint32_t index, uint32_t id, uint8_t slot, uint8_t tag) {
        uint8_t *r = BootUtils::m_records + index * 8;
        r[0] = uint8_t(id >> 24);
        r[1] = uint8_t(id >> 16);
        r[2] = uint8_t(id >> 8);
        r[3] = uint8_t(id);
        r[4] = slot;
        r[7] = tag;
    }
    // The tags in table order show where each of the 32 records ended up.
    static std::vector<uint8_t> recordTags() {
        std::vector<uint8_t> tags;
        for (int i = 0; i < 32; ++i)
            tags.push_back(BootUtils::m_records[i * 8 + 7]);
        return tags;
    }

    Sim::FakeFs fs;
};

TEST_F(BootTablesTest, RomIplTableIsReadFromPhysicalMemory) {
    installRom(threeEntryRom());
    BootOrder::load();
    IPLTable::Table &table = BootOrder::m_systemIPLTable;
    ASSERT_EQ(3u, table.size());

    struct Row {
        uint64_t key;
        uint16_t type;
        uint8_t bus, device, function;
        const char *typeName;
        const char *description;
    };
    const Row rows[] = {
        {0, 0x0001, 0, 0, 0, FLOPPY, "Floppy Drive (A:)"},
        {1, 0x0280, 0x21, 3, 1, PXE, "Embedded LOM 1 Port 1"},
        {2, 0x0010, 0x80, 0x1F, 7, CONTROLLER, "Embedded RAID 1"},
    };
    // The map key is the entry's position in the ROM table, counted from 0, and the terminator
    // gets no key. The description comes from following the entry's text offset.
    for (const Row &row : rows) {
        IPLTable::Table::iterator it = table.find(row.key);
        ASSERT_TRUE(it != table.end()) << "entry " << row.key;
        EXPECT_EQ(row.type, it->second.deviceType) << "entry " << row.key;
        EXPECT_EQ(row.bus, it->second.bus) << "entry " << row.key;
        EXPECT_EQ(row.device, it->second.device) << "entry " << row.key;
        EXPECT_EQ(row.function, it->second.function) << "entry " << row.key;
        EXPECT_EQ(row.typeName, it->second.typeName) << "entry " << row.key;
        EXPECT_EQ(row.description, it->second.description) << "entry " << row.key;
    }
}

TEST_F(BootTablesTest, IplDecoderStaysInsideTheImage) {
    struct Row {
        const char *name;
        Bytes rom;
        size_t entries;
        std::string lastTypeName;
        std::string lastDescription;
    };
    std::vector<Row> rows;
    {
        Bytes rom(0x10000, 0);
        putEntry(rom, 0x100, 0x0001, 0, 0, 0);
        rows.push_back({"no signature", rom, 0, "", ""});
    }
    {
        Bytes rom(0x10000, 0);
        std::memcpy(&rom[0x40], "$IPL", 4);
        putEntry(rom, 0x44, 0x0000, 0, 0, 0);
        // This valid entry must stay unread, because a type of 0 ends the table even in first
        // place.
        putEntry(rom, 0x54, 0x0001, 0, 0, 0);
        rows.push_back({"first entry empty", rom, 0, "", ""});
    }
    {
        Bytes rom(0x10000, 0);
        std::memcpy(&rom[0xFFEC], "$IPL", 4); // entries from 0xFFF0: one fits exactly
        // The entry takes 0xFFF0 to 0xFFFF, and its text offset points at its own last four bytes.
        // The letters must be written after putEntry, which fills all 16 bytes with 0x5A.
        putEntry(rom, 0xFFF0, 0x0042, 0xFFFC, 0, 0);
        rom[0xFFFC] = 'A';
        rom[0xFFFD] = 'B';
        rom[0xFFFE] = 'C';
        rom[0xFFFF] = 'D'; // no terminator: the text ends with the image
        rows.push_back({"last entry at the end, unknown type", rom, 1, UNKNOWN, "ABCD"});
    }
    {
        Bytes rom(0x10000, 0);
        std::memcpy(&rom[0xFFED], "$IPL", 4); // entries from 0xFFF1: none fits
        putEntry(rom, 0xFFF0, 0x0101, 0, 0, 0);
        rom[0xFFF1] = 0x01;
        rows.push_back({"entry past the end", rom, 0, "", ""});
    }
    {
        Bytes rom(0x10000, 0);
        std::memcpy(&rom[0x10], "$IPL", 4);
        // Eighteen entries fit, but only the first sixteen may be taken. The sixteenth, k == 15,
        // alone has type 0x0580, so finding PXE under key 15 shows that decoding stopped at the
        // right one.
        for (int k = 0; k < 18; ++k)
            putEntry(rom, 0x14 + 16 * k, uint16_t(0x0500 + (k == 15 ? 0x80 : 5)), 0x9000, 0, 0);
        putText(rom, 0x9000, "USB");
        rows.push_back({"at most sixteen entries", rom, 16, PXE, "USB"});
    }
    {
        Bytes rom(0x20, 0);
        std::memcpy(&rom[0], "$IPL", 4);
        // The first entry ends at 0x14; a second would need bytes up to 0x24, past the 0x20 in the
        // image. An offset outside the image gives an empty description but keeps the entry.
        putEntry(rom, 4, 0x0002, 0x1234, 0, 0); // text offset outside a short image
        rows.push_back(
            {"short image, text outside", rom, 1, "ATTR_VALUE_BOOT_DEVICE_ORDER_HD", ""});
    }
    for (const Row &row : rows) {
        IPLTable::Table table;
        // The decoder is called directly with the image's size, so images of other lengths can be
        // tried without a memory device.
        BootOrder::parseSystemIPLTable(row.rom.data(), row.rom.size(), table);
        ASSERT_EQ(row.entries, table.size()) << row.name;
        if (row.entries == 0)
            continue;
        IPLTable::Table::iterator last = table.find(row.entries - 1);
        ASSERT_TRUE(last != table.end()) << row.name;
        EXPECT_EQ(row.lastTypeName, last->second.typeName) << row.name;
        EXPECT_EQ(row.lastDescription, last->second.description) << row.name;
    }
}

TEST_F(BootTablesTest, BootOrderNamesEachEntryOnce) {
    installRom(threeEntryRom());
    // The firmware's order is refused on this platform: the IPL table's own
    // order, each entry with its own name.
    EXPECT_EQ((std::vector<std::string>{FLOPPY, PXE, CONTROLLER}),
              names(BootOrder::getBootOrder()));
    EXPECT_FALSE(BootOrder::setFirstBootDevice(PXE)) << "an unknown order is never written";
    // The refused call must leave the table as SetUp made it: 0xFF, then fifteen zeros.
    const uint8_t initial[16] = {0xFF};
    EXPECT_EQ(0, std::memcmp(initial, BootOrder::m_THYIPLTable, 16));

    // An order the firmware gave: each byte names the entry it indexes;
    // 0xFF and indexes the table lacks give nothing.
    const uint8_t order[16] = {2, 0xFF, 0, 9, 1, 2};
    std::memcpy(BootOrder::m_THYIPLTable, order, 16);
    // Only five bytes are in use, so the sixth, another 2, is ignored: 2 gives the controller,
    // 0xFF nothing, 0 the floppy, 9 nothing and 1 PXE.
    BootOrder::m_THYIPLTableLength = 5;
    // Marks the bytes set above as an order that was read, which setFirstBootDevice needs before
    // it changes anything.
    BootOrder::m_bOrderTableRead = true;
    EXPECT_EQ((std::vector<std::string>{CONTROLLER, FLOPPY, PXE}),
              names(BootOrder::getBootOrder()));
    EXPECT_FALSE(BootOrder::setFirstBootDevice(PXE)) << "the write is refused";
    // PXE is entry 1, found at position 4. It goes to the front, the four bytes before it move
    // back by one, and the byte beyond the length in use stays.
    const uint8_t moved[16] = {1, 2, 0xFF, 0, 9, 2};
    EXPECT_EQ(0, std::memcmp(moved, BootOrder::m_THYIPLTable, 16));
    EXPECT_FALSE(BootOrder::m_bootDevicesTableValid);
}

TEST_F(BootTablesTest, WithoutRomTheBootOrderIsEmpty) {
    EXPECT_TRUE(names(BootOrder::getBootOrder()).empty()) << "no memory device";
    EXPECT_TRUE(BootOrder::m_systemIPLTable.empty());
    // An empty result still counts as a finished read.
    EXPECT_TRUE(BootOrder::m_bootDevicesTableValid);
}

TEST_F(BootTablesTest, EntryAtClampsAndFillsAnEmptyTable) {
    IPLTable::Table table;
    // Asking an empty table for an entry adds a blank one under EMPTY_TABLE_KEY, so the returned
    // reference has something to refer to.
    IPLTable::_IPL_TABLE_ENTRY &stand = IPLTable::entryAt(table, 3);
    EXPECT_TRUE(stand.typeName.empty());
    ASSERT_EQ(1u, table.size());
    EXPECT_TRUE(table.find(IPLTable::EMPTY_TABLE_KEY) != table.end());

    table.clear();
    table[0].typeName = "zero";
    table[1].typeName = "one";
    table[2].typeName = "two";
    EXPECT_EQ("one", IPLTable::entryAt(table, 1).typeName);
    // An index past the end gives the last entry and adds nothing to the map.
    EXPECT_EQ("two", IPLTable::entryAt(table, 200).typeName);
    EXPECT_EQ(3u, table.size());
}

TEST_F(BootTablesTest, MoveToFrontKeepsTheOtherBytesInOrder) {
    for (int i = 0; i < 16; ++i)
        BootOrder::m_THYIPLTable[i] = uint8_t(i == 0 ? 0xFF : i - 1);
    // The argument is a position, not an entry number: position 3 holds 2, so 2 comes first and
    // only positions 0 to 2 shift.
    BootOrder::moveToFront(3);
    const uint8_t expected[16] = {2, 0xFF, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    EXPECT_EQ(0, std::memcmp(expected, BootOrder::m_THYIPLTable, 16));
}

TEST_F(BootTablesTest, RefusedReadLeavesNoRecordToMatch) {
    // Nothing serves the boot controller order: its 256 zero bytes are no
    // records, so not even slot 0 with id 0 is the boot controller.
    struct Row {
        uint8_t slot;
        uint32_t id;
        bool first;
    };
    const Row rows[] = {
        {0, 0, false}, {1, 0, false}, {0, 0x103C3245, false}, {3, 0x103C3245, false}};
    for (const Row &row : rows)
        EXPECT_EQ(row.first, BootUtils::isFirstBootRecord(row.slot, row.id))
            << "slot " << int(row.slot) << " id " << row.id;
    EXPECT_TRUE(BootUtils::m_bRecordsValid);
    EXPECT_EQ(0, BootUtils::m_recordsLength);
    // Only records within m_recordsLength are compared, so with a length of 0 the zero bytes in
    // memory match nothing.
    EXPECT_EQ(uint32_t(BootUtils::NOT_FOUND), BootUtils::findRecord(0, 0));
    std::string text;
    EXPECT_EQ(0u, BootUtils::firstRecordId(text));
    EXPECT_EQ("0", text);
}

TEST_F(BootTablesTest, RecordsMatchBySlotAndBigEndianId) {
    // Marks the records as already read; otherwise the first lookup would try to read them and
    // leave the length at 0.
    BootUtils::m_bRecordsValid = true;
    setRecord(0, 0xFFFFFFFEu, 2, 1);
    setRecord(3, 0x11223344u, 5, 2);
    EXPECT_TRUE(BootUtils::isFirstBootRecord(2, 0xFFFFFFFEu));
    EXPECT_EQ(3u, BootUtils::findRecord(5, 0x11223344u));
    // The same id with its bytes reversed must not match.
    EXPECT_EQ(uint32_t(BootUtils::NOT_FOUND), BootUtils::findRecord(5, 0x44332211u));
    std::string text;
    EXPECT_EQ(0xFFFFFFFEu, BootUtils::firstRecordId(text));
    // The text is the id as a signed 32-bit decimal, so 0xFFFFFFFE reads as -2.
    EXPECT_EQ("-2", text);

    // Moving to the front needs a write, which is refused: false, the move
    // stays in memory, and the refused reload leaves no record in use.
    EXPECT_FALSE(BootUtils::setFirstBootRecord(5, 0x11223344u));
    // firstRecordId reads the bytes of record 0 even when m_recordsLength is 0, so it still shows
    // the move that isFirstBootRecord no longer sees.
    EXPECT_EQ(0x11223344u, BootUtils::firstRecordId(text));
    EXPECT_EQ(5, BootUtils::m_records[4]);
    EXPECT_FALSE(BootUtils::isFirstBootRecord(5, 0x11223344u));
    EXPECT_FALSE(BootUtils::setFirstBootRecord(9, 1)) << "no such record";
}

TEST_F(BootTablesTest, MoveRecordToFrontKeepsTheMarkerSecond) {
    for (int marker = 0; marker < 2; ++marker) {
        for (uint32_t i = 0; i < 32; ++i)
            setRecord(i, i == 1 && marker ? BootUtils::MARKER_ID : 0x1000 + i, uint8_t(i),
                      uint8_t(i));
        BootUtils::moveRecordToFront(5);
        std::vector<uint8_t> expected = {5, 0, 1, 2, 3, 4};
        // A record with MARKER_ID in position 1 keeps that place, so the old first record goes to
        // position 2 instead of 1.
        if (marker)
            expected = {5, 1, 0, 2, 3, 4};
        for (uint8_t i = 6; i < 32; ++i)
            expected.push_back(i);
        EXPECT_EQ(expected, recordTags()) << (marker ? "marker in record 1" : "no marker");
    }
}

TEST_F(BootTablesTest, AddRecordFillsTheNextFreeRecord) {
    EXPECT_EQ(0, BootUtils::addRecord(0x0A0B0C0Du, 4, 0x21, 0x22)) << "all-zero full set";
    // The arguments fill bytes 0 to 6 in order, the id high byte first, and addRecord itself sets
    // byte 7 to 1.
    const uint8_t record[8] = {0x0A, 0x0B, 0x0C, 0x0D, 4, 0x21, 0x22, 1};
    EXPECT_EQ(0, std::memcmp(record, BootUtils::m_records, 8));
    // Saved (the write is refused) and reloaded: the refused read leaves the
    // bytes in memory and no record in use.
    EXPECT_TRUE(BootUtils::m_bRecordsValid);
    EXPECT_EQ(0, BootUtils::m_recordsLength);
    // The refused reload set the length to 0, so the test puts back by hand the length each
    // following step needs.
    BootUtils::m_recordsLength = 256;
    EXPECT_EQ(uint16_t(BootUtils::SET_FULL), BootUtils::addRecord(1, 1, 1, 1))
        << "a full set with data in it";

    // Sixteen bytes are two records in use, so the new one gets index 2, at byte offset 16.
    BootUtils::m_recordsLength = 16;
    EXPECT_EQ(2, BootUtils::addRecord(0x01020304u, 6, 0, 0)) << "the record after those in use";
    const uint8_t third[8] = {0x01, 0x02, 0x03, 0x04, 6, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(third, BootUtils::m_records + 16, 8));

    BootUtils::m_recordsLength = 24;
    BootUtils::clearLastRecord();
    const uint8_t zeros[8] = {0};
    EXPECT_EQ(0, std::memcmp(zeros, BootUtils::m_records + 16, 8)) << "the third, last in use";
    EXPECT_EQ(0, std::memcmp(zeros, BootUtils::m_records + 31 * 8, 8));
}

} // namespace
