#ifndef VARDEX_COMMON_MAP_H
#define VARDEX_COMMON_MAP_H

#include "convertible.h"
#include "list.h"
#include "pair.h"

#include <cstddef>
#include <cstdint>

namespace Common {

// The ordering of map keys: a before b when a < b by the key's own comparison.
// Texts thus compare byte by byte as unsigned values, the shorter first.
template <typename K> struct less {
    bool operator()(const K &a, const K &b) const { return a < b; }
};

// Keys whose equality is the identity of one machine word (interned keys):
// a map of such keys may find its entries through an index of those words
// instead of walking its entries. Specialised beside the key type with
//   static const bool enabled = true;
//   static std::size_t identity(const K &); // never 0; equal keys, equal words
template <typename K> struct MapKeyIndex {
    static const bool enabled = false;
    static std::size_t identity(const K &) { return 0; }
};

// The index of a map's entries by their keys' identities: open addressing,
// at most half full, in one block from the thread's block pool (or the heap).
// A slot is the entry's address with three bits of its key's hash in the
// bits the entry's alignment leaves free, so a search reads (besides the
// index) only the entries whose bits agree: nearly always just the one found.
template <typename K, typename Node> class MapEntryIndex {
public:
    MapEntryIndex(const MapEntryIndex &) = delete;
    MapEntryIndex &operator=(const MapEntryIndex &) = delete;

    // An empty index with room for count entries (and more to come).
    static MapEntryIndex *make(std::size_t count) {
        static_assert(alignof(Node) > TagMask, "no room for the hash bits in an address");
        unsigned int bits = 4;
        while ((std::size_t(1) << bits) < 2 * (count + 1))
            ++bits;
        const std::size_t slots = std::size_t(1) << bits;
        MapEntryIndex *index = static_cast<MapEntryIndex *>(poolAllocate(bytesFor(slots)));
        index->m_bits = bits;
        index->m_count = 0;
        Slot *slot = index->slotsBegin();
        for (std::size_t at = 0; at < slots; ++at)
            slot[at] = 0;
        return index;
    }
    static void destroy(MapEntryIndex *index) noexcept {
        if (index != nullptr)
            poolRelease(index, bytesFor(index->slotCount()));
    }

    // The entry with a key of that identity, or null.
    Node *find(std::size_t identity) const {
        const Slot *slot = slotsBegin();
        const std::size_t mask = slotCount() - 1;
        const std::size_t hashed = hash(identity);
        const Slot tag = tagOf(hashed);
        for (std::size_t at = home(hashed);; at = (at + 1) & mask) {
            const Slot held = slot[at];
            if (held == 0)
                return nullptr;
            if (holds(held, tag, identity))
                return nodeOf(held);
        }
    }

    // Records the entry, in place of one recorded with the same key. The index
    // may move: the answer is the one to keep.
    static MapEntryIndex *put(MapEntryIndex *index, Node *node) {
        if (2 * (index->m_count + 1) > index->slotCount()) {
            MapEntryIndex *larger = make(index->m_count + 1);
            const Slot *slot = index->slotsBegin();
            for (std::size_t at = 0; at < index->slotCount(); ++at)
                if (slot[at] != 0)
                    larger->place(nodeOf(slot[at]));
            destroy(index);
            index = larger;
        }
        index->place(node);
        return index;
    }

    // Forgets the entry with a key of that identity, if recorded: the entries
    // after it in its run move back, so that no search stops short of them.
    void remove(std::size_t identity) noexcept {
        Slot *slot = slotsBegin();
        const std::size_t mask = slotCount() - 1;
        const std::size_t hashed = hash(identity);
        const Slot tag = tagOf(hashed);
        std::size_t hole = home(hashed);
        for (;; hole = (hole + 1) & mask) {
            if (slot[hole] == 0)
                return;
            if (holds(slot[hole], tag, identity))
                break;
        }
        --m_count;
        for (std::size_t at = (hole + 1) & mask; slot[at] != 0; at = (at + 1) & mask) {
            const std::size_t wanted = home(hash(identityOf(nodeOf(slot[at]))));
            // Moved back when its home is not within (hole, at], cyclically.
            if (((at - wanted) & mask) >= ((at - hole) & mask)) {
                slot[hole] = slot[at];
                hole = at;
            }
        }
        slot[hole] = 0;
    }

    std::size_t size() const { return m_count; }

private:
    typedef std::uintptr_t Slot; // 0: free
    static const Slot TagMask = 7;

    // The slots follow the header, aligned for a slot.
    static std::size_t headerSize() {
        return (sizeof(MapEntryIndex) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    }
    static std::size_t bytesFor(std::size_t slots) { return headerSize() + slots * sizeof(Slot); }
    std::size_t slotCount() const { return std::size_t(1) << m_bits; }
    Slot *slotsBegin() {
        return reinterpret_cast<Slot *>(reinterpret_cast<unsigned char *>(this) + headerSize());
    }
    const Slot *slotsBegin() const {
        return reinterpret_cast<const Slot *>(reinterpret_cast<const unsigned char *>(this) +
                                              headerSize());
    }

    static std::size_t identityOf(const Node *node) {
        return MapKeyIndex<K>::identity(node->value.first);
    }
    static Node *nodeOf(Slot held) { return reinterpret_cast<Node *>(held & ~TagMask); }
    // Whether the slot holds the entry of that key; its entry is read only
    // when the bits agree.
    static bool holds(Slot held, Slot tag, std::size_t identity) {
        return (held & TagMask) == tag && identityOf(nodeOf(held)) == identity;
    }
    // Multiplicative hashing: the product's top bits pick the slot, three
    // bits from its middle tag the address.
    static std::size_t hash(std::size_t identity) {
        return static_cast<std::size_t>(static_cast<unsigned long long>(identity) *
                                        0x9e3779b97f4a7c15ull);
    }
    std::size_t home(std::size_t hashed) const { return hashed >> (64 - m_bits); }
    static Slot tagOf(std::size_t hashed) { return (hashed >> 24) & TagMask; }

    void place(Node *node) {
        Slot *slot = slotsBegin();
        const std::size_t mask = slotCount() - 1;
        const std::size_t identity = identityOf(node);
        const std::size_t hashed = hash(identity);
        const Slot tag = tagOf(hashed);
        std::size_t at = home(hashed);
        while (slot[at] != 0 && !holds(slot[at], tag, identity))
            at = (at + 1) & mask;
        if (slot[at] == 0)
            ++m_count;
        slot[at] = reinterpret_cast<Slot>(node) | tag;
    }

    MapEntryIndex() = default;

    unsigned int m_bits;
    std::size_t m_count;
};

// Ordered association of unique keys to values, kept as a list of entries in
// ascending key order and searched linearly. Keys need == (lookups) and the
// ordering (placement); equality is never derived from the order.
//
// One-entry lookup memory: the last key remembered and its entry, or the end
// position when it was remembered as absent. Remembering find, insertion of a
// new key and erasure of a present key set it; assignment and clear forget it.
// A remembered entry is recognised by its own key, so only a remembered
// absence keeps a copy of the key. Because of the memory and of the list's
// lazily made sentinel, every operation may write, reads included.
//
// For keys with a MapKeyIndex, a map whose lookups have walked a long way
// twice gets an index of its entries (MapEntryIndex), kept up to date from
// then on, which answers lookups without a walk; an absent key still walks to
// its place in the order. Copies start without one; a move hands it over;
// clear and assignment drop it.
template <typename K, typename V, typename Less = less<K>> class map : public Convertible {
public:
    typedef pair<K, V> value_type;
    typedef K key_type;
    typedef V mapped_type;
    typedef list<value_type> entry_list;
    typedef typename entry_list::iterator iterator;
    typedef typename entry_list::const_iterator const_iterator;

    map() : m_nodes(), m_cacheValid(false), m_longWalks(0), m_cachedKey(), m_cachedPosition() {}
    map(const map &other)
        : Convertible(), m_nodes(), m_cacheValid(false), m_longWalks(0), m_cachedKey(),
          m_cachedPosition() {
        assign(other);
    }
    map &operator=(const map &other) {
        assign(other);
        return *this;
    }
    // A temporary's entries (and index) are taken over; neither map keeps a
    // memory, and the source is left as a map never used.
    map(map &&other) noexcept
        : Convertible(), m_nodes(std::move(other.m_nodes)), m_cacheValid(false),
          m_longWalks(other.m_longWalks), m_cachedKey(), m_cachedPosition(),
          m_index(other.m_index) {
        other.m_index = nullptr;
        other.m_longWalks = 0;
        other.forget();
    }
    map &operator=(map &&other) noexcept {
        if (&other == this)
            return *this;
        forget();
        other.forget();
        // Taken before the old entries go: other may live inside one of them.
        Index *taken = other.m_index;
        const unsigned char walks = other.m_longWalks;
        other.m_index = nullptr;
        other.m_longWalks = 0;
        m_nodes = std::move(other.m_nodes);
        dropIndex();
        m_index = taken;
        m_longWalks = walks;
        return *this;
    }
    ~map() override { dropIndex(); }

    iterator begin() { return m_nodes.begin(); }
    iterator end() { return m_nodes.end(); }
    const_iterator begin() const { return m_nodes.begin(); }
    const_iterator end() const { return m_nodes.end(); }

    // The entry with that key, or the end position; the answer is remembered.
    iterator find(const K &key) {
        bool fromMemory = false;
        iterator found = lookup(key, fromMemory);
        if (!fromMemory)
            remember(key, found);
        return found;
    }

    // The same answer for a read-only map: the memory is consulted, never
    // changed, and no index is made.
    const_iterator find(const K &key) const {
        bool fromMemory = false;
        return const_cast<map *>(this)->lookup(key, fromMemory, false);
    }

    // Adds the entry, or replaces the value of the entry with that key.
    // second of the result is true when a new entry was made.
    pair<iterator, bool> insert(const value_type &entry) {
        iterator at;
        iterator found = lookupOrPlace(entry.first, at);
        if (found != end()) {
            found->second = entry.second;
            return pair<iterator, bool>(found, false);
        }
        iterator added = m_nodes.insert(at, entry);
        added = stored(added);
        return pair<iterator, bool>(added, true);
    }
    // The same for a temporary entry, whose key and value are moved in.
    pair<iterator, bool> insert(value_type &&entry) {
        iterator at;
        iterator found = lookupOrPlace(entry.first, at);
        if (found != end()) {
            found->second = std::move(entry.second);
            return pair<iterator, bool>(found, false);
        }
        iterator added = m_nodes.insert(at, std::move(entry));
        added = stored(added);
        return pair<iterator, bool>(added, true);
    }

    // Stores the entry in place of the entry with that key: the old entry is
    // destroyed, not assigned, and the new one is linked where it was; an
    // absent key is inserted where it belongs. One walk (or the memory) finds
    // both; the stored entry is remembered. The entry may be the old one itself.
    iterator replace(const value_type &entry) {
        iterator at;
        iterator found = lookupOrPlace(entry.first, at);
        if (found == end())
            return stored(m_nodes.insert(at, entry));
        at = found;
        ++at;
        value_type copy(entry);
        unindex(copy.first);
        m_nodes.erase(found);
        return stored(m_nodes.insert(at, std::move(copy)));
    }

    // Appends an entry whose value is made in place from the arguments,
    // without a lookup: the key must be absent and come after every key held
    // (builders of maps whose keys they hold in order use it). The entry is
    // remembered.
    template <typename... Args> iterator emplaceBack(const K &key, Args &&...args) {
        return stored(
            m_nodes.emplace_back(std::piecewise_construct, key, std::forward<Args>(args)...));
    }
    // Room for count more entries without an allocation each.
    void reserve(std::size_t count) { m_nodes.reserve(count); }

    // The value under the key; an absent key is first inserted with a default value.
    V &operator[](const K &key) {
        iterator at;
        iterator found = lookupOrPlace(key, at);
        if (found != end())
            return found->second;
        return stored(m_nodes.insert(at, value_type(key, V())))->second;
    }
    // The same; a temporary key is moved into the new entry.
    V &operator[](K &&key) {
        iterator at;
        iterator found = lookupOrPlace(key, at);
        if (found != end())
            return found->second;
        return stored(m_nodes.insert(at, value_type(std::move(key), V())))->second;
    }

    // Removes the entry with that key, if any; the key is then remembered as absent.
    void erase(const K &key) {
        bool fromMemory = false;
        iterator found = lookup(key, fromMemory);
        if (found == end())
            return;
        // Remembered and unindexed before the entry goes: key may be that
        // entry's own key.
        remember(key, end());
        unindex(key);
        m_nodes.erase(found);
    }

    // Destroys every entry; the memory and the index are forgotten, the
    // sentinel stays.
    void clear() {
        forget();
        dropIndex();
        m_nodes.clear();
    }

    // Counted by walking; 0 without allocating for a map never used.
    unsigned long size() const { return m_nodes.size(); }
    bool empty() const { return m_nodes.empty(); }

    // Same number of entries, and every entry of this map has an entry with an
    // equal key and an equal value in the other.
    bool operator==(const map &other) const {
        if (size() != other.size())
            return false;
        for (const_iterator it = begin(); it != end(); ++it)
            if (Common::find(other.begin(), other.end(), *it) == other.end())
                return false;
        return true;
    }
    bool operator!=(const map &other) const { return !(*this == other); }

    // Whether lookups go through an index now (for tests).
    bool indexed() const { return m_index != nullptr; }

private:
    typedef typename entry_list::Node Node;
    typedef MapEntryIndex<K, Node> Index;
    static const bool Indexable = MapKeyIndex<K>::enabled;
    // A walk over this many entries is a long one; the second builds the index.
    static const unsigned long LongWalk = 8;

    // Whether the memory holds this key: the remembered entry's own key, or
    // for a remembered absence the kept copy.
    bool remembers(const K &key, iterator last) const {
        if (!m_cacheValid)
            return false;
        if (m_cachedPosition == last)
            return m_cachedKey == key;
        return m_cachedPosition->first == key;
    }

    // The remembered answer when the memory holds this key, else the index's
    // or a walk's; a long walk counts towards an index when note says so.
    iterator lookup(const K &key, bool &fromMemory, bool note = true) {
        iterator last = m_nodes.end();
        if (remembers(key, last)) {
            fromMemory = true;
            return m_cachedPosition;
        }
        fromMemory = false;
        if (m_index != nullptr) {
            Node *node = m_index->find(MapKeyIndex<K>::identity(key));
            return node != nullptr ? iterator(node) : last;
        }
        unsigned long walked = 0;
        iterator it = m_nodes.begin();
        for (; it != last; ++it, ++walked)
            if (it->first == key)
                break;
        if (note)
            noteWalk(walked);
        return it;
    }

    // The lookup's answer, and in at the position of the first entry whose
    // key is not before this one (where an absent key belongs). Without an
    // index one walk serves both, comparing every entry by ==.
    iterator lookupOrPlace(const K &key, iterator &at) {
        // Every caller may insert: a first sentinel comes with room for entries.
        m_nodes.ensureHead(entry_list::FirstNodes);
        iterator last = m_nodes.end();
        at = last;
        if (remembers(key, last)) {
            if (m_cachedPosition == last)
                at = placeOf(key, last);
            return m_cachedPosition;
        }
        if (m_index != nullptr) {
            Node *node = m_index->find(MapKeyIndex<K>::identity(key));
            if (node != nullptr)
                return iterator(node);
            at = placeOf(key, last);
            return last;
        }
        Less before;
        bool placed = false;
        unsigned long walked = 0;
        for (iterator it = m_nodes.begin(); it != last; ++it, ++walked) {
            if (it->first == key) {
                noteWalk(walked);
                return it;
            }
            if (!placed && !before(it->first, key)) {
                at = it;
                placed = true;
            }
        }
        noteWalk(walked);
        return last;
    }

    // Where an absent key belongs: before the first entry not before it. A
    // key after every entry (entries made in order) is placed at once.
    iterator placeOf(const K &key, iterator last) {
        Less before;
        iterator back = last;
        --back;
        if (back == last || before(back->first, key))
            return last;
        iterator at = m_nodes.begin();
        while (at != last && before(at->first, key))
            ++at;
        return at;
    }

    // A new or restored entry: remembered, and indexed when there is an index.
    iterator stored(iterator position) {
        rememberEntry(position);
        if (m_index != nullptr)
            index(position);
        return position;
    }
    void index(iterator position) noexcept {
        try {
            m_index = Index::put(m_index, position.node());
        } catch (...) {
            // Without room for the index the walks answer again.
            dropIndex();
        }
    }
    void unindex(const K &key) {
        if (m_index != nullptr)
            m_index->remove(MapKeyIndex<K>::identity(key));
    }

    // Counts a long walk; the second one makes the index of every entry.
    void noteWalk(unsigned long walked) {
        if (Indexable && walked >= LongWalk)
            noteLongWalk();
    }
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    void
    noteLongWalk() {
        if (++m_longWalks < 2)
            return;
        iterator last = m_nodes.end();
        Index *index = nullptr;
        try {
            index = Index::make(m_nodes.size());
            for (iterator it = m_nodes.begin(); it != last; ++it)
                index = Index::put(index, it.node());
            m_index = index;
        } catch (...) {
            // Walks go on answering.
            Index::destroy(index);
        }
    }

    void dropIndex() noexcept {
        Index::destroy(m_index);
        m_index = nullptr;
        m_longWalks = 0;
    }

    // A found entry is remembered by its position alone; an absence keeps a
    // copy of the key, assigned into the kept one so that its buffer serves again.
    void remember(const K &key, iterator position) {
        if (position == m_nodes.end())
            m_cachedKey = key;
        m_cacheValid = true;
        m_cachedPosition = position;
    }
    void rememberEntry(iterator position) {
        m_cacheValid = true;
        m_cachedPosition = position;
    }

    void forget() {
        m_cacheValid = false;
        m_cachedPosition = iterator();
    }

    void assign(const map &other) {
        if (&other == this)
            return;
        forget();
        dropIndex();
        m_nodes = other.m_nodes;
    }

    entry_list m_nodes;
    bool m_cacheValid;
    unsigned char m_longWalks; // long walks seen without an index, up to 2
    K m_cachedKey;
    iterator m_cachedPosition;
    Index *m_index = nullptr;
};

} // namespace Common

#endif
