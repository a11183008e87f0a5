/*
 * Checks the functions that turn raw attribute values into report text: scaled sizes, capacities,
 * 12-hour times, per-attribute number formats and the display text of meta values. Except for the
 * clock test, each test walks a table of inputs and expected texts, so a new rule is covered by
 * adding a row. The size tests pin down truncation and the choice of unit, and the expected texts
 * of the attribute tests build on both. The meta value test needs a small device tree, because
 * block size, type and associations are taken from the device. The clock test replaces the
 * program's clock and must put the former one back.
 */
#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "reportpresentation.h"

#include "testutil/faketime.h"

#include "interfacekoralmod.h"
#include "timeseam.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;
using WalkTest::walkDevice;

// A clock whose local time cannot be had.
class TextsBrokenClock : public Common::Clock {
public:
    // A valid time, 14:07:09 UTC on 5 March 2024, so an empty report time can come only from the
    // failing localTime below.
    std::time_t wallSeconds() override { return 1709647629; }
    std::clock_t processorTicks() override { return 0; }
    // Reports failure and leaves the caller's tm untouched, so a caller must look at the result
    // before it reads the fields.
    bool localTime(std::time_t, std::tm &) override { return false; }
};

// Takes calendar numbers and shifts them to what std::tm holds: years since 1900 and months from
// zero, so 2024 and 3 become 124 and 2. The weekday, with 0 for Sunday, is stored as given and not
// worked out from the date, so a row must supply a matching one. The remaining fields stay zero.
std::tm textsTime(int year, int month, int day, int weekday, int hour, int minute, int second) {
    std::tm when = std::tm();
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_wday = weekday;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

// A meta value: the pair (name, value) held under ATTR_NAME_META_VALUE.
Core::AttributePair textsMeta(const std::string &name, const Core::AttributeValue &value) {
    // The pair is nested: the outer name is fixed, and the attribute's own name and value sit
    // together inside the outer value.
    return Core::AttributePair("ATTR_NAME_META_VALUE",
                               Core::AttributeValue(Core::AttributePair(name, value)));
}

} // namespace

// Scaling by the largest unit reached or by the one asked for, the tenth
// truncated, and the scale used given back.
TEST(SizeTexts, ScaledNumbers) {
    // The exponent is both input and output. Zero asks for the largest unit the number reaches,
    // another value asks for that power of ten or its 1024-based counterpart, and exponentAfter is
    // the scale really used.
    struct Case {
        int64_t bytes;
        bool base1024;
        int exponent;
        bool alwaysFraction;
        bool noFraction;
        const char *text;
        int exponentAfter;
    };
    // 1048575 is just under 1024 * 1024, so it stays at exponent 3 and shows 1023.9, not a rounded
    // 1024. Scaling stops at 15, which is why 3000000000000000000 reads 3000. An exponent that is
    // no multiple of three, such as 5, leaves the number unscaled and comes back as 0. When both
    // fraction flags are set, the fraction is shown. The unsigned row is 3 * 2^62, and divided by
    // 2^50 that gives 12288.
    const Case cases[] = {
        {1023, true, 0, false, false, "1023", 0},
        {1024, true, 0, false, false, "1", 3},
        {1048575, true, 0, true, false, "1023.9", 3},
        {1536, true, 0, false, false, "1.5", 3},
        {1536, true, 0, false, true, "1", 3},
        {1024, true, 0, true, true, "1.0", 3},
        {999, false, 0, false, false, "999", 0},
        {1000, false, 0, false, false, "1", 3},
        {1999, false, 0, false, false, "1.9", 3},
        {0, true, 0, false, false, "0", 0},
        {0, true, 0, true, false, "0.0", 0},
        {1125899906842624LL, true, 0, false, false, "1", 15},
        {3000000000000000000LL, false, 0, false, false, "3000", 15},
        {1048576, true, 3, false, false, "1024", 3},
        {512, true, 6, false, false, "0", 6},
        {1500000, false, 9, true, false, "0.0", 9},
        {2048, true, 5, false, false, "2048", 0},
        // A product past the signed range is counted unsigned.
        {static_cast<int64_t>(0xC000000000000000ull), true, 0, false, false, "12288", 15},
    };
    for (const Case &c : cases) {
        // The function writes the scale back into its argument, so each row works on a copy and
        // the table keeps the exponent asked for.
        int exponent = c.exponent;
        EXPECT_EQ(c.text, PLN::formatScaledNumber(c.bytes, c.base1024, exponent, c.alwaysFraction,
                                                  c.noFraction))
            << c.bytes << " from exponent " << c.exponent;
        EXPECT_EQ(c.exponentAfter, exponent) << c.bytes << " from exponent " << c.exponent;
    }
}

