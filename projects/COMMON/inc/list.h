#ifndef VARDEX_COMMON_LIST_H
#define VARDEX_COMMON_LIST_H

#include "exchangeorder.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Common {

template <typename T> struct ListNode {
    ListNode *next;
    ListNode *prev;
    T value;
    ListNode() : next(nullptr), prev(nullptr), value() {}
    explicit ListNode(const T &v) : next(nullptr), prev(nullptr), value(v) {}
    explicit ListNode(T &&v) : next(nullptr), prev(nullptr), value(std::move(v)) {}
};

template <typename T> class list;
template <typename K, typename V, typename Less> class map;

// Position in a Common::list. The end position designates the sentinel,
// whose value is a default-constructed T.
template <typename T, typename Ref, typename Ptr> class ListIterator {
public:
    typedef ListNode<T> Node;

    ListIterator() : m_node(nullptr) {}
    explicit ListIterator(Node *node) : m_node(node) {}
    // A mutable position converts to a read-only one.
    template <typename R2, typename P2>
    ListIterator(const ListIterator<T, R2, P2> &other) : m_node(other.node()) {}

    Ref operator*() const { return m_node->value; }
    Ptr operator->() const { return &m_node->value; }
    ListIterator &operator++() {
        m_node = m_node->next;
        return *this;
    }
    ListIterator operator++(int) {
        ListIterator old(*this);
        m_node = m_node->next;
        return old;
    }
    ListIterator &operator--() {
        m_node = m_node->prev;
        return *this;
    }
    ListIterator operator--(int) {
        ListIterator old(*this);
        m_node = m_node->prev;
        return old;
    }
    template <typename R2, typename P2> bool operator==(const ListIterator<T, R2, P2> &o) const {
        return m_node == o.node();
    }
    template <typename R2, typename P2> bool operator!=(const ListIterator<T, R2, P2> &o) const {
        return m_node != o.node();
    }
    Node *node() const { return m_node; }

private:
    Node *m_node;
};

