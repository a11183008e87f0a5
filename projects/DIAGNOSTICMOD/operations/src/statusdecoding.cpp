/*
 * Helpers for building the part of a diagnostic tree that explains raw status values. Some
 * annotate a member that already exists with a meaning or a status, others append child nodes for
 * bits or indexes, and one appends a whole byte array member. The table-driven bit helper goes
 * through the single-bit one, so both give nodes of the same form. Nothing is kept between calls;
 * the results live in the nodes passed in.
 */
#include "statusdecoding.h"

#include "diagnosticnodeshape.h"
#include "interfacediagnosticmod.h"
#include "typeproxy.h"

namespace {

namespace StatusTree = Interface::DiagnosticMod::AttributeComposite;
namespace StatusShapes = Operations::DiagnosticShapes;
typedef Operations::DiagnosticNodeShape StatusShape;

} // namespace

namespace StatusDecoding {

// Wraps a name and its text as one attribute value, so that a pair can be stored where a single
// value is expected.
Core::AttributeValue meaningPair(const char *metaName, const std::string &value) {
    return Core::AttributeValue(
        Core::AttributePair(std::string(metaName), Core::AttributeValue(value)));
}

// Edits the member's own map in place. A null name or status leaves that entry as it was, and a
// second call with the same kind of argument replaces the earlier entry.
void annotateMember(const Core::AttributeCompositePtr &member, const char *metaName,
                    const Core::AttributeValue &value, const char *status) {
    Core::AttributeMap &map = Core::editableAttributeMap(*member);
    if (metaName != nullptr)
        map[StatusTree::ATTR_NAME_META_VALUE] =
            Core::AttributeValue(Core::AttributePair(std::string(metaName), value));
    if (status != nullptr)
        map[StatusTree::ATTR_NAME_STATUS] = Core::AttributeValue(status);
}

// The status is optional: with null the node has no status entry at all, not an empty one.
void appendMeaningBit(const Core::AttributeCompositePtr &member, const Core::AttributeValue &bit,
                      const char *metaName, const char *meaning, const char *status) {
    StatusShape::Node node(StatusShapes::bit(), member);
    node.value(StatusShapes::BIT_VALUE) = bit;
    node.setPair(StatusShapes::BIT_META, metaName, meaning);
    if (status != nullptr)
        node.map()[StatusTree::ATTR_NAME_STATUS] = Core::AttributeValue(status);
}

// Nodes follow the order of the rows, not of the bit numbers, and a set bit without a row is
// passed over silently. With rows for bits 0, 1 and 2, flags of 0x05 give nodes for 0 and 2. Row
// bits must stay below 32, the width of the flags, for the shift to be defined.
void appendSetBits(const Core::AttributeCompositePtr &member, uint32_t flags, const SetBitRow *rows,
                   size_t count, const char *metaName, BitNumberWidth width) {
    for (size_t i = 0; i < count; ++i) {
        const SetBitRow &row = rows[i];
        if (((flags >> row.bit) & 1u) == 0)
            continue;
        // The width changes only the type in which the number is stored, not the number itself.
        const Core::AttributeValue bit = width == BIT_NUMBER_U16
                                             ? Core::AttributeValue(uint16_t(row.bit))
                                             : Core::AttributeValue(uint8_t(row.bit));
        // Rows hold addresses of identifiers. The meaning is followed unchecked and so must be set
        // in every row, while the status address may be null.
        appendMeaningBit(member, bit, metaName, *row.meaning,
                         row.status != nullptr ? *row.status : nullptr);
    }
}

void appendIndexNode(const Core::AttributeCompositePtr &member, const Core::AttributeValue &index,
                     const char *key, const Core::AttributeValue &value) {
    StatusShape::Node node(StatusShapes::bareIndex(), member);
    node.map()[StatusTree::ATTR_NAME_VALUE] = index;
    node.map()[key] = value;
}

void appendAssociatedBit(const Core::AttributeCompositePtr &member, uint16_t bit,
                         const Core::AttributeMap &association) {
    StatusShape::Node node(StatusShapes::associatedBit(), member);
    node.value(StatusShapes::ASSOCIATED_VALUE) = Core::AttributeValue(bit);
    node.value(StatusShapes::ASSOCIATED_ASSOCIATION) = Core::AttributeValue(association);
}

// Size and offset are shown as the caller gives them; only the count decides how many bytes are
// turned into hex.
Core::AttributeCompositePtr appendByteMember(const Core::AttributeCompositePtr &structure,
                                             const char *name, const Core::AttributeValue &size,
                                             const Core::AttributeValue &offset,
                                             const unsigned char *bytes, uint64_t count) {
    StatusShape::Node member(StatusShapes::member(), structure);
    member.text(StatusShapes::MEMBER_TYPE) = "BYTE []";
    member.value(StatusShapes::MEMBER_SIZE) = size;
    member.value(StatusShapes::MEMBER_OFFSET) = offset;
    member.text(StatusShapes::MEMBER_NAME) = name;
    // A null buffer forces the length to zero, so the conversion is not asked to read bytes
    // through it.
    uint64_t length = bytes != nullptr ? count : 0;
    member.text(StatusShapes::MEMBER_VALUE) = numberToHexString<unsigned char>(bytes, length);
    return member.node();
}

} // namespace StatusDecoding
