#include "device.h"
#include "devicecomposite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "debuglog.h"
#include "deviceassociation.h"
#include "deviceeventpublisher.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "operationcontext.h"
#include "outputstream.h"
#include "scriptdiscover.h"
#include "testutil/namedthreads.h"
#include "testutil/recordedlist.h"
#include "testutil/tempdir.h"

namespace {

namespace Result = Interface::KORALMod::OperationReturn;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
using Core::DeviceOperation;
using Core::DevicePtr;
using Script::Child;
using Script::Controller;
using Script::Drive;
using Script::LinkDrives;
using Script::Probe;
using Script::Root;
using Script::ScriptDiscover;

const int FLAGS_TOP_DOWN = 7;
const int FLAGS_BOTH = 15;

// Debug-log sink recording complete entries with their "[stamp] " removed.
class ReenumerateLogCapture : public Common::OutputStream {
public:
    void write(const char *bytes, const size_t &length) override { m_text.append(bytes, length); }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        size_t start = 0;
        for (size_t end = m_text.find('\n'); end != std::string::npos;
             end = m_text.find('\n', start)) {
            std::string line = m_text.substr(start, end - start);
            result.push_back(line.size() >= 22 && line[0] == '[' && line[20] == ']'
                                 ? line.substr(22)
                                 : "<unstamped: " + line + ">");
            start = end + 1;
        }
        return result;
    }

private:
    std::string m_text;
};

class ReenumerateTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        census = Standin::Census::live;
    }
    void TearDown() override {
        reset();
        Core::eventPublisher()->subscribers.clear();
    }
    static void reset() {
        Script::clearRegistries();
        Script::journal().clear();
        Common::DebugLog::removeAllSinks();
        Interface::KORALMod::m_enableProfiling = false;
        Interface::KORALMod::m_enableDebugXMLFile = false;
    }
    ReenumerateLogCapture *captureLog(int mask) {
        ReenumerateLogCapture *capture = new ReenumerateLogCapture;
        Common::DebugLog::addSink(mask, Common::shared_ptr<Common::OutputStream>(capture));
        return capture;
    }
    Common::shared_ptr<Probe> probe(const std::string &name, int type, int flags) {
        return Common::shared_ptr<Probe>(new Probe(name, type, flags));
    }
    int census = 0;
};

Child controller(const std::string &key, const std::string &cache = std::string()) {
    Child child{Child::CONTROLLER, key, {}, cache};
    return child;
}

Child drive(const std::string &key) {
    Child child{Child::DRIVE, key, {}, std::string()};
    return child;
}

// "operation@uniqueId" of each result (the summary included).
std::vector<std::string> identify(const Core::OperationReturnList &results) {
    std::vector<std::string> out;
    for (Core::OperationReturnList::const_iterator it = results.begin(); it != results.end(); ++it)
        out.push_back(it->getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME) + "@" +
                      it->getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    return out;
}

std::vector<std::string> childIds(Core::Device &device) {
    std::vector<std::string> ids;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        ids.push_back((*it)->UniqueId());
    return ids;
}

DevicePtr childAt(Core::Device &device, unsigned index) {
    Core::DeviceList::iterator it = device.ChildrenBegin();
    for (unsigned i = 0; i < index && it != device.ChildrenEnd(); ++i)
        ++it;
    return it == device.ChildrenEnd() ? DevicePtr() : *it;
}

// The usual set-up: discovery on roots and controllers, a read with both pass
// flags on every class, the controller-drive association.
struct Machine {
    Common::shared_ptr<ScriptDiscover> discover;
    Common::shared_ptr<Probe> read;
    Common::shared_ptr<LinkDrives> link;
    DevicePtr root;
    std::string rootId;

    Machine()
        : discover(new ScriptDiscover), read(new Probe("OPERATION_READ", 0, FLAGS_BOTH)),
          link(new LinkDrives), root(Root::make()), rootId(root->UniqueId()) {
        Script::enable<Root>(read);
        Script::enable<Root>(discover);
        Script::enable<Controller>(discover);
        Script::enable<Controller>(read);
        Script::enable<Controller>(link);
        Script::enable<Drive>(read);
        discover->script[rootId] = {controller("1"), controller("2")};
        discover->script[rootId + "/C:1"] = {drive("a"), drive("b")};
        discover->script[rootId + "/C:2"] = {drive("a")};
    }
    // The fresh devices kept by the discovery list the discovery among their
    // operations: let go of them, or they would keep each other alive.
    ~Machine() { discover->made.clear(); }
};

