/*
 * Stands in for the kernel's ioctl entry and routes each request to a scripted device. rawIoctl
 * passes a request to the active SimKernel, whose call() finds the node path behind the
 * descriptor, copies the argument bytes, and lets the device registered for that path dispatch it.
 * A device tries its first scripted step, then its standing answer, then handle(). Afterwards
 * call() applies any injected fault, settles result and errno, and records the call. The end check
 * combines steps left in the devices with recorded calls that nothing handled.
 */
#include "simkernel.h"
#include "simfailures.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <linux/ioctl.h>
#include <unistd.h>

namespace Sim {

namespace {
// The raw-ioctl seam takes a plain function without an object, so rawIoctl finds its kernel
// through this pointer.
SimKernel *s_activeKernel = nullptr;

std::string hexCode(unsigned long request) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << request;
    return out.str();
}
} // namespace

SimHandler answerResult(int result) {
    return [result](SimCall &) { return result; };
}

SimHandler answerError(int error) {
    return [error](SimCall &call) {
        call.error = error;
        return -1;
    };
}

// --- SimDevice -----------------------------------------------------------

SimDevice::SimDevice(const std::string &name) : m_name(name) {}

SimDevice::~SimDevice() {}

void SimDevice::expect(unsigned long request, SimHandler handler, const std::string &label) {
    Step step;
    step.request = request;
    step.handler = handler;
    step.label = label.empty() ? hexCode(request) : label;
    m_steps.push_back(step);
}

void SimDevice::expectFailure(unsigned long request, int error, unsigned times) {
    for (unsigned i = 0; i < times; ++i)
        expect(request, answerError(error),
               hexCode(request) + " failing with errno " + std::to_string(error));
}

void SimDevice::expectResult(unsigned long request, int result, unsigned times) {
    for (unsigned i = 0; i < times; ++i)
        expect(request, answerResult(result),
               hexCode(request) + " returning " + std::to_string(result));
}

void SimDevice::on(unsigned long request, SimHandler handler) { m_standing[request] = handler; }

bool SimDevice::allConsumed(std::string *left) const {
    if (left != nullptr) {
        left->clear();
        for (const Step &step : m_steps)
            *left += (left->empty() ? "" : ", ") + step.label;
    }
    return m_steps.empty();
}

int SimDevice::dispatch(SimCall &call) {
    if (!m_steps.empty() && m_steps.front().request == call.request) {
        // The step is copied out and removed before its handler runs, so the handler may add steps
        // to this device without disturbing the one in progress.
        Step step = m_steps.front();
        m_steps.pop_front();
        call.handled = true;
        // A step with an empty handler still counts as handled and returns 0.
        return step.handler ? step.handler(call) : 0;
    }
    std::map<unsigned long, SimHandler>::iterator standing = m_standing.find(call.request);
    // An empty standing handler is treated as absent, so the call falls through to handle().
    if (standing != m_standing.end() && standing->second) {
        call.handled = true;
        return standing->second(call);
    }
    return handle(call);
}

int SimDevice::handle(SimCall &call) {
    call.handled = false;
    call.error = ENOTTY;
    return -1;
}

// --- SimKernel -----------------------------------------------------------

SimKernel::SimKernel() : m_previous(s_activeKernel) {
    s_activeKernel = this;
    // Set after s_activeKernel, so a request arriving through the seam already finds this kernel.
    // The function replaced is kept for the destructor; nested kernels must therefore be destroyed
    // in the reverse order of their creation.
    m_previousIoctl = Interface::SysMod::setRawIoctl(&SimKernel::rawIoctl);
}

SimKernel::~SimKernel() {
    Interface::SysMod::setRawIoctl(m_previousIoctl);
    s_activeKernel = m_previous;
}

void SimKernel::reset() {
    m_devices.clear();
    m_sizers.clear();
    m_calls.clear();
    m_latency = std::chrono::nanoseconds(0);
    m_commandCount = 0;
    m_simulatedLatency = std::chrono::nanoseconds(0);
    m_observer = nullptr;
    m_keepCalls = true;
    // m_faultAt can keep its old value, because it is read only while m_fault is set.
    m_fault = nullptr;
    m_sendObserver = nullptr;
    m_opensSeen.clear();
}

SimDevice &SimKernel::addDevice(const std::string &path, std::shared_ptr<SimDevice> device) {
    if (!device)
        device = std::make_shared<SimDevice>(path);
    // A device already registered for the path is replaced, and its unsent steps then no longer
    // show up in unconsumedSteps().
    m_devices[path] = device;
    return *device;
}

SimDevice *SimKernel::device(const std::string &path) const {
    std::map<std::string, std::shared_ptr<SimDevice>>::const_iterator it = m_devices.find(path);
    return it == m_devices.end() ? nullptr : it->second.get();
}

void SimKernel::setArgumentSize(unsigned long request, size_t bytes) {
    m_sizers[request] = [bytes](const void *) { return bytes; };
}

void SimKernel::setArgumentSizer(unsigned long request,
                                 std::function<size_t(const void *arg)> sizer) {
    m_sizers[request] = sizer;
}

std::vector<SimCall> SimKernel::callsFor(unsigned long request) const {
    std::vector<SimCall> found;
    for (const SimCall &call : m_calls)
        if (call.request == request)
            found.push_back(call);
    return found;
}

std::string SimKernel::unconsumedSteps() const {
    std::string problems;
    // Goes by path, so a device serving two paths has its leftover steps listed under both.
    for (const auto &entry : m_devices) {
        std::string left;
        if (!entry.second->allConsumed(&left))
            problems += "\n  " + entry.first + ": never sent: " + left;
    }
    return problems;
}

