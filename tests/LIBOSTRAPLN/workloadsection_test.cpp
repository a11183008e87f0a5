/*
 * Checks the workload figures that the report derives from a drive's attributes. A table pairs the
 * attributes set on a test drive with the rows expected from them; one test builds the section for
 * every entry and compares names, values and order. The helpers put the expected rows together
 * from shared pieces, so an entry spells out only what differs from a plain year of work. The
 * other tests look at the size given for the rating row and at reading the section through the
 * drive's operation, where a failed or absent operation must yield no section.
 */
#include "workloadsection.h"

#include "LIBOSTRAPLN/reportwalktestsupport.h"

#include "driveworkloadidentifiers.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace LoadIds = Interface::DiagnosticMod::PhysicalDrive;
namespace LoadDrive = Interface::StorageMod::PhysicalDrive;

// Serves for two kinds of pairs: attribute name and value on the way in, row id and value on the
// way out. A vector keeps the order, which matters for both.
typedef std::vector<std::pair<std::string, std::string>> LoadRows;

// An entry is one drive and the section expected from it. The attributes may name the same
// attribute twice, in which case the later value is the one that counts.
struct LoadCase {
    const char *label;
    LoadRows attributes; // set on the drive in this order
    bool readSucceeded;
    LoadRows rows; // (row id, value); empty: no section
};

const char *const LOAD_HOURS = LoadIds::ATTR_NAME_WLL_POWER_ON_HOURS;
const char *const LOAD_READ = LoadIds::ATTR_NAME_WLL_TOTAL_LBA_READ;
const char *const LOAD_WRITTEN = LoadIds::ATTR_NAME_WLL_TOTAL_LBA_WRITTEN;
const char *const LOAD_RATED = LoadIds::ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR;
const char *const LOAD_USED = LoadIds::ATTR_NAME_WLL_SSD_UTILIZATION;
const char *const LOAD_IS_USED = LoadIds::ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION;
const char *const LOAD_IS_HOURS = LoadIds::ATTR_NAME_INDUSTRY_STANDARD_POWER_ON_HOURS;
const char *const LOAD_MEDIA = LoadDrive::ATTR_NAME_MEDIA_TYPE;

// The derived rows of a year of 2e9 blocks read and 4e9 written.
LoadRows loadYearRows(const std::string &remaining) {
    // 8760 hours at 730 a month are 12 months. 2e9 blocks of 512 bytes are 1.024e12 bytes, or
    // 1.024 TB, and 4e9 are 2.048. The sum of 3.072 over 12 months is 0.256 a month, and twelve
    // times that is 3.072 again, because the work covers exactly one year.
    return {{"Month(s) of Operation", "12.000000"},
            {"Total Bytes Read (TB)", "1.024000"},
            {"Total Bytes Written (TB)", "2.048000"},
            {"Total Combined Read/Write Bytes (TB)", "3.072000"},
            {"Workload Rate (TB/Month)", "0.256000"},
            {"Projected Rate (TB/Year)", "3.072000"},
            {"SSD Usage Remaining (%)", remaining}};
}

// Fixes the order of the rows: the industry-standard ones in head, the three raw figures, the
// rating, then the derived ones. An empty head or rating means that those rows are absent, not
// blank.
LoadRows loadYearCase(const LoadRows &head, const LoadRows &rating, const std::string &remaining) {
    LoadRows rows = head;
    rows.insert(rows.end(), {{"Power-on Hours", "8760"},
                             {"Total LBA Read", "2000000000"},
                             {"Total LBA Written", "4000000000"}});
    rows.insert(rows.end(), rating.begin(), rating.end());
    // Kept in a variable because begin and end must come from the same object; two calls would
    // return two separate vectors.
    const LoadRows derived = loadYearRows(remaining);
    rows.insert(rows.end(), derived.begin(), derived.end());
    return rows;
}

// Has to stay above LOAD_CASES, which copies it at start-up: objects of one source file are
// initialised in the order they are written.
const LoadRows LOAD_YEAR = {
    {LOAD_HOURS, "8760"}, {LOAD_READ, "2000000000"}, {LOAD_WRITTEN, "4000000000"}};

