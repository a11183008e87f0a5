#include "ssdwearoutestimate.h"

#include "interfaceidentifier.h"

#include <cstdio>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_HAS_56DAY_WARNING);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE);
INTERFACE_IDENTIFIER(ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT);
INTERFACE_IDENTIFIER(ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;

void publishWearoutText(Core::AttributeSubscriber &drive, const char *name,
                        const std::string &text) {
    Core::AttributePublisher::publishAttribute(drive, Core::AttributePair(name, text), false);
}

} // namespace

namespace Operations {

SsdWearoutEstimate estimateSsdWearout(double hours, double used) {
    double remaining = 100.0 - used;
    if (used > 100.0) {
        used = 100.0;
        remaining = 0.0;
    }
    const double days = remaining / ((used / hours) * 24.0);
    // Past 32 bits the conversion would be undefined: the largest figure.
    const unsigned whole = days >= 4294967296.0 ? 4294967295u : unsigned(days);
    char text[16];
    std::snprintf(text, sizeof(text), "%u", whole);
    SsdWearoutEstimate estimate;
    estimate.remainingDays = text;
    estimate.fiftySixDayWarning = days <= 56.0 ? PD::ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE
                                               : PD::ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE;
    estimate.utilizationWarning =
        used >= 98.0   ? PD::ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT
        : used >= 95.0 ? PD::ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT
                       : PD::ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE;
    return estimate;
}

void publishSsdWearoutEstimate(uint64_t hours, Core::AttributeSubscriber &drive, double used) {
    if (hours == 0 || !(used > 0.0))
        return;
    const SsdWearoutEstimate estimate = estimateSsdWearout(double(hours), used);
    publishWearoutText(drive, PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT,
                       estimate.remainingDays);
    publishWearoutText(drive, PD::ATTR_NAME_EXINFO_HAS_56DAY_WARNING, estimate.fiftySixDayWarning);
    publishWearoutText(drive, PD::ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING,
                       estimate.utilizationWarning);
}

void publishWearoutEstimateWithWarnings(Core::AttributeSubscriber &drive, double used,
                                        double hours) {
    const char *fiftySix = PD::ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE;
    const char *utilization = PD::ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE;
    if (hours > 0.0 && used > 0.0) {
        const SsdWearoutEstimate estimate = estimateSsdWearout(hours, used);
        publishWearoutText(drive, PD::ATTR_NAME_EXINFO_SSD_REMAINING_DAYS_UNTIL_WEAROUT,
                           estimate.remainingDays);
        fiftySix = estimate.fiftySixDayWarning;
        utilization = estimate.utilizationWarning;
    }
    publishWearoutText(drive, PD::ATTR_NAME_EXINFO_HAS_56DAY_WARNING, fiftySix);
    publishWearoutText(drive, PD::ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING, utilization);
}

} // namespace Operations
