#ifndef VARDEX_LIBOSTRAPLN_REPORTPRESENTATION_H
#define VARDEX_LIBOSTRAPLN_REPORTPRESENTATION_H

#include "attributevalue.h"
#include "device.h"
#include "list.h"
#include "map.h"
#include "propertyattributes.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// The presentation and status services the report calls: display names and
// values of attributes and devices, the texts of sizes, capacities, times and
// structure members, the controller event-log decoder and the device status
// rules (their tables in statusrules.h). The event log is decoded
// (eventlog.h).
namespace OSTRAPLN_PRIVATE {

// A display table: a map that counts the calls that can change it, so that
// the hashed copies the lookups search know when the table was changed
// after they were made. Reads through operator[] count too; a change made
// through a reference to the plain map, or to a value in place, does not.
class CKVRDisplayTable : public Common::map<std::string, std::string> {
public:
    typedef Common::map<std::string, std::string> Base;

    CKVRDisplayTable() : Base(), m_changes(0) {}
    CKVRDisplayTable(const CKVRDisplayTable &other) : Base(other), m_changes(0) {}
    CKVRDisplayTable &operator=(const Base &other) {
        ++m_changes;
        Base::operator=(other);
        return *this;
    }
    CKVRDisplayTable &operator=(const CKVRDisplayTable &other) {
        return *this = static_cast<const Base &>(other);
    }

    std::string &operator[](const std::string &key) {
        ++m_changes;
        return Base::operator[](key);
    }
    Common::pair<iterator, bool> insert(const value_type &entry) {
        ++m_changes;
        return Base::insert(entry);
    }
    void erase(const std::string &key) {
        ++m_changes;
        Base::erase(key);
    }
    void clear() {
        ++m_changes;
        Base::clear();
    }

    // How many changing calls the table has had.
    unsigned long long changes() const { return m_changes; }

private:
    unsigned long long m_changes;
};

// What the display text of a (name, value) pair reads of the device whose
// diagnostic data hold it, besides the devices an association names: its
// block size (512 when it has none) and its type ("" for no device).
struct DisplayDeviceFacts {
    uint64_t blockSize = 512;
    std::string type;
};
// Those facts as the device has them now.
DisplayDeviceFacts displayDeviceFacts(const Common::shared_ptr<Core::Device> &device);

// The report's texts of attribute names and values. The two tables are
// empty until the first lookup, which fills both; afterwards they never
// change. No lock guards them: the report thread fills them, and the
// documents' writer reads them only after it has.
class CKVRPresenter {
public:
    // The property key of an attribute or composite name; the name itself
    // when it has no row.
    static std::string getDisplayName(const std::string &name);
    // The same of an attribute key, as an interned property name: each
    // thread looks a key up once for as long as the table stays as it is.
    static PropertyName getDisplayPropertyName(const Core::AttributeKey &key);
    // The display text of a value of an attribute, in a context (the kind of
    // the composite that holds the attribute, "" for a device's own): the
    // table's row, else a text derived from the value.
    static std::string getDisplayValue(const std::string &name, const std::string &value,
                                       const std::string &context);
    // The display text of an attribute whose value is a (name, value) pair,
    // on the device whose diagnostic data holds it.
    static std::string getAttributeDisplayValue(const Core::AttributePair &attribute,
                                                const Common::shared_ptr<Core::Device> &device);
    // The same from the device's facts taken before, for a pair that names
    // no associated device (which only the device tree can name): what the
    // documents' writer shows without touching the device tree.
    static std::string getAttributeDisplayValue(const Core::AttributePair &attribute,
                                                const DisplayDeviceFacts &facts);
    // Fills both tables (a key written twice keeps the later text).
    static void initDisplayTables();