// Takes the rows by value, so LOAD_YEAR itself is not changed. The additions go last, which lets
// {LOAD_HOURS, "0"} override the 8760 set before it.
LoadRows loadWith(LoadRows rows, const LoadRows &more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Industry-standard utilisation brings in both of its rows, the hours blank if missing; the hours
// alone bring in neither. The remaining usage needs an SSD and a utilisation: 100 - 12.5 gives
// 87.50, and 103 gives -3.00, not cut off at zero. At the 64-bit edge, 36028797018963967 blocks of
// 512 bytes are 18446744073709551104 bytes, 512 short of 2^64, which prints as 18446744.073710 TB.
const std::vector<LoadCase> LOAD_CASES = {
    {"a year of work", LOAD_YEAR, true, loadYearCase({}, {}, "Not Applicable")},
    {"read failed", LOAD_YEAR, false, {}},
    {"no hours", {{LOAD_READ, "1"}, {LOAD_IS_USED, "3"}, {LOAD_IS_HOURS, "9"}}, true, {}},
    {"hours 0", loadWith(LOAD_YEAR, {{LOAD_HOURS, "0"}, {LOAD_IS_USED, "3"}}), true, {}},
    // The gate takes the number: these are zero hours too, which would give
    // zero months and rates divided by zero.
    {"hours 00", loadWith(LOAD_YEAR, {{LOAD_HOURS, "00"}}), true, {}},
    {"hours 0.000000", loadWith(LOAD_YEAR, {{LOAD_HOURS, "0.000000"}}), true, {}},
    {"hours blank", loadWith(LOAD_YEAR, {{LOAD_HOURS, ""}}), true, {}},
    {"industry-standard rows first",
     loadWith(LOAD_YEAR, {{LOAD_IS_USED, "3"}, {LOAD_IS_HOURS, "17000"}}), true,
     loadYearCase({{"Industry Standard SSD Utilization", "3"},
                   {"Industry Standard Power On Hours", "17000"}},
                  {}, "Not Applicable")},
    {"industry-standard hours missing", loadWith(LOAD_YEAR, {{LOAD_IS_USED, "3"}}), true,
     loadYearCase(
         {{"Industry Standard SSD Utilization", "3"}, {"Industry Standard Power On Hours", ""}}, {},
         "Not Applicable")},
    {"industry-standard hours alone", loadWith(LOAD_YEAR, {{LOAD_IS_HOURS, "17000"}}), true,
     loadYearCase({}, {}, "Not Applicable")},
    {"rated 180", loadWith(LOAD_YEAR, {{LOAD_RATED, "180"}}), true,
     loadYearCase({}, {{"Workload Rating (TB/Yr)", "180"}}, "Not Applicable")},
    {"rated 0", loadWith(LOAD_YEAR, {{LOAD_RATED, "0"}}), true,
     loadYearCase({}, {{"Workload Rating (TB/Yr)", "None Available"}}, "Not Applicable")},
    {"rated text", loadWith(LOAD_YEAR, {{LOAD_RATED, "n/a"}}), true,
     loadYearCase({}, {{"Workload Rating (TB/Yr)", "None Available"}}, "Not Applicable")},
    {"used 12.5 of an SSD",
     loadWith(LOAD_YEAR,
              {{LOAD_USED, "12.500000"}, {LOAD_MEDIA, LoadDrive::ATTR_VALUE_MEDIA_TYPE_SSD}}),
     true, loadYearCase({}, {}, "87.50")},
    {"used 100",
     loadWith(LOAD_YEAR, {{LOAD_USED, "100"}, {LOAD_MEDIA, LoadDrive::ATTR_VALUE_MEDIA_TYPE_SSD}}),
     true, loadYearCase({}, {}, "0.00")},
    {"used 103",
     loadWith(LOAD_YEAR, {{LOAD_USED, "103"}, {LOAD_MEDIA, LoadDrive::ATTR_VALUE_MEDIA_TYPE_SSD}}),
     true, loadYearCase({}, {}, "-3.00")},
    {"used, rotating",
     loadWith(LOAD_YEAR, {{LOAD_USED, "12.5"}, {LOAD_MEDIA, LoadDrive::ATTR_VALUE_MEDIA_TYPE_HDD}}),
     true, loadYearCase({}, {}, "Not Applicable")},
    {"SSD without utilisation",
     loadWith(LOAD_YEAR, {{LOAD_MEDIA, LoadDrive::ATTR_VALUE_MEDIA_TYPE_SSD}}), true,
     loadYearCase({}, {}, "Not Applicable")},
    // Bytes past 2^64: 16,718,206,241,729,413,120 blocks are 8.56e21 bytes,
    // and 2^54 blocks written make the sum pass 2^64 as well.
    {"bytes past 64 bits",
     {{LOAD_HOURS, "8760"},
      {LOAD_READ, "16718206241729413120"},
      {LOAD_WRITTEN, "18014398509481984"}},
     true,
     {{"Power-on Hours", "8760"},
      {"Total LBA Read", "16718206241729413120"},
      {"Total LBA Written", "18014398509481984"},
      {"Month(s) of Operation", "12.000000"},
      {"Total Bytes Read (TB)", "8559721595.765459"},
      {"Total Bytes Written (TB)", "9223372.036855"},
      {"Total Combined Read/Write Bytes (TB)", "8568944967.802315"},
      {"Workload Rate (TB/Month)", "714078747.316860"},
      {"Projected Rate (TB/Year)", "8568944967.802315"},
      {"SSD Usage Remaining (%)", "Not Applicable"}}},
    // The most blocks whose bytes still fit in 64 bits: the figures of a
    // 64-bit count, to the last digit.
    {"bytes just below 2^64",
     {{LOAD_HOURS, "8760"}, {LOAD_READ, "36028797018963967"}, {LOAD_WRITTEN, "0"}},
     true,
     {{"Power-on Hours", "8760"},
      {"Total LBA Read", "36028797018963967"},
      {"Total LBA Written", "0"},
      {"Month(s) of Operation", "12.000000"},
      {"Total Bytes Read (TB)", "18446744.073710"},
      {"Total Bytes Written (TB)", "0.000000"},
      {"Total Combined Read/Write Bytes (TB)", "18446744.073710"},
      {"Workload Rate (TB/Month)", "1537228.672809"},
      {"Projected Rate (TB/Year)", "18446744.073710"},
      {"SSD Usage Remaining (%)", "Not Applicable"}}},
    {"no block counts",
     {{LOAD_HOURS, "730"}},
     true,
     {{"Power-on Hours", "730"},
      {"Total LBA Read", ""},
      {"Total LBA Written", ""},
      {"Month(s) of Operation", "1.000000"},
      {"Total Bytes Read (TB)", "0.000000"},
      {"Total Bytes Written (TB)", "0.000000"},
      {"Total Combined Read/Write Bytes (TB)", "0.000000"},
      {"Workload Rate (TB/Month)", "0.000000"},
      {"Projected Rate (TB/Year)", "0.000000"},
      {"SSD Usage Remaining (%)", "Not Applicable"}}},
};

// The id given here is the one that the operation's log shows after the @ in the last test.
WalkTest::WalkDevicePtr loadDrive(const LoadRows &attributes) {
    WalkTest::WalkDevicePtr drive = WalkTest::walkDevice(
        Interface::StorageMod::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE, "AC:1,PD:1");
    // Set one after another in the order of the list, so a repeated name ends up with its last
    // value.
    for (const auto &attribute : attributes)
        drive->set(attribute.first, attribute.second);
    return drive;
}

// The rows of the section; every row must have the member shape.
LoadRows loadRowsOf(OSTRAPLN_PRIVATE::PropertyComposite &section, const std::string &label) {
    LoadRows rows;
    for (OSTRAPLN_PRIVATE::Property::ChildPosition at = section.ChildrenBegin();
         at != section.ChildrenEnd(); ++at) {
        OSTRAPLN_PRIVATE::Property &row = **at;
        EXPECT_EQ("MetaProperty", row.GetName()) << label;
        // Exactly id, type, value and size, all of them read below; the count catches a further
        // attribute that no other check would notice.
        EXPECT_EQ(4u, row.m_attributes.size()) << label;
        EXPECT_EQ("char []", row.GetAttribute("type")) << label;
        // The size is the length of the value's text without a terminating zero: "8760" has 4 and
        // a blank value 0.
        EXPECT_EQ(std::to_string(row.GetAttribute("value").size()), row.GetAttribute("size"))
            << label << " " << row.GetAttribute("id");
        EXPECT_TRUE(row.ChildrenBegin() == row.ChildrenEnd()) << label;
        rows.push_back({row.GetAttribute("id"), row.GetAttribute("value")});
    }
    return rows;
}

} // namespace

