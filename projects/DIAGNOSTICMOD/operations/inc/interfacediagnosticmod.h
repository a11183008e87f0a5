#ifndef VARDEX_DIAGNOSTICMOD_INTERFACEDIAGNOSTICMOD_H
#define VARDEX_DIAGNOSTICMOD_INTERFACEDIAGNOSTICMOD_H

// Identifiers of the diagnostic module (see interfaceidentifier.h for the
// scheme): the names of its operations, each under the device class it
// belongs to, and the node kinds, keys and values of the diagnostic tree the
// device-diagnostic operation writes and the report reads. Each text equals
// the identifier's name.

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
// Set (to any text) in the context of a perform of
// OPERATION_READ_DEVICE_DIAGNOSTIC_INFO whose reader shows only the logged
// entries of a drive error log: the others are left without members.
extern const char *ATTR_NAME_LOGGED_ENTRIES_ONLY;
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

namespace AttributeComposite {
// The diagnostic tree: node kinds.
extern const char *ATTR_NAME_DIAGNOSTIC_DATA;
extern const char *ATTR_NAME_STRUCTURE;
extern const char *ATTR_NAME_MEMBER;
extern const char *ATTR_NAME_MEMBER_STRUCTURE;
extern const char *ATTR_NAME_MEMBER_STRUCTURE_INSTANCE;
extern const char *ATTR_NAME_BIT_POSITION;
extern const char *ATTR_NAME_INDEX;
extern const char *ATTR_NAME_ERROR;
// Keys of the nodes' maps.
extern const char *ATTR_NAME_NAME;
extern const char *ATTR_NAME_TYPE;
extern const char *ATTR_NAME_SIZE;
extern const char *ATTR_NAME_OFFSET;
extern const char *ATTR_NAME_VALUE;
extern const char *ATTR_NAME_META_VALUE;
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_NAME_BIT_VALUE;
extern const char *ATTR_NAME_ASSOCIATION;
extern const char *ATTR_NAME_VARIATION;
// Meta-value set names and values.
extern const char *ATTR_NAME_PARITY_GROUP;
extern const char *ATTR_NAME_FLAG;
extern const char *ATTR_VALUE_FLAG_UNKNOWN;
// Readings of one structure told apart.
extern const char *ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY;
extern const char *ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY_CACHED;
extern const char *ATTR_VALUE_VARIATION_MNP_SINCE_RESET;
extern const char *ATTR_VALUE_VARIATION_MNP_SINCE_RESET_CACHED;
extern const char *ATTR_VALUE_VARIATION_SERIAL_SCSI_DRIVE_LOG_CACHED;
// Severities of a decoded value or bit.
extern const char *ATTR_VALUE_STATUS_UNKNOWN_BIT_SET;
extern const char *ATTR_VALUE_STATUS_INFORMATIONAL;
extern const char *ATTR_VALUE_STATUS_WARNING;
extern const char *ATTR_VALUE_STATUS_CRITICAL;
} // namespace AttributeComposite

} // namespace DiagnosticMod
} // namespace Interface

#endif
