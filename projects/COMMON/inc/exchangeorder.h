#ifndef VARDEX_COMMON_EXCHANGEORDER_H
#define VARDEX_COMMON_EXCHANGEORDER_H

#include <cstddef>
#include <vector>

namespace Common {

// The path of keys an element is ordered by, compared level by level from
// the first. A path shorter than the levels compared ends where the element
// has no key of that level.
typedef std::vector<long long> ExchangeKeyPath;

// The order in which the exchange sort leaves the elements: passes over the
// adjacent pairs, each pass one pair shorter than the one before, that swap a
// pair unless its first element belongs before the second. Here a belongs
// before b when, at the first level where their keys differ or one of them
// has none, one of them has none (such a pair always stays) or a's key is the
// smaller; two elements with the same keys at every level (up to levels) are
// swapped whenever they meet, so where they end depends on all the elements
// around them. Computed without the passes, in O(n log n) for each level.
// Returns the indices of paths in the order the sort leaves them.
std::vector<size_t> exchangeSortOrder(const std::vector<ExchangeKeyPath> &paths, size_t levels);

} // namespace Common

#endif
