#ifndef VARDEX_FLASHMOD_FLASHOPERATIONFRAME_H
#define VARDEX_FLASHMOD_FLASHOPERATIONFRAME_H

// What the flash operations share: building their argument descriptions,
// chaining availability filters, reading and checking arguments, and
// writing statuses into a result.
//
// Every flash operation is a Core::DeviceOperation with pass flags 7 (so the
// passes of a re-enumeration may list it, never perform it), registered with
// the enable flag off: nothing on the tool's paths enables or performs one.
// A caller that enables one performs it by name on one device through the
// device's perform entry; the filter is the caller's to consult.

#include "attributevalue.h"
#include "capability.h"
#include "device.h"
#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace FlashFrame {

// The pass flags of every flash operation.
enum {
    PASS_FLAGS = Core::DeviceOperation::FLAG_TOP_DOWN_1 | Core::DeviceOperation::FLAG_TOP_DOWN_2 |
                 Core::DeviceOperation::FLAG_ASSOCIATION
};

// The literal status the controller firmware operation sets when it refuses
// a request itself; callers test for success, never for a failure text.
extern const char *const STATUS_FAILED;

// --- argument descriptions --------------------------------------------------------

// One argument: single cardinality, absolute action, the instance type and
// range given.
Common::shared_ptr<Core::Capability> argumentClass(const char *name, const char *instanceType,
                                                   const char *range);
// One accepted value, marked default or current as asked.
Common::shared_ptr<Core::Capability> argumentValue(const Core::AttributeValue &value,
                                                   bool isDefault = false, bool isCurrent = false);
// A closed list of text values, none marked.
Common::shared_ptr<Core::Capability> closedTextArgument(const char *name, const char *const *values,
                                                        size_t count);

// The description of an operation that names its image file only: the one
// open file argument, its empty value the default.
Common::shared_ptr<Core::Capability> firmwareFileDescription(const char *name);

// --- filters -----------------------------------------------------------------------

// While the verdict is available: applies the filter to the device and takes
// its whole verdict (availability and attributes) over. Answers whether the
// verdict is still available.
bool applyWhileAvailable(Core::Filter &filter, const Common::shared_ptr<Core::Device> &device,
                         Core::FilterReturn &verdict);

// The shared controller filters most controller operations start with: the
// owning array controller is OK and not locked for a missing encryption boot
// password, then no online firmware activation is active or pending
// initiation; the first refusal wins.
Core::FilterReturn controllerStatusAndActivation(const Common::shared_ptr<Core::Device> &device);

// --- arguments and results ---------------------------------------------------------

// Present, or the result names it with ATTR_VALUE_STATUS_ARGUMENT_MISSING
// (replacing an earlier status and name).
bool requireArgument(const Core::DeviceOperation &operation, const char *name,
                     Core::OperationReturn &result);
// ATTR_VALUE_STATUS_ARGUMENT_INVALID naming the argument.
void refuseArgument(const char *name, Core::OperationReturn &result);

// The caller's buffer: ATTR_NAME_BUFFER_ADDRESS read as an unsigned 64-bit
// decimal, ATTR_NAME_BUFFER_SIZE as an unsigned 32-bit one (leading blanks,
// an optional sign, the digits up to the first other character; 0 without
// digits).
unsigned long bufferAddressArgument(const Core::DeviceOperation &operation);
uint32_t bufferSizeArgument(const Core::DeviceOperation &operation);

// The image of an operation that sends the caller's buffer in one
// controller command: both arguments present (else
// ATTR_VALUE_STATUS_ARGUMENT_MISSING naming the last one missing), an
// address other than 0 and a size the command block's 16-bit transfer length
// can carry (else ATTR_VALUE_STATUS_ARGUMENT_INVALID naming it); then a copy
// of the size bytes at the address.
bool singleCommandImage(const Core::DeviceOperation &operation, const char *addressName,
                        const char *sizeName, Core::OperationReturn &result,
                        std::vector<unsigned char> &image);

// The controller's ATTR_NAME_CONTROLLER_FIRMWARE_FAMILY is one of these.
bool hasFamily(const Core::Device &controller, std::initializer_list<const char *> families);

// A number the device publishes: the attribute as decimal digits (blanks
// around them allowed) of at most maximum. False for a device without one
// or with another text, so that no command addresses a number 0 in its
// place.
bool readNumberAttribute(const Core::Device &device, const char *name, uint32_t maximum,
                         uint32_t &value);

// A drive's number on its controller: ATTR_NAME_DEVICE_NUMBER as
// readNumberAttribute reads it, at most 65535.
bool readDeviceNumber(const Core::Device &drive, uint16_t &number);

// The array controller a drive's controller commands go to: from the
// drive's owning controller downwards (itself included), the first array
// controller; null when there is none.
Common::shared_ptr<Core::Device>
driveArrayController(const Common::shared_ptr<Core::Device> &drive);

// Replaces the status, other attributes kept.
void publishStatus(Core::OperationReturn &result, const char *status);
// Publishes one text attribute (kept even when empty).
void publishText(Core::AttributeSource &target, const char *name, const std::string &text);

} // namespace FlashFrame

#endif
