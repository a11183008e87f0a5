#ifndef VARDEX_SIM_SIMKERNEL_H
#define VARDEX_SIM_SIMKERNEL_H

// Simulated kernel for tests: answers every ioctl that the program sends
// through Interface::SysMod::SendIoctl, and records each call.
//
// How it works. The kernel belongs to a Sim::SimMachine (simmachine.h), which
// makes it, installs it behind the raw-ioctl seam (sysmodseams.h) for the
// machine's lifetime and checks at the end that every scripted step was
// consumed and every call answered; nothing else can make one. Each call's
// descriptor is mapped to the node path it was opened from (readlink of
// /proc/self/fd/N with the fake tree's root stripped, so "/dev/sg0"), and the
// call goes to the SimDevice registered for that path. Nodes are opened for
// real, so put a placeholder file there first (FakeFs::deviceNode).
//
// Adding a device. For plain scripted answers register a SimDevice:
//
//   class MyTest : public Sim::SimMachineTest {};   // simtest/simmachinetest.h
//   TEST_F(MyTest, Busy) {
//       fs.deviceNode("/dev/sg0");
//       Sim::SimDevice &dev = kernel.addDevice("/dev/sg0");
//       dev.expectFailure(SG_IO, EBUSY, 3);        // three busy answers ...
//       dev.expect(SG_IO, myHandler);               // ... then one handled call
//       ... run the code under test ...
//   }                                               // a step never sent fails the test
//
// Adding a decoder. A decoder is a SimHandler, int(SimCall &): it reads the
// request structure through call.arg, fills reply structures and buffers
// byte-exactly, may keep copies of what the pointers carried in call.records
// (e.g. records["cdb"], records["dataOut"]), sets call.error when it fails and
// returns the ioctl result (-1 for failure; the NVMe admin request returns
// its completion status). Register it per request code, either as a scripted
// step (dev.expect) or as the standing answer (dev.on). For a family of
// related requests derive from SimDevice and override handle(). Put each
// protocol's decoders in their own file under tests/sim/. When a request's
// argument size cannot be read from its code, declare it with
// SimKernel::setArgumentSize or setArgumentSizer so the call records a copy of
// the bytes as sent.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sysmodseams.h"

namespace Sim {

typedef std::vector<uint8_t> Bytes;

// One ioctl as the program sent it and as the simulated kernel answered it.
struct SimCall {
    int fd = -1;
    std::string path; // node path as the program named it ("/dev/sg0")
    unsigned long request = 0;
    void *arg = nullptr;                  // the live argument; valid only while the call is handled
    Bytes argBytes;                       // copy of the argument bytes as sent (before any reply)
    std::map<std::string, Bytes> records; // what the decoder chose to keep
    int result = 0;                       // what the ioctl returned
    int error = 0;                        // errno set with a negative result
    bool handled = false;                 // false when no step or handler answered it
    bool newOpen = false;                 // the first call on a descriptor of this opening
    std::string opening;                  // path, " (read-only)" after it for such an opening
};

// Answers one call: returns the ioctl result and sets call.error on failure.
typedef std::function<int(SimCall &call)> SimHandler;

// Handlers for the common plain answers.
SimHandler answerResult(int result); // returns result, nothing else
SimHandler answerError(int error);   // returns -1 with errno = error

// A simulated device behind one or more node paths.
class SimDevice {
public:
    explicit SimDevice(const std::string &name = std::string());
    virtual ~SimDevice();

    const std::string &name() const { return m_name; }

    // Scripted steps, consumed in order: a call whose request code equals the
    // first pending step's code is answered by that step. Steps for other
    // codes wait; a call that matches no pending first step goes to handle().
    void expect(unsigned long request, SimHandler handler, const std::string &label = "");
    // times steps that fail with errno error (e.g. EBUSY three times).
    void expectFailure(unsigned long request, int error, unsigned times = 1);
    // times steps that return result without touching the argument.
    void expectResult(unsigned long request, int result, unsigned times = 1);

    // The standing answer for a request code, used when no scripted step is
    // pending for that call.
    void on(unsigned long request, SimHandler handler);

    // True when every scripted step was consumed; otherwise left names them.
    bool allConsumed(std::string *left = nullptr) const;
    size_t pendingSteps() const { return m_steps.size(); }

    // Entry point of the kernel. The default takes the first pending step
    // when its code matches, else the standing answer, else handle().
    virtual int dispatch(SimCall &call);

protected:
    // Calls that nothing else answered. The default answers -1 with ENOTTY
    // and leaves call.handled false. Devices that decode a family of
    // requests override this.
    virtual int handle(SimCall &call);

private:
    struct Step {
        unsigned long request;
        SimHandler handler;
        std::string label;
    };

    std::string m_name;
    std::deque<Step> m_steps;
    std::map<unsigned long, SimHandler> m_standing;
};

class SimMachine;

// The simulated kernel of a SimMachine; at most one is active at a time (the
// kernel of a nested machine replaces the outer one until it is destroyed).
class SimKernel {
public:
    ~SimKernel();

