#include "sharedptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Base {
    static int destroyed;
    virtual ~Base() { ++destroyed; }
};
int Base::destroyed = 0;

struct Derived : Base {
    static int derivedDestroyed;
    ~Derived() override { ++derivedDestroyed; }
};
int Derived::derivedDestroyed = 0;

void resetSharedCounts() {
    Base::destroyed = 0;
    Derived::derivedDestroyed = 0;
}

// Holds the next link of a chain: releasing it from its destructor releases
// the rest of the chain.
struct Link : Base {
    Common::shared_ptr<Link> next;
};

TEST(SharedPtr, DefaultPointerIsNullWithItsOwnCount) {
    Common::shared_ptr<Base> p;
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(nullptr, p.get());
    EXPECT_EQ(1u, p.useCount());
    Common::shared_ptr<Base> q;
    EXPECT_NE(p.countBlock(), q.countBlock());
}

TEST(SharedPtr, CopiesCountAndReleaseOnlyAtTheLast) {
    resetSharedCounts();
    Common::shared_ptr<Base> p(new Base());
    {
        Common::shared_ptr<Base> copy(p);
        EXPECT_EQ(2u, p.useCount());
        EXPECT_EQ(p.countBlock(), copy.countBlock());
    }
    EXPECT_EQ(1u, p.useCount());
    EXPECT_EQ(0, Base::destroyed);

    // Self-assignment and assignment from a copy change no count.
    Common::shared_ptr<Base> &same = p;
    p = same;
    EXPECT_EQ(1u, p.useCount());
    Common::shared_ptr<Base> copy(p);
    p = copy;
    copy = p;
    EXPECT_EQ(2u, p.useCount());

    // Assigning a different pointer releases the old object at its last owner.
    Common::shared_ptr<Base> other(new Base());
    copy = other;
    EXPECT_EQ(1u, p.useCount());
    EXPECT_EQ(2u, other.useCount());
    EXPECT_EQ(0, Base::destroyed);
    p = other;
    EXPECT_EQ(1, Base::destroyed);
    EXPECT_EQ(3u, other.useCount());
}

TEST(SharedPtr, BaseConversionSharesTheCount) {
    resetSharedCounts();
    {
        Common::shared_ptr<Base> base;
        {
            Common::shared_ptr<Derived> derived(new Derived());
            base = derived;
            EXPECT_EQ(derived.countBlock(), base.countBlock());
            EXPECT_EQ(2u, base.useCount());
            Common::shared_ptr<Base> converted(derived);
            EXPECT_EQ(3u, derived.useCount());
            EXPECT_TRUE(converted == derived);
        }
        EXPECT_EQ(1u, base.useCount());
        EXPECT_EQ(0, Base::destroyed);
    }
    EXPECT_EQ(1, Derived::derivedDestroyed);
    EXPECT_EQ(1, Base::destroyed);
}

TEST(SharedPtr, TextIsAddressAndCountInHex) {
    // A count block of no owner yet, joined twice; nothing is freed at the
    // fake address (no deleter), only the block.
    Common::SharedCount *block = new Common::SharedCount{0, nullptr, nullptr};
    int *fake = reinterpret_cast<int *>(static_cast<uintptr_t>(0x1000));
    Common::shared_ptr<int> first(fake, block);
    Common::shared_ptr<int> second(first);
    EXPECT_EQ("1000:2", first.toString());

    Common::shared_ptr<Base> real(new Base());
    char expected[255];
    std::snprintf(expected, sizeof(expected), "%llx:%lx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(real.get())), 1ul);
    EXPECT_EQ(expected, real.toString());
    Common::shared_ptr<Base> copies[17];
    for (Common::shared_ptr<Base> &c : copies)
        c = real;
    EXPECT_EQ(std::string(expected, std::string(expected).size() - 1) + "12", real.toString());
    EXPECT_EQ("0:1", Common::shared_ptr<Base>().toString());
}

TEST(SharedPtr, JoiningSwappingArraysAndChains) {
    resetSharedCounts();
    Common::shared_ptr<Base> owner(new Base());
    Common::shared_ptr<Base> joined(owner.get(), owner.countBlock());
    EXPECT_EQ(2u, owner.useCount());

    Common::shared_ptr<Base> other(new Base());
    Common::SharedCount *ownerCount = owner.countBlock();
    owner.swap(other);
    EXPECT_EQ(ownerCount, other.countBlock());
    EXPECT_EQ(2u, other.useCount());
    EXPECT_EQ(1u, owner.useCount());

    // A new[] buffer goes back with delete[] (the sanitizer checks the pairing).
    Common::shared_ptr<unsigned char> buffer(new unsigned char[64](), Common::ArrayForm());
    Common::shared_ptr<unsigned char> bufferCopy(buffer);
    EXPECT_EQ(2u, buffer.useCount());

    {
        Common::shared_ptr<Link> head(new Link());
        head->next = Common::shared_ptr<Link>(new Link());
        head->next->next = Common::shared_ptr<Link>(new Link());
    }
    EXPECT_EQ(3, Base::destroyed);
}

} // namespace
