#include "storageadapterdiscovery.h"

#include "adapternode.h"
#include "csmicommandhandler.h"
#include "csmistructures.h"
#include "debuglog.h"
#include "devicenode.h"
#include "fmitem.h"
#include "map.h"
#include "pciids.h"
#include "sharedptr.h"
#include "stringutils.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Interface {
namespace SysMod {
namespace Discovery {

const char *const MAKER_PCI_VENDOR_ID = "10F0";
const char *const CSMI_CONTROL_NODE = "/dev/mpt2ctl";

StorageAdapterDiscoveryPredicate::~StorageAdapterDiscoveryPredicate() {}

bool StorageAdapterDiscoveryPredicate::accept(const DeviceAddress::Fields &,
                                              EnStorageAdapterType &type) {
    type = STORAGE_ADAPTER_DUMB;
    return true;
}

bool WhiteListedAdapterType(const DeviceAddress::Fields &fields, EnStorageAdapterType &type,
                            unsigned int &subsystem, unsigned int &device) {
    return Common::hexStringToUInt32(fields[DeviceAddress::pciSubsystemId], &subsystem) == 0 &&
           Common::hexStringToUInt32(fields[DeviceAddress::pciDeviceId], &device) == 0 &&
           FindWhiteListedDriver(fields[DeviceAddress::driverId], type);
}

bool AcceptUnlistedAdapter(const DeviceAddress::Fields &fields, EnStorageAdapterType &type) {
    if (StorageAdapterDriverBlackList.find(fields[DeviceAddress::driverId]) !=
        StorageAdapterDriverBlackList.end())
        return false;
    type = STORAGE_ADAPTER_DUMB;
    return true;
}

bool PciLocationFromAddress(const std::string &baseName, std::string &location) {
    // The kernel names a function "%04x:%02x:%02x.%d": a domain beyond 16
    // bits (a volume management device's 10000) has more digits.
    const std::string::size_type colon = baseName.find(':');
    if (colon == std::string::npos || colon < 4 || colon > 8 || baseName.size() != colon + 8 ||
        baseName[colon + 3] != ':' || baseName[colon + 6] != '.')
        return false;
    for (std::size_t i = 0; i < baseName.size(); ++i)
        if (i != colon && i != colon + 3 && i != colon + 6 &&
            std::isxdigit(static_cast<unsigned char>(baseName[i])) == 0)
            return false;
    location = Common::toUpper(baseName.substr(0, colon) + baseName.substr(colon + 1, 2) +
                               baseName.substr(colon + 4, 2) + "0" + baseName.substr(colon + 7, 1));
    return true;
}

namespace {

enum { ADAPTER_DISCOVERY_LOG = 8 };

typedef DeviceAddress::Fields Fields;
typedef Common::list<std::string> AddressList;
// PCI location to joined address of the CSMI adapters waiting for a match.
typedef Common::map<std::string, std::string> CsmiCandidateMap;

const char *const PCI_DEVICES = "/sys/bus/pci/devices";
const char *const SCSI_HOSTS = "/sys/class/scsi_host";
const char *const SCSI_DEVICES = "/sys/bus/scsi/devices/";
const char *const MPT2SAS = "mpt2sas";
const char *const NVVR = "nvvr";

bool adapterStartsWith(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The controller's own LUN address: eight zero bytes.
std::string controllerCissAddress() {
    const unsigned char lun[8] = {};
    return std::string(DeviceAddress::PREFIX_CISS) + DeviceAddress::bytesToHex(lun, sizeof(lun));
}

void clearFields(Fields &fields) {
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].clear();
}

// The base name of the canonical PCI path with every ":" removed
// (0000:05:00.0 gives 00000500.0).
std::string colonlessLocation(const Fields &fields) {
    std::string name = FMItem::baseName(fields[DeviceAddress::adapterId]);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] != ':')
            out += name[i];
    return out;
}

// A sysfs id text "0x" + four hex digits, as the PCI pass accepts it.
bool isIdText(const std::string &text) { return text.size() > 6 && adapterStartsWith(text, "0x"); }

// --- the PCI pass ------------------------------------------------------------

struct PciAdapter {
    Fields fields;
    std::string rawIds; // vendor and device id as sysfs writes them
};

// Reads the identity of one entry of the PCI device list; false when the
// entry is not a bound mass-storage (or unassigned-class) function.
bool readPciAdapter(FMItem &entry, FMItem &deviceDirectory, PciAdapter &adapter) {
    if (!entry.exists() || !entry.isSymbolicLink())
        return false;
    std::string canonical = FMItem::realPath(entry.path());
    if (canonical.empty())
        return false;
    deviceDirectory = FMItem(canonical);
    // The adapter's searches below (entries here, its node, its fast-path
    // state) all walk this tree: each directory of it is read once.
    deviceDirectory.rememberListings();

    std::string classPath = deviceDirectory.findFirst("class");
    if (classPath.empty())
        return false;
    std::string classLine = FMItem(classPath).readFirstLine();
    if (classLine.empty())
        return false;
    if (!adapterStartsWith(classLine, "0x01") && !adapterStartsWith(classLine, "0xff"))
        return false;
    std::string classCode = Common::trim(classLine.substr(2));

    const char *const names[] = {"driver", "vendor", "device", "subsystem_vendor",
                                 "subsystem_device"};
    std::string paths[5];
    for (size_t i = 0; i < 5; ++i) {
        paths[i] = deviceDirectory.findFirst(names[i]);
        if (paths[i].empty())
            return false;
    }
    std::string texts[4];
    for (size_t i = 0; i < 4; ++i)
        texts[i] = FMItem(paths[i + 1]).readFirstLine();
    FMItem driverLink(paths[0]);
    if (!driverLink.exists() || !driverLink.isSymbolicLink())
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (!isIdText(texts[i]))
            return false;

    clearFields(adapter.fields);
    std::string driverName = FMItem::baseName(FMItem::realPath(driverLink.path()));
    adapter.rawIds = texts[0].substr(2, 4) + texts[1].substr(2, 4);
    std::string rawSubsystem = texts[2].substr(2, 4) + texts[3].substr(2, 4);
    Fields &fields = adapter.fields;
    fields[DeviceAddress::driverName] = driverName;
    fields[DeviceAddress::driverId] = driverName;
    fields[DeviceAddress::adapterId] = deviceDirectory.path();
    fields[DeviceAddress::pciDeviceId] = Common::toUpper(adapter.rawIds);
    fields[DeviceAddress::pciSubsystemId] = Common::toUpper(rawSubsystem);
    fields[DeviceAddress::pciClassCode] = classCode;
    return true;
}

// Plain adapters, and controllers whose probe failed: PCI location, access
// name and display name, then the NVMe or the other-adapter list.
void appendPlainAdapter(PciAdapter &adapter, EnStorageAdapterType type, AddressList &nvmeDevices,
                        AddressList &otherAdapters) {
    Fields &fields = adapter.fields;
    PciLocationFromAddress(FMItem::baseName(fields[DeviceAddress::adapterId]),
                           fields[DeviceAddress::pciLocation]);
    fields[DeviceAddress::accessName] = fields[DeviceAddress::adapterId];
    fields[DeviceAddress::adapterName] = LookupAdapterName(adapter.rawIds);
    if (type == STORAGE_ADAPTER_NVME)
        nvmeDevices.push_back(DeviceAddress::join(fields));
    else
        otherAdapters.push_back(DeviceAddress::join(fields));
}

// Controllers reported without a probe ("MISSING_NODE", "BAD_DRIVER").
void appendUnprobedController(PciAdapter &adapter, const char *state, const char *logText,
                              AddressList &controllers) {
    Fields &fields = adapter.fields;
    fields[DeviceAddress::nodeState] = state;
    fields[DeviceAddress::accessName] = fields[DeviceAddress::adapterId];
    fields[DeviceAddress::adapterName] = LookupAdapterName(adapter.rawIds);
    fields[DeviceAddress::slot] = "UNKNOWN";
    Common::DebugLog::printMasked(ADAPTER_DISCOVERY_LOG, logText,
                                  fields[DeviceAddress::adapterId].c_str(),
                                  fields[DeviceAddress::driverId].c_str());
    controllers.push_back(DeviceAddress::join(fields));
}

// A CSMI adapter waits for its CSMI controller number under its PCI
// location; one without a PCI location of the DDDD:BB:SS.F form is dropped.
void storeCsmiCandidate(PciAdapter &adapter, CsmiCandidateMap &candidates) {
    Fields &fields = adapter.fields;
    std::string location;
    if (!PciLocationFromAddress(FMItem::baseName(fields[DeviceAddress::adapterId]), location))
        return;
    fields[DeviceAddress::pciLocation] = location;
    fields[DeviceAddress::accessName] = fields[DeviceAddress::adapterId];
    fields[DeviceAddress::adapterName] = LookupAdapterName(adapter.rawIds);
    candidates.insert(CsmiCandidateMap::value_type(location, DeviceAddress::join(fields)));
}

void dispatchPciAdapter(PciAdapter &adapter, FMItem &deviceDirectory, EnStorageAdapterType type,
                        bool nodeFound, AddressList &controllers, AddressList &nvmeDevices,
                        AddressList &otherAdapters, CsmiCandidateMap &candidates) {
    Fields &fields = adapter.fields;
    bool probe = false;
    switch (type) {
    case STORAGE_ADAPTER_CISS:
    case STORAGE_ADAPTER_PQI:
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
        fields[DeviceAddress::protocolNumber] = type == STORAGE_ADAPTER_CISS ? "0" : "1";
        fields[DeviceAddress::protocolAddress] = controllerCissAddress();
        ReadSsdZentaPathState(deviceDirectory, fields);
        probe = true;
        break;
    case STORAGE_ADAPTER_CISS_BSG:
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
        fields[DeviceAddress::protocolNumber] = "0";
        fields[DeviceAddress::protocolAddress] = controllerCissAddress();
        fields[DeviceAddress::pciLocation] = colonlessLocation(fields);
        appendUnprobedController(
            adapter, "MISSING_NODE",
            "Discovered CISS controller using BSG driver. BaseID: %s. Driver ID: %s", controllers);
        return;
    case STORAGE_ADAPTER_SIS:
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
        fields[DeviceAddress::protocolNumber] = "2";
        fields[DeviceAddress::pciLocation] = colonlessLocation(fields);
        fields[DeviceAddress::fastPathState] = "NO";
        probe = true;
        break;
    case STORAGE_ADAPTER_PQI_ON_SIS:
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
        fields[DeviceAddress::pciLocation] = colonlessLocation(fields);
        fields[DeviceAddress::fastPathState] = "NO";
        appendUnprobedController(
            adapter, "BAD_DRIVER",
            "Discovered PQI controller using SIS driver. BaseID: %s. Driver ID: %s", controllers);
        return;
    case STORAGE_ADAPTER_CSMI:
        if (nodeFound || fields[DeviceAddress::driverId] == MPT2SAS) {
            fields[DeviceAddress::protocolNumber] = "3";
            fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_CSMI_HBA;
            storeCsmiCandidate(adapter, candidates);
            return;
        }
        fields[DeviceAddress::protocolNumber] = "5";
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
        type = STORAGE_ADAPTER_DUMB;
        break;
    case STORAGE_ADAPTER_NVME:
        fields[DeviceAddress::protocolNumber] = "5";
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_NVME_DEVICE;
        break;
    default:
        fields[DeviceAddress::protocolNumber] = "5";
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
        break;
    }
    if (probe) {
        if (ProbeArrayController(fields, controllers, type))
            return;
        type = STORAGE_ADAPTER_DUMB;
    }
    appendPlainAdapter(adapter, type, nvmeDevices, otherAdapters);
}

void pciPass(AddressList &controllers, AddressList &nvmeDevices, AddressList &otherAdapters,
             CsmiCandidateMap &candidates, StorageAdapterDiscoveryPredicate &predicate) {
    FMItem devices(PCI_DEVICES);
    Common::list<FMItem> entries;
    devices.list(entries);
    for (Common::list<FMItem>::iterator it = entries.begin(); it != entries.end(); ++it) {
        FMItem deviceDirectory;
        PciAdapter adapter;
        if (!readPciAdapter(*it, deviceDirectory, adapter))
            continue;
        bool nodeFound = FindAdapterNode(deviceDirectory, adapter.fields[DeviceAddress::driverId],
                                         adapter.fields);
        EnStorageAdapterType type = STORAGE_ADAPTER_DUMB;
        if (!predicate.accept(adapter.fields, type))
            continue;
        dispatchPciAdapter(adapter, deviceDirectory, type, nodeFound, controllers, nvmeDevices,
                           otherAdapters, candidates);
    }
}

// --- CSMI matching -------------------------------------------------------------

// True when one of the PCI function's resources (its sysfs "resource" lines,
// start address first) starts at address.
bool hasResourceAt(const std::string &deviceDirectory, unsigned long long address) {
    FMItem resources(deviceDirectory + "/resource");
    if (!resources.open())
        return false;
    bool found = false;
    std::string line;
    while (!found && resources.findLine("0x", line))
        found = std::strtoull(line.c_str(), nullptr, 16) == address;
    resources.close();
    return found;
}

// The candidate that a CSMI controller configuration names. The
// configuration gives the bus, device and function but no PCI domain, so
// the key's domain is taken from the candidates: the only candidate with
// that bus, device and function, or, where functions of several domains
// share them, the one whose resources include the configuration's base
// memory address. End when none is named unambiguously.
CsmiCandidateMap::iterator findCsmiCandidate(CsmiCandidateMap &candidates,
                                             const CSMI_SAS_CNTLR_CONFIG &config) {
    char busDeviceFunction[8];
    std::snprintf(busDeviceFunction, sizeof(busDeviceFunction), "%02X%02X%02X",
                  unsigned(config.BusAddress.PciAddress.bBusNumber),
                  unsigned(config.BusAddress.PciAddress.bDeviceNumber),
                  unsigned(config.BusAddress.PciAddress.bFunctionNumber));
    std::vector<CsmiCandidateMap::iterator> sameFunction;
    for (CsmiCandidateMap::iterator it = candidates.begin(); it != candidates.end(); ++it)
        if (it->first.size() == 10 && it->first.compare(4, 6, busDeviceFunction) == 0)
            sameFunction.push_back(it);
    if (sameFunction.size() == 1)
        return sameFunction[0];
    if (sameFunction.empty())
        return candidates.end();

    const unsigned long long base =
        (static_cast<unsigned long long>(config.BaseMemoryAddress.uHighPart) << 32) |
        config.BaseMemoryAddress.uLowPart;
    CsmiCandidateMap::iterator chosen = candidates.end();
    size_t matches = 0;
    if (base != 0)
        for (size_t i = 0; i < sameFunction.size(); ++i)
            if (hasResourceAt(DeviceAddress::getAdapterId(sameFunction[i]->second), base)) {
                chosen = sameFunction[i];
                ++matches;
            }
    if (matches == 1)
        return chosen;
    Common::DebugLog::printMasked(ADAPTER_DISCOVERY_LOG,
                                  "CSMI controller at %s is ambiguous across PCI domains",
                                  busDeviceFunction);
    return candidates.end();
}

std::string revisionText(uint16_t major, uint16_t minor, uint16_t build, uint16_t release,
                         const char *format) {
    char text[48];
    std::snprintf(text, sizeof(text), format, unsigned(major), unsigned(minor), unsigned(build),
                  unsigned(release));
    return text;
}

const char *controllerState(uint32_t status) {
    switch (status) {
    case 1:
        return "OK";
    case 2:
        return "FAILED";
    case 3:
        return "OFFLINE";
    case 4:
        return "POWEROFF";
    default:
        return "UNKNOWN";
    }
}

void matchCsmiCandidates(CsmiCandidateMap &candidates, AddressList &csmiAdapters) {
    const size_t count = candidates.size();
    size_t matched = 0;
    for (unsigned int number = 0; number <= CSMI_MAX_CONTROLLER_NUMBER && matched < count;
         ++number) {
        const std::string nodeText =
            std::string(CSMI_CONTROL_NODE) + DeviceNode::CSMI_SUFFIX + std::to_string(number);
        RequestNode request(nodeText);
        DeviceNode &node = request.node();
        if (!node.isOpen())
            continue;
        CSMICommandHandler handler;
        // A request the driver answers with a failing return code brings no
        // payload.
        if (!handler.getControllerConfig(node) || handler.requestHeader().ReturnCode != 0)
            continue;
        Common::shared_ptr<CSMI_SAS_CNTLR_CONFIG> config = handler.controllerConfig();
        if (config.isNull())
            continue;
        CsmiCandidateMap::iterator candidate = findCsmiCandidate(candidates, *config);
        if (candidate == candidates.end())
            continue;

        Fields fields;
        DeviceAddress::split(candidate->second, fields);
        const std::string key = candidate->first;
        candidates.erase(key);
        fields[DeviceAddress::nodeName] = nodeText;
        if (config->usSlotNumber != 0xFFFF)
            fields[DeviceAddress::slot] = "S:" + std::to_string(unsigned(config->usSlotNumber));
        const char *serial = reinterpret_cast<const char *>(config->szSerialNumber);
        fields[DeviceAddress::serialNumber] =
            std::string(serial, strnlen(serial, sizeof(config->szSerialNumber)));
        fields[DeviceAddress::firmwareVersion] =
            revisionText(config->usMajorRevision, config->usMinorRevision, config->usBuildRevision,
                         config->usReleaseRevision, "%u.%u-%u.%u");
        fields[DeviceAddress::optionRomVersion] =
            revisionText(config->usBIOSMajorRevision, config->usBIOSMinorRevision,
                         config->usBIOSBuildRevision, config->usBIOSReleaseRevision, "%u.%u-%u.%u");

        if (handler.getDriverInfo(node) && handler.requestHeader().ReturnCode == 0) {
            Common::shared_ptr<CSMI_SAS_DRIVER_INFO> info = handler.driverInfo();
            if (!info.isNull())
                fields[DeviceAddress::driverVersion] =
                    revisionText(info->usMajorRevision, info->usMinorRevision,
                                 info->usBuildRevision, info->usReleaseRevision, "%u.%u.%u.%u");
        }
        fields[DeviceAddress::nodeState] = "UNKNOWN";
        if (handler.getControllerStatus(node) && handler.requestHeader().ReturnCode == 0) {
            Common::shared_ptr<CSMI_SAS_CNTLR_STATUS> status = handler.controllerStatus();
            if (!status.isNull())
                fields[DeviceAddress::nodeState] = controllerState(status->uStatus);
        }
        csmiAdapters.push_back(DeviceAddress::join(fields));
        ++matched;
    }
}

void appendUnmatchedCsmiCandidates(const CsmiCandidateMap &candidates, AddressList &otherAdapters) {
    for (CsmiCandidateMap::const_iterator it = candidates.begin(); it != candidates.end(); ++it) {
        Fields fields;
        DeviceAddress::split(it->second, fields);
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
        otherAdapters.push_back(DeviceAddress::join(fields));
    }
}

// --- the SCSI host pass ----------------------------------------------------------

void scsiHostPass(AddressList &controllers, AddressList &otherAdapters,
                  StorageAdapterDiscoveryPredicate &predicate) {
    FMItem hostClass(SCSI_HOSTS);
    Common::list<FMItem> hosts;
    hostClass.findAll("host*", hosts, true, false);
    for (Common::list<FMItem>::iterator it = hosts.begin(); it != hosts.end(); ++it) {
        const std::string hostName = it->baseName();
        const std::string hostPath = it->dirName() + "/" + hostName;
        const std::string procName = FMItem(hostPath + "/proc_name").readFirstLine();
        const std::string driverName = Common::trim(procName);

        Fields fields;
        fields[DeviceAddress::pciDeviceId] = "0000";
        fields[DeviceAddress::pciSubsystemId] = "0000";
        fields[DeviceAddress::pciClassCode] = "0000";
        fields[DeviceAddress::pciLocation] = "0000000000";
        fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_DUMB_HBA;
        fields[DeviceAddress::nodeState] = "OK";
        fields[DeviceAddress::slot] = "UNKNOWN";
        fields[DeviceAddress::busType] = DeviceAddress::BUS_OTHER;
        fields[DeviceAddress::adapterName] = driverName;
        fields[DeviceAddress::accessName] = hostName;
        fields[DeviceAddress::adapterId] = FMItem::realPath(SCSI_DEVICES + hostName);
        fields[DeviceAddress::driverId] = driverName;
        fields[DeviceAddress::driverName] = driverName;
        FMItem hostDirectory(fields[DeviceAddress::adapterId]);
        hostDirectory.rememberListings();
        bool nodeFound = FindAdapterNode(hostDirectory, driverName, fields);

        EnStorageAdapterType type = STORAGE_ADAPTER_DUMB;
        if (driverName == NVVR) {
            if (predicate.accept(fields, type)) {
                const std::string makerId = std::string(MAKER_PCI_VENDOR_ID) + "F000";
                fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
                fields[DeviceAddress::pciDeviceId] = makerId;
                fields[DeviceAddress::pciSubsystemId] = makerId;
                fields[DeviceAddress::protocolNumber] = "0";
                fields[DeviceAddress::protocolAddress] = controllerCissAddress();
                if (nodeFound && ProbeArrayController(fields, controllers, STORAGE_ADAPTER_CISS))
                    continue;
            }
            otherAdapters.push_back(DeviceAddress::join(fields));
            continue;
        }
        if (FindWhiteListedDriver(driverName, type))
            continue; // the PCI pass covers it
        if (driverName == "usb-storage" || driverName == "ahci")
            continue;
        otherAdapters.push_back(DeviceAddress::join(fields));
    }
}

} // namespace

void DiscoverStorageAdapters(AddressList &controllers, AddressList &csmiAdapters,
                             AddressList &nvmeDevices, AddressList &otherAdapters,
                             StorageAdapterDiscoveryPredicate &predicate) {
    if (StorageAdapterDriverWhiteList.empty())
        FillStorageAdapterDriverWhiteList();
    CsmiCandidateMap candidates;
    pciPass(controllers, nvmeDevices, otherAdapters, candidates, predicate);
    if (!candidates.empty())
        matchCsmiCandidates(candidates, csmiAdapters);
    appendUnmatchedCsmiCandidates(candidates, otherAdapters);
    scsiHostPass(controllers, otherAdapters, predicate);
}

} // namespace Discovery
} // namespace SysMod
} // namespace Interface