// Two formatters with different rules: byte sizes take their base and labels from flags, while
// capacities count in powers of 1000 and show nothing smaller than GB.
TEST(SizeTexts, ByteSizesAndCapacities) {
    struct Size {
        int64_t bytes;
        bool base1024;
        bool alwaysFraction;
        bool decimalLabels;
        const char *text;
    };
    // 3 * 2^29 is 1610612736 bytes, exactly 1.5 * 2^30, so the half shows or disappears with the
    // fraction flag alone.
    const int64_t gibAndHalf = 3LL << 29;
    // Without alwaysFraction the tenth is cut off, so 1900 bytes, about 1.86 KiB, read 1 KiB. The
    // decimalLabels flag changes the label and not the divisor: one and a half GiB becomes 1.5 GB,
    // still divided by 1024. In base 1000 the labels are decimal with or without that flag, and
    // below the first unit there is no label.
    const Size sizes[] = {
        {512, true, false, false, "512"},
        {gibAndHalf, true, false, false, "1 GiB"},
        {gibAndHalf, true, true, true, "1.5 GB"},
        {gibAndHalf, true, true, false, "1.5 GiB"},
        {1024, true, true, false, "1.0 KiB"},
        {1900, true, false, false, "1 KiB"},
        {1 << 20, true, false, false, "1 MiB"},
        {1LL << 40, true, false, false, "1 TiB"},
        {1LL << 50, true, false, false, "1 PiB"},
        {1500, false, false, false, "1 KB"},
        {2500000, false, true, false, "2.5 MB"},
        {3000000000LL, false, false, true, "3 GB"},
        {4000000000000LL, false, false, false, "4 TB"},
        {5000000000000000LL, false, false, false, "5 PB"},
    };
    for (const Size &s : sizes)
        EXPECT_EQ(s.text,
                  PLN::formatByteSize(s.bytes, s.base1024, s.alwaysFraction, s.decimalLabels))
            << s.bytes;

    // GB values are cut to whole numbers, TB values to one tenth, and a zero tenth is dropped, so
    // 1000200000000 reads 1 TB. The exact count 73407865856 is an exception that reads 72 GB,
    // although one byte less reads 73 GB. TB is the largest unit, so the greatest 64-bit number
    // still ends in TB.
    const std::vector<std::pair<uint64_t, std::string>> capacities = {
        {0, "0 GB"},
        {999999999ull, "0 GB"},
        {300000000000ull, "300 GB"},
        {73407865856ull, "72 GB"},
        {73407865855ull, "73 GB"},
        {999999999999ull, "999 GB"},
        {1000200000000ull, "1 TB"},
        {1200000000000ull, "1.2 TB"},
        {1999999999999ull, "1.9 TB"},
        {12000000000000ull, "12 TB"},
        {18446744073709551615ull, "18446744 TB"},
    };
    for (const auto &c : capacities)
        EXPECT_EQ(c.second, PLN::formatCapacity(c.first)) << c.first;
}

