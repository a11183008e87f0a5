#include "libostrapln.h"

#include "consolemonitor.h"
#include "ostracommonservices.h"
#include "plnglobals.h"

#include "debuglog.h"
#include "devicefactory.h"
#include "operationenablement.h"
#include "outputstream.h"
#include "safec.h"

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
    globals.m_versionLabel = "KVR Version";
    globals.m_versionText =
        versionText != nullptr ? std::string(versionText) : defaultVersionText();
    return true;
}

} // namespace OSTRAPLN

namespace OSTRAPLN_PRIVATE {

_PLNGlobals PLNGlobals;

_PLNGlobals::_PLNGlobals()
    : m_initialized(false), m_root(), m_selectedDevices(), m_deviceIndex(), m_ssdReport(false),
      m_versionLabel(), m_versionText(OSTRAPLN::defaultVersionText()) {}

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

const std::string &toolVersionText() { return PLNGlobals.m_versionText; }

} // namespace OSTRAPLN_PRIVATE
