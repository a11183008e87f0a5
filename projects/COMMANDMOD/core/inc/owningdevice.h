#ifndef VARDEX_COMMANDMOD_OWNINGDEVICE_H
#define VARDEX_COMMANDMOD_OWNINGDEVICE_H

// Steps that nearly every operation shares: finding the controller a device
// belongs to, reporting a bad operation argument and turning a status byte
// into text. Attributes are published with
// Core::AttributePublisher::publishAttribute (attributesource.h), texts are
// found in a string list with Common::find (list.h).

#include <string>

#include "device.h"
#include "operationreturn.h"
#include "sharedptr.h"

// The device itself or its nearest ancestor that is an array controller; when
// there is none, the nearest host bus adapter; when there is none either, the
// nearest failed array controller; else an empty pointer. Each type is sought
// over the whole chain of ancestors before the next is tried, so an array
// controller anywhere above wins over a nearer adapter. The climb stops at a
// device marked deleted: neither it nor anything above it is considered. A
// null device gives an empty pointer.
Common::shared_ptr<Core::Device>
findOwningController(const Common::shared_ptr<Core::Device> &device);

// As findOwningController with two types only: array controller, else failed
// array controller, else an empty pointer.
Common::shared_ptr<Core::Device>
findOwningArrayController(const Common::shared_ptr<Core::Device> &device);

// The unique id of findOwningController(device); empty without an owning
// controller. The unique ids of the devices below a controller start with it.
std::string owningControllerId(const Common::shared_ptr<Core::Device> &device);

// Sets the result's ATTR_NAME_STATUS to status and its ATTR_NAME_ARGUMENT_NAME
// to argumentName. Each is published only when its text is not empty, so a
// null status leaves the earlier status in place and a null name adds no name.
void publishArgumentError(const char *status, const char *argumentName,
                          Core::OperationReturn &result);

// The decimal text of a status byte: "0" to "255".
std::string formatLowLevelStatus(const unsigned char &status);

#endif
