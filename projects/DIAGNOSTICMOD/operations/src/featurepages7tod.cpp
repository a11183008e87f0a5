// The decoders of feature pages 7 to D: one layout each, two for page 8.
#include "featurepagedecoding.h"
#include "featurepageidentifiers.h"
#include "interfacediagnosticmod.h"
#include "readdevicediagnosticinfo.h"

namespace {

namespace Page7D = Interface::DiagnosticMod::ArrayController;
// The one meta name of the page 8 entries, the name unknown bits carry too.
namespace Page7DTree = Interface::DiagnosticMod::AttributeComposite;
using FeaturePageDecoding::KnownBit;
using FeaturePageDecoding::PageLayout;

// D/1: NVMe features.
const KnownBit PAGE_D1_NVME_BITS[] = {
    {0, &Page7D::ATTR_VALUE_NVME_FLAG_NVME_SUPPORTED,
     &Page7D::ATTR_VALUE_NVME_FLAG_NVME_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_NVME_FLAG_NVME_CONFIGURATION_SUPPORTED,
     &Page7D::ATTR_VALUE_NVME_FLAG_NVME_CONFIGURATION_NOT_SUPPORTED},
};
// Byte 4 is the first data byte after the four-byte header, and threshold 0 asks for a page length
// of at least 1. The mask 0xFC marks bits 2 to 7 as unknown. A value of 0x05 shows NVMe as
// supported, its configuration as not supported, and bit 2 as an unknown bit that is set.
const FeaturePageDecoding::DecodedMember PAGE_D1_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bNVMeFlags", 4, 1, 0, &Page7D::ATTR_NAME_NVME_FLAG,
                                    PAGE_D1_NVME_BITS, 0xFC),
};
// The arguments are the page, the subpage, the structure used for the dump, the name of the node,
// and the members to explain.
const PageLayout PAGE_D1 =
    FeaturePageDecoding::pageLayout(0xD, 1, "SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1",
                                    "SENSE_FEATURE_PAGE_D_NVME_SUB_PAGE_1", PAGE_D1_MEMBERS);

