#ifndef VARDEX_FLASHMOD_INTERFACEFLASHMOD_H
#define VARDEX_FLASHMOD_INTERFACEFLASHMOD_H

// Identifiers of the firmware-flash module (see interfaceidentifier.h for the
// scheme): the names of its operations, each under the device class it
// belongs to, their argument names and values, its status texts and its
// reasons. Each text equals the identifier's name, so an argument name
// declared under two classes (ATTR_NAME_BACKGROUND_ACTIVITY_STATE) is one
// text.

namespace Interface {
namespace FlashMod {

namespace ArrayController {
extern const char *OPERATION_WRITE_FLASH_ARRAY_CONTROLLER_FIRMWARE;
extern const char *OPERATION_WRITE_FLASH_NVRAM;
extern const char *OPERATION_READ_NVRAM;
extern const char *OPERATION_WRITE_FLASH_FBWC;
extern const char *OPERATION_WRITE_TOGGLE_ACTIVE_ROM_IMAGE;
extern const char *OPERATION_WRITE_SOFT_RESET_ARRAY_CONTROLLER;
extern const char *OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE;

// What a controller firmware request does: a simple flash or one of the
// online firmware activation steps.
extern const char *ATTR_NAME_CMD;
extern const char *ATTR_VALUE_CMD_SIMPLE_FLASH;
extern const char *ATTR_VALUE_CMD_OFA_VALIDATE;
extern const char *ATTR_VALUE_CMD_OFA_INITIATE;
extern const char *ATTR_VALUE_CMD_OFA_ABORT;
extern const char *ATTR_VALUE_CMD_OFA_SOFT_RESET;
// The image: a file, or a buffer of the caller's process (its address and
// size as decimal texts).
extern const char *ATTR_NAME_FIRMWARE_FILE_NAME;
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
extern const char *ATTR_NAME_TOFU;
extern const char *ATTR_VALUE_TOFU_ENABLE;
extern const char *ATTR_VALUE_TOFU_DISABLE;
// Minutes before an initiated activation starts.
extern const char *ATTR_NAME_OFA_INITIATE_DELAY;
extern const char *ATTR_VALUE_OPERATION_FAILURE_REASON_OFA_RUNNING;

// Pause (DISABLE) or resume (ENABLE) of background activity.
extern const char *ATTR_NAME_BACKGROUND_ACTIVITY_STATE;
extern const char *ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE;
extern const char *ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE;
} // namespace ArrayController

namespace SEP {
extern const char *OPERATION_WRITE_FLASH_SEP_FIRMWARE;
extern const char *OPERATION_WRITE_FLASH_SES_FIRMWARE;
extern const char *OPERATION_WRITE_RESET_SEP;

extern const char *ATTR_NAME_BACKGROUND_ACTIVITY_STATE;
extern const char *ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_ENABLE;
extern const char *ATTR_VALUE_BACKGROUND_ACTIVITY_STATE_DISABLE;
// Whether a controller's pause also holds back its hot-plug events.
extern const char *ATTR_NAME_DISABLE_HOTPLUG_EVENTS;
extern const char *ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_TRUE;
extern const char *ATTR_VALUE_DISABLE_HOTPLUG_EVENTS_FALSE;

// The enclosure processor firmware: a file, or a buffer of the caller's
// process (its address and size as decimal texts).
extern const char *ATTR_NAME_FIRMWARE_FILE_NAME;
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
// One processor after the other, or several at once on worker threads.
extern const char *ATTR_NAME_FLASH_TYPE;
extern const char *ATTR_VALUE_FLASH_TYPE_SERIAL;
extern const char *ATTR_VALUE_FLASH_TYPE_PARALLEL;
// Decimal text: how many processors are flashed at once (0: all).
extern const char *ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE;
// Whether the new firmware is activated by a reset after the download.
extern const char *ATTR_NAME_RESET_SEP;
extern const char *ATTR_VALUE_RESET_SEP_TRUE;
extern const char *ATTR_VALUE_RESET_SEP_FALSE;
// Decimal seconds to wait after the resets, in place of the product's wait.
extern const char *ATTR_NAME_RESCAN_DELAY;
// The SES download: the WRITE BUFFER mode and buffer id, and the bytes per
// WRITE BUFFER of the modes that send the image in pieces (decimal texts).
extern const char *ATTR_NAME_SCSI_WRITE_BUFFER_MODE;
extern const char *ATTR_NAME_SCSI_WRITE_BUFFER_ID;
extern const char *ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE;
} // namespace SEP

namespace PhysicalDrive {
extern const char *OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER;
extern const char *OPERATION_WRITE_FLASH_PHYSICAL_DRIVE;
extern const char *OPERATION_SENSE_DEFERRED_UPDATE_STATUS;
extern const char *OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE;

// The drive firmware of a download or a deferred update, or the buffer that
// receives the stored status, in the caller's process; the WRITE BUFFER mode
// and the bytes per WRITE BUFFER.
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
extern const char *ATTR_NAME_SCSI_WRITE_BUFFER_MODE;
extern const char *ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE;
// A drive firmware download by ATA DOWNLOAD MICROCODE instead of WRITE
// BUFFER: its subcommand and the bytes per command (decimal texts).
extern const char *ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_SUBCOMMAND;
extern const char *ATTR_NAME_ATA_PASSTHRU_DOWNLOAD_MICROCODE_TRANSFER_SIZE;
// An NVMe drive's firmware commit: what it does with the image and the
// slot (a decimal text).
extern const char *ATTR_NAME_NVME_FIRMWARE_COMMIT_ACTION;
extern const char *ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_NO_ACTIVATE;
extern const char *ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE_ON_RESET;
extern const char *ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_ON_RESET;
extern const char *ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE_WITHOUT_RESET;
extern const char *ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_ACTIVATE;
extern const char *ATTR_VALUE_NVME_FIRMWARE_COMMIT_ACTION_REPLACE_ACTIVATE;
extern const char *ATTR_NAME_NVME_FIRMWARE_SLOT;
// Which reset the drive needs to run the committed firmware.
extern const char *ATTR_NAME_NVME_RESET_REQUIRED_TO_ACTIVATE_FW;
extern const char *ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_NONE;
extern const char *ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_CONVENTIONAL;
extern const char *ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_NVM_SUBSYSTEM;
extern const char *ATTR_VALUE_NVME_RESET_REQUIRED_TO_ACTIVATE_FW_RESET;
} // namespace PhysicalDrive

// The NVRAM of a device on the controller's I2C bus.
namespace NVRAM {
extern const char *OPERATION_WRITE_FLASH_NVRAM;
extern const char *OPERATION_READ_NVRAM;

extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
// Decimal text of the device's I2C id.
extern const char *ATTR_NAME_BMIC_I2C_ID;
// The file a read writes.
extern const char *ATTR_NAME_OUTPUT_FILE_NAME;
} // namespace NVRAM

// The controller's flash-backed write-cache module.
namespace FBWC {
extern const char *OPERATION_WRITE_FLASH_FBWC;

extern const char *ATTR_NAME_FIRMWARE_FILE_NAME;
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
} // namespace FBWC

// The carrier that holds a physical drive.
namespace DriveZentaCarrier {
extern const char *OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER;

extern const char *ATTR_NAME_FIRMWARE_FILE_NAME;
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
} // namespace DriveZentaCarrier

namespace TapeDrive {
extern const char *OPERATION_WRITE_FLASH_TAPE_DRIVE;

// The image in the caller's process, the WRITE BUFFER mode and buffer id,
// and the bytes per WRITE BUFFER of the modes that send it in pieces.
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
extern const char *ATTR_NAME_SCSI_WRITE_BUFFER_MODE;
extern const char *ATTR_NAME_SCSI_WRITE_BUFFER_ID;
extern const char *ATTR_NAME_SCSI_WRITE_TRANSFER_SIZE;
} // namespace TapeDrive

namespace StorageEnclosure {
extern const char *OPERATION_WRITE_FLASH_BACKPLANE_PIC;

// The backplane's image in the caller's process.
extern const char *ATTR_NAME_BUFFER_ADDRESS;
extern const char *ATTR_NAME_BUFFER_SIZE;
} // namespace StorageEnclosure

namespace OperationReturn {
extern const char *ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR;
extern const char *ATTR_NAME_ADDITIONAL_STATUS;
} // namespace OperationReturn

namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_RECOVERY_ROM_NOT_SUPPORTED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_INSTALLED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_WRITE_CACHE_NOT_SUPPORTED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CARRIER_AUTHENTICATION_STATUS_NOT_OK;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_HBA;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_UNAVAILABLE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_DRIVE_TYPE_NOT_SUPPORTED_BY_DDFF;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_DDFF_VERSION_NOT_AVAILABLE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_FW_REVISION_LENGTH_NOT_SUPPORTED_BY_DDFF;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_FW_LOCKED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_NVRAM_NOT_FOUND;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_APPLICABLE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_OPERATION_NOT_SUPPORTED;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_SEP_CANNOT_BE_RESET;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_SEP_NOT_FLASHABLE;

extern const char *ATTR_VALUE_OPERATION_FAILURE_REASON_FILE_READ_ERROR;

// Why the controller refuses an online firmware activation, one value per
// bit of its answer, and the two the operation finds itself.
extern const char *ATTR_NAME_VALIDATE_FAILURE_REASON;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_NOT_ENABLED;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_UNSUPPORTED_PHYSICAL_CONFIG;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_UNSUPPORTED_LOGICAL_CONFIG;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_UNSUPPORTED_FEATURE;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_PROHIBITED_CONTROLLER_STATE;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_UNINTERRUPTIBLE_PROCESS;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_INCOMPATIBLE_HEADER_VERSION;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_COMPONENT_REQUIRES_REBOOT;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_INCOMPATIBLE;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_UNDEFINED;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_RUNNING;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_FAILED_INIT;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_NOT_CAPABLE;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_INVALID_HEADER;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_OFA_NOT_SUPPORTED;
extern const char *ATTR_VALUE_VALIDATE_FAILURE_REASON_DRIVER_NOT_LOADED;

// Why a controller would refuse to abort an activation.
extern const char *ATTR_NAME_ABORT_FAILURE_REASON;
extern const char *ATTR_VALUE_ABORT_FAILURE_REASON_OFA_NOT_ENABLED;
extern const char *ATTR_VALUE_ABORT_FAILURE_REASON_OFA_NOT_RUNNING;
extern const char *ATTR_VALUE_ABORT_FAILURE_REASON_CANNOT_ABORT;
} // namespace UnavailableOperationReason

} // namespace FlashMod
} // namespace Interface

#endif
