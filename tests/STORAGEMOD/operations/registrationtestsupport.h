#ifndef VARDEX_TESTS_STORAGEMOD_REGISTRATIONTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_REGISTRATIONTESTSUPPORT_H

// Readers of the process-wide registration state for the registration tests
// of the storage, diagnostic and flash modules and of the tool's start-up:
// the operation names in each device class's list, the bound types, the
// recorded pairs and the pooled creators, a snapshot of all of it, the
// command status texts, and the facts every registered operation must show
// (class, operation name, kind, pass flags). Use them inside
// TestUtil::inFreshProcess: registration only ever grows the tables.

#include "commandstatus.h"
#include "deviceoperation.h"
#include "deviceoperationregistration.h"
#include "deviceoperationregistry.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemadiskextent.h"
#include "schemadrivecage.h"
#include "schemaexpander.h"
#include "schemaexternalarraycontroller.h"
#include "schemafailedarraycontroller.h"
#include "schemahostbusadapter.h"
#include "schemalogicaldrive.h"
#include "schemamirrorgroup.h"
#include "schemamodroot.h"
#include "schemanonzentaarrayphysicaldrive.h"
#include "schemaparitygroup.h"
#include "schemaphy.h"
#include "schemaphysicaldrive.h"
#include "schemaport.h"
#include "schemaremotevolume.h"
#include "schemasensor.h"
#include "schemasep.h"
#include "schemaserver.h"
#include "schemaslot.h"
#include "schemastorageenclosure.h"
#include "schemastoragevolume.h"
#include "schematapedrive.h"
#include "schematasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace RegistrationTest {

// The operation names of a list, in list order.
inline std::vector<std::string> namesOf(const Core::OperationList &operations) {
    std::vector<std::string> names;
    for (Core::OperationList::const_iterator it = operations.begin(); it != operations.end(); ++it)
        names.push_back(it->isNull() ? std::string("(null)") : (*it)->name());
    return names;
}

struct ClassList {
    const char *className;
    Core::OperationList *operations;
};

// Every storage device class with its operation list.
inline const std::vector<ClassList> &classLists() {
    static const std::vector<ClassList> lists = {
        {"ModRoot", &DeviceOperationRegistry<Schema::ModRoot>::sm_operations},
        {"Server", &DeviceOperationRegistry<Schema::Server>::sm_operations},
        {"Slot", &DeviceOperationRegistry<Schema::Slot>::sm_operations},
        {"ArrayController", &DeviceOperationRegistry<Schema::ArrayController>::sm_operations},
        {"FailedArrayController",
         &DeviceOperationRegistry<Schema::FailedArrayController>::sm_operations},
        {"ExternalArrayController",
         &DeviceOperationRegistry<Schema::ExternalArrayController>::sm_operations},
        {"HostBusAdapter", &DeviceOperationRegistry<Schema::HostBusAdapter>::sm_operations},
        {"Array", &DeviceOperationRegistry<Schema::Array>::sm_operations},
        {"LogicalDrive", &DeviceOperationRegistry<Schema::LogicalDrive>::sm_operations},
        {"PhysicalDrive", &DeviceOperationRegistry<Schema::PhysicalDrive>::sm_operations},
        {"NonZentaArrayPhysicalDrive",
         &DeviceOperationRegistry<Schema::NonZentaArrayPhysicalDrive>::sm_operations},
        {"StorageEnclosure", &DeviceOperationRegistry<Schema::StorageEnclosure>::sm_operations},
        {"SEP", &DeviceOperationRegistry<Schema::SEP>::sm_operations},
        {"Expander", &DeviceOperationRegistry<Schema::Expander>::sm_operations},
        {"DriveCage", &DeviceOperationRegistry<Schema::DriveCage>::sm_operations},
        {"Port", &DeviceOperationRegistry<Schema::Port>::sm_operations},
        {"Phy", &DeviceOperationRegistry<Schema::Phy>::sm_operations},
        {"TapeDrive", &DeviceOperationRegistry<Schema::TapeDrive>::sm_operations},
        {"StorageVolume", &DeviceOperationRegistry<Schema::StorageVolume>::sm_operations},
        {"RemoteVolume", &DeviceOperationRegistry<Schema::RemoteVolume>::sm_operations},
        {"MirrorGroup", &DeviceOperationRegistry<Schema::MirrorGroup>::sm_operations},
        {"ParityGroup", &DeviceOperationRegistry<Schema::ParityGroup>::sm_operations},
        {"DiskExtent", &DeviceOperationRegistry<Schema::DiskExtent>::sm_operations},
        {"Tasks", &DeviceOperationRegistry<Schema::Tasks>::sm_operations},
        {"Sensor", &DeviceOperationRegistry<Schema::Sensor>::sm_operations},
    };
    return lists;
}

