#ifndef VARDEX_COMMON_BLOCKPOOL_H
#define VARDEX_COMMON_BLOCKPOOL_H

#include <cstddef>

namespace Common {

// Small blocks kept for reuse by the thread that releases them: the
// containers and shared objects of the result trees (nodes, their attribute
// maps, the maps' entry blocks) are made and released by the hundred
// thousand, in bursts the general heap serves slowly. A block released is kept
// on its thread's stack for its size (rounded up to 16 bytes) and handed out
// again, the last kept first, by the next request of that size on that thread;
// larger blocks, and blocks beyond what one thread keeps, come from and go back
// to the heap. The stacks hold the blocks' addresses apart from the blocks, so
// that neither keeping nor handing out a block reads or writes its memory.
//
// Any thread may release a block that another one took: it simply joins the
// releasing thread's stacks. A thread's kept blocks are freed when it ends;
// after that, its requests and releases go straight to the heap.
void *poolAllocate(std::size_t size);
// The size must be the one the block was asked for with.
void poolRelease(void *block, std::size_t size) noexcept;

// A standard allocator over those blocks, for the storage of a container
// that is made and released as often as the nodes that hold it.
template <typename T> struct PoolAllocator {
    typedef T value_type;
    PoolAllocator() noexcept {}
    template <typename U> PoolAllocator(const PoolAllocator<U> &) noexcept {}
    T *allocate(std::size_t count) { return static_cast<T *>(poolAllocate(count * sizeof(T))); }
    void deallocate(T *block, std::size_t count) noexcept { poolRelease(block, count * sizeof(T)); }
};
template <typename T, typename U>
bool operator==(const PoolAllocator<T> &, const PoolAllocator<U> &) noexcept {
    return true;
}
template <typename T, typename U>
bool operator!=(const PoolAllocator<T> &, const PoolAllocator<U> &) noexcept {
    return false;
}

// A scope in which the calling thread's pool requests are served one after
// the other from chunks of 32 KiB instead of block by block: a decoded tree
// made in it takes its nodes, maps and values in a few runs of memory, and a
// chunk goes back whole once every block taken from it has been released,
// by any thread. Nothing is freed block by block on the way. What the scope
// takes should die with the tree it makes (a block kept for the life of the
// process keeps its chunk). A thread keeps the chunk it draws from across
// its scopes, until it is full or the thread ends; scopes may nest.
// Requests beyond the pool's classes still go to the heap.
class PoolArenaScope {
public:
    PoolArenaScope() noexcept;
    ~PoolArenaScope();
    PoolArenaScope(const PoolArenaScope &) = delete;
    PoolArenaScope &operator=(const PoolArenaScope &) = delete;
};

// Whether the block came from an arena scope's chunks (for tests).
bool poolArenaHolds(const void *block) noexcept;
// The chunks now in use by blocks or by a thread drawing from them (for
// tests).
std::size_t poolArenaChunksInUse() noexcept;

// The blocks the calling thread keeps (for tests).
std::size_t poolKeptBlocks();
// Frees the blocks the calling thread keeps, so that its next requests go to
// the heap (for tests that count the heap's allocations).
void poolReleaseKept() noexcept;

} // namespace Common

#endif
