#include "logicaldrivediagnosticidentifiers.h"

#include "interfaceidentifier.h"

namespace Interface {
namespace DiagnosticMod {
namespace LogicalDrive {
VARDEX_LOGICAL_DRIVE_DIAGNOSTIC_IDENTIFIERS(INTERFACE_IDENTIFIER)
} // namespace LogicalDrive
} // namespace DiagnosticMod
} // namespace Interface
