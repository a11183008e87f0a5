#include "controllerfeatureidentifiers.h"

#include "interfaceidentifier.h"

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
VARDEX_I2C_CONFIG_IDENTIFIERS(INTERFACE_IDENTIFIER)
VARDEX_OFA_VALIDATE_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace ArrayController
} // namespace DiagnosticMod

namespace StorageMod {
namespace ArrayController {
VARDEX_OOB_INTERFACE_VALUE_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface
