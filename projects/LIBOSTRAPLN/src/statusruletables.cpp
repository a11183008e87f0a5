/*
 * Holds as constant data the conditions, severities and texts from which device status messages
 * are made. Separate chains are independent, so one device can get several messages, while rows
 * inside a chain compete for one. Row order therefore carries meaning: a physical drive with
 * ATTR_VALUE_STATUS_ERASE_IN_PROGRESS and ATTR_VALUE_ERASE_STATUS_COMPLETED stops at the row
 * testing both, and the later row testing the status alone catches what the detailed rows left
 * over. A row with empty conditions holds for whatever reaches it, so it must stay last in its
 * chain. The tables are private here; statusRuleSets() hands them out by device type, and
 * rebootReasons() supplies wording for reboot states.
 */
#include "statusrules.h"

#include "deniednodeentries.h"

// The rule tables of the device status messages, one set per device type.
// Chains are evaluated in table order; within a chain the first row whose
// conditions hold fires. Every message text is kept exactly as the
// controllers' documentation words it, typing slips and double blanks
// included.
namespace OSTRAPLN_PRIVATE {
namespace {

using Severity = StatusSeverity;

// An array controller, stage by stage in this order, each whatever the
// others found: its state (a cache problem explained by the cache state),
// its cache status, power mode and mode changes, configuration and cache
// hardware, encryption and passwords, port modes and pending reboots, and a
// running online firmware activation.
const std::vector<StatusChain> ARRAY_CONTROLLER_RULES = {
    {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_OK"},
      {StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
       "ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM"}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_QZV_ENABLER_MISSING"}},
          Severity::Warning,
          "The current array controller has one or more logical drives using a fault tolerance of "
          "RAID 6, and the RAID 6 Enabler Module is either missing or not functioning properly. "
          "Without the RAID 6 Enabler Module, caching will be temporarily disabled, and the "
          "controller will operate at reduced performance. If array expansion, logical drive "
          "migration, or logical drive extension was in progress when this condition occurred, "
          "they will be allowed to complete. However, future array expansions, and logical drive "
          "extensions will not be allowed until this problem is resolved. Possible solutions for "
          "this problem include: - Upgrade the controller firmware to the latest version. - "
          "Replace the RAID 6  Enabler Module on the controller. - Migrate all RAID 6 logical "
          "drives on this controller to another RAID level."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED"}},
          Severity::Warning,
          "Caching: The backup power source(s) were hot-removed."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_CACHE_SIZE_MISMATCH"}},
          Severity::Warning,
          "Caching: This controller has been set up to be a part of a redundant pair of "
          "controllers but the caching sizes are different on the two controllers. Make certain "
          "that both controllers are using cache modules with the same amount of cache memory "
          "installed."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_EXPAND_IN_PROGRESS"}},
          Severity::Warning,
          "The cache for this controller is temporarily disabled since array expansion, logical "
          "drive migration, logical drive extension or any encryption-related transformation is "
          "currently in progress. Once this process completes, the cache will be re-enabled."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE"}},
          Severity::Critical,
          "The write cache is currently disabled. Please restart the system and follow the "
          "boot-time prompts to re-enable the write cache on this controller."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES"}},
          Severity::Warning,
          "Caching: The cache is disabled because the backup power source(s) are low."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES_ON_REDUNDANT_CONTROLLER"}},
          Severity::Warning,
          "Caching: The cache is disabled because the backup power source(s) are low on the "
          "redundant controller."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_RESOURCES"}},
          Severity::Warning,
          "This controller does not currently have sufficient resources to perform caching "
          "operations. Caching operations are temporarily suspended."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_READ_ERROR"}},
          Severity::Warning,
          "The cache for this controller is disabled. There was an error reading data from the "
          "cache. Caching operations such as Expansion, Extension, and Migration are disabled."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_REQUIRES_REBOOT"}},
          Severity::Warning,
          "The cache for this controller is temporarily disabled. The controller requires a reboot "
          "to enable the cache. Until the reboot happens, caching operations such as Expansion, "
          "Extension, and Migration are disabled."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR"}},
          Severity::Warning,
          "The cache is disabled for an unknown reason."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_SNAPSHOT_IN_PROGRESS"}},
          Severity::Warning,
          "Caching: The cache for this controller is temporarily disabled since a snapshot is in "
          "progress. The controller requires a reboot to enable the cache. Until the reboot "
          "occurs, caching operations such as Expansion, Extension, and Migration are disabled."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_WRITE_ERROR"}},
          Severity::Warning,
          "The cache for this controller is disabled. There was an error writing to the cache. "
          "Caching operations such as Expansion, Extension, and Migration are disabled."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_WRONG_BOARD"}},
          Severity::Warning,
          "The cache on this controller contains data that does not correspond to this controller. "
          "Use of caching on this controller will result in data loss. To preserve this "
          "information, remove the cache module from this controller and reinstall it on the "
          "correct controller. To continue with data loss, perform one of the following: - For PCI "
          "and EISA controllers, reboot the system and follow the controller initialization "
          "instructions. - For RAID Array controllers, verify the caching settings and save the "
          "configuration. At least one logical drive must exist on the controller."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_CHARGE_IS_LOW"}},
          Severity::Warning,
          "The cache is disabled because the charge on the backup power source is too low."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_NOT_ATTACHED"}},
          Severity::Warning,
          "The cache is disabled because there are no backup power source(s) attached to the cache "
          "module."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_BACKUP_OPERATION_FAILED"}},
          Severity::Warning,
          "The cache is disabled because the backup operation to flash memory failed."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_RESTORE_OPERATION_FAILED"}},
          Severity::Warning,
          "The cache is disabled because the restore operation from flash memory failed."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_HARDWARE_FAILURE"}},
          Severity::Warning,
          "The cache is disabled because a flash memory or backup power source hardware failure "
          "has been detected."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_CHARGE_FAILED"}},
          Severity::Warning,
          "The cache is disabled because the backup power source has failed to charge to an "
          "acceptable level."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_INCOMPATIBLE_CACHE_MODULE"}},
          Severity::Warning,
          "The cache is disabled because an incompatible cache module is being used."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_CHARGER_FAILED"}},
          Severity::Warning,
          "The cache is disabled because the charger circuit on the flash-backed write cache "
          "module has failed."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_ERROR_POSSIBLE_DATA_LOSS_FROM_LOW_BATT"}},
          Severity::Warning,
          "The cache detected a possible data loss from backup power source with low charge."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_ERROR_DETECTED_RUN_KVR"}},
          Severity::Warning,
          "An unknown cache error was detected."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE"}},
          Severity::Warning,
          "This controller had valid data stored in its power-backed write cache the last time it "
          "was reset or was powered up.  This indicates that the system may not have been shut "
          "down gracefully.  The array controller has automatically written, or has attempted to "
          "write, this data to the drives.  This message will continue to be displayed until the "
          "next reset or power-cycle of the array controller."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_MODULE_NOT_SUPPORTED_BY_FIRMWARE"}},
          Severity::Warning,
          "This controller's firmware is not backward compatible with the cache module revision."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_EXCESSIVE_ECC_ERRORS"}},
          Severity::Warning,
          "The cache has been disabled due to a large number of ECC errors detected."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_EXCESSIVE_ECC_ERRORS_AT_POST"}},
          Severity::Warning,
          "The cache has been disabled due to a large number of ECC errors detected while testing "
          "the cache during POST."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_ACCEL_BOARD_NOT_ATTACHED"}},
          Severity::Warning,
          "The cache is disabled because the cache module is not attached."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_UNSUPPORTED_BATTERIES"}},
          Severity::Warning,
          "The cache is disabled because one or more attached backup power sources are not "
          "supported by the currently running firmware."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_NOT_ENOUGH_BATTERIES"}},
          Severity::Warning,
          "The cache is disabled because there are not enough backup power sources attached to the "
          "controller to ensure write-cache will be held without power for the required time "
          "period."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DEGRADED_MODULE_RUNNING_AT_FAILSAFE_SPEED"}},
          Severity::Warning,
          "The cache module is degraded and operating at failsafe speed."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATE",
            "ATTR_VALUE_CACHE_STATE_DISABLED_CABLE_ERROR"}},
          Severity::Warning,
          "The cache module is disabled due to a cable error from the Zenta Storage backup power "
          "source."},
     }},
    {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_OK"}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_ZMR_MODE"}},
          Severity::Critical,
          "The controller is disabled because the cache module is not attached. Please re-attach "
          "the cache module to re-enable the controller."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_NEED_UPDATED_STORAGEMOD_VERSION"}},
          Severity::Critical,
          "Controller State: A logical drive was configured with a newer version of the Array "
          "Configuration tools than is currently running. Please obtain a newer version of the "
          "Array Configuration tools to configure or diagnose this controller."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_COMMUNICATION_ERROR"}},
          Severity::Critical,
          "The controller did not respond correctly to configuration commands. A hardware failure "
          "may have occurred."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_HBA_HAS_NO_ACCESS_ID"}},
          Severity::Critical,
          "Controller State: The HBA does not have an access ID. External SCSI array controllers "
          "that support SSP require HBAs to have an access ID."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_WENDIRAX_204_FIRMWARE_NEEDS_UPGRADE"}},
          Severity::Critical,
          "The controller cannot be configured. FIRMWARE UPGRADE REQUIRED: The firmware running on "
          "this controller has a known potential for data loss that can occur while executing a "
          "surface analysis scan. This controller cannot be configured until the firmware is "
          "upgraded to version 2.08 or later."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_INCOMPATIBLE_CACHE_MODULE_ATTACHED"}},
          Severity::Critical,
          "Incompatible Cache Module attached to this controller. Access to all storage connected "
          "to this controller has been disabled. Replace the Cache Module to re-enable all "
          "storage."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE"}},
          Severity::Critical,
          "The controller cannot be configured. The controller is operating in an unsupported "
          "mode."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_STATE",
            "ATTR_VALUE_CONTROLLER_STATE_DIRTY_CACHE_NEEDS_FIRMWARE_DOWNGRADE"}},
          Severity::Critical,
          "FIRMWARE DOWNGRADE REQUIRED: Write Back Cache data cannot be flushed - Access to all "
          "storage has been disabled."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_CACHE_STATUS", nullptr}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATUS", "ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED"},
           {StatusTest::EligibleCacheDrives, nullptr, nullptr}},
          Severity::Warning,
          "The cache for this controller is not enabled for any eligible logical drive."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATUS",
            "ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED"}},
          Severity::Critical,
          "The cache is permanently disabled."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATUS",
            "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED"},
           {StatusTest::Equals, "ATTR_NAME_CACHE_STATE_DISABLE_CODE",
            "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_FAILURE_CLEARED_REQUIRES_REBOOT"}},
          Severity::Warning,
          "The cache is temporarily disabled. The cache backup failure has been cleared, but the "
          "controller requires a reboot to complete the recovery process."},
         {{{StatusTest::Equals, "ATTR_NAME_CACHE_STATUS",
            "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED"}},
          Severity::Warning,
          "The cache is temporarily disabled."},
     }},
    {{},
     {
         {{{StatusTest::OffersOperation, "OPERATION_WRITE_RECOVER_CACHE_MODULE", nullptr}},
          Severity::Warning,
          "A cache backup failure has occurred. Please run the 'Re-enable Cache Module' operation "
          "to enable the cache."},
     }},
    // Power mode and mode changes.
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE",
            "ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE"}},
          Severity::Warning,
          "The controller has crossed a critical temperature threshold and performance has been "
          "reduced to prevent damaging components."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE",
            "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE"}},
          Severity::Info,
          "A new power mode was configured."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE",
            "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE"}},
          Severity::Info,
          "Drive configuration has changed while using configuration based power settings."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_POWER_MODE_WARNING_REBOOT", nullptr}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_REBOOT",
            "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON"}},
          Severity::Info,
          "The controller's configured power mode requires a reboot."},
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_REBOOT",
            "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS"}},
          Severity::Info,
          "A reboot will enable additional power savings."},
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_REBOOT",
            "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE"}},
          Severity::Info,
          "A reboot will enhance the controller's performance."},
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_REBOOT",
            "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON"}},
          Severity::Info,
          "The controller's configured power mode requires a cold boot."},
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_REBOOT",
            "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS"}},
          Severity::Info,
          "A cold boot will enable additional power savings."},
         {{{StatusTest::Equals, "ATTR_NAME_POWER_MODE_WARNING_REBOOT",
            "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE"}},
          Severity::Info,
          "A cold boot will enhance the controller's performance."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_CONTROLLER_MODE", nullptr}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_HBA"},
           {StatusTest::Equals, "ATTR_NAME_HBA_MODE_ENABLED", "ATTR_VALUE_HBA_MODE_ENABLED_FALSE"}},
          Severity::Warning,
          "The controller is in HBA Mode. Rebooting will enable RAID Mode."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_MODE",
            "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY"},
           {StatusTest::Equals, "ATTR_NAME_HBA_MODE_ENABLED", "ATTR_VALUE_HBA_MODE_ENABLED_TRUE"}},
          Severity::Warning,
          "The controller is in RAID Mode. Rebooting will enable HBA Mode."},
     }},
    {{},
     {
         {{{StatusTest::SomePortEquals, "ATTR_NAME_PORT_MODE_CHANGED",
            "ATTR_VALUE_PORT_MODE_CHANGED_TRUE"}},
          Severity::Warning,
          "There are pending changes to the controller mode or port mode. A reboot is required for "
          "the changes to take effect."},
     }},
    // Configuration and cache hardware.
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_FLASH_MEMORY_DETACHED",
            "ATTR_VALUE_FLASH_MEMORY_DETACHED_TRUE"}},
          Severity::Warning,
          "Cache Module flash memory is not installed. Unsupported Configuration: Cache Module "
          "functionality is limited. Action: Install the flash memory to remove these "
          "limitations."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_NVRAM_CHECKSUM_STATUS", nullptr}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_NVRAM_CHECKSUM_STATUS",
            "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_NO_BOARD_ID"}},
          Severity::Warning,
          "NVRAM Error: Board ID could not be read (Read-Only Table failed checksum test). "
          "Unrecoverable error."},
         {{{StatusTest::Equals, "ATTR_NAME_NVRAM_CHECKSUM_STATUS",
            "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_USING_BACKUP"}},
          Severity::Warning,
          "NVRAM Error: Bootstrap NVRAM image failed checksum test, but a backup image was found "
          "and successfully restored. A system restart is needed."},
         {{{StatusTest::Equals, "ATTR_NAME_NVRAM_CHECKSUM_STATUS",
            "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_FAILED"}},
          Severity::Critical,
          "NVRAM Error: Bootstrap NVRAM image failed checksum test and could not be restored. This "
          "error may or may not be recoverable. A firmware update might be able to correct the "
          "error."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", nullptr},
      {StatusTest::NotEquals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
       "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_OK"}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_CONFIG"}},
          Severity::Warning,
          "The array controller has an unsupported configuration. You may reconfigure the "
          "controller, but the existing configuration and data will be overwritten and potentially "
          "lost."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_VOLUMES_REACHED"}},
          Severity::Warning,
          "The array controller contains more logical drives than are supported in the current "
          "configuration. Any configuration command (e.g. logical drive creation, array expansion, "
          "etc.) or modification to the controller will result in the loss of all existing data on "
          "the disabled volume(s)."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_PDRIVES_REACHED"}},
          Severity::Warning,
          "The array controller has a configuration that requires more physical drives than are "
          "currently supported. You may reconfigure the controller, but the existing configuration "
          "and data will be overwritten and potentially lost."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_NOT_BACKWARDS_COMPATIBLE"}},
          Severity::Warning,
          "The array controller contains a volume that was created with a different version of "
          "controller firmware and is not backward-compatible with the current version of "
          "firmware. You may reconfigure the controller, but the existing configuration and data "
          "will be overwritten and potentially lost."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_PARITY_RAID"}},
          Severity::Warning,
          "The array controller contains one or more logical drives with a RAID level that is not "
          "supported in the current configuration. Any configuration command (e.g. logical drive "
          "creation, array expansion, etc.) or modification to the controller will result in the "
          "loss of all existing data on the disabled volume(s)."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_EXPANDER_FOUND_ON_ZMR"}},
          Severity::Warning,
          "The array controller is connected to a SAS expander which is not supported due to a "
          "missing cache module, out of date firmware, or unsupported configuration. Access to the "
          "storage may be disabled. If access to the storage is available, making any "
          "configuration change will lead to potential data loss on those logical drives."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_EXCEEDED_ZMR_MAX_VOLUMES"}},
          Severity::Warning,
          "The array controller is operating without a cache module and contains more logical "
          "drives than are supported in the current configuration. Any configuration command (e.g. "
          "logical drive creation, array expansion, etc.) or modification to the controller will "
          "result in the loss of all existing data on the disabled volume(s)."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_VOLUME_POS_ON_ZMR"}},
          Severity::Warning,
          "The array controller is operating without a cache module and has a bad volume position. "
          "Any configuration command (e.g. logical drive creation, array expansion, etc.) or "
          "modification to the controller will result in the loss of all existing data on the "
          "disabled volume(s)."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_ZMR_RAID"}},
          Severity::Warning,
          "The array controller is operating without a cache module and contains one or more "
          "logical drives with a RAID level that is not supported in the current configuration. "
          "Any configuration command (e.g. logical drive creation, array expansion, etc.) or "
          "modification to the controller will result in the loss of all existing data on the "
          "disabled volume(s)."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_DRIVE_INDEX_ON_ZMR"}},
          Severity::Warning,
          "The array controller is operating without a cache module and has an invalid physical "
          "drive connection. Any configuration command (e.g. logical drive creation, array "
          "expansion, etc.) or modification to the controller will result in the loss of all "
          "existing data on the disabled volume(s)."},
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS",
            "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_REDUNDANT_PATHS_NOT_SUPPORTED"}},
          Severity::Warning,
          "The array controller contains redundant connections to one or more physical drives that "
          "are not supported in the current configuration."},
         {{},
          Severity::Warning,
          "The array controller has an unknown disabled configuration status message. Any "
          "configuration command (e.g. logical drive creation, array expansion, etc.) or "
          "modification to the controller will result in the loss of all existing data on the "
          "disabled volume(s)."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_QUORIN_CACHE_SUPPORTED",
            "ATTR_VALUE_QUORIN_CACHE_SUPPORTED_TRUE"},
           {StatusTest::Equals, "ATTR_NAME_QUORIN_CACHE_INSTALLED",
            "ATTR_VALUE_QUORIN_CACHE_INSTALLED_FALSE"}},
          Severity::Warning,
          "This controller supports optional write cache but none was detected. Adding write cache "
          "will improve performance and enable the creation of RAID 5 volumes."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CONTROLLER_HAS_R5_WITHOUT_CACHE",
            "ATTR_VALUE_CONTROLLER_HAS_R5_WITHOUT_CACHE_TRUE"}},
          Severity::Warning,
          "RAID 5 Logical Volume detected without a cache module. Performance will be degraded."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_SPLITCACHE_READ_ALLOCATION_ERROR",
            "ATTR_VALUE_SPLITCACHE_READ_ALLOCATION_ERROR_TRUE"}},
          Severity::Warning,
          "Array Controller read cache was configured for this controller, but the system was "
          "unable to allocate the requested system memory. The read cache memory is set to 0MB."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_SSD_CACHING_NOBATTERY_WARNING",
            "ATTR_VALUE_SSD_CACHING_NOBATTERY_WARNING_TRUE"}},
          Severity::Warning,
          "Missing or failed backup power source. A ZentaCache with write-back cache write policy "
          "has been detected with No Battery Write Cache enabled. To prevent data loss caused by a "
          "power outage, connect a backup power source as soon as possible."},
     }},
    // Encryption and passwords.
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET",
            "ATTR_VALUE_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET_TRUE"},
           {StatusTest::Equals, "ATTR_NAME_ENCRYPTION_ENABLED",
            "ATTR_VALUE_ENCRYPTION_ENABLED_FALSE"}},
          Severity::Warning,
          "Encryption is disabled for the array controller."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_SELFTEST_STATUS",
            "ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_FAILED"}},
          Severity::Critical,
          "The array controller failed ASIC encryption self tests."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS",
            "ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_FAILED"}},
          Severity::Critical,
          "The array controller failed to detect CSP NVRAM"},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_RTC_SRAM_STATUS",
            "ATTR_VALUE_ENCRYPTION_RTC_SRAM_STATUS_FAILED"}},
          Severity::Critical,
          "The array controller failed to detect RTC SRAM."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_REASON_RTF",
            "ATTR_VALUE_ENCRYPTION_REASON_RTF_CORRUPT_CSP_NVRAM"}},
          Severity::Critical,
          "The array controller has corrupted CSP NVRAM."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_LDRIVES_DISABLED_BAD_BOOT_PASSWORD",
            "ATTR_VALUE_ENCRYPTION_LDRIVES_DISABLED_BAD_BOOT_PASSWORD_TRUE"}},
          Severity::Critical,
          "Encrypted logical drives are disabled because the controller password did not match."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_LDRIVES_DISABLED_IKEK_MISMATCH",
            "ATTR_VALUE_ENCRYPTION_LDRIVES_DISABLED_IKEK_MISMATCH_TRUE"}},
          Severity::Critical,
          "Encrypted logical drives are disabled due to master key mismatch."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY",
            "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_NOT_FOUND"}},
          Severity::Critical,
          "The remote key manager indicated that the key manager was not found."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY",
            "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_CONNECTION_ERROR"}},
          Severity::Critical,
          "The key was not obtained from the remotes key manager because of a connection error."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_HAS_SUSPENDED_BOOT_PASSWORD",
            "ATTR_VALUE_ENCRYPTION_HAS_SUSPENDED_BOOT_PASSWORD_TRUE"}},
          Severity::Warning,
          "The controller password is suspended."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED",
            "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE"}},
          Severity::Warning,
          "The controller is locked because a valid password has not been entered."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY",
            "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_NEEDED_BUT_NOT_REQUESTED"}},
          Severity::Warning,
          "The key is needed but has not been requested from the remote key manager."},
     }},
    // Port modes and pending reboots.
    {{},
     {
         {{{StatusTest::True, "ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT", nullptr}},
          Severity::Info,
          "The port modes on this controller were automatically modified to resolve ports with "
          "conflicting modes."},
     }},
    {{},
     {
         {{{StatusTest::True, "ATTR_NAME_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED", nullptr}},
          Severity::Critical,
          "The port modes on this controller are in a conflicted state. Please use the Configure "
          "Controller Port Modes action to resolve this conflict."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_CONTROLLER_REBOOT_STATUS", nullptr}},
     {
         {{}, Severity::Warning, "Reboot Required for ", MessagePieces::EachRebootReason},
     }},
    // A running online firmware activation.
    {{{StatusTest::True, "ATTR_NAME_CONTROLLER_OFA_SUPPORTED", nullptr},
      {StatusTest::OfaActive, nullptr, nullptr}},
     {
         {{},
          Severity::Info,
          "Online Firmware Activation is in progress. Most of the operations are not available "
          "during this time."},
     }},
    {{{StatusTest::True, "ATTR_NAME_CONTROLLER_OFA_SUPPORTED", nullptr},
      {StatusTest::OfaActive, nullptr, nullptr},
      {StatusTest::Present, "ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE", nullptr}},
     {
         {{}, Severity::Info, "Online Firmware Activation Progress: ", MessagePieces::OfaProgress},
     }},
    {{{StatusTest::True, "ATTR_NAME_CONTROLLER_OFA_SUPPORTED", nullptr},
      {StatusTest::OfaActive, nullptr, nullptr},
      {StatusTest::Present, "ATTR_NAME_OFA_DELAY_TIME_SET", nullptr}},
     {
         {{}, Severity::Info, "Online Firmware Activation pending (", MessagePieces::OfaPending},
     }},
};

// A failed array controller: exactly one message, chosen by its status.
const std::vector<StatusChain> FAILED_CONTROLLER_RULES = {
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"}},
          Severity::Critical,
          "Controller lockup error",
          MessagePieces::LockupCode},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_SYS_PQI_DRIVER_CONFLICT"}},
          Severity::Critical,
          "This controller has an incompatible driver. Please resolve the conflict between the "
          "aacraid and zentapqi drivers. Refer to controller documentation for more information.."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_MISSING_NODE"}},
          Severity::Critical,
          "Controller missing module error. This controller requires that the scsi_generic (sg) "
          "module be loaded in order to be configured. Please load the sg module."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_COMMUNICATION_FAILED"}},
          Severity::Critical,
          "Controller communication failure error. The controller is not responding to "
          "configuration commands. Please restart the system."},
         // The system refused the caller the controller's node: the entry of
         // that refusal, not a fault of the controller.
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ACCESS_DENIED"}},
          Severity::Warning,
          DENIED_NODE_MESSAGE_START,
          MessagePieces::DeniedNode},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OFFLINE"}},
          Severity::Critical,
          "Controller offline error.  The controller is currently offline. Please restart the "
          "system."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_POWEROFF"}},
          Severity::Critical,
          "Controller poweroff error.  The controller is currently powered off.  Please restart "
          "the system."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_UNKNOWN"}},
          Severity::Critical,
          "Controller unknown error.  The controller is currently in an unknown error state. "
          "Please restart the system. If the problem persists, please replace the controller."},
     }},
};

