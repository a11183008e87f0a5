#include "transport.h"

#include "atacmds.h"
#include "bmiccommand.h"
#include "commandcache.h"
#include "debuglog.h"
#include "device.h"
#include "interfacesysmodcommand.h"
#include "nvmecmds.h"
#include "scsicmds.h"
#include "structureproxy.h"
#include "synchronization.h"
#include "timing.h"

#include <cstdio>
#include <map>
#include <memory>

namespace Command = Interface::SysMod::Command;

namespace {

// Writes the timing line of one send, only while profiling is on. The format
// has exactly one "%02X" (before the "%s") when withCode is set, else none.
void logTiming(const Common::Stopwatch &watch, int mask, const char *format, bool withCode,
               unsigned int code) {
    if (!Interface::CommandMod::isProfilingEnabled())
        return;
    char seconds[152];
    std::snprintf(seconds, sizeof(seconds), "%f", static_cast<double>(watch.elapsedSeconds()));
    char line[256];
    if (withCode)
        std::snprintf(line, sizeof(line), format, code, seconds);
    else
        std::snprintf(line, sizeof(line), format, seconds);
    Common::DebugLog::printMasked(mask, "%s", line);
}

// The BMIC transport of the parent of the device this forwarder belongs to.
// The parent reference is held for the duration of the forwarded call.
struct ParentTransport {
    Core::DevicePtr parent;
    BMICDevice *transport = nullptr;
};

ParentTransport parentTransport(BMICForwardDevice *self) {
    ParentTransport result;
    Core::Device *device = dynamic_cast<Core::Device *>(self);
    if (device == nullptr || !device->HasParent())
        return result;
    result.parent = device->GetParent();
    result.transport = dynamic_cast<BMICDevice *>(result.parent.get());
    return result;
}

} // namespace

// --- ConcreteSCSIDevice --------------------------------------------------------

ConcreteSCSIDevice::ConcreteSCSIDevice(const std::string &address) : m_address(address) {}
ConcreteSCSIDevice::~ConcreteSCSIDevice() {}

std::string ConcreteSCSIDevice::getAddress() const { return m_address; }
void ConcreteSCSIDevice::setAddress(const std::string &address) { m_address = address; }

bool ConcreteSCSIDevice::sendSCSIRequest(Command::SCSIRequest &request, bool skipCacheLookup,
                                         bool skipCacheStore) {
    Common::Stopwatch watch;
    bool result = sendSCSIWithCache(m_address, request, skipCacheLookup, skipCacheStore) &&
                  request.scsiStatus == 0;
    unsigned int code = (request.cdb != nullptr && request.cdbLength != 0) ? request.cdb[0] : 0;
    logTiming(watch, 1, "SCSI Command 0x%02X took %s seconds", true, code);
    return result;
}

bool ConcreteSCSIDevice::sendSMPRequest(Command::SMPRequest &request) {
    Common::Stopwatch watch;
    bool result = forwardSMPRequest(m_address, request);
    logTiming(watch, 1, "SMP Command 0x%02X took %s seconds", true, request.function);
    return result;
}

bool ConcreteSCSIDevice::sendSCSI(ScsiCommand &command) {
    return sendSCSIRequest(*command.request(), command.skipCacheLookup(), command.skipCacheStore());
}

bool ConcreteSCSIDevice::sendSMP(SMPCommand &command) { return sendSMPRequest(*command.request()); }

bool ConcreteSCSIDevice::reservedQuery() { return false; }

bool ConcreteSCSIDevice::rescan() { return forwardRescanAdapter(m_address); }

bool ConcreteSCSIDevice::isSMPCapableExpander() { return Command::IsSMPCapableExpander(m_address); }

// Never logged, so not timed.
bool ConcreteSCSIDevice::adapterControl(int32_t value) {
    return Command::AdapterControl(m_address, static_cast<uint32_t>(value));
}

// --- ConcreteBMICDevice --------------------------------------------------------

