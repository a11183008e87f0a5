#include "stringlist.h"

namespace {
char compoundDelimiterText[] = "*-*";
} // namespace

char *COMPOUND_ATTRIBUTE_VALUE_DELIMITER = compoundDelimiterText;

namespace Common {

namespace {

// The delimiter's text at the time of the call (a null global reads as "").
std::string compoundDelimiter() {
    return COMPOUND_ATTRIBUTE_VALUE_DELIMITER ? std::string(COMPOUND_ATTRIBUTE_VALUE_DELIMITER)
                                              : std::string();
}

} // namespace

StringList::StringList(bool duplicatesAllowed)
    : m_strings(), m_duplicatesAllowed(duplicatesAllowed) {}

StringList::StringList(const std::string &compound, bool duplicatesAllowed)
    : m_strings(), m_duplicatesAllowed(duplicatesAllowed) {
    parse(compound);
}

unsigned long StringList::size() const {
    begin();
    return m_strings.size();
}

bool StringList::contains(const std::string &text) const {
    return Common::find(begin(), end(), text) != end();
}

void StringList::add(const std::string &text) {
    if (!m_duplicatesAllowed && contains(text))
        return;
    m_strings.push_back(text);
}

void StringList::addAll(const StringList &other) {
    if (&other == this) {
        // Walk a snapshot: appending to the list being walked would never end.
        const StringList snapshot(other);
        addAll(snapshot);
        return;
    }
    for (const_iterator it = other.begin(); it != other.end(); ++it)
        add(*it);
}

void StringList::removeAll(const StringList &other) {
    if (&other == this) {
        // Erasing from the list being walked would free the walk's position.
        const StringList snapshot(other);
        removeAll(snapshot);
        return;
    }
    for (const_iterator it = other.begin(); it != other.end(); ++it) {
        for (iterator mine = begin(); mine != end();) {
            if (*mine == *it)
                mine = m_strings.erase(mine);
            else
                ++mine;
        }
    }
}

void StringList::clear() {
    begin();
    m_strings.clear();
}

bool StringList::operator==(const StringList &other) const {
    if (size() != other.size())
        return false;
    for (const_iterator it = begin(); it != end(); ++it)
        if (!other.contains(*it))
            return false;
    return true;
}

std::string StringList::join(const std::string &separator) const {
    const std::string between = separator.empty() ? compoundDelimiter() : separator;
    std::string joined;
    for (const_iterator it = begin(); it != end(); ++it) {
        if (it != begin())
            joined += between;
        joined += *it;
    }
    return joined;
}

// Pieces are the texts between left-to-right occurrences of the delimiter,
// the last one being whatever follows the final occurrence (empty when the
// text ends with it). Joining the pieces with the delimiter gives the text
// back, so no character is ever lost. Splitting a copy that ends with a
// delimiter, appended when the text does not end with one, would lose the
// characters after the last occurrence found wherever occurrences overlap
// at the end: "x*-*-*" (the join of x and -*) would give x and an empty
// piece, and "x*-" would give x alone.
void StringList::parse(const std::string &compound) {
    if (compound.empty())
        return;
    const std::string delimiter = compoundDelimiter();
    if (delimiter.empty()) {
        // Nothing to split at: the text is one piece.
        add(compound);
        return;
    }
    std::size_t start = 0;
    for (std::size_t at = compound.find(delimiter); at != std::string::npos;
         at = compound.find(delimiter, start)) {
        add(compound.substr(start, at - start));
        start = at + delimiter.size();
    }
    add(compound.substr(start));
}

void StringList::addCompound(const std::string &compound) { addAll(StringList(compound, true)); }

void StringList::removeCompound(const std::string &compound) {
    removeAll(StringList(compound, false));
}

} // namespace Common
