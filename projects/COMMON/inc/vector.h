#ifndef VARDEX_COMMON_VECTOR_H
#define VARDEX_COMMON_VECTOR_H

#include "map.h"
#include "pair.h"

namespace Common {

// Position in a Common::vector: the vector's element map and an index.
// Dereferencing an index that holds no element inserts a default element
// there; stepping never goes past the element count, so stepping at the end
// position stays at the end.
template <typename T> class VectorIterator {
public:
    typedef map<unsigned long, T> Elements;

    VectorIterator() : m_owner(nullptr), m_index(0) {}
    VectorIterator(Elements *owner, unsigned long long index) : m_owner(owner), m_index(index) {}

    T &operator*() const { return (*m_owner)[static_cast<unsigned long>(m_index)]; }
    T *operator->() const { return &**this; }
    VectorIterator &operator++() {
        if (m_index < m_owner->size())
            ++m_index;
        return *this;
    }
    VectorIterator operator++(int) {
        VectorIterator old(*this);
        ++*this;
        return old;
    }
    bool operator==(const VectorIterator &o) const {
        return m_owner == o.m_owner && m_index == o.m_index;
    }
    bool operator!=(const VectorIterator &o) const { return !(*this == o); }

    unsigned long long index() const { return m_index; }

private:
    Elements *m_owner;
    unsigned long long m_index;
};

// Indexed sequence kept as a map from index (0, 1, 2, ... in order of
// appending) to element. Pointer elements are not owned.
template <typename T> class vector {
public:
    typedef VectorIterator<T> iterator;
    typedef T value_type;

    vector() : m_elements() {}
    virtual ~vector() {}

    // Stores a copy under the index equal to the element count before the call.
    void push_back(const T &value) {
        unsigned long n = m_elements.size();
        m_elements.insert(pair<unsigned long, T>(n, value));
    }

    // The element at the index; an index without an element first gets a default one.
    T &operator[](unsigned long index) { return m_elements[index]; }
    // Read-only access inserts nothing: an index without an element reads as
    // a default T.
    const T &operator[](unsigned long index) const { return m_elements.find(index)->second; }

    unsigned long size() const { return m_elements.size(); }
    void clear() { m_elements.clear(); }

    iterator begin() { return iterator(&m_elements, 0); }
    iterator end() { return iterator(&m_elements, m_elements.size()); }

private:
    map<unsigned long, T> m_elements;
};

} // namespace Common

#endif
