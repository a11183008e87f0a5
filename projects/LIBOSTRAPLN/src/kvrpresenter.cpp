/*
 * Turns the internal names and values of a diagnostic report into the property keys and texts that
 * are shown. Constant rows are loaded into two shared tables by the first lookup that finds the
 * value table empty, and each fill also makes a hashed copy of both. A lookup asks the copy while
 * the table's change count still equals the count noted at the copy, and searches the table itself
 * otherwise. A name without a row is shown as it is; a value without one goes through the
 * converters for member names, hex lists and plain text. The free functions near the end are text
 * helpers that read neither table.
 */
#include "reportpresentation.h"

#include "stringutils.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// The presenter: the display tables and the severity texts, the two lookups
// and the text converters their fallbacks use.
namespace OSTRAPLN_PRIVATE {

// Maps an attribute name to its property key, as "ATTR_NAME_BOX" to "boxNumber". This table, not
// its hashed copy, is the authority: a change made here moves its change count, and lookups then
// stop using the copy until initDisplayTables makes a new one.
CKVRDisplayTable CKVRPresenter::sm_displayNames;
// Maps a name and a value joined without a separator to a display text. Code that adds a row must
// build the key the same way, name first, or getDisplayValue will not find it.
CKVRDisplayTable CKVRPresenter::sm_displayValues;

// Critical and Warning are spelled as the value table shows ATTR_VALUE_STATUS_CRITICAL and
// ATTR_VALUE_STATUS_WARNING under ATTR_NAME_STATUS, so a shown status can be compared to them as
// text.
const std::string SEVERITY_CRITICAL = "Critical";
const std::string SEVERITY_WARNING = "Warning";
// This is shorter than the table's text for ATTR_VALUE_STATUS_INFORMATIONAL, which is
// "Informational"; the two do not compare equal.
const std::string SEVERITY_INFO = "Info";

namespace {

// One row of the value table. Name and value are kept apart here and joined by initDisplayTables,
// because one value can have different texts: ATTR_VALUE_INTERFACE_SAS_SSD is "SAS SSD" under
// ATTR_NAME_INTERFACE but "SAS Solid State" under ATTR_NAME_META_VALUE.
struct PresenterValueRow {
    // Mostly an attribute name, but rows for single members use the member's display title
    // instead, such as "Pending Power Mode", so a lookup for those must pass the title as the
    // name.
    const char *name;
    // Either an ATTR_VALUE_ constant or, in the rows under ATTR_NAME_NAME and "Survival Mode
    // Thresholds", the name of a structure or member. The spelling is matched case by case, so
    // "bCPURev" and "bCpuRev" would be different keys.
    const char *value;
    const char *text;
};

// clang-format off
// The property key of each attribute or composite name.
const char *const PRESENTER_DISPLAY_NAMES[][2] = {
    {"ATTR_NAME_ACCESS_ID", "accessID"},
    {"ATTR_NAME_BOX", "boxNumber"},
    {"ATTR_NAME_CONTROLLER_SERIAL_NUMBER", "serialNumber"},
    {"ATTR_NAME_DEVICE_NUMBER", "deviceNumber"},
    {"ATTR_NAME_DIAGNOSTIC_DATA", "Device"},
    {"ATTR_NAME_ERROR", "MetaProperty"},
    {"ATTR_NAME_MEMBER", "MetaProperty"},
    {"ATTR_NAME_MEMBER_STRUCTURE", "MetaPropertyStructure"},
    {"ATTR_NAME_MEMBER_STRUCTURE_INSTANCE", "MetaStructure"},
    {"ATTR_NAME_NAME", "id"},
    {"ATTR_NAME_PORT", "port"},
    {"ATTR_NAME_SIZE", "size"},
    {"ATTR_NAME_STATUS", "statusLevel"},
    {"ATTR_NAME_STRUCTURE", "MetaStructure"},
    {"ATTR_NAME_SUBSYSTEM_ID", "subSystemID"},
    {"ATTR_NAME_TYPE", "type"},
    {"ATTR_NAME_VALUE", "value"},
    {"ATTR_NAME_VARIATION", "variation"},
    {"ATTR_NAME_WWN_PORT", "wwnPort"},
};

// The display text of one value under one name: the key is the name text
// followed by the value text.
const PresenterValueRow PRESENTER_DISPLAY_VALUES[] = {
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_WRONG_BOARD", "Temporary disable condition. Data was found in posted write memory, but the configuration signature in the posted write memory does not match the one stored in the configuration data stored on the drives.  Therefore the data cannot be written to the drives.  This disable condition is also reported if the controller firmware is replaced with one that is incompatible with the format of data found in the posted write memory."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_LOW_BATTERIES", "Temporary disable condition. Posted write operations have been disabled due to the fact that less than 75% of the backup power sources are at the sufficient voltage level."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_BY_COMMAND_0XC2", "Temporary disable condition. Posted write operations were disabled by the Flush/Disable Posted-Write Cache command."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_LOW_RESOURCES", "Temporary disable condition. The adapter does not currently have sufficient resources to perform posted write operations (e.g. drive rebuild operations)."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_ACCEL_BOARD_NOT_ATTACHED", "Temporary disable condition. The array accelerator board is not attached."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXPAND_IN_PROGRESS", "Temporary disable condition. The array accelerator memory is in use by an Expand operation that is queued up or in progress."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_GB_FW_VERSION_MISMATCH", "Temporary disable condition. Firmware version skew detected. The currently running firmware version does not match the one in ROM. This can occur as part of controller firmware update process and the system was warm rebooted after the update. Power cycle the system to complete the firmware update process."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_NO_RESPONSE_REQUIRES_REBOOT", "Temporary disable condition: The processor is not responding."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CACHE_SIZE_MISMATCH_REDUNDANT_ENV", "Temporary disable condition. A cache size mismatch exists between the two controllers in a redundant environment."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CACHE_FAILURE_OTHER_CONTROLLER_ERROR", "Temporary disable condition. A cache failure has been detected by the other controller in a redundant environment."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_QZV_ENABLER_MISSING", "Temporary disable condition. The cache has been disabled because a RAID 6 volume is configured but the enablement mechanism is broken or missing."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNKNOWN_OR_DEPRECATED", "The cache state disable status is unknown or deprecated."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_CAPACITOR_CHARGE_IS_LOW", "Temporary disable condition. The posted write cache has been disabled in a flash-backed write cache module because the backup power source charge is low."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_FLASH_MEMORY_ERASING", "Temporary disable condition. The posted write cache has been disabled in a flash-backed write cache module because its flash memory is being erased."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_FAILURE_CLEARED_REQUIRES_REBOOT", "Temporary disable condition. The cache has been disabled in a flash-backed write cache module because a cache backup failure has been cleared and the controller needs to be rebooted to complete recovery."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_UNRECOVERABLE_ECC_READ_ERRORS", "Permanent disable condition. Unrecoverable error reading data from the cache. For ECC protected caches, this means an unrecoverable ECC read error occurred."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DATA_NOT_WRITTEN_TO_CACHE", "Permanent disable condition. Data could not be written to the cache memory. This typically means that a parity error was detected while writing data to the cache."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_SET_CONFIG_ISSUED", "Permanent disable condition. A Set Configuration command was issued. Posted write operations will remain disabled until a Set Cache Configuration command is issued."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXCESSIVE_ECC_ERRORS", "Permanent disable condition. The number of cache lines experiencing excessive ECC errors has reached a limit."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_EXCESSIVE_ECC_ERRORS_AT_POST", "Permanent disable condition: Cache has been disabled due to a large number of ECC errors detected while testing the cache during POST."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_BATTERY_HOT_REMOVED", "Permanent disable condition. Cache has been disabled due to a backup power source hot removal."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_NOT_ENOUGH_BATTERIES", "Permanent disable condition. Cache has been disabled because there are not enough backup power source attached to the controller to ensure write-cache will be held without power."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_INCOMPATIBLE_CACHE_MODULE_FW", "Permanent disable condition. Cache has been disabled because the current cache module is not supported by the currently running firmware."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_WRONG_BACKUP_SOURCE", "Permanent disable condition. Cache has been disabled because the wrong backup power source is attached to the cache module."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_CAPACITOR_NOT_ATTACHED", "Permanent disable condition. The posted write cache has been disabled because there is no backup power source attached to the flash-backed write cache module."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_BACKUP_OPERATION_FAILED", "Permanent disable condition. The posted write cache has been disabled because the backup operation failed in a flash-backed write cache module."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_RESTORE_OPERATION_FAILED", "Permanent disable condition. The posted write cache has been disabled because the restore operation failed in a flash-backed write cache module."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_HARDWARE_FAILURE", "Permanent disable condition. The posted write cache has been disabled because the flash-backed write cache module encountered a hardware failure."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_DORVASTEN_CAPACITOR_CHARGE_FAILED", "Permanent disable condition: The posted write cache has been disabled because the backup power source attached to the flash-backed write cache module has failed to charge."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_INCOMPATIBLE_CACHE_MODULE", "Permanent disable condition. Cache has been disabled because an incompatible cache module is being used."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CHARGER_FAILED", "Permanent disable condition. The cache has been disabled because the charger circuit on the flash-backed write cache module has failed."},
    {"ATTR_NAME_CACHE_DISABLE_CODE", "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_CABLE_TO_BACKUP_SOURCE_ERROR", "Temporary disable condition: The cache has been disabled because the controller detected a cable error to the centralized backup power source."},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_BIG_MAPS_SUPPORTED", "Firmware supports the new big drive assignment maps (128 bits) as well as the big physical drive numbering (0x80+)"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_BOOT_BLOCK_INSTALLED", "Boot block flash ROM installed"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_LOCKUP_OCCURED", "A controller lockup has occurred"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_DAISY_CHAIN_SUPPORTED", "Firmware supports having more than one SCSI enclosure backplane on the same SCSI bus (i.e. daisy chaining supported)"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_DEFERRED_DRIVE_FW_UPDATES_SUPPORTED", "Firmware supports deferred code load drive firmware updates"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_DIAGNOSTIC_MODE", "The controller is in Diagnostic Mode and will therefore reject most commands"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_EXPAND_32MB_FIX", "Firmware has been upgraded to support capacity expansion operations that require more than 65535 sectors (32 MiB) to be relocated per expand iteration"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_EXTENDED_PHYSICAL_DRIVE_MAPS_SUPPORTED", "Controller supports variable-length extended physical drive map and drive numbering"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_GREATER_THAN_2TB_VOLUMES_SUPPORTED", "Firmware supports greater than 2TB logical volumes"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_ATTACHED", "Intelligent SCSI daughter board is attached"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_FIRMWARE_MISMATCH", "Firmware upgrade required on either Zenta Array Q17 or Zenta Array R25 in Zenta Array Q17 4-channel configuration"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_FIRMWARE_MISMATCH_2", "Zenta Array Q17 firmware upgrade required"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_MDC_SUPPORTED", "Firmware supports mixed drive capacities"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_MMR_CONTROLLER", "Controller is operating in minimum-memory mode"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_MORE_THAN_7_SUPPORTED", "Firmware supports 15 drives per SCSI bus"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_PHY_TO_PHY_MAP_IS_SUPPORTED", "PHY-to-PHY map is supported"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_RAID_WITH_PARITY_NOT_SUPPORTED", "RAID with parity not supported"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_SAS_OBDR_SUPPORTED", "This is a SAS controller that supports OBDR"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_SAS_REORDER_LUNS_SUPPORTED", "Reorder logical drive operation is supported"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_SAS_SUPPORTED", "Controller implements SAS changes documented in the firmware spec"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_SNAPSHOTS_SUPPORTED", "Firmware supports Snapshot commands"},
    {"ATTR_NAME_CONTROLLER_FLAG", "ATTR_VALUE_CONTROLLER_FLAG_SPLIT_MIRRORS_SUPPORTED", "Firmware supports basic splitting and resyncing of mirrored volumes"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_DISK_DRIVE_PRESENT", "Drive Present And Operational"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_DT_CLOCKING_MODE", "DT Clocking Mode"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_MNP_SINCE_FACTORY_RECORDS_SMART_PREDICTIVE_FAILURES", "SMART Predictive Failure Errors Are Recorded In The Factory MP Data For This Drive"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_MNP_SINCE_POWER_RECORDS_SMART_PREDICTIVE_FAILURES", "SMART Predictive Failure Errors Are Recorded In The Since Power MP Data For This Drive"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_PHY_TO_PHY_MAP_IS_SUPPORTED", "PHY To PHY Map Is Supported"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_QAS_IS_ENABLED", "QAS Is Enabled"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_QAS_IS_SUPPORTED", "QAS Is Supported"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_DISABLED", "SMART Predictive Failure Is Disabled"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_ENABLED", "SMART Predictive Failure Is Enabled"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_NOT_SUPPORTED", "SMART Predictive Failure Not Supported"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SMART_PREDICTIVE_FAILURE_SUPPORTED", "SMART Predictive Failure Supported"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SMART_REPORTS_OVERHEAT", "Overheat Notification in SMART Log"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_ST_CLOCKING_MODE", "ST Clocking Mode"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SUPPORTS_DT_AND_ST_CLOCKING", "DT And ST Clocking Supported"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SUPPORTS_ONLY_DT_CLOCKING", "Only DT Clocking Supported"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SUPPORTS_PACKETIZED_SCSI", "Supports Packetized SCSI"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_SUPPORTS_SCSI_ARBITRATION_FAIRNESS", "SCSI Arbitration Fairness"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_ULTRA2_SCSI_TRANSFERS_ENABLED", "Ultra2 SCSI Transfers Enabled"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_ULTRA_SCSI_TRANSFERS_ENABLED", "Ultra SCSI Transfers Enabled"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_WIDE_SCSI_DOWN_SHIFTED_TO_NARROW_SCSI", "Wide SCSI Down Shifted to Narrow SCSI"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_DEVICE_FLAG_WIDE_SCSI_TRANSFERS_ENABLED", "Wide SCSI Transfers Enabled"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_HOST_AWARE", "Host-Aware Shingled Magnetic Recording"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_HOST_MANAGED", "Host-Managed Shingled Magnetic Recording"},
    {"ATTR_NAME_DEVICE_FLAG", "ATTR_VALUE_MISC_DRIVE_FLAGS_MASKED_SMR_DEVICE_MANAGED", "Device-Managed Shingled Magnetic Recording"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_ACL_DATA_LUN_CONFLICT", "LUN conflict while trying to migrate ACL data"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_CABLES_INTERCHANGED", "Cables appear to be interchanged"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_DEVICE_TABLE_OVERFLOWED", "The controller firmware device table is overflowed"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_DETECTED", "Drives appear to have been rearranged"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_OF_DRIVE_WITH_UNSUPPORTED_CONFIGURATION_INFORMATION_FORMAT", "Configuration information read from the attached drives is not backward-compatible with the current controller's firmware"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_DRIVE_MOVEMENT_TO_CONTROLLER_WITH_FEWER_DRIVES_SUPPORTED", "A configured array of drives has been moved from a controller that supports more drives than the current controller supports"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_INSUFFICIENT_ACL_RESOURCES", "Insufficient ACL resources while trying to migrate ACL data"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_LOGICAL_DRIVE_ADDED_FROM_DRIVE_MOVEMENT", "Logical volumes have been added from a configured array of drives that were attached"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_MAXIMUM_LOGICAL_DRIVE_COUNT_EXCEEDED_FROM_DRIVE_MOVEMENT", "The maximum logical volume count has been exceeded during logical volume addition (some logical volumes couldn't be added)"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_PHYSICAL_DRIVE_WITH_UNSUPPORTED_RAID6_DRIVE_DETECTED", "A drive array which had an RAID 6 volume on it was moved to a controller that does not support RAID 6"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_SPARE_DRIVE_SETTINGS_CLEARED", "Spare movement caused the spare configuration map to be cleared"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_RAID6_DRIVE_DETECTED", "RAID 6 drive array configuration is detected but is not supported on this controller"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT", "An unsupported drive rearrangement has been attempted"},
    {"ATTR_NAME_SWAPPED_CABLE_FLAG", "ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_DRIVE_MOVEMENT_WHILE_EXPANDING", "Drive rearrangement is attempted while expand is running (an unsupported operation)"},
    {"ATTR_NAME_EXPAND_DISABLE_CODE", "ATTR_VALUE_EXPAND_DISABLE_CODE_RAM_ALLOCATION_FAILED", "RAM allocation failed"},
    {"ATTR_NAME_EXPAND_DISABLE_CODE", "ATTR_VALUE_EXPAND_DISABLE_CODE_WCXC_FATAL_CACHE_BITS", "WCXC fatal cache bits"},
    {"ATTR_NAME_LAST_FAILURE_REASON", "ATTR_VALUE_LAST_FAILURE_REASON_CHIM_HUNG_BUS", "CHIM Bus Is Hung"},
    {"ATTR_NAME_LAST_FAILURE_REASON", "ATTR_VALUE_LAST_FAILURE_REASON_CHIM_SCAN_FAILED", "CHIM Bus Scan Failed"},
    {"ATTR_NAME_LAST_FAILURE_REASON", "ATTR_VALUE_LAST_FAILURE_REASON_ERROR_ERASING_RIS", "Error Erasing RIS"},
    {"ATTR_NAME_LAST_FAILURE_REASON", "ATTR_VALUE_LAST_FAILURE_REASON_ERROR_SAVING_RIS", "Error Saving RIS"},
    {"ATTR_NAME_LAST_FAILURE_REASON", "ATTR_VALUE_LAST_FAILURE_REASON_INVALID_TARGET_TSH", "Invalid Target TSH"},
    {"ATTR_NAME_NVRAM_LOAD_STATUS", "ATTR_VALUE_NVRAM_LOAD_STATUS_NVRAM_FAILURE", "NVRAM Failure"},
    {"ATTR_NAME_STAMPED", "ATTR_VALUE_STAMPED_NO", "Not Stamped For Monitoring"},
    {"ATTR_NAME_STAMPED", "ATTR_VALUE_STAMPED_YES", "Stamped For Monitoring"},
    {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_CRITICAL", "Critical"},
    {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_INFORMATIONAL", "Informational"},
    {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WARNING", "Warning"},
    {"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_UNKNOWN_BIT_SET", "Unknown bit set"},
    {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY", "Since Factory"},
    {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_MNP_SINCE_RESET", "Since Reset"},
    {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_MNP_SINCE_FACTORY_CACHED", "Since Factory - Cached Values"},
    {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_MNP_SINCE_RESET_CACHED", "Since Reset - Cached Values"},
    {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_MNP_PARAMETER_CONTROL_CACHED", "Cached Values"},
    {"ATTR_NAME_VARIATION", "ATTR_VALUE_VARIATION_SERIAL_SCSI_DRIVE_LOG_CACHED", "Cached Values"},
    {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_CSMI_HBA", "Norvik SAS HBA"},
    {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_GENERIC_HBA", "Generic or chipset Host Bus Adapter"},
    {"ATTR_NAME_ADAPTER_TYPE", "ATTR_VALUE_ADAPTER_TYPE_NVME", "NVMe"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_ARRAY", "Array"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "ArrayController"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_DISK_EXTENT", "DiskExtent"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_DRIVE_CAGE", "DriveCage"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_EVENT_LOG", "EventLog"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_EVENT_LOG_ENTRY", "LogEntry"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_HBA", "HBA"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_INITIATOR", "Initiator"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_LOGICAL_DRIVE", "LogicalDrive"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_MOD_ROOT", "ModRoot"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_PHY", "PHY"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "PhysicalDrive"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_PHYSICAL_DRIVE4KN", "PhysicalDrive4Kn"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE", "NonZentaArrayPhysicalDrive"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_SEP", "SEP"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", "StorageEnclosure"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_STORAGE_SYSTEM", "StorageSystem"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_TAPE_DRIVE", "TapeDrive"},
    {"ATTR_NAME_TYPE", "ATTR_VALUE_TYPE_EXPANDER", "Expander"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SATA", "SATA"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS", "SAS"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SAS_SSD", "SAS SSD"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SATA_SSD", "SATA SSD"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_HDD", "NVMe HDD"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_HDD_4K", "NVMe 4K HDD"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_SSD", "NVMe SSD"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_NVME_SSD_4K", "NVMe 4K SSD"},
    {"ATTR_NAME_INTERFACE", "ATTR_VALUE_INTERFACE_SEP", "SEP"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_PARALLEL", "Parallel SCSI"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SAS", "SAS"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SAS_LOGICAL", "SAS Logical"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SAS_SSD", "SAS Solid State"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SATA", "SATA"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SATA_LOGICAL", "SATA Logical"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_SATA_SSD", "SATA Solid State"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_NVME_HDD", "NVMe HDD"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_NVME_HDD_4K", "NVMe 4K HDD"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_NVME_SSD", "NVMe Solid State"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_NVME_SSD_4K", "NVMe 4K Solid State"},
    {"ATTR_NAME_META_VALUE", "ATTR_VALUE_INTERFACE_UNKNOWN", "Unknown"},
    {"Pending Power Mode", "ATTR_VALUE_POWER_MODE_INVALID", "Invalid"},
    {"Pending Power Mode", "ATTR_VALUE_POWER_MODE_LOW", "Min Power"},
    {"Pending Power Mode", "ATTR_VALUE_POWER_MODE_LOW_AUTOMATED", "Balanced"},
    {"Pending Power Mode", "ATTR_VALUE_POWER_MODE_PERFORMANT", "Max Performance"},
    {"Current Power Mode", "ATTR_VALUE_POWER_MODE_INVALID", "Invalid"},
    {"Current Power Mode", "ATTR_VALUE_POWER_MODE_LOW", "Min Power"},
    {"Current Power Mode", "ATTR_VALUE_POWER_MODE_LOW_AUTOMATED", "Balanced"},
    {"Current Power Mode", "ATTR_VALUE_POWER_MODE_PERFORMANT", "Max Performance"},
    {"Default Power Mode", "ATTR_VALUE_POWER_MODE_INVALID", "Invalid"},
    {"Default Power Mode", "ATTR_VALUE_POWER_MODE_LOW", "Min Power"},
    {"Default Power Mode", "ATTR_VALUE_POWER_MODE_LOW_AUTOMATED", "Balanced"},
    {"Default Power Mode", "ATTR_VALUE_POWER_MODE_PERFORMANT", "Max Performance"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON", "The controller's configured power mode requires a reboot"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON", "The controller's configured power mode requires a cold boot"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE", "The controller has crossed a critical temperature threshold and performance has been reduced to prevent damaging components"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE", "A new power mode was configured"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE", "Drive configuration has changed while using configuration based power settings"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS", "A reboot will enable additional power savings"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS", "A cold boot will enable additional power savings"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE", "A reboot will enhance the controller's performance"},
    {"Power Mode Warning Map", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE", "A cold boot will enhance the controller's performance"},
    {"Survival Mode Thresholds", "sThresholdsEnabled", "At least one sensor has survival mode threshold enabled"},
    {"Survival Mode Thresholds", "sWarningThresholdEnabled", "At least one sensor has a warning survival mode threshold"},
    {"Survival Mode Thresholds", "sCriticalThresholdEnabled", "At least one sensor has a critical survival mode threshold"},
    {"ATTR_NAME_NAME", "TUVEN_LOCAL_NVRAM", "Controller NVRAM"},
    {"ATTR_NAME_NAME", "CONFIGURATION_DATA", "ZentaArray Configuration Metadata"},
    {"ATTR_NAME_NAME", "FARNOSK_LOCAL_NVRAM", "Controller NVRAM"},
    {"ATTR_NAME_NAME", "ERASE_STATE", "Sense Erase Progress"},
    {"ATTR_NAME_NAME", "IDENTIFY_LOGICAL_DRIVE", "Logical Drive Identification"},
    {"ATTR_NAME_NAME", "LOGICAL_DRIVE_CONFIG", "Logical Drive Configuration"},
    {"ATTR_NAME_NAME", "QUIRTON_LOCAL_NVRAM", "Controller NVRAM"},
    {"ATTR_NAME_NAME", "MNP_PARAMETER_CONTROL", "Monitor and Performance Parameter Control"},
    {"ATTR_NAME_NAME", "MNP_STATUS", "MNP Status"},
    {"ATTR_NAME_NAME", "GRELLOW_LOCAL_NVRAM", "Controller NVRAM"},
    {"ATTR_NAME_NAME", "JOSKAR_LOCAL_NVRAM", "Controller NVRAM"},
    {"ATTR_NAME_NAME", "SENSE_FEATURE_PAGE_E_COMMAND_SUB_PAGE_8_MANUFACTURING_DATA", "Manufacturing Data"},
    {"ATTR_NAME_NAME", "SENSE_MNP_STATISTICS", "Monitor and Performance Statistics"},
    {"ATTR_NAME_NAME", "SENSE_MNP_VIOLATIONS", "Monitor and Performance Violations"},
    {"ATTR_NAME_NAME", "SUBSYSTEM_PARAMETERS", "SubSystem Parameters"},
    {"ATTR_NAME_NAME", "SERIAL_SCSI_PHYSICAL_DRIVE_ERROR_LOG", "Serial SCSI Physical Drive Error Log"},
    {"ATTR_NAME_NAME", "ZENTA_SSD_WEAR_GAUGE", "SSD Wear Gauge"},
    {"ATTR_NAME_NAME", "MIRROR_DRIVE_PAIR_INFO", "Mirror/Parity Group Information"},
    {"ATTR_NAME_NAME", "VPD_PAGE_80", "VPD Page 80 - Serial Number"},
    {"ATTR_NAME_NAME", "VPD_PAGE_83", "VPD Page 83 - Array Information"},
    {"ATTR_NAME_NAME", "SENSOR_INFO", "Sensor Information"},
    {"ATTR_NAME_NAME", "OOB_MESSAGE_INTERFACE", "OOB Message Interface"},
    {"ATTR_NAME_NAME", "bBatteryPICRev", "Battery PIC Revision"},
    {"ATTR_NAME_NAME", "bBuffer", "RIS Hex Dump"},
    {"ATTR_NAME_NAME", "bCPURev", "CPU Revision"},
    {"ATTR_NAME_NAME", "bCmdListVerification", "Command List Verification"},
    {"ATTR_NAME_NAME", "bCurrentRedMode", "Current Redundancy Mode"},
    {"ATTR_NAME_NAME", "bEPICRev", "EPIC Revision"},
    {"ATTR_NAME_NAME", "bPDPIRev", "PDPI Revision"},
    {"ATTR_NAME_NAME", "bPPCtoPCI", "PPC to PCI"},
    {"ATTR_NAME_NAME", "bPPCtoPCIBridgeStatus", "PPC to PCI Bridge Status"},
    {"ATTR_NAME_NAME", "bRedCtlrModesSupported", "Redundant Controller Modes Supported"},
    {"ATTR_NAME_NAME", "bRedCtlrStatus", "Redundant Controller Status"},
    {"ATTR_NAME_NAME", "bRedOperationFailureReason", "Redundancy Operation Failure Reason"},
    {"ATTR_NAME_NAME", "bScsiStatus", "SCSI Status"},
    {"ATTR_NAME_NAME", "bWCXCRev", "WCXC Revision"},
    {"ATTR_NAME_NAME", "bXBoardHostI2CAutorev", "XBoard Host I2C Autorev"},
    {"ATTR_NAME_NAME", "dwCurrentLunOwnership", "Current LUN Ownership"},
    {"ATTR_NAME_NAME", "dwPreferredLunOwnership", "Preferred LUN Ownership"},
    {"ATTR_NAME_NAME", "internalPortInfo", "Internal Port Info"},
    {"ATTR_NAME_NAME", "externalPortInfo", "External Port Info"},
    {"ATTR_NAME_NAME", "additionalInternalPortInfo", "Additional Internal Port Info"},
    {"ATTR_NAME_NAME", "additionalExternalPortInfo", "Additional External Port Info"},
    {"ATTR_NAME_NAME", "qwBIGTotalBlockCount", "Big Total Block Count"},
    {"ATTR_NAME_NAME", "sRAMFirmwareRev", "RAM Firmware Revision"},
    {"ATTR_NAME_NAME", "sROMFirmwareRev", "ROM Firmware Revision"},
    {"ATTR_NAME_NAME", "sROMInactiveRev", "ROM Inactive Revision"},
    {"ATTR_NAME_NAME", "wDaughterboardSizeInMB", "Cache Size In MiB"},
    {"ATTR_NAME_NAME", "dwMaximumSafeFullStripeSizeMB", "Maximum Safe Full Stripe Size MiB"},
    {"ATTR_NAME_NAME", "wTotalMemorySize", "Total Cache Memory Size"},
    {"ATTR_NAME_NAME", "wTotalAvailableMemorySize", "Total Controller Memory Size"},
    {"ATTR_NAME_NAME", "sOptionRomFWRev", "Option ROM Version"},
    {"ATTR_NAME_NAME", "wOptionRomFWBuild", "Option ROM Build"},
    {"ATTR_NAME_NAME", "sHBAFirmwareRev", "HBA Firmware Version"},
    {"ATTR_NAME_NAME", "sHBAModeOptionROMRev", "HBA Mode Option ROM Version"},
    {"ATTR_NAME_NAME", "bSenseCode", "ASC"},
    {"ATTR_NAME_NAME", "bQualifier", "ASCQ"},
    {"ATTR_NAME_NAME", "bDefaultPowerMode", "Default Power Mode"},
    {"ATTR_NAME_NAME", "dwPowerModeOperational", "Pending Power Mode"},
    {"ATTR_NAME_NAME", "dwPowerModeConfigured", "Current Power Mode"},
    {"ATTR_NAME_NAME", "prundelBackplaneInfo", "Prundel Backplane Info"},
    {"ATTR_NAME_NAME", "ubmBackplaneInfo", "UBM Backplane Info"},
};
// clang-format on

// Texts, not pointers: compared to every name looked up, by length first.
const std::string PRESENTER_NAME_ATTRIBUTE = "ATTR_NAME_NAME";
// Under this context a name that has no row is read as words joined by underscores; under other
// contexts it is read as a camel-case member name with a type prefix.
const std::string PRESENTER_STRUCTURE_CONTEXT = "ATTR_NAME_STRUCTURE";

// These three tests compare against ASCII ranges and ignore the locale. A byte of 0x80 or more
// fails all three whether char is signed or not, so parts of a UTF-8 character count as neither
// letter nor digit.
bool presenterIsLower(char c) { return c >= 'a' && c <= 'z'; }
bool presenterIsDigit(char c) { return c >= '0' && c <= '9'; }
bool presenterIsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A hashed copy of a display table, made with each fill: the tables are
// lists searched from their front, and every member of a report looks both
// up. The copy answers for the table as long as the table has had no
// changing call since (the count it was made at).
struct PresenterIndex {
    // Holds its own strings, not pointers into the table, so a later change of the table cannot
    // leave it with dangling entries; it merely becomes out of date.
    std::unordered_map<std::string, std::string> texts;
    // The count the table had when copied. Zero on a new index goes with a table that has had no
    // change, and then both are empty, so a "not found" from the copy is still right.
    unsigned long long tableChanges = 0;
    // The longest key: no longer one can be in the copy.
    std::string::size_type longestKey = 0;
    // For each key length, the last bytes keys of that length end in (256
    // bits a length): most texts looked up are in no table, and this tells
    // most of them apart without hashing them.
    std::vector<uint64_t> lastBytes;

    // Rebuilds the copy from nothing, so that keys no longer in the table disappear. Two passes
    // are needed: the first finds the longest key, which sizes the bit table, and only then can
    // the second set a bit for each key.
    void copy(const CKVRDisplayTable &table) {
        texts.clear();
        longestKey = 0;
        for (CKVRDisplayTable::const_iterator it = table.begin(); it != table.end(); ++it) {
            texts[it->first] = it->second;
            if (it->first.size() > longestKey)
                longestKey = it->first.size();
        }
        // Four 64-bit words make the 256 bits of one length, and lengths run from 0 to longestKey,
        // hence the + 1. With a longest key of 2 there are 12 words, and length 2 owns words 8 to
        // 11. Assigning zeroes also drops the marks of an earlier fill.
        lastBytes.assign(4 * (longestKey + 1), 0);
        for (CKVRDisplayTable::const_iterator it = table.begin(); it != table.end(); ++it)
            if (!it->first.empty())
                markLastByte(it->first.size(), static_cast<unsigned char>(it->first.back()));
        // Noted last, for the contents just read. Without it current() would go on comparing with
        // the count of the earlier copy and the new one would not be used.
        tableChanges = table.changes();
    }
    // Tests equality, not order: a single changing call on the table is enough to take the copy
    // out of use, even one that put the same text back.
    bool current(const CKVRDisplayTable &table) const { return table.changes() == tableChanges; }

    // Whether a key of that length ending in that byte may be in the copy;
    // the empty key always may.
    bool mayHold(std::string::size_type length, unsigned char last) const {
        // The empty key has no last byte and copy() sets no mark for it, so it is let through and
        // the hash lookup decides.
        if (length == 0)
            return true;
        // This must stand before the read below, since a longer length would index past the end of
        // lastBytes. It also covers an index that was never filled: longestKey is 0 then and the
        // vector is empty.
        if (length > longestKey)
            return false;
        // A set bit means only that some key has this length and last byte, so a hit still needs
        // the real lookup; a clear bit is a sure miss. Length 3 ending in 'e' (101) reads word 4 *
        // 3 + 1 = 13, bit 37.
        return (lastBytes[4 * length + last / 64] >> (last % 64)) & 1;
    }

private:
    void markLastByte(std::string::size_type length, unsigned char last) {
        // The one is widened before the shift because the bit number goes up to 63, which is more
        // than an int can hold. The word and bit must be worked out exactly as in mayHold, or keys
        // that are in the copy would be reported as missing.
        lastBytes[4 * length + last / 64] |= uint64_t(1) << (last % 64);
    }
};

// The index lives inside the function so that it is constructed at the first call, whatever the
// order in which the program's static objects are set up. The reference is not const because
// initDisplayTables refills the index in place.
PresenterIndex &presenterNameIndex() {
    static PresenterIndex index;
    return index;
}

// A separate index from that of the names: each table has its own change count, so a change by
// hand to one leaves the copy of the other in use.
PresenterIndex &presenterValueIndex() {
    static PresenterIndex index;
    return index;
}

// Each lookup starts here, before it takes an index, so that a fill is finished when current() is
// asked. Testing the value table stands for both, since initDisplayTables fills the two together;
// emptying the value table makes the next lookup fill them again.
void presenterFillOnFirstLookup() {
    if (CKVRPresenter::sm_displayValues.empty())
        CKVRPresenter::initDisplayTables();
}

// A byte or word list as the diagnostic dumps write it ("0x" and hex digits
// per element, one separator between elements): "All Zeroes (...)" when it
// is long and every element is the same zero, else the text in lower case.
std::string presenterHexListText(const std::string &text) {
    // Short lists are written out even when they are all zeroes. For bytes written as "0x00" with
    // one blank between, eight take 39 characters and stay a list, while nine take 44 and can be
    // summed up.
    if (text.size() <= 40)
        return Common::toLower(text);
    // The distance from one element to the next, taken from the second "0x"; the search starts at
    // 2 to step over the first, which the caller has checked is at the front. In "0x00 0x00 ..."
    // it is 5. A single long number has no second "0x" and is just put in lower case.
    const std::string::size_type stride = text.find("0x", 2);
    // A second "0x" right at the first one's digits leaves no element
    // width: the list counts as differing.
    if (stride == std::string::npos || stride < 4)
        return Common::toLower(text);
    // Takes off the two characters of "0x" and the one separator, leaving the digits: 5 - 3 = 2
    // for bytes, 7 - 3 = 4 for words. The test above makes it at least 1.
    const std::string::size_type width = stride - 3;
    // Starts at 1 for the first element, which the loop compares the others to but does not visit.
    unsigned long count = 1;
    // Steps from digits to digits, starting at those of the second element: 7, 12, 17 and so on
    // for bytes. In a list of nine bytes, 44 characters long, the last stop is 42, which brings
    // the count to 9.
    for (std::string::size_type at = 2 + stride; at < text.size(); at += stride) {
        // Only digits are compared, not the separators. If the last element is cut short,
        // compare() sees fewer characters and reports a difference, so an incomplete list is shown
        // in full and not summed up.
        if (text.compare(at, width, text, 2, width) != 0)
            return Common::toLower(text);
        ++count;
    }
    // Only zeroes: the element has no letter to lower.
    const std::string element = text.substr(2, width);
    // Equal elements alone are not enough: a long run of "0xFF" is still written out, in lower
    // case.
    if (element.find_first_not_of('0') != std::string::npos)
        return Common::toLower(text);
    // Nine zero bytes become "All Zeroes (9 x [0x00])". The element keeps its width, so zero words
    // read [0x0000] and can be told from bytes.
    return "All Zeroes (" + std::to_string(count) + " x [0x" + element + "])";
}

// splitCamelCase of the text from a position on, without a copy of that part.
// The words are gathered in a buffer on the stack when they fit (a blank
// at most per character), so that the text is made once, at its length.
std::string presenterSplitCamelCase(const std::string &whole, std::string::size_type from) {
    // Points into the caller's text, which therefore must outlive the call; both callers pass a
    // reference that does.
    const char *const text = whole.data() + from;
    // The position must not lie behind the end of the text, or this unsigned subtraction would
    // wrap to a huge size. getDisplayValue calls with a position it has found inside the value,
    // and splitCamelCase with 0.
    const std::string::size_type size = whole.size() - from;
    // A blank can only come between two characters, so an empty or one-character text is returned
    // unchanged.
    if (size < 2)
        return std::string(text, size);
    char local[256];
    std::string large;
    char *out = local;
    // At worst there is a blank before each character but the first, which is 2 * size - 1
    // characters, so twice the size is room enough and the loop needs no bounds test. Texts of up
    // to 128 characters stay on the stack.
    if (2 * size > sizeof local) {
        large.resize(2 * size);
        // The loop then writes straight into the string's own storage, so large must not be
        // resized again until the loop is over.
        out = &large[0];
    }
    std::string::size_type length = 0;
    for (std::string::size_type at = 0; at < size; ++at) {
        const char c = text[at];
        if (at > 0) {
            const char before = text[at - 1];
            // False at the last character, where the bounds test keeps the read inside the text.
            const bool next = at + 1 < size && presenterIsLower(text[at + 1]);
            // A blank goes where a lower-case run ends, where a lower-case letter follows a digit,
            // and before the capital that starts a word after other capitals. "CPURev" becomes
            // "CPU Rev": the R has a lower-case letter after it, the P and U do not. "Port2"
            // becomes "Port 2", but "RAID6" stays whole, since a digit after a capital meets none
            // of the three.
            if ((presenterIsLower(before) && !presenterIsLower(c)) ||
                (presenterIsDigit(before) && presenterIsLower(c)) ||
                (!presenterIsLower(c) && !presenterIsDigit(c) && next))
                out[length++] = ' ';
        }
        out[length++] = c;
    }
    // Builds the result at its exact length; the buffer has no terminating zero, so the length has
    // to be given.
    if (out == local)
        return std::string(local, length);
    // Cuts off the part of the double-sized string that was not written, which otherwise would be
    // returned as zero characters.
    large.resize(length);
    return large;
}

} // namespace

// Loads the constant rows into both tables, then renews both hashed copies. It may be called
// again: rows already there are assigned their constant text, so a text changed by hand under one
// of these keys is set back.
void CKVRPresenter::initDisplayTables() {
    for (const auto &row : PRESENTER_DISPLAY_NAMES)
        sm_displayNames[row[0]] = row[1];
    // The first part is made a std::string because two character pointers cannot be added. The key
    // of the first STAMPED row is "ATTR_NAME_STAMPEDATTR_VALUE_STAMPED_NO", the same joining that
    // getDisplayValue does.
    for (const PresenterValueRow &row : PRESENTER_DISPLAY_VALUES)
        sm_displayValues[std::string(row.name) + row.value] = row.text;
    // Both copies come after the filling loops, as each assignment above may move the table's
    // count. A copy made earlier would be out of date at once and send lookups to the slow search.
    presenterNameIndex().copy(sm_displayNames);
    presenterValueIndex().copy(sm_displayValues);
}

// Gives the property key of a name, or the name itself if it has no row: "ATTR_NAME_PORT" gives
// "port", while "ATTR_NAME_INTERFACE" comes back unchanged. Callers cannot tell a missing row from
// a row that maps to the same text.
std::string CKVRPresenter::getDisplayName(const std::string &name) {
    presenterFillOnFirstLookup();
    const PresenterIndex &index = presenterNameIndex();
    if (index.current(sm_displayNames)) {
        // The names asked for are mostly the same few interned attribute
        // keys: the last answers are kept by the name's address, each
        // checked against the name's characters and the table's count.
        struct Memo {
            // Null marks an unused slot; the address of a name passed by reference is not null, so
            // such a slot cannot match.
            const std::string *address = nullptr;
            // Ties the answer to one fill of the table. After a refill the old slots fail this
            // comparison and are replaced as they are asked for, so no thread has to clear its
            // slots.
            unsigned long long changes = 0;
            // A copy of the characters, because another string may later be placed at the same
            // address, as happens with local variables, and the address alone would then give the
            // wrong answer.
            std::string name;
            std::string shown;
        };
        // Each thread has its own slots, so they are read and written without a lock. Two names
        // that fall on the same slot simply push each other out, which costs a hash lookup but
        // does not change an answer.
        thread_local Memo memos[64];
        const uint64_t address = reinterpret_cast<uintptr_t>(&name);
        // String addresses are aligned and share their low bits, so the product is used to spread
        // them and its top bits pick the slot. Shifting 64 bits by 58 leaves 6, that is 0 to 63;
        // the shift and the array size must be changed together.
        Memo &memo = memos[(address * 0x9e3779b97f4a7c15ull) >> 58];
        // The cheap comparisons come first, so the characters are compared only for a slot that
        // already has the right address and table count.
        if (memo.address == &name && memo.changes == index.tableChanges && memo.name == name)
            return memo.shown;
        const std::unordered_map<std::string, std::string>::const_iterator hit =
            index.texts.find(name);
        // The four fields are renewed together, since a slot with a new address and an old text
        // would pass for a valid answer. A name without a row is kept too, with itself as the
        // text, so that it is not hashed anew each time.
        memo.address = &name;
        memo.changes = index.tableChanges;
        memo.name = name;
        memo.shown = hit != index.texts.end() ? hit->second : name;
        return memo.shown;
    }
    // Reached when the table was changed after its last copy. The table is searched directly and
    // nothing is remembered, so the change shows at once, at the price of a slower lookup.
    Common::map<std::string, std::string>::iterator found = sm_displayNames.find(name);
    return found != sm_displayNames.end() ? found->second : name;
}

// Does the work of getDisplayName for an interned key and gives the result as a PropertyName. A
// remembered key costs one address and one count comparison, with no characters compared and no
// text copied.
PropertyName CKVRPresenter::getDisplayPropertyName(const Core::AttributeKey &key) {
    presenterFillOnFirstLookup();
    const PresenterIndex &index = presenterNameIndex();
    // With the table changed by hand the slots are left alone; getDisplayName comes to the same
    // finding and searches the table.
    if (!index.current(sm_displayNames))
        return PropertyName(getDisplayName(key));
    // A key's text keeps its address for the life of the process and no
    // other text has it: the address alone identifies the key.
    struct Memo {
        const std::string *key = nullptr;
        unsigned long long changes = 0;
        // Points to the text and does not own it. This relies on the text of a PropertyName being
        // interned and so staying in place after the PropertyName itself is gone.
        const std::string *shown = nullptr;
    };
    thread_local Memo memos[128];
    const std::string *const address = &key.str();
    // As in getDisplayName, but a shift of 57 leaves 7 bits, 0 to 127, to fit the 128 slots.
    Memo &memo = memos[(reinterpret_cast<uintptr_t>(address) * 0x9e3779b97f4a7c15ull) >> 57];
    // An unused slot has a null key and fails the first test. The count has to be compared as
    // well, because the same key may show another text after a refill.
    if (memo.key != address || memo.changes != index.tableChanges) {
        memo.key = address;
        memo.changes = index.tableChanges;
        // The PropertyName made here lives only to the end of this statement. The pointer taken
        // from it is kept in the slot, which is right only because text() refers to the interned
        // text and not to something inside the temporary.
        memo.shown = &PropertyName(getDisplayName(key)).text();
    }
    return PropertyName::ofInterned(*memo.shown);
}

// Finds the text of a value in steps, from special to general: the table row, then the rules for
// member names, then the hex list, then plain text. A row therefore overrides each rule below it.
// The context matters only for ATTR_NAME_NAME values that have no row.
std::string CKVRPresenter::getDisplayValue(const std::string &name, const std::string &value,
                                           const std::string &context) {
    presenterFillOnFirstLookup();
    const PresenterIndex &index = presenterValueIndex();
    if (index.current(sm_displayValues)) {
        // The length the joined key would have, worked out before the key is built, so that most
        // misses end without joining or hashing anything.
        const std::string::size_type length = name.size() + value.size();
        // The last byte of name followed by value: the value's, or the name's if the value is
        // empty, or 0 if both are. It has to agree with the back() of the stored key that copy()
        // marked, or rows would be missed.
        const unsigned char last = static_cast<unsigned char>(!value.empty() ? value.back()
                                                              : length > 0   ? name.back()
                                                                             : 0);
        if (index.mayHold(length, last)) {
            // The key in a buffer kept for the thread: no text of its own per lookup.
            thread_local std::string key;
            // The assignment overwrites the key of the previous lookup but keeps the buffer's
            // memory, so later keys of similar length need no allocation.
            key.assign(name).append(value);
            const std::unordered_map<std::string, std::string>::const_iterator hit =
                index.texts.find(key);
            if (hit != index.texts.end())
                return hit->second;
        }
    } else {
        // The table was changed by hand since the fill: search it.
        Common::map<std::string, std::string>::iterator found = sm_displayValues.find(name + value);
        // A miss falls through to the same rules as a miss in the copy, so both ways give the same
        // kind of fallback text.
        if (found != sm_displayValues.end())
            return found->second;
    }

    if (name == PRESENTER_NAME_ATTRIBUTE) {
        // A structure name without a row, say "DRIVE_MAP", becomes "Drive Map". A value of a
        // single character, or an empty one, goes on to the member rules below.
        if (context == PRESENTER_STRUCTURE_CONTEXT && value.size() > 1)
            return identifierToTitle(value, " ");
        // A member name without its type prefix ("dw", "b", "w").
        std::string::size_type word = 0;
        // Stops at the first capital, which takes off whatever stands before it, not just known
        // prefixes. "dwSerialNumber" leaves "SerialNumber", shown as "Serial Number". For
        // "internalPortInfo" this rule would give "Port Info"; its table row, found earlier, keeps
        // the first word. A new member whose name starts with a meaningful lower-case word needs a
        // row too.
        while (word < value.size() && !presenterIsUpper(value[word]))
            ++word;
        if (word < value.size())
            return presenterSplitCamelCase(value, word);
        // Without a capital there is no prefix to tell from the name, so the whole value is kept:
        // "reserved" becomes "Reserved". An empty value ends here as well and stays empty.
        return identifierToTitle(value, " ");
    }

    // Only a lower-case x with at least one more character counts as hex, which gives
    // presenterHexListText the leading "0x" it relies on. A bare "0x" is treated as plain text.
    if (value.size() > 2 && value[0] == '0' && value[1] == 'x')
        return presenterHexListText(value);

    // What is left here is a number, a sentence or raw device text; it is filtered through
    // Common::printablePrefix and not returned as received. Table texts, names and hex lists have
    // returned before this step and do not pass through it.
    return Common::printablePrefix(value);
}

// Gives the same answer as Common::isUnprintableByte, so what counts as unprintable is decided in
// one place.
bool isNonASCIIChar(char c) { return Common::isUnprintableByte(c); }

// Makes a title of words joined by underscores: "ERASE_STATE" with a blank as separator gives
// "Erase State". Underscores at either end or in a row make no empty words, and a text of
// underscores alone gives an empty title. Capitals inside a word are lost, so camel-case text
// belongs in splitCamelCase.
std::string identifierToTitle(const std::string &text, const std::string &separator) {
    // The exact length first: one allocation at most.
    std::string::size_type letters = 0;
    std::string::size_type words = 0;
    bool inWord = false;
    for (char c : text) {
        if (c == '_') {
            inWord = false;
            continue;
        }
        // Counts a word at its first character, so several underscores in a row do not add to the
        // number.
        words += inWord ? 0 : 1;
        inWord = true;
        ++letters;
    }
    std::string out;
    // For "ERASE_STATE" this is 10 letters and one separator, 11 characters. The test for zero
    // words is needed because the count is unsigned: with an empty text, words - 1 would wrap to a
    // huge number.
    out.reserve(letters + (words > 0 ? words - 1 : 0) * separator.size());
    bool wordStart = true;
    for (char c : text) {
        if (c == '_') {
            wordStart = true;
            continue;
        }
        // The separator is added when the next word begins, not when the last one ends, so
        // trailing underscores leave nothing behind.
        if (wordStart) {
            // Asking whether anything was written yet, and not whether this is the first
            // character, keeps leading underscores from putting a separator at the front.
            if (!out.empty())
                out += separator;
            out += Common::asciiUpper(c);
            wordStart = false;
        } else {
            out += Common::asciiLower(c);
        }
    }
    return out;
}

// Splits the whole text and keeps a type prefix as a word of its own: "dwSize" gives "dw Size".
// Dropping the prefix is done in getDisplayValue.
std::string splitCamelCase(const std::string &text) { return presenterSplitCamelCase(text, 0); }

// Gives "BOX" for "ATTR_NAME_BOX" and returns a text without the prefix unchanged. The prefix
// alone gives an empty text.
std::string stripAttributeNamePrefix(const std::string &text) {
    static const std::string prefix = "ATTR_NAME_";
    // compare() looks at no more characters than the text has, so a text shorter than the prefix
    // just compares as different and substr is not reached.
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// Cuts a value by the length of its name, without checking that the parts after the two prefixes
// agree; it is meant for a value that belongs to the name. If either prefix is missing, or nothing
// would be left, the value comes back whole.
std::string stripValuePrefix(const std::string &name, const std::string &value) {
    if (name.compare(0, 10, "ATTR_NAME_") == 0 && value.compare(0, 11, "ATTR_VALUE_") == 0 &&
        value.size() > name.size() + 1)
        return value.substr(name.size() + 1);
    return value;
}

// Joins a list of bytes into 16-bit words and reverses the order of the words, not of the bytes in
// them: "0x12 0x34 0x56 0x78" becomes "0x5678 0x1234". It counts on an even number of two-digit
// bytes with one blank between, so that each word is six characters long.
std::string reverseWordOrder(const std::string &text) {
    std::string words = text;
    // Every other " 0x" goes, joining each pair of bytes into one word.
    std::string::size_type at = words.find(" 0x");
    // Each round removes one " 0x" and jumps over the next, which stays as the border between two
    // words. In the four-byte example the separators at 4 and then 11 go, and the one at 6 in
    // between stays, leaving "0x1234 0x5678".
    while (at != std::string::npos) {
        words.erase(at, 3);
        // The search resumes at the place of the cut, as the erased characters have moved the rest
        // of the text forward.
        at = words.find(" 0x", at);
        if (at != std::string::npos)
            at = words.find(" 0x", at + 3);
    }
    // The length of "0x" and four digits; the loop below steps by one more to pass the blank
    // between words.
    const std::string::size_type group = 6;
    // Less than one full word, such as a single byte or an empty text, has nothing to swap.
    if (words.size() < group)
        return words;
    // Goes from the front to the middle, swapping each word with its mirror image from the end;
    // going on to the end would swap them all back. With three words, 20 characters, the second
    // round has offset 7 and mirror 7, so the middle word is replaced by itself.
    for (std::string::size_type offset = 0; 2 * offset < words.size(); offset += group + 1) {
        if (offset + group > words.size())
            break;
        // An unsigned subtraction, which holds only because offset + group was just found to fit
        // in the text. In the 13-character example the first round gives 13 - 0 - 6 = 7, the start
        // of the second word.
        const std::string::size_type mirror = words.size() - offset - group;
        // Both words are copied out before either is overwritten, and since they have the same
        // length the replacements do not shift the positions of the others.
        const std::string front = words.substr(offset, group);
        const std::string back = words.substr(mirror, group);
        words.replace(offset, group, back);
        words.replace(mirror, group, front);
    }
    return words;
}

} // namespace OSTRAPLN_PRIVATE
