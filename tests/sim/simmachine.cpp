#include "simmachine.h"

#include "commandsleep.h"
#include "csmidiscovery.h"
#include "sysmodseams.h"

#include <atomic>
#include <climits>

namespace Sim {

namespace {

SimMachine *s_active = nullptr;

// The sleep log of the outermost machine; the sleep seams may be called from
// any thread.
std::atomic<SleepLog *> s_sleeps{nullptr};

void recordMilliseconds(int milliseconds) {
    SleepLog *log = s_sleeps.load();
    if (log != nullptr)
        log->add(milliseconds);
}

void recordSeconds(unsigned int seconds) {
    recordMilliseconds(seconds > unsigned(INT_MAX / 1000) ? INT_MAX : int(seconds * 1000));
}

// What the time seams held before the outermost machine replaced them.
struct PreviousTime {
    Interface::SysMod::SleepSecondsFunction sleepSeconds = nullptr;
    Interface::SysMod::Discovery::DiscoverPauseFunction discoverPause = nullptr;
    Interface::CommandMod::SleepMillisecondsFunction commandSleep = nullptr;
};
PreviousTime s_previousTime;

} // namespace

std::vector<unsigned> SleepLog::seconds() const {
    std::vector<unsigned> out;
    for (int milliseconds : all())
        out.push_back(unsigned(milliseconds / 1000));
    return out;
}

// --- time ------------------------------------------------------------------------

void SimMachine::installTime() {
    s_sleeps.store(&sleeps);
    // Sleeps: the device node's back-off (seconds), the CSMI walk's pause
    // before each DISCOVER and the command layer's waits (milliseconds).
    s_previousTime.sleepSeconds = Interface::SysMod::setSleepSeconds(&recordSeconds);
    s_previousTime.discoverPause =
        Interface::SysMod::Discovery::setDiscoverPause(&recordMilliseconds);
    s_previousTime.commandSleep = Interface::CommandMod::setSleepMilliseconds(&recordMilliseconds);
    // Clock: the program reads the real clock; a fixed test clock is
    // installed here (and restored in removeTime) once a clock seam exists.
}

void SimMachine::removeTime() {
    Interface::SysMod::setSleepSeconds(s_previousTime.sleepSeconds);
    Interface::SysMod::Discovery::setDiscoverPause(s_previousTime.discoverPause);
    Interface::CommandMod::setSleepMilliseconds(s_previousTime.commandSleep);
    s_sleeps.store(nullptr);
}

// --- the machine -------------------------------------------------------------------

SimMachine::SimMachine()
    : m_outer(s_active),
      m_sleepLog(m_outer != nullptr ? m_outer->m_sleepLog : std::make_shared<SleepLog>()),
      machine(fs, kernel), sleeps(*m_sleepLog) {
    s_active = this;
    if (m_outer == nullptr)
        installTime();
}

SimMachine::~SimMachine() {
    if (!m_checked)
        expectFinished();
    if (m_outer == nullptr)
        removeTime();
    s_active = m_outer;
}

void SimMachine::allowUnconsumedSteps(const std::string &reason) {
    EXPECT_FALSE(reason.empty()) << "say why the scripted steps may be left";
    m_allowedSteps = reason.empty() ? "(no reason)" : reason;
}

void SimMachine::allowUnansweredRequests(const std::string &reason) {
    EXPECT_FALSE(reason.empty()) << "say why requests may go unanswered";
    m_allowedUnanswered = reason.empty() ? "(no reason)" : reason;
}

testing::AssertionResult SimMachine::finished() const {
    std::string problems;
    if (m_allowedSteps.empty())
        problems += kernel.unconsumedSteps();
    if (m_allowedUnanswered.empty())
        problems += kernel.unansweredRequests();
    if (problems.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "simulated machine" << (m_label.empty() ? std::string() : " (" + m_label + ")") << ":"
           << problems;
}

void SimMachine::expectFinished() {
    m_checked = true;
    EXPECT_TRUE(finished());
}

SimKernel &SimMachine::renewKernel(const std::string &label) {
    expectFinished();
    kernel.reset();
    sleeps.clear();
    m_label = label;
    m_allowedSteps.clear();
    m_allowedUnanswered.clear();
    m_checked = false;
    return kernel;
}

void SimMachine::renewMachine(const std::string &label) {
    renewKernel(label);
    EXPECT_TRUE(fs.clear()) << "the fake tree could not be emptied";
    machine.reset();
}

void SimMachineTest::TearDown() { expectFinished(); }

} // namespace Sim
