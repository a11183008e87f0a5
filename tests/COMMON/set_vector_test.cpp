/*
 * Pins down how the project's set, vector and table lookups behave, above all where a caller used
 * to the standard containers could be surprised. The set keeps unique elements in sorted order,
 * but the vector acts like a map from index to element: a subscript can leave gaps, and the size
 * counts stored elements, not the highest index plus one. Both lookups tell a hit by their return
 * value and give the position through the last argument, which reads 0 after a miss, so the
 * position means nothing without the result.
 */
#include "set.h"
#include "tablelookup.h"
#include "vector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Set, MembersAreUniqueAndSorted) {
    Common::set<std::string> s;
    Common::pair<Common::set<std::string>::iterator, bool> first = s.insert("m");
    EXPECT_TRUE(first.second);
    Common::pair<Common::set<std::string>::iterator, bool> again = s.insert("m");
    EXPECT_FALSE(again.second);
    EXPECT_TRUE(again.first == first.first);
    EXPECT_EQ(1u, s.size());

    s.insert("b");
    s.insert("mm");
    std::string walked;
    for (Common::set<std::string>::iterator it = s.begin(); it != s.end(); ++it)
        walked += *it + ",";
    EXPECT_EQ("b,m,mm,", walked);

    EXPECT_EQ("mm", *s.find("mm"));
    EXPECT_TRUE(s.find("M") == s.end()); // exact, case-sensitive
    const Common::set<std::string> &ro = s;
    EXPECT_TRUE(ro.find("b") != ro.end());

    // Copied before the clear, so the 3 elements left in the copy show that it shares none with
    // its source.
    Common::set<std::string> copy(s);
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.begin() == s.end());
    EXPECT_EQ(3u, copy.size());
}

TEST(Vector, PushBackStoresIndicesInOrder) {
    Common::vector<std::string> v;
    v.push_back("zero");
    v.push_back("one");
    v.push_back("two");
    ASSERT_EQ(3u, v.size());
    EXPECT_EQ("zero", v[0]);
    EXPECT_EQ("two", v[2]);
    std::string walked;
    for (Common::vector<std::string>::iterator it = v.begin(); it != v.end(); ++it)
        walked += *it + ",";
    EXPECT_EQ("zero,one,two,", walked);
}

TEST(Vector, SubscriptOfAMissingIndexInsertsADefault) {
    Common::vector<unsigned long> v;
    v.push_back(7);
    // Only index 0 is stored here, so this read stores a 0 under 5 and the size goes from 1 to 2,
    // not to 6. After the next push the stored indices are 0, 2 and 5.
    EXPECT_EQ(0u, v[5]);
    EXPECT_EQ(2u, v.size());
    // The next element goes under the element count, here 2.
    v.push_back(9);
    EXPECT_EQ(9u, v[2]);
    EXPECT_EQ(3u, v.size());

    // Read-only access inserts nothing.
    const Common::vector<unsigned long> &ro = v;
    EXPECT_EQ(0u, ro[40]);
    EXPECT_EQ(3u, v.size());

    v.clear();
    EXPECT_EQ(0u, v.size());
    v.push_back(1);
    EXPECT_EQ(1u, v[0]);
}

TEST(Vector, SteppingAtTheEndStaysThere) {
    Common::vector<int> v;
    v.push_back(1);
    Common::vector<int>::iterator end = v.end();
    Common::vector<int>::iterator it = v.end();
    ++it;
    it++;
    EXPECT_TRUE(it == end);
    EXPECT_EQ(1u, v.size());

    Common::vector<int> other;
    other.push_back(1);
    EXPECT_TRUE(v.begin() != other.begin()); // positions of different vectors differ

    Common::vector<int> empty;
    EXPECT_TRUE(empty.begin() == empty.end());
}

struct CommandRow {
    const char *name;
    const char *required;
    const char *allowed;
    const char *combinable;
};

struct OptionRow {
    const char *name;
    bool *flag;
};

TEST(TableLookup, FirstExactNameWins) {
    const CommandRow commands[] = {
        {"kvr", "", "v", ""},  {"ssd", "", "v", ""}, {"val", "f", "v", ""},
        {"logs", "f", "", ""}, {"", "f", "v", ""},   {"val", "", "", ""},
    };
    struct Row {
        const char *name;
        unsigned long count;
        bool found;
        unsigned long index;
    } rows[] = {
        {"val", 6, true, 2},   // also at 5: the first wins
        {"va", 6, false, 0},   // only a beginning
        {"vall", 6, false, 0}, // longer than the record's name
        {"VAL", 6, false, 0},  // case counts
        {"", 6, true, 4},      // the empty name is a name too
        {"kvr", 0, false, 0},  // no records
        {"logs", 3, false, 0}, // beyond the count given
        {"kvr", 6, true, 0},
    };
    for (const Row &row : rows) {
        // Starts at a value that no row expects, so a miss that left the index unwritten would
        // fail the second check.
        unsigned long index = 99;
        EXPECT_EQ(row.found, findCommandEntry(row.name, commands, row.count, index)) << row.name;
        EXPECT_EQ(row.index, index) << row.name;
    }
    unsigned long index = 99;
    // The NUL counts as a fourth character, so this text differs from val; a comparison that
    // stopped at the NUL would find record 2.
    EXPECT_FALSE(findCommandEntry(std::string("val\0", 4), commands, 6, index));
    EXPECT_EQ(0u, index);
}

TEST(TableLookup, OptionRecords) {
    bool verbose = false;
    bool text = false;
    const OptionRow options[] = {{"v", &verbose}, {"txt", &text}, {nullptr, nullptr}};
    unsigned long index = 7;
    ASSERT_TRUE(findOptionEntry("txt", options, 3, index));
    EXPECT_EQ(1u, index);
    EXPECT_EQ(&text, options[index].flag);
    // No record matches, so the search has to pass the null name in the last one without reading
    // it as text.
    EXPECT_FALSE(findOptionEntry("f", options, 3, index)); // a record without a name is skipped
    EXPECT_EQ(0u, index);
}

} // namespace
