#ifndef VARDEX_SYSMOD_SYSMODSEAMS_H
#define VARDEX_SYSMOD_SYSMODSEAMS_H

#include "timeseam.h"

#include <string>
#include <vector>

#include <sys/types.h>

// Every place where the program touches the machine and that a test may
// redirect. Each one defaults to the real system; only test code changes
// them, through these calls (there is no environment variable and no option
// for it).
//
// 1. File-system root. Every absolute platform path that the system interface
//    opens, queries or lists (sysfs, procfs, /dev nodes, /etc files ...) goes
//    through rootedPath() first. The default root is empty: paths are used as
//    they are. A test points the root at a fake tree, so "/dev/sg0" opens
//    "<root>/dev/sg0". Paths handed back to callers (canonical paths, listing
//    results, link targets) are platform paths again: the root is stripped by
//    unrootedPath(), so callers never see it.
//
// 2. Raw ioctl. Interface::SysMod::SendIoctl is the only caller of ioctl in the
//    program; it calls rawIoctl(), which forwards to the installed function.
//    The default calls ::ioctl (without the third argument when it is null).
//    A simulated kernel installs its own function here, below the retry and
//    NVMe result rules, so those rules stay under test.
//
// 3. Sleep and clock: Common::setSleeper and Common::setClock of the
//    foundation library (timeseam.h, included above). Every wait (the
//    busy-retry back-off of SendIoctl, the pause before each CSMI DISCOVER,
//    the command layer's retry and device-ready pauses, the tree poller's
//    wait) and every reading of the time of day, the local calendar or
//    processor time goes through them.
//
// 4. Device-node creation. The adapter node that GetAACNodeName makes when it
//    is missing is created through the installed mknod function, called with
//    the path below the file-system root.
//
// 5. Named semaphores: Common::setSemaphoreSystem of the foundation library
//    (semaphoreseam.h). Every POSIX named-semaphore call (the
//    foundation's named mutexes and signalling, the report library's
//    controller locks) goes through it.
//
// 6. Listing order. A folder's entries come in the order the kernel lists
//    them (FMItem, the only reader of folders); the installed function may
//    put them in another. The default keeps the kernel's order and takes
//    each entry as it is read: only an installed order has the folder's
//    names gathered first. A simulated tree lies on whatever file system
//    holds the temporary folder, each of which lists in an order of its own:
//    it installs an order it defines.
namespace Interface {
namespace SysMod {

// --- 1. file-system root -------------------------------------------------

// Sets the root prefix; an empty text (or "/") restores the real system.
// A trailing "/" is dropped, and an existing directory is stored in its
// canonical form so that canonical paths can be mapped back.
void setFileSystemRoot(const std::string &root);
// The current root prefix; empty for the real system.
const std::string &getFileSystemRoot();
// An absolute path with the root prefix in front; relative paths and every
// path under the real system stay unchanged.
std::string rootedPath(const std::string &path);
// The inverse: a path below the root loses the prefix ("<root>" alone gives
// "/"); any other path stays unchanged.
std::string unrootedPath(const std::string &path);

// --- 2. raw ioctl --------------------------------------------------------

typedef int (*RawIoctlFunction)(int fd, unsigned long request, void *arg);

// The real call: ::ioctl(fd, request) when arg is null, else ::ioctl(fd, request, arg).
int systemIoctl(int fd, unsigned long request, void *arg);
// Installs fn (null restores systemIoctl) and returns the function it replaces.
RawIoctlFunction setRawIoctl(RawIoctlFunction fn);
// Calls the installed function. Errors come back as -1 with errno set.
int rawIoctl(int fd, unsigned long request, void *arg);

// --- 4. device-node creation ---------------------------------------------

typedef int (*MknodFunction)(const char *path, mode_t mode, dev_t device);
// Installs fn (null restores ::mknod) and returns the function it replaces.
MknodFunction setMknodFunction(MknodFunction fn);
// Calls the installed function. Errors come back as -1 with errno set.
int makeDeviceNode(const char *path, mode_t mode, dev_t device);

// --- 6. listing order ----------------------------------------------------

// Puts names, the entries of folder as the kernel listed them ("." and ".."
// left out), in the order the folder is to be listed in. folder is the
// canonical platform path of the folder (below the file-system root).
typedef void (*ListingOrderFunction)(const std::string &folder, std::vector<std::string> &names);
// Installs fn (null restores the kernel's order) and returns the function it
// replaces (null for the kernel's).
ListingOrderFunction setListingOrder(ListingOrderFunction fn);
// Whether a function is installed: without one, a reader takes the entries
// as the kernel lists them and need not gather their names.
bool listingOrderInstalled();
// Calls the installed function, if any.
void orderListing(const std::string &folder, std::vector<std::string> &names);

} // namespace SysMod
} // namespace Interface

#endif
