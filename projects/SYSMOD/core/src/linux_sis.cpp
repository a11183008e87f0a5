#include "linux_sis.h"

#include "debuglog.h"
#include "fmitem.h"
#include "list.h"
#include "requestrecords.h"
#include "sharedptr.h"
#include "stringutils.h"
#include "sysmodseams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Interface {
namespace SysMod {

namespace {

enum { SIS_DISCOVERY_LOG = 8, SIS_SCSI_LOG = 32 };

Common::shared_ptr<uint8_t> sisZeroedBuffer(size_t count) {
    uint8_t *bytes = new (std::nothrow) uint8_t[count]();
    return Common::shared_ptr<uint8_t>(bytes, Common::ArrayForm());
}

uint16_t readLE16(const uint8_t *bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

bool movesData(uint32_t direction) {
    return direction == Command::DIRECTION_READ || direction == Command::DIRECTION_WRITE ||
           direction == Command::DIRECTION_BOTH;
}

uint32_t srbFlags(uint32_t direction) {
    switch (direction) {
    case Command::DIRECTION_READ:
        return SIS_SRB_FLAGS_DATA_IN;
    case Command::DIRECTION_WRITE:
        return SIS_SRB_FLAGS_DATA_OUT;
    case Command::DIRECTION_BOTH:
        return SIS_SRB_FLAGS_DATA_BOTH;
    default:
        return SIS_SRB_FLAGS_NO_DATA;
    }
}

// The node is the driver's character device for this adapter.
bool isAdapterNode(FMItem &node, unsigned int majorNumber, unsigned int minorNumber) {
    if (!node.exists(true) || !S_ISCHR(node.status().st_mode))
        return false;
    return major(node.status().st_rdev) == majorNumber &&
           minor(node.status().st_rdev) == minorNumber;
}

// The character-device major number of the aacraid driver from /proc/devices.
bool aacMajorNumber(unsigned int &majorNumber) {
    enum { LINE_SIZE = 81 }; // lines of at most 80 characters
    FMItem devices("/proc/devices");
    if (!devices.open())
        return false;
    bool found = false;
    if (devices.file() != nullptr) {
        char line[LINE_SIZE];
        while (std::fgets(line, sizeof(line), devices.file()) != nullptr) {
            if (std::strstr(line, "aac") == nullptr)
                continue;
            int number = 0;
            found = std::sscanf(line, "%d", &number) == 1 && number > 0;
            majorNumber = unsigned(number);
            break;
        }
    }
    devices.close();
    return found;
}

void prepareFib(uint8_t *fib, uint16_t command) {
    std::memset(fib, 0, SIS_FIB_ZEROED_SIZE);
    SISFibHeader header;
    std::memset(&header, 0, sizeof(header));
    header.dwXferState = 1;
    header.wCommand = command;
    header.bStructType = 4;
    header.wSize = 4;
    header.wSenderSize = SIS_FIB_ZEROED_SIZE;
    std::memcpy(fib, &header, sizeof(header));
}

// The adapter's virtual enclosure processor below its PCI function: its
// "SCSI:" address with the bus one below the channel.
bool findVirtualSep(DeviceAddress::Fields &fields) {
    const std::string &adapter = fields[DeviceAddress::adapterId];
    if (adapter.empty())
        return false; // every path would "contain" it
    FMItem classDirectory("/sys/class/scsi_device");
    Common::list<FMItem> entries;
    classDirectory.list(entries);
    for (Common::list<FMItem>::iterator it = entries.begin(); it != entries.end(); ++it) {
        std::string path = FMItem::realPath(it->path());
        if (path.empty() || path.find(adapter) == std::string::npos)
            continue;
        FMItem type(path + "/device/type");
        if (type.readFirstLine().compare(0, 2, "13") != 0)
            continue; // not an enclosure services device
        FMItem model(path + "/device" + "/model");
        if (model.readFirstLine().compare(0, 13, "Zenta Adapter") != 0)
            continue;
        // host:channel:target:lun
        std::string name = FMItem::baseName(path);
        std::string::size_type first = name.find(':');
        std::string::size_type second =
            first == std::string::npos ? std::string::npos : name.find(':', first + 1);
        std::string::size_type third =
            second == std::string::npos ? std::string::npos : name.find(':', second + 1);
        if (third == std::string::npos)
            continue;
        unsigned int channel =
            Common::toInteger<unsigned int>(name.substr(first + 1, second - first - 1));
        uint8_t bus = uint8_t(channel != 0 ? channel - 1 : 0);
        std::string address = std::string(DeviceAddress::PREFIX_SCSI) +
                              std::to_string(unsigned(bus)) + name.substr(second);
        fields[DeviceAddress::protocolAddress] = address;
        fields[DeviceAddress::parentAddress] = address;
        Common::DebugLog::printMasked(SIS_DISCOVERY_LOG, "Found virtual SEP with Address: %s",
                                      address.c_str());
        return true;
    }
    return false;
}

} // namespace

bool GetAACNodeName(const std::string &pciDeviceDirectory, std::string &nodeName) {
    FMItem directory(pciDeviceDirectory);
    std::string host = directory.findFirst("host*", false);
    if (host.empty()) {
        Common::DebugLog::printMasked(
            SIS_DISCOVERY_LOG, "GetAACNodeName SCSI hostXX file not found under base dir: %s",
            pciDeviceDirectory.c_str());
        return false;
    }
    unsigned int hostNumber = Common::toInteger<unsigned int>(FMItem::baseName(host).substr(4));

    // The driver numbers its nodes in the order of its SCSI hosts.
    unsigned int minorNumber = 0;
    for (unsigned int i = 0; i < hostNumber; ++i) {
        FMItem procName("/sys/class/scsi_host/host" + std::to_string(i) + "/proc_name");
        if (Common::trim(procName.readFirstLine()) == "aacraid")
            ++minorNumber;
    }
    nodeName = "/dev/aac" + std::to_string(minorNumber);

    unsigned int majorNumber = 0;
    if (!aacMajorNumber(majorNumber)) {
        Common::DebugLog::printMasked(
            SIS_DISCOVERY_LOG, "GetAACNodeName device major number not found for aac driver");
        return false;
    }

    FMItem node(nodeName);
    if (isAdapterNode(node, majorNumber, minorNumber))
        return true; // already there: used as it is

    const std::string hostPath = rootedPath(nodeName);
    ::unlink(hostPath.c_str());
    // No permission bits: only a process that may override file permissions
    // (root, as the probe runs) opens the node, and it stays so in /dev.
    int created = makeDeviceNode(hostPath.c_str(), S_IFCHR, makedev(majorNumber, minorNumber));
    bool usable = isAdapterNode(node, majorNumber, minorNumber);
    Common::DebugLog::printMasked(SIS_DISCOVERY_LOG,
                                  "GetAACNodeName Created Node:%s, Major/Minor:%d/%d, Result: %s",
                                  nodeName.c_str(), int(majorNumber), int(minorNumber),
                                  created == 0 ? "succeeded" : "failed");
    if (!usable) {
        Common::DebugLog::printMasked(
            SIS_DISCOVERY_LOG, "GetAACNodeName Bad Node:%s, Major/Minor:%d/%d, cannot be used",
            nodeName.c_str(), int(majorNumber), int(minorNumber));
        return false;
    }
    return true;
}

bool SendFIB(DeviceNode &node, uint8_t *fib, uint32_t &error) {
    if (!node.isOpen()) {
        error = node.lastError();
        return false;
    }
    return SendIoctl(node, FSACTL_SENDFIB, fib, error, SEND_IOCTL_MAX_ATTEMPTS);
}

bool SendRawSRB(DeviceNode &node, uint8_t bus, uint8_t target, uint8_t lun, uint32_t cdbLength,
                const uint8_t *cdb, uint32_t &transferredLength, uint8_t *data, uint32_t dataLength,
                uint32_t direction, uint32_t &senseLength, uint8_t *sense, uint32_t senseSize,
                uint8_t &scsiStatus, uint8_t &srbStatus) {
    const bool withData = movesData(direction);
    const size_t size = withData ? SIS_SRB_BUFFER_SIZE_WITH_SG : SIS_SRB_BUFFER_SIZE;
    Common::shared_ptr<uint8_t> buffer = sisZeroedBuffer(size);
    if (buffer.isNull())
        return false;
    if (cdbLength > sizeof(SISRawSrbRequest().bCdb) || (cdbLength > 0 && cdb == nullptr))
        return false;
    if (withData && (dataLength == 0 || data == nullptr))
        return false;
    if (!node.isOpen())
        return false;

    SISRawSrbRequest request;
    std::memset(&request, 0, sizeof(request));
    request.dwFunction = 0; // execute SCSI
    request.dwChannel = bus;
    request.dwId = target;
    request.dwLun = lun;
    request.dwTimeout = 0;
    request.dwFlags = srbFlags(direction);
    request.dwCount = withData ? SIS_SRB_REQUEST_SIZE_WITH_SG : SIS_SRB_REQUEST_SIZE;
    request.dwRetryLimit = 0;
    request.dwCdbSize = cdbLength;
    if (cdbLength > 0)
        std::memcpy(request.bCdb, cdb, cdbLength);
    request.dwSgCount = withData ? 1 : 0;
    std::memcpy(buffer.get(), &request, sizeof(request));
    if (withData) {
        uint64_t address = uint64_t(uintptr_t(data));
        SISSgEntry64 entry;
        entry.dwAddressLow = uint32_t(address);
        entry.dwAddressHigh = uint32_t(address >> 32);
        entry.dwByteCount = dataLength;
        std::memcpy(buffer.get() + SIS_SRB_REQUEST_SIZE, &entry, sizeof(entry));
    }

    uint32_t error = 0;
    if (!SendIoctl(node, FSACTL_SEND_RAW_SRB, buffer.get(), error, SEND_IOCTL_MAX_ATTEMPTS)) {
        if (error == ENOTTY)
            Common::DebugLog::printMasked(SIS_SCSI_LOG,
                                          "ioctl FSACTL_SEND_RAW_SRB not implemented by driver");
        else
            Common::DebugLog::printMasked(SIS_SCSI_LOG,
                                          "Failed ioctl:FSACTL_SEND_RAW_SRB, errno=%d:%s\n",
                                          int(error), std::strerror(int(error)));
        return false;
    }

    SISRawSrbReply reply;
    std::memcpy(&reply, buffer.get() + request.dwCount, sizeof(reply));
    Common::DebugLog::printMasked(SIS_SCSI_LOG, "SRB Reply Status: %d\n", int(reply.dwStatus));
    Common::DebugLog::printMasked(SIS_SCSI_LOG, "SCSI Status: %d, SRB Status: %d\n",
                                  int(reply.dwScsiStatus), int(reply.dwSrbStatus));
    transferredLength = reply.dwDataTransferLength;
    scsiStatus = uint8_t(reply.dwScsiStatus);
    srbStatus = uint8_t(reply.dwSrbStatus);
    senseLength = 0;
    if (sense != nullptr) {
        // The driver's count may claim more than the reply holds.
        uint32_t count = reply.dwSenseDataSize;
        if (count > sizeof(reply.bSenseData))
            count = sizeof(reply.bSenseData);
        if (count > senseSize)
            count = senseSize;
        if (count > 0)
            std::memcpy(sense, reply.bSenseData, count);
        senseLength = count;
    }
    return true;
}

namespace Discovery {

bool DiscoverSISAdapter(DeviceAddress::Fields &fields) {
    RequestNode request(fields, false);
    DeviceNode &node = request.node();
    if (!node.isOpen()) {
        Common::DebugLog::printMasked(SIS_DISCOVERY_LOG, "Could not open device node");
        return false;
    }
    Common::shared_ptr<uint8_t> fib = sisZeroedBuffer(SIS_FIB_BUFFER_SIZE);
    if (fib.isNull())
        return false;
    const uint8_t *reply = fib.get() + SIS_FIB_DATA_OFFSET;
    uint32_t error = 0;

    prepareFib(fib.get(), SIS_FIB_REQUEST_ADAPTER_INFO);
    if (!SendFIB(node, fib.get(), error)) {
        Common::DebugLog::printMasked(SIS_DISCOVERY_LOG, "SendFIB Failed");
        return false;
    }

    bool found = false;
    if ((reply[SIS_ADAPTER_INFO_FLAGS_OFFSET] & 0x01) != 0) {
        prepareFib(fib.get(), SIS_FIB_REQUEST_SUPPLEMENT_ADAPTER_INFO);
        if (!SendFIB(node, fib.get(), error)) {
            Common::DebugLog::printMasked(SIS_DISCOVERY_LOG,
                                          "Error in supplemental adapter info FIB");
            return false;
        }
        unsigned int bus = readLE16(reply + SIS_SUPPLEMENT_BUS_OFFSET);
        unsigned int target = readLE16(reply + SIS_SUPPLEMENT_TARGET_OFFSET);
        unsigned int lun = readLE16(reply + SIS_SUPPLEMENT_LUN_OFFSET);
        std::string address = std::string(DeviceAddress::PREFIX_SCSI) + std::to_string(bus) + ":" +
                              std::to_string(target) + ":" + std::to_string(lun);
        fields[DeviceAddress::protocolAddress] = address;
        fields[DeviceAddress::parentAddress] = address;
        Common::DebugLog::printMasked(SIS_DISCOVERY_LOG, "Found SIS adapter at BTL:%d:%d:%d",
                                      int(bus), int(target), int(lun));
        found = bus != 0 || target != 0 || lun != 0;
    } else {
        Common::DebugLog::printMasked(SIS_DISCOVERY_LOG,
                                      "Supplemental adapter info flag not found");
        found = findVirtualSep(fields);
    }

    if (found) {
        SISRevision revision;
        std::memset(&revision, 0, sizeof(revision));
        if (SendIoctl(node, FSACTL_MINIPORT_REV_CHECK, &revision, error, SEND_IOCTL_MAX_ATTEMPTS)) {
            char version[64];
            std::snprintf(version, sizeof(version), "%u.%u.%u.%lu", unsigned(revision.bVersion[3]),
                          unsigned(revision.bVersion[2]), unsigned(revision.bVersion[0]),
                          static_cast<unsigned long>(revision.dwBuild));
            fields[DeviceAddress::driverVersion] = version;
        } else {
            Common::DebugLog::printMasked(SIS_DISCOVERY_LOG, "Error calling Rev. Check IOCTL");
        }
    }
    return found;
}

} // namespace Discovery

} // namespace SysMod
} // namespace Interface
