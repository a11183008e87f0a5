/*
 * Puts the report's re-enumeration predicate through its questions directly, without a
 * re-enumeration behind them. Each test builds small devices with a type and an id, asks the
 * predicate what a re-enumeration would ask, and compares both the answers and the callbacks made.
 * The callbacks reach a recorder through the user-data pointer and append one text per call, so
 * comparing lists checks which callback ran, for which device, with which selection and in what
 * order. A table covers discovery; a small tree covers the descent, where the parent matters.
 */
#include "reportreenumeratepredicate.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "storageoperationnames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace PredIds = Interface::KORALMod::Device;
namespace PredStorage = Interface::StorageMod;

// A device with the type and unique id the test gives it.
class PredicateTestDevice
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, PredicateTestDevice> {
public:
    // An empty type or id leaves the attribute out instead of storing an empty text, which is how
    // the table gets devices that lack one. m_id keeps the id in either case.
    PredicateTestDevice(const std::string &type, const std::string &id) : m_id(id) {
        if (!type.empty())
            addAttribute(Core::AttributePair(PredIds::ATTR_NAME_TYPE, Core::AttributeValue(type)));
        if (!id.empty())
            addAttribute(
                Core::AttributePair(PredIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(id)));
    }
    std::string BuildUniqueId() override { return m_id; }
    bool IsSameDevice(const Core::Device *other) override {
        const PredicateTestDevice *same = dynamic_cast<const PredicateTestDevice *>(other);
        // The cast gives null both for a null pointer and for a device of another class, so either
        // counts as a different device.
        return same != nullptr && same->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }

private:
    std::string m_id;
};

Core::DevicePtr predicateDevice(const std::string &type, const std::string &id) {
    return Core::DevicePtr(new PredicateTestDevice(type, id));
}

// What the callbacks saw, in call order: kind letter and device id.
struct PredicateCalls {
    std::vector<std::string> calls;
};

void recordCall(const char *kind, Core::DevicePtr device, void *userData,
                const std::string &idList) {
    // userData must be the PredicateCalls handed to the predicate's constructor. An entry reads
    // kind:id@selection: adapter H1 announced for "X,H1" gives "D:H1@X,H1", and a device without
    // an id under an empty selection gives "D:@".
    static_cast<PredicateCalls *>(userData)->calls.push_back(
        std::string(kind) + ":" + device->getAttributeAsString(PredIds::ATTR_NAME_UNIQUE_ID) + "@" +
        idList);
}
// The three callbacks have the same signature, so the letter is what shows which of them the
// predicate chose.
void discoverSeen(Core::DevicePtr d, void *u, const std::string &l) { recordCall("D", d, u, l); }
void topLevelSeen(Core::DevicePtr d, void *u, const std::string &l) { recordCall("T", d, u, l); }
void deviceSeen(Core::DevicePtr d, void *u, const std::string &l) { recordCall("V", d, u, l); }

// runs is the expected answer of RunDiscoverOperation; announced says whether the discover
// callback is expected, once. The two are independent: adapter H1 with MIRRORS is answered false
// and still announced.
struct DiscoverCase {
    const char *type;
    const char *id;
    const char *operation;
    const char *idList;
    bool runs;
    bool announced;
};

const char *const AC = PredStorage::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER;
const char *const HBA = PredStorage::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
const char *const LD = PredStorage::LogicalDrive::ATTR_VALUE_TYPE_LOGICAL_DRIVE;
const char *const PD = PredStorage::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE;
const char *const ENCL = PredStorage::ArrayController::OPERATION_DISCOVER_STORAGE_ENCLOSURES;
const char *const DRIVES = PredStorage::ArrayController::OPERATION_DISCOVER_PHYSICAL_DRIVES;
const char *const MIRRORS = PredStorage::LogicalDrive::OPERATION_DISCOVER_MIRROR_GROUPS;
const char *const PARITY = PredStorage::LogicalDrive::OPERATION_DISCOVER_PARITY_GROUPS;
const char *const PHYS = PredStorage::PhysicalDrive::OPERATION_DISCOVER_PHYS;

