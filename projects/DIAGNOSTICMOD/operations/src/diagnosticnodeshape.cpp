#include "diagnosticnodeshape.h"

#include "any.h"
#include "blockpool.h"
#include "interfacediagnosticmod.h"

namespace Operations {

DiagnosticNodeShape::DiagnosticNodeShape(const char *nodeName, std::initializer_list<Key> keys)
    : m_nodeName(nodeName), m_entries() {
    // The map orders the keys (a key named twice keeps its first slot and
    // its last kind).
    Common::map<Core::AttributeKey, std::size_t> order;
    std::size_t slot = 0;
    for (const Key &key : keys) {
        if (order.find(key.name) == order.end())
            order[key.name] = slot;
        ++slot;
    }
    for (Common::map<Core::AttributeKey, std::size_t>::const_iterator it = order.begin();
         it != order.end(); ++it) {
        Kind kind = ANY;
        for (const Key &key : keys)
            if (it->first == key.name)
                kind = key.kind;
        m_entries.push_back(Entry{it->first, kind, it->second});
    }
}

DiagnosticNodeShape::Node::Node(const DiagnosticNodeShape &shape,
                                const Core::AttributeCompositePtr &parent)
    : Node(shape, parent, {}) {}

// The node, its map, its values and its place in its parent's children live
// and die with the decoded tree: they are taken one after the other from the
// thread's arena chunks, not block by block.
DiagnosticNodeShape::Node::Node(const DiagnosticNodeShape &shape,
                                const Core::AttributeCompositePtr &parent,
                                std::initializer_list<Initial> values)
    : m_node(), m_map(nullptr), m_values() {
    Common::PoolArenaScope inRuns;
    m_node = Common::make_shared<Core::AttributeComposite>(
        shape.m_nodeName, Core::AttributeValue(Core::AttributeMap()));
    m_map = m_node->second.get<Core::AttributeMap>();
    const Initial *const given = values.begin();
    const std::size_t count = values.size();
    m_map->reserve(shape.m_entries.size());
    for (const Entry &entry : shape.m_entries) {
        const Initial *initial = entry.slot < count ? given + entry.slot : nullptr;
        Core::AttributeMap::iterator added;
        if (entry.kind == TEXT) {
            if (initial == nullptr)
                added = m_map->emplaceBack(entry.key, std::string());
            else if (initial->m_taken != nullptr)
                added = m_map->emplaceBack(entry.key, std::move(*initial->m_taken));
            else
                added = m_map->emplaceBack(
                    entry.key, std::string(initial->m_text.data(), initial->m_text.size()));
        } else if (entry.kind == NUMBER)
            added =
                m_map->emplaceBack(entry.key, initial != nullptr ? initial->m_number : uint64_t(0));
        else if (entry.kind == PAIR)
            added = m_map->emplaceBack(
                entry.key, Core::AttributePair(Core::AttributeKey(), Core::AttributeValue()));
        else
            added = m_map->emplaceBack(entry.key, Common::Any()); // an empty cell
        m_values[entry.slot] = &added->second;
    }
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
