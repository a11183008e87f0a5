#ifndef VARDEX_KORALMOD_VISITORDEVICE_H
#define VARDEX_KORALMOD_VISITORDEVICE_H

#include "operationreturn.h"

namespace Core {

class Device;

// Base of everything that visits devices: every operation, the debug XML
// writer. The default visit hands the visitor to the device, whose Perform
// calls the visit of the device's own class when the visitor implements that
// class's visitor interface (double dispatch), and otherwise answers
// ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE.
class VisitorDevice {
public:
    virtual ~VisitorDevice();
    virtual OperationReturn visit(Device &device);
};

} // namespace Core

#endif
