#ifndef VARDEX_KORALMOD_OPERATIONRETURN_H
#define VARDEX_KORALMOD_OPERATIONRETURN_H

#include <string>

#include "any.h"
#include "attributesource.h"
#include "convertible.h"
#include "interfacekoralmod.h"
#include "list.h"

namespace Core {

// The result of one operation, visit or re-enumeration: an attribute store
// that always starts with "ATTR_NAME_STATUS". Success means the status text is
// exactly "ATTR_VALUE_STATUS_SUCCESS"; every other status (the values of
// Interface::KORALMod::OperationReturn or a failed command's own status text)
// is a failure. Results travel by value and are never shared. The text form
// (Convertible::toString) is "".
class OperationReturn : public AttributePublisher,
                        public AttributeSource,
                        public Common::Convertible {
public:
    // Status "ATTR_VALUE_STATUS_SUCCESS".
    OperationReturn();
    // The given status text, whatever it is.
    explicit OperationReturn(const std::string &status);
    OperationReturn(const OperationReturn &other);
    // Replaces every attribute by the other's: nothing of the old content
    // survives. A provisional result is overwritten this way by the real one.
    OperationReturn &operator=(const OperationReturn &other);
    // A temporary's attributes are taken over; the source is left without any.
    OperationReturn(OperationReturn &&other) noexcept;
    OperationReturn &operator=(OperationReturn &&other) noexcept;
    ~OperationReturn() override;

    bool isSuccess() const;

    // Two results are equal when both or neither are successes; no other
    // attribute takes part.
    bool operator==(const OperationReturn &other) const { return isSuccess() == other.isSuccess(); }
    bool operator!=(const OperationReturn &other) const { return !(*this == other); }
};

typedef Common::list<OperationReturn> OperationReturnList;

} // namespace Core

namespace Common {

// List of results: one blank between elements; equal when of the same length
// and every element has an element of the same success state in the other.
template <> struct AnyTraits<Core::OperationReturnList> : AnyListTraits<Core::OperationReturn> {};

} // namespace Common

#endif
