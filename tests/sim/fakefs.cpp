#include "fakefs.h"

#include "simfailures.h"
#include "testutil/tempdir.h"

#include "endingsignals.h"
#include "sysmodseams.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sim {

namespace {

std::string fsParentOf(const std::string &path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return path.substr(0, slash);
}

void removeTree(const std::string &root) { Common::removeTreeAt(AT_FDCWD, root.c_str()); }

// The trees still laid out, with the process that made each: a process that
// ends without destroying its machine (a test body run in a fresh process
// exits from inside its fixture) removes its own at exit, and a forked child
// leaves its parent's alone. Never destroyed, so that it outlives the exit.
struct LiveTrees {
    std::mutex lock;
    std::map<std::string, pid_t> roots;
};

LiveTrees &liveTrees() {
    static LiveTrees *const trees = new LiveTrees;
    return *trees;
}

void removeLiveTreesAtExit() {
    LiveTrees &trees = liveTrees();
    std::lock_guard<std::mutex> hold(trees.lock);
    for (const std::pair<const std::string, pid_t> &tree : trees.roots)
        if (tree.second == ::getpid())
            removeTree(tree.first);
    trees.roots.clear();
}

void addLiveTree(const std::string &root) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(&removeLiveTreesAtExit); });
    LiveTrees &trees = liveTrees();
    std::lock_guard<std::mutex> hold(trees.lock);
    trees.roots[root] = ::getpid();
}

void dropLiveTree(const std::string &root) {
    LiveTrees &trees = liveTrees();
    std::lock_guard<std::mutex> hold(trees.lock);
    trees.roots.erase(root);
}

// The entries the trees' objects made, each by its canonical host path with
// the number of its making, and whether listings are reversed. Never
// destroyed: a thread of the program may still list as the process exits.
struct MadeEntries {
    std::mutex lock;
    std::map<std::string, uint64_t> made;
    uint64_t next = 0;
    bool reversed = false;
};

MadeEntries &madeEntries() {
    static MadeEntries *const entries = new MadeEntries;
    return *entries;
}

// The host path with its folder in canonical form (the entry itself, a link
// perhaps, as it is): the form a listing's folder has.
std::string canonicalEntry(const std::string &host) {
    const std::string::size_type slash = host.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return host;
    char *folder = ::realpath(host.substr(0, slash).c_str(), nullptr);
    if (folder == nullptr)
        return host;
    std::string entry = std::string(folder) + host.substr(slash);
    std::free(folder);
    return entry;
}

// The listing order of a simulated tree: what was made here in the order it
// was made, then the rest by name; reversed on request.
void listInMadeOrder(const std::string &folder, std::vector<std::string> &names) {
    std::string host = Interface::SysMod::rootedPath(folder);
    while (host.size() > 1 && host[host.size() - 1] == '/')
        host.erase(host.size() - 1);
    const uint64_t unmade = UINT64_MAX;
    std::vector<std::pair<uint64_t, std::string>> keyed;
    keyed.reserve(names.size());
    MadeEntries &entries = madeEntries();
    bool reversed = false;
    {
        std::lock_guard<std::mutex> hold(entries.lock);
        for (std::string &name : names) {
            const std::map<std::string, uint64_t>::const_iterator found =
                entries.made.find(host + "/" + name);
            keyed.emplace_back(found != entries.made.end() ? found->second : unmade,
                               std::move(name));
        }
        reversed = entries.reversed;
    }
    std::sort(keyed.begin(), keyed.end());
    if (reversed)
        std::reverse(keyed.begin(), keyed.end());
    names.clear();
    for (std::pair<uint64_t, std::string> &entry : keyed)
        names.push_back(std::move(entry.second));
}

} // namespace

ListedInReverse::ListedInReverse() {
    MadeEntries &entries = madeEntries();
    std::lock_guard<std::mutex> hold(entries.lock);
    entries.reversed = true;
}

ListedInReverse::~ListedInReverse() {
    MadeEntries &entries = madeEntries();
    std::lock_guard<std::mutex> hold(entries.lock);
    entries.reversed = false;
}

void FakeFs::recordMade(const std::string &path) {
    const std::string entry = canonicalEntry(hostPath(path));
    MadeEntries &entries = madeEntries();
    std::lock_guard<std::mutex> hold(entries.lock);
    entries.made.emplace(entry, entries.next++);
}

void FakeFs::forgetMade(const std::string &host) {
    const std::string entry = canonicalEntry(host);
    MadeEntries &entries = madeEntries();
    std::lock_guard<std::mutex> hold(entries.lock);
    entries.made.erase(entry);
    // Every path below it sorts between "entry/" and "entry0" ('0' follows '/').
    entries.made.erase(entries.made.lower_bound(entry + "/"),
                       entries.made.lower_bound(entry + "0"));
}

FakeFs::FakeFs(Common::RemovedAtEnding *removal)
    : m_previousRoot(Interface::SysMod::getFileSystemRoot()), m_removal(removal) {
    // A tree of its own, armed all the same: a test ended by a signal (a
    // time limit's) leaves nothing.
    if (m_removal == nullptr) {
        m_ownRemoval.reset(new Common::RemovedAtEnding);
        m_removal = m_ownRemoval.get();
    }
    const std::string folder = TestUtil::temporaryFolder();
    std::string pattern = folder + "/vardex-fakefs-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int error = 0;
    const auto make = [&name, &error](std::string &made) {
        if (::mkdtemp(name.data()) == nullptr) {
            error = errno;
            return false;
        }
        made = name.data();
        return true;
    };
    m_removal->reserve();
    m_made = m_removal->makeArmed(AT_FDCWD, true, make);
    if (m_made) {
        char *canonical = ::realpath(name.data(), nullptr);
        m_root = canonical != nullptr ? canonical : name.data();
        std::free(canonical);
        addLiveTree(m_root);
    } else {
        // Below a device file no path resolves (ENOTDIR): an empty root
        // would be the machine's own files.
        m_root = "/dev/null/vardex-fakefs-not-made";
        reportFailure("Cannot make the simulated system's files in " + folder + ": " +
                      std::strerror(error));
    }
    Interface::SysMod::setFileSystemRoot(m_root);
    m_previousOrder = Interface::SysMod::setListingOrder(&listInMadeOrder);
}

FakeFs::~FakeFs() {
    Interface::SysMod::setListingOrder(m_previousOrder);
    Interface::SysMod::setFileSystemRoot(m_previousRoot);
    if (m_made) {
        dropLiveTree(m_root);
        forgetMade(m_root);
        // Removed and disarmed in one step: once gone, the name may be made
        // again by another.
        m_removal->letGo([this] { return Common::removeTreeAt(AT_FDCWD, m_root.c_str()); });
    }
    m_removal->disarm();
}

std::string FakeFs::hostPath(const std::string &path) const {
    if (path.empty() || path[0] != '/')
        return m_root + "/" + path;
    return m_root + path;
}

bool FakeFs::makeParents(const std::string &path) {
    std::string parent = fsParentOf(path);
    return parent.empty() || mkdir(parent);
}

bool FakeFs::mkdir(const std::string &path) {
    if (!m_made)
        return false;
    std::string host = hostPath(path);
    struct stat st;
    if (::stat(host.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!makeParents(path))
        return false;
    if (::mkdir(host.c_str(), 0755) == 0) {
        recordMade(path);
        return true;
    }
    return errno == EEXIST;
}

bool FakeFs::writeFile(const std::string &path, const std::string &content) {
    if (!m_made || !makeParents(path))
        return false;
    const std::string host = hostPath(path);
    struct stat before;
    const bool existed = ::lstat(host.c_str(), &before) == 0;
    FILE *file = std::fopen(host.c_str(), "wb");
    if (file == nullptr)
        return false;
    if (!existed)
        recordMade(path);
    bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && ok;
}

bool FakeFs::symlink(const std::string &path, const std::string &target) {
    if (!m_made || !makeParents(path))
        return false;
    std::string stored = !target.empty() && target[0] == '/' ? hostPath(target) : target;
    if (::symlink(stored.c_str(), hostPath(path).c_str()) != 0)
        return false;
    recordMade(path);
    return true;
}

bool FakeFs::clear() {
    if (!m_made)
        return false;
    forgetMade(m_root);
    removeTree(m_root);
    return ::mkdir(m_root.c_str(), 0700) == 0;
}

bool FakeFs::deviceNode(const std::string &path) { return writeFile(path, std::string()); }

bool FakeFs::remove(const std::string &path) {
    if (!m_made)
        return false;
    const std::string host = hostPath(path);
    forgetMade(host);
    return Common::removeTreeAt(AT_FDCWD, host.c_str());
}

} // namespace Sim
