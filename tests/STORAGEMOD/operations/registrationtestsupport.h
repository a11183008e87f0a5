#ifndef VARDEX_TESTS_STORAGEMOD_REGISTRATIONTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_REGISTRATIONTESTSUPPORT_H

// Readers of the process-wide registration state for the registration tests
// of the storage, diagnostic and flash modules and of the tool's start-up:
// the operation names in each device class's list, the bound types, the
// recorded pairs and the pooled creators, a snapshot of all of it, the
// command status texts, and the facts every registered operation of the
// storage module must show (class, operation name, kind, pass flags; the
// other modules' tests keep the facts of theirs). Use them inside
// TestUtil::inFreshProcess: registration only ever grows the tables.

#include "commandstatus.h"
#include "device.h"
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

// A re-enumeration that runs nothing and only gives the device its lists of
// operations.
struct ListsOnly : Core::Device::ReenumeratePredicate {
    bool RunAssociationOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunDiscoverOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunReadOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool Recurse(Core::DevicePtr, bool) override { return false; }
    bool SkipWriteOperations() override { return true; }
    bool MarkChildrenStale(Core::DevicePtr) override { return false; }
};

// The operation of that name that the device offers once it has its lists;
// null when it does not offer it.
inline Core::DeviceOperationPtr offeredOperation(const Core::DevicePtr &device,
                                                 const std::string &operationName) {
    ListsOnly listsOnly;
    device->Reenumerate(listsOnly);
    return device->HasOperation(operationName) ? device->GetOperation(operationName)
                                               : Core::DeviceOperationPtr();
}

// Performs the operation of that name that the device offers with one
// argument, set with ABSOLUTE_VALUE; the status "not offered" when the device
// does not offer it.
inline Core::OperationReturn performOffered(const Core::DevicePtr &device,
                                            const std::string &operationName,
                                            const std::string &argumentName,
                                            const std::string &value) {
    Core::DeviceOperationPtr offered = offeredOperation(device, operationName);
    if (offered.isNull())
        return Core::OperationReturn("not offered");
    offered->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair(argumentName, Core::AttributeValue(value))));
    return device->PerformOperation(offered);
}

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
// and pass flags. Each module's tests keep the facts of its own operations
// (storageOperationFacts here; diagnosticOperationFacts and
// flashOperationFacts beside the diagnostic and flash tests).
struct OperationFact {
    const char *className;
    const char *operationName;
    int kind;
    int flags;
};

// The kinds and pass flags by name, for the fact tables: in a function that
// builds one, `using namespace RegistrationTest::FactNames;`.
namespace FactNames {
const int READ = Core::DeviceOperation::TYPE_READ;
const int WRITE = Core::DeviceOperation::TYPE_WRITE;
const int DISCOVER = Core::DeviceOperation::TYPE_DISCOVER;
const int ASSOCIATION = Core::DeviceOperation::TYPE_ASSOCIATION;
// Both top-down passes and the associations, the passes of most operations;
// with the bottom-up pass too.
const int TOP_DOWN = Core::DeviceOperation::FLAG_TOP_DOWN_1 |
                     Core::DeviceOperation::FLAG_TOP_DOWN_2 |
                     Core::DeviceOperation::FLAG_ASSOCIATION;
const int EVERY_PASS = TOP_DOWN | Core::DeviceOperation::FLAG_BOTTOM_UP;
} // namespace FactNames

