#ifndef VARDEX_STORAGEMOD_READARRAYCONTROLLERINFO_H
#define VARDEX_STORAGEMOD_READARRAYCONTROLLERINFO_H

#include "capability.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemaarraycontroller.h"
#include "schemavisitors.h"
#include "sharedptr.h"
#include "storageoperationnames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Controller attributes the controller information read publishes that no
// other operation defines. Yes/no attributes hold the value spelt from the
// name (ATTR_NAME_X holds "ATTR_VALUE_X_TRUE" or "ATTR_VALUE_X_FALSE").
namespace Interface {
namespace StorageMod {
namespace ArrayController {
// The identification the controller reports about itself (identify reply).
extern const char *ATTR_NAME_CONTROLLER_VENDOR_ID;
extern const char *ATTR_NAME_FAMILY_ID;
extern const char *ATTR_NAME_CONTROLLER_PRODUCT_ID;
// The name of a controller that is supported only generically.
extern const char *ATTR_VALUE_CONTROLLER_NAME_GENERIC;
// Models and firmware families the stripe-size defaults tell apart.
extern const char *ATTR_VALUE_CONTROLLER_NAME_DRUVANIS;
extern const char *ATTR_VALUE_CONTROLLER_NAME_HALVERA;
extern const char *ATTR_VALUE_CONTROLLER_NAME_ORVELIN;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_QUORIN;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_GRELLOW;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_TULVANE;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OEM1;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_SEVRANTH;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_WENDIRAX;
extern const char *ATTR_VALUE_CONTROLLER_FIRMWARE_FAMILY_OMBRETH;

// Firmware versions (text).
extern const char *ATTR_NAME_FIRMWARE_VERSION_PENDING;

// Controller modes and strip sizes.
extern const char *ATTR_NAME_HBA_MODE_SUPPORTED;
extern const char *ATTR_NAME_ZENTA_HBA_MODE_SUPPORTED;
extern const char *ATTR_VALUE_CONTROLLER_MODE_ZENTAARRAY;
extern const char *ATTR_VALUE_CONTROLLER_MODE_UNKNOWN;
extern const char *ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SUPPORTED;
// Unsigned 32-bit value.
extern const char *ATTR_NAME_LARGE_WRITE_CACHE_BYPASS_THRESHOLD_SIZE;
extern const char *ATTR_NAME_HBA_MODE_CHANGED;
extern const char *ATTR_NAME_HBA_MIXED_MODE_ENABLED;
extern const char *ATTR_VALUE_PENDING_CONTROLLER_MODE_ZENTAARRAY;
extern const char *ATTR_VALUE_PENDING_CONTROLLER_MODE_UNKNOWN;
extern const char *ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED;
// Unsigned 16-bit values, in 512-byte blocks.
extern const char *ATTR_NAME_MIN_RAID_0_1_STRIP_SIZE;
extern const char *ATTR_NAME_MIN_PARITY_STRIP_SIZE;
extern const char *ATTR_NAME_RAID_01_STRIPE_SIZE;
extern const char *ATTR_NAME_IS_QZV_SUPPORTED;
extern const char *ATTR_NAME_RAID_50_ENABLED;
extern const char *ATTR_NAME_RAID_60_ENABLED;
extern const char *ATTR_NAME_IS_SOFTWARE_RAID;
extern const char *ATTR_NAME_VOD_SUPPORTED;
// Decimal text.
extern const char *ATTR_NAME_MNP_DELAY;
extern const char *ATTR_NAME_CACHE_OPERATIONS_SUPPORTED;

// Erase, sanitize and rebuild support.
extern const char *ATTR_NAME_DRIVE_ERASE_SUPPORTED;
extern const char *ATTR_NAME_DRIVE_ERASE_ON_RAID;
extern const char *ATTR_NAME_DRIVE_ERASE_ON_HBA;
extern const char *ATTR_NAME_DRIVE_ERASE_ON_MIXED;
extern const char *ATTR_NAME_SANITIZE_ON_RAID;
extern const char *ATTR_NAME_SANITIZE_ON_HBA;
extern const char *ATTR_NAME_SANITIZE_ON_MIXED;
extern const char *ATTR_NAME_SANITIZE_LOCK_FREEZE_SUPPORTED;
extern const char *ATTR_NAME_SANITIZE_LOCK_ANTIFREEZE_SUPPORTED;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ERASE_SUPPORTED;
extern const char *ATTR_NAME_MODIFY_REBUILD_MODE_SUPPORTED;
extern const char *ATTR_NAME_IS_ROLLBACK_SUPPORTED;
extern const char *ATTR_NAME_ENHANCED_RPI_SUPPORTED;

// IO path and miscellaneous features.
extern const char *ATTR_NAME_FLEXIBLE_LATENCY_SCHEDULER_SUPPORTED;
extern const char *ATTR_NAME_IO_ACCEL_ADVANCED_WRITES_SUPPORTED;
extern const char *ATTR_NAME_SIGNED_FIRMWARE_REQUIRED;
extern const char *ATTR_NAME_ACE_SUPPORTED;
extern const char *ATTR_NAME_MOVE_LUN_SUPPORTED;
extern const char *ATTR_NAME_LUN_PROFILING_SUPPORTED;
extern const char *ATTR_NAME_FIRMWARE_SUPPORTS_INCONSISTENCY_EVENT_NOTIFICATION_CONTROL;
extern const char *ATTR_NAME_DIAGNOSTIC_MODE_ENABLED;
extern const char *ATTR_NAME_DCACHE_ERROR_HANDLING_SUPPORTED;
extern const char *ATTR_NAME_ICACHE_ERROR_HANDLING_SUPPORTED;
extern const char *ATTR_NAME_FAMILY_ID_SUPPORTED;
extern const char *ATTR_NAME_MISSING_DRIVE_COUNT_SUPPORTED;

// Controller-parameter, online firmware activation and SMR support.
extern const char *ATTR_NAME_SMR_VIRTUALIZATION_SUPPORTED;
extern const char *ATTR_NAME_NOTIFY_DRIVER_ON_EVENT_SUPPORTED;
extern const char *ATTR_NAME_PCIE_RELAXED_ORDERING_SUPPORTED;
extern const char *ATTR_NAME_EXPANDER_MINIMUM_SPINUP_TIME_SUPPORTED;
extern const char *ATTR_NAME_CONTROLLER_OFA_SUPPORTED;
extern const char *ATTR_NAME_CONTROLLER_OFA_ENABLED;
extern const char *ATTR_NAME_CONTROLLER_OFA_SOFT_RESET_SUPPORTED;
// Unsigned 8-bit value.
extern const char *ATTR_NAME_CONTROLLER_OFA_VERSION;
extern const char *ATTR_NAME_OFA_DELAY_TIME_SET;
extern const char *ATTR_NAME_OFA_DELAY_TIME_REMAINING;

// Support the feature pages report (cache, backup power and backplane
// discovery), the read allocation fault of the split cache, and the power
// modes with the warnings of the controller's power-mode query.
extern const char *ATTR_NAME_SPLITCACHE_READ_ALLOCATION_ERROR;
extern const char *ATTR_NAME_BACKUP_POWER_AND_GREEN_BACKUP_STATUS_SUPPORTED;
extern const char *ATTR_NAME_CONTROLLER_SUPPORTS_BP_DISCOVERY_PROTOCOL_CONFIG;
extern const char *ATTR_NAME_POWER_MODE_SUPPORTED;
extern const char *ATTR_NAME_POWER_MODE_WARNING_TEMPERATURE;
extern const char *ATTR_NAME_POWER_MODE_WARNING_CHANGED_MODE;
extern const char *ATTR_NAME_POWER_MODE_WARNING_CHANGED_DRIVE;
extern const char *ATTR_VALUE_POWER_MODE_WARNING_REBOOT_NOT_REQUIRED;

// Drive write cache policy per drive class and state of use.
extern const char *ATTR_NAME_DWC_POLICY_SAS_HDD_CONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SAS_HDD_UNCONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SAS_HDD_HBA;
extern const char *ATTR_NAME_DWC_POLICY_SAS_SSD_CONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SAS_SSD_UNCONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SAS_SSD_HBA;
extern const char *ATTR_NAME_DWC_POLICY_SATA_HDD_CONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SATA_HDD_UNCONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SATA_HDD_HBA;
extern const char *ATTR_NAME_DWC_POLICY_SATA_SSD_CONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SATA_SSD_UNCONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_SATA_SSD_HBA;
extern const char *ATTR_NAME_DWC_POLICY_NVME_HDD_CONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_NVME_HDD_UNCONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_NVME_HDD_HBA;
extern const char *ATTR_NAME_DWC_POLICY_NVME_SSD_CONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_NVME_SSD_UNCONFIGURED;
extern const char *ATTR_NAME_DWC_POLICY_NVME_SSD_HBA;
extern const char *ATTR_VALUE_DWC_POLICY_DWC_DEFAULT;
extern const char *ATTR_VALUE_DWC_POLICY_DWC_ENABLE;
extern const char *ATTR_VALUE_DWC_POLICY_DWC_DISABLE;
// The elevator sort setting and, with the expander spin-up support, the
// expander scan durations (decimal texts of seconds).
extern const char *ATTR_NAME_ELEVATOR_SORT;
extern const char *ATTR_VALUE_ELEVATOR_SORT_ENABLED;
extern const char *ATTR_VALUE_ELEVATOR_SORT_DISABLED;
extern const char *ATTR_NAME_EXPANDER_MINIMUM_SCAN_DURATION_SECONDS;
extern const char *ATTR_NAME_EXPANDER_SCAN_TIMEOUT_SECONDS;

// The cache step's and the out-of-band and reboot steps' attributes, one list
// each (defined in readarraycontrollerinfocache.cpp and
// readarraycontrollerinfooob.cpp). Sizes are decimal texts: the plain form in
// 512-byte sectors, the _KB form in KiB; the out-of-band addresses, endpoint,
// bus, device and function and the cache auto revision are unsigned bytes;
// the cache module's width and transfer rate unsigned 16-bit numbers;
// ATTR_NAME_BATTERY_FAILED_LIST and ATTR_NAME_CONTROLLER_REBOOT_STATUS lists.
// clang-format off
#define VARDEX_CACHE_IDENTIFIERS(X) \
    X(ATTR_NAME_CACHE_STATUS); \
    X(ATTR_NAME_CACHE_STATE); \
    X(ATTR_NAME_WAIT_FOR_CACHE_ROOM); \
    X(ATTR_NAME_CACHE_AUTO_REVISION); \
    X(ATTR_NAME_CACHE_BOARD_PRESENT); \
    X(ATTR_NAME_CACHE_DISABLED); \
    X(ATTR_NAME_FLASH_MEMORY_DETACHED); \
    X(ATTR_NAME_FIRMWARE_CAN_WAIT_FOR_CACHE_ROOM); \
    X(ATTR_NAME_FIRMWARE_ALLOWS_RECOVER_CACHE_MODULE); \
    X(ATTR_NAME_DORVASTEN_SUPPORTED); \
    X(ATTR_NAME_DORVASTEN_INSTALLED); \
    X(ATTR_NAME_BATTERY_PACK_COUNT); \
    X(ATTR_NAME_BATTERY_GOOD_COUNT); \
    X(ATTR_NAME_BATTERY_STATUS); \
    X(ATTR_NAME_BATTERY_FAILED_LIST); \
    X(ATTR_NAME_CACHE_MODULE_MEMORY_DATA_WIDTH); \
    X(ATTR_NAME_CACHE_MODULE_MEMORY_TRANSFER_RATE); \
    X(ATTR_NAME_TRANSFORMATION_CACHE_SIZE); \
    X(ATTR_NAME_TRANSFORMATION_CACHE_SIZE_KB); \
    X(ATTR_NAME_POWERLESS_TRANSFORMATION_SUPPORT); \
    X(ATTR_NAME_CACHE_PARITY_READ_ERRORS); \
    X(ATTR_NAME_CACHE_PARITY_WRITE_ERRORS); \
    X(ATTR_NAME_CACHE_SIZE_READ); \
    X(ATTR_NAME_CACHE_SIZE_READ_KB); \
    X(ATTR_NAME_CACHE_SIZE_WRITE); \
    X(ATTR_NAME_CACHE_SIZE_WRITE_KB); \
    X(ATTR_NAME_CACHE_SIZE_TOTAL_KB); \
    X(ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC); \
    X(ATTR_NAME_CACHE_SIZE_TOTAL_BBBWC_KB); \
    X(ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC_KB); \
    X(ATTR_NAME_CACHE_MEMORY_NOT_FULLY_BATTERY_BACKED); \
    X(ATTR_NAME_SURFACE_ANALYSIS_REQUIRES_FW_UPDATE); \
    X(ATTR_NAME_CACHE_HAS_BBWC); \
    X(ATTR_NAME_DEFAULT_CACHE_RATIO); \
    X(ATTR_NAME_CACHE_RATIO); \
    X(ATTR_NAME_CACHE_RATIO_MAX_WRITE_PERCENT); \
    X(ATTR_NAME_HAS_SPLITCACHE); \
    /* end */
#define VARDEX_OOB_IDENTIFIERS(X) \
    X(ATTR_NAME_CONTROLLER_I2C_SET_SUPPORTED); \
    X(ATTR_NAME_CONTROLLER_I2C_GET_SUPPORTED); \
    X(ATTR_NAME_CONTROLLER_MCTP_GET_SUPPORTED); \
    X(ATTR_NAME_CONTROLLER_MCTP_SET_SUPPORTED); \
    X(ATTR_NAME_CONTROLLER_I2C_ENABLED); \
    X(ATTR_NAME_CONTROLLER_MCTP_ENABLED); \
    X(ATTR_NAME_OOB_MESSAGING_INTERFACE_SUPPORTED); \
    X(ATTR_NAME_OOB_ACTIVE_MESSAGING_INTERFACE); \
    X(ATTR_NAME_OOB_PENDING_MESSAGING_INTERFACE); \
    X(ATTR_NAME_OOB_I2C_ACTIVE_SLAVE_ADDRESS); \
    X(ATTR_NAME_OOB_I2C_PENDING_SLAVE_ADDRESS); \
    X(ATTR_NAME_CONTROLLER_I2C_CLOCK_SPEED); \
    X(ATTR_NAME_CONTROLLER_I2C_ADDRESS); \
    X(ATTR_NAME_CONTROLLER_I2C_CLOCK_STRETCHING); \
    X(ATTR_NAME_CONTROLLER_MCTP_EID); \
    X(ATTR_NAME_CONTROLLER_MCTP_BUS); \
    X(ATTR_NAME_CONTROLLER_MCTP_DEVICE); \
    X(ATTR_NAME_CONTROLLER_MCTP_FUNCTION); \
    X(ATTR_NAME_CONTROLLER_SUPPORTS_REBOOT_REASONS); \
    X(ATTR_NAME_CONTROLLER_REBOOT_STATUS); \
    X(ATTR_NAME_CONTROLLER_COLD_REBOOT_REQUIRED); \
    X(ATTR_NAME_REBOOT_REQUIRED_FOR_BACKPLANE_DISCOVERY_PROTOCOL); \
    X(ATTR_NAME_POWER_MODE_WARNING_REBOOT); \
    /* end */
// The subsystem description's, the surface analysis', the board power's and
// the encryption state's attributes, and the adapter type (defined in
// readarraycontrollerinfosubsystem.cpp). The port name is 16 hexadecimal
// digits; serial numbers and revisions are texts; the temperatures and the
// power consumption unsigned 32-bit numbers; the surface delays unsigned
// 16-bit and the parallel scan counts unsigned 8-bit numbers. The status
// attributes hold their _FAILED or _PASSED value.
#define VARDEX_SUBSYSTEM_IDENTIFIERS(X) \
    X(ATTR_NAME_ADAPTER_TYPE); \
    X(ATTR_VALUE_ADAPTER_TYPE_ZENTA_ARRAY); \
    X(ATTR_NAME_WWN_PORT); \
    X(ATTR_NAME_HOST_SERIAL_NUMBER); \
    X(ATTR_NAME_CACHE_SERIAL_NUMBER); \
    X(ATTR_NAME_QUORIN_HBA_FIRMWARE_REV); \
    X(ATTR_NAME_QUORIN_HBA_MODE_OPTION_ROM_REV); \
    X(ATTR_NAME_SURFACE_ANALYSIS_DELAY); \
    X(ATTR_NAME_SURFACE_ANALYSIS_DELAY_EXTENDED); \
    X(ATTR_NAME_SURFACE_ANALYSIS_MODE_AGGRESSIVE); \
    X(ATTR_NAME_PARALLEL_SURFACE_SCAN_SUPPORTED); \
    X(ATTR_NAME_CURRENT_PARALLEL_SURFACE_SCAN_COUNT); \
    X(ATTR_NAME_MAX_PARALLEL_SURFACE_SCAN_COUNT); \
    X(ATTR_NAME_POWER_CONSUMPTION); \
    X(ATTR_NAME_ENCRYPTION_CRYPTO_OFFICER_PASSWORD_SET); \
    X(ATTR_NAME_ENCRYPTION_FW_LOCKED); \
    X(ATTR_NAME_ENCRYPTION_SELFTEST_STATUS); \
    X(ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_FAILED); \
    X(ATTR_VALUE_ENCRYPTION_SELFTEST_STATUS_PASSED); \
    X(ATTR_NAME_ENCRYPTION_CSP_NVRAM_STATUS); \
    X(ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_FAILED); \
    X(ATTR_VALUE_ENCRYPTION_CSP_NVRAM_STATUS_PASSED); \
    X(ATTR_NAME_ENCRYPTION_RTC_SRAM_STATUS); \
    X(ATTR_VALUE_ENCRYPTION_RTC_SRAM_STATUS_FAILED); \
    X(ATTR_VALUE_ENCRYPTION_RTC_SRAM_STATUS_PASSED); \
    /* end */
// clang-format on
#define VARDEX_DECLARE_CONTROLLER_IDENTIFIER(name) extern const char *name
VARDEX_CACHE_IDENTIFIERS(VARDEX_DECLARE_CONTROLLER_IDENTIFIER)
VARDEX_OOB_IDENTIFIERS(VARDEX_DECLARE_CONTROLLER_IDENTIFIER)
VARDEX_SUBSYSTEM_IDENTIFIERS(VARDEX_DECLARE_CONTROLLER_IDENTIFIER)
#undef VARDEX_DECLARE_CONTROLLER_IDENTIFIER
} // namespace ArrayController
} // namespace StorageMod
} // namespace Interface

