// The decoders of controller and drive replies, reached through the tool's
// own discovery on a simulated server whose replies come from the fuzz
// input (fuzzreplies.h splits it): an array controller (identify, logical
// configuration and status, physical drive identify, its LUN reports with
// drives, an enclosure processor and an expander, other BMIC replies and
// scripted failures), a CSMI adapter (its information answers, the SSP
// answers of its SAS disks and enclosure, the SMP answers of its expander),
// a SATA drive through SG_IO (SCSI pages, ATA IDENTIFY), an NVMe drive, the
// driver names of the SCSI hosts (with a PCI function and without one) and
// a SIS adapter's probe answers. The module root is re-enumerated with
// everything the tool enables, the adapters discovered afresh.
#include "fuzzfiles.h"
#include "fuzzreplies.h"
#include "fuzzsis.h"

#include "demo/demoparts.h"

#include "sim/fakeblock.h"
#include "sim/sim_bmicreplies.h"
#include "sim/sim_csmihba.h"
#include "sim/sim_drives.h"
#include "sim/simmachine.h"

#include "cacheddiscoveries.h"
#include "commandcache.h"
#include "csmistructures.h"
#include "devicenode.h"
#include "operationenablement.h"
#include "schemamodroot.h"

#include <scsi/sg.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using FuzzReplies::ReplySplitter;
using Sim::Bytes;

const char *const DISCOVERY_FUZZ_SATA_ADAPTER = "/sys/devices/pci0000:00/0000:0a:00.0";
const char *const DISCOVERY_FUZZ_NVME_ADAPTER = "/sys/devices/pci0000:00/0000:06:00.0";
const char *const DISCOVERY_FUZZ_CONTROLLER_NODE = "/dev/sg1";
const size_t DISCOVERY_FUZZ_MAX_LUNS = 32;
const size_t DISCOVERY_FUZZ_LUN_ENTRY = 24;

// BMIC opcodes the controller answers only when the input gives a reply.
const uint8_t DISCOVERY_FUZZ_OPCODES[] = {0x13, 0x16, 0x1E, 0x20, 0x46, 0x5B, 0x5D,
                                          0x61, 0x64, 0x65, 0x66, 0x78, 0x92, 0x9A,
                                          0xA0, 0xA8, 0xC1, 0xD0, 0xD4, 0xEE};