// C/1: miscellaneous features; no member has an unknown range.
const KnownBit PAGE_C1_FLAGS1_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG1_DIAGNOSTIC_MODE_ENABLED,
     &Page7D::ATTR_VALUE_FLAG1_DIAGNOSTIC_MODE_DISABLED},
    {1, &Page7D::ATTR_VALUE_FLAG1_32_MB_EXPAND_FIX_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_32_MB_EXPAND_FIX_NOT_SUPPORTED},
    {4, &Page7D::ATTR_VALUE_FLAG1_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL_NOT_SUPPORTED},
};
// Bit 2 has no row, and the member's unknown mask is 0, so it is left out of the explained bits
// whether set or not.
const KnownBit PAGE_C1_FLAGS2_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG2_VOD_SUPPORTED, &Page7D::ATTR_VALUE_FLAG2_VOD_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_FLAG2_ACE_SUPPORTED, &Page7D::ATTR_VALUE_FLAG2_ACE_NOT_SUPPORTED},
    {3, &Page7D::ATTR_VALUE_FLAG2_MOVE_LUN_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG2_MOVE_LUN_NOT_SUPPORTED},
    {4, &Page7D::ATTR_VALUE_FLAG2_LUN_PROFILING_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG2_LUN_PROFILING_NOT_SUPPORTED},
    {5, &Page7D::ATTR_VALUE_FLAG2_SIGNED_FIRMWARE_REQUIRED_TRUE,
     &Page7D::ATTR_VALUE_FLAG2_SIGNED_FIRMWARE_REQUIRED_FALSE},
    {6, &Page7D::ATTR_VALUE_FLAG2_SUPPORTS_SETTING_DCACHE_ERROR_HANDLING_TRUE,
     &Page7D::ATTR_VALUE_FLAG2_SUPPORTS_SETTING_DCACHE_ERROR_HANDLING_FALSE},
    {7, &Page7D::ATTR_VALUE_FLAG2_SUPPORTS_SETTING_ICACHE_ERROR_HANDLING_TRUE,
     &Page7D::ATTR_VALUE_FLAG2_SUPPORTS_SETTING_ICACHE_ERROR_HANDLING_FALSE},
};
// Here it is bit 0 that has no row and so gets no entry.
const KnownBit PAGE_C1_FLAGS3_BITS[] = {
    {1, &Page7D::ATTR_VALUE_FLAG3_FAMILY_ID_SUPPORTED_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_FAMILY_ID_SUPPORTED_FALSE},
    {2, &Page7D::ATTR_VALUE_FLAG3_MISSING_DRIVE_COUNT_SUPPORTED_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_MISSING_DRIVE_COUNT_SUPPORTED_FALSE},
    {3, &Page7D::ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_SS_PERIOD_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_SS_PERIOD_FALSE},
    {4, &Page7D::ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_OFA_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_CONTROLLER_SUPPORTS_OFA_FALSE},
    {5, &Page7D::ATTR_VALUE_FLAG3_UEFI_CLI_UTILITY_AVAILABLE_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_UEFI_CLI_UTILITY_AVAILABLE_FALSE},
    {6, &Page7D::ATTR_VALUE_FLAG3_CONTROLLER_SHOULED_BE_FLASHED_ONCE_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_CONTROLLER_SHOULED_BE_FLASHED_ONCE_FALSE},
    {7, &Page7D::ATTR_VALUE_FLAG3_DEBUG_TOKEN_SUPPORTED_TRUE,
     &Page7D::ATTR_VALUE_FLAG3_DEBUG_TOKEN_SUPPORTED_FALSE},
};
// Each threshold is the member's offset less the four header bytes: 0, 1 and 3 for bytes 4, 5 and
// 7. Byte 6 is not explained. With a page length of 3, the first two members are decoded and
// bFlags3 is not, since its byte would be the fourth. The masks are 0, so a set bit without a row
// produces no unknown entry.
const FeaturePageDecoding::DecodedMember PAGE_C1_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags1", 4, 1, 0, &Page7D::ATTR_NAME_FLAG1,
                                    PAGE_C1_FLAGS1_BITS, 0),
    FeaturePageDecoding::flagMember("bFlags2", 5, 1, 1, &Page7D::ATTR_NAME_FLAG2,
                                    PAGE_C1_FLAGS2_BITS, 0),
    FeaturePageDecoding::flagMember("bFlags3", 7, 1, 3, &Page7D::ATTR_NAME_FLAG3,
                                    PAGE_C1_FLAGS3_BITS, 0),
};
// The members stand in order of rising threshold, which decodePage needs because it stops at the
// first one out of reach.
const PageLayout PAGE_C1 =
    FeaturePageDecoding::pageLayout(0xC, 1, "SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1",
                                    "SENSE_FEATURE_PAGE_C_MISC_SUB_PAGE_1", PAGE_C1_MEMBERS);

// B/1 and A/1: one defined bit each.
const KnownBit PAGE_B1_SMR_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG1_SMR_VIRTUALIZATION_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_SMR_VIRTUALIZATION_NOT_SUPPORTED},
};
// The mask is the complement of the single known bit. A value of 0x03 gives the supported text for
// bit 0 and an unknown entry for bit 1.
const FeaturePageDecoding::DecodedMember PAGE_B1_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags1", 4, 1, 0, &Page7D::ATTR_NAME_FLAG1, PAGE_B1_SMR_BITS,
                                    0xFE),
};
// Dump structure and node share one name, as on most of these pages; only the subpage 2 layout of
// page 8 uses two different ones.
const PageLayout PAGE_B1 =
    FeaturePageDecoding::pageLayout(0xB, 1, "SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1",
                                    "SENSE_FEATURE_PAGE_B_BALMERIN_SUB_PAGE_1", PAGE_B1_MEMBERS);

