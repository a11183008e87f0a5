#include "globalcapabilitymask.h"

namespace Interface {
namespace StorageMod {

bool GlobalCapabilityMaskClass::m_EnableExperimental = false;
bool GlobalCapabilityMaskClass::m_EnableMQRMasking = false;
bool GlobalCapabilityMaskClass::m_EnableGenericControllerSupport = false;
bool GlobalCapabilityMaskClass::m_EnableOfflineSupport = false;
bool GlobalCapabilityMaskClass::m_EnableAcousticDebug = false;
bool GlobalCapabilityMaskClass::m_EnableOstraScripting = false;
bool GlobalCapabilityMaskClass::m_EnableOstraScriptingSplitJoin = false;
bool GlobalCapabilityMaskClass::m_EnableAnySEPFlash = true;
bool GlobalCapabilityMaskClass::m_PDriveControllerInfo = false;
bool GlobalCapabilityMaskClass::m_EncryptionSupport = true;
bool GlobalCapabilityMaskClass::m_ZentaCacheSupport = true;
bool GlobalCapabilityMaskClass::m_ZentaPathSupport = true;
bool GlobalCapabilityMaskClass::m_SanitizeSupport = true;
bool GlobalCapabilityMaskClass::m_DirectAccessSanitizeSupport = true;
bool GlobalCapabilityMaskClass::m_DevelopmentMockInterfaceSupport = false;
bool GlobalCapabilityMaskClass::m_disableSSDZentaPathDefault = false;

} // namespace StorageMod
} // namespace Interface
