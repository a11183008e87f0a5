/*
 * Checks the rules that turn a device's attributes into a map from message text to severity. A
 * test builds a device with chosen attributes, passes it through statusOf, which calls
 * analyzeDeviceStatus with a fresh map, and compares the whole result, so a missing message and a
 * surplus one both fail. Most tests are tables of Case rows run by expectCases; those for
 * controllers, authentication and owning controllers build small device trees, because there the
 * answer depends on ancestors or children. The expected texts are constants shared by the tests,
 * and some tests pick table rows by index, so the order of those rows matters. One test registers
 * an operation in a static list and therefore runs in a process of its own.
 */
#include "statusrules.h"

#include "COMMANDMOD/bmictestsupport.h"
#include "LIBOSTRAPLN/reportwalktestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/freshprocess.h"

#include "deviceoperationregistry.h"
#include "interfacediagnosticmod.h"
#include "sharedfilters.h"

#include "ostrapersonality.h"
#include "reportpresentation.h"
#include "schemamodroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace PLN = OSTRAPLN_PRIVATE;
using namespace std::string_literals;

using Texts = std::map<std::string, std::string>;
using Expected = std::map<std::string, std::string>;

// The message texts, as the documentation words them.
// clang-format off
const std::string FC_R1B = "This controller has an incompatible driver. Please resolve the conflict between the aacraid and zentapqi drivers. Refer to controller documentation for more information..";
// The FC_ texts are the fixed messages of a failed controller, one for a status value. The lockup
// message is not among them, since it is put together from LOCKUP, an optional code and REMEDY
// further down. Map keys are compared whole, so double blanks and the punctuation at the end of a
// text belong to the expected value.
const std::string FC_R1C = "Controller missing module error. This controller requires that the scsi_generic (sg) module be loaded in order to be configured. Please load the sg module.";
const std::string FC_R1D = "Controller communication failure error. The controller is not responding to configuration commands. Please restart the system.";
const std::string FC_R1E = "Controller offline error.  The controller is currently offline. Please restart the system.";
const std::string FC_R1F = "Controller poweroff error.  The controller is currently powered off.  Please restart the system.";
const std::string FC_R1G = "Controller unknown error.  The controller is currently in an unknown error state. Please restart the system. If the problem persists, please replace the controller.";
// The EN_ texts belong to storage enclosures. The digit groups alternatives of one attribute:
// EN_R1A and EN_R1B both come from the multi-domain status, EN_R3A and EN_R3B from the temperature
// status, EN_R4A and EN_R4B from the fan status. One enclosure can therefore show at most one text
// of each group in these tests.
const std::string EN_R1A = "Redundant Path Failure: Warning: Redundant I/0 modules of this storage box are not cabled in a recommened configuration.";
const std::string EN_R1B = "Redundant Path Failure: Multi-domain path failure";
const std::string EN_R2 = "One or more redundant power supplies in this enclosure has failed or is not plugged in correctly.";
const std::string EN_R3A = "The enclosure is reporting a critical temperature status condition. Power off the enclosure immediately.";
const std::string EN_R3B = "The enclosure is reporting a high temperature status.";
const std::string EN_R4A = "One or more fans have failed.";
const std::string EN_R4B = "One or more fans are in a degraded state.";
// The AR_ texts belong to arrays. AR_R3 has the same words as EN_R1B, and both are expected as
// Warning. That agreement is needed: the message text is the map key, so one text with two
// severities would trip the check in NoTextHasTwoSeverities.
const std::string AR_R1A = "Array status: The array has failed";
const std::string AR_R1B = "The array currently has a drive erase operation queued, running, stopped or completed on a logical or physical drive";
const std::string AR_R1C = "Array status: The array contains one logical drive that is undergoing offline rapid parity initialization. Some operations on this array will be unavailable until the rapid parity initialization process completes.";
const std::string AR_R1D = "Array status: The array has a spare drive assigned which is smaller than the smallest data drive in the array. Some operations in the array will not be available.";
const std::string AR_R2 = "Array status: The array contains at least one free space fragment before or between logical drives. This condition does not affect the reliability or performance of existing logical drives. However, some array and logical drive operations will be unavailable until the space is consolidate and reclaimed.  Run the Consolidate Array Free Space operation.";
const std::string AR_R3 = "Redundant Path Failure: Multi-domain path failure";
const std::string AR_R4A = "Array status: This is the primary array in a split mirror backup set. Some operations on this array are not allowed";
const std::string AR_R4B = "Array status: This is a split mirror backup array. Some operations on this array are not allowed.";
const std::string AR_R4C = "Array status: This is a split mirror backup array with a missing primary array. The array must be either activated or deleted.";
const std::string AR_R4D = "Array status: This array contains at least one logical drive which is not aligned to the optimal physical drive block size.";
// The PD_R1 texts come from the status of a physical drive. PD_R1B to PD_R1I all belong to the
// single status value for an erase in progress and are told apart by the separate erase status;
// PD_R1I is the fallback when that second attribute is absent or holds another value.
const std::string PD_R1A = "The physical drive has failed.";
const std::string PD_R1B = "Drive Offline due to Erase Operation: The physical drive is offline and currently being erased.";
const std::string PD_R1C = "Drive Offline due to Erase Operation: The physical drive is currently queued for erase.";
const std::string PD_R1D = "Drive Offline due to Erase Operation: The physical drive is offline and the erase process has completed. The drive may now be brought online through the re-enable erased drive command in Zenta Storage Administrator.";
const std::string PD_R1E = "Drive Offline due to Erase Operation: The physical drive is offline and the erase process has been aborted. The drive may now be brought online through the re-enable erased drive command in Zenta Storage Administrator.";
const std::string PD_R1F = "Drive Offline due to Erase Operation: The physical drive is offline and the erase process has been failed. The drive may now be brought online through the re-enable erased drive command in Zenta Storage Administrator.";
const std::string PD_R1G = "Drive Offline due to Erase Operation: The physical drive is offline. The requested sanitize operation has failed, and some of the original data may still be present on the drive. The drive may now be brought online through the re-enable erased drive command in Zenta Storage Administrator.";
const std::string PD_R1H = "Drive Offline due to Erase Operation: The physical drive is offline and the sanitize erase process has been failed.";
const std::string PD_R1I = "Drive Offline due to Erase Operation: The physical drive is offline from having an erase in progress.";
const std::string PD_R1J = "Physical drive status: This drive is not supported for configuration and should be disconnected from this controller.";
const std::string PD_R1K = "Physical drive status: Predictive failure. This physical drive is predicted to fail soon.";
const std::string PD_R1L = "Physical drive status: The data on the physical drive is being rebuilt.";
const std::string PD_R1M = "Physical drive status: This drive is not supported for configuration by this version of controller firmware.";
// The PDW_ texts cover path, configuration, wear and health of a physical drive. PDW_R3A to
// PDW_R3F are alternatives of one chain that weighs wearout, the 56-day flag and the remaining
// percentage, so one of them at most is expected. The other PDW_ texts depend on flags of their
// own and can appear side by side.
const std::string PDW_R1 = "Redundant Path Failure: The physical drive is degraded due to the loss of a redundant path.";
const std::string PDW_R2 = "This physical drive is part of a logical drive that is not supported by the current configuration. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled logical drive(s).";
const std::string PDW_R3A = "SSD has reached the maximum rated usage limit for writes (wearout) and should be replaced immediately.";
const std::string PDW_R3B = "SSD has less than 5% of usage remaining before wearout. It has less than an estimated 56 days before it reaches the maximum usage limit and should be replaced as soon as possible.";
const std::string PDW_R3C = "SSD has less than 2% of usage remaining before wearout. It has less than an estimated 56 days before it reaches the maximum usage limit and should be replaced as soon as possible.";
const std::string PDW_R3D = "SSD has less than an estimated 56 days before it reaches the maximum usage limit for writes (wearout) and should be replaced as soon as possible.";
const std::string PDW_R3E = "SSD has less than 5% usage remaining before wearout.";
const std::string PDW_R3F = "SSD has less than 2% usage remaining before wearout.";
const std::string PDW_R4 = "The SSD Wear Gauge log is full. Wear Gauge parameters are not available.";
const std::string PDW_R5 = "Available spare space below threshold.";
const std::string PDW_R6 = "Temperature exceeded critical threshold.";
const std::string PDW_R7 = "Device reliability has been degraded due to significant media related errors or any internal error that degrades the device's reliabiity.";
const std::string PDW_R8 = "Media in read only mode.";
const std::string PDW_R9 = "Volatile memory backup device failed.";
// The PDA_R1 and PDA_R2 texts report failed authentication of a drive and of its carrier. They
// need more than the drive's own attributes: the vendor id of the owning controller decides
// whether they appear. PDA_R1C differs from its neighbours by one comma, so it cannot be built
// from them by swapping a word.
const std::string PDA_R1A = "Drive authentication failed. The device failed at least one test and cannot be authenticated as a genuine Varnis device. I/O operations to the device will not be affected, but the Zenta Array controller will not control the LEDs to this device.";
const std::string PDA_R1B = "Drive authentication failed. The device failed the first test and cannot be authenticated as a genuine Varnis device. I/O operations to the device will not be affected, but the Zenta Array controller will not control the LEDs to this device.";
const std::string PDA_R1C = "Drive authentication failed. The device failed the second test and cannot be authenticated as a genuine Varnis device. I/O operations to the device will not be affected but the Zenta Array controller will not control the LEDs to this device.";
const std::string PDA_R2A = "Authentication on this drive carrier failed due to a communication error. This may not be an authentic Varnis carrier. I/O operations to the device will not be affected, but the Zenta Array controller will not control the LEDs to this device.";
const std::string PDA_R2B = "Device carrier authentication failed. This is not an authentic Varnis carrier. I/O operations to the device will not be affected, but the Zenta Array controller will not control the LEDs to this device.";
// From here on the PDA_ texts need no particular controller. They follow single flags on the
// drive, which is why the table for lone physical drives can test them, while PDA_R1A to PDA_R2B
// need a tree with a controller above the drive.
const std::string PDA_R4 = "The drive contains controller configuration data and has been disabled in order to protect the configuration data. Please run the 'Clear configuration data' command on the drive to re-enable it.";
const std::string PDA_R5 = "The Drive Key received from the remote key manager or found in CSP NVRAM was the wrong value and did not decrypt the encryption-related parameters stored in the controller for this drive.";
const std::string PDA_R6 = "The Drive Key received from the remote key manager could not be decrypted using the Drive Key that corresponds to this drive.";
const std::string PDA_R7 = "The Drive Key was not found on the remote key manager for this drive.";
const std::string PDA_R8 = "The Drive Key was not retrieved from the remote key manager due to connection issues for for this drive.";
const std::string PDA_R9 = "An error occurred when applying the sanitize anti-freeze lock policy to this device. The disk may need to be power-cycled for the policy to be applied correctly.";
const std::string PDA_R10 = "An error occurred when applying the sanitize freeze lock policy to this device. The disk may need to be power-cycled for the policy to be applied correctly.";
// LD_R1A to LD_R1D describe parity initialization and LD_R2A to LD_R2Y the status of a logical
// drive. The two groups are separate stages, so a failed drive whose parity initialization has not
// started is expected to give both LD_R1D and LD_R2D.
const std::string LD_R1A = "Logical drive status: Offline rapid parity initialization is currently in progress on this logical drive. The logical drive will not be available to the operating system until the initialization process completes. Most operations on the logical drive will not be available while the initialization process is in progress.";
const std::string LD_R1B = "Logical drive status: Queued for offline parity initialization. The logical drive will not be available to the operating system until the initialization process completes. Most operations on the logical drive will not be available while the initialization is queued or in progress.";
const std::string LD_R1C = "Logical drive status: Background parity initialization is currently in progress on this logical drive. When background parity initialization completes, the performance of the logical drive will improve.";
const std::string LD_R1D = "Logical drive status: Background parity initialization is currently queued on this logical drive. Background parity initialization will start when I/O is performed on the drive. When background parity initialization completes, the performance of the logical drive will improve.";
const std::string LD_R2A = "Logical drive status: The logical drive is disabled from a SCSI ID conflict.";
const std::string LD_R2B = "Logical drive status: A physical drive is improperly connected. To correct this problem, check the data and power connections to the physical drive.";
const std::string LD_R2C = "Logical drive status: The current array controller is performing capacity expansion, extension, or migration on this logical drive.";
const std::string LD_R2D = "Logical drive status: This logical drive has failed and cannot be used. All data on this logical drive has been lost.";
const std::string LD_R2E = "Logical drive status: This logical drive is unsupported on this controller. Host access to this volume is denied. Volume may still be deleted/reconfigured with data loss.";
const std::string LD_R2F = "Logical drive status: A hardware device has overheated.";
const std::string LD_R2G = "Logical drive status: A hardware device is overheating.";
const std::string LD_R2H = "Logical drive status: The current array controller has a bad or missing drive. This logical drive is operating in interim recovery mode with reduced performance and a further physical drive failure may result in data loss depending on the fault tolerance.";
const std::string LD_R2I = "Logical drive status: The logical drive is not configured.";
const std::string LD_R2J = "Logical drive status: The logical drive is not yet available.";
const std::string LD_R2K = "Logical drive status: The logical drive is offline from being ejected.";
const std::string LD_R2L = "Logical drive status: The logical drive is offline from having an erase in progress.";
const std::string LD_R2M = "Logical drive status: The logical drive is queued for erase.";
const std::string LD_R2N = "Drive Offline due to Erase Operation: The logical drive is offline from having an erase in progress.";
const std::string LD_R2O = "Logical drive status: The logical drive is queued for expansion";
const std::string LD_R2P = "Logical drive status: The logical drive is queued for rebuilding";
const std::string LD_R2Q = "Logical drive status: The array controller is rebuilding this logical drive";
const std::string LD_R2R = "Logical drive status: A physical drive has been incorrectly replaced. Return the original drive to its slot and replace the drive that failed.";
const std::string LD_R2S = "Logical drive status: This logical drive is offline. Encryption is turned off for the encrypted volume.";
const std::string LD_R2T = "Logical drive status: Plaintext logical drive rejected in encryption mode.";
const std::string LD_R2U = "Logical drive status: Performing encryption migration from plaintext to encrypted text.";
const std::string LD_R2V = "Logical drive status: Performing encryption rekey.";
const std::string LD_R2W = "Logical drive status: Converting plaintext to encrypted text requested.";
const std::string LD_R2X = "Logical drive status: Encryption rekey requested.";
const std::string LD_R2Y = "Logical drive status: Offline because it is encrypted and has no key.";
// LD_R3 and LD_R5 tell the same thing, LD_R3 with the leading words "Logical drive status: " and
// LD_R5 without them. As map keys they are different texts, so one device state is expected to
// produce two entries. Making the two constants equal would merge those entries and change the
// result.
const std::string LD_R3 = "Logical drive status: This logical drive has a high physical drive count as well as a high strip size value such that a controller lock up could occur. It is recommended that the stripe size be migrated to a lower value.";
const std::string LD_R4 = "Redundant Path Failure: The logical drive is degraded due to the loss of a redundant path.";
const std::string LD_R5 = "This logical drive has a high physical drive count as well as a high strip size value such that a controller lock up could occur. It is recommended that the stripe size be migrated to a lower value.";
const std::string LD_R6 = "This logical drive is hidden and not accessible from the operating system.";
const std::string LD_R7 = "This logical drive is a backup drive whose primary drive cannot be matched. This may happen after settings are changed on the primary drive.";
const std::string LD_R8 = "Logical drive status: This logical drive is not aligned to the array's optimal physical drive block size. Performance of this logical drive will be degraded until it is re-aligned using the Zenta Storage Administrator.";
const std::string LD_R9 = "The controller is waiting for an encryption key to unlock this encrypted logical drive.";
const std::string LD_R10 = "This logical drive is using a volatile key.";
// The two line breaks are part of the key. Code that shows or splits messages by line has to
// expect that a single status message can span three lines; the LogicalDrive test counts the
// breaks to hold this fixed.
const std::string LD_R11 = "This logical drive has Unrecoverable Media Errors Detected on Drives during previous Rebuild or Background Surface Analysis (ARM) scan.\nErrors will be fixed automatically when the sector(s) are overwritten.\nBackup and Restore are recommended.";
// clang-format on