// A clear bit is also shown, so a controller without the flag is stated not to be software RAID
// instead of having no entry.
const KnownBit PAGE_A1_SOFTWARE_RAID_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG1_CONTROLLER_IS_SOFTWARE_RAID,
     &Page7D::ATTR_VALUE_FLAG1_CONTROLLER_IS_NOT_SOFTWARE_RAID},
};
// Offset, threshold and mask equal those of page B/1, and so does the meta name. The two pages
// differ only in the texts of their bit table and in the node they hang under.
const FeaturePageDecoding::DecodedMember PAGE_A1_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags1", 4, 1, 0, &Page7D::ATTR_NAME_FLAG1,
                                    PAGE_A1_SOFTWARE_RAID_BITS, 0xFE),
};
// If the reply has no entry for page 0xA, subpage 1, no node is made, which is different from a
// node whose bit 0 is shown clear.
const PageLayout PAGE_A1 = FeaturePageDecoding::pageLayout(
    0xA, 1, "SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1",
    "SENSE_FEATURE_PAGE_A_SOFTWARE_RAID_SUB_PAGE_1", PAGE_A1_MEMBERS);

// 9/1: power modes, survival mode, and the default-mode sub-command (bit 3
// only; bits 0 to 2 of that byte leave no trace).
const KnownBit PAGE_91_POWER_MODE_BITS[] = {
    {0, &Page7D::ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MAX_PERFORMANCE_SUPPORTED,
     &Page7D::ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MAX_PERFORMANCE_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MIN_POWER_SUPPORTED,
     &Page7D::ATTR_VALUE_POWER_MODE_SUPPORT_MAP_MIN_POWER_NOT_SUPPORTED},
    {2, &Page7D::ATTR_VALUE_POWER_MODE_SUPPORT_MAP_BALANCED_SUPPORTED,
     &Page7D::ATTR_VALUE_POWER_MODE_SUPPORT_MAP_BALANCED_NOT_SUPPORTED},
};
// The three bits are explained independently of each other. A value of 0x05 reads as supported,
// not configurable and always enabled; no combination is checked for sense.
const KnownBit PAGE_91_SURVIVAL_BITS[] = {
    {0, &Page7D::ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_SUPPORTED,
     &Page7D::ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_CONFIGURABLE,
     &Page7D::ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_CONFIGURABLE},
    {2, &Page7D::ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_ALWAYS_ENABLED,
     &Page7D::ATTR_VALUE_SURVIVAL_MODE_FLAG_SURVIVAL_MODE_NOT_ALWAYS_ENABLED},
};
// The mask for this byte is 0xF0, so bits 0 to 2 are in neither set. A value of 0x17 therefore
// gives the not enabled text for bit 3 and an unknown entry for bit 4, and nothing for the three
// low bits.
const KnownBit PAGE_91_SUB_COMMAND_BITS[] = {
    {3, &Page7D::ATTR_VALUE_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG_ENABLED,
     &Page7D::ATTR_VALUE_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG_NOT_ENABLED},
};
// Three consecutive bytes with thresholds 0, 1 and 2. A page length of 2 covers the power modes
// and the survival mode but leaves out the sub-command byte. The first two masks, 0xF8, are the
// complement of their three known bits; the third also passes over bits that have no row.
const FeaturePageDecoding::DecodedMember PAGE_91_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bPowerModeSupportBitmap", 4, 1, 0,
                                    &Page7D::ATTR_NAME_POWER_MODE_SUPPORT_MAP,
                                    PAGE_91_POWER_MODE_BITS, 0xF8),
    FeaturePageDecoding::flagMember("bSurvivalModeFlag", 5, 1, 1,
                                    &Page7D::ATTR_NAME_SURVIVAL_MODE_FLAG, PAGE_91_SURVIVAL_BITS,
                                    0xF8),
    FeaturePageDecoding::flagMember("bPowerModeSubCommandSupportBitmap", 6, 1, 2,
                                    &Page7D::ATTR_NAME_POWER_MODE_SUB_CMD_GET_DEFAULT_MODE_FLAG,
                                    PAGE_91_SUB_COMMAND_BITS, 0xF0),
};
// The node appears as soon as the entry is found; how many of its three members are explained
// depends on the page length.
const PageLayout PAGE_91 = FeaturePageDecoding::pageLayout(
    0x9, 1, "SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1",
    "SENSE_FEATURE_PAGE_9_POWER_MANAGEMENT_SUB_PAGE_1", PAGE_91_MEMBERS);

