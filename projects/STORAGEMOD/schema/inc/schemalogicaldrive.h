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

// The no-battery write cache setting, published on the array controller.
extern const char *ATTR_NAME_NO_BATTERY_WRITE_CACHE;
extern const char *ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED;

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
    // The first of them whose drive number text is number; null without one
    // (and for a null start).
    static LogicalDrive *findLogicalDrive(Common::shared_ptr<Core::Device> start,
                                          const std::string &number);
    // Whether candidate is the other half of a split mirror with self: other
    // drive numbers, crossed signatures, a RAID pairing the controller allows,
    // equal sizes and layouts, and matching encryption states when the
    // controller encrypts. Reads attributes only; sends nothing.
    static bool isSplitMirrorPartner(LogicalDrive &self,
                                     Common::shared_ptr<Core::Device> controller,
                                     LogicalDrive &candidate);

    // --- geometry, RAID arithmetic, configuration record, deletion ------------
    //
    // n is a drive count, raid a RAID value text (ATTR_VALUE_RAID_*, empty
    // when not given) and g a parity group count. The member forms resolve
    // n = 0, an empty raid and g = 65535 from the drive first.

    // The configuration record (held in host order as the sense command
    // leaves it) and its fixed disk parameter table.
    enum : uint32_t { CONFIG_RECORD_SIZE = 1024, DRIVE_PARAM_TABLE_SIZE = 16 };

    // Scales size (q = size / divisor, then the remainder of q by granule plus
    // multiplier times the rest), rounds it down to whole cylinders of 255
    // heads below the boot boundary of 32 or 63 sectors, and, unless
    // unbounded, clamps it to 32 bits and to 65535 cylinders (or, in boot
    // boundary mode, to the boot boundary when clampToBootBoundary is set).
    // A divisor, granule or sector count of 0 gives 0.
    static void roundLogicalDriveSize(bool unbounded, bool bootBoundaryMode, uint64_t size,
                                      uint8_t sectorsPerTrack, uint16_t granule, uint16_t divisor,
                                      uint16_t multiplier, bool clampToBootBoundary,
                                      uint64_t &result);
    // n = 0: the data drives of the parent array (stays 0 without an array
    // above); empty raid: ATTR_NAME_RAID; g = 65535: ATTR_NAME_PARITY_GROUP_COUNT
    // (0 when absent).
    void resolveRaidGeometry(uint16_t &n, std::string &raid, uint16_t &g);
    // The drives of one mirror side or parity group.
    static uint16_t groupDriveCountFor(uint16_t n, const std::string &raid, uint16_t g);
    uint16_t groupDriveCount(uint16_t n, std::string raid, uint16_t g);
    // The data drives (of one parity group for RAID 50 and 60), signed: RAID 5
    // with no drives gives -1; unknown levels give 0.
    static int dataDriveCountFor(uint16_t n, const std::string &raid, uint16_t g);
    int dataDriveCount(uint16_t n, std::string raid, uint16_t g);
    // Whether n drives in g parity groups are possible for the level; writes
    // the data drive count to dataDrives (16-bit, wrapping) except where the
    // level leaves it alone (RAID 50 and 60 when invalid, 1E, unknown levels).
    static bool checkRaidGeometry(const std::string &raid, uint16_t n, uint16_t g,
                                  uint16_t &dataDrives);
    // The count checkRaidGeometry writes, starting from 0, valid or not.
    static uint16_t checkedDataDriveCountFor(uint16_t n, const std::string &raid, uint16_t g);
    uint16_t checkedDataDriveCount(uint16_t n, std::string raid, uint16_t g);
    // The RAID value of a record's fault tolerance code (low byte of
    // wFaultToleranceMode), data distribution mode and drives consumed for
    // fault tolerance; empty for codes without a level.
    static std::string toRaidValue(uint8_t faultTolerance, uint8_t distributionMode,
                                   uint16_t drivesConsumed);
    // Whether the record needs its 64-bit fields: its extended data offset or
    // its extent per drive does not fit 32 bits. The drive map is the
    // extended one (at the offset the record gives) on a controller of more
    // than 128 physical drives; a map that does not lie inside the record
    // counts as empty. A record without a strip size is judged by its data
    // offset alone.
    static bool needsExtendedAddressing(BMICDevice &transport,
                                        const Common::copy_ptr<unsigned char> &config);
    // The larger of the owning controller's RAID 4/5 and RAID 6 stripe size
    // limits (unsigned 16-bit values); 512 when neither is set.
    static uint16_t maxParityStripeSize(Common::shared_ptr<Core::Device> device);
    // Whether the owning array controller's expansion memory holds a stripe
    // change of the drive to newStripeKB (0: the current stripe size) with
    // the given geometry. Without an array controller above, the memory is 0.
    bool fitsExpansionMemory(uint16_t n, std::string raid, uint16_t g, uint64_t newStripeKB);

    // Writes heads, sectors and cylinders (also as landing zone), no write
    // precompensation, the drive control byte and the checksum that makes the
    // 16 bytes sum to 0; the other bytes stay.
    static void buildDriveParamTable(unsigned char (&table)[DRIVE_PARAM_TABLE_SIZE], uint8_t heads,
                                     uint8_t sectors, uint16_t cylinders);
    // The local time as year << 20 | month (1-12) << 16 | day << 11 |
    // hour << 6 | minute; 0 when the local time cannot be had.
    static void packDateTimeToMinute(uint32_t &out);
    // The local time as second | minute << 6 | hour << 12 | day << 17 |
    // month (0-11) << 22 | (value & 0x3F) << 26; 0 when it cannot be had.
    static uint32_t packDateTimeToSecond(uint16_t value);
    // The record's data offset and blocks per drive: the 64-bit fields stand
    // in for 0xFFFFFFFF when the controller supports drives above 2 TiB.
    void getBlockCounts(const Common::copy_ptr<unsigned char> &config, uint64_t &dataOffset,
                        uint64_t &blocksPerDrive);
    // Stores the data offset, in the 64-bit field when it does not fit 32 bits
    // and the controller supports drives above 2 TiB. False, with the record
    // unchanged, when the offset cannot be stored (above 32 bits without that
    // support, or a record too short).
    bool setDataOffset(Common::copy_ptr<unsigned char> &config, uint64_t offset);
    // Sets the record's tool version fields and the configuration revision
    // the controller's features and the record's contents call for.
    static void stampConfigurationRevision(Common::shared_ptr<Core::Device> controller,
                                           BMICDevice &transport,
                                           Common::copy_ptr<unsigned char> &config);

    // Destroys the logical drive: reads its configuration record and writes
    // it back with no assigned drives. The result carries a failed command's
    // status.
    Core::OperationReturn deleteConfiguration();
    // Removes the SSD caching association of a primary volume (through its
    // cache volume's number) or of a cache volume (its own number) with
    // removal mode 2 (cacheRemovalMode) or 3. A failed removal leaves its
    // status in result; nothing is sent while result holds a failure. True
    // for a primary volume.
    bool removeSsdCacheAssociation(bool cacheRemovalMode, Core::OperationReturn &result);

    // Block 0 and the GPT headers through the drive's own block transport.
    // The routines that write answer false when a write failed; a failed
    // read writes nothing.
    bool hasBootSignature();
    // 55 AA at the end of block 0 becomes DE AD.
    bool invalidateBootSignature();
    // DE AD at the end of block 0 becomes 55 AA again.
    bool restoreBootSignature();
    // "EFI PART" of the primary header and of the alternate header it names
    // becomes "DEADDEAD".
    bool invalidateGptHeaders();
    // Destroys the partition headers of the logical drive with that number at
    // or below start: zeros block 1, and the alternate GPT header's block
    // when block 1 held a GPT header.
    static bool clearGptHeaders(Common::shared_ptr<Core::Device> start, uint16_t number);

    // Block 0 through the controller's read and write logical drive commands,
    // for records of 512- and 4096-byte blocks (others do nothing). False when
    // the write failed.
    //
    // Destroys block 0 of the drive: writes it as zeros.
    static bool zeroFirstBlock(BMICDevice &transport, uint16_t number,
                               const Common::copy_ptr<unsigned char> &config);
    // Writes the record's signature into an empty MBR disk signature
    // (bytes 440-443, most significant byte first).
    static bool writeDiskSignature(BMICDevice &transport, uint16_t number, bool lengthInBytes,
                                   const Common::copy_ptr<unsigned char> &config);

    // Destroys every logical drive at or below target (an array controller, a
    // data array or an SSD cache array), largest data offset first, after
    // removing SSD caching associations and invalidating the partition tables
    // of accessible volumes; clears boot volume entries naming a deleted
    // volume and rescans the controller's bus. A failure of any step, and
    // drives left on a second cache array, make the result a failure.
    static Core::OperationReturn deleteLogicalDrives(Core::Device &target, bool cacheRemovalMode,
                                                     bool skipCacheHandling);
};

} // namespace Schema

