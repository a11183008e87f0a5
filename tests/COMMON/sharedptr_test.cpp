#include "sharedptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

// The null pointer's own block is made only when it is shared: copies,
// assignments from it and a look at the block see the counts they always
// did; one assigned over, or destroyed, before that never had a block.
TEST(SharedPtr, NullPointerMakesItsCountWhenShared) {
    Common::shared_ptr<Base> p;
    EXPECT_EQ("0:1", p.toString());
    {
        Common::shared_ptr<Base> copy(p);
        EXPECT_EQ(2u, p.useCount());
        EXPECT_EQ(2u, copy.useCount());
        EXPECT_EQ(p.countBlock(), copy.countBlock());
        EXPECT_EQ("0:2", copy.toString());
        Common::shared_ptr<Base> assigned;
        assigned = p;
        EXPECT_EQ(3u, p.useCount());
        EXPECT_EQ(p.countBlock(), assigned.countBlock());
        assigned = assigned;
        EXPECT_EQ(3u, p.useCount());
    }
    EXPECT_EQ(1u, p.useCount());

    resetSharedCounts();
    Common::shared_ptr<Base> owner(new Base());
    Common::shared_ptr<Base> later;
    later = owner;
    EXPECT_EQ(owner.countBlock(), later.countBlock());
    EXPECT_EQ(2u, owner.useCount());
    // Assigning a fresh null over an owner releases it, and shares the
    // null's new block.
    Common::shared_ptr<Base> empty;
    owner = empty;
    later = empty;
    EXPECT_EQ(1, Base::destroyed);
    EXPECT_EQ(3u, empty.useCount());
    Common::shared_ptr<Derived> derivedNull;
    Common::shared_ptr<Base> converted(derivedNull);
    EXPECT_EQ(derivedNull.countBlock(), converted.countBlock());
    EXPECT_EQ(2u, derivedNull.useCount());
}

// Each pointer is shared in a thread of its own (the count is not atomic:
// one thread at a time per pointer); a null one's block, made there, and the
// owned objects are released later in the main thread.
TEST(SharedPtr, NullAndOwningPointersSharedInOtherThreads) {
    resetSharedCounts();
    std::vector<Common::shared_ptr<Base>> handed;
    for (int i = 0; i < 8; ++i)
        handed.push_back(i % 2 == 0 ? Common::shared_ptr<Base>(new Base())
                                    : Common::shared_ptr<Base>());
    std::vector<Common::shared_ptr<Base>> kept(handed.size());
    std::vector<unsigned long long> counts(handed.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < handed.size(); ++i)
        threads.emplace_back([&handed, &kept, &counts, i]() {
            Common::shared_ptr<Base> local;
            local = handed[i];
            kept[i] = local;
            counts[i] = local.useCount();
        });
    for (std::thread &t : threads)
        t.join();
    for (size_t i = 0; i < handed.size(); ++i) {
        EXPECT_EQ(3u, counts[i]) << i;
        EXPECT_EQ(2u, handed[i].useCount()) << i;
        EXPECT_EQ(handed[i].countBlock(), kept[i].countBlock()) << i;
    }
    handed.clear();
    EXPECT_EQ(0, Base::destroyed);
    kept.clear();
    EXPECT_EQ(4, Base::destroyed);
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

// A made object: one allocation for the count and the object, the
// arguments forwarded, shared and converted as any other, destroyed (through
// its own type) once at the last owner; a constructor that throws frees the
// allocation.
TEST(SharedPtr, MadeObjectsShareOneAllocationWithTheirCount) {
    resetSharedCounts();
    {
        Common::shared_ptr<Base> base;
        {
            Common::shared_ptr<Derived> made = Common::make_shared<Derived>();
            const unsigned char *object = reinterpret_cast<const unsigned char *>(made.get());
            const unsigned char *count = reinterpret_cast<const unsigned char *>(made.countBlock());
            EXPECT_EQ(1u, made.useCount());
            EXPECT_TRUE(object > count && object < count + 64); // beside its count
            base = made;
            EXPECT_EQ(2u, base.useCount());
        }
        EXPECT_EQ(0, Base::destroyed);
        EXPECT_EQ(1u, base.useCount());
    }
    EXPECT_EQ(1, Derived::derivedDestroyed);
    EXPECT_EQ(1, Base::destroyed);

    Common::shared_ptr<std::string> text = Common::make_shared<std::string>(40, 'x');
    EXPECT_EQ(std::string(40, 'x'), *text);
    std::string moved(50, 'm');
    const char *buffer = moved.data();
    Common::shared_ptr<std::string> taken = Common::make_shared<std::string>(std::move(moved));
    EXPECT_EQ(buffer, taken->data());
    taken = text;
    EXPECT_EQ(2u, text.useCount());

    struct Refuses {
        explicit Refuses(int) { throw std::runtime_error("refused"); }
    };
    EXPECT_THROW(Common::make_shared<Refuses>(1), std::runtime_error);
}

// Made objects in chains and across threads: each chain made in a thread of
// its own beside the others and released in another, the last owner of its
// head freeing the whole chain.
TEST(SharedPtr, MadeObjectsReleasedInOtherThreads) {
    resetSharedCounts();
    std::vector<Common::shared_ptr<Link>> chains(4);
    std::vector<std::thread> makers;
    for (size_t i = 0; i < chains.size(); ++i)
        makers.emplace_back([&chains, i]() {
            for (int k = 0; k < 100; ++k) {
                Common::shared_ptr<Link> head = Common::make_shared<Link>();
                head->next = chains[i];
                chains[i] = head;
            }
        });
    for (std::thread &t : makers)
        t.join();
    // One releaser at a time: the destruction count is shared.
    for (size_t i = 0; i < chains.size(); ++i)
        std::thread([&chains, i]() { chains[i] = Common::shared_ptr<Link>(); }).join();
    EXPECT_EQ(400, Base::destroyed);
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