// Length guards of the identify-controller reply (size bytes, little-endian):
// a field at byte 268 or later is valid only when bit 20 of
// dwYetMoreControllerFlags (byte 184) is set and dwFixedStructureLength
// (byte 240) is above the field's offset (a length equal to it fails). A
// reply too short for a field read here fails the test.
bool identifyControllerCoversOffset268(const unsigned char *identify, size_t size);
bool identifyControllerCoversOffset286(const unsigned char *identify, size_t size);
// The controller answers the sense-feature-pages command: the 268 guard
// holds and bit 31 of dwEvenMoreControllerFlags (byte 268) is set.
bool supportsSenseFeaturePages(const unsigned char *identify, size_t size);

// "ATTR_VALUE_" + the name without its "ATTR_NAME_" + "_TRUE" or "_FALSE":
// the value of a yes/no attribute.
std::string flagValue(const char *name, bool set);

namespace Operations {

// The controller information read of an array controller: firmware
// versions, controller modes, strip and stripe limits, feature flags and the
// controller's identification, published on the controller itself. It runs
// in the top-down and the bottom-up pass of every re-enumeration, is offered
// on every array controller whatever its state, and only reads: every
// command it sends is a sense command.
//
// The main step (visit): IdentifyController (1024 bytes, zeroed first; its
// status stays out of the result) and, when the controller supports them,
// the sense feature pages (512 bytes, zeros when the command fails); then
// the firmware versions. The bottom-up pass then takes the configuration
// summary (RAID mode only; it publishes nothing), publishes the reboot
// status and ends. The top-down pass publishes ATTR_NAME_STATUS OK first and
// the firmware family; for a family other than UNKNOWN the modes (a mode the
// library does not know marks the controller not OK with an unsupported-mode
// state and stops early), the identify fields, the feature-page routines,
// the minimum strip sizes, the family, vendor and product ids, the cache
// status, the controller parameters, the MNP delay and the encryption
// senses; every top-down run
// ends with the out-of-band step (also after an early stop), the marketing
// name (unless empty) and the reboot status. Optional commands keep their status to
// themselves; the cache status and what follows it are sent only while the
// result is a success, and a failure among them is the result's.
//
// Every routine reads the replies only within their sizes and a feature page
// only within its own page length (findFeaturePageEntry): a member one byte
// past wPageLength counts as absent.
class ReadArrayControllerInfo : public Schema::VisitorArrayController,
                                public Core::CapabilityPublisher,
                                public Core::DeviceOperation {
public:
    typedef std::vector<unsigned char> Reply;

    // The MNP delay of a controller without logical drives.
    static constexpr uint16_t MNP_DEFAULT = 60;
    // Reply sizes of the commands whose replies the routines take.
    static constexpr size_t IDENTIFY_SIZE = 1024;
    static constexpr size_t FEATURE_PAGES_SIZE = 512;

    ReadArrayControllerInfo();
    ~ReadArrayControllerInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::ArrayController &controller) override;
    // The RAID levels and stripe sizes the device's controller offers: an
    // empty root unless the owning controller is an array controller and the
    // device itself is one in RAID mode.
    Common::shared_ptr<Core::Capability>
    pCapabilityImpl(Common::shared_ptr<Core::Device> device) override;
    std::string name() override;
    // Available on every device, whatever its state.
    Common::shared_ptr<Core::Filter> pFilterImpl() const override;
    int type() override;