namespace {

typedef Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex>
    ControllerHold;

// What every transport of one controller (one address) shares for the
// process: the send lock, and whether a command to the controller used up
// the command retry. Discovery and each re-enumeration make transports of
// their own for a controller, so the mark cannot live in one of them.
struct ControllerSendState {
    ControllerSendState() : lock(), retriesExhausted(false) {}
    Common::Synchronization::ProcessMutex lock;
    bool retriesExhausted; // under lock
};

typedef std::map<std::string, std::unique_ptr<ControllerSendState>> ControllerSendStates;

// The states by address, and the lock over the map itself.
ControllerSendStates &controllerSendStates(Common::Synchronization::ProcessMutex *&guard) {
    static Common::Synchronization::ProcessMutex mapGuard;
    static ControllerSendStates states;
    guard = &mapGuard;
    return states;
}

ControllerSendState &controllerSendState(const std::string &address) {
    Common::Synchronization::ProcessMutex *guard = nullptr;
    ControllerSendStates &states = controllerSendStates(guard);
    ControllerHold hold(*guard);
    std::unique_ptr<ControllerSendState> &state = states[address];
    if (!state)
        state.reset(new ControllerSendState());
    return *state;
}

} // namespace

Common::Synchronization::ProcessMutex &controllerSendLock(const std::string &address) {
    return controllerSendState(address).lock;
}

void forgetExhaustedRetries() {
    Common::Synchronization::ProcessMutex *guard = nullptr;
    ControllerSendStates &states = controllerSendStates(guard);
    ControllerHold hold(*guard);
    for (ControllerSendStates::iterator it = states.begin(); it != states.end(); ++it) {
        ControllerHold holdState(it->second->lock);
        it->second->retriesExhausted = false;
    }
}

ConcreteBMICDevice::ConcreteBMICDevice(const std::string &address, uint16_t maxLogicalDrives,
                                       uint16_t maxPhysicalDrives)
    : m_address(address), m_maxLogicalDrives(maxLogicalDrives),
      m_maxPhysicalDrives(maxPhysicalDrives), m_opcodeValues() {}
ConcreteBMICDevice::~ConcreteBMICDevice() {}

std::string ConcreteBMICDevice::getAddress() const { return m_address; }
void ConcreteBMICDevice::setAddress(const std::string &address) { m_address = address; }

uint16_t ConcreteBMICDevice::getMaxLogicalDrives() { return m_maxLogicalDrives; }
uint16_t ConcreteBMICDevice::getMaxPhysicalDrives() { return m_maxPhysicalDrives; }

uint32_t ConcreteBMICDevice::getOpcodeCounter(uint8_t opcode) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        controllerSendLock(m_address));
    return m_opcodeValues[opcode];
}

void ConcreteBMICDevice::setOpcodeCounter(uint8_t opcode, uint32_t value) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        controllerSendLock(m_address));
    m_opcodeValues[opcode] = value;
}

bool ConcreteBMICDevice::retriesExhausted() {
    ControllerSendState &state = controllerSendState(m_address);
    ControllerHold hold(state.lock);
    return state.retriesExhausted;
}

void ConcreteBMICDevice::noteRetriesExhausted() {
    ControllerSendState &state = controllerSendState(m_address);
    ControllerHold hold(state.lock);
    state.retriesExhausted = true;
}

bool ConcreteBMICDevice::sendBMICRequest(Command::BMICRequest &request, bool skipCacheLookup,
                                         bool skipCacheStore) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        controllerSendLock(m_address));
    Common::Stopwatch watch;
    bool result = sendBMICWithCache(m_address, request, skipCacheLookup, skipCacheStore) &&
                  request.scsiStatus == 0;
    logTiming(watch, 16, "BMIC Opcode 0x%02X took %s seconds", true, request.opcode);
    return result;
}

bool ConcreteBMICDevice::sendBMIC(BmicCommand &command) {
    return sendBMICRequest(*command.request(), command.skipCacheLookup(), command.skipCacheStore());
}

// --- ConcreteATADevice ---------------------------------------------------------

ConcreteATADevice::ConcreteATADevice(const std::string &address) : m_address(address) {}
ConcreteATADevice::~ConcreteATADevice() {}

std::string ConcreteATADevice::getAddress() const { return m_address; }
void ConcreteATADevice::setAddress(const std::string &address) { m_address = address; }

bool ConcreteATADevice::sendATARequest(Command::ATARequest &request) {
    Common::Stopwatch watch;
    bool result = forwardATARequest(m_address, request);
    logTiming(watch, 1, "ATA Command took %s seconds", false, 0);
    return result;
}

