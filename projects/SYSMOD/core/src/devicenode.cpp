#include "devicenode.h"

#include "debuglog.h"
#include "fmitem.h"
#include "storageadapterdiscovery.h"
#include "stringutils.h"
#include "synchronization.h"
#include "sysmodseams.h"
#include "volumesizes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Interface {
namespace SysMod {

const char *const DeviceNode::CSMI_SUFFIX = ":CSMIDEVID:";

// A node a session holds under its opening key, whether a use is under way on
// it, and whether it was let go while in use (its user then frees it).
struct HeldNode {
    std::string key;
    DeviceNode node;
    bool busy = false;
    bool released = false;
};

namespace {

// Nodes are opened, and commands sent, on the report thread too.
Common::Synchronization::ProcessMutex deniedNodeLock;
// Each node once, in the order of its first denial.
std::vector<DeniedNode> deniedNodes;

// Whether the record holds the node; under the lock.
bool deniedNodeRecorded(const std::string &path) {
    for (const DeniedNode &denied : deniedNodes)
        if (denied.path == path)
            return true;
    return false;
}

// Records the node when the errno of its open, or of a command sent through
// it, says the caller may not use it. Its PCI function is looked up now, in
// sysfs and outside the lock: by the time the report places the refusal the
// device may be gone from there.
void recordDeniedNode(const std::string &path, DeniedNode::Refused refused, int error) {
    if (error != EACCES && error != EPERM)
        return;
    {
        Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
            deniedNodeLock);
        if (deniedNodeRecorded(path))
            return;
    }
    const std::string function = pciFunctionOfNode(path);
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    if (!deniedNodeRecorded(path))
        deniedNodes.push_back(DeniedNode{path, refused, error, function});
}

// The last component of a sysfs path that names a PCI function (its form as
// PciLocationFromAddress takes it): the device's own, below the bridges above
// it; empty without one.
std::string lastPciFunction(const std::string &path) {
    std::string found;
    std::string::size_type start = 0;
    while (start < path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        std::string location;
        if (Discovery::PciLocationFromAddress(part, location))
            found = part;
        start = end + 1;
    }
    return found;
}

// The PCI function of an NVMe namespace's multipath head, or of a partition
// of it (/sys/devices/virtual/nvme-subsystem/nvme-subsys1/nvme1n2/...): that
// of the lowest-numbered controller C of its subsystem (linked from the
// subsystem's folder by its name) below a PCI function that holds a path to
// it, nvme1cCn2 in /sys/class/nvme/nvmeC. Only the subsystem's own controllers
// are looked at, so that the cost does not grow with the machine's. Empty for
// any other path.
std::string multipathHeadFunction(const std::string &canonical) {
    const std::string subsystems = "/nvme-subsystem/";
    const std::string::size_type at = canonical.find(subsystems);
    if (at == std::string::npos)
        return std::string();
    const std::string::size_type start = canonical.find('/', at + subsystems.size());
    if (start == std::string::npos)
        return std::string();
    const std::string head =
        canonical.substr(start + 1, canonical.find('/', start + 1) - start - 1);
    const std::string prefix = "nvme";
    const std::string::size_type namespacePart = head.rfind('n');
    if (head.compare(0, prefix.size(), prefix) != 0 || namespacePart == std::string::npos ||
        namespacePart <= prefix.size())
        return std::string();
    Common::list<FMItem> entries;
    FMItem(canonical.substr(0, start)).findAll(prefix + "*", entries);
    std::vector<std::string> numbers;
    for (const FMItem &entry : entries) {
        const std::string number = entry.baseName().substr(prefix.size());
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back(number);
    }
    // In the order of the numbers: a shorter one is the smaller.
    std::sort(numbers.begin(), numbers.end(), [](const std::string &a, const std::string &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    const std::string controllers = "/sys/class/nvme";
    for (const std::string &controller : numbers) {
        const std::string function = lastPciFunction(FMItem::realPath(
            controllers + "/" + prefix + controller + "/" + head.substr(0, namespacePart) + "c" +
            controller + head.substr(namespacePart)));
        if (!function.empty())
            return function;
    }
    return std::string();
}

// The nodes the sessions hold, by opening key, and the sessions alive. Made
// by the first session, freed by the last.
struct SessionState {
    std::unordered_map<std::string, std::unique_ptr<HeldNode>> nodes;
    unsigned sessions = 0;
};

// Sessions, uses and releases come from the report thread and the main
// thread. Nodes are opened outside the lock.
Common::Synchronization::ProcessMutex sessionLock;
SessionState *sessionState = nullptr;

// The descriptors of this thread that an ioctl failed on for a reason of the
// node's own (refusesTheNode) since a use of a RequestNode began on them; a
// few of the latest, as descriptors used outside RequestNode leave theirs
// here.
class RefusedDescriptors {
public:
    void add(int fd) {
        if (has(fd))
            return;
        if (m_count == CAPACITY) {
            for (std::size_t i = 1; i < CAPACITY; ++i)
                m_fds[i - 1] = m_fds[i];
            --m_count;
        }
        m_fds[m_count++] = fd;
    }
    // Whether fd is listed; the listing ends.
    bool take(int fd) {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_fds[i] == fd) {
                m_fds[i] = m_fds[--m_count];
                return true;
            }
        return false;
    }

private:
    bool has(int fd) const {
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_fds[i] == fd)
                return true;
        return false;
    }
    enum { CAPACITY = 8 };
    int m_fds[CAPACITY] = {};
    std::size_t m_count = 0;
};

thread_local RefusedDescriptors t_refused;

// Whether an ioctl that ended with the errno says something of the node
// itself (an I/O error, a device gone, a descriptor no longer valid), rather
// than that the request is not one the node takes (ENOTTY, EINVAL,
// EOPNOTSUPP) or not one the caller may make (EPERM, EACCES, a denial of the
// node that SendIoctl records): the node is then opened afresh for the next
// use.
bool refusesTheNode(int failure) {
    return failure != ENOTTY && failure != EINVAL && failure != EOPNOTSUPP && failure != EPERM &&
           failure != EACCES;
}

// Lets every held node go, under the lock: one in use is left to its user,
// the others close as they are freed.
void releaseHeldNodes(SessionState &state) {
    for (auto &held : state.nodes)
        if (held.second->busy) {
            held.second->released = true;
            held.second.release();
        }
    state.nodes.clear();
}

} // namespace

