#include "ostraplnplaceholders.h"

#include "libostrapln.h"

// The entry points listed in ostraplnplaceholders.h. Each reports nothing
// and answers as a failure, so that no caller can take it for a result.
namespace OSTRAPLN {

Common::vector<std::string> ListDevices(const std::string &) {
    return Common::vector<std::string>();
}

bool SelectAllDevices(const std::string &) { return false; }

bool SelectDevice(const std::string &) { return false; }

std::map<std::string, std::string> GetSelectedDeviceProperties() {
    return std::map<std::string, std::string>();
}

// No report runs: the status shows none running from the start call on.
void StartKVRReport(bool, ReportCallback, void *) {}

void StartSSDReport(bool, ReportCallback, void *) {}

void StartConsoleReport(ReportCallback, void *) {}

ReportStatus GetReportStatus() {
    ReportStatus status = {REPORT_NOT_RUNNING, std::string(), std::string(), 0, 0, 0, 0};
    return status;
}

std::string GetReportText(int) { return std::string(); }

Common::OutputStreamToFile &WriteReportZip(Common::OutputStreamToFile &file) { return file; }

void GetEventLogSummary(Common::OutputStream &) {}

void GetControllerInfoSummary(Common::OutputStream &) {}

bool CaptureLogs(Common::OutputStreamToFile &) { return false; }

ValidationResult ValidateReport(const std::string &) {
    ValidationResult result = {false, VALIDATION_UNKNOWN,
                               "Report File cannot be validated: validation is not available."};
    return result;
}

} // namespace OSTRAPLN

namespace OSTRAPLN_PRIVATE {

namespace {

#define VARDEX_OSTRAPLN_PLACEHOLDER_NAME(entryPoint) #entryPoint,
const char *const PLACEHOLDER_NAMES[] = {
    VARDEX_OSTRAPLN_PLACEHOLDERS(VARDEX_OSTRAPLN_PLACEHOLDER_NAME)};
#undef VARDEX_OSTRAPLN_PLACEHOLDER_NAME

} // namespace

const char *const *placeholderEntryPoints() { return PLACEHOLDER_NAMES; }

std::size_t placeholderEntryPointCount() {
    return sizeof(PLACEHOLDER_NAMES) / sizeof(PLACEHOLDER_NAMES[0]);
}

} // namespace OSTRAPLN_PRIVATE
