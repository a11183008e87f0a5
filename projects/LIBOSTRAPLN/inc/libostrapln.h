#ifndef VARDEX_LIBOSTRAPLN_LIBOSTRAPLN_H
#define VARDEX_LIBOSTRAPLN_LIBOSTRAPLN_H

#include "device.h"
#include "outputstream.h"
#include "sharedptr.h"
#include "vector.h"

#include <cstdint>
#include <map>
#include <string>

// The report library's entry points, called by the command-line front end
// from its main thread.
namespace OSTRAPLN {

// Device-class selectors, each holding its own name; passed by reference to
// the listing and selection calls, which compare the text.
extern const std::string PLNClassAllDevices;
extern const std::string PLNClassKVRReport;
extern const std::string PLNClassSSDReport;
extern const std::string PLNClassHasConsole;

// Initialises the library once per process; later calls return at once.
// The first call starts the library modules and enables the operations the
// tool runs (storage list, then diagnostic list) and keeps the version text
// shown under "KVR Version" (null keeps the default). Always true.
bool Initialize(bool debugToConsole, bool skipAllowedControllerList, bool applySettings,
                const char *versionText);

// The unique ids of the array controllers in the tree, depth first in tree
// order, after the top of the tree is discovered again; an unknown class
// gives an empty list and touches no device.
Common::vector<std::string> ListDevices(const std::string &deviceClass);

// Selects the array controllers, failed array controllers and (except for
// PLNClassHasConsole) host bus adapters among the root's children, in child
// order; an unknown class empties the selection and gives false.
bool SelectAllDevices(const std::string &deviceClass);

// Makes the listed device the only one selected; false (selection
// unchanged) for an id the library does not know.
bool SelectDevice(const std::string &uniqueId);

// Empties the selection.
void DeselectAllDevices();

// "SLOT" and "LABEL" of the one selected array controller; empty otherwise.
std::map<std::string, std::string> GetSelectedDeviceProperties();

// Receives the console text of the one selected controller, on the console
// monitor's thread: user data, the text and its length in bytes.
typedef void (*ConsoleTextCallback)(Common::OutputStream *userData, const char *text,
                                    unsigned long length);

// Starts watching the console of the one selected controller (with oneShot:
// collects what is pending and stops before returning); nothing while a
// monitor runs or unless exactly one device is selected.
void StartConsoleMonitor(bool oneShot, ConsoleTextCallback callback,
                         Common::OutputStream *userData);
// Stops the running console monitor and waits for it; nothing without one.
void StopConsoleMonitor();
// Sends a console command line to the monitored (or the one selected)
// controller; false when it could not be sent.
bool SendConsoleCommand(const std::string &commandLine);

// Completion callback of a report started on the worker thread.
typedef void (*ReportCallback)(void *userData);

// Start a report over the selected devices: with a callback on a worker
// thread (the call returns at once; a start while one runs is ignored),
// without one inline (after a running report has ended). zip: build the
// archive besides the text. A worker thread that cannot be created runs no
// report and calls nothing back: GetReportStatus gives REPORT_START_FAILED.
void StartKVRReport(bool zip, ReportCallback callback, void *userData);
void StartSSDReport(bool zip, ReportCallback callback, void *userData);
void StartConsoleReport(ReportCallback callback, void *userData);

// Report states of ReportStatus::state.
enum {
    REPORT_GENERATING = 0,
    REPORT_FORMATTING = 1,
    REPORT_NOT_RUNNING = 2,
    REPORT_CANCELLED = 3,
    // No report runs because the last start could not run it (its thread
    // could not be created).
    REPORT_START_FAILED = 4,
};

// The progress of the running report: its state, two progress texts and
// four counters; counter3 of counter4 is the device being processed.
struct ReportStatus {
    int state;
    std::string deviceText;
    std::string detailText;
    std::uint64_t counter1;
    std::uint64_t counter2;
    std::uint64_t counter3;
    std::uint64_t counter4;
};

ReportStatus GetReportStatus();

// Stops the running report at its next progress report.
void CancelReport();

// Stops a report still running (as CancelReport), waits for the report
// thread to end and lets go of the finished report's documents, whose
// deflating threads wait beside them until then: no thread a report started
// runs once it returns. A report's text is read before it (without its
// documents, a report written device by device has only its heads); the
// front end calls it last, before the process ends.
void EndReport();

// Whether the last report started was the SSD wear-gauge report.
bool IsSSDReport();

// Report formats of GetReportText.
enum { FORMAT_HTML = 0, FORMAT_JSON = 1, FORMAT_XML = 2, FORMAT_TEXT = 3 };

// The finished report in one format; empty when there is none, and while a
// report runs.
std::string GetReportText(int format);

// Writes the finished report archive to the open file; returns the stream.
// Nothing is written when there is no archive.
Common::OutputStreamToFile &WriteReportZip(Common::OutputStreamToFile &file);

// After a console report: the controllers' event-log summary (JSON text) or
// the controller information summary (plain text), written to the stream;
// nothing when the text report is empty.
void GetEventLogSummary(Common::OutputStream &out);
void GetControllerInfoSummary(Common::OutputStream &out);

// Writes the selected console controllers' logs archive to the open file;
// false when the archive cannot be made or nothing is selected.
bool CaptureLogs(Common::OutputStreamToFile &file);

// One captured log: its archive member name (empty: nothing captured), its
// time stamp (seconds since the epoch, 0 when not set) and its bytes.
struct LogFile {
    std::string name;
    std::int64_t timeStamp;
    std::string data;
};

// The basecode log of an array controller.
LogFile CaptureBasecodeLog(Common::shared_ptr<Core::Device> device);

// The serial console log of the one selected controller, taken live or from
// the management agent's spool folder.
Common::vector<LogFile> CaptureSerialLog(bool live);

// One status message of a device below the one selected device.
struct ErrorReportDevice {
    std::string m_uniqueId;
    // 0 "Critical", 1 "Warning", 2 "Info".
    int m_severity;
    std::string m_message;
};

Common::vector<ErrorReportDevice> GetErrorReport();

// Validation codes of ValidationResult::code.
enum {
    VALIDATION_VALID = 0,
    VALIDATION_CHECKSUM_CORRUPT = 1,
    VALIDATION_NOT_A_ZIP = 2,
    VALIDATION_INVALID = 3,
    VALIDATION_CHECKSUM_NOT_FOUND = 4,
    // Not one of the validator's results: the archive could not be judged.
    VALIDATION_UNKNOWN = -1,
};

struct ValidationResult {
    int code;
    std::string message;
};

// Checks a report archive against its checksum file; touches no device and
// needs no Initialize.
ValidationResult ValidateReport(const std::string &fileName);

} // namespace OSTRAPLN

namespace OSTRAPLN_PRIVATE {

// The version text that the first Initialize kept, shown in reports under
// the label "KVR Version".
const std::string &toolVersionText();

// The library's console text callback: writes the length bytes of the text
// to the stream given as user data (none when it is null).
void appendConsoleText(Common::OutputStream *userData, const char *text, unsigned long length);

} // namespace OSTRAPLN_PRIVATE

#endif
