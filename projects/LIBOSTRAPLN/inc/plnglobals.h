#ifndef VARDEX_LIBOSTRAPLN_PLNGLOBALS_H
#define VARDEX_LIBOSTRAPLN_PLNGLOBALS_H

#include "device.h"
#include "map.h"
#include "plreporthelper.h"
#include "sharedptr.h"
#include "vector.h"

#include <string>

namespace OSTRAPLN_PRIVATE {

class ConsoleMonitor;

// The report library's process-wide state: its private deep copy of the
// device tree, the selection (unique ids in selection order) and the index
// from unique id to device of that copy, which only grows. Constructed before
// main without touching a device; the members are released at exit in the
// reverse of their order here, the tree last.
class _PLNGlobals {
public:
    _PLNGlobals();
    virtual ~_PLNGlobals();

    // The first Initialize's work: enables the operations, copies the
    // factory's tree into m_root and refreshes the copy.
    void initialize();

    bool m_initialized;
    Common::shared_ptr<Core::Device> m_root;
    // Runs the reports and holds the last report's archive.
    PLReportHelper m_reportHelper;
    Common::vector<std::string> m_selectedDevices;
    Common::map<std::string, Common::shared_ptr<Core::Device>> m_deviceIndex;
    // The console monitor StartConsoleMonitor keeps running; empty when none.
    Common::shared_ptr<ConsoleMonitor> m_consoleMonitor;
    bool m_ssdReport;
    // Header texts of the report, set by the first Initialize.
    std::string m_versionLabel;
    std::string m_versionText;

private:
    _PLNGlobals(const _PLNGlobals &) = delete;
    _PLNGlobals &operator=(const _PLNGlobals &) = delete;
};

extern _PLNGlobals PLNGlobals;

// Records a device that the top-level re-enumeration reached in the device
// index under its unique id (a later object under the same id replaces it).
void indexDeviceCallback(Common::shared_ptr<Core::Device> device);

// The slot key (what "-slot" is compared with) and the display label of an
// array controller; both empty without a marketing name or a slot.
void getControllerLocation(Core::Device &controller, std::string &slotKey, std::string &label);

// The one selected device, when exactly one id is selected and the index
// holds a device for it; else empty.
Common::shared_ptr<Core::Device> singleSelectedDevice();

// The selected ids joined by "," without blanks, in selection order.
std::string selectionText(const Common::vector<std::string> &selected);

// Whether the comma-joined selection text holds the unique id as one of its
// ids. Ids are compared whole, so A1 is not taken by a selection of A10; an
// empty id is held by no selection.
bool selectionHolds(const std::string &selection, const std::string &uniqueId);

} // namespace OSTRAPLN_PRIVATE

#endif