// The controller states and cache-disable reasons with their messages.
// clang-format off
const std::vector<std::tuple<const char *, const char *, const char *>> CONTROLLER_STATES = {
    {"ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_ZMR_MODE", "Critical", "The controller is disabled because the cache module is not attached. Please re-attach the cache module to re-enable the controller."},
    {"ATTR_VALUE_CONTROLLER_STATE_NEED_UPDATED_STORAGEMOD_VERSION", "Critical", "Controller State: A logical drive was configured with a newer version of the Array Configuration tools than is currently running. Please obtain a newer version of the Array Configuration tools to configure or diagnose this controller."},
    {"ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_COMMUNICATION_ERROR", "Critical", "The controller did not respond correctly to configuration commands. A hardware failure may have occurred."},
    {"ATTR_VALUE_CONTROLLER_STATE_HBA_HAS_NO_ACCESS_ID", "Critical", "Controller State: The HBA does not have an access ID. External SCSI array controllers that support SSP require HBAs to have an access ID."},
    {"ATTR_VALUE_CONTROLLER_STATE_WENDIRAX_204_FIRMWARE_NEEDS_UPGRADE", "Critical", "The controller cannot be configured. FIRMWARE UPGRADE REQUIRED: The firmware running on this controller has a known potential for data loss that can occur while executing a surface analysis scan. This controller cannot be configured until the firmware is upgraded to version 2.08 or later."},
    {"ATTR_VALUE_CONTROLLER_STATE_INCOMPATIBLE_CACHE_MODULE_ATTACHED", "Critical", "Incompatible Cache Module attached to this controller. Access to all storage connected to this controller has been disabled. Replace the Cache Module to re-enable all storage."},
    {"ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE", "Critical", "The controller cannot be configured. The controller is operating in an unsupported mode."},
    {"ATTR_VALUE_CONTROLLER_STATE_DIRTY_CACHE_NEEDS_FIRMWARE_DOWNGRADE", "Critical", "FIRMWARE DOWNGRADE REQUIRED: Write Back Cache data cannot be flushed - Access to all storage has been disabled."},
};
// Each row is a cache state value, its severity and its message. ControllerCacheStatus takes the
// row at index 4 by number, and ControllerStateAndCacheProblem counts 33 rows with exactly one
// Critical. A new row therefore belongs at the end, and both counts have to be kept in step with
// it.
const std::vector<std::tuple<const char *, const char *, const char *>> CACHE_REASONS = {
    {"ATTR_VALUE_CACHE_STATE_DISABLED_QZV_ENABLER_MISSING", "Warning", "The current array controller has one or more logical drives using a fault tolerance of RAID 6, and the RAID 6 Enabler Module is either missing or not functioning properly. Without the RAID 6 Enabler Module, caching will be temporarily disabled, and the controller will operate at reduced performance. If array expansion, logical drive migration, or logical drive extension was in progress when this condition occurred, they will be allowed to complete. However, future array expansions, and logical drive extensions will not be allowed until this problem is resolved. Possible solutions for this problem include: - Upgrade the controller firmware to the latest version. - Replace the RAID 6  Enabler Module on the controller. - Migrate all RAID 6 logical drives on this controller to another RAID level."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_BATTERY_WAS_HOT_REMOVED", "Warning", "Caching: The backup power source(s) were hot-removed."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_CACHE_SIZE_MISMATCH", "Warning", "Caching: This controller has been set up to be a part of a redundant pair of controllers but the caching sizes are different on the two controllers. Make certain that both controllers are using cache modules with the same amount of cache memory installed."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_EXPAND_IN_PROGRESS", "Warning", "The cache for this controller is temporarily disabled since array expansion, logical drive migration, logical drive extension or any encryption-related transformation is currently in progress. Once this process completes, the cache will be re-enabled."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE", "Critical", "The write cache is currently disabled. Please restart the system and follow the boot-time prompts to re-enable the write cache on this controller."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES", "Warning", "Caching: The cache is disabled because the backup power source(s) are low."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES_ON_REDUNDANT_CONTROLLER", "Warning", "Caching: The cache is disabled because the backup power source(s) are low on the redundant controller."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_LOW_RESOURCES", "Warning", "This controller does not currently have sufficient resources to perform caching operations. Caching operations are temporarily suspended."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_READ_ERROR", "Warning", "The cache for this controller is disabled. There was an error reading data from the cache. Caching operations such as Expansion, Extension, and Migration are disabled."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_REQUIRES_REBOOT", "Warning", "The cache for this controller is temporarily disabled. The controller requires a reboot to enable the cache. Until the reboot happens, caching operations such as Expansion, Extension, and Migration are disabled."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR", "Warning", "The cache is disabled for an unknown reason."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_SNAPSHOT_IN_PROGRESS", "Warning", "Caching: The cache for this controller is temporarily disabled since a snapshot is in progress. The controller requires a reboot to enable the cache. Until the reboot occurs, caching operations such as Expansion, Extension, and Migration are disabled."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_WRITE_ERROR", "Warning", "The cache for this controller is disabled. There was an error writing to the cache. Caching operations such as Expansion, Extension, and Migration are disabled."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_WRONG_BOARD", "Warning", "The cache on this controller contains data that does not correspond to this controller. Use of caching on this controller will result in data loss. To preserve this information, remove the cache module from this controller and reinstall it on the correct controller. To continue with data loss, perform one of the following: - For PCI and EISA controllers, reboot the system and follow the controller initialization instructions. - For RAID Array controllers, verify the caching settings and save the configuration. At least one logical drive must exist on the controller."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_CHARGE_IS_LOW", "Warning", "The cache is disabled because the charge on the backup power source is too low."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_NOT_ATTACHED", "Warning", "The cache is disabled because there are no backup power source(s) attached to the cache module."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_BACKUP_OPERATION_FAILED", "Warning", "The cache is disabled because the backup operation to flash memory failed."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_RESTORE_OPERATION_FAILED", "Warning", "The cache is disabled because the restore operation from flash memory failed."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_HARDWARE_FAILURE", "Warning", "The cache is disabled because a flash memory or backup power source hardware failure has been detected."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_CAPACITOR_CHARGE_FAILED", "Warning", "The cache is disabled because the backup power source has failed to charge to an acceptable level."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_INCOMPATIBLE_CACHE_MODULE", "Warning", "The cache is disabled because an incompatible cache module is being used."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_CHARGER_FAILED", "Warning", "The cache is disabled because the charger circuit on the flash-backed write cache module has failed."},
    {"ATTR_VALUE_CACHE_STATE_ERROR_POSSIBLE_DATA_LOSS_FROM_LOW_BATT", "Warning", "The cache detected a possible data loss from backup power source with low charge."},
    {"ATTR_VALUE_CACHE_STATE_ERROR_DETECTED_RUN_KVR", "Warning", "An unknown cache error was detected."},
    {"ATTR_VALUE_CACHE_STATE_VALID_DATA_FOUND_IN_CACHE", "Warning", "This controller had valid data stored in its power-backed write cache the last time it was reset or was powered up.  This indicates that the system may not have been shut down gracefully.  The array controller has automatically written, or has attempted to write, this data to the drives.  This message will continue to be displayed until the next reset or power-cycle of the array controller."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_MODULE_NOT_SUPPORTED_BY_FIRMWARE", "Warning", "This controller's firmware is not backward compatible with the cache module revision."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_EXCESSIVE_ECC_ERRORS", "Warning", "The cache has been disabled due to a large number of ECC errors detected."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_EXCESSIVE_ECC_ERRORS_AT_POST", "Warning", "The cache has been disabled due to a large number of ECC errors detected while testing the cache during POST."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_ACCEL_BOARD_NOT_ATTACHED", "Warning", "The cache is disabled because the cache module is not attached."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_UNSUPPORTED_BATTERIES", "Warning", "The cache is disabled because one or more attached backup power sources are not supported by the currently running firmware."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_NOT_ENOUGH_BATTERIES", "Warning", "The cache is disabled because there are not enough backup power sources attached to the controller to ensure write-cache will be held without power for the required time period."},
    {"ATTR_VALUE_CACHE_STATE_DEGRADED_MODULE_RUNNING_AT_FAILSAFE_SPEED", "Warning", "The cache module is degraded and operating at failsafe speed."},
    {"ATTR_VALUE_CACHE_STATE_DISABLED_CABLE_ERROR", "Warning", "The cache module is disabled due to a cable error from the Zenta Storage backup power source."},
};
// clang-format on

// The single-literal rows of the later controller stages: (conditions, severity, message).
// clang-format off
const std::vector<std::tuple<Texts, const char *, std::string>> POWER_MODE_ROWS = {
    {{{"ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE", "ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE"}}, "Warning", "The controller has crossed a critical temperature threshold and performance has been reduced to prevent damaging components."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE", "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE"}}, "Info", "A new power mode was configured."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE", "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE"}}, "Info", "Drive configuration has changed while using configuration based power settings."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_NO_REASON"}}, "Info", "The controller's configured power mode requires a reboot."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_POWER_SAVINGS"}}, "Info", "A reboot will enable additional power savings."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_REQUIRED_PERFORMANCE"}}, "Info", "A reboot will enhance the controller's performance."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_NO_REASON"}}, "Info", "The controller's configured power mode requires a cold boot."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_POWER_SAVINGS"}}, "Info", "A cold boot will enable additional power savings."},
    {{{"ATTR_NAME_POWER_MODE_WARNING_REBOOT", "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE"}}, "Info", "A cold boot will enhance the controller's performance."},
    {{{"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_HBA"}, {"ATTR_NAME_HBA_MODE_ENABLED", "ATTR_VALUE_HBA_MODE_ENABLED_FALSE"}}, "Warning", "The controller is in HBA Mode. Rebooting will enable RAID Mode."},
    {{{"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY"}, {"ATTR_NAME_HBA_MODE_ENABLED", "ATTR_VALUE_HBA_MODE_ENABLED_TRUE"}}, "Warning", "The controller is in RAID Mode. Rebooting will enable HBA Mode."},
};
// A row here is the set of attributes that must hold, the severity and the text.
// ControllerStagesTogether picks rows 0, 3 and 15 to 19 by index, so inserting a row in the middle
// would silently point it at other messages. Row 15 uses a status value the rule table does not
// know and holds the text expected for such values. Row 16 is the one row of this table with two
// conditions.
const std::vector<std::tuple<Texts, const char *, std::string>> CONFIGURATION_ROWS = {
    {{{"ATTR_NAME_FLASH_MEMORY_DETACHED", "ATTR_VALUE_FLASH_MEMORY_DETACHED_TRUE"}}, "Warning", "Cache Module flash memory is not installed. Unsupported Configuration: Cache Module functionality is limited. Action: Install the flash memory to remove these limitations."},
    {{{"ATTR_NAME_NVRAM_CHECKSUM_STATUS", "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_NO_BOARD_ID"}}, "Warning", "NVRAM Error: Board ID could not be read (Read-Only Table failed checksum test). Unrecoverable error."},
    {{{"ATTR_NAME_NVRAM_CHECKSUM_STATUS", "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_USING_BACKUP"}}, "Warning", "NVRAM Error: Bootstrap NVRAM image failed checksum test, but a backup image was found and successfully restored. A system restart is needed."},
    {{{"ATTR_NAME_NVRAM_CHECKSUM_STATUS", "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_FAILED"}}, "Critical", "NVRAM Error: Bootstrap NVRAM image failed checksum test and could not be restored. This error may or may not be recoverable. A firmware update might be able to correct the error."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_CONFIG"}}, "Warning", "The array controller has an unsupported configuration. You may reconfigure the controller, but the existing configuration and data will be overwritten and potentially lost."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_VOLUMES_REACHED"}}, "Warning", "The array controller contains more logical drives than are supported in the current configuration. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_PDRIVES_REACHED"}}, "Warning", "The array controller has a configuration that requires more physical drives than are currently supported. You may reconfigure the controller, but the existing configuration and data will be overwritten and potentially lost."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_NOT_BACKWARDS_COMPATIBLE"}}, "Warning", "The array controller contains a volume that was created with a different version of controller firmware and is not backward-compatible with the current version of firmware. You may reconfigure the controller, but the existing configuration and data will be overwritten and potentially lost."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_PARITY_RAID"}}, "Warning", "The array controller contains one or more logical drives with a RAID level that is not supported in the current configuration. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_EXPANDER_FOUND_ON_ZMR"}}, "Warning", "The array controller is connected to a SAS expander which is not supported due to a missing cache module, out of date firmware, or unsupported configuration. Access to the storage may be disabled. If access to the storage is available, making any configuration change will lead to potential data loss on those logical drives."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_EXCEEDED_ZMR_MAX_VOLUMES"}}, "Warning", "The array controller is operating without a cache module and contains more logical drives than are supported in the current configuration. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_VOLUME_POS_ON_ZMR"}}, "Warning", "The array controller is operating without a cache module and has a bad volume position. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_ZMR_RAID"}}, "Warning", "The array controller is operating without a cache module and contains one or more logical drives with a RAID level that is not supported in the current configuration. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_BAD_DRIVE_INDEX_ON_ZMR"}}, "Warning", "The array controller is operating without a cache module and has an invalid physical drive connection. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_REDUNDANT_PATHS_NOT_SUPPORTED"}}, "Warning", "The array controller contains redundant connections to one or more physical drives that are not supported in the current configuration."},
    {{{"ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS", "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_SOMETHING_NEW"}}, "Warning", "The array controller has an unknown disabled configuration status message. Any configuration command (e.g. logical drive creation, array expansion, etc.) or modification to the controller will result in the loss of all existing data on the disabled volume(s)."},
    {{{"ATTR_NAME_QUORIN_CACHE_SUPPORTED", "ATTR_VALUE_QUORIN_CACHE_SUPPORTED_TRUE"}, {"ATTR_NAME_QUORIN_CACHE_INSTALLED", "ATTR_VALUE_QUORIN_CACHE_INSTALLED_FALSE"}}, "Warning", "This controller supports optional write cache but none was detected. Adding write cache will improve performance and enable the creation of RAID 5 volumes."},
    {{{"ATTR_NAME_CONTROLLER_HAS_R5_WITHOUT_CACHE", "ATTR_VALUE_CONTROLLER_HAS_R5_WITHOUT_CACHE_TRUE"}}, "Warning", "RAID 5 Logical Volume detected without a cache module. Performance will be degraded."},
    {{{"ATTR_NAME_SPLITCACHE_READ_ALLOCATION_ERROR", "ATTR_VALUE_SPLITCACHE_READ_ALLOCATION_ERROR_TRUE"}}, "Warning", "Array Controller read cache was configured for this controller, but the system was unable to allocate the requested system memory. The read cache memory is set to 0MB."},
    {{{"ATTR_NAME_SSD_CACHING_NOBATTERY_WARNING", "ATTR_VALUE_SSD_CACHING_NOBATTERY_WARNING_TRUE"}}, "Warning", "Missing or failed backup power source. A ZentaCache with write-back cache write policy has been detected with No Battery Write Cache enabled. To prevent data loss caused by a power outage, connect a backup power source as soon as possible."},
};
// Row 0 needs two attributes together, a password that is set and encryption that is off; the near
// misses in ControllerLiteralRows drop one of them at a time. Rows 1, 2, 9 and 10 are read by
// index in ControllerStagesTogether, so their positions must stay. Three rows share one attribute
// and differ in its value, and thus cannot hold on the same controller.
const std::vector<std::tuple<Texts, const char *, std::string>> ENCRYPTION_ROWS = {
    {{{"ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET", "ATTR_VALUE_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET_TRUE"}, {"ATTR_NAME_ENCRYPTION_ENABLED", "ATTR_VALUE_ENCRYPTION_ENABLED_FALSE"}}, "Warning", "Encryption is disabled for the array controller."},
    {{{"ATTR_NAME_ENCRYPTION_SELFTEST_STATUS", "ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_FAILED"}}, "Critical", "The array controller failed ASIC encryption self tests."},
    {{{"ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS", "ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_FAILED"}}, "Critical", "The array controller failed to detect CSP NVRAM"},
    {{{"ATTR_NAME_ENCRYPTION_RTC_SRAM_STATUS", "ATTR_VALUE_ENCRYPTION_RTC_SRAM_STATUS_FAILED"}}, "Critical", "The array controller failed to detect RTC SRAM."},
    {{{"ATTR_NAME_ENCRYPTION_REASON_RTF", "ATTR_VALUE_ENCRYPTION_REASON_RTF_CORRUPT_CSP_NVRAM"}}, "Critical", "The array controller has corrupted CSP NVRAM."},
    {{{"ATTR_NAME_ENCRYPTION_LDRIVES_DISABLED_BAD_BOOT_PASSWORD", "ATTR_VALUE_ENCRYPTION_LDRIVES_DISABLED_BAD_BOOT_PASSWORD_TRUE"}}, "Critical", "Encrypted logical drives are disabled because the controller password did not match."},
    {{{"ATTR_NAME_ENCRYPTION_LDRIVES_DISABLED_IKEK_MISMATCH", "ATTR_VALUE_ENCRYPTION_LDRIVES_DISABLED_IKEK_MISMATCH_TRUE"}}, "Critical", "Encrypted logical drives are disabled due to master key mismatch."},
    {{{"ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY", "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_NOT_FOUND"}}, "Critical", "The remote key manager indicated that the key manager was not found."},
    {{{"ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY", "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_CONNECTION_ERROR"}}, "Critical", "The key was not obtained from the remotes key manager because of a connection error."},
    {{{"ATTR_NAME_ENCRYPTION_HAS_SUSPENDED_BOOT_PASSWORD", "ATTR_VALUE_ENCRYPTION_HAS_SUSPENDED_BOOT_PASSWORD_TRUE"}}, "Warning", "The controller password is suspended."},
    {{{"ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED", "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE"}}, "Warning", "The controller is locked because a valid password has not been entered."},
    {{{"ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY", "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_NEEDED_BUT_NOT_REQUESTED"}}, "Warning", "The key is needed but has not been requested from the remote key manager."},
};
// clang-format on

