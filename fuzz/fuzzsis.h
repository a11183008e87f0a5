#ifndef VARDEX_FUZZ_FUZZSIS_H
#define VARDEX_FUZZ_FUZZSIS_H

// A SIS adapter of a fuzz target's simulated machine: its node, its probe
// answers as the input gives them, its enclosure processor, and the
// node-making function the targets install.
//
// Safety: GetAACNodeName makes the adapter's node (a character device of the
// driver's major number, the minor counted from the SCSI hosts) when the node
// it finds is not that device. Where the major number or the host names come
// from the input, a made node could be any device of the machine (1:1 is
// /dev/mem), opened by the probe. refuseNode refuses every node instead; the
// only node is the one layOutNode makes, the null device.
#include "fuzzreplies.h"

#include "sim/sim_aac.h"
#include "sim/simmachine.h"

#include "linux_sis.h"
#include "sysmodseams.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace FuzzSis {

// The adapter's node: the driver's fourth (the adapter is the fourth host
// of its driver), and with the driver's major number of the base
// /proc/devices text the null device, which opens, and which the simulated
// kernel answers by path.
const char *const NODE = "/dev/aac3";
const unsigned int NODE_MAJOR = 1;
const unsigned int NODE_MINOR = 3;
const char *const PROC_DEVICES = "Character devices:\n  1 aac\n";

// Refuses every node the probe would make.
inline int refuseNode(const char *, mode_t, dev_t) {
    errno = EPERM;
    return -1;
}

// Installs refuseNode and makes NODE in the tree (again, after a probe that
// read another major number has removed it). Where no character device can
// be made, the probe finds no node.
inline void layOutNode(Sim::SimMachine &sim) {
    Interface::SysMod::setMknodFunction(&refuseNode);
    ::mknod(sim.fs.hostPath(NODE).c_str(), S_IFCHR | 0600, makedev(NODE_MAJOR, NODE_MINOR));
}

// Requests of the probe that the adapter fails (EIO) whatever the input's
// answers say.
enum Failures {
    FAIL_ADAPTER_INFO = 0x01,
    FAIL_SUPPLEMENT = 0x02,
    FAIL_REVISION = 0x04,
};

// The answer data, or a failed request.
inline Sim::FibReply failedOr(const Sim::Bytes &data, bool failed) {
    Sim::FibReply reply;
    if (failed)
        reply.error = EIO;
    else
        reply.data = data;
    return reply;
}

// The adapter's probe answers behind node, from the input: adapter
// information (with the supplemental flag), the supplemental information
// naming its SCSI address and the driver's revision record.
inline void answerProbe(Sim::SimMachine &sim, const char *node, FuzzReplies::ReplySplitter &split,
                        unsigned failures = 0) {
    using namespace Interface::SysMod;
    const Sim::Bytes information = split.next(Sim::adapterInfoReply(true).data);
    const Sim::Bytes supplement = split.next(Sim::supplementReply(0, 1, 0).data);
    // Compatibility 0, version 7.1.3 (bytes 3, 2 and 0 of the four), build 41000.
    const Sim::Bytes revision = split.next(Sim::Bytes{0, 0, 0, 0, 3, 0, 1, 7, 0x28, 0xA0, 0, 0});
    Sim::SimDevice &adapter = sim.kernel.addDevice(node);
    adapter.on(FSACTL_SENDFIB,
               Sim::answerFib([information, supplement, failures](const Sim::FibSent &sent) {
                   Sim::FibReply reply;
                   if (sent.command == SIS_FIB_REQUEST_ADAPTER_INFO)
                       reply = failedOr(information, failures & FAIL_ADAPTER_INFO);
                   else if (sent.command == SIS_FIB_REQUEST_SUPPLEMENT_ADAPTER_INFO)
                       reply = failedOr(supplement, failures & FAIL_SUPPLEMENT);
                   else
                       reply.error = EINVAL;
                   return reply;
               }));
    adapter.on(FSACTL_MINIPORT_REV_CHECK, [revision, failures](Sim::SimCall &call) {
        if (call.arg == nullptr || (failures & FAIL_REVISION)) {
            call.error = call.arg == nullptr ? EFAULT : EIO;
            return -1;
        }
        SISRevision record;
        std::memset(&record, 0, sizeof(record));
        if (!revision.empty())
            std::memcpy(&record, revision.data(), std::min(revision.size(), sizeof(record)));
        std::memcpy(call.arg, &record, sizeof(record));
        return 0;
    });
}

// The class entry of the adapter's enclosure processor, the SCSI device at
// device (the probe looks for it when the adapter gives no supplemental
// information and reads its type and model texts): named name, which the
// probe reads as host:channel:target:lun.
inline std::string processorEntry(const std::string &device, const std::string &name) {
    return device + "/scsi_device/" + name;
}

inline void addProcessorEntry(Sim::SimMachine &sim, const std::string &device,
                              const std::string &name) {
    const std::string entry = processorEntry(device, name);
    sim.fs.mkdir(entry);
    sim.machine.relativeLink(entry + "/device", device);
    sim.machine.relativeLink("/sys/class/scsi_device/" + name, entry);
}

inline void removeProcessorEntry(Sim::SimMachine &sim, const std::string &device,
                                 const std::string &name) {
    sim.fs.remove("/sys/class/scsi_device/" + name);
    sim.fs.remove(processorEntry(device, name));
}

} // namespace FuzzSis

#endif
