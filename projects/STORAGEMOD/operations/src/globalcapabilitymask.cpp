#include "globalcapabilitymask.h"

namespace Interface {
namespace StorageMod {

bool GlobalCapabilityMaskClass::m_SanitizeSupport = true;
bool GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = true;
bool GlobalCapabilityMaskClass::m_PDriveControllerInfo = false;

} // namespace StorageMod
} // namespace Interface