// 8/1: IO features (bit 4 leaves no trace).
const KnownBit PAGE_81_IO_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_FLEXIBLE_LATENCY_SCHEDULER_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_FLAG_IO_BYPASS_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_IO_BYPASS_NOT_SUPPORTED},
    {2, &Page7D::ATTR_VALUE_FLAG_WRITE_VERIFY_SWITCH_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_WRITE_VERIFY_SWITCH_NOT_SUPPORTED},
    {3, &Page7D::ATTR_VALUE_FLAG_IO_ACCEL_ADVANCED_WRITES_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_IO_ACCEL_ADVANCED_WRITES_NOT_SUPPORTED},
    {5, &Page7D::ATTR_VALUE_FLAG_CBE_ON_NVME_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_CBE_ON_NVME_NOT_SUPPORTED},
};
// The mask 0xC0 covers bits 6 and 7 only. A value of 0x50 shows all five known features as not
// supported and reports bit 6 as unknown, while the set bit 4 is passed over.
const FeaturePageDecoding::DecodedMember PAGE_81_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags", 4, 1, 0, &Page7DTree::ATTR_NAME_FLAG, PAGE_81_IO_BITS,
                                    0xC0),
};
// Finding this entry is also the condition for trying subpage 2, as decodeFeaturePage8IO shows.
const PageLayout PAGE_81 =
    FeaturePageDecoding::pageLayout(0x8, 1, "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1",
                                    "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_1", PAGE_81_MEMBERS);

// 8/2: four AIO support bytes by RAID level group; the node keeps the IO
// name while the dump uses the AIO structure.
const KnownBit PAGE_82_RAID_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG_RAID_0_SUPPORTED, &Page7D::ATTR_VALUE_FLAG_RAID_0_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_FLAG_RAID_1_10_1N_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_RAID_1_10_1N_NOT_SUPPORTED},
    {2, &Page7D::ATTR_VALUE_FLAG_RAID_5_50_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_RAID_5_50_NOT_SUPPORTED},
    {3, &Page7D::ATTR_VALUE_FLAG_RAID_6_60_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG_RAID_6_60_NOT_SUPPORTED},
};
// All four bytes share one bit table and one meta name, so only the member an entry hangs under
// tells which of the four it belongs to. A value of 0x05 in any of them means RAID 0 and RAID 5/50
// supported, the other two groups not. A page length of 2 explains the two read members and omits
// the two write members.
const FeaturePageDecoding::DecodedMember PAGE_82_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFWAIOReadSupport", 4, 1, 0, &Page7DTree::ATTR_NAME_FLAG,
                                    PAGE_82_RAID_BITS, 0xF0),
    FeaturePageDecoding::flagMember("bDriverAIOReadSupport", 5, 1, 1, &Page7DTree::ATTR_NAME_FLAG,
                                    PAGE_82_RAID_BITS, 0xF0),
    FeaturePageDecoding::flagMember("bFWAIOWriteSupport", 6, 1, 2, &Page7DTree::ATTR_NAME_FLAG,
                                    PAGE_82_RAID_BITS, 0xF0),
    FeaturePageDecoding::flagMember("bDriverAIOWriteSupport", 7, 1, 3, &Page7DTree::ATTR_NAME_FLAG,
                                    PAGE_82_RAID_BITS, 0xF0),
};
// The third argument selects the structure for the dump and the fourth names the node. They differ
// here, so changing one does not call for changing the other.
const PageLayout PAGE_82 =
    FeaturePageDecoding::pageLayout(0x8, 2, "SENSE_FEATURE_PAGE_8_AIO_SUB_PAGE_2",
                                    "SENSE_FEATURE_PAGE_8_IO_SUB_PAGE_2", PAGE_82_MEMBERS);

