#ifndef VARDEX_COMMON_PAIR_H
#define VARDEX_COMMON_PAIR_H

#include "convertible.h"

#include <utility>

namespace Common {

// Two-member record: map entry, (name, value) attribute, operation argument,
// insertion result. Members are value-initialised by default, so numbers and
// plain pointers start at zero.
template <typename A, typename B> class pair : public Convertible {
public:
    // Declared in this order so that destruction releases second before first.
    A first;
    B second;

    pair() : first(), second() {}
    pair(const A &a, const B &b) : first(a), second(b) {}
    // A temporary second is moved in (for a value type that can move).
    pair(const A &a, B &&b) : first(a), second(std::move(b)) {}
    // Temporaries are moved in (a key built from a literal, a fresh value).
    pair(A &&a, B &&b) : first(std::move(a)), second(std::move(b)) {}
    pair(A &&a, const B &b) : first(std::move(a)), second(b) {}
    // The second made in place from the arguments.
    template <typename... Args>
    pair(std::piecewise_construct_t, const A &a, Args &&...args)
        : first(a), second(std::forward<Args>(args)...) {}
    pair(const pair &other) : Convertible(), first(other.first), second(other.second) {}
    pair(pair &&other)
        : Convertible(), first(std::move(other.first)), second(std::move(other.second)) {}
    template <typename C, typename D>
    pair(const pair<C, D> &other) : first(other.first), second(other.second) {}
    pair &operator=(const pair &other) {
        if (this != &other) {
            first = other.first;
            second = other.second;
        }
        return *this;
    }
    pair &operator=(pair &&other) {
        if (this != &other) {
            first = std::move(other.first);
            second = std::move(other.second);
        }
        return *this;
    }
    ~pair() override {}

    bool operator==(const pair &other) const {
        return first == other.first && second == other.second;
    }
    bool operator!=(const pair &other) const { return !(*this == other); }
};

template <typename A, typename B> pair<A, B> make_pair(const A &a, const B &b) {
    return pair<A, B>(a, b);
}

} // namespace Common

#endif