// A storage enclosure: paths, power supplies, temperature and fans.
const std::vector<StatusChain> STORAGE_ENCLOSURE_RULES = {
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_MULTI_DOMAIN_STATUS",
            "ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED"}},
          Severity::Warning,
          "Redundant Path Failure: Warning: Redundant I/0 modules of this storage box are not "
          "cabled in a recommened configuration."},
         {{{StatusTest::Equals, "ATTR_NAME_MULTI_DOMAIN_STATUS",
            "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"}},
          Severity::Warning,
          "Redundant Path Failure: Multi-domain path failure"},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_POWER_SUPPLY_STATUS",
            "ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED"}},
          Severity::Warning,
          "One or more redundant power supplies in this enclosure has failed or is not plugged in "
          "correctly."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_TEMPERATURE_STATUS",
            "ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION"}},
          Severity::Critical,
          "The enclosure is reporting a critical temperature status condition. Power off the "
          "enclosure immediately."},
         {{{StatusTest::Equals, "ATTR_NAME_TEMPERATURE_STATUS",
            "ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION"}},
          Severity::Warning,
          "The enclosure is reporting a high temperature status."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_FAN_STATUS", "ATTR_VALUE_FAN_STATUS_FAILURE"}},
          Severity::Critical,
          "One or more fans have failed."},
         {{{StatusTest::Equals, "ATTR_NAME_FAN_STATUS", "ATTR_VALUE_FAN_STATUS_DEGRADED"}},
          Severity::Warning,
          "One or more fans are in a degraded state."},
     }},
};

