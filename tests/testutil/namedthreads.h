#ifndef VARDEX_TESTS_NAMEDTHREADS_H
#define VARDEX_TESTS_NAMEDTHREADS_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sstream>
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

// Whether the thread of this process has begun to end in the kernel (its
// PF_EXITING flag, set as its exit begins): a thread waited for may still be
// listed, so ending, for a moment after the wait has returned. True also for
// a thread that has ended and is gone.
inline bool threadEnding(pid_t thread) {
    std::string stat;
    if (!std::getline(std::ifstream("/proc/self/task/" + std::to_string(thread) + "/stat"), stat))
        return true;
    // After the name: the state, then five numbers, then the flags.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int skipped = 0; skipped < 6; ++skipped)
        fields >> field;
    unsigned long flags = 0;
    const unsigned long PF_EXITING = 0x4;
    return !(fields >> flags) || (flags & PF_EXITING) != 0;
}

// The ids of this process's threads named name that have not begun to end.
inline std::vector<pid_t> liveThreadsNamed(const std::string &name) {
    std::vector<pid_t> live;
    for (const pid_t thread : threadsNamed(name))
        if (!threadEnding(thread))
            live.push_back(thread);
    return live;
}

} // namespace TestUtil

#endif
