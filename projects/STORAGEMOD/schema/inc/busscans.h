#ifndef VARDEX_STORAGEMOD_BUSSCANS_H
#define VARDEX_STORAGEMOD_BUSSCANS_H

// The two process-wide flags that allow operations to ask an adapter's driver
// for a bus rescan: AllowBusScans after the library changed the
// configuration, AllowDiscoveryBusScans (only together with AllowBusScans)
// when the controller information read runs. Both are on at start; the bus
// rescan type write (Operations::WriteBusRescanType) is the only writer on
// the tool's paths, and nothing there performs it.

// Whether rescans after configuration changes are allowed.
bool getAllowBusScans();
// Whether the controller information read may also request rescans; it asks
// for one only when both flags are on.
bool getAllowDiscoveryBusScans();

// The three settings of the two flags. The pair AllowBusScans off with
// AllowDiscoveryBusScans on cannot be set.
enum BusRescanType {
    BUS_RESCAN_ALL_ENABLED,        // both on
    BUS_RESCAN_DISCOVERY_DISABLED, // AllowBusScans on, AllowDiscoveryBusScans off
    BUS_RESCAN_ALL_DISABLED        // both off
};

// Sets both flags.
void setBusRescanType(BusRescanType type);

#endif