    // Registers a device for a node path (a plain SimDevice when none is given)
    // and returns it. One device may serve several paths.
    SimDevice &addDevice(const std::string &path,
                         std::shared_ptr<SimDevice> device = std::shared_ptr<SimDevice>());
    template <typename T, typename... Args>
    T &emplaceDevice(const std::string &path, Args &&...args) {
        std::shared_ptr<T> device = std::make_shared<T>(std::forward<Args>(args)...);
        addDevice(path, device);
        return *device;
    }
    // The device registered for a path, or null.
    SimDevice *device(const std::string &path) const;

    // Number of argument bytes to record for a request code. Without one, a
    // code in the kernel's _IOC form with a direction and a size of at most
    // 1024 bytes records that size; every other code records nothing.
    void setArgumentSize(unsigned long request, size_t bytes);
    // The same, computed from the argument (e.g. SG_IO v3 or v4 header).
    void setArgumentSizer(unsigned long request, std::function<size_t(const void *arg)> sizer);

    // Every call so far, in order.
    const std::vector<SimCall> &calls() const { return m_calls; }
    // Calls with the given request code, in order.
    std::vector<SimCall> callsFor(unsigned long request) const;
    void clearCalls() { m_calls.clear(); }

    // True when every device's script was consumed and every call was
    // answered by a step or handler; otherwise problems, when given, says
    // what is left ("simulated kernel:" and a line each).
    bool allConsumed(std::string *problems = nullptr) const;
    // Reports a failure (simfailures.h) unless allConsumed().
    void expectAllConsumed() const;
    // What allConsumed() finds, one line each ("\n  /dev/sg0: never sent: ..."),
    // or empty: the scripted steps never sent, and the calls nothing answered.
    std::string unconsumedSteps() const;
    std::string unansweredRequests() const;

    // The openings of each node path and mode that calls came through since
    // the last reset, by SimCall::opening (the path, with " (read-only)"
    // after it for a read-only opening): a call on a descriptor the kernel
    // has not seen is a new opening (the kernel marks every descriptor it
    // sees close-on-exec, a flag the program never opens its nodes with).
    // Counted whether or not calls are kept.
    const std::map<std::string, size_t> &opensSeen() const { return m_opensSeen; }
    void clearOpensSeen() { m_opensSeen.clear(); }

    // The node path behind a descriptor, root stripped; empty when unknown.
    static std::string pathOfDescriptor(int fd);

    // For measurements: a fixed latency added to every call (a busy wait, so
    // that wall time includes it; none by default), the calls answered so
    // far and the latency they were given in all (since the last reset).
    void setCommandLatency(std::chrono::nanoseconds latency) { m_latency = latency; }
    unsigned long long commandCount() const { return m_commandCount; }
    std::chrono::nanoseconds simulatedLatency() const { return m_simulatedLatency; }
    // Called with each call once it is answered. With keepCalls(false) calls()
    // stays empty (long runs that look at each call through the observer).
    void setCallObserver(std::function<void(const SimCall &call)> observer) {
        m_observer = observer;
    }
    void keepCalls(bool keep) { m_keepCalls = keep; }

    // Fault injection: the call with the given ordinal (0-based, counted from
    // here) is answered as usual, then fault gets it with the argument still
    // live and returns the result the program sees instead (setting
    // call.error when it fails). An empty fault ends the injection.
    typedef std::function<int(SimCall &call, int result)> SimFault;
    void setFault(unsigned long long ordinal, SimFault fault) {
        m_fault = fault;
        m_faultAt = m_commandCount + ordinal;
    }

    // Called with each call as the program sent it, before it is answered,
    // while call.arg is live: for tests that read what the request's
    // pointers carry (the command bytes, the data sent).
    void setSendObserver(std::function<void(const SimCall &call)> observer) {
        m_sendObserver = observer;
    }

private:
    friend class SimMachine;
    SimKernel();
    SimKernel(const SimKernel &);
    SimKernel &operator=(const SimKernel &);

    // Back to a kernel without devices, argument sizes and calls, and with the
    // measurement settings as at the start.
    void reset();

    static int rawIoctl(int fd, unsigned long request, void *arg);
    int call(int fd, unsigned long request, void *arg);
    size_t argumentSize(unsigned long request, const void *arg) const;

    std::map<std::string, std::shared_ptr<SimDevice>> m_devices;
    std::map<unsigned long, std::function<size_t(const void *)>> m_sizers;
    std::vector<SimCall> m_calls;
    std::chrono::nanoseconds m_latency{0};
    unsigned long long m_commandCount = 0;
    std::chrono::nanoseconds m_simulatedLatency{0};
    std::function<void(const SimCall &)> m_observer;
    bool m_keepCalls = true;
    SimFault m_fault;
    unsigned long long m_faultAt = 0;
    std::function<void(const SimCall &)> m_sendObserver;
    std::map<std::string, size_t> m_opensSeen;

    SimKernel *m_previous;
    Interface::SysMod::RawIoctlFunction m_previousIoctl;
};

} // namespace Sim

#endif
