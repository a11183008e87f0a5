#ifndef VARDEX_STORAGEMOD_SSDWEAROUTESTIMATE_H
#define VARDEX_STORAGEMOD_SSDWEAROUTESTIMATE_H

#include "attributesource.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
extern const char *ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT;
extern const char *ATTR_NAME_EXINFO_HAS_56DAY_WARNING;
extern const char *ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE;
extern const char *ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE;
extern const char *ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING;
extern const char *ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE;
extern const char *ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT;
extern const char *ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT;
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Operations {

// How long an SSD lasts at the average wear rate of its life so far:
// remaining days = (100 - used) / ((used / hours) * 24), used capped at 100,
// with a warning at 56 days or fewer and one at 95 (5 percent left) and 98
// percent used (2 percent left).
struct SsdWearoutEstimate {
    // The whole days as published: truncated, 4294967295 when the days do
    // not fit 32 bits.
    std::string remainingDays;
    const char *fiftySixDayWarning;
    const char *utilizationWarning;
};

// Needs hours and used above 0.
SsdWearoutEstimate estimateSsdWearout(double hours, double used);

// Publishes the three figures when hours and used are above 0, else nothing.
void publishSsdWearoutEstimate(uint64_t hours, Core::AttributeSubscriber &drive, double used);

// Publishes the remaining days when hours and used are above 0, and the two
// warnings always (no warning when nothing was estimated).
void publishWearoutEstimateWithWarnings(Core::AttributeSubscriber &drive, double used,
                                        double hours);

} // namespace Operations

#endif
