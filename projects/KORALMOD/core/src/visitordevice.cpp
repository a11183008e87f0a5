#include "visitordevice.h"

#include "device.h"

namespace Core {

VisitorDevice::~VisitorDevice() {}

OperationReturn VisitorDevice::visit(Device &device) {
    // Through the OperationSource base: the device class's accept step.
    OperationSource &source = device;
    return source.Perform(this);
}

} // namespace Core
