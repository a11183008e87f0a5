// The space accounting of the array information read: where the logical
// drives lie on the data drives, their gaps and alignment, the next data
// offset and the free and used space of the array.
#include "readarrayinfo.h"

#include "discoverarray.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "logicaldriveinforeads.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "storageidentifiers.h"
#include "stringutils.h"

#include <cstdio>
#include <string>

using namespace LogicalDriveInfoReads;

namespace {

namespace AsIds = Interface::StorageMod::Array;
namespace AsControllerIds = Interface::StorageMod::ArrayController;
namespace AsDriveIds = Interface::StorageMod::LogicalDrive;

// _LOGICAL_DRIVE_STATUS.
const size_t AS_CABLING_FLAGS = 1027; // bRedundantCablingFlags
const unsigned AS_PATH_FAILED = 0x02;
// _LOGICAL_DRIVE_CONFIG.
const size_t AS_FAULT_TOLERANCE = 12;  // wFaultToleranceMode
const size_t AS_MORE_UNIT_FLAGS = 26;  // bMoreUnitFlags
// The offset and the blocks per drive are 4-byte members. All ones in either one refers to its
// 8-byte counterpart at 234 or 242 on controllers that support the larger drives.
const size_t AS_DATA_OFFSET = 66;      // dwDataOffset
const size_t AS_BLOCKS_PER_DRIVE = 78; // dwBlocksPerDrive
const size_t AS_ALIGN_EXPONENT = 88;   // bOstraScratchPadVolumeAlignExponent
const size_t AS_EXTENDED_OFFSET = 234; // qwExtendedOffsetToData
const size_t AS_EXTENDED_BLOCKS = 242; // qwExtendedBlocksPerDrive
// Both bits are taken from the byte at offset 26.
const unsigned AS_ROAMING_SPARE = 0x01;
const unsigned AS_IO_BYPASS = 0x08;
// Below this much space per drive the array counts as full.
const uint64_t AS_SMALL_SPACE_BLOCKS = 32130;

// Rounds up to a multiple of the unit: 10 with unit 8 gives 16, and 16 stays 16. A unit of 0
// leaves the value alone, which also avoids a division by zero.
uint64_t asRoundUp(uint64_t value, uint64_t unit) {
    return unit == 0 || value % unit == 0 ? value : value + (unit - value % unit);
}

// The buffer holds any double in this format; the largest has 309 digits before the point.
std::string asPercentText(double value) {
    char text[400];
    std::snprintf(text, sizeof(text), "%.2f", value);
    return text;
}

bool asControllerFlag(const Common::shared_ptr<Core::Device> &controller, const char *name) {
    return ldiTextOf(controller, name) == flagValue(name, true);
}

// Holds the addresses of the identifier variables, not their texts. The texts are read only when a
// status is compared, so the table does not depend on the identifiers being initialized first.
const char *const *const AS_TRANSFORMING[] = {
    &AsDriveIds::ATTR_VALUE_STATUS_INTERIM_RECOVERY,
    &AsDriveIds::ATTR_VALUE_STATUS_READY_FOR_RECOVERY,
    &AsDriveIds::ATTR_VALUE_STATUS_RECOVERING,
    &AsDriveIds::ATTR_VALUE_STATUS_EXPANDING,
    &AsDriveIds::ATTR_VALUE_STATUS_QUEUED_FOR_EXPANSION,
    &AsDriveIds::ATTR_VALUE_STATUS_ENCRYPTION_MIGRATION,
    &AsDriveIds::ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEYING,
    &AsDriveIds::ATTR_VALUE_STATUS_VOLUME_ENCODE_REQUESTED,
    &AsDriveIds::ATTR_VALUE_STATUS_ENCRYPTED_VOLUME_REKEY_REQUESTED,
};

} // namespace

