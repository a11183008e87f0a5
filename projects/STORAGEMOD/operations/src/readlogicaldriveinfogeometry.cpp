// The geometry step of the logical drive information read: the disk
// parameter table, block counts and sizes, the big drive flag and the
// alignment of the drive's data to its array's alignment size.
#include "readlogicaldriveinfo.h"

#include "logicaldriveinforeads.h"
#include "schemalogicaldrive.h"
#include "stringutils.h"

#include <string>

using namespace LogicalDriveInfoReads;

namespace {

// _LOGICAL_DRIVE_CONFIG.
const size_t LDG_ASSIGNED_DRIVES = 10;   // wAssignedDrives
const size_t LDG_BIG_BLOCKS = 16;        // qwBigBlocksInLogicalDrive
const size_t LDG_BLOCK_SIZE = 24;        // wBlockSize
const size_t LDG_MAX_CYLINDERS = 30;     // logicalDriveParamTable.wMaxCylinders
const size_t LDG_MAX_HEADS = 32;         // logicalDriveParamTable.bMaxHeads
const size_t LDG_SECTORS_PER_TRACK = 44; // logicalDriveParamTable.bSectorsPerTrack
const size_t LDG_BLOCKS_ON_VOLUME = 74;  // dwBlocksOnVolume
const size_t LDG_DRIVE_PROPERTY = 87;    // bOstraScratchPadLogicalDriveProperty
// In the 32-bit block count this value means the count did not fit and the 64-bit member holds it.
const uint64_t LDG_MAX_32_BIT = 0xFFFFFFFFull;

} // namespace

namespace Operations {

// The blocks per drive and usable blocks published here are read back by the status step as the
// bases of its progress percentages, so those are only as current as the last run of this step.
void ReadLogicalDriveInfo::publishGeometry(Schema::LogicalDrive &drive, const LdiReply &config) {
    uint64_t dataOffset = 0;
    uint64_t blocksPerDrive = 0;
    drive.getBlockCounts(config, dataOffset, blocksPerDrive);
    const uint64_t blockSize = ldiMember(config, LDG_BLOCK_SIZE, 2);

    publishText(drive, LdInfoIds::ATTR_NAME_HEADS,
                std::to_string(unsigned(ldiMember(config, LDG_MAX_HEADS, 1))));
    publishText(drive, LdInfoIds::ATTR_NAME_SECTORS,
                std::to_string(unsigned(ldiMember(config, LDG_SECTORS_PER_TRACK, 1))));
    publishText(drive, LdInfoIds::ATTR_NAME_CYLINDERS,
                std::to_string(unsigned(ldiMember(config, LDG_MAX_CYLINDERS, 2))));
    // Raw capacity over the assigned drives, including the space taken by fault tolerance: 4
    // drives of 1000 blocks give 4000, while the usable count below may be less.
    publishText(drive, LdInfoIds::ATTR_NAME_TOTAL_BLOCKS,
                std::to_string(ldiMember(config, LDG_ASSIGNED_DRIVES, 2) * blocksPerDrive));
    publishText(drive, LdInfoIds::ATTR_NAME_BLOCKS_PER_DRIVE, std::to_string(blocksPerDrive));
    publishText(drive, LdInfoIds::ATTR_NAME_BLOCK_SIZE, std::to_string(unsigned(blockSize)));

    uint64_t usable = ldiMember(config, LDG_BLOCKS_ON_VOLUME, 4);
    if (usable == LDG_MAX_32_BIT)
        usable = ldiMember(config, LDG_BIG_BLOCKS, 8);
    publishNumber(drive, LdInfoIds::ATTR_NAME_USEABLE_BLOCKS, uint64_t(usable));
    // Computed in 64 bits, since the byte count of a large drive passes 32: 2048 blocks of 512
    // bytes give 1024 KB.
    publishNumber(drive, LdInfoIds::ATTR_NAME_VOLUME_SIZE_KB, uint64_t((usable * blockSize) >> 10));
    // Only true is ever published; a clear bit leaves the attribute as it is.
    if ((ldiMember(config, LDG_DRIVE_PROPERTY, 1) & 0x01u) != 0)
        publishFlag(drive, LdInfoIds::ATTR_NAME_IS_BIG_LOGICAL_DRIVE, true);

    // Without an array above there is no alignment to miss.
    uint64_t alignment = 0;
    // Both values stay zero without a parent array, which the test below turns into aligned.
    uint64_t physicalBlockSize = 0;
    const Common::shared_ptr<Core::Device> array = ldiParentArrayOf(drive);
    if (!array.isNull()) {
        alignment = Common::toInteger<unsigned long>(
            array->getAttributeAsString(LdInfoArrayIds::ATTR_NAME_ALIGNMENT_SIZE));
        physicalBlockSize = Common::toInteger<unsigned long>(
            array->getAttributeAsString(LdInfoArrayIds::ATTR_NAME_PHYSICAL_DRIVE_BLOCK_SIZE));
    }
    // The zero test has to come first, as a remainder by zero is undefined. With 512-byte blocks
    // and an alignment of 262144, offset 2048 is byte 1048576 and aligned; offset 63 is byte 32256
    // and not.
    publishFlag(drive, LdInfoIds::ATTR_NAME_ALIGNED,
                alignment == 0 || (physicalBlockSize * dataOffset) % alignment == 0);
}

} // namespace Operations