// An array: status, free space gaps, paths, split mirrors and alignment.
const std::vector<StatusChain> ARRAY_RULES = {
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"}},
          Severity::Critical,
          "Array status: The array has failed"},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HAS_ERASING_DRIVE"}},
          Severity::Warning,
          "The array currently has a drive erase operation queued, running, stopped or completed "
          "on a logical or physical drive"},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_HAS_INITIALIZING_LOGICAL_DRIVE"}},
          Severity::Info,
          "Array status: The array contains one logical drive that is undergoing offline rapid "
          "parity initialization. Some operations on this array will be unavailable until the "
          "rapid parity initialization process completes."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL"}},
          Severity::Warning,
          "Array status: The array has a spare drive assigned which is smaller than the smallest "
          "data drive in the array. Some operations in the array will not be available."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ARRAY_HAS_GAPS", "ATTR_VALUE_ARRAY_HAS_GAPS_TRUE"}},
          Severity::Warning,
          "Array status: The array contains at least one free space fragment before or between "
          "logical drives. This condition does not affect the reliability or performance of "
          "existing logical drives. However, some array and logical drive operations will be "
          "unavailable until the space is consolidate and reclaimed.  Run the Consolidate Array "
          "Free Space operation."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_MULTI_DOMAIN_STATUS",
            "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"}},
          Severity::Warning,
          "Redundant Path Failure: Multi-domain path failure"},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ARRAY_TYPE",
            "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY"}},
          Severity::Info,
          "Array status: This is the primary array in a split mirror backup set. Some operations "
          "on this array are not allowed"},
         {{{StatusTest::Equals, "ATTR_NAME_ARRAY_TYPE",
            "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP"}},
          Severity::Info,
          "Array status: This is a split mirror backup array. Some operations on this array are "
          "not allowed."},
         {{{StatusTest::Equals, "ATTR_NAME_ARRAY_TYPE",
            "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"}},
          Severity::Warning,
          "Array status: This is a split mirror backup array with a missing primary array. The "
          "array must be either activated or deleted."},
         {{{StatusTest::Equals, "ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES",
            "ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE"}},
          Severity::Warning,
          "Array status: This array contains at least one logical drive which is not aligned to "
          "the optimal physical drive block size."},
     }},
};

