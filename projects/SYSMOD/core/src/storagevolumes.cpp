#include "storagevolumes.h"

#include "deviceaddress.h"
#include "devicenode.h"
#include "fmitem.h"
#include "scsicommandhandler.h"
#include "set.h"
#include "stringutils.h"
#include "sysmodseams.h"

#include <cstring>

#include <mntent.h>

namespace Interface {
namespace SysMod {
namespace Discovery {

PartitionMountMap s_PartitionMountMap;

namespace {

typedef DeviceAddress::Fields Fields;

const char *const MTAB_PATH = "/etc/mtab";
const char *const FSTAB_PATH = "/etc/fstab";
const char *const SYS_BLOCK = "/sys/block";
const char *const AACRAID = "aacraid";
const char *const VOLUME_NVME = "nvme";
const char *const VOLUME_TCISS = "tciss";

const uint32_t VPD_BUFFER_SIZE = 96;
const uint32_t VPD_HEADER_SIZE = 4;
const uint32_t INQUIRY_TIMEOUT_SECONDS = 1;
const char *const VOLUME_DEVICE_KIND = "STORAGE_VOLUME";

// First line of a regular file, trimmed; empty for anything else.
std::string volumeTextOf(const std::string &path) {
    return Common::trim(FMItem(path).readFirstLine());
}

bool volumeStartsWith(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

void addMountEntry(const std::string &name, const std::string &directory) {
    std::string trimmed = Common::trim(directory);
    PartitionMountMap::iterator found = s_PartitionMountMap.find(name);
    if (found == s_PartitionMountMap.end())
        s_PartitionMountMap.insert(PartitionMountMap::value_type(name, trimmed));
    else
        found->second += "," + trimmed;
}

// Every entry of one mount table, or only those mounted on "swap".
void readMountTable(const char *path, bool swapOnly) {
    FILE *table = ::setmntent(rootedPath(path).c_str(), "r");
    if (table == nullptr)
        return;
    while (struct mntent *entry = ::getmntent(table)) {
        if (entry->mnt_fsname == nullptr || entry->mnt_dir == nullptr)
            continue;
        if (swapOnly && std::strcmp(entry->mnt_dir, "swap") != 0)
            continue;
        addMountEntry(entry->mnt_fsname, entry->mnt_dir);
    }
    ::endmntent(table);
}

// Size 0, or removable behind any driver but aacraid.
bool isUnusable(const std::string &dir, const std::string &driver) {
    if (volumeTextOf(dir + "/size") == "0")
        return true;
    return driver != AACRAID && volumeTextOf(dir + "/removable") == "1";
}

// One INQUIRY of a VPD page on the volume's node, 96 bytes asked for: true
// when the node answered. The buffer holds the page only when the device
// completed the command; after any other status it is all zeros (a page
// that reads empty), whatever bytes came with the status.
bool inquireVpdPage(DeviceNode &node, uint8_t page, uint8_t (&buffer)[VPD_BUFFER_SIZE]) {
    std::memset(buffer, 0, sizeof(buffer));
    uint8_t cdb[6] = {0x12, 0x01, page, 0x00, uint8_t(VPD_BUFFER_SIZE), 0x00};
    uint32_t lowLevelStatus = 0;
    uint32_t dataLength = VPD_BUFFER_SIZE;
    uint8_t scsiStatus = 0;
    const bool answered = SendSCSICommand(
        lowLevelStatus, node, DeviceAddress::PROTOCOL_SCSI, std::string(), std::string(),
        VOLUME_DEVICE_KIND, Command::DIRECTION_READ, cdb, sizeof(cdb), buffer, &dataLength,
        INQUIRY_TIMEOUT_SECONDS, nullptr, nullptr, scsiStatus, nullptr);
    if (scsiStatus != 0)
        std::memset(buffer, 0, sizeof(buffer));
    return answered;
}

// Characters 2 and 3 of the PCI class code: the subclass.
bool isAtaSubclass(const std::string &classCode) {
    if (classCode.size() < 4)
        return false;
    std::string subclass = classCode.substr(2, 2);
    return subclass == "01" || subclass == "05" || subclass == "06";
}

// The identity probes of an open volume node; scsiSeen and ataSeen tell which
// protocols answered.
void probeIdentity(DeviceNode &node, const Fields &adapter, Fields &volume, bool &scsiSeen,
                   bool &ataSeen) {
    const std::string &driver = adapter[DeviceAddress::driverId];
    if (adapter[DeviceAddress::deviceKind] == DeviceAddress::KIND_ARRAY_CONTROLLER &&
        driver == VOLUME_TCISS && !node.isBsg()) {
        TcissLogicalVolumeInfo info;
        std::memset(&info, 0, sizeof(info));
        uint32_t error = 0;
        if (SendIoctl(node, TCISS_GET_LOGICAL_VOLUME_INFO, &info, error, SEND_IOCTL_MAX_ATTEMPTS))
            volume[DeviceAddress::inUse] = info.openCount > 1 ? "YES" : "NO";
    }

    uint8_t buffer[VPD_BUFFER_SIZE];
    bool scsiDone = false;
    if (inquireVpdPage(node, 0x00, buffer)) {
        bool hasSerialPage = false;
        bool hasIdentificationPage = false;
        uint32_t listed = buffer[3];
        if (listed > VPD_BUFFER_SIZE - VPD_HEADER_SIZE)
            listed = VPD_BUFFER_SIZE - VPD_HEADER_SIZE;
        for (uint32_t i = 0; i < listed; ++i) {
            uint8_t page = buffer[VPD_HEADER_SIZE + i];
            hasSerialPage = hasSerialPage || page == 0x80;
            hasIdentificationPage = hasIdentificationPage || page == 0x83;
        }
        if (hasSerialPage && inquireVpdPage(node, 0x80, buffer) && buffer[3] > 4) {
            uint32_t length = buffer[3];
            if (length > VPD_BUFFER_SIZE - VPD_HEADER_SIZE)
                length = VPD_BUFFER_SIZE - VPD_HEADER_SIZE;
            volume[DeviceAddress::serialNumber] = Common::trim(
                std::string(reinterpret_cast<const char *>(buffer + VPD_HEADER_SIZE), length));
        }
        if (!volume[DeviceAddress::uniqueId].empty()) {
            scsiDone = true;
        } else if (hasIdentificationPage && inquireVpdPage(node, 0x83, buffer) &&
                   (unsigned(buffer[2]) << 8 | buffer[3]) > 7 && buffer[4] == 0x01 &&
                   buffer[5] == 0x03 && buffer[6] == 0x00 && buffer[7] == 0x10) {
            volume[DeviceAddress::uniqueId] = DeviceAddress::bytesToHex(buffer + 8, 16);
            scsiDone = true;
        }
        scsiSeen = true;
    }
    if (scsiDone)
        return;

    if (!isAtaSubclass(adapter[DeviceAddress::pciClassCode]))
        return;
    uint8_t identity[ATA_IDENTITY_SIZE];
    std::memset(identity, 0, sizeof(identity));
    uint32_t error = 0;
    if (!SendIoctl(node, HDIO_GET_IDENTITY_REQUEST, identity, error, SEND_IOCTL_MAX_ATTEMPTS)) {
        ataSeen = false;
        return;
    }
    if (volume[DeviceAddress::serialNumber].empty())
        volume[DeviceAddress::serialNumber] =
            Common::trim(std::string(reinterpret_cast<const char *>(identity + 20), 20));
    if (volume[DeviceAddress::uniqueId].empty()) {
        // Identify words 108 to 111, each word high byte first.
        const unsigned order[8] = {217, 216, 219, 218, 221, 220, 223, 222};
        uint8_t name[8];
        for (unsigned i = 0; i < 8; ++i)
            name[i] = identity[order[i]];
        std::string worldWideName = DeviceAddress::bytesToHex(name, sizeof(name));
        if (worldWideName != "0000000000000000")
            volume[DeviceAddress::uniqueId] = worldWideName;
    }
    ataSeen = true;
}

// The multipath head of a hidden per-path NVMe disk: nvme1c2n3 (subsystem
// 1, controller 2, namespace 3) is reached as nvme1n3. Empty for any other
// name.
std::string multipathHeadOf(const std::string &name) {
    const std::string prefix = VOLUME_NVME;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    const std::string::size_type c = name.find_first_not_of("0123456789", prefix.size());
    if (c == prefix.size() || c == std::string::npos || name[c] != 'c')
        return std::string();
    const std::string::size_type n = name.find_first_not_of("0123456789", c + 1);
    if (n == c + 1 || n == std::string::npos || name[n] != 'n' || n + 1 == name.size() ||
        name.find_first_not_of("0123456789", n + 1) != std::string::npos)
        return std::string();
    return name.substr(0, c) + name.substr(n);
}

std::string busOf(const Fields &adapter, bool scsiSeen, bool ataSeen) {
    const std::string &kind = adapter[DeviceAddress::deviceKind];
    if (kind == DeviceAddress::KIND_ARRAY_CONTROLLER)
        return "RAID";
    if (kind == DeviceAddress::KIND_CSMI_HBA)
        return "SCSI";
    if (adapter[DeviceAddress::driverId] == VOLUME_NVME)
        return "NVME";
    if (scsiSeen)
        return "SCSIPT";
    if (ataSeen)
        return "ATA";
    return "OTHER";
}

} // namespace

std::string nodeOfBlockName(const std::string &name) {
    std::string node = name;
    std::string::size_type bang = node.find('!');
    if (bang != std::string::npos)
        node[bang] = '/';
    return "/dev/" + node;
}

void rebuildPartitionMountMap() {
    s_PartitionMountMap.clear();
    readMountTable(MTAB_PATH, false);
    readMountTable(FSTAB_PATH, true);
}

unsigned int DiscoverStorageVolumes(const std::string &adapterAddress,
                                    Common::list<std::string> &volumes) {
    rebuildPartitionMountMap();

    Fields adapter;
    DeviceAddress::split(adapterAddress, adapter);
    const std::string &driver = adapter[DeviceAddress::driverId];
    const std::string &adapterPath = adapter[DeviceAddress::adapterId];

    std::string pattern = "*";
    if (driver == VOLUME_TCISS)
        pattern = "tciss*";
    else if (driver == VOLUME_NVME)
        pattern = "nvme*";
    Common::list<FMItem> entries;
    FMItem(SYS_BLOCK).findAll(pattern, entries);

    unsigned int count = 0;
    Common::set<std::string> heads;
    for (Common::list<FMItem>::iterator entry = entries.begin(); entry != entries.end(); ++entry) {
        std::string name = entry->baseName();
        std::string path = FMItem::realPath(entry->path());
        bool fromDeviceDir = false;
        entry->exists();
        if (entry->isDirectory() && FMItem(entry->path() + "/device").exists()) {
            path = FMItem::realPath(entry->path() + "/device");
            fromDeviceDir = true;
        }
        // An unresolvable entry has no path and belongs to no adapter. Only
        // an entry of this adapter has its size and removable flag read.
        if (path.empty() || !volumeStartsWith(path, adapterPath))
            continue;
        if (entry->isSymbolicLink() ? isUnusable(path, driver)
                                    : entry->isDirectory() && isUnusable(entry->path(), driver))
            continue;
        // Under NVMe native multipath the disk below the controller is one
        // hidden path without a node; the system reaches the namespace
        // through its head, which holds the size. One volume per namespace.
        if (driver == VOLUME_NVME) {
            const std::string head = multipathHeadOf(name);
            if (!head.empty()) {
                const std::string headPath = FMItem::realPath(std::string(SYS_BLOCK) + "/" + head);
                if (headPath.empty() || isUnusable(headPath, driver) || !heads.insert(head).second)
                    continue;
                name = head;
                path = headPath;
            }
        }

        Fields volume;
        // A node that is not in /dev (removed, or never made) is not named:
        // the volume is then reported from sysfs alone.
        std::string node = nodeOfBlockName(name);
        if (!FMItem(node).exists())
            node.clear();
        volume[DeviceAddress::adapterId] = path;
        volume[DeviceAddress::driverId] = driver;
        volume[DeviceAddress::inUse] = "UNKNOWN";
        volume[DeviceAddress::nodeName] = node;
        volume[DeviceAddress::accessName] = node;

        std::string deviceDir = fromDeviceDir ? path : FMItem::realPath(path + "/device");
        FMItem deviceItem(deviceDir);
        if (deviceDir.empty() || !deviceItem.exists() || !deviceItem.isDirectory())
            continue;

        volume[DeviceAddress::uniqueId] = volumeTextOf(deviceDir + "/unique_id");
        if (driver == AACRAID && volume[DeviceAddress::uniqueId] == std::string(32, '0'))
            volume[DeviceAddress::uniqueId].clear();

        std::string vendor = volumeTextOf(deviceDir + "/vendor");
        std::string model = volumeTextOf(deviceDir + "/model");
        if (!vendor.empty() && !model.empty()) {
            if (vendor.size() < 8)
                vendor.append(8 - vendor.size(), ' ');
            volume[DeviceAddress::model] = vendor + model;
        } else {
            volume[DeviceAddress::model] = node;
        }

        RequestNode request(volume, true);
        DeviceNode &deviceNode = request.node();
        bool scsiSeen = false;
        bool ataSeen = false;
        if (deviceNode.isOpen() && driver != VOLUME_NVME)
            probeIdentity(deviceNode, adapter, volume, scsiSeen, ataSeen);

        volume[DeviceAddress::busType] = busOf(adapter, scsiSeen, ataSeen);
        if (volume[DeviceAddress::busType] == "NVME")
            volume[DeviceAddress::protocolNumber] = "5";

        volumes.push_back(DeviceAddress::join(volume));
        ++count;
    }
    return count;
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
