#ifndef VARDEX_STORAGEMOD_READLOGICALDRIVEINFO_H
#define VARDEX_STORAGEMOD_READLOGICALDRIVEINFO_H

#include "copyptr.h"
#include "deviceoperation.h"
#include "drivemap.h"
#include "operationreturn.h"
#include "physicaldriveattributes.h"
#include "schemalogicaldrive.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Attributes the logical drive information read publishes that no other code
// defines. Yes/no attributes hold the value spelt from the name
// (ATTR_NAME_X holds "ATTR_VALUE_X_TRUE" or "ATTR_VALUE_X_FALSE"); those
// values are built from the name and not listed.
// clang-format off
#define VARDEX_LOGICAL_DRIVE_INFO_IDENTIFIERS(X) \
    X(ATTR_NAME_ERASE_STATUS); \
    X(ATTR_VALUE_ERASE_STATUS_QUEUED_FOR_ERASE); \
    X(ATTR_VALUE_ERASE_STATUS_ERASING); \
    X(ATTR_VALUE_ERASE_STATUS_COMPLETED); \
    X(ATTR_VALUE_ERASE_STATUS_FAILED); \
    X(ATTR_VALUE_ERASE_STATUS_ABORTED); \
    X(ATTR_NAME_ERASE_PATTERN); \
    X(ATTR_VALUE_ERASE_PATTERN_1); \
    X(ATTR_VALUE_ERASE_PATTERN_2); \
    X(ATTR_VALUE_ERASE_PATTERN_3); \
    X(ATTR_VALUE_ERASE_PATTERN_4); \
    X(ATTR_VALUE_ERASE_RESTRICTED_SANITIZE); \
    X(ATTR_VALUE_ERASE_UNRESTRICTED_SANITIZE); \
    X(ATTR_VALUE_ERASE_UNMAP); \
    X(ATTR_NAME_ERASE_PERCENT_COMPLETE); \
    X(ATTR_NAME_BACKUP_TIMESTAMP); \
    X(ATTR_NAME_BOOT_TARGET); \
    X(ATTR_NAME_PARITY_INITIALIZATION_STATUS); \
    X(ATTR_VALUE_PARITY_INITIALIZATION_STATUS_FAILED); \
    X(ATTR_VALUE_PARITY_INITIALIZATION_STATUS_COMPLETED); \
    X(ATTR_VALUE_PARITY_INITIALIZATION_STATUS_IN_PROGRESS); \
    X(ATTR_VALUE_PARITY_INITIALIZATION_STATUS_NOT_STARTED); \
    X(ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE); \
    X(ATTR_NAME_SURFACE_ANALYSIS_PASS_TIME); \
    X(ATTR_NAME_SURFACE_ANALYSIS_PASS_COUNT); \
    X(ATTR_NAME_SURFACE_ANALYSIS_BLOCKS_REASSIGNED); \
    X(ATTR_NAME_SURFACE_ANALYSIS_UNCORRECTED_ERROR); \
    X(ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_BOTH_PASSES); \
    X(ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_CURRENT_PASS); \
    X(ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_PREVIOUS_PASS); \
    X(ATTR_VALUE_SURFACE_ANALYSIS_UNCORRECTED_ERROR_NONE); \
    X(ATTR_NAME_STRIPE_SIZE_TOO_LARGE_FOR_TRANSFORM); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_DESIGNATED); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_REBUILDING); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_SPARE_REBUILT); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_ONLINE_SPARE_FAILED); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_ACTIVATED); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_AVAILABLE_FOR_ACTIVATION); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_ACTIVE); \
    X(ATTR_NAME_VOLUME_SPARE_STATUS_PREDICTIVE_REBUILD_COMPLETE); \
    X(ATTR_NAME_IS_VOLUME_HIDDEN); \
    X(ATTR_NAME_DRIVE_MIX); \
    X(ATTR_NAME_DRIVE_MIX_FLAG); \
    X(ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE); \
    X(ATTR_NAME_PARITY_SHIFT); \
    X(ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE); \
    X(ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES); \
    X(ATTR_VALUE_PARITY_SHIFT_NEVER); \
    X(ATTR_VALUE_PARITY_SHIFT_UNKNOWN); \
    X(ATTR_NAME_PARITY_DISTRIBUTION); \
    X(ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC); \
    X(ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC); \
    X(ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC); \
    X(ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC); \
    X(ATTR_NAME_BOOT_SUPPORT); \
    X(ATTR_VALUE_BOOT_SUPPORT_DISABLED); \
    X(ATTR_VALUE_BOOT_SUPPORT_ENABLED); \
    X(ATTR_NAME_LOGICAL_DRIVE_NAME); \
    X(ATTR_NAME_HEADS); \
    X(ATTR_NAME_CYLINDERS); \
    X(ATTR_NAME_BLOCKS_PER_DRIVE); \
    X(ATTR_NAME_USEABLE_BLOCKS); \
    X(ATTR_NAME_VOLUME_SIZE_KB); \
    X(ATTR_NAME_IS_BIG_LOGICAL_DRIVE); \
    X(ATTR_NAME_ALIGNED); \
    X(ATTR_VALUE_ARRAY_ACCELERATOR_ENABLED); \
    X(ATTR_VALUE_ARRAY_ACCELERATOR_DISABLED); \
    X(ATTR_VALUE_CACHING_ASSOCIATION_NONE); \
    X(ATTR_NAME_LU_CACHE_STATE); \
    X(ATTR_VALUE_LU_CACHE_STATE_GOOD); \
    X(ATTR_VALUE_LU_CACHE_STATE_LIMITED); \
    X(ATTR_VALUE_LU_CACHE_STATE_DDR_UNSAFE); \
    X(ATTR_VALUE_LU_CACHE_STATE_CACHE_LUN_OFFLINE); \
    X(ATTR_VALUE_LU_CACHE_STATE_PRIMARY_LUN_OFFLINE); \
    X(ATTR_VALUE_LU_CACHE_STATE_DESTROYED); \
    X(ATTR_VALUE_LU_CACHE_STATE_FLUSHING); \
    X(ATTR_VALUE_LU_CACHE_STATE_CONFIGURING); \
    X(ATTR_VALUE_LU_CACHE_STATE_PAIR_FAIL_AT_POWERUP); \
    X(ATTR_VALUE_LU_CACHE_STATE_UNKNOWN); \
    X(ATTR_NAME_DIRTY_CACHE_LINES); \
    X(ATTR_NAME_STARTING_DIRTY_CACHE_LINES); \
    X(ATTR_NAME_CACHE_FLUSH_PROGRESS_PERCENT); \
    X(ATTR_NAME_CACHE_ALGORITHM); \
    X(ATTR_VALUE_CACHE_ALGORITHM_HASHING); \
    X(ATTR_VALUE_CACHE_ALGORITHM_HASHING2); \
    X(ATTR_VALUE_CACHE_ALGORITHM_REGIONAL); \
    X(ATTR_VALUE_CACHE_ALGORITHM_SIMPLE); \
    X(ATTR_VALUE_CACHE_ALGORITHM_UNKNOWN); \
    X(ATTR_NAME_CACHE_WRITE_POLICY); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_READONLY); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_WRITETHROUGH); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_WRITEBACK); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_UNKNOWN); \
    X(ATTR_NAME_CACHE_WRITE_POLICY_STATUS); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_OK); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_DDR_UNSAFE); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_CACHE_LUN_DEGRADED); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_DDR_UNSAFE_AND_LUN_DEGRADED); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_STATUS_UNKNOWN); \
    X(ATTR_NAME_CACHE_WRITE_POLICY_REQUESTED); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_READONLY); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_WRITETHROUGH); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_WRITEBACK); \
    X(ATTR_VALUE_CACHE_WRITE_POLICY_REQUESTED_UNKNOWN); \
    X(ATTR_NAME_SSD_CACHING_CACHE_LINE_SIZE_KB); \
    X(ATTR_NAME_LOGICAL_DRIVE_ACCELERATOR); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_SSD_CACHE); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_CONTROLLER_CACHE); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_IO_BYPASS); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ACCELERATOR_ALL_DISABLED); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_OFF); \
    X(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP); \
    X(ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_NO_OP); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_BACKUP_IN_PROGRESS); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_BACKUP_AND_SET_IN_PROGRESS); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_RESTORE_IN_PROGRESS); \
    X(ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE_STATUS_DELETE_IN_PROGRESS); \
    X(ATTR_NAME_MULTI_DOMAIN_STATUS); \
    X(ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE); \
    X(ATTR_VALUE_MULTI_DOMAIN_STATUS_OK); \
    X(ATTR_NAME_BLOCKS_LEFT_TO_REBUILD); \
    X(ATTR_NAME_BLOCKS_LEFT_TO_EXPAND); \
    X(ATTR_NAME_REBUILD_PERCENT_COMPLETE); \
    X(ATTR_NAME_REBUILD_FAULT_TOLERANCE_PERCENT_COMPLETE); \
    X(ATTR_NAME_EXPAND_PERCENT_COMPLETE); \
    X(ATTR_NAME_PARITY_INITIALIZATION_PERCENTAGE_EXTENDED); \
    X(ATTR_NAME_MEDIA_EXCHANGE_READY); \
    X(ATTR_NAME_EXPAND_FAILURE); \
    X(ATTR_NAME_MISSING_DRIVE_COUNT); \
    X(ATTR_NAME_LOGICAL_DRIVE_TYPE); \
    X(ATTR_VALUE_LOGICAL_DRIVE_TYPE_DATA); \
    X(ATTR_VALUE_LOGICAL_DRIVE_TYPE_CACHE); \
    X(ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_PRIMARY); \
    X(ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP); \
    X(ATTR_VALUE_LOGICAL_DRIVE_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN); \
    /* end */
