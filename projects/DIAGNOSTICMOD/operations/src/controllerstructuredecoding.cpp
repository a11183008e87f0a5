#include "controllerstructuredecoding.h"

#include "diagnosticnodeshape.h"
#include "interfacediagnosticmod.h"
#include "typeproxy.h"

#include <cstdio>

namespace {

namespace StructureTree = Interface::DiagnosticMod::AttributeComposite;
namespace StructureShapes = Operations::DiagnosticShapes;
typedef Operations::DiagnosticNodeShape StructureShape;

} // namespace

namespace ControllerStructureDecoding {

Common::shared_ptr<Core::Device> deviceOfTransport(BMICDevice &transport) {
    Core::Device *device = dynamic_cast<Core::Device *>(&transport);
    return device != nullptr ? device->GetSharedThis() : Common::shared_ptr<Core::Device>();
}

DriveNumberLookup::DriveNumberLookup(const Common::StringList &numbers) : m_numbers() {
    for (Common::StringList::const_iterator it = numbers.begin(); it != numbers.end(); ++it)
        m_numbers.insert(*it);
}

bool DriveNumberLookup::holds(unsigned long number) const {
    if (m_numbers.empty())
        return false;
    char text[24];
    std::snprintf(text, sizeof(text), "%lu", number);
    return m_numbers.count(text) != 0;
}

Core::AttributeCompositePtr appendIndexNode(const Core::AttributeCompositePtr &member,
                                            uint16_t index, const Core::AttributeMap &association) {
    StructureShape::Node node(StructureShapes::associatedIndex(), member);
    node.value(StructureShapes::ASSOCIATED_VALUE) = Core::AttributeValue(uint16_t(index));
    node.value(StructureShapes::ASSOCIATED_ASSOCIATION) = Core::AttributeValue(association);
    return node.node();
}

Core::AttributeCompositePtr appendCodedIndexNode(const Core::AttributeCompositePtr &member,
                                                 uint16_t index,
                                                 const Core::AttributeMap &association,
                                                 const char *label, const std::string &value,
                                                 const char *status) {
    enum { CODED_VALUE, CODED_ASSOCIATION, CODED_META };
    static const StructureShape shape(
        StructureTree::ATTR_NAME_INDEX,
        {{StructureTree::ATTR_NAME_VALUE, StructureShape::ANY},
         {StructureTree::ATTR_NAME_ASSOCIATION, StructureShape::ANY},
         {StructureTree::ATTR_NAME_META_VALUE, StructureShape::PAIR}});
    StructureShape::Node node(shape, member);
    node.value(CODED_VALUE) = Core::AttributeValue(uint16_t(index));
    node.value(CODED_ASSOCIATION) = Core::AttributeValue(association);
    node.setPair(CODED_META, label, value);
    if (status != nullptr)
        node.map()[StructureTree::ATTR_NAME_STATUS] = Core::AttributeValue(std::string(status));
    return node.node();
}

void appendBitNode(const Core::AttributeCompositePtr &parent, uint8_t bit, const char *label,
                   const std::string &value, const char *status) {
    StructureShape::Node node(StructureShapes::bit(), parent);
    node.value(StructureShapes::BIT_VALUE) = Core::AttributeValue(uint8_t(bit));
    node.setPair(StructureShapes::BIT_META, label, value);
    if (status != nullptr)
        node.map()[StructureTree::ATTR_NAME_STATUS] = Core::AttributeValue(std::string(status));
}

void appendExtraMember(const Core::AttributeCompositePtr &structure, const char *type,
                       uint64_t size, const Core::AttributeValue &offset, const char *name,
                       const std::string &value) {
    StructureShape::Node member(StructureShapes::member(), structure);
    member.text(StructureShapes::MEMBER_TYPE) = type;
    member.value(StructureShapes::MEMBER_SIZE) = Core::AttributeValue(uint64_t(size));
    member.value(StructureShapes::MEMBER_OFFSET) = offset;
    member.text(StructureShapes::MEMBER_NAME) = name;
    member.text(StructureShapes::MEMBER_VALUE) = value;
}

void setNodeEntry(const Core::AttributeCompositePtr &node, const char *key,
                  const Core::AttributeValue &value) {
    Core::editableAttributeMap(*node)[key] = value;
}

bool replyArray(const Common::BoundedReader &reply, uint64_t offset, uint64_t count,
                unsigned elementSize, Common::BoundedReader &array) {
    array = Common::BoundedReader();
    if (count == 0)
        return true; // nothing to read, wherever it would lie
    if (elementSize == 0 || count > reply.size() / elementSize || offset > reply.size())
        return false;
    return reply.sub(size_t(offset), size_t(count * elementSize), array);
}

std::string elementsHexText(const Common::BoundedReader &array, unsigned elementSize) {
    uint64_t length = array.size() - array.size() % (elementSize != 0 ? elementSize : 1);
    if (length == 0)
        return std::string();
    switch (elementSize) {
    case 1:
        return numberToHexString<unsigned char>(array.data(), length);
    case 2:
        return numberToHexString<unsigned short>(array.data(), length);
    case 4:
        return numberToHexString<unsigned int>(array.data(), length);
    case 8:
        return numberToHexString<unsigned long long>(array.data(), length);
    default:
        return std::string();
    }
}

uint64_t elementAt(const Common::BoundedReader &array, uint64_t i, unsigned elementSize) {
    uint64_t value = 0;
    if (elementSize == 0 || elementSize > 8 || i >= array.size() / elementSize)
        return 0;
    for (unsigned b = 0; b < elementSize; ++b)
        value |= uint64_t(array.data()[size_t(i * elementSize) + b]) << (8 * b);
    return value;
}

} // namespace ControllerStructureDecoding