TEST_F(ReenumerateTest, BuildsTheTreeAndReturnsResultsPassByPass) {
    Machine m;
    Core::Device::ReenumeratePredicate defaults;
    Core::OperationReturnList results = m.root->Reenumerate(defaults);

    const std::string r = m.rootId, c1 = r + "/C:1", c2 = r + "/C:2";
    EXPECT_EQ((std::vector<std::string>{c1, c2}), childIds(*m.root));
    EXPECT_EQ((std::vector<std::string>{c1 + "/D:a", c1 + "/D:b"}), childIds(*childAt(*m.root, 0)));
    EXPECT_EQ((std::vector<std::string>{c2 + "/D:a"}), childIds(*childAt(*m.root, 1)));

    // Top-down in pre-order with reads and discoveries in registry order (the
    // root lists the read first, controllers the discovery first), then the
    // associations, then bottom-up in post-order, then the summary.
    const std::string R = "OPERATION_READ@", D = std::string(ScriptDiscover::NAME) + "@",
                      A = std::string(LinkDrives::NAME) + "@";
    const std::vector<std::string> expected = {R + r,
                                               D + r, // top-down
                                               D + c1,
                                               R + c1,
                                               R + c1 + "/D:a",
                                               R + c1 + "/D:b", //
                                               D + c2,
                                               R + c2,
                                               R + c2 + "/D:a", //
                                               A + c1,
                                               A + c2, // associations
                                               R + c1 + "/D:a",
                                               R + c1 + "/D:b",
                                               R + c1,
                                               R + c2 + "/D:a",
                                               R + c2,
                                               R + r, // bottom-up
                                               "OPERATION_DEVICE_INTERFACE@" + r};
    EXPECT_EQ(expected, identify(results));
    for (const Core::OperationReturn &result : results)
        EXPECT_TRUE(result.isSuccess());

    // The read ran twice per device: mode 1 top-down, mode 2 bottom-up; the
    // association pass still sees no pass context of its own.
    std::vector<std::string> journal = Script::journal();
    EXPECT_EQ("OPERATION_READ@" + r + "#1", journal.front());
    EXPECT_EQ("OPERATION_READ@" + r + "#2", journal.back());
    for (const char *mode : {"#1", "#2"})
        EXPECT_EQ(6, std::count_if(journal.begin(), journal.end(),
                                   [mode](const std::string &e) {
                                       return e.find("OPERATION_READ@") == 0 &&
                                              e.substr(e.size() - 2) == mode;
                                   }))
            << mode;
    EXPECT_EQ(A + c1 + "#-1", journal.at(9));
    EXPECT_EQ(12, m.read->runs);
    EXPECT_EQ(r, m.read->sourceSeen);
    // Operations left in the lists carry the default context.
    EXPECT_EQ(Core::OperationContext::defaultContext().get(), m.read->getContext().get());
    EXPECT_EQ(Core::OperationContext::defaultContext().get(), m.discover->getContext().get());

    // Every device lists its read and discover operations (the same objects).
    EXPECT_EQ(m.read.get(), m.root->GetOperation("OPERATION_READ").get());
    EXPECT_EQ(m.discover.get(), childAt(*m.root, 0)->GetOperation(ScriptDiscover::NAME).get());
    EXPECT_TRUE(childAt(*m.root, 0)->GetOperation(LinkDrives::NAME).isNull());

    // The association pass linked controllers and drives.
    DevicePtr c1Device = childAt(*m.root, 0);
    Core::DeviceAssociationPtr drives = c1Device->GetAssociation("ASSOCIATION_DRIVE");
    ASSERT_FALSE(drives.isNull());
    EXPECT_EQ(2u, drives->deviceCount());
    EXPECT_TRUE(childAt(*c1Device, 1)->HasAssociation("ASSOCIATION_CONTROLLER"));

    // The summary holds exactly its three attributes.
    const Core::OperationReturn &summary = *--results.end();
    unsigned attributes = 0;
    for (Core::AttributeSource::const_iterator it = summary.attributesBegin();
         it != summary.attributesEnd(); ++it)
        ++attributes;
    EXPECT_EQ(3u, attributes);
    EXPECT_TRUE(summary.isSuccess());
}