// 7/1: encryption features; bit 7 is the only unknown bit.
const KnownBit PAGE_71_ENCRYPTION_BITS[] = {
    {0, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_NOT_SUPPORTED},
    {1, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_KEY_MANAGER_MODE_CONVERSION_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_KEY_MANAGER_MODE_CONVERSION_NOT_SUPPORTED},
    {2, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_AND_SSD_ZENTA_PATH_MIXING_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_AND_SSD_ZENTA_PATH_MIXING_NOT_SUPPORTED},
    {3, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_AND_ZENTACACHE_MIXING_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_AND_ZENTACACHE_MIXING_NOT_SUPPORTED},
    {4, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_DYNAMIC_ROLES_AND_SERVICES_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_DYNAMIC_ROLES_AND_SERVICES_NOT_SUPPORTED},
    {5, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_SKIP_CONTROLLER_PASSWORD_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_SKIP_CONTROLLER_PASSWORD_NOT_SUPPORTED},
    {6, &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_FEATURE_DISABLEMENT_SUPPORTED,
     &Page7D::ATTR_VALUE_FLAG1_ENCRYPTION_FEATURE_DISABLEMENT_NOT_SUPPORTED},
};
// The seven known rows and the mask 0x80 together cover the whole byte, so every set bit leaves an
// entry. A value of 0x81 shows encryption as supported, bits 1 to 6 as not supported, and bit 7 as
// unknown.
const FeaturePageDecoding::DecodedMember PAGE_71_MEMBERS[] = {
    FeaturePageDecoding::flagMember("bFlags1", 4, 1, 0, &Page7D::ATTR_NAME_FLAG1,
                                    PAGE_71_ENCRYPTION_BITS, 0x80),
};
// Like the other subpage 1 layouts it has a single source for both names, so the dump and the node
// can be matched by text.
const PageLayout PAGE_71 =
    FeaturePageDecoding::pageLayout(0x7, 1, "SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1",
                                    "SENSE_FEATURE_PAGE_7_ENCRYPTION_SUB_PAGE_1", PAGE_71_MEMBERS);

} // namespace

namespace Operations {

// The result of decodePage is dropped on purpose of flow: a reply without this page leaves parent
// unchanged, and no error is recorded here.
void ReadDeviceDiagnosticInfo::decodeFeaturePageD1NVMe(const unsigned char *reply, size_t size,
                                                       Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_D1, parent);
}

// Adds one node with up to three explained flag bytes; a short page yields the leading ones only.
void ReadDeviceDiagnosticInfo::decodeFeaturePageC1Misc(const unsigned char *reply, size_t size,
                                                       Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_C1, parent);
}

// The operation passes itself along because decodePage calls back into its decodeStructure for the
// dump.
void ReadDeviceDiagnosticInfo::decodeFeaturePageB1SmrVirtualization(
    const unsigned char *reply, size_t size, Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_B1, parent);
}

// The reply is only read. The new node hangs under parent, and a null parent makes the call do
// nothing.
void ReadDeviceDiagnosticInfo::decodeFeaturePageA1SoftwareRAID(const unsigned char *reply,
                                                               size_t size,
                                                               Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_A1, parent);
}

// Covers all three members of page 9/1 in one call, with the layout deciding which of them the
// page length allows.
void ReadDeviceDiagnosticInfo::decodeFeaturePage91PowerManagement(
    const unsigned char *reply, size_t size, Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_91, parent);
}

// Subpage 2 is looked up only when the reply holds subpage 1.
void ReadDeviceDiagnosticInfo::decodeFeaturePage8IO(const unsigned char *reply, size_t size,
                                                    Core::AttributeCompositePtr parent) {
    // The test is for the entry alone: an 8/1 page too short for its flag byte still returns true
    // and lets subpage 2 be tried. The second result is not needed, since a missing subpage 2 adds
    // nothing.
    if (FeaturePageDecoding::decodePage(*this, reply, size, PAGE_81, parent))
        FeaturePageDecoding::decodePage(*this, reply, size, PAGE_82, parent);
}

// The size given must be the valid length of the reply, because both the page search and the dump
// are bounded by it.
void ReadDeviceDiagnosticInfo::decodeFeaturePage71Encryption(const unsigned char *reply,
                                                             size_t size,
                                                             Core::AttributeCompositePtr parent) {
    FeaturePageDecoding::decodePage(*this, reply, size, PAGE_71, parent);
}

} // namespace Operations