// A physical drive, on an array controller or behind a non-RAID adapter:
// status and erase, then path, configuration, wear and health flags, then
// authentication, firmware, drive keys and sanitize locks.
const std::vector<StatusChain> PHYSICAL_DRIVE_RULES = {
    {{{StatusTest::Present, "ATTR_NAME_STATUS", ""},
      {StatusTest::NotEquals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"}},
          Severity::Critical,
          "The physical drive has failed."},
         // A drive failed by a predictive spare rebuild has failed like any
         // other. A transient data drive (a drive of a logical drive's
         // configuration before a transformation) has not failed: a failure
         // of it shows as one of the failed states, so it has no row.
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA"}},
          Severity::Critical,
          "The physical drive has failed."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ERASING"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline and currently being "
          "erased."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS",
            "ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is currently queued for "
          "erase."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_COMPLETED"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline and the erase "
          "process has completed. The drive may now be brought online through the re-enable erased "
          "drive command in Zenta Storage Administrator."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ABORTED"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline and the erase "
          "process has been aborted. The drive may now be brought online through the re-enable "
          "erased drive command in Zenta Storage Administrator."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_FAILED"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline and the erase "
          "process has been failed. The drive may now be brought online through the re-enable "
          "erased drive command in Zenta Storage Administrator."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS",
            "ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline. The requested "
          "sanitize operation has failed, and some of the original data may still be present on "
          "the drive. The drive may now be brought online through the re-enable erased drive "
          "command in Zenta Storage Administrator."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS",
            "ATTR_VALUE_ERASE_STATUS_RESTRICTED_SANITIZE_FAILED"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline and the sanitize "
          "erase process has been failed."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The physical drive is offline from having an "
          "erase in progress."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_SUPPORTED"}},
          Severity::Critical,
          "Physical drive status: This drive is not supported for configuration and should be "
          "disconnected from this controller."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_PREDICTIVE_FAILURE"}},
          Severity::Warning,
          "Physical drive status: Predictive failure. This physical drive is predicted to fail "
          "soon."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_REBUILDING"}},
          Severity::Warning,
          "Physical drive status: The data on the physical drive is being rebuilt."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_SIZE_NOT_VALID"}},
          Severity::Warning,
          "Physical drive status: This drive is not supported for configuration by this version of "
          "controller firmware."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_MULTI_DOMAIN_STATUS",
            "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"}},
          Severity::Warning,
          "Redundant Path Failure: The physical drive is degraded due to the loss of a redundant "
          "path."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER",
            "ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_TRUE"}},
          Severity::Warning,
          "This physical drive is part of a logical drive that is not supported by the current "
          "configuration. Any configuration command (e.g. logical drive creation, array expansion, "
          "etc.) or modification to the controller will result in the loss of all existing data on "
          "the disabled logical drive(s)."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
            "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE"}},
          Severity::Warning,
          "SSD has reached the maximum rated usage limit for writes (wearout) and should be "
          "replaced immediately."},
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_56DAY_WARNING",
            "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"},
           {StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
            "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}},
          Severity::Info,
          "SSD has less than 5% of usage remaining before wearout. It has less than an estimated "
          "56 days before it reaches the maximum usage limit and should be replaced as soon as "
          "possible."},
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_56DAY_WARNING",
            "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"},
           {StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
            "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT"}},
          Severity::Info,
          "SSD has less than 2% of usage remaining before wearout. It has less than an estimated "
          "56 days before it reaches the maximum usage limit and should be replaced as soon as "
          "possible."},
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_56DAY_WARNING",
            "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"}},
          Severity::Info,
          "SSD has less than an estimated 56 days before it reaches the maximum usage limit for "
          "writes (wearout) and should be replaced as soon as possible."},
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
            "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}},
          Severity::Info,
          "SSD has less than 5% usage remaining before wearout."},
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
            "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT"}},
          Severity::Info,
          "SSD has less than 2% usage remaining before wearout."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_LOG_FULL_TRUE"}},
          Severity::Warning,
          "The SSD Wear Gauge log is full. Wear Gauge parameters are not available."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD",
            "ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE"}},
          Severity::Warning,
          "Available spare space below threshold."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD",
            "ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_TRUE"}},
          Severity::Warning,
          "Temperature exceeded critical threshold."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED",
            "ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_TRUE"}},
          Severity::Warning,
          "Device reliability has been degraded due to significant media related errors or any "
          "internal error that degrades the device's reliabiity."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE",
            "ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE"}},
          Severity::Warning,
          "Media in read only mode."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED",
            "ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE"}},
          Severity::Warning,
          "Volatile memory backup device failed."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_DRIVE_AUTHENTICATION_STATUS", ""},
      {StatusTest::OwnVendorController, "", ""}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_DRIVE_AUTHENTICATION_STATUS",
            "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"}},
          Severity::Warning,
          "Drive authentication failed. The device failed at least one test and cannot be "
          "authenticated as a genuine Varnis device. I/O operations to the device will not be "
          "affected, but the Zenta Array controller will not control the LEDs to this device."},
         {{{StatusTest::Equals, "ATTR_NAME_DRIVE_AUTHENTICATION_STATUS",
            "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT0"}},
          Severity::Warning,
          "Drive authentication failed. The device failed the first test and cannot be "
          "authenticated as a genuine Varnis device. I/O operations to the device will not be "
          "affected, but the Zenta Array controller will not control the LEDs to this device."},
         {{{StatusTest::Equals, "ATTR_NAME_DRIVE_AUTHENTICATION_STATUS",
            "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT1"}},
          Severity::Warning,
          "Drive authentication failed. The device failed the second test and cannot be "
          "authenticated as a genuine Varnis device. I/O operations to the device will not be "
          "affected but the Zenta Array controller will not control the LEDs to this device."},
     }},
    {{{StatusTest::Present, "ATTR_NAME_CARRIER_AUTHENTICATION_STATUS", ""},
      {StatusTest::OwnVendorController, "", ""}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_CARRIER_AUTHENTICATION_STATUS",
            "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NO_COMMUNICATION"}},
          Severity::Warning,
          "Authentication on this drive carrier failed due to a communication error. This may not "
          "be an authentic Varnis carrier. I/O operations to the device will not be affected, but "
          "the Zenta Array controller will not control the LEDs to this device."},
         {{{StatusTest::Equals, "ATTR_NAME_CARRIER_AUTHENTICATION_STATUS",
            "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL"}},
          Severity::Warning,
          "Device carrier authentication failed. This is not an authentic Varnis carrier. I/O "
          "operations to the device will not be affected, but the Zenta Array controller will not "
          "control the LEDs to this device."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE",
            "ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE"}},
          Severity::Warning,
          "Firmware update recommended. Drive model: ",
          MessagePieces::ModelAndRevision},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_MASKED_FROM_HBA_HAS_RIS",
            "ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE"}},
          Severity::Warning,
          "The drive contains controller configuration data and has been disabled in order to "
          "protect the configuration data. Please run the 'Clear configuration data' command on "
          "the drive to re-enable it."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY",
            "ATTR_VALUE_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY_TRUE"}},
          Severity::Critical,
          "The Drive Key received from the remote key manager or found in CSP NVRAM was the wrong "
          "value and did not decrypt the encryption-related parameters stored in the controller "
          "for this drive."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_UNABLE_TO_DECRYPT_KEK",
            "ATTR_VALUE_ENCRYPTION_UNABLE_TO_DECRYPT_KEK_TRUE"}},
          Severity::Critical,
          "The Drive Key received from the remote key manager could not be decrypted using the "
          "Drive Key that corresponds to this drive."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_KEK_NOT_FOUND",
            "ATTR_VALUE_ENCRYPTION_KEK_NOT_FOUND_TRUE"}},
          Severity::Critical,
          "The Drive Key was not found on the remote key manager for this drive."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE",
            "ATTR_VALUE_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE_TRUE"}},
          Severity::Critical,
          "The Drive Key was not retrieved from the remote key manager due to connection issues "
          "for for this drive."},
     }},
    {{},
     {
         {{{StatusTest::True, "ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_ERROR", ""}},
          Severity::Warning,
          "An error occurred when applying the sanitize anti-freeze lock policy to this device. "
          "The disk may need to be power-cycled for the policy to be applied correctly."},
     }},
    {{},
     {
         {{{StatusTest::True, "ATTR_NAME_SANITIZE_LOCK_FREEZE_ERROR", ""}},
          Severity::Warning,
          "An error occurred when applying the sanitize freeze lock policy to this device. The "
          "disk may need to be power-cycled for the policy to be applied correctly."},
     }},
};

