#include "libostrapln.h"
#include "reportsummary.h"

// The "eventlog" and "ctrlinfo" summaries of the finished report, read back
// from its plain-text rendering.
namespace OSTRAPLN {

void GetEventLogSummary(Common::OutputStream &out) {
    OSTRAPLN_PRIVATE::writeReportSummary(GetReportText(FORMAT_TEXT), out, true);
}

void GetControllerInfoSummary(Common::OutputStream &out) {
    OSTRAPLN_PRIVATE::writeReportSummary(GetReportText(FORMAT_TEXT), out, false);
}

} // namespace OSTRAPLN
