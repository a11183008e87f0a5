#ifndef VARDEX_TESTS_STACKOVERFLOW_H
#define VARDEX_TESTS_STACKOVERFLOW_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace TestUtil {

// A depth no recursion reaches: its test only keeps the compiler from
// taking the recursion below for one without end.
inline volatile std::size_t s_unreachedDepth = SIZE_MAX;

// One page of the stack for each call, the one before handed on, so that no
// two calls can share a frame.
inline std::size_t stackPages(std::size_t depth, volatile char *before) {
    volatile char page[4096];
    page[0] = before[0];
    page[1] = 0;
    if (depth == s_unreachedDepth)
        return std::size_t(page[0]);
    return stackPages(depth + 1, page) + std::size_t(page[1]);
}

// Recursion until the calling thread's stack runs out and the thread
// faults. The main thread's stack is bounded first (8 MiB), so that an
// unlimited one does not grow over the process's memory.
inline void overflowTheStack() {
    const rlim_t bound = 8u << 20;
    struct rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur > bound) {
        stack.rlim_cur = bound;
        setrlimit(RLIMIT_STACK, &stack);
    }
    volatile char first[2] = {1, 1};
    stackPages(0, first);
}

// For as long as it lives, the processes started from now on (a test's
// process started anew) run their sanitizer without alternate signal stacks
// of its own (ASan gives every thread one, ThreadSanitizer the main thread)
// and leave faults to their dispositions: use_sigaltstack=0 and
// handle_segv=0 added to ASAN_OPTIONS and TSAN_OPTIONS. A thread of the
// release build has no alternate stack but one the tool gives it; a
// sanitizer's own would hide a thread it gave none.
class WithoutSanitizerSignalStacks {
public:
    WithoutSanitizerSignalStacks() {
        for (Saved &saved : m_saved) {
            const char *value = std::getenv(saved.name);
            saved.present = value != nullptr;
            saved.value = value != nullptr ? value : "";
            const std::string changed =
                saved.value + (saved.value.empty() ? "" : ":") + "use_sigaltstack=0:handle_segv=0";
            setenv(saved.name, changed.c_str(), 1);
        }
    }
    ~WithoutSanitizerSignalStacks() {
        for (const Saved &saved : m_saved) {
            if (saved.present)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
    }
    WithoutSanitizerSignalStacks(const WithoutSanitizerSignalStacks &) = delete;
    WithoutSanitizerSignalStacks &operator=(const WithoutSanitizerSignalStacks &) = delete;

private:
    struct Saved {
        const char *name;
        bool present;
        std::string value;
    };
    Saved m_saved[2] = {{"ASAN_OPTIONS", false, ""}, {"TSAN_OPTIONS", false, ""}};
};

} // namespace TestUtil

#endif