// A logical drive: parity initialisation and status, then its conditions.
const std::vector<StatusChain> LOGICAL_DRIVE_RULES = {
    {{{StatusTest::Present, "ATTR_NAME_PARITY_INITIALIZATION_STATUS", ""}},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_RPI_IN_PROGRESS"}},
          Severity::Warning,
          "Logical drive status: Offline rapid parity initialization is currently in progress on "
          "this logical drive. The logical drive will not be available to the operating system "
          "until the initialization process completes. Most operations on the logical drive will "
          "not be available while the initialization process is in progress."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_RPI_QUEUED"}},
          Severity::Warning,
          "Logical drive status: Queued for offline parity initialization. The logical drive will "
          "not be available to the operating system until the initialization process completes. "
          "Most operations on the logical drive will not be available while the initialization is "
          "queued or in progress."},
         {{{StatusTest::Equals, "ATTR_NAME_PARITY_INITIALIZATION_STATUS",
            "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS"}},
          Severity::Info,
          "Logical drive status: Background parity initialization is currently in progress on this "
          "logical drive. When background parity initialization completes, the performance of the "
          "logical drive will improve."},
         {{{StatusTest::Equals, "ATTR_NAME_PARITY_INITIALIZATION_STATUS",
            "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED"}},
          Severity::Info,
          "Logical drive status: Background parity initialization is currently queued on this "
          "logical drive. Background parity initialization will start when I/O is performed on the "
          "drive. When background parity initialization completes, the performance of the logical "
          "drive will improve."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_DISABLED_FROM_SCSI_ID_CONFLICT"}},
          Severity::Critical,
          "Logical drive status: The logical drive is disabled from a SCSI ID conflict."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED"}},
          Severity::Critical,
          "Logical drive status: A physical drive is improperly connected. To correct this "
          "problem, check the data and power connections to the physical drive."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_EXPANDING"}},
          Severity::Warning,
          "Logical drive status: The current array controller is performing capacity expansion, "
          "extension, or migration on this logical drive."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"}},
          Severity::Critical,
          "Logical drive status: This logical drive has failed and cannot be used. All data on "
          "this logical drive has been lost."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_UNSUPPORTED_ON_THIS_CONTROLLER"}},
          Severity::Critical,
          "Logical drive status: This logical drive is unsupported on this controller. Host access "
          "to this volume is denied. Volume may still be deleted/reconfigured with data loss."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HARDWARE_HAS_OVERHEATED"}},
          Severity::Critical,
          "Logical drive status: A hardware device has overheated."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HARDWARE_IS_OVERHEATING"}},
          Severity::Warning,
          "Logical drive status: A hardware device is overheating."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_INTERIM_RECOVERY"}},
          Severity::Warning,
          "Logical drive status: The current array controller has a bad or missing drive. This "
          "logical drive is operating in interim recovery mode with reduced performance and a "
          "further physical drive failure may result in data loss depending on the fault "
          "tolerance."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_CONFIGURED"}},
          Severity::Warning,
          "Logical drive status: The logical drive is not configured."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_YET_AVAILABLE"}},
          Severity::Warning,
          "Logical drive status: The logical drive is not yet available."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_EJECTED"}},
          Severity::Warning,
          "Logical drive status: The logical drive is offline from being ejected."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Absent, "ATTR_NAME_ERASE_STATUS", ""}},
          Severity::Warning,
          "Logical drive status: The logical drive is offline from having an erase in progress."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"},
           {StatusTest::Equals, "ATTR_NAME_ERASE_STATUS",
            "ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE"}},
          Severity::Warning,
          "Logical drive status: The logical drive is queued for erase."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS"}},
          Severity::Warning,
          "Drive Offline due to Erase Operation: The logical drive is offline from having an erase "
          "in progress."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION"}},
          Severity::Warning,
          "Logical drive status: The logical drive is queued for expansion"},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_READY_FOR_RECOVERY"}},
          Severity::Warning,
          "Logical drive status: The logical drive is queued for rebuilding"},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_RECOVERING"}},
          Severity::Warning,
          "Logical drive status: The array controller is rebuilding this logical drive"},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED"}},
          Severity::Critical,
          "Logical drive status: A physical drive has been incorrectly replaced. Return the "
          "original drive to its slot and replace the drive that failed."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_ENCRYPTION_OFF"}},
          Severity::Critical,
          "Logical drive status: This logical drive is offline. Encryption is turned off for the "
          "encrypted volume."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_PLAINTEXT_VOLUME_REJECTED_IN_ENCRYPTING_MODE"}},
          Severity::Critical,
          "Logical drive status: Plaintext logical drive rejected in encryption mode."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ENCRYPTION_MIGRATION"}},
          Severity::Info,
          "Logical drive status: Performing encryption migration from plaintext to encrypted "
          "text."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEYING"}},
          Severity::Info,
          "Logical drive status: Performing encryption rekey."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_VOLUME_ENCODE_REQUESTED"}},
          Severity::Info,
          "Logical drive status: Converting plaintext to encrypted text requested."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEY_REQUESTED"}},
          Severity::Info,
          "Logical drive status: Encryption rekey requested."},
         {{{StatusTest::Equals, "ATTR_NAME_STATUS",
            "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_WITHOUT_KEY"}},
          Severity::Info,
          "Logical drive status: Offline because it is encrypted and has no key."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATE",
            "ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP"}},
          Severity::Warning,
          "Logical drive status: This logical drive has a high physical drive count as well as a "
          "high strip size value such that a controller lock up could occur. It is recommended "
          "that the stripe size be migrated to a lower value."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_MULTI_DOMAIN_STATUS",
            "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"}},
          Severity::Warning,
          "Redundant Path Failure: The logical drive is degraded due to the loss of a redundant "
          "path."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_STATE",
            "ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP"}},
          Severity::Warning,
          "This logical drive has a high physical drive count as well as a high strip size value "
          "such that a controller lock up could occur. It is recommended that the stripe size be "
          "migrated to a lower value."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_IS_VOLUME_HIDDEN", "ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE"},
           {StatusTest::NotEquals, "ATTR_NAME_LOGICAL_DRIVE_TYPE",
            "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE"}},
          Severity::Info,
          "This logical drive is hidden and not accessible from the operating system."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_LOGICAL_DRIVE_TYPE",
            "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"}},
          Severity::Warning,
          "This logical drive is a backup drive whose primary drive cannot be matched. This may "
          "happen after settings are changed on the primary drive."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_ALIGNED", "ATTR_VALUE_ALIGNED_FALSE"}},
          Severity::Warning,
          "Logical drive status: This logical drive is not aligned to the array's optimal physical "
          "drive block size. Performance of this logical drive will be degraded until it is "
          "re-aligned using the Zenta Storage Administrator."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT",
            "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT_TRUE"}},
          Severity::Warning,
          "The controller is waiting for an encryption key to unlock this encrypted logical "
          "drive."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE",
            "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_TRUE"}},
          Severity::Warning,
          "This logical drive is using a volatile key."},
     }},
    {{},
     {
         {{{StatusTest::Equals, "ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
            "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES"}},
          Severity::Warning,
          "This logical drive has Unrecoverable Media Errors Detected on Drives during previous "
          "Rebuild or Background Surface Analysis (ARM) scan.\nErrors will be fixed automatically "
          "when the sector(s) are overwritten.\nBackup and Restore are recommended."},
         {{{StatusTest::Equals, "ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
            "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_CURRENT_PASS"}},
          Severity::Warning,
          "This logical drive has Unrecoverable Media Errors Detected on Drives during previous "
          "Rebuild or Background Surface Analysis (ARM) scan.\nErrors will be fixed automatically "
          "when the sector(s) are overwritten.\nBackup and Restore are recommended."},
         {{{StatusTest::Equals, "ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
            "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS"}},
          Severity::Warning,
          "This logical drive has Unrecoverable Media Errors Detected on Drives during previous "
          "Rebuild or Background Surface Analysis (ARM) scan.\nErrors will be fixed automatically "
          "when the sector(s) are overwritten.\nBackup and Restore are recommended."},
     }},
};

} // namespace

