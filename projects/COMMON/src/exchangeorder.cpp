// The exchange sort's order without its passes.
//
// How the passes treat the elements of one key K, seen from them: smaller
// elements never change their order among themselves, and which of the larger
// ones is which does not matter either, only where the larger ones stand.
// Each pass carries the first element of K at the front (the elements of K
// before the first larger element, the leading block) one step of its own
// order further, stops before the first larger element, and that larger
// element is carried to the end of the pass, so the elements of K behind it
// join the leading block. Once no larger element is left, the passes sort the
// leading block by itself. With equal keys a pass over the block moves its
// first element to its end; with keys of a further level it is a pass of the
// same kind over the block at that level, where every pass a larger element
// made counts as one more larger element. An element without a key at a
// level never moves among the elements that tie with it above that level:
// it splits them into blocks sorted each by itself, each with the passes
// after its last element and one more pass for every element behind it.
#include "exchangeorder.h"

#include <algorithm>

namespace Common {

namespace {

// Counts over positions 0..n-1 (a binary indexed tree).
class PositionCounts {
public:
    explicit PositionCounts(size_t n) : m_tree(n + 1, 0) {}

    void add(size_t position, long long amount) {
        for (size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += amount;
    }
    // The sum over positions [0, end).
    long long before(size_t end) const {
        long long sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    // The sum over positions [from, to).
    long long between(size_t from, size_t to) const { return before(to) - before(from); }
    // With counts of 0 and 1: the position holding the 1 of the given rank
    // (from 0).
    size_t nth(long long rank) const {
        size_t position = 0;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2)
            if (position + step < m_tree.size() && m_tree[position + step] <= rank) {
                position += step;
                rank -= m_tree[position];
            }
        return position;
    }

private:
    std::vector<long long> m_tree;
};

// Members of equal keys: larger[i] larger elements stand between members
// i - 1 and i, trailing behind the last. Each larger element rotates the
// block gathered so far by one; the sort then reverses it. The block is kept
// as a ring with a start, each member going in just before the start.
std::vector<size_t> exchangeTies(const std::vector<size_t> &members,
                                 const std::vector<unsigned long long> &larger,
                                 unsigned long long trailing) {
    const size_t count = members.size();
    std::vector<size_t> at(count);
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            start = size_t((start + larger[i] % i) % i);
        at[i] = start;
        start = (start + 1) % (i + 1);
    }
    if (count > 0)
        start = size_t((start + trailing % count) % count);
    // The ring's places: the member put in last takes its place first.
    std::vector<size_t> ring(count);
    PositionCounts free(count);
    for (size_t i = 0; i < count; ++i)
        free.add(i, 1);
    for (size_t i = count; i-- > 0;) {
        const size_t place = free.nth(static_cast<long long>(at[i]));
        ring[place] = members[i];
        free.add(place, -1);
    }
    std::vector<size_t> order(count);
    for (size_t k = 0; k < count; ++k)
        order[k] = ring[(start + 2 * count - 1 - k) % count];
    return order;
}

class ExchangeOrder {
public:
    ExchangeOrder(const std::vector<ExchangeKeyPath> &paths, size_t levels)
        : m_paths(paths), m_levels(levels) {}

    // The order of members (indices of paths, in list order) at the level,
    // with larger and trailing as for exchangeTies.
    std::vector<size_t> solve(size_t level, const std::vector<size_t> &members,
                              const std::vector<unsigned long long> &larger,
                              unsigned long long trailing) const {
        if (level >= m_levels)
            return exchangeTies(members, larger, trailing);
        const size_t count = members.size();
        // Larger elements behind each member.
        std::vector<unsigned long long> behind(count + 1, trailing);
        for (size_t i = count; i-- > 1;)
            behind[i - 1] = behind[i] + larger[i];
        std::vector<size_t> order;
        order.reserve(count);
        size_t first = 0;
        for (size_t i = 0; i <= count; ++i) {
            if (i < count && hasKey(members[i], level))
                continue;
            if (i > first)
                solveBlock(level, members, larger, first, i, behind[i - 1] + (count - i), order);
            if (i < count)
                order.push_back(members[i]);
            first = i + 1;
        }
        return order;
    }

private:
    bool hasKey(size_t member, size_t level) const { return m_paths[member].size() > level; }
    long long key(size_t member, size_t level) const { return m_paths[member][level]; }

    // Members [first, end) all with a key at the level, trailing larger
    // elements behind them: each key's members in turn, smallest key first,
    // ordered at the next level.
    void solveBlock(size_t level, const std::vector<size_t> &members,
                    const std::vector<unsigned long long> &larger, size_t first, size_t end,
                    unsigned long long trailing, std::vector<size_t> &order) const {
        const size_t count = end - first;
        // Larger elements before each position, counted from the block's start.
        std::vector<unsigned long long> passed(count, 0);
        for (size_t i = 1; i < count; ++i)
            passed[i] = passed[i - 1] + larger[first + i];
        // Filled as it is made: g++ 14 takes a zeroed vector of this size,
        // inlined here, for a write out of its bounds (-Warray-bounds).
        std::vector<size_t> byKey;
        byKey.reserve(count);
        for (size_t i = 0; i < count; ++i)
            byKey.push_back(i);
        std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) {
            return key(members[first + a], level) < key(members[first + b], level);
        });
        // The runs of one key, largest first: the members of larger keys are
        // marked once their own run is done.
        std::vector<std::vector<size_t>> runs;
        PositionCounts marked(count);
        size_t runEnd = count;
        while (runEnd > 0) {
            size_t runStart = runEnd - 1;
            const long long value = key(members[first + byKey[runStart]], level);
            while (runStart > 0 && key(members[first + byKey[runStart - 1]], level) == value)
                --runStart;
            std::vector<size_t> runMembers;
            std::vector<unsigned long long> runLarger;
            for (size_t k = runStart; k < runEnd; ++k) {
                const size_t position = byKey[k];
                unsigned long long before = 0;
                if (!runMembers.empty()) {
                    const size_t previous = byKey[k - 1];
                    before =
                        passed[position] - passed[previous] +
                        static_cast<unsigned long long>(marked.between(previous + 1, position));
                }
                runMembers.push_back(members[first + position]);
                runLarger.push_back(before);
            }
            const size_t last = byKey[runEnd - 1];
            const unsigned long long runTrailing =
                passed[count - 1] - passed[last] +
                static_cast<unsigned long long>(marked.between(last + 1, count)) + trailing;
            runs.push_back(solve(level + 1, runMembers, runLarger, runTrailing));
            for (size_t k = runStart; k < runEnd; ++k)
                marked.add(byKey[k], 1);
            runEnd = runStart;
        }
        for (size_t r = runs.size(); r-- > 0;)
            order.insert(order.end(), runs[r].begin(), runs[r].end());
    }

    const std::vector<ExchangeKeyPath> &m_paths;
    const size_t m_levels;
};

} // namespace

std::vector<size_t> exchangeSortOrder(const std::vector<ExchangeKeyPath> &paths, size_t levels) {
    std::vector<size_t> members(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        members[i] = i;
    const std::vector<unsigned long long> larger(paths.size(), 0);
    return ExchangeOrder(paths, levels).solve(0, members, larger, 0);
}

} // namespace Common
