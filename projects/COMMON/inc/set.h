#ifndef VARDEX_COMMON_SET_H
#define VARDEX_COMMON_SET_H

#include "list.h"
#include "map.h"
#include "pair.h"

namespace Common {

// Position in a Common::set: a node of the set's entry list, dereferencing to
// the member (the entry's key).
template <typename T, typename Ref, typename Ptr> class SetIterator {
public:
    typedef ListNode<pair<T, char>> Node;

    SetIterator() : m_node(nullptr) {}
    explicit SetIterator(Node *node) : m_node(node) {}
    // A mutable position converts to a read-only one.
    template <typename R2, typename P2>
    SetIterator(const SetIterator<T, R2, P2> &other) : m_node(other.node()) {}

    Ref operator*() const { return m_node->value.first; }
    Ptr operator->() const { return &m_node->value.first; }
    SetIterator &operator++() {
        m_node = m_node->next;
        return *this;
    }
    SetIterator operator++(int) {
        SetIterator old(*this);
        m_node = m_node->next;
        return old;
    }
    template <typename R2, typename P2> bool operator==(const SetIterator<T, R2, P2> &o) const {
        return m_node == o.node();
    }
    template <typename R2, typename P2> bool operator!=(const SetIterator<T, R2, P2> &o) const {
        return m_node != o.node();
    }
    Node *node() const { return m_node; }

private:
    Node *m_node;
};

// Ordered set of unique members, kept as the keys of a map whose values are 0.
template <typename T> class set {
public:
    typedef SetIterator<T, T &, T *> iterator;
    typedef SetIterator<T, const T &, const T *> const_iterator;
    typedef T value_type;

    set() : m_entries() {}
    virtual ~set() {}

    // second of the result is false when the member was already present; the
    // set is then unchanged.
    pair<iterator, bool> insert(const T &member) {
        pair<typename Entries::iterator, bool> r = m_entries.insert(pair<T, char>(member, 0));
        return pair<iterator, bool>(iterator(r.first.node()), r.second);
    }

    // The member equal to the given one, or the end position (remembered lookup).
    iterator find(const T &member) { return iterator(m_entries.find(member).node()); }
    const_iterator find(const T &member) const {
        return const_iterator(m_entries.find(member).node());
    }

    iterator begin() { return iterator(m_entries.begin().node()); }
    iterator end() { return iterator(m_entries.end().node()); }
    const_iterator begin() const { return const_iterator(m_entries.begin().node()); }
    const_iterator end() const { return const_iterator(m_entries.end().node()); }

    unsigned long size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

private:
    typedef map<T, char> Entries;
    Entries m_entries;
};

} // namespace Common

#endif
