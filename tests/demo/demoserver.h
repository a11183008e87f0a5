#ifndef VARDEX_TESTS_DEMO_DEMOSERVER_H
#define VARDEX_TESTS_DEMO_DEMOSERVER_H

// The built-in simulated server: two array controllers with arrays, logical
// and physical drives and an enclosure with its processor, a host bus
// adapter with SAS and SATA drives, and an NVMe drive, laid out on a
// simulated machine through its seams (fake sysfs and /dev tree, simulated
// kernel). The demo program and the whole-report tests run the tool on it.
#include "sim/simmachine.h"
#include "sim_arraycontroller.h"

namespace Sim {
class SimCsmiHba;
}

namespace Demo {

struct DemoServer {
    Sim::SimArrayController *controllers[2];
    Sim::SimCsmiHba *adapter = nullptr; // the SAS adapter
};

// Lays the server out on the machine (which must be empty).
DemoServer layOutDemoServer(Sim::SimMachine &machine);

// Lays out a server without array controllers (the machine must be empty):
// the demo server's SAS adapter with its expander, enclosure processor and
// disks, the SATA SSD on its plain adapter and the NVMe drive. Answers the
// SAS adapter.
Sim::SimCsmiHba &layOutAdapterServer(Sim::SimMachine &machine);

// The text the controllers' parameters carry where the option-ROM utility
// password stands: a report or a log that shows it leaks the password.
const char *demoPasswordSentinel();

} // namespace Demo

#endif
