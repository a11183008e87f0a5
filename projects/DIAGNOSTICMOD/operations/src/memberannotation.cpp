#include "readdevicediagnosticinfo.h"

#include "attributecomposite.h"
#include "attributevalue.h"
#include "interfacediagnosticmod.h"
#include "typeproxy.h"

#include <string>

namespace {

namespace AnnotationTree = Interface::DiagnosticMod::AttributeComposite;

void appendAnnotationChild(const Core::AttributeCompositePtr &parent, const char *kind,
                           const Core::AttributeMap &map) {
    parent->addComposite(
        Core::AttributeCompositePtr(new Core::AttributeComposite(kind, Core::AttributeValue(map))));
}

Core::AttributeCompositePtr appendSynthesizedMember(const Core::AttributeCompositePtr &structure,
                                                    const char *type, uint64_t size,
                                                    const Core::AttributeValue &offset,
                                                    const char *name, const std::string &value) {
    Core::AttributeMap map;
    map[AnnotationTree::ATTR_NAME_TYPE] = type;
    map[AnnotationTree::ATTR_NAME_SIZE] = Core::AttributeValue(size);
    map[AnnotationTree::ATTR_NAME_OFFSET] = offset;
    map[AnnotationTree::ATTR_NAME_NAME] = name;
    map[AnnotationTree::ATTR_NAME_VALUE] = Core::AttributeValue(value);
    Core::AttributeCompositePtr member(
        new Core::AttributeComposite(AnnotationTree::ATTR_NAME_MEMBER, Core::AttributeValue(map)));
    if (!structure.isNull())
        structure->addComposite(member);
    return member;
}

} // namespace

namespace Operations {

void ReadDeviceDiagnosticInfo::annotateMemberBit(const Core::AttributeCompositePtr &member,
                                                 uint8_t bit, const char *attribute,
                                                 const char *value, const char *severity) {
    if (member.isNull() || attribute == nullptr || value == nullptr)
        return;
    Core::AttributeMap map;
    map[AnnotationTree::ATTR_NAME_VALUE] = Core::AttributeValue(bit);
    map[AnnotationTree::ATTR_NAME_META_VALUE] = Core::AttributeValue(
        Core::AttributePair(std::string(attribute), Core::AttributeValue(std::string(value))));
    if (severity != nullptr)
        map[AnnotationTree::ATTR_NAME_STATUS] = severity;
    appendAnnotationChild(member, AnnotationTree::ATTR_NAME_BIT_POSITION, map);
}

void ReadDeviceDiagnosticInfo::annotateMemberKey(const Core::AttributeCompositePtr &member,
                                                 const char *key,
                                                 const Core::AttributeValue &value) {
    if (member.isNull() || key == nullptr)
        return;
    Core::editableAttributeMap(*member)[key] = value;
}

void ReadDeviceDiagnosticInfo::annotateMemberValue(const Core::AttributeCompositePtr &member,
                                                   const char *attribute,
                                                   const Core::AttributeValue &value,
                                                   const char *severity) {
    if (member.isNull() || attribute == nullptr)
        return;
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
    const uint32_t end = drives < bound ? uint32_t(drives) : bound;
    for (uint32_t i = 0; i < end; ++i) {
        if ((map[i / 8] & (1u << (i % 8))) == 0)
            continue;
        const uint16_t drive = uint16_t(i);
        Core::AttributeMap node;
        node[AnnotationTree::ATTR_NAME_VALUE] = Core::AttributeValue(drive);
        node[AnnotationTree::ATTR_NAME_ASSOCIATION] =
            Core::AttributeValue(makeDeviceNumberAssociation(drive));
        appendAnnotationChild(member, AnnotationTree::ATTR_NAME_BIT_POSITION, node);
    }
}

Core::AttributeCompositePtr
ReadDeviceDiagnosticInfo::addRawMember(const Core::AttributeCompositePtr &structure, uint64_t size,
                                       const Core::AttributeValue &offset, const char *name,
                                       const unsigned char *bytes, size_t count) {
    uint64_t length = bytes != nullptr ? count : 0;
    return appendSynthesizedMember(structure, "BYTE []", size, offset, name,
                                   numberToHexString<unsigned char>(bytes, length));
}

Core::AttributeCompositePtr ReadDeviceDiagnosticInfo::addRawWordMember(
    const Core::AttributeCompositePtr &structure, uint64_t size, const Core::AttributeValue &offset,
    const char *name, const unsigned char *bytes, size_t count) {
    uint64_t length = bytes != nullptr ? uint64_t(count) * 2 : 0;
    return appendSynthesizedMember(structure, "WORD []", size, offset, name,
                                   numberToHexString<unsigned short>(bytes, length));
}

void ReadDeviceDiagnosticInfo::annotateDriveIndexEntry(const Core::AttributeCompositePtr &structure,
                                                       const char *memberName, uint16_t index,
                                                       uint16_t deviceNumber, const char *severity,
                                                       const Core::AttributeValue *meta) {
    Core::AttributeMap map;
    map[AnnotationTree::ATTR_NAME_VALUE] = Core::AttributeValue(index);
    if (meta != nullptr)
        map[AnnotationTree::ATTR_NAME_META_VALUE] = *meta;
    if (severity != nullptr)
        map[AnnotationTree::ATTR_NAME_STATUS] = severity;
    map[AnnotationTree::ATTR_NAME_ASSOCIATION] =
        Core::AttributeValue(makeDeviceNumberAssociation(deviceNumber));
    appendAnnotationChild(findMember(structure, memberName), AnnotationTree::ATTR_NAME_INDEX, map);
}

} // namespace Operations
