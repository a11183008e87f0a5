#ifndef VARDEX_STORAGEMOD_STORAGEIDENTIFIERS_H
#define VARDEX_STORAGEMOD_STORAGEIDENTIFIERS_H

// Identifiers that several storage operations publish or read, defined once
// here (storageidentifiers.cpp) so that each operation's own file defines only
// the identifiers no other operation names.

// The controller's power modes and the warnings of its power-mode query,
// values of the array controller: the controller information read publishes
// the warnings, the diagnostic decoders name them all.
// clang-format off
#define VARDEX_POWER_MODE_VALUE_IDENTIFIERS(X) \
    X(ATTR_VALUE_POWER_MODE_LOW); \
    X(ATTR_VALUE_POWER_MODE_LOW_AUTOMATED); \
    X(ATTR_VALUE_POWER_MODE_PERFORMANT); \
    X(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON); \
    X(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON); \
    X(ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE); \
    X(ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE); \
    X(ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE); \
    X(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS); \
    X(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS); \
    X(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE); \
    X(ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE); \
    /* end */
// clang-format on

namespace Interface {
namespace StorageMod {

namespace ArrayController {
#define VARDEX_DECLARE_STORAGE_IDENTIFIER(name) extern const char *name
VARDEX_POWER_MODE_VALUE_IDENTIFIERS(VARDEX_DECLARE_STORAGE_IDENTIFIER)
#undef VARDEX_DECLARE_STORAGE_IDENTIFIER
extern const char *ATTR_VALUE_CONTROLLER_MODE_MIXED;
extern const char *ATTR_VALUE_HBA_MIXED_MODE_SUPPORTED_TRUE;
extern const char *ATTR_NAME_LONG_CONNECTOR_NAMES_SUPPORTED;
// Decimal text of the number of physical drives.
extern const char *ATTR_NAME_PHYSICAL_DRIVE_COUNT;
extern const char *ATTR_NAME_MULTI_PATH_SUPPORTED;
extern const char *ATTR_VALUE_MULTI_PATH_SUPPORTED_TRUE;
// The layout of the controller's manufacturing record.
extern const char *ATTR_NAME_CONTROLLER_MANUFACTURING_DATA_FORMAT;
extern const char *ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_DEFAULT;
extern const char *ATTR_VALUE_CONTROLLER_MANUFACTURING_DATA_FORMAT_OEM1;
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
