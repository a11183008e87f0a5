#ifndef VARDEX_LIBOSTRAPLN_DIAGNOSTICCONVERSION_H
#define VARDEX_LIBOSTRAPLN_DIAGNOSTICCONVERSION_H

#include "attributecomposite.h"
#include "attributevalue.h"
#include "interfacediagnosticmod.h"
#include "propertytree.h"
#include "sharedptr.h"

#include <string>

// What the conversions of diagnostic composites into report properties share:
// the node kinds and attribute names of the diagnostic tree, the reading of a
// node's attribute map, and the pseudo-member, the fixed four-attribute
// property that shows one fact as a row.
namespace OSTRAPLN_PRIVATE {

namespace DiagnosticKeys {
// The identifiers of the tree's producer, the device-diagnostic read.
namespace Ids = Interface::DiagnosticMod::AttributeComposite;
// Node kinds.
inline const char *const &STRUCTURE = Ids::ATTR_NAME_STRUCTURE;
inline const char *const &MEMBER = Ids::ATTR_NAME_MEMBER;
inline const char *const &MEMBER_STRUCTURE = Ids::ATTR_NAME_MEMBER_STRUCTURE;
inline const char *const &MEMBER_STRUCTURE_INSTANCE = Ids::ATTR_NAME_MEMBER_STRUCTURE_INSTANCE;
inline const char *const &INDEX = Ids::ATTR_NAME_INDEX;
inline const char *const &BIT_POSITION = Ids::ATTR_NAME_BIT_POSITION;
inline const char *const &ERROR_RECORD = Ids::ATTR_NAME_ERROR;
// Attributes of the nodes.
inline const char *const &NAME = Ids::ATTR_NAME_NAME;
inline const char *const &VALUE = Ids::ATTR_NAME_VALUE;
inline const char *const &OFFSET = Ids::ATTR_NAME_OFFSET;
inline const char *const &SIZE = Ids::ATTR_NAME_SIZE;
inline const char *const &STATUS = Ids::ATTR_NAME_STATUS;
inline const char *const &BIT_VALUE = Ids::ATTR_NAME_BIT_VALUE;
inline const char *const &META_VALUE = Ids::ATTR_NAME_META_VALUE;
inline const char *const &ASSOCIATION = Ids::ATTR_NAME_ASSOCIATION;
inline const char *const &PARITY_GROUP = Ids::ATTR_NAME_PARITY_GROUP;
} // namespace DiagnosticKeys

// The names above as interned keys, made on first use: the converters compare
// every attribute of every node with them (an address comparison) and look
// attributes up by them.
struct DiagnosticKeyTexts {
    DiagnosticKeyTexts();

    const Core::AttributeKey structure;
    const Core::AttributeKey member;
    const Core::AttributeKey memberStructure;
    const Core::AttributeKey memberStructureInstance;
    const Core::AttributeKey index;
    const Core::AttributeKey bitPosition;
    const Core::AttributeKey errorRecord;
    const Core::AttributeKey name;
    const Core::AttributeKey value;
    const Core::AttributeKey offset;
    const Core::AttributeKey size;
    const Core::AttributeKey status;
    const Core::AttributeKey bitValue;
    const Core::AttributeKey metaValue;
    const Core::AttributeKey association;
    const Core::AttributeKey parityGroup;
    // A device's type (the composite of a device's own diagnostic data has it).
    const Core::AttributeKey deviceType;
};
const DiagnosticKeyTexts &diagnosticKeys();

// The node's attribute map; an empty one for a node whose value holds
// anything else. It lives as long as the node and its value stay unchanged.
const Core::AttributeMap &compositeAttributes(const Core::AttributeComposite &node);

// The text of one attribute of the map; empty when absent.
std::string attributeText(const Core::AttributeMap &attributes, const Core::AttributeKey &name);

// The value's text without a copy when the value holds a text: that text
// itself; any other value's text is made in scratch, which is returned.
const std::string &valueText(const Core::AttributeValue &value, std::string &scratch);
// The same for one attribute of the map; scratch, left empty, when absent.
const std::string &attributeText(const Core::AttributeMap &attributes,
                                 const Core::AttributeKey &name, std::string &scratch);

// The text's character count in decimal.
std::string characterCount(const std::string &text);

// "MetaProperty" with "id", "size" (the decimal character count of the
// value), "type" "char []" and "value".
Common::shared_ptr<PropertyComposite> makePseudoMember(const std::string &id,
                                                       const std::string &value);
// The same with a size text of the caller's.
Common::shared_ptr<PropertyComposite>
makePseudoMember(const std::string &id, const std::string &size, const std::string &value);

} // namespace OSTRAPLN_PRIVATE

#endif
