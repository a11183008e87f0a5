#ifndef VARDEX_KORALMOD_ATTRIBUTEKEY_H
#define VARDEX_KORALMOD_ATTRIBUTEKEY_H

#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace Core {

// The name of an attribute or of a composite node. A report makes millions of
// attributes from a few hundred names, so every text is kept once for the
// whole process (interned) and a key is the address of that one copy: a copy
// of a key is a pointer copy, two keys are equal exactly when they hold the
// same address, and a key reads as the const std::string it points to.
// Ordering compares the texts byte by byte, as std::string does.
//
// Making a key from a text looks the text up (a table kept per thread, then
// the process's table under a lock); the texts stay until the process ends.
// Keys are safe to make, copy and compare from several threads at once.
class AttributeKey {
public:
    typedef std::string::size_type size_type;
    typedef std::string::const_iterator const_iterator;
    static const size_type npos = std::string::npos;

    // The empty text.
    AttributeKey() : m_text(emptyText()) {}
    // A null pointer is the empty text.
    AttributeKey(const char *text)
        : m_text(text == nullptr ? emptyText() : intern(text, std::strlen(text))) {}
    AttributeKey(const char *text, size_type length) : m_text(intern(text, length)) {}
    AttributeKey(const std::string &text) : m_text(intern(text.data(), text.size())) {}

    AttributeKey &operator=(const char *text) { return *this = AttributeKey(text); }
    AttributeKey &operator=(const std::string &text) { return *this = AttributeKey(text); }

    // The interned text: valid for the rest of the process.
    operator const std::string &() const { return *m_text; }
    const std::string &str() const { return *m_text; }

    const char *c_str() const { return m_text->c_str(); }
    const char *data() const { return m_text->data(); }
    size_type size() const { return m_text->size(); }
    size_type length() const { return m_text->size(); }
    bool empty() const { return m_text->empty(); }
    char operator[](size_type at) const { return (*m_text)[at]; }
    const_iterator begin() const { return m_text->begin(); }
    const_iterator end() const { return m_text->end(); }
    std::string substr(size_type at = 0, size_type count = npos) const {
        return m_text->substr(at, count);
    }
    size_type find(const std::string &text, size_type from = 0) const {
        return m_text->find(text, from);
    }
    size_type find(const char *text, size_type from = 0) const { return m_text->find(text, from); }
    size_type find(char c, size_type from = 0) const { return m_text->find(c, from); }
    int compare(const std::string &text) const { return m_text->compare(text); }
    int compare(const char *text) const { return m_text->compare(text); }
    int compare(size_type at, size_type count, const std::string &text) const {
        return m_text->compare(at, count, text);
    }
    int compare(size_type at, size_type count, const char *text) const {
        return m_text->compare(at, count, text);
    }

    // Same text: the same address.
    bool operator==(const AttributeKey &other) const { return m_text == other.m_text; }
    bool operator!=(const AttributeKey &other) const { return m_text != other.m_text; }
    bool operator<(const AttributeKey &other) const {
        return m_text != other.m_text && *m_text < *other.m_text;
    }
    bool operator>(const AttributeKey &other) const { return other < *this; }
    bool operator<=(const AttributeKey &other) const { return !(other < *this); }
    bool operator>=(const AttributeKey &other) const { return !(*this < other); }

    // The number of texts interned so far (for tests).
    static std::size_t internedCount();

private:
    static const std::string *intern(const char *text, size_type length);
    static const std::string *emptyText() {
        static const std::string *const empty = intern("", 0);
        return empty;
    }

    const std::string *m_text;
};

// Comparisons with plain texts compare the characters.
inline bool operator==(const AttributeKey &a, const std::string &b) { return a.str() == b; }
inline bool operator==(const std::string &a, const AttributeKey &b) { return a == b.str(); }
inline bool operator==(const AttributeKey &a, const char *b) { return a.str() == b; }
inline bool operator==(const char *a, const AttributeKey &b) { return a == b.str(); }
inline bool operator!=(const AttributeKey &a, const std::string &b) { return a.str() != b; }
inline bool operator!=(const std::string &a, const AttributeKey &b) { return a != b.str(); }
inline bool operator!=(const AttributeKey &a, const char *b) { return a.str() != b; }
inline bool operator!=(const char *a, const AttributeKey &b) { return a != b.str(); }
inline bool operator<(const AttributeKey &a, const std::string &b) { return a.str() < b; }
inline bool operator<(const std::string &a, const AttributeKey &b) { return a < b.str(); }

inline std::string operator+(const AttributeKey &a, const std::string &b) { return a.str() + b; }
inline std::string operator+(const std::string &a, const AttributeKey &b) { return a + b.str(); }
inline std::string operator+(const AttributeKey &a, const char *b) { return a.str() + b; }
inline std::string operator+(const char *a, const AttributeKey &b) { return a + b.str(); }
inline std::string operator+(const AttributeKey &a, char b) { return a.str() + b; }
inline std::string operator+(const AttributeKey &a, const AttributeKey &b) {
    return a.str() + b.str();
}

inline std::ostream &operator<<(std::ostream &stream, const AttributeKey &key) {
    return stream << key.str();
}

} // namespace Core

namespace Common {
template <typename K> struct MapKeyIndex;
// Maps of keys find their entries by the address of the key's one text.
template <> struct MapKeyIndex<Core::AttributeKey> {
    static const bool enabled = true;
    static std::size_t identity(const Core::AttributeKey &key) {
        return reinterpret_cast<std::size_t>(&key.str());
    }
};
} // namespace Common

namespace std {
template <> struct hash<Core::AttributeKey> {
    size_t operator()(const Core::AttributeKey &key) const {
        return hash<const std::string *>()(&key.str());
    }
};
} // namespace std

#endif