// The date, then the hour on a 12-hour clock without a leading zero and the
// suffix without a blank.
TEST(TimeTexts, TwelveHourClock) {
    struct Case {
        std::tm when;
        const char *text;
    };
    // Hours 0 and 12 both read 12 and differ in the suffix alone, while 13 becomes 1. Day, minutes
    // and seconds keep their leading zero.
    const Case cases[] = {
        {textsTime(2024, 3, 5, 2, 0, 0, 5), "Tuesday March 05, 2024 12:00:05AM"},
        {textsTime(2024, 3, 5, 2, 11, 59, 59), "Tuesday March 05, 2024 11:59:59AM"},
        {textsTime(2024, 3, 5, 2, 12, 30, 0), "Tuesday March 05, 2024 12:30:00PM"},
        {textsTime(2024, 3, 5, 2, 13, 5, 9), "Tuesday March 05, 2024 1:05:09PM"},
        {textsTime(2023, 12, 31, 0, 23, 21, 42), "Sunday December 31, 2023 11:21:42PM"},
        {textsTime(1999, 1, 1, 5, 1, 0, 0), "Friday January 01, 1999 1:00:00AM"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text, PLN::timeText(c.when)) << c.text;
}

// The report time comes through the program's clock; without a local time
// it is empty.
TEST(TimeTexts, CurrentTimeThroughTheClock) {
    {
        // The inner block ends the fake clock's life before the failing clock is installed below.
        TestUtil::FakeTime clock;
        EXPECT_EQ("Tuesday March 05, 2024 2:07:09PM", PLN::currentTimeText());
        // Ten hours after 2:07:09 in the afternoon is past midnight, so weekday, date and suffix
        // must all change together.
        clock.advanceMilliseconds(10 * 3600 * 1000);
        EXPECT_EQ("Wednesday March 06, 2024 12:07:09AM", PLN::currentTimeText());
    }
    TextsBrokenClock broken;
    // setClock hands back the clock it replaces, which is kept for the restoring call below.
    Common::Clock *before = Common::setClock(&broken);
    // An EXPECT goes on after a mismatch, where an ASSERT would leave the test with a pointer to
    // the local clock still installed.
    EXPECT_EQ("", PLN::currentTimeText());
    Common::setClock(before);
}

// Every rule of the per-attribute number formats.
TEST(AttributeTexts, FormatRules) {
    const std::string physical = "ATTR_VALUE_TYPE_PHYSICAL_DRIVE";
    const std::string logical = "ATTR_VALUE_TYPE_LOGICAL_DRIVE";
    struct Case {
        const char *name;
        const char *value;
        std::string type;
        // Bytes per block, the factor for attributes that count blocks: a stripe of 512 blocks of
        // 512 bytes is 262144 bytes, or 256 KiB.
        uint64_t blockSize;
        const char *text;
    };
    // Drive number, bus and port are shown one higher, in 32-bit unsigned arithmetic: 4294967295
    // wraps to 0, and text that is no number counts as 0 and shows 1. The extent size is already
    // in bytes and is not multiplied. Free blocks show a tenth and decimal labels over base 1024.
    // Total blocks are formatted for physical drives alone. The delay is compared as text, so 0 is
    // Disabled but 00 is not. Percentages are rounded, unlike sizes, and the extended one keeps
    // two decimals.
    const Case cases[] = {
        {"ATTR_NAME_SECTORS", "32", logical, 512, "32"},
        {"ATTR_NAME_DRIVE_NUMBER", "0", logical, 512, "1"},
        {"ATTR_NAME_DRIVE_NUMBER", "none", logical, 512, "1"},
        {"ATTR_NAME_BUS", " 7", logical, 512, "8"},
        {"ATTR_NAME_HBA_PORT", "4294967295", logical, 512, "0"},
        {"ATTR_NAME_HBA_PORT", "-2", logical, 512, "4294967295"},
        {"ATTR_NAME_STRIPE_SIZE", "512", logical, 512, "256 KiB"},
        {"ATTR_NAME_USEABLE_BLOCKS", "2097152", logical, 512, "1 GiB"},
        {"ATTR_NAME_USEABLE_BLOCKS", "3", logical, 512, "1 KiB"},
        {"ATTR_NAME_CACHE_SIZE_READ", "1", logical, 4096, "4 KiB"},
        {"ATTR_NAME_CACHE_SIZE_WRITE", "2048", logical, 512, "1 MiB"},
        {"ATTR_NAME_CONTROLLER_MEMORY_SIZE", "8388608", logical, 512, "4 GiB"},
        {"ATTR_NAME_CACHE_SIZE_TOTAL", "1", logical, 512, "512"},
        {"ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC", "4", logical, 512, "2 KiB"},
        {"ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC", "6", logical, 512, "3 KiB"},
        {"ATTR_NAME_DISK_EXTENT_SIZE", "1048576", logical, 512, "1 MiB"},
        {"ATTR_NAME_FREE_BLOCKS", "3145728", logical, 512, "1.5 GB"},
        {"ATTR_NAME_FREE_BLOCKS", "2", logical, 512, "1.0 KB"},
        {"ATTR_NAME_FREE_BLOCKS", "1", logical, 512, "512.0"},
        {"ATTR_NAME_TOTAL_BLOCKS", "143374738", physical, 512, "72 GB"},
        {"ATTR_NAME_TOTAL_BLOCKS", "143374738", logical, 512, "143374738"},
        {"ATTR_NAME_TOTAL_BLOCKS", "3000000000", physical, 4096, "12.2 TB"},
        {"ATTR_NAME_MNP_DELAY", "0", logical, 512, "Disabled"},
        {"ATTR_NAME_MNP_DELAY", "60", logical, 512, "60 min"},
        {"ATTR_NAME_MNP_DELAY", "00", logical, 512, "00 min"},
        {"ATTR_NAME_ERASE_PERCENT_COMPLETE", "37.4", logical, 512, "37%"},
        {"ATTR_NAME_EXPAND_PERCENT_COMPLETE", "100", logical, 512, "100%"},
        {"ATTR_NAME_REBUILD_PERCENT_COMPLETE", "37.6", logical, 512, "38%"},
        {"ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE", "none", logical, 512, "0%"},
        {"ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE_EXTENDED", "37.6", logical, 512, "37.60%"},
        {"ATTR_NAME_ROTATIONAL_SPEED", "7200", physical, 512, "7200"},
        {"ATTR_NAME_MODEL", "ATTR_VALUE_X", physical, 512, "ATTR_VALUE_X"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text, PLN::formatAttributeValue(c.name, c.value, c.type, c.blockSize))
            << c.name << " " << c.value;
}

// A meta value's label and text: the table's row first, then speeds,
// associations, the number formats with the device's block size and type,
// and words for value identifiers; free text stays as it is.
TEST(AttributeTexts, MetaValues) {
    // Root, adapter, then a physical and a logical drive side by side below the adapter.
    // Associations are looked up through this tree, starting from the drive.
    const Core::DevicePtr root(walkDevice("ATTR_VALUE_TYPE_MOD_ROOT", "R"));
    const WalkTest::WalkDevicePtr adapter =
        WalkTest::under(root, walkDevice("ATTR_VALUE_TYPE_HBA", "H"));
    adapter->set("ATTR_NAME_MARKETING_NAME", "Tessel 8i");
    const WalkTest::WalkDevicePtr drive =
        WalkTest::under(adapter, walkDevice("ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "H:D"));
    // The logical drive gets no block size and falls back to 512. With 4096 here, 250000000 blocks
    // are 1024000000000 bytes and read 1 TB; with 512 they would read 128 GB.
    drive->set("ATTR_NAME_BLOCK_SIZE", "4096");
    const WalkTest::WalkDevicePtr logical =
        WalkTest::under(adapter, walkDevice("ATTR_VALUE_TYPE_LOGICAL_DRIVE", "H:L"));

    // The criteria an association is searched by: H is the adapter's identifier, whereas Z belongs
    // to no device in the tree.
    Core::AttributeMap toAdapter;
    toAdapter["ATTR_NAME_UNIQUE_ID"] = Core::AttributeValue("H");
    Core::AttributeMap toNothing;
    toNothing["ATTR_NAME_UNIQUE_ID"] = Core::AttributeValue("Z");

    // Rows that leave out the last member get true from its initialiser, so just the association
    // rows have to name it.
    struct Case {
        const char *label;
        Core::AttributePair attribute;
        Core::DevicePtr device;
        std::string text;
        // Shown the same from the device's facts taken before (no device
        // named by an association).
        bool fromFacts = true;
    };
    const Case cases[] = {
        {"a table row", textsMeta("ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING"), drive,
         "Warning"},
        {"a value identifier without a row", textsMeta("ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"),
         drive, "Ok"},
        {"a label's value identifier",
         textsMeta("Pending Power Mode", "ATTR_VALUE_POWER_MODE_UNKNOWN"), drive,
         "Attr Value Power Mode Unknown"},
        {"a serial number", textsMeta("ATTR_NAME_SERIAL_NUMBER", "ABC123"), drive, "ABC123"},
        {"a model", textsMeta("ATTR_NAME_MODEL", "Hello World"), drive, "Hello World"},
        {"a speed", textsMeta("ATTR_NAME_ROTATIONAL_SPEED", "7200"), drive, "7200 RPM"},
        {"a number held as a number", textsMeta("ATTR_NAME_DRIVE_NUMBER", (unsigned short)4),
         logical, "5"},
        {"the device's block size", textsMeta("ATTR_NAME_TOTAL_BLOCKS", "250000000"), drive,
         "1 TB"},
        {"512 without one", textsMeta("ATTR_NAME_STRIPE_SIZE", "512"), logical, "256 KiB"},
        {"the device's type", textsMeta("ATTR_NAME_TOTAL_BLOCKS", "250000000"), logical,
         "250000000"},
        {"no device", textsMeta("ATTR_NAME_STRIPE_SIZE", "512"), Core::DevicePtr(), "256 KiB"},
        {"an association found", textsMeta("ATTR_NAME_ASSOCIATION", toAdapter), drive, "Tessel 8i",
         false},
        {"an association not found", textsMeta("ATTR_NAME_ASSOCIATION", toNothing), drive, "",
         false},
        // Without criteria the first device below the controller is the
        // controller itself.
        {"a text under an association",
         textsMeta("ATTR_NAME_ASSOCIATION", "ATTR_VALUE_ASSOCIATION_X"), drive, "Tessel 8i", false},
        {"no pair", Core::AttributePair("ATTR_NAME_META_VALUE", Core::AttributeValue("x")), drive,
         ""},
        {"an empty value", Core::AttributePair("ATTR_NAME_META_VALUE", Core::AttributeValue()),
         drive, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.text, PLN::CKVRPresenter::getAttributeDisplayValue(c.attribute, c.device))
            << c.label;
        // An association needs the live tree to find another device, so its rows skip the second
        // route. The row without a device takes both, so displayDeviceFacts has to accept a null
        // pointer.
        if (c.fromFacts) {
            EXPECT_EQ(c.text, PLN::CKVRPresenter::getAttributeDisplayValue(
                                  c.attribute, PLN::displayDeviceFacts(c.device)))
                << c.label << ", from the facts";
        }
    }

    // pairValueText gives the label and not the value: it reads the inner pair's name, and yields
    // an empty text when there is no inner pair.
    EXPECT_EQ("Rotational Speed",
              PLN::pairValueText(textsMeta("ATTR_NAME_ROTATIONAL_SPEED", "7200")));
    EXPECT_EQ("Pending power mode", PLN::pairValueText(textsMeta("Pending Power Mode", "x")));
    EXPECT_EQ("", PLN::pairValueText(
                      Core::AttributePair("ATTR_NAME_META_VALUE", Core::AttributeValue("x"))));
}
