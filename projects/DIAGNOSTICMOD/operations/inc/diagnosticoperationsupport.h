#ifndef VARDEX_DIAGNOSTICMOD_DIAGNOSTICOPERATIONSUPPORT_H
#define VARDEX_DIAGNOSTICMOD_DIAGNOSTICOPERATIONSUPPORT_H

// Steps that the diagnostic module's on-demand operations share: their
// availability rules on the owning controller and the identifiers they
// publish under.

#include "device.h"
#include "filter.h"
#include "sharedptr.h"

namespace Interface {
namespace DiagnosticMod {
namespace UnavailableOperationReason {
extern const char *ATTR_VALUE_UNAVAILABLE_REASON_FEATURE_NOT_SUPPORTED;
extern const char *ATTR_NAME_FIX_ADVICE;
} // namespace UnavailableOperationReason
} // namespace DiagnosticMod
} // namespace Interface

namespace Operations {
namespace DiagnosticSupport {

// The verdict of FilterOFAStatus(blockWhenInitiatePending) on the device,
// taken over whole: its available flag and its attributes only.
Core::FilterReturn ofaVerdict(const Common::shared_ptr<Core::Device> &device,
                              int blockWhenInitiatePending);

// Whether the controller's ATTR_NAME_LOGICAL_DRIVE_COUNT is present and its
// decimal text (leading blanks, sign, digits up to the first other
// character) reads as not 0.
bool isConfiguredController(const Core::Device &controller);

// The rules of the operations that need a configured controller: no owning
// controller (findOwningController) is NOT_APPLICABLE; an owning controller
// without logical drives is CONTROLLER_NOT_CONFIGURED; otherwise the
// online-firmware-activation verdict of that controller decides.
Core::FilterReturn configuredControllerVerdict(const Common::shared_ptr<Core::Device> &device,
                                               int blockWhenInitiatePending);

} // namespace DiagnosticSupport
} // namespace Operations

#endif
