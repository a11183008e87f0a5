#include "libostrapln.h"

#include "consolemonitor.h"
#include "plnglobals.h"

namespace OSTRAPLN_PRIVATE {

void runConsoleMonitor(Common::shared_ptr<Core::Device> device, bool oneShot,
                       OSTRAPLN::ConsoleTextCallback callback, Common::OutputStream *userData) {
    Common::shared_ptr<ConsoleMonitor> &held = PLNGlobals.m_consoleMonitor;
    if (device.isNull() || !held.isNull())
        return;
    held =
        Common::shared_ptr<ConsoleMonitor>(new ConsoleMonitor(device, oneShot, callback, userData));
    // A monitor without a thread is not kept: none runs.
    if (held->Start() != 0 || oneShot) {
        held->StopAndJoin();
        held = Common::shared_ptr<ConsoleMonitor>();
    }
}

} // namespace OSTRAPLN_PRIVATE

namespace OSTRAPLN {

void StartConsoleMonitor(bool oneShot, ConsoleTextCallback callback,
                         Common::OutputStream *userData) {
    OSTRAPLN_PRIVATE::runConsoleMonitor(OSTRAPLN_PRIVATE::singleSelectedDevice(), oneShot, callback,
                                        userData);
}

void StopConsoleMonitor() {
    Common::shared_ptr<OSTRAPLN_PRIVATE::ConsoleMonitor> &held =
        OSTRAPLN_PRIVATE::PLNGlobals.m_consoleMonitor;
    if (held.isNull())
        return;
    held->StopAndJoin();
    held = Common::shared_ptr<OSTRAPLN_PRIVATE::ConsoleMonitor>();
}

bool SendConsoleCommand(const std::string &commandLine) {
    OSTRAPLN_PRIVATE::_PLNGlobals &globals = OSTRAPLN_PRIVATE::PLNGlobals;
    if (!globals.m_consoleMonitor.isNull())
        return globals.m_consoleMonitor->SendCommand(commandLine, true);
    Common::shared_ptr<Core::Device> device = OSTRAPLN_PRIVATE::singleSelectedDevice();
    if (device.isNull())
        return false;
    // A monitor for this one line: never started, so nothing waits for output.
    OSTRAPLN_PRIVATE::ConsoleMonitor once(device, false, nullptr, nullptr);
    return once.SendCommand(commandLine, false);
}

} // namespace OSTRAPLN
