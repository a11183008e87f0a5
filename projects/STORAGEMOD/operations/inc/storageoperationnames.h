#ifndef VARDEX_STORAGEMOD_STORAGEOPERATIONNAMES_H
#define VARDEX_STORAGEMOD_STORAGEOPERATIONNAMES_H

// Names of the storage operations (see interfaceidentifier.h: each text is the
// identifier's own name), each under the device class it belongs to, and the
// status texts the storage module adds to the command status table. The
// storage volume's and remote volume's operation names are those of the
// device model (schemastoragevolume.h, schemaremotevolume.h).
namespace Interface {
namespace StorageMod {

namespace ModRoot {
extern const char *OPERATION_DISCOVER_ARRAY_CONTROLLERS;
extern const char *OPERATION_DISCOVER_HOST_BUS_ADAPTERS;
extern const char *OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY;
extern const char *OPERATION_WRITE_BUS_RESCAN_TYPE;
extern const char *OPERATION_WRITE_SET_CAPABILITY_MASK;
extern const char *OPERATION_WRITE_CACHE_SETTINGS;
} // namespace ModRoot

namespace Server {
extern const char *OPERATION_DISCOVER_SERVER;
} // namespace Server

namespace Slot {
extern const char *OPERATION_DISCOVER_SLOTS;
} // namespace Slot

namespace ArrayController {
extern const char *OPERATION_READ_ARRAY_CONTROLLER_INFO;
extern const char *OPERATION_READ_ARRAY_CONTROLLER_BOOTABLE_STATUS;
extern const char *OPERATION_READ_CONTROLLER_OFA_STATUS;
extern const char *OPERATION_READ_DEVICE_LED_INFO;
extern const char *OPERATION_DISCOVER_PORTS;
extern const char *OPERATION_DISCOVER_SENSORS;
extern const char *OPERATION_DISCOVER_TASKS;
extern const char *OPERATION_DISCOVER_ARRAYS;
extern const char *OPERATION_DISCOVER_STORAGE_ENCLOSURES;
extern const char *OPERATION_DISCOVER_EXPANDERS;
extern const char *OPERATION_DISCOVER_SEPS;
extern const char *OPERATION_DISCOVER_PHYSICAL_DRIVES;
extern const char *OPERATION_DISCOVER_TAPE_DRIVES;
extern const char *OPERATION_DISCOVER_EXTERNAL_ARRAY_CONTROLLERS;
extern const char *OPERATION_DISCOVER_REMOTE_VOLUMES;
extern const char *OPERATION_DISCOVER_STORAGE_VOLUMES;
extern const char *OPERATION_ASSOCIATION_ARRAY_CONTROLLER_PHYSICAL_DRIVE;
extern const char *OPERATION_WRITE_DEVICE_BLINK;
extern const char *OPERATION_REQUERY_PHYSICAL_DEVICE;
} // namespace ArrayController

namespace Array {
extern const char *OPERATION_READ_ARRAY_INFO;
extern const char *OPERATION_DISCOVER_LOGICAL_DRIVES;
extern const char *OPERATION_ASSOCIATION_ARRAY_PHYSICAL_DRIVE;
} // namespace Array

namespace LogicalDrive {
extern const char *OPERATION_READ_LOGICAL_DRIVE_INFO;
extern const char *OPERATION_READ_EXPAND_REBUILD_INFO;
extern const char *OPERATION_DISCOVER_MIRROR_GROUPS;
extern const char *OPERATION_DISCOVER_PARITY_GROUPS;
} // namespace LogicalDrive

namespace MirrorGroup {
extern const char *OPERATION_ASSOCIATION_MIRROR_GROUP_PHYSICAL_DRIVE;
} // namespace MirrorGroup

namespace ParityGroup {
extern const char *OPERATION_ASSOCIATION_PARITY_GROUP_PHYSICAL_DRIVE;
} // namespace ParityGroup

namespace PhysicalDrive {
extern const char *OPERATION_READ_PHYSICAL_DRIVE_INFO;
extern const char *OPERATION_READ_EXTENDED_INFO;
extern const char *OPERATION_ASSOCIATION_PHYSICAL_DRIVE_PHYSICAL_DRIVE;
extern const char *OPERATION_DISCOVER_PHYS;
} // namespace PhysicalDrive

namespace Port {
extern const char *OPERATION_ASSOCIATION_PORT_DEVICE;
extern const char *OPERATION_READ_PORT_INFO;
} // namespace Port

namespace StorageEnclosure {
extern const char *OPERATION_DISCOVER_DRIVE_CAGES;
extern const char *OPERATION_READ_STORAGE_ENCLOSURE_INFO;
extern const char *OPERATION_ASSOCIATION_STORAGE_ENCLOSURE_PORT;
} // namespace StorageEnclosure

namespace HostBusAdapter {
extern const char *OPERATION_DISCOVER_NON_ZENTAARRAY_PHYSICAL_DRIVES;
} // namespace HostBusAdapter

namespace Device {
extern const char *OPERATION_WRITE_REENUMERATE;
extern const char *OPERATION_WRITE_SCSI_COMMAND;
extern const char *OPERATION_WRITE_BMIC_COMMAND;
extern const char *OPERATION_READ_SCSI_COMMAND;
extern const char *OPERATION_READ_BMIC_COMMAND;
extern const char *OPERATION_SEND_ATA_COMMAND;
extern const char *OPERATION_SEND_SMP_COMMAND;
} // namespace Device

namespace OperationReturn {
// Check condition, illegal request: invalid field in the command block or in
// the parameter list.
extern const char *ATTR_VALUE_STATUS_INVALID_FIELD_IN_CDB;
extern const char *ATTR_VALUE_STATUS_INVALID_FIELD_IN_PARAMETER_LIST;
} // namespace OperationReturn

} // namespace StorageMod
} // namespace Interface

#endif
