#include "diagnosticnodeshape.h"

#include "any.h"
#include "interfacediagnosticmod.h"

namespace Operations {

DiagnosticNodeShape::DiagnosticNodeShape(const char *nodeName, std::initializer_list<Key> keys)
    : m_nodeName(nodeName), m_prototype(), m_slotOfEntry() {
    // The map's list is made now, so copies of the shape only read it.
    m_prototype.begin();
    for (const Key &key : keys) {
        Core::AttributeValue &value = m_prototype[key.name];
        if (key.kind == TEXT)
            value = Core::AttributeValue(std::string());
        else if (key.kind == NUMBER)
            value = Core::AttributeValue(uint64_t(0));
        else if (key.kind == PAIR)
            value =
                Core::AttributeValue(Core::AttributePair(std::string(), Core::AttributeValue()));
        else
            value = Core::AttributeValue(Common::Any()); // an empty cell copies without a holder
    }
    for (Core::AttributeMap::const_iterator entry = m_prototype.begin(); entry != m_prototype.end();
         ++entry) {
        std::size_t slot = 0;
        for (const Key &key : keys) {
            if (entry->first == key.name)
                break;
            ++slot;
        }
        m_slotOfEntry.push_back(slot);
    }
}

DiagnosticNodeShape::Node::Node(const DiagnosticNodeShape &shape,
                                const Core::AttributeCompositePtr &parent)
    : m_node(Common::make_shared<Core::AttributeComposite>(
          shape.m_nodeName, Core::AttributeValue(shape.m_prototype))),
      m_map(m_node->second.get<Core::AttributeMap>()), m_values() {
    std::size_t entry = 0;
    for (Core::AttributeMap::iterator it = m_map->begin(); it != m_map->end(); ++it, ++entry)
        m_values[shape.m_slotOfEntry[entry]] = &it->second;
    if (!parent.isNull())
        parent->addComposite(m_node);
}

void DiagnosticNodeShape::Node::setPair(std::size_t slot, const char *name, const char *text) {
    Core::AttributePair &held = pair(slot);
    held.first = name;
    if (text == nullptr)
        held.second = Core::AttributeValue(text); // no text: an empty value, as a value made of it
    else
        *held.second.get<std::string>() = text;
}

void DiagnosticNodeShape::Node::setPair(std::size_t slot, const char *name,
                                        const std::string &text) {
    Core::AttributePair &held = pair(slot);
    held.first = name;
    *held.second.get<std::string>() = text;
}

namespace DiagnosticShapes {

namespace {

namespace ShapeTree = Interface::DiagnosticMod::AttributeComposite;
typedef DiagnosticNodeShape Shape;

Shape associatedShape(const char *nodeName) {
    return Shape(nodeName, {{ShapeTree::ATTR_NAME_VALUE, Shape::ANY},
                            {ShapeTree::ATTR_NAME_ASSOCIATION, Shape::ANY}});
}

} // namespace

const DiagnosticNodeShape &member() {
    static const Shape shape(ShapeTree::ATTR_NAME_MEMBER,
                             {{ShapeTree::ATTR_NAME_TYPE, Shape::TEXT},
                              {ShapeTree::ATTR_NAME_SIZE, Shape::NUMBER},
                              {ShapeTree::ATTR_NAME_OFFSET, Shape::NUMBER},
                              {ShapeTree::ATTR_NAME_NAME, Shape::TEXT},
                              {ShapeTree::ATTR_NAME_VALUE, Shape::TEXT}});
    return shape;
}

const DiagnosticNodeShape &unplacedMember() {
    static const Shape shape(ShapeTree::ATTR_NAME_MEMBER,
                             {{ShapeTree::ATTR_NAME_TYPE, Shape::TEXT},
                              {ShapeTree::ATTR_NAME_SIZE, Shape::ANY},
                              {ShapeTree::ATTR_NAME_NAME, Shape::TEXT},
                              {ShapeTree::ATTR_NAME_VALUE, Shape::TEXT}});
    return shape;
}

const DiagnosticNodeShape &bit() {
    static const Shape shape(
        ShapeTree::ATTR_NAME_BIT_POSITION,
        {{ShapeTree::ATTR_NAME_VALUE, Shape::ANY}, {ShapeTree::ATTR_NAME_META_VALUE, Shape::PAIR}});
    return shape;
}

const DiagnosticNodeShape &associatedBit() {
    static const Shape shape(associatedShape(ShapeTree::ATTR_NAME_BIT_POSITION));
    return shape;
}

const DiagnosticNodeShape &associatedIndex() {
    static const Shape shape(associatedShape(ShapeTree::ATTR_NAME_INDEX));
    return shape;
}

const DiagnosticNodeShape &bareIndex() {
    static const Shape shape(ShapeTree::ATTR_NAME_INDEX, {});
    return shape;
}

} // namespace DiagnosticShapes

} // namespace Operations
