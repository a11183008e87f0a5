#ifndef VARDEX_COMMON_ANY_H
#define VARDEX_COMMON_ANY_H

#include "blockpool.h"
#include "convertible.h"
#include "list.h"
#include "sharedptr.h"

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Common {

// Text form and equality of a type held in a Common::Any. Only declared here:
// every held type has its own specialisation, with
//   static std::string toString(const T &);
//   static bool equals(const T &, const T &);
// The base types are specialised below; a module that stores one of its own
// types adds the specialisation beside that type (the helpers further down
// give the common shapes). Holding a type without one does not compile.
template <typename T> struct AnyTraits;

// Type-erased value cell: empty, or one holder of exactly the type it was
// given. Copies are deep (containers element by element; pointers as
// addresses; a shared pointer gains a reference). Not safe for concurrent use.
//
// A small holder (a text, a number, a pointer) lives inside the cell itself,
// a larger one on the heap: values are made by the hundred thousand, and most
// are small. Moving a cell moves an inline value and hands a heap holder over.
class Any {
public:
    // The room inside the cell: a holder of a std::string fits.
    enum { InlineSize = sizeof(void *) + sizeof(std::string) };

    // Holder interface: one virtual destructor, then type, clone, text,
    // equality, and the two ways into another cell's room.
    class ValueInterface {
    public:
        virtual ~ValueInterface() {}
        virtual const std::type_info &type() const = 0;
        // A new holder of the same type with a copy of the value, owned by the caller.
        virtual ValueInterface *clone() const = 0;
        virtual std::string toString() const = 0;
        // False for null and for a holder of another type.
        virtual bool equals(const ValueInterface *other) const = 0;
        // A copy made in the room when the type lives inline, else on the heap.
        virtual ValueInterface *cloneInto(void *room) const = 0;
        // For an inline holder only: its value moved into a new holder in
        // the room; this one is left to be destroyed.
        virtual ValueInterface *moveInto(void *room) noexcept = 0;
    };

    // Whether a holder of T lives in the cell: small enough, aligned within
    // the room, and moved without throwing.
    template <typename T> struct Inline;

    // The one holder per held type; nothing derives from it, so a holder is a
    // Value<T> exactly when it holds a T.
    template <typename T> class Value final : public ValueInterface {
    public:
        explicit Value(const T &v) : value(v) {}
        explicit Value(T &&v) : value(std::move(v)) {}
        // A holder on the heap comes from the thread's block pool.
        static void *operator new(std::size_t size) { return poolAllocate(size); }
        static void *operator new(std::size_t, void *room) noexcept { return room; }
        static void operator delete(void *holder, std::size_t size) noexcept {
            poolRelease(holder, size);
        }
        const std::type_info &type() const override { return typeid(T); }
        ValueInterface *clone() const override { return new Value(value); }
        std::string toString() const override { return AnyTraits<T>::toString(value); }
        bool equals(const ValueInterface *other) const override {
            const Value *same = dynamic_cast<const Value *>(other);
            return same != nullptr && AnyTraits<T>::equals(value, same->value);
        }
        ValueInterface *cloneInto(void *room) const override {
            return Any::construct<T>(room, value);
        }
        ValueInterface *moveInto(void *room) noexcept override {
            return moveValueInto(room, std::integral_constant<bool, Inline<T>::value>());
        }

        T value;

    private:
        ValueInterface *moveValueInto(void *room, std::true_type) noexcept {
            return new (room) Value(std::move(value));
        }
        // Never called: a heap holder is handed over, not moved.
        ValueInterface *moveValueInto(void *, std::false_type) noexcept { return nullptr; }
    };

    template <typename T> struct Inline {
        static const bool value = sizeof(Value<T>) <= InlineSize &&
                                  alignof(Value<T>) <= alignof(void *) &&
                                  std::is_nothrow_move_constructible<T>::value;
    };

private:
    // A value is held as its decayed type: a string literal as char const *.
    template <typename T> using Held = typename std::decay<const T>::type;
    template <typename T>
    using NotAny = typename std::enable_if<!std::is_same<Held<T>, Any>::value>::type;
    // A temporary (not a reference, an array or a cell) whose value is moved in.
    template <typename T>
    using MovableNotAny =
        typename std::enable_if<!std::is_reference<T>::value && !std::is_array<T>::value &&
                                !std::is_same<Held<T>, Any>::value>::type;

public:
    Any() : m_holder(nullptr) {}
    template <typename T, typename = NotAny<T>> explicit Any(const T &value) : m_holder(nullptr) {
        m_holder = make<Held<T>>(value);
    }
    // A temporary value is moved into the new holder instead of copied.
    template <typename T, typename = MovableNotAny<T>> explicit Any(T &&value) : m_holder(nullptr) {
        m_holder = make<Held<T>>(std::move(value));
    }
    Any(const Any &other) : m_holder(nullptr) {
        if (other.m_holder != nullptr)
            m_holder = other.m_holder->cloneInto(m_room);
    }
    // A temporary's value is taken over, not copied; the source is left empty.
    Any(Any &&other) noexcept : m_holder(nullptr) { takeFrom(other); }
    ~Any() { reset(); }

    // The new value is made before the old one goes, so a value taken from
    // inside the current one is still intact when it is copied.
    template <typename T, typename = NotAny<T>> Any &operator=(const T &value) {
        Any fresh(value);
        return *this = std::move(fresh);
    }
    template <typename T, typename = MovableNotAny<T>> Any &operator=(T &&value) {
        Any fresh(std::move(value));
        return *this = std::move(fresh);
    }
    Any &operator=(const Any &other) {
        if (this == &other)
            return *this;
        Any fresh(other);
        return *this = std::move(fresh);
    }
    // The value is taken from the other before the old one goes, so a cell
    // from inside the current value is released only once.
    Any &operator=(Any &&other) noexcept {
        if (this == &other)
            return *this;
        Any taken(std::move(other));
        reset();
        takeFrom(taken);
        return *this;
    }

    bool empty() const { return m_holder == nullptr; }
    // The held type, or void for an empty cell.
    const std::type_info &type() const { return m_holder ? m_holder->type() : typeid(void); }
    // The holder's text; "" for an empty cell.
    std::string toString() const { return m_holder ? m_holder->toString() : std::string(); }

    // False when either cell is empty or the types differ; otherwise the
    // holder's own equality. Two empty cells are unequal.
    bool operator==(const Any &other) const {
        if (m_holder == nullptr || other.m_holder == nullptr)
            return false;
        if (m_holder->type() != other.m_holder->type())
            return false;
        return m_holder->equals(other.m_holder);
    }
    bool operator!=(const Any &other) const { return !(*this == other); }

    // Typed read: the held T when the cell holds exactly a T, else null.
    // There is no converting read (an unsigned int is never read as an unsigned long).
    template <typename T> const T *get() const {
        if (m_holder == nullptr || m_holder->type() != typeid(T))
            return nullptr;
        return &static_cast<const Value<T> *>(m_holder)->value;
    }
    template <typename T> T *get() {
        if (m_holder == nullptr || m_holder->type() != typeid(T))
            return nullptr;
        return &static_cast<Value<T> *>(m_holder)->value;
    }

    // Whether the value lives inside the cell (no heap holder).
    bool holdsInline() const { return m_holder != nullptr && isInline(); }

private:
    template <typename H, typename A> ValueInterface *make(A &&value) {
        return construct<H>(m_room, std::forward<A>(value));
    }
    // A holder of H made from the argument, in the room when H lives inline.
    template <typename H, typename A> static ValueInterface *construct(void *room, A &&value) {
        return construct<H>(room, std::forward<A>(value),
                            std::integral_constant<bool, Inline<H>::value>());
    }
    template <typename H, typename A>
    static ValueInterface *construct(void *room, A &&value, std::true_type) {
        return new (room) Value<H>(std::forward<A>(value));
    }
    template <typename H, typename A>
    static ValueInterface *construct(void *, A &&value, std::false_type) {
        return new Value<H>(std::forward<A>(value));
    }
    bool isInline() const { return static_cast<const void *>(m_holder) == m_room; }
    // Takes the other's value into this empty cell; the other ends empty.
    void takeFrom(Any &other) noexcept {
        if (other.m_holder == nullptr)
            return;
        if (other.isInline()) {
            m_holder = other.m_holder->moveInto(m_room);
            other.m_holder->~ValueInterface();
        } else {
            m_holder = other.m_holder;
        }
        other.m_holder = nullptr;
    }
    void reset() noexcept {
        if (m_holder == nullptr)
            return;
        ValueInterface *holder = m_holder;
        m_holder = nullptr;
        if (static_cast<const void *>(holder) == m_room)
            holder->~ValueInterface();
        else
            delete holder;
    }

    ValueInterface *m_holder;
    alignas(void *) unsigned char m_room[InlineSize];
};

// ---- Base types (any.cpp) ----

#define VARDEX_ANY_TRAITS(T)                                                                       \
    template <> struct AnyTraits<T> {                                                              \
        typedef T Type;                                                                            \
        static std::string toString(const Type &value);                                            \
        static bool equals(const Type &a, const Type &b);                                          \
    }

VARDEX_ANY_TRAITS(std::string);        // the text itself; same length and bytes
VARDEX_ANY_TRAITS(int);                // "%d"
VARDEX_ANY_TRAITS(unsigned char);      // "%u"
VARDEX_ANY_TRAITS(unsigned short);     // "%u"
VARDEX_ANY_TRAITS(unsigned int);       // "%u"
VARDEX_ANY_TRAITS(unsigned long);      // "%lu"
VARDEX_ANY_TRAITS(unsigned long long); // decimal digits, "0" for zero
VARDEX_ANY_TRAITS(double);             // "%f"; NaN equals nothing
VARDEX_ANY_TRAITS(char *);             // the characters, "" for null; same address
VARDEX_ANY_TRAITS(const char *);       // as char *

#undef VARDEX_ANY_TRAITS

// ---- Shapes for the held types of other modules ----

// The decimal form ("%llu") of an address.
std::string anyAddressText(const void *address);

// A pointer held without owning its pointee: text "%llu" of the address,
// equal when the addresses are the same.
template <typename P> struct AnyAddressTraits {
    static std::string toString(const P &p) { return anyAddressText(p); }
    static bool equals(const P &a, const P &b) { return a == b; }
};

// A value whose text is its Common::Convertible text (a map, a pair) and whose
// equality is its own ==.
template <typename T> struct AnyConvertibleTraits {
    static std::string toString(const T &v) {
        return static_cast<const Convertible &>(v).toString();
    }
    static bool equals(const T &a, const T &b) { return a == b; }
};

// A shared pointer: its "%llx:%lx" text of address and count; equal when both
// point to the same object.
template <typename S> struct AnySharedPointerTraits {
    static std::string toString(const S &p) { return p.toString(); }
    static bool equals(const S &a, const S &b) { return a.get() == b.get(); }
};

// The element test of list equality by the elements' own ==.
struct AnyEqualElements {
    template <typename E> bool operator()(const E &a, const E &b) const { return a == b; }
};

// A Common::list: text of the elements' Convertible texts, a single space
// after each element but the last; equal when both lists have the same length
// and every element of the first has a matching element (Match) somewhere in
// the second. Duplicates are not paired off.
template <typename E, typename Match = AnyEqualElements> struct AnyListTraits {
    static std::string toString(const list<E> &l) {
        std::string text;
        unsigned long length = l.size();
        unsigned long i = 0;
        for (typename list<E>::const_iterator it = l.begin(); it != l.end(); ++it) {
            ++i;
            text += static_cast<const Convertible &>(*it).toString();
            if (i < length)
                text += " ";
        }
        return text;
    }
    static bool equals(const list<E> &a, const list<E> &b) {
        if (a.size() != b.size())
            return false;
        Match match;
        for (typename list<E>::const_iterator x = a.begin(); x != a.end(); ++x) {
            typename list<E>::const_iterator y = b.begin();
            while (y != b.end() && !match(*x, *y))
                ++y;
            if (y == b.end())
                return false;
        }
        return true;
    }
};

} // namespace Common

#endif