// How each operation of one device fares, by kind, flags, filter and result.
TEST_F(ReenumerateTest, OperationsRunListOrAreRecordedByKindFlagsAndFilter) {
    struct Case {
        const char *name;
        int type;
        int flags;
        bool refused;
        bool fails;
        int runs;        // performed by the passes
        bool listed;     // in the available list after the write evaluation
        bool recorded;   // an unavailable record with reason and name
        int filterCalls; // after the re-enumeration and one GetOperation
    };
    const Case cases[] = {
        {"OPERATION_READ_ON_DEMAND", 0, 0, false, false, 0, true, false, 2},
        {"OPERATION_READ_BOTH", 0, FLAGS_BOTH, false, false, 2, true, false, 2},
        {"OPERATION_READ_BOTTOM_UP", 0, 8, false, false, 1, true, false, 2},
        {"OPERATION_READ_REFUSED", 0, FLAGS_BOTH, true, false, 0, false, true, 2},
        {"OPERATION_READ_FAILING", 0, FLAGS_TOP_DOWN, false, true, 1, true, false, 2},
        {"OPERATION_DISCOVER_ON_DEMAND", 2, 0, false, false, 0, true, false, 1},
        {"OPERATION_DISCOVER_REFUSED", 2, FLAGS_TOP_DOWN, true, false, 0, false, true, 1},
        {"OPERATION_ASSOCIATION_RUN", 3, FLAGS_TOP_DOWN, false, false, 1, false, false, 1},
        {"OPERATION_ASSOCIATION_NO_FLAG", 3, 3, false, false, 0, false, false, 0},
        {"OPERATION_ASSOCIATION_REFUSED", 3, FLAGS_TOP_DOWN, true, false, 0, false, true, 1},
        {"OPERATION_WRITE_ADMITTED", 1, FLAGS_TOP_DOWN, false, false, 0, true, false, 1},
        {"OPERATION_WRITE_REFUSED", 1, FLAGS_TOP_DOWN, true, false, 0, false, true, 1},
    };
    std::vector<Common::shared_ptr<Probe>> probes;
    for (const Case &c : cases) {
        Common::shared_ptr<Probe> p = probe(c.name, c.type, c.flags);
        if (c.refused) {
            p->refuse = [](Core::Device *) { return true; };
            p->reason = std::string("REASON_") + c.name;
        }
        if (c.fails)
            p->status = Result::ATTR_VALUE_STATUS_FAILURE;
        probes.push_back(p);
        Script::enable<Root>(p);
    }
    DevicePtr root = Root::make();
    Core::Device::ReenumeratePredicate defaults;
    Core::OperationReturnList results = root->Reenumerate(defaults);
    root->GetOperation("OPERATION_NONE");

    for (size_t i = 0; i < probes.size(); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(c.runs, probes[i]->runs) << c.name;
        EXPECT_EQ(c.listed, root->GetOperation(c.name).get() == probes[i].get()) << c.name;
        Common::shared_ptr<Core::AttributeSource> record = root->GetUnavailableOperation(c.name);
        EXPECT_EQ(c.recorded, !record.isNull()) << c.name;
        if (c.recorded && !record.isNull()) {
            EXPECT_EQ(std::string("REASON_") + c.name,
                      record->getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON))
                << c.name;
        }
        EXPECT_EQ(c.filterCalls, probes[i]->filterCalls) << c.name;
    }
    // The failed result stays in the list; the summary is a success anyway.
    bool failureSeen = false;
    for (const Core::OperationReturn &result : results)
        if (result.getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME) ==
            "OPERATION_READ_FAILING")
            failureSeen = !result.isSuccess();
    EXPECT_TRUE(failureSeen);
    EXPECT_TRUE((--results.end())->isSuccess());

    // Available list order: reads and discoveries in registry order, then the
    // admitted writes.
    std::vector<std::string> listed;
    for (Core::OperationList::iterator it = root->OperationsBegin(); it != root->OperationsEnd();
         ++it)
        listed.push_back((*it)->name());
    EXPECT_EQ(
        (std::vector<std::string>{"OPERATION_READ_ON_DEMAND", "OPERATION_READ_BOTH",
                                  "OPERATION_READ_BOTTOM_UP", "OPERATION_READ_FAILING",
                                  "OPERATION_DISCOVER_ON_DEMAND", "OPERATION_WRITE_ADMITTED"}),
        listed);
}

