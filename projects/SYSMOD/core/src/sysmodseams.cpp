#include "sysmodseams.h"

#include <cstdlib>

#include <sys/ioctl.h>
#include <sys/stat.h>

namespace Interface {
namespace SysMod {

namespace {

std::string &rootStorage() {
    static std::string s_root;
    return s_root;
}

RawIoctlFunction s_rawIoctl = &systemIoctl;
MknodFunction s_mknod = &::mknod;
ListingOrderFunction s_listingOrder = nullptr;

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

// --- 4. device-node creation ---------------------------------------------

MknodFunction setMknodFunction(MknodFunction fn) {
    MknodFunction previous = s_mknod;
    s_mknod = fn != nullptr ? fn : &::mknod;
    return previous;
}

int makeDeviceNode(const char *path, mode_t mode, dev_t device) {
    return s_mknod(path, mode, device);
}

// --- 6. listing order ----------------------------------------------------

ListingOrderFunction setListingOrder(ListingOrderFunction fn) {
    ListingOrderFunction previous = s_listingOrder;
    s_listingOrder = fn;
    return previous;
}

bool listingOrderInstalled() { return s_listingOrder != nullptr; }

void orderListing(const std::string &folder, std::vector<std::string> &names) {
    if (s_listingOrder != nullptr)
        s_listingOrder(folder, names);
}

} // namespace SysMod
} // namespace Interface