// The controller attributes the read consults, and the two stripe sizes of
// the whole volume it publishes on the logical drive under the controller's
// names.
#define VARDEX_LOGICAL_DRIVE_INFO_CONTROLLER_IDENTIFIERS(X) \
    X(ATTR_NAME_STRIPE_SIZE_FULL_VOLUME); \
    X(ATTR_NAME_STRIPE_SIZE_FULL_VOLUME_KB); \
    X(ATTR_NAME_PREDICTIVE_SPARE_REBUILD); \
    X(ATTR_VALUE_PREDICTIVE_SPARE_REBUILD_ENABLED); \
    X(ATTR_VALUE_CACHE_STATUS_PERMANENTLY_DISABLED); \
    X(ATTR_NAME_SSD_CACHING_SUPPORTED); \
    X(ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_WARNING); \
    X(ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_SUPPORTED); \
    X(ATTR_VALUE_ENCRYPTION_VOSKANE_MIXING_SUPPORTED_FALSE); \
    /* end */
// The array attributes the read consults (published by the array read).
#define VARDEX_LOGICAL_DRIVE_INFO_ARRAY_IDENTIFIERS(X) \
    X(ATTR_NAME_ALIGNMENT_SIZE); \
    X(ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE); \
    X(ATTR_NAME_ACCELERATION_MODE); \
    X(ATTR_VALUE_ACCELERATION_MODE_ACCELERATED_IO_PATH); \
    /* end */