// Doubly linked circular list whose sentinel is allocated on first use, so an
// untouched list owns no memory. Nothing is ever moved: positions stay valid
// until their own element is erased or the list is cleared or assigned.
template <typename T> class list {
public:
    typedef ListNode<T> Node;
    typedef ListIterator<T, T &, T *> iterator;
    typedef ListIterator<T, const T &, const T *> const_iterator;
    typedef T value_type;

    list() : m_head(nullptr), m_headAllocated(false) {}
    list(const list &other) : m_head(nullptr), m_headAllocated(false) { assign(other); }
    list &operator=(const list &other) {
        assign(other);
        return *this;
    }
    // A temporary's chain is taken over, sentinel and all; the source is left
    // untouched (no sentinel), as a list that was never used.
    list(list &&other) noexcept : m_head(other.m_head), m_headAllocated(other.m_headAllocated) {
        other.m_head = nullptr;
        other.m_headAllocated = false;
    }
    // The chain is taken from the other before the old elements go, so a list
    // held inside one of them is released only once.
    list &operator=(list &&other) noexcept {
        if (&other == this)
            return *this;
        Node *taken = other.m_head;
        bool takenAllocated = other.m_headAllocated;
        other.m_head = nullptr;
        other.m_headAllocated = false;
        release();
        m_head = taken;
        m_headAllocated = takenAllocated;
        return *this;
    }
    ~list() { release(); }

    iterator begin() {
        ensureHead();
        return iterator(m_head->next);
    }
    iterator end() {
        ensureHead();
        return iterator(m_head);
    }
    // Read-only walks still create the sentinel: lookups write.
    const_iterator begin() const {
        const_cast<list *>(this)->ensureHead();
        return const_iterator(m_head->next);
    }
    const_iterator end() const {
        const_cast<list *>(this)->ensureHead();
        return const_iterator(m_head);
    }

    void push_back(const T &value) { insert(end(), value); }
    void push_back(T &&value) { insert(end(), std::move(value)); }

    iterator insert(iterator pos, const T &value) {
        ensureHead();
        return link(pos, new Node(value));
    }
    // A temporary is moved into its node.
    iterator insert(iterator pos, T &&value) {
        ensureHead();
        return link(pos, new Node(std::move(value)));
    }

    // Unlinks and destroys the element; returns the position that followed it.
    iterator erase(iterator pos) {
        Node *p = pos.node();
        Node *following = p->next;
        p->prev->next = p->next;
        p->next->prev = p->prev;
        delete p;
        return iterator(following);
    }

    void clear() {
        if (!m_headAllocated)
            return;
        Node *n = m_head->next;
        while (n != m_head) {
            Node *following = n->next;
            delete n;
            n = following;
        }
        m_head->next = m_head;
        m_head->prev = m_head;
    }

    // Counted by walking; a list that was never used answers 0 without allocating.
    unsigned long size() const {
        if (!m_headAllocated)
            return 0;
        unsigned long count = 0;
        for (Node *n = m_head->next; n != m_head; n = n->next)
            ++count;
        return count;
    }
    // No sentinel yet, or a sentinel that points to itself; never allocates.
    bool empty() const { return !m_headAllocated || m_head->next == m_head; }
    bool headAllocated() const { return m_headAllocated; }

    // Sorts the range [first, last) in ascending order of T's operator<,
    // by relinking nodes (positions stay valid).
    void sort(iterator first, iterator last) {
        if (first == last)
            return;
        iterator second = first;
        ++second;
        if (second == last)
            return;
        // Insertion sort on the node chain: ranges in this program are short.
        Node *before = first.node()->prev;
        Node *stop = last.node();
        Node *n = first.node();
        while (n != stop) {
            Node *following = n->next;
            Node *scan = n->prev;
            while (scan != before && n->value < scan->value)
                scan = scan->prev;
            if (scan != n->prev) {
                n->prev->next = n->next;
                n->next->prev = n->prev;
                n->next = scan->next;
                n->prev = scan;
                scan->next->prev = n;
                scan->next = n;
            }
            n = following;
        }
    }

    // Orders the values by pred (true: the first belongs before the second),
    // nodes staying in place, in the order the exchange sort leaves them:
    // each pass walks the first n-1 adjacent pairs and swaps a pair unless
    // pred(current, next) holds, then n shrinks by one. Pairs that pred does
    // not order are swapped too, so equal values do not keep their input
    // order (where they end depends on the values around them). That order
    // is computed without the passes, in O(n log n) (exchangeorder.h), for a
    // pred that is a strict weak ordering; exchangeSort runs the passes.
    template <class Predicate> void sort(Predicate pred) {
        std::vector<Node *> nodes;
        for (Node *n = firstNode(); n != m_head; n = n->next)
            nodes.push_back(n);
        if (nodes.size() < 2)
            return;
        std::vector<size_t> byValue(nodes.size());
        for (size_t i = 0; i < byValue.size(); ++i)
            byValue[i] = i;
        std::stable_sort(byValue.begin(), byValue.end(), [&nodes, &pred](size_t a, size_t b) {
            return pred(nodes[a]->value, nodes[b]->value);
        });
        // Equal values share a rank: neither belongs before the other.
        std::vector<ExchangeKeyPath> ranks(nodes.size());
        long long rank = 0;
        for (size_t k = 0; k < byValue.size(); ++k) {
            if (k > 0 && pred(nodes[byValue[k - 1]]->value, nodes[byValue[k]]->value))
                ++rank;
            ranks[byValue[k]].push_back(rank);
        }
        reorder(exchangeSortOrder(ranks, 1));
    }

    // The exchange sort above by its passes, for any pred: quadratic.
    template <class Predicate> void exchangeSort(Predicate pred) {
        unsigned long n = size();
        while (n > 1) {
            Node *current = m_head->next;
            for (unsigned long i = 0; i + 1 < n; ++i) {
                Node *next = current->next;
                if (!pred(current->value, next->value)) {
                    T held = current->value;
                    current->value = next->value;
                    next->value = held;
                }
                current = next;
            }
            --n;
        }
    }

    // Puts the values in the order given, each entry the place (from 0) a
    // value holds now; nodes stay in place. order names every place once.
    void reorder(const std::vector<size_t> &order) {
        std::vector<Node *> nodes;
        for (Node *n = firstNode(); n != m_head; n = n->next)
            nodes.push_back(n);
        std::vector<T> values;
        values.reserve(order.size());
        for (size_t place : order)
            values.push_back(nodes.at(place)->value);
        for (size_t k = 0; k < values.size() && k < nodes.size(); ++k)
            nodes[k]->value = values[k];
    }

private:
    // Links the new node in before pos.
    iterator link(iterator pos, Node *n) {
        Node *p = pos.node();
        n->next = p;
        n->prev = p->prev;
        p->prev->next = n;
        p->prev = n;
        return iterator(n);
    }

    Node *firstNode() {
        ensureHead();
        return m_head->next;
    }

    // Destroys every element and the sentinel; the list is then untouched.
    void release() {
        if (!m_headAllocated)
            return;
        clear();
        delete m_head;
        m_head = nullptr;
        m_headAllocated = false;
    }

    void ensureHead() {
        if (m_headAllocated)
            return;
        m_headAllocated = true;
        m_head = new Node();
        m_head->next = m_head;
        m_head->prev = m_head;
    }

    void assign(const list &other) {
        if (&other == this)
            return;
        clear();
        const_cast<list &>(other).ensureHead();
        ensureHead();
        iterator at = end();
        for (Node *n = other.m_head->next; n != other.m_head; n = n->next)
            insert(at, n->value);
    }

    Node *m_head;
    bool m_headAllocated;

    template <typename K, typename V, typename Less> friend class map;
};

// First position in [first, last) whose element equals value, or last.
template <typename It, typename T> It find(It first, It last, const T &value) {
    for (; first != last; ++first)
        if (*first == value)
            return first;
    return last;
}

} // namespace Common

#endif