std::vector<std::string> deniedDeviceNodes() {
    std::vector<std::string> paths;
    for (const DeniedNode &denied : deniedNodeRecords())
        paths.push_back(denied.path);
    return paths;
}

std::vector<DeniedNode> deniedNodeRecords() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    return deniedNodes;
}

bool findDeniedNode(const std::string &path, DeniedNode &found) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    for (const DeniedNode &denied : deniedNodes)
        if (denied.path == path) {
            found = denied;
            return true;
        }
    return false;
}

std::string DeniedNode::errorText() const {
    char buffer[128];
    // The GNU form: the text may be a static one rather than the buffer.
    return strerror_r(error, buffer, sizeof(buffer));
}

std::string DeniedNode::refusalText() const {
    const std::string because = " (" + errorText() + ")";
    if (refused == OPEN)
        return "Opening " + path + " was refused" + because;
    return "Commands sent through " + path + " were refused" + because;
}

std::string pciFunctionOfNode(const std::string &path) {
    const std::string dev = "/dev/";
    if (path.compare(0, dev.size(), dev) != 0 || path.size() == dev.size())
        return std::string();
    const std::string name = path.substr(dev.size());
    const std::string bsg = "bsg/";
    // A block device's sysfs name has "!" for the node's "/" (tciss!c0d0);
    // /sys/block lists disks, /sys/class/block their partitions too.
    const std::string block = Discovery::blockNameOfNode(path);
    const std::vector<std::string> entries =
        name.compare(0, bsg.size(), bsg) == 0
            ? std::vector<std::string>{"/sys/class/bsg/" + name.substr(bsg.size())}
            : std::vector<std::string>{"/sys/block/" + block, "/sys/class/block/" + block,
                                       "/sys/class/scsi_generic/" + name,
                                       "/sys/class/nvme/" + name};
    for (const std::string &entry : entries) {
        const std::string canonical = FMItem::realPath(entry);
        if (canonical.empty())
            continue;
        const std::string function = lastPciFunction(canonical);
        return function.empty() ? multipathHeadFunction(canonical) : function;
    }
    return std::string();
}

