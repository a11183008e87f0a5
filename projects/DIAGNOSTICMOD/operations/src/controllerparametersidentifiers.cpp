#include "controllerparametersidentifiers.h"

#include "interfaceidentifier.h"

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
VARDEX_CONTROLLER_PARAMETER_DIAGNOSTIC_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace ArrayController
} // namespace DiagnosticMod
namespace StorageMod {
namespace ArrayController {
VARDEX_CONTROLLER_PARAMETER_STORAGE_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface
