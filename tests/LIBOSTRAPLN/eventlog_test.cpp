/*
 * Builds controller event log images byte by byte, decodes them and compares serial number, event
 * numbers, time stamps, texts and detail lines with expected values. The helpers form a chain:
 * logImage makes the header, putSlot and putSerial fill it, and decode or decodeOne fills the text
 * tables and runs the decoder. The text tables are global and shared by the tests, so a test that
 * empties them has to put them back. Images are cut to an exact size so that the bounds of the
 * decoder's reads are tested as well as its results.
 */
#include "eventlog.h"

#include "lcngordr.h"
#include "stringutils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace PLN = OSTRAPLN_PRIVATE;

namespace {

typedef std::vector<unsigned char> Image;

// One event slot as the controller writes it.
struct Slot {
    // The three codes select the texts: class, then subclass within the class, then detail within
    // both. They are kept at 16 bits each, which lets a test use a subclass above 0xFF.
    uint16_t eventClass;
    uint16_t subclass;
    uint16_t detail;
    // What a parameter means depends on the class and subclass. The detail line may use the whole
    // word, its low half or a single byte.
    uint32_t p[5];
    uint32_t date; // year << 16 | month << 8 | day
    uint32_t seconds;
};

// Shifts bind tighter than the bitwise or, so no brackets are needed. The value is 0x07E50105:
// 0x07E5 is 2021, then month 01 and day 05.
const uint32_t JAN_5_2021 = 2021u << 16 | 1u << 8 | 5u;

// An image that ends where the ring ends, so that any read past the log
// leaves the allocation.
Image logImage(uint16_t count, uint16_t start, std::size_t size = PLN::EVENT_LOG_END) {
    // The bytes not set here stay zero, so an untouched slot decodes as class 0, subclass 0,
    // detail 0 with zero parameters. A smaller size must still hold the count and start fields,
    // which are written without a check.
    Image image(size, 0);
    writeBigEndian16(&image[PLN::EVENT_LOG_COUNT_OFFSET], count);
    writeBigEndian16(&image[PLN::EVENT_LOG_START_OFFSET], start);
    return image;
}

// The slot is a position in the ring, not an event number, and is not checked: the image must
// reach past that slot. The fields are big-endian: codes at 0, 2 and 4, five parameters from 8 to
// 27, date at 28 and seconds at 32. Bytes 6 and 7 are left as they were.
void putSlot(Image &image, std::size_t slot, const Slot &event) {
    unsigned char *at = &image[PLN::EVENT_LOG_RING_OFFSET + slot * PLN::EVENT_SLOT_SIZE];
    writeBigEndian16(at, event.eventClass);
    writeBigEndian16(at + 2, event.subclass);
    writeBigEndian16(at + 4, event.detail);
    for (std::size_t i = 0; i < 5; ++i)
        writeBigEndian32(at + 8 + 4 * i, event.p[i]);
    writeBigEndian32(at + 28, event.date);
    writeBigEndian32(at + 32, event.seconds);
}

void putSerial(Image &image, const std::string &field) {
    // The field has a fixed width, so a caller pads its text itself. On a wrong size the assertion
    // leaves this helper before the copy, but the calling test goes on with the old serial bytes.
    ASSERT_EQ(PLN::EVENT_LOG_SERIAL_SIZE, field.size());
    std::memcpy(&image[PLN::EVENT_LOG_SERIAL_OFFSET], field.data(), field.size());
}

struct Decoded {
    std::string serial;
    std::vector<PLN::EventLogEntry> events;
};

// Fills the text tables first, because the decoder only looks texts up. The decoder must report
// success for every image passed here, including empty and cut ones.
Decoded decode(const Image &image) {
    PLN::initEventStrings();
    const std::size_t length = image.size();
    Common::list<PLN::EventLogEntry> entries;
    Decoded out;
    // A leftover value shows whether the decoder sets the serial itself: an image without a
    // readable serial has to give an empty string, not this one.
    out.serial = "stale";
    EXPECT_TRUE(
        PLN::decodeEventLog(image.empty() ? nullptr : image.data(), &length, entries, out.serial));
    // Copies the entries into a vector so that tests can reach an event by its position.
    for (Common::list<PLN::EventLogEntry>::iterator at = entries.begin(); at != entries.end(); ++at)
        out.events.push_back(*at);
    return out;
}

// The one event of a log that holds only this slot.
PLN::EventLogEntry decodeOne(const Slot &event) {
    // With a count of 1 and start slot 0, the single event comes from slot 0, the only one filled.
    Image image = logImage(1, 0);
    putSlot(image, 0, event);
    const Decoded decoded = decode(image);
    EXPECT_EQ(1u, decoded.events.size());
    // If nothing was decoded, the expectation above has already recorded the failure. The blank
    // entry avoids calling front() on an empty vector and lets the caller's remaining checks run.
    return decoded.events.empty() ? PLN::EventLogEntry() : decoded.events.front();
}

// An event at noon with the given codes and parameters.
Slot event(uint16_t eventClass, uint16_t subclass, uint16_t detail,
           std::vector<uint32_t> parameters = {}) {
    // 43200 seconds is 12 * 3600, hence noon. Parameters that are not given stay zero, and those
    // after the fifth are ignored.
    Slot slot = {eventClass, subclass, detail, {0, 0, 0, 0, 0}, JAN_5_2021, 43200};
    for (std::size_t i = 0; i < parameters.size() && i < 5; ++i)
        slot.p[i] = parameters[i];
    return slot;
}

// The text stored under the key, or "(none)".
template <typename K>
std::string textOf(const Common::map<K, std::string> &map, unsigned long long key) {
    // Uses find, since indexing would insert an empty row and change the table sizes that another
    // test counts. The key is narrowed to the map's key type, so a caller must pass one that fits.
    // The marker "(none)" keeps a missing row apart from a row with empty text.
    typename Common::map<K, std::string>::const_iterator found = map.find(static_cast<K>(key));
    return found == map.end() ? "(none)" : found->second;
}

} // namespace

// Every row lands once, under its own class and subclass; a second fill
// changes nothing.
TEST(EventTexts, TablesHoldEveryRowOnce) {
    // The second call would show up in the sizes below if filling added rows again.
    PLN::initEventStrings();
    PLN::initEventStrings();
    EXPECT_EQ(13u, PLN::eventClassStrings.size());
    EXPECT_EQ(46u, PLN::eventSubClassStrings.size());
    EXPECT_EQ(127u, PLN::eventDetailStrings.size());

    // Subclass and detail rows per class, counted from the event tables.
    struct PerClass {
        unsigned short eventClass;
        unsigned int subclasses;
        unsigned int details;
    };
    // The columns add up to the totals above, 46 subclasses and 127 details, so no row can sit
    // under a class that is not listed. Class 10 is absent, and class 9 has a name but no subclass
    // or detail rows.
    const PerClass perClass[] = {{0, 2, 4},  {1, 9, 24}, {2, 10, 31}, {3, 5, 12}, {4, 3, 10},
                                 {5, 5, 30}, {6, 1, 1},  {7, 3, 4},   {8, 4, 10}, {9, 0, 0},
                                 {11, 2, 0}, {12, 1, 0}, {13, 1, 1}};
    for (const PerClass &row : perClass) {
        unsigned int subclasses = 0, details = 0;
        // A subclass key is class << 16 | subclass, so shifting right by 16 gives back the class.
        // For class 5, subclass 2 the key is 0x00050002.
        for (Common::map<unsigned int, std::string>::iterator at =
                 PLN::eventSubClassStrings.begin();
             at != PLN::eventSubClassStrings.end(); ++at)
            subclasses += (at->first >> 16) == row.eventClass;
        // A detail key is class << 24 | subclass << 16 | detail, so the class starts at bit 24 and
        // only eight bits are left for the subclass. 5/2/4 becomes 0x05020004.
        for (Common::map<unsigned long long, std::string>::iterator at =
                 PLN::eventDetailStrings.begin();
             at != PLN::eventDetailStrings.end(); ++at)
            details += (at->first >> 24) == row.eventClass;
        EXPECT_EQ(row.subclasses, subclasses) << "class " << row.eventClass;
        EXPECT_EQ(row.details, details) << "class " << row.eventClass;
        EXPECT_NE("(none)", textOf(PLN::eventClassStrings, row.eventClass)) << row.eventClass;
    }
}

TEST(EventTexts, LookupsByCode) {
    PLN::initEventStrings();
    struct Case {
        unsigned short eventClass, subclass, detail;
        const char *className, *subclassName, *detailText;
    };
    // Besides plain hits, the rows cover gaps: 3/1/1 has no text although 3/1/0 and 3/1/2 do,
    // 2/0/0 has a subclass name but no detail text, 9 has only a class name and 10 has nothing.
    const Case cases[] = {
        {5, 0, 0, "Logical Drive", "Status", "State change."},
        {2, 0, 0, "Hardware", "Cables", "(none)"},
        {2, 0, 1, "Hardware", "Cables", "(none)"},
        {2, 0, 255, "Hardware", "Cables", "(none)"},
        {3, 1, 0, "Environment", "Power Supply", "PS error."},
        {3, 1, 1, "Environment", "Power Supply", "(none)"},
        {3, 1, 2, "Environment", "Power Supply", "PS OK."},
        {0, 0, 2, "Event Notifier", "Status", "Event timeout. No events to report."},
        {8, 0, 81, "FC HBA/CISS", "Path Mode Change", "Path preferred standby."},
        {5, 2, 4, "Logical Drive", "Surface Analysis",
         "Inconsistent stripe in RAID6 volume has been repaired.Note: not valid for RAID 1, 1+0 "
         "volumes."},
        {4, 2, 0, "Physical Drive", "Physical Drive Zenta Carrier Authentication",
         "Authentication failed."},
        {9, 0, 0, "LLPI", "(none)", "(none)"},
        {10, 0, 0, "(none)", "(none)", "(none)"},
        {13, 0, 0, "Controller Firmware", "Firmware", "Firmware Flashed"},
    };
    for (const Case &c : cases) {
        const std::string row = std::to_string(c.eventClass) + "/" + std::to_string(c.subclass) +
                                "/" + std::to_string(c.detail);
        EXPECT_EQ(c.className, textOf(PLN::eventClassStrings, c.eventClass)) << row;
        EXPECT_EQ(c.subclassName,
                  textOf(PLN::eventSubClassStrings, unsigned(c.eventClass) << 16 | c.subclass))
            << row;
        // The codes are widened before the shift so that the key is built in the 64-bit type the
        // detail table uses.
        EXPECT_EQ(c.detailText, textOf(PLN::eventDetailStrings,
                                       (unsigned long long)c.eventClass << 24 |
                                           (unsigned long long)c.subclass << 16 | c.detail))
            << row;
    }
}

TEST(EventTexts, SpareAndLogicalDriveStatus) {
    const std::string bit0 = "One or more spare drive(s) assigned.";
    const std::string bit1 = "Online spare drive is rebuilding.";
    const std::string bit4 = "At least one designated physical drive is currently activated as an "
                             "online spare for this logical drive.";
    const std::string bit5 = "At least one of the physical drives designated as an online spare "
                             "drive has not been activated and is currently available for "
                             "activation.";
    struct Case {
        unsigned char status;
        std::string text;
    };
    // The text of each set bit is appended in bit order with no separator, so 0x03 gives the two
    // sentences run together. Only a status of 0 means that no spare is configured: 0x40 and 0x80
    // set bits without a text and give an empty string. 0xC1 therefore gives just the text of bit
    // 0.
    const Case spare[] = {
        {0x00, "No spare configured"},
        {0x03, bit0 + bit1},
        {0x02, bit1},
        {0x30, bit4 + bit5},
        {0x40, ""},
        {0x80, ""},
        {0xC1, bit0},
    };
    for (const Case &c : spare)
        EXPECT_EQ(c.text, PLN::spareStatusText(&c.status)) << int(c.status);

    // This status is a code, not a set of bits. 15 still has its own text, while 16 and the
    // largest byte value, 255, fall back to "Unknown".
    const Case logical[] = {
        {0, "Logical drive OK"},
        {3, "Logical drive is degraded"},
        {15, "Logical drive is undergoing a background erase process"},
        {16, "Unknown"},
        {255, "Unknown"},
    };
    for (const Case &c : logical)
        EXPECT_EQ(c.text, PLN::logicalDriveStatusText(&c.status)) << int(c.status);
}

