#ifndef VARDEX_FLASHMOD_INTERFACEFLASHMOD_H
#define VARDEX_FLASHMOD_INTERFACEFLASHMOD_H

// Identifiers of the firmware-flash module (see interfaceidentifier.h for the
// scheme): the names of its operations, each under the device class it
// belongs to, and its status text. Each text equals the identifier's name.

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
} // namespace ArrayController

namespace SEP {
extern const char *OPERATION_WRITE_FLASH_SEP_FIRMWARE;
extern const char *OPERATION_WRITE_FLASH_SES_FIRMWARE;
extern const char *OPERATION_WRITE_RESET_SEP;
} // namespace SEP

namespace PhysicalDrive {
extern const char *OPERATION_WRITE_FLASH_DRIVE_ZENTA_CARRIER;
extern const char *OPERATION_WRITE_FLASH_PHYSICAL_DRIVE;
extern const char *OPERATION_SENSE_DEFERRED_UPDATE_STATUS;
extern const char *OPERATION_PHYSICAL_DRIVE_WRITE_DEFERRED_UPDATE;
} // namespace PhysicalDrive

namespace TapeDrive {
extern const char *OPERATION_WRITE_FLASH_TAPE_DRIVE;
} // namespace TapeDrive

namespace StorageEnclosure {
extern const char *OPERATION_WRITE_FLASH_BACKPLANE_PIC;
} // namespace StorageEnclosure

namespace OperationReturn {
extern const char *ATTR_VALUE_STATUS_DEVICE_FLASH_ERROR;
} // namespace OperationReturn

} // namespace FlashMod
} // namespace Interface

#endif
