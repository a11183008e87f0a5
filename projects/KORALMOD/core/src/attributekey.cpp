#include "attributekey.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace Core {

namespace {

// The hash of a text, eight bytes at a time.
std::size_t keyHash(const char *text, std::size_t length) {
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ length;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    }
    if (at < length) {
        uint64_t word = 0;
        std::memcpy(&word, text + at, length - at);
        hash = (hash ^ word) * 0xc4ceb9fe1a85ec53ull;
    }
    hash ^= hash >> 29;
    return static_cast<std::size_t>(hash);
}

// An open-addressing index of interned texts by their characters; it only
// grows. The texts themselves are not owned.
class KeyIndex {
public:
    KeyIndex() : m_slots(64), m_count(0) {}

    const std::string *find(const char *text, std::size_t length, std::size_t hash) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.text == nullptr)
                return nullptr;
            if (slot.hash == hash && slot.text->size() == length &&
                std::memcmp(slot.text->data(), text, length) == 0)
                return slot.text;
        }
    }

    // The text must not be in the index yet.
    void add(const std::string *text, std::size_t hash) {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        place(text, hash);
        ++m_count;
    }

    std::size_t size() const { return m_count; }

private:
    struct Slot {
        const std::string *text = nullptr;
        std::size_t hash = 0;
    };

    void place(const std::string *text, std::size_t hash) {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        while (m_slots[at].text != nullptr)
            at = (at + 1) & mask;
        m_slots[at].text = text;
        m_slots[at].hash = hash;
    }

    void grow() {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        for (const Slot &slot : old)
            if (slot.text != nullptr)
                place(slot.text, slot.hash);
    }

    std::vector<Slot> m_slots;
    std::size_t m_count;
};

// The process's texts: made on first use and never destroyed, so that keys
// held by static objects stay readable to the very end.
struct KeyTable {
    std::mutex lock;
    KeyIndex index;
};

KeyTable &keyTable() {
    static KeyTable *const table = new KeyTable;
    return *table;
}

} // namespace

const std::string *AttributeKey::intern(const char *text, size_type length) {
    const std::size_t hash = keyHash(text, length);
    // The thread's own index of the texts it has used answers without a lock.
    thread_local KeyIndex seen;
    if (const std::string *known = seen.find(text, length, hash))
        return known;
    KeyTable &table = keyTable();
    const std::string *interned;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        interned = table.index.find(text, length, hash);
        if (interned == nullptr) {
            interned = new std::string(text, length);
            table.index.add(interned, hash);
        }
    }
    seen.add(interned, hash);
    return interned;
}

std::size_t AttributeKey::internedCount() {
    KeyTable &table = keyTable();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.index.size();
}

} // namespace Core