// clang-format on

#define VARDEX_DECLARE_LOGICAL_DRIVE_INFO_IDENTIFIER(name) extern const char *name
namespace Interface {
namespace StorageMod {
namespace LogicalDrive {
VARDEX_LOGICAL_DRIVE_INFO_IDENTIFIERS(VARDEX_DECLARE_LOGICAL_DRIVE_INFO_IDENTIFIER)
} // namespace LogicalDrive
namespace ArrayController {
VARDEX_LOGICAL_DRIVE_INFO_CONTROLLER_IDENTIFIERS(VARDEX_DECLARE_LOGICAL_DRIVE_INFO_IDENTIFIER)
} // namespace ArrayController
namespace Array {
VARDEX_LOGICAL_DRIVE_INFO_ARRAY_IDENTIFIERS(VARDEX_DECLARE_LOGICAL_DRIVE_INFO_IDENTIFIER)
} // namespace Array
} // namespace StorageMod
} // namespace Interface
#undef VARDEX_DECLARE_LOGICAL_DRIVE_INFO_IDENTIFIER

namespace Operations {

// The logical drive information read: configuration, geometry, cache,
// status, progress, erase, surface analysis, spare and boot attributes of a
// logical drive, published on the drive itself. It runs in the top-down pass
// (every command and step) and again in the bottom-up pass, where only the
// logical drive type and the boot target are decided, from what the
// top-down pass of every drive has just published. Without an operation
// context it runs as in the top-down pass.
//
// It only reads: every command it sends is a sense command. The result is a
// success unless the configuration or the status command failed; then it
// carries that command's status, and the steps after it are skipped. Every
// other command fails silently.
//
// Replies are read only inside the bytes the command filled: a member past
// them reads as 0, and a per-drive entry (erase word, surface array element,
// rebuild percentage, map bit) that the reply does not hold leaves its
// attribute absent.
class ReadLogicalDriveInfo : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    typedef Common::copy_ptr<unsigned char> Reply;