inline Core::OperationList &listOf(const std::string &className) {
    for (const ClassList &entry : classLists())
        if (className == entry.className)
            return *entry.operations;
    static Core::OperationList none;
    return none;
}

// The bound type names in table order.
inline std::vector<std::string> boundTypes() {
    std::vector<std::string> types;
    const DeviceTypeTable &table = deviceTypeTable();
    for (unsigned int i = 0; i < table.count; ++i)
        types.push_back(table.entries[i].name);
    return types;
}

// "type operation" per recorded pair, in table order.
inline std::vector<std::string> recordedPairs() {
    std::vector<std::string> pairs;
    const OperationPairTable &table = operationPairTable();
    for (unsigned int i = 0; i < table.count; ++i)
        pairs.push_back(std::string(table.entries[i].type) + " " + table.entries[i].operation);
    return pairs;
}

// The operation name of each pooled creator, in pool order.
inline std::vector<std::string> pooledNames() {
    std::vector<std::string> names;
    const OperationCreatorPool &pool = operationCreatorPool();
    for (OperationCreatorPool::const_iterator it = pool.begin(); it != pool.end(); ++it)
        names.push_back((*it)->create()->name());
    return names;
}

// Everything registration can change, for before/after comparisons. The
// lists also record the objects they hold.
struct Snapshot {
    std::vector<std::string> types;
    std::vector<std::string> pairs;
    std::vector<std::string> pool;
    std::vector<std::vector<const Core::DeviceOperation *>> lists;
    std::vector<std::string> statusRows;

    bool operator==(const Snapshot &other) const {
        return types == other.types && pairs == other.pairs && pool == other.pool &&
               lists == other.lists && statusRows == other.statusRows;
    }
};

inline Snapshot snapshot() {
    Snapshot taken;
    taken.types = boundTypes();
    taken.pairs = recordedPairs();
    taken.pool = pooledNames();
    for (const ClassList &entry : classLists()) {
        std::vector<const Core::DeviceOperation *> objects;
        for (Core::OperationList::iterator it = entry.operations->begin();
             it != entry.operations->end(); ++it)
            objects.push_back(it->get());
        taken.lists.push_back(objects);
    }
    const Common::list<StatusMapping> &rows = SCSIStatus::statusMappings();
    for (Common::list<StatusMapping>::const_iterator it = rows.begin(); it != rows.end(); ++it)
        taken.statusRows.push_back(std::to_string(it->commandStatus) + "/" +
                                   std::to_string(it->scsiStatus) + "/" +
                                   std::to_string(it->senseKey) + "/" + std::to_string(it->asc) +
                                   "/" + std::to_string(it->ascq) + "=" + it->text);
    return taken;
}

// How many rows of the command status table carry the text.
inline int statusRowsWithText(const std::string &text) {
    int count = 0;
    const Common::list<StatusMapping> &rows = SCSIStatus::statusMappings();
    for (Common::list<StatusMapping>::const_iterator it = rows.begin(); it != rows.end(); ++it)
        if (text == it->text)
            ++count;
    return count;
}