// The storage module's operation classes.
inline const std::vector<OperationFact> &storageOperationFacts() {
    using namespace FactNames;
    static const std::vector<OperationFact> facts = {
        {"DiscoverArrayController", "OPERATION_DISCOVER_ARRAY_CONTROLLERS", DISCOVER, TOP_DOWN},
        {"DiscoverHostBusAdapter", "OPERATION_DISCOVER_HOST_BUS_ADAPTERS", DISCOVER, TOP_DOWN},
        {"DiscoverServer", "OPERATION_DISCOVER_SERVER", DISCOVER, TOP_DOWN},
        {"DiscoverSlot", "OPERATION_DISCOVER_SLOTS", DISCOVER, TOP_DOWN},
        {"DiscoverArray", "OPERATION_DISCOVER_ARRAYS", DISCOVER, TOP_DOWN},
        {"DiscoverLogicalDrive", "OPERATION_DISCOVER_LOGICAL_DRIVES", DISCOVER, TOP_DOWN},
        {"DiscoverPhysicalDrive", "OPERATION_DISCOVER_PHYSICAL_DRIVES", DISCOVER, TOP_DOWN},
        {"DiscoverMirrorGroup", "OPERATION_DISCOVER_MIRROR_GROUPS", DISCOVER, TOP_DOWN},
        {"DiscoverParityGroup", "OPERATION_DISCOVER_PARITY_GROUPS", DISCOVER, TOP_DOWN},
        {"DiscoverExternalArrayController", "OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS",
         DISCOVER, TOP_DOWN},
        {"DiscoverRemoteVolumes", "OPERATION_DISCOVER_REMOTE_VOLUMES", DISCOVER, TOP_DOWN},
        {"DiscoverStorageVolume", "OPERATION_DISCOVER_STORAGE_VOLUMES", DISCOVER, TOP_DOWN},
        {"DiscoverDiskExtent", "OPERATION_DISCOVER_DISK_EXTENTS", DISCOVER, TOP_DOWN},
        {"DiscoverTasks", "OPERATION_DISCOVER_TASKS", DISCOVER, TOP_DOWN},
        {"AssociationPhysicalDrivePhysicalDrive",
         "OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE", ASSOCIATION, TOP_DOWN},
        {"AssociationParityGroupPhysicalDrive", "OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE",
         ASSOCIATION, TOP_DOWN},
        {"AssociationMirrorGroupPhysicalDrive", "OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE",
         ASSOCIATION, TOP_DOWN},
        {"AssociationArrayPhysicalDrive", "OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE", ASSOCIATION,
         TOP_DOWN},
        {"AssociationArrayControllerPhysicalDrive",
         "OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE", ASSOCIATION, TOP_DOWN},
        {"AssociationStorageVolumeDevice", "OPERATION_ASSOCIATION_STORAGE_VOLUME_DEVICE",
         ASSOCIATION, TOP_DOWN},
        {"AssociationStorageEnclosurePort", "OPERATION_ASSOCIATION_STORAGE_ENCLOSURE_PORT",
         ASSOCIATION, TOP_DOWN},
        {"AssociationRemoteVolumeExternalController",
         "OPERATION_ASSOCIATION_REMOTE_VOLUME_EXTERNAL_CONTROLLER", ASSOCIATION, TOP_DOWN},
        {"AssociationPortDevice", "OPERATION_ASSOCIATION_PORT_DEVICE", ASSOCIATION, TOP_DOWN},
        {"DiscoverPorts", "OPERATION_DISCOVER_PORTS", DISCOVER, TOP_DOWN},
        {"DiscoverSensors", "OPERATION_DISCOVER_SENSORS", DISCOVER, TOP_DOWN},
        {"DiscoverStorageEnclosure", "OPERATION_DISCOVER_STORAGE_ENCLOSURES", DISCOVER, TOP_DOWN},
        {"DiscoverExpander", "OPERATION_DISCOVER_EXPANDERS", DISCOVER, TOP_DOWN},
        {"DiscoverSEP", "OPERATION_DISCOVER_SEPS", DISCOVER, TOP_DOWN},
        {"DiscoverTapeDrive", "OPERATION_DISCOVER_TAPE_DRIVES", DISCOVER, TOP_DOWN},
        {"DiscoverDriveCage", "OPERATION_DISCOVER_DRIVE_CAGES", DISCOVER, TOP_DOWN},
        {"DiscoverNonZentaArrayPhysicalDrive", "OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES",
         DISCOVER, TOP_DOWN},
        {"DiscoverPhy", "OPERATION_DISCOVER_PHYS", DISCOVER, TOP_DOWN},
        {"ReadArrayControllerInfo", "OPERATION_READ_ARRAY_CONTROLLER_INFO", READ, EVERY_PASS},
        {"WriteAllowedControllerDiscovery", "OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY", WRITE,
         TOP_DOWN},
        {"ReadOFAStatus", "OPERATION_READ_CONTROLLER_OFA_STATUS", DISCOVER, EVERY_PASS},
        {"ReadPhysicalDriveInfo", "OPERATION_READ_PHYSICAL_DRIVE_INFO", READ, TOP_DOWN},
        {"ReadPortInfo", "OPERATION_READ_PORT_INFO", READ, TOP_DOWN},
        {"ReadStorageEnclosureInfo", "OPERATION_READ_STORAGE_ENCLOSURE_INFO", READ, TOP_DOWN},
        {"ReadArrayInfo", "OPERATION_READ_ARRAY_INFO", READ, EVERY_PASS},
        {"ReadLogicalDriveInfo", "OPERATION_READ_LOGICAL_DRIVE_INFO", READ, EVERY_PASS},
        {"ReadExpandRebuildInfo", "OPERATION_READ_EXPAND_REBUILD_INFO", READ, 0},
        {"ReadExtendedInfo", "OPERATION_READ_EXTENDED_INFO", READ, TOP_DOWN},
        {"ReadArrayControllerBootableStatus", "OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS",
         READ, TOP_DOWN},
        {"ReadDeviceLEDInfo", "OPERATION_READ_DEVICE_LED_INFO", WRITE, TOP_DOWN},
        {"WriteBusRescanType", "OPERATION_WRITE_BUS_RESCAN_TYPE", WRITE, TOP_DOWN},
        {"WriteSetCapabilityMask", "OPERATION_WRITE_SET_CAPABILITY_MASK", WRITE, TOP_DOWN},
        {"WriteCacheSettings", "OPERATION_WRITE_CACHE_SETTINGS", WRITE, TOP_DOWN},
        {"WriteDeviceBlink", "OPERATION_WRITE_DEVICE_BLINK", WRITE, TOP_DOWN},
        {"WriteStorageReenumerate", "OPERATION_WRITE_REENUMERATE", WRITE, TOP_DOWN},
        {"RequeryPhysicalDevice", "OPERATION_REQUERY_PHYSICAL_DEVICE", WRITE, TOP_DOWN},
        {"WriteSCSICommand", "OPERATION_WRITE_SCSI_COMMAND", WRITE, TOP_DOWN},
        {"WriteBMICCommand", "OPERATION_WRITE_BMIC_COMMAND", WRITE, TOP_DOWN},
        {"ReadSCSICommand", "OPERATION_READ_SCSI_COMMAND", WRITE, 0},
        {"ReadBMICCommand", "OPERATION_READ_BMIC_COMMAND", WRITE, 0},
        {"SendATACommand", "OPERATION_SEND_ATA_COMMAND", READ, 0},
        {"SendSMPCommand", "OPERATION_SEND_SMP_COMMAND", READ, 0},
    };
    return facts;
}

inline const OperationFact *factOfClass(const std::vector<OperationFact> &facts,
                                        const std::string &className) {
    for (const OperationFact &fact : facts)
        if (className == fact.className)
            return &fact;
    return nullptr;
}

inline const OperationFact *factOfName(const std::vector<OperationFact> &facts,
                                       const std::string &operationName) {
    for (const OperationFact &fact : facts)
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