const std::string PORT_MODE_PENDING = "There are pending changes to the controller mode or port "
                                      "mode. A reboot is required for the changes to take effect.";
// Expected whenever an activation counts as running on a controller that supports it. The progress
// and delay texts are additions to this message and do not replace it, so a running activation can
// give one, two or three entries.
const std::string OFA_RUNNING = "Online Firmware Activation is in progress. Most of the "
                                "operations are not available during this time.";

// This is the only message whose presence depends on counting logical drives below the controller.
// ControllerCacheEligibleDrives derives when it is due.
const std::string CACHE_NOT_ENABLED =
    "The cache for this controller is not enabled for any eligible logical drive.";
const std::string CACHE_TEMPORARILY = "The cache is temporarily disabled.";
// Begins with the whole text of CACHE_TEMPORARILY and goes on from there. The two are
// alternatives, chosen by the disable code, and a comparison by prefix could not tell them apart;
// the tests compare complete keys.
const std::string CACHE_CLEARED =
    "The cache is temporarily disabled. The cache backup failure has been cleared, but the "
    "controller requires a reboot to complete the recovery process.";
// The recovery advice is independent of the cache status messages: it may stand alone or beside
// CACHE_TEMPORARILY. What decides it is whether the controller offers the recovery operation, as
// the test with RecoverCacheModule shows.
const std::string RECOVER_CACHE = "A cache backup failure has occurred. Please run the "
                                  "'Re-enable Cache Module' operation to enable the cache.";

// The bare text is the complete message when the controller has no lockup code attribute. With
// one, REMEDY follows, and between the two goes the code in hexadecimal if it is not zero.
const std::string LOCKUP = "Controller lockup error";
// Starts with the colon and a blank so that it can follow either LOCKUP or the closing bracket of
// the code. For 4660 the joined text begins "Controller lockup error (code: 1234h): Restart the
// server".
const std::string REMEDY =
    ": Restart the server and run a diagnostic report.  Install the latest version of controller "
    "firmware.  If the condition persists, the controller may need to be replaced or require "
    "service.";

// The type value a device carries selects the rule set that is applied to it. These names keep the
// tables below short; the comparison is exact, as the lower-case array type in the first test
// shows.
const char *const CONTROLLER = "ATTR_VALUE_TYPE_ARRAY_CONTROLLER";
const char *const FAILED_CONTROLLER = "ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER";
const char *const ENCLOSURE = "ATTR_VALUE_TYPE_STORAGE_ENCLOSURE";
const char *const ARRAY = "ATTR_VALUE_TYPE_ARRAY";
const char *const PHYSICAL = "ATTR_VALUE_TYPE_PHYSICAL_DRIVE";
// A separate type value with the same expectations as PHYSICAL: the table of drive cases is run
// once for each of the two, so a rule added to only one of their rule sets would show up as a
// failure in that run.
const char *const NON_RAID = "ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE";
const char *const LOGICAL = "ATTR_VALUE_TYPE_LOGICAL_DRIVE";

// One table row: a name for the failure trace, the attributes to put on a lone device and the
// complete map expected from it. An empty messages map is a real expectation, namely that nothing
// at all is reported. The name is a bare pointer, so its text has to outlive the row; literals and
// the constant tables above do.
struct Case {
    const char *name;
    Texts attributes;
    Expected messages;
};

// Builds a device without a parent or children. Rules that look up the tree or below the device
// find nothing there, which is why tests of such rules hang the result into a tree themselves.
WalkTest::WalkDevicePtr deviceWith(const std::string &type, const Texts &attributes) {
    WalkTest::WalkDevicePtr device = WalkTest::walkDevice(type, "D:1");
    // Texts is a map, so an attribute name can occur once in a case and is set in byte order of
    // the names. No case can depend on the order in which attributes were added.
    for (const auto &each : attributes)
        device->set(each.first, each.second);
    return device;
}

// Runs the rules on one device and returns everything they produced. The map starts empty, so the
// result holds only what this call added; the first test covers a map that already has entries.
Expected statusOf(const Core::DevicePtr &device) {
    Common::map<std::string, std::string> messages;
    PLN::analyzeDeviceStatus(device, messages);
    Expected all;
    // Copies entry by entry into a std::map, which gtest can compare and print as a whole. A
    // failing EXPECT_EQ then shows both complete sets of messages and not just a differing size.
    for (Common::map<std::string, std::string>::iterator it = messages.begin();
         it != messages.end(); ++it)
        all[it->first] = it->second;
    return all;
}

// Runs each case on a device of its own, so no attribute of one row can leak into the next. The
// expectation does not stop the loop, and one run reports all rows that fail.
void expectCases(const std::string &type, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        // Adds the row's name to any failure inside this pass of the loop. Without it a failure
        // would show two maps but not the row they came from, since all rows share one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.messages, statusOf(deviceWith(type, c.attributes)));
    }
}

} // namespace

// Devices without a rule set, or without a type, add nothing, and entries
// the caller had stay as they were; a produced text replaces the value of
// an equal key.
TEST(StatusRules, OtherTypesAddNothingAndEarlierEntriesStay) {
    // Types that must yield nothing even with a failed status. That status is chosen because it
    // does yield AR_R1A on a real array; the lower-case spelling of the array type therefore
    // proves that types are matched by exact letter case and not merely that the attribute is
    // harmless.
    for (const char *type :
         {"", "ATTR_VALUE_TYPE_PORT", "ATTR_VALUE_TYPE_HBA", "attr_value_type_array"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(Expected(),
                  statusOf(deviceWith(type, {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"}})));
    }
    // A null device pointer is an accepted input and gives an empty result, so callers need no
    // check of their own before asking for the status.
    EXPECT_EQ(Expected(), statusOf(Core::DevicePtr()));

    Common::map<std::string, std::string> messages;
    // Two entries are placed before the call: one whose text no rule makes, and one whose text the
    // failed array is about to make with another severity. Together they separate "keeps what was
    // there" from "overwrites on an equal key".
    messages["Earlier"] = "Info";
    messages[AR_R1A] = "Info";
    PLN::analyzeDeviceStatus(deviceWith(ARRAY, {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"}}),
                             messages);
    // The count stays at two because the array's message falls on the existing key. Three would
    // mean that the text differed from AR_R1A, one that the map had been cleared.
    EXPECT_EQ(2u, messages.size());
    EXPECT_EQ("Info", messages["Earlier"]);
    // The value changed from "Info" to "Critical", so the rules assign to the key. A plain insert
    // would have kept the caller's older severity and shown a failed array as mere information.
    EXPECT_EQ("Critical", messages[AR_R1A]);
}

// The lists enter the map Critical, then Warning, then Info: repeated texts
// are one entry, a text with two severities keeps the later, the walk is in
// byte order of the texts, and unknown severities are dropped.
TEST(StatusRules, ListsMergeIntoTheMap) {
    // Feeds the lists in mixed order, to show that the order of the add calls does not decide the
    // outcome; the severity does. After the calls the critical texts are b and c, the warnings a
    // and c, the infos B and b.
    PLN::StatusMessageLists lists;
    PLN::addStatusMessage(lists, "b", "Critical");
    PLN::addStatusMessage(lists, "a", "Warning");
    PLN::addStatusMessage(lists, "a", "Warning");
    // The text c is added as Critical and then as Warning. Both lists keep it, and since the
    // warnings enter the map later, it ends as Warning. The text b goes the same way from Critical
    // to Info, skipping the middle list.
    PLN::addStatusMessage(lists, "c", "Critical");
    PLN::addStatusMessage(lists, "c", "Warning");
    PLN::addStatusMessage(lists, "B", "Info");
    PLN::addStatusMessage(lists, "b", "Info");
    // Severity names are matched with their capital letter. This entry goes to no list and
    // vanishes without an error, so a misspelt severity in a caller would lose its message
    // silently; the missing d in the final result shows it.
    PLN::addStatusMessage(lists, "d", "critical");
    PLN::addStatusMessage(lists, "e", "");
    Common::map<std::string, std::string> messages;
    // An entry from before the merge, with a key that none of the lists holds. It has to survive
    // and take its place in the order, between B and a.
    messages["Z"] = "Warning";
    PLN::enterStatusMessages(lists, messages);
    // The map is walked into a vector because the order of the walk is part of the expectation.
    // Comparing two maps would show equal content but say nothing about the order in which a
    // reader of the map sees the messages.
    std::vector<std::pair<std::string, std::string>> walked;
    for (Common::map<std::string, std::string>::iterator it = messages.begin();
         it != messages.end(); ++it)
        walked.push_back({it->first, it->second});
    // Upper-case letters have lower byte values than lower-case ones, so B and Z come before a, b
    // and c. An ordering that ignores letter case would give a, b, B, c, Z and fail here.
    EXPECT_EQ(
        (std::vector<std::pair<std::string, std::string>>{
            {"B", "Info"}, {"Z", "Warning"}, {"a", "Warning"}, {"b", "Info"}, {"c", "Warning"}}),
        walked);
}

// No rule table gives one text two severities, so no Critical can be shown
// as a lesser one by the merge; texts shared between sets share a severity.
TEST(StatusRules, NoTextHasTwoSeverities) {
    // Remembers the first severity met for each text across all rule sets, not per set. A text may
    // be shared by several device types, and the merge knows only the text, so the agreement has
    // to hold over the whole of the tables.
    std::map<std::string, PLN::StatusSeverity> seen;
    std::size_t rows = 0;
    for (const PLN::StatusRuleSet &set : PLN::statusRuleSets()) {
        // A rule set may come without a table of chains, and then the pointer is null. It has no
        // rows to compare, and following the pointer would be undefined, so the set is passed over
        // before the loop below.
        if (set.chains == nullptr)
            continue;
        for (const PLN::StatusChain &chain : *set.chains)
            for (const PLN::StatusRule &rule : chain.rows) {
                // Counted for every row, repeated texts included, so the total is the number of
                // rows and not the number of distinct messages in seen.
                ++rows;
                // emplace leaves an existing entry alone and returns an iterator to it. For a text
                // met before, found.first therefore points at the severity stored first, and the
                // next line compares the current row with that; for a new text it compares the row
                // with itself and passes.
                auto found = seen.emplace(rule.message, rule.severity);
                EXPECT_TRUE(found.first->second == rule.severity) << rule.message;
            }
    }
    // Guards against a check that passes because it looked at too few rows, for instance when a
    // set has lost its chains. Whoever adds or removes a rule has to change this number as well.
    EXPECT_EQ(202u, rows) << "every row of the tables is counted";
}

// Exactly one message per failed controller; the lockup text in its three
// forms, the code read as a 16-bit number with sign and wrap.
TEST(StatusRules, FailedController) {
    // The codes trace the reading of the number: 4660 is 1234 in hexadecimal, and 255 is padded to
    // four digits as 00FF, a leading blank being allowed. Minus one and 65535 share the bit
    // pattern FFFF. 65536 needs a seventeenth bit; its lower sixteen are zero, so it gives the
    // same text as code 0. A text without digits also counts as zero. The attribute's presence
    // still matters: code 0 brings the remedy, no code does not. For any status but the lockup
    // one, the code is not read, as the row with code 7 shows.
    expectCases(
        FAILED_CONTROLLER,
        {
            {"no code",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"}},
             {{LOCKUP, "Critical"}}},
            {"code 0",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "0"}},
             {{LOCKUP + REMEDY, "Critical"}}},
            {"code without digits",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "none"}},
             {{LOCKUP + REMEDY, "Critical"}}},
            {"code 4660",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "4660"}},
             {{LOCKUP + " (code: 1234h)" + REMEDY, "Critical"}}},
            {"code 255",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", " 255"}},
             {{LOCKUP + " (code: 00FFh)" + REMEDY, "Critical"}}},
            {"code 65535",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "65535"}},
             {{LOCKUP + " (code: FFFFh)" + REMEDY, "Critical"}}},
            {"code -1",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "-1"}},
             {{LOCKUP + " (code: FFFFh)" + REMEDY, "Critical"}}},
            {"code 65536 wraps to 0",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_LOCKED_UP"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "65536"}},
             {{LOCKUP + REMEDY, "Critical"}}},
            {"driver conflict",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_SYS_PQI_DRIVER_CONFLICT"}},
             {{FC_R1B, "Critical"}}},
            {"missing node",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_MISSING_NODE"}},
             {{FC_R1C, "Critical"}}},
            {"communication",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_COMMUNICATION_FAILED"}},
             {{FC_R1D, "Critical"}}},
            // The system refused the controller's node: the refusal's
            // warning, not a fault of the controller.
            {"access denied",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_ACCESS_DENIED"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_NODE", "/dev/sg1"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_DENIED_ERROR", "Operation not permitted"}},
             {{"The system refused access to /dev/sg1 (Operation not permitted); the "
               "report may lack what lies behind it.",
               "Warning"}}},
            {"offline",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OFFLINE"}},
             {{FC_R1E, "Critical"}}},
            {"power off",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_POWEROFF"}},
             {{FC_R1F, "Critical"}}},
            {"unknown, code ignored",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_UNKNOWN"},
              {"ATTR_NAME_FAILED_ARRAY_CONTROLLER_LOCKUP_CODE", "7"}},
             {{FC_R1G, "Critical"}}},
            {"no status", {}, {}},
        });
}

