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

// Counts the live objects of its type, so that releases can be observed.
struct Tracked {
    static int alive;
    int n;
    Tracked() : n(0) { ++alive; }
    explicit Tracked(int v) : n(v) { ++alive; }
    Tracked(const Tracked &o) : n(o.n) { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

// A node whose children are a list of its own kind.
struct TreeNode {
    int n;
    Common::list<TreeNode> children;
    TreeNode() : n(0), children() {}
    explicit TreeNode(int v) : n(v), children() {}
};

// A move takes the chain over: positions stay valid in the target, the source
// is left as a list never used (no sentinel) and works as one.
TEST(List, MoveTakesTheChainAndLeavesTheSourceUntouched) {
    Common::list<std::string> source;
    source.push_back("a");
    source.push_back("b");
    Common::list<std::string>::iterator second = ++source.begin();
    Common::list<std::string> target(std::move(source));
    EXPECT_FALSE(source.headAllocated());
    EXPECT_EQ(0u, source.size());
    EXPECT_EQ("b", *second);
    EXPECT_TRUE(++target.begin() == second);
    EXPECT_EQ(2u, target.size());
    source.push_back("c");
    EXPECT_EQ("c", *source.begin());

    Common::list<std::string> untouched;
    Common::list<std::string> fromUntouched(std::move(untouched));
    EXPECT_FALSE(fromUntouched.headAllocated());
    EXPECT_TRUE(fromUntouched.begin() == fromUntouched.end());
    EXPECT_EQ("", *fromUntouched.end());
}

TEST(List, MoveAssignmentReleasesTheOldElementsOnce) {
    Tracked::alive = 0;
    {
        Common::list<Tracked> target;
        target.push_back(Tracked(1));
        target.push_back(Tracked(2));
        Common::list<Tracked> source;
        source.push_back(Tracked(3));
        const int before = Tracked::alive; // three elements and two sentinels
        target = std::move(source);
        EXPECT_EQ(before - 3, Tracked::alive); // two elements and one sentinel went
        EXPECT_EQ(3, target.begin()->n);
        EXPECT_EQ(1u, target.size());
        EXPECT_FALSE(source.headAllocated());

        Common::list<Tracked> &same = target;
        target = std::move(same); // onto itself: kept
        EXPECT_EQ(3, target.begin()->n);
    }
    EXPECT_EQ(0, Tracked::alive);

    // A list held inside an element of the target is taken out before that
    // element goes.
    Common::list<TreeNode> top;
    top.push_back(TreeNode(1));
    top.begin()->children.push_back(TreeNode(2));
    top.begin()->children.push_back(TreeNode(3));
    top = std::move(top.begin()->children);
    ASSERT_EQ(2u, top.size());
    EXPECT_EQ(2, top.begin()->n);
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

TEST(Pair, TemporariesAreMovedInAndAssignedOver) {
    std::string longName(40, 'n');
    const char *buffer = longName.data();
    Common::pair<std::string, std::string> made(std::move(longName), std::string("v"));
    EXPECT_EQ(buffer, made.first.data()); // the text buffer itself was taken over
    EXPECT_EQ("v", made.second);

    Common::pair<std::string, std::string> target("old", "value");
    target = Common::pair<std::string, std::string>("new", "other");
    EXPECT_EQ("new", target.first);
    EXPECT_EQ("other", target.second);
    Common::pair<std::string, std::string> &same = target;
    target = std::move(same); // onto itself: kept
    EXPECT_EQ("new", target.first);
    EXPECT_EQ("other", target.second);
}

} // namespace
