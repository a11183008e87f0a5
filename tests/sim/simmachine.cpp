/*
 * Keeps a chain of active simulated machines and checks that each run used up its script. A new
 * machine links to the one active before it and borrows its sleep log, so machines must end in
 * reverse order of creation. Renewing checks the old run under its own label and allowances before
 * wiping them.
 */
#include "simmachine.h"
#include "simfailures.h"

namespace Sim {

namespace {

SimMachine *s_activeMachine = nullptr;

} // namespace

std::vector<unsigned> SleepLog::seconds() const {
    std::vector<unsigned> out;
    // Division drops the fraction: a wait of 1500 ms gives 1, one of 999 ms gives 0.
    for (int milliseconds : all())
        out.push_back(unsigned(milliseconds / 1000));
    return out;
}

// --- the machine -------------------------------------------------------------------

SimMachine::SimMachine(Common::RemovedAtEnding *treeRemoval)
    : m_outer(s_activeMachine),
      m_sleepLog(m_outer != nullptr ? m_outer->m_sleepLog : std::make_shared<SleepLog>()),
      fs(treeRemoval), machine(fs, kernel), sleeps(*m_sleepLog) {
    // The outermost machine's sleep log installs the test time for its
    // lifetime (nested machines share it), and puts the real time back.
    s_activeMachine = this;
}

SimMachine::~SimMachine() {
    if (!m_checked)
        expectFinished();
    s_activeMachine = m_outer;
}

void SimMachine::allowUnconsumedSteps(const std::string &reason) {
    if (reason.empty())
        reportFailure("say why the scripted steps may be left");
    // An empty string means not allowed, so the placeholder keeps a missing reason from also
    // failing the later check.
    m_allowedSteps = reason.empty() ? "(no reason)" : reason;
}

void SimMachine::allowUnansweredRequests(const std::string &reason) {
    if (reason.empty())
        reportFailure("say why requests may go unanswered");
    m_allowedUnanswered = reason.empty() ? "(no reason)" : reason;
}

bool SimMachine::finished(std::string *problems) const {
    std::string left;
    if (m_allowedSteps.empty())
        left += kernel.unconsumedSteps();
    if (m_allowedUnanswered.empty())
        left += kernel.unansweredRequests();
    if (left.empty())
        return true;
    if (problems != nullptr)
        *problems = "simulated machine" + (m_label.empty() ? std::string() : " (" + m_label + ")") +
                    ":" + left;
    return false;
}

void SimMachine::expectFinished() {
    // Set even if the check fails, so the destructor does not report the same leftovers twice.
    m_checked = true;
    std::string problems;
    if (!finished(&problems))
        reportFailure(problems);
}

SimKernel &SimMachine::renewKernel(const std::string &label) {
    expectFinished();
    kernel.reset();
    // A nested machine shares this log, so renewing it also erases the outer machine's recorded
    // waits.
    sleeps.clear();
    m_label = label;
    m_allowedSteps.clear();
    m_allowedUnanswered.clear();
    // Makes the destructor check the new run too.
    m_checked = false;
    return kernel;
}

void SimMachine::renewMachine(const std::string &label) {
    renewKernel(label);
    if (!fs.clear())
        reportFailure("the fake tree could not be emptied");
    machine.reset();
}

} // namespace Sim
