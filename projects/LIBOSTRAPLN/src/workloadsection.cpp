/*
 * Produces the workload part of a physical drive's report: usage counters as read, then the
 * terabyte totals and rates derived from them. readWorkloadSection first performs the drive's
 * extra-info operation, then buildWorkloadSection takes the figures from the device's attributes
 * and adds one row per figure, in display order. A null pointer in place of a section means there
 * is nothing to report.
 */
#include "workloadsection.h"

#include "reportpresentation.h"

#include "driveworkloadidentifiers.h"
#include "interfacediagnosticmod.h"
#include "schemaphysicaldrive.h"
#include "stringutils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace OSTRAPLN_PRIVATE {

namespace {

namespace WorkloadIds = Interface::DiagnosticMod::PhysicalDrive;
namespace WorkloadTree = Interface::DiagnosticMod::AttributeComposite;

// 365 days of 24 hours; leap days are not counted.
const double WORKLOAD_HOURS_PER_YEAR = 8760.0;
// Decimal terabytes, not units of 2 to the 40th.
const double WORKLOAD_BYTES_PER_TB = 1e12;
const uint64_t WORKLOAD_BLOCK_BYTES = 512;
// The largest product stays below 2 to the 73rd and the sum of two below 2 to the 74th. The type
// is a compiler extension, not standard C++.
typedef unsigned __int128 WorkloadBytes;

// The attribute's text, empty when absent.
std::string workloadText(Core::Device &device, const char *name) {
    return device.hasAttribute(name) ? device.getAttributeAsString(name) : std::string();
}

// Builds a row in the shape of a character array member, so the size is the text's length without
// a terminator: "Not Applicable" gets 14.
void addWorkloadRow(PropertyComposite &section, const std::string &label,
                    const std::string &value) {
    Common::shared_ptr<PropertyComposite> row(
        new PropertyComposite(CKVRPresenter::getDisplayName(WorkloadTree::ATTR_NAME_MEMBER)));
    row->m_attributes["id"] = label;
    row->m_attributes["type"] = "char []";
    row->m_attributes["value"] = value;
    row->m_attributes["size"] = std::to_string(value.size());
    section.AddChild(row);
}

// The number in printf's format, however long its text.
std::string workloadFigure(const char *format, double value) {
    // The first call writes nothing and just measures; the second fills a buffer of that length
    // plus one for the terminator, which the returned string leaves out. A formatting error or an
    // empty result gives an empty text.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0)
        return std::string();
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format, value);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

} // namespace

