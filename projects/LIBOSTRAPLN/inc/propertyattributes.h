#ifndef VARDEX_LIBOSTRAPLN_PROPERTYATTRIBUTES_H
#define VARDEX_LIBOSTRAPLN_PROPERTYATTRIBUTES_H

#include "blockpool.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

// The text attributes of a report property node: a map from name to text in
// ascending byte order of the name, held compactly. A report has hundreds of
// thousands of nodes with a handful of attributes each, drawn from a few
// dozen names; each name is kept once for the whole process and a node holds
// its entries side by side in one block.
namespace OSTRAPLN_PRIVATE {

// The process's one copy of the name; it stays for the life of the process.
// Safe to call from several threads.
const std::string &internedPropertyName(const std::string &name);

// A name held as its interned copy: the attributes look it up by the copy's
// address alone, since every entry's name is an interned copy too. Made
// once (a constant of the code that reads it), it costs no hash per lookup.
class PropertyName {
public:
    explicit PropertyName(const std::string &name) : m_name(&internedPropertyName(name)) {}
    explicit PropertyName(const char *name) : PropertyName(std::string(name)) {}

    // The name of a text that is itself internedPropertyName's copy, as a
    // memo of names keeps them: taken without a lookup.
    static PropertyName ofInterned(const std::string &interned);

    const std::string &text() const { return *m_name; }
    operator const std::string &() const { return *m_name; }

private:
    explicit PropertyName(const std::string *interned) : m_name(interned) {}

    const std::string *m_name;
};

// The attribute names the report's builders and writers use most.
extern const PropertyName PROPERTY_ID;
extern const PropertyName PROPERTY_VALUE;
extern const PropertyName PROPERTY_META_VALUE;
extern const PropertyName PROPERTY_SIZE;
extern const PropertyName PROPERTY_TYPE;
extern const PropertyName PROPERTY_VARIATION;
extern const PropertyName PROPERTY_MARKETING_NAME;
extern const PropertyName PROPERTY_SEVERITY;
extern const PropertyName PROPERTY_MESSAGE;
extern const PropertyName PROPERTY_DEVICE_TYPE;
extern const PropertyName PROPERTY_IS_EMBEDDED;

class PropertyAttributes {
    struct Entry {
        const std::string *name;
        std::string text;
    };
    typedef std::vector<Entry, Common::PoolAllocator<Entry>> Entries;

public:
    // What an entry shows, as a map's pair does: its name and its text.
    template <bool Const> struct basic_reference {
        const std::string &first;
        typename std::conditional<Const, const std::string, std::string>::type &second;
    };

    template <bool Const> class basic_iterator {
        typedef typename std::conditional<Const, typename Entries::const_iterator,
                                          typename Entries::iterator>::type Position;

    public:
        typedef basic_reference<Const> reference;
        struct pointer {
            reference entry;
            const reference *operator->() const { return &entry; }
        };

        basic_iterator() : m_at() {}
        explicit basic_iterator(Position at) : m_at(at) {}
        // An iterator gives a const one.
        template <bool OtherConst, typename = typename std::enable_if<Const && !OtherConst>::type>
        basic_iterator(const basic_iterator<OtherConst> &other) : m_at(other.position()) {}

        reference operator*() const { return reference{*m_at->name, m_at->text}; }
        pointer operator->() const { return pointer{**this}; }
        basic_iterator &operator++() {
            ++m_at;
            return *this;
        }
        basic_iterator operator++(int) {
            basic_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const basic_iterator &other) const { return m_at == other.m_at; }
        bool operator!=(const basic_iterator &other) const { return m_at != other.m_at; }

        Position position() const { return m_at; }

    private:
        Position m_at;
    };
    typedef basic_iterator<false> iterator;
    typedef basic_iterator<true> const_iterator;

    PropertyAttributes() : m_entries() {}

    iterator begin() { return iterator(m_entries.begin()); }
    iterator end() { return iterator(m_entries.end()); }
    const_iterator begin() const { return const_iterator(m_entries.begin()); }
    const_iterator end() const { return const_iterator(m_entries.end()); }

    // The entry of that name, or end.
    iterator find(const std::string &name);
    const_iterator find(const std::string &name) const;
    // The text of that name, inserted empty in its place when absent.
    std::string &operator[](const std::string &name);
    // The same by an interned name: compared by address, placed without
    // interning again.
    iterator find(const PropertyName &name);
    const_iterator find(const PropertyName &name) const;
    std::string &operator[](const PropertyName &name);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { Entries().swap(m_entries); }
    // Room for that many entries in all, so that a builder that knows how
    // many it sets places them without growing.
    void reserve(std::size_t count) { m_entries.reserve(count); }

private:
    // The first entry whose name is not before the name.
    Entries::iterator lowerBound(const std::string &name);
    Entries::const_iterator lowerBound(const std::string &name) const;
    // The entry whose name is that interned copy, or the end.
    Entries::iterator findAddress(const std::string *name);
    // Inserts an empty text under the interned name before the position.
    std::string &insertAt(Entries::iterator at, const std::string *name);

    Entries m_entries;
};

} // namespace OSTRAPLN_PRIVATE

#endif