void clearDeniedDeviceNodes() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    deniedNodes.clear();
}

DeviceNode::DeviceNode() : m_lastError(0), m_fd(-1), m_isBsg(false), m_csmiControllerNumber(-1) {}

DeviceNode::DeviceNode(const DeviceAddress::Fields &address, bool readOnly)
    : m_lastError(0), m_fd(-1), m_isBsg(false), m_csmiControllerNumber(-1) {
    open(address, readOnly);
}

DeviceNode::DeviceNode(const std::string &path, bool readOnly)
    : m_lastError(0), m_fd(-1), m_isBsg(false), m_csmiControllerNumber(-1) {
    open(path, readOnly);
}

DeviceNode::~DeviceNode() { close(); }

bool DeviceNode::open(const DeviceAddress::Fields &address, bool readOnly) {
    close();
    takeAddress(address);
    openPath(addressFlags(readOnly));
    return isOpen();
}

bool DeviceNode::open(const std::string &path, bool readOnly) {
    close();
    takePath(path);
    openPath(pathFlags(readOnly));
    return isOpen();
}

void DeviceNode::openPath(int flags) {
    m_lastError = 0;
    m_fd = -1;
    m_isBsg = m_path.find("/dev/bsg") != std::string::npos;

    int fd = ::open(rootedPath(m_path).c_str(), flags);
    if (fd >= 0) {
        m_fd = fd;
        return;
    }
    m_lastError = uint32_t(errno);
    // Either mode: commands go through read-write nodes, a volume's identity
    // and size through its read-only block node (deniedDeviceNodes).
    recordDeniedNode(m_path, DeniedNode::OPEN, int(m_lastError));
    Common::DebugLog::printMasked(0x11F0, "Error opening node (%s). Code: 0x%08X", m_path.c_str(),
                                  m_lastError);
}

void DeviceNode::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void DeviceNode::takeAddress(const DeviceAddress::Fields &address) {
    takePath(address[DeviceAddress::nodeName]);
    m_adapterId = address[DeviceAddress::adapterId];
    m_protocolNumber = address[DeviceAddress::protocolNumber];
}

void DeviceNode::takePath(const std::string &nodePath) {
    m_adapterId.clear();
    m_protocolNumber.clear();
    m_path = nodePath;
    m_csmiControllerNumber = splitCsmiSuffix(m_path);
}

int32_t DeviceNode::splitCsmiSuffix(std::string &path) {
    const std::string::size_type suffix = path.find(CSMI_SUFFIX);
    if (suffix == std::string::npos)
        return -1;
    const int32_t number = int32_t(Common::toInteger<unsigned int>(
        path.substr(suffix + std::char_traits<char>::length(CSMI_SUFFIX))));
    path.erase(suffix);
    return number;
}

std::string DeviceNode::openingKey(const std::string &nodePath, int flags) {
    std::string path = nodePath;
    splitCsmiSuffix(path);
    return path + '\n' + std::to_string(flags);
}

int DeviceNode::addressFlags(bool readOnly) { return readOnly ? (O_RDONLY | O_NONBLOCK) : O_RDWR; }

int DeviceNode::pathFlags(bool readOnly) { return readOnly ? O_RDONLY : O_RDWR; }

DeviceNodeSession::DeviceNodeSession() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        sessionLock);
    if (sessionState == nullptr)
        sessionState = new SessionState;
    ++sessionState->sessions;
}

