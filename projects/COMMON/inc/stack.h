#ifndef VARDEX_COMMON_STACK_H
#define VARDEX_COMMON_STACK_H

#include "convertible.h"
#include "list.h"

namespace Common {

// Elements handed out in the order they were put in (first in, first out):
// push appends at the back, front reads the first element and pop removes
// it. Kept in a Common::list, so an unused stack owns no memory; its text
// form is the empty text.
template <typename T> class stack : public Convertible {
public:
    typedef T value_type;

    stack() : m_elements() {}

    void push(const T &value) { m_elements.push_back(value); }
    // The first element; a default T when the stack is empty.
    const T &front() const { return *m_elements.begin(); }
    // Removes the first element; an empty stack stays as it is.
    void pop() {
        if (!m_elements.empty())
            m_elements.erase(m_elements.begin());
    }

    bool empty() const { return m_elements.empty(); }
    unsigned long size() const { return m_elements.size(); }

private:
    list<T> m_elements;
};

} // namespace Common

#endif
