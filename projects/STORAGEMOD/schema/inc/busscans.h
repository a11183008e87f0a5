#ifndef VARDEX_STORAGEMOD_BUSSCANS_H
#define VARDEX_STORAGEMOD_BUSSCANS_H

// The process-wide switch that allows operations to ask an adapter's driver
// for a bus rescan after they changed the configuration. It is on at start;
// the bus-rescan write operation turns it off or on again.

// Whether bus rescans are allowed.
bool getAllowBusScans();
// Allows or forbids bus rescans from now on.
void setAllowBusScans(bool allow);

#endif