DeviceNodeSession::~DeviceNodeSession() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        sessionLock);
    if (--sessionState->sessions > 0)
        return;
    releaseHeldNodes(*sessionState);
    delete sessionState;
    sessionState = nullptr;
}

void DeviceNodeSession::closeAll() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        sessionLock);
    releaseHeldNodes(*sessionState);
}

std::size_t DeviceNodeSession::heldCount() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        sessionLock);
    return sessionState == nullptr ? 0 : sessionState->nodes.size();
}

namespace {

// The held node for the opening key, taken for one use; fresh says that it
// is new and still to be opened. Null without a session or while the held
// one is in use.
HeldNode *takeHeldNode(const std::string &key, bool &fresh) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        sessionLock);
    fresh = false;
    if (sessionState == nullptr)
        return nullptr;
    std::unique_ptr<HeldNode> &held = sessionState->nodes[key];
    if (!held) {
        held.reset(new HeldNode);
        held->key = key;
        fresh = true;
    } else if (held->busy) {
        return nullptr;
    }
    held->busy = true;
    return held.get();
}

} // namespace

RequestNode::RequestNode(const DeviceAddress::Fields &address, bool readOnly)
    : m_own(), m_node(&m_own), m_held(nullptr) {
    if (takeOpenNode(DeviceNode::openingKey(address[DeviceAddress::nodeName],
                                            DeviceNode::addressFlags(readOnly))))
        m_node->takeAddress(address);
    else
        m_node->open(address, readOnly);
    t_refused.take(m_node->fd());
}

RequestNode::RequestNode(const std::string &path, bool readOnly)
    : m_own(), m_node(&m_own), m_held(nullptr) {
    if (takeOpenNode(DeviceNode::openingKey(path, DeviceNode::pathFlags(readOnly))))
        m_node->takePath(path);
    else
        m_node->open(path, readOnly);
    t_refused.take(m_node->fd());
}

bool RequestNode::takeOpenNode(const std::string &key) {
    bool fresh = false;
    HeldNode *held = takeHeldNode(key, fresh);
    if (held == nullptr)
        return false;
    m_held = held;
    m_node = &held->node;
    return !fresh;
}

RequestNode::~RequestNode() {
    // Whether the driver refused a call on the node during this use.
    const bool refused = m_node->isOpen() && t_refused.take(m_node->fd());
    HeldNode *held = m_held;
    if (held == nullptr)
        return;
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        sessionLock);
    held->busy = false;
    if (held->released)
        delete held;
    else if (refused || !held->node.isOpen())
        sessionState->nodes.erase(held->key);
}

bool SendIoctl(const DeviceNode &node, uint32_t request, void *arg, uint32_t &error,
               uint32_t maxAttempts, IoctlRefusal refusal) {
    const int fd = node.fd();
    uint32_t attempts = 0;
    int result;
    for (;;) {
        error = 0;
        result = rawIoctl(fd, request, arg);
        if (result >= 0)
            break;
        int failure = errno;
        error = uint32_t(failure);
        if (failure != EAGAIN && failure != EBUSY) {
            // These requests answer EPERM and EACCES only to a caller that
            // lacks the capability the kernel checks, or that a security
            // module refuses: the caller may not use the node.
            if (refusal == REFUSAL_DENIES_NODE)
                recordDeniedNode(node.path(), DeniedNode::COMMANDS, failure);
            if (refusesTheNode(failure))
                t_refused.add(fd);
            return false;
        }
        ++attempts;
        if (attempts >= maxAttempts) {
            t_refused.add(fd);
            return false;
        }
        // 1, 2, 4, 8, then 10 seconds.
        Common::sleepSeconds(attempts <= 4 ? (1u << (attempts - 1)) : 10u);
    }
    if (request == NVME_ADMIN_IOCTL_REQUEST) {
        error = uint32_t(result) & 0x7FFu;
        return error == 0;
    }
    return true;
}

} // namespace SysMod
} // namespace Interface