// Ids are matched against whole items of the comma-separated selection: A1 is not found in "A10"
// but is found in "A10,A1". The empty item in "H1,,H2" does not match a device without an id.
const std::vector<DiscoverCase> DISCOVER_CASES = {
    // The three skipped discoveries, whatever the device.
    {PD, "P1", PHYS, "", false, false},
    {LD, "L1", MIRRORS, "", false, false},
    {LD, "L1", PARITY, "", false, false},
    {AC, "A1", PHYS, "A1", false, false},
    {HBA, "H1", MIRRORS, "H1", false, true},
    // Array controllers announce at the storage-enclosure discovery only.
    {AC, "A1", ENCL, "", true, true},
    {AC, "A1", ENCL, "A1", true, true},
    {AC, "A1", ENCL, "B2", true, false},
    {AC, "A1", DRIVES, "A1", true, false},
    {AC, "A1", ENCL, "A10", true, false},
    {AC, "A10", ENCL, "A1", true, false},
    {AC, "A10", ENCL, "A1,A10", true, true},
    {AC, "A1", ENCL, "A10,A1", true, true},
    // Host bus adapters announce at any discovery.
    {HBA, "H1", DRIVES, "", true, true},
    {HBA, "H1", ENCL, "X,H1", true, true},
    {HBA, "H1", DRIVES, "H10", true, false},
    // No id: announced only when every device is selected.
    {HBA, "", DRIVES, "", true, true},
    {HBA, "", DRIVES, "H1", true, false},
    {HBA, "", DRIVES, "H1,,H2", true, false},
    // Neither kind (no type at all included): never announced.
    {PD, "P1", DRIVES, "", true, false},
    {"", "N1", ENCL, "", true, false},
};

TEST(ReportReenumeratePredicate, DiscoverAnswersAndAnnouncementsByDeviceKind) {
    for (const DiscoverCase &c : DISCOVER_CASES) {
        PredicateCalls seen;
        OSTRAPLN_PRIVATE::ReportTopLevelControllerPredicate predicate(&discoverSeen, &topLevelSeen,
                                                                      &deviceSeen, &seen, c.idList);
        const std::string label =
            std::string(c.type) + " " + c.id + " " + c.operation + " [" + c.idList + "]";
        EXPECT_EQ(c.runs,
                  predicate.RunDiscoverOperation(predicateDevice(c.type, c.id), c.operation))
            << label;
        // The whole list is compared, so a repeated announcement or a call of one of the other two
        // callbacks fails the row too.
        const std::vector<std::string> expected =
            c.announced ? std::vector<std::string>{std::string("D:") + c.id + "@" + c.idList}
                        : std::vector<std::string>{};
        EXPECT_EQ(expected, seen.calls) << label;
    }
}

TEST(ReportReenumeratePredicate, RecurseCallsBackAndAlwaysDescends) {
    // A holder above the module root, so that the root has a parent link to
    // give the controller; a second controller sits below a plain device.
    Core::DevicePtr holder = predicateDevice("HOLDER", "X");
    Core::DevicePtr root =
        predicateDevice(Interface::KORALMod::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT, "R");
    Core::DevicePtr other = predicateDevice("OTHER", "O");
    Core::DevicePtr topController = predicateDevice(AC, "A1");
    Core::DevicePtr lowController = predicateDevice(AC, "A2");
    Core::DevicePtr adapter = predicateDevice(HBA, "H1");
    ASSERT_TRUE(holder->AddDevice(root));
    ASSERT_TRUE(holder->AddDevice(other));
    ASSERT_TRUE(root->AddDevice(topController));
    ASSERT_TRUE(root->AddDevice(adapter));
    ASSERT_TRUE(other->AddDevice(lowController));

    PredicateCalls seen;
    OSTRAPLN_PRIVATE::ReportTopLevelControllerPredicate predicate(&discoverSeen, &topLevelSeen,
                                                                  &deviceSeen, &seen, "A2");
    // A1 gets both calls because its parent is the module root. A2 is the selected one but hangs
    // below OTHER, and H1 is below the root but is no array controller, so each of them gets the
    // device call alone.
    for (const Core::DevicePtr &device : {topController, lowController, adapter, root})
        EXPECT_TRUE(predicate.Recurse(device, true));
    // The device callback first; the top-level one only below the module
    // root, whatever the selection.
    EXPECT_EQ((std::vector<std::string>{"V:A1@A2", "T:A1@A2", "V:A2@A2", "V:H1@A2", "V:R@A2"}),
              seen.calls);

    // With false as the second argument the answer stays true but no callback runs, even for the
    // controller that got both calls above. The recorder is shared with the first part, hence the
    // clearing.
    seen.calls.clear();
    EXPECT_TRUE(predicate.Recurse(topController, false));
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_TRUE(predicate.SkipWriteOperations());
}

TEST(ReportReenumeratePredicate, NullCallbacksAreNotCalled) {
    OSTRAPLN_PRIVATE::ReportTopLevelControllerPredicate predicate(nullptr, nullptr, nullptr,
                                                                  nullptr, "");
    // The table shows an adapter being announced under an empty selection, so this call gets to
    // the point where the discover callback would run; the Recurse call below does the same for
    // the device callback.
    EXPECT_TRUE(predicate.RunDiscoverOperation(predicateDevice(HBA, "H1"), DRIVES));
    EXPECT_FALSE(predicate.RunDiscoverOperation(predicateDevice(PD, "P1"), PHYS));
    EXPECT_TRUE(predicate.Recurse(predicateDevice(AC, "A1"), true));
}

} // namespace
