#include "blockpool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include <sys/mman.h>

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

struct ArenaChunk;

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
    // The arena scopes open on the thread, and the chunk it draws from: the
    // next free byte, the chunk's end, and the blocks handed out of it.
    unsigned arenaDepth;
    ArenaChunk *arenaChunk;
    char *arenaNext;
    char *arenaEnd;
    std::uint64_t arenaHanded;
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

// --- the arena scopes' chunks ---------------------------------------------------
//
// The chunks are carved from one range of address space reserved on first
// use, so that a release tells an arena block from a pool or heap block by
// its address alone. A chunk's count starts at ARENA_OPEN; every release
// takes one off, and the thread drawing from the chunk takes off the rest
// but the blocks it handed out when it leaves the chunk. Whoever brings the
// count to zero gives the chunk back, to a list the next chunk is taken from.

const std::size_t ARENA_CHUNK_BYTES = std::size_t(32) << 10;
const std::size_t ARENA_REGION_BYTES = std::size_t(1) << 30;
const std::uint64_t ARENA_OPEN = std::uint64_t(1) << 48;

struct ArenaChunk {
    std::atomic<std::uint64_t> live;
    ArenaChunk *nextFree; // while on the free list
};
const std::size_t ARENA_HEADER_BYTES = (sizeof(ArenaChunk) + POOL_STEP - 1) / POOL_STEP * POOL_STEP;

// Constant-initialised: usable while static objects are made or destroyed.
std::mutex g_arenaLock;
std::atomic<char *> g_arenaBase{nullptr};
std::atomic<char *> g_arenaEnd{nullptr};
char *g_arenaFresh = nullptr; // the first chunk never handed out (under the lock)
ArenaChunk *g_arenaFree = nullptr;
bool g_arenaUnavailable = false;
std::atomic<std::size_t> g_arenaInUse{0};

// Under the lock: the range, reserved once; false when none can be had.
bool arenaReserve() {
    if (g_arenaBase.load(std::memory_order_relaxed) != nullptr)
        return true;
    if (g_arenaUnavailable)
        return false;
    void *range = ::mmap(nullptr, ARENA_REGION_BYTES + ARENA_CHUNK_BYTES, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
        g_arenaUnavailable = true;
        return false;
    }
    // Chunks are aligned to their size, so a block finds its chunk's head.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(range);
    const std::uintptr_t aligned =
        (start + ARENA_CHUNK_BYTES - 1) & ~std::uintptr_t(ARENA_CHUNK_BYTES - 1);
    g_arenaFresh = reinterpret_cast<char *>(aligned);
    g_arenaEnd.store(g_arenaFresh + ARENA_REGION_BYTES, std::memory_order_release);
    g_arenaBase.store(g_arenaFresh, std::memory_order_release);
    return true;
}

ArenaChunk *arenaTakeChunk() noexcept {
    std::lock_guard<std::mutex> hold(g_arenaLock);
    ArenaChunk *chunk = g_arenaFree;
    if (chunk != nullptr) {
        poolShow(chunk, sizeof(ArenaChunk));
        g_arenaFree = chunk->nextFree;
    } else {
        if (!arenaReserve() || g_arenaFresh == g_arenaEnd.load(std::memory_order_relaxed))
            return nullptr;
        chunk = reinterpret_cast<ArenaChunk *>(g_arenaFresh);
        g_arenaFresh += ARENA_CHUNK_BYTES;
    }
    g_arenaInUse.fetch_add(1, std::memory_order_relaxed);
    return chunk;
}

void arenaGiveChunk(ArenaChunk *chunk) noexcept {
    std::lock_guard<std::mutex> hold(g_arenaLock);
    chunk->nextFree = g_arenaFree;
    g_arenaFree = chunk;
    poolHide(reinterpret_cast<char *>(chunk) + ARENA_HEADER_BYTES,
             ARENA_CHUNK_BYTES - ARENA_HEADER_BYTES);
    poolHide(chunk, sizeof(ArenaChunk));
    g_arenaInUse.fetch_sub(1, std::memory_order_relaxed);
}

// Takes count off the chunk's count; the one that empties it gives it back.
void arenaDrop(ArenaChunk *chunk, std::uint64_t count) noexcept {
    if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count)
        arenaGiveChunk(chunk);
}

// The thread leaves the chunk it draws from.
void arenaLeave(PoolState &pool) noexcept {
    ArenaChunk *chunk = pool.arenaChunk;
    if (chunk == nullptr)
        return;
    pool.arenaChunk = nullptr;
    pool.arenaNext = nullptr;
    pool.arenaEnd = nullptr;
    arenaDrop(chunk, ARENA_OPEN - pool.arenaHanded);
}

bool arenaHolds(const void *block) noexcept {
    const char *at = static_cast<const char *>(block);
    return at >= g_arenaBase.load(std::memory_order_relaxed) &&
           at < g_arenaEnd.load(std::memory_order_relaxed);
}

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
        arenaLeave(pool);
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

// A request in an arena scope that the current chunk cannot serve: the
// next chunk, or the pool when there is none (a closed thread takes none).
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void *
arenaAllocateSlowly(PoolState &pool, std::size_t rounded) {
    arenaLeave(pool);
    ArenaChunk *chunk = nullptr;
    if (!pool.closed) {
        if (!pool.reaperArmed)
            poolArmReaper(pool);
        chunk = arenaTakeChunk();
    }
    if (chunk == nullptr) {
        const unsigned depth = pool.arenaDepth;
        pool.arenaDepth = 0;
        void *block = poolAllocate(rounded);
        pool.arenaDepth = depth;
        return block;
    }
    chunk->live.store(ARENA_OPEN, std::memory_order_relaxed);
    pool.arenaChunk = chunk;
    pool.arenaHanded = 1;
    char *block = reinterpret_cast<char *>(chunk) + ARENA_HEADER_BYTES;
    pool.arenaNext = block + rounded;
    pool.arenaEnd = reinterpret_cast<char *>(chunk) + ARENA_CHUNK_BYTES;
    poolShow(block, rounded);
    return block;
}

} // namespace

PoolArenaScope::PoolArenaScope() noexcept { ++t_pool.arenaDepth; }

PoolArenaScope::~PoolArenaScope() { --t_pool.arenaDepth; }

bool poolArenaHolds(const void *block) noexcept { return arenaHolds(block); }

std::size_t poolArenaChunksInUse() noexcept { return g_arenaInUse.load(std::memory_order_relaxed); }

void *poolAllocate(std::size_t size) {
    if (size == 0 || size > POOL_CLASSES * POOL_STEP)
        return ::operator new(size);
    const std::size_t c = (size - 1) / POOL_STEP;
    const std::size_t rounded = (c + 1) * POOL_STEP;
    PoolState &pool = t_pool;
    if (pool.arenaDepth != 0) {
        char *block = pool.arenaNext;
        if (std::size_t(pool.arenaEnd - block) < rounded) // also when it draws from none
            return arenaAllocateSlowly(pool, rounded);
        pool.arenaNext = block + rounded;
        ++pool.arenaHanded;
        poolShow(block, rounded);
        return block;
    }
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
    if (arenaHolds(room)) {
        poolHide(room, rounded);
        arenaDrop(reinterpret_cast<ArenaChunk *>(reinterpret_cast<std::uintptr_t>(room) &
                                                 ~std::uintptr_t(ARENA_CHUNK_BYTES - 1)),
                  1);
        return;
    }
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
