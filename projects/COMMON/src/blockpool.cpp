#include "blockpool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Common {

namespace {

const std::size_t POOL_STEP = 16;
const std::size_t POOL_CLASSES = 64; // blocks of up to 1 KiB
// What one thread keeps at most, so that a burst of releases does not stay
// out of the heap for good.
const std::size_t POOL_KEPT_BYTES = std::size_t(8) << 20;

struct PoolBlock {
    PoolBlock *next;
};

// Plain data, zero at thread start and never destroyed, so that it can still
// be read by releases made while the thread's (or the program's) objects are
// destroyed; the reaper below frees the blocks and marks the pool closed.
struct PoolState {
    PoolBlock *free[POOL_CLASSES];
    std::size_t keptBytes;
    std::size_t keptBlocks;
    bool reaperArmed;
    bool closed;
};

thread_local PoolState t_pool;

#if defined(__SANITIZE_ADDRESS__)
// A kept block is unreadable but for its link, which only the pool touches.
void poolHide(PoolBlock *block, std::size_t size) { __asan_poison_memory_region(block, size); }
void poolShow(PoolBlock *block, std::size_t size) { __asan_unpoison_memory_region(block, size); }
#else
void poolHide(PoolBlock *, std::size_t) {}
void poolShow(PoolBlock *, std::size_t) {}
#endif

void poolFreeKept(PoolState &pool) noexcept {
    for (std::size_t c = 0; c < POOL_CLASSES; ++c) {
        const std::size_t size = (c + 1) * POOL_STEP;
        PoolBlock *block = pool.free[c];
        while (block != nullptr) {
            poolShow(block, size);
            PoolBlock *next = block->next;
            ::operator delete(block);
            block = next;
        }
        pool.free[c] = nullptr;
    }
    pool.keptBytes = 0;
    pool.keptBlocks = 0;
}

struct PoolReaper {
    ~PoolReaper() {
        PoolState &pool = t_pool;
        pool.closed = true;
        poolFreeKept(pool);
    }
};

void poolArmReaper(PoolState &pool) {
    thread_local PoolReaper reaper;
    (void)reaper;
    pool.reaperArmed = true;
}

} // namespace

void *poolAllocate(std::size_t size) {
#ifdef MEASURE_NOPOOL
    return ::operator new(size);
#endif
    if (size == 0 || size > POOL_CLASSES * POOL_STEP)
        return ::operator new(size);
    PoolState &pool = t_pool;
    const std::size_t c = (size - 1) / POOL_STEP;
    PoolBlock *block = pool.free[c];
    if (block == nullptr) {
        if (!pool.reaperArmed && !pool.closed)
            poolArmReaper(pool);
        // The whole class size, so that the block serves any size of its class.
        return ::operator new((c + 1) * POOL_STEP);
    }
    const std::size_t rounded = (c + 1) * POOL_STEP;
    poolShow(block, rounded);
    pool.free[c] = block->next;
    pool.keptBytes -= rounded;
    --pool.keptBlocks;
    return block;
}

void poolRelease(void *room, std::size_t size) noexcept {
    if (room == nullptr)
        return;
#ifdef MEASURE_NOPOOL
    ::operator delete(room);
    return;
#endif
    if (size == 0 || size > POOL_CLASSES * POOL_STEP) {
        ::operator delete(room);
        return;
    }
    PoolState &pool = t_pool;
    const std::size_t c = (size - 1) / POOL_STEP;
    const std::size_t rounded = (c + 1) * POOL_STEP;
    if (pool.closed || !pool.reaperArmed || pool.keptBytes + rounded > POOL_KEPT_BYTES) {
        ::operator delete(room);
        return;
    }
    PoolBlock *block = static_cast<PoolBlock *>(room);
    block->next = pool.free[c];
    pool.free[c] = block;
    pool.keptBytes += rounded;
    ++pool.keptBlocks;
    poolHide(block, rounded);
}

std::size_t poolKeptBlocks() { return t_pool.keptBlocks; }

void poolReleaseKept() noexcept { poolFreeKept(t_pool); }

} // namespace Common