// Pairs each reboot status value, first, with the wording for it, second. Compare the whole text
// of the first member: ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE is also the
// beginning of the values ending in _POWER_MODE_SAVINGS and _POWER_MODE_PERFORMANCE, so a prefix
// or substring search for savings would hit "Power mode" first, as the third entry stands before
// the eighth. The members are plain character pointers, so == on them compares addresses, not
// text. The "Unknown reason" entry stands for a value of its own and is no catch-all: a value
// outside the list matches no pair.
const std::vector<std::pair<const char *, const char *>> &rebootReasons() {
    // The list is built on the first call and kept for later ones; the language makes that first
    // initialisation happen once even when threads call together. Being local, it is ready
    // whenever the function is called, even while other static objects are still being set up. The
    // pairs store only pointers, and these point to string literals that last as long as the
    // program, so nothing has to be freed. A new entry needs text that lives as long; a pointer
    // into a temporary string would dangle. The wordings begin without a blank because the row
    // text "Reboot Required for " already ends with one.
    static const std::vector<std::pair<const char *, const char *>> reasons = {
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_BACKPLANE_DISCOVERY_PROTOCOL",
         "Backplane discovery protocol"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_PORT_MODE_CHANGE", "Port mode change"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE", "Power mode"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_OOB_MESSAGING_CHANGE",
         "Out of band messaging change"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_FW_UPDATE", "FW Update"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_CPLD_UPDATE", "CPLD Update"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_UNLOCKED_SED_WITH_RIS",
         "Unlocked SED with RIS"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE_SAVINGS", "Power mode savings"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_POWER_MODE_PERFORMANCE",
         "Power mode performance"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_PCIE_RELAXED_ORDERING",
         "PCIe relaxed ordering change"},
        {"ATTR_VALUE_CONTROLLER_REBOOT_STATUS_REQUIRED_UNKNOWN", "Unknown reason"},
    };
    // Hands out a reference to the one shared list, not a copy, so a caller may keep the reference
    // or the text pointers between calls. The list is const, and a change to the reasons belongs
    // in the initialiser above.
    return reasons;
}

