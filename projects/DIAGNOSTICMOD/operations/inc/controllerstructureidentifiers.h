#ifndef VARDEX_DIAGNOSTICMOD_CONTROLLERSTRUCTUREIDENTIFIERS_H
#define VARDEX_DIAGNOSTICMOD_CONTROLLERSTRUCTUREIDENTIFIERS_H

// The label and values of the decoded support flags of the controller's
// expansion ability (SENSE_EXPANSION_ABILITY): one bit node per flag, set
// or clear, carries (ATTR_NAME_SUPPORT_FLAG, the value of its state). Each
// text is its own name.
namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {

extern const char *ATTR_NAME_SUPPORT_FLAG;
extern const char *ATTR_VALUE_SUPPORT_FLAG_VOLUME_EXPANSION_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_VOLUME_EXPANSION_NOT_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_STRIPE_SIZE_MIGRATION_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_STRIPE_SIZE_MIGRATION_NOT_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_RAID_LEVEL_MIGRATION_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_RAID_LEVEL_MIGRATION_NOT_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_LOGICAL_DRIVE_EXTENSION_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_LOGICAL_DRIVE_EXTENSION_NOT_SUPPORTED;
extern const char *ATTR_VALUE_SUPPORT_FLAG_EXPANSION_MEMORY_SIZE_FIELD_APPLICABLE;
extern const char *ATTR_VALUE_SUPPORT_FLAG_EXPANSION_MEMORY_SIZE_FIELD_NOT_APPLICABLE;

} // namespace ArrayController
} // namespace DiagnosticMod
} // namespace Interface

#endif