Bytes discoveryFuzzJoin(const std::vector<Bytes> &entries) {
    Bytes out;
    for (const Bytes &entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

// The controller's physical LUN report: four drives, an enclosure processor
// and an expander, as 24-byte entries the input may change.
void discoveryFuzzPhysical(Sim::SimArrayController &c, ReplySplitter &split) {
    std::vector<Bytes> base;
    for (uint16_t number = 0; number < 4; ++number)
        base.push_back(Sim::SimPhysicalLun::drive(number).entry());
    base.push_back(Sim::SimPhysicalLun::of(6, 20).entry());
    base.push_back(Sim::SimPhysicalLun::of(5, 30).entry());
    const Bytes bytes = split.next(discoveryFuzzJoin(base));
    c.physical.clear();
    for (size_t at = 0; at + DISCOVERY_FUZZ_LUN_ENTRY <= bytes.size() &&
                        c.physical.size() < DISCOVERY_FUZZ_MAX_LUNS;
         at += DISCOVERY_FUZZ_LUN_ENTRY) {
        Sim::SimPhysicalLun lun = Sim::SimPhysicalLun::raw(
            Bytes(bytes.begin() + at, bytes.begin() + at + 8), bytes[at + 16], bytes[at + 17]);
        lun.identifier = Bytes(bytes.begin() + at + 8, bytes.begin() + at + 16);
        c.physical.push_back(lun);
    }
}

void discoveryFuzzLogical(Sim::SimArrayController &c, ReplySplitter &split) {
    const Bytes bytes = split.next(Sim::SimLogicalLun::local(0, Bytes(16, 0xAB)).entry());
    c.logical.clear();
    for (size_t at = 0; at + DISCOVERY_FUZZ_LUN_ENTRY <= bytes.size() &&
                        c.logical.size() < DISCOVERY_FUZZ_MAX_LUNS;
         at += DISCOVERY_FUZZ_LUN_ENTRY) {
        Sim::SimLogicalLun lun;
        lun.lun = Bytes(bytes.begin() + at, bytes.begin() + at + 8);
        lun.uniqueId = Bytes(bytes.begin() + at + 8, bytes.begin() + at + 24);
        c.logical.push_back(lun);
    }
}

// Scripted failures: triples of opcode, kind and value, as many as the
// piece holds (at most eight).
void discoveryFuzzFaults(Sim::SimArrayController &c, ReplySplitter &split) {
    const Bytes faults = split.next();
    for (size_t at = 0; at + 3 <= faults.size() && at < 24; at += 3) {
        const uint8_t opcode = faults[at];
        const uint8_t value = faults[at + 2];
        switch (faults[at + 1] % 4) {
        case 0:
            c.queueBmicAnswer(opcode, Sim::SimBmicAnswer::failure(value % 2 ? EIO : EINVAL));
            break;
        case 1:
            c.queueBmicAnswer(opcode, Sim::SimBmicAnswer::checkCondition(value & 0x0F, value, 0));
            break;
        case 2:
            c.queueBmicAnswer(opcode, Sim::SimBmicAnswer::status(value));
            break;
        default: {
            Sim::SimReportFault fault;
            fault.listLength = value * 8;
            c.queueFault(value % 2 ? 0xC2 : 0xC3, fault);
            break;
        }
        }
    }
}

void discoveryFuzzController(Sim::SimMachine &sim, ReplySplitter &split) {
    Sim::SimArrayController &c = sim.kernel.emplaceDevice<Sim::SimArrayController>(
        DISCOVERY_FUZZ_CONTROLLER_NODE,
        Sim::Bmic::raidController(DISCOVERY_FUZZ_CONTROLLER_NODE, 5));
    Bytes identify = Sim::Bmic::identifyReply(2);
    identify[0] = 1;     // one logical drive
    identify[54] = 0x0F; // drives 0 to 3 present
    c.setBmicReply(0x11, split.next(identify));
    Sim::Bmic::LogicalDriveConfig config;
    config.data = {0, 1};
    c.setBmicReply(0x50, split.next(config.bytes()));
    Sim::Bmic::LogicalDriveStatus status;
    c.setBmicReply(0x12, split.next(status.bytes()));
    Bytes drive(3072, 0);
    drive[3] = 0x02; // 512-byte blocks
    c.setBmicReply(0x15, split.next(drive));
    for (uint8_t opcode : DISCOVERY_FUZZ_OPCODES) {
        const Bytes reply = split.next();
        if (!reply.empty())
            c.setBmicReply(opcode, reply);
    }
    discoveryFuzzPhysical(c, split);
    discoveryFuzzLogical(c, split);
    discoveryFuzzFaults(c, split);
}

// A SAS disk (or, with ses, the enclosure processor) behind the adapter.
void discoveryFuzzSasDevice(Sim::SimCsmiHba &hba, uint8_t low, bool ses, ReplySplitter &split) {
    using namespace Sim::Drives;
    const Bytes sas = Sim::sasAddress(low);
    hba.endDevices.push_back(ses ? Sim::SimEndDevice::ses(sas)
                                 : Sim::SimEndDevice::disk(sas, "ZX600 SAS"));
    hba.addSspRule(sas, Bytes{0x12, 0x00},
                   Sim::csmiSspReply(0, split.next(standardInquiry(ses ? 0x0D : 0x00, "ZENTA",
                                                                   "ZX600 SAS", "A1"))));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x00},
                   Sim::csmiSspReply(0, split.next(supportedPages({0x00, 0x80, 0x83}))));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x83},
                   Sim::csmiSspReply(0, split.next(identificationPage({designator(1, 3, sas)}))));
    hba.addSspRule(sas, Bytes{0x12, 0x01, 0x80},
                   Sim::csmiSspReply(0, split.next(unitSerialPage("ZSN" + hex(Bytes{low})))));
    const Bytes modeSense = split.next();
    hba.addSspRule(sas, Bytes{0x5A},
                   modeSense.empty() ? Sim::csmiSspReply(2, Bytes(), Sim::fixedSense(5, 0x20, 0))
                                     : Sim::csmiSspReply(0, modeSense));
    hba.addSspRule(sas, Bytes{0x25}, Sim::csmiSspReply(0, split.next(capacity10(585937499, 512))));
    const Bytes capacity = split.next();
    if (!capacity.empty())
        hba.addSspRule(sas, Bytes{0x9E}, Sim::csmiSspReply(0, capacity));
}

