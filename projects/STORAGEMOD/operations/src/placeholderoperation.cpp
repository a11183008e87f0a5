#include "placeholderoperation.h"

#include "interfacekoralmod.h"

namespace Operations {

namespace KM = Interface::KORALMod;

PlaceholderOperation::~PlaceholderOperation() {}

Core::OperationReturn PlaceholderOperation::visit(Core::Device &) {
    return Core::OperationReturn(KM::OperationReturn::ATTR_VALUE_STATUS_NOT_SUPPORTED);
}

Common::shared_ptr<Core::Filter> PlaceholderOperation::pFilterImpl() const {
    return Common::shared_ptr<Core::Filter>(new PlaceholderFilter());
}

PlaceholderFilter::~PlaceholderFilter() {}

Core::FilterReturn PlaceholderFilter::apply(Common::shared_ptr<Core::Device>) {
    Core::FilterReturn verdict;
    verdict.available = false;
    verdict.addAttribute(Core::AttributePair(
        KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON,
        Core::AttributeValue(
            KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED)));
    return verdict;
}

} // namespace Operations
