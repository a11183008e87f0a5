#ifndef VARDEX_COMMON_STRINGLIST_H
#define VARDEX_COMMON_STRINGLIST_H

#include "list.h"

#include <string>

// Delimiter of the strings inside one compound attribute value: "*-*".
// Read afresh by every StringList operation that needs it.
extern char *COMPOUND_ATTRIBUTE_VALUE_DELIMITER;

namespace Common {

// Ordered list of texts that, unless built to allow them, refuses duplicates
// (texts are equal when they have the same bytes). The head node is made on
// first use by any operation, so an untouched list allocates nothing. Not
// safe for concurrent use.
class StringList {
public:
    typedef list<std::string>::iterator iterator;
    typedef list<std::string>::const_iterator const_iterator;

    explicit StringList(bool duplicatesAllowed);
    // The empty list of the given kind, then parse(compound).
    StringList(const std::string &compound, bool duplicatesAllowed);
    // Keeps a lone text literal from silently choosing the flag constructor.
    StringList(const char *) = delete;

    iterator begin() { return m_strings.begin(); }
    iterator end() { return m_strings.end(); }
    const_iterator begin() const { return m_strings.begin(); }
    const_iterator end() const { return m_strings.end(); }

    // Number of elements, counted by walking; creates the head node.
    unsigned long size() const;
    bool contains(const std::string &text) const;
    bool duplicatesAllowed() const { return m_duplicatesAllowed; }
    bool headAllocated() const { return m_strings.headAllocated(); }

    // Appends a copy, unless duplicates are refused and the text is present.
    void add(const std::string &text);
    void addAll(const StringList &other);
    // Removes every element equal to any element of other.
    void removeAll(const StringList &other);
    // Deletes every element; the head node stays.
    void clear();

    // Same size and every element of this list held by the other
    // (multiplicities are not compared).
    bool operator==(const StringList &other) const;
    bool operator!=(const StringList &other) const { return !(*this == other); }

    // Elements in order with the separator between each two; an empty
    // separator means the compound delimiter.
    std::string join(const std::string &separator) const;
    // Splits a compound text at the delimiter and adds each piece.
    void parse(const std::string &compound);
    void addCompound(const std::string &compound);
    void removeCompound(const std::string &compound);

private:
    list<std::string> m_strings;
    bool m_duplicatesAllowed;
};

} // namespace Common

#endif
