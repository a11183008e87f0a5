#ifndef VARDEX_SIM_SIMMACHINE_H
#define VARDEX_SIM_SIMMACHINE_H

// The simulated machine of a test, installed as one piece for its lifetime
// and removed after it:
//
// - fs: the fake file-system tree, the system interface's file-system root
//   (fakefs.h);
// - kernel: the simulated kernel behind the ioctl seam (simkernel.h);
// - machine: lays sysfs rows, nodes and simulated controllers out in both
//   from a machine description (fakemachine.h);
// - sleeps: the time the program sees, through the one time seam
//   (timeseam.h): a fixed clock, and every wait it asks for (the device
//   node's busy back-off, the pause before each CSMI DISCOVER, the command
//   layer's waits) recorded here in milliseconds instead of passing.
//
// Tests derive their fixture from Sim::SimMachineTest
// (simtest/simmachinetest.h), a SimMachine for the test's lifetime:
//
//   class MyDiscoveryTest : public Sim::SimMachineTest {};
//
//   TEST_F(MyDiscoveryTest, Something) {
//       machine.build(desc);                           // rows of a MachineDesc
//       kernel.addDevice("/dev/sg1").expect(SG_IO, Sim::answerSgIo(reply));
//       ... run the code under test ...
//       EXPECT_EQ(std::vector<int>{1000}, sleeps.all());
//   }
//
// The machine is checked when it ends (the fixture's TearDown checks it
// first): a scripted step never asked for or a request without an answer
// (what SimKernel::allConsumed finds) is a failure, reported as
// simfailures.h says. A run that leaves them on purpose says so, with the
// reason, before the check:
//
//   allowUnansweredRequests("the probe tries every node; most have no device");
//
// Tables of cases that need an empty machine per row begin each row with
// renewMachine(row.name) (a new tree and kernel) or renewKernel(row.name)
// (the same tree, a kernel without devices): the run so far is checked
// first, and a failure names the row it belonged to. The demo program, the
// benchmark and the fuzz targets use a SimMachine of their own, without the
// test framework.
//
// The simulated kernel exists only inside a SimMachine. A machine made while
// another one is active (a second bench inside a test) takes over the tree
// and the kernel until it is destroyed, is checked then, and shares the
// outer machine's time: one record of sleeps per test.

#include "fakefs.h"
#include "fakemachine.h"
#include "simkernel.h"
#include "testutil/faketime.h"

#include <memory>
#include <string>
#include <vector>

namespace Sim {

// The program's time while the machine lives: the fixed test clock, which
// moves only by the waits the program asks for; each wait is recorded in
// milliseconds, in order, from any thread, instead of passing.
class SleepLog : public TestUtil::FakeTime {
public:
    // The same waits in whole seconds (the device node's back-off counts so).
    std::vector<unsigned> seconds() const;
};

class SimMachine {
public:
    // With treeRemoval, the tree is armed in it (FakeFs).
    explicit SimMachine(Common::RemovedAtEnding *treeRemoval = nullptr);
    // Checks the machine (unless expectFinished() did already), then removes
    // the tree, the kernel and the time.
    virtual ~SimMachine();

private:
    SimMachine *m_outer;                  // the machine active before this one
    std::shared_ptr<SleepLog> m_sleepLog; // shared with nested machines

public:
    FakeFs fs;
    SimKernel kernel;
    FakeMachine machine;
    SleepLog &sleeps;

    // Declares, for the run until the next check, that scripted steps are
    // left unconsumed or requests unanswered on purpose. reason says why and
    // must not be empty.
    void allowUnconsumedSteps(const std::string &reason);
    void allowUnansweredRequests(const std::string &reason);

    // True when every scripted step was consumed and every request answered,
    // or the leftovers were allowed; otherwise problems, when given, names
    // them.
    bool finished(std::string *problems = nullptr) const;
    // Reports a failure (simfailures.h) unless finished().
    void expectFinished();

    // Checks the run so far, then empties the kernel (no devices, steps or
    // calls) and the sleeps for the next one, named label in failures.
    // Returns the kernel.
    SimKernel &renewKernel(const std::string &label);
    // The same, and the tree and the layout start empty too.
    void renewMachine(const std::string &label);

private:
    SimMachine(const SimMachine &);
    SimMachine &operator=(const SimMachine &);

    std::string m_label;
    std::string m_allowedSteps;      // reason; empty: not allowed
    std::string m_allowedUnanswered; // reason; empty: not allowed
    bool m_checked = false;
};

} // namespace Sim

#endif
