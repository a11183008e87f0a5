#include "fakefs.h"

#include "simfailures.h"
#include "testutil/tempdir.h"

#include "endingsignals.h"
#include "sysmodseams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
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

} // namespace

FakeFs::FakeFs(Common::RemovedAtEnding *removal)
    : m_previousRoot(Interface::SysMod::getFileSystemRoot()), m_removal(removal) {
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
    std::string made;
    if (m_removal != nullptr) {
        m_removal->reserve();
        m_made = m_removal->makeArmed(AT_FDCWD, true, make);
    } else {
        m_made = make(made);
    }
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
}

FakeFs::~FakeFs() {
    Interface::SysMod::setFileSystemRoot(m_previousRoot);
    if (m_made) {
        dropLiveTree(m_root);
        // Removed and disarmed in one step: once gone, the name may be made
        // again by another.
        if (m_removal != nullptr)
            m_removal->letGo([this] { return Common::removeTreeAt(AT_FDCWD, m_root.c_str()); });
        else
            removeTree(m_root);
    }
    if (m_removal != nullptr)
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
    return ::mkdir(host.c_str(), 0755) == 0 || errno == EEXIST;
}

bool FakeFs::writeFile(const std::string &path, const std::string &content) {
    if (!m_made || !makeParents(path))
        return false;
    FILE *file = std::fopen(hostPath(path).c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && ok;
}

bool FakeFs::symlink(const std::string &path, const std::string &target) {
    if (!m_made || !makeParents(path))
        return false;
    std::string stored = !target.empty() && target[0] == '/' ? hostPath(target) : target;
    return ::symlink(stored.c_str(), hostPath(path).c_str()) == 0;
}

bool FakeFs::clear() {
    if (!m_made)
        return false;
    removeTree(m_root);
    return ::mkdir(m_root.c_str(), 0700) == 0;
}

bool FakeFs::deviceNode(const std::string &path) { return writeFile(path, std::string()); }

bool FakeFs::remove(const std::string &path) {
    if (!m_made)
        return false;
    return Common::removeTreeAt(AT_FDCWD, hostPath(path).c_str());
}

} // namespace Sim