// Maps device types to their rule tables, and is the way out of this unit for tables that have
// internal linkage. A set gives one type name, an optional second type name and the address of the
// chains. Only the physical drive set fills the second name, so drives of type
// ATTR_VALUE_TYPE_PHYSICAL_DRIVE and ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE share one
// table; in the other sets it is nullptr and has to be tested before it is read as text. No type
// name occurs twice, so the order of the sets does not decide which one matches. A type that is
// not listed has no rules here.
const std::vector<StatusRuleSet> &statusRuleSets() {
    // The sets hold addresses of the tables, not copies, so building this list is cheap and a set
    // stays valid as long as the tables do. The tables themselves are namespace-scope vectors
    // filled during static initialisation, unlike this list, which is filled on the first call.
    // Code that runs earlier, such as the constructor of a static object in another source file,
    // could get a correct address of a table that is not yet filled, so follow the pointers only
    // once static initialisation is done. A new device type needs both its table above and an
    // entry here; a table without an entry is not reachable through this function.
    static const std::vector<StatusRuleSet> sets = {
        {"ATTR_VALUE_TYPE_ARRAY_CONTROLLER", nullptr, &ARRAY_CONTROLLER_RULES},
        {"ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER", nullptr, &FAILED_CONTROLLER_RULES},
        {"ATTR_VALUE_TYPE_STORAGE_ENCLOSURE", nullptr, &STORAGE_ENCLOSURE_RULES},
        {"ATTR_VALUE_TYPE_ARRAY", nullptr, &ARRAY_RULES},
        {"ATTR_VALUE_TYPE_LOGICAL_DRIVE", nullptr, &LOGICAL_DRIVE_RULES},
        {"ATTR_VALUE_TYPE_PHYSICAL_DRIVE", "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE",
         &PHYSICAL_DRIVE_RULES},
    };
    // Returns the same list on each call, so references to a set and the table pointers inside it
    // can be kept for as long as static objects live. Callers get read access only, since both the
    // list and the tables are const, and reading them from several threads at once needs no lock.
    return sets;
}

} // namespace OSTRAPLN_PRIVATE
