#include "controllerparametersidentifiers.h"

#include "interfaceidentifier.h"

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
VARDEX_CONTROLLER_PARAMETER_DIAGNOSTIC_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace ArrayController
} // namespace DiagnosticMod
// The storage model's names are defined with the controller information
// read, which publishes them on the controller.
} // namespace Interface