namespace Operations {

// Needs the attributes from publishPhysicalDriveSizes(). It reads status and configuration of each
// logical drive, collects their extents in a table and lets layoutOf() turn that into gaps and a
// used end. The two flags are raised but never cleared here, and a command failure is left in the
// result for visit().
void ReadArrayInfo::publishSpaceAccounting(Schema::Array &array, bool drivesNotGood, bool &erasing,
                                           bool &initializing, Core::OperationReturn &result) {
    // Some of these are published only when true and others only after a complete walk, so values
    // from an earlier read have to go first.
    ldiRemoveAttributes(
        array, {AsIds::ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, AsIds::ATTR_NAME_IS_ARRAY_TRANSFORMING,
                AsIds::ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE, AsIds::ATTR_NAME_ARRAY_HAS_GAPS,
                AsIds::ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES});

    // These defaults stay in force when a data drive is not good: 512-byte blocks and alignment to
    // single blocks.
    uint64_t blockSize = 512;
    uint64_t alignmentSize = 512;
    uint64_t alignmentBlocks = 1;
    if (!drivesNotGood) {
        blockSize = Common::toInteger<unsigned short>(
            array.getAttributeAsString(AsIds::ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE));
        Common::parseInteger<unsigned long>(
            alignmentSize, array.getAttributeAsString(AsIds::ATTR_NAME_ALIGNMENT_SIZE));
        // The alignment in blocks: 4096 bytes with 512-byte blocks gives 8.
        alignmentBlocks = blockSize != 0 ? alignmentSize / blockSize : 1;
        // An alignment below the block size aligns to single blocks.
        if (alignmentBlocks == 0)
            alignmentBlocks = 1;
    }
    const Common::shared_ptr<Core::Device> controller = findArrayController(array);
    const bool multiPath =
        asControllerFlag(controller, AsControllerIds::ATTR_NAME_MULTI_PATH_SUPPORTED);
    const uint64_t dataDrives = array.getDataDriveMap().setBitCount();
    // Blocks per data drive left after the reserved area. Both numbers describe the same drive,
    // and both are 0 when a drive is not good.
    const uint64_t usable =
        Common::toInteger<unsigned long>(
            array.getAttributeAsString(AsIds::ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE)) -
        Common::toInteger<unsigned int>(
            array.getAttributeAsString(AsIds::ATTR_NAME_RIS_BLOCKS_PER_PHYSICAL_DRIVE));

    const LogicalDriveMap &logical = array.getLogicalDriveMap();
    // With no logical drives the whole usable area is free: 4 drives with 1000 usable blocks of
    // 512 bytes give 4000 free blocks, or 2000 KB.
    if (logical.setBitCount() == 0) {
        if (array.hasAttribute(AsIds::ATTR_NAME_TOTAL_BLOCKS_PER_PHYSICAL_DRIVE)) {
            publishText(array, AsIds::ATTR_NAME_NEXT_DATA_OFFSET, "0");
            publishText(array, AsIds::ATTR_NAME_FREE_BLOCKS, std::to_string(dataDrives * usable));
            publishNumber(array, AsIds::ATTR_NAME_FREE_KB,
                          uint64_t((usable * dataDrives * blockSize) >> 10));
            publishNumber(array, AsIds::ATTR_NAME_USED_KB, uint64_t(0));
            publishText(array, AsIds::ATTR_NAME_PERCENT_USED, "0.00");
            publishText(array, AsIds::ATTR_NAME_PERCENT_FREE, "100.00");
        }
    } else {
        // Reset before the walk, because the loop only switches it on: one logical drive with the
        // bypass bit is enough.
        array.setIOBypassEnabled(false);
        array.removeAttribute(AsIds::ATTR_NAME_SPARE_REBUILD_MODE);
        const bool bypassSupported =
            asControllerFlag(controller, AsControllerIds::ATTR_NAME_IO_BYPASS_SUPPORTED);
        const bool large = asControllerFlag(
            controller, AsControllerIds::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED);
        bool faultTolerant = false;
        bool transforming = false;
        bool pathFailure = false;
        bool unaligned = false;
        bool roaming = false;
        uint64_t highestStart = 0;
        uint16_t lastDrive = 0;
        uint64_t lastBlocks = 0;
        uint64_t smallestNatural = 0;
        // Keyed by start offset. layoutOf() depends on visiting the extents in ascending order of
        // start.
        ExtentTable table;

        // Once the result holds a failure this condition ends the walk, so no further commands are
        // sent.
        for (unsigned long long n = 0; result.isSuccess() && n < logical.count(); ++n) {
            if (!logical.isSet(n))
                continue;
            const uint16_t number = uint16_t(n);
            SenseLogicalDriveCommand<SenseLogicalDriveStatusTrait> status(number);
            if (!executeCommandAndPublishStatus(status, array, result))
                continue;
            const LdiReply statusReply = ldiReplyOf(status);
            const std::string state = Schema::LogicalDrive::toStatusValue(statusReply);
            // A single logical drive in one of these states marks the whole array as transforming.
            for (const char *const *value : AS_TRANSFORMING)
                if (state == *value)
                    transforming = true;
            if (state == AsDriveIds::ATTR_VALUE_STATUS_ERASE_IN_PROGRESS)
                erasing = true;
            if (state == AsDriveIds::ATTR_VALUE_STATUS_RPI_IN_PROGRESS ||
                state == AsDriveIds::ATTR_VALUE_STATUS_RPI_QUEUED)
                initializing = true;
            if (multiPath && (ldiMember(statusReply, AS_CABLING_FLAGS, 1) & AS_PATH_FAILED) != 0)
                pathFailure = true;

            SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> config(number);
            if (!executeCommandAndPublishStatus(config, array, result))
                continue;
            const LdiReply configReply = ldiReplyOf(config);
            if (ldiMember(configReply, AS_FAULT_TOLERANCE, 2) != 0)
                faultTolerant = true;
            uint64_t start = ldiMember(configReply, AS_DATA_OFFSET, 4);
            uint64_t blocks = ldiMember(configReply, AS_BLOCKS_PER_DRIVE, 4);
            if (large && start == 0xFFFFFFFFull)
                start = ldiMember(configReply, AS_EXTENDED_OFFSET, 8);
            if (large && blocks == 0xFFFFFFFFull)
                blocks = ldiMember(configReply, AS_EXTENDED_BLOCKS, 8);

            // The exponent of a byte can shift past 64 bits: such an
            // alignment is taken as none of its own.
            const unsigned exponent = unsigned(ldiMember(configReply, AS_ALIGN_EXPONENT, 1));
            // The exponent counts from 512 bytes: 0 gives 512 and 3 gives 4096. From 55 on the
            // shift would reach 64 bits, so 0 is used and the next step raises it to the block
            // size.
            uint64_t alignment = exponent + 9 < 64 ? uint64_t(1) << (exponent + 9) : 0;
            if (blockSize > alignment)
                alignment = blockSize;
            // A start that does not fit the drive's stated alignment shows that it was not placed
            // by it, so the drive falls back to single blocks. With 4096 bytes and 512-byte blocks
            // the unit is 8; a start of 12 leaves 4.
            if (blockSize != 0 && alignment / blockSize != 0 &&
                start % (alignment / blockSize) != 0)
                alignment = blockSize;
            // Uses the alignment as corrected above. A start of 12 with an array alignment of 8
            // blocks is unaligned; a start of 0 fits any alignment.
            if (blockSize != 0 && alignment < alignmentSize && start != 0 &&
                start % alignmentBlocks != 0)
                unaligned = true;
            if (start != 0) {
                // The lowest set bit of the start gives the largest power of two that divides it:
                // 24 has bit 3 as its lowest, so 512-byte blocks give 4096. Starts without a set
                // bit among 0 to 20 add no candidate.
                for (unsigned i = 0; i <= 20; ++i) {
                    if ((start & (uint64_t(1) << i)) == 0)
                        continue;
                    const uint64_t candidate = blockSize << i;
                    // Keeps the smallest candidate of all the drives; 0 stands for none found yet.
                    if (smallestNatural == 0 || (candidate != 0 && candidate < smallestNatural))
                        smallestNatural = candidate;
                    break;
                }
            }

            table[start] = LogicalDriveExtent{blocks, alignment};
            // The equal case is needed for a drive at offset 0, which would otherwise never
            // replace the initial values and would leave the last block count at 0.
            if (start >= highestStart) {
                highestStart = start;
                lastDrive = number;
                lastBlocks = blocks;
            }
            const unsigned more = unsigned(ldiMember(configReply, AS_MORE_UNIT_FLAGS, 1));
            if (!roaming)
                roaming = (more & AS_ROAMING_SPARE) != 0;
            if (bypassSupported && (more & AS_IO_BYPASS) != 0)
                array.setIOBypassEnabled(true);
        }

        if (multiPath)
            publishText(array, AsIds::ATTR_NAME_MULTI_DOMAIN_STATUS,
                        pathFailure ? AsIds::ATTR_VALUE_MULTI_DOMAIN_STATUS_PATH_FAILURE
                                    : AsIds::ATTR_VALUE_MULTI_DOMAIN_STATUS_OK);
        publishText(array, AsIds::ATTR_NAME_SPARE_REBUILD_MODE,
                    roaming ? AsIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING
                            : AsIds::ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED);

        // The layout is worked out only from a complete table, since an unread logical drive would
        // look like a gap.
        if (result.isSuccess()) {
            const Layout layout = layoutOf(table, blockSize, alignmentSize, alignmentBlocks,
                                           highestStart, lastBlocks);
            if (layout.gaps)
                publishFlag(array, AsIds::ATTR_NAME_ARRAY_HAS_GAPS, true);
            if (faultTolerant)
                publishFlag(array, AsIds::ATTR_NAME_HAS_FAULT_TOLERANT_DRIVE, true);
            if (transforming)
                publishFlag(array, AsIds::ATTR_NAME_IS_ARRAY_TRANSFORMING, true);
            // This is the drive with the highest start, whose removal leaves no hole between the
            // others.
            publishText(array, AsIds::ATTR_NAME_LAST_DELETEABLE_LOGICAL_DRIVE,
                        std::to_string(lastDrive));
            // The next drive may begin at the end of the last one, rounded up to the array
            // alignment: 2048 + 1001 = 3049 becomes 3056 with 8 blocks.
            uint64_t next = highestStart + lastBlocks;
            if (blockSize != 0)
                next = asRoundUp(next, alignmentSize / blockSize);
            publishFlag(array, AsIds::ATTR_NAME_ARRAY_HAS_UNALIGNED_LOGICAL_DRIVES, unaligned);
            publishText(array, AsIds::ATTR_NAME_NEXT_DATA_OFFSET, std::to_string(next));
            publishText(array, AsIds::ATTR_NAME_MAX_ALIGNED_PHYSICAL_DRIVE_BLOCK_SIZE,
                        std::to_string(smallestNatural));
            publishNumber(array, AsIds::ATTR_NAME_ALIGNMENT_LARGEST_GAP_BLOCKS,
                          uint64_t(layout.largestGap));
            // The per-drive sizes are 0 in this case, so zeros are published in place of computed
            // shares.
            if (drivesNotGood) {
                publishText(array, AsIds::ATTR_NAME_FREE_BLOCKS, "0");
                publishText(array, AsIds::ATTR_NAME_PERCENT_USED, "0");
                publishText(array, AsIds::ATTR_NAME_PERCENT_FREE, "0");
            } else {
                // The comparison keeps the unsigned subtraction from wrapping. With 3 drives, 1000
                // usable blocks and a used end of 600, 1200 blocks are free.
                const uint64_t free =
                    layout.usedEnd < usable ? dataDrives * (usable - layout.usedEnd) : 0;
                // Counts all data drives without deducting redundancy. Used KB is the total minus
                // the free KB, so it includes alignment padding and holes before the used end.
                const uint64_t totalKB = (dataDrives * usable * blockSize) >> 10;
                const uint64_t freeKB = (free * blockSize) >> 10;
                publishText(array, AsIds::ATTR_NAME_FREE_BLOCKS, std::to_string(free));
                publishNumber(array, AsIds::ATTR_NAME_FREE_KB, uint64_t(freeKB));
                publishNumber(array, AsIds::ATTR_NAME_USED_KB, uint64_t(totalKB - freeKB));
                publishNumber(array, AsIds::ATTR_NAME_TOTAL_KB, uint64_t(totalKB));
                const double used = percentUsed(usable, layout.usedEnd, blockSize);
                publishText(array, AsIds::ATTR_NAME_PERCENT_USED, asPercentText(used));
                publishText(array, AsIds::ATTR_NAME_PERCENT_FREE, asPercentText(100.0 - used));
            }
        }
    }

    publishText(array, AsIds::ATTR_NAME_ACCELERATION_MODE,
                array.isIOBypassEnabled() ? AsIds::ATTR_VALUE_ACCELERATION_MODE_ACCELERATED_IO_PATH
                                          : AsIds::ATTR_VALUE_ACCELERATION_MODE_INDEPENDENT);
}

// Works in blocks on one data drive, in two passes: the first compares each start with the end of
// the extent before it, the second computes the used end when no real gap was found.
ReadArrayInfo::Layout ReadArrayInfo::layoutOf(const ExtentTable &table, uint64_t blockSize,
                                              uint64_t alignmentSize, uint64_t alignmentBlocks,
                                              uint64_t highestStart, uint64_t lastBlocks) {
    if (alignmentBlocks == 0)
        alignmentBlocks = 1;
    Layout layout{false, 0, 0};
    uint64_t position = 0;
    for (const auto &entry : table) {
        const uint64_t start = entry.first;
        if (start == position) {
            position += entry.second.blocks;
            continue;
        }
        // An overlap wraps to a huge gap.
        const uint64_t gap = start - position;
        // Padding of up to one block less than the alignment is normal: 4096 bytes with 512-byte
        // blocks tolerates 7 blocks, while 8 count as a gap.
        const uint64_t tolerance = blockSize != 0 && entry.second.alignment / blockSize != 0
                                       ? entry.second.alignment / blockSize - 1
                                       : 0;
        // Recorded before the tolerance test, so padding counts towards the largest gap too.
        if (gap > layout.largestGap)
            layout.largestGap = gap;
        if (gap > tolerance) {
            layout.gaps = true;
            break;
        }
        position = start + entry.second.blocks;
    }

    // With a gap, the used end is simply the rounded end of the last drive, so the holes before it
    // are not counted as free space.
    if (layout.gaps) {
        layout.usedEnd = highestStart + lastBlocks;
        if (blockSize != 0)
            layout.usedEnd = asRoundUp(layout.usedEnd, alignmentBlocks);
        return layout;
    }
    if (blockSize == 0 || table.empty()) {
        layout.usedEnd = highestStart + lastBlocks;
        return layout;
    }
    // Lays the extents out again one after the other. With 8-block alignment, extents of 1001 and
    // 500 blocks from 0 run to 1001, 1008, 1508 and finally 1512.
    position = table.begin()->first;
    for (const auto &entry : table) {
        const uint64_t alignment = entry.second.alignment;
        // A drive's own alignment is used only when it is larger than the array's and a whole
        // multiple of it: 1048576 bytes over 4096 gives units of 2048 blocks of 512 bytes.
        // Otherwise the array's alignment applies.
        const uint64_t unit = alignmentSize != 0 && alignment > alignmentSize &&
                                      alignment % alignmentSize == 0 && alignment / blockSize != 0
                                  ? alignment / blockSize
                                  : alignmentBlocks;
        position = asRoundUp(position, unit) + entry.second.blocks;
    }
    layout.usedEnd = asRoundUp(position, alignmentBlocks);
    return layout;
}

// Both sides of the small space test are in whole KB. With 512-byte blocks the limit is 16065 KB,
// so 32129 usable blocks, which round down to 16064 KB, already report 100 percent.
double ReadArrayInfo::percentUsed(uint64_t usable, uint64_t usedEnd, uint64_t blockSize) {
    if (blockSize == 0)
        return 0.0;
    // The cap compares the space itself, never a wrapped difference.
    if (((usable * blockSize) >> 10) < ((AS_SMALL_SPACE_BLOCKS * blockSize) >> 10))
        return 100.0;
    // A used end past the usable space is a full array.
    if (usedEnd >= usable)
        return 100.0;
    // The usable count cannot be 0 here, because the test before has already returned for it. A
    // used end of 250 out of 1000 gives 25.
    return double(usedEnd) / double(usable) * 100.0;
}

} // namespace Operations