    // Attribute or composite name to property key.
    static CKVRDisplayTable sm_displayNames;
    // Name text followed directly by the value text, to display text.
    static CKVRDisplayTable sm_displayValues;
};

// The severities the status rules attach to their messages.
extern const std::string SEVERITY_CRITICAL;
extern const std::string SEVERITY_WARNING;
extern const std::string SEVERITY_INFO;

// --- text converters --------------------------------------------------------

// True for a byte outside 32 to 126.
bool isNonASCIIChar(char c);
// The underscore-separated words in title case, joined by the separator.
std::string identifierToTitle(const std::string &text, const std::string &separator);
// Blanks at the word boundaries of a camel-case name ("LUCacheVersion" to
// "LU Cache Version").
std::string splitCamelCase(const std::string &text);
// The text without a leading "ATTR_NAME_".
std::string stripAttributeNamePrefix(const std::string &text);
// The value without "ATTR_VALUE_" and as many characters as the name has
// after "ATTR_NAME_" ("_OK" of ATTR_VALUE_STATUS_OK under ATTR_NAME_STATUS).
std::string stripValuePrefix(const std::string &name, const std::string &value);
// A byte list regrouped into 16-bit words in reverse order.
std::string reverseWordOrder(const std::string &text);

// --- sizes, capacities and times --------------------------------------------

// A byte count scaled to its largest 1024- or 1000-based unit (exponent 0
// on entry) or to the exponent asked for (3 to 15), truncated to at most one
// decimal digit; exponent holds the scale used on return.
std::string formatScaledNumber(int64_t bytes, bool base1024, int &exponent, bool alwaysFraction,
                               bool noFraction);
// The scaled number and its unit (" KiB", or " KB" when 1000-based or with
// decimal labels).
std::string formatByteSize(int64_t bytes, bool base1024, bool alwaysFraction, bool decimalLabels);
// A drive capacity in decimal GB or TB.
std::string formatCapacity(uint64_t bytes);
// The broken-down time as the report shows it ("Tuesday March 05, 2024
// 2:07:09PM").
std::string timeText(const std::tm &local);
// The local time, through the program's clock, as timeText writes it; empty
// when it cannot be had.
std::string currentTimeText();

// --- attribute values -------------------------------------------------------

// The value with the unit or count base of the named attribute; the value
// unchanged for any other name.
std::string formatAttributeValue(const std::string &name, const std::string &value,
                                 const std::string &type, uint64_t blockSize);
// The value's number rounded to that many decimals, with "%".
std::string percentText(const std::string &value, unsigned decimals);
// The value's unsigned 32-bit number plus one.
std::string oneBasedNumberText(const std::string &value);
// The pair name held by the attribute, as capitalised words.
std::string pairValueText(const Core::AttributePair &attribute);

// --- structure members ------------------------------------------------------

// The text read as hexadecimal (an optional "0x"); 0 without digits.
unsigned long long parseHex64(const std::string &value);
// parseHex64 in decimal.
std::string hexToDecimalText(const std::string &value);
// The readable value of a structure member; empty when no rule applies.
std::string formatStructureMemberValue(const std::string &memberName, const std::string &value,
                                       const std::string &offset);

// --- devices ----------------------------------------------------------------

// True for an array controller or a host bus adapter.
bool isControllerOrHBA(Common::shared_ptr<Core::Device> device);
// The nearest of the device and its ancestors that is an array controller
// or a host bus adapter; the device itself when none is.
Common::shared_ptr<Core::Device> findEnclosingController(Common::shared_ptr<Core::Device> device);
// The report's name for a device; empty for a type it does not name.
std::string getDeviceDisplayName(Common::shared_ptr<Core::Device> device);
// What a downward Core::DeviceFinder from start with these attribute criteria
// finds first (start itself included; null for a null start). The report
// asks this for every device reference of every structure it converts, so
// the answer comes from an index of the tree's walk that is kept while the
// devices' change stamps say nothing in it changed, with the finder's
// semantics: texts compared, devices that are not valid skipped with their
// subtrees, the first in walking order.
Common::shared_ptr<Core::Device> findFirstBelow(const Common::shared_ptr<Core::Device> &start,
                                                const Core::AttributeMap &criteria);
// The display name of the first device below the device's controller that
// matches every criterion; empty when there is none or it is the module root.
std::string findAssociatedDeviceName(const Core::AttributeMap &criteria,
                                     Common::shared_ptr<Core::Device> device);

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