void discoveryFuzzAdapter(Sim::SimMachine &sim, ReplySplitter &split) {
    Sim::CsmiControllerDesc desc;
    desc.number = 0;
    desc.bus = 7;
    desc.slot = 3;
    desc.serialNumber = "SVZ0042";
    std::shared_ptr<Sim::SimCsmiControlNode> node = std::make_shared<Sim::SimCsmiControlNode>();
    sim.kernel.addDevice(Sim::FakeMachine::CSMI_NODE, node);
    Sim::SimCsmiHba &hba = node->addAdapter(desc);
    using namespace Interface::SysMod;
    for (uint32_t code : {CSMI_CC_GET_DRIVER_INFO, CSMI_CC_GET_CNTLR_CONFIG,
                          CSMI_CC_GET_CNTLR_STATUS, CSMI_CC_GET_PHY_INFO}) {
        const Bytes payload = split.next();
        if (!payload.empty())
            hba.setPayload(code, payload);
    }
    Demo::demoSasCabling(hba);
    // Scripted SMP answers (REPORT GENERAL, DISCOVER) win over the tables.
    for (uint8_t function : {0x00, 0x10}) {
        const Bytes response = split.next();
        if (!response.empty())
            hba.addSmpRule(Sim::sasAddress(0x10), function,
                           Sim::csmiSmpReply(0x41, function, 0, 0, response));
    }
    for (uint8_t low : {0x21, 0x22, 0x51})
        discoveryFuzzSasDevice(hba, low, false, split);
    discoveryFuzzSasDevice(hba, 0x2F, true, split);
}

void discoveryFuzzSataDrive(Sim::SimMachine &sim, ReplySplitter &split) {
    using namespace Sim::Drives;
    ScsiDrive sata;
    sata.inquiry = split.next(standardInquiry(0x00, "ATA", "Zenta SATA Disk", "FW01"));
    sata.pages[0x00] = split.next(supportedPages({0x80, 0x83, 0x89, 0xB1}));
    sata.pages[0x80] = split.next(unitSerialPage("ZS1234"));
    sata.pages[0x83] = split.next(identificationPage({designator(1, 3, Bytes(8, 0x5A))}));
    sata.pages[0x89] = split.next();
    sata.pages[0xB1] = split.next(characteristicsPage(7200));
    sata.modeSense = split.next(rigidDiskPage(7200));
    sata.capacity10 = split.next(capacity10(1953525167, 512));
    sata.capacity16 = split.next(capacity16(1953525167, 512));
    sata.ataIdentify = split.next(AtaIdentity().bytes());
    sim.kernel.addDevice("/dev/sdb").on(SG_IO, sata.handler());
}

void discoveryFuzzNvmeDrive(Sim::SimMachine &sim, ReplySplitter &split) {
    using namespace Sim::Drives;
    NvmeDrive answers;
    answers.controller = split.next(nvmeController("ZN0042A", "Zenta NV3", "1.2.0", 0x02));
    answers.ns = split.next(nvmeNamespace(1000, 0, 9));
    sim.kernel.addDevice("/dev/nvme0")
        .on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, answers.handler());
}

// The SCSI hosts of the tree and the driver each names in its proc_name:
// the controller's and the CSMI adapter's, three SIS hosts without a PCI
// function ahead of the SIS adapter's own, and two of drivers the tool does
// not manage, with a PCI function and without one.
const FuzzFiles::ScsiHost DISCOVERY_FUZZ_HOSTS[] = {
    {2, "nvza", "0000:05:00.0"},
    {3, "mpt2sas", "0000:07:00.0"},
    {4, "aacraid", ""},
    {5, "aacraid", ""},
    {6, "aacraid", ""},
    {7, "aacraid", "0000:08:00.0"},
    {8, "zvscsi", "0000:09:00.0"},
    {9, "ziscsi", ""},
};

// The SIS adapter's enclosure processor as sysfs lists it among the SCSI
// devices (found when the adapter gives no supplemental information).
void discoveryFuzzSisProcessor(Sim::SimMachine &sim) {
    const std::string device = sim.machine.scsiDevicePath(7, 1, 0, 0);
    sim.fs.writeFile(device + "/type", "13\n");
    sim.fs.writeFile(device + "/model", "Zenta Adapter\n");
    FuzzSis::addProcessorEntry(sim, device, "7:1:0:0");
}

