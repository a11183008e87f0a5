#include "devicenode.h"

#include "debuglog.h"
#include "stringutils.h"
#include "synchronization.h"
#include "sysmodseams.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Interface {
namespace SysMod {

const char *const DeviceNode::CSMI_SUFFIX = ":CSMIDEVID:";

namespace {

// Nodes are opened on the report thread too.
Common::Synchronization::ProcessMutex deniedNodeLock;
std::string deniedNode;

void recordDeniedNode(const std::string &path) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    if (deniedNode.empty())
        deniedNode = path;
}

} // namespace

std::string deniedDeviceNode() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    return deniedNode;
}

void clearDeniedDeviceNode() {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        deniedNodeLock);
    deniedNode.clear();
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
    m_adapterId = address[DeviceAddress::adapterId];
    m_protocolNumber = address[DeviceAddress::protocolNumber];
    openPath(address[DeviceAddress::nodeName], readOnly ? (O_RDONLY | O_NONBLOCK) : O_RDWR);
    return isOpen();
}

bool DeviceNode::open(const std::string &path, bool readOnly) {
    close();
    m_adapterId.clear();
    m_protocolNumber.clear();
    openPath(path, readOnly ? O_RDONLY : O_RDWR);
    return isOpen();
}

void DeviceNode::openPath(const std::string &nodePath, int flags) {
    m_lastError = 0;
    m_fd = -1;
    m_isBsg = false;
    m_csmiControllerNumber = -1;

    std::string path = nodePath;
    std::string::size_type suffix = path.find(CSMI_SUFFIX);
    if (suffix != std::string::npos) {
        m_csmiControllerNumber = int32_t(Common::toInteger<unsigned int>(
            path.substr(suffix + std::char_traits<char>::length(CSMI_SUFFIX))));
        path.erase(suffix);
    }
    if (path.find("/dev/bsg") != std::string::npos)
        m_isBsg = true;

    int fd = ::open(rootedPath(path).c_str(), flags);
    if (fd >= 0) {
        m_fd = fd;
        return;
    }
    m_lastError = uint32_t(errno);
    // Commands go through read-write nodes; a read-only open is a block
    // device's size query, which a report can do without (and which a
    // sandbox may refuse even to root).
    if ((flags & O_ACCMODE) == O_RDWR && (m_lastError == EACCES || m_lastError == EPERM))
        recordDeniedNode(path);
    Common::DebugLog::printMasked(0x11F0, "Error opening node (%s). Code: 0x%08X", path.c_str(),
                                  m_lastError);
}

void DeviceNode::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SendIoctl(int fd, uint32_t request, void *arg, uint32_t &error, uint32_t maxAttempts) {
    uint32_t attempts = 0;
    int result;
    for (;;) {
        error = 0;
        result = rawIoctl(fd, request, arg);
        if (result >= 0)
            break;
        int failure = errno;
        error = uint32_t(failure);
        if (failure != EAGAIN && failure != EBUSY)
            return false;
        ++attempts;
        if (attempts >= maxAttempts)
            return false;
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
