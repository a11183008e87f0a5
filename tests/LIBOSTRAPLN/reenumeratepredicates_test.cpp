/*
 * Checks the predicates that steer a device tree re-enumeration: which discover, association, read
 * and write steps they allow, and when their callback is called. Two tests put questions straight
 * to the predicates with hand-made devices, row by row. The last runs a real Reenumerate over a
 * simulated machine and counts what the core asked. Plain function callbacks cannot carry state,
 * so they record into file-level containers, which must be cleared before each use whose result is
 * compared.
 */
#include "libostrapln.h"
#include "ostracommonservices.h"
#include "plnglobals.h"

#include "STORAGEMOD/operations/discoverytestsupport.h"
#include "STORAGEMOD/schema/schematestsupport.h"
#include "simtest/simmachinetest.h"
#include "testutil/freshprocess.h"

#include "interfacekoralmod.h"
#include "schemaremotevolume.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

namespace CS = OSTRACOMMON;
const char *const PRED_TYPE = Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Makes a bare device for the predicates to judge. An empty type leaves the attribute unset
// instead of setting it to an empty text, which gives the "no type" row its device.
Core::DevicePtr typed(const std::string &type) {
    Core::DevicePtr device(new Schema::RemoteVolume());
    if (!type.empty())
        SchemaTest::setText(*device, PRED_TYPE, type);
    return device;
}

// Filled by recordType in call order, so a second call for the same device would show as a second
// entry.
std::vector<std::string> s_seen;

void recordType(Common::shared_ptr<Core::Device> device) {
    s_seen.push_back(device->getAttributeAsString(PRED_TYPE));
}

// Counts calls per device id; the order of the calls is not kept.
std::map<std::string, int> s_seenIds;

void recordId(Common::shared_ptr<Core::Device> device) { ++s_seenIds[device->UniqueId()]; }

// The top-level callback predicate, counting what the core asks of it.
class CountingTopLevel : public CS::TopLevelReenumeratePredicateWithCallback {
public:
    explicit CountingTopLevel(Common::shared_ptr<Core::Device> root)
        : CS::TopLevelReenumeratePredicateWithCallback(root, &recordId) {}
    bool RunAssociationOperation(Common::shared_ptr<Core::Device> device,
                                 const std::string &name) override {
        const bool answer =
            CS::TopLevelReenumeratePredicateWithCallback::RunAssociationOperation(device, name);
        // Only a yes is counted, so zero means that no association was allowed, not that the core
        // never asked.
        associationsRun += answer ? 1 : 0;
        return answer;
    }
    bool RunWriteFilter(Common::shared_ptr<Core::Device> device, const std::string &name) override {
        // Counted before the base class answers, so zero here means that the core never asked at
        // all.
        ++writeFilters;
        return CS::TopLevelReenumeratePredicateWithCallback::RunWriteFilter(device, name);
    }
    int associationsRun = 0;
    int writeFilters = 0;
};

class PredicatesOnSimulatedSystem : public Sim::SimMachineTest {};

} // namespace

// The discover decision of the top-level predicates: over the module root
// none on array controllers and host bus adapters, whatever the operation;
// over any other device (or none) every one; never for a null device.
TEST(ReenumeratePredicates, TopLevelDiscoverRule) {
    const Core::DevicePtr root = DiscoveryTest::newRoot();
    const Core::DevicePtr controller = typed("ATTR_VALUE_TYPE_ARRAY_CONTROLLER");
    // Each row names the device the predicates are built for and the device asked about. The pair
    // matters: the same controller is refused when they are built for the root and accepted when
    // they are built for the controller itself or for nothing.
    struct Row {
        const char *label;
        Core::DevicePtr builtFor, asked;
        bool runs;
    };
    const Row rows[] = {
        {"root: the root", root, root, true},
        {"root: a controller", root, controller, false},
        {"root: an adapter", root, typed("ATTR_VALUE_TYPE_HBA"), false},
        {"root: a failed controller", root, typed("ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER"), true},
        {"root: no type", root, typed(""), true},
        {"root: no device", root, Core::DevicePtr(), false},
        {"controller: a controller", controller, controller, true},
        {"nothing: a controller", Core::DevicePtr(), controller, true},
        {"nothing: no device", Core::DevicePtr(), Core::DevicePtr(), false},
    };
    for (const Row &row : rows) {
        Interface::StorageMod::DefaultReenumeratePredicate base(row.builtFor);
        CS::TopLevelReenumeratePredicate topLevel(row.builtFor);
        CS::TopLevelReenumeratePredicateWithCallback withCallback(row.builtFor, &recordType);
        // Two operation names, one of them for array controllers, must get the same answer, which
        // shows that the decision rests on the devices and not on the name.
        for (const char *name :
             {"OPERATION_DISCOVER_PORTS", "OPERATION_DISCOVER_ARRAY_CONTROLLERS"}) {
            EXPECT_EQ(row.runs, base.RunDiscoverOperation(row.asked, name)) << row.label;
            EXPECT_EQ(row.runs, topLevel.RunDiscoverOperation(row.asked, name)) << row.label;
            EXPECT_EQ(row.runs, withCallback.RunDiscoverOperation(row.asked, name)) << row.label;
        }
    }
}

