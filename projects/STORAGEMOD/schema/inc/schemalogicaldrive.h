#ifndef VARDEX_STORAGEMOD_SCHEMALOGICALDRIVE_H
#define VARDEX_STORAGEMOD_SCHEMALOGICALDRIVE_H

#include <cstdint>
#include <string>

#include "cloneableinherit.h"
#include "copyptr.h"
#include "devicecomposite.h"
#include "deviceoperationregistry.h"
#include "interfacestoragemod.h"
#include "operationreturn.h"
#include "sharedptr.h"
#include "transport.h"
#include "visitordevice.h"

// Identifiers of the logical drive (the type value is in interfacestoragemod.h).
namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

// Identity: the drive's number on its controller.
extern const char *ATTR_NAME_DRIVE_NUMBER;
// Bytes per block, as the logical drive information read publishes it.
extern const char *ATTR_NAME_BLOCK_SIZE;

// The drive's status, and the values under which the host cannot use it.
extern const char *ATTR_NAME_STATUS;
extern const char *ATTR_VALUE_STATUS_FAILED;
extern const char *ATTR_VALUE_STATUS_NOT_CONFIGURED;
extern const char *ATTR_VALUE_STATUS_WRONG_DRIVE_REPLACED;
extern const char *ATTR_VALUE_STATUS_NOT_YET_AVAILABLE;
extern const char *ATTR_VALUE_STATUS_DRIVE_IMPROPERLY_CONNECTED;
extern const char *ATTR_VALUE_STATUS_EJECTED;
extern const char *ATTR_VALUE_STATUS_ERASE_IN_PROGRESS;
extern const char *ATTR_VALUE_STATUS_RPI_IN_PROGRESS;

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

namespace Schema {

// A volume that an array controller builds over the drives of one array.
// Discovery creates it below its array with its number and its operating-system
// device address; everything else reaches it through read operations.
//
// Controller commands addressed to the drive climb to the controller's
// transport (BMICForwardDevice); SCSI requests and block reads and writes go
// to the drive's own address. The class holds no fields of its own: the
// address lives in the two concrete transports, the rest in the attribute map.
class LogicalDrive
    : public Common::CloneableInherit<Core::DeviceComposite, Common::shared_ptr<Core::Device>,
                                      LogicalDrive>,
      public BMICForwardDevice,
      public ConcreteSCSIDevice,
      public ConcreteLogicalIODevice,
      public DeviceOperationRegistry<LogicalDrive> {
public:
    // Boot and addressing limits used by the geometry and configuration routines.
    static const uint64_t MAX_BOOT_BOUNDARY_32;       // 32 x 255 x 65535
    static const uint64_t MAX_BOOT_BOUNDARY_63;       // 63 x 255 x 65535
    static const uint16_t MAX_CYLINDERS;              // 65535
    static const uint64_t MAX_LOGICAL_DRIVE_BOUNDARY; // 0xFFFFFFFF

    // Publishes the type and the drive number ("%u"); sends nothing.
    LogicalDrive(const unsigned short &driveNumber, const std::string &deviceAddress);
    // The attributes and both address texts; no parent, no children.
    LogicalDrive(const LogicalDrive &other);
    ~LogicalDrive() override;

    // --- device frame ---------------------------------------------------------

    // The owning controller's id, ",LD:" and the drive number text as stored.
    // Without a controller above, the controller part is empty.
    std::string BuildUniqueId() override;
    // Any device whose type text is the logical drive type and whose drive
    // number text equals this drive's. A rediscovered drive keeps its own
    // attributes (no UpdateFrom of its own).
    bool IsSameDevice(const Core::Device *other) override;
    // Dispatches to Schema::VisitorLogicalDrive.
    Core::OperationReturn Perform(Core::VisitorDevice *visitor) override;

    // --- accessors (read the drive's own attributes) ---------------------------

    // The drive number attribute as a decimal number; 0 when absent.
    unsigned short getDriveNumber() const;
    // The block size attribute as a decimal number; 512 when absent or when
    // its text holds no number.
    unsigned short getBlockSize() const;
    // Whether the first storage volume associated with the drive is in use;
    // false without such a volume.
    bool isVolumeInUse();
    // False for a status under which the host cannot read or write the
    // drive; true otherwise, also without a status.
    bool isHostAccessible() const;

    // --- value tables, list and value utilities, split mirror partners --------

    // The status value of a logical drive status reply (its bytes as the
    // sense command returns them): the table value of the unit status code
    // (byte 0), ATTR_VALUE_STATUS_ERASE_IN_PROGRESS instead of OK while the
    // erase flag (bit 7 of byte 538) is set. A reply too short for a byte
    // reads as follows: no status byte gives ATTR_VALUE_STATUS_UNKNOWN, no
    // flags byte leaves the erase flag clear.
    static std::string toStatusValue(const Common::copy_ptr<unsigned char> &status);
    // The value of a data distribution mode code.
    static std::string toDataDistributionModeValue(unsigned char code);
    // The value of an expand failure reason code.
    static std::string toExpandFailureReasonValue(unsigned char code);
    // The value of a transformation (expansion ability) status code.
    static std::string toTransformationCapabilityStatusValue(unsigned char code);

    // Appends value to the drive's list-valued ATTR_NAME_STATE. A state that
    // holds no list of values (absent, or of another type) is replaced by a
    // list of value alone.
    static void addState(LogicalDrive &drive, const std::string &value);
    // Every logical drive at or below start (start first, then its
    // descendants in pre-order, children in list order).
    static Common::list<Common::shared_ptr<Core::Device>>
    findLogicalDrives(Common::shared_ptr<Core::Device> start);
    // Whether candidate is the other half of a split mirror with self: other
    // drive numbers, crossed signatures, a RAID pairing the controller allows,
    // equal sizes and layouts, and matching encryption states when the
    // controller encrypts. Reads attributes only; sends nothing.
    static bool isSplitMirrorPartner(LogicalDrive &self, Common::shared_ptr<Core::Device> controller,
                                     LogicalDrive &candidate);

    // --- geometry, RAID arithmetic, configuration record, deletion ------------
};

} // namespace Schema

