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

// The pass flags under the names the rows of the placeholder lists use. A
// row's class inherits the names from Core::DeviceOperation; code that
// expands a list elsewhere takes them with
// `using namespace Operations::PlaceholderPassFlags;` in the function that
// expands it.
namespace PlaceholderPassFlags {
const int FLAG_TOP_DOWN_1 = Core::DeviceOperation::FLAG_TOP_DOWN_1;
const int FLAG_TOP_DOWN_2 = Core::DeviceOperation::FLAG_TOP_DOWN_2;
const int FLAG_ASSOCIATION = Core::DeviceOperation::FLAG_ASSOCIATION;
const int FLAG_BOTTOM_UP = Core::DeviceOperation::FLAG_BOTTOM_UP;
} // namespace PlaceholderPassFlags

// Declares the class of one row of a placeholder list, X(class, operation
// name, kind, pass flags), kind one of READ, WRITE, DISCOVER, ASSOCIATION and
// the flags by name (0: performed by name only, in no pass): the class
// Operations::<class>, a PlaceholderOperation with exactly that name, kind
// and pass flags, so that a registration can name the class before its work
// is written and run in its final order. Each module's list
// (<module>placeholders.h) expands itself with it.
#define VARDEX_DECLARE_PLACEHOLDER(cls, operationName, kind, passFlags)                            \
    class cls : public ::Operations::PlaceholderOperation {                                        \
    public:                                                                                        \
        cls() : ::Operations::PlaceholderOperation(passFlags) {}                                   \
        ~cls() override {}                                                                         \
        std::string name() override { return #operationName; }                                     \
        int type() override { return ::Core::DeviceOperation::TYPE_##kind; }                       \
    };

} // namespace Operations

#endif