// An enclosure is judged by four attributes that do not influence each other: cabling or path,
// power supply, temperature and fans. Each contributes one message at most, so the largest result
// is four entries.
TEST(StatusRules, StorageEnclosure) {
    // The rows first try single values, then combinations. The row with critical temperature and
    // degraded fan mixes two severities in one result, which shows that a Critical message does
    // not hold back a lesser one from another attribute. The healthy row carries three attributes
    // with good values and expects nothing, so the mere presence of an attribute is not enough.
    expectCases(
        ENCLOSURE,
        {
            {"cabling",
             {{"ATTR_NAME_MULTI_DOMAIN_STATUS",
               "ATTR_VALUE_MULTI_DOMAIN_STATUS_CABLING_NOT_RECOMMENDED"}},
             {{EN_R1A, "Warning"}}},
            {"path",
             {{"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"}},
             {{EN_R1B, "Warning"}}},
            {"power supply",
             {{"ATTR_NAME_POWER_SUPPLY_STATUS",
               "ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED"}},
             {{EN_R2, "Warning"}}},
            {"hot",
             {{"ATTR_NAME_TEMPERATURE_STATUS", "ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION"}},
             {{EN_R3B, "Warning"}}},
            {"fan failed",
             {{"ATTR_NAME_FAN_STATUS", "ATTR_VALUE_FAN_STATUS_FAILURE"}},
             {{EN_R4A, "Critical"}}},
            {"critical temperature and degraded fan",
             {{"ATTR_NAME_TEMPERATURE_STATUS", "ATTR_VALUE_TEMPERATURE_STATUS_CRITICAL_CONDITION"},
              {"ATTR_NAME_FAN_STATUS", "ATTR_VALUE_FAN_STATUS_DEGRADED"}},
             {{EN_R3A, "Critical"}, {EN_R4B, "Warning"}}},
            {"all four",
             {{"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"},
              {"ATTR_NAME_POWER_SUPPLY_STATUS",
               "ATTR_VALUE_POWER_SUPPLY_STATUS_REDUNDANT_DEGRADED"},
              {"ATTR_NAME_TEMPERATURE_STATUS", "ATTR_VALUE_TEMPERATURE_STATUS_WARNING_CONDITION"},
              {"ATTR_NAME_FAN_STATUS", "ATTR_VALUE_FAN_STATUS_DEGRADED"}},
             {{EN_R1B, "Warning"}, {EN_R2, "Warning"}, {EN_R3B, "Warning"}, {EN_R4B, "Warning"}}},
            {"healthy",
             {{"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_OK"},
              {"ATTR_NAME_FAN_STATUS", "ATTR_VALUE_FAN_STATUS_OK"},
              {"ATTR_NAME_TEMPERATURE_STATUS", "ATTR_VALUE_TEMPERATURE_STATUS_OK"}},
             {}},
        });
}

// Three stages add up for an array: its status, its free-space gaps and its path state. The array
// type and the alignment flag form a further chain in which the first match wins, so these two can
// give only one message between them.
TEST(StatusRules, Array) {
    // The three rows named "unaligned suppressed" set the alignment flag and still expect the text
    // of the split mirror type alone. The row with the data type sets the same flag and gets
    // AR_R4D, which shows that the flag works once no earlier row of the chain has matched. Two
    // independent rules in place of the chain would give two messages for a split mirror array.
    expectCases(
        ARRAY,
        {
            {"failed with gaps and path failure",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"},
              {"ATTR_NAME_ARRAY_HAS_GAPS", "ATTR_VALUE_ARRAY_HAS_GAPS_TRUE"},
              {"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"}},
             {{AR_R1A, "Critical"}, {AR_R2, "Warning"}, {AR_R3, "Warning"}}},
            {"erasing",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HAS_ERASING_DRIVE"}},
             {{AR_R1B, "Warning"}}},
            {"initialising",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_HAS_INITIALIZING_LOGICAL_DRIVE"}},
             {{AR_R1C, "Info"}}},
            {"small spare",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL"}},
             {{AR_R1D, "Warning"}}},
            {"primary, unaligned suppressed",
             {{"ATTR_NAME_ARRAY_TYPE", "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY"},
              {"ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES",
               "ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE"}},
             {{AR_R4A, "Info"}}},
            {"backup, unaligned suppressed",
             {{"ATTR_NAME_ARRAY_TYPE", "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP"},
              {"ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES",
               "ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE"}},
             {{AR_R4B, "Info"}}},
            {"orphan, unaligned suppressed",
             {{"ATTR_NAME_ARRAY_TYPE", "ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"},
              {"ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES",
               "ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE"}},
             {{AR_R4C, "Warning"}}},
            {"unaligned",
             {{"ATTR_NAME_ARRAY_TYPE", "ATTR_VALUE_ARRAY_TYPE_DATA"},
              {"ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES",
               "ATTR_VALUE_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES_TRUE"}},
             {{AR_R4D, "Warning"}}},
            {"ok", {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}}, {}},
        });
}

// One case table for both drive types: a drive on an array controller and
// one behind a non-RAID adapter give the same messages.
TEST(StatusRules, PhysicalDriveStatusWearAndHealth) {
    // The status value that makes the erase status count. With any other status the erase status
    // is not read: the row "failed, erase not read" sets it to erasing on a failed drive and
    // expects PD_R1A alone.
    const std::string E = "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS";
    // In the wear rows the first match wins. The wearout flag beats everything and is the only
    // Warning of that chain; the others are Info. The 56-day flag together with 5 percent gives
    // PDW_R3B and with 2 percent PDW_R3C; without a percentage it gives PDW_R3D, and a percentage
    // without the flag gives PDW_R3E or PDW_R3F. The firmware text is composed: the model is
    // appended even if absent, leaving nothing after the colon, while the sentence on the required
    // version appears only when a revision is known.
    const std::vector<Case> cases = {
        {"ok", {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"}}, {}},
        {"failed, erase not read",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED"},
          {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ERASING"}},
         {{PD_R1A, "Critical"}}},
        {"failed through predictive spare activation",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_FAILED_DUE_TO_PSA"}},
         {{PD_R1A, "Critical"}}},
        {"transient data drive, no failure",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_TRANSIENT_DATA_DRIVE"}},
         {}},
        {"erasing",
         {{"ATTR_NAME_STATUS", E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ERASING"}},
         {{PD_R1B, "Warning"}}},
        {"queued",
         {{"ATTR_NAME_STATUS", E},
          {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE"}},
         {{PD_R1C, "Warning"}}},
        {"completed",
         {{"ATTR_NAME_STATUS", E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_COMPLETED"}},
         {{PD_R1D, "Warning"}}},
        {"aborted",
         {{"ATTR_NAME_STATUS", E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ABORTED"}},
         {{PD_R1E, "Warning"}}},
        {"erase failed",
         {{"ATTR_NAME_STATUS", E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_FAILED"}},
         {{PD_R1F, "Warning"}}},
        {"sanitize failed",
         {{"ATTR_NAME_STATUS", E},
          {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_SANITIZE_FAILED"}},
         {{PD_R1G, "Warning"}}},
        {"restricted sanitize failed",
         {{"ATTR_NAME_STATUS", E},
          {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_RESTRICTED_SANITIZE_FAILED"}},
         {{PD_R1H, "Warning"}}},
        {"erase status absent", {{"ATTR_NAME_STATUS", E}}, {{PD_R1I, "Warning"}}},
        {"erase status other",
         {{"ATTR_NAME_STATUS", E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_NONE"}},
         {{PD_R1I, "Warning"}}},
        {"not supported",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_SUPPORTED"}},
         {{PD_R1J, "Critical"}}},
        {"predictive",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_PREDICTIVE_FAILURE"}},
         {{PD_R1K, "Warning"}}},
        {"rebuilding",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_REBUILDING"}},
         {{PD_R1L, "Warning"}}},
        {"size not valid",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_SIZE_NOT_VALID"}},
         {{PD_R1M, "Warning"}}},
        {"wearout wins",
         {{"ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
           "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE"},
          {"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"},
          {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
           "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}},
         {{PDW_R3A, "Warning"}}},
        {"56 days and 5 %",
         {{"ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT",
           "ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE"},
          {"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"},
          {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
           "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}},
         {{PDW_R3B, "Info"}}},
        {"56 days and 2 %",
         {{"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"},
          {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
           "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT"}},
         {{PDW_R3C, "Info"}}},
        {"56 days alone",
         {{"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_TRUE"},
          {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
           "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_NONE"}},
         {{PDW_R3D, "Info"}}},
        {"5 % alone",
         {{"ATTR_NAME_EXINFO_HAS_56DAY_WARNING", "ATTR_VALUE_EXINFO_HAS_56DAY_WARNING_FALSE"},
          {"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
           "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_5PERCENT"}},
         {{PDW_R3E, "Info"}}},
        {"2 % alone",
         {{"ATTR_NAME_EXINFO_HAS_UTILIZATION_WARNING",
           "ATTR_VALUE_EXINFO_HAS_UTILIZATION_WARNING_2PERCENT"}},
         {{PDW_R3F, "Info"}}},
        {"every independent flag",
         {{"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"},
          {"ATTR_NAME_UNSUPPORTED_CONFIG_MEMBER", "ATTR_VALUE_UNSUPPORTED_CONFIG_MEMBER_TRUE"},
          {"ATTR_NAME_EXINFO_LOG_FULL", "ATTR_VALUE_EXINFO_LOG_FULL_TRUE"},
          {"ATTR_NAME_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD",
           "ATTR_VALUE_WARNING_AVAILABLE_SPARE_SPACE_BELOW_THRESHOLD_TRUE"},
          {"ATTR_NAME_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD",
           "ATTR_VALUE_WARNING_TEMPERATURE_EXCEEDED_CRITICAL_THRESHOLD_TRUE"},
          {"ATTR_NAME_WARNING_DEVICE_RELIABILITY_DEGRADED",
           "ATTR_VALUE_WARNING_DEVICE_RELIABILITY_DEGRADED_TRUE"},
          {"ATTR_NAME_WARNING_MEDIA_IN_READ_ONLY_MODE",
           "ATTR_VALUE_WARNING_MEDIA_IN_READ_ONLY_MODE_TRUE"},
          {"ATTR_NAME_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED",
           "ATTR_VALUE_WARNING_VOLATILE_MEMORY_BACKUP_DEVICE_FAILED_TRUE"}},
         {{PDW_R1, "Warning"},
          {PDW_R2, "Warning"},
          {PDW_R4, "Warning"},
          {PDW_R5, "Warning"},
          {PDW_R6, "Warning"},
          {PDW_R7, "Warning"},
          {PDW_R8, "Warning"},
          {PDW_R9, "Warning"}}},
        {"path ok", {{"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_OK"}}, {}},
        {"firmware with revision",
         {{"ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE", "ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE"},
          {"ATTR_NAME_DRIVE_MODEL", "KR 1200"},
          {"ATTR_NAME_MIN_GOOD_FIRMWARE_REVISION", "HPD4"}},
         {{"Firmware update recommended. Drive model: KR 1200. Minimum required firmware version: "
           "HPD4",
           "Warning"}}},
        {"firmware without revision",
         {{"ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE", "ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE"},
          {"ATTR_NAME_DRIVE_MODEL", "KR 1200"}},
         {{"Firmware update recommended. Drive model: KR 1200", "Warning"}}},
        {"firmware without model",
         {{"ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE", "ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_TRUE"}},
         {{"Firmware update recommended. Drive model: ", "Warning"}}},
        {"firmware not needed",
         {{"ATTR_NAME_DRIVE_REQUIRES_FW_UPDATE", "ATTR_VALUE_DRIVE_REQUIRES_FW_UPDATE_FALSE"},
          {"ATTR_NAME_DRIVE_MODEL", "KR 1200"}},
         {}},
        {"masked and drive keys",
         {{"ATTR_NAME_MASKED_FROM_HBA_HAS_RIS", "ATTR_VALUE_MASKED_FROM_HBA_HAS_RIS_TRUE"},
          {"ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY",
           "ATTR_VALUE_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY_TRUE"},
          {"ATTR_NAME_ENCRYPTION_UNABLE_TO_DECRYPT_KEK",
           "ATTR_VALUE_ENCRYPTION_UNABLE_TO_DECRYPT_KEK_TRUE"},
          {"ATTR_NAME_ENCRYPTION_KEK_NOT_FOUND", "ATTR_VALUE_ENCRYPTION_KEK_NOT_FOUND_TRUE"},
          {"ATTR_NAME_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE",
           "ATTR_VALUE_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE_TRUE"}},
         {{PDA_R4, "Warning"},
          {PDA_R5, "Critical"},
          {PDA_R6, "Critical"},
          {PDA_R7, "Critical"},
          {PDA_R8, "Critical"}}},
        {"sanitize locks",
         {{"ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_ERROR",
           "ATTR_VALUE_SANITIZE_LOCK_ANTIFREEZE_ERROR_TRUE"},
          {"ATTR_NAME_SANITIZE_LOCK_FREEZE_ERROR", "ATTR_VALUE_SANITIZE_LOCK_FREEZE_ERROR_TRUE"}},
         {{PDA_R9, "Warning"}, {PDA_R10, "Warning"}}},
        {"sanitize lock false",
         {{"ATTR_NAME_SANITIZE_LOCK_FREEZE_ERROR", "ATTR_VALUE_SANITIZE_LOCK_FREEZE_ERROR_FALSE"}},
         {}},
        {"authentication without a maker controller",
         {{"ATTR_NAME_DRIVE_AUTHENTICATION_STATUS", "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"},
          {"ATTR_NAME_CARRIER_AUTHENTICATION_STATUS",
           "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL"}},
         {}},
    };
    // The drives here stand alone, without a controller above them. That is why the last row, with
    // both authentications failed, expects nothing; the same attributes under a suitable
    // controller give two messages in the next test.
    expectCases(PHYSICAL, cases);
    expectCases(NON_RAID, cases);
}

// Authentication failures count only under a controller whose vendor id is
// the maker's, in its exact form.
TEST(StatusRules, PhysicalDriveAuthenticationUnderTheMakersController) {
    // The names D and C keep the rows below readable: D is the attribute for the authentication of
    // the drive, C the one for its carrier. They are judged separately, so one drive can fail both
    // and get two messages.
    const std::string D = "ATTR_NAME_DRIVE_AUTHENTICATION_STATUS";
    const std::string C = "ATTR_NAME_CARRIER_AUTHENTICATION_STATUS";
    // One row joins the vendor id of a controller with the attributes of a drive below it. The
    // drive's own attributes stay the same in several rows while the vendor changes, which pins
    // the difference in the result to the controller.
    struct Row {
        const char *vendor; // null: the controller has none
        Texts drive;
        Expected messages;
    };
    // Two vendor names are accepted. Trailing blanks, as in the first row, do not matter, but
    // letter case does, and a longer text that merely begins with an accepted name is refused. The
    // fourth row has good values in both attributes and an accepted vendor, so the vendor alone
    // produces no message. The last row has no vendor id at all and counts as a foreign
    // controller.
    const std::vector<Row> rows = {
        {"Varnis  ", {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"}}, {{PDA_R1A, "Warning"}}},
        {"Norvik",
         {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT0"}},
         {{PDA_R1B, "Warning"}}},
        {"Varnis",
         {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT1"}},
         {{PDA_R1C, "Warning"}}},
        {"Varnis",
         {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_OK"},
          {C, "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK"}},
         {}},
        {"Varnis",
         {{C, "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NO_COMMUNICATION"}},
         {{PDA_R2A, "Warning"}}},
        {"Varnis",
         {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"},
          {C, "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL"}},
         {{PDA_R1A, "Warning"}, {PDA_R2B, "Warning"}}},
        {"VARNIS", {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"}}, {}},
        {"norvik", {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"}}, {}},
        {"Norvik Array", {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"}}, {}},
        {nullptr, {{D, "ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL"}}, {}},
    };
    for (const Row &row : rows) {
        // The pointer may be null for the row without a vendor, so a text is put in its place for
        // the trace. Rows with the same vendor share a trace, and the printed maps then tell them
        // apart.
        SCOPED_TRACE(row.vendor == nullptr ? "no vendor id" : row.vendor);
        // A new tree for each row, so that no controller or vendor id from an earlier row can be
        // found by the walk upwards. The raw object is turned into a shared pointer at once, and
        // the tree is built below that pointer.
        Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
        WalkTest::WalkDevicePtr controller =
            WalkTest::under(root, WalkTest::walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "AC:1"));
        // The name marks this device as the owning controller. The search upwards looks for the
        // attribute, not for the device type; without it the walk would go on to the root, which
        // has no vendor id here, and every expected message would be missing.
        controller->set("ATTR_NAME_CONTROLLER_NAME", "ATTR_VALUE_CONTROLLER_NAME_KR8");
        // Set only when the row has one, because an absent attribute is the case to be tested and
        // a null pointer is no text to store.
        if (row.vendor != nullptr)
            controller->set("ATTR_NAME_CONTROLLER_VENDOR_ID", row.vendor);
        // A port stands between controller and drive, so the vendor id is two levels above the
        // device being judged. A rule that looked only at the direct parent would find the port,
        // which carries no vendor id.
        WalkTest::WalkDevicePtr port =
            WalkTest::under(controller, WalkTest::walkDevice("ATTR_VALUE_TYPE_PORT", "P:1"));
        // The drive is hung into the tree first and judged afterwards. under hands back the device
        // it placed, which lets the call be nested; judging the drive before placing it would
        // always give an empty map here.
        EXPECT_EQ(row.messages, statusOf(WalkTest::under(port, deviceWith(PHYSICAL, row.drive))));
    }
}

// The owning controller: the device itself, its nearest ancestor with the
// controller name, or the top of the tree; the vendor test reads that one.
TEST(StatusRules, OwningControllerAndVendor) {
    namespace PS = OSTRAPERSONALITY;
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    // The root gets an accepted vendor id but no controller name. It can therefore be reached only
    // as the top of the tree, and a true answer for a device without a named controller must come
    // from here.
    root->addAttribute(Core::AttributePair("ATTR_NAME_CONTROLLER_VENDOR_ID",
                                           Core::AttributeValue(std::string("Varnis"))));
    WalkTest::WalkDevicePtr controller =
        WalkTest::under(root, WalkTest::walkDevice("ATTR_VALUE_TYPE_ARRAY_CONTROLLER", "AC:1"));
    controller->set("ATTR_NAME_CONTROLLER_NAME", "ATTR_VALUE_CONTROLLER_NAME_KR8");
    // The s suffix makes a string that contains the final zero byte; as a plain literal the text
    // would end before it. Tab, blank and zero byte around the name must all be ignored for the
    // vendor test on this controller to be true.
    controller->set("ATTR_NAME_CONTROLLER_VENDOR_ID", "\tNorvik \0"s);
    WalkTest::WalkDevicePtr drive =
        WalkTest::under(controller, WalkTest::walkDevice(PHYSICAL, "PD:1"));
    // The adapter has neither a controller name nor a vendor id, so the search passes it by. The
    // drive below it has no named controller on its way up, unlike the drive under AC:1.
    WalkTest::WalkDevicePtr adapter =
        WalkTest::under(root, WalkTest::walkDevice("ATTR_VALUE_TYPE_HBA", "H:1"));
    WalkTest::WalkDevicePtr loose =
        WalkTest::under(adapter, WalkTest::walkDevice(NON_RAID, "PD:2"));

    // Pointers are compared, not contents, so the very object in the tree has to come back. A copy
    // or another device with the same attributes would not pass.
    EXPECT_EQ(controller.get(), PS::findControllerAncestor(drive).get());
    // The search begins with the device itself: a controller is its own answer, and the walk does
    // not go on to the root, although the root also carries a vendor id.
    EXPECT_EQ(controller.get(), PS::findControllerAncestor(controller).get());
    // Nothing named lies between this drive and the top, so the result is the root and not null.
    // Callers that want a real controller cannot take a non-null result as proof that one was
    // found.
    EXPECT_EQ(root.get(), PS::findControllerAncestor(loose).get());
    EXPECT_EQ(root.get(), PS::findControllerAncestor(root).get());
    EXPECT_TRUE(PS::isOwnVendorController(drive));
    EXPECT_TRUE(PS::isOwnVendorController(controller));
    EXPECT_TRUE(PS::isOwnVendorController(loose)) << "the root's own vendor id decides";
    // Without a device there is no owner to ask, and the answer is false rather than a failure.
    // The status rules may thus ask before they know that there is a device.
    EXPECT_FALSE(PS::isOwnVendorController(Core::DevicePtr()));
    WalkTest::WalkDevicePtr alone = WalkTest::walkDevice(PHYSICAL, "PD:3");
    // The name makes this lone drive its own owning controller by the attribute rule. It has no
    // vendor id, so the vendor test that follows is false although an owner was found: the two
    // questions are separate.
    alone->set("ATTR_NAME_CONTROLLER_NAME", "ATTR_VALUE_CONTROLLER_NAME_KR8");
    EXPECT_EQ(alone.get(), PS::findControllerAncestor(alone).get());
    EXPECT_FALSE(PS::isOwnVendorController(alone));

    // A parent that is no shared device (a child of a loose device) ends
    // the walk where it is.
    WalkTest::WalkDevicePtr top = WalkTest::walkDevice("ATTR_VALUE_TYPE_HBA", "H:2");
    WalkTest::WalkDevicePtr below = WalkTest::under(top, WalkTest::walkDevice(PHYSICAL, "PD:4"));
    // The answer is the drive and not the adapter above it, since the walk cannot step to that
    // parent. Neither of the two has a vendor id, so the vendor test is false as well.
    EXPECT_EQ(below.get(), PS::findControllerAncestor(below).get());
    EXPECT_FALSE(PS::isOwnVendorController(below));
}

// Logical drives pass through several stages that add up: parity, status, state, visibility, type,
// alignment, keys, path and media errors. Within the parity stage and within the status stage one
// message at most is expected.
TEST(StatusRules, LogicalDrive) {
    const std::string P = "ATTR_NAME_PARITY_INITIALIZATION_STATUS";
    // The short names keep each row on few lines. P holds the progress of parity initialization, S
    // the status of the drive; most of the combined rows are about how these two work together.
    const std::string S = "ATTR_NAME_STATUS";
    // As with physical drives, this status opens a second choice by the erase status. The fallback
    // differs in kind: without an erase status the text is LD_R2L, queued gives LD_R2M and erasing
    // LD_R2N, which begins with other words than its neighbours.
    const std::string E = "ATTR_VALUE_STATUS_ERASE_IN_PROGRESS";
    // This value belongs to the state attribute, not to the status one. It stands for a single
    // finding that is expected to yield LD_R3 and LD_R5 together.
    const std::string LOCKUP_STATE = "ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP";
    // For rapid parity initialization the status and the presence of a parity attribute are both
    // needed: the status alone gives nothing, while even a parity value of completed lets LD_R1A
    // through. The status goes first, so a queued rapid initialization gives LD_R1B even though
    // the parity value says in progress. A hidden drive is reported unless its type is cache, and
    // a missing type counts as not cache. The orphan type adds its own message beside the hidden
    // one. Media errors count for the previous pass and for both passes alike.
    expectCases(
        LOGICAL,
        {
            {"rpi without parity status", {{S, "ATTR_VALUE_STATUS_RPI_IN_PROGRESS"}}, {}},
            {"rpi in progress",
             {{S, "ATTR_VALUE_STATUS_RPI_IN_PROGRESS"},
              {P, "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_COMPLETED"}},
             {{LD_R1A, "Warning"}}},
            {"rpi queued, parity in progress",
             {{S, "ATTR_VALUE_STATUS_RPI_QUEUED"},
              {P, "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS"}},
             {{LD_R1B, "Warning"}}},
            {"parity in progress",
             {{S, "ATTR_VALUE_STATUS_OK"},
              {P, "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS"}},
             {{LD_R1C, "Info"}}},
            {"failed, parity not started",
             {{S, "ATTR_VALUE_STATUS_FAILED"},
              {P, "ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED"}},
             {{LD_R1D, "Info"}, {LD_R2D, "Critical"}}},
            {"scsi id",
             {{S, "ATTR_VALUE_STATUS_DISABLED_FROM_SCSI_ID_CONFLICT"}},
             {{LD_R2A, "Critical"}}},
            {"interim recovery",
             {{S, "ATTR_VALUE_STATUS_INTERIM_RECOVERY"}},
             {{LD_R2H, "Warning"}}},
            {"erase, no erase status", {{S, E}}, {{LD_R2L, "Warning"}}},
            {"erase queued",
             {{S, E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE"}},
             {{LD_R2M, "Warning"}}},
            {"erasing",
             {{S, E}, {"ATTR_NAME_ERASE_STATUS", "ATTR_VALUE_ERASE_STATUS_ERASING"}},
             {{LD_R2N, "Warning"}}},
            {"rebuilding", {{S, "ATTR_VALUE_STATUS_RECOVERING"}}, {{LD_R2Q, "Warning"}}},
            {"encryption off",
             {{S, "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_ENCRYPTION_OFF"}},
             {{LD_R2S, "Critical"}}},
            {"without key",
             {{S, "ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_WITHOUT_KEY"}},
             {{LD_R2Y, "Info"}}},
            {"ok, unknown, case differs", {{S, "attr_value_status_failed"}}, {}},
            {"stripe lock-up: two texts",
             {{"ATTR_NAME_STATE", LOCKUP_STATE}},
             {{LD_R3, "Warning"}, {LD_R5, "Warning"}}},
            {"hidden cache drive",
             {{"ATTR_NAME_IS_VOLUME_HIDDEN", "ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE"},
              {"ATTR_NAME_LOGICAL_DRIVE_TYPE", "ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE"}},
             {}},
            {"hidden, no type",
             {{"ATTR_NAME_IS_VOLUME_HIDDEN", "ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE"}},
             {{LD_R6, "Info"}}},
            {"hidden orphan",
             {{"ATTR_NAME_IS_VOLUME_HIDDEN", "ATTR_VALUE_IS_VOLUME_HIDDEN_TRUE"},
              {"ATTR_NAME_LOGICAL_DRIVE_TYPE",
               "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN"}},
             {{LD_R6, "Info"}, {LD_R7, "Warning"}}},
            {"backup with primary",
             {{"ATTR_NAME_LOGICAL_DRIVE_TYPE",
               "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP"}},
             {}},
            {"unaligned, keys",
             {{"ATTR_NAME_ALIGNED", "ATTR_VALUE_ALIGNED_FALSE"},
              {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT",
               "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT_TRUE"},
              {"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE",
               "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_TRUE"}},
             {{LD_R8, "Warning"}, {LD_R9, "Warning"}, {LD_R10, "Warning"}}},
            {"volatile backup key",
             {{"ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE",
               "ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_TRUE"},
              {"ATTR_NAME_ALIGNED", "ATTR_VALUE_ALIGNED_TRUE"}},
             {}},
            {"failed with path failure and media errors",
             {{S, "ATTR_VALUE_STATUS_FAILED"},
              {"ATTR_NAME_MULTI_DOMAIN_STATUS", "ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE"},
              {"ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
               "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS"}},
             {{LD_R2D, "Critical"}, {LD_R4, "Warning"}, {LD_R11, "Warning"}}},
            {"media errors both passes",
             {{"ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
               "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES"}},
             {{LD_R11, "Warning"}}},
            {"no media errors",
             {{"ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR",
               "ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE"}},
             {}},
        });
    // The media error text has three lines.
    EXPECT_EQ(2, std::count(LD_R11.begin(), LD_R11.end(), '\n'));
}

// A not-OK controller gets the one Critical message of its state, or for a
// cache problem the message of its cache state (R1e the one Critical); no
// other status, no state of the table, or a near miss gives nothing.
TEST(StatusRules, ControllerStateAndCacheProblem) {
    // The controller status that opens the state stage. Rows without this exact value expect
    // nothing from the state, whatever the other attributes say.
    const std::string notOk = "ATTR_VALUE_STATUS_NOT_OK";
    // The one controller state that has no message of its own here. It hands the choice on to the
    // cache state, so the two tables above are read by the same stage but never for the same
    // state.
    const std::string problem = "ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM";
    std::vector<Case> cases;
    // Each row also sets a cache state that has a message in CACHE_REASONS. Only the message of
    // the controller state is expected, which proves that the cache state is not consulted unless
    // the state is the cache problem.
    for (const auto &row : CONTROLLER_STATES)
        cases.push_back({std::get<0>(row),
                         {{"ATTR_NAME_STATUS", notOk},
                          {"ATTR_NAME_CONTROLLER_STATE", std::get<0>(row)},
                          {"ATTR_NAME_CACHE_STATE", "ATTR_VALUE_CACHE_STATE_DISABLED_RUN_KVR"}},
                         {{std::get<2>(row), std::get<1>(row)}}});
    std::size_t critical = 0;
    for (const auto &row : CACHE_REASONS) {
        // The comparison gives true or false, which adds one or zero. The constant is made a
        // std::string first because the row holds a plain pointer, and comparing two pointers
        // would compare addresses and not texts.
        critical += std::string("Critical") == std::get<1>(row);
        cases.push_back({std::get<0>(row),
                         {{"ATTR_NAME_STATUS", notOk},
                          {"ATTR_NAME_CONTROLLER_STATE", problem},
                          {"ATTR_NAME_CACHE_STATE", std::get<0>(row)}},
                         {{std::get<2>(row), std::get<1>(row)}}});
    }
    // The sizes hold the tables in this test to the full set of rules. Without them a row lost
    // from a table would simply be one case fewer, and the test would still pass.
    EXPECT_EQ(8u, CONTROLLER_STATES.size());
    EXPECT_EQ(33u, CACHE_REASONS.size());
    EXPECT_EQ(1u, critical);
    // Both values are good ones with a row in the tables. They serve the near misses below, where
    // something else is wrong, so that an empty result can be put down to that other attribute.
    const std::string reason = "ATTR_VALUE_CACHE_STATE_DISABLED_LOW_BATTERIES";
    const std::string state = "ATTR_VALUE_CONTROLLER_STATE_UNSUPPORTED_CONTROLLER_MODE";
    // Each row breaks one link of the path from status to state to cache state: a wrong or missing
    // status, a state outside the table, a trailing blank, another letter case, or a cache state
    // behind a state that does not hand on to it. None of them falls back to a general message, so
    // an unknown state of a not-OK controller stays silent at this stage.
    const std::vector<Case> none = {
        {"status absent", {{"ATTR_NAME_CONTROLLER_STATE", state}}, {}},
        {"status OK",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_OK"},
          {"ATTR_NAME_CONTROLLER_STATE", problem},
          {"ATTR_NAME_CACHE_STATE", reason}},
         {}},
        {"unknown bit set",
         {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_UNKNOWN_BIT_SET"},
          {"ATTR_NAME_CONTROLLER_STATE", state}},
         {}},
        {"state without a row",
         {{"ATTR_NAME_STATUS", notOk},
          {"ATTR_NAME_CONTROLLER_STATE", "ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_RECOGNIZED"}},
         {}},
        {"no state", {{"ATTR_NAME_STATUS", notOk}}, {}},
        {"state with a trailing blank",
         {{"ATTR_NAME_STATUS", notOk}, {"ATTR_NAME_CONTROLLER_STATE", state + " "}},
         {}},
        {"cache problem without a cache state",
         {{"ATTR_NAME_STATUS", notOk}, {"ATTR_NAME_CONTROLLER_STATE", problem}},
         {}},
        {"cache state without a row",
         {{"ATTR_NAME_STATUS", notOk},
          {"ATTR_NAME_CONTROLLER_STATE", problem},
          {"ATTR_NAME_CACHE_STATE",
           "ATTR_VALUE_CACHE_STATE_DISABLED_DORVASTEN_FLASH_MEMORY_ERASING"}},
         {}},
        {"disable code in the cache state",
         {{"ATTR_NAME_STATUS", notOk},
          {"ATTR_NAME_CONTROLLER_STATE", problem},
          {"ATTR_NAME_CACHE_STATE",
           "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_FAILURE_CLEARED_REQUIRES_REBOOT"}},
         {}},
        {"cache state in another letter case",
         {{"ATTR_NAME_STATUS", notOk},
          {"ATTR_NAME_CONTROLLER_STATE", problem},
          {"ATTR_NAME_CACHE_STATE", "attr_value_cache_state_disabled_low_batteries"}},
         {}},
        {"cache state behind another state",
         {{"ATTR_NAME_STATUS", notOk},
          {"ATTR_NAME_CONTROLLER_STATE", "ATTR_VALUE_CONTROLLER_STATE_CONTROLLER_NOT_RECOGNIZED"},
          {"ATTR_NAME_CACHE_STATE", reason}},
         {}},
    };
    // The near misses join the generated rows, and one call runs both sets. The names in the
    // generated rows point into the constant tables, so they stay valid while the vector grows and
    // moves its elements.
    cases.insert(cases.end(), none.begin(), none.end());
    expectCases(CONTROLLER, cases);
}

// The cache status chain and the stages after the state: a not-OK
// controller still gets its cache status message.
TEST(StatusRules, ControllerCacheStatus) {
    // Cache status and cache state are different attributes with separate stages. The status is
    // read whether or not the controller is OK, whereas the state counts only behind a not-OK
    // status and the cache problem.
    const std::string status = "ATTR_NAME_CACHE_STATUS";
    const std::string temporarily = "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED";
    // The disable code refines the temporary status alone. One value selects CACHE_CLEARED;
    // another value or no code leaves the general text CACHE_TEMPORARILY.
    const std::string code = "ATTR_NAME_CACHE_STATE_DISABLE_CODE";
    // The last row lets two stages speak at once: row 4 of CACHE_REASONS, which is the Critical
    // one, and the warning for the temporary status. Both appear, so the later stage is not
    // skipped after a Critical message. The rows for OK, an unknown text and an absent attribute
    // show that only listed status values count.
    expectCases(
        CONTROLLER,
        {
            {"absent", {}, {}},
            {"OK", {{status, "ATTR_VALUE_CACHE_STATUS_OK"}}, {}},
            {"other text", {{status, "ATTR_VALUE_CACHE_STATUS_UNKNOWN"}}, {}},
            {"permanently disabled",
             {{status, "ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED"}},
             {{"The cache is permanently disabled.", "Critical"}}},
            {"temporarily, backup failure cleared",
             {{status, temporarily},
              {code, "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_FAILURE_CLEARED_REQUIRES_REBOOT"}},
             {{CACHE_CLEARED, "Warning"}}},
            {"temporarily, other code",
             {{status, temporarily}, {code, "ATTR_VALUE_CACHE_STATE_DISABLE_CODE_OTHER"}},
             {{CACHE_TEMPORARILY, "Warning"}}},
            {"temporarily, no code", {{status, temporarily}}, {{CACHE_TEMPORARILY, "Warning"}}},
            {"not OK controller, state message and cache status",
             {{"ATTR_NAME_STATUS", "ATTR_VALUE_STATUS_NOT_OK"},
              {"ATTR_NAME_CONTROLLER_STATE", "ATTR_VALUE_CONTROLLER_STATE_CACHE_PROBLEM"},
              {"ATTR_NAME_CACHE_STATE", "ATTR_VALUE_CACHE_STATE_DISABLED_DIRTY_QUORIN_CACHE"},
              {status, temporarily}},
             {{std::get<2>(CACHE_REASONS[4]), "Critical"}, {CACHE_TEMPORARILY, "Warning"}}},
        });
}

namespace {

// A device the tree holds but that was taken out of it: lookups skip it and
// all below it.
class StaleDevice : public WalkTest::WalkDevice {
public:
    // The type is that of a logical drive, so the device would be picked up by a search for
    // logical drives if its validity were ignored.
    StaleDevice() : WalkTest::WalkDevice("ATTR_VALUE_TYPE_LOGICAL_DRIVE", "stale") {}
    // Lookups ask this before they use a device or go down into it. Returning false here is the
    // only thing that sets the device apart from an ordinary drive in the tree.
    bool IsValid() override { return false; }
};

const char *const DATA = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA";
// Split mirror primaries are counted from the tree and added to the data count, which is an
// attribute of the controller. Drives of type DATA are not counted for eligibility from the tree;
// they matter only through their accelerator value.
const char *const PRIMARY = "ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY";
// A drive with this value does not use the controller's cache. The rule compares how many such
// drives there are with how many are eligible.
const char *const BYPASS = "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_IO_BYPASS";
const char *const CACHED = "ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE";

// The two attributes that matter for a logical drive in the cache test. Both are literals from the
// constants above, so the struct can hold plain pointers.
struct Drive {
    const char *type;
    const char *accelerator;
};

// A controller whose cache is not configured, with the attributes given,
// three ports, and the logical drives given below its first port (found in
// depth), and a stale subtree whose bypassing drives must not count.
Core::DevicePtr cacheController(const Texts &attributes, const std::vector<Drive> &drives) {
    WalkTest::WalkDevicePtr controller = deviceWith(CONTROLLER, attributes);
    // Set after the given attributes, so it also replaces a cache status a case might pass in.
    // This status opens the eligibility stage; with another one the drives would not be looked at,
    // and the cases expecting no message would prove nothing.
    controller->set("ATTR_NAME_CACHE_STATUS", "ATTR_VALUE_CACHE_STATUS_NOT_CONFIGURED");
    std::vector<WalkTest::WalkDevicePtr> ports;
    // Three ports put the live drives and the stale subtree into separate branches: drives under
    // the first, the stale one under the third, and an empty port between them that the search has
    // to step over.
    for (const char *id : {"P:1", "P:2", "P:3"})
        ports.push_back(
            WalkTest::under(controller, WalkTest::walkDevice("ATTR_VALUE_TYPE_PORT", id)));
    int number = 0;
    for (const Drive &drive : drives) {
        // The drives sit two levels below the controller, so a count that looked only at direct
        // children would find none. The number is raised before use, which gives L:1, L:2 and so
        // on.
        WalkTest::WalkDevicePtr ld = WalkTest::under(
            ports[0], WalkTest::walkDevice(LOGICAL, "L:" + std::to_string(++number)));
        ld->set("ATTR_NAME_LOGICAL_DRIVE_TYPE", drive.type);
        ld->set("ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR", drive.accelerator);
    }
    WalkTest::WalkDevicePtr stale(new StaleDevice);
    // Primary and bypassing, so it would change both sides of the comparison if it were counted.
    // Take two data drives that both bypass: two eligible against two bypassing gives no message.
    // With the stale drive and the one below it counted, it would be three against four, and the
    // message would wrongly appear.
    stale->set("ATTR_NAME_LOGICAL_DRIVE_TYPE", PRIMARY);
    stale->set("ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR", BYPASS);
    WalkTest::under(ports[2], stale);
    // This drive is valid itself and lies under the stale one. It shows that the search must leave
    // out the whole branch: skipping only the stale device and going on below it would add one
    // bypassing drive to the count.
    WalkTest::WalkDevicePtr below =
        WalkTest::under(stale, WalkTest::walkDevice(LOGICAL, "L:below"));
    below->set("ATTR_NAME_LOGICAL_DRIVE_TYPE", DATA);
    below->set("ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR", BYPASS);
    return controller;
}

} // namespace

// The eligible-drive test behind "not enabled for any eligible logical
// drive": HBA mode, the exact "0" drive count, the data count and the
// split-mirror primaries against the drives that bypass the cache.
TEST(StatusRules, ControllerCacheEligibleDrives) {
    // The expected result is a yes or no, since this stage has one message with one severity. The
    // loop below turns it into the full map, so an unexpected extra message still fails.
    struct EligibleCase {
        const char *name;
        Texts attributes;
        std::vector<Drive> drives;
        bool message;
    };
    const std::string mode = "ATTR_NAME_CONTROLLER_MODE";
    // Read only when the controller gives no mode. The row with mixed mode sets this flag and
    // still gets the message, while the flag without a mode suppresses it; the mode attribute,
    // where present, has the last word.
    const std::string hba = "ATTR_NAME_HBA_MODE_ENABLED";
    const std::string count = "ATTR_NAME_DATA_LOGICAL_DRIVE_COUNT";
    // Compared as text with "0" and not as a number. The values "00" and " 0" do not count as zero
    // drives, so the message is expected for them.
    const std::string drives = "ATTR_NAME_PHYSICAL_DRIVE_COUNT";
    // Eligible are the data count plus the live split mirror primaries. The message is due when
    // that sum is not zero and differs from the number of bypassing drives. Count 1 with a
    // bypassing primary makes 2 against 2, so none; count 2 with one drive cached makes 2 against
    // 1, so it appears. One eligible and two bypassing also differ, hence the message. A count
    // without digits reads as zero. A missing data count is not zero: there the message appears
    // unless there are no physical drives or HBA mode applies.
    const std::vector<EligibleCase> cases = {
        {"no counts at all", {}, {}, true},
        {"no data count, drives \"0\"", {{drives, "0"}}, {}, false},
        {"no data count, drives \"00\"", {{drives, "00"}}, {}, true},
        {"no data count, drives \" 0\"", {{drives, " 0"}}, {}, true},
        {"HBA mode", {{mode, "ATTR_VALUE_CONTROLLER_MODE_HBA"}, {count, "2"}}, {}, false},
        {"no mode, HBA mode enabled", {{hba, "ATTR_VALUE_HBA_MODE_ENABLED_TRUE"}}, {}, false},
        {"mixed mode, HBA mode enabled not asked",
         {{mode, "ATTR_VALUE_CONTROLLER_MODE_MIXED"}, {hba, "ATTR_VALUE_HBA_MODE_ENABLED_TRUE"}},
         {},
         true},
        {"data count 0, no primary", {{count, "0"}}, {{DATA, BYPASS}}, false},
        {"data count without digits", {{count, "none"}}, {}, false},
        {"data count 0, one cached primary", {{count, "0"}}, {{PRIMARY, CACHED}}, true},
        {"two data drives, both bypass", {{count, "2"}}, {{DATA, BYPASS}, {DATA, BYPASS}}, false},
        {"two data drives, one cached", {{count, "2"}}, {{DATA, BYPASS}, {DATA, CACHED}}, true},
        {"one data drive and a primary, both bypass",
         {{count, "1"}},
         {{DATA, BYPASS}, {PRIMARY, BYPASS}},
         false},
        {"more bypassing than eligible", {{count, "1"}}, {{DATA, BYPASS}, {DATA, BYPASS}}, true},
        {"data count 3, drives \"0\"", {{count, "3"}, {drives, "0"}}, {}, false},
        {"data count 3, drives 4", {{count, "3"}, {drives, "4"}}, {}, true},
    };
    for (const EligibleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both branches need the same type, so the map is spelt out on each side. A case without
        // the message expects an empty map, not just the absence of this one text.
        const Expected expected = c.message ? Expected{{CACHE_NOT_ENABLED, "Warning"}} : Expected();
        EXPECT_EQ(expected, statusOf(cacheController(c.attributes, c.drives)));
    }
}

namespace {

// The cache module recovery as the controller registers it: offered unless
// an online firmware activation runs, and then only where the firmware
// allows the recovery.
class RecoverCacheModule : public Core::DeviceOperation {
public:
    RecoverCacheModule() : Core::DeviceOperation(0) {}
    // The operation is recognised by this name, so it is taken from the controller's own constant.
    // A literal of its own could drift away from the name the rules look for, and the pointer
    // would then be missing in every case.
    std::string name() override {
        return Interface::DiagnosticMod::ArrayController::OPERATION_WRITE_RECOVER_CACHE_MODULE;
    }
    // Marks it as a write operation. The enumeration helper below leaves such operations pending,
    // and it is the pending operation whose filter the rules evaluate.
    int type() override { return TYPE_WRITE; }
    // Hands out a new filter on each call. The filter keeps no state between calls: its verdict
    // comes from the attributes the device has at the moment apply is called, so it may be asked
    // long after it was made.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override {
        class RecoverFilter : public Core::Filter {
        public:
            Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override {
                // The verdict of the shared activation filter comes first and is the starting
                // point. This keeps whatever else that verdict holds, and the code below changes
                // only its availability.
                Core::FilterReturn verdict = FilterOFAStatus(1).apply(device);
                // The firmware attribute is checked only while the operation is still available,
                // and the result can only go from available to not available. A refusal because of
                // a running activation can thus not be undone by firmware that allows the
                // recovery. An absent attribute counts as not allowed.
                if (verdict.available &&
                    !device->hasAttributeValue(
                        "ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE",
                        "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE"))
                    verdict.available = false;
                return verdict;
            }
        };
        return Common::shared_ptr<Core::Filter>(new RecoverFilter);
    }
};

// A re-enumeration that runs nothing and leaves the write operations pending.
struct WritesPending : Core::Device::ReenumeratePredicate {
    // Answering false to the run questions keeps the enumeration from executing association,
    // discovery or read operations. The attributes set by the test are then not overwritten by
    // values read from the simulated controller.
    bool RunAssociationOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunDiscoverOperation(Core::DevicePtr, const std::string &) override { return false; }
    bool RunReadOperation(Core::DevicePtr, const std::string &) override { return false; }
    // The walk stays at the controller, since its children play no part in this test.
    bool Recurse(Core::DevicePtr, bool) override { return false; }
    // The one answer that is true. Write operations are not carried out but remain attached to the
    // device as pending, which is the state in which the status rules look for the recovery
    // operation.
    bool SkipWriteOperations() override { return true; }
    bool MarkChildrenStale(Core::DevicePtr) override { return false; }
};

// Gives the test the controller fixture under a suite name of its own. The fixture provides ctrl,
// whose record of sent commands is read below.
class ControllerRecoverCache : public BmicTest::ControllerTest {};

} // namespace

// The recovery pointer follows whether the controller offers the operation:
// its pending filter is evaluated by the rules, which send no command.
TEST_F(ControllerRecoverCache, PointerFollowsTheOperationsFilter) {
    // The next statement changes a static list that all controllers of the process share. Running
    // in a separate process ends that change with the test; otherwise later tests would see
    // controllers that offer an additional operation.
    TestUtil::inFreshProcess([this] {
        // Registration has to come before the controller is enumerated, since enumeration is what
        // gives a device the operations from this list. It is done once, and the controllers of
        // all cases then share the registered operation.
        DeviceOperationRegistry<Schema::ArrayController>::sm_operations.push_back(
            Core::DeviceOperationPtr(new RecoverCacheModule));
        const std::string allows = "ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE";
        const std::string yes = "ATTR_VALUE_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE_TRUE";
        // An absent activation status and an idle one both leave the recovery available. The value
        // for an unknown activation status counts as running and takes the message away, although
        // the firmware allows the recovery. The third row shows the advice beside a cache status
        // warning, so neither replaces the other.
        const std::vector<Case> cases = {
            {"allowed, no activation", {{allows, yes}}, {{RECOVER_CACHE, "Warning"}}},
            {"allowed, activation idle",
             {{allows, yes}, {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_NOT_RUNNING"}},
             {{RECOVER_CACHE, "Warning"}}},
            {"allowed, with a cache message",
             {{allows, yes},
              {"ATTR_NAME_CACHE_STATUS", "ATTR_VALUE_CACHE_STATUS_TEMPORARILY_DISABLED"}},
             {{RECOVER_CACHE, "Warning"}, {CACHE_TEMPORARILY, "Warning"}}},
            {"firmware does not allow it", {}, {}},
            {"activation running",
             {{allows, yes}, {"ATTR_NAME_OFA_STATUS", "ATTR_VALUE_OFA_STATUS_UNKNOWN"}},
             {}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
            // A real schema controller is needed here and not a walk device, because registered
            // operations belong to its class. It is placed under a root before its attributes are
            // set and before it is enumerated.
            Common::shared_ptr<Schema::ArrayController> controller =
                SchemaTest::newArrayController("1", BmicTest::controllerAddress());
            root->AddDevice(controller);
            for (const auto &each : c.attributes)
                SchemaTest::setText(*controller, each.first, each.second);
            WritesPending pending;
            // This step attaches the operation to the controller. Without it the controller would
            // offer nothing, and the three rows that expect the advice would fail while the other
            // two would pass for the wrong reason.
            controller->Reenumerate(pending);
            // Taken after the enumeration, so any command sent up to this point is left out of the
            // comparison. What follows measures the status rules alone.
            const std::size_t sent = ctrl->bmicCommands().size();
            EXPECT_EQ(c.messages, statusOf(controller));
            // An equal count shows that evaluating the filter touched no hardware. Producing a
            // status report must not start a recovery or even question the controller; the rules
            // have to work from attributes already read.
            EXPECT_EQ(sent, ctrl->bmicCommands().size());
        }
    });
}

// Every single-literal row of the power mode, configuration and encryption
// stages alone on a controller gives exactly its message; the near misses
// give none.
TEST(StatusRules, ControllerLiteralRows) {
    std::vector<Case> cases;
    // The loop goes over pointers to the three tables, so no table is copied. This matters for the
    // name in a case: it points into the message string of the row, and that string must still
    // exist when the case is run. Taking the message as the name also lets a failure say directly
    // which text was affected.
    for (const auto *rows : {&POWER_MODE_ROWS, &CONFIGURATION_ROWS, &ENCRYPTION_ROWS})
        for (const auto &row : *rows)
            cases.push_back({std::get<2>(row).c_str(),
                             std::get<0>(row),
                             {{std::get<2>(row), std::get<1>(row)}}});
    // The sum is 11 power mode rows, 20 configuration rows and 12 encryption rows. It has to be
    // changed together with any of the tables and is checked before the near misses are added.
    EXPECT_EQ(43u, cases.size());
    const std::string reboot = "ATTR_NAME_POWER_MODE_WARNING_REBOOT";
    const std::string mode = "ATTR_NAME_CONTROLLER_MODE";
    const std::string hba = "ATTR_NAME_HBA_MODE_ENABLED";
    const std::string nvram = "ATTR_NAME_NVRAM_CHECKSUM_STATUS";
    const std::string disabled = "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS";
    const std::string key = "ATTR_NAME_ENCRYPTION_INITIAL_STATUS_IKEK_CONTROLLER_KEY";
    // For rows with two conditions the near misses hold one and break the other: HBA mode with the
    // flag already set, cache supported but no word on whether it is installed, a password set but
    // no encryption state. An absent attribute does not count as the wanted value. For rows with
    // one condition a neighbouring value is used, such as a reboot that is not required. The row
    // with the trailing blank shows that values are not trimmed at this stage.
    const std::vector<Case> none = {
        {"reboot not required",
         {{reboot, "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED"}},
         {}},
        {"HBA mode, HBA enabled",
         {{mode, "ATTR_VALUE_CONTROLLER_MODE_HBA"}, {hba, "ATTR_VALUE_HBA_MODE_ENABLED_TRUE"}},
         {}},
        {"RAID mode, HBA disabled",
         {{mode, "ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY"},
          {hba, "ATTR_VALUE_HBA_MODE_ENABLED_FALSE"}},
         {}},
        {"mixed mode",
         {{mode, "ATTR_VALUE_CONTROLLER_MODE_MIXED"}, {hba, "ATTR_VALUE_HBA_MODE_ENABLED_FALSE"}},
         {}},
        {"HBA mode without the enabled flag", {{mode, "ATTR_VALUE_CONTROLLER_MODE_HBA"}}, {}},
        {"temperature flag false",
         {{"ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE",
           "ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_FALSE"}},
         {}},
        {"NVRAM OK", {{nvram, "ATTR_VALUE_NVRAM_CHECKSUM_STATUS_OK"}}, {}},
        {"disabled configuration OK",
         {{disabled, "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_OK"}},
         {}},
        {"write cache supported, installed absent",
         {{"ATTR_NAME_QUORIN_CACHE_SUPPORTED", "ATTR_VALUE_QUORIN_CACHE_SUPPORTED_TRUE"}},
         {}},
        {"write cache not installed, not supported",
         {{"ATTR_NAME_QUORIN_CACHE_SUPPORTED", "ATTR_VALUE_QUORIN_CACHE_SUPPORTED_FALSE"},
          {"ATTR_NAME_QUORIN_CACHE_INSTALLED", "ATTR_VALUE_QUORIN_CACHE_INSTALLED_FALSE"}},
         {}},
        {"encryption disabled without a crypto officer",
         {{"ATTR_NAME_ENCRYPTION_ENABLED", "ATTR_VALUE_ENCRYPTION_ENABLED_FALSE"}},
         {}},
        {"crypto officer, encryption state absent",
         {{"ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET",
           "ATTR_VALUE_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET_TRUE"}},
         {}},
        {"key obtained", {{key, "ATTR_VALUE_ENCRYPTION_INITIAL_STATUS_OBTAINED"}}, {}},
        {"other ready-to-fail reason",
         {{"ATTR_NAME_ENCRYPTION_REASON_RTF", "ATTR_VALUE_ENCRYPTION_REASON_RTF_SRAM_POWER_LOST"}},
         {}},
        {"self test value with a trailing blank",
         {{"ATTR_NAME_ENCRYPTION_SELFTEST_STATUS",
           "ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_FAILED "}},
         {}},
    };
    cases.insert(cases.end(), none.begin(), none.end());
    expectCases(CONTROLLER, cases);
}

// The composed disabled-configuration text, an empty status text taking the
// unknown suffix, and many rules of the stages firing together.
TEST(StatusRules, ControllerStagesTogether) {
    const std::string disabled = "ATTR_NAME_CONTROLLER_DISABLED_CONFIG_STATUS";
    // The result is kept because several properties of one and the same message are examined, the
    // length among them, which the table comparison does not spell out.
    const Expected maxDrives = statusOf(deviceWith(
        CONTROLLER,
        {{disabled, "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_MAX_PDRIVES_REACHED"}}));
    // Must stop the test when it fails: the lines after it read the first entry through begin(),
    // and with an empty map that would be undefined.
    ASSERT_EQ(1u, maxDrives.size());
    // The text is put together from pieces, and a blank doubled or lost where they meet is hard to
    // see. The length is checked on its own, so such a slip shows as a number before the long
    // texts are compared.
    EXPECT_EQ(223u, maxDrives.begin()->first.size());
    EXPECT_EQ("The array controller has a configuration that requires more physical drives than "
              "are currently supported. You may reconfigure the controller, but the existing "
              "configuration and data will be overwritten and potentially lost.",
              maxDrives.begin()->first);
    EXPECT_EQ("Warning", maxDrives.begin()->second);
    // Row 15 holds the text that belongs to a status value the table does not list. Its advice on
    // data loss stays in place even though the reason is unknown, so the reader is warned in that
    // case too.
    EXPECT_EQ((Expected{{std::get<2>(CONFIGURATION_ROWS[15]), "Warning"}}),
              statusOf(deviceWith(CONTROLLER, {{disabled, ""}})));

    // Collects the attributes for seven messages on one controller. Six table rows are merged into
    // it, and the disabled status set afterwards brings the seventh. Since row 16 needs two
    // attributes, the map ends with eight entries.
    Texts seven;
    // The rows are picked so that no two need different values of the same attribute. Rows 1 to 3
    // share the NVRAM attribute, for example, and only row 3 is taken; insert would keep the first
    // value and drop a second without notice.
    for (std::size_t i : {0u, 3u, 16u, 17u, 18u, 19u})
        for (const auto &each : std::get<0>(CONFIGURATION_ROWS[i]))
            seven.insert(each);
    seven[disabled] = "ATTR_VALUE_CONTROLLER_DISABLED_CONFIG_STATUS_HAS_UNSUPPORTED_CONFIG";
    const Expected configuration = statusOf(deviceWith(CONTROLLER, seven));
    // Seven findings, seven entries: no rule of the configuration stage holds back another when
    // their attributes differ. A chain that stopped at its first match over the whole stage would
    // leave one.
    EXPECT_EQ(7u, configuration.size());
    // Of the chosen rows only row 3, the failed NVRAM checksum, is Critical. Counting it checks
    // that the severities stay with their own texts when many messages are merged.
    EXPECT_EQ(1u, std::count_if(configuration.begin(), configuration.end(),
                                [](const std::pair<const std::string, std::string> &entry) {
                                    // The parameter type repeats the element type of the map with
                                    // its const key. Written without that const, each call would
                                    // build a converted copy of both strings.
                                    return entry.second == "Critical";
                                }));

    // Four attributes of the encryption stage together, two Critical and two Warning. The failed
    // self test does not silence the password messages, so a reader sees the locked controller and
    // the hardware fault at once.
    EXPECT_EQ(
        (Expected{{std::get<2>(ENCRYPTION_ROWS[1]), "Critical"},
                  {std::get<2>(ENCRYPTION_ROWS[2]), "Critical"},
                  {std::get<2>(ENCRYPTION_ROWS[9]), "Warning"},
                  {std::get<2>(ENCRYPTION_ROWS[10]), "Warning"}}),
        statusOf(deviceWith(CONTROLLER, {{"ATTR_NAME_ENCRYPTION_SELFTEST_STATUS",
                                          "ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_FAILED"},
                                         {"ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS",
                                          "ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_FAILED"},
                                         {"ATTR_NAME_ENCRYPTION_HAS_SUSPENDED_BOOT_PASSWORD",
                                          "ATTR_VALUE_ENCRYPTION_HAS_SUSPENDED_BOOT_PASSWORD_TRUE"},
                                         {"ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED",
                                          "ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE"}})));
}

namespace {

// A controller with three ports, those flagged holding a changed port mode,
// and a stale port below the last one that the lookup must skip.
Core::DevicePtr controllerWithPorts(const Texts &attributes, const std::vector<bool> &changed,
                                    bool staleChanged) {
    WalkTest::WalkDevicePtr controller = deviceWith(CONTROLLER, attributes);
    // Stays null when the list of ports is empty, which the last step has to handle. After the
    // loop it is the port that was added last.
    WalkTest::WalkDevicePtr last;
    // One port for each element, numbered from zero. The number of ports is the length of the
    // vector, so a case can also describe a controller without any.
    for (std::size_t i = 0; i < changed.size(); ++i) {
        last = WalkTest::under(
            controller, WalkTest::walkDevice("ATTR_VALUE_TYPE_PORT", "P:" + std::to_string(i)));
        // An unchanged port gets no attribute at all rather than one with a false value, so the
        // unchanged cases test absence.
        if (changed[i])
            last->set("ATTR_NAME_PORT_MODE_CHANGED", "ATTR_VALUE_PORT_MODE_CHANGED_TRUE");
    }
    class StalePort : public WalkTest::WalkDevice {
    public:
        StalePort() : WalkTest::WalkDevice("ATTR_VALUE_TYPE_PORT", "P:stale") {}
        // Makes lookups pass over the port. In every other respect it matches a live port of the
        // tree, its type included, and it can carry the same changed flag.
        bool IsValid() override { return false; }
    };
    WalkTest::WalkDevicePtr stale(new StalePort);
    if (staleChanged)
        stale->set("ATTR_NAME_PORT_MODE_CHANGED", "ATTR_VALUE_PORT_MODE_CHANGED_TRUE");
    // With no live port the stale one hangs directly under the controller; otherwise it lies one
    // level deeper, below the last port. Both sides are converted to the general device pointer
    // because the two operands must have one type.
    WalkTest::under(last.isNull() ? Core::DevicePtr(controller) : Core::DevicePtr(last), stale);
    return controller;
}

} // namespace

// One pending port mode message for any number of changed ports; the six
// power and mode messages together.
TEST(StatusRules, ControllerChangedPorts) {
    // Two flags steer a row: changed describes the live ports, staleChanged the one that must be
    // ignored. The row where only the stale port changed is the one that tells a correct lookup
    // from one that counts devices taken out of the tree.
    struct PortCase {
        const char *name;
        std::vector<bool> changed;
        bool staleChanged;
        bool message;
    };
    for (const PortCase &c : std::vector<PortCase>{
             {"no port", {}, false, false},
             {"three unchanged ports", {false, false, false}, false, false},
             {"second and third changed", {false, true, true}, false, true},
             {"only a stale port changed", {false, false, false}, true, false},
             {"first changed", {true, false, false}, false, true},
         }) {
        SCOPED_TRACE(c.name);
        // The message is the same for one changed port and for two. It says nothing about which
        // port or how many, so the result is either this single entry or nothing.
        const Expected expected = c.message ? Expected{{PORT_MODE_PENDING, "Warning"}} : Expected();
        EXPECT_EQ(expected, statusOf(controllerWithPorts({}, c.changed, c.staleChanged)));
    }
    // All values hold at the same time on one controller. The reboot attribute can take one value
    // only, so of its six messages just the one for a cold boot with better performance appears;
    // the HBA pair likewise picks one of its two rows.
    const Texts all = {{"ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE",
                        "ATTR_VALUE_POWER_MODE_WARNING_TEMPERATURE_TRUE"},
                       {"ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE",
                        "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_MODE_TRUE"},
                       {"ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE",
                        "ATTR_VALUE_POWER_MODE_WARNING_CHANGED_DRIVE_TRUE"},
                       {"ATTR_NAME_POWER_MODE_WARNING_REBOOT",
                        "ATTR_VALUE_POWER_MODE_WARNING_REBOOT_COLD_REQUIRED_PERFORMANCE"},
                       {"ATTR_NAME_CONTROLLER_MODE", "ATTR_VALUE_CONTROLLER_MODE_HBA"},
                       {"ATTR_NAME_HBA_MODE_ENABLED", "ATTR_VALUE_HBA_MODE_ENABLED_FALSE"}};
    // Rows 0, 1, 2, 8 and 9 of the power table come from the controller's attributes, the sixth
    // entry from its second port. The indexes tie this check to the order of POWER_MODE_ROWS, so a
    // row inserted there would shift them.
    EXPECT_EQ((Expected{{std::get<2>(POWER_MODE_ROWS[0]), "Warning"},
                        {std::get<2>(POWER_MODE_ROWS[1]), "Info"},
                        {std::get<2>(POWER_MODE_ROWS[2]), "Info"},
                        {std::get<2>(POWER_MODE_ROWS[8]), "Info"},
                        {std::get<2>(POWER_MODE_ROWS[9]), "Warning"},
                        {PORT_MODE_PENDING, "Warning"}}),
              statusOf(controllerWithPorts(all, {false, true, false}, false)));
}

namespace {

// Wraps the texts as one list value. The reboot status is read as a list of reasons, and a plain
// text in the same attribute is expected to be ignored, so the tests need both forms and have to
// build them differently.
Core::AttributeValue listOf(const std::vector<std::string> &texts) {
    Core::AttributeValueList elements;
    for (const std::string &text : texts)
        elements.push_back(Core::AttributeValue(text));
    return Core::AttributeValue(elements);
}

} // namespace

// The port mode flags, and one reboot message per listed reason with the
// prefix chosen once; a plain text status names no reason.
TEST(StatusRules, ControllerPortModesAndReboots) {
    // A notice that the port modes were changed without the user, expected as Info. The conflict
    // text below is Critical, because there the user has to act. The two flags are independent and
    // are first tested together.
    const std::string changedAlone =
        "The port modes on this controller were automatically modified to resolve ports with "
        "conflicting modes.";
    const std::string conflict =
        "The port modes on this controller are in a conflicted state. Please use the Configure "
        "Controller Port Modes action to resolve this conflict.";
    EXPECT_EQ((Expected{{changedAlone, "Info"}, {conflict, "Critical"}}),
              statusOf(deviceWith(CONTROLLER,
                                  {{"ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT",
                                    "ATTR_VALUE_PORT_MODE_CHANGED_WITHOUT_USER_INPUT_TRUE"},
                                   {"ATTR_NAME_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED",
                                    "ATTR_VALUE_PORT_MODE_CONFLICT_USER_INPUT_REQUIRED_TRUE"}})));
    // A flag that is present but false gives nothing, so the rule reads the value and not merely
    // the presence of the attribute.
    EXPECT_EQ(Expected(),
              statusOf(deviceWith(CONTROLLER,
                                  {{"ATTR_NAME_PORT_MODE_CHANGED_WITHOUT_USER_INPUT",
                                    "ATTR_VALUE_PORT_MODE_CHANGED_WITHOUT_USER_INPUT_FALSE"}})));

    // This flag changes only the wording of the reasons, from "Reboot Required for" to "Cold Boot
    // Required for". It names no reason itself, and the last check of the test shows that alone it
    // gives no message.
    const std::string cold = "ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED";
    const std::string yes = "ATTR_VALUE_CONTROLLER_COLD_REBOOT_REQUIRED_TRUE";
    const std::string prefix = "ATTR_VALUE_CONTROLLER_REBOOT_STATUS_";
    // Has a list where Case has plain texts, because the reboot status cannot be set through
    // deviceWith. The cold flag is kept separate so that absent, true and false can all be
    // described.
    struct RebootCase {
        const char *name;
        std::vector<std::string> elements;
        const char *coldFlag; // null: absent
        Expected messages;
    };
    // Each known reason in the list becomes one message, and the cold flag counts only with its
    // true value. The value for "not required" gives nothing, and it does not cancel a reason that
    // stands beside it. A reason listed twice gives the same text twice and thus one map entry.
    // The value for an unknown reason has a text of its own, whereas an element that is no
    // identifier of the table, such as a display text, is left out.
    const std::vector<RebootCase> cases = {
        {"not required, cold", {prefix + "NOT_REQUIRED"}, yes.c_str(), {}},
        {"two reasons, cold",
         {prefix + "REQUIRED_PORT_MODE_CHANGE", prefix + "REQUIRED_CPLD_UPDATE"},
         yes.c_str(),
         {{"Cold Boot Required for Port mode change", "Warning"},
          {"Cold Boot Required for CPLD Update", "Warning"}}},
        {"two reasons, cold flag false",
         {prefix + "REQUIRED_PORT_MODE_CHANGE", prefix + "REQUIRED_CPLD_UPDATE"},
         "ATTR_VALUE_CONTROLLER_COLD_REBOOT_REQUIRED_FALSE",
         {{"Reboot Required for Port mode change", "Warning"},
          {"Reboot Required for CPLD Update", "Warning"}}},
        {"not required beside a reason, twice",
         {prefix + "NOT_REQUIRED", prefix + "REQUIRED_FW_UPDATE", prefix + "REQUIRED_FW_UPDATE"},
         nullptr,
         {{"Reboot Required for FW Update", "Warning"}}},
        {"unknown and no identifier",
         {prefix + "REQUIRED_UNKNOWN", "Power mode", ""},
         nullptr,
         {{"Reboot Required for Unknown reason", "Warning"}}},
        {"empty list", {}, yes.c_str(), {}},
    };
    for (const RebootCase &c : cases) {
        SCOPED_TRACE(c.name);
        WalkTest::WalkDevicePtr controller = deviceWith(CONTROLLER, {});
        // The attribute is added directly with a list value, since set as used elsewhere here
        // stores a text. The device is made without attributes first, so nothing but the reboot
        // stage can speak.
        controller->addAttribute(
            Core::AttributePair("ATTR_NAME_CONTROLLER_REBOOT_STATUS", listOf(c.elements)));
        if (c.coldFlag != nullptr)
            controller->set(cold, c.coldFlag);
        EXPECT_EQ(c.messages, statusOf(controller));
    }

    // Every reason of the table, each element alone.
    std::vector<std::string> all;
    Expected every;
    // Builds input and expectation from the table of the rules itself. That covers each reason
    // without copying the table, but it cannot notice a wrong wording in it; the two literal
    // checks below and the cases above do that for some entries.
    for (const auto &reason : PLN::rebootReasons()) {
        all.push_back(reason.first);
        // The s suffix makes the prefix a std::string, so that the reason can be appended with a
        // plus whether it is a string or a character pointer.
        every["Reboot Required for "s + reason.second] = "Warning";
    }
    WalkTest::WalkDevicePtr listing = deviceWith(CONTROLLER, {});
    listing->addAttribute(Core::AttributePair("ATTR_NAME_CONTROLLER_REBOOT_STATUS", listOf(all)));
    // The number is that of distinct texts, since they are map keys. Two reasons with equal
    // wording would make it smaller, and a new reason in the table has to be reflected here.
    EXPECT_EQ(11u, every.size());
    EXPECT_EQ(every, statusOf(listing));
    // Written out in full to fix the wording and the joining of prefix and reason. Without such
    // literals a change to the table would change both sides of the comparison above and pass
    // unnoticed.
    EXPECT_EQ(1u, every.count("Reboot Required for PCIe relaxed ordering change"));
    EXPECT_EQ(1u, every.count("Reboot Required for Out of band messaging change"));

    // The same identifier that would give a message inside a list gives none as a plain text, even
    // with the cold flag set. The rule does not treat a single text as a list with one element.
    EXPECT_EQ(Expected(), statusOf(deviceWith(CONTROLLER, {{"ATTR_NAME_CONTROLLER_REBOOT_STATUS",
                                                            prefix + "REQUIRED_POWER_MODE"},
                                                           {cold, yes}})));
    // The cold flag without any reboot status. There is no reason to name, and no general message
    // takes its place.
    EXPECT_EQ(Expected(), statusOf(deviceWith(CONTROLLER, {{cold, yes}})));
}

// The activation messages only when supported and running; isOFAActive is
// not asked without support, so a running status alone gives nothing.
TEST(StatusRules, ControllerOnlineFirmwareActivation) {
    // Support must be present with its true value before anything else is looked at. The first two
    // rows give a status that would count as running and still expect nothing.
    const std::string supported = "ATTR_NAME_CONTROLLER_OFA_SUPPORTED";
    const std::string yes = "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_TRUE";
    const std::string status = "ATTR_NAME_OFA_STATUS";
    // Put into the progress text as it stands, followed by a percent sign. It is used only while
    // an activation runs; the idle rows set it and expect no message.
    const std::string percent = "ATTR_NAME_OFA_STATUS_PERCENT_COMPLETE";
    // What counts is that this attribute is present. The value "x" in the row "all three" is no
    // number and still brings the delay message; the minutes come from the separate attribute for
    // the remaining time.
    const std::string delaySet = "ATTR_NAME_OFA_DELAY_TIME_SET";
    const std::string remaining = "ATTR_NAME_OFA_DELAY_TIME_REMAINING";
    const std::string pending12 = "Online Firmware Activation pending (12 minute(s) remaining)";
    // A running activation gives the general message, one for the progress if a percentage is
    // known, and one for the delay if a delay is set. Each is added on its own, so the number of
    // entries goes from one to three. The status "some new phase" is no known value and yet counts
    // as running: the rule names the idle values and takes everything else as active. No status at
    // all is not active, as the row "supported, no status" shows.
    std::vector<Case> cases = {
        {"not supported", {{status, "ATTR_VALUE_OFA_STATUS_FLUSHING"}, {percent, "45"}}, {}},
        {"supported false",
         {{supported, "ATTR_VALUE_CONTROLLER_OFA_SUPPORTED_FALSE"},
          {status, "ATTR_VALUE_OFA_STATUS_FLUSHING"}},
         {}},
        {"supported, no status", {{supported, yes}, {percent, "45"}}, {}},
        {"flushing at 45",
         {{supported, yes}, {status, "ATTR_VALUE_OFA_STATUS_FLUSHING"}, {percent, "45"}},
         {{OFA_RUNNING, "Info"}, {"Online Firmware Activation Progress: 45%", "Info"}}},
        {"initiate pending, 12 minutes",
         {{supported, yes},
          {status, "ATTR_VALUE_OFA_STATUS_INITIATE_PENDING"},
          {delaySet, "1"},
          {remaining, "12"}},
         {{OFA_RUNNING, "Info"}, {pending12, "Info"}}},
        {"one minute",
         {{supported, yes},
          {status, "ATTR_VALUE_OFA_STATUS_RESETTING"},
          {delaySet, "1"},
          {remaining, "1"}},
         {{OFA_RUNNING, "Info"},
          {"Online Firmware Activation pending (1 minute(s) remaining)", "Info"}}},
        {"delay set, remaining absent",
         {{supported, yes}, {status, "ATTR_VALUE_OFA_STATUS_UNKNOWN"}, {delaySet, ""}},
         {{OFA_RUNNING, "Info"},
          {"Online Firmware Activation pending ( minute(s) remaining)", "Info"}}},
        {"all three",
         {{supported, yes},
          {status, "some new phase"},
          {percent, "7"},
          {delaySet, "x"},
          {remaining, "3"}},
         {{OFA_RUNNING, "Info"},
          {"Online Firmware Activation Progress: 7%", "Info"},
          {"Online Firmware Activation pending (3 minute(s) remaining)", "Info"}}},
    };
    // The values that count as not running. They include the failed and the aborted last attempt,
    // activation that is not enabled, and a delayed start; the latter stays silent although a
    // pending start is reported. Each row is otherwise complete, with support, percentage and
    // delay all set, so that the status alone can be what suppresses the messages. A new idle
    // value has to be added to this list, since unlisted values are treated as running.
    for (const char *idle :
         {"ATTR_VALUE_OFA_STATUS_NOT_RUNNING",
          "ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED",
          "ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED",
          "ATTR_VALUE_OFA_STATUS_NOT_ENABLED", "ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING"})
        cases.push_back(
            {idle,
             {{supported, yes}, {status, idle}, {percent, "5"}, {delaySet, "1"}, {remaining, "2"}},
             {}});
    expectCases(CONTROLLER, cases);
}
