#include "sysmodseams.h"

#include "timing.h"

#include <cstdlib>

#include <sys/ioctl.h>

namespace Interface {
namespace SysMod {

namespace {

std::string &rootStorage() {
    static std::string s_root;
    return s_root;
}

RawIoctlFunction s_rawIoctl = &systemIoctl;
SleepSecondsFunction s_sleepSeconds = &systemSleepSeconds;

} // namespace

// --- 1. file-system root -------------------------------------------------

void setFileSystemRoot(const std::string &root) {
    std::string value = root;
    while (!value.empty() && value[value.size() - 1] == '/')
        value.erase(value.size() - 1);
    if (!value.empty()) {
        // The canonical form, so that realpath results below the root map back.
        char *canonical = ::realpath(value.c_str(), nullptr);
        if (canonical != nullptr) {
            value = canonical;
            std::free(canonical);
            if (value == "/")
                value.clear();
        }
    }
    rootStorage() = value;
}

const std::string &getFileSystemRoot() { return rootStorage(); }

std::string rootedPath(const std::string &path) {
    const std::string &root = rootStorage();
    if (root.empty() || path.empty() || path[0] != '/')
        return path;
    return root + path;
}

std::string unrootedPath(const std::string &path) {
    const std::string &root = rootStorage();
    if (root.empty() || path.compare(0, root.size(), root) != 0)
        return path;
    if (path.size() == root.size())
        return "/";
    if (path[root.size()] != '/')
        return path; // a sibling that merely shares the prefix
    return path.substr(root.size());
}

// --- 2. raw ioctl --------------------------------------------------------

int systemIoctl(int fd, unsigned long request, void *arg) {
    if (arg == nullptr)
        return ::ioctl(fd, request);
    return ::ioctl(fd, request, arg);
}

RawIoctlFunction setRawIoctl(RawIoctlFunction fn) {
    RawIoctlFunction previous = s_rawIoctl;
    s_rawIoctl = fn != nullptr ? fn : &systemIoctl;
    return previous;
}

int rawIoctl(int fd, unsigned long request, void *arg) { return s_rawIoctl(fd, request, arg); }

// --- 3. back-off sleep ---------------------------------------------------

void systemSleepSeconds(unsigned int seconds) { Common::sleepMilliseconds(int(seconds) * 1000); }

SleepSecondsFunction setSleepSeconds(SleepSecondsFunction fn) {
    SleepSecondsFunction previous = s_sleepSeconds;
    s_sleepSeconds = fn != nullptr ? fn : &systemSleepSeconds;
    return previous;
}

void sleepSeconds(unsigned int seconds) { s_sleepSeconds(seconds); }

} // namespace SysMod
} // namespace Interface
