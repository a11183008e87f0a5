#ifndef VARDEX_DIAGNOSTICMOD_DIAGNOSTICNODESHAPE_H
#define VARDEX_DIAGNOSTICMOD_DIAGNOSTICNODESHAPE_H

// The map of one kind of diagnostic node made in a single pass. A shape holds
// the node's keys in the map's order, each with the type its value is to
// hold; a new node's map is made from them at once, entry after entry with no
// lookup, each value empty of its type, and the caller then writes every
// value in place, a text straight into the string the node keeps. No key,
// entry or value is made twice, as they are when a map is built and then
// copied into its node.
//
//   enum { NAME, SIZE };
//   static const DiagnosticNodeShape shape(Tree::ATTR_NAME_MEMBER,
//                                          {{Tree::ATTR_NAME_NAME, DiagnosticNodeShape::TEXT},
//                                           {Tree::ATTR_NAME_SIZE, DiagnosticNodeShape::NUMBER}});
//   DiagnosticNodeShape::Node member(shape, parent);
//   member.text(NAME) = "bFlags";
//   member.number(SIZE) = 1;
//
// The node holds the shape's keys: each value must be written, an ANY value
// left alone stays empty. A key that only some nodes have is set through
// map() afterwards. Shapes are made once (function-local statics) and only
// read afterwards.

#include "attributecomposite.h"
#include "attributevalue.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Operations {

class DiagnosticNodeShape {
public:
    // What a key's value holds: a text (std::string, written through text()),
    // an unsigned 64-bit number (uint64_t, through number()), a pair of a
    // name and a value holding a text (Core::AttributePair, through pair()
    // or setPair()), or a value of any type assigned whole through value().
    enum Kind { TEXT, NUMBER, PAIR, ANY };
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
        // The first value of a slot, given when the node is made: a TEXT
        // slot's text (viewed, or a string taken over whole) or a NUMBER
        // slot's number. A value is then made once, in its entry.
        class Initial {
        public:
            Initial(std::string_view text) : m_text(text), m_taken(nullptr), m_number(0) {}
            // A null text is the empty text.
            Initial(const char *text)
                : m_text(text != nullptr ? text : ""), m_taken(nullptr), m_number(0) {}
            // The string's text is moved into the node; it is left empty.
            Initial(std::string &&text) : m_text(), m_taken(&text), m_number(0) {}
            Initial(uint64_t number) : m_text(), m_taken(nullptr), m_number(number) {}

        private:
            friend class Node;
            std::string_view m_text;
            std::string *m_taken;
            uint64_t m_number;
        };

        Node(const DiagnosticNodeShape &shape, const Core::AttributeCompositePtr &parent);
        // The same with the first values of the first slots, slot by slot
        // (at most MAX_KEYS); a TEXT or NUMBER slot beyond them starts
        // empty, and the values given for slots of other kinds are not used.
        Node(const DiagnosticNodeShape &shape, const Core::AttributeCompositePtr &parent,
             std::initializer_list<Initial> values);

        std::string &text(std::size_t slot) { return *m_values[slot]->get<std::string>(); }
        uint64_t &number(std::size_t slot) { return *m_values[slot]->get<uint64_t>(); }
        Core::AttributePair &pair(std::size_t slot) {
            return *m_values[slot]->get<Core::AttributePair>();
        }
        // The pair (name, text) of a PAIR slot; a null text leaves the
        // pair's value empty.
        void setPair(std::size_t slot, const char *name, const char *text);
        void setPair(std::size_t slot, const char *name, const std::string &text);
        Core::AttributeValue &value(std::size_t slot) { return *m_values[slot]; }
        // The node's own map, for keys beyond the shape's.
        Core::AttributeMap &map() { return *m_map; }
        const Core::AttributeCompositePtr &node() const { return m_node; }

    private:
        Core::AttributeCompositePtr m_node;
        Core::AttributeMap *m_map;
        Core::AttributeValue *m_values[MAX_KEYS];
    };

private:
    // One key of the node's map: a node's map is built entry by entry in
    // the map's own order, each value made empty of its kind in place.
    struct Entry {
        Core::AttributeKey key;
        Kind kind;
        std::size_t slot;
    };

    Core::AttributeKey m_nodeName;
    // In ascending order of the keys.
    std::vector<Entry> m_entries;
};

// The shapes that several decoders share; their values are of ANY kind but
// the texts and pairs named.
namespace DiagnosticShapes {

enum MemberSlot { MEMBER_TYPE, MEMBER_SIZE, MEMBER_OFFSET, MEMBER_NAME, MEMBER_VALUE };
// ATTR_NAME_MEMBER {TYPE (text), SIZE (number), OFFSET (number), NAME (text),
// VALUE (text)}.
const DiagnosticNodeShape &member();

enum UnplacedMemberSlot { UNPLACED_TYPE, UNPLACED_SIZE, UNPLACED_NAME, UNPLACED_VALUE };
// ATTR_NAME_MEMBER {TYPE (text), SIZE, NAME (text), VALUE (text)}: no offset.
const DiagnosticNodeShape &unplacedMember();

enum BitSlot { BIT_VALUE, BIT_META };
// ATTR_NAME_BIT_POSITION {VALUE, META_VALUE (pair)}.
const DiagnosticNodeShape &bit();

enum AssociatedSlot { ASSOCIATED_VALUE, ASSOCIATED_ASSOCIATION };
// {VALUE, ASSOCIATION} as ATTR_NAME_BIT_POSITION, and as ATTR_NAME_INDEX.
const DiagnosticNodeShape &associatedBit();
const DiagnosticNodeShape &associatedIndex();

// ATTR_NAME_INDEX with no key: its keys are set through map().
const DiagnosticNodeShape &bareIndex();

} // namespace DiagnosticShapes

} // namespace Operations

#endif
