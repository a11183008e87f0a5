#ifndef VARDEX_COMMANDMOD_COMMANDCACHE_H
#define VARDEX_COMMANDMOD_COMMANDCACHE_H

#include "list.h"
#include "map.h"
#include "requestrecords.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// The command cache: the single funnel between the concrete device
// transports and the system interface's senders. Within one adapter it
// answers a repeated read from the reply kept in memory, and it drops
// everything it keeps for the adapter as soon as a request that is not a read
// goes to that adapter. Each adapter's state also holds the results of the
// expensive per-adapter discoveries, filled by the cached discoveries.
//
// States are keyed by the adapter id (field 3 of the device address); the
// devices behind a controller carry the controller's field 3 and share its
// state. Within a state, every cached reply is keyed by the identity of the
// device it came from as well as by the command, so two devices of one
// adapter never answer for each other, whatever their protocol addresses
// look like ("BMIC:" logical drives, drives known only by number and the
// controller itself all give the same target bytes).
//
// Process-wide, plain data, no locks: used by one thread at a time.

// Master switch, false at load. While false every send goes straight to the
// system interface.
extern bool g_commandCacheEnabled;
// The enabled flag of an adapter state made by addDeviceCacheState; false at load.
extern bool g_defaultCacheFlag;

// Key of a cached SCSI read: kind byte 0x53, the 8 target address bytes, the
// CDB (16 bytes, zero-filled) with its allocation-length field cleared, and
// the identity of the target device. Ordered by the 25 bytes (unsigned,
// memcmp order), then by the identity.
struct _SCSI_KEY {
    enum { SIZE = 25, KIND = 0x53, TARGET_OFFSET = 1, CDB_OFFSET = 9, CDB_SIZE = 16 };

    _SCSI_KEY() : target() { std::memset(bytes, 0, sizeof(bytes)); }

    unsigned char bytes[SIZE];
    std::string target;

    bool operator==(const _SCSI_KEY &other) const {
        return std::memcmp(bytes, other.bytes, SIZE) == 0 && target == other.target;
    }
    bool operator<(const _SCSI_KEY &other) const {
        int order = std::memcmp(bytes, other.bytes, SIZE);
        return order != 0 ? order < 0 : target < other.target;
    }
};

// Key of a cached BMIC read: makeBMICKey of the request and the identity of
// the target device.
struct _BMIC_KEY {
    _BMIC_KEY() : code(0), target() {}

    uint64_t code;
    std::string target;

    bool operator==(const _BMIC_KEY &other) const {
        return code == other.code && target == other.target;
    }
    bool operator<(const _BMIC_KEY &other) const {
        return code != other.code ? code < other.code : target < other.target;
    }
};

// A kept reply's data buffer is held without its trailing zero bytes (a
// large buffer a short reply left mostly zero costs what the reply holds) and
// answers zero-filled to its whole length: the same bytes.
struct _SCSI_READ_CACHE {
    _SCSI_READ_CACHE() : data(), dataLength(0), sense(), scsiStatus(0), commandStatus(0) {}

    std::string data;    // the data buffer of the stored request up to its last non-zero byte
    uint32_t dataLength; // the whole buffer's length
    std::string sense;   // the whole sense buffer
    uint8_t scsiStatus;
    uint16_t commandStatus;
};

struct _BMIC_READ_CACHE {
    _BMIC_READ_CACHE()
        : data(), dataLength(0), sense(), transferLength(0), scsiStatus(0), commandStatus(0) {}

    std::string data; // as _SCSI_READ_CACHE keeps it
    uint32_t dataLength;
    std::string sense;
    uint32_t transferLength; // the request's blockCount
    uint8_t scsiStatus;
    uint16_t commandStatus;
};

// The logical devices of an adapter as the logical device discovery gives them.
struct _LOGICAL_DEVICE_CACHE {
    _LOGICAL_DEVICE_CACHE() : cached(false), addresses(), numbers() {}

    bool cached;
    Common::list<std::string> addresses;
    Common::map<unsigned short, std::string, Common::less<unsigned short>> numbers;
};