// Write operations are left pending by a predicate that skips them, and the
// first look at the device's operations evaluates every write filter.
TEST_F(ReenumerateTest, SkippedWriteOperationsAreEvaluatedAtTheFirstLook) {
    class SkipWrites : public Core::Device::ReenumeratePredicate {
    public:
        bool SkipWriteOperations() override { return true; }
    } skip;
    Common::shared_ptr<Probe> admitted = probe("OPERATION_WRITE_A", 1, FLAGS_TOP_DOWN);
    Common::shared_ptr<Probe> refused = probe("OPERATION_WRITE_B", 1, FLAGS_TOP_DOWN);
    refused->refuse = [](Core::Device *) { return true; };
    Script::enable<Controller>(admitted);
    Script::enable<Controller>(refused);
    Machine m;
    m.root->Reenumerate(skip);

    DevicePtr c1 = childAt(*m.root, 0), c2 = childAt(*m.root, 1);
    EXPECT_EQ(0, admitted->filterCalls);
    EXPECT_EQ(0, refused->filterCalls);

    // Any name: the whole write part of that device is evaluated, once.
    EXPECT_TRUE(c1->GetOperation("OPERATION_ANYTHING").isNull());
    EXPECT_EQ(1, admitted->filterCalls);
    EXPECT_EQ(1, refused->filterCalls);
    EXPECT_EQ(admitted.get(), c1->GetOperation("OPERATION_WRITE_A").get());
    EXPECT_TRUE(c1->GetOperation("OPERATION_WRITE_B").isNull());
    EXPECT_TRUE(c1->HasUnavailableOperation("OPERATION_WRITE_B"));
    EXPECT_EQ(1, admitted->filterCalls);
    // The other controller is still pending.
    EXPECT_TRUE(c2->HasOperation("OPERATION_WRITE_A"));
    EXPECT_EQ(2, admitted->filterCalls);

    // UpdateOperationLists keeps read and discover availability and
    // evaluates the writes again now.
    c1->UpdateOperationLists();
    EXPECT_EQ(3, admitted->filterCalls);
    EXPECT_TRUE(c1->HasOperation("OPERATION_READ"));
    EXPECT_TRUE(c1->HasOperation(ScriptDiscover::NAME));
    EXPECT_TRUE(c1->HasOperation("OPERATION_WRITE_A"));
    EXPECT_TRUE(c1->HasUnavailableOperation("OPERATION_WRITE_B"));
}

// A second re-enumeration against a changed script: merges into the
// children found again, drops the others with their subtrees.
TEST_F(ReenumerateTest, RediscoveryMergesRemovesAndSharesTheLock) {
    Machine m;
    const std::string r = m.rootId, c1 = r + "/C:1";
    m.discover->script[r] = {controller("1", "cache-1"), controller("2")};
    m.discover->script[c1][0].attributes = {{"ATTR_NAME_FIRMWARE", "1.0"}};
    Core::Device::ReenumeratePredicate defaults;
    m.root->Reenumerate(defaults);

    DevicePtr keptController = childAt(*m.root, 0);
    DevicePtr goneController = childAt(*m.root, 1);
    DevicePtr keptDrive = childAt(*keptController, 0);
    DevicePtr goneDrive = childAt(*keptController, 1);
    DevicePtr goneGrandchild = childAt(*goneController, 0);
    ASSERT_FALSE(goneGrandchild.isNull());
    keptDrive->addAttribute(Core::AttributePair("ATTR_NAME_LOCAL", Core::AttributeValue("kept")));
    keptDrive->addAttribute(Core::AttributePair(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID,
                                                Core::AttributeValue("stale id")));
    Controller *kept = dynamic_cast<Controller *>(keptController.get());
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(kept->updatedFrom.empty()); // attached, not merged

    // Now: controller 2 is gone, drive b is gone, drive c is new, drive a
    // reports new firmware, controller 1 a new cache.
    m.discover->script[r] = {controller("1", "cache-2")};
    m.discover->script[c1] = {drive("a"), drive("c")};
    m.discover->script[c1][0].attributes = {{"ATTR_NAME_FIRMWARE", "2.0"}};
    m.discover->made.clear();
    m.discover->added.clear();
    Script::journal().clear();
    m.root->Reenumerate(defaults);

    EXPECT_EQ((std::vector<std::string>{c1}), childIds(*m.root));
    EXPECT_EQ(keptController.get(), childAt(*m.root, 0).get());
    EXPECT_EQ((std::vector<std::string>{c1 + "/D:a", c1 + "/D:c"}), childIds(*keptController));
    EXPECT_EQ(keptDrive.get(), childAt(*keptController, 0).get());
    EXPECT_EQ((std::vector<bool>{false, false, true}), m.discover->added);

    // Merge: UpdateFrom once with the fresh twin, attributes overlaid, id
    // rewritten, validity restored.
    ASSERT_EQ(1u, kept->updatedFrom.size());
    EXPECT_EQ(m.discover->made[0].get(), kept->updatedFrom[0]);
    EXPECT_EQ("cache-2", kept->cache());
    EXPECT_EQ("2.0", keptDrive->getAttributeAsString("ATTR_NAME_FIRMWARE"));
    EXPECT_EQ("kept", keptDrive->getAttributeAsString("ATTR_NAME_LOCAL"));
    EXPECT_EQ(keptDrive->UniqueId(),
              keptDrive->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID));
    EXPECT_TRUE(keptDrive->IsValid());
    EXPECT_TRUE(keptController->IsValid());

    // Removal: the stale children are detached, their subtrees with them,
    // and none of them was visited.
    Standin::TestComposite *gone = dynamic_cast<Standin::TestComposite *>(goneController.get());
    EXPECT_EQ(nullptr, gone->parentLink());
    EXPECT_FALSE(goneController->IsValid());
    EXPECT_FALSE(goneDrive->IsValid());
    EXPECT_FALSE(goneDrive->HasParent());
    EXPECT_FALSE(goneGrandchild->IsValid());
    EXPECT_FALSE(goneGrandchild->HasParent());
    EXPECT_EQ(goneController->ChildrenBegin(), goneController->ChildrenEnd());
    for (const std::string &entry : Script::journal()) {
        EXPECT_EQ(std::string::npos, entry.find(r + "/C:2")) << entry;
        EXPECT_EQ(std::string::npos, entry.find(c1 + "/D:b")) << entry;
    }

    // The new drive shares the tree's lock.
    Standin::TestComposite *rootDevice = dynamic_cast<Standin::TestComposite *>(m.root.get());
    Standin::TestComposite *newDrive =
        dynamic_cast<Standin::TestComposite *>(childAt(*keptController, 1).get());
    EXPECT_EQ(rootDevice->mutex(), newDrive->mutex());
}

