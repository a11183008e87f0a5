#ifndef VARDEX_SIM_FAKEMACHINE_H
#define VARDEX_SIM_FAKEMACHINE_H

// A fake machine for discovery tests, described as data: tables of PCI
// functions, SCSI hosts, SCSI devices, controller nodes, simulated
// controllers and block devices, laid out in a FakeFs tree the way Linux
// sysfs shows them and answered through a SimKernel. A Sim::SimMachine
// (simmachine.h) owns one as its "machine":
//
//   class MyTest : public Sim::SimMachineTest {};
//   TEST_F(MyTest, Something) {
//       Sim::MachineDesc desc;
//       desc.pci = {{"0000:05:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza"}};
//       desc.hosts = {{2, "nvza", "0000:05:00.0"}};
//       desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}};
//       desc.arrayControllers = {{"/dev/sg1", 0x00020709}};
//       machine.build(desc);          // or the add... calls one by one
//       ...
//   }
//
// What each row makes (platform paths; the tree lives below fs.root()):
// - PciAdapterDesc: the function directory /sys/devices/pci<DDDD>:00/<address>
//   (pciDevicePath), or <parent>/<address> below a bridge (pciFunctionPath), with class, vendor,
//   device, subsystem_vendor and subsystem_device as sysfs writes them ("0x10f0\n"), a "resource"
//   file when memory BARs are given, and a "driver" link to /sys/bus/pci/drivers/<driver>;
//   /sys/bus/pci/devices/<address> links to the function. Attributes can be replaced or left out to
//   make broken entries.
// - ScsiHostDesc: host<N> below its PCI function (or below
//   /sys/devices/platform for a host without one; hostPath), with
//   scsi_host/host<N>/proc_name; /sys/class/scsi_host/host<N> and
//   /sys/bus/scsi/devices/host<N> link to it. An optional SSD fast-path
//   attribute lies in scsi_host/host<N>.
// - ScsiDeviceDesc: target<H>:<C>:<T>/<H>:<C>:<T>:<L> below its host
//   (scsiDevicePath) with its "type"; scsi_generic/<sg> and the node
//   /dev/<sg>; bsg/<H:C:T:L> and the node /dev/bsg/<H:C:T:L>; or a legacy
//   "generic" link to /sys/class/scsi_generic/<name>.
// - TcissDiskDesc: the TCISS block driver's disk entries of a function
//   (disk0/block:tciss!<disk>, an empty disk0, or tciss0/<disk>) and the node
//   /dev/tciss/<disk>.
// - NvmeControllerDesc: nvme/<name> (or block/<name>n1) below the function
//   and the node /dev/<name>.
// - ArrayControllerDesc (sim_arraycontroller.h): a SimArrayController behind
//   its node (the node file is made when missing), with the row's driver
//   answers, unit serial number page and LUN report tables.
// - CsmiControllerDesc (sim_csmihba.h): a SimCsmiHba behind the shared CSMI
//   control node /dev/mpt2ctl (a SimCsmiControlNode), chosen by the request
//   header's controller number, with the row's identity and cabling. Numbers
//   without an adapter fail with ENODEV.
// - BlockDeviceDesc: a block device laid out by installBlockDevice
//   (fakeblock.h) and, when it has a node, a volume there answering INQUIRY
//   of its VPD pages over SG_IO.
// - The PCI id database: setPciIds writes /usr/share/hwdata/pci.ids (or
//   /usr/share/pci.ids, or Debian's layout: /usr/share/misc/pci.ids with a
//   link to it); SAMPLE_PCI_IDS is a small database in that format.
//
// Every symbolic link is stored relative to its own directory, so canonical
// paths stay inside the fake tree. Each folder lists in the order its entries
// were made, whatever file system holds the tree (fakefs.h).
//
// Extending it: new kinds of rows get their own desc structure, a vector in
// MachineDesc, an add... call that builds them from the path helpers below,
// and a line in build(). The simulated controllers are SimDevice classes:
// further requests are answered by adding rules or table rows to them
// (SimArrayController::addRule for CISS pass-through, addScsiRule for SG_IO;
// SimCsmiHba's cabling tables and SSP and SMP rules).

#include "fakeblock.h"
#include "fakefs.h"
#include "sim_arraycontroller.h"
#include "sim_csmihba.h"
#include "simkernel.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Sim {

// --- sysfs rows ----------------------------------------------------------------

struct PciAdapterDesc {
    std::string address; // "DDDD:BB:SS.F", the function's sysfs name
    uint16_t vendor = 0;
    uint16_t device = 0;
    uint16_t subsystemVendor = 0;
    uint16_t subsystemDevice = 0;
    std::string driver;                 // the bound driver; empty: no "driver" link
    std::string classCode = "0x010400"; // the class attribute without its line end
    std::vector<uint64_t> memoryBars{}; // start addresses listed in "resource"
    // Attribute files written as given after the standard ones (name, content).
    std::vector<std::pair<std::string, std::string>> overrides{};
    // Attribute files or links left out ("vendor", "driver" ...).
    std::vector<std::string> omitted{};
    // The directory the function lies in, as a platform path: a bridge's
    // ("/sys/devices/pci0000:00/0000:00:1c.0", the bridge a row of its own);
    // empty: the host bridge's bus, pciDevicePath.
    std::string parent{};
};

