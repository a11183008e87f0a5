#ifndef VARDEX_SYSMOD_VOLUMESIZES_H
#define VARDEX_SYSMOD_VOLUMESIZES_H

#include "list.h"

#include <cstdint>
#include <string>

// Sizes and mounted partitions of a storage volume, given its volume device
// address (fields 3 sysfs path, 4 device node and 11 driver are read).
namespace Interface {
namespace SysMod {
namespace Discovery {

// Filled by GetVolumeSizes; the caller zeroes it.
struct VolumeSizes {
    enum Flag : uint16_t {
        BLOCKS_VALID = 0x01,
        BLOCK_SIZE_VALID = 0x02,
        PHYSICAL_BLOCK_SIZE_VALID = 0x04,
        GEOMETRY_VALID = 0x38 // cylinders, heads and sectors, set together
    };

    uint16_t flags;
    uint64_t blocks;            // 512-byte sectors (sysfs "size")
    uint64_t blockSize;         // logical block size in bytes
    uint64_t physicalBlockSize; // physical block size in bytes
    uint64_t cylinders;
    uint64_t heads;
    uint64_t sectors; // per track
};

// One mounted part of a volume: the whole volume (number 0) or a partition.
struct PartitionInfo {
    PartitionInfo()
        : style("UNKNOWN"), guid(), typeGuid(), number(0), offset(0), length(0), mountPoints(),
          name(), dynamic(false) {}

    std::string style;       // always "UNKNOWN"
    std::string guid;        // always empty
    std::string typeGuid;    // always empty
    uint32_t number;         // decimal digits after the volume's name; 0 otherwise
    uint64_t offset;         // bytes: sysfs "start" x 512
    uint64_t length;         // bytes: sysfs "size" x 512
    std::string mountPoints; // the mount-table value of the partition's node
    std::string name;        // always empty
    bool dynamic;            // always false

    bool operator==(const PartitionInfo &other) const {
        return style == other.style && guid == other.guid && typeGuid == other.typeGuid &&
               number == other.number && offset == other.offset && length == other.length &&
               mountPoints == other.mountPoints && name == other.name && dynamic == other.dynamic;
    }
    bool operator!=(const PartitionInfo &other) const { return !(*this == other); }
};

// Sizes from sysfs and the block-device ioctls of the volume's node. Always
// true; the flags tell what was found (0 when the node does not open).
bool GetVolumeSizes(const std::string &volumeAddress, VolumeSizes &sizes);

// Clears partitions, then appends the whole volume when its node is in the
// mount table and every partition whose node is; returns how many.
unsigned int DiscoverVolumePartitions(const std::string &volumeAddress,
                                      Common::list<PartitionInfo> &partitions);

// The sysfs block directory name of a device node, for the queue files:
// /dev/sda gives sda, /dev/tciss/c0d0 gives tciss!c0d0.
std::string blockNameOfNode(const std::string &node);

enum : uint32_t { HDIO_GETGEO_REQUEST = 0x301u, BLKSSZGET_REQUEST = 0x1268u };

// The Linux hd_geometry answer of HDIO_GETGEO.
struct HdGeometry {
    uint8_t heads;
    uint8_t sectors;
    uint16_t cylinders;
    unsigned long start;
};
static_assert(sizeof(HdGeometry) == 16, "hd_geometry");

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