    // The marketing name of a controller (array controller or failed
    // controller), trimmed: the table's text for its ATTR_NAME_CONTROLLER_NAME
    // (exact match; a row may hold the empty text); without a row, the
    // controller's own vendor, family and product ids joined by blanks when
    // it carries a vendor id; else "Zenta Array". The table is filled on first
    // use. Reads only the device's attributes.
    static std::string lookupMarketingName(Core::Device *device);

    // --- firmware versions ---------------------------------------------------

    // ATTR_NAME_FIRMWARE_VERSION (running firmware: the RAM revision, or the
    // firmware tag when bit 29 of dwExtraControllerFlags says so, written
    // "x.yy" for the modular family) when not empty, so an empty one keeps
    // the earlier value; ATTR_NAME_FIRMWARE_VERSION_PENDING (the pending
    // version past a fixed length of 455, else the ROM revision) removed and
    // published again when not empty. Revisions end at their first NUL.
    static void publishFirmwareVersion(Schema::ArrayController &controller,
                                       const std::string &controllerName, const Reply &identify);

    // --- shared predicates ---------------------------------------------------

    // With feature pages: bit 2 of page 1/1's flags (false without the page or
    // with an empty one); else the inverse of bit 7 of dwExtraControllerFlags
    // when the reply covers it; else the cache board's presence.
    static bool supportsCacheOperations(const Reply &identify, const Reply &cacheConfigStatus,
                                        const Reply &featurePages, bool featurePagesAvailable);
    // The policy text of one of the eighteen drive write cache attributes
    // from the six bDriveWriteCachePolicy bytes; empty for code 3 and for a
    // name of no drive class.
    static std::string decodeDriveWriteCachePolicy(const std::string &attributeName,
                                                   const uint8_t (&policyBytes)[6]);
    // The controller's cached expansion memory size is not 0, or else its
    // powerless-transformation flag.
    static bool hasExpansionAbilityInfo(const Schema::ArrayController &controller);

