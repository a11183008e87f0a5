#include "statusdecoding.h"

#include "interfacediagnosticmod.h"
#include "typeproxy.h"

namespace {

namespace StatusTree = Interface::DiagnosticMod::AttributeComposite;

void appendStatusNode(const Core::AttributeCompositePtr &parent, const char *kind,
                      const Core::AttributeMap &map) {
    parent->addComposite(
        Core::AttributeCompositePtr(new Core::AttributeComposite(kind, Core::AttributeValue(map))));
}

} // namespace

namespace StatusDecoding {

Core::AttributeValue meaningPair(const char *metaName, const std::string &value) {
    return Core::AttributeValue(
        Core::AttributePair(std::string(metaName), Core::AttributeValue(value)));
}

void annotateMember(const Core::AttributeCompositePtr &member, const char *metaName,
                    const Core::AttributeValue &value, const char *status) {
    Core::AttributeMap &map = Core::editableAttributeMap(*member);
    if (metaName != nullptr)
        map[StatusTree::ATTR_NAME_META_VALUE] =
            Core::AttributeValue(Core::AttributePair(std::string(metaName), value));
    if (status != nullptr)
        map[StatusTree::ATTR_NAME_STATUS] = Core::AttributeValue(status);
}

void appendMeaningBit(const Core::AttributeCompositePtr &member, const Core::AttributeValue &bit,
                      const char *metaName, const char *meaning, const char *status) {
    Core::AttributeMap map;
    map[StatusTree::ATTR_NAME_VALUE] = bit;
    map[StatusTree::ATTR_NAME_META_VALUE] = meaningPair(metaName, meaning);
    if (status != nullptr)
        map[StatusTree::ATTR_NAME_STATUS] = Core::AttributeValue(status);
    appendStatusNode(member, StatusTree::ATTR_NAME_BIT_POSITION, map);
}

void appendSetBits(const Core::AttributeCompositePtr &member, uint32_t flags, const SetBitRow *rows,
                   size_t count, const char *metaName, BitNumberWidth width) {
    for (size_t i = 0; i < count; ++i) {
        const SetBitRow &row = rows[i];
        if (((flags >> row.bit) & 1u) == 0)
            continue;
        const Core::AttributeValue bit = width == BIT_NUMBER_U16
                                             ? Core::AttributeValue(uint16_t(row.bit))
                                             : Core::AttributeValue(uint8_t(row.bit));
        appendMeaningBit(member, bit, metaName, *row.meaning,
                         row.status != nullptr ? *row.status : nullptr);
    }
}

void appendIndexNode(const Core::AttributeCompositePtr &member, const Core::AttributeValue &index,
                     const char *key, const Core::AttributeValue &value) {
    Core::AttributeMap map;
    map[StatusTree::ATTR_NAME_VALUE] = index;
    map[key] = value;
    appendStatusNode(member, StatusTree::ATTR_NAME_INDEX, map);
}

void appendAssociatedBit(const Core::AttributeCompositePtr &member, uint16_t bit,
                         const Core::AttributeMap &association) {
    Core::AttributeMap map;
    map[StatusTree::ATTR_NAME_VALUE] = Core::AttributeValue(bit);
    map[StatusTree::ATTR_NAME_ASSOCIATION] = Core::AttributeValue(association);
    appendStatusNode(member, StatusTree::ATTR_NAME_BIT_POSITION, map);
}

Core::AttributeCompositePtr appendByteMember(const Core::AttributeCompositePtr &structure,
                                             const char *name, const Core::AttributeValue &size,
                                             const Core::AttributeValue &offset,
                                             const unsigned char *bytes, uint64_t count) {
    Core::AttributeMap map;
    map[StatusTree::ATTR_NAME_TYPE] = Core::AttributeValue(std::string("BYTE []"));
    map[StatusTree::ATTR_NAME_SIZE] = size;
    map[StatusTree::ATTR_NAME_OFFSET] = offset;
    map[StatusTree::ATTR_NAME_NAME] = Core::AttributeValue(std::string(name));
    uint64_t length = bytes != nullptr ? count : 0;
    map[StatusTree::ATTR_NAME_VALUE] =
        Core::AttributeValue(numberToHexString<unsigned char>(bytes, length));
    Core::AttributeCompositePtr node(
        new Core::AttributeComposite(StatusTree::ATTR_NAME_MEMBER, Core::AttributeValue(map)));
    structure->addComposite(node);
    return node;
}

} // namespace StatusDecoding
