#ifndef VARDEX_COMMON_LIST_H
#define VARDEX_COMMON_LIST_H

#include "blockpool.h"
#include "exchangeorder.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Common {

template <typename T> struct ListNode {
    ListNode *next;
    ListNode *prev;
    T value;
    ListNode() : next(nullptr), prev(nullptr), value() {}
    explicit ListNode(const T &v) : next(nullptr), prev(nullptr), value(v) {}
    explicit ListNode(T &&v) : next(nullptr), prev(nullptr), value(std::move(v)) {}
    // The value made in place from the arguments.
    template <typename... A>
    ListNode(std::piecewise_construct_t, A &&...args)
        : next(nullptr), prev(nullptr), value(std::forward<A>(args)...) {}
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

// The node store of one list: nodes are cut from blocks that the list owns
// (taken from the thread's block pool),
// a few nodes per allocation instead of one each, and a released node's room
// is kept for the list's next node. Blocks are freed with the list (or when it
// is assigned a temporary's chain), never before, so nodes never move. A move
// hands the blocks over; nothing is shared between lists. The store is one
// pointer: the newest block's header keeps the free room of all of them.
template <typename Node> class ListNodeStore {
public:
    ListNodeStore() : m_newest(nullptr) {}
    ListNodeStore(const ListNodeStore &) = delete;
    ListNodeStore &operator=(const ListNodeStore &) = delete;
    ~ListNodeStore() { releaseBlocks(); }

    // Takes the other's blocks; the other is left without any.
    void takeFrom(ListNodeStore &other) noexcept {
        releaseBlocks();
        m_newest = other.m_newest;
        other.m_newest = nullptr;
    }

    // Room for one node, not constructed.
    void *allocate() {
        if (m_newest == nullptr || (m_newest->free == nullptr && m_newest->used == m_newest->size))
            addBlock(nextBlockSize());
        Block *block = m_newest;
        Slot *slot = block->free;
        if (slot != nullptr) {
            unpoison(slot, 1);
            block->free = slot->next;
        } else {
            slot = slotsOf(block) + block->used++;
            unpoison(slot, 1);
        }
        return slot;
    }

    // Gives back the room of a destroyed node.
    void deallocate(void *room) noexcept {
        Slot *slot = static_cast<Slot *>(room);
        slot->next = m_newest->free;
        m_newest->free = slot;
        poison(slot, 1);
    }

    // Makes sure that the next count nodes come without an allocation each:
    // the room missing is added as one block of exactly that size.
    void reserve(std::size_t count) {
        std::size_t spare = 0;
        if (m_newest != nullptr) {
            spare = m_newest->size - m_newest->used;
            for (Slot *slot = m_newest->free; slot != nullptr && spare < count; ++spare) {
                unpoison(slot, 1);
                Slot *following = slot->next;
                poison(slot, 1);
                slot = following;
            }
        }
        if (spare < count)
            addBlock(count - spare);
    }

    // Frees every block; the nodes in them must be destroyed already.
    void releaseBlocks() noexcept {
        while (m_newest != nullptr) {
            Block *older = m_newest->older;
            unpoison(slotsOf(m_newest), m_newest->size);
            poolRelease(m_newest, HeaderSize + m_newest->size * sizeof(Slot));
            m_newest = older;
        }
    }

private:
    union Slot {
        Slot *next;
        alignas(Node) unsigned char room[sizeof(Node)];
    };
    struct Block {
        Block *older;
        Slot *free; // in the newest block: the free room of every block
        unsigned int size;
        unsigned int used; // slots handed out from the start, never taken back
    };
    // The slots follow the block's header, aligned for a node.
    static const std::size_t HeaderSize =
        (sizeof(Block) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    static const std::size_t MinGrowth = 2;
    static const std::size_t MaxGrowth = 64;

    static Slot *slotsOf(Block *block) {
        return reinterpret_cast<Slot *>(reinterpret_cast<unsigned char *>(block) + HeaderSize);
    }

    // Each block half the room so far (at least MinGrowth, at most MaxGrowth
    // nodes): small lists stay small, waste at most a third of their room,
    // and long ones take few allocations. The blocks are few to count.
    std::size_t nextBlockSize() const {
        std::size_t room = 0;
        for (const Block *block = m_newest; block != nullptr; block = block->older)
            room += block->size;
        std::size_t size = room / 2;
        if (size < MinGrowth)
            return MinGrowth;
        return size < MaxGrowth ? size : MaxGrowth;
    }

    void addBlock(std::size_t size) {
        static_assert(alignof(Slot) <= alignof(std::max_align_t), "node over-aligned");
        Block *block = static_cast<Block *>(poolAllocate(HeaderSize + size * sizeof(Slot)));
        block->older = m_newest;
        block->free = nullptr;
        block->size = static_cast<unsigned int>(size);
        block->used = 0;
        poison(slotsOf(block), size);
        if (Block *older = m_newest) {
            // The older blocks' free room, and what the newest never handed
            // out, is kept on the new block's list.
            block->free = older->free;
            older->free = nullptr;
            for (unsigned int at = older->used; at < older->size; ++at) {
                Slot *slot = slotsOf(older) + at;
                unpoison(slot, 1);
                slot->next = block->free;
                block->free = slot;
                poison(slot, 1);
            }
            older->used = older->size;
        }
        m_newest = block;
    }

#if defined(__SANITIZE_ADDRESS__)
    static void poison(Slot *slot, std::size_t count) {
        __asan_poison_memory_region(slot, count * sizeof(Slot));
    }
    static void unpoison(Slot *slot, std::size_t count) {
        __asan_unpoison_memory_region(slot, count * sizeof(Slot));
    }
#else
    static void poison(Slot *, std::size_t) {}
    static void unpoison(Slot *, std::size_t) {}
#endif

    Block *m_newest;
};

// Doubly linked circular list whose sentinel is made on first use, so an
// untouched list owns no memory. Nodes come from the list's own store, a few
// to an allocation (a copy takes one). Nothing is ever moved: positions stay
// valid until their own element is erased or the list is cleared or assigned.
template <typename T> class list {
public:
    typedef ListNode<T> Node;
    typedef ListIterator<T, T &, T *> iterator;
    typedef ListIterator<T, const T &, const T *> const_iterator;
    typedef T value_type;

    list() : m_head(nullptr), m_store() {}
    list(const list &other) : m_head(nullptr), m_store() { assign(other); }
    list &operator=(const list &other) {
        assign(other);
        return *this;
    }
    // A temporary's chain is taken over, sentinel, store and all; the source
    // is left untouched (no sentinel), as a list that was never used.
    list(list &&other) noexcept : m_head(other.m_head), m_store() {
        m_store.takeFrom(other.m_store);
        other.m_head = nullptr;
    }
    // The chain is taken from the other before the old elements go, so a list
    // held inside one of them is released only once.
    list &operator=(list &&other) noexcept {
        if (&other == this)
            return *this;
        Node *taken = other.m_head;
        ListNodeStore<Node> takenStore;
        takenStore.takeFrom(other.m_store);
        other.m_head = nullptr;
        release();
        m_head = taken;
        m_store.takeFrom(takenStore);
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

    void push_back(const T &value) {
        ensureHead(FirstNodes);
        insert(end(), value);
    }
    void push_back(T &&value) {
        ensureHead(FirstNodes);
        insert(end(), std::move(value));
    }

    // A value made in place from the arguments, appended.
    template <typename... A> iterator emplace_back(A &&...args) {
        ensureHead(FirstNodes);
        return link(iterator(m_head), newNode(std::piecewise_construct, std::forward<A>(args)...));
    }

    // Makes sure that the next count nodes (and the sentinel of a list that
    // has none yet) come without an allocation each.
    void reserve(std::size_t count) { m_store.reserve(count + (m_head == nullptr ? 1 : 0)); }

    iterator insert(iterator pos, const T &value) {
        ensureHead(FirstNodes);
        return link(pos, newNode(value));
    }
    // A temporary is moved into its node.
    iterator insert(iterator pos, T &&value) {
        ensureHead(FirstNodes);
        return link(pos, newNode(std::move(value)));
    }

    // Unlinks and destroys the element; returns the position that followed it.
    iterator erase(iterator pos) {
        Node *p = pos.node();
        Node *following = p->next;
        p->prev->next = p->next;
        p->next->prev = p->prev;
        deleteNode(p);
        return iterator(following);
    }

    // Destroys every element; their room is kept for the next ones.
    void clear() {
        if (m_head == nullptr)
            return;
        Node *n = m_head->next;
        while (n != m_head) {
            Node *following = n->next;
            deleteNode(n);
            n = following;
        }
        m_head->next = m_head;
        m_head->prev = m_head;
    }

    // Counted by walking; a list that was never used answers 0 without allocating.
    unsigned long size() const {
        if (m_head == nullptr)
            return 0;
        unsigned long count = 0;
        for (Node *n = m_head->next; n != m_head; n = n->next)
            ++count;
        return count;
    }
    // No sentinel yet, or a sentinel that points to itself; never allocates.
    bool empty() const { return m_head == nullptr || m_head->next == m_head; }
    bool headAllocated() const { return m_head != nullptr; }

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
    // The room a first insert makes beside the sentinel.
    static const std::size_t FirstNodes = 1;

    template <typename... A> Node *newNode(A &&...args) {
        void *room = m_store.allocate();
        try {
            return new (room) Node(std::forward<A>(args)...);
        } catch (...) {
            m_store.deallocate(room);
            throw;
        }
    }
    void deleteNode(Node *n) {
        n->~Node();
        m_store.deallocate(n);
    }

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
    // Their room is not handed back node by node: the blocks go whole.
    void release() {
        if (m_head == nullptr)
            return;
        Node *n = m_head->next;
        while (n != m_head) {
            Node *following = n->next;
            n->~Node();
            n = following;
        }
        m_head->~Node();
        m_head = nullptr;
        m_store.releaseBlocks();
    }

    // A sentinel made for a read comes alone; one made for an insert brings
    // room for a few nodes.
    void ensureHead(std::size_t nodesToCome = 0) {
        if (m_head == nullptr)
            makeHead(nodesToCome);
    }
    // Out of line: the test above is all that most calls run.
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    void
    makeHead(std::size_t nodesToCome) {
        m_store.reserve(1 + nodesToCome);
        void *room = m_store.allocate();
        Node *head;
        try {
            head = new (room) Node();
        } catch (...) {
            m_store.deallocate(room);
            throw;
        }
        head->next = head;
        head->prev = head;
        m_head = head;
    }

    // A copy's nodes (and its sentinel) come in one block.
    void assign(const list &other) {
        if (&other == this)
            return;
        clear();
        const_cast<list &>(other).ensureHead();
        m_store.reserve(other.size() + (m_head == nullptr ? 1 : 0));
        ensureHead();
        const iterator at(m_head);
        for (const Node *n = other.m_head->next; n != other.m_head; n = n->next)
            link(at, newNode(n->value));
    }

    Node *m_head; // null until the sentinel is made
    ListNodeStore<Node> m_store;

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
