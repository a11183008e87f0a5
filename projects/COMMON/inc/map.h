#ifndef VARDEX_COMMON_MAP_H
#define VARDEX_COMMON_MAP_H

#include "convertible.h"
#include "list.h"
#include "pair.h"

namespace Common {

// The ordering of map keys: a before b when a < b by the key's own comparison.
// Texts thus compare byte by byte as unsigned values, the shorter first.
template <typename K> struct less {
    bool operator()(const K &a, const K &b) const { return a < b; }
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
template <typename K, typename V, typename Less = less<K>> class map : public Convertible {
public:
    typedef pair<K, V> value_type;
    typedef K key_type;
    typedef V mapped_type;
    typedef list<value_type> entry_list;
    typedef typename entry_list::iterator iterator;
    typedef typename entry_list::const_iterator const_iterator;

    map() : m_nodes(), m_cacheValid(false), m_cachedKey(), m_cachedPosition() {}
    map(const map &other)
        : Convertible(), m_nodes(), m_cacheValid(false), m_cachedKey(), m_cachedPosition() {
        assign(other);
    }
    map &operator=(const map &other) {
        assign(other);
        return *this;
    }
    // A temporary's entries are taken over; neither map keeps a memory, and
    // the source is left as a map never used.
    map(map &&other) noexcept
        : Convertible(), m_nodes(std::move(other.m_nodes)), m_cacheValid(false), m_cachedKey(),
          m_cachedPosition() {
        other.forget();
    }
    map &operator=(map &&other) noexcept {
        if (&other == this)
            return *this;
        forget();
        other.forget();
        m_nodes = std::move(other.m_nodes);
        return *this;
    }
    ~map() override {}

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

    // The same answer for a read-only map: the memory is consulted, never changed.
    const_iterator find(const K &key) const {
        bool fromMemory = false;
        return const_cast<map *>(this)->lookup(key, fromMemory);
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
        rememberEntry(added);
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
        rememberEntry(added);
        return pair<iterator, bool>(added, true);
    }

    // Stores the entry in place of the entry with that key: the old entry is
    // destroyed, not assigned, and the new one is linked where it was; an
    // absent key is inserted where it belongs. One walk (or the memory) finds
    // both; the stored entry is remembered. The entry may be the old one itself.
    iterator replace(const value_type &entry) {
        iterator at;
        iterator found = lookupOrPlace(entry.first, at);
        if (found == end()) {
            iterator added = m_nodes.insert(at, entry);
            rememberEntry(added);
            return added;
        }
        at = found;
        ++at;
        value_type copy(entry);
        m_nodes.erase(found);
        iterator added = m_nodes.insert(at, std::move(copy));
        rememberEntry(added);
        return added;
    }

    // Appends an entry whose value is made in place from the arguments,
    // without a lookup: the key must be absent and come after every key held
    // (builders of maps whose keys they hold in order use it). The entry is
    // remembered.
    template <typename... Args> iterator emplaceBack(const K &key, Args &&...args) {
        iterator added =
            m_nodes.emplace_back(std::piecewise_construct, key, std::forward<Args>(args)...);
        rememberEntry(added);
        return added;
    }
    // Room for count more entries without an allocation each.
    void reserve(std::size_t count) { m_nodes.reserve(count); }

    // The value under the key; an absent key is first inserted with a default value.
    V &operator[](const K &key) {
        iterator at;
        iterator found = lookupOrPlace(key, at);
        if (found != end())
            return found->second;
        iterator added = m_nodes.insert(at, value_type(key, V()));
        rememberEntry(added);
        return added->second;
    }
    // The same; a temporary key is moved into the new entry.
    V &operator[](K &&key) {
        iterator at;
        iterator found = lookupOrPlace(key, at);
        if (found != end())
            return found->second;
        iterator added = m_nodes.insert(at, value_type(std::move(key), V()));
        rememberEntry(added);
        return added->second;
    }

    // Removes the entry with that key, if any; the key is then remembered as absent.
    void erase(const K &key) {
        bool fromMemory = false;
        iterator found = lookup(key, fromMemory);
        if (found == end())
            return;
        // Remembered before the entry goes: key may be that entry's own key.
        remember(key, end());
        m_nodes.erase(found);
    }

    // Destroys every entry; the memory is forgotten, the sentinel stays.
    void clear() {
        forget();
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

private:
    // Whether the memory holds this key: the remembered entry's own key, or
    // for a remembered absence the kept copy.
    bool remembers(const K &key, iterator last) const {
        if (!m_cacheValid)
            return false;
        if (m_cachedPosition == last)
            return m_cachedKey == key;
        return m_cachedPosition->first == key;
    }

    // The remembered answer when the memory holds this key, else a walk.
    iterator lookup(const K &key, bool &fromMemory) {
        iterator last = m_nodes.end();
        if (remembers(key, last)) {
            fromMemory = true;
            return m_cachedPosition;
        }
        fromMemory = false;
        for (iterator it = m_nodes.begin(); it != last; ++it)
            if (it->first == key)
                return it;
        return last;
    }

    // The lookup's answer, and in at the position of the first entry whose
    // key is not before this one (where an absent key belongs). One walk
    // serves both; the lookup still compares every entry by ==.
    iterator lookupOrPlace(const K &key, iterator &at) {
        // Every caller may insert: a first sentinel comes with room for entries.
        m_nodes.ensureHead(entry_list::FirstNodes);
        Less before;
        iterator last = m_nodes.end();
        at = last;
        if (remembers(key, last)) {
            if (m_cachedPosition == last) {
                at = m_nodes.begin();
                while (at != last && before(at->first, key))
                    ++at;
            }
            return m_cachedPosition;
        }
        bool placed = false;
        for (iterator it = m_nodes.begin(); it != last; ++it) {
            if (it->first == key)
                return it;
            if (!placed && !before(it->first, key)) {
                at = it;
                placed = true;
            }
        }
        return last;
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
        m_nodes = other.m_nodes;
    }

    entry_list m_nodes;
    bool m_cacheValid;
    K m_cachedKey;
    iterator m_cachedPosition;
};

} // namespace Common

#endif
