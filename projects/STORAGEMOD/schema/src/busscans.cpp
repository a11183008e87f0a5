#include "busscans.h"

#include <atomic>

namespace {

// Read and written from any thread.
std::atomic<bool> AllowBusScans(true);
std::atomic<bool> AllowDiscoveryBusScans(true);

} // namespace

bool getAllowBusScans() { return AllowBusScans.load(); }

bool getAllowDiscoveryBusScans() { return AllowDiscoveryBusScans.load(); }

void setBusRescanType(BusRescanType type) {
    AllowBusScans.store(type != BUS_RESCAN_ALL_DISABLED);
    AllowDiscoveryBusScans.store(type == BUS_RESCAN_ALL_ENABLED);
}
