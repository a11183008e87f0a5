#include "commandcache.h"

#include "deviceaddress.h"
#include "interfacesysmodcommand.h"
#include "synchronization.h"

#include <algorithm>

using Interface::SysMod::DeviceAddress;
namespace Command = Interface::SysMod::Command;

bool g_commandCacheEnabled = false;
bool g_defaultCacheFlag = false;

namespace {

// Keyed by adapter id; looked up by the id's view into the address, so no
// lookup makes a copy of it.
typedef std::map<std::string, _CACHE_STATE, std::less<>> CacheStateMap;

CacheStateMap s_CacheStateMap;

// The cache is shared by every thread that sends (the console monitor beside
// the report): each access to it holds this lock; a send itself does not.
typedef Common::Synchronization::RecursiveProcessMutex CacheLock;
typedef Common::Synchronization::ScopedMutexLock<CacheLock> HoldCache;

CacheLock &cacheLock() {
    static CacheLock lock;
    return lock;
}

_CACHE_STATE *findState(const std::string &address) {
    CacheStateMap::iterator found =
        s_CacheStateMap.find(DeviceAddress::fieldView(address, DeviceAddress::adapterId));
    if (found == s_CacheStateMap.end())
        return nullptr;
    return &found->second;
}

// The state that may answer and store requests for the address, or null.
_CACHE_STATE *activeState(const std::string &address) {
    if (!g_commandCacheEnabled)
        return nullptr;
    _CACHE_STATE *state = findState(address);
    if (state == nullptr || !state->enabled)
        return nullptr;
    return state;
}

std::string bufferCopy(const uint8_t *buffer, uint32_t length) {
    if (buffer == nullptr || length == 0)
        return std::string();
    return std::string(reinterpret_cast<const char *>(buffer), length);
}

// The buffer up to its last non-zero byte. Large reply buffers are mostly
// zeros, so their end is compared a block at a time.
std::string withoutTrailingZeros(const uint8_t *buffer, uint32_t length) {
    if (buffer == nullptr)
        return std::string();
    static const uint8_t ZEROS[256] = {0};
    while (length >= sizeof(ZEROS) &&
           std::memcmp(buffer + length - sizeof(ZEROS), ZEROS, sizeof(ZEROS)) == 0)
        length -= uint32_t(sizeof(ZEROS));
    while (length > 0 && buffer[length - 1] == 0)
        --length;
    return bufferCopy(buffer, length);
}

void copyOut(uint8_t *buffer, const std::string &from, uint32_t length) {
    if (buffer != nullptr && length != 0)
        std::memcpy(buffer, from.data(), length);
}

void zeroOut(uint8_t *buffer, uint32_t length) {
    if (buffer != nullptr && length != 0)
        std::memset(buffer, 0, length);
}

// The first length bytes of a kept data buffer: what it holds, then zeros.
void copyOutZeroFilled(uint8_t *buffer, const std::string &from, uint32_t length) {
    if (buffer == nullptr || length == 0)
        return;
    const uint32_t held = std::min<uint32_t>(length, uint32_t(from.size()));
    std::memcpy(buffer, from.data(), held);
    std::memset(buffer + held, 0, length - held);
}

// Cached replies answer only requests that they fill completely: at least the
// request's data length and exactly its sense length.
template <typename Entry, typename Request> bool entryFits(const Entry &entry, const Request &r) {
    return entry.dataLength >= r.dataLength && entry.sense.size() == r.senseLength;
}

// Copies a fitting entry into the request. A reply longer than the request
// reads as a data overrun without sense.
template <typename Entry, typename Request> void answerFromEntry(const Entry &entry, Request &r) {
    copyOutZeroFilled(r.data, entry.data, r.dataLength);
    if (entry.dataLength == r.dataLength) {
        copyOut(r.sense, entry.sense, r.senseLength);
        r.scsiStatus = entry.scsiStatus;
        r.commandStatus = entry.commandStatus;
    } else {
        zeroOut(r.sense, r.senseLength);
        r.scsiStatus = 0;
        r.commandStatus = 3;
    }
}

template <typename Entry, typename Request> Entry entryFromRequest(const Request &r) {
    Entry entry;
    entry.data = withoutTrailingZeros(r.data, r.dataLength);
    entry.dataLength = r.data == nullptr ? 0 : r.dataLength;
    entry.sense = bufferCopy(r.sense, r.senseLength);
    entry.scsiStatus = r.scsiStatus;
    entry.commandStatus = r.commandStatus;
    return entry;
}

} // namespace

// --- switches and queries ----------------------------------------------------

bool getCommandCacheEnabled() { return g_commandCacheEnabled; }

void setCommandCacheEnabled(bool enabled) {
    HoldCache hold(cacheLock());
    if (enabled != g_commandCacheEnabled)
        s_CacheStateMap = CacheStateMap();
    g_commandCacheEnabled = enabled;
    if (!enabled)
        g_defaultCacheFlag = false;
}

