#include "blockpool.h"

#include "any.h"
#include "list.h"
#include "sharedptr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Too large for a cell's own room: held on the heap.
struct Wide {
    char bytes[100];
};

} // namespace

namespace Common {
template <> struct AnyTraits<Wide> {
    static std::string toString(const Wide &w) { return std::string(w.bytes, 3); }
    static bool equals(const Wide &a, const Wide &b) {
        return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
    }
};
} // namespace Common

namespace {

using Common::poolAllocate;
using Common::poolKeptBlocks;
using Common::poolRelease;

TEST(BlockPoolTest, AReleasedBlockServesTheNextRequestOfItsSizeClass) {
    // The first request arms the thread's pool.
    poolRelease(poolAllocate(40), 40);
    void *first = poolAllocate(40);
    const std::size_t kept = poolKeptBlocks();
    poolRelease(first, 40);
    EXPECT_EQ(kept + 1, poolKeptBlocks());
    // 33 to 48 bytes share the class; the block is whole for the largest.
    void *again = poolAllocate(48);
    EXPECT_EQ(first, again);
    EXPECT_EQ(kept, poolKeptBlocks());
    std::memset(again, 0x5a, 48);
    // Another class does not take it.
    poolRelease(again, 33);
    void *other = poolAllocate(64);
    EXPECT_NE(again, other);
    poolRelease(other, 64);
    EXPECT_LE(2u, poolKeptBlocks());
    Common::poolReleaseKept();
    EXPECT_EQ(0u, poolKeptBlocks());
}

TEST(BlockPoolTest, ManyKeptBlocksComeBackLastFirstAndWhole) {
    // More blocks than a stack's first room, so that it grows while it holds
    // blocks; then once more after the pool let go of everything.
    for (int pass = 0; pass < 2; ++pass) {
        Common::poolReleaseKept();
        std::vector<unsigned char *> blocks;
        for (int i = 0; i < 300; ++i) {
            unsigned char *block = static_cast<unsigned char *>(poolAllocate(96));
            std::memset(block, i & 0xff, 96);
            blocks.push_back(block);
        }
        for (unsigned char *block : blocks)
            poolRelease(block, 96);
        EXPECT_EQ(300u, poolKeptBlocks());
        for (std::size_t i = blocks.size(); i-- > 0;) {
            unsigned char *again = static_cast<unsigned char *>(poolAllocate(81));
            ASSERT_EQ(blocks[i], again) << i;
            std::memset(again, 0xee, 96);
        }
        EXPECT_EQ(0u, poolKeptBlocks());
        for (unsigned char *block : blocks)
            poolRelease(block, 96);
    }
    Common::poolReleaseKept();
    EXPECT_EQ(0u, poolKeptBlocks());
}

TEST(BlockPoolTest, LargeAndEmptyRequestsGoToTheHeap) {
    const std::size_t kept = poolKeptBlocks();
    for (std::size_t size : {std::size_t(0), std::size_t(1025), std::size_t(1) << 20}) {
        void *block = poolAllocate(size);
        ASSERT_NE(nullptr, block);
        if (size > 0)
            std::memset(block, 1, size);
        poolRelease(block, size);
        EXPECT_EQ(kept, poolKeptBlocks()) << size;
    }
    poolRelease(nullptr, 16);
    EXPECT_EQ(kept, poolKeptBlocks());
}

TEST(BlockPoolTest, AContainersStorageComesFromThePoolUpToItsLargestClass) {
    Common::poolReleaseKept();
    poolRelease(poolAllocate(16), 16);
    const std::size_t kept = poolKeptBlocks();
    const int *small = nullptr;
    {
        std::vector<int, Common::PoolAllocator<int>> numbers;
        numbers.reserve(8);
        numbers.assign({1, 2, 3});
        small = numbers.data();
    }
    // The storage of 8 ints went back to the pool and serves the next
    // container of that size, of another element type too.
    EXPECT_EQ(kept + 1, poolKeptBlocks());
    {
        std::vector<char, Common::PoolAllocator<char>> bytes;
        bytes.reserve(32);
        EXPECT_EQ(static_cast<const void *>(small), static_cast<const void *>(bytes.data()));
        EXPECT_EQ(kept, poolKeptBlocks());
        // Grown past the largest class: its room is the heap's, and only the
        // storage it left behind within the classes is kept.
        bytes.assign(5000, 'x');
        EXPECT_EQ(kept + 1, poolKeptBlocks());
        EXPECT_EQ('x', bytes[4999]);
    }
    EXPECT_EQ(kept + 1, poolKeptBlocks());
    EXPECT_TRUE(Common::PoolAllocator<int>() == Common::PoolAllocator<char>());
    Common::poolReleaseKept();
}

TEST(BlockPoolTest, BlocksTakenOnOneThreadAndReleasedOnAnotherStayUsable) {
    // Nodes, maps and texts made on one thread and dropped on another, as a
    // decoded tree is when a report hands it over: each block joins the
    // releasing thread's lists and the thread frees them when it ends.
    std::vector<Common::shared_ptr<std::string>> made;
    Common::list<Common::Any> values;
    for (int i = 0; i < 200; ++i) {
        made.push_back(Common::make_shared<std::string>(std::string(40, char('a' + i % 26))));
        Wide wide;
        std::memset(wide.bytes, 'a' + i % 26, sizeof wide.bytes);
        values.push_back(Common::Any(wide));
    }
    int unreadable = 0;
    std::thread other([&made, &values, &unreadable] {
        for (int round = 0; round < 3; ++round) {
            // What this thread releases it takes again.
            std::vector<Common::shared_ptr<std::string>> local;
            for (int i = 0; i < 100; ++i)
                local.push_back(Common::make_shared<std::string>(std::string(30, 'x')));
        }
        // This thread's blocks, taken and released, spoilt none of the others.
        int i = 0;
        for (Common::list<Common::Any>::iterator it = values.begin(); it != values.end(); ++it, ++i)
            if (*made[i] != std::string(40, char('a' + i % 26)) ||
                it->toString() != std::string(3, char('a' + i % 26)))
                ++unreadable;
        made.clear();
        Common::list<Common::Any> taken(std::move(values));
        taken.clear();
    });
    other.join();
    EXPECT_EQ(0, unreadable);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(values.empty());
    // This thread's own pool still serves.
    Common::shared_ptr<std::string> after = Common::make_shared<std::string>("after");
    EXPECT_EQ("after", *after);
}

TEST(BlockPoolTest, ManyThreadsAtOnceKeepTheirOwnBlocks) {
    std::vector<std::thread> threads;
    std::vector<int> sums(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &sums] {
            for (int round = 0; round < 50; ++round) {
                Common::list<Common::shared_ptr<int>> held;
                for (int i = 0; i < 40; ++i)
                    held.push_back(Common::make_shared<int>(i + t));
                for (Common::list<Common::shared_ptr<int>>::iterator it = held.begin();
                     it != held.end(); ++it)
                    sums[t] += **it;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(50 * (780 + 40 * t), sums[t]);
}

// --- the arena scopes ---------------------------------------------------------------

TEST(BlockPoolTest, AnArenaScopeHandsOutBlocksOneAfterAnother) {
    std::thread([] {
        void *before = poolAllocate(40);
        std::vector<std::pair<void *, std::size_t>> taken;
        void *large = nullptr;
        {
            Common::PoolArenaScope scope;
            {
                Common::PoolArenaScope inner; // nested: the same chunk
                taken.emplace_back(poolAllocate(40), 40);
            }
            taken.emplace_back(poolAllocate(33), 33);
            taken.emplace_back(poolAllocate(100), 100);
            large = poolAllocate(4096);
        }
        void *after = poolAllocate(40);
        // Each block follows the one before it, at its size rounded up to 16.
        const char *first = static_cast<char *>(taken[0].first);
        EXPECT_EQ(first + 48, taken[1].first);
        EXPECT_EQ(first + 96, taken[2].first);
        for (const auto &block : taken) {
            EXPECT_TRUE(Common::poolArenaHolds(block.first));
            std::memset(block.first, 0x5a, block.second);
        }
        // Outside the scope, and beyond the pool's classes, the pool and the heap serve.
        EXPECT_FALSE(Common::poolArenaHolds(before));
        EXPECT_FALSE(Common::poolArenaHolds(after));
        EXPECT_FALSE(Common::poolArenaHolds(large));
        // A released arena block joins no stack of the pool.
        const std::size_t kept = poolKeptBlocks();
        for (const auto &block : taken)
            poolRelease(block.first, block.second);
        EXPECT_EQ(kept, poolKeptBlocks());
        poolRelease(large, 4096);
        poolRelease(before, 40);
        poolRelease(after, 40);
    }).join();
}

TEST(BlockPoolTest, AnArenaChunkGoesBackWhenItsLastBlockIsReleasedOnAnyThread) {
    const std::size_t before = Common::poolArenaChunksInUse();
    // About five chunks of blocks, made in one scope on one thread, released
    // in a scrambled order on another while the first goes on taking blocks
    // in a new scope.
    std::vector<void *> taken;
    std::thread maker([&taken] {
        Common::PoolArenaScope scope;
        for (int i = 0; i < 160; ++i) {
            taken.push_back(poolAllocate(1024));
            std::memset(taken.back(), i, 1024);
        }
    });
    maker.join();
    EXPECT_LE(before + 5, Common::poolArenaChunksInUse());
    // The bytes of every block are still its own.
    int spoilt = 0;
    for (int i = 0; i < 160; ++i)
        if (static_cast<unsigned char *>(taken[i])[1023] != static_cast<unsigned char>(i))
            ++spoilt;
    EXPECT_EQ(0, spoilt);
    std::vector<void *> scrambled;
    for (int i = 0; i < 160; ++i)
        scrambled.push_back(taken[(i * 37) % 160]);
    std::vector<std::uintptr_t> again;
    std::thread releaser([&scrambled] {
        for (void *block : scrambled)
            poolRelease(block, 1024);
    });
    std::thread taker([&again] {
        Common::PoolArenaScope scope;
        std::vector<void *> mine;
        for (int i = 0; i < 200; ++i)
            mine.push_back(poolAllocate(48));
        for (void *block : mine)
            again.push_back(reinterpret_cast<std::uintptr_t>(block));
        for (void *block : mine)
            poolRelease(block, 48);
    });
    releaser.join();
    taker.join();
    // Every chunk came back, both threads' last ones when they ended.
    EXPECT_EQ(before, Common::poolArenaChunksInUse());
    // A chunk given back serves the next scope.
    std::vector<std::uintptr_t> chunks;
    for (void *block : taken)
        chunks.push_back(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(32767));
    for (std::uintptr_t block : again)
        chunks.push_back(block & ~std::uintptr_t(32767));
    std::thread reuser([&chunks] {
        Common::PoolArenaScope scope;
        void *block = poolAllocate(16);
        const std::uintptr_t chunk =
            reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(32767);
        EXPECT_NE(chunks.end(), std::find(chunks.begin(), chunks.end(), chunk));
        poolRelease(block, 16);
    });
    reuser.join();
    EXPECT_EQ(before, Common::poolArenaChunksInUse());
}

TEST(BlockPoolTest, ATreeMadeInAnArenaScopeOutlivesItAndIsReleasedElsewhere) {
    const std::size_t before = Common::poolArenaChunksInUse();
    Common::list<Common::shared_ptr<Common::list<Common::Any>>> tree;
    std::thread([&tree] {
        for (int node = 0; node < 300; ++node) {
            Common::shared_ptr<Common::list<Common::Any>> values;
            {
                Common::PoolArenaScope scope;
                values = Common::make_shared<Common::list<Common::Any>>();
                values->push_back(Common::Any(std::string(40, char('a' + node % 26))));
                values->push_back(Common::Any(node));
            }
            // The list that holds the nodes keeps room of its own: not from the arena.
            tree.push_back(values);
        }
    }).join();
    int wrong = 0, node = 0;
    for (Common::list<Common::shared_ptr<Common::list<Common::Any>>>::iterator it = tree.begin();
         it != tree.end(); ++it, ++node) {
        if (!Common::poolArenaHolds(it->get()) ||
            (*it)->begin()->toString() != std::string(40, char('a' + node % 26)))
            ++wrong;
    }
    EXPECT_EQ(0, wrong);
    tree.clear();
    EXPECT_EQ(before, Common::poolArenaChunksInUse());
}

} // namespace