// The server's file-system tree, laid out once: PCI functions, hosts and
// nodes of the controller, the CSMI adapter, the SIS adapter, the SATA and
// the NVMe drive.
void discoveryFuzzLayOutTree(Sim::SimMachine &sim) {
    Sim::MachineDesc desc;
    desc.pci = {{"0000:05:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b01, "nvza", "0x010400"},
                {"0000:07:00.0", 0x10f0, 0x0a30, 0x10f0, 0x4a01, "mpt2sas", "0x010700"},
                {"0000:06:00.0", 0x1b4e, 0x2001, 0x1b4e, 0x0001, "nvme", "0x010802"},
                {"0000:0a:00.0", 0x1b4f, 0x3001, 0x1b4f, 0x0001, "zsata", "0x010601"},
                {"0000:08:00.0", 0x10f0, 0x0a10, 0x10f0, 0x4b02, "aacraid", "0x010400"},
                {"0000:09:00.0", 0x1b50, 0x4001, 0x1b50, 0x0001, "zvscsi", "0x010000"}};
    FuzzFiles::addHosts(desc, DISCOVERY_FUZZ_HOSTS);
    desc.scsiDevices = {{2, 0, 0, 0, 12, "sg1"}};
    Sim::NvmeControllerDesc nvme;
    nvme.pciAddress = "0000:06:00.0";
    desc.nvmeControllers = {nvme};
    sim.machine.build(desc);
    sim.fs.deviceNode(DISCOVERY_FUZZ_CONTROLLER_NODE);
    sim.fs.deviceNode(Sim::FakeMachine::CSMI_NODE);
    Sim::FakeBlockDevice sata;
    sata.name = "sdb";
    sata.adapter = DISCOVERY_FUZZ_SATA_ADAPTER;
    sata.deviceDir = "host0/target0:0:1/0:0:1:0";
    Sim::installBlockDevice(sim.fs, sata);
    Sim::FakeBlockDevice drive;
    drive.name = "nvme0n1";
    drive.adapter = DISCOVERY_FUZZ_NVME_ADAPTER;
    drive.deviceDir = "nvme/nvme0";
    Sim::installBlockDevice(sim.fs, drive);
    sim.fs.writeFile("/dev/nvme0", "");
    // The SIS adapter is the fourth host of its driver, so its node is
    // /dev/aac3: with the driver's major number given as 1, the null
    // device, which opens, and which the simulated kernel answers by path.
    // Where no character device can be made the probe finds no node.
    sim.fs.writeFile("/proc/devices", FuzzSis::PROC_DEVICES);
    FuzzSis::layOutNode(sim);
    discoveryFuzzSisProcessor(sim);
}

// The devices behind the tree's nodes, answering as the input says, and
// the hosts' texts.
void discoveryFuzzDevices(Sim::SimMachine &sim, FuzzFiles::TextFiles &files, ReplySplitter &split) {
    discoveryFuzzController(sim, split);
    discoveryFuzzAdapter(sim, split);
    discoveryFuzzSataDrive(sim, split);
    discoveryFuzzNvmeDrive(sim, split);
    FuzzFiles::writeProcNames(sim, files, split, DISCOVERY_FUZZ_HOSTS);
    FuzzSis::answerProbe(sim, FuzzSis::NODE, split);
}

// Empties the kernel, the command cache and the adapter lists: nothing of
// one input is seen by the next, and each discovers its adapters, as a new
// process does.
void discoveryFuzzClear(Sim::SimMachine &sim) {
    // The leftovers of the input are allowed: the fuzzed devices answer what
    // their replies say, not every probe.
    sim.allowUnansweredRequests("fuzzed replies");
    sim.allowUnconsumedSteps("fuzzed replies");
    sim.renewKernel("fuzz input");
    // No call is looked at afterwards: the kernel records none.
    sim.kernel.keepCalls(false);
    resetCommandCache();
    resetStorageAdapterCache();
    setCommandCacheEnabled(true);
}

// The one machine of the process (the tree costs more to lay out than a
// discovery); each input gets a kernel of its own devices. It is never
// destroyed.
Sim::SimMachine *s_discoveryFuzzMachine = nullptr;
FuzzFiles::TextFiles *s_discoveryFuzzFiles = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    enableStorageOperations();
    enableDiagnosticOperations();
    s_discoveryFuzzMachine = new Sim::SimMachine;
    s_discoveryFuzzFiles = new FuzzFiles::TextFiles(s_discoveryFuzzMachine->fs);
    discoveryFuzzLayOutTree(*s_discoveryFuzzMachine);
    discoveryFuzzClear(*s_discoveryFuzzMachine);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Sim::SimMachine &sim = *s_discoveryFuzzMachine;
    ReplySplitter split(data, size);
    discoveryFuzzDevices(sim, *s_discoveryFuzzFiles, split);
    {
        Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
        Core::Device::ReenumeratePredicate everything;
        root->Reenumerate(everything);
    }
    // Everything the input made is freed before it ends, so that libFuzzer's
    // count of allocations left over tells a leak of the tool's own.
    discoveryFuzzClear(sim);
    return 0;
}
