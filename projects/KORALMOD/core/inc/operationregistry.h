#ifndef VARDEX_KORALMOD_OPERATIONREGISTRY_H
#define VARDEX_KORALMOD_OPERATIONREGISTRY_H

#include "deviceoperation.h"

namespace Core {

// The operation list of one device class, as the re-enumeration passes see it:
// every device class derives from the DeviceOperationRegistry of its own class,
// so a device viewed as an OperationRegistry walks the list shared by all
// devices of its class, in the order the operations were enabled.
class OperationRegistry {
public:
    virtual OperationList::iterator begin() = 0;
    virtual OperationList::iterator end() = 0;
    // Appends a shared copy of the operation at the end.
    virtual void add(const DeviceOperationPtr &operation) = 0;
    virtual ~OperationRegistry() {}
};

} // namespace Core

#endif
