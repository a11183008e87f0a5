#ifndef VARDEX_COMMON_COPYPTR_H
#define VARDEX_COMMON_COPYPTR_H

#include "checked.h"

#include <type_traits>

namespace Common {

// Tags of the copy pointer's byte-buffer constructors.
struct AdoptByteArray {}; // takes ownership of a new unsigned char[size]
struct CopyByteBlock {};  // copies size bytes of a block into a buffer of its own

// Deep-copying owner of one buffer: a single T (a controller structure) or a
// byte array. Every copy gets a buffer of its own with the same bytes, copied
// with the bounds-checked memcpy. The buffer is released in the form it was
// allocated in: the array form when the array flag is set or the count is
// above 1 (always a byte array here), else the single-object form.
template <typename T> class copy_ptr {
    static_assert(std::is_trivially_copyable<T>::value, "copy_ptr copies its buffer as bytes");

public:
    // No buffer.
    copy_ptr() : m_ptr(nullptr), m_count(1), m_array(false), m_size(0) {}

    // Takes a newly allocated single T, without copying.
    explicit copy_ptr(T *single)
        : m_ptr(single), m_count(1), m_array(false), m_size(single ? sizeof(T) : 0) {}

    // Takes a byte array allocated with new unsigned char[size].
    copy_ptr(unsigned char *bytes, unsigned long long size, AdoptByteArray)
        : m_ptr(reinterpret_cast<T *>(bytes)), m_count(1), m_array(true), m_size(bytes ? size : 0) {
    }

    // A byte array of its own, holding a copy of size bytes of block (zeros
    // when block is null).
    copy_ptr(const void *block, unsigned long long size, CopyByteBlock)
        : m_ptr(nullptr), m_count(1), m_array(true), m_size(size) {
        unsigned char *bytes = new unsigned char[size]();
        if (block != nullptr && size != 0)
            checkedMemcpy(bytes, size, block, size);
        m_ptr = reinterpret_cast<T *>(bytes);
    }

    copy_ptr(const copy_ptr &other)
        : m_ptr(nullptr), m_count(other.m_count), m_array(other.m_array), m_size(other.m_size) {
        m_ptr = duplicate(other);
    }

    // Releases its own buffer and takes a copy of the other's; assigning a
    // copy pointer to itself changes nothing.
    copy_ptr &operator=(const copy_ptr &other) {
        if (this == &other)
            return *this;
        T *fresh = duplicate(other);
        release();
        m_ptr = fresh;
        m_count = other.m_count;
        m_array = other.m_array;
        m_size = other.m_size;
        return *this;
    }

    ~copy_ptr() { release(); }

    // Replaces the buffer by a fresh byte array of size bytes, all zero.
    // The caller fills it (the way a reply buffer grows to the length the
    // controller reports).
    void replaceWithBytes(unsigned long long size) {
        unsigned char *bytes = new unsigned char[size]();
        release();
        m_ptr = reinterpret_cast<T *>(bytes);
        m_count = 1;
        m_array = true;
        m_size = size;
    }

    T *get() const { return m_ptr; }
    unsigned long long size() const { return m_size; }
    unsigned long long count() const { return m_count; }
    bool isArray() const { return arrayForm(m_array, m_count); }

private:
    static bool arrayForm(bool array, unsigned long long count) { return array || count > 1; }

    // A buffer in the form of the other's, holding its bytes; null for a null source.
    static T *duplicate(const copy_ptr &other) {
        if (other.m_ptr == nullptr)
            return nullptr;
        if (arrayForm(other.m_array, other.m_count)) {
            unsigned long long size = other.m_size;
            unsigned char *bytes = new unsigned char[size]();
            if (size != 0)
                checkedMemcpy(bytes, size, other.m_ptr, size);
            return reinterpret_cast<T *>(bytes);
        }
        // A single T: a size other than sizeof(T) makes the checked copy
        // refuse (and clear) instead of overrunning.
        T *single = new T();
        checkedMemcpy(single, sizeof(T), other.m_ptr, other.m_size);
        return single;
    }

    void release() {
        if (m_ptr == nullptr)
            return;
        if (arrayForm(m_array, m_count))
            delete[] reinterpret_cast<unsigned char *>(m_ptr);
        else
            delete m_ptr;
        m_ptr = nullptr;
    }

    T *m_ptr;
    unsigned long long m_count;
    bool m_array;
    unsigned long long m_size;
};

} // namespace Common

#endif
