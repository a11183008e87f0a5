#ifndef VARDEX_LIBOSTRAPLN_CONSOLEMONITOR_H
#define VARDEX_LIBOSTRAPLN_CONSOLEMONITOR_H

#include "libostrapln.h"

#include "consolecmds.h"
#include "device.h"
#include "sharedptr.h"
#include "synchronization.h"
#include "threadnames.h"
#include "threads.h"

#include <atomic>
#include <memory>
#include <string>

namespace OSTRAPLN_PRIVATE {

// Watches an array controller's serial console: a thread polls the
// controller's events (NotifyOnEvent) and hands each piece of console output
// to the callback; a one-shot monitor stops once the controller has nothing
// more pending (or at its bound of replies or time, cancelling the
// controller's notification then), a continuous one pauses and polls on
// until stopped. Command lines go to the same console (CLI pass-through),
// optionally waiting until their output has come through the polling thread.
//
// The caller's thread and the monitor thread share the flags below, so they
// are atomic; every command goes through one ConsoleTransport of the
// controller, which serialises the two threads' sends.
class ConsoleMonitor : public Common::Synchronization::Threadable {
public:
    enum {
        // A command line fills at most 256 bytes with CR, LF and NUL.
        MAX_COMMAND_LENGTH = CONSOLE_MAX_LINE_LENGTH,
        // SendCommand's wait for the output of its command: so many steps.
        OUTPUT_WAIT_STEPS = 500,
        WAIT_STEP_MILLISECONDS = 10,
        // A one-shot capture whose console never falls idle ends at the first
        // of these two bounds, kept so that "-logs" always ends:
        // - so many replies: at most 80 characters each, so a console that
        //   keeps printing fills a serial log of at most 800,000 characters;
        ONE_SHOT_MAX_REPLIES = 10000,
        // - so many seconds from its first poll, read after each reply: a
        //   controller that answers each poll slowly would otherwise hold the
        //   capture for the count of replies times its answer time, for each
        //   controller in turn.
        ONE_SHOT_DEADLINE_SECONDS = 30,
    };

    // Starts nothing. A device that is no controller transport gets a
    // monitor whose thread ends at once and whose commands all fail.
    ConsoleMonitor(Common::shared_ptr<Core::Device> device, bool oneShot,
                   OSTRAPLN::ConsoleTextCallback callback, Common::OutputStream *userData);
    // Stops and joins a thread still running, so that it never outlives the
    // object it works on.
    ~ConsoleMonitor() override;

    // Starts the polling thread; the thread creation's result (0 started).
    int Start();
    // Ends a continuous monitor's polling: the loop stops at its next turn
    // (also when the thread has not begun polling yet); a polling thread gets
    // the cancel sent to the controller and is waited for in 10 ms steps. A
    // one-shot monitor is left to end its capture by itself, within its
    // bounds.
    void Stop();
    // Stop, then join the thread; nothing when none was started.
    void StopAndJoin();

    // Sends one command line (no line end) to the console. False when the
    // monitor was stopped, the line is longer than 253 characters, the send
    // failed (the command's status is delivered as text) or, with
    // waitForOutput, the command's output did not end within the wait
    // ("Command timeout" delivered).
    bool SendCommand(const std::string &command, bool waitForOutput);

    // Hands the text to the callback, if there is one. Deliveries from the
    // monitor thread and from the caller's thread never overlap, so the
    // callback may write to a stream that is not thread-safe.
    void deliverText(const std::string &text);

    // The polling loop, the monitor thread's body.
    void operator()() override;
    const char *threadName() const override { return Common::ThreadNames::CONSOLE; }

    bool threadActive() const { return m_threadActive.load(); }
    bool keepRunning() const { return m_keepRunning.load(); }
    bool started() const { return m_thread != nullptr; }

private:
    ConsoleMonitor(const ConsoleMonitor &) = delete;
    ConsoleMonitor &operator=(const ConsoleMonitor &) = delete;

    void deliverSendFailure(const SCSIStatus &status);
    // Sends CancelEventNotify, so that a notify waiting in the controller
    // returns; its answer changes nothing.
    void cancelNotification();

    Common::shared_ptr<Core::Device> m_device;
    OSTRAPLN::ConsoleTextCallback m_callback;
    Common::OutputStream *m_userData;
    std::atomic<bool> m_threadActive;
    std::atomic<bool> m_textSeen;
    std::atomic<bool> m_awaitingOutput;
    std::atomic<bool> m_keepRunning;
    bool m_oneShot;
    Common::Synchronization::ThreadHandle m_thread;
    Common::Synchronization::ProcessMutex m_deliverLock;
    // The controller's transport, serialised; null when the device has none.
    std::unique_ptr<ConsoleTransport> m_transport;
};

// Makes the library's console monitor on the device and starts it, unless
// one is held already; a one-shot monitor (or one whose thread cannot start)
// is stopped, joined and released before the call returns, so that what it
// delivered is in the user data then. A continuous one stays held.
void runConsoleMonitor(Common::shared_ptr<Core::Device> device, bool oneShot,
                       OSTRAPLN::ConsoleTextCallback callback, Common::OutputStream *userData);

} // namespace OSTRAPLN_PRIVATE

#endif
