#ifndef VARDEX_LIBOSTRAPLN_DIAGNOSTICCONVERSION_H
#define VARDEX_LIBOSTRAPLN_DIAGNOSTICCONVERSION_H

#include "attributecomposite.h"
#include "attributevalue.h"
#include "propertytree.h"
#include "sharedptr.h"

#include <string>

// What the conversions of diagnostic composites into report properties share:
// the node kinds and attribute names of the diagnostic tree, the reading of a
// node's attribute map, and the pseudo-member, the fixed four-attribute
// property that shows one fact as a row.
namespace OSTRAPLN_PRIVATE {

namespace DiagnosticKeys {
// Node kinds.
const char *const STRUCTURE = "ATTR_NAME_STRUCTURE";
const char *const MEMBER = "ATTR_NAME_MEMBER";
const char *const MEMBER_STRUCTURE = "ATTR_NAME_MEMBER_STRUCTURE";
const char *const MEMBER_STRUCTURE_INSTANCE = "ATTR_NAME_MEMBER_STRUCTURE_INSTANCE";
const char *const INDEX = "ATTR_NAME_INDEX";
const char *const BIT_POSITION = "ATTR_NAME_BIT_POSITION";
const char *const ERROR_RECORD = "ATTR_NAME_ERROR";
// Attributes of the nodes.
const char *const NAME = "ATTR_NAME_NAME";
const char *const VALUE = "ATTR_NAME_VALUE";
const char *const OFFSET = "ATTR_NAME_OFFSET";
const char *const SIZE = "ATTR_NAME_SIZE";
const char *const STATUS = "ATTR_NAME_STATUS";
const char *const BIT_VALUE = "ATTR_NAME_BIT_VALUE";
const char *const META_VALUE = "ATTR_NAME_META_VALUE";
const char *const ASSOCIATION = "ATTR_NAME_ASSOCIATION";
const char *const PARITY_GROUP = "ATTR_NAME_PARITY_GROUP";
} // namespace DiagnosticKeys

// A copy of the node's attribute map; empty for a node whose value holds
// anything else.
Core::AttributeMap compositeAttributes(const Core::AttributeComposite &node);

// The text of one attribute of the map; empty when absent.
std::string attributeText(Core::AttributeMap &attributes, const std::string &name);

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