std::string SimKernel::unansweredRequests() const {
    // Works from the kept calls: with keepCalls(false), or after clearCalls(), there is nothing
    // here to report.
    std::string problems;
    for (const SimCall &call : m_calls)
        if (!call.handled)
            problems += "\n  unanswered request " + hexCode(call.request) + " on fd " +
                        std::to_string(call.fd) + " (" +
                        (call.path.empty() ? std::string("unknown node") : call.path) + ")";
    return problems;
}

bool SimKernel::allConsumed(std::string *problems) const {
    const std::string left = unconsumedSteps() + unansweredRequests();
    if (left.empty())
        return true;
    if (problems != nullptr)
        *problems = "simulated kernel:" + left;
    return false;
}

void SimKernel::expectAllConsumed() const {
    std::string problems;
    if (!allConsumed(&problems))
        reportFailure(problems);
}

std::string SimKernel::pathOfDescriptor(int fd) {
    if (fd < 0)
        return std::string();
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    // On the stack: every call comes here, and a heap buffer of this size
    // is most of a sanitizer build's cost per call.
    char buffer[4096];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (length < 0)
        return std::string();
    return Interface::SysMod::unrootedPath(std::string(buffer, size_t(length)));
}

size_t SimKernel::argumentSize(unsigned long request, const void *arg) const {
    if (arg == nullptr)
        return 0;
    std::map<unsigned long, std::function<size_t(const void *)>>::const_iterator it =
        m_sizers.find(request);
    // A declared sizer takes precedence over the size in the code; an empty one records nothing.
    if (it != m_sizers.end())
        return it->second ? it->second(arg) : 0;
    // The NVMe admin code 0xC0484E41 has both direction bits set and 0x48 in its size field, so 72
    // bytes are recorded. A code without direction bits needs a declared size.
    if (_IOC_DIR(request) != _IOC_NONE && _IOC_SIZE(request) <= 1024)
        return _IOC_SIZE(request);
    return 0;
}

int SimKernel::call(int fd, unsigned long request, void *arg) {
    SimCall call;
    call.fd = fd;
    call.request = request;
    call.arg = arg;
    call.path = pathOfDescriptor(fd);
    const int descriptorFlags = fd < 0 ? -1 : ::fcntl(fd, F_GETFD);
    if (descriptorFlags >= 0) {
        call.opening = call.path;
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY)
            call.opening += " (read-only)";
    }
    // The close-on-exec flag serves as the "already seen" mark. The first call finds it clear,
    // counts an opening and sets it; later calls on that descriptor skip this block. A program
    // that set the flag itself would not be counted.
    if (descriptorFlags >= 0 && (descriptorFlags & FD_CLOEXEC) == 0) {
        call.newOpen = true;
        ++m_opensSeen[call.opening];
        ::fcntl(fd, F_SETFD, descriptorFlags | FD_CLOEXEC);
    }
    size_t size = argumentSize(request, arg);
    if (size > 0) {
        const uint8_t *bytes = static_cast<const uint8_t *>(arg);
        // Copied before dispatch, since handlers write their reply into the same memory.
        call.argBytes.assign(bytes, bytes + size);
    }
    if (m_sendObserver)
        m_sendObserver(call);

    int result;
    if (call.path.empty()) {
        call.error = EBADF;
        result = -1;
    } else {
        std::map<std::string, std::shared_ptr<SimDevice>>::iterator it = m_devices.find(call.path);
        if (it == m_devices.end()) {
            call.error = ENOTTY;
            result = -1;
        } else {
            result = it->second->dispatch(call);
        }
    }
    // m_commandCount still excludes this call, so it is the call's 0-based ordinal. After 5 calls,
    // setFault(2) makes m_faultAt 7, which matches the eighth call. The device has already
    // answered, so a scripted step is consumed even when the fault changes the result.
    if (m_fault && m_commandCount == m_faultAt) {
        // Cleared so that the device's errno does not carry over into the fault's answer; a fault
        // that fails without setting one gets EIO below.
        call.error = 0;
        result = m_fault(call, result);
    }
    if (result < 0 && call.error == 0)
        call.error = EIO; // a handler that failed without saying why
    // Drops an errno that a handler set although it succeeded, so the record matches what the
    // program sees.
    if (result >= 0)
        call.error = 0;
    call.result = result;
    call.arg = nullptr; // the program's buffer is not ours after the call
    ++m_commandCount;
    if (m_latency.count() > 0) {
        const std::chrono::steady_clock::time_point until =
            std::chrono::steady_clock::now() + m_latency;
        // Spins instead of sleeping, because a sleep may overrun a short latency by far more than
        // its length.
        while (std::chrono::steady_clock::now() < until) {
        }
        m_simulatedLatency += m_latency;
    }
    if (m_observer)
        m_observer(call);
    // Saved before the call is moved into m_calls.
    const int error = call.error;
    if (m_keepCalls)
        m_calls.push_back(std::move(call));
    // Set last, because the observer and the bookkeeping above may change errno themselves.
    errno = error;
    // The record keeps the handler's own negative value, while the program sees -1 as from a real
    // ioctl.
    return result < 0 ? -1 : result;
}

int SimKernel::rawIoctl(int fd, unsigned long request, void *arg) {
    if (s_activeKernel == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return s_activeKernel->call(fd, request, arg);
}

} // namespace Sim
