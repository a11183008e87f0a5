#ifndef VARDEX_STORAGEMOD_STORAGEIDENTIFIERS_H
#define VARDEX_STORAGEMOD_STORAGEIDENTIFIERS_H

// Identifiers that several storage operations publish or read, defined once
// here (storageidentifiers.cpp) so that each operation's own file defines only
// the identifiers no other operation names.
namespace Interface {
namespace StorageMod {

namespace ArrayController {
extern const char *ATTR_VALUE_CONTROLLER_MODE_MIXED;
extern const char *ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE;
extern const char *ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED;
// Decimal text of the number of physical drives.
extern const char *ATTR_NAME_PHYSICAL_DRIVE_COUNT;
extern const char *ATTR_NAME_MULTI_PATH_SUPPORTED;
extern const char *ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE;
} // namespace ArrayController

namespace PhysicalDrive {
// Also published on drives behind a non-RAID adapter.
extern const char *ATTR_NAME_DRIVE_MODEL;
extern const char *ATTR_NAME_SERIAL_NUMBER;
extern const char *ATTR_NAME_VPD80_SERIAL_NUMBER;
extern const char *ATTR_NAME_WWID;
// The name of the controller port the drive hangs on.
extern const char *ATTR_NAME_PORT;
} // namespace PhysicalDrive

namespace Port {
extern const char *ATTR_NAME_PORT_NAME;
// An unsigned 8-bit value, on controllers that support mixed mode.
extern const char *ATTR_NAME_PORT_CONNECTION_NUMBER;
} // namespace Port

namespace StorageEnclosure {
// Decimal text.
extern const char *ATTR_NAME_BOX_INDEX;
} // namespace StorageEnclosure

namespace SEP {
extern const char *ATTR_NAME_BOX;
} // namespace SEP

namespace SEP {
extern const char *ATTR_NAME_PORT;
} // namespace SEP

namespace SEP {
extern const char *ATTR_NAME_WWID;
} // namespace SEP

} // namespace StorageMod
} // namespace Interface

#endif
