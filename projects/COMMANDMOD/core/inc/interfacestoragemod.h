#ifndef VARDEX_COMMANDMOD_INTERFACESTORAGEMOD_H
#define VARDEX_COMMANDMOD_INTERFACESTORAGEMOD_H

// Identifier table of the storage module (see interfaceidentifier.h for the
// scheme): each text equals the identifier's name. It is kept in the lowest
// module that uses storage identifiers, the command layer, whose owning-device
// lookups and availability filters read the controller's type and state; the
// storage model built on top of this module adds its own identifiers here.
namespace Interface {
namespace StorageMod {

namespace ArrayController {
extern const char *ATTR_VALUE_TYPE_ARRAY_CONTROLLER;

// State of online firmware activation.
extern const char *ATTR_NAME_OFA_STATUS;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_RUNNING;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_ENABLED;
extern const char *ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING;
extern const char *ATTR_VALUE_OFA_STATUS_INITIATE_PENDING;
extern const char *ATTR_VALUE_OFA_STATUS_METADATA_PREP;
extern const char *ATTR_VALUE_OFA_STATUS_PAUSING_BKGND;
extern const char *ATTR_VALUE_OFA_STATUS_HOST_CALMING;
extern const char *ATTR_VALUE_OFA_STATUS_FLUSHING;
extern const char *ATTR_VALUE_OFA_STATUS_FINAL_CHECK;
extern const char *ATTR_VALUE_OFA_STATUS_RESETTING;
extern const char *ATTR_VALUE_OFA_STATUS_UNKNOWN;

// The controller's own status.
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_OK;

// Locked by a missing encryption boot password.
extern const char *ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED;
extern const char *ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE;
extern const char *ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE;
} // namespace ArrayController

namespace HostBusAdapter {
extern const char *ATTR_VALUE_TYPE_HBA;
} // namespace HostBusAdapter

namespace FailedArrayController {
extern const char *ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
} // namespace FailedArrayController

// The device types of the storage model (the module root's is the core's).
namespace Server {
extern const char *ATTR_VALUE_TYPE_SERVER;
} // namespace Server

namespace Slot {
extern const char *ATTR_VALUE_TYPE_SLOT;
} // namespace Slot

namespace Port {
extern const char *ATTR_VALUE_TYPE_PORT;
} // namespace Port

namespace LogicalDrive {
extern const char *ATTR_VALUE_TYPE_LOGICAL_DRIVE;
} // namespace LogicalDrive

namespace Tasks {
extern const char *ATTR_VALUE_TYPE_TASK;
} // namespace Tasks

namespace PhysicalDrive {
extern const char *ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
} // namespace PhysicalDrive

namespace NonZentaArrayPhysicalDrive {
extern const char *ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE;
} // namespace NonZentaArrayPhysicalDrive

namespace TapeDrive {
extern const char *ATTR_VALUE_TYPE_TAPE_DRIVE;
} // namespace TapeDrive

namespace Phy {
extern const char *ATTR_VALUE_TYPE_PHY;
} // namespace Phy

namespace StorageEnclosure {
extern const char *ATTR_VALUE_TYPE_STORAGE_ENCLOSURE;
} // namespace StorageEnclosure

namespace SEP {
extern const char *ATTR_VALUE_TYPE_SEP;
} // namespace SEP

namespace Expander {
extern const char *ATTR_VALUE_TYPE_EXPANDER;
} // namespace Expander

namespace DriveCage {
extern const char *ATTR_VALUE_TYPE_DRIVE_CAGE;
} // namespace DriveCage

namespace Array {
extern const char *ATTR_VALUE_TYPE_ARRAY;
} // namespace Array

namespace ParityGroup {
extern const char *ATTR_VALUE_TYPE_PARITY_GROUP;
} // namespace ParityGroup

namespace MirrorGroup {
extern const char *ATTR_VALUE_TYPE_MIRROR_GROUP;
} // namespace MirrorGroup

namespace StorageVolume {
extern const char *ATTR_VALUE_TYPE_STORAGE_VOLUME;
} // namespace StorageVolume

namespace DiskExtent {
extern const char *ATTR_VALUE_TYPE_DISK_EXTENT;
} // namespace DiskExtent

namespace ExternalArrayController {
extern const char *ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER;
} // namespace ExternalArrayController

namespace RemoteVolume {
extern const char *ATTR_VALUE_TYPE_REMOTE_VOLUME;
} // namespace RemoteVolume

namespace Sensor {
extern const char *ATTR_VALUE_TYPE_SENSOR;
} // namespace Sensor

namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_EXTENDED_DRIVEMAP_NOT_SUPPORTED;
} // namespace UnavailableOperationReason

} // namespace StorageMod
} // namespace Interface

#endif
