#ifndef VARDEX_LIBOSTRAPLN_OSTRAPLNPLACEHOLDERS_H
#define VARDEX_LIBOSTRAPLN_OSTRAPLNPLACEHOLDERS_H

#include <cstddef>

// The report library's entry points whose work is not written yet, one row
// each, X(entry point). Each is defined in ostraplnplaceholders.cpp and does
// nothing: no device is listed or selected, a report ends at once with no
// content, there is no report text, summary or archive, and log capture and
// validation answer as failures. The front end turns each of these into its
// error message and a non-zero exit code, never into success.
//
// The shared front-end services the library calls (ostracommonservices.h)
// are rows here too: the settings writes and the cache reset do nothing, and
// the top-level predicate holds only the rule the device listing needs.
//
// When an entry point is written, its row is deleted here and its
// placeholder body in ostraplnplaceholders.cpp goes with it. Every row ends
// in a backslash and the list ends in the comment line below the last row,
// so any row can be deleted alone.
// clang-format off
#define VARDEX_OSTRAPLN_PLACEHOLDERS(X) \
    X(StartKVRReport) \
    X(StartSSDReport) \
    X(StartConsoleReport) \
    X(GetReportStatus) \
    X(GetReportText) \
    X(writeAllowedControllerDiscovery) \
    X(enableCommandCache) \
    X(resetDeviceCaches) \
    X(TopLevelReenumeratePredicateWithCallback) \
    X(ReenumeratePredicateWithCallback) \
    /* Presentation and status services, in reportpresentationplaceholders.cpp. */ \
    X(CKVRPresenter::getDisplayName) \
    X(CKVRPresenter::getDisplayValue) \
    X(CKVRPresenter::getAttributeDisplayValue) \
    X(pairValueText) \
    X(findAssociatedDeviceName) \
    X(formatStructureMemberValue) \
    X(getDeviceDisplayName) \
    X(currentTimeText) \
    X(initEventStrings) \
    X(decodeEventLog) \
    X(analyzeDeviceStatus) \
    /* end of the placeholder entry points */
// clang-format on

namespace OSTRAPLN_PRIVATE {

// The names of the rows above, in list order.
const char *const *placeholderEntryPoints();
std::size_t placeholderEntryPointCount();

} // namespace OSTRAPLN_PRIVATE

#endif
