#include "stack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Takes every element, front first.
std::vector<unsigned short> takeAll(Common::stack<unsigned short> &stack) {
    std::vector<unsigned short> taken;
    while (!stack.empty()) {
        taken.push_back(stack.front());
        stack.pop();
    }
    return taken;
}

} // namespace

// First in, first out, also when puts and takes alternate; an empty stack
// reads a default element and stays empty when popped; a copy is its own.
TEST(Stack, HandsOutItsElementsInTheOrderTheyWerePut) {
    Common::stack<unsigned short> stack;
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(0u, stack.size());
    EXPECT_EQ(0u, stack.front());
    stack.pop();
    EXPECT_TRUE(stack.empty());

    stack.push(5);
    stack.push(3);
    stack.push(9);
    EXPECT_EQ(3u, stack.size());
    EXPECT_EQ(5u, stack.front());
    stack.pop();
    stack.push(1);

    Common::stack<unsigned short> copy(stack);
    EXPECT_EQ(std::vector<unsigned short>({3, 9, 1}), takeAll(stack));
    EXPECT_EQ(0u, stack.size());
    EXPECT_EQ(std::vector<unsigned short>({3, 9, 1}), takeAll(copy));

    const Common::Convertible &convertible = stack;
    EXPECT_EQ("", convertible.toString());
}

// A taken element is released at once, the rest with the stack.
TEST(Stack, ReleasesTakenElementsAndTheRestWithIt) {
    const std::shared_ptr<int> held = std::make_shared<int>(7);
    {
        Common::stack<std::shared_ptr<int>> stack;
        for (int i = 0; i < 3; ++i)
            stack.push(held);
        EXPECT_EQ(4, held.use_count());
        stack.pop();
        EXPECT_EQ(3, held.use_count());
    }
    EXPECT_EQ(1, held.use_count());
}