TEST(DriveWorkload, SectionFiguresFollowTheDrivesAttributes) {
    for (const LoadCase &c : LOAD_CASES) {
        WalkTest::WalkDevicePtr drive = loadDrive(c.attributes);
        Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> section =
            OSTRAPLN_PRIVATE::buildWorkloadSection(*drive, c.readSucceeded);
        if (c.rows.empty()) {
            // Without usable hours or after a failed read there is no section at all, not one
            // without rows.
            EXPECT_TRUE(section.isNull()) << c.label;
            continue;
        }
        // The section is used right after this, so a null one has to end the test here; the
        // entries after it are then not run.
        ASSERT_FALSE(section.isNull()) << c.label;
        EXPECT_EQ("MetaStructure", section->GetName()) << c.label;
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces. The comparison also demands that the id is the only attribute.
        EXPECT_EQ((WalkTest::WalkAttributes{{"id", "Workload Information"}}),
                  WalkTest::attributesOf(*section))
            << c.label;
        // Compares whole vectors, so a missing, additional or misplaced row fails just like a
        // wrong value.
        EXPECT_EQ(c.rows, loadRowsOf(*section, c.label)) << c.label;
    }
}

// "None Available" is 14 bytes long, a rating of 180 three.
TEST(DriveWorkload, RatingRowSizes) {
    // Pairs of the rating set on the drive and the size expected in its row. A rating of 0 is
    // shown as a text, and the size must be that of the text and not of the "0".
    for (const auto &rating :
         std::vector<std::pair<std::string, std::string>>{{"0", "14"}, {"180", "3"}}) {
        WalkTest::WalkDevicePtr drive =
            loadDrive(loadWith(LOAD_YEAR, {{LOAD_RATED, rating.first}}));
        Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> section =
            OSTRAPLN_PRIVATE::buildWorkloadSection(*drive, true);
        ASSERT_FALSE(section.isNull());
        // Stays empty if the rating row is not found, so a missing row fails the comparison too.
        std::string size;
        for (OSTRAPLN_PRIVATE::Property::ChildPosition at = section->ChildrenBegin();
             at != section->ChildrenEnd(); ++at)
            if ((*at)->GetAttribute("id") == "Workload Rating (TB/Yr)")
                size = (*at)->GetAttribute("size");
        EXPECT_EQ(rating.second, size) << rating.first;
    }
}

