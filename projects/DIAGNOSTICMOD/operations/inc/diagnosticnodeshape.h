#ifndef VARDEX_DIAGNOSTICMOD_DIAGNOSTICNODESHAPE_H
#define VARDEX_DIAGNOSTICMOD_DIAGNOSTICNODESHAPE_H

// The map of one kind of diagnostic node made in a single copy. A shape holds
// the node's keys, each with an empty value of the type it is to hold; a new
// node's map is one copy of it, and the caller then writes every value in
// place, a text straight into the string the node keeps. No key, entry or
// value is made twice, as they are when a map is built and then copied into
// its node.
//
//   enum { NAME, SIZE };
//   static const DiagnosticNodeShape shape(Tree::ATTR_NAME_MEMBER,
//                                          {{Tree::ATTR_NAME_NAME, DiagnosticNodeShape::TEXT},
//                                           {Tree::ATTR_NAME_SIZE, DiagnosticNodeShape::NUMBER}});
//   DiagnosticNodeShape::Node member(shape, parent);
//   member.text(NAME) = "bFlags";
//   member.number(SIZE) = 1;
//
// The node holds exactly the shape's keys: each value must be written, an
// ANY value left alone stays empty. Shapes are made once (function-local
// statics) and only read afterwards.

#include "attributecomposite.h"
#include "attributevalue.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Operations {

class DiagnosticNodeShape {
public:
    // What a key's value holds: a text (std::string, written through text()),
    // an unsigned 64-bit number (uint64_t, through number()), or a value of
    // any type assigned whole through value().
    enum Kind { TEXT, NUMBER, ANY };
    struct Key {
        const char *name;
        Kind kind;
    };
    static const std::size_t MAX_KEYS = 8;

    // A node named nodeName with these keys (at most MAX_KEYS, each once);
    // a key's slot is its place in the list.
    DiagnosticNodeShape(const char *nodeName, std::initializer_list<Key> keys);

    // A new node of the shape, appended to parent unless parent is null; its
    // values are reached by slot.
    class Node {
    public:
        Node(const DiagnosticNodeShape &shape, const Core::AttributeCompositePtr &parent);

        std::string &text(std::size_t slot) { return *m_values[slot]->get<std::string>(); }
        uint64_t &number(std::size_t slot) { return *m_values[slot]->get<uint64_t>(); }
        Core::AttributeValue &value(std::size_t slot) { return *m_values[slot]; }
        const Core::AttributeCompositePtr &node() const { return m_node; }

    private:
        Core::AttributeCompositePtr m_node;
        Core::AttributeValue *m_values[MAX_KEYS];
    };

private:
    std::string m_nodeName;
    Core::AttributeMap m_prototype;
    // The slot of each entry of the prototype, in the map's order.
    std::vector<std::size_t> m_slotOfEntry;
};

} // namespace Operations

#endif