    ReadLogicalDriveInfo();
    ~ReadLogicalDriveInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::LogicalDrive &drive) override;
    std::string name() override;
    int type() override;

    // --- steps of the top-down pass, in the order the visit calls them ----

    // Signatures, hidden and boot flags, drive mix, RAID level, parity
    // layout, stripe size, data offset, name and volume identifier (identify
    // logical drive, else the drive's device identification page), backup
    // timestamp, spare rebuild mode and the encryption mixing warning.
    static void publishConfiguration(Schema::LogicalDrive &drive, const Reply &config);
    // Geometry, block counts, block size, usable blocks and size, the big
    // drive flag and the alignment to the array's alignment size (aligned
    // without an array above).
    static void publishGeometry(Schema::LogicalDrive &drive, const Reply &config);
    // The array accelerator, the SSD caching role and state, write policies
    // and the accelerator in effect.
    static void publishCacheState(Schema::LogicalDrive &drive, const Reply &config);
    // The stripe sizes of the whole volume and whether the stripe is too
    // large for the controller's transformation memory.
    static void publishStripeSizeInfo(Schema::LogicalDrive &drive, const Reply &config);
    // Status, encryption, path state, progress of a rebuild, expansion or
    // parity initialisation (marking the rebuilding physical drives), media
    // exchange, expand failure and the missing drive count.
    static void publishStatusDetails(Schema::LogicalDrive &drive, const Reply &status);
    // The volume spare statuses.
    static void publishSpareStatus(Schema::LogicalDrive &drive, const Reply &status);
    // The erase status, pattern and percentage of the drive's erase word.
    static void publishEraseProgress(Schema::LogicalDrive &drive, const Reply &erase);
    // Surface analysis counters and status, parity initialisation status and
    // percentage.
    static void publishSurfaceAndParityStatus(Schema::LogicalDrive &drive, const Reply &surface);

    // --- steps of both passes ------------------------------------------------

    // ATTR_NAME_BOOT_TARGET TRUE when the drive's volume identifier is the
    // controller's primary or secondary boot volume (only with a primary).
    static void publishBootTarget(Schema::LogicalDrive &drive);
    // Bottom-up: data, cache or split mirror half (sends its own
    // configuration command, whose status goes nowhere).
    static void publishLogicalDriveType(Schema::LogicalDrive &drive);
    // The logical drive below the drive's controller whose signature is the
    // drive's partner signature; null without signatures or partner.
    static Common::shared_ptr<Core::Device> findSplitMirrorPartner(Schema::LogicalDrive &drive);

    // Marks physical drive k below the controller REBUILDING and every other
    // OK drive of the replacement map REBUILD_WAIT.
    static void publishRebuildDriveStatus(const Common::shared_ptr<Core::Device> &controller,
                                          uint16_t k, const DriveMap &replacementMap);

    // --- values ---------------------------------------------------------------

    // The backup timestamp text of a packed date and time ("2019-03-07 09:05").
    static std::string backupTimestampText(uint32_t packed);
    // The name of a 64-byte volume label: printable bytes kept, trailing NULs
    // and non-printables cut when the last byte is NUL, inner ones as blanks.
    static std::string volumeLabelText(const unsigned char *label, size_t size);
    // (base - left) * 100 / base; false (nothing to publish) when base is 0
    // or smaller than left.
    static bool progressPercent(uint64_t base, uint64_t left, double &percent);
};

} // namespace Operations

#endif
