#include "propertyattributes.h"

#include <cassert>
#include <mutex>
#include <unordered_set>

namespace OSTRAPLN_PRIVATE {

namespace {

struct PropertyNamePool {
    std::mutex lock;
    // Node-based: an element keeps its address while others are added.
    std::unordered_set<std::string> names;
};

// Never freed: trees released at exit may still point into it.
PropertyNamePool &propertyNamePool() {
    static PropertyNamePool *const pool = new PropertyNamePool();
    return *pool;
}

} // namespace

const std::string &internedPropertyName(const std::string &name) {
    // Each thread remembers the names it met last in a small table picked by
    // length and end characters, so that the common names cost neither the
    // lock nor a hash.
    enum { REMEMBERED = 64 };
    thread_local const std::string *remembered[REMEMBERED] = {};
    const std::size_t slot =
        name.empty() ? 0
                     : (name.size() * 31u + static_cast<unsigned char>(name.front()) * 7u +
                        static_cast<unsigned char>(name.back())) %
                           REMEMBERED;
    const std::string *known = remembered[slot];
    if (known != nullptr && (known == &name || *known == name))
        return *known;
    PropertyNamePool &pool = propertyNamePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    known = &*pool.names.insert(name).first;
    remembered[slot] = known;
    return *known;
}

const PropertyName PROPERTY_ID("id");
const PropertyName PROPERTY_VALUE("value");
const PropertyName PROPERTY_META_VALUE("metaValue");
const PropertyName PROPERTY_SIZE("size");
const PropertyName PROPERTY_TYPE("type");
const PropertyName PROPERTY_VARIATION("variation");
const PropertyName PROPERTY_MARKETING_NAME("marketingName");
const PropertyName PROPERTY_SEVERITY("severity");
const PropertyName PROPERTY_MESSAGE("message");
const PropertyName PROPERTY_DEVICE_TYPE("deviceType");
const PropertyName PROPERTY_IS_EMBEDDED("isEmbedded");

PropertyName PropertyName::ofInterned(const std::string &interned) {
    assert(&internedPropertyName(interned) == &interned);
    return PropertyName(&interned);
}

PropertyAttributes::Entries::iterator PropertyAttributes::lowerBound(const std::string &name) {
    Entries::iterator first = m_entries.begin();
    std::size_t count = m_entries.size();
    while (count > 0) {
        const std::size_t half = count / 2;
        const Entries::iterator middle = first + static_cast<std::ptrdiff_t>(half);
        if (middle->name != &name && middle->name->compare(name) < 0) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

PropertyAttributes::Entries::const_iterator
PropertyAttributes::lowerBound(const std::string &name) const {
    const Entries::iterator at = const_cast<PropertyAttributes *>(this)->lowerBound(name);
    return m_entries.begin() + (at - const_cast<PropertyAttributes *>(this)->m_entries.begin());
}

PropertyAttributes::iterator PropertyAttributes::find(const std::string &name) {
    const Entries::iterator at = lowerBound(name);
    if (at != m_entries.end() && (at->name == &name || *at->name == name))
        return iterator(at);
    return end();
}

PropertyAttributes::const_iterator PropertyAttributes::find(const std::string &name) const {
    return const_cast<PropertyAttributes *>(this)->find(name);
}

std::string &PropertyAttributes::operator[](const std::string &name) {
    Entries::iterator at = lowerBound(name);
    if (at != m_entries.end() && (at->name == &name || *at->name == name))
        return at->text;
    return insertAt(at, &internedPropertyName(name));
}

PropertyAttributes::Entries::iterator PropertyAttributes::findAddress(const std::string *name) {
    // A handful of entries: a walk by address beats a search by text.
    Entries::iterator at = m_entries.begin();
    const Entries::iterator end = m_entries.end();
    while (at != end && at->name != name)
        ++at;
    return at;
}

PropertyAttributes::iterator PropertyAttributes::find(const PropertyName &name) {
    return iterator(findAddress(&name.text()));
}

PropertyAttributes::const_iterator PropertyAttributes::find(const PropertyName &name) const {
    return const_cast<PropertyAttributes *>(this)->find(name);
}

std::string &PropertyAttributes::operator[](const PropertyName &name) {
    const std::string *const interned = &name.text();
    const Entries::iterator found = findAddress(interned);
    if (found != m_entries.end())
        return found->text;
    // Builders mostly set names in ascending order: the end is tried first.
    if (m_entries.empty() || m_entries.back().name->compare(*interned) < 0)
        return insertAt(m_entries.end(), interned);
    return insertAt(lowerBound(*interned), interned);
}

std::string &PropertyAttributes::insertAt(Entries::iterator at, const std::string *name) {
    // Nodes hold a handful of entries, and builders reserve what they know
    // of: grow in small steps, not by doubling.
    if (m_entries.size() == m_entries.capacity()) {
        const std::ptrdiff_t offset = at - m_entries.begin();
        const std::size_t size = m_entries.size();
        m_entries.reserve(size < 4 ? 4 : size + 2);
        at = m_entries.begin() + offset;
    }
    return m_entries.insert(at, Entry{name, std::string()})->text;
}

} // namespace OSTRAPLN_PRIVATE
