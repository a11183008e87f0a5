/*
 * Builds the nodes and keys that the diagnostic decoders attach to structure members. One group of
 * methods annotates a member that exists, with bits, keys, meta values or associated drives; the
 * other adds members for data that the raw dump does not list. Severity is optional in the methods
 * that take it, and null leaves the status key out. Several methods ignore a null member, so a
 * caller can pass on the result of a lookup without testing it.
 */
#include "readdevicediagnosticinfo.h"

#include "attributecomposite.h"
#include "attributevalue.h"
#include "diagnosticnodeshape.h"
#include "interfacediagnosticmod.h"
#include "typeproxy.h"

#include <string>

namespace {

namespace AnnotationTree = Interface::DiagnosticMod::AttributeComposite;
namespace AnnotationShapes = Operations::DiagnosticShapes;
typedef Operations::DiagnosticNodeShape AnnotationShape;

// The member with its type and name kept as the pointers given and the
// count bytes at bytes in the number format of elements of Element.
template <typename Element>
Core::AttributeCompositePtr
appendSynthesizedMember(const Core::AttributeCompositePtr &structure, const char *type,
                        uint64_t size, const Core::AttributeValue &offset, const char *name,
                        const unsigned char *bytes, uint64_t length) {
    // The node is created under the structure at once and then filled in. The length counts bytes,
    // whatever Element is; Element only sets how the bytes are grouped in the hex text.
    AnnotationShape::Node member(AnnotationShapes::member(), structure);
    member.value(AnnotationShapes::MEMBER_TYPE) = type;
    member.value(AnnotationShapes::MEMBER_SIZE) = Core::AttributeValue(size);
    member.value(AnnotationShapes::MEMBER_OFFSET) = offset;
    member.value(AnnotationShapes::MEMBER_NAME) = name;
    member.text(AnnotationShapes::MEMBER_VALUE) = numberToHexString<Element>(bytes, length);
    return member.node();
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::annotateMemberBit(const Core::AttributeCompositePtr &member,
                                                 uint8_t bit, const char *attribute,
                                                 const char *value, const char *severity) {
    // A bit without a value text is skipped as a whole, so no half-filled node is left under the
    // member.
    if (member.isNull() || attribute == nullptr || value == nullptr)
        return;
    AnnotationShape::Node node(AnnotationShapes::bit(), member);
    node.value(AnnotationShapes::BIT_VALUE) = Core::AttributeValue(bit);
    node.setPair(AnnotationShapes::BIT_META, attribute, value);
    if (severity != nullptr)
        node.map()[AnnotationTree::ATTR_NAME_STATUS] = severity;
}

void ReadDeviceDiagnosticInfo::annotateMemberKey(const Core::AttributeCompositePtr &member,
                                                 const char *key,
                                                 const Core::AttributeValue &value) {
    if (member.isNull() || key == nullptr)
        return;
    // Assigning by key replaces an earlier value, so a member holds one value per key.
    Core::editableAttributeMap(*member)[key] = value;
}

void ReadDeviceDiagnosticInfo::annotateMemberValue(const Core::AttributeCompositePtr &member,
                                                   const char *attribute,
                                                   const Core::AttributeValue &value,
                                                   const char *severity) {
    if (member.isNull() || attribute == nullptr)
        return;
    // The attribute and its value are stored together as one pair under a single key, so a second
    // call on the same member replaces the first pair.
    annotateMemberKey(member, AnnotationTree::ATTR_NAME_META_VALUE,
                      Core::AttributeValue(Core::AttributePair(std::string(attribute), value)));
    if (severity != nullptr)
        annotateMemberKey(member, AnnotationTree::ATTR_NAME_STATUS, severity);
}

void ReadDeviceDiagnosticInfo::annotateDriveMapMember(const Core::AttributeCompositePtr &member,
                                                      const unsigned char *map, size_t count,
                                                      uint32_t bound) {
    if (member.isNull() || map == nullptr)
        return;
    // The drives a map of count bytes holds; the bound never reaches past it.
    const uint64_t drives = uint64_t(count) * 8;
    // The smaller limit wins: 2 bytes with a bound of 128 stop at drive 16, and 32 bytes with a
    // bound of 128 stop at 128. This keeps map[i / 8] inside the array.
    const uint32_t end = drives < bound ? uint32_t(drives) : bound;
    for (uint32_t i = 0; i < end; ++i) {
        // The lowest bit of each byte is its first drive, so i = 10 tests mask 0x04 of byte 1.
        // Clear bits add no node.
        if ((map[i / 8] & (1u << (i % 8))) == 0)
            continue;
        const uint16_t drive = uint16_t(i);
        AnnotationShape::Node node(AnnotationShapes::associatedBit(), member);
        node.value(AnnotationShapes::ASSOCIATED_VALUE) = Core::AttributeValue(drive);
        node.value(AnnotationShapes::ASSOCIATED_ASSOCIATION) =
            Core::AttributeValue(makeDeviceNumberAssociation(drive));
    }
}

Core::AttributeCompositePtr
ReadDeviceDiagnosticInfo::addRawMember(const Core::AttributeCompositePtr &structure, uint64_t size,
                                       const Core::AttributeValue &offset, const char *name,
                                       const unsigned char *bytes, size_t count) {
    // With null bytes the member is still added, with its given size and offset, but no bytes are
    // formatted.
    uint64_t length = bytes != nullptr ? count : 0;
    return appendSynthesizedMember<unsigned char>(structure, "BYTE []", size, offset, name, bytes,
                                                  length);
}

Core::AttributeCompositePtr ReadDeviceDiagnosticInfo::addRawWordMember(
    const Core::AttributeCompositePtr &structure, uint64_t size, const Core::AttributeValue &offset,
    const char *name, const unsigned char *bytes, size_t count) {
    // The count is in words and the formatter needs bytes: 200 words become 400 bytes. The size is
    // recorded just as the caller gives it.
    uint64_t length = bytes != nullptr ? uint64_t(count) * 2 : 0;
    return appendSynthesizedMember<unsigned short>(structure, "WORD []", size, offset, name, bytes,
                                                   length);
}

void ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(const Core::AttributeCompositePtr &structure,
                                                       const char *memberName, uint16_t index,
                                                       uint16_t deviceNumber, const char *severity,
                                                       const Core::AttributeValue *meta) {
    // Adds an entry under the named member, so that member must be in the structure before the
    // call. Each call adds another entry; nothing is merged by index.
    AnnotationShape::Node entry(AnnotationShapes::associatedIndex(),
                                findMember(structure, memberName));
    // Index and device number are separate because an array slot need not be the drive it refers
    // to: slot 3 of a spare array can name drive 12.
    entry.value(AnnotationShapes::ASSOCIATED_VALUE) = Core::AttributeValue(index);
    entry.value(AnnotationShapes::ASSOCIATED_ASSOCIATION) =
        Core::AttributeValue(makeDeviceNumberAssociation(deviceNumber));
    // The meta value is passed by pointer so that null can mean none; otherwise the value pointed
    // to is assigned into the map of the entry.
    if (meta != nullptr)
        entry.map()[AnnotationTree::ATTR_NAME_META_VALUE] = *meta;
    if (severity != nullptr)
        entry.map()[AnnotationTree::ATTR_NAME_STATUS] = severity;
}

} // namespace Operations
