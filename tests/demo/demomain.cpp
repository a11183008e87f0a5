#include "demo/demoserver.h"

#include "checked.h"
#include "frontend.h"
#include "outputstream.h"
#include "timeseam.h"

// Runs the tool's own front end on the built-in simulated server, with the
// command line given to this program.
int main(int argc, char *argv[]) {
    Common::ensureConstraintHandler();
    Sim::SimMachine machine;
    machine.allowUnansweredRequests("the demo server answers what a report reads, not every probe");
    machine.allowUnconsumedSteps("the demo server answers what a report reads, not every probe");
    Demo::layOutDemoServer(machine);
    // The demo runs in real time: the front end's polls and the tool's waits
    // pass as they would on a server (the machine's own fixed test clock
    // would let the poll loop spin).
    Common::setClock(nullptr);
    Common::setSleeper(nullptr);
    Common::OutputStreamToConsole console;
    return ZSDIAGCLI_PRIVATE::runFrontEnd(argc, argv, console);
}
