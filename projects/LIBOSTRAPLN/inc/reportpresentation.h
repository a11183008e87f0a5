#ifndef VARDEX_LIBOSTRAPLN_REPORTPRESENTATION_H
#define VARDEX_LIBOSTRAPLN_REPORTPRESENTATION_H

#include "attributevalue.h"
#include "device.h"
#include "list.h"
#include "map.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The presentation and status services the report calls: display names and
// values of attributes and devices, the report time, the controller event-log
// decoder and the device status rules. They are rows of the placeholder list
// in ostraplnplaceholders.h until their tables are written: names and values
// come back as the identifiers themselves (except the names of the report's
// own node kinds, which the document model is built from), no device is
// named after an association, no value gets a unit, the time is unknown and
// no status message is raised. The event log is decoded (eventlog.h).
namespace OSTRAPLN_PRIVATE {

class CKVRPresenter {
public:
    // The label of an attribute or node-kind identifier.
    static std::string getDisplayName(const std::string &identifier);
    // The display text of a value of an attribute, in a context.
    static std::string getDisplayValue(const std::string &attributeName, const std::string &value,
                                       const std::string &context);
    // The display text of an entry whose value is a (name, value) pair.
    static std::string getAttributeDisplayValue(const Core::AttributePair &entry,
                                                Common::shared_ptr<Core::Device> device);
};

// The pair name held by the entry, as capitalised words.
std::string pairValueText(const Core::AttributePair &entry);

// The display name of the first device below the device's controller that
// matches every criterion; empty when there is none.
std::string findAssociatedDeviceName(const Core::AttributeMap &criteria,
                                     Common::shared_ptr<Core::Device> device);

// The display text of a structure member's value; empty when no rule applies.
std::string formatStructureMemberValue(const std::string &memberName, const std::string &value,
                                       const std::string &offset);

// The report's name for a device; never empty for a device.
std::string getDeviceDisplayName(Common::shared_ptr<Core::Device> device);

// The local time as the report shows it; empty when it cannot be had.
std::string currentTimeText();

// One decoded controller event: its number in decoding order and its texts,
// each empty where the event has none.
struct EventLogEntry {
    uint32_t m_index;
    std::string m_timestamp;
    std::string m_class;
    std::string m_subclass;
    std::string m_summary;
    std::string m_detail;
};

// Fills the event text tables of eventlog.h; a second call changes nothing.
void initEventStrings();

// Decodes the event ring of one configuration data area of *count bytes,
// appending the events to entries (not cleared first), and sets
// serialNumber to the controller's serial number. Nothing outside the
// bytes is read; the result is always true.
bool decodeEventLog(const unsigned char *bytes, const std::size_t *count,
                    Common::list<EventLogEntry> &entries, std::string &serialNumber);

// Inserts one (message, severity) entry per status message of the device
// itself (not its children); a healthy device adds nothing.
void analyzeDeviceStatus(Common::shared_ptr<Core::Device> device,
                         Common::map<std::string, std::string> &messages);

} // namespace OSTRAPLN_PRIVATE

#endif
