#ifndef VARDEX_SIM_FAKEFS_H
#define VARDEX_SIM_FAKEFS_H

#include "sysmodseams.h"

#include <memory>
#include <string>

namespace Common {
class RemovedAtEnding;
}

namespace Sim {

// A fake file-system tree in a fresh temporary directory, installed as the
// system interface's file-system root for the object's lifetime: the program
// then opens "/dev/sg0" as "<root>/dev/sg0", lists "<root>/sys/..." and so on.
// Every path argument below is a platform path ("/sys/class/scsi_host/host0");
// missing parent directories are created. The destructor removes the tree
// and restores the previous root. A Sim::SimMachine (simmachine.h) owns one
// together with the simulated kernel; tests that only read files may make
// their own.
//
//   Sim::FakeFs fs;
//   fs.writeFile("/sys/bus/pci/devices/0000:03:00.0/vendor", "0x1234\n");
//   fs.symlink("/sys/class/scsi_host/host0", "../../devices/pci0000:00/host0");
//   fs.deviceNode("/dev/sg0");
//
// The tree lists each folder in an order of its own, whatever file system
// holds it (each lists in an order of its own: ext4 by a hash of each name
// under a seed of its own, tmpfs newest first): the entries this object made,
// in the order it made them, then any made by other means (a test's own
// file, one the program made) by name. ListedInReverse turns that order
// around, for a test that shows what follows the listing.
//
// A tree that cannot be made (the temporary folder missing, or one the user
// may not write) is reported as a failure of the simulated system
// (simfailures.h: a failed test, or a line on standard error) naming the
// folder tried, and made() is false. The root installed then is one below
// which nothing resolves, so that nothing opens, lists or changes the
// machine's own files in its place: every path fails, and every call below
// answers false.
class FakeFs {
public:
    // The tree is armed for the ending signals from its making until it is
    // removed here (endingsignals.h: a signal that ends the process takes
    // it too), in removal when given (which must outlive the tree), else in
    // one of its own.
    explicit FakeFs(Common::RemovedAtEnding *removal = nullptr);
    ~FakeFs();

    // Whether the tree was made.
    bool made() const { return m_made; }
    // The canonical host directory that holds the tree (one below which
    // nothing resolves when it was not made).
    const std::string &root() const { return m_root; }
    // Host path of a platform path: root() + path.
    std::string hostPath(const std::string &path) const;

    // Creates the directory and its parents.
    bool mkdir(const std::string &path);
    // Creates or replaces a regular file with the given content.
    bool writeFile(const std::string &path, const std::string &content);
    // Creates a symbolic link at path. A relative target is stored as given
    // (as sysfs does); an absolute target is a platform path and is stored
    // below the root, so the link resolves inside the tree.
    bool symlink(const std::string &path, const std::string &target);
    // Creates an empty placeholder file for a device node; the simulated
    // kernel answers the ioctls sent to it.
    bool deviceNode(const std::string &path);
    // Removes a file, link or whole directory tree.
    bool remove(const std::string &path);

private:
    friend class SimMachine;
    // Notes the entry just made at path as the last of its folder.
    void recordMade(const std::string &path);
    // Forgets the entries at and below the host path.
    void forgetMade(const std::string &host);

    // Removes everything below the root; the root stays installed.
    bool clear();

    FakeFs(const FakeFs &);
    FakeFs &operator=(const FakeFs &);

    bool makeParents(const std::string &path);

    std::string m_root;
    std::string m_previousRoot;
    bool m_made = false;
    Common::RemovedAtEnding *m_removal;
    std::unique_ptr<Common::RemovedAtEnding> m_ownRemoval;
    Interface::SysMod::ListingOrderFunction m_previousOrder = nullptr;
};

// While it lives, every simulated tree lists its folders in the reverse of
// their own order.
class ListedInReverse {
public:
    ListedInReverse();
    ~ListedInReverse();

private:
    ListedInReverse(const ListedInReverse &);
    ListedInReverse &operator=(const ListedInReverse &);
};

} // namespace Sim

#endif