// The other decisions of each predicate, and its callback: called only when
// the core asks to descend, never with a null callback.
TEST(ReenumeratePredicates, DecisionsAndCallbacks) {
    const Core::DevicePtr root = DiscoveryTest::newRoot();
    const Core::DevicePtr drive = typed("ATTR_VALUE_TYPE_PHYSICAL_DRIVE");
    Interface::StorageMod::DefaultReenumeratePredicate base(root);
    CS::TopLevelReenumeratePredicate topLevel(root);
    CS::TopLevelReenumeratePredicateWithCallback topCallback(root, &recordType);
    CS::TopLevelReenumeratePredicateWithCallback topSilent(root, nullptr);
    CS::ReenumeratePredicateWithCallback full(&recordType);
    CS::ReenumeratePredicateWithCallback fullSilent(nullptr);
    struct Row {
        const char *label;
        // A reference keeps the row tied to the predicate declared above, so calls reach its
        // overrides and its address can be compared below.
        Core::Device::ReenumeratePredicate &predicate;
        bool associations, skipsWrites;
    };
    const Row rows[] = {
        {"default", base, true, false},
        {"top-level", topLevel, false, true},
        {"top-level with callback", topCallback, false, true},
        {"top-level, null callback", topSilent, false, true},
        {"full with callback", full, true, true},
        {"full, null callback", fullSilent, true, true},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.associations, row.predicate.RunAssociationOperation(drive, "A")) << row.label;
        EXPECT_EQ(row.skipsWrites, row.predicate.SkipWriteOperations()) << row.label;
        EXPECT_TRUE(row.predicate.RunReadOperation(drive, "R")) << row.label;
        EXPECT_TRUE(row.predicate.RunWriteFilter(drive, "W")) << row.label;
        EXPECT_TRUE(row.predicate.MarkChildrenStale(drive)) << row.label;
        // The record is shared by all rows, so without this the entry left by one predicate would
        // be charged to the next.
        s_seen.clear();
        // The second argument says whether the core asks to descend. With false the answer is
        // still true, but nothing may be recorded.
        EXPECT_TRUE(row.predicate.Recurse(drive, false)) << row.label;
        EXPECT_TRUE(s_seen.empty()) << row.label;
        EXPECT_TRUE(row.predicate.Recurse(drive, true)) << row.label;
        // Only the two predicates given recordType can add to the record. The default one has no
        // callback and the silent ones hold a null one, so for them the record must stay empty
        // after the descending call too.
        const bool calls = &row.predicate == &topCallback || &row.predicate == &full;
        EXPECT_EQ(calls ? std::vector<std::string>{"ATTR_VALUE_TYPE_PHYSICAL_DRIVE"}
                        : std::vector<std::string>(),
                  s_seen)
            << row.label;
    }
    // This predicate is built without a root, so it has no device to hold back discovery for.
    EXPECT_TRUE(full.RunDiscoverOperation(drive, "D"));
}

// The root of the mixed machine, re-enumerated top-level with a callback:
// the controllers and adapters are found and nothing below them; the
// callback sees the root and each of them once per walk of the core (the
// top-down, association, bottom-up and write-registration walks each ask
// to descend); no association runs and the write filters wait.
TEST_F(PredicatesOnSimulatedSystem, TopLevelPassStopsAtTheControllers) {
    DiscoveryTest::buildMixedMachine(*this, false);
    TestUtil::inFreshProcess([] {
        OSTRAPLN::Initialize(false, false, true, nullptr);
        Core::DevicePtr root = OSTRAPLN_PRIVATE::PLNGlobals.m_root;
        // The assertion leaves the lambda when it fails, which keeps the root from being
        // dereferenced below.
        ASSERT_FALSE(root.isNull());
        // Calls made before this point must not add to the counts compared below.
        s_seenIds.clear();
        CountingTopLevel predicate(root);
        root->Reenumerate(predicate);
        // The expected counts start with the root and gain one entry per child found. With the
        // five children listed below that makes six ids of 4 calls each, 24 calls in all.
        std::map<std::string, int> expected = {{root->UniqueId(), 4}};
        std::vector<std::string> types;
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it) {
            expected[(*it)->UniqueId()] = 4;
            types.push_back((*it)->getAttributeAsString(PRED_TYPE));
            // A device with no children shows that discovery stopped at this level.
            EXPECT_TRUE((*it)->ChildrenBegin() == (*it)->ChildrenEnd()) << (*it)->UniqueId();
        }
        // The types are compared as a list, so the order of the root's children counts as well as
        // their number.
        EXPECT_EQ((std::vector<std::string>{
                      DiscoveryTest::FAILED_CONTROLLER, DiscoveryTest::ARRAY_CONTROLLER,
                      DiscoveryTest::ARRAY_CONTROLLER, DiscoveryTest::HBA, DiscoveryTest::HBA}),
                  types);
        // The whole maps are compared, so a callback for a device that is neither the root nor its
        // child fails here, as does a device seen more or less than four times.
        EXPECT_EQ(expected, s_seenIds);
        EXPECT_EQ(0, predicate.associationsRun);
        EXPECT_EQ(0, predicate.writeFilters);
    });
}
