/*
 * Turns table rows describing a machine into sysfs-style directories, attribute files, links and
 * device nodes in a FakeFs tree, and registers simulated volumes and controllers with the
 * SimKernel under the same node paths. PCI rows record where each function's directory lies and
 * host rows where each host lies; later rows look these up to find their parent. Functions
 * therefore go in before the hosts, disks and NVMe controllers on them, and hosts before their
 * SCSI devices, which is the order build() keeps. Results of the layout steps gather through
 * check() in one flag that stays false after the first failure, so a test can build everything and
 * ask ok() once.
 */
#include "fakemachine.h"

#include "scsicommandhandler.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace Sim {

const char *const FakeMachine::CSMI_NODE = "/dev/mpt2ctl";

// The tabs carry the structure: one before a device, two before a subsystem. The class section at
// the end indents its lines with a tab too, so only its "C" line tells them apart from devices of
// the last vendor.
const char *const FakeMachine::SAMPLE_PCI_IDS =
    "#\n"
    "#\tList of PCI ID's (a small sample for tests)\n"
    "#\n"
    "# Syntax:\n"
    "# vendor  vendor_name\n"
    "#\tdevice  device_name\t\t\t\t<-- single tab\n"
    "#\t\tsubvendor subdevice  subsystem_name\t<-- two tabs\n"
    "\n"
    "10f0  Zenta Storage Systems\n"
    "\t0a10  Zenta Array N410\n"
    "\t\t10f0 4b01  Zenta Array N410i\n"
    "\t0a20  Zenta PQI Controller P820\n"
    "\t0a30  Zenta SAS2 Host Adapter\n"
    "1b4e  Norvale Devices\n"
    "\t2001  Norvale NVMe SSD N1\n"
    "1c7a  Quartile Logic\n"
    "\t0a40  Quartile Bridge\n"
    "\t0b50  Quartile QX50 Storage Bridge\n"
    "\n"
    "# List of known device classes, subclasses and programming interfaces\n"
    "C 01  Mass storage controller\n"
    "\t04  RAID bus controller\n";