// Returns null when the read failed, when the power-on hours are absent or when they are zero. In
// the last two cases the rows gathered so far are dropped along with the section.
Common::shared_ptr<PropertyComposite> buildWorkloadSection(Core::Device &device,
                                                           bool readSucceeded) {
    Common::shared_ptr<PropertyComposite> none;
    if (!readSucceeded)
        return none;
    Common::shared_ptr<PropertyComposite> section(
        new PropertyComposite(CKVRPresenter::getDisplayName(WorkloadTree::ATTR_NAME_STRUCTURE)));
    section->m_attributes["id"] = "Workload Information";
    // The utilization attribute decides on both rows; if the hours attribute alone is absent, its
    // row appears with an empty value.
    if (device.hasAttribute(WorkloadIds::ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION)) {
        addWorkloadRow(
            *section, "Industry Standard SSD Utilization",
            workloadText(device, WorkloadIds::ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION));
        addWorkloadRow(
            *section, "Industry Standard Power On Hours",
            workloadText(device, WorkloadIds::ATTR_NAME_INDUSTRY_STANDARD_POWER_ON_HOURS));
    }

    // The gate takes the number of hours, so that "00" or "0.000000" is zero
    // too and every rate below has a non-zero number of months.
    if (!device.hasAttribute(WorkloadIds::ATTR_NAME_WLL_POWER_ON_HOURS))
        return none;
    // The original text is kept for display, while the number serves the gate and the arithmetic.
    const std::string hoursText = workloadText(device, WorkloadIds::ATTR_NAME_WLL_POWER_ON_HOURS);
    const uint64_t hours = Common::toInteger<unsigned long>(hoursText);
    if (hours == 0)
        return none;
    const std::string readText = workloadText(device, WorkloadIds::ATTR_NAME_WLL_TOTAL_LBA_READ);
    const std::string writtenText =
        workloadText(device, WorkloadIds::ATTR_NAME_WLL_TOTAL_LBA_WRITTEN);
    addWorkloadRow(*section, "Power-on Hours", hoursText);
    addWorkloadRow(*section, "Total LBA Read", readText);
    addWorkloadRow(*section, "Total LBA Written", writtenText);

    // Byte counts in 128 bits: a 64-bit block count times 512, and the sum
    // of two such products, never wrap there. Converted to double they give
    // the same figures as 64-bit counts wherever those do not wrap.
    const WorkloadBytes bytesRead =
        WorkloadBytes(Common::toInteger<unsigned long>(readText)) * WORKLOAD_BLOCK_BYTES;
    const WorkloadBytes bytesWritten =
        WorkloadBytes(Common::toInteger<unsigned long>(writtenText)) * WORKLOAD_BLOCK_BYTES;
    // For example, 4380 hours are half a year and give 6 months.
    const double months = static_cast<double>(hours) / WORKLOAD_HOURS_PER_YEAR * 12.0;
    const double tbRead = static_cast<double>(bytesRead) / WORKLOAD_BYTES_PER_TB;
    const double tbWritten = static_cast<double>(bytesWritten) / WORKLOAD_BYTES_PER_TB;
    // Added as integers before the conversion, so the sum is rounded once.
    const double tbCombined = static_cast<double>(bytesRead + bytesWritten) / WORKLOAD_BYTES_PER_TB;
    // With 10,000,000,000 blocks read and as many written, each total is 5.12 TB and the combined
    // one 10.24 TB. Over 6 months that is about 1.706667 TB a month, or 20.48 TB a year.
    const double monthlyRate = tbCombined / months;
    const double yearlyRate = monthlyRate * 12.0;

    if (device.hasAttribute(WorkloadIds::ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR)) {
        const std::string rated =
            workloadText(device, WorkloadIds::ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR);
        // A rating that is present but zero shows as "None Available"; without the attribute there
        // is no row.
        addWorkloadRow(*section, "Workload Rating (TB/Yr)",
                       Common::toInteger<unsigned long>(rated) != 0 ? rated : "None Available");
    }
    addWorkloadRow(*section, "Month(s) of Operation", workloadFigure("%f", months));
    addWorkloadRow(*section, "Total Bytes Read (TB)", workloadFigure("%f", tbRead));
    addWorkloadRow(*section, "Total Bytes Written (TB)", workloadFigure("%f", tbWritten));
    addWorkloadRow(*section, "Total Combined Read/Write Bytes (TB)",
                   workloadFigure("%f", tbCombined));
    addWorkloadRow(*section, "Workload Rate (TB/Month)", workloadFigure("%f", monthlyRate));
    addWorkloadRow(*section, "Projected Rate (TB/Year)", workloadFigure("%f", yearlyRate));

    // This text stays unless the drive has a utilization figure and its media type is SSD, so the
    // last row is present for other drives too.
    std::string remaining = "Not Applicable";
    if (device.hasAttribute(WorkloadIds::ATTR_NAME_WLL_SSD_UTILIZATION) &&
        device.hasAttributeValue(Interface::StorageMod::PhysicalDrive::ATTR_NAME_MEDIA_TYPE,
                                 Interface::StorageMod::PhysicalDrive::ATTR_VALUE_MEDIA_TYPE_SSD)) {
        // A utilization of 12.5 gives "87.50". Text that does not start with a number counts as 0
        // and gives "100.00".
        const float used = static_cast<float>(std::strtod(
            workloadText(device, WorkloadIds::ATTR_NAME_WLL_SSD_UTILIZATION).c_str(), nullptr));
        remaining = workloadFigure("%01.2f", static_cast<double>(100.0f - used));
    }
    addWorkloadRow(*section, "SSD Usage Remaining (%)", remaining);
    return section;
}

// The device pointer must not be null, as it is used without a test. A drive that does not offer
// the operation gets no section.
Common::shared_ptr<PropertyComposite>
readWorkloadSection(const Common::shared_ptr<Core::Device> &device) {
    const char *const operation =
        Interface::DiagnosticMod::PhysicalDrive::OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO;
    if (!device->HasOperation(operation))
        return Common::shared_ptr<PropertyComposite>();
    // Has to come before the build, which looks at the device's attributes and learns from the
    // result just whether the read succeeded.
    const Core::OperationReturn result = device->PerformOperation(device->GetOperation(operation));
    return buildWorkloadSection(*device, result.isSuccess());
}

} // namespace OSTRAPLN_PRIVATE
