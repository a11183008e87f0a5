#ifndef VARDEX_STORAGEMOD_GLOBALCAPABILITYMASK_H
#define VARDEX_STORAGEMOD_GLOBALCAPABILITYMASK_H

namespace Interface {
namespace StorageMod {

// Library-wide switches of optional behaviour, read directly by their users;
// only the capability-mask write changes them, so a run keeps these initial
// values.
class GlobalCapabilityMaskClass {
public:
    // Sanitize support may be reported, and is the first condition of the
    // drives' direct sanitize mode (on).
    static bool m_SanitizeSupport;
    // Drives of the direct-access controller families may be sanitized and
    // queried directly (on).
    static bool m_DirectAccessSanitizeSupport;
    // The drive read reads the drive's configuration record (off).
    static bool m_PDriveControllerInfo;
    // IO bypass may be reported from the identify reply (on).
    static bool m_ZentaPathSupport;
};

} // namespace StorageMod
} // namespace Interface

#endif
