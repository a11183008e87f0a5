#include "diagnosticoperationsupport.h"

#include "associationphysicaldrivephysicaldrive.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "sharedfilters.h"
#include "stringutils.h"

#include <string>

namespace Interface {
namespace DiagnosticMod {
namespace UnavailableOperationReason {
INTERFACE_IDENTIFIER(ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED);
INTERFACE_IDENTIFIER(ATTR_NAME_FIX_ADVICE);
} // namespace UnavailableOperationReason
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {
namespace DiagnosticSupport {

Core::FilterReturn ofaVerdict(const Common::shared_ptr<Core::Device> &device,
                              int blockWhenInitiatePending) {
    FilterOFAStatus activation(blockWhenInitiatePending);
    Core::FilterReturn ofa = activation.apply(device);
    Core::FilterReturn verdict;
    ofa.publishAttributes(verdict);
    verdict.available = ofa.available;
    return verdict;
}

bool isConfiguredController(const Core::Device &controller) {
    const char *count = Interface::StorageMod::ArrayController::ATTR_NAME_LOGICAL_DRIVE_COUNT;
    if (!controller.hasAttribute(count))
        return false;
    unsigned int drives = 0;
    Common::parseInteger<unsigned int>(drives, controller.getAttributeAsString(count));
    return drives != 0;
}

Core::FilterReturn configuredControllerVerdict(const Common::shared_ptr<Core::Device> &device,
                                               int blockWhenInitiatePending) {
    Core::FilterReturn verdict;
    const Common::shared_ptr<Core::Device> controller = findOwningController(device);
    if (controller.isNull()) {
        publishUnavailableReason(verdict, Interface::KORALMod::UnavailableOperationReason::
                                              ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
        return verdict;
    }
    if (!isConfiguredController(*controller)) {
        publishUnavailableReason(verdict,
                                 Interface::StorageMod::UnavailableOperationReason::
                                     ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_NOT_CONFIGURED);
        return verdict;
    }
    return ofaVerdict(controller, blockWhenInitiatePending);
}

} // namespace DiagnosticSupport
} // namespace Operations
