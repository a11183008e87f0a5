/*
 * Decides whether an operation on a device is refused because of the state of the array controller
 * that owns it. Each filter looks up that controller, tests its attributes and returns a verdict,
 * which stays as default-constructed unless a test calls for refusal. Refusals go through
 * refuseWithComment, which clears the available flag and attaches a reason plus an explanatory
 * text. A missing controller passes the OFA filter but is refused by both status filters.
 */
#include "sharedfilters.h"

#include <string>

#include "attributesource.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"

namespace {

namespace Controller = Interface::StorageMod::ArrayController;
namespace Reason = Interface::StorageMod::UnavailableOperationReason;
namespace Unavailable = Interface::KORALMod::UnavailableOperationReason;

const char OFA_ACTIVE_COMMENT[] = "The controller is performing Online Firmware Activation or "
                                  "delay <= 1 minute, config changes are disabled.";
const char STATUS_NOT_OK_COMMENT[] = "Controller attr ATTR_NAME_STATUS is not OK";
const char ENCRYPTION_LOCKED_COMMENT[] = "The controller is locked due to a missing Encryption "
                                         "boot password - (pBootPasswordStatus->wStatus & BIT1)";

} // namespace

bool isOFAActive(const Common::shared_ptr<Core::Device> &controller) {
    // A controller that lacks the attribute counts as not active, so FilterOFAStatus leaves its
    // verdict alone.
    if (controller.isNull() || !controller->hasAttribute(Controller::ATTR_NAME_OFA_STATUS))
        return false;
    // Any state not listed here counts as active, so an unfamiliar value blocks rather than
    // passes. INITIATE_DELAYING is listed but INITIATE_PENDING is not: a pending activation is
    // active here, and FilterOFAStatus decides separately whether to let it through.
    const char *const inactive[] = {
        Controller::ATTR_VALUE_OFA_STATUS_NOT_RUNNING,
        Controller::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED,
        Controller::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED,
        Controller::ATTR_VALUE_OFA_STATUS_NOT_ENABLED,
        Controller::ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING,
    };
    const std::string state = controller->getAttributeAsString(Controller::ATTR_NAME_OFA_STATUS);
    for (const char *text : inactive)
        if (state == text)
            return false;
    return true;
}

void publishUnavailableReason(Core::FilterReturn &verdict, const char *reason) {
    verdict.available = false;
    verdict.addAttribute(Core::AttributePair(Unavailable::ATTR_NAME_UNAVAILABLE_REASON,
                                             Core::AttributeValue(reason)));
}

void refuseWithComment(Core::FilterReturn &verdict, const char *reason, const char *comment) {
    publishUnavailableReason(verdict, reason);
    verdict.addAttribute(Core::AttributePair(Unavailable::ATTR_NAME_UNAVAILABLE_REASON_COMMENT,
                                             Core::AttributeValue(std::string(comment))));
}

Core::FilterReturn FilterOFAStatus::apply(Common::shared_ptr<Core::Device> device) {
    Core::FilterReturn verdict;
    Common::shared_ptr<Core::Device> controller = findOwningArrayController(device);
    if (controller.isNull() || !isOFAActive(controller))
        return verdict;
    // A pending activation blocks only when m_blockWhenInitiatePending is non-zero; with 0 the
    // verdict goes back untouched although isOFAActive returned true.
    if (controller->hasAttributeValue(Controller::ATTR_NAME_OFA_STATUS,
                                      Controller::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING) &&
        m_blockWhenInitiatePending == 0)
        return verdict;
    refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_OFA_ACTIVE,
                      OFA_ACTIVE_COMMENT);
    return verdict;
}

Core::FilterReturn
FilterControllerStatusNoEncryptionLockoutCheck::apply(Common::shared_ptr<Core::Device> device) {
    Core::FilterReturn verdict;
    Common::shared_ptr<Core::Device> controller = findOwningArrayController(device);
    // Without an owning controller there is no status to read: not OK.
    if (controller.isNull() || !controller->hasAttributeValue(Controller::ATTR_NAME_STATUS,
                                                              Controller::ATTR_VALUE_STATUS_OK))
        refuseWithComment(verdict, Reason::ATTR_VALUE_UNAVAILABLE_REASON_CONTROLLER_STATUS_NOT_OK,
                          STATUS_NOT_OK_COMMENT);
    return verdict;
}

Core::FilterReturn FilterControllerStatus::apply(Common::shared_ptr<Core::Device> device) {
    Core::FilterReturn verdict;
    {
        // The status test runs first, and its refusal, including the one for a missing controller,
        // is returned unchanged.
        FilterControllerStatusNoEncryptionLockoutCheck statusFilter;
        verdict = statusFilter.apply(device);
    }
    Common::shared_ptr<Core::Device> controller = findOwningArrayController(device);
    // The lock is examined only while the verdict is still available, so a controller that is both
    // not OK and locked reports just the status reason, and one verdict never collects two
    // reasons.
    if (verdict.available && !controller.isNull() &&
        controller->hasAttributeValue(Controller::ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED,
                                      Controller::ATTR_VALUE_ENCRYPTION_CONTROLLER_LOCKED_TRUE))
        refuseWithComment(verdict,
                          Reason::ATTR_VALUE_UNAVAILABLE_REASON_ENCRYPTION_CONTROLLER_LOCKED,
                          ENCRYPTION_LOCKED_COMMENT);
    return verdict;
}
