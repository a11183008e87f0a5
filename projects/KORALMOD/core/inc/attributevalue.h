#ifndef VARDEX_KORALMOD_ATTRIBUTEVALUE_H
#define VARDEX_KORALMOD_ATTRIBUTEVALUE_H

#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "any.h"
#include "attributekey.h"
#include "convertible.h"
#include "list.h"
#include "map.h"
#include "pair.h"

// Defined by the device command layer; attribute values only carry their
// addresses.
class ATACommand;
class ScsiCommand;
class BmicCommand;
class SMPCommand;
namespace Interface {
namespace SysMod {
namespace Command {
struct ATARequest;
struct SCSIRequest;
struct BMICRequest;
struct SMPRequest;
} // namespace Command
} // namespace SysMod
} // namespace Interface

namespace Core {
class AttributeValue;

// A nested record of attributes, and one (name, value) attribute. Names are
// interned keys (attributekey.h) that read as const std::string.
typedef Common::map<AttributeKey, AttributeValue> AttributeMap;
typedef Common::pair<AttributeKey, AttributeValue> AttributePair;
typedef Common::list<AttributeValue> AttributeValueList;
} // namespace Core

// Text and equality of the held types that belong to the device model. They are
// declared before AttributeValue so that every use sees them.
namespace Common {

// Nested record: text ""; equal when both have the same number of pairs and
// every pair of one is found, with equal name and value, in the other.
template <> struct AnyTraits<Core::AttributeMap> : AnyConvertibleTraits<Core::AttributeMap> {};

// Attribute pair: text ""; equal names, then equal values.
template <> struct AnyTraits<Core::AttributePair> : AnyConvertibleTraits<Core::AttributePair> {};

// List of values: one blank between elements (the elements' own texts are
// empty); equal when of the same length and every element has an equal
// element in the other list.
template <> struct AnyTraits<Core::AttributeValueList> : AnyListTraits<Core::AttributeValue> {};

// Command and request record pointers: "%llu" of the address; equal when
// the same pointer.
template <> struct AnyTraits<ATACommand *> : AnyAddressTraits<ATACommand *> {};
template <> struct AnyTraits<ScsiCommand *> : AnyAddressTraits<ScsiCommand *> {};
template <> struct AnyTraits<BmicCommand *> : AnyAddressTraits<BmicCommand *> {};
template <> struct AnyTraits<SMPCommand *> : AnyAddressTraits<SMPCommand *> {};
template <>
struct AnyTraits<Interface::SysMod::Command::ATARequest *>
    : AnyAddressTraits<Interface::SysMod::Command::ATARequest *> {};
template <>
struct AnyTraits<Interface::SysMod::Command::SCSIRequest *>
    : AnyAddressTraits<Interface::SysMod::Command::SCSIRequest *> {};
template <>
struct AnyTraits<Interface::SysMod::Command::BMICRequest *>
    : AnyAddressTraits<Interface::SysMod::Command::BMICRequest *> {};
template <>
struct AnyTraits<Interface::SysMod::Command::SMPRequest *>
    : AnyAddressTraits<Interface::SysMod::Command::SMPRequest *> {};

} // namespace Common

namespace Core {

// One typed attribute value held in a Common::Any: a text, a text pointer, a
// number, a nested record, a pair, a list of values or of operation results, a
// composite tree or a command pointer.
//
// The value's text is the held value's text (text(), value().toString()).
// The Convertible::toString of this object is NOT overridden and is always
// "": containers of values format their elements through it, which is why a
// list of n values has the text of n-1 blanks.
//
// Equality is type-strict: both must hold a value of the very same type, equal
// by that type's rule; an empty value equals nothing, not even itself. Texts
// are compared with text() where a looser test is wanted.
class AttributeValue : public Common::Convertible {
    // A temporary of a type other than AttributeValue that is not an array:
    // its value can be moved into the cell.
    template <typename T>
    using Movable = typename std::enable_if<
        !std::is_reference<T>::value && !std::is_array<T>::value &&
        !std::is_same<typename std::decay<T>::type, AttributeValue>::value>::type;

public:
    // The empty text, held as std::string.
    AttributeValue() : m_value(std::string()) {}
    // A std::string copy of the text; a null pointer leaves the value empty.
    AttributeValue(const char *text);
    // Character arrays are copied as text up to their first NUL (never beyond
    // the array), so a value never points into a caller's buffer.
    template <size_t N> AttributeValue(const char (&text)[N]) : m_value() { setText(text, N); }
    template <size_t N> AttributeValue(char (&text)[N]) : m_value() { setText(text, N); }
    // A nested record, copied pair by pair; the copy's lookup memory starts empty.
    AttributeValue(const AttributeMap &record);
    // A temporary record is moved in whole; its lookup memory is not kept either.
    AttributeValue(AttributeMap &&record);
    // Any other type is held exactly as its static type (a char* stays a
    // pointer). A Common::Any argument is adopted as the cell itself.
    template <typename T> AttributeValue(const T &value) : m_value(value) {}
    // The same for a temporary, which is moved into the holder (a temporary
    // Common::Any is taken over).
    template <typename T, typename = Movable<T>>
    AttributeValue(T &&value) : m_value(std::move(value)) {}

    AttributeValue(const AttributeValue &other) : Common::Convertible(), m_value(other.m_value) {}
    AttributeValue &operator=(const AttributeValue &other) {
        m_value = other.m_value;
        return *this;
    }
    // A temporary's value is taken over; the source is left empty.
    AttributeValue(AttributeValue &&other) noexcept
        : Common::Convertible(), m_value(std::move(other.m_value)) {}
    AttributeValue &operator=(AttributeValue &&other) noexcept {
        m_value = std::move(other.m_value);
        return *this;
    }
    // Holds a copy of the new value as its type. Unlike the constructor, a
    // const char* (or a string literal) is kept as the pointer: tables assign
    // their static texts this way. A modifiable character array is copied as
    // text.
    template <typename T> AttributeValue &operator=(const T &value) {
        m_value = value;
        return *this;
    }
    template <typename T, typename = Movable<T>> AttributeValue &operator=(T &&value) {
        m_value = std::move(value);
        return *this;
    }
    template <size_t N> AttributeValue &operator=(char (&text)[N]) {
        m_value = std::string(text, boundedLength(text, N));
        return *this;
    }

    ~AttributeValue() override {}

    // The held value's text; "" when empty.
    std::string text() const { return m_value.toString(); }
    // The same without a copy for a held std::string: that string itself;
    // any other value's text is made in scratch, which is returned.
    const std::string &text(std::string &scratch) const {
        if (const std::string *held = get<std::string>())
            return *held;
        scratch = text();
        return scratch;
    }
    // The held type; that of void when empty.
    const std::type_info &type() const { return m_value.type(); }
    bool empty() const { return m_value.empty(); }
    // The held T when the type is exactly T, else null (no conversion).
    template <typename T> const T *get() const { return m_value.template get<T>(); }
    template <typename T> T *get() { return m_value.template get<T>(); }
    const Common::Any &value() const { return m_value; }
    Common::Any &value() { return m_value; }

    bool operator==(const AttributeValue &other) const { return m_value == other.m_value; }
    bool operator!=(const AttributeValue &other) const { return m_value != other.m_value; }

private:
    static size_t boundedLength(const char *text, size_t capacity);
    void setText(const char *text, size_t capacity) {
        m_value = std::string(text, boundedLength(text, capacity));
    }

    Common::Any m_value;
};

} // namespace Core

#endif
