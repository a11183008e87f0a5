#include "blockpool.h"

#include <cstdlib>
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
// The first room of a class's stack of kept blocks; it doubles as it fills.
const std::size_t POOL_FIRST_SLOTS = 64;

// The kept blocks of one size class, as a stack of their addresses: taking a
// block reads the stack's top, never the block itself, so a block that went
// cold while kept costs no wait for its memory before it is handed out.
struct PoolStack {
    void **slots;
    std::size_t count;
    std::size_t capacity;
};

// Plain data, zero at thread start and never destroyed, so that it can still
// be read by releases made while the thread's (or the program's) objects are
// destroyed; the reaper below frees the blocks and marks the pool closed.
struct PoolState {
    PoolStack stacks[POOL_CLASSES];
    std::size_t keptBytes;
    bool reaperArmed;
    bool closed;
};

thread_local PoolState t_pool;

#if defined(__SANITIZE_ADDRESS__)
// A kept block is unreadable: nothing touches it until it is handed out.
void poolHide(void *block, std::size_t size) { __asan_poison_memory_region(block, size); }
void poolShow(void *block, std::size_t size) { __asan_unpoison_memory_region(block, size); }
#else
void poolHide(void *, std::size_t) {}
void poolShow(void *, std::size_t) {}
#endif

// The stacks' own room, too, goes back to the heap: a thread that ends or is
// told to let go of its blocks keeps nothing.
void poolFreeKept(PoolState &pool) noexcept {
    for (std::size_t c = 0; c < POOL_CLASSES; ++c) {
        const std::size_t size = (c + 1) * POOL_STEP;
        PoolStack &stack = pool.stacks[c];
        for (std::size_t at = 0; at < stack.count; ++at) {
            poolShow(stack.slots[at], size);
            ::operator delete(stack.slots[at]);
        }
        std::free(stack.slots);
        stack.slots = nullptr;
        stack.count = 0;
        stack.capacity = 0;
    }
    pool.keptBytes = 0;
}

// Room for one more address on the stack; false when the heap has none.
bool poolMakeRoom(PoolStack &stack) noexcept {
    if (stack.count < stack.capacity)
        return true;
    const std::size_t capacity = stack.capacity == 0 ? POOL_FIRST_SLOTS : 2 * stack.capacity;
    void *slots = std::realloc(stack.slots, capacity * sizeof(void *));
    if (slots == nullptr)
        return false;
    stack.slots = static_cast<void **>(slots);
    stack.capacity = capacity;
    return true;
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

// A request that the stack cannot serve: from the heap, the whole class
// size, so that the block serves any size of its class.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void *
poolAllocateFresh(std::size_t rounded) {
    PoolState &pool = t_pool;
    if (!pool.reaperArmed && !pool.closed)
        poolArmReaper(pool);
    return ::operator new(rounded);
}

// A release that finds no room on the stack: the stack grows, unless the
// pool is closed or full, where the block goes back to the heap.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void
poolReleaseSlowly(void *room, std::size_t c) noexcept {
    PoolState &pool = t_pool;
    const std::size_t rounded = (c + 1) * POOL_STEP;
    PoolStack &stack = pool.stacks[c];
    if (pool.closed || !pool.reaperArmed || pool.keptBytes + rounded > POOL_KEPT_BYTES ||
        !poolMakeRoom(stack)) {
        ::operator delete(room);
        return;
    }
    stack.slots[stack.count++] = room;
    pool.keptBytes += rounded;
    poolHide(room, rounded);
}

} // namespace

void *poolAllocate(std::size_t size) {
    if (size == 0 || size > POOL_CLASSES * POOL_STEP)
        return ::operator new(size);
    const std::size_t c = (size - 1) / POOL_STEP;
    const std::size_t rounded = (c + 1) * POOL_STEP;
    PoolState &pool = t_pool;
    PoolStack &stack = pool.stacks[c];
    if (stack.count == 0)
        return poolAllocateFresh(rounded);
    void *block = stack.slots[--stack.count];
    pool.keptBytes -= rounded;
    poolShow(block, rounded);
    return block;
}

void poolRelease(void *room, std::size_t size) noexcept {
    if (room == nullptr)
        return;
    if (size == 0 || size > POOL_CLASSES * POOL_STEP) {
        ::operator delete(room);
        return;
    }
    const std::size_t c = (size - 1) / POOL_STEP;
    const std::size_t rounded = (c + 1) * POOL_STEP;
    PoolState &pool = t_pool;
    PoolStack &stack = pool.stacks[c];
    // A stack with room belongs to an open pool (a closed one has none).
    if (stack.count == stack.capacity || pool.keptBytes + rounded > POOL_KEPT_BYTES) {
        poolReleaseSlowly(room, c);
        return;
    }
    stack.slots[stack.count++] = room;
    pool.keptBytes += rounded;
    poolHide(room, rounded);
}

std::size_t poolKeptBlocks() {
    std::size_t kept = 0;
    for (const PoolStack &stack : t_pool.stacks)
        kept += stack.count;
    return kept;
}

void poolReleaseKept() noexcept { poolFreeKept(t_pool); }

} // namespace Common