    // --- modes, strip sizes, MNP delay ---------------------------------------

    // The HBA, ZentaHBA and mixed mode support, the current mode and, when
    // one of them is supported and the controller parameters can be read,
    // the large write cache bypass threshold, the HBA mode change, the
    // enabled modes and the pending mode.
    static void publishControllerModes(Schema::ArrayController &controller, const Reply &identify,
                                       const Reply &featurePages, bool featurePagesAvailable);
    // The two minimum strips (unsigned 16-bit) when the controller's
    // ATTR_NAME_MIN_STRIP_SIZE_SUPPORTED is TRUE; nothing otherwise.
    static void publishMinimumStripSizes(Schema::ArrayController &controller,
                                         const Reply &identify);
    // ATTR_NAME_MNP_DELAY of a software RAID or VOD-capable controller (the
    // reply's delay, or MNP_DEFAULT without logical drives); removed first.
    static void publishSoftwareRaidInfo(Schema::ArrayController &controller, const Reply &identify,
                                        const Reply &mnpStatus);

    // --- RAID level and stripe size capability -------------------------------

    // The tree of offered levels with their stripe sizes and defaults, for
    // the first array controller at or below the device's owning controller;
    // an empty root when there is none.
    static Common::shared_ptr<Core::Capability>
    buildRaidLevelCapability(Common::shared_ptr<Core::Device> device);
    // One level with its stripe sizes minimum, 2 x minimum, ... up to
    // maximum (none when minimum is 0 or above maximum), marked default where
    // the size's decimal text is defaultText.
    static void addStripeSizeCapability(const Common::shared_ptr<Core::Capability> &raidClass,
                                        const std::string &levelText, uint16_t minimum,
                                        uint16_t maximum, const std::string &defaultText);

