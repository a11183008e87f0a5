#ifndef VARDEX_SIM_SIMFAILURES_H
#define VARDEX_SIM_SIMFAILURES_H

// How the simulated system reports a failed check of its own (a scripted
// step never sent, a request nothing answered, an allowance without a
// reason): through the reporter installed here. The test fixtures
// (simtest/simmachinetest.h) install one that makes it a failure of the
// running test; without one, as in the demo program, the benchmark and the
// fuzz targets, the message goes to standard error.

#include <string>

namespace Sim {

typedef void (*FailureReporter)(const std::string &message);

// Installs the reporter (null: standard error) and returns the one before.
FailureReporter setFailureReporter(FailureReporter reporter);

void reportFailure(const std::string &message);

} // namespace Sim

#endif
