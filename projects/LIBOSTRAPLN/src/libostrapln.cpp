#include "libostrapln.h"

#include "consolemonitor.h"
#include "ostracommonservices.h"
#include "plnglobals.h"

#include "debuglog.h"
#include "devicefactory.h"
#include "operationenablement.h"
#include "outputstream.h"
#include "safec.h"

namespace OSTRAPLN_PRIVATE {

namespace {

// Starts a report over the selection: on the report thread with a callback,
// inline without one.
void startReport(bool console, bool ssd, bool zip, OSTRAPLN::ReportCallback callback,
                 void *userData) {
    PLNGlobals.m_reportHelper.StartReport(selectionText(PLNGlobals.m_selectedDevices), console, ssd,
                                          zip, callback != nullptr, callback, userData);
}

} // namespace

} // namespace OSTRAPLN_PRIVATE

namespace OSTRAPLN {

const std::string PLNClassAllDevices = "PLNClassAllDevices";
const std::string PLNClassKVRReport = "PLNClassKVRReport";
const std::string PLNClassSSDReport = "PLNClassSSDReport";
const std::string PLNClassHasConsole = "PLNClassHasConsole";

namespace {

std::string defaultVersionText() {
    char text[128];
    sprintf_s(text, sizeof(text), "%d.%d.%d.%d %s", 5, 10, 44, 0, "2021-01-20");
    return text;
}

} // namespace

bool Initialize(bool debugToConsole, bool skipAllowedControllerList, bool applySettings,
                const char *versionText) {
    OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
    if (globals.m_initialized)
        return true;
    globals.initialize();
    if (debugToConsole)
        Common::DebugLog::addSink(
            1, Common::shared_ptr<Common::OutputStream>(new Common::OutputStreamToConsole));
    if (applySettings) {
        // The allowed-controller list goes in before the command cache.
        if (!skipAllowedControllerList)
            OSTRACOMMON::writeAllowedControllerDiscovery(globals.m_root);
        OSTRACOMMON::enableCommandCache(globals.m_root);
    }
    OSTRAPLN_PRIVATE::CReportGenerator &generator = globals.m_reportHelper.m_generator;
    generator.m_versionLabel = "KVR Version";
    generator.m_versionText =
        versionText != nullptr ? std::string(versionText) : defaultVersionText();
    return true;
}

void StartKVRReport(bool zip, ReportCallback callback, void *userData) {
    OSTRAPLN_PRIVATE::PLNGlobals.m_ssdReport = false;
    OSTRAPLN_PRIVATE::startReport(false, false, zip, callback, userData);
}

void StartSSDReport(bool zip, ReportCallback callback, void *userData) {
    OSTRAPLN_PRIVATE::PLNGlobals.m_ssdReport = true;
    OSTRAPLN_PRIVATE::startReport(false, true, zip, callback, userData);
}

void StartConsoleReport(ReportCallback callback, void *userData) {
    OSTRAPLN_PRIVATE::startReport(true, false, false, callback, userData);
}

ReportStatus GetReportStatus() {
    OSTRAPLN_PRIVATE::PLReportHelper &helper = OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper;
    ReportStatus status = {REPORT_GENERATING, std::string(), std::string(), 0, 0, 0, 0};
    if (!helper.m_running) {
        status.state = REPORT_NOT_RUNNING;
    } else if (helper.m_formatting) {
        status.state = REPORT_FORMATTING;
    } else {
        int64_t counters[4];
        helper.GetProgress(status.deviceText, status.detailText, counters[0], counters[1],
                           counters[2], counters[3]);
        status.counter1 = static_cast<std::uint64_t>(counters[0]);
        status.counter2 = static_cast<std::uint64_t>(counters[1]);
        status.counter3 = static_cast<std::uint64_t>(counters[2]);
        status.counter4 = static_cast<std::uint64_t>(counters[3]);
    }
    if (!helper.m_continue)
        status.state = REPORT_CANCELLED;
    // A start that could not run its report outranks everything else.
    if (!helper.m_running && helper.m_startFailed)
        status.state = REPORT_START_FAILED;
    return status;
}

void CancelReport() { OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.Cancel(); }

void EndReport() { OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper.EndReport(); }

bool IsSSDReport() { return OSTRAPLN_PRIVATE::PLNGlobals.m_ssdReport; }

// The tree belongs to the report thread while a report runs: no text then.
std::string GetReportText(int format) {
    OSTRAPLN_PRIVATE::PLReportHelper &helper = OSTRAPLN_PRIVATE::PLNGlobals.m_reportHelper;
    if (helper.m_running)
        return std::string();
    return helper.m_generator.formatReport(format);
}

} // namespace OSTRAPLN

namespace OSTRAPLN_PRIVATE {

_PLNGlobals PLNGlobals;

_PLNGlobals::_PLNGlobals()
    : m_initialized(false), m_root(), m_reportHelper(), m_selectedDevices(), m_deviceIndex(),
      m_ssdReport(false) {
    // The version shown before Initialize is the default one.
    m_reportHelper.m_generator.m_versionText = OSTRAPLN::defaultVersionText();
}

_PLNGlobals::~_PLNGlobals() {}

void _PLNGlobals::initialize() {
    m_initialized = true;
    m_ssdReport = false;
    // Both enable lists are in force before the first re-enumeration.
    enableStorageOperations();
    enableDiagnosticOperations();
    Core::DeviceFactory factory;
    Common::shared_ptr<Core::Device> copy = Core::Device::CloneTree(factory.pRoot());
    if (copy.get() != m_root.get())
        m_root = copy;
    if (!m_root.isNull())
        m_root->Refresh();
}

const std::string &toolVersionText() { return PLNGlobals.m_reportHelper.m_generator.m_versionText; }

} // namespace OSTRAPLN_PRIVATE
