#ifndef VARDEX_COMMANDMOD_CACHEDDISCOVERIES_H
#define VARDEX_COMMANDMOD_CACHEDDISCOVERIES_H

#include "discoverphysicaldevices.h"
#include "list.h"
#include "logicaldevicediscovery.h"
#include "storageadapterdiscovery.h"

#include <cstdint>
#include <string>

// The expensive discoveries of the system interface, run once and kept in
// the command cache while it is on: the storage adapters of the machine once
// per process, the storage volumes, logical devices and unmasked physical
// devices of an adapter in the adapter's cache state (dropped with the rest
// of that adapter's cache). Results are written into the caller's containers,
// which are replaced by copies of what is kept. With the master switch off,
// or for an adapter whose cache is not enabled, every call runs the
// discovery afresh into the caller's containers.
//
// Plain process-wide data without a lock: used by one thread at a time.

// The adapter lists of the first adapter discovery made with the cache on.
struct StorageAdapterCache {
    StorageAdapterCache()
        : discovered(false), controllers(), csmiAdapters(), nvmeDevices(), otherAdapters() {}

    bool discovered;
    Common::list<std::string> controllers;
    Common::list<std::string> csmiAdapters;
    Common::list<std::string> nvmeDevices;
    Common::list<std::string> otherAdapters;
};
extern StorageAdapterCache s_StorageAdapterCache;

// With the cache on, later calls receive the lists that the first call's
// predicate produced, whatever predicate they pass. That first call also
// gives each controller of the controller list an adapter state (a state
// that exists is left alone); no later call makes one. Turning the master
// switch off and on again drops every state, so from then on no adapter has
// one and every request and discovery goes uncached until the process ends.
void cachedDiscoverStorageAdapters(
    Common::list<std::string> &controllers, Common::list<std::string> &csmiAdapters,
    Common::list<std::string> &nvmeDevices, Common::list<std::string> &otherAdapters,
    Interface::SysMod::Discovery::StorageAdapterDiscoveryPredicate &predicate);

void cachedDiscoverStorageVolumes(const std::string &address, Common::list<std::string> &volumes);

void cachedDiscoverLogicalDevices(
    const std::string &address, Interface::SysMod::Discovery::AddressList &externalDevices,
    Interface::SysMod::Discovery::LogicalDeviceNumberMap &localDevices);

void cachedDiscoverUnmaskedPhysicalDevices(const std::string &address,
                                           Interface::SysMod::Discovery::DeviceTypeMap &typeMap);

// Forgets the kept adapter lists; the next cached adapter discovery runs anew.
void resetStorageAdapterCache();

// Puts the whole process-wide cache back to the state a process starts with:
// no kept adapter lists, no adapter state, the master switch and the default
// flag off. For a caller that runs the tool several times in one process.
void resetCacheToProcessStart();

// Appends the address of a drive known only by its number (array controllers
// only); nothing is cached.
bool forwardAppendDriveNumberAddress(const std::string &address, uint16_t number,
                                     Interface::SysMod::Discovery::AddressList &addresses);

// Adds the "BMIC:" address of a local logical drive when the number is not in
// the map yet; nothing is cached. False when nothing was added.
bool forwardAddLogicalDriveAddress(const std::string &address, uint16_t number,
                                   Interface::SysMod::Discovery::LogicalDeviceNumberMap &numbers);

#endif