// --- value tables, list and value utilities, split mirror partners: the
// identifiers and the free function they use --------------------------------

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

// --- geometry, RAID arithmetic, configuration record, deletion: the
// identifiers and the free function of these routines.
namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

// The RAID level and the parity group count of the drive.
extern const char *ATTR_NAME_RAID;
extern const char *ATTR_VALUE_RAID_0;
extern const char *ATTR_VALUE_RAID_1;
extern const char *ATTR_VALUE_RAID_10;
extern const char *ATTR_VALUE_RAID_1E;
extern const char *ATTR_VALUE_RAID_1ADM;
extern const char *ATTR_VALUE_RAID_10ADM;
extern const char *ATTR_VALUE_RAID_4;
extern const char *ATTR_VALUE_RAID_5;
extern const char *ATTR_VALUE_RAID_50;
extern const char *ATTR_VALUE_RAID_51;
extern const char *ATTR_VALUE_RAID_6;
extern const char *ATTR_VALUE_RAID_60;
extern const char *ATTR_VALUE_RAID_61;
extern const char *ATTR_NAME_PARITY_GROUP_COUNT;
// The stripe size in KB, as a decimal text.
extern const char *ATTR_NAME_STRIPE_SIZE_KB;
// The data offset in blocks, as a decimal text.
extern const char *ATTR_NAME_DATA_OFFSET;

// The drive's part in an SSD caching association: a primary volume names
// its cache volume's number, a cache volume its primary volume's.
extern const char *ATTR_NAME_CACHING_ASSOCIATION;
extern const char *ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN;
extern const char *ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN;
extern const char *ATTR_NAME_CACHE_LUN;
extern const char *ATTR_NAME_PRIMARY_LUN;
// The volume's 16-byte unique identifier as 32 hexadecimal digits.
extern const char *ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER;

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

// Sorts the devices of [first, last) in place by the decimal value of their
// attributeName text (absent: 0), largest first when descending: passes of
// adjacent exchanges, each pass one entry shorter. Equal values are
// exchanged. The devices move between the list's nodes; the nodes stay.
void sortDevicesByAttribute(Core::DeviceList::iterator first, Core::DeviceList::iterator last,
                            const std::string &attributeName, bool descending);

#endif
