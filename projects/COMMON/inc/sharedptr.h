#ifndef VARDEX_COMMON_SHAREDPTR_H
#define VARDEX_COMMON_SHAREDPTR_H

#include "blockpool.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

namespace Common {

// The separately allocated use count of a shared pointer, with the deleter
// that matches how the owned object was allocated.
struct SharedCount {
    unsigned long long count;
    void *object;            // the owned object as it was handed over
    void (*deleter)(void *); // null: nothing to free
    // Made by make_shared, with the object in the same allocation: the
    // deleter only destroys the object, and the block frees both.
    bool joint = false;
    // The size of that joint allocation.
    unsigned int jointSize = 0;

    // Count blocks come from the thread's block pool (blockpool.h).
    static void *operator new(std::size_t size) { return poolAllocate(size); }
    static void *operator new(std::size_t, void *where) noexcept { return where; }
    static void operator delete(void *block, std::size_t size) noexcept {
        poolRelease(block, size);
    }
};

template <typename T> void deleteSingle(void *p) { delete static_cast<T *>(p); }
template <typename T> void destroyJoint(void *p) { static_cast<T *>(p)->~T(); }
template <typename T> void deleteArray(void *p) { delete[] static_cast<T *>(p); }

struct ArrayForm {};

// g++ 12 at -O2 reports a use after free where two owners of one count block
// are released, copied or reassigned one after the other: it cannot see that the
// count of a block with two owners does not reach zero at the first release.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
// Reference-counted owner with a plain, non-atomic count. Copies made in two
// threads at once are not safe; whoever shares them serialises.
//
// A default-made (null) pointer has a count of 1 of its own, but its block is
// only made when something shares it (a copy, an assignment from it, a look
// at the block): most null pointers are assigned over before they are ever
// copied, and so never cost an allocation.
template <typename T> class shared_ptr {
public:
    typedef T element_type;

    shared_ptr() : m_ptr(nullptr), m_count(nullptr) {}
    explicit shared_ptr(T *p) : m_ptr(p), m_count(newCount(p, &deleteSingle<T>)) {}
    // Takes a buffer allocated with new[]; it is released with delete[].
    shared_ptr(T *p, ArrayForm) : m_ptr(p), m_count(newCount(p, &deleteArray<T>)) {}
    // Joins an existing count block, adding one use to it.
    shared_ptr(T *p, SharedCount *count) : m_ptr(p), m_count(count) { ++m_count->count; }

    shared_ptr(const shared_ptr &other) : m_ptr(other.m_ptr), m_count(other.countBlock()) {
        ++m_count->count;
    }
    template <typename U>
    shared_ptr(const shared_ptr<U> &other) : m_ptr(other.get()), m_count(other.countBlock()) {
        ++m_count->count;
    }

    shared_ptr &operator=(const shared_ptr &other) {
        if (&other != this)
            take(other.m_ptr, other.countBlock());
        return *this;
    }
    template <typename U> shared_ptr &operator=(const shared_ptr<U> &other) {
        take(other.get(), other.countBlock());
        return *this;
    }

    ~shared_ptr() { release(); }

    T *get() const { return m_ptr; }
    T *operator->() const { return m_ptr; }
    T &operator*() const { return *m_ptr; }
    bool isNull() const { return m_ptr == nullptr; }
    unsigned long long useCount() const { return m_count != nullptr ? m_count->count : 1; }
    // The count block, made now for a null pointer that has none yet.
    SharedCount *countBlock() const {
        if (m_count == nullptr)
            m_count = newCount(nullptr, nullptr);
        return m_count;
    }

    void swap(shared_ptr &other) {
        T *p = m_ptr;
        SharedCount *c = m_count;
        m_ptr = other.m_ptr;
        m_count = other.m_count;
        other.m_ptr = p;
        other.m_count = c;
    }

    // "%llx:%lx" of the pointee's address and the current count.
    std::string toString() const {
        char buffer[255] = {0};
        std::snprintf(buffer, sizeof(buffer), "%llx:%lx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(m_ptr)),
                      static_cast<unsigned long>(useCount()));
        return std::string(buffer);
    }

    template <typename U> bool operator==(const shared_ptr<U> &other) const {
        return m_ptr == other.get();
    }
    template <typename U> bool operator!=(const shared_ptr<U> &other) const {
        return m_ptr != other.get();
    }

private:
    static SharedCount *newCount(T *p, void (*deleter)(void *)) {
        SharedCount *c = new SharedCount;
        c->count = 1;
        c->object = const_cast<void *>(static_cast<const void *>(p));
        c->deleter = deleter;
        return c;
    }

    void take(T *p, SharedCount *c) {
        if (c == m_count)
            return;
        ++c->count;
        release();
        m_ptr = p;
        m_count = c;
    }

    void release() {
        if (m_count == nullptr || --m_count->count != 0)
            return;
        SharedCount *c = m_count;
        // The deleter and address were fixed for the type the object was
        // handed over as, so a pointer converted to a base class frees it too.
        if (c->object != nullptr && c->deleter != nullptr)
            c->deleter(c->object);
        if (c->joint) {
            const unsigned int size = c->jointSize;
            c->~SharedCount();
            poolRelease(c, size);
        } else {
            delete c;
        }
    }

    T *m_ptr;
    // Null only for a null pointer whose block is not made yet.
    mutable SharedCount *m_count;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

// A new T made from the arguments, owned by a shared pointer whose count
// block and object come in one allocation, from the thread's block pool. It
// is shared, converted and released as any other; the allocation goes with
// the last owner.
template <typename T, typename... Args> shared_ptr<T> make_shared(Args &&...args) {
    struct Joint {
        SharedCount count;
        alignas(T) unsigned char room[sizeof(T)];
    };
    static_assert(alignof(Joint) <= alignof(std::max_align_t), "object over-aligned");
    void *memory = poolAllocate(sizeof(Joint));
    Joint *joint = static_cast<Joint *>(memory);
    T *object;
    try {
        object = ::new (static_cast<void *>(joint->room)) T(std::forward<Args>(args)...);
    } catch (...) {
        poolRelease(memory, sizeof(Joint));
        throw;
    }
    SharedCount *count = new (&joint->count) SharedCount;
    count->count = 0; // the pointer made below adds its one use
    count->object = object;
    count->deleter = &destroyJoint<T>;
    count->joint = true;
    count->jointSize = static_cast<unsigned int>(sizeof(Joint));
    return shared_ptr<T>(object, count);
}

} // namespace Common

#endif