// Without the texts, an event keeps its time stamp and detail line only.
TEST(EventTexts, NothingIsFoundBeforeTheTablesAreFilled) {
    // Fills the tables before copying them, so that the copies are complete even when this test
    // runs first or alone.
    PLN::initEventStrings();
    const Common::map<unsigned short, std::string> classes = PLN::eventClassStrings;
    const Common::map<unsigned int, std::string> subclasses = PLN::eventSubClassStrings;
    const Common::map<unsigned long long, std::string> details = PLN::eventDetailStrings;
    PLN::eventClassStrings.clear();
    PLN::eventSubClassStrings.clear();
    PLN::eventDetailStrings.clear();

    Image image = logImage(1, 0);
    putSlot(image, 0, event(11, 0, 0, {0xAB}));
    // Calls the formatter directly on the slot, because the decode helper would fill the tables
    // again.
    const unsigned char *slot = &image[PLN::EVENT_LOG_RING_OFFSET];
    // Each output starts with a marker, so an empty result proves that the formatter cleared it
    // rather than left it alone.
    std::string timestamp = "x", className = "x", subclassName = "x", summary = "x", detail = "x";
    PLN::formatEventDetail(slot, timestamp, className, subclassName, summary, detail);
    EXPECT_EQ("2021-01-05 12:00:00", timestamp);
    EXPECT_EQ("", className);
    EXPECT_EQ("", subclassName);
    EXPECT_EQ("", summary);
    // The data line of class 11 is built from the first parameter and not from a table, so it
    // survives the clearing.
    EXPECT_EQ("Data 1: 000000AB.", detail);

    // Puts the shared tables back for the tests that follow. The checks above are expectations,
    // not assertions, so a failure there does not leave the test before this point.
    PLN::eventClassStrings = classes;
    PLN::eventSubClassStrings = subclasses;
    PLN::eventDetailStrings = details;
}

