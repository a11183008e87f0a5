#include "volumesizes.h"

#include "deviceaddress.h"
#include "devicenode.h"
#include "fmitem.h"
#include "storagevolumes.h"
#include "stringutils.h"
#include "sysmodseams.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Interface {
namespace SysMod {
namespace Discovery {

namespace {

typedef DeviceAddress::Fields Fields;

const char *const SIZE_TCISS = "tciss";
const uint64_t SECTOR_BYTES = 512;
const size_t QUEUE_FILE_READ_LIMIT = 255;

std::string sizeTextOf(const std::string &path) {
    return Common::trim(FMItem(path).readFirstLine());
}

uint64_t numberOf(const std::string &path) {
    return Common::toInteger<unsigned long>(sizeTextOf(path));
}

// The leading decimal number of a sysfs queue file; false when it does not open.
bool readQueueValue(const std::string &path, uint64_t &value) {
    FILE *file = std::fopen(rootedPath(path).c_str(), "r");
    if (file == nullptr)
        return false;
    char buffer[QUEUE_FILE_READ_LIMIT + 1];
    size_t length = std::fread(buffer, 1, QUEUE_FILE_READ_LIMIT, file);
    std::fclose(file);
    buffer[length] = '\0';
    value = uint64_t(int32_t(std::strtol(buffer, nullptr, 10)));
    return true;
}

// The old sysfs layout keeps the block directory below the device directory.
std::string blockDirectoryOf(const std::string &dir) {
    std::string block = FMItem(dir).findFirst("block*");
    return block.empty() ? dir : FMItem::realPath(block);
}

} // namespace

std::string blockNameOfNode(const std::string &node) {
    const std::string dev = "/dev/";
    if (node.compare(0, dev.size(), dev) == 0 && node.size() > dev.size()) {
        std::string name = node.substr(dev.size());
        std::string::size_type slash = name.find('/');
        if (slash != std::string::npos)
            name[slash] = '!';
        return name;
    }
    std::string::size_type last = node.rfind('/');
    return last == std::string::npos ? node : node.substr(last + 1);
}

bool GetVolumeSizes(const std::string &volumeAddress, VolumeSizes &sizes) {
    sizes.flags = 0;
    Fields fields;
    DeviceAddress::split(volumeAddress, fields);
    RequestNode request(fields, true);
    DeviceNode &node = request.node();
    if (!node.isOpen())
        return true;

    std::string dir = fields[DeviceAddress::adapterId];
    FMItem dirItem(dir);
    if (dirItem.findFirst("size").empty()) {
        std::string block = dirItem.findFirst("block*");
        if (!block.empty())
            dir = FMItem::realPath(block);
    }
    FMItem sizeFile(dir + "/size");
    if (!sizeFile.exists() || !sizeFile.isRegularFile())
        return true;

    sizes.blocks = numberOf(dir + "/size");
    sizes.flags |= VolumeSizes::BLOCKS_VALID;

    // The node opened and its size is sysfs's: a policy that refuses these
    // two queries keeps from the caller only their values (the block size
    // is then sysfs's too, the legacy geometry unknown), not the volume.
    HdGeometry geometry;
    std::memset(&geometry, 0, sizeof(geometry));
    uint32_t error = 0;
    if (SendIoctl(node, HDIO_GETGEO_REQUEST, &geometry, error, SEND_IOCTL_MAX_ATTEMPTS,
                  REFUSAL_WITHHOLDS_VALUE)) {
        sizes.heads = geometry.heads;
        sizes.sectors = geometry.sectors;
        sizes.cylinders = geometry.cylinders;
        sizes.flags |= VolumeSizes::GEOMETRY_VALID;
    }

    int sectorSize = 0;
    if (SendIoctl(node, BLKSSZGET_REQUEST, &sectorSize, error, SEND_IOCTL_MAX_ATTEMPTS,
                  REFUSAL_WITHHOLDS_VALUE)) {
        sizes.blockSize = uint64_t(int64_t(sectorSize));
        sizes.flags |= VolumeSizes::BLOCK_SIZE_VALID;
    }

    std::string queue = "/sys/block/" + blockNameOfNode(fields[DeviceAddress::nodeName]) + "/queue";
    if ((sizes.flags & VolumeSizes::BLOCK_SIZE_VALID) == 0 &&
        readQueueValue(queue + "/logical_block_size", sizes.blockSize))
        sizes.flags |= VolumeSizes::BLOCK_SIZE_VALID;
    if (!readQueueValue(queue + "/physical_block_size", sizes.physicalBlockSize))
        sizes.physicalBlockSize = sizes.blockSize;
    sizes.flags |= VolumeSizes::PHYSICAL_BLOCK_SIZE_VALID;
    return true;
}

unsigned int DiscoverVolumePartitions(const std::string &volumeAddress,
                                      Common::list<PartitionInfo> &partitions) {
    partitions.clear();
    Fields fields;
    DeviceAddress::split(volumeAddress, fields);
    std::string dir = blockDirectoryOf(fields[DeviceAddress::adapterId]);
    // A volume whose node is not in /dev keeps its mounted partitions: their
    // nodes follow the name of its sysfs block directory.
    std::string node = fields[DeviceAddress::nodeName];
    if (node.empty() && !dir.empty())
        node = nodeOfBlockName(FMItem::baseName(dir));
    std::string base = FMItem::baseName(node);
    bool tciss = fields[DeviceAddress::driverId] == SIZE_TCISS;
    std::string prefix = tciss ? "tciss!" + base + "p" : base;

    unsigned int count = 0;
    PartitionMountMap::iterator whole = s_PartitionMountMap.find(node);
    if (whole != s_PartitionMountMap.end()) {
        PartitionInfo record;
        record.offset = numberOf(dir + "/start") * SECTOR_BYTES;
        record.length = numberOf(dir + "/size") * SECTOR_BYTES;
        record.mountPoints = whole->second;
        partitions.push_back(record);
        ++count;
    }

    Common::list<FMItem> entries;
    FMItem(dir).findAll(prefix + "*", entries);
    for (Common::list<FMItem>::iterator entry = entries.begin(); entry != entries.end(); ++entry) {
        std::string suffix = entry->baseName().substr(prefix.size());
        PartitionInfo record;
        if (!suffix.empty() && std::isdigit(static_cast<unsigned char>(suffix[0])))
            record.number = Common::toInteger<unsigned int>(suffix);
        record.offset = numberOf(entry->path() + "/start") * SECTOR_BYTES;
        record.length = numberOf(entry->path() + "/size") * SECTOR_BYTES;
        std::string partitionNode = tciss ? node + "p" + suffix : node + suffix;
        PartitionMountMap::iterator mounted = s_PartitionMountMap.find(partitionNode);
        if (mounted == s_PartitionMountMap.end())
            continue;
        record.mountPoints = mounted->second;
        partitions.push_back(record);
        ++count;
    }
    return count;
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