TEST_F(ReenumerateTest, StickyChildrenSurviveAndMarkedChildrenGoEvenWithoutMarking) {
    Machine m;
    const std::string c1 = m.rootId + "/C:1";
    Child sticky = drive("s");
    sticky.sticky = true;
    m.discover->script[c1] = {drive("a"), sticky};
    Core::Device::ReenumeratePredicate defaults;
    m.root->Reenumerate(defaults);
    m.discover->script[c1] = {};
    m.root->Reenumerate(defaults);
    EXPECT_EQ((std::vector<std::string>{c1 + "/D:s"}), childIds(*childAt(*m.root, 0)));

    // Refresh marks nothing and runs no discovery, but removes a child that
    // somebody else marked; only the start device is visited.
    DevicePtr c1Device = childAt(*m.root, 0);
    DevicePtr c2Device = childAt(*m.root, 1);
    unsigned c2Operations = 0;
    for (Core::OperationList::iterator it = c2Device->OperationsBegin();
         it != c2Device->OperationsEnd(); ++it)
        ++c2Operations;
    dynamic_cast<Standin::TestComposite *>(c1Device.get())->markDeleted(true);
    Script::journal().clear();
    Core::OperationReturnList results = m.root->Refresh();
    EXPECT_EQ((std::vector<std::string>{"OPERATION_READ@" + m.rootId, "OPERATION_READ@" + m.rootId,
                                        "OPERATION_DEVICE_INTERFACE@" + m.rootId}),
              identify(results));
    EXPECT_EQ((std::vector<std::string>{m.rootId + "/C:2"}), childIds(*m.root));
    EXPECT_TRUE(c2Device->IsValid());
    EXPECT_TRUE(m.root->HasOperation(ScriptDiscover::NAME)); // listed, not run
    unsigned after = 0;
    for (Core::OperationList::iterator it = c2Device->OperationsBegin();
         it != c2Device->OperationsEnd(); ++it)
        ++after;
    EXPECT_EQ(c2Operations, after);
}

TEST_F(ReenumerateTest, ResetRunsNothingAndDropsEveryChild) {
    Machine m;
    Common::shared_ptr<Probe> write = probe("OPERATION_WRITE", 1, FLAGS_TOP_DOWN);
    Script::enable<Controller>(write);
    Core::Device::ReenumeratePredicate defaults;
    m.root->Reenumerate(defaults);
    DevicePtr c1 = childAt(*m.root, 0);
    ASSERT_TRUE(c1->HasOperation("OPERATION_WRITE"));
    ASSERT_TRUE(c1->HasAssociation("ASSOCIATION_DRIVE"));
    const int runs = m.read->runs, filters = write->filterCalls;
    Script::journal().clear();

    Core::OperationReturnList results = c1->Reset();
    EXPECT_EQ((std::vector<std::string>{"OPERATION_DEVICE_INTERFACE@" + c1->UniqueId()}),
              identify(results));
    EXPECT_TRUE(Script::journal().empty());
    EXPECT_EQ(runs, m.read->runs);
    EXPECT_EQ(c1->ChildrenBegin(), c1->ChildrenEnd());
    EXPECT_TRUE(c1->IsValid());
    EXPECT_FALSE(c1->HasAssociation("ASSOCIATION_DRIVE"));
    EXPECT_TRUE(c1->HasOperation("OPERATION_READ"));
    EXPECT_TRUE(c1->HasOperation(ScriptDiscover::NAME));
    EXPECT_FALSE(c1->HasOperation("OPERATION_WRITE"));
    EXPECT_FALSE(c1->HasUnavailableOperation("OPERATION_WRITE"));
    EXPECT_EQ(filters, write->filterCalls); // not pending either
}

