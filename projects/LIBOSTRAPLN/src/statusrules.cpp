/*
 * Turns a device's attributes into status messages by walking tables of rules. analyzeDeviceStatus
 * picks the rule set for the device's type, runChains tests each chain's guard and rows through
 * allHold and holds, and the first row that holds supplies its text through messageOf or
 * addRebootMessages. Messages gather in a StatusMessageLists, split by severity, and reach the
 * caller's map only once the chains are done. The file keeps no state of its own; device, lists
 * and map are passed from call to call.
 */
#include "statusrules.h"

#include "deniednodeentries.h"
#include "devicefinder.h"
#include "interfacekoralmod.h"
#include "ostrapersonality.h"
#include "reportpresentation.h"
#include "schemaarraycontroller.h"
#include "stringutils.h"

// The status rule engine: runs the rule set of a device's type and enters
// every message with its severity into the caller's map.
namespace OSTRAPLN_PRIVATE {
namespace {

// A value outside the three cases also ends up as info. The text returned here is what
// addStatusMessage compares to choose a list.
const std::string &severityText(StatusSeverity severity) {
    switch (severity) {
    case StatusSeverity::Critical:
        return SEVERITY_CRITICAL;
    case StatusSeverity::Warning:
        return SEVERITY_WARNING;
    case StatusSeverity::Info:
        break;
    }
    return SEVERITY_INFO;
}

// Whether a port at or below the device holds the attribute text; the walk
// stops at the first such port.
bool somePortHolds(const Common::shared_ptr<Core::Device> &device, const char *name,
                   const char *value) {
    Core::DeviceFinder finder(device);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue("ATTR_VALUE_TYPE_PORT"));
    Core::DeviceList ports;
    // The finder collects the matching ports in full before the loop starts, so the early return
    // saves only attribute comparisons, not the search.
    finder.find(ports, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::const_iterator it = ports.begin(); it != ports.end(); ++it)
        if ((*it)->hasAttributeValue(name, value))
            return true;
    return false;
}

// Which fields of the condition count depends on the test: the equality tests read name and value,
// Present, Absent, True and OffersOperation read name alone, and the remaining device-wide tests
// read neither. NotEquals is the exact negation of Equals, so it holds whenever hasAttributeValue
// returns false, for whatever reason.
bool holds(const StatusCondition &condition, const Common::shared_ptr<Core::Device> &device) {
    switch (condition.test) {
    case StatusTest::Equals:
        return device->hasAttributeValue(condition.name, condition.value);
    case StatusTest::NotEquals:
        return !device->hasAttributeValue(condition.name, condition.value);
    case StatusTest::Present:
        return device->hasAttribute(condition.name);
    case StatusTest::Absent:
        return !device->hasAttribute(condition.name);
    case StatusTest::True:
        return device->isAttributeTrue(condition.name);
    case StatusTest::OwnVendorController:
        return OSTRAPERSONALITY::isOwnVendorController(device);
    case StatusTest::OffersOperation:
        return device->HasOperation(condition.name);
    case StatusTest::EligibleCacheDrives:
        return hasEligibleCacheDrives(device);
    case StatusTest::SomePortEquals:
        return somePortHolds(device, condition.name, condition.value);
    case StatusTest::OfaActive:
        return Schema::ArrayController::isOFAActive(device);
    }
    // Reached only by a test value with no case above; such a condition fails, so its row or chain
    // does not fire.
    return false;
}

// An empty list holds, which makes a row without conditions a catch-all and a chain without a
// guard always run. Testing stops at the first failure, so a cheap or protective condition belongs
// ahead of the ones that depend on it.
bool allHold(const std::vector<StatusCondition> &conditions,
             const Common::shared_ptr<Core::Device> &device) {
    for (const StatusCondition &condition : conditions)
        if (!holds(condition, device))
            return false;
    return true;
}

// The code piece only for a code other than 0; the remedy whenever the code
// attribute is present. The code is read as a 16-bit number, so "-1" and
// "65535" both give FFFF and "65536" gives 0.
std::string lockupPieces(const Core::Device &controller) {
    const char *const code = "ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE";
    // Without the attribute the message is the rule's own text alone, with neither code nor
    // remedy.
    if (!controller.hasAttribute(code))
        return std::string();
    std::string pieces;
    const unsigned short number =
        Common::toInteger<unsigned short>(controller.getAttributeAsString(code));
    if (number != 0)
        pieces += " (code: " + Common::toHexString<unsigned short>(number) + "h)";
    return pieces + ": Restart the server and run a diagnostic report.  Install the latest "
                    "version of controller firmware.  If the condition persists, the controller "
                    "may need to be replaced or require service.";
}

std::string modelAndRevisionPieces(const Core::Device &drive) {
    const char *const revision = "ATTR_NAME_MIN_GOOD_FIRMWARE_REVISION";
    // The model follows the rule's text directly, so any space or colon between them must be part
    // of rule.message.
    std::string pieces = drive.getAttributeAsString("ATTR_NAME_DRIVE_MODEL");
    if (drive.hasAttribute(revision))
        pieces += ". Minimum required firmware version: " + drive.getAttributeAsString(revision);
    return pieces;
}

// Builds the single text of a row that fired, reading any variable parts from the device at that
// moment.
std::string messageOf(const StatusRule &rule, const Core::Device &device) {
    switch (rule.pieces) {
    case MessagePieces::LockupCode:
        return rule.message + lockupPieces(device);
    case MessagePieces::ModelAndRevision:
        return rule.message + modelAndRevisionPieces(device);
    case MessagePieces::OfaProgress:
        return rule.message + device.getAttributeAsString("ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE") +
               "%";
    // The closing parenthesis comes from here, so the rule's text has to contain the opening one.
    // A delay of 12 adds "12 minute(s) remaining)".
    case MessagePieces::OfaPending:
        return rule.message + device.getAttributeAsString("ATTR_NAME_OFA_DELAY_TIME_REMAINING") +
               " minute(s) remaining)";
    // The whole text comes from deniedNodeMessage; rule.message is not used for this kind.
    case MessagePieces::DeniedNode:
        return deniedNodeMessage(
            device.getAttributeAsString("ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_NODE"),
            device.getAttributeAsString("ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_ERROR"));
    // runChains sends reboot rows to addRebootMessages instead, so this case only completes the
    // switch.
    case MessagePieces::EachRebootReason:
    case MessagePieces::None:
        break;
    }
    return rule.message;
}

// One message per element of the list-valued reboot status that names a
// reason: the cold boot prefix when the controller asks for one, else the
// rule's own. A status that is no list names no reason.
void addRebootMessages(const StatusRule &rule, const Core::Device &controller,
                       const std::string &severity, StatusMessageLists &lists) {
    const std::string prefix =
        controller.isAttributeTrue("ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED")
            ? std::string("Cold Boot Required for ")
            : std::string(rule.message);
    // Kept in a local because the list pointer taken from it next is used throughout the loop.
    const Core::AttributeValue status =
        controller.getAttribute("ATTR_NAME_CONTROLLER_REBOOT_STATUS");
    const Core::AttributeValueList *elements = status.get<Core::AttributeValueList>();
    if (elements == nullptr)
        return;
    for (Core::AttributeValueList::const_iterator it = elements->begin(); it != elements->end();
         ++it) {
        const std::string element = it->text();
        for (const std::pair<const char *, const char *> &reason : rebootReasons())
            if (element == reason.first) {
                addStatusMessage(lists, prefix + reason.second, severity);
                // An element gives at most one message, from the first entry it equals; an element
                // that equals no entry is passed over.
                break;
            }
    }
}

// Chains are independent of each other, but within one chain the order of rows is their priority.
// If the second and third rows both hold, only the second gives a message, so specific rows must
// stand before general ones.
void runChains(const std::vector<StatusChain> &chains,
               const Common::shared_ptr<Core::Device> &device, StatusMessageLists &lists) {
    for (const StatusChain &chain : chains) {
        if (!allHold(chain.guard, device))
            continue;
        for (const StatusRule &rule : chain.rows) {
            if (!allHold(rule.when, device))
                continue;
            if (rule.pieces == MessagePieces::EachRebootReason)
                addRebootMessages(rule, *device, severityText(rule.severity), lists);
            else
                addStatusMessage(lists, messageOf(rule, *device), severityText(rule.severity));
            // Ends the chain even when addRebootMessages found no reason and added nothing; later
            // rows are not tried as a fallback.
            break;
        }
    }
}

// The number of logical drives below (and at) the start that match the
// criteria, appended to count.
void countLogicalDrives(const Common::shared_ptr<Core::Device> &start,
                        const std::vector<std::pair<const char *, const char *>> &criteria,
                        Core::DeviceList &found) {
    Core::DeviceFinder finder(start);
    finder.addCriterion(Interface::KORALMod::Device::ATTR_NAME_TYPE,
                        Core::AttributeValue("ATTR_VALUE_TYPE_LOGICAL_DRIVE"));
    for (const std::pair<const char *, const char *> &criterion : criteria)
        finder.addCriterion(criterion.first, Core::AttributeValue(criterion.second));
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
}

unsigned long lengthOf(const Core::DeviceList &devices) {
    unsigned long length = 0;
    for (Core::DeviceList::const_iterator it = devices.begin(); it != devices.end(); ++it)
        ++length;
    return length;
}

// The message text is the key, so repeated texts collapse into one entry, and an entry the caller
// already had under the same text takes the new severity.
void transferList(const Common::list<std::string> &texts, const std::string &severity,
                  Common::map<std::string, std::string> &messages) {
    for (Common::list<std::string>::const_iterator it = texts.begin(); it != texts.end(); ++it)
        messages[*it] = severity;
}

} // namespace

// Decides in steps: HBA mode rules the controller out, a missing data drive count leaves the
// answer to the presence of physical drives, and otherwise at least one counted logical drive must
// not be in I/O bypass.
bool hasEligibleCacheDrives(const Common::shared_ptr<Core::Device> &controller) {
    const char *const mode = "ATTR_NAME_CONTROLLER_MODE";
    const char *const dataCount = "ATTR_NAME_DATA_LOGICAL_DRIVE_COUNT";
    const char *const type = "ATTR_NAME_LOGICAL_DRIVE_TYPE";
    const char *const accelerator = "ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR";
    const char *const primary = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY";
    const char *const bypass = "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_IO_BYPASS";
    // True unless the count equals "0".
    const bool drivesPresent =
        !controller->hasAttributeValue("ATTR_NAME_PHYSICAL_DRIVE_COUNT", "0");
    bool hbaMode = controller->hasAttributeValue(mode, "ATTR_VALUE_CONTROLLER_MODE_HBA");
    // The older-style flag is consulted only when the mode attribute is absent; a mode that is
    // present but not HBA settles the question.
    if (!hbaMode && !controller->hasAttribute(mode))
        hbaMode = controller->hasAttributeValue("ATTR_NAME_HBA_MODE_ENABLED",
                                                "ATTR_VALUE_HBA_MODE_ENABLED_TRUE");
    if (hbaMode)
        return false;
    if (!controller->hasAttribute(dataCount))
        return drivesPresent;
    Core::DeviceList primaries;
    countLogicalDrives(controller, {{type, primary}}, primaries);
    // Wraps at 64 bits, as the count is an unsigned 64-bit number.
    const unsigned long eligible =
        Common::toInteger<unsigned long>(controller->getAttributeAsString(dataCount)) +
        lengthOf(primaries);
    // Nothing to accelerate, so the two bypass searches are skipped.
    if (eligible == 0)
        return false;
    Core::DeviceList bypassing;
    countLogicalDrives(controller,
                       {{type, "ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA"}, {accelerator, bypass}},
                       bypassing);
    // Adds to the same list as the search before, so that its length covers data drives and split
    // mirror primaries together, just as eligible does.
    countLogicalDrives(controller, {{type, primary}, {accelerator, bypass}}, bypassing);
    // With a data count of 3 and one primary, eligible is 4. Four bypassing drives give false;
    // three leave one drive over and give true, provided physical drives are present.
    return lengthOf(bypassing) != eligible && drivesPresent;
}

void addStatusMessage(StatusMessageLists &lists, const std::string &message,
                      const std::string &severity) {
    // A severity text other than these three drops the message silently.
    if (severity == SEVERITY_CRITICAL)
        lists.critical.push_back(message);
    else if (severity == SEVERITY_WARNING)
        lists.warning.push_back(message);
    else if (severity == SEVERITY_INFO)
        lists.info.push_back(message);
}

// A text given with two severities would keep the later one; the rule
// tables give none such.
void enterStatusMessages(const StatusMessageLists &lists,
                         Common::map<std::string, std::string> &messages) {
    transferList(lists.critical, SEVERITY_CRITICAL, messages);
    transferList(lists.warning, SEVERITY_WARNING, messages);
    transferList(lists.info, SEVERITY_INFO, messages);
}

// Adds to the map without clearing it; a null device leaves it untouched.
void analyzeDeviceStatus(Common::shared_ptr<Core::Device> device,
                         Common::map<std::string, std::string> &messages) {
    if (device.isNull())
        return;
    StatusMessageLists lists;
    // Handed over as a buffer that the returned reference may point into, so it must live as long
    // as type is used.
    std::string scratch;
    const std::string &type =
        device->getAttributeText(Interface::KORALMod::Device::ATTR_NAME_TYPE, scratch);
    for (const StatusRuleSet &set : statusRuleSets()) {
        // A set may serve a second type through otherType, which is null when there is none. The
        // first matching set wins, and a type that no set names yields no messages.
        if (type != set.type && (set.otherType == nullptr || type != set.otherType))
            continue;
        runChains(*set.chains, device, lists);
        break;
    }
    enterStatusMessages(lists, messages);
}

} // namespace OSTRAPLN_PRIVATE
