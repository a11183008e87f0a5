#include "consolecmds.h"

#include "boundedreader.h"
#include "lcngordr.h"
#include "map.h"
#include "timeseam.h"

#include <climits>
#include <cstring>

using Common::BoundedReader;
using Common::Synchronization::ProcessMutex;
using Common::Synchronization::ScopedMutexLock;

namespace {

// Member offsets of the event structure.
enum : size_t {
    OFFSET_RELATIVE_TIME = 0,
    OFFSET_CLASS = 4,
    OFFSET_SUBCLASS = 6,
    OFFSET_DETAIL = 8,
    OFFSET_SPECIFIC = 10,
    OFFSET_MESSAGE = 74,
    OFFSET_TAG = 154,
    OFFSET_DAY = 158,
    OFFSET_MONTH = 159,
    OFFSET_YEAR = 160,
    OFFSET_SECONDS = 162,
    OFFSET_SSP_FLAGS = 184,
    DECODED_SIZE = 188, // through the last member read
};

// One console lock per controller transport, counted by its views.
struct ConsoleLock {
    ConsoleLock() : lock(), users(0) {}
    ProcessMutex lock;
    unsigned long users;
};

typedef Common::map<const BMICDevice *, ConsoleLock *, Common::less<const BMICDevice *>>
    ConsoleLockMap;

struct ConsoleLocks {
    ProcessMutex guard;
    ConsoleLockMap locks;
};

ConsoleLocks &consoleLocks() {
    static ConsoleLocks registry;
    return registry;
}

ProcessMutex *acquireConsoleLock(const BMICDevice *controller) {
    ConsoleLocks &registry = consoleLocks();
    ScopedMutexLock<ProcessMutex> hold(registry.guard);
    ConsoleLockMap::iterator found = registry.locks.find(controller);
    ConsoleLock *entry = nullptr;
    if (found != registry.locks.end()) {
        entry = found->second;
    } else {
        entry = new ConsoleLock;
        registry.locks.insert(ConsoleLockMap::value_type(controller, entry));
    }
    ++entry->users;
    return &entry->lock;
}

void releaseConsoleLock(const BMICDevice *controller) {
    ConsoleLocks &registry = consoleLocks();
    ScopedMutexLock<ProcessMutex> hold(registry.guard);
    ConsoleLockMap::iterator found = registry.locks.find(controller);
    if (found == registry.locks.end())
        return;
    ConsoleLock *entry = found->second;
    if (--entry->users == 0) {
        registry.locks.erase(controller);
        delete entry;
    }
}

} // namespace

// --- events ------------------------------------------------------------------

NotifyOnEvent::NotifyOnEvent()
    : relativeControllerTime(0), eventClassCode(0), eventSubClassCode(0), eventDetailCode(0),
      eventSpecificData(), message(), eventTag(0), eventDay(0), eventMonth(0), eventYear(0),
      eventSeconds(0), sspFlags(0) {}

bool decodeNotifyOnEvent(const unsigned char *reply, size_t size, NotifyOnEvent &out) {
    BoundedReader bytes(reply, size);
    if (!bytes.contains(0, DECODED_SIZE))
        return false;
    NotifyOnEvent event;
    BoundedReader text;
    bool ok = bytes.littleEndian32(OFFSET_RELATIVE_TIME, event.relativeControllerTime) &&
              bytes.littleEndian16(OFFSET_CLASS, event.eventClassCode) &&
              bytes.littleEndian16(OFFSET_SUBCLASS, event.eventSubClassCode) &&
              bytes.littleEndian16(OFFSET_DETAIL, event.eventDetailCode) &&
              bytes.copyOut(OFFSET_SPECIFIC, NOTIFY_ON_EVENT_SPECIFIC_SIZE, event.eventSpecificData,
                            sizeof(event.eventSpecificData)) &&
              bytes.sub(OFFSET_MESSAGE, NOTIFY_ON_EVENT_MESSAGE_SIZE, text) &&
              bytes.littleEndian32(OFFSET_TAG, event.eventTag) &&
              bytes.u8(OFFSET_DAY, event.eventDay) && bytes.u8(OFFSET_MONTH, event.eventMonth) &&
              bytes.littleEndian16(OFFSET_YEAR, event.eventYear) &&
              bytes.littleEndian32(OFFSET_SECONDS, event.eventSeconds) &&
              bytes.littleEndian32(OFFSET_SSP_FLAGS, event.sspFlags);
    if (!ok)
        return false;
    // The text ends at the first NUL, or fills all 80 bytes.
    const void *nul = std::memchr(text.data(), 0, text.size());
    size_t length =
        nul != nullptr ? size_t(static_cast<const uint8_t *>(nul) - text.data()) : text.size();
    event.message.assign(reinterpret_cast<const char *>(text.data()), length);
    out = event;
    return true;
}

ConsoleEventKind classifyConsoleEvent(const NotifyOnEvent &event) {
    if (event.eventClassCode == EVENT_CLASS_CONSOLE_OUTPUT)
        return CONSOLE_EVENT_OUTPUT;
    if (event.eventClassCode == EVENT_CLASS_NONE && event.eventSubClassCode == 0 &&
        event.eventDetailCode <= EVENT_DETAIL_IDLE_MAX)
        return CONSOLE_EVENT_IDLE;
    return CONSOLE_EVENT_OTHER;
}

