#include "adapternode.h"

#include "debuglog.h"
#include "devicenode.h"
#include "linux_sis.h"
#include "requestrecords.h"
#include "scsicommandhandler.h"
#include "storageadapterdiscovery.h"
#include "stringutils.h"

#include <cstdio>
#include <cstring>

namespace Interface {
namespace SysMod {
namespace Discovery {

const char *const STATE_ACCESS_DENIED = "ACCESS_DENIED";

namespace {

enum { NODE_DISCOVERY_LOG = 8 };

typedef DeviceAddress::Fields Fields;

const char *const NODE_TCISS = "tciss";
const char *const NODE_NVME = "nvme";
const char *const ZENTAPQI = "zentapqi";
const char *const TCISS_BLOCK_PREFIX = "block:tciss!";
const char *const FAST_PATH_ATTRIBUTE = "nv_ssd_zenta_path_status";

bool nodeStartsWith(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The SCSI device directory that holds entry is a storage array controller:
// its "type" attribute begins with "12".
bool isArrayControllerEntry(const FMItem &entry) {
    FMItem type(entry.dirName() + "/type");
    return nodeStartsWith(type.readFirstLine(), "12");
}

// The first entry in list order that belongs to a type-12 device; null when
// there is none.
const FMItem *firstArrayControllerEntry(const Common::list<FMItem> &entries) {
    for (Common::list<FMItem>::const_iterator it = entries.begin(); it != entries.end(); ++it)
        if (isArrayControllerEntry(*it))
            return &*it;
    return nullptr;
}

// The TCISS disk node: disk0/block:tciss!c*d0, or without disk0 the first
// tciss*/c*d0.
bool findTcissNode(FMItem &deviceDirectory, Fields &fields) {
    std::string disk = deviceDirectory.findFirst("disk0");
    if (!disk.empty()) {
        FMItem diskItem(disk);
        std::string block = diskItem.findFirst("block:tciss!c*d0");
        if (block.empty())
            return false;
        fields[DeviceAddress::nodeName] =
            "/dev/tciss/" + FMItem::baseName(block).substr(std::strlen(TCISS_BLOCK_PREFIX));
        return true;
    }
    std::string controller = deviceDirectory.findFirst("tciss*");
    if (controller.empty())
        return false;
    FMItem controllerItem(controller);
    std::string name = controllerItem.findFirst("c*d0");
    if (name.empty())
        return false;
    fields[DeviceAddress::nodeName] = "/dev/tciss/" + FMItem::baseName(name);
    return true;
}

// The NVMe controller node: the namespace block device of block/ without its
// namespace part (nvme0n1 gives nvme0), or the entry of nvme/. No node is
// written when the directory holds no nvme* entry.
void findNvmeNode(FMItem &deviceDirectory, Fields &fields) {
    std::string block = deviceDirectory.findFirst("block");
    if (!block.empty()) {
        FMItem blockItem(block);
        std::string entry = blockItem.findFirst("nvme*");
        if (entry.empty())
            return;
        std::string name = FMItem::baseName(entry);
        std::string::size_type namespacePart = name.rfind('n');
        if (namespacePart == 0 || namespacePart == std::string::npos)
            return; // no namespace part to cut: no meaningful node
        fields[DeviceAddress::nodeName] = "/dev/" + name.substr(0, namespacePart);
        return;
    }
    std::string controllers = deviceDirectory.findFirst("nvme");
    if (controllers.empty())
        return;
    FMItem controllersItem(controllers);
    std::string name = controllersItem.findFirst("nvme*");
    if (!name.empty())
        fields[DeviceAddress::nodeName] = "/dev/" + FMItem::baseName(name);
}

// The sg or bsg node of the first type-12 SCSI device below the directory.
bool findGenericNode(FMItem &deviceDirectory, const std::string &driverName, Fields &fields,
                     bool found) {
    Common::list<FMItem> entries;
    deviceDirectory.findAll("scsi_generic", entries, true, true);
    deviceDirectory.findAll("bsg", entries, true, driverName != ZENTAPQI);
    if (!entries.empty()) {
        const FMItem *chosen = firstArrayControllerEntry(entries);
        if (chosen == nullptr)
            return found;
        FMItem chosenItem(*chosen);
        std::string sg = chosenItem.findFirst("sg*");
        if (!sg.empty())
            fields[DeviceAddress::nodeName] = "/dev/" + FMItem::baseName(sg);
        else
            fields[DeviceAddress::nodeName] = "/dev/bsg/" + FMItem::baseName(chosenItem.dirName());
        Common::DebugLog::printMasked(NODE_DISCOVERY_LOG,
                                      "Found adapter generic scsi node. Node: %s",
                                      fields[DeviceAddress::nodeName].c_str());
        return true;
    }

    // Older kernels: a "generic" link to the sg device.
    Common::list<FMItem> generics;
    deviceDirectory.findAll("generic", generics, true, true);
    const FMItem *chosen = firstArrayControllerEntry(generics);
    if (chosen == nullptr)
        return found;
    FMItem link(*chosen);
    if (!link.exists() || !link.isSymbolicLink())
        return found;
    std::string target = FMItem::baseName(link.readLink());
    if (!nodeStartsWith(target, "sg"))
        return found;
    fields[DeviceAddress::nodeName] = "/dev/" + target;
    return true;
}

// The unit serial number page: the page-length bytes from byte 4, never
// beyond the bytes read.
void takeSerialNumber(const uint8_t *page, Fields &fields) {
    uint32_t length = page[3];
    if (length <= 4)
        return;
    if (length > PROBE_INQUIRY_LENGTH - 4)
        length = PROBE_INQUIRY_LENGTH - 4;
    fields[DeviceAddress::serialNumber] =
        Common::trim(std::string(reinterpret_cast<const char *>(page + 4), length));
}

// Driver version, PCI location and serial number through a CISS or PQI
// node. False when the node does not open.
bool probeCissNode(Fields &fields) {
    RequestNode request(fields);
    DeviceNode &node = request.node();
    if (!node.isOpen()) {
        Common::DebugLog::printMasked(
            NODE_DISCOVERY_LOG, "Unable to open node for ZentaArray. BaseID: %s. Node: %s",
            fields[DeviceAddress::adapterId].c_str(), fields[DeviceAddress::nodeName].c_str());
        return false;
    }

    if (!node.isBsg()) {
        uint32_t error = 0;
        uint32_t version = 0;
        if (SendIoctl(node, TCISS_GET_DRIVER_VERSION, &version, error, SEND_IOCTL_MAX_ATTEMPTS))
            fields[DeviceAddress::driverVersion] =
                FormatDriverVersion(version, fields[DeviceAddress::driverName]);
        TCISSPciInfo info;
        std::memset(&info, 0, sizeof(info));
        if (SendIoctl(node, TCISS_GET_PCI_INFO, &info, error, SEND_IOCTL_MAX_ATTEMPTS)) {
            char location[16];
            std::snprintf(location, sizeof(location), "%04X%02X%02X%02X", unsigned(info.wDomain),
                          unsigned(info.bBus), unsigned(info.bDevFn >> 3),
                          unsigned(info.bDevFn & 0x07));
            fields[DeviceAddress::pciLocation] = location;
        }
    }

    uint8_t cdb[6] = {0x12, 0x01, 0x80, 0x00, uint8_t(PROBE_INQUIRY_LENGTH), 0x00};
    uint8_t page[PROBE_INQUIRY_LENGTH] = {};
    uint8_t sense[32] = {};
    uint32_t dataLength = sizeof(page);
    uint32_t senseLength = sizeof(sense);
    uint32_t lowLevelStatus = 0;
    uint8_t scsiStatus = 0;
    uint16_t commandStatus = 0;
    const uint16_t protocol =
        uint16_t(Common::toInteger<unsigned int>(fields[DeviceAddress::protocolNumber]));
    bool sent = SendSCSICommand(
        lowLevelStatus, node, protocol, fields[DeviceAddress::protocolAddress],
        fields[DeviceAddress::parentAddress], DeviceAddress::KIND_ARRAY_CONTROLLER,
        Command::DIRECTION_READ, cdb, sizeof(cdb), page, &dataLength, PROBE_INQUIRY_TIMEOUT_SECONDS,
        sense, &senseLength, scsiStatus, &commandStatus);
    // A check condition or a refused command carries no page; an underrun
    // (command status 2) is the normal end of a short page.
    bool succeeded =
        sent && scsiStatus == 0 && (commandStatus == 0 || commandStatus == 2 || commandStatus == 3);
    DeniedNode denied;
    if (succeeded)
        takeSerialNumber(page, fields);
    else if (findDeniedNode(node.path(), denied))
        fields[DeviceAddress::nodeState] = STATE_ACCESS_DENIED;
    if (!succeeded)
        Common::DebugLog::printMasked(NODE_DISCOVERY_LOG,
                                      "SCSI Inquiry command failed. Code: %d. BaseID: %s. Node: %s",
                                      int(lowLevelStatus), fields[DeviceAddress::adapterId].c_str(),
                                      fields[DeviceAddress::nodeName].c_str());
    return true;
}

} // namespace

std::string FormatDriverVersion(uint32_t version, const std::string &driverName) {
    char text[32];
    if (driverName == ZENTAPQI)
        std::snprintf(text, sizeof(text), "%d.%d.%d", int(version >> 28),
                      int((version >> 24) & 0xF), int((version >> 16) & 0xFF));
    else
        std::snprintf(text, sizeof(text), "%d.%d.%d", int(version >> 16),
                      int((version >> 8) & 0xFF), int(version & 0xFF));
    return text;
}

bool FindAdapterNode(FMItem &deviceDirectory, const std::string &driverName, Fields &fields) {
    bool found = false;
    if (driverName == NODE_NVME) {
        findNvmeNode(deviceDirectory, fields);
        return false;
    }
    if (driverName == NODE_TCISS)
        found = findTcissNode(deviceDirectory, fields);
    return findGenericNode(deviceDirectory, driverName, fields, found);
}

bool ProbeArrayController(Fields &fields, Common::list<std::string> &controllers,
                          EnStorageAdapterType type) {
    fields[DeviceAddress::nodeState] = "OK";
    bool passed = false;
    // The node the probe tried; empty when it had none.
    std::string probed;
    switch (type) {
    case STORAGE_ADAPTER_SIS: {
        std::string node;
        if (GetAACNodeName(fields[DeviceAddress::adapterId], node)) {
            fields[DeviceAddress::nodeName] = node;
            probed = node;
            passed = DiscoverSISAdapter(fields);
        }
        break;
    }
    case STORAGE_ADAPTER_CISS:
    case STORAGE_ADAPTER_PQI:
        probed = fields[DeviceAddress::nodeName];
        passed = probeCissNode(fields);
        break;
    default:
        break;
    }
    // A controller whose node the system refused (its open, or the probe's
    // commands) is known as one by its driver and its PCI function: it is a
    // controller the caller may not reach, not a plain adapter.
    DeniedNode denied;
    if (!passed && !probed.empty() && findDeniedNode(probed, denied)) {
        fields[DeviceAddress::nodeState] = STATE_ACCESS_DENIED;
        if (fields[DeviceAddress::pciLocation].empty())
            PciLocationFromAddress(FMItem::baseName(fields[DeviceAddress::adapterId]),
                                   fields[DeviceAddress::pciLocation]);
        passed = true;
    }
    if (!passed)
        return false;
    fields[DeviceAddress::slot] = "UNKNOWN";
    Common::DebugLog::printMasked(
        NODE_DISCOVERY_LOG,
        "Discovered Zenta RAID/HBA controller. BaseID: %s. Node: %s. Driver ID: %s",
        fields[DeviceAddress::adapterId].c_str(), fields[DeviceAddress::nodeName].c_str(),
        fields[DeviceAddress::driverId].c_str());
    controllers.push_back(DeviceAddress::join(fields));
    return true;
}

void ReadSsdZentaPathState(FMItem &deviceDirectory, Fields &fields) {
    fields[DeviceAddress::fastPathState] = "NO";
    if (fields[DeviceAddress::driverId] == NODE_TCISS)
        return;
    std::string path = deviceDirectory.findFirst(FAST_PATH_ATTRIBUTE, true);
    if (path.empty())
        return;
    FMItem attribute(path);
    if (!attribute.exists() || !attribute.isRegularFile())
        return;
    fields[DeviceAddress::fastPathState] =
        attribute.readFirstLine().find("enabled") != std::string::npos ? "YES:ENABLED"
                                                                       : "YES:DISABLED";
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
