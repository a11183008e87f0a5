#ifndef VARDEX_KORALMOD_INTERFACEKORALMOD_H
#define VARDEX_KORALMOD_INTERFACEKORALMOD_H

// Identifiers of the device-model core (see interfaceidentifier.h for the
// scheme). Each text equals the identifier's name.
namespace Interface {
namespace KORALMod {

namespace Device {
extern const char *ATTR_NAME_TYPE;
extern const char *ATTR_NAME_UNIQUE_ID;
extern const char *OPERATION_DEVICE_INTERFACE;
} // namespace Device

namespace ModRoot {
extern const char *ATTR_VALUE_TYPE_MOD_ROOT;
extern const char *ATTR_NAME_KORALMOD_VERSION;
} // namespace ModRoot

namespace OperationReturn {
// The status attribute and its values.
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_SUCCESS;
extern const char *ATTR_VALUE_STATUS_FAILURE;
extern const char *ATTR_VALUE_STATUS_ARGUMENT_MISSING;
extern const char *ATTR_VALUE_STATUS_ARGUMENT_INVALID;
extern const char *ATTR_VALUE_STATUS_NOT_SUPPORTED;
extern const char *ATTR_VALUE_STATUS_DEVICE_DELETED;
extern const char *ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE;
extern const char *ATTR_VALUE_STATUS_OPERATION_RETURN_LIST;
// Further result attributes.
extern const char *ATTR_NAME_UNIQUE_ID;
extern const char *ATTR_NAME_OPERATION_NAME;
extern const char *ATTR_NAME_PERFORM_TIME;
extern const char *ATTR_NAME_OPERATION_RETURN_LIST;
extern const char *ATTR_NAME_ARGUMENT_NAME;
extern const char *ATTR_NAME_OPERATION_FAILURE_REASON;
extern const char *ATTR_NAME_OPERATION_FAILURE_REASON_ERRNO;
// Status details of a failed command.
extern const char *ATTR_NAME_LOW_LEVEL_STATUS;
extern const char *ATTR_NAME_SCSI_COMMAND_STATUS;
extern const char *ATTR_NAME_SCSI_STATUS;
extern const char *ATTR_NAME_SCSI_SENSE_KEY;
extern const char *ATTR_NAME_SCSI_ASC;
extern const char *ATTR_NAME_SCSI_ASCQ;
extern const char *ATTR_NAME_NVME_COMMAND_STATUS;
extern const char *ATTR_NAME_ATA_RESULT_REGISTERS;
} // namespace OperationReturn

namespace UnavailableOperationReason {
extern const char *ATTR_NAME_UNAVAILABLE_REASON;
extern const char *ATTR_NAME_UNAVAILABLE_REASON_COMMENT;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE;
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED;
} // namespace UnavailableOperationReason

namespace Capability {
extern const char *ATTR_NAME_CAPABILITY;
extern const char *ATTR_NAME_CAPABILITY_CLASS;
extern const char *ATTR_NAME_CAPABILITY_INSTANCE;
extern const char *ATTR_NAME_ATTRIBUTE_NAME;
extern const char *ATTR_NAME_ACTION;
extern const char *ATTR_VALUE_ACTION_ABSOLUTE;
extern const char *ATTR_VALUE_ACTION_BOTH;
extern const char *ATTR_VALUE_ACTION_NONE;
extern const char *ATTR_VALUE_ACTION_RELATIVE;
extern const char *ATTR_NAME_CURRENT_VALUE;
extern const char *ATTR_VALUE_CURRENT_VALUE_TRUE;
extern const char *ATTR_VALUE_CURRENT_VALUE_FALSE;
extern const char *ATTR_NAME_DEFAULT_VALUE;
extern const char *ATTR_VALUE_DEFAULT_VALUE_TRUE;
extern const char *ATTR_VALUE_DEFAULT_VALUE_FALSE;
extern const char *ATTR_NAME_MAXIMUM_VALUE;
extern const char *ATTR_NAME_MINIMUM_VALUE;
extern const char *ATTR_NAME_INSTANCE_RANGE;
extern const char *ATTR_VALUE_INSTANCE_RANGE_CLOSED;
extern const char *ATTR_VALUE_INSTANCE_RANGE_OPEN;
extern const char *ATTR_NAME_INSTANCE_TYPE;
extern const char *ATTR_VALUE_INSTANCE_TYPE_BLOCK;
extern const char *ATTR_VALUE_INSTANCE_TYPE_DEVICE;
extern const char *ATTR_VALUE_INSTANCE_TYPE_FILE;
extern const char *ATTR_VALUE_INSTANCE_TYPE_IP_ADDRESS;
extern const char *ATTR_VALUE_INSTANCE_TYPE_NUMERIC;
extern const char *ATTR_VALUE_INSTANCE_TYPE_PASSWORD;
extern const char *ATTR_VALUE_INSTANCE_TYPE_STRING;
extern const char *ATTR_VALUE_INSTANCE_TYPE_TIME;
extern const char *ATTR_NAME_HAS_DEFAULT;
extern const char *ATTR_VALUE_HAS_DEFAULT_FALSE;
extern const char *ATTR_VALUE_HAS_DEFAULT_TRUE;
extern const char *ATTR_NAME_CARDINALITY;
extern const char *ATTR_VALUE_CARDINALITY_MULTIPLE;
extern const char *ATTR_VALUE_CARDINALITY_SINGLE;
extern const char *ATTR_NAME_CARDINALITY_MULTIPLE_MAXIMUM;
extern const char *ATTR_NAME_CARDINALITY_MULTIPLE_MINIMUM;
extern const char *ATTR_NAME_CARDINALITY_MULTIPLE_INCREMENT;
} // namespace Capability

namespace Event {
extern const char *ATTR_NAME_EVENT_TIME_STAMP;
extern const char *ATTR_NAME_TYPE;
extern const char *ATTR_NAME_EVENT_QUALIFIER;
extern const char *ATTR_NAME_UNIQUE_ID;
extern const char *ATTR_NAME_ATTR_NAME;
extern const char *ATTR_NAME_OLD_VALUE;
extern const char *ATTR_NAME_NEW_VALUE;
extern const char *ATTR_VALUE_EVENT_QUALIFIER_NEW_DEVICE;
extern const char *ATTR_VALUE_EVENT_QUALIFIER_DELETED_DEVICE;
extern const char *ATTR_VALUE_EVENT_QUALIFIER_CHANGED_DEVICE;
extern const char *ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE;
} // namespace Event

namespace EventSourceTreeDelta {
extern const char *EVENT_SOURCE_KORALMOD_TREE_DELTA;
extern const char *ATTR_NAME_POLL_INTERVAL_DELAY;
} // namespace EventSourceTreeDelta

} // namespace KORALMod
} // namespace Interface

#endif
