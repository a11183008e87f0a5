#include "blockpool.h"
#include "list.h"
#include "pair.h"
#include "sharedptr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {
// The allocations made by this thread while counting is on.
thread_local bool countingAllocations = false;
thread_local int allocations = 0;
} // namespace

// Every plain form is replaced, so that all of them meet the same free.
void *operator new(std::size_t size) {
    if (countingAllocations)
        ++allocations;
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) { return ::operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

// Counts the allocations of this thread from its making to count().
class AllocationCount {
public:
    AllocationCount() {
        // Blocks kept by the thread's pool would serve without the heap.
        Common::poolReleaseKept();
        allocations = 0;
        countingAllocations = true;
    }
    ~AllocationCount() { countingAllocations = false; }
    int count() const { return allocations; }
};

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

// Nodes are cut from a few blocks: the room doubles as the list grows, a
// copy takes one block, and the room of erased nodes serves the next ones.
TEST(List, NodesComeFromFewBlocks) {
    Common::list<std::string> l;
    {
        AllocationCount counted;
        l.begin();
        EXPECT_EQ(1, counted.count()); // the sentinel alone
    }
    std::vector<const std::string *> places;
    {
        AllocationCount counted;
        for (int i = 0; i < 100; ++i)
            l.push_back(std::string(1, static_cast<char>('a' + i % 26)));
        // Blocks of 2, 2, 2, 3, 5, 7, 11, 16, 24 and 36 nodes: half the room so far.
        EXPECT_EQ(10, counted.count());
    }
    for (Common::list<std::string>::iterator it = l.begin(); it != l.end(); ++it)
        places.push_back(&*it);
    {
        AllocationCount counted;
        Common::list<std::string> copy(l);
        EXPECT_EQ(1, counted.count());
        EXPECT_EQ(100u, copy.size());
        EXPECT_EQ("a", *copy.begin());
    }
    {
        Common::list<std::string> assigned;
        assigned.push_back("x");
        AllocationCount counted;
        assigned = l; // its block holds two: the 99 more in one
        EXPECT_EQ(1, counted.count());
        EXPECT_EQ(100u, assigned.size());
    }
    // Erasing every other node and adding as many again allocates nothing,
    // and the nodes kept stay where they were.
    {
        AllocationCount counted;
        int index = 0;
        for (Common::list<std::string>::iterator it = l.begin(); it != l.end(); ++index) {
            if (index % 2 == 0)
                it = l.erase(it);
            else
                ++it;
        }
        for (int i = 0; i < 50; ++i)
            l.push_back("new");
        EXPECT_EQ(0, counted.count());
    }
    size_t at = 1;
    Common::list<std::string>::iterator it = l.begin();
    for (int i = 0; i < 50; ++i, ++it, at += 2)
        EXPECT_EQ(places[at], &*it);
    EXPECT_EQ(100u, l.size());
    EXPECT_EQ("new", *--l.end());
}

// A move hands the blocks over with the chain: the nodes stay where they
// are and are released once, with the list that holds them last; an
// assignment of a temporary frees the blocks the target had.
TEST(List, MovesCarryTheBlocks) {
    Tracked::alive = 0;
    {
        Common::list<Tracked> a;
        for (int i = 0; i < 10; ++i)
            a.push_back(Tracked(i));
        const Tracked *fifth = &*++ ++ ++ ++a.begin();
        Common::list<Tracked> b(std::move(a));
        EXPECT_EQ(fifth, &*++ ++ ++ ++b.begin());
        EXPECT_EQ(4, fifth->n);
        a.push_back(Tracked(99)); // the source starts afresh
        EXPECT_EQ(99, a.begin()->n);
        {
            AllocationCount counted;
            a = std::move(b);
            EXPECT_EQ(0, counted.count());
        }
        EXPECT_EQ(fifth, &*++ ++ ++ ++a.begin());
        EXPECT_EQ(10u, a.size());
        EXPECT_EQ(11, Tracked::alive); // ten elements and a's sentinel
    }
    EXPECT_EQ(0, Tracked::alive);
}

// An element whose copy fails leaves the list as it was and its room free.
TEST(List, AFailedCopyLeavesTheListWhole) {
    struct Fragile {
        int n;
        explicit Fragile(int v) : n(v) {}
        Fragile(const Fragile &o) : n(o.n) {
            if (o.n < 0)
                throw std::runtime_error("copy refused");
        }
        Fragile() : n(0) {}
    };
    Common::list<Fragile> l;
    l.push_back(Fragile(1));
    const Fragile bad(-1);
    EXPECT_THROW(l.push_back(bad), std::runtime_error);
    EXPECT_EQ(1u, l.size());
    l.push_back(Fragile(2));
    EXPECT_EQ(2, (++l.begin())->n);
    Common::list<Fragile> withBad;
    withBad.push_back(Fragile(3));
    withBad.begin()->n = -1;
    Common::list<Fragile> copy;
    EXPECT_THROW(copy = withBad, std::runtime_error);
    EXPECT_EQ(0u, copy.size());
    copy.push_back(Fragile(4));
    EXPECT_EQ(4, copy.begin()->n);
}

// Lists and their blocks go from thread to thread: each is built in one
// thread, moved or copied into another and released there, while other
// threads do the same with their own lists.
TEST(List, ListsMadeInOneThreadAreReleasedInAnother) {
    const int threads = 4;
    std::vector<Common::list<Common::list<std::string>>> made(threads);
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; ++t)
        makers.emplace_back([&made, t]() {
            for (int i = 0; i < 200; ++i) {
                Common::list<std::string> inner;
                for (int j = 0; j <= i % 7; ++j)
                    inner.push_back(std::string(20, static_cast<char>('a' + t)));
                if (i % 2 == 0)
                    made[t].push_back(std::move(inner));
                else
                    made[t].push_back(inner);
            }
        });
    for (std::thread &maker : makers)
        maker.join();
    std::vector<size_t> counted(threads, 0);
    std::vector<std::thread> takers;
    for (int t = 0; t < threads; ++t)
        takers.emplace_back([&made, &counted, t]() {
            Common::list<Common::list<std::string>> taken(std::move(made[(t + 1) % threads]));
            for (auto it = taken.begin(); it != taken.end(); ++it)
                counted[t] += it->size();
            taken.clear();
        });
    for (std::thread &taker : takers)
        taker.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(200u / 7 * 28 + (200 % 7) * (200 % 7 + 1) / 2, counted[t]) << t;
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

// Values made in place at the back after one reservation: a single block
// for the sentinel and all of them.
TEST(List, EmplacedValuesComeFromTheReservedRoom) {
    Common::list<std::string> l;
    {
        AllocationCount counted;
        l.reserve(3);
        l.emplace_back(std::size_t(20), 'a');
        l.emplace_back("b");
        l.emplace_back();
        // The block, and the first value's 20 characters.
        EXPECT_EQ(2, counted.count());
    }
    std::vector<std::string> values;
    for (Common::list<std::string>::iterator it = l.begin(); it != l.end(); ++it)
        values.push_back(*it);
    EXPECT_EQ((std::vector<std::string>{std::string(20, 'a'), "b", ""}), values);
}
