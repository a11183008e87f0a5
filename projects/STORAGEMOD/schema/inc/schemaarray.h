#ifndef VARDEX_STORAGEMOD_SCHEMAARRAY_H
#define VARDEX_STORAGEMOD_SCHEMAARRAY_H

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "drivemap.h"
#include "interfacestoragemod.h"
#include "list.h"
#include "operationreturn.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "transport.h"

#include <cstdint>
#include <string>

namespace Interface {
namespace StorageMod {
namespace Array {
extern const char *ATTR_NAME_ARRAY_NUMBER;
extern const char *ATTR_NAME_SPARE_REBUILD_MODE;
extern const char *ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED;
extern const char *ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING;

// Which drive types an array may mix.
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_NOT_ALLOWED;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_NO_RESTRICTION;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_HDD_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_HDD_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SSD_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_SSD_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_SSD_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SAS_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_SATA_ONLY;
extern const char *ATTR_VALUE_DRIVE_TYPE_MIXING_NVME_ONLY;
// The kind of array; SSD cache arrays carry the cache value.
extern const char *ATTR_NAME_ARRAY_TYPE;
extern const char *ATTR_VALUE_ARRAY_TYPE_CACHE;
} // namespace Array
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// One logical drive of an array: its device address and its number.
struct LogicalDriveEntry {
    std::string deviceAddress;
    uint16_t number;
};

// One array of an array controller: the physical drives on which the
// controller carves logical drives. Array discovery builds it under the
// controller; its logical drives become its children. Commands sent through
// an array go on to the controller.
//
// A rediscovered array is recognised by its drive maps, not by its number
// (see IsSameDevice), so it keeps its children and associations when the
// controller renumbers its arrays; its id follows the new number.
class Array : public Common::CloneableInherit<Core::DeviceComposite,
                                              Common::shared_ptr<Core::Device>, Array>,
              public BMICForwardDevice,
              public DeviceOperationRegistry<Array> {
public:
    // Spare rebuild mode codes.
    enum : uint32_t { SPARE_REBUILD_MODE_DEDICATED = 0, SPARE_REBUILD_MODE_ROAMING = 1 };

    // Stores deep copies of the maps and the entries, then publishes the
    // type, the array number and, for codes 0 and 1, the spare rebuild mode.
    Array(uint16_t arrayNumber, const LogicalDriveMap &logicalDriveMap,
          const PhysicalDriveMap &dataDriveMap, const PhysicalDriveMap &transientDataDriveMap,
          const PhysicalDriveMap &spareDriveMap, const PhysicalDriveMap &activeSpareDriveMap,
          const PhysicalDriveMap &failedDriveMap,
          const Common::list<LogicalDriveEntry> &logicalDriveEntries, uint32_t spareRebuildMode,
          bool ioBypassEnabled);
    Array(const Array &other);
    ~Array() override;

    // The owning controller's id (found from the parent), ",A:" and the
    // array number.
    std::string BuildUniqueId() override;
    // Another array with an equal data drive map; or, with equal logical
    // drive maps, one whose data drive map shares at least one drive.
    bool IsSameDevice(const Core::Device *other) override;
    // Takes over number, maps, spare rebuild mode, entries and IO bypass flag
    // of a rediscovered array; clears the ignore-drive-maps flag.
    void UpdateFrom(Core::DevicePtr fresh) override;
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    uint16_t getArrayNumber() const { return m_arrayNumber; }
    const LogicalDriveMap &getLogicalDriveMap() const { return m_logicalDriveMap; }
    const PhysicalDriveMap &getDataDriveMap() const { return m_dataDriveMap; }
    const PhysicalDriveMap &getTransientDataDriveMap() const { return m_transientDataDriveMap; }
    const PhysicalDriveMap &getSpareDriveMap() const { return m_spareDriveMap; }
    const PhysicalDriveMap &getActiveSpareDriveMap() const { return m_activeSpareDriveMap; }
    const PhysicalDriveMap &getFailedDriveMap() const { return m_failedDriveMap; }
    const Common::list<LogicalDriveEntry> &getLogicalDriveEntries() const {
        return m_logicalDriveEntries;
    }
    // Bit n of the logical drive map; nothing happens past the map.
    void clearLogicalDriveBit(uint16_t n) { m_logicalDriveMap.unset(n); }
    void setLogicalDriveBit(uint16_t n) { m_logicalDriveMap.set(n); }
    void setSpareDriveMap(const DriveMap &map) { m_spareDriveMap = map; }
    void setIgnoreDriveMaps(bool ignore) { m_ignoreDriveMaps = ignore ? 1 : 0; }
    uint8_t getIgnoreDriveMaps() const { return m_ignoreDriveMaps; }
    uint32_t getSpareRebuildModeCode() const { return m_spareRebuildMode; }
    void setSpareRebuildModeCode(uint32_t code) { m_spareRebuildMode = code; }
    bool isIOBypassEnabled() const { return m_ioBypassEnabled != 0; }
    void setIOBypassEnabled(bool enabled) { m_ioBypassEnabled = enabled ? 1 : 0; }

    // The drive type mixing value of a code; codes above 9 are "not allowed".
    static std::string toDriveTypeMixingValue(const unsigned char &code);

    // Resets the controller's read/write cache split to its default
    // percentages, capped by the battery-backed share of the cache: senses the
    // cache configuration status and writes it back with new read and write
    // cache sizes. A failed command leaves its status in result; nothing is
    // sent once result holds a failure.
    static void restoreDefaultCacheRatio(Array &array, Core::OperationReturn &result);

    // --- SSD caching tables ----------------------------------------------------
    //
    // A description of the controller's SSD caching algorithms, filled once
    // per process from the SSD caching attributes of an array controller and
    // used for every controller after that.

    // One caching algorithm.
    struct CachingInfo {
        uint16_t fixedHeaderSize;
        uint8_t bytesPerCacheLine;
        uint8_t dataVolsPerCacheVol;
        uint8_t dataVolLimitBits;
        uint8_t cacheVolLimitBits;
    };
    enum { CACHING_INFO_RECORDS = 4 };

    // How much data (in 512-byte blocks) an SSD cache of the controller can
    // cover with the algorithm: the tables are filled from the controller on
    // the first call; the cache line size is the given device's own.
    static uint64_t maximumCacheCapacity(Common::shared_ptr<Core::Device> controller,
                                         int algorithmType);
    // Fills the tables from the array controller at or above the device;
    // nothing happens when there is none.
    static void initCachingInfo(Common::shared_ptr<Core::Device> device);
    // One entry: 2 for SSD caching version "2", else 1.
    static void initSupportedAlgorithms(Common::shared_ptr<Core::Device> controller);
    // Cache lines that fit in the caching memory available.
    static uint64_t availableCacheLines(int algorithmType);
    // As maximumCacheCapacity for a line size of 64, 128 or 256 KB (0 for
    // other sizes), without reading attributes or filling the tables.
    static uint64_t maximumCacheCapacityForLineSize(int algorithmType, uint64_t lineSizeKB);
    // The record an algorithm type is kept in.
    static int cachingInfoIndex(int algorithmType);

    static const Common::list<int32_t> &getSupportedAlgorithms() { return m_supportedAlgorithms; }
    static bool isCachingDataInitialised() { return m_cachingDataInit != 0; }
    // Record index (0 to 3); an all-zero record for an index outside.
    static CachingInfo getCachingInfo(int record);
    static uint32_t getCachingMemoryAvailable() { return m_cachingMemoryAvailable; }
    static uint32_t getCachingMemoryUsed() { return m_cachingMemoryUsed; }

private:
    Common::list<LogicalDriveEntry> m_logicalDriveEntries;
    uint16_t m_arrayNumber;
    LogicalDriveMap m_logicalDriveMap;
    PhysicalDriveMap m_dataDriveMap;
    PhysicalDriveMap m_transientDataDriveMap;
    PhysicalDriveMap m_spareDriveMap;
    PhysicalDriveMap m_activeSpareDriveMap;
    PhysicalDriveMap m_failedDriveMap;
    uint32_t m_spareRebuildMode;
    uint8_t m_ioBypassEnabled;
    uint8_t m_ignoreDriveMaps;

    static Common::list<int32_t> m_supportedAlgorithms;
    static uint8_t m_cachingDataInit;
    static CachingInfo m_cachingInfo[CACHING_INFO_RECORDS];
    static uint32_t m_cachingMemoryAvailable;
    static uint32_t m_cachingMemoryUsed;
};

} // namespace Schema

#endif