bool ConcreteATADevice::sendATA(ATACommand &command) { return sendATARequest(*command.request()); }

// --- ConcreteNVMEDevice --------------------------------------------------------

ConcreteNVMEDevice::ConcreteNVMEDevice(const std::string &address) : m_address(address) {}
ConcreteNVMEDevice::~ConcreteNVMEDevice() {}

std::string ConcreteNVMEDevice::getAddress() const { return m_address; }
void ConcreteNVMEDevice::setAddress(const std::string &address) { m_address = address; }

bool ConcreteNVMEDevice::sendNVMeRequest(Command::NVMERequest &request) {
    Common::Stopwatch watch;
    bool result = forwardNVMERequest(m_address, request);
    logTiming(watch, 1, "NVME Command took %s seconds", false, 0);
    return result;
}

bool ConcreteNVMEDevice::sendNVMe(NVMECommand &command) {
    return sendNVMeRequest(*command.request());
}

// --- ConcreteCSMIDevice --------------------------------------------------------

ConcreteCSMIDevice::ConcreteCSMIDevice(const std::string &address) : m_address(address) {}
ConcreteCSMIDevice::~ConcreteCSMIDevice() {}

std::string ConcreteCSMIDevice::getAddress() const { return m_address; }
void ConcreteCSMIDevice::setAddress(const std::string &address) { m_address = address; }

bool ConcreteCSMIDevice::sendCSMI(uint8_t *request) {
    Common::Stopwatch watch;
    bool result = false;
    if (request != nullptr) {
        Command::CSMIRequest csmi;
        csmi.action = request[0];
        result = forwardCSMIRequest(m_address, csmi);
    }
    logTiming(watch, 1, "CSMI Command took %s seconds", false, 0);
    return result;
}

// --- ConcreteLogicalIODevice ---------------------------------------------------

ConcreteLogicalIODevice::ConcreteLogicalIODevice(const std::string &address) : m_address(address) {}
ConcreteLogicalIODevice::~ConcreteLogicalIODevice() {}

std::string ConcreteLogicalIODevice::getAddress() const { return m_address; }
void ConcreteLogicalIODevice::setAddress(const std::string &address) { m_address = address; }

bool ConcreteLogicalIODevice::sendLogicalIORequest(Command::LogicalIORequest &request) {
    Common::Stopwatch watch;
    bool result = forwardLogicalIORequest(m_address, request) && request.status == 0;
    logTiming(watch, 1, "Logical IO Command took %s seconds", false, 0);
    return result;
}

bool ConcreteLogicalIODevice::sendLogicalIO(LogicalIOCommand &command) {
    return sendLogicalIORequest(*command.request());
}

// --- BMICForwardDevice ---------------------------------------------------------

BMICForwardDevice::BMICForwardDevice() {}
BMICForwardDevice::~BMICForwardDevice() {}

uint16_t BMICForwardDevice::getMaxLogicalDrives() {
    ParentTransport parent = parentTransport(this);
    return parent.transport != nullptr ? parent.transport->getMaxLogicalDrives() : 0;
}

uint16_t BMICForwardDevice::getMaxPhysicalDrives() {
    ParentTransport parent = parentTransport(this);
    return parent.transport != nullptr ? parent.transport->getMaxPhysicalDrives() : 0;
}

bool BMICForwardDevice::sendBMIC(BmicCommand &command) {
    ParentTransport parent = parentTransport(this);
    return parent.transport != nullptr && parent.transport->sendBMIC(command);
}

uint32_t BMICForwardDevice::getOpcodeCounter(uint8_t opcode) {
    ParentTransport parent = parentTransport(this);
    return parent.transport != nullptr ? parent.transport->getOpcodeCounter(opcode) : 0;
}

void BMICForwardDevice::setOpcodeCounter(uint8_t opcode, uint32_t value) {
    ParentTransport parent = parentTransport(this);
    if (parent.transport != nullptr)
        parent.transport->setOpcodeCounter(opcode, value);
}

bool BMICForwardDevice::retriesExhausted() {
    ParentTransport parent = parentTransport(this);
    return parent.transport != nullptr && parent.transport->retriesExhausted();
}

void BMICForwardDevice::noteRetriesExhausted() {
    ParentTransport parent = parentTransport(this);
    if (parent.transport != nullptr)
        parent.transport->noteRetriesExhausted();
}