TEST_F(ReenumerateTest, PredicatesSteerRecursionAndDiscovery) {
    // Stops below the root's children and refuses discovery under controllers.
    class Shallow : public Core::Device::ReenumeratePredicate {
    public:
        bool Recurse(DevicePtr device, bool fromPass) override {
            asked.push_back(device->UniqueId() + (fromPass ? "+" : "-"));
            return !device->HasParent();
        }
        bool RunDiscoverOperation(DevicePtr device, const std::string &) override {
            return !device->HasParent();
        }
        std::vector<std::string> asked;
    } shallow;
    Machine m;
    m.root->Reenumerate(shallow);
    // The strip runs before discovery: count on a tree that already exists.
    shallow.asked.clear();
    m.root->Reenumerate(shallow);
    const std::string r = m.rootId;
    EXPECT_EQ((std::vector<std::string>{r + "/C:1", r + "/C:2"}), childIds(*m.root));
    EXPECT_EQ(childAt(*m.root, 0)->ChildrenBegin(), childAt(*m.root, 0)->ChildrenEnd());
    // Asked once per device by the strip (false) and by each of the four
    // passes (true).
    for (const std::string &device : {r, r + "/C:1", r + "/C:2"}) {
        EXPECT_EQ(1, std::count(shallow.asked.begin(), shallow.asked.end(), device + "-"))
            << device;
        EXPECT_EQ(4, std::count(shallow.asked.begin(), shallow.asked.end(), device + "+"))
            << device;
    }
}

TEST_F(ReenumerateTest, SummaryStaysASuccessAndCarriesTheTimeWhenProfiling) {
    Common::shared_ptr<Probe> failing = probe("OPERATION_FAILING", 0, FLAGS_TOP_DOWN);
    failing->status = Result::ATTR_VALUE_STATUS_FAILURE;
    Script::enable<Root>(failing);
    DevicePtr root = Root::make();
    for (bool profiling : {false, true}) {
        Interface::KORALMod::m_enableProfiling = profiling;
        Core::Device::ReenumeratePredicate defaults;
        Core::OperationReturnList results = root->Reenumerate(defaults);
        Interface::KORALMod::m_enableProfiling = false;
        ASSERT_EQ(2u, results.size());
        EXPECT_FALSE(results.begin()->isSuccess());
        const Core::OperationReturn &summary = *--results.end();
        EXPECT_TRUE(summary.isSuccess());
        EXPECT_EQ(root->UniqueId(), summary.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
        EXPECT_EQ("OPERATION_DEVICE_INTERFACE",
                  summary.getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME));
        EXPECT_EQ(profiling, summary.hasAttribute(Result::ATTR_NAME_PERFORM_TIME));
    }
}

TEST_F(ReenumerateTest, LogsThePassesInOrder) {
    ReenumerateLogCapture *log = captureLog(4);
    DevicePtr root = Root::make();
    Core::Device::ReenumeratePredicate defaults;
    root->Reenumerate(defaults);
    EXPECT_EQ((std::vector<std::string>{"Reenumerate Start: 5.10.44.0", "Top-Down Reenumerate",
                                        "Processing device: " + root->UniqueId(),
                                        "CreateAssociations", "Bottom-Up Reenumerate",
                                        "RegisterWriteOperations", "Reenumerate Complete"}),
              log->lines());

    // The write-filter lines go to 0x1000 or 0x4 sinks.
    Common::DebugLog::removeAllSinks();
    ReenumerateLogCapture *filters = captureLog(0x1000);
    Common::shared_ptr<Probe> a = probe("OPERATION_WRITE_A", 1, 0);
    Common::shared_ptr<Probe> b = probe("OPERATION_WRITE_B", 1, 0);
    b->refuse = [](Core::Device *) { return true; };
    Script::enable<Root>(a);
    Script::enable<Root>(b);
    root->Reenumerate(defaults);
    const std::string id = root->UniqueId();
    EXPECT_EQ(
        (std::vector<std::string>{"Applying operation filter OPERATION_WRITE_A for device " + id,
                                  "Operation OPERATION_WRITE_A allowed for device " + id,
                                  "Applying operation filter OPERATION_WRITE_B for device " + id,
                                  "Operation OPERATION_WRITE_B NOT allowed for device " + id}),
        filters->lines());
}

