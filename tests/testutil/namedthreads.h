#ifndef VARDEX_TESTS_NAMEDTHREADS_H
#define VARDEX_TESTS_NAMEDTHREADS_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestUtil {

// The calling thread's name.
inline std::string thisThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// The ids of this process's threads named name, lowest (the earliest
// started) first. A thread of another kind, the sanitizers' own included,
// is never among them.
inline std::vector<pid_t> threadsNamed(const std::string &name) {
    std::vector<pid_t> named;
    std::error_code failed;
    for (std::filesystem::directory_iterator task("/proc/self/task", failed), end;
         !failed && task != end; task.increment(failed)) {
        std::string comm;
        // A thread that ended meanwhile has no name left to read.
        if (!std::getline(std::ifstream(task->path() / "comm"), comm) || comm != name)
            continue;
        named.push_back(static_cast<pid_t>(std::stol(task->path().filename().string())));
    }
    std::sort(named.begin(), named.end());
    return named;
}

// Whether the thread of this process sleeps in the kernel (its state S): it
// waits, for a lock, a condition or a read. False for a thread that runs or
// has ended.
inline bool threadSleeps(pid_t thread) {
    std::string stat;
    std::getline(std::ifstream("/proc/self/task/" + std::to_string(thread) + "/stat"), stat);
    // The state follows the name, which is in parentheses and may hold any.
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

} // namespace TestUtil

#endif