    // --- feature-page routines -----------------------------------------------
    //
    // Each takes the controller, the identify reply, the feature pages and
    // the pages-available flag; the pages are used when the flag is set
    // (absent pages give FALSE), the identify reply otherwise.

    // Physical drive erase and sanitize, logical drive erase, rebuild
    // features, rapid parity initialisation and BMIC sensor support.
    static void publishEraseAndRebuildSupport(Schema::ArrayController &controller,
                                              const Reply &identify, const Reply &featurePages,
                                              bool featurePagesAvailable);
    // IO bypass (on the identify path also subject to the ZentaPath switch),
    // flexible latency scheduler and IO accelerator advanced writes; RAID
    // mode only.
    static void publishIOBypassSupport(Schema::ArrayController &controller, const Reply &identify,
                                       const Reply &featurePages, bool featurePagesAvailable);
    // VOD, ACE, LUN moves and profiling, inconsistency event control (RAID
    // mode), diagnostic mode, cache error handling, family id, missing drive
    // count, debug tokens; signed firmware on the page path.
    static void publishMiscFeatureSupport(Schema::ArrayController &controller,
                                          const Reply &identify, const Reply &featurePages,
                                          bool featurePagesAvailable);
    // Pages only: SMR virtualization (page B/1).
    static void publishSmrVirtualizationSupport(Schema::ArrayController &controller,
                                                const Reply &identify, const Reply &featurePages,
                                                bool featurePagesAvailable);
    // Pages only: the controller parameters the host may change (page E/5).
    static void publishControllerParameterFeatureSupport(Schema::ArrayController &controller,
                                                         const Reply &identify,
                                                         const Reply &featurePages,
                                                         bool featurePagesAvailable);
    // Pages only: online firmware activation (page E/6), then its status; the
    // delay and status attributes are removed first.
    static void publishOFASupport(Schema::ArrayController &controller, const Reply &identify,
                                  const Reply &featurePages, bool featurePagesAvailable);

