#include "ssdwearoutestimate.h"

#include "attributesource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;

struct EstimateRow {
    const char *label;
    double used;
    uint64_t hours;
    const char *days;
    const char *fiftySix;
    const char *utilization;
};

const char *const T56 = "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE";
const char *const F56 = "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE";
const char *const NONE = "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE";
const char *const P5 = "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT";
const char *const P2 = "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT";

const EstimateRow ESTIMATE_ROWS[] = {
    {"worn out", 100, 5000, "0", T56, P2},
    {"past worn out", 130, 5000, "0", T56, P2},
    {"half in a day", 50, 24, "1", T56, NONE},
    {"one percent in 1000 hours", 1, 1000, "4125", F56, NONE},
    {"exactly 56 days", 4, 56, "56", T56, NONE},
    {"a little over 56 days", 20, 336, "56", F56, NONE},
    {"a little under 56 days", 25, 448, "55", T56, NONE},
    {"95 percent", 95, 1, "0", T56, P5},
    {"97.99 percent", 97.99, 1, "0", T56, P5},
    {"98 percent", 98, 1, "0", T56, P2},
    {"94.99 percent", 94.99, 1, "0", T56, NONE},
    {"smallest wear, most hours", 0.01, 65535, "27303519", F56, NONE},
    {"past 32 bits", 0.0001, 4000000000ull, "4294967295", F56, NONE},
};

TEST(SsdWearoutEstimate, BoundaryTable) {
    for (const EstimateRow &row : ESTIMATE_ROWS) {
        Core::AttributeSource drive;
        Operations::publishSsdWearoutEstimate(row.hours, drive, row.used);
        EXPECT_EQ(row.days,
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
            << row.label;
        EXPECT_EQ(row.fiftySix, drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_56DAY_WARNING))
            << row.label;
        EXPECT_EQ(row.utilization,
                  drive.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING))
            << row.label;

        Core::AttributeSource withWarnings;
        Operations::publishWearoutEstimateWithWarnings(withWarnings, row.used, double(row.hours));
        EXPECT_EQ(row.days, withWarnings.getAttributeAsString(
                                PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT))
            << row.label;
        EXPECT_EQ(row.fiftySix,
                  withWarnings.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_56DAY_WARNING))
            << row.label;
    }
}

TEST(SsdWearoutEstimate, NothingToComputeWithoutHoursOrWear) {
    struct Row {
        double used;
        uint64_t hours;
    };
    const Row rows[] = {{10, 0}, {0, 500}, {0, 0}};
    for (const Row &row : rows) {
        Core::AttributeSource drive;
        Operations::publishSsdWearoutEstimate(row.hours, drive, row.used);
        EXPECT_EQ(drive.attributesBegin(), drive.attributesEnd()) << row.used << " " << row.hours;

        Core::AttributeSource withWarnings;
        Operations::publishWearoutEstimateWithWarnings(withWarnings, row.used, double(row.hours));
        EXPECT_FALSE(
            withWarnings.hasAttribute(PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT));
        EXPECT_EQ(F56, withWarnings.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_56DAY_WARNING));
        EXPECT_EQ(NONE,
                  withWarnings.getAttributeAsString(PD::ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING));
    }
}

} // namespace
