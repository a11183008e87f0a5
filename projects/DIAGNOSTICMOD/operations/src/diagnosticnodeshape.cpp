#include "diagnosticnodeshape.h"

#include "any.h"

namespace Operations {

DiagnosticNodeShape::DiagnosticNodeShape(const char *nodeName, std::initializer_list<Key> keys)
    : m_nodeName(nodeName), m_prototype(), m_slotOfEntry() {
    for (const Key &key : keys) {
        Core::AttributeValue &value = m_prototype[key.name];
        if (key.kind == TEXT)
            value = Core::AttributeValue(std::string());
        else if (key.kind == NUMBER)
            value = Core::AttributeValue(uint64_t(0));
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
    : m_node(
          new Core::AttributeComposite(shape.m_nodeName, Core::AttributeValue(shape.m_prototype))),
      m_values() {
    Core::AttributeMap &map = *m_node->second.get<Core::AttributeMap>();
    std::size_t entry = 0;
    for (Core::AttributeMap::iterator it = map.begin(); it != map.end(); ++it, ++entry)
        m_values[shape.m_slotOfEntry[entry]] = &it->second;
    if (!parent.isNull())
        parent->addComposite(m_node);
}

} // namespace Operations
