#include "exchangeorder.h"
#include "list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The reference: the exchange sort's own passes, each pass one pair shorter,
// a pair swapped unless before(first, second).
template <typename T, typename Before>
std::vector<T> exchangePasses(std::vector<T> values, Before before) {
    for (size_t n = values.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i)
            if (!before(values[i], values[i + 1]))
                std::swap(values[i], values[i + 1]);
    return values;
}

// Before by key paths: at the first level where one path ends or the keys
// differ, a path that ends keeps the pair, else the smaller key goes first.
bool pathBefore(const Common::ExchangeKeyPath &a, const Common::ExchangeKeyPath &b, size_t levels) {
    for (size_t level = 0; level < levels; ++level) {
        if (a.size() <= level || b.size() <= level)
            return true;
        if (a[level] != b[level])
            return a[level] < b[level];
    }
    return false;
}

std::vector<size_t> referenceOrder(const std::vector<Common::ExchangeKeyPath> &paths,
                                   size_t levels) {
    std::vector<size_t> indices(paths.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    return exchangePasses(
        indices, [&](size_t a, size_t b) { return pathBefore(paths[a], paths[b], levels); });
}

TEST(ExchangeOrder, EqualKeysEndWhereThePassesLeaveThem) {
    struct Row {
        std::vector<long long> keys;
        std::vector<size_t> order;
    };
    const Row rows[] = {
        {{}, {}},
        {{5}, {0}},
        {{1, 1}, {1, 0}},
        {{1, 1, 1}, {2, 1, 0}},
        // Not their input order reversed: the larger key between them moves
        // the first 0 behind the second.
        {{2, 0, 1, 0, 2}, {1, 3, 2, 4, 0}},
        {{0, 0, 1}, {0, 1, 2}},
    };
    for (const Row &row : rows) {
        std::vector<Common::ExchangeKeyPath> paths;
        for (long long key : row.keys)
            paths.push_back({key});
        EXPECT_EQ(row.order, Common::exchangeSortOrder(paths, 1))
            << ::testing::PrintToString(row.keys);
        EXPECT_EQ(row.order, referenceOrder(paths, 1));
    }
}

// Random lists of up to three levels, keys from small ranges (many equal)
// and paths cut short at random (elements that keep every pair they meet at
// that level): the order is the passes' order.
TEST(ExchangeOrder, RandomKeyPathsGiveThePassesOrder) {
    std::mt19937 random(68);
    for (int round = 0; round < 4000; ++round) {
        const size_t levels = size_t(random() % 4);
        const size_t count = size_t(random() % 14);
        const long long range = 1 + static_cast<long long>(random() % 4);
        std::vector<Common::ExchangeKeyPath> paths(count);
        for (Common::ExchangeKeyPath &path : paths)
            for (size_t level = 0; level < levels && random() % 6 != 0; ++level)
                path.push_back(static_cast<long long>(random() % range));
        ASSERT_EQ(referenceOrder(paths, levels), Common::exchangeSortOrder(paths, levels))
            << "round " << round;
    }
}

TEST(ExchangeOrder, LongListsOfFewKeys) {
    std::mt19937 random(7);
    for (size_t count : {200u, 1000u}) {
        std::vector<Common::ExchangeKeyPath> paths(count);
        for (Common::ExchangeKeyPath &path : paths)
            path = {static_cast<long long>(random() % 5), static_cast<long long>(random() % 3)};
        EXPECT_EQ(referenceOrder(paths, 2), Common::exchangeSortOrder(paths, 2)) << count;
    }
}

// The list's sort by a predicate against the passes (the list's own and the
// reference above) on random lists, equal keys many.
TEST(ExchangeOrder, ListSortGivesTheExchangeSortsOrder) {
    typedef std::pair<int, int> Entry; // key, input place
    const auto byKey = [](const Entry &a, const Entry &b) { return a.first < b.first; };
    std::mt19937 random(1);
    for (int round = 0; round < 2000; ++round) {
        const size_t count = size_t(random() % 40);
        std::vector<Entry> entries;
        Common::list<Entry> sorted, passes;
        for (size_t i = 0; i < count; ++i) {
            entries.push_back(Entry(int(random() % 6), int(i)));
            sorted.push_back(entries.back());
            passes.push_back(entries.back());
        }
        sorted.sort(byKey);
        passes.exchangeSort(byKey);
        const std::vector<Entry> expected = exchangePasses(entries, byKey);
        std::vector<Entry> got, gotPasses;
        for (Common::list<Entry>::iterator it = sorted.begin(); it != sorted.end(); ++it)
            got.push_back(*it);
        for (Common::list<Entry>::iterator it = passes.begin(); it != passes.end(); ++it)
            gotPasses.push_back(*it);
        ASSERT_EQ(expected, got) << "round " << round;
        ASSERT_EQ(expected, gotPasses) << "round " << round;
    }
}

TEST(ExchangeOrder, ListSortKeepsItsNodes) {
    Common::list<std::string> l;
    for (const char *text : {"c", "a", "b"})
        l.push_back(text);
    Common::list<std::string>::iterator first = l.begin();
    l.sort([](const std::string &a, const std::string &b) { return a < b; });
    EXPECT_TRUE(first == l.begin());
    EXPECT_EQ("a", *first);
}

} // namespace
