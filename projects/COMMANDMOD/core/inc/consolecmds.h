#ifndef VARDEX_COMMANDMOD_CONSOLECMDS_H
#define VARDEX_COMMANDMOD_CONSOLECMDS_H

#include "controllercommand.h"
#include "synchronization.h"
#include "threadnames.h"
#include "threads.h"
#include "transport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The array controller's own serial console, reached through three
// controller commands: a command line is handed to the console (0x6A), the
// console's output is fetched as events (0xD0, polled on a monitor thread)
// and the event notification is cancelled when the monitor stops (0xD1).
//
// The monitor thread polls while command lines and the cancel come from
// another thread, all to the same controller transport, whose reply-length
// store and command cache are not thread-safe. Every console command is
// therefore executed on a ConsoleTransport: a view of the controller's
// transport whose every call is made under one lock per controller
// transport, shared by all views of it.

enum : uint32_t {
    CONSOLE_BLOCK_SIZE = 512,
    // Text, CR, LF and the terminating NUL within the first 256 bytes.
    CONSOLE_LINE_LIMIT = 256,
    CONSOLE_MAX_LINE_LENGTH = CONSOLE_LINE_LIMIT - 3,
    NOTIFY_ON_EVENT_PARAMETER = 0x18001,
    NOTIFY_ON_EVENT_SIZE = 512,
    NOTIFY_ON_EVENT_MESSAGE_SIZE = 80,
    NOTIFY_ON_EVENT_SPECIFIC_SIZE = 64,
};

enum : uint16_t {
    EVENT_CLASS_NONE = 0,
    EVENT_CLASS_CONSOLE_OUTPUT = 11,
    // Detail codes 0 to this one with class and subclass 0: nothing pending.
    EVENT_DETAIL_IDLE_MAX = 2,
};

enum : int {
    // Wait before the next poll after the controller said nothing is pending.
    CONSOLE_IDLE_PAUSE_MILLISECONDS = 500,
    // Wait before each further poll once polls fail twice in a row.
    CONSOLE_FAILED_POLL_PAUSE_MILLISECONDS = 500,
};

// One event as the controller reports it (the "NOTIFY_ON_EVENT" structure,
// little-endian).
struct NotifyOnEvent {
    NotifyOnEvent();

    uint32_t relativeControllerTime;                                // offset 0
    uint16_t eventClassCode;                                        // 4
    uint16_t eventSubClassCode;                                     // 6
    uint16_t eventDetailCode;                                       // 8
    unsigned char eventSpecificData[NOTIFY_ON_EVENT_SPECIFIC_SIZE]; // 10
    std::string message;   // 74, 80 bytes: the text up to the first NUL
    uint32_t eventTag;     // 154
    uint8_t eventDay;      // 158
    uint8_t eventMonth;    // 159
    uint16_t eventYear;    // 160
    uint32_t eventSeconds; // 162
    uint32_t sspFlags;     // 184
};

// Decodes the members above from a reply of size bytes; false (and out left
// alone) when the reply is too short to hold them.
bool decodeNotifyOnEvent(const unsigned char *reply, size_t size, NotifyOnEvent &out);

enum ConsoleEventKind {
    CONSOLE_EVENT_OUTPUT, // class 11: a piece of console output
    CONSOLE_EVENT_IDLE,   // class 0, subclass 0, detail 0 to 2: nothing pending
    CONSOLE_EVENT_OTHER,  // every other event
};

ConsoleEventKind classifyConsoleEvent(const NotifyOnEvent &event);

enum ConsolePollAction {
    CONSOLE_POLL_AT_ONCE,
    CONSOLE_POLL_AFTER_PAUSE,
    CONSOLE_POLL_STOP,
};

struct ConsolePollStep {
    ConsolePollAction action;
    int pauseMilliseconds; // for CONSOLE_POLL_AFTER_PAUSE, else 0
};

// What follows a poll. A succeeded poll: output and other events are
// followed at once; the idle answer by a pause (a single-capture monitor
// stops instead). A failed poll (failuresInARow counts it): a single-capture
// monitor stops; otherwise the first failure after a success is polled again
// at once and every further one in a row after a pause, so that a controller
// that keeps failing is not polled in a tight loop.
ConsolePollStep nextConsolePoll(bool pollSucceeded, ConsoleEventKind kind, bool singleCapture,
                                unsigned failuresInARow);

// --- commands ----------------------------------------------------------------

