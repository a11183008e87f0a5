#include "demo/demoserver.h"
#include "demo/scaledserver.h"

#include "ZSDIAGCLI/frontendtestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"
#include "testutil/zipmembers.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "owningdevice.h"
#include "plnglobals.h"
#include "storageoperationnames.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace KM = Interface::KORALMod;
namespace SM = Interface::StorageMod;

// The one line an operation that is not implemented may give in the dump.
const std::string ENCLOSURE_READ_NOT_IMPLEMENTED =
    "\t\tRead Storage Enclosure Info :\tNot Implemented";

// The unique ids of the dump's device sections that hold a "Not
// Implemented" line (a section begins at its "Controller:" line and names
// its device on its "Unique Id" line); each such line must be the
// enclosure read's.
std::set<std::string> notImplementedSections(const std::string &dump) {
    std::set<std::string> sections;
    std::istringstream lines(dump);
    std::string line, uniqueId;
    const std::string idLabel = "\tUnique Id : ";
    while (std::getline(lines, line)) {
        if (line.compare(0, 11, "Controller:") == 0)
            uniqueId.clear();
        else if (line.compare(0, idLabel.size(), idLabel) == 0)
            uniqueId = line.substr(idLabel.size());
        else if (line.find("Not Implemented") != std::string::npos) {
            EXPECT_EQ(ENCLOSURE_READ_NOT_IMPLEMENTED, line) << uniqueId;
            EXPECT_FALSE(uniqueId.empty()) << line;
            sections.insert(uniqueId);
        }
    }
    return sections;
}

// "-kvr -f report.zip" on the machine laid out: in the tree the report
// walked, the only operation unavailable as not implemented is the storage
// enclosure read, on exactly the enclosures without an owning array
// controller (its filter's own verdict: an enclosure behind a host bus
// adapter is never read); the archive's tree dump shows that line for those
// enclosures and no other.
struct EnclosureCounts {
    size_t behindAdapters = 0;   // each not read
    size_t belowControllers = 0; // each read
};

EnclosureCounts expectOnlyAdapterEnclosureReadsNotImplemented() {
    TestUtil::TempDir folder;
    EXPECT_EQ(0, chdir(folder.path().c_str()));
    EXPECT_EQ(0, FrontEndTest::runWith({"-kvr", "-f", "report.zip"}).exitCode);
    const std::string dump = TestUtil::zipMember(
        TestUtil::readZipMembers(folder.file("report.zip")), "koralapiDump.txt");

    const std::string enclosureRead = SM::StorageEnclosure::OPERATION_READ_STORAGE_ENCLOSURE_INFO;
    const std::string notImplemented =
        KM::UnavailableOperationReason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_IMPLEMENTED;
    EnclosureCounts counts;
    std::set<std::string> expected, found;
    std::vector<Core::DevicePtr> pending = {OSTRAPLN_PRIVATE::PLNGlobals.m_root};
    EXPECT_FALSE(pending.back().isNull());
    while (!pending.empty() && !pending.back().isNull()) {
        const Core::DevicePtr device = pending.back();
        pending.pop_back();
        if (device->hasAttributeValue(KM::Device::ATTR_NAME_TYPE,
                                      SM::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE)) {
            const Core::DevicePtr owner = findOwningController(device);
            if (owner.isNull() ||
                !owner->hasAttributeValue(KM::Device::ATTR_NAME_TYPE,
                                          SM::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER))
                expected.insert(device->UniqueId());
            else
                ++counts.belowControllers;
        }
        for (Core::UnavailableOperationList::iterator it = device->UnavailableOperationsBegin();
             it != device->UnavailableOperationsEnd(); ++it) {
            if (it->isNull() ||
                (*it)->getAttributeAsString(
                    KM::UnavailableOperationReason::ATTR_NAME_UNAVAILABLE_REASON) != notImplemented)
                continue;
            EXPECT_EQ(enclosureRead,
                      (*it)->getAttributeAsString(KM::OperationReturn::ATTR_NAME_OPERATION_NAME))
                << device->UniqueId();
            found.insert(device->UniqueId());
        }
        for (Core::DeviceList::iterator it = device->ChildrenBegin(); it != device->ChildrenEnd();
             ++it)
            pending.push_back(*it);
    }
    EXPECT_EQ(expected, found);
    EXPECT_EQ(expected, notImplementedSections(dump));
    counts.behindAdapters = expected.size();
    return counts;
}

// The report on a server laid out by the test, in a fresh process: the
// enclosures behind adapters and those below controllers are counted.
class NotImplementedLines : public Sim::SimMachineTest {
protected:
    void expectCounts(size_t behindAdapters, size_t belowControllers) {
        allowUnansweredRequests("the server answers what a report reads, not every probe");
        allowUnconsumedSteps("the server answers what a report reads, not every probe");
        TestUtil::inFreshProcess([this, behindAdapters, belowControllers] {
            sleeps.onSleepStart(&FrontEndTest::reportEndsFirst);
            const EnclosureCounts counts = expectOnlyAdapterEnclosureReadsNotImplemented();
            EXPECT_EQ(behindAdapters, counts.behindAdapters);
            EXPECT_EQ(belowControllers, counts.belowControllers);
        });
    }
};

} // namespace

// The demo server's one enclosure behind the SAS adapter gives the line; its
// enclosure below an array controller is read, and nothing else of the
// whole server is not implemented.
TEST_F(NotImplementedLines, OnTheDemoServerOnlyTheAdaptersEnclosureIsNotRead) {
    Demo::layOutDemoServer(*this);
    expectCounts(1, 1);
}

// The scaled server (one controller past 128 drives, for the extended drive
// maps) hangs its two enclosures behind the SAS adapter: each gives the line,
// and nothing else is not implemented.
TEST_F(NotImplementedLines, OnTheScaledServerOnlyTheAdaptersEnclosuresAreNotRead) {
    Demo::layOutScaledServer(*this, 1, 130, 2);
    expectCounts(2, 0);
}
