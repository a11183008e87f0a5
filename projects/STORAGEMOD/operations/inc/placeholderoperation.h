#ifndef VARDEX_STORAGEMOD_PLACEHOLDEROPERATION_H
#define VARDEX_STORAGEMOD_PLACEHOLDEROPERATION_H

#include <string>

#include "deviceoperation.h"
#include "filter.h"
#include "operationreturn.h"
#include "sharedptr.h"

namespace Operations {

// Stands in for an operation that is registered under its own class name,
// operation name, kind and pass flags but whose work is not written yet. It
// is never available: its filter refuses every device with
// ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED, so no pass performs it, and
// performed by name anyway it does nothing and answers
// ATTR_VALUE_STATUS_NOT_SUPPORTED, never success.
class PlaceholderOperation : public Core::DeviceOperation {
public:
    explicit PlaceholderOperation(int flags) : Core::DeviceOperation(flags) {}
    ~PlaceholderOperation() override;

    Core::OperationReturn visit(Core::Device &device) override;
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
};

// The filter of every placeholder: unavailable, whatever the device.
class PlaceholderFilter : public Core::Filter {
public:
    ~PlaceholderFilter() override;
    Core::FilterReturn apply(Common::shared_ptr<Core::Device> device) override;
};

} // namespace Operations

#endif