// --- value tables, list and value utilities, split mirror partners: the
// identifiers and free functions they use -------------------------------------

namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

// The remaining statuses of the status table.
extern const char *ATTR_VALUE_STATUS_OK;
extern const char *ATTR_VALUE_STATUS_INTERIM_RECOVERY;
extern const char *ATTR_VALUE_STATUS_READY_FOR_RECOVERY;
extern const char *ATTR_VALUE_STATUS_RECOVERING;
extern const char *ATTR_VALUE_STATUS_HARDWARE_IS_OVERHEATING;
extern const char *ATTR_VALUE_STATUS_HARDWARE_HAS_OVERHEATED;
extern const char *ATTR_VALUE_STATUS_EXPANDING;
extern const char *ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION;
extern const char *ATTR_VALUE_STATUS_DISABLED_FROM_SCSI_ID_CONFLICT;
extern const char *ATTR_VALUE_STATUS_UNKNOWN;
extern const char *ATTR_VALUE_STATUS_RPI_QUEUED;
extern const char *ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_WITHOUT_KEY;
extern const char *ATTR_VALUE_STATUS_PLAINTEXT_VOLUME_REJECTED_IN_ENCRYPTING_MODE;
extern const char *ATTR_VALUE_STATUS_ENCRYPTION_MIGRATION;
extern const char *ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEYING;
extern const char *ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_ENCRYPTION_OFF;
extern const char *ATTR_VALUE_STATUS_VOLUME_ENCODE_REQUESTED;
extern const char *ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEY_REQUESTED;
extern const char *ATTR_VALUE_STATUS_UNSUPPORTED_ON_THIS_CONTROLLER;

// Data distribution modes.
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_OS_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_DIRECT_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_BLOCK_INTERLEAVE_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_BLOCK_INTERLEAVE_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_BLOCK_INTERLEAVE_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_MULTI_BLOCK_INTERLEAVE_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_MIXED_DRIVE_CAPACITY_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_MULTIPLE_PARITY_GROUP_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_DUAL_PARITY_GROUP_INTERLEAVE_MAPPING;
extern const char *ATTR_VALUE_DATA_DISTRIBUTION_MODE_UNKNOWN;

// Why an expansion failed.
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_SUCCESS;
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_ANY;
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_CACHE_BOARD_MISSING;
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_PROGRESS_DATA_INVALID;
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_ERROR;
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_SET_CONFIG_ISSUED;
extern const char *ATTR_VALUE_EXPAND_FAILURE_REASON_FATAL_CACHE_ERROR;

// Whether the drive can be transformed.
extern const char *ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_OK;
extern const char *ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_NOT_CONFIGURED;
extern const char *ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_DRIVE_FAILED;
extern const char *ATTR_VALUE_TRANSFORMATION_CAPABILITY_STATUS_NO_RESERVED_SECTORS;

// The list-valued state of the drive.
extern const char *ATTR_NAME_STATE;
extern const char *ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP;

// Signatures, size and layout compared between split mirror halves.
extern const char *ATTR_NAME_SIGNATURE;
extern const char *ATTR_NAME_SIGNATURE_OTHER;
extern const char *ATTR_NAME_TOTAL_BLOCKS;
extern const char *ATTR_NAME_STRIPE_SIZE;
extern const char *ATTR_NAME_SECTORS;
extern const char *ATTR_NAME_ARRAY_ACCELERATOR;

// The drive's encryption state.
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION;
extern const char *ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_KEYWAIT;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_WAIT;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_REKEY_RUNNING;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_WAITING;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_ENCODE_RUNNING;
extern const char *ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION_DATA_KEYS_VOLATILE;

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

// The least common multiple of a and b, where 0 counts as 1 (so 0 and 0
// give 1). UINT64_MAX when the multiple does not fit 64 bits: larger than
// any real memory size, so a fit check against it fails.
uint64_t leastCommonMultiple(const uint64_t &a, const uint64_t &b);

namespace Common {
// The value unchanged on a little-endian host, its bytes reversed on a
// big-endian one (the same as fromLittleEndian64).
uint64_t toLittleEndian64(uint64_t value);
} // namespace Common

#endif
