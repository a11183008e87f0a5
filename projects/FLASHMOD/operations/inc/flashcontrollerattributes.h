#ifndef VARDEX_FLASHMOD_FLASHCONTROLLERATTRIBUTES_H
#define VARDEX_FLASHMOD_FLASHCONTROLLERATTRIBUTES_H

// Array controller (and physical drive) attributes that the flash operations
// read and that the information reads are to publish, as their texts (each text is
// the storage identifier's own name; the yes/no ones hold "ATTR_VALUE_" +
// stem + "_TRUE" or "_FALSE" and are read with isAttributeTrue). They are
// plain texts here, not storage identifiers, because the storage module does
// not declare them yet; a controller without them reads as lacking each
// capability (and as not locked).
namespace FlashControllerAttributes {

const char *const ATTR_NAME_RECOVERY_ROM_SUPPORTED = "ATTR_NAME_RECOVERY_ROM_SUPPORTED";
const char *const ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE =
    "ATTR_VALUE_RECOVERY_ROM_SUPPORTED_FALSE";
const char *const ATTR_NAME_ENCRYPTION_FW_LOCKED = "ATTR_NAME_ENCRYPTION_FW_LOCKED";
const char *const ATTR_VALUE_ENCRYPTION_FW_LOCKED_TRUE = "ATTR_VALUE_ENCRYPTION_FW_LOCKED_TRUE";
const char *const ATTR_NAME_IS_TOFU_SUPPORTED = "ATTR_NAME_IS_TOFU_SUPPORTED";
const char *const ATTR_VALUE_IS_TOFU_SUPPORTED_TRUE = "ATTR_VALUE_IS_TOFU_SUPPORTED_TRUE";
const char *const ATTR_NAME_CONTROLLER_OFA_SUPPORTED = "ATTR_NAME_CONTROLLER_OFA_SUPPORTED";
const char *const ATTR_NAME_CONTROLLER_OFA_ENABLED = "ATTR_NAME_CONTROLLER_OFA_ENABLED";
const char *const ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED =
    "ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED";

// Which drives the controller's deferred-update format covers (absent: the
// controller takes no deferred update).
const char *const ATTR_NAME_DDFF_VERSION = "ATTR_NAME_DDFF_VERSION";
const char *const ATTR_VALUE_DDFF_VERSION_SAS_ONLY = "ATTR_VALUE_DDFF_VERSION_SAS_ONLY";
const char *const ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA = "ATTR_VALUE_DDFF_VERSION_SAS_AND_SATA";
// The write-cache module (yes/no texts).
const char *const ATTR_NAME_QUORIN_CACHE_SUPPORTED = "ATTR_NAME_QUORIN_CACHE_SUPPORTED";
const char *const ATTR_NAME_QUORIN_CACHE_INSTALLED = "ATTR_NAME_QUORIN_CACHE_INSTALLED";
// Firmware families the storage module does not name yet (values of
// ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY).
const char *const ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN =
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN";
const char *const ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH =
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH";
const char *const ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1 =
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1";
const char *const ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE =
    "ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE";
// Why an operation needs newer controller firmware.
const char *const ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE =
    "ATTR_VALUE_UNAVAILABLE_REASON_REQUIRE_CONTROLLER_FIRMWARE_UPGRADE";

// Physical drive attributes of the drive read.
const char *const ATTR_NAME_FIRMWARE_REVISION = "ATTR_NAME_FIRMWARE_REVISION";
const char *const ATTR_NAME_CARRIER_AUTHENTICATION_STATUS =
    "ATTR_NAME_CARRIER_AUTHENTICATION_STATUS";
const char *const ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK =
    "ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK";

} // namespace FlashControllerAttributes

#endif
