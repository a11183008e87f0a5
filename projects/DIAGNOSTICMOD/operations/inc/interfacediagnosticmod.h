#ifndef VARDEX_DIAGNOSTICMOD_INTERFACEDIAGNOSTICMOD_H
#define VARDEX_DIAGNOSTICMOD_INTERFACEDIAGNOSTICMOD_H

// Identifiers of the diagnostic module (see interfaceidentifier.h for the
// scheme): the names of its operations, each under the device class it
// belongs to. Each text equals the identifier's name.

namespace Interface {
namespace DiagnosticMod {

namespace ArrayController {
extern const char *OPERATION_READ_DEVICE_DIAGNOSTIC_INFO;
extern const char *OPERATION_READ_CONFIGURATION_DATA;
extern const char *OPERATION_READ_ARRAY_CONTROLLER_MANUFACTURING_DATA;
extern const char *OPERATION_READ_PMS_DATA;
extern const char *OPERATION_WRITE_RESCAN_PHYSICAL_DEVICES;
extern const char *OPERATION_READ_DEBUG_LOG;
extern const char *OPERATION_READ_LINK_ERRORS;
extern const char *OPERATION_WRITE_RECOVER_CACHE_MODULE;
extern const char *OPERATION_WRITE_SET_PMS_STATE;
// Arguments and results of OPERATION_READ_DEBUG_LOG.
extern const char *ATTR_NAME_LOG_TYPE;
extern const char *ATTR_VALUE_LOG_TYPE_LAST_CRASH_DUMP;
extern const char *ATTR_VALUE_LOG_TYPE_DEBUG_TOKEN;
extern const char *ATTR_VALUE_LOG_TYPE_PAL_SHIM_LOG;
extern const char *ATTR_NAME_CLEAR_LOG;
extern const char *ATTR_VALUE_CLEAR_LOG_FALSE;
extern const char *ATTR_NAME_DEBUG_LOG_SIZE;
extern const char *ATTR_NAME_DEBUG_LOG_TEXT;
extern const char *ATTR_NAME_DEBUG_TOKEN;
} // namespace ArrayController

namespace Array {
extern const char *OPERATION_WRITE_REFRESH_LOGICAL_DRIVES;
} // namespace Array

namespace LogicalDrive {
extern const char *OPERATION_READ_SSD_CACHE_STATS;
} // namespace LogicalDrive

namespace PhysicalDrive {
extern const char *OPERATION_WRITE_FAIL_PHYSICAL_DRIVE;
extern const char *OPERATION_READ_PHYSICAL_DRIVE_EXTRA_INFO;
} // namespace PhysicalDrive

namespace SEP {
extern const char *OPERATION_READ_SEP_INFO;
} // namespace SEP

} // namespace DiagnosticMod
} // namespace Interface

#endif
