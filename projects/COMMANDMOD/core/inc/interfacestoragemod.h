#ifndef VARDEX_COMMANDMOD_INTERFACESTORAGEMOD_H
#define VARDEX_COMMANDMOD_INTERFACESTORAGEMOD_H

// Identifier table of the storage module (see interfaceidentifier.h for the
// scheme): each text equals the identifier's name. It is kept in the lowest
// module that uses storage identifiers, the command layer, whose owning-device
// lookups and availability filters read the controller's type and state; the
// storage model built on top of this module adds its own identifiers here.
namespace Interface {
namespace StorageMod {

namespace ArrayController {
extern const char *ATTR_VALUE_TYPE_ARRAY_CONTROLLER;

// State of online firmware activation.
extern const char *ATTR_NAME_OFA_STATUS;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_RUNNING;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED;
extern const char *ATTR_VALUE_OFA_STATUS_NOT_ENABLED;
extern const char *ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING;
extern const char *ATTR_VALUE_OFA_STATUS_INITIATE_PENDING;
extern const char *ATTR_VALUE_OFA_STATUS_METADATA_PREP;
extern const char *ATTR_VALUE_OFA_STATUS_PAUSING_BKGND;
extern const char *ATTR_VALUE_OFA_STATUS_HOST_CALMING;
extern const char *ATTR_VALUE_OFA_STATUS_FLUSHING;
extern const char *ATTR_VALUE_OFA_STATUS_FINAL_CHECK;
extern const char *ATTR_VALUE_OFA_STATUS_RESETTING;
extern const char *ATTR_VALUE_OFA_STATUS_UNKNOWN;

// The controller's own status.
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_OK;

// Locked by a missing encryption boot password.
extern const char *ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED;
extern const char *ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE;
extern const char *ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_FALSE;
} // namespace ArrayController

namespace HostBusAdapter {
extern const char *ATTR_VALUE_TYPE_HBA;
} // namespace HostBusAdapter

namespace FailedArrayController {
extern const char *ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
} // namespace FailedArrayController

namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED;
} // namespace UnavailableOperationReason

} // namespace StorageMod
} // namespace Interface

#endif