struct ScsiHostDesc {
    unsigned number = 0;
    std::string procName;         // the driver's name, written with a line end
    std::string pciAddress{};     // the function it belongs to; empty: none
    std::string fastPathStatus{}; // non-empty: nv_ssd_zenta_path_status text
};

struct ScsiDeviceDesc {
    unsigned host = 0;
    unsigned channel = 0;
    unsigned target = 0;
    unsigned lun = 0;
    unsigned type = 0;         // SCSI peripheral device type (12: storage array controller)
    std::string sg{};          // "sg1": scsi_generic/sg1 and /dev/sg1
    bool bsg = false;          // bsg/<H:C:T:L> and /dev/bsg/<H:C:T:L>
    std::string genericLink{}; // legacy "generic" link to /sys/class/scsi_generic/<name>
};

struct TcissDiskDesc {
    enum Layout {
        DISK0_BLOCK_LINK, // disk0/block:tciss!<disk>
        DISK0_ONLY,       // disk0 without a block entry
        TCISS_DIRECTORY   // tciss0/<disk>
    };
    std::string pciAddress;
    std::string disk = "c0d0";
    Layout layout = DISK0_BLOCK_LINK;
};

struct NvmeControllerDesc {
    std::string pciAddress;
    std::string name = "nvme0";
    bool blockLayout = false; // block/<name>n1 instead of nvme/<name>
};

// --- block devices -------------------------------------------------------------

struct BlockDeviceDesc {
    FakeBlockDevice device;
    // The standing SG_IO answer of the node (when device.hasNode).
    FakeVolumeInquiry inquiry;
};

// A whole machine as one table.
struct MachineDesc {
    std::vector<PciAdapterDesc> pci;
    std::vector<ScsiHostDesc> hosts;
    std::vector<ScsiDeviceDesc> scsiDevices;
    std::vector<TcissDiskDesc> tcissDisks;
    std::vector<NvmeControllerDesc> nvmeControllers;
    std::vector<ArrayControllerDesc> arrayControllers;
    std::vector<CsmiControllerDesc> csmiControllers;
    std::vector<BlockDeviceDesc> blockDevices;
    std::string pciIds; // non-empty: written as /usr/share/hwdata/pci.ids
};

class FakeMachine {
public:
    // The CSMI control node that CSMI controllers are reached through.
    static const char *const CSMI_NODE; // "/dev/mpt2ctl"
    // A small PCI id database: two vendors with a few devices, comment and
    // subsystem lines, and a device id that is listed only below a later
    // vendor.
    static const char *const SAMPLE_PCI_IDS;

    // Where setPciIds lays the database: a regular file in hwdata or share,
    // or as Debian does, /usr/share/misc/pci.ids with the hwdata path a
    // relative link to it (/usr/share/pci.ids missing).
    enum PciIdsLocation { HWDATA_PCI_IDS, SHARE_PCI_IDS, DEBIAN_PCI_IDS };

    FakeMachine(FakeFs &fs, SimKernel &kernel);

    FakeFs &fs() { return m_fs; }
    SimKernel &kernel() { return m_kernel; }

    // Every row of the table, in the order of MachineDesc's members.
    FakeMachine &build(const MachineDesc &desc);

    FakeMachine &addPciAdapter(const PciAdapterDesc &desc);
    FakeMachine &addScsiHost(const ScsiHostDesc &desc);
    FakeMachine &addScsiDevice(const ScsiDeviceDesc &desc);
    FakeMachine &addTcissDisk(const TcissDiskDesc &desc);
    FakeMachine &addNvmeController(const NvmeControllerDesc &desc);
    FakeMachine &setPciIds(const std::string &text, PciIdsLocation where = HWDATA_PCI_IDS);
    FakeMachine &addBlockDevice(const BlockDeviceDesc &desc);
    SimArrayController &addArrayController(const ArrayControllerDesc &desc);
    SimCsmiHba &addCsmiController(const CsmiControllerDesc &desc);

    // Canonical platform paths of what the rows made. pciDevicePath is the
    // place of a function on the host bridge's bus (the domain being the
    // address up to its first ':'); pciFunctionPath that of a function laid
    // out, below its parent when it has one, or else pciDevicePath.
    static std::string pciDevicePath(const std::string &address);
    std::string pciFunctionPath(const std::string &address) const;
    std::string hostPath(unsigned number) const;
    std::string scsiDevicePath(unsigned host, unsigned channel, unsigned target,
                               unsigned lun) const;

    // A link at path whose target is the platform path target, stored relative.
    bool relativeLink(const std::string &path, const std::string &target);
    // The relative text from the directory of path to target.
    static std::string relativeTarget(const std::string &path, const std::string &target);

    // True when every row so far was laid out in the tree.
    bool ok() const { return m_ok; }

private:
    friend class SimMachine;
    // Forgets every row (the tree and the kernel are emptied with it).
    void reset();

    void check(bool made) { m_ok = m_ok && made; }

    FakeFs &m_fs;
    SimKernel &m_kernel;
    std::map<unsigned, std::string> m_hostPaths;
    std::map<std::string, std::string> m_pciPaths; // by address
    std::shared_ptr<SimCsmiControlNode> m_csmiNode;
    bool m_ok;
};

} // namespace Sim

#endif