namespace {

// These prefixes end in a slash so that an entry's name can be appended directly.
const char *const SCSI_HOST_CLASS = "/sys/class/scsi_host/";
const char *const SCSI_BUS_DEVICES = "/sys/bus/scsi/devices/";
const char *const PCI_BUS_DEVICES = "/sys/bus/pci/devices/";
const char *const PCI_DRIVERS = "/sys/bus/pci/drivers/";

// Splits a path at its slashes and drops empty parts, so "/sys//bus/" gives "sys" and "bus", and
// "/" gives nothing.
std::vector<std::string> machineComponentsOf(const std::string &path) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type slash = path.find('/', start);
        // The end of the text counts as a slash: the last part is taken like the others, and start
        // then becomes size + 1, which ends the loop.
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Pads to four lowercase digits and adds the line end, as sysfs does: 0x0a10 becomes "0x0a10\n",
// where an unpadded number would lose its leading zero.
std::string hexId(uint16_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04x\n", unsigned(value));
    return text;
}

std::string hctl(unsigned host, unsigned channel, unsigned target, unsigned lun) {
    return std::to_string(host) + ":" + std::to_string(channel) + ":" + std::to_string(target) +
           ":" + std::to_string(lun);
}

bool contains(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// --- FakeMachine -------------------------------------------------------------------------

FakeMachine::FakeMachine(FakeFs &fs, SimKernel &kernel) : m_fs(fs), m_kernel(kernel), m_ok(true) {}

// Clears only the records kept here and touches neither the tree nor the kernel. Paths left over
// from earlier rows would otherwise send new hosts and devices to the old places.
void FakeMachine::reset() {
    m_hostPaths.clear();
    m_pciPaths.clear();
    // With the node dropped, the next CSMI row makes the device file and registers a control node
    // again.
    m_csmiNode.reset();
    m_ok = true;
}

// Parents come before children, because a child whose parent is not recorded yet silently gets a
// default path instead of an error.
FakeMachine &FakeMachine::build(const MachineDesc &desc) {
    for (const PciAdapterDesc &row : desc.pci)
        addPciAdapter(row);
    for (const ScsiHostDesc &row : desc.hosts)
        addScsiHost(row);
    for (const ScsiDeviceDesc &row : desc.scsiDevices)
        addScsiDevice(row);
    for (const TcissDiskDesc &row : desc.tcissDisks)
        addTcissDisk(row);
    for (const NvmeControllerDesc &row : desc.nvmeControllers)
        addNvmeController(row);
    for (const ArrayControllerDesc &row : desc.arrayControllers)
        addArrayController(row);
    for (const CsmiControllerDesc &row : desc.csmiControllers)
        addCsmiController(row);
    for (const BlockDeviceDesc &row : desc.blockDevices)
        addBlockDevice(row);
    // An empty text writes no file, so a database laid by an earlier setPciIds call stays.
    if (!desc.pciIds.empty())
        setPciIds(desc.pciIds);
    return *this;
}

// Only the domain is taken from the address and the bus is fixed at 00: "0000:05:00.0" gives
// "/sys/devices/pci0000:00/0000:05:00.0". An address without a colon gets domain 0000.
std::string FakeMachine::pciDevicePath(const std::string &address) {
    const std::string::size_type colon = address.find(':');
    const std::string domain = colon != std::string::npos ? address.substr(0, colon) : "0000";
    return "/sys/devices/pci" + domain + ":00/" + address;
}

std::string FakeMachine::pciFunctionPath(const std::string &address) const {
    std::map<std::string, std::string>::const_iterator found = m_pciPaths.find(address);
    return found != m_pciPaths.end() ? found->second : pciDevicePath(address);
}

// A host number that no row has recorded falls back to the platform directory, the same place
// addScsiHost picks for a host without a PCI address.
std::string FakeMachine::hostPath(unsigned number) const {
    std::map<unsigned, std::string>::const_iterator found = m_hostPaths.find(number);
    if (found != m_hostPaths.end())
        return found->second;
    return "/sys/devices/platform/host" + std::to_string(number);
}

std::string FakeMachine::scsiDevicePath(unsigned host, unsigned channel, unsigned target,
                                        unsigned lun) const {
    const std::string address = hctl(host, channel, target, lun);
    // Cutting the address at its last colon drops the LUN and leaves the target's name. With
    // 2:0:1:0 the result ends in "/target2:0:1/2:0:1:0".
    return hostPath(host) + "/target" + address.substr(0, address.rfind(':')) + "/" + address;
}

// Climbs from the link's directory to the deepest shared one, then descends to the target. A link
// at /sys/class/nvme/nvme0 to /sys/devices/x shares only "sys", so two ".." lead to
// "../../devices/x".
std::string FakeMachine::relativeTarget(const std::string &path, const std::string &target) {
    std::vector<std::string> from = machineComponentsOf(path);
    if (!from.empty())
        from.pop_back(); // the link's own name
    const std::vector<std::string> to = machineComponentsOf(target);
    size_t common = 0;
    // The comparison is by text alone and follows no links. Since ".." is resolved from the real
    // directory, the folder part of path must not itself run through a symbolic link.
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::string text;
    for (size_t i = common; i < from.size(); ++i)
        text += text.empty() ? ".." : "/..";
    for (size_t i = common; i < to.size(); ++i)
        text += (text.empty() ? "" : "/") + to[i];
    // Nothing is left when the target is the directory holding the link, as for /a/b pointing to
    // /a; a link cannot have an empty target, so "." is used.
    return text.empty() ? "." : text;
}

bool FakeMachine::relativeLink(const std::string &path, const std::string &target) {
    return m_fs.symlink(path, relativeTarget(path, target));
}

FakeMachine &FakeMachine::addPciAdapter(const PciAdapterDesc &desc) {
    const std::string device =
        desc.parent.empty() ? pciDevicePath(desc.address) : desc.parent + "/" + desc.address;
    // Recorded for the rows that name this address later. Without it, children of a function below
    // a bridge would land on the host bridge's bus instead. A second row with the same address
    // replaces the path.
    m_pciPaths[desc.address] = device;
    check(m_fs.mkdir(device));
    const std::pair<const char *, std::string> attributes[] = {
        {"class", desc.classCode + "\n"},
        {"vendor", hexId(desc.vendor)},
        {"device", hexId(desc.device)},
        {"subsystem_vendor", hexId(desc.subsystemVendor)},
        {"subsystem_device", hexId(desc.subsystemDevice)},
    };
    for (const std::pair<const char *, std::string> &attribute : attributes)
        if (!contains(desc.omitted, attribute.first))
            check(m_fs.writeFile(device + "/" + attribute.first, attribute.second));
    if (!desc.memoryBars.empty()) {
        std::string resources;
        for (uint64_t bar : desc.memoryBars) {
            char line[80];
            // Each line holds start, last address and flags. The end is inclusive, so a BAR at
            // 0xfb000000 ends at 0xfb00ffff, a 64 KiB window.
            std::snprintf(line, sizeof(line), "0x%016llx 0x%016llx 0x%016llx\n",
                          static_cast<unsigned long long>(bar),
                          static_cast<unsigned long long>(bar + 0xFFFF), 0x40200ULL);
            resources += line;
        }
        check(m_fs.writeFile(device + "/resource", resources));
    }
    if (!desc.driver.empty() && !contains(desc.omitted, "driver")) {
        // The driver's directory is made first so that the link resolves; several functions may
        // name the same driver.
        check(m_fs.mkdir(PCI_DRIVERS + desc.driver));
        check(relativeLink(device + "/driver", PCI_DRIVERS + desc.driver));
    }
    // Written after the standard attributes so that an override wins, and it also brings back a
    // file named in omitted.
    for (const std::pair<std::string, std::string> &attribute : desc.overrides)
        check(m_fs.writeFile(device + "/" + attribute.first, attribute.second));
    check(relativeLink(PCI_BUS_DEVICES + desc.address, device));
    return *this;
}

FakeMachine &FakeMachine::addScsiHost(const ScsiHostDesc &desc) {
    const std::string name = "host" + std::to_string(desc.number);
    const std::string host = desc.pciAddress.empty()
                                 ? "/sys/devices/platform/" + name
                                 : pciFunctionPath(desc.pciAddress) + "/" + name;
    // scsiDevicePath finds the host here, so devices added later lie below the right function.
    m_hostPaths[desc.number] = host;
    const std::string classEntry = host + "/scsi_host/" + name;
    check(m_fs.writeFile(classEntry + "/proc_name", desc.procName + "\n"));
    if (!desc.fastPathStatus.empty())
        check(m_fs.writeFile(classEntry + "/nv_ssd_zenta_path_status", desc.fastPathStatus + "\n"));
    // The two links differ: the class entry leads to the inner scsi_host/host<N> directory that
    // holds the attributes, the bus entry to the host directory itself.
    check(relativeLink(SCSI_HOST_CLASS + name, classEntry));
    check(relativeLink(SCSI_BUS_DEVICES + name, host));
    return *this;
}

FakeMachine &FakeMachine::addScsiDevice(const ScsiDeviceDesc &desc) {
    const std::string address = hctl(desc.host, desc.channel, desc.target, desc.lun);
    const std::string device = scsiDevicePath(desc.host, desc.channel, desc.target, desc.lun);
    // Writing this file also creates the target and device directories, so a row without any node
    // still shows up as a device.
    check(m_fs.writeFile(device + "/type", std::to_string(desc.type) + "\n"));
    // Each node's class entry links to its directory below the device, as
    // the kernel's do.
    if (!desc.sg.empty()) {
        check(m_fs.writeFile(device + "/scsi_generic/" + desc.sg + "/dev", "21:1\n"));
        check(relativeLink("/sys/class/scsi_generic/" + desc.sg,
                           device + "/scsi_generic/" + desc.sg));
        check(m_fs.deviceNode("/dev/" + desc.sg));
    }
    if (desc.bsg) {
        check(m_fs.writeFile(device + "/bsg/" + address + "/dev", "250:0\n"));
        check(relativeLink("/sys/class/bsg/" + address, device + "/bsg/" + address));
        check(m_fs.deviceNode("/dev/bsg/" + address));
    }
    // Here the class entry is a real directory and the device holds the link to it, the reverse of
    // the sg case above.
    if (!desc.genericLink.empty()) {
        const std::string target = "/sys/class/scsi_generic/" + desc.genericLink;
        check(m_fs.mkdir(target));
        check(relativeLink(device + "/generic", target));
        check(m_fs.deviceNode("/dev/" + desc.genericLink));
    }
    return *this;
}

FakeMachine &FakeMachine::addTcissDisk(const TcissDiskDesc &desc) {
    const std::string device = pciFunctionPath(desc.pciAddress);
    switch (desc.layout) {
    case TcissDiskDesc::DISK0_BLOCK_LINK: {
        // Sysfs writes a slash in a device name as "!", so "tciss!c0d0" belongs to the node
        // /dev/tciss/c0d0.
        const std::string block = "/sys/block/tciss!" + desc.disk;
        check(m_fs.mkdir(block));
        check(m_fs.mkdir(device + "/disk0"));
        check(relativeLink(device + "/disk0/block:tciss!" + desc.disk, block));
        break;
    }
    case TcissDiskDesc::DISK0_ONLY:
        check(m_fs.mkdir(device + "/disk0"));
        // Returns before the node is made, so this layout has neither a disk name nor a /dev/tciss
        // entry.
        return *this;
    case TcissDiskDesc::TCISS_DIRECTORY:
        check(m_fs.mkdir(device + "/tciss0/" + desc.disk));
        break;
    }
    check(m_fs.deviceNode("/dev/tciss/" + desc.disk));
    return *this;
}

FakeMachine &FakeMachine::addNvmeController(const NvmeControllerDesc &desc) {
    const std::string device = pciFunctionPath(desc.pciAddress);
    // The block layout makes only the namespace's directory, with no /sys/class/nvme link; the
    // node carries the controller's name in both layouts.
    if (desc.blockLayout)
        check(m_fs.mkdir(device + "/block/" + desc.name + "n1"));
    else {
        check(m_fs.mkdir(device + "/nvme/" + desc.name));
        check(relativeLink("/sys/class/nvme/" + desc.name, device + "/nvme/" + desc.name));
    }
    check(m_fs.deviceNode("/dev/" + desc.name));
    return *this;
}

FakeMachine &FakeMachine::setPciIds(const std::string &text, PciIdsLocation where) {
    switch (where) {
    case HWDATA_PCI_IDS:
        check(m_fs.writeFile("/usr/share/hwdata/pci.ids", text));
        break;
    case SHARE_PCI_IDS:
        check(m_fs.writeFile("/usr/share/pci.ids", text));
        break;
    case DEBIAN_PCI_IDS:
        // Debian's hwdata package: the file in misc, hwdata's name a link to it.
        check(m_fs.writeFile("/usr/share/misc/pci.ids", text));
        // The target counts from /usr/share/hwdata, where the link lies, so ".." is /usr/share.
        check(m_fs.symlink("/usr/share/hwdata/pci.ids", "../misc/pci.ids"));
        break;
    }
    return *this;
}

FakeMachine &FakeMachine::addBlockDevice(const BlockDeviceDesc &desc) {
    check(installBlockDevice(m_fs, desc.device));
    // Without a node there is no path to open, so the kernel gets no device and the inquiry
    // answers go unused.
    if (desc.device.hasNode)
        m_kernel.addDevice(desc.device.nodePath())
            .on(Interface::SysMod::SG_IO_REQUEST, answerVolumeInquiry(desc.inquiry));
    return *this;
}

SimArrayController &FakeMachine::addArrayController(const ArrayControllerDesc &desc) {
    struct stat st;
    // A SCSI device row with the same sg name has usually made this node already, and it is then
    // left alone. The test looks at the host path and uses lstat, so a link counts as present even
    // when its target is missing.
    if (::lstat(m_fs.hostPath(desc.node).c_str(), &st) != 0)
        check(m_fs.deviceNode(desc.node));
    return m_kernel.emplaceDevice<SimArrayController>(desc.node, desc);
}

SimCsmiHba &FakeMachine::addCsmiController(const CsmiControllerDesc &desc) {
    // All CSMI controllers share one node: the first row makes the file and registers it, later
    // rows only add an adapter to it.
    if (!m_csmiNode) {
        check(m_fs.deviceNode(CSMI_NODE));
        m_csmiNode = std::make_shared<SimCsmiControlNode>();
        m_kernel.addDevice(CSMI_NODE, m_csmiNode);
    }
    return m_csmiNode->addAdapter(desc);
}

} // namespace Sim
