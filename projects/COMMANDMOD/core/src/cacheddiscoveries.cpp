/*
 * Answers discovery requests from results kept earlier, and runs the real discovery when nothing
 * is kept or caching is off. The adapter lists are held once for the process, while volumes,
 * logical devices and physical devices are held in the state of each adapter. Those states are
 * added after the first cached adapter discovery, so that one normally comes first.
 */
#include "cacheddiscoveries.h"

#include "commandcache.h"
#include "storagevolumes.h"

namespace Discovery = Interface::SysMod::Discovery;

// One result for the whole process, whichever predicate the first caller passed.
StorageAdapterCache s_StorageAdapterCache;

namespace {

// The adapter's state while both the master switch and its own flag are on.
_CACHE_STATE *cachingState(const std::string &address) {
    // Null tells the callers to discover afresh and to store nothing.
    if (!getCommandCacheEnabled() || !isDeviceCacheEnabled(address))
        return nullptr;
    return getDeviceCacheState(address);
}

void addControllerStates(const Common::list<std::string> &controllers) {
    for (Common::list<std::string>::const_iterator it = controllers.begin();
         it != controllers.end(); ++it) {
        if (getCommandCacheEnabled())
            addDeviceCacheState(*it);
    }
}

} // namespace

void cachedDiscoverStorageAdapters(Common::list<std::string> &controllers,
                                   Common::list<std::string> &csmiAdapters,
                                   Common::list<std::string> &nvmeDevices,
                                   Common::list<std::string> &otherAdapters,
                                   Discovery::StorageAdapterDiscoveryPredicate &predicate) {
    // Leaves the kept lists alone, so they are served again once the switch is back on.
    if (!getCommandCacheEnabled()) {
        Discovery::DiscoverStorageAdapters(controllers, csmiAdapters, nvmeDevices, otherAdapters,
                                           predicate);
        return;
    }
    // The controllers get their states with the one discovery of the
    // process: states that a change of the master switch drops stay dropped.
    if (!s_StorageAdapterCache.discovered) {
        // The predicate has a say just here; later calls get these lists even with a different
        // one.
        Discovery::DiscoverStorageAdapters(
            s_StorageAdapterCache.controllers, s_StorageAdapterCache.csmiAdapters,
            s_StorageAdapterCache.nvmeDevices, s_StorageAdapterCache.otherAdapters, predicate);
        addControllerStates(s_StorageAdapterCache.controllers);
        // Set last, so a discovery that throws is tried again by the next call.
        s_StorageAdapterCache.discovered = true;
    }
    controllers = s_StorageAdapterCache.controllers;
    csmiAdapters = s_StorageAdapterCache.csmiAdapters;
    nvmeDevices = s_StorageAdapterCache.nvmeDevices;
    otherAdapters = s_StorageAdapterCache.otherAdapters;
}

void cachedDiscoverStorageVolumes(const std::string &address, Common::list<std::string> &volumes) {
    _CACHE_STATE *state = cachingState(address);
    if (state == nullptr) {
        Discovery::DiscoverStorageVolumes(address, volumes);
        return;
    }
    // The flag decides, not the content: an adapter without volumes is remembered as such and not
    // asked again.
    if (!state->storageVolumesCached) {
        Discovery::DiscoverStorageVolumes(address, state->storageVolumes);
        state->storageVolumesCached = true;
    }
    volumes = state->storageVolumes;
}

void cachedDiscoverLogicalDevices(const std::string &address,
                                  Discovery::AddressList &externalDevices,
                                  Discovery::LogicalDeviceNumberMap &localDevices) {
    _CACHE_STATE *state = cachingState(address);
    if (state == nullptr) {
        Discovery::DiscoverLogicalDevices(address, externalDevices, localDevices);
        return;
    }
    // A reference, so that the results below land in the adapter's state. One flag is enough for
    // both, as a single discovery fills them together.
    _LOGICAL_DEVICE_CACHE &cache = state->logicalDeviceCache;
    if (!cache.cached) {
        Discovery::DiscoverLogicalDevices(address, cache.addresses, cache.numbers);
        cache.cached = true;
    }
    externalDevices = cache.addresses;
    localDevices = cache.numbers;
}

void cachedDiscoverUnmaskedPhysicalDevices(const std::string &address,
                                           Discovery::DeviceTypeMap &typeMap) {
    _CACHE_STATE *state = cachingState(address);
    if (state == nullptr) {
        DiscoverUnmaskedPhysicalDevices(address, typeMap);
        return;
    }
    // Filled at the first request for this adapter and then reused until its state is dropped or
    // reset.
    if (!state->physicalDevicesCached) {
        DiscoverUnmaskedPhysicalDevices(address, state->physicalDevices);
        state->physicalDevicesCached = true;
    }
    typeMap = state->physicalDevices;
}

void resetStorageAdapterCache() { s_StorageAdapterCache = StorageAdapterCache(); }

// Both go together because states are added just after a fresh adapter discovery; with the adapter
// lists kept, the next call would skip that step.
void resetCacheToProcessStart() {
    resetCommandCache();
    resetStorageAdapterCache();
}

// Passes straight through; no cache is involved.
bool forwardAppendDriveNumberAddress(const std::string &address, uint16_t number,
                                     Discovery::AddressList &addresses) {
    return Discovery::AppendDriveNumberAddress(address, number, addresses);
}

bool forwardAddLogicalDriveAddress(const std::string &address, uint16_t number,
                                   Discovery::LogicalDeviceNumberMap &numbers) {
    // A number already in the map keeps its first address, and false reports that nothing was
    // added.
    if (numbers.find(number) != numbers.end())
        return false;
    return Discovery::AddLogicalDriveAddress(address, number, numbers);
}
