#ifndef VARDEX_STORAGEMOD_READARRAYINFO_H
#define VARDEX_STORAGEMOD_READARRAYINFO_H

#include "capability.h"
#include "deviceoperation.h"
#include "operationreturn.h"
#include "schemaarray.h"
#include "schemavisitors.h"
#include "sharedptr.h"

#include <cstdint>
#include <map>
#include <string>

// Attributes of the array that the array information read publishes and no
// other code defines. Yes/no attributes hold the value spelt from the name
// ("ATTR_VALUE_X_TRUE" or "ATTR_VALUE_X_FALSE"), built from the name.
// clang-format off
#define VARDEX_ARRAY_INFO_IDENTIFIERS(X) \
    X(ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE); \
    X(ATTR_NAME_TOTAL_KB_PER_PHYSICAL_DRIVE); \
    X(ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE); \
    X(ATTR_NAME_RIS_KB_PER_PHYSICAL_DRIVE); \
    X(ATTR_NAME_INTERFACE); \
    X(ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT); \
    X(ATTR_NAME_ARRAY_HAS_HOTPLUG_ERROR_DRIVE); \
    X(ATTR_NAME_ARRAY_LABEL); \
    X(ATTR_NAME_STATUS); \
    X(ATTR_VALUE_STATUS_OK); \
    X(ATTR_VALUE_STATUS_HAS_FAILED_PHYSICAL_DRIVE); \
    X(ATTR_VALUE_STATUS_HAS_ERASING_DRIVE); \
    X(ATTR_VALUE_STATUS_LOGICAL_DRIVES_NOT_CONTIGUOUS); \
    X(ATTR_VALUE_STATUS_SPARE_DRIVE_SIZE_TOO_SMALL); \
    X(ATTR_VALUE_STATUS_HAS_INITIALIZING_LOGICAL_DRIVE); \
    X(ATTR_NAME_HAS_FAILED_DRIVES_FROM_PREDICTIVE_SPARE_REBUILD); \
    X(ATTR_NAME_ARRAY_ON_BOOT_CONNECTOR); \
    X(ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE); \
    X(ATTR_NAME_IS_ARRAY_TRANSFORMING); \
    X(ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE); \
    X(ATTR_NAME_ARRAY_HAS_GAPS); \
    X(ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES); \
    X(ATTR_NAME_NEXT_DATA_OFFSET); \
    X(ATTR_NAME_MAX_ALIGNED_PHYSICAL_DRIVE_BLOCK_SIZE); \
    X(ATTR_NAME_FREE_BLOCKS); \
    X(ATTR_NAME_FREE_KB); \
    X(ATTR_NAME_USED_KB); \
    X(ATTR_NAME_TOTAL_KB); \
    X(ATTR_NAME_PERCENT_USED); \
    X(ATTR_NAME_PERCENT_FREE); \
    X(ATTR_NAME_MULTI_DOMAIN_STATUS); \
    X(ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE); \
    X(ATTR_VALUE_MULTI_DOMAIN_STATUS_OK); \
    X(ATTR_VALUE_ACCELERATION_MODE_INDEPENDENT); \
    X(ATTR_VALUE_ARRAY_TYPE_DATA); \
    X(ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_PRIMARY); \
    X(ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP); \
    X(ATTR_VALUE_ARRAY_TYPE_SPLIT_MIRROR_SET_BACKUP_ORPHAN); \
    /* end */
// clang-format on

#define VARDEX_DECLARE_ARRAY_INFO_IDENTIFIER(name) extern const char *name
namespace Interface {
namespace StorageMod {
namespace Array {
VARDEX_ARRAY_INFO_IDENTIFIERS(VARDEX_DECLARE_ARRAY_INFO_IDENTIFIER)
// A plain text name: no constant of the interface carries it.
extern const char *const ATTR_NAME_ALIGNMENT_LARGEST_GAP_BLOCKS;
} // namespace Array
} // namespace StorageMod
} // namespace Interface
#undef VARDEX_DECLARE_ARRAY_INFO_IDENTIFIER

namespace Operations {

// The array information read: the per-drive sizes, block size and alignment
// of the array's data drives, its label, status, free and used space, the
// predictive-spare and boot-connector flags (top-down pass), and its type
// (bottom-up pass, after its logical drives are typed). Without an operation
// context it runs as in the top-down pass.
//
// It only sends sense commands. The result is a success unless a logical
// drive command of the space accounting failed; then it carries that
// command's status and the array status is left as it was.
class ReadArrayInfo : public Schema::VisitorArray,
                      public Core::CapabilityPublisher,
                      public Core::DeviceOperation {
public:
    ReadArrayInfo();
    ~ReadArrayInfo() override;

    using Core::DeviceOperation::visit;
    Core::OperationReturn visit(Schema::Array &array) override;
    std::string name() override;
    int type() override;

    // --- steps of the top-down pass --------------------------------------------

    // Identifies the data drives: the smallest good drive's total and
    // reserved blocks, the block size, alignment, interface and recording
    // kind. False when a data drive is not good (then the sizes are 0).
    static bool publishPhysicalDriveSizes(Schema::Array &array, bool &erasing);
    // A, B ... Z, AA ... from the array number.
    static void publishArrayLabel(Schema::Array &array);
    // Where the logical drives lie on the data drives, the gaps, alignment,
    // next data offset, the free and used space and the flags of the logical
    // drives; a failed command leaves its status in result.
    static void publishSpaceAccounting(Schema::Array &array, bool drivesNotGood, bool &erasing,
                                       bool &initializing, Core::OperationReturn &result);
    static bool areSpareDrivesLargeEnough(Schema::Array &array);
    static bool hasFailedDriveFromPredictiveSpareRebuild(Schema::Array &array);
    static bool isOnBootConnector(Schema::Array &array);
    // The first array controller at or below the array's owning controller;
    // null without one.
    static Common::shared_ptr<Core::Device> findArrayController(Schema::Array &array);

    // --- the bottom-up pass ------------------------------------------------------

    // Data, cache or split mirror half; relabels the logical drives of a
    // broken split mirror.
    static void publishArrayType(Schema::Array &array);

    // --- values --------------------------------------------------------------------

    // The least common multiple of a and b, 0 counting as 1; 64-bit, so it
    // ends for any two 16-bit values.
    static uint64_t leastCommonMultiple(uint64_t a, uint64_t b);
    // The label of an array number: 0 A, 25 Z, 26 AA, 702 AAA.
    static std::string arrayLabelText(uint16_t number);

    // One logical drive on each data drive: its blocks and alignment (bytes).
    struct LogicalDriveExtent {
        uint64_t blocks;
        uint64_t alignment;
    };
    // By start block; one entry per start.
    typedef std::map<uint64_t, LogicalDriveExtent> ExtentTable;
    // What the gap scan and the used end give.
    struct Layout {
        bool gaps;
        uint64_t largestGap;
        uint64_t usedEnd;
    };
    // The gap scan and the used end of the table; the last extent is the one
    // with the highest start. Alignment blocks are at least 1.
    static Layout layoutOf(const ExtentTable &table, uint64_t blockSize, uint64_t alignmentSize,
                           uint64_t alignmentBlocks, uint64_t highestStart, uint64_t lastBlocks);
    // The percentage used of count drives of usable blocks each up to the
    // used end, with the small-space cap; "0.00" without usable space or
    // with a block size of 0.
    static double percentUsed(uint64_t usable, uint64_t usedEnd, uint64_t blockSize);
};

} // namespace Operations

#endif
