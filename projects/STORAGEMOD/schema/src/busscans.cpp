#include "busscans.h"

#include <atomic>

namespace {

// Read and written from any thread.
std::atomic<bool> AllowBusScans(true);

} // namespace

bool getAllowBusScans() { return AllowBusScans.load(); }

void setAllowBusScans(bool allow) { AllowBusScans.store(allow); }