// Fetches the controller's next event: 512-byte zero-filled buffer,
// parameter 0x18001, and its replies are never stored in the command cache,
// so every poll reaches the controller. One object serves every poll.
class ConsoleNotifyCommand : public SenseControllerCommand<NotifyOnEventTrait> {
public:
    ConsoleNotifyCommand();
    ~ConsoleNotifyCommand() override;

    // The event in the buffer; meaningful only after a true execute.
    bool event(NotifyOnEvent &out) const;
};

// One command line for the console: the text, CR LF and NUL in a zero-filled
// 512-byte block, all of which is sent; the command block's transfer length
// is the text length + 3, low byte first (byte 7), high byte in byte 8.
class ConsoleCommandLine : public SetControllerCommand<CLIPassThroughTrait> {
public:
    explicit ConsoleCommandLine(const std::string &text);
    ~ConsoleCommandLine() override;

    // True for a text of at most 253 characters.
    static bool fits(const std::string &text);
    // False when the text did not fit: the block stays zero and an execute
    // answers false without sending anything.
    bool formatted() const { return m_formatted; }

protected:
    bool send(BMICDevice &device) override;

private:
    bool m_formatted;
};

// Cancels the controller's event notification; no data phase.
typedef NoTransferControllerCommand<CancelEventNotifyTrait> ConsoleCancelCommand;

// --- serialised transport ----------------------------------------------------

// The controller's BMIC transport with every call made under the console
// lock of that transport. All views of one transport (the transport's
// address is the key) share one lock, whichever thread or object made them;
// the lock lives while at least one view does. Retry pauses of an execute
// fall between calls, so they never hold the lock. Give it the controller's
// own transport: views of different forwarding transports have different
// locks.
class ConsoleTransport : public BMICDevice {
public:
    explicit ConsoleTransport(BMICDevice &controller);
    ~ConsoleTransport() override;
    ConsoleTransport(const ConsoleTransport &) = delete;
    ConsoleTransport &operator=(const ConsoleTransport &) = delete;

    uint16_t getMaxLogicalDrives() override;
    uint16_t getMaxPhysicalDrives() override;
    bool sendBMIC(BmicCommand &command) override;
    uint32_t getOpcodeCounter(uint8_t opcode) override;
    void setOpcodeCounter(uint8_t opcode, uint32_t value) override;
    bool retriesExhausted() override;
    void noteRetriesExhausted() override;

    // True when both views serialise on the same lock.
    bool sharesLockWith(const ConsoleTransport &other) const { return m_lock == other.m_lock; }

private:
    BMICDevice &m_controller;
    Common::Synchronization::ProcessMutex *m_lock;
};

// --- monitor -----------------------------------------------------------------

// Receives each piece of console output (at most 80 characters), on the
// monitor's thread.
class ConsoleOutputSink {
public:
    virtual ~ConsoleOutputSink() {}
    virtual void consoleOutput(const std::string &text) = 0;
};

// Polls the controller's events on a thread of its own and passes console
// output to the sink, pausing as nextConsolePoll says (through the sleep
// seam, timeseam.h). A single-capture monitor ends by itself at the first idle
// answer or failure. start and stop belong to the owner's thread; command
// lines sent meanwhile go through a ConsoleTransport of the same controller.
class ConsoleEventMonitor : public Common::Synchronization::Threadable {
public:
    ConsoleEventMonitor(BMICDevice &controller, ConsoleOutputSink &sink,
                        bool singleCapture = false);
    // Stops a running monitor.
    ~ConsoleEventMonitor() override;
    ConsoleEventMonitor(const ConsoleEventMonitor &) = delete;
    ConsoleEventMonitor &operator=(const ConsoleEventMonitor &) = delete;

    // Starts the polling thread; false when one is running or it cannot start.
    bool start();
    // Tells the polling loop to end, cancels the event notification, then
    // waits for the thread. Nothing when no thread was started.
    void stop();
    bool running() const { return m_thread != nullptr; }

    // The polling loop (the thread's body); it ends when stop is asked for or
    // a single capture is over.
    void operator()() override;
    const char *threadName() const override { return Common::ThreadNames::CONSOLE_EVENTS; }

private:
    ConsoleTransport m_transport;
    ConsoleOutputSink &m_sink;
    bool m_singleCapture;
    std::atomic<bool> m_stopRequested;
    Common::Synchronization::ThreadHandle m_thread;
};

#endif