bool getDefaultCacheFlag() { return g_defaultCacheFlag; }

void setDefaultCacheFlag(bool enabled) { g_defaultCacheFlag = enabled; }

bool hasDeviceCacheState(const std::string &address) {
    HoldCache hold(cacheLock());
    return findState(address) != nullptr;
}

bool isDeviceCacheEnabled(const std::string &address) {
    HoldCache hold(cacheLock());
    _CACHE_STATE *state = findState(address);
    return state != nullptr && state->enabled;
}

bool hasCachedCommands(const std::string &address) {
    HoldCache hold(cacheLock());
    _CACHE_STATE *state = findState(address);
    return state != nullptr && (!state->bmicReadCache.empty() || !state->scsiReadCache.empty());
}

void addDeviceCacheState(const std::string &address) {
    HoldCache hold(cacheLock());
    if (findState(address) != nullptr)
        return;
    _CACHE_STATE state;
    state.enabled = g_defaultCacheFlag;
    s_CacheStateMap.emplace(DeviceAddress::getAdapterId(address), state);
}

void setDeviceCacheEnabled(const std::string &address, bool enabled) {
    HoldCache hold(cacheLock());
    _CACHE_STATE *state = findState(address);
    if (state != nullptr && state->enabled != enabled)
        applyDeviceCacheEnabled(address, enabled);
}

void applyDeviceCacheEnabled(const std::string &address, bool enabled) {
    HoldCache hold(cacheLock());
    if (!enabled)
        clearDeviceCache(address);
    _CACHE_STATE *state = findState(address);
    if (state != nullptr)
        state->enabled = enabled;
}

void clearDeviceCache(const std::string &address) {
    HoldCache hold(cacheLock());
    _CACHE_STATE *state = findState(address);
    if (state == nullptr)
        return;
    state->bmicReadCache.clear();
    state->scsiReadCache.clear();
    state->physicalDevicesCached = false;
    state->physicalDevices.clear();
    state->logicalDeviceCache.cached = false;
    state->logicalDeviceCache.addresses.clear();
    state->logicalDeviceCache.numbers.clear();
    state->storageVolumesCached = false;
    state->storageVolumes.clear();
}

void clearDeviceCacheIfEnabled(const std::string &address) {
    HoldCache hold(cacheLock());
    if (isDeviceCacheEnabled(address))
        clearDeviceCache(address);
}

_CACHE_STATE *getDeviceCacheState(const std::string &address) {
    HoldCache hold(cacheLock());
    return findState(address);
}

void resetCommandCache() {
    HoldCache hold(cacheLock());
    s_CacheStateMap = CacheStateMap();
    g_commandCacheEnabled = false;
    g_defaultCacheFlag = false;
}

// --- keys --------------------------------------------------------------------

uint64_t makeBMICKey(uint8_t opcode, uint32_t blockNumber, uint16_t driveIndex) {
    return static_cast<uint64_t>(opcode) | (static_cast<uint64_t>(blockNumber) << 8) |
           (static_cast<uint64_t>(driveIndex) << 40);
}

std::string cacheTargetIdentity(const std::string &address) {
    // The protocol address alone does not tell the devices of an adapter
    // apart: only "CISS:" LUNs and "CSMI:" SAS addresses give target bytes.
    // Protocol, protocol address and device number together do.
    DeviceAddress::FieldViews fields;
    DeviceAddress::splitViews(address, fields);
    const std::string_view protocol = fields[DeviceAddress::protocolNumber];
    const std::string_view target = fields[DeviceAddress::protocolAddress];
    const std::string_view number = fields[DeviceAddress::deviceNumber];
    std::string identity;
    identity.reserve(protocol.size() + target.size() + number.size() + 4);
    identity.append(protocol).append(DeviceAddress::SEPARATOR);
    identity.append(target).append(DeviceAddress::SEPARATOR);
    identity.append(number);
    return identity;
}

_SCSI_KEY makeSCSIKey(const std::string &address, const Command::SCSIRequest &request) {
    _SCSI_KEY key;
    key.bytes[0] = _SCSI_KEY::KIND;
    DeviceAddress::getTargetAddressBytes(address, key.bytes + _SCSI_KEY::TARGET_OFFSET);

    unsigned char *cdb = key.bytes + _SCSI_KEY::CDB_OFFSET;
    size_t length = request.cdbLength;
    if (length > _SCSI_KEY::CDB_SIZE)
        length = _SCSI_KEY::CDB_SIZE;
    if (request.cdb != nullptr)
        std::memcpy(cdb, request.cdb, length);

    // The allocation length is not part of the key: the same command with a
    // larger buffer is answered from the same entry.
    switch (request.cdbLength) {
    case 6:
        cdb[4] = 0;
        break;
    case 10:
        std::memset(cdb + 7, 0, 2);
        break;
    case 12:
        std::memset(cdb + 6, 0, 4);
        break;
    case 16:
        std::memset(cdb + 10, 0, 4);
        break;
    default:
        break;
    }
    key.target = cacheTargetIdentity(address);
    return key;
}