// A delivered command's status with the given fields.
class StatusProbe : public SCSIStatus {
public:
    StatusProbe(uint16_t command, uint8_t scsi, uint8_t key, uint8_t asc, uint8_t ascq) {
        m_delivered = true;
        m_commandStatus = command;
        m_scsiStatus = scsi;
        m_senseKey = key;
        m_asc = asc;
        m_ascq = ascq;
    }
};

// What every registered operation class shows: its operation name, kind
// (0 read, 1 write, 2 discover, 3 association) and pass flags.
struct OperationFact {
    const char *className;
    const char *operationName;
    int kind;
    int flags;
};

inline const std::vector<OperationFact> &operationFacts() {
    static const std::vector<OperationFact> facts = {
        {"DiscoverArrayController", "OPERATION_DISCOVER_ARRAY_CONTROLLERS", 2, 7},
        {"DiscoverHostBusAdapter", "OPERATION_DISCOVER_HOST_BUS_ADAPTERS", 2, 7},
        {"DiscoverServer", "OPERATION_DISCOVER_SERVER", 2, 7},
        {"DiscoverSlot", "OPERATION_DISCOVER_SLOTS", 2, 7},
        {"DiscoverArray", "OPERATION_DISCOVER_ARRAYS", 2, 7},
        {"DiscoverLogicalDrive", "OPERATION_DISCOVER_LOGICAL_DRIVES", 2, 7},
        {"DiscoverPhysicalDrive", "OPERATION_DISCOVER_PHYSICAL_DRIVES", 2, 7},
        {"DiscoverMirrorGroup", "OPERATION_DISCOVER_MIRROR_GROUPS", 2, 7},
        {"DiscoverParityGroup", "OPERATION_DISCOVER_PARITY_GROUPS", 2, 7},
        {"DiscoverExternalArrayController", "OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS", 2, 7},
        {"DiscoverRemoteVolumes", "OPERATION_DISCOVER_REMOTE_VOLUMES", 2, 7},
        {"DiscoverStorageVolume", "OPERATION_DISCOVER_STORAGE_VOLUMES", 2, 7},
        {"DiscoverDiskExtent", "OPERATION_DISCOVER_DISK_EXTENTS", 2, 7},
        {"DiscoverTasks", "OPERATION_DISCOVER_TASKS", 2, 7},
        {"AssociationPhysicalDrivePhysicalDrive",
         "OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE", 3, 7},
        {"AssociationParityGroupPhysicalDrive", "OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE",
         3, 7},
        {"AssociationMirrorGroupPhysicalDrive", "OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE",
         3, 7},
        {"AssociationArrayPhysicalDrive", "OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE", 3, 7},
        {"AssociationArrayControllerPhysicalDrive",
         "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE", 3, 7},
        {"AssociationStorageVolumeDevice", "OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE", 3, 7},
        {"AssociationStorageEnclosurePort", "OPERATION_ASSOCIATION_STORAGE_ENCLOSURE_PORT", 3, 7},
        {"AssociationRemoteVolumeExternalController",
         "OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER", 3, 7},
        {"AssociationPortDevice", "OPERATION_ASSOCIATION_PORT_DEVICE", 3, 7},
        {"DiscoverPorts", "OPERATION_DISCOVER_PORTS", 2, 7},
        {"DiscoverSensors", "OPERATION_DISCOVER_SENSORS", 2, 7},
        {"DiscoverStorageEnclosure", "OPERATION_DISCOVER_STORAGE_ENCLOSURES", 2, 7},
        {"DiscoverExpander", "OPERATION_DISCOVER_EXPANDERS", 2, 7},
        {"DiscoverSEP", "OPERATION_DISCOVER_SEPS", 2, 7},
        {"DiscoverTapeDrive", "OPERATION_DISCOVER_TAPE_DRIVES", 2, 7},
        {"DiscoverDriveCage", "OPERATION_DISCOVER_DRIVE_CAGES", 2, 7},
        {"DiscoverNonZentaArrayPhysicalDrive", "OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES",
         2, 7},
        {"DiscoverPhy", "OPERATION_DISCOVER_PHYS", 2, 7},
        {"ReadArrayControllerInfo", "OPERATION_READ_ARRAY_CONTROLLER_INFO", 0, 15},
        {"WriteAllowedControllerDiscovery", "OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY", 1, 7},
        {"ReadOFAStatus", "OPERATION_READ_CONTROLLER_OFA_STATUS", 2, 15},
        {"ReadPhysicalDriveInfo", "OPERATION_READ_PHYSICAL_DRIVE_INFO", 0, 7},
        {"ReadPortInfo", "OPERATION_READ_PORT_INFO", 0, 7},
        {"ReadStorageEnclosureInfo", "OPERATION_READ_STORAGE_ENCLOSURE_INFO", 0, 7},
        {"ReadArrayInfo", "OPERATION_READ_ARRAY_INFO", 0, 15},
        {"ReadLogicalDriveInfo", "OPERATION_READ_LOGICAL_DRIVE_INFO", 0, 15},
        {"ReadExpandRebuildInfo", "OPERATION_READ_EXPAND_REBUILD_INFO", 0, 0},
        {"ReadExtendedInfo", "OPERATION_READ_EXTENDED_INFO", 0, 7},
        {"ReadArrayControllerBootableStatus", "OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS", 0,
         7},
        {"ReadDeviceLEDInfo", "OPERATION_READ_DEVICE_LED_INFO", 1, 7},
        {"WriteBusRescanType", "OPERATION_WRITE_BUS_RESCAN_TYPE", 1, 7},
        {"WriteSetCapabilityMask", "OPERATION_WRITE_SET_CAPABILITY_MASK", 1, 7},
        {"WriteCacheSettings", "OPERATION_WRITE_CACHE_SETTINGS", 1, 7},
        {"WriteDeviceBlink", "OPERATION_WRITE_DEVICE_BLINK", 1, 7},
        {"WriteStorageReenumerate", "OPERATION_WRITE_REENUMERATE", 1, 7},
        {"RequeryPhysicalDevice", "OPERATION_REQUERY_PHYSICAL_DEVICE", 1, 7},
        {"WriteSCSICommand", "OPERATION_WRITE_SCSI_COMMAND", 1, 7},
        {"WriteBMICCommand", "OPERATION_WRITE_BMIC_COMMAND", 1, 7},
        {"ReadSCSICommand", "OPERATION_READ_SCSI_COMMAND", 1, 0},
        {"ReadBMICCommand", "OPERATION_READ_BMIC_COMMAND", 1, 0},
        {"SendATACommand", "OPERATION_SEND_ATA_COMMAND", 0, 0},
        {"SendSMPCommand", "OPERATION_SEND_SMP_COMMAND", 0, 0},
        {"ReadDeviceDiagnosticInfo", "OPERATION_READ_DEVICE_DIAGNOSTIC_INFO", 0, 0},
        {"WriteRefreshLogicalDrives", "OPERATION_WRITE_REFRESH_LOGICAL_DRIVES", 1, 7},
        {"ReadConfigurationData", "OPERATION_READ_CONFIGURATION_DATA", 0, 0},
        {"ReadArrayControllerManufacturingData",
         "OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA", 0, 0},
        {"ReadPMSData", "OPERATION_READ_PMS_DATA", 1, 0},
        {"WriteRescanPhysicalDrives", "OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES", 1, 7},
        {"ReadDebugLog", "OPERATION_READ_DEBUG_LOG", 1, 0},
        {"ReadLinkErrors", "OPERATION_READ_LINK_ERRORS", 1, 0},
        {"WriteRecoverCacheModule", "OPERATION_WRITE_RECOVER_CACHE_MODULE", 1, 7},
        {"WriteSetPMSState", "OPERATION_WRITE_SET_PMS_STATE", 1, 7},
        {"ReadSSDCacheStats", "OPERATION_READ_SSD_CACHE_STATS", 1, 0},
        {"WriteFailPhysicalDrive", "OPERATION_WRITE_FAIL_PHYSICAL_DRIVE", 1, 7},
        {"ReadPhysicalDriveExtInfo", "OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO", 1, 7},
        {"ReadSEPInfo", "OPERATION_READ_SEP_INFO", 1, 7},
        {"WriteFlashArrayControllerFirmware", "OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE", 1,
         7},
        {"WriteFlashNVRAM", "OPERATION_WRITE_FLASH_NVRAM", 1, 7},
        {"ReadNVRAM", "OPERATION_READ_NVRAM", 1, 7},
        {"WriteFlashFBWC", "OPERATION_WRITE_FLASH_FBWC", 1, 7},
        {"WriteFlashSEPFirmware", "OPERATION_WRITE_FLASH_SEP_FIRMWARE", 1, 7},
        {"WriteToggleActiveRomImage", "OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE", 1, 7},
        {"WriteSoftResetArrayController", "OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER", 1, 7},
        {"WriteBackgroundActivity", "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE", 1, 7},
        {"WriteFlashSESFirmware", "OPERATION_WRITE_FLASH_SES_FIRMWARE", 1, 7},
        {"WriteResetSEP", "OPERATION_WRITE_RESET_SEP", 1, 7},
        {"WriteFlashDriveZentaCarrier", "OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER", 1, 7},
        {"WriteFlashPhysicalDrive", "OPERATION_WRITE_FLASH_PHYSICAL_DRIVE", 1, 7},
        {"WriteFlashTapeDrive", "OPERATION_WRITE_FLASH_TAPE_DRIVE", 1, 7},
        {"SenseDeferredUpdate", "OPERATION_SENSE_DEFERRED_UPDATE_STATUS", 0, 7},
        {"PhysicalDriveWriteDeferredUpdate", "OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE", 1,
         7},
        {"WriteFlashBackplanePIC", "OPERATION_WRITE_FLASH_BACKPLANE_PIC", 1, 7},
    };
    return facts;
}

