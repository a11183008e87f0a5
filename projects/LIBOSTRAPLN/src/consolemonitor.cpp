#include "consolemonitor.h"

#include "stringutils.h"
#include "timeseam.h"
#include "transport.h"

#include <cstdint>
#include <ctime>

namespace OSTRAPLN_PRIVATE {

ConsoleMonitor::ConsoleMonitor(Common::shared_ptr<Core::Device> device, bool oneShot,
                               OSTRAPLN::ConsoleTextCallback callback,
                               Common::OutputStream *userData)
    : m_device(device), m_callback(callback), m_userData(userData), m_threadActive(false),
      m_textSeen(false), m_awaitingOutput(false), m_keepRunning(true), m_oneShot(oneShot),
      m_thread(nullptr), m_deliverLock(), m_transport() {
    BMICDevice *controller = dynamic_cast<BMICDevice *>(m_device.get());
    if (controller != nullptr)
        m_transport.reset(new ConsoleTransport(*controller));
}

ConsoleMonitor::~ConsoleMonitor() { StopAndJoin(); }

int ConsoleMonitor::Start() { return Common::Synchronization::createThread(m_thread, *this); }

void ConsoleMonitor::Stop() {
    // A one-shot monitor collects what is pending and ends by itself at the
    // controller's first idle answer (or failed poll), or at its bound:
    // cutting it short here would lose console output depending on how far
    // the thread has got.
    if (m_oneShot)
        return;
    // Kept also when the thread has not begun polling yet: the loop never
    // starts then, so the join below cannot wait forever.
    m_keepRunning.store(false);
    if (!m_threadActive.load())
        return;
    cancelNotification();
    while (m_threadActive.load())
        Common::sleepMilliseconds(WAIT_STEP_MILLISECONDS);
}

void ConsoleMonitor::cancelNotification() {
    ConsoleCancelCommand cancel;
    cancel.execute(*m_transport);
}

void ConsoleMonitor::StopAndJoin() {
    if (m_thread == nullptr)
        return;
    Stop();
    Common::Synchronization::joinThread(m_thread);
}

void ConsoleMonitor::deliverText(const std::string &text) {
    Common::Synchronization::ScopedMutexLock<Common::Synchronization::ProcessMutex> hold(
        m_deliverLock);
    if (m_callback != nullptr)
        m_callback(m_userData, text.data(), text.size());
}

void ConsoleMonitor::deliverSendFailure(const SCSIStatus &status) {
    deliverText("Error Sending BMIC command.Command Status: 0x" +
                Common::toHexString<unsigned short>(status.getCommandStatus()) + "\n");
    deliverText("      Low-level Status: 0x" +
                Common::toHexString<unsigned int>(status.getLowLevelStatus()) + "\n");
    deliverText("      SCSI Status: 0x" +
                Common::toHexString<unsigned char>(status.getScsiStatus()) + "\n");
    deliverText("      Sense Key: 0x" + Common::toHexString<unsigned char>(status.getSenseKey()) +
                "\n");
    deliverText("      ASC: 0x" + Common::toHexString<unsigned char>(status.getASC()) + "\n");
    deliverText("      ASCQ: 0x" + Common::toHexString<unsigned char>(status.getASCQ()) + "\n");
}

bool ConsoleMonitor::SendCommand(const std::string &command, bool waitForOutput) {
    if (!m_keepRunning.load())
        return false;
    if (command.size() > MAX_COMMAND_LENGTH) {
        deliverText("Command is too long. A maximum command length of 253 characters is "
                    "supported.\n");
        return false;
    }
    ConsoleCommandLine line(command);
    // The wait is set up before the line is sent: output the polling thread
    // delivers as soon as the controller has the line must count as this
    // command's output. The polling thread clears the wait once output has
    // come and the controller has nothing more pending.
    if (waitForOutput) {
        m_textSeen.store(false);
        m_awaitingOutput.store(true);
    }
    if (m_transport == nullptr || !line.execute(*m_transport)) {
        m_awaitingOutput.store(false);
        deliverSendFailure(line);
        return false;
    }
    if (!waitForOutput)
        return true;
    int steps = 0;
    while (m_awaitingOutput.load() && steps < OUTPUT_WAIT_STEPS) {
        Common::sleepMilliseconds(WAIT_STEP_MILLISECONDS);
        ++steps;
    }
    Common::sleepMilliseconds(WAIT_STEP_MILLISECONDS);
    if (m_awaitingOutput.exchange(false)) {
        // The command's output never ended: the caller must not take the
        // command for done.
        deliverText("Command timeout\n");
        return false;
    }
    return true;
}

void ConsoleMonitor::operator()() {
    if (m_transport == nullptr)
        return;
    m_threadActive.store(true);
    ConsoleNotifyCommand notify;
    const std::time_t began = Common::now();
    unsigned long replies = 0;
    while (m_keepRunning.load()) {
        NotifyOnEvent event;
        const bool polled = notify.execute(*m_transport) && notify.event(event);
        ConsolePollStep step = {CONSOLE_POLL_AT_ONCE, 0};
        if (polled) {
            ++replies;
            if (event.eventClassCode == EVENT_CLASS_CONSOLE_OUTPUT) {
                deliverText(event.message);
                m_textSeen.store(true);
            } else if (event.eventClassCode == EVENT_CLASS_NONE && m_awaitingOutput.load() &&
                       m_textSeen.load()) {
                // The output of the last command line is complete. The wait
                // is read first: a wait seen set means the sender has already
                // cleared the text seen before it.
                m_awaitingOutput.store(false);
            }
            step = nextConsolePoll(true, classifyConsoleEvent(event), m_oneShot, 0);
        } else if (m_oneShot) {
            step.action = CONSOLE_POLL_STOP;
        } else {
            // A controller whose polls fail is not polled in a tight loop.
            step.action = CONSOLE_POLL_AFTER_PAUSE;
            step.pauseMilliseconds = CONSOLE_FAILED_POLL_PAUSE_MILLISECONDS;
        }
        if (step.action == CONSOLE_POLL_STOP) {
            m_keepRunning.store(false);
        } else if (m_oneShot && (replies >= ONE_SHOT_MAX_REPLIES ||
                                 Common::now() - began >= ONE_SHOT_DEADLINE_SECONDS)) {
            // A console that never falls idle: what was read is kept, and the
            // controller stops notifying this capture, as a stop would have it.
            m_keepRunning.store(false);
            cancelNotification();
        } else if (step.action == CONSOLE_POLL_AFTER_PAUSE) {
            Common::sleepMilliseconds(step.pauseMilliseconds);
        }
    }
    m_threadActive.store(false);
}

} // namespace OSTRAPLN_PRIVATE
