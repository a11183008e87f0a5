/*
 * Checks a list of texts that can be joined into one compound text and split again, with a global
 * delimiter used when the caller gives no separator. Whether a list accepts duplicates is fixed
 * when it is constructed, and every way of adding follows that rule. Most tests build a list with
 * make, act on it and compare what elements reads back, so they check order as well as content.
 * Tests that change the delimiter do so through DelimiterOverride, because a changed global would
 * otherwise reach the tests that run later.
 */
#include "stringlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Texts;

Texts elements(const Common::StringList &list) {
    Texts out;
    for (Common::StringList::const_iterator it = list.begin(); it != list.end(); ++it)
        out.push_back(*it);
    return out;
}

// Adds the texts one at a time, so the list's own duplicate rule decides which of them stay.
Common::StringList make(const Texts &texts, bool duplicatesAllowed) {
    Common::StringList list(duplicatesAllowed);
    for (const std::string &t : texts)
        list.add(t);
    return list;
}

// Points the global delimiter elsewhere for one scope.
class DelimiterOverride {
public:
    // Saves and replaces the pointer only, copying no text, so the buffer passed in has to outlive
    // this object.
    explicit DelimiterOverride(char *text) : m_saved(COMPOUND_ATTRIBUTE_VALUE_DELIMITER) {
        COMPOUND_ATTRIBUTE_VALUE_DELIMITER = text;
    }
    // Runs on every way out of the scope, so a failed assertion or an exception cannot leave the
    // global pointing at a dead local buffer.
    ~DelimiterOverride() { COMPOUND_ATTRIBUTE_VALUE_DELIMITER = m_saved; }

private:
    char *m_saved;
};

// The other tests spell this delimiter out in their expected texts, so changing it means changing
// them too.
TEST(StringList, DelimiterIsStarDashStar) {
    EXPECT_STREQ("*-*", COMPOUND_ATTRIBUTE_VALUE_DELIMITER);
}

// A new list has no head, and each call below makes one, even those that only read, such as size
// or contains. Every row gets a fresh list, since one use would hide the effect of the next.
TEST(StringList, HeadIsMadeByFirstUse) {
    const std::function<void(Common::StringList &)> uses[] = {
        [](Common::StringList &l) { EXPECT_EQ(0u, l.size()); },
        [](Common::StringList &l) { EXPECT_FALSE(l.contains("")); },
        [](Common::StringList &l) { EXPECT_TRUE(l.begin() == l.end()); },
        [](Common::StringList &l) { l.end(); },
        [](Common::StringList &l) { l.add("a"); },
        [](Common::StringList &l) { l.clear(); },
    };
    int row = 0;
    for (const auto &use : uses) {
        Common::StringList list(false);
        EXPECT_FALSE(list.headAllocated()) << "use " << row;
        use(list);
        EXPECT_TRUE(list.headAllocated()) << "use " << row;
        ++row;
    }
}

// Without duplicates the first occurrence stays in its place and later ones are dropped: b, a, b,
// A and two empty texts leave b, a, A and one empty text. Case matters, and the empty text is an
// element like the rest.
TEST(StringList, DuplicateRule) {
    struct Row {
        bool allowed;
        Texts added, expected;
    } rows[] = {
        {false, {"a", "a"}, {"a"}},
        {true, {"a", "a"}, {"a", "a"}},
        {false, {"b", "a", "b", "A", "", ""}, {"b", "a", "A", ""}},
        {true, {"b", "a", "b"}, {"b", "a", "b"}},
    };
    int row = 0;
    for (const Row &r : rows) {
        const Common::StringList list = make(r.added, r.allowed);
        EXPECT_EQ(r.expected, elements(list)) << "row " << row;
        EXPECT_EQ(r.expected.size(), list.size()) << "row " << row;
        EXPECT_TRUE(list.contains(r.added[0])) << "row " << row;
        EXPECT_FALSE(list.contains("z")) << "row " << row;
        ++row;
    }
}

TEST(StringList, EqualityIgnoresOrderAndMultiplicity) {
    struct Row {
        Texts a, b;
        bool equal;
    } rows[] = {
        {{"a", "b", "c"}, {"c", "a", "b"}, true},
        {{"a", "a", "b"}, {"a", "b", "b"}, true},
        {{"a", "b"}, {"a", "b", "c"}, false},
        {{"a", "b"}, {"a", "c"}, false},
        {{}, {}, true},
    };
    int row = 0;
    for (const Row &r : rows) {
        // Both lists allow duplicates so that repeats reach the comparison; otherwise the second
        // row would compare a, b with a, b and prove nothing about a, a, b against a, b, b.
        const Common::StringList a = make(r.a, true), b = make(r.b, true);
        EXPECT_EQ(r.equal, a == b) << "row " << row;
        EXPECT_EQ(!r.equal, a != b) << "row " << row;
        ++row;
    }
}

// An empty separator stands for the global delimiter, not for joining without one. Separators go
// between elements only, so two empty texts give exactly one delimiter.
TEST(StringList, Join) {
    const Common::StringList abc = make({"a", "b", "c"}, false);
    EXPECT_EQ("a*-*b*-*c", abc.join(""));
    EXPECT_EQ("a, b, c", abc.join(", "));
    EXPECT_EQ("", make({}, false).join(""));
    EXPECT_EQ("a", make({"a"}, false).join(","));
    EXPECT_EQ("*-*", make({"", ""}, true).join(""));
}

// Splitting goes from left to right and resumes after each match: in a*-*-* the match at 1 leaves
// -* as the last piece. A delimiter at either end yields an empty piece, which the duplicate rule
// may then drop, while an empty text yields no piece.
TEST(StringList, ParsePieces) {
    struct Row {
        std::string text;
        bool allowed;
        Texts expected;
    } rows[] = {
        {"a*-*b", false, {"a", "b"}},
        {"a*-*b*-*", false, {"a", "b", ""}},
        {"a*-**-*b", false, {"a", "", "b"}},
        {"*-*", true, {"", ""}},
        {"*-*", false, {""}},
        {"ab", false, {"ab"}},
        {"*", false, {"*"}},
        {"", true, {}},
        {"a*-*a", false, {"a"}},
        {"a*-*a", true, {"a", "a"}},
        // Delimiter occurrences overlapping at the end lose no character:
        // the join of a and -* gives them back, not a and an empty piece,
        // and a text ending with part of the delimiter stays whole.
        {"a*-*-*", false, {"a", "-*"}},
        {"x*-", false, {"x*-"}},
        {"a**-*b", false, {"a*", "b"}},
    };
    for (const Row &r : rows) {
        Common::StringList list(r.allowed);
        list.parse(r.text);
        EXPECT_EQ(r.expected, elements(list)) << "row " << r.text;
        // The constructor from a compound text gives the same list.
        EXPECT_EQ(r.expected, elements(Common::StringList(r.text, r.allowed))) << "row " << r.text;
    }
}

TEST(StringList, ParseAddsToExistingElements) {
    Common::StringList list = make({"a"}, false);
    list.parse("b*-*a*-*c");
    EXPECT_EQ(Texts({"a", "b", "c"}), elements(list));
}

TEST(StringList, JoinThenParseGivesTheElementsBack) {
    const Texts cases[] = {
        {"a", "b", "c"}, {"", "x", ""}, {"a", "-*"}, {"*-", "x"}, {"one two", "*", "-"}, {"only"},
    };
    // Only the joined text is compared here, because a split need not return the same elements: *-
    // and x join to *-*-*x, which splits into an empty text and -*x, and these join to the same
    // text again.
    for (const Texts &texts : cases) {
        const Common::StringList original = make(texts, true);
        const std::string joined = original.join("");
        EXPECT_EQ(joined, Common::StringList(joined, true).join("")) << "row " << joined;
    }
    // Covers just the first three cases, whose elements do survive the round trip, so the order of
    // the table matters.
    for (int i = 0; i < 3; ++i) {
        const Common::StringList original = make(cases[i], true);
        EXPECT_EQ(cases[i], elements(Common::StringList(original.join(""), true)))
            << "row " << original.join("");
    }
}

TEST(StringList, DelimiterIsReadAtEachCall) {
    char bar[] = "|";
    const Common::StringList abc = make({"a", "b", "c"}, false);
    {
        DelimiterOverride use(bar);
        EXPECT_EQ("a|b|c", abc.join(""));
        EXPECT_EQ(Texts({"x", "y*-*z"}), elements(Common::StringList("x|y*-*z", false)));
    }
    EXPECT_EQ("a*-*b*-*c", abc.join(""));

    // With no delimiter to split at, a text is one piece (and parsing ends).
    char empty[] = "";
    // The buffer is declared before the override, so it is still alive when the destructor puts
    // the old delimiter back.
    DelimiterOverride none(empty);
    EXPECT_EQ(Texts({"a*-*b"}), elements(Common::StringList("a*-*b", false)));
    EXPECT_EQ("abc", abc.join(""));
}

TEST(StringList, AddAllAndCompoundsFollowTheListsRule) {
    Common::StringList unique = make({"a"}, false);
    unique.addCompound("a*-*b*-*b");
    EXPECT_EQ(Texts({"a", "b"}), elements(unique));

    Common::StringList repeating = make({"a"}, true);
    repeating.addCompound("a*-*b*-*b");
    EXPECT_EQ(Texts({"a", "a", "b", "b"}), elements(repeating));

    Common::StringList target = make({"c"}, false);
    // The source holds a twice, but the target's rule applies: c is already there, the first a is
    // added and the second is dropped.
    target.addAll(make({"a", "c", "a"}, true));
    EXPECT_EQ(Texts({"c", "a"}), elements(target));
}

TEST(StringList, RemoveCompoundRemovesEveryCopy) {
    Common::StringList list = make({"a", "b", "a", "c", "b"}, true);
    list.removeCompound("a*-*b");
    EXPECT_EQ(Texts({"c"}), elements(list));
    list.removeCompound("x*-*y");
    EXPECT_EQ(Texts({"c"}), elements(list));

    Common::StringList other = make({"a", "", "b"}, true);
    other.removeAll(make({"", "z"}, true));
    EXPECT_EQ(Texts({"a", "b"}), elements(other));
}

// The list is read while it changes. Adding must stop after the two original elements and not
// chase its own growing end, and removing must not lose its place as elements go.
TEST(StringList, ListGivenToItself) {
    Common::StringList repeating = make({"a", "b"}, true);
    repeating.addAll(repeating);
    EXPECT_EQ(Texts({"a", "b", "a", "b"}), elements(repeating));
    repeating.removeAll(repeating);
    EXPECT_EQ(0u, repeating.size());

    Common::StringList unique = make({"a", "b"}, false);
    unique.addAll(unique);
    EXPECT_EQ(Texts({"a", "b"}), elements(unique));
}

TEST(StringList, ClearKeepsHeadAndAllowsReuse) {
    Common::StringList list = make({"a", "b"}, false);
    list.clear();
    EXPECT_TRUE(list.headAllocated());
    EXPECT_EQ(0u, list.size());
    list.add("a");
    EXPECT_EQ(Texts({"a"}), elements(list));
}

TEST(StringList, CopyIsIndependent) {
    Common::StringList original = make({"a", "b"}, false);
    Common::StringList copy(original);
    copy.add("c");
    // The copy takes over the duplicate rule with the elements, and this add is refused under the
    // same rule in the original.
    original.add("a");
    EXPECT_EQ(Texts({"a", "b"}), elements(original));
    EXPECT_EQ(Texts({"a", "b", "c"}), elements(copy));
    EXPECT_FALSE(copy.duplicatesAllowed());
}

} // namespace