// Read through the drive's extra-information operation: a drive without it
// or a failed read gives no section, and the operation runs once per read.
TEST(DriveWorkload, SectionIsReadThroughTheExtraInformationOperation) {
    // The operation is given a pointer to this log, so the log is declared first and outlives it.
    std::vector<std::string> log;
    WalkTest::WalkOperationPtr extra =
        WalkTest::walkOperation(LoadIds::OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO, &log);
    // Has the full year of attributes but no operation, so the missing section can only come from
    // the missing operation.
    WalkTest::WalkDevicePtr without = loadDrive(LOAD_YEAR);
    EXPECT_TRUE(OSTRAPLN_PRIVATE::readWorkloadSection(without).isNull());

    WalkTest::WalkDevicePtr drive = loadDrive(LOAD_YEAR);
    // The test goes on changing extra after handing it over and expects the drive to follow, so
    // both must refer to the same operation object.
    drive->give(extra);
    extra->m_result =
        Core::OperationReturn(Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_FAILURE);
    EXPECT_TRUE(OSTRAPLN_PRIVATE::readWorkloadSection(drive).isNull());
    // A default result counts as success. The same drive is read again, which shows that the
    // failure before is not remembered.
    extra->m_result = Core::OperationReturn();
    Common::shared_ptr<OSTRAPLN_PRIVATE::PropertyComposite> section =
        OSTRAPLN_PRIVATE::readWorkloadSection(drive);
    ASSERT_FALSE(section.isNull());
    EXPECT_EQ(loadYearCase({}, {}, "Not Applicable"), loadRowsOf(*section, "read"));
    const std::string ran =
        std::string(LoadIds::OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO) + "@AC:1,PD:1";
    // Two entries: the failed read and the successful one. Building the section must not run the
    // operation a second time, and the drive without it leaves no entry.
    EXPECT_EQ((std::vector<std::string>{ran, ran}), log);
}
