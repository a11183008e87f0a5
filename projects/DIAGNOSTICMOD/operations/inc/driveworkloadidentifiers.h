#ifndef VARDEX_DIAGNOSTICMOD_DRIVEWORKLOADIDENTIFIERS_H
#define VARDEX_DIAGNOSTICMOD_DRIVEWORKLOADIDENTIFIERS_H

// The drive attributes that the extra-information operation publishes from a
// drive's workload log, all decimal texts (each text is its own name).
namespace Interface {
namespace DiagnosticMod {
namespace PhysicalDrive {

extern const char *ATTR_NAME_INDUSTRY_STANDARD_SSD_UTILIZATION;
extern const char *ATTR_NAME_INDUSTRY_STANDARD_POWER_ON_HOURS;
extern const char *ATTR_NAME_WLL_POWER_ON_HOURS;
// Blocks of 512 bytes.
extern const char *ATTR_NAME_WLL_TOTAL_LBA_READ;
extern const char *ATTR_NAME_WLL_TOTAL_LBA_WRITTEN;
// Terabytes per year; 0 when the drive has no rating.
extern const char *ATTR_NAME_WLL_MAX_RATED_TB_PER_YEAR;
// Percent of the rated life used, a decimal fraction.
extern const char *ATTR_NAME_WLL_SSD_UTILIZATION;

} // namespace PhysicalDrive
} // namespace DiagnosticMod
} // namespace Interface

#endif