    // Pages only, FALSE without the page: the split cache (page 1/1 bit 1)
    // and its read allocation fault (bit 0).
    static void publishSplitCacheSupport(Schema::ArrayController &controller, const Reply &identify,
                                         const Reply &featurePages, bool featurePagesAvailable);
    // Pages only: SSD caching (page 1/2 bit 5, while the ZentaCache switch is
    // on) and, only then, its configurable cache lines (bit 7) and the 128 and
    // 256 KiB cache lines (bSupportedCacheLineSizes bits 1 and 2); without
    // support the three details are removed.
    static void publishSsdCachingSupport(Schema::ArrayController &controller, const Reply &identify,
                                         const Reply &featurePages, bool featurePagesAvailable);
    // Pages only: software RAID (page A/1 bit 0); nothing without pages, so
    // the cache steps then ask for a cache board.
    static void publishSoftwareRaidFlag(Schema::ArrayController &controller, const Reply &identify,
                                        const Reply &featurePages, bool featurePagesAvailable);
    // Pages only (page 2/1): minimum strip sizes and 4 KiB RAID (bFlags2 bits
    // 6 and 5), RAID 6, 50 and 60 and n-way mirroring (RAID level bitmap bits
    // 4, 7, 8 and 10).
    static void publishRaidFeatureSupport(Schema::ArrayController &controller,
                                          const Reply &identify, const Reply &featurePages,
                                          bool featurePagesAvailable);
    // The no-battery write cache support that page 3/1 reports (bFlags bit
    // 0): no controller attribute carries it, so it publishes nothing and
    // sends nothing. The device-diagnostic dump explains the bit, and the
    // cache status publishes whether the no-battery write cache is enabled
    // (ATTR_NAME_NO_BATTERY_WRITE_CACHE).
    static void publishNoBatteryWriteCacheSupport(Schema::ArrayController &controller,
                                                  const Reply &identify, const Reply &featurePages,
                                                  bool featurePagesAvailable);
    // Pages only (page 5/1): dual domain and long connector names (bFlags
    // bits 0 and 3), long box connector names and the port rate limit
    // (bFlags2 bits 0 and 1).
    static void publishPortFeatureSupport(Schema::ArrayController &controller,
                                          const Reply &identify, const Reply &featurePages,
                                          bool featurePagesAvailable);
    // Power modes (page 9/1: any of the three modes) and, when supported, the
    // warnings of the power-mode query (GetPowerMode, its failure kept to
    // itself): the reboot it asks for and the temperature, mode and drive
    // changes. The warnings are removed first.
    static void publishPowerModes(Schema::ArrayController &controller, const Reply &identify,
                                  const Reply &featurePages, bool featurePagesAvailable);
    // Pages only (page 6/1): wear gauge and drives above 2 TiB (bFlags1 bits
    // 1 and 3); HBA-mode identify LEDs, bit 14 of the drives' flags, the drive
    // write cache policies, self-encrypting drives, long product ids and
    // extended drive data (bFlags2 bits 0, 2, 3, 4, 6, 7); drive and carrier
    // authentication (bVendorFlags1 bit 0).
    static void publishDriveFeatureSupport(Schema::ArrayController &controller,
                                           const Reply &identify, const Reply &featurePages,
                                           bool featurePagesAvailable);
    // Pages only: the device re-query (page E/2, detail bit 0).
    static void publishRequerySupport(Schema::ArrayController &controller, const Reply &identify,
                                      const Reply &featurePages, bool featurePagesAvailable);
    // Pages only: NVMe configuration (page D/1 bit 1).
    static void publishNVMeSupport(Schema::ArrayController &controller, const Reply &identify,
                                   const Reply &featurePages, bool featurePagesAvailable);
    // Backplane discovery protocol configuration (page E/7: some connector
    // allows one of the three protocols) and the reboot it waits for (the
    // identify reply's reboot reason bit 3, when the controller fills that
    // field).
    static void publishBPDiscoveryProtocolSupport(Schema::ArrayController &controller,
                                                  const Reply &identify, const Reply &featurePages,
                                                  bool featurePagesAvailable);
    // OEM1 when page E/8 reports OEM id 1, else DEFAULT.
    static void publishManufacturingDataFormat(Schema::ArrayController &controller,
                                               const Reply &identify, const Reply &featurePages,
                                               bool featurePagesAvailable);