inline const OperationFact *factOfClass(const std::string &className) {
    for (const OperationFact &fact : operationFacts())
        if (className == fact.className)
            return &fact;
    return nullptr;
}

inline const OperationFact *factOfName(const std::string &operationName) {
    for (const OperationFact &fact : operationFacts())
        if (operationName == fact.operationName)
            return &fact;
    return nullptr;
}

// One row of a module's registration table as the test expects it.
struct TableRow {
    const char *type;
    const char *className; // the device class whose list the type is bound to
    const char *operation;
    bool enable;
};

const bool ON = true;
const bool OFF = false;

// Checks the tables after a first registration of rows into empty tables:
// each distinct pair recorded once, in row order; each type bound once, in
// order of first use; one pooled creator per operation name, in order of
// first use; and each class's list holding the enabled rows of its type, in
// row order (the first row of a pair decides), every other list empty.
inline void expectRegisteredAlone(const std::vector<TableRow> &rows) {
    std::vector<std::string> pairs, types, pool;
    for (const TableRow &row : rows) {
        std::string pair = std::string(row.type) + " " + row.operation;
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
            pairs.push_back(pair);
        if (std::find(types.begin(), types.end(), row.type) == types.end())
            types.push_back(row.type);
        if (std::find(pool.begin(), pool.end(), row.operation) == pool.end())
            pool.push_back(row.operation);
    }
    EXPECT_EQ(pairs, recordedPairs());
    EXPECT_EQ(types, boundTypes());
    EXPECT_EQ(pool, pooledNames());
    for (const ClassList &entry : classLists()) {
        std::vector<std::string> expected;
        std::vector<std::string> seen;
        for (const TableRow &row : rows) {
            std::string pair = std::string(row.type) + " " + row.operation;
            bool first = std::find(seen.begin(), seen.end(), pair) == seen.end();
            seen.push_back(pair);
            if (first && row.enable && std::string(row.className) == entry.className)
                expected.push_back(row.operation);
        }
        EXPECT_EQ(expected, namesOf(*entry.operations)) << entry.className;
    }
}

} // namespace RegistrationTest

#endif