// Records each device it is told about, with what the passes had done so far.
class BeforeSubscriber : public Core::DeviceSubscriber {
public:
    bool AddDevice(DevicePtr device) override {
        seen.push_back(device->UniqueId() + " after " + std::to_string(Script::journal().size()));
        return true;
    }
    Core::DeviceList::iterator RemoveDevice(DevicePtr) override { return m_none.end(); }
    std::vector<std::string> seen;

private:
    Core::DeviceList m_none;
};

TEST_F(ReenumerateTest, SubscribersHearOfTheDeviceBeforeAnyPass) {
    Core::DeviceEventPublisher local;
    Common::shared_ptr<BeforeSubscriber> once(new BeforeSubscriber);
    local.subscribe(once);
    local.subscribe(once);
    EXPECT_TRUE(local.isSubscribed(once));
    EXPECT_EQ(1u, local.subscribers.size());
    DevicePtr someRoot = Root::make();
    local.notify(someRoot);
    EXPECT_EQ(1u, once->seen.size());

    Machine m;
    Common::shared_ptr<BeforeSubscriber> subscriber(new BeforeSubscriber);
    EXPECT_FALSE(m.root->SubscribeDeviceEvent("ATTR_VALUE_DEVICE_EVENT_TYPE_OTHER", subscriber));
    EXPECT_TRUE(Core::eventPublisher()->subscribers.empty());
    EXPECT_TRUE(m.root->SubscribeDeviceEvent(
        Interface::KORALMod::Event::ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE, subscriber));
    EXPECT_TRUE(m.root->SubscribeDeviceEvent(
        Interface::KORALMod::Event::ATTR_VALUE_DEVICE_EVENT_TYPE_BEFORE_REENUMERATE, subscriber));
    Core::Device::ReenumeratePredicate defaults;
    m.root->Reenumerate(defaults);
    EXPECT_EQ((std::vector<std::string>{m.rootId + " after 0"}), subscriber->seen);
    // Only the start device of each re-enumeration is announced.
    const size_t journalSize = Script::journal().size();
    childAt(*m.root, 0)->Refresh();
    EXPECT_EQ((std::vector<std::string>{m.rootId + " after 0",
                                        m.rootId + "/C:1 after " + std::to_string(journalSize)}),
              subscriber->seen);
}

// A device that cannot hand out a pointer to itself: nothing to walk from.
TEST_F(ReenumerateTest, ADetachedDeviceWithoutSelfPointerGivesTheSummaryAlone) {
    Common::shared_ptr<Probe> read = probe("OPERATION_READ", 0, FLAGS_BOTH);
    Script::enable<Controller>(read);
    DevicePtr detached(new Controller("9"));
    Core::Device::ReenumeratePredicate defaults;
    Core::OperationReturnList results = detached->Reenumerate(defaults);
    EXPECT_EQ((std::vector<std::string>{"OPERATION_DEVICE_INTERFACE@/C:9"}), identify(results));
    EXPECT_EQ(0, read->runs);
    EXPECT_EQ(0, read->filterCalls);
}

TEST_F(ReenumerateTest, WritesTheDebugXMLOfTheWholeTreeWhenSwitchedOn) {
    const std::string folder = TestUtil::madeTemporaryFolder("reenumerate_xml_XXXXXX");
    ASSERT_FALSE(folder.empty());
    char previous[4096] = {0};
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(folder.c_str()));

    Machine m;
    Core::Device::ReenumeratePredicate defaults;
    m.root->Reenumerate(defaults);
    const std::string path = Common::applicationName() + ".xml";
    EXPECT_NE(0, access(path.c_str(), F_OK)); // off: no file

    Interface::KORALMod::m_enableDebugXMLFile = true;
    // Started on a drive: the file still shows the whole tree.
    childAt(*childAt(*m.root, 1), 0)->Refresh();
    Interface::KORALMod::m_enableDebugXMLFile = false;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find(m.rootId + "/C:1/D:b")) << text.str();
    EXPECT_NE(std::string::npos, text.str().find(m.rootId + "/C:2/D:a"));

    std::remove(path.c_str());
    ASSERT_EQ(0, chdir(previous));
    rmdir(folder.c_str());
}

