#ifndef VARDEX_SYSMOD_STORAGEVOLUMES_H
#define VARDEX_SYSMOD_STORAGEVOLUMES_H

#include "list.h"
#include "map.h"

#include <cstdint>
#include <string>

// The operating system's block devices that belong to one storage adapter,
// each described as a storage-volume device address:
//
//   field 3  canonical sysfs path of the block device
//   field 4  device node ("/dev/" + block device name, first "!" as "/");
//            empty when /dev holds no such node
//   field 6  serial number (VPD page 0x80, else ATA IDENTIFY)
//   field 11 the adapter's driver
//   field 16 the device node again (access name), empty with it
//   field 18 unique identifier (sysfs unique_id, else NAA designator of VPD
//            page 0x83, else ATA world wide name)
//   field 20 "5" for nvme volumes
//   field 22 bus: "RAID", "SCSI", "NVME", "SCSIPT", "ATA" or "OTHER"
//   field 25 sysfs vendor padded to 8 characters + sysfs model, else the node
//            (empty without one)
//   field 26 in use: "YES" or "NO" from the tciss open count, else "UNKNOWN"
//
// A block device belongs to the adapter when its canonical sysfs path begins
// with the adapter's field 3.
namespace Interface {
namespace SysMod {
namespace Discovery {

// Mount table: device name as the mount table writes it (/dev/sda1) to its
// mount directories joined by "," (or "swap"). Rebuilt from /etc/mtab and the
// swap entries of /etc/fstab at the start of every storage-volume discovery;
// the partition discovery reads it. Process-wide, no lock.
typedef Common::map<std::string, std::string, Common::less<std::string>> PartitionMountMap;
extern PartitionMountMap s_PartitionMountMap;

// Empties s_PartitionMountMap and fills it again from the mount tables.
void rebuildPartitionMountMap();

// Appends the volume address of every block device of the adapter (given by
// its device address text) to volumes; returns how many were appended.
unsigned int DiscoverStorageVolumes(const std::string &adapterAddress,
                                    Common::list<std::string> &volumes);

// The device node of a sysfs block device name: tciss!c0d0 is /dev/tciss/c0d0.
std::string nodeOfBlockName(const std::string &name);

// The tciss driver's logical-volume information request and its answer.
enum : uint32_t { TCISS_GET_LOGICAL_VOLUME_INFO = 0x800C4211u };
struct TcissLogicalVolumeInfo {
    uint32_t lunId;
    uint32_t openCount;
    uint32_t partitionCount;
};
static_assert(sizeof(TcissLogicalVolumeInfo) == 12, "tciss logical-volume information");

// ATA IDENTIFY through the block layer (512-byte answer).
enum : uint32_t { HDIO_GET_IDENTITY_REQUEST = 0x30Du, ATA_IDENTITY_SIZE = 512 };

} // namespace Discovery
} // namespace SysMod
} // namespace Interface

#endif
