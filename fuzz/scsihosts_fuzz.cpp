// The SCSI host pass of the adapter discovery and the SIS adapter's probe
// (its node name counted from the SCSI hosts, then its answers), on a small
// simulated machine whose sysfs texts and probe answers come from the input,
// split as fuzzreplies.h says, in this order:
//
// - the proc_name text of each of the eight SCSI hosts (SCSI_HOSTS_FUZZ_HOSTS:
//   hosts with a PCI function and without one; the bases are their drivers);
// - the type text of each SCSI device below a host (an array controller
//   with an sg node, a disk with a bsg node, a device with a legacy generic
//   link to a node that is missing);
// - the SIS adapter's enclosure processor: the name of its class entry (read
//   as host:channel:target:lun), its type and its model text;
// - the /proc/devices text that gives the driver's major number;
// - the unit serial number page of the controller behind the "nvvr" host;
// - one byte: bit 0 fails the controller's driver-version request, bit 1
//   its PCI information request, bit 2 its INQUIRY with a check condition;
//   bit 3 makes the discovery's predicate refuse the host; bits 4, 5 and 6
//   fail the SIS adapter's adapter information, supplemental information
//   and revision requests; bit 7 probes a PCI function of the driver that
//   has no SCSI host instead of the SIS adapter's;
// - the SIS adapter's probe answers (fuzzsis.h).
//
// The adapters are discovered as the tool does (with no PCI function in the
// PCI device list, so the PCI pass finds nothing and the SCSI host pass does
// the rest), then the SIS adapter's PCI function (or the one without a
// host) is probed as the PCI pass probes it. The tree is laid out once;
// each input writes the texts it changes. Checked: no host is in the lists
// more than once, and a SIS adapter that passed its probe is reached
// through a node named "/dev/aac<number>".
#include "fuzzfiles.h"
#include "fuzzreplies.h"
#include "fuzzsis.h"
#include "fuzztexts.h"

#include "sim/sim_arraycontroller.h"
#include "sim/sim_bmicreplies.h"
#include "sim/simmachine.h"

#include "adapterdriverlists.h"
#include "adapternode.h"
#include "deviceaddress.h"
#include "list.h"
#include "storageadapterdiscovery.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace {

using FuzzReplies::ReplySplitter;
using Interface::SysMod::DeviceAddress;
namespace Discovery = Interface::SysMod::Discovery;

const char *const SCSI_HOSTS_FUZZ_SIS_FUNCTION = "/sys/devices/pci0000:00/0000:08:00.0";
const char *const SCSI_HOSTS_FUZZ_HOSTLESS_FUNCTION = "/sys/devices/pci0000:00/0000:0b:00.0";
const char *const SCSI_HOSTS_FUZZ_CONTROLLER_NODE = "/dev/sg1";
const char *const SCSI_HOSTS_FUZZ_CONTROLLER_ENTRY = "1:0:0:0";
const size_t SCSI_HOSTS_FUZZ_MAX_NAME = 64;

// A SATA host, the "nvvr" host with its array controller, three aacraid
// hosts without a PCI function ahead of the SIS adapter's own (so that its
// node is the driver's fourth, FuzzSis::NODE), and two hosts of drivers the
// tool does not manage, with a PCI function and without one.
const FuzzFiles::ScsiHost SCSI_HOSTS_FUZZ_HOSTS[] = {
    {0, "ahci", "0000:0a:00.0"},
    {1, "nvvr", ""},
    {2, "aacraid", ""},
    {3, "aacraid", ""},
    {4, "aacraid", ""},
    {5, "aacraid", "0000:08:00.0"},
    {6, "zvscsi", "0000:09:00.0"},
    {7, "ziscsi", ""},
};
const unsigned SCSI_HOSTS_FUZZ_SIS_HOST = 5;

// The SCSI devices below the hosts whose type texts the input gives: the
// controller, a disk with a bsg node, a device with a legacy generic link.
const unsigned SCSI_HOSTS_FUZZ_CONTROLLER_HOST = 1;
const unsigned SCSI_HOSTS_FUZZ_DISK_HOST = 6;
const unsigned SCSI_HOSTS_FUZZ_LEGACY_HOST = 7;
const unsigned SCSI_HOSTS_FUZZ_DEVICE_HOSTS[] = {
    SCSI_HOSTS_FUZZ_CONTROLLER_HOST, SCSI_HOSTS_FUZZ_DISK_HOST, SCSI_HOSTS_FUZZ_LEGACY_HOST};

