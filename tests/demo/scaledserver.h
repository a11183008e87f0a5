#ifndef VARDEX_TESTS_DEMO_SCALEDSERVER_H
#define VARDEX_TESTS_DEMO_SCALEDSERVER_H

// A simulated server of any size, for measurements: array controllers with
// drives each (one logical drive on drives 0 and 1, the rest unassigned),
// the SAS host bus adapter with enclosures (an expander each, with four
// disks and its enclosure processor), the SATA drive and the NVMe drive of
// the demo server. The enclosures hang behind the adapter's expanders, where
// discovery finds them today: an array controller's enclosures need a read
// of the controller status that is not built yet.
#include "sim/simmachine.h"
#include "sim_arraycontroller.h"

#include <string>
#include <vector>

namespace Demo {

struct ScaledServer {
    std::vector<Sim::SimArrayController *> controllers;
    // The devices the tool addresses: controllers and their drives, the
    // adapter, its expanders, enclosure processors and disks, the SATA and
    // the NVMe drive.
    unsigned devices = 0;
};

// The device node of controller number (from 0).
std::string scaledControllerNode(unsigned number);

// Lays the server out on the machine (which must be empty); at most 16
// controllers and 16 enclosures.
ScaledServer layOutScaledServer(Sim::SimMachine &machine, unsigned controllers,
                                unsigned drivesPerController, unsigned enclosures);

} // namespace Demo

#endif
