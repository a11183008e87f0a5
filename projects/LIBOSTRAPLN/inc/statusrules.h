#ifndef VARDEX_LIBOSTRAPLN_STATUSRULES_H
#define VARDEX_LIBOSTRAPLN_STATUSRULES_H

#include "device.h"
#include "list.h"
#include "map.h"

#include <string>
#include <utility>
#include <vector>

// The device status rules as tables: for each device type a list of chains,
// each a guard and rows of (conditions, severity, message). The engine
// (analyzeDeviceStatus in reportpresentation.h) runs the one set of the
// device's type; the tables are shared so that tests can check them whole.
namespace OSTRAPLN_PRIVATE {

enum class StatusSeverity { Critical, Warning, Info };

// One test of the device under test. Names and values are identifier texts.
enum class StatusTest {
    Equals,              // the attribute is present and its text is the value
    NotEquals,           // the attribute is absent or its text is not the value
    Present,             // the attribute is present
    Absent,              // the attribute is absent
    True,                // the attribute holds the true form of its own name
    OwnVendorController, // the device hangs under a controller of the maker
    OffersOperation,     // the device offers the operation named by name
    EligibleCacheDrives, // a controller has a logical drive that could use its cache
    SomePortEquals,      // a port at or below the device holds name = value
    OfaActive            // an online firmware activation runs on the controller
};

struct StatusCondition {
    StatusTest test;
    const char *name;
    const char *value;
};

// Pieces appended to a row's literal, read from the device.
enum class MessagePieces {
    None,
    LockupCode,       // " (code: XXXXh)" and the remedy, when the lockup code is present
    ModelAndRevision, // the drive model, then the minimum firmware revision when present
    OfaProgress,      // the activation's percentage, then "%"
    OfaPending,       // the remaining minutes, then " minute(s) remaining)"
    EachRebootReason, // one message per pending reboot reason, the literal a prefix
    DeniedNode        // the refused node's entry (deniedNodeMessage), the literal its start
};

struct StatusRule {
    std::vector<StatusCondition> when; // all must hold, tested left to right
    StatusSeverity severity;
    const char *message;
    MessagePieces pieces = MessagePieces::None;
};

// Alternatives behind one guard: the first row whose conditions hold fires,
// the rest are not tested. An independent rule is a chain of one row.
struct StatusChain {
    std::vector<StatusCondition> guard;
    std::vector<StatusRule> rows;
};

// The device types a rule set serves (the second may be null) and its chains.
struct StatusRuleSet {
    const char *type;
    const char *otherType;
    const std::vector<StatusChain> *chains;
};

// The pending reboot reasons a controller lists: (element text, reason text),
// in the order they are compared.
const std::vector<std::pair<const char *, const char *>> &rebootReasons();

// The dispatch table, in the order the types are compared.
const std::vector<StatusRuleSet> &statusRuleSets();

// The messages of one run by severity, in the order the rules gave them.
struct StatusMessageLists {
    Common::list<std::string> critical;
    Common::list<std::string> warning;
    Common::list<std::string> info;
};

// Appends the message to the list of its severity text ("Critical",
// "Warning", "Info", compared by content); any other severity is dropped.
void addStatusMessage(StatusMessageLists &lists, const std::string &message,
                      const std::string &severity);

// Enters every listed text into the map with its severity: the critical
// list first, then the warning and the info list, so a text listed twice is
// one entry and keeps the later severity. Other entries are kept.
void enterStatusMessages(const StatusMessageLists &lists,
                         Common::map<std::string, std::string> &messages);

// Whether a controller whose cache is not configured has a logical drive
// that could use the cache: not in HBA mode, not exactly "0" physical drives,
// and either no data logical drive count or eligible drives (the count plus
// the split-mirror primaries below it) other in number than the drives below
// it that bypass the cache.
bool hasEligibleCacheDrives(const Common::shared_ptr<Core::Device> &controller);

} // namespace OSTRAPLN_PRIVATE

#endif
