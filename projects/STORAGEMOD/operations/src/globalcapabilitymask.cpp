#include "globalcapabilitymask.h"

namespace Interface {
namespace StorageMod {

bool GlobalCapabilityMaskClass::m_SanitizeSupport = true;
bool GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = true;
bool GlobalCapabilityMaskClass::m_PDriveControllerInfo = false;
bool GlobalCapabilityMaskClass::m_ZentaPathSupport = true;

} // namespace StorageMod
} // namespace Interface
