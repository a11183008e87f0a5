#include "list.h"
#include "pair.h"
#include "sharedptr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(List, UntouchedListOwnsNothingUntilBegin) {
    Common::list<int> l;
    EXPECT_EQ(0u, l.size());
    EXPECT_FALSE(l.headAllocated());
    EXPECT_TRUE(l.begin() == l.end());
    EXPECT_TRUE(l.headAllocated());
}

TEST(List, CopyOfUntouchedListGivesBothASentinel) {
    Common::list<int> a;
    Common::list<int> b(a);
    EXPECT_TRUE(a.headAllocated());
    EXPECT_TRUE(b.headAllocated());
    EXPECT_EQ(0u, b.size());
}

TEST(List, PushBackKeepsOrderAndEndReadsDefault) {
    Common::list<std::string> l;
    l.push_back("a");
    l.push_back("b");
    l.push_back("c");
    std::string walked;
    for (Common::list<std::string>::iterator it = l.begin(); it != l.end(); ++it)
        walked += *it;
    EXPECT_EQ("abc", walked);
    EXPECT_EQ("", *l.end());
}

TEST(List, EraseWhileWalkingVisitsEveryRemainingElementOnce) {
    Common::list<int> l;
    for (int i = 0; i < 6; ++i)
        l.push_back(i);
    int visited = 0;
    for (Common::list<int>::iterator it = l.begin(); it != l.end();) {
        ++visited;
        if (*it % 2 == 0)
            it = l.erase(it);
        else
            ++it;
    }
    EXPECT_EQ(6, visited);
    EXPECT_EQ(3u, l.size());
    Common::list<int>::iterator last = l.begin();
    ++last;
    ++last;
    EXPECT_TRUE(l.erase(last) == l.end());
}

TEST(List, SelfAssignmentKeepsPositions) {
    Common::list<int> l;
    l.push_back(1);
    Common::list<int>::iterator first = l.begin();
    Common::list<int> &same = l;
    l = same;
    EXPECT_TRUE(first == l.begin());
    EXPECT_EQ(1, *l.begin());
}

TEST(List, FindReturnsFirstMatchOrLast) {
    Common::list<int> l;
    l.push_back(7);
    l.push_back(9);
    l.push_back(9);
    Common::list<int>::iterator second = l.begin();
    ++second;
    EXPECT_TRUE(Common::find(l.begin(), l.end(), 9) == second);
    EXPECT_TRUE(Common::find(l.begin(), l.begin(), 7) == l.begin());
    EXPECT_TRUE(Common::find(l.begin(), l.end(), 4) == l.end());
}

TEST(List, SortOrdersTextsByBytes) {
    Common::list<std::string> l;
    const char *in[] = {"b", "abc", "\x80", "ab"};
    for (const char *s : in)
        l.push_back(s);
    l.sort(l.begin(), l.end());
    std::string walked;
    for (Common::list<std::string>::iterator it = l.begin(); it != l.end(); ++it)
        walked += *it + ",";
    EXPECT_EQ("ab,abc,b,\x80,", walked);
}

// The exchange sort by a predicate: ordered pairs stay, all others (equal
// keys included) are swapped, so equal keys end in reverse input order.
TEST(List, SortByPredicateIsTheExchangeSort) {
    struct Row {
        std::vector<std::string> in;
        std::string out;
    };
    const Row rows[] = {
        {{}, ""},
        {{"b1"}, "b1,"},
        {{"a1", "b1"}, "a1,b1,"},
        {{"b1", "a1"}, "a1,b1,"},
        {{"x1", "x2"}, "x2,x1,"},
        {{"x1", "x2", "x3"}, "x3,x2,x1,"},
        {{"b1", "a1", "b2", "a2", "a3"}, "a3,a2,a1,b2,b1,"},
    };
    for (const Row &row : rows) {
        Common::list<std::string> l;
        for (const std::string &s : row.in)
            l.push_back(s);
        l.sort([](const std::string &a, const std::string &b) { return a[0] < b[0]; });
        std::string walked;
        for (Common::list<std::string>::iterator it = l.begin(); it != l.end(); ++it)
            walked += *it + ",";
        EXPECT_EQ(row.out, walked) << row.in.size();
    }
}

TEST(Pair, TextFormIsEmpty) {
    Common::pair<std::string, int> p("a", 1);
    EXPECT_EQ("", p.toString());
    EXPECT_EQ("", Common::Convertible().toString());
}

} // namespace
