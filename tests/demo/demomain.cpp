#include "demo/demoserver.h"

#include "checked.h"
#include "devicenode.h"
#include "endingsignals.h"
#include "frontend.h"
#include "outputstream.h"
#include "standarddescriptors.h"
#include "timeseam.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The wall clock standing still at one time, its calendar in UTC; processor
// time is the machine's. Only the report's time stamps read the wall clock
// (the front end's polls sleep for real), so pages rendered at one time
// differ only where their content does.
class DemoFixedClock : public Common::Clock {
public:
    explicit DemoFixedClock(std::time_t when) : m_when(when) {}
    std::time_t wallSeconds() override { return m_when; }
    std::clock_t processorTicks() override { return Common::systemClock().processorTicks(); }
    bool localTime(std::time_t when, std::tm &out) override {
        return gmtime_r(&when, &out) != nullptr;
    }

private:
    std::time_t m_when;
};

// VARDEX_DEMO_TIME, seconds since the epoch, fixes the demo's clock there
// (make screenshots sets it); unset, the demo runs on the machine's clock.
// False, with a message, when it is set but no such count.
bool demoFixedTime(std::time_t &when, bool &fixed) {
    fixed = false;
    const char *text = std::getenv("VARDEX_DEMO_TIME");
    if (text == nullptr)
        return true;
    char *end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || seconds < 0) {
        std::fprintf(stderr, "VARDEX_DEMO_TIME=%s is no count of seconds since the epoch\n", text);
        return false;
    }
    when = static_cast<std::time_t>(seconds);
    fixed = true;
    return true;
}

// The demo's own first arguments, in any order before the tool's command
// line: the server laid out without its array controllers, as a server that
// has none; and the commands sent through its NVMe controller's node
// refused (EACCES), as a container's device rules refuse them root. No
// command line of the tool starts so (a double hyphen is no command or
// option of it).
const char *const DEMO_WITHOUT_CONTROLLERS = "--without-array-controllers";
const char *const DEMO_NVME_REFUSED = "--nvme-commands-refused";
const char *const DEMO_NVME_NODE = "/dev/nvme0";

} // namespace

// Runs the tool's own front end on the built-in simulated server, with the
// command line given to this program (after the demo's own switch, if any).
int main(int argc, char *argv[]) {
    ZSDIAGCLI_PRIVATE::holdStandardDescriptors();
    std::time_t when = 0;
    bool fixed = false;
    if (!demoFixedTime(when, fixed))
        return 2;
    bool withoutControllers = false;
    bool nvmeRefused = false;
    for (;; --argc, ++argv) {
        if (argc > 1 && std::strcmp(argv[1], DEMO_WITHOUT_CONTROLLERS) == 0)
            withoutControllers = true;
        else if (argc > 1 && std::strcmp(argv[1], DEMO_NVME_REFUSED) == 0)
            nvmeRefused = true;
        else
            break;
        argv[1] = argv[0];
    }
    Common::ensureConstraintHandler();
    // A signal that ends the program takes the simulated tree with it, as a
    // normal end does: armed in the same step as it is made, until the
    // machine has removed it.
    Common::RemovedAtEnding tree;
    Sim::SimMachine machine(&tree);
    // Without its tree the server is not there to run on (and the tree has
    // said why on standard error, naming the folder it tried).
    if (!machine.fs.made())
        return 1;
    machine.allowUnansweredRequests("the demo server answers what a report reads, not every probe");
    machine.allowUnconsumedSteps("the demo server answers what a report reads, not every probe");
    if (withoutControllers)
        Demo::layOutAdapterServer(machine);
    else
        Demo::layOutDemoServer(machine);
    if (nvmeRefused)
        machine.kernel.device(DEMO_NVME_NODE)
            ->on(Interface::SysMod::NVME_ADMIN_IOCTL_REQUEST, Sim::answerError(EACCES));
    // The demo runs in real time: the front end's polls and the tool's waits
    // pass as they would on a server (the machine's own fixed test clock
    // would let the poll loop spin).
    DemoFixedClock fixedClock(when);
    Common::setClock(fixed ? &fixedClock : nullptr);
    Common::setSleeper(nullptr);
    Common::OutputStreamToConsole console;
    const int status = ZSDIAGCLI_PRIVATE::runFrontEnd(argc, argv, console);
    Common::setClock(nullptr);
    return status;
}
