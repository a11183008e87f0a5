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
    X(WriteReportZip) \
    X(GetEventLogSummary) \
    X(GetControllerInfoSummary) \
    X(CaptureLogs) \
    X(ValidateReport) \
    X(writeAllowedControllerDiscovery) \
    X(enableCommandCache) \
    X(resetDeviceCaches) \
    X(TopLevelReenumeratePredicateWithCallback) \
    X(TopLevelReenumeratePredicate) \
    X(StartConsoleMonitor) \
    X(StopConsoleMonitor) \
    X(SendConsoleCommand) \
    /* The property tree's writers, defined in propertywriterplaceholders.cpp: */ \
    /* each renders nothing. */ \
    X(writeHTMLDocument) \
    X(writePlainTextDocument) \
    X(PropertyComposite::GenerateXML) \
    X(PropertyComposite::GenerateSSDWearGaugeJSON) \
    X(PropertyComposite::WriteJSONObject) \
    X(PropertyComposite::WriteJSONMetaStructure) \
    X(PropertyComposite::WriteJSONDevice) \
    X(PropertyComposite::WriteJSONKey) \
    /* The section walk and error analysis (generatorwalkplaceholders.cpp): */ \
    /* no device gets a node. */ \
    X(CReportGenerator::ReportControllerSection) \
    X(CReportGenerator::AnalyzeDeviceTree) \
    X(CReportGenerator::AddErrorEntry) \
    /* Conversions to properties (generatorconversionplaceholders.cpp): */ \
    /* nothing is converted. */ \
    X(CReportGenerator::findCompositeAttribute) \
    X(CReportGenerator::convertComposite) \
    X(CReportGenerator::convertDiagnosticComposite) \
    X(CReportGenerator::convertCompositeTree) \
    X(CReportGenerator::hasBitPositions) \
    X(CReportGenerator::hasIndexedBitPositions) \
    X(CReportGenerator::isErrorStructure) \
    X(CReportGenerator::convertHexDumpMember) \
    X(CReportGenerator::createMemberStructureProperty) \
    X(CReportGenerator::addInstanceProperties) \
    X(CReportGenerator::convertBitFieldMember) \
    X(CReportGenerator::convertIndexedMember) \
    X(CReportGenerator::findIndexedDevice) \
    X(CReportGenerator::convertDriveErrorLog) \
    X(CReportGenerator::convertPortInfo) \
    X(CReportGenerator::inlineFirstInstance) \
    /* The archive and spool logs (reportarchiveplaceholders.cpp): no archive. */ \
    X(PLReportHelper::BuildReportArchive) \
    X(PLReportHelper::AddZipMember) \
    X(PLReportHelper::AppendChecksumLine) \
    X(PLReportHelper::WriteZip) \
    X(PLReportHelper::TakeNextId) \
    X(formatHex32) \
    X(getSerialLogPaths) \
    X(readSerialLogFile) \
    /* Built-in pages and the adapter listing (htmlpageplaceholder.cpp, */ \
    /* wearpagelistingplaceholders.cpp): empty. */ \
    X(viewerPageText) \
    X(ssdWearGaugePageText) \
    X(writeAdapterListing) \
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
