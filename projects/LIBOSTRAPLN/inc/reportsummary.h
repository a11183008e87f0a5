#ifndef VARDEX_LIBOSTRAPLN_REPORTSUMMARY_H
#define VARDEX_LIBOSTRAPLN_REPORTSUMMARY_H

#include "list.h"
#include "map.h"
#include "outputstream.h"
#include "reportpresentation.h"
#include "sharedptr.h"
#include "textreportscanner.h"

#include <string>

// What the "ctrlinfo" and "eventlog" summaries print, collected from the
// plain-text report through a scanner: the report's version and time, the
// controllers in report order and, per controller, its configuration data
// areas with the devices they name, the controller serial number and the
// decoded event log.
namespace OSTRAPLN_PRIVATE {

// Map keys, each equal to its own name.
extern const std::string APPLICATION_NAME;
extern const std::string APPLICATION_VERSION;
extern const std::string KORALAPI_VERSION;
extern const std::string PALISKO_VERSION;
extern const std::string TIMESTAMP;
extern const std::string DEVICE_NAMES;
extern const std::string RIS_SIGNATURE;
extern const std::string CTRL_SERIAL_NUMBER;

// One configuration data area of a controller: DEVICE_NAMES, RIS_SIGNATURE
// and CTRL_SERIAL_NUMBER when their entries were read, and its events in
// decoding order.
struct RISArea {
    Common::map<std::string, std::string> m_values;
    Common::list<EventLogEntry> m_events;
};

class ReportSummaryData {
public:
    // Also fills the event text tables before any event is decoded.
    explicit ReportSummaryData(Common::shared_ptr<ReportScanner> scanner);
    ~ReportSummaryData();

    // Reads the header and then the controllers; the result is the
    // header's: a summary is printed only when it is true.
    bool collect();
    // The first three entries of the report: the application's own
    // "<name> Version", "Diagnostic Module Version", "PALISKO Version",
    // "Time Generated", in any order. An unknown key fails, naming the key
    // in m_error; so does running out of entries, without a message.
    bool readHeader();
    bool readControllers();
    // Reads entries until both "Device Number" and "RIS Hex Dump" were
    // seen (true) or the entries end (false).
    bool readRISArea(RISArea &area);

    // The "ctrlinfo" text: header lines, then each controller with the
    // devices and serial number of each of its areas; LF line ends.
    void writeControllerSummary(Common::OutputStream &stream);
    // The "eventlog" JSON document: the header properties and each
    // controller with the events of each of its areas; every text is a
    // JSON string.
    void writeEventLogSummary(Common::OutputStream &stream);

    Common::shared_ptr<ReportScanner> m_scanner;
    std::string m_error;
    Common::map<std::string, std::string> m_properties;
    Common::list<std::string> m_controllers;
    Common::map<std::string, Common::list<RISArea>> m_risAreas;

private:
    ReportSummaryData(const ReportSummaryData &) = delete;
    ReportSummaryData &operator=(const ReportSummaryData &) = delete;
};

// The text as the inside of a JSON string: quote, backslash and control
// characters escaped, bytes that are not UTF-8 written as the code point of
// the same number and U+FFFE and U+FFFF as U+FFFD (the UTF-8 rule of
// reportescaping.h), so that any text gives valid JSON.
std::string jsonStringText(const std::string &text);

// Scans a plain-text report and writes its "eventlog" (eventLog true) or
// "ctrlinfo" summary; nothing for an empty text or when the header cannot
// be read.
void writeReportSummary(const std::string &reportText, Common::OutputStream &stream, bool eventLog);

} // namespace OSTRAPLN_PRIVATE

#endif