// The discovery's predicate: keeps every adapter as a plain one, or, as
// the input says, refuses them.
class ScsiHostsFuzzPredicate : public Discovery::StorageAdapterDiscoveryPredicate {
public:
    bool refuse = false;
    bool accept(const DeviceAddress::Fields &, Discovery::EnStorageAdapterType &type) override {
        type = Discovery::STORAGE_ADAPTER_DUMB;
        return !refuse;
    }
};

// A class entry name from the input's bytes: no "/" or NUL, at most 64
// bytes; the base when nothing usable is left or when it is the name of the
// tree's own entry.
std::string scsiHostsFuzzName(ReplySplitter &split, const std::string &base) {
    std::string name = FuzzFiles::text(split, base).substr(0, SCSI_HOSTS_FUZZ_MAX_NAME);
    for (char &c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return name.empty() || name == "." || name == ".." || name == SCSI_HOSTS_FUZZ_CONTROLLER_ENTRY
               ? base
               : name;
}

// The machine of the process, laid out once, and what the inputs left in it.
struct ScsiHostsFuzzMachine {
    Sim::SimMachine sim;
    FuzzFiles::TextFiles files{sim.fs};
    std::string processorName; // the processor's class entry now in the tree
};

std::string scsiHostsFuzzDevice(const Sim::SimMachine &sim, unsigned host, unsigned channel) {
    return sim.machine.scsiDevicePath(host, channel, 0, 0);
}

// The tree: the hosts, their SCSI devices and the nodes, a class entry for
// the controller's device beside the processor's, the SIS node, and a PCI
// function without a host.
void scsiHostsFuzzLayOutTree(ScsiHostsFuzzMachine &machine) {
    Sim::SimMachine &sim = machine.sim;
    Sim::MachineDesc desc;
    FuzzFiles::addHosts(desc, SCSI_HOSTS_FUZZ_HOSTS);
    Sim::ScsiDeviceDesc controller{SCSI_HOSTS_FUZZ_CONTROLLER_HOST, 0, 0, 0, 12, "sg1"};
    Sim::ScsiDeviceDesc disk{SCSI_HOSTS_FUZZ_DISK_HOST, 0, 0, 0, 0};
    disk.bsg = true;
    Sim::ScsiDeviceDesc legacy{SCSI_HOSTS_FUZZ_LEGACY_HOST, 0, 0, 0, 12};
    legacy.genericLink = "sg3";
    desc.scsiDevices = {controller, disk, legacy};
    sim.machine.build(desc);
    // The legacy link names a node that is not there.
    sim.fs.remove("/dev/sg3");
    sim.fs.mkdir(SCSI_HOSTS_FUZZ_HOSTLESS_FUNCTION);
    const std::string entry = scsiHostsFuzzDevice(sim, SCSI_HOSTS_FUZZ_CONTROLLER_HOST, 0) +
                              "/scsi_device/" + SCSI_HOSTS_FUZZ_CONTROLLER_ENTRY;
    sim.fs.mkdir(entry);
    sim.machine.relativeLink(
        std::string("/sys/class/scsi_device/") + SCSI_HOSTS_FUZZ_CONTROLLER_ENTRY, entry);
    FuzzSis::layOutNode(sim);
}

// The sysfs and /proc texts of the input; the processor's class entry is
// made again where its name changed.
void scsiHostsFuzzTexts(ScsiHostsFuzzMachine &machine, ReplySplitter &split) {
    Sim::SimMachine &sim = machine.sim;
    FuzzFiles::writeProcNames(sim, machine.files, split, SCSI_HOSTS_FUZZ_HOSTS);
    for (unsigned host : SCSI_HOSTS_FUZZ_DEVICE_HOSTS)
        machine.files.write(
            scsiHostsFuzzDevice(sim, host, 0) + "/type",
            FuzzFiles::text(split, host == SCSI_HOSTS_FUZZ_DISK_HOST ? "0\n" : "12\n"));
    const std::string processor = scsiHostsFuzzDevice(sim, SCSI_HOSTS_FUZZ_SIS_HOST, 1);
    const std::string name =
        scsiHostsFuzzName(split, std::to_string(SCSI_HOSTS_FUZZ_SIS_HOST) + ":1:0:0");
    if (name != machine.processorName) {
        if (!machine.processorName.empty())
            FuzzSis::removeProcessorEntry(sim, processor, machine.processorName);
        FuzzSis::addProcessorEntry(sim, processor, name);
        machine.processorName = name;
    }
    machine.files.write(processor + "/type", FuzzFiles::text(split, "13\n"));
    machine.files.write(processor + "/model", FuzzFiles::text(split, "Zenta Adapter\n"));
    machine.files.write("/proc/devices", FuzzFiles::text(split, FuzzSis::PROC_DEVICES));
}

// The controller behind the "nvvr" host and the failures of the input's
// flags byte; returns the byte.
uint8_t scsiHostsFuzzController(Sim::SimMachine &sim, ReplySplitter &split,
                                ScsiHostsFuzzPredicate &predicate) {
    Sim::ArrayControllerDesc desc = Sim::Bmic::raidController(SCSI_HOSTS_FUZZ_CONTROLLER_NODE, 1);
    desc.unitSerialPage = split.next(Sim::SimArrayController::unitSerialPageOf(desc.serialNumber));
    const uint8_t flags = split.byte();
    desc.driverVersionError = flags & 0x01 ? EINVAL : 0;
    desc.pciInfoError = flags & 0x02 ? EINVAL : 0;
    desc.inquiryStatus = flags & 0x04 ? 2 : 0;
    predicate.refuse = (flags & 0x08) != 0;
    sim.kernel.emplaceDevice<Sim::SimArrayController>(desc.node, desc);
    return flags;
}

// Each host of the pass's lists at most once: a host that the pass handed
// on twice would be two adapters of the report.
void scsiHostsFuzzCheckHosts(const Common::list<std::string> &controllers,
                             const Common::list<std::string> &others) {
    std::set<std::string> seen;
    for (const Common::list<std::string> *list : {&controllers, &others})
        for (Common::list<std::string>::const_iterator it = list->begin(); it != list->end();
             ++it) {
            const DeviceAddress::Fields fields = DeviceAddress::split(*it);
            if (fields[DeviceAddress::busType] != DeviceAddress::BUS_OTHER)
                continue;
            if (!seen.insert(fields[DeviceAddress::accessName]).second)
                FuzzTexts::fail("scsi hosts", fields[DeviceAddress::accessName] + " listed twice");
        }
}

// A PCI function of the SIS driver probed as the PCI pass probes it.
void scsiHostsFuzzProbeSis(const char *function) {
    DeviceAddress::Fields fields;
    fields[DeviceAddress::adapterId] = function;
    fields[DeviceAddress::driverId] = "aacraid";
    fields[DeviceAddress::driverName] = "aacraid";
    fields[DeviceAddress::deviceKind] = DeviceAddress::KIND_ARRAY_CONTROLLER;
    fields[DeviceAddress::protocolNumber] = "2";
    fields[DeviceAddress::fastPathState] = "NO";
    Common::list<std::string> controllers;
    if (!Discovery::ProbeArrayController(fields, controllers, Discovery::STORAGE_ADAPTER_SIS))
        return;
    const std::string node = DeviceAddress::split(*controllers.begin())[DeviceAddress::nodeName];
    const std::string prefix = "/dev/aac";
    if (node.compare(0, prefix.size(), prefix) != 0 || node.size() == prefix.size() ||
        node.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
        FuzzTexts::fail("sis probe", "node " + node);
}

// Empties the kernel: no device of one input answers the next.
void scsiHostsFuzzClear(Sim::SimMachine &sim) {
    sim.allowUnansweredRequests("fuzzed replies");
    sim.allowUnconsumedSteps("fuzzed replies");
    sim.renewKernel("fuzz input");
    sim.kernel.keepCalls(false);
}

// Never destroyed.
ScsiHostsFuzzMachine *s_scsiHostsFuzzMachine = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    s_scsiHostsFuzzMachine = new ScsiHostsFuzzMachine;
    scsiHostsFuzzLayOutTree(*s_scsiHostsFuzzMachine);
    scsiHostsFuzzClear(s_scsiHostsFuzzMachine->sim);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ScsiHostsFuzzMachine &machine = *s_scsiHostsFuzzMachine;
    Sim::SimMachine &sim = machine.sim;
    ReplySplitter split(data, size);
    scsiHostsFuzzTexts(machine, split);
    ScsiHostsFuzzPredicate predicate;
    const uint8_t flags = scsiHostsFuzzController(sim, split, predicate);
    FuzzSis::answerProbe(sim, FuzzSis::NODE, split, (flags >> 4) & 0x07);
    {
        Common::list<std::string> controllers, csmiAdapters, nvmeDevices, others;
        Discovery::DiscoverStorageAdapters(controllers, csmiAdapters, nvmeDevices, others,
                                           predicate);
        scsiHostsFuzzCheckHosts(controllers, others);
        scsiHostsFuzzProbeSis(flags & 0x80 ? SCSI_HOSTS_FUZZ_HOSTLESS_FUNCTION
                                           : SCSI_HOSTS_FUZZ_SIS_FUNCTION);
    }
    // A probe that read another major number took the node away.
    FuzzSis::layOutNode(sim);
    scsiHostsFuzzClear(sim);
    return 0;
}