// Refresh used to take the device lock before the re-enumeration mutex, the
// opposite of Reenumerate; two threads doing one each then blocked forever.
TEST_F(ReenumerateTest, RefreshAndReenumerateOnTwoThreadsDoNotDeadlock) {
    Machine m;
    Core::Device::ReenumeratePredicate defaults;
    m.root->Reenumerate(defaults);
    DevicePtr c1 = childAt(*m.root, 0);

    // A Refresh that waits for the re-enumeration mutex holds no device lock
    // meanwhile: while this thread holds that mutex, another thread still
    // takes the device's lock. The Refresh is let wait first (its thread
    // sleeps in the kernel, looked at every millisecond): one that locks in
    // the wrong order holds the device lock by then. The bounds,
    // TestUtil::WAIT_LIMIT, only catch a Refresh that never waits and a
    // device lock that is held.
    ASSERT_EQ(0, Core::Device::reenumMutex->lock());
    std::promise<pid_t> refreshing;
    std::thread waiting([&c1, &refreshing] {
        refreshing.set_value(gettid());
        c1->Refresh();
    });
    const pid_t refreshingThread = refreshing.get_future().get();
    const auto sleepLimit = std::chrono::steady_clock::now() + TestUtil::WAIT_LIMIT;
    while (!TestUtil::threadSleeps(refreshingThread) &&
           std::chrono::steady_clock::now() < sleepLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(TestUtil::threadSleeps(refreshingThread)) << "the Refresh never waited";
    std::future<bool> lockFree = std::async(std::launch::async, [&c1] { return c1->IsValid(); });
    const bool free = lockFree.wait_for(TestUtil::WAIT_LIMIT) == std::future_status::ready;
    EXPECT_EQ(0, Core::Device::reenumMutex->unlock());
    waiting.join();
    EXPECT_TRUE(free) << "a Refresh waiting for the re-enumeration mutex holds the device lock";
    EXPECT_TRUE(lockFree.get());

    // Both at once, call after call without a pause.

    // Each call that returns counts as progress. A deadlock is a long while
    // without any: the limit is generous (a call takes milliseconds, tens
    // under ThreadSanitizer on a loaded machine), and however long the whole
    // run takes on a slow machine, it is never taken for one.
    const std::chrono::seconds noProgressLimit(60);
    std::mutex guard;
    std::condition_variable changed;
    long calls = 0;
    int finished = 0;
    auto loop = [&](bool refresh) {
        for (int i = 0; i < 200; ++i) {
            if (refresh)
                c1->Refresh();
            else {
                Core::Device::ReenumeratePredicate predicate;
                m.root->Reenumerate(predicate);
            }
            std::lock_guard<std::mutex> lock(guard);
            ++calls;
            changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(guard);
        ++finished;
        changed.notify_all();
    };
    std::thread refresher(loop, true);
    std::thread reenumerator(loop, false);
    {
        std::unique_lock<std::mutex> lock(guard);
        while (finished < 2) {
            const long seen = calls;
            if (!changed.wait_for(lock, noProgressLimit,
                                  [&]() { return calls != seen || finished == 2; })) {
                std::fprintf(stderr, "Refresh and Reenumerate deadlocked: no call returned "
                                     "for 60 s\n");
                std::_Exit(1); // the blocked threads can never be joined
            }
        }
    }
    refresher.join();
    reenumerator.join();
    SUCCEED();
}

// A tree of a few thousand devices with associations both ways: releasing
// the last pointer to the root destroys every device object.
TEST_F(ReenumerateTest, AFreedLargeTreeDestroysEveryDevice) {
    const int controllers = 20, drivesEach = 150;
    {
        Machine m;
        std::vector<Child> top;
        for (int c = 0; c < controllers; ++c) {
            top.push_back(controller(std::to_string(c)));
            std::vector<Child> drives;
            for (int d = 0; d < drivesEach; ++d)
                drives.push_back(drive(std::to_string(d)));
            m.discover->script[m.rootId + "/C:" + std::to_string(c)] = drives;
        }
        m.discover->script[m.rootId] = top;
        Core::Device::ReenumeratePredicate defaults;
        m.root->Reenumerate(defaults);
        EXPECT_EQ(census + 1 + controllers + controllers * drivesEach, Standin::Census::live);
        DevicePtr last = childAt(*childAt(*m.root, controllers - 1), drivesEach - 1);
        EXPECT_TRUE(last->HasAssociation("ASSOCIATION_CONTROLLER"));
        // A second run merges everything and replaces the associations.
        m.discover->made.clear();
        m.root->Reenumerate(defaults);
        m.discover->made.clear();
        EXPECT_EQ(census + 1 + controllers + controllers * drivesEach, Standin::Census::live);
    }
    EXPECT_EQ(census, Standin::Census::live);
}

} // namespace
