#include "operationreturn.h"

#include <utility>

namespace Core {

namespace Result = Interface::KORALMod::OperationReturn;

OperationReturn::OperationReturn() {
    addAttribute(
        AttributePair(Result::ATTR_NAME_STATUS, AttributeValue(Result::ATTR_VALUE_STATUS_SUCCESS)));
}

OperationReturn::OperationReturn(const std::string &status) {
    addAttribute(AttributePair(Result::ATTR_NAME_STATUS, AttributeValue(status)));
}

OperationReturn::OperationReturn(const OperationReturn &other)
    : AttributePublisher(), AttributeSource(other), Common::Convertible() {}

OperationReturn &OperationReturn::operator=(const OperationReturn &other) {
    if (this != &other)
        AttributeSource::operator=(other);
    return *this;
}

OperationReturn::OperationReturn(OperationReturn &&other) noexcept
    : AttributePublisher(), AttributeSource(std::move(other)), Common::Convertible() {}

OperationReturn &OperationReturn::operator=(OperationReturn &&other) noexcept {
    if (this != &other)
        AttributeSource::operator=(std::move(other));
    return *this;
}

OperationReturn::~OperationReturn() {}

bool OperationReturn::isSuccess() const {
    // Compared in place: asked after every operation, so no copy of the text.
    return hasAttributeValue(Result::ATTR_NAME_STATUS, Result::ATTR_VALUE_STATUS_SUCCESS);
}

} // namespace Core
