#include "simmachinetest.h"

#include "sim/simfailures.h"

namespace Sim {

namespace {

void failTheRunningTest(const std::string &message) { ADD_FAILURE() << message; }

// Installed before any test runs: this file is linked into every test
// executable on the simulated system (an object library).
[[maybe_unused]] const FailureReporter s_replaced = setFailureReporter(&failTheRunningTest);

testing::AssertionResult verdict(bool passed, const std::string &problems) {
    if (passed)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << problems;
}

} // namespace

void SimMachineTest::TearDown() { expectFinished(); }

testing::AssertionResult SimMachineTest::finished() const {
    std::string problems;
    const bool passed = SimMachine::finished(&problems);
    return verdict(passed, problems);
}

testing::AssertionResult consumed(const SimKernel &kernel) {
    std::string problems;
    const bool passed = kernel.allConsumed(&problems);
    return verdict(passed, problems);
}

} // namespace Sim
