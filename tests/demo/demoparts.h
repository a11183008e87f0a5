#ifndef VARDEX_TESTS_DEMO_DEMOPARTS_H
#define VARDEX_TESTS_DEMO_DEMOPARTS_H

// The pieces the simulated servers are built from (demoserver.h,
// scaledserver.h).
#include "sim/simmachine.h"
#include "sim_arraycontroller.h"
#include "sim_csmihba.h"

#include <cstdint>
#include <string>

namespace Demo {

// A SAS disk behind the adapter that answers the identification commands.
void demoSasDisk(Sim::SimCsmiHba &hba, const Sim::Bytes &sas, const std::string &serial,
                 bool solidState = false);

// The SAS adapter's cabling: an expander on phy 0 with disks 0x21 and 0x22
// and a virtual enclosure processor 0x2F, and disk 0x51 on phy 2 (the
// devices' answers left to the caller).
void demoSasCabling(Sim::SimCsmiHba &hba);

// The rows of the SAS adapter at 0000:07:00.0 (host 3), the NVMe controller
// and the SATA adapter, appended to desc.
void demoAdapterRows(Sim::MachineDesc &desc);
// Builds the machine from desc, adds the SAS adapter's CSMI controller (its
// cabling left to the caller) and lays out the SATA drive sdb and the NVMe
// drive nvme0n1.
Sim::SimCsmiHba &demoBuildMachine(Sim::SimMachine &sim, const Sim::MachineDesc &desc);

// An array controller on node (its PCI bus and slot as given) with one
// logical drive on drives 0 and 1 and drives more drives present in all.
Sim::SimArrayController &demoArrayController(Sim::SimMachine &sim, const std::string &node,
                                             uint8_t bus, uint8_t slot, unsigned drives);

} // namespace Demo

#endif
