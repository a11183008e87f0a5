#include "statusdecoderidentifiers.h"
#include "interfaceidentifier.h"

namespace Interface {
namespace DiagnosticMod {
namespace ArrayController {
VARDEX_CACHE_STATUS_DECODER_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace ArrayController
namespace DriveCage {
VARDEX_BUS_PARAMETER_DECODER_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace DriveCage
namespace StorageEnclosure {
VARDEX_ENCLOSURE_MODULE_DECODER_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace StorageEnclosure
namespace PhysicalDrive {
VARDEX_DRIVE_STATUS_DECODER_IDENTIFIERS(INTERFACE_IDENTIFIER);
} // namespace PhysicalDrive
} // namespace DiagnosticMod
} // namespace Interface
