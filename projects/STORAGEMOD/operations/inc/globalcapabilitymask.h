#ifndef VARDEX_STORAGEMOD_GLOBALCAPABILITYMASK_H
#define VARDEX_STORAGEMOD_GLOBALCAPABILITYMASK_H

namespace Interface {
namespace StorageMod {

// Library-wide switches of what the drive reads may do; only the
// capability-mask write changes them.
class GlobalCapabilityMaskClass {
public:
    // Drives may be asked directly whether and how they sanitize (on).
    static bool m_SanitizeSupport;
    // Drives of the direct-access controller families may be sanitized and
    // queried directly (on).
    static bool m_DirectAccessSanitizeSupport;
    // The drive read reads the drive's configuration record (off).
    static bool m_PDriveControllerInfo;
};

} // namespace StorageMod
} // namespace Interface

#endif