// --- cached sends ------------------------------------------------------------

namespace {

// What a cached send of one kind of request keeps and how: the state's map
// of its entries, the sender and, unless a kind says otherwise, when an entry
// answers a request and the entry of a reply. Each kind adds its key.
template <typename R, typename K, typename E, std::map<K, E> _CACHE_STATE::*Map,
          bool (*Send)(const std::string &, R &)>
struct CacheKind {
    typedef R Request;
    typedef K Key;
    typedef E Entry;
    typedef std::map<K, E> Entries;

    static Entries &entries(_CACHE_STATE &state) { return state.*Map; }
    static bool send(const std::string &address, R &request) { return Send(address, request); }
    static bool answers(const E &entry, const R &request) { return entryFits(entry, request); }
    static E entry(const R &request) { return entryFromRequest<E>(request); }
};

struct ScsiCache : CacheKind<Command::SCSIRequest, _SCSI_KEY, _SCSI_READ_CACHE,
                             &_CACHE_STATE::scsiReadCache, &Command::SendSCSIRequest> {
    static Key key(const std::string &address, const Request &request) {
        return makeSCSIKey(address, request);
    }
};

// A kept BMIC reply also answers only a request of its transfer length.
struct BmicCache : CacheKind<Command::BMICRequest, _BMIC_KEY, _BMIC_READ_CACHE,
                             &_CACHE_STATE::bmicReadCache, &Command::SendBMICRequest> {
    static Key key(const std::string &address, const Request &request) {
        Key key;
        key.code = makeBMICKey(request.opcode, request.blockNumber,
                               static_cast<uint16_t>(request.driveIndex & 0xFFFF));
        key.target = cacheTargetIdentity(address);
        return key;
    }
    static bool answers(const Entry &entry, const Request &request) {
        return entryFits(entry, request) && entry.transferLength == request.blockCount;
    }
    static Entry entry(const Request &request) {
        Entry entry = entryFromRequest<Entry>(request);
        entry.transferLength = request.blockCount;
        return entry;
    }
};

// A read is answered from the adapter's state when a fitting entry is kept
// (unless skipLookup), else sent and its good reply kept (unless skipStore,
// which skipLookup implies). Any other request drops the adapter's state
// first and is sent as it is.
template <typename Cache>
bool sendWithCache(const std::string &address, typename Cache::Request &request, bool skipLookup,
                   bool skipStore) {
    typedef typename Cache::Entries Entries;
    typename Cache::Key key;
    {
        HoldCache hold(cacheLock());
        _CACHE_STATE *state = activeState(address);
        if (state == nullptr)
            skipLookup = skipStore = true;
        else if (request.direction != Command::DIRECTION_READ) {
            clearDeviceCache(address);
            skipLookup = skipStore = true;
        } else {
            key = Cache::key(address, request);
            if (skipLookup)
                skipStore = true;
            Entries &entries = Cache::entries(*state);
            typename Entries::iterator found = skipLookup ? entries.end() : entries.find(key);
            if (found != entries.end() && Cache::answers(found->second, request)) {
                answerFromEntry(found->second, request);
                return true;
            }
        }
    }

    bool sent = Cache::send(address, request);
    if (sent && !skipStore) {
        HoldCache hold(cacheLock());
        _CACHE_STATE *state = activeState(address);
        if (state != nullptr)
            Cache::entries(*state)[key] = Cache::entry(request);
    }
    return sent;
}

} // namespace

bool sendSCSIWithCache(const std::string &address, Command::SCSIRequest &request, bool skipLookup,
                       bool skipStore) {
    return sendWithCache<ScsiCache>(address, request, skipLookup, skipStore);
}

bool sendBMICWithCache(const std::string &address, Command::BMICRequest &request, bool skipLookup,
                       bool skipStore) {
    return sendWithCache<BmicCache>(address, request, skipLookup, skipStore);
}

// --- pass-through entries ----------------------------------------------------

bool forwardRescanAdapter(const std::string &address) { return Command::RescanAdapter(address); }

bool forwardSMPRequest(const std::string &address, Command::SMPRequest &request) {
    return Command::SendSMPRequest(address, request);
}

bool forwardLogicalIORequest(const std::string &address, Command::LogicalIORequest &request) {
    return Command::SendLogicalIORequest(address, request);
}

bool forwardNVMERequest(const std::string &address, Command::NVMERequest &request) {
    return Command::SendNVMERequest(address, request);
}

bool forwardCSMIRequest(const std::string &address, Command::CSMIRequest &request) {
    return Command::SendCSMIRequest(address, request);
}

bool forwardATARequest(const std::string &address, Command::ATARequest &request) {
    return Command::SendATARequest(address, request);
}