TEST(EventLogDecoding, SerialNumberAndAnEmptyLog) {
    const Decoded zeros = decode(Image(PLN::EVENT_LOG_END, 0));
    EXPECT_EQ("", zeros.serial);
    EXPECT_TRUE(zeros.events.empty());

    // The serial field is 16 bytes: here two leading spaces, the text and ten zero bytes. Padding
    // is removed at both ends.
    Image image = logImage(0, 0);
    putSerial(image, std::string("  AB12") + std::string(10, '\0'));
    EXPECT_EQ("AB12", decode(image).serial);
    // The length is given explicitly because the text starts with zero bytes and would otherwise
    // end at once. The space inside "ZX 9" is kept, while the zeros around it and the tab after it
    // are dropped.
    putSerial(image, std::string("\0\0ZX 9\t\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ("ZX 9", decode(image).serial);
}

// The walk round the ring: which slot each event number comes from.
TEST(EventLogDecoding, RingWalk) {
    struct Case {
        uint16_t count, start;
        std::vector<std::size_t> slots;
    };
    // Both ends are included: range(120, 127) gives eight slots.
    auto range = [](std::size_t from, std::size_t to) {
        std::vector<std::size_t> slots;
        for (std::size_t slot = from; slot <= to; ++slot)
            slots.push_back(slot);
        return slots;
    };
    auto join = [](std::vector<std::size_t> a, const std::vector<std::size_t> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Event n comes from slot (start + n) % 128, where a start that is not below both the count
    // and 128 is replaced by 0. With count 128 and start 120, events 0 to 7 use slots 120 to 127
    // and event 8 uses slot 0. With count 3 and start 3 the walk begins at slot 0. A count above
    // 128 reads slots again: for 130, events 128 and 129 repeat slots 0 and 1.
    const Case cases[] = {
        {3, 1, {1, 2, 3}},
        {3, 3, {0, 1, 2}},
        {3, 200, {0, 1, 2}},
        {128, 120, join(range(120, 127), range(0, 119))},
        {130, 0, join(range(0, 127), {0, 1})},
        {1, 127, {0}},
        {128, 127, join({127}, range(0, 126))},
        // A start slot past the ring but below the count starts at slot 0.
        {200, 130, join(range(0, 127), range(0, 71))},
    };
    for (const Case &c : cases) {
        Image image = logImage(c.count, c.start);
        // Each slot carries its own number as the first parameter, so the detail line tells which
        // slot an event was read from.
        for (std::size_t slot = 0; slot < PLN::EVENT_LOG_SLOTS; ++slot)
            putSlot(image, slot, event(11, 0, 0, {uint32_t(slot)}));
        const Decoded decoded = decode(image);
        const std::string row =
            "count " + std::to_string(c.count) + ", start " + std::to_string(c.start);
        // Must stop the test on a mismatch, since the loop below indexes the decoded events by the
        // expected size.
        ASSERT_EQ(c.slots.size(), decoded.events.size()) << row;
        for (std::size_t n = 0; n < c.slots.size(); ++n) {
            // The index is the event's number in the walk, not its slot: for count 3 and start 1,
            // event 0 comes from slot 1.
            EXPECT_EQ(n, decoded.events[n].m_index) << row;
            EXPECT_EQ("Data 1: " + Common::toHexString<unsigned int>(uint32_t(c.slots[n])) + ".",
                      decoded.events[n].m_detail)
                << row << ", event " << n;
        }
    }
}

// The largest count with a start slot far outside the ring: every event is
// read from the ring (the test build stops on any read outside it).
TEST(EventLogDecoding, LargestCountAndStartSlot) {
    // The start is below the count but past the ring, so the walk begins at slot 0, the only slot
    // filled here. 128 * 511 = 65408 is the last event number that falls on slot 0 again.
    Image image = logImage(65535, 65534);
    putSlot(image, 0, event(11, 0, 0, {7}));
    const Decoded decoded = decode(image);
    ASSERT_EQ(65535u, decoded.events.size());
    EXPECT_EQ("Data 1: 00000007.", decoded.events.front().m_detail);
    EXPECT_EQ("Data 1: 00000007.", decoded.events[128 * 511].m_detail);
    EXPECT_EQ(65534u, decoded.events.back().m_index);
}

TEST(EventLogDecoding, SlotOfZerosAndTimeStamps) {
    // A zero date is still printed, with month and day padded to two digits and the year not
    // padded. Codes 0/0/0 have table rows, so the texts are filled although the slot is blank.
    const PLN::EventLogEntry zeros = decodeOne(Slot{});
    EXPECT_EQ("0-00-00 00:00:00", zeros.m_timestamp);
    EXPECT_EQ("Event Notifier", zeros.m_class);
    EXPECT_EQ("Status", zeros.m_subclass);
    EXPECT_EQ("No events.", zeros.m_summary);
    EXPECT_EQ("", zeros.m_detail);

    struct Case {
        uint32_t date, seconds;
        const char *timestamp;
    };
    // Seconds count from midnight: 7 * 3600 + 4 * 60 + 9 gives 07:04:09. 86399 is the last valid
    // value, and from 86400 on the whole stamp is empty, date included. The date parts are not
    // checked, so month 13 and day 99 are printed as they are.
    const Case cases[] = {
        {JAN_5_2021, 86399, "2021-01-05 23:59:59"},
        {JAN_5_2021, 86400, ""},
        {JAN_5_2021, 0xFFFFFFFF, ""},
        {JAN_5_2021, 7 * 3600 + 4 * 60 + 9, "2021-01-05 07:04:09"},
        {2026u << 16 | 12u << 8 | 31u, 36000 + 600 + 10, "2026-12-31 10:10:10"},
        {0xFFFFu << 16 | 13u << 8 | 99u, 60, "65535-13-99 00:01:00"},
    };
    for (const Case &c : cases) {
        Slot slot = event(1, 0, 1);
        slot.date = c.date;
        slot.seconds = c.seconds;
        EXPECT_EQ(c.timestamp, decodeOne(slot).m_timestamp) << c.seconds;
    }
}

// Each detail line byte for byte, from parameters whose bytes all differ.
TEST(EventLogDecoding, DetailLines) {
    // Since no byte value repeats, a printed number shows which parameter and which part of it was
    // used: 44 is the low byte of the first, 3344 its low half and 11223344 the whole word.
    const std::vector<uint32_t> p = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF01, 0x12345678};
    struct Case {
        Slot slot;
        const char *detail;
    };
    // The expected lines keep the uneven wording and punctuation, such as a missing final full
    // stop. High bits are cut off where a field is narrow: drive 0x10001 prints as 0x0001 and
    // status 0x1FF as 0xFF. The SCSI port is the low byte plus one, so 0x44 prints 45 and 0xFF
    // prints 100 without wrapping to zero. The drive flags do not test for nonzero: they print 0
    // for p, which has no zero parameter. Codes without a line format give an empty string.
    const Case cases[] = {
        {event(5, 0, 0, {2, 3, 0, 0}),
         "State change, logical drive 0x0002. Previous logical drive state (0x03): Logical drive "
         "is degraded. New logical drive state (0x00): Logical drive OK. Spare status (0x00): No "
         "spare configured"},
        {event(5, 0, 0, {0x10001, 0x1FF, 0x105, 0x143}),
         "State change, logical drive 0x0001. Previous logical drive state (0xFF): Unknown. New "
         "logical drive state (0x05): Logical drive is currently recovering. Spare status (0x43): "
         "One or more spare drive(s) assigned.Online spare drive is rebuilding."},
        {event(5, 0, 1, p), ""},
        {event(1, 0, 1, p),
         "Physical drive number: 0x44. Configured drive flag: 0. Spare drive flag: 0. Big drive: "
         "0x11223344. Enclosure Box: FF. Bay: 01"},
        {event(1, 1, 0, p), "External port: 3344. Power supply ID: 7788. Box: CC."},
        {event(1, 2, 0, p), "Port: 3344. ID: 7788. Box: CC. Module: 00000001."},
        {event(1, 3, 0, p), "External port: 3344. ID: 7788. Box: CC."},
        {event(1, 4, 0, {1}), "Controller slot: 0001. Controller: 10."},
        {event(1, 4, 0, {0xFFFFFFFF}), "Controller slot: FFFF. Controller: 8."},
        {event(1, 5, 1, {0x7, 1, 3, 0x0A0B}),
         "Physical drive number: 0x07. Configured drive flag: 1. Spare drive flag: 1. Big drive: "
         "0x00000007. Bay: 0A. Box: 0B."},
        {event(1, 6, 2, p),
         "Expander number: 88. IO Module Number: CC. Expander Device Index: 3344."},
        {event(1, 7, 0, p),
         "Drive : 0x3344. Configured drive flag: 0. Spare drive flag: 0. Big drive: 0x44. Bay: FF. "
         "Box: 01."},
        {event(2, 0, 0, p),
         "More than one cable attached to SCSI port: 00000045. ID: 88. Box: CC."},
        {event(2, 0, 0, {0xFF}), "More than one cable attached to SCSI port: 00000100. ID: 00. "
                                 "Box: 00."},
        {event(2, 1, 0, p), "Memory module exceeded ECC error limit."},
        {event(2, 2, 0, p), "Port: 44. ID: 88. Box: CC. Module: 01."},
        {event(2, 3, 0, p), ""},
        {event(2, 4, 3, p), "Disable Code: 44. Status: 55667788."},
        {event(2, 5, 0, p), "Port: 44. ID: 88. Box: CC."},
        {event(2, 6, 0, p),
         "Invalid DWORD Count: DDEEFF01. Disparity Error Count: 12345678. Expander Number: CC."},
        {event(3, 3, 1, p), "Port: 44. ID: 88. Box: CC."},
        {event(3, 0, 0, p), ""},
        {event(4, 0, 1, {0x21, 0x42, 1, 0, 0x0304}),
         "Physical drive number: 0x21. Failure Reason: 0x42. Configured drive flag: 1. Spare drive "
         "flag: 0. Big drive: 0x00000021. Enclosure bay: 03. Box: 04"},
        {event(5, 2, 1, p),
         "Block count: DDEEFF01. Drive No: 78. Starting Address: 55667788:99AABBCC."},
        {event(12, 2, 0, p), "Lockup Code: 11223344."},
        {event(12, 0, 0, p), ""},
        {event(11, 0, 0, {0xDEADBEEF}), "Data 1: DEADBEEF."},
        {event(11, 1, 7, p), "Data 1: 11223344."},
        {event(11, 9, 0, p), "Data 1: 11223344."},
        {event(14, 0, 0, p), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.detail, decodeOne(c.slot).m_detail)
            << c.slot.eventClass << "/" << c.slot.subclass << "/" << c.slot.detail;
}

// Codes without rows leave their texts empty; a subclass too large for the
// detail key takes no other class's detail text or line, while class 11 keeps
// its data line for every subclass.
TEST(EventLogDecoding, CodesWithoutTexts) {
    struct Case {
        Slot slot;
        const char *className, *subclassName, *summary, *detail;
    };
    // Subclass 0x0500 of class 0 would form the key 0x05000000, which belongs to 5/0/0, and 0x0401
    // with detail 2 would form that of 4/1/2. Such subclasses must therefore find no summary and
    // no detail line of the other class. The last row shows that a summary can exist without a
    // detail line.
    const Case cases[] = {
        {event(11, 0, 3, {5}), "Serial Output", "Data Available", "", "Data 1: 00000005."},
        {event(11, 42, 0, {5}), "Serial Output", "", "", "Data 1: 00000005."},
        {event(14, 0, 0, {5}), "", "", "", ""},
        {event(0, 0x0500, 0, {2, 3}), "Event Notifier", "", "", ""},
        {event(0, 0x0401, 2, {2, 3}), "Event Notifier", "", "", ""},
        {event(11, 0x0100, 0, {5}), "Serial Output", "", "", "Data 1: 00000005."},
        {event(11, 0xFFFF, 0, {5}), "Serial Output", "", "", "Data 1: 00000005."},
        {event(5, 0, 1, {2, 3}), "Logical Drive", "Status", "Media replaced.", ""},
    };
    for (const Case &c : cases) {
        const PLN::EventLogEntry decoded = decodeOne(c.slot);
        const std::string row = std::to_string(c.slot.eventClass) + "/" +
                                std::to_string(c.slot.subclass) + "/" +
                                std::to_string(c.slot.detail);
        EXPECT_EQ("2021-01-05 12:00:00", decoded.m_timestamp) << row;
        EXPECT_EQ(0u, decoded.m_index) << row;
        EXPECT_EQ(c.className, decoded.m_class) << row;
        EXPECT_EQ(c.subclassName, decoded.m_subclass) << row;
        EXPECT_EQ(c.summary, decoded.m_summary) << row;
        EXPECT_EQ(c.detail, decoded.m_detail) << row;
    }
}

TEST(EventLogDecoding, EventsAreAppended) {
    PLN::initEventStrings();
    Image image = logImage(2, 0);
    // The two slots differ only in their detail code, 1 for "Inserted." and 0 for "Removed.", so
    // the summaries prove the order of the new entries.
    putSlot(image, 0, event(1, 0, 1));
    putSlot(image, 1, event(1, 0, 0));
    Common::list<PLN::EventLogEntry> entries;
    // The existing entry has number 41 to show that numbering starts at 0 for each decoded log and
    // does not continue from what the list holds.
    entries.push_back(PLN::EventLogEntry{41, "earlier", "", "", "", ""});
    const std::size_t length = image.size();
    std::string serial;
    EXPECT_TRUE(PLN::decodeEventLog(image.data(), &length, entries, serial));
    ASSERT_EQ(3u, entries.size());
    Common::list<PLN::EventLogEntry>::iterator at = entries.begin();
    EXPECT_EQ(41u, at->m_index);
    EXPECT_EQ("earlier", at->m_timestamp);
    ++at;
    EXPECT_EQ(0u, at->m_index);
    EXPECT_EQ("Inserted.", at->m_summary);
    ++at;
    EXPECT_EQ(1u, at->m_index);
    EXPECT_EQ("Removed.", at->m_summary);
}

// An image shorter than the log: only what lies wholly inside it is read
// (the test build stops on any read past its end).
TEST(EventLogDecoding, ShortImages) {
    // The header announces three events in each cut copy, so a shorter result comes from the
    // length alone.
    Image whole = logImage(3, 0);
    putSerial(whole, "ZSN-0042        ");
    for (std::size_t slot = 0; slot < 3; ++slot)
        putSlot(whole, slot, event(11, 0, 0, {uint32_t(slot)}));
    const std::size_t slot0 = PLN::EVENT_LOG_RING_OFFSET;
    const std::size_t slotSize = PLN::EVENT_SLOT_SIZE;
    struct Case {
        std::size_t length;
        const char *serial;
        std::vector<uint32_t> numbers;
    };
    // Each boundary is tried one byte short and then exact: 15 bytes of the serial give an empty
    // string and 16 give the text without its padding. A slot that lacks its last byte is left
    // out, and extra bytes after the second slot do not make a third.
    const Case cases[] = {
        {0, "", {}},
        {16, "", {}},
        {PLN::EVENT_LOG_SERIAL_OFFSET + 15, "", {}},
        {PLN::EVENT_LOG_SERIAL_OFFSET + 16, "ZSN-0042", {}},
        {PLN::EVENT_LOG_COUNT_OFFSET + 3, "ZSN-0042", {}},
        {slot0, "ZSN-0042", {}},
        {slot0 + slotSize - 1, "ZSN-0042", {}},
        {slot0 + slotSize, "ZSN-0042", {0}},
        {slot0 + 2 * slotSize + 43, "ZSN-0042", {0, 1}},
        {slot0 + 3 * slotSize, "ZSN-0042", {0, 1, 2}},
    };
    for (const Case &c : cases) {
        // Copies just the first bytes into an allocation of their own. Passing the full image with
        // a smaller length would not expose a read past the end.
        const Image image(whole.begin(), whole.begin() + c.length);
        const Decoded decoded = decode(image);
        EXPECT_EQ(c.serial, decoded.serial) << c.length;
        std::vector<uint32_t> numbers;
        for (const PLN::EventLogEntry &e : decoded.events)
            numbers.push_back(e.m_index);
        EXPECT_EQ(c.numbers, numbers) << c.length;
    }

    // A ring that starts outside the image skips those events' numbers.
    Image wrapped = logImage(130, 126);
    for (std::size_t slot = 0; slot < PLN::EVENT_LOG_SLOTS; ++slot)
        putSlot(wrapped, slot, event(11, 0, 0, {uint32_t(slot)}));
    // The walk starts at slot 126, so events 0 and 1 fall on slots 126 and 127, beyond the cut.
    // Event 2 falls on slot 0, the one slot that is present, and keeps its number 2. With 130
    // events, slot 0 is not reached a second time.
    const Decoded decoded = decode(Image(wrapped.begin(), wrapped.begin() + slot0 + slotSize));
    ASSERT_EQ(1u, decoded.events.size());
    EXPECT_EQ(2u, decoded.events[0].m_index);
    EXPECT_EQ("Data 1: 00000000.", decoded.events[0].m_detail);

    // No bytes, or no length: nothing is read.
    Common::list<PLN::EventLogEntry> entries;
    std::string serial = "stale";
    // A null length counts as no bytes even though the data is there. The call still succeeds, and
    // it clears the stale serial.
    EXPECT_TRUE(PLN::decodeEventLog(whole.data(), nullptr, entries, serial));
    EXPECT_EQ("", serial);
    // The length claims many bytes while the data pointer is null, so the pointer has to be
    // checked before the length is relied on.
    const std::size_t length = 100000;
    EXPECT_TRUE(PLN::decodeEventLog(nullptr, &length, entries, serial));
    EXPECT_EQ(0u, entries.size());
}