// The per-adapter state. Its replies are found by key in O(log n).
struct _CACHE_STATE {
    _CACHE_STATE()
        : enabled(false), bmicReadCache(), scsiReadCache(), physicalDevicesCached(false),
          physicalDevices(), logicalDeviceCache(), storageVolumesCached(false), storageVolumes() {}

    bool enabled;
    std::map<_BMIC_KEY, _BMIC_READ_CACHE> bmicReadCache;
    std::map<_SCSI_KEY, _SCSI_READ_CACHE> scsiReadCache;
    bool physicalDevicesCached;
    // Device-type code to device addresses.
    Common::map<unsigned short, Common::list<std::string>, Common::less<unsigned short>>
        physicalDevices;
    _LOGICAL_DEVICE_CACHE logicalDeviceCache;
    bool storageVolumesCached;
    Common::list<std::string> storageVolumes;
};

// --- switches and queries ----------------------------------------------------

bool getCommandCacheEnabled();
// A new value drops every adapter state; false also clears g_defaultCacheFlag.
void setCommandCacheEnabled(bool enabled);
bool getDefaultCacheFlag();
void setDefaultCacheFlag(bool enabled);

// Every address argument is a device address text; its field 3 selects the state.
bool hasDeviceCacheState(const std::string &address);
// The state's enabled flag; false without a state.
bool isDeviceCacheEnabled(const std::string &address);
// At least one cached SCSI or BMIC reply; false without a state.
bool hasCachedCommands(const std::string &address);
// Makes a state with enabled = g_defaultCacheFlag; an existing one is left alone.
void addDeviceCacheState(const std::string &address);
// applyDeviceCacheEnabled when a state exists and its flag differs.
void setDeviceCacheEnabled(const std::string &address, bool enabled);
// Clears the state first when enabled is false, then stores the flag.
void applyDeviceCacheEnabled(const std::string &address, bool enabled);
// Empties the replies and discoveries of the state; its flag stays.
void clearDeviceCache(const std::string &address);
void clearDeviceCacheIfEnabled(const std::string &address);

// The adapter's state, or null; for the cached discoveries.
_CACHE_STATE *getDeviceCacheState(const std::string &address);

// Back to the state at load: no adapter state, both switches false.
// For tests, which share the process-wide cache.
void resetCommandCache();

// --- keys --------------------------------------------------------------------

// Bits 0-7 the opcode, 8-39 the block number, 40-55 the drive index.
uint64_t makeBMICKey(uint8_t opcode, uint32_t blockNumber, uint16_t driveIndex);
// The key of a SCSI request to the device at address.
_SCSI_KEY makeSCSIKey(const std::string &address,
                      const Interface::SysMod::Command::SCSIRequest &request);
// The identity of the device at address that separates its cached replies
// from those of every other device of the adapter.
std::string cacheTargetIdentity(const std::string &address);

// --- cached sends ------------------------------------------------------------

// Each returns the system interface's answer, or true for an answer from the
// cache. skipLookup: always sent, nothing stored; skipStore: not stored.
bool sendSCSIWithCache(const std::string &address, Interface::SysMod::Command::SCSIRequest &request,
                       bool skipLookup, bool skipStore);
bool sendBMICWithCache(const std::string &address, Interface::SysMod::Command::BMICRequest &request,
                       bool skipLookup, bool skipStore);

// --- pass-through entries (no caching, no effect on the cache) ---------------

bool forwardRescanAdapter(const std::string &address);
bool forwardSMPRequest(const std::string &address, Interface::SysMod::Command::SMPRequest &request);
bool forwardLogicalIORequest(const std::string &address,
                             Interface::SysMod::Command::LogicalIORequest &request);
bool forwardNVMERequest(const std::string &address,
                        Interface::SysMod::Command::NVMERequest &request);
bool forwardCSMIRequest(const std::string &address,
                        Interface::SysMod::Command::CSMIRequest &request);
bool forwardATARequest(const std::string &address, Interface::SysMod::Command::ATARequest &request);

#endif
