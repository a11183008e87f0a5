#include "libostrapln.h"

#include "operationenablement.h"
#include "safec.h"

namespace OSTRAPLN {

const std::string PLNClassAllDevices = "PLNClassAllDevices";
const std::string PLNClassKVRReport = "PLNClassKVRReport";
const std::string PLNClassSSDReport = "PLNClassSSDReport";
const std::string PLNClassHasConsole = "PLNClassHasConsole";

namespace {

// Set by the first Initialize, before its work; never reset.
bool g_initialized = false;

std::string defaultVersionText() {
    char text[128];
    sprintf_s(text, sizeof(text), "%d.%d.%d.%d %s", 5, 10, 44, 0, "2021-01-20");
    return text;
}

std::string &versionTextStore() {
    static std::string text = defaultVersionText();
    return text;
}

} // namespace

bool Initialize(bool debugToConsole, bool skipAllowedControllerList, bool applySettings,
                const char *versionText) {
    if (g_initialized)
        return true;
    g_initialized = true;
    // Both enable lists are in force before the first re-enumeration.
    enableStorageOperations();
    enableDiagnosticOperations();
    if (versionText != nullptr)
        versionTextStore() = versionText;
    // Copying the device tree, the console debug sink and the settings
    // writes (allowed-controller list, command cache) come with the report
    // driver.
    (void)debugToConsole;
    (void)skipAllowedControllerList;
    (void)applySettings;
    return true;
}

} // namespace OSTRAPLN

namespace OSTRAPLN_PRIVATE {

const std::string &toolVersionText() { return OSTRAPLN::versionTextStore(); }

} // namespace OSTRAPLN_PRIVATE
