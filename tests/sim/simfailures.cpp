/*
 * Hands failure messages to one process-wide reporter, or to standard error without one.
 */
#include "simfailures.h"

#include <atomic>
#include <cstdio>

namespace Sim {

namespace {

std::atomic<FailureReporter> s_reporter{nullptr};

} // namespace

FailureReporter setFailureReporter(FailureReporter reporter) {
    return s_reporter.exchange(reporter);
}

void reportFailure(const std::string &message) {
    // Loaded once, so the null test and the call use the same pointer.
    FailureReporter reporter = s_reporter.load();
    if (reporter != nullptr)
        reporter(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace Sim