    // The twenty feature-page routines in their fixed order.
    static void publishFeaturePageSupport(Schema::ArrayController &controller,
                                          const Reply &identify, const Reply &featurePages,
                                          bool featurePagesAvailable);

    // --- cache --------------------------------------------------------------

    // The cache board, status and state (the controller is marked not OK for
    // a cache problem or an incompatible module), disable code, batteries,
    // flash-backed unit, wait-for-cache-room, cache module memory and, by
    // publishCacheSizes, the sizes. Sends nothing.
    static void publishCacheStatus(Schema::ArrayController &controller, const Reply &cacheStatus,
                                   const Reply &identify, const Reply &subsystemParameters,
                                   const Reply &featurePages, bool featurePagesAvailable);
    // Parity errors, read, write and total sizes, battery-backed shares,
    // transformation cache, surface analysis and the cache ratio; nothing
    // unless in RAID mode or with expansion memory and powerless
    // transformation. Non-backed memory above the total backs nothing.
    static void publishCacheSizes(Schema::ArrayController &controller, const Reply &cacheStatus,
                                  const Reply &identify, const Reply &featurePages,
                                  bool featurePagesAvailable, bool split);
    // After the cache status: backup power and green backup status support
    // (page 1/1 bit 4; FALSE without pages).
    static void publishBackupPowerStatus(Schema::ArrayController &controller,
                                         const Reply &featurePages, bool featurePagesAvailable);
    // ATTR_NAME_DEFAULT_CACHE_RATIO and ATTR_NAME_CACHE_RATIO (the default one
    // without logical drives, and when no split can be computed).
    static void publishCacheRatio(Schema::ArrayController &controller, const Reply &identify,
                                  const Reply &cacheStatus);
    // The split in use (read, write percent); false when the sizes have no
    // total memory to divide by.
    static bool computeCacheRatio(const Reply &cacheStatus, uint8_t &read, uint8_t &write);

    // --- out-of-band interface and reboot status ----------------------------

    // Feature-page routine: the seven out-of-band support flags (page E/3;
    // the special models probe the I2C information without I2C get).
    static void publishOOBSubcommandSupport(Schema::ArrayController &controller,
                                            const Reply &identify, const Reply &featurePages,
                                            bool featurePagesAvailable);
    // Up to three senses (message interface, I2C, MCTP) on one result, so
    // none is sent after a failure; each group published on success.
    static void publishOOBInterfaceInfo(Schema::ArrayController &controller);
    // Feature-page routine: the identify reply's reboot reasons count (page
    // E/4 bit 1).
    static void publishRebootReasonsSupport(Schema::ArrayController &controller,
                                            const Reply &identify, const Reply &featurePages,
                                            bool featurePagesAvailable);
    // ATTR_NAME_CONTROLLER_REBOOT_STATUS (the list of reasons, or UNKNOWN for
    // a cold reboot alone, else NOT_REQUIRED) and the cold flag.
    static void publishRebootRequiredStatus(Schema::ArrayController &controller,
                                            const Reply &identify);

    // --- steps of the main step ---------------------------------------------

