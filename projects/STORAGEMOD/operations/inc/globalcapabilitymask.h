#ifndef VARDEX_STORAGEMOD_GLOBALCAPABILITYMASK_H
#define VARDEX_STORAGEMOD_GLOBALCAPABILITYMASK_H

namespace Interface {
namespace StorageMod {

// Library-wide switches of optional behaviour, read directly by their users
// (none keeps a copy). Only the capability-mask write
// (Operations::WriteSetCapabilityMask) changes them, and nothing on the
// tool's own paths performs it, so a run keeps these initial values. No lock
// guards them. Listed in the order in which the write tests and describes its
// arguments; the initial value closes each comment.
class GlobalCapabilityMaskClass {
public:
    // The logical drive read publishes the six volume spare statuses (off).
    static bool m_EnableExperimental;
    // Read by nothing else (off).
    static bool m_EnableMQRMasking;
    // A controller missing from the name tables gets the generic name rather
    // than an empty one (off).
    static bool m_EnableGenericControllerSupport;
    // Read by nothing else (off).
    static bool m_EnableOfflineSupport;
    // Read by nothing else (off).
    static bool m_EnableAcousticDebug;
    // Read by nothing else (off).
    static bool m_EnableOstraScripting;
    // Read by nothing else (off).
    static bool m_EnableOstraScriptingSplitJoin;
    // An enclosure processor without a flash product row of its own is
    // flashed with the generic row (on).
    static bool m_EnableAnySEPFlash;
    // The drive read reads the drive's configuration record (off).
    static bool m_PDriveControllerInfo;
    // Read by nothing else (on).
    static bool m_EncryptionSupport;
    // SSD caching support and its details may be reported (on).
    static bool m_ZentaCacheSupport;
    // IO bypass may be reported for controllers without feature pages (on).
    static bool m_ZentaPathSupport;
    // Sanitize support may be reported, and is the first condition of the
    // drives' direct sanitize mode (on).
    static bool m_SanitizeSupport;
    // Drives of the direct-access controller families may be sanitized and
    // queried directly (on).
    static bool m_DirectAccessSanitizeSupport;
    // Read by nothing else (off).
    static bool m_DevelopmentMockInterfaceSupport;
    // Holds the negation of its argument: its ENABLE value stores false, its
    // DISABLE value true. Read by nothing else (off).
    static bool m_disableSSDZentaPathDefault;
};

} // namespace StorageMod
} // namespace Interface

#endif
