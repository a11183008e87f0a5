#ifndef VARDEX_FLASHMOD_FLASHCONTROLLERATTRIBUTES_H
#define VARDEX_FLASHMOD_FLASHCONTROLLERATTRIBUTES_H

// Array controller attributes that the flash operations read and that the
// controller information read is to publish, as their texts (each text is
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

} // namespace FlashControllerAttributes

#endif