    // ATTR_NAME_LOGICAL_DRIVE_COUNT, ATTR_NAME_PHYSICAL_DRIVE_COUNT (the drives
    // of the identify drive-present map), the cached feature flags and the
    // three maximum stripe sizes (unsigned 16-bit).
    static void publishIdentifyControllerFields(Schema::ArrayController &controller,
                                                const Reply &identify, const Reply &featurePages,
                                                bool featurePagesAvailable);
    // The bottom-up pass's configuration summary of a controller in RAID
    // mode. It has nothing of its own to publish: the controller mode and the
    // cached RAID-mode flag come from the top-down pass of the same
    // re-enumeration (publishControllerModes, the identify fields), so it
    // publishes nothing and sends nothing.
    static void publishConfigurationSummary(Schema::ArrayController &controller,
                                            const Reply &identify);
    // Whether the top-down read stops early, as for an unknown controller
    // mode, because of a logical drive of a kind the library does not
    // handle. No kind is known to be unhandled, so it answers false and
    // never stops the read; it sends nothing.
    static bool stopsAtUnsupportedLogicalDrive(Schema::ArrayController &controller,
                                               const Reply &identify);
    // From the controller parameters: the eighteen drive write cache
    // policies, the rebuild priority, when hasExpansionAbilityInfo the
    // expand priority, the elevator sort and, when the expander spin-up time
    // is supported, the expander's minimum scan duration and scan timeout
    // (removed otherwise). The command's failure is the result's.
    static void publishControllerParameters(Schema::ArrayController &controller,
                                            const Reply &identify, Core::OperationReturn &result);
    // --- subsystem, surface analysis, board power, encryption, rescan -------

    // Reply size of the subsystem-information sense.
    static constexpr size_t SUBSYSTEM_PARAMETERS_SIZE = 2048;
    // The optional senses of a top-down read, each kept to itself (a failed
    // one leaves the result alone and removes what an earlier read published
    // from it): the subsystem information (its reply, or zeros, left in
    // subsystemParameters for the cache step), the surface status, the board
    // power, the default power mode (sent, nothing published) and, on a
    // controller with SSD caching support, the LU cache memory (removed on
    // one without).
    static void publishSubsystemSenses(Schema::ArrayController &controller,
                                       Reply &subsystemParameters);
    // From SUBSYSTEM_PARAMETERS: the port world-wide name (16 hexadecimal
    // digits, none when all zero), the host serial number (blanks trimmed),
    // the controller and cache serial numbers and the HBA firmware and
    // HBA-mode option ROM revisions (each to its first NUL) and the controller, cache module and
    // supercap temperatures (none when 0). An empty text or a temperature of
    // 0 removes the attribute.
    static void publishSubsystemParameters(Schema::ArrayController &controller,
                                           const Reply &subsystemParameters);
    // From SURFACE_STATUS: the raw delay, the delay / 10 and the aggressive
    // mode (delay 1); parallel scans supported, with the current and maximum
    // counts, only when dwFixedStructureLength is above 1447 and the maximum
    // above 1. All are removed first: a reply too short for the delay
    // leaves none.
    static void publishSurfaceAnalysis(Schema::ArrayController &controller,
                                       const Reply &surfaceStatus);
    // ATTR_NAME_POWER_CONSUMPTION from dwTotalBoardPower, 0xFFFFFFFF read as 0;
    // removed when the reply is too short for it.
    static void publishPowerConsumption(Schema::ArrayController &controller,
                                        const Reply &boardPower);
    // From LU_CACHE_RAM_INFO: the LU cache memory used and available and, per
    // algorithm record present ((wValidDataLength - 9) / 7, at most 4), its
    // six parameters as the SSD caching ALGO<n> attributes (decimal texts);
    // what an earlier read published is removed first, so a reply too short
    // for the head (an empty one for a failed sense) leaves none of it.
    static void publishLUCacheRamInfo(Schema::ArrayController &controller, const Reply &ramInfo);
    // Encryption support and its mixing with the SSD fast path (page 7/1 bits
    // 0 and 2; FALSE without the page) and, on a controller that supports it
    // and whose identify reply covers dwEncryptionStatus, the enabled state,
    // the crypto officer password, the firmware lock (bit 14) and the self
    // test, CSP NVRAM and RTC SRAM results from its bits; removed first.
    // Keys, passwords and recovery texts are never read.
    static void publishEncryptionStatus(Schema::ArrayController &controller, const Reply &identify,
                                        const Reply &featurePages, bool featurePagesAvailable);
    // The encryption senses (opcode 0x1E, sub-commands 1, 3, 6, 7, 8, 9, 10
    // and 13, in this order, 512 bytes each), sent only while the result is a
    // success; the first failed one is the result's and stops the others.
    // Only the boot password status (sub-command 6) is read: the controller
    // locked state, removed first, so that a failed sense leaves it absent.
    static void publishEncryptionSenses(Schema::ArrayController &controller,
                                        Core::OperationReturn &result);
    // ATTR_NAME_ENCRYPTION_CONTROLLER_LOCKED from ENCRYPTION_BOOT_PASSWORD_STATUS
    // (bit 1 of wStatus); nothing from a reply too short for the word.
    static void publishBootPasswordStatus(Schema::ArrayController &controller,
                                          const Reply &bootPasswordStatus);
    // Asks the controller's driver to register new devices when both bus
    // rescan flags allow it; true when the request was made and accepted.
    static bool requestBusRescan(Schema::ArrayController &controller);

    // The logical drive count of an identify reply: bConfiguredLogicalDrives,
    // or wExtendedLogicalUnitCount when that byte is 255.
    static uint16_t logicalDriveCount(const Reply &identify);
};

} // namespace Operations

#endif