ConsolePollStep nextConsolePoll(bool pollSucceeded, ConsoleEventKind kind, bool singleCapture,
                                unsigned failuresInARow) {
    const ConsolePollStep atOnce = {CONSOLE_POLL_AT_ONCE, 0};
    const ConsolePollStep stop = {CONSOLE_POLL_STOP, 0};
    if (!pollSucceeded) {
        if (singleCapture)
            return stop;
        if (failuresInARow <= 1)
            return atOnce;
        const ConsolePollStep pause = {CONSOLE_POLL_AFTER_PAUSE,
                                       CONSOLE_FAILED_POLL_PAUSE_MILLISECONDS};
        return pause;
    }
    if (kind != CONSOLE_EVENT_IDLE)
        return atOnce;
    if (singleCapture)
        return stop;
    const ConsolePollStep idle = {CONSOLE_POLL_AFTER_PAUSE, CONSOLE_IDLE_PAUSE_MILLISECONDS};
    return idle;
}

// --- commands ----------------------------------------------------------------

ConsoleNotifyCommand::ConsoleNotifyCommand()
    : SenseControllerCommand<NotifyOnEventTrait>(nullptr, NOTIFY_ON_EVENT_SIZE, BMIC_DIRECTION_IN,
                                                 NOTIFY_ON_EVENT_PARAMETER) {
    setSkipCacheStore(true);
}

ConsoleNotifyCommand::~ConsoleNotifyCommand() {}

bool ConsoleNotifyCommand::event(NotifyOnEvent &out) const {
    return decodeNotifyOnEvent(buffer(), bufferSize(), out);
}

ConsoleCommandLine::ConsoleCommandLine(const std::string &text)
    : SetControllerCommand<CLIPassThroughTrait>(nullptr, CONSOLE_BLOCK_SIZE, BMIC_DIRECTION_OUT),
      m_formatted(false) {
    if (!fits(text) || m_buffer.get() == nullptr || m_buffer.size() < CONSOLE_LINE_LIMIT)
        return;
    unsigned char *block = m_buffer.get();
    size_t length = text.size();
    if (length != 0)
        std::memcpy(block, text.data(), length);
    block[length] = '\r';
    block[length + 1] = '\n';
    block[length + 2] = '\0';
    // The controller takes this count low byte first: swapped here, since the
    // command block is written most significant byte first.
    m_cdbTransferLength = byteSwapU16(uint16_t(length + 3));
    m_formatted = true;
}

ConsoleCommandLine::~ConsoleCommandLine() {}

bool ConsoleCommandLine::fits(const std::string &text) {
    return text.size() <= CONSOLE_MAX_LINE_LENGTH;
}

bool ConsoleCommandLine::send(BMICDevice &device) {
    if (!m_formatted)
        return false;
    return SetControllerCommand<CLIPassThroughTrait>::send(device);
}

// --- serialised transport ----------------------------------------------------

ConsoleTransport::ConsoleTransport(BMICDevice &controller)
    : m_controller(controller), m_lock(acquireConsoleLock(&controller)) {}

ConsoleTransport::~ConsoleTransport() { releaseConsoleLock(&m_controller); }

uint16_t ConsoleTransport::getMaxLogicalDrives() {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    return m_controller.getMaxLogicalDrives();
}

uint16_t ConsoleTransport::getMaxPhysicalDrives() {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    return m_controller.getMaxPhysicalDrives();
}

bool ConsoleTransport::sendBMIC(BmicCommand &command) {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    return m_controller.sendBMIC(command);
}

uint32_t ConsoleTransport::getOpcodeCounter(uint8_t opcode) {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    return m_controller.getOpcodeCounter(opcode);
}

void ConsoleTransport::setOpcodeCounter(uint8_t opcode, uint32_t value) {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    m_controller.setOpcodeCounter(opcode, value);
}

bool ConsoleTransport::retriesExhausted() {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    return m_controller.retriesExhausted();
}

void ConsoleTransport::noteRetriesExhausted() {
    ScopedMutexLock<ProcessMutex> hold(*m_lock);
    m_controller.noteRetriesExhausted();
}

// --- monitor -----------------------------------------------------------------

ConsoleEventMonitor::ConsoleEventMonitor(BMICDevice &controller, ConsoleOutputSink &sink,
                                         bool singleCapture)
    : m_transport(controller), m_sink(sink), m_singleCapture(singleCapture), m_stopRequested(false),
      m_thread(nullptr) {}

ConsoleEventMonitor::~ConsoleEventMonitor() { stop(); }

bool ConsoleEventMonitor::start() {
    if (m_thread != nullptr)
        return false;
    m_stopRequested.store(false);
    return Common::Synchronization::createThread(m_thread, *this) == 0;
}

void ConsoleEventMonitor::stop() {
    if (m_thread == nullptr)
        return;
    m_stopRequested.store(true);
    // The controller stops notifying; its answer changes nothing here.
    ConsoleCancelCommand cancel;
    cancel.execute(m_transport);
    Common::Synchronization::joinThread(m_thread);
}

void ConsoleEventMonitor::operator()() {
    ConsoleNotifyCommand notify;
    unsigned failuresInARow = 0;
    while (!m_stopRequested.load()) {
        NotifyOnEvent event;
        bool succeeded = notify.execute(m_transport) && notify.event(event);
        ConsoleEventKind kind = CONSOLE_EVENT_OTHER;
        if (succeeded) {
            failuresInARow = 0;
            kind = classifyConsoleEvent(event);
            if (kind == CONSOLE_EVENT_OUTPUT)
                m_sink.consoleOutput(event.message);
        } else if (failuresInARow < UINT_MAX) {
            ++failuresInARow;
        }
        ConsolePollStep step = nextConsolePoll(succeeded, kind, m_singleCapture, failuresInARow);
        if (step.action == CONSOLE_POLL_STOP)
            break;
        if (step.action == CONSOLE_POLL_AFTER_PAUSE)
            Common::sleepMilliseconds(step.pauseMilliseconds);
    }
}
