#ifndef VARDEX_TESTS_RECORDEDLIST_H
#define VARDEX_TESTS_RECORDEDLIST_H

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace TestUtil {

// Upper bound of every wait for another thread; reached only when a test fails.
// It only catches a thread that never does what is waited for, so it is
// generous: such a wait takes milliseconds, seconds under ThreadSanitizer on a
// loaded machine.
const std::chrono::seconds WAIT_LIMIT(120);

// Values recorded in order, from any thread; a test may wait for a count.
template <class T> class RecordedList {
public:
    void add(const T &value) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_items.push_back(value);
        m_changed.notify_all();
    }
    std::vector<T> all() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_items;
    }
    // The values recorded from index first on.
    std::vector<T> since(size_t first) const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return std::vector<T>(m_items.begin() + long(std::min(first, m_items.size())),
                              m_items.end());
    }
    size_t count() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_items.size();
    }
    void clear() {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_items.clear();
    }
    // True once at least count values are recorded; false after WAIT_LIMIT.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> hold(m_mutex);
        return m_changed.wait_for(hold, WAIT_LIMIT, [&] { return m_items.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_items;
};

} // namespace TestUtil

#endif
