/*
 * Checks that copy_ptr copies deeply and that a buffer is released in the form it was allocated
 * in, single object or byte array. Record counts its class-level new and delete calls, and the
 * tests read those counters after an inner scope ends, when the destructors have run. The counters
 * are shared static state, so a test that reads them calls resetCounts first. Byte arrays leave
 * the counters alone and are recognised through isArray and size.
 */
#include "copyptr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

// A fixed-layout controller structure that counts how it is allocated and
// freed in the single-object form. Byte arrays never pass through here.
struct Record {
    unsigned char bytes[512];

    static int singleNews;
    static int singleDeletes;
    // Class-scope operator new is chosen for new Record() but not for new unsigned char[n], so the
    // counters see the single-object form alone. The memory comes from the global operator new, so
    // the delete below must pass it to the global operator delete.
    static void *operator new(size_t size) {
        ++singleNews;
        return ::operator new(size);
    }
    static void operator delete(void *p) {
        ++singleDeletes;
        ::operator delete(p);
    }
};
int Record::singleNews = 0;
int Record::singleDeletes = 0;

void resetCounts() {
    Record::singleNews = 0;
    Record::singleDeletes = 0;
}

TEST(CopyPtr, SingleStructureCopiesAreDistinctWithEqualBytes) {
    resetCounts();
    {
        // The parentheses value-initialise the Record, so all 512 bytes start at zero and the
        // memcmp below reads defined values.
        Common::copy_ptr<Record> original(new Record());
        EXPECT_EQ(sizeof(Record), original.size());
        EXPECT_EQ(1u, original.count());
        EXPECT_FALSE(original.isArray());
        original.get()->bytes[0] = 0x11;
        original.get()->bytes[511] = 0x22;

        Common::copy_ptr<Record> copy(original);
        ASSERT_NE(original.get(), copy.get());
        EXPECT_FALSE(copy.isArray());
        EXPECT_EQ(0, std::memcmp(original.get(), copy.get(), sizeof(Record)));
        copy.get()->bytes[0] = 0x33;
        EXPECT_EQ(0x11, original.get()->bytes[0]);
        EXPECT_EQ(0x22, copy.get()->bytes[511]);
    }
    // One allocation is the test's own, the other is made by the copy constructor.
    EXPECT_EQ(2, Record::singleNews);
    EXPECT_EQ(2, Record::singleDeletes); // both released in the single-object form
}

TEST(CopyPtr, ReplacedBufferIsAZeroedByteArray) {
    resetCounts();
    {
        Common::copy_ptr<Record> p(new Record());
        p.get()->bytes[0] = 0xAA;
        // 3072 is six times sizeof(Record), so size() has to follow the buffer and not the
        // pointed-to type.
        p.replaceWithBytes(3072);
        EXPECT_EQ(1, Record::singleDeletes); // the old single structure
        EXPECT_TRUE(p.isArray());
        EXPECT_EQ(1u, p.count());
        EXPECT_EQ(3072u, p.size());
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(p.get());
        unsigned char zeros[3072] = {0};
        EXPECT_EQ(0, std::memcmp(zeros, bytes, sizeof(zeros)));

        // The last byte lies far beyond the first 512, so a copy of only sizeof(Record) bytes
        // would lose it.
        reinterpret_cast<unsigned char *>(p.get())[3071] = 0x5A;
        Common::copy_ptr<Record> copy(p);
        EXPECT_TRUE(copy.isArray());
        EXPECT_EQ(3072u, copy.size());
        EXPECT_EQ(0x5A, reinterpret_cast<unsigned char *>(copy.get())[3071]);
    }
    // The byte arrays went back in the array form, never through Record's delete.
    EXPECT_EQ(1, Record::singleNews);
    EXPECT_EQ(1, Record::singleDeletes);
}

TEST(CopyPtr, ByteArraysAdoptedAndCopiedFromABlock) {
    unsigned char *adopted = new unsigned char[4]{1, 2, 3, 4};
    Common::copy_ptr<unsigned char> owner(adopted, 4, Common::AdoptByteArray());
    // Adoption keeps the very pointer it was given, so the test must not delete the array itself.
    EXPECT_EQ(adopted, owner.get());
    EXPECT_TRUE(owner.isArray());
    EXPECT_EQ(4u, owner.size());

    unsigned char block[6] = {9, 8, 7, 6, 5, 4};
    Common::copy_ptr<unsigned char> copied(block, sizeof(block), Common::CopyByteBlock());
    EXPECT_NE(block, copied.get());
    // Changing the source after the copy shows that the copy has its own memory: it still starts
    // with 9.
    block[0] = 0;
    EXPECT_EQ(0, std::memcmp("\x09\x08\x07\x06\x05\x04", copied.get(), 6));
    EXPECT_TRUE(copied.isArray());
    EXPECT_EQ(6u, copied.size());

    // A null block with a length of 3 gives three zero bytes, not an empty pointer.
    Common::copy_ptr<unsigned char> fromNull(nullptr, 3, Common::CopyByteBlock());
    EXPECT_EQ(0, std::memcmp("\0\0\0", fromNull.get(), 3));
}

TEST(CopyPtr, AssignmentReplacesWithADeepCopy) {
    resetCounts();
    {
        Common::copy_ptr<Record> single(new Record());
        single.get()->bytes[7] = 7;
        Common::copy_ptr<Record> bytes;
        bytes.replaceWithBytes(16);

        // Array form over a single structure and back: each side released
        // in its own form (the sanitizer checks the pairing).
        Common::copy_ptr<Record> target(new Record());
        target = bytes;
        EXPECT_TRUE(target.isArray());
        EXPECT_EQ(16u, target.size());
        EXPECT_NE(bytes.get(), target.get());
        target = single;
        EXPECT_FALSE(target.isArray());
        EXPECT_EQ(7, target.get()->bytes[7]);
        EXPECT_NE(single.get(), target.get());

        // Self-assignment must keep the same buffer. Freeing the old one before copying would read
        // released memory.
        Record *before = target.get();
        Common::copy_ptr<Record> &same = target;
        target = same;
        EXPECT_EQ(before, target.get());
        EXPECT_EQ(7, target.get()->bytes[7]);
    }
    // Only the balance matters here, since the assignments allocate Records of their own.
    EXPECT_EQ(Record::singleNews, Record::singleDeletes);
}

TEST(CopyPtr, EmptyPointerCopiesAsEmpty) {
    Common::copy_ptr<unsigned char> empty;
    EXPECT_EQ(nullptr, empty.get());
    EXPECT_EQ(0u, empty.size());
    Common::copy_ptr<unsigned char> copy(empty);
    EXPECT_EQ(nullptr, copy.get());
    Common::copy_ptr<unsigned char> filled(new unsigned char[2](), 2, Common::AdoptByteArray());
    // Assigning an empty pointer drops the two bytes held before and leaves null.
    filled = empty;
    EXPECT_EQ(nullptr, filled.get());
}

} // namespace
