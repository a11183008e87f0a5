#ifndef VARDEX_SIMTEST_SIMMACHINETEST_H
#define VARDEX_SIMTEST_SIMMACHINETEST_H

// The test fixtures on the simulated system (sim/simmachine.h): a
// SimMachine for each test, and the checks of the simulated kernel and
// machine as GoogleTest assertions. Linked into a test executable, this
// also makes every failure the simulated system reports (simfailures.h) a
// failure of the running test.

#include "sim/simmachine.h"

#include <gtest/gtest.h>

namespace Sim {

// The fixture of every test that uses the simulated kernel.
class SimMachineTest : public ::testing::Test, public SimMachine {
protected:
    // Fails the test unless finished(); a fixture that overrides TearDown
    // calls this one last.
    void TearDown() override;

    // SimMachine::finished, with what is left as the message.
    testing::AssertionResult finished() const;
};

// SimKernel::allConsumed, with what is left as the message.
testing::AssertionResult consumed(const SimKernel &kernel);

} // namespace Sim

#endif
