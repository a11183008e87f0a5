/*
 * Exercises the array controller device class: identity, cloning, rediscovery, child order,
 * visitor dispatch and the queries answered from attributes. A controller's state has two halves
 * here, the text attributes and the fields cached in the object, which applyFeatureData and the
 * setters fill. Cloning and rediscovery must carry over both, so the tests compare attributesOf
 * and cachedFields separately. Where a parent matters, the controller is added to a Standin::Root,
 * because AddDevice is the step that publishes the unique ID and merges a rediscovered twin into
 * the object already there.
 */
#include "schemaarraycontroller.h"

#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemasensefeature.h"

#include "STORAGEMOD/schema/schematestsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace SchemaTest;
namespace Ids = Interface::StorageMod::ArrayController;

using Schema::ArrayController;
typedef std::map<std::string, std::string> Attributes;

// The cached fields as one text: the feature flags, powerless transformation
// and the expansion memory size.
std::string cachedFields(const ArrayController &c) {
    // An unsupported transformation is spelled out as " -powerless" instead of being left out, so
    // both states show in a failure message. The test of the defaults builds the same text by
    // hand, so wording and spacing must change in both places.
    return describe(featureFlagsOf(c)) +
           (c.isPowerlessTransformationSupported() ? " powerless" : " -powerless") + " expansion " +
           std::to_string(c.getExpansionMemorySize());
}

// Identify data without feature pages that turns every capability on except
// parity RAID and RAID 5, and reports a controller mode that is not RAID.
Bytes identifyAllButParity() {
    // Each pair is a byte offset and its value. 0xD0 sets three bits in one byte, one for each
    // capability named beside it. Offsets 240 and 241 form a little-endian length: 0x00 and 0x02
    // give 0x0200, which is 512. The rediscovery test overwrites offset 292 with 0 to get the RAID
    // variant.
    return identifyData({{123, 0x02}, // advanced data mirroring
                         {145, 0xD0}, // extended maps, large volumes, split mirror
                         {184, 0x01}, // no parity RAID
                         {186, 0x10}, // controller mode valid
                         {240, 0x00}, // fixed structure length 512
                         {241, 0x02},
                         {292, 1}}); // not a RAID mode
}

// The keys of the children (stand-in parts), in child order.
std::vector<std::string> childKeys(ArrayController &controller) {
    std::vector<std::string> keys;
    // The cast to a reference throws std::bad_cast for a child that is not a Part, so this helper
    // suits only trees whose controller children were made by the tests.
    for (Core::Device *child : childrenOf(controller))
        keys.push_back(dynamic_cast<Part &>(*child).key());
    return keys;
}

std::string join(const std::vector<std::string> &parts) {
    // The separator depends on the text gathered so far, so there is no leading blank: "p1" and
    // "e1" give "p1 e1". One joined line makes a wrong order easy to read in a failure.
    std::string out;
    for (const std::string &part : parts)
        out += (out.empty() ? "" : " ") + part;
    return out;
}

} // namespace

TEST(ArrayControllerTest, NewControllerPublishesItsTypeAndStartsFromTheDefaults) {
    Common::shared_ptr<ArrayController> controller =
        newArrayController("1234", "addr\r\nx", 64, 256);

    // The whole map is compared, so any additional attribute fails the test. The unique ID is
    // absent because it is published only once the controller is added to a parent.
    EXPECT_EQ(attributesOf(*controller),
              (Attributes{{DeviceIds::ATTR_NAME_TYPE, Ids::ATTR_VALUE_TYPE_ARRAY_CONTROLLER}}));
    EXPECT_EQ(describe({true, false, false, false, false, false, true}) + " -powerless expansion 0",
              cachedFields(*controller));
    EXPECT_FALSE(controller->hasExpansionMemory());
    EXPECT_FALSE(controller->HasParent());

    // Both transports are built from the one address.
    EXPECT_EQ(controller->ConcreteBMICDevice::getAddress(), "addr\r\nx");
    // Each transport base keeps its own address, so the call names the base it reads. The CR and
    // LF in the text must come through unchanged.
    EXPECT_EQ(controller->ConcreteSCSIDevice::getAddress(), "addr\r\nx");
    EXPECT_EQ(controller->getMaxLogicalDrives(), 64);
    EXPECT_EQ(controller->getMaxPhysicalDrives(), 256);

    // The size was 0 and hasExpansionMemory false above; setting 512 must turn the answer to true
    // without a separate flag being set.
    controller->setExpansionMemorySize(512);
    controller->setPowerlessTransformationSupported(true);
    EXPECT_TRUE(controller->hasExpansionMemory());
    EXPECT_EQ(controller->getExpansionMemorySize(), 512u);
    EXPECT_TRUE(controller->isPowerlessTransformationSupported());
}

TEST(ArrayControllerTest, UniqueIdIsTheTagAndTheKeyWhereverTheControllerStands) {
    // The empty key still yields the bare tag "AC:". The last key already ends in the tag, which
    // must be prepended regardless, giving "AC:key with spaces,AC:".
    const char *const keys[] = {"3735928559", "", "key with spaces,AC:"};
    for (const char *key : keys) {
        Common::shared_ptr<ArrayController> controller = newArrayController(key);
        const std::string expected = std::string("AC:") + key;
        EXPECT_EQ(controller->UniqueId(), expected) << "key '" << key << "'";

        // From here the root is held through the shared pointer obtained from GetSharedThis; the
        // raw pointer is never deleted by the test.
        Standin::Root *rootObject = new Standin::Root;
        Core::DevicePtr root = rootObject->GetSharedThis();
        EXPECT_TRUE(root->AddDevice(controller));
        EXPECT_EQ(controller->UniqueId(), expected) << "attached, key '" << key << "'";
        // UniqueId gives the same text before and after attaching, whereas the attribute is read
        // only after AddDevice, which stores it.
        EXPECT_EQ(controller->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID), expected)
            << "published, key '" << key << "'";
    }
}

TEST(ArrayControllerTest, SameDeviceMeansAnEqualKeyWhateverTheAddress) {
    struct Row {
        const char *name;
        const char *keyA, *addressA, *keyB, *addressB;
        bool same;
    };
    // Key and address vary independently, so a comparison that looked at the address would fail
    // the first or the third row. The prefix row, "471" against "4711", rules out a partial
    // comparison, and two empty keys count as equal.
    const Row rows[] = {
        {"equal keys, other address", "4711", "addr-a", "4711", "addr-b", true},
        {"equal keys, same address", "4711", "addr-a", "4711", "addr-a", true},
        {"other key, same address", "4711", "addr-a", "4712", "addr-a", false},
        {"key a prefix of the other", "471", "addr-a", "4711", "addr-a", false},
        {"both keys empty", "", "addr-a", "", "addr-b", true},
        {"empty against non-empty", "", "addr-a", "0", "addr-a", false},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<ArrayController> a = newArrayController(row.keyA, row.addressA);
        Common::shared_ptr<ArrayController> b = newArrayController(row.keyB, row.addressB);
        EXPECT_EQ(a->IsSameDevice(b.get()), row.same) << row.name;
        // The comparison must be symmetric; the prefix and empty-key rows would expose one that
        // checks only as far as its own key reaches.
        EXPECT_EQ(b->IsSameDevice(a.get()), row.same) << row.name << " (reversed)";
    }

    // All three objects carry the key "1", so only their class can tell them apart.
    Common::shared_ptr<ArrayController> controller = newArrayController("1");
    Standin::Controller otherClass("1");
    Part sameType(Ids::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, "1");
    EXPECT_FALSE(controller->IsSameDevice(&otherClass));
    EXPECT_FALSE(controller->IsSameDevice(&sameType)) << "the type attribute is not the class";
    EXPECT_FALSE(controller->IsSameDevice(nullptr));
}

TEST(ArrayControllerTest, CloneCopiesAttributesTransportsAndCachedFieldsButNoTree) {
    Standin::Root *rootObject = new Standin::Root;
    Core::DevicePtr root = rootObject->GetSharedThis();
    Common::shared_ptr<ArrayController> original = newArrayController("99", "addr-99", 48, 512);
    // These flags differ from those of a new controller. With defaults on both sides, a clone that
    // forgot to copy the flags would still pass.
    applyFeatureData(*original, identifyAllButParity());
    original->setExpansionMemorySize(1024);
    original->setPowerlessTransformationSupported(true);
    original->setOpcodeCounter(0x11, 2048);
    original->setOpcodeCounter(0x61, 512);
    setText(*original, Ids::ATTR_NAME_CONTROLLER_NAME, "NAME");
    // The original gets a parent and a child first; otherwise the checks that the clone has
    // neither would prove nothing.
    root->AddDevice(original);
    original->AddDevice(Core::DevicePtr(new Part("ATTR_VALUE_TYPE_PORT", "p")));

    Core::DevicePtr copy = original->Clone();
    // This raw pointer does not own the clone, so it is valid only while copy holds the object.
    ArrayController *clone = dynamic_cast<ArrayController *>(copy.get());
    ASSERT_NE(clone, nullptr);
    // A count of 1 means the caller is the sole owner and no further reference to the new object
    // is kept.
    EXPECT_EQ(copy.useCount(), 1u);

    // This includes the unique ID that attaching the original published, even though the clone
    // itself has no parent.
    EXPECT_EQ(attributesOf(*clone), attributesOf(*original));
    EXPECT_EQ(cachedFields(*original), cachedFields(*clone));
    EXPECT_FALSE(clone->isRaidMode()) << "the flags set above must have reached the clone";
    EXPECT_FALSE(clone->HasParent());
    EXPECT_TRUE(clone->ChildrenBegin() == clone->ChildrenEnd());
    EXPECT_EQ(clone->UniqueId(), original->UniqueId());
    EXPECT_TRUE(clone->IsSameDevice(original.get()));
    EXPECT_TRUE(original->IsSameDevice(clone));

    EXPECT_EQ(clone->ConcreteBMICDevice::getAddress(), "addr-99");
    EXPECT_EQ(clone->ConcreteSCSIDevice::getAddress(), "addr-99");
    EXPECT_EQ(clone->getMaxLogicalDrives(), 48);
    EXPECT_EQ(clone->getMaxPhysicalDrives(), 512);
    EXPECT_EQ(clone->getOpcodeCounter(0x11), 2048u);
    EXPECT_EQ(clone->getOpcodeCounter(0x61), 512u);

    // The copy is independent.
    clone->setExpansionMemorySize(0);
    // Changing a field, a counter and an attribute on the clone covers each kind of copied state;
    // a shared container behind any of them would show up in the original.
    clone->setOpcodeCounter(0x11, 1024);
    setText(*clone, "ATTR_NAME_ONLY_ON_THE_CLONE", "x");
    EXPECT_EQ(original->getExpansionMemorySize(), 1024u);
    EXPECT_EQ(original->getOpcodeCounter(0x11), 2048u);
    EXPECT_FALSE(original->hasAttribute("ATTR_NAME_ONLY_ON_THE_CLONE"));
}

TEST(ArrayControllerTest, RediscoveryKeepsTheObjectWithOnlyTheFreshAttributesAndFields) {
    Standin::Root *rootObject = new Standin::Root;
    Core::DevicePtr root = rootObject->GetSharedThis();
    Common::shared_ptr<ArrayController> kept = newArrayController("77", "addr-old");
    setText(*kept, "ATTR_NAME_DISCOVERED_FIRST", "old");
    root->AddDevice(kept);
    // One attribute is set before attaching and one after. Both must vanish at the first
    // rediscovery, because the fresh attributes replace the old set and are not merged into it.
    setText(*kept, "ATTR_NAME_READ_LATER", "read");
    kept->setExpansionMemorySize(64);
    kept->AddDevice(Core::DevicePtr(new Part("ATTR_VALUE_TYPE_PORT", "p")));

    // Each pass brings a fresh object whose flags differ from the kept ones.
    struct Pass {
        const char *name;
        bool nonRaidMode;
        uint32_t expansion;
    };
    // Two passes move the mode in both directions, so flags must be cleared as well as set. The
    // expansion size goes from 64 to 0 and then to 4096: a fresh 0 is a value to take over, not a
    // sign of missing data.
    const Pass passes[] = {{"mode changes to non-RAID", true, 0},
                           {"mode changes back to RAID", false, 4096}};
    for (const Pass &pass : passes) {
        Common::shared_ptr<ArrayController> fresh = newArrayController("77", "addr-new");
        Bytes identify = identifyAllButParity();
        if (!pass.nonRaidMode)
            identify[292] = 0;
        applyFeatureData(*fresh, identify);
        fresh->setExpansionMemorySize(pass.expansion);
        setText(*fresh, "ATTR_NAME_DISCOVERED_NOW", pass.name);
        // The text is taken before AddDevice, so the expectation cannot be affected by anything
        // the merge does to the fresh object.
        const std::string freshFields = cachedFields(*fresh);

        // False means that no child was added: the root already holds a controller with key "77",
        // and that object is updated from the fresh one.
        EXPECT_FALSE(root->AddDevice(fresh)) << pass.name;

        size_t count = 0;
        // Comparing pointers proves that the old object itself stayed in the tree, so references
        // held elsewhere remain usable; the count rules out a second entry.
        for (Core::DeviceList::iterator it = root->ChildrenBegin(); it != root->ChildrenEnd();
             ++it, ++count)
            EXPECT_EQ(it->get(), kept.get()) << pass.name;
        EXPECT_EQ(count, 1u) << pass.name;
        // The complete map shows that nothing from an earlier pass survives, while the type and
        // unique ID are still present after the replacement.
        EXPECT_EQ(attributesOf(*kept),
                  (Attributes{{DeviceIds::ATTR_NAME_TYPE, Ids::ATTR_VALUE_TYPE_ARRAY_CONTROLLER},
                              {"ATTR_NAME_DISCOVERED_NOW", pass.name},
                              {DeviceIds::ATTR_NAME_UNIQUE_ID, "AC:77"}}))
            << pass.name;
        EXPECT_EQ(freshFields, cachedFields(*kept)) << pass.name;
        EXPECT_EQ(kept->isRaidMode(), !pass.nonRaidMode) << pass.name;
        EXPECT_EQ(kept->ConcreteBMICDevice::getAddress(), "addr-old")
            << pass.name << ": the transports stay";
        // Children belong to the kept object and survive, although the fresh controller arrives
        // without any.
        EXPECT_EQ(childKeys(*kept), std::vector<std::string>{"p"}) << pass.name;
    }

    // Nothing to take over from a foreign or missing twin, nor from itself.
    const Attributes before = attributesOf(*kept);
    // The foreign object shares the key "77" but not the class. Updating from itself is the
    // delicate case: an implementation that cleared its attributes before copying would wipe its
    // own source.
    const std::string fieldsBefore = cachedFields(*kept);
    kept->UpdateFrom(Core::DevicePtr(new Standin::Controller("77")));
    kept->UpdateFrom(Core::DevicePtr());
    kept->UpdateFrom(kept);
    EXPECT_EQ(attributesOf(*kept), before);
    EXPECT_EQ(fieldsBefore, cachedFields(*kept));
}

TEST(ArrayControllerTest, ArraysFollowAllOtherChildrenEachGroupInItsOwnOrder) {
    const std::string ARRAY = Interface::StorageMod::Array::ATTR_VALUE_TYPE_ARRAY;
    const std::string PORT = Interface::StorageMod::Port::ATTR_VALUE_TYPE_PORT;
    const std::string ENCLOSURE =
        Interface::StorageMod::StorageEnclosure::ATTR_VALUE_TYPE_STORAGE_ENCLOSURE;
    struct Child {
        std::string type;
        const char *key;
    };
    struct Row {
        const char *name;
        std::vector<Child> added;
        std::vector<std::string> expected;
    };
    // In the first row a1, p1, a2, e1 are added and p1, e1, a1, a2 are expected: the arrays move
    // behind the rest, yet neither group is reordered or sorted. Every child is a Part, so the
    // type text alone decides the group, and it must match in full, as the controller type in the
    // last row shows.
    const std::vector<Row> rows = {
        {"array, port, array, enclosure",
         {{ARRAY, "a1"}, {PORT, "p1"}, {ARRAY, "a2"}, {ENCLOSURE, "e1"}},
         {"p1", "e1", "a1", "a2"}},
        {"a child without type is not an array",
         {{ARRAY, "a1"}, {"", "n1"}, {PORT, "p1"}},
         {"n1", "p1", "a1"}},
        {"arrays only", {{ARRAY, "a1"}, {ARRAY, "a2"}, {ARRAY, "a3"}}, {"a1", "a2", "a3"}},
        {"others only", {{PORT, "p1"}, {ENCLOSURE, "e1"}, {"", "n1"}}, {"p1", "e1", "n1"}},
        {"a type that only starts like the array's",
         {{ARRAY, "a1"}, {Ids::ATTR_VALUE_TYPE_ARRAY_CONTROLLER, "c1"}},
         {"c1", "a1"}},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<ArrayController> controller = newArrayController("5");
        for (const Child &child : row.added)
            controller->AddDevice(Core::DevicePtr(new Part(child.type, child.key)));
        EXPECT_EQ(join(childKeys(*controller)), join(row.expected)) << row.name;

        // A deep copy of the tree keeps that order.
        Core::DevicePtr copy = Core::Device::CloneTree(controller);
        // The copy is checked as well because a tree copy that visited the children in another
        // order could swap members within a group.
        ArrayController *copied = dynamic_cast<ArrayController *>(copy.get());
        ASSERT_NE(copied, nullptr) << row.name;
        EXPECT_EQ(join(childKeys(*copied)), join(row.expected)) << row.name << " (copy)";
    }
}

TEST(ArrayControllerTest, IsLogicalTestsTheTypeTextOnly) {
    struct Row {
        const char *name;
        const char *type; // null: no type attribute
        bool logical;
    };
    // The texts are written out in full so that near misses sit side by side: a longer name with
    // the same start and a trailing blank must both fail an exact comparison.
    const Row rows[] = {
        {"array", "ATTR_VALUE_TYPE_ARRAY", true},
        {"no type", nullptr, false},
        {"empty type", "", false},
        {"array controller", "ATTR_VALUE_TYPE_ARRAY_CONTROLLER", false},
        {"logical drive", "ATTR_VALUE_TYPE_LOGICAL_DRIVE", false},
        {"trailing blank", "ATTR_VALUE_TYPE_ARRAY ", false},
    };
    for (const Row &row : rows) {
        Core::DevicePtr device(new Part("", "x"));
        if (row.type != nullptr)
            setText(*device, DeviceIds::ATTR_NAME_TYPE, row.type);
        EXPECT_EQ(isLogical(device), row.logical) << row.name;
    }
    // A null device is a valid argument and is simply not logical.
    EXPECT_FALSE(isLogical(Core::DevicePtr()));
}

TEST(ArrayControllerTest, PerformDispatchesOnlyToTheControllersVisitor) {
    Common::shared_ptr<ArrayController> controller = newArrayController("8");
    // A null visitor must be answered with the same result as an operation that cannot visit this
    // class, without being dereferenced.
    Core::OperationReturn none = controller->Perform(nullptr);
    EXPECT_EQ(attributesOf(none), notReachable()) << "null visitor";

    Standin::ProbeOperation foreign("OPERATION_FOREIGN");
    Core::OperationReturn refused = controller->Perform(&foreign);
    EXPECT_EQ(attributesOf(refused), notReachable()) << "no visitor interface of the class";
    EXPECT_EQ(foreign.visitsController, 0);

    // The reply is a failure with an extra attribute, so a result that Perform made up itself, or
    // copied only in part, could not match it.
    Probe<ArrayController> served;
    served.reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    setText(served.reply, "ATTR_NAME_DETAIL", "detail");
    Core::OperationReturn answer = controller->Perform(&served);
    EXPECT_EQ(attributesOf(answer), attributesOf(served.reply)) << "exactly the visit's result";
    EXPECT_EQ(served.visits("ArrayController"), 1u);
    // The visitor must be handed this very object. As the class has several bases, a pointer to
    // one of them could hold a different address, so the check compares against the controller
    // pointer.
    EXPECT_EQ(served.objects, std::vector<const void *>{controller.get()});

    // From the operation's side: its device visit calls Perform.
    Core::OperationReturn viaOperation = served.visit(static_cast<Core::Device &>(*controller));
    EXPECT_EQ(attributesOf(viaOperation), attributesOf(served.reply));
    // The count rises from 1 to 2, showing that the route through the operation ended in the same
    // controller visit.
    EXPECT_EQ(served.visits("ArrayController"), 2u);

    // Of an operation serving two classes, only the controller's visit runs.
    Probe<Schema::PhysicalDrive, ArrayController> both;
    // Only the drive's reply is a failure, so dispatching to the wrong visit would turn the
    // success expected below into a failure.
    both.replies["PhysicalDrive"] = Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    Core::OperationReturn dispatched = controller->Perform(&both);
    EXPECT_TRUE(dispatched.isSuccess());
    EXPECT_EQ(both.visits("ArrayController"), 1u);
    EXPECT_EQ(both.visits("PhysicalDrive"), 0u);
}

TEST(ArrayControllerTest, OFAActiveFollowsTheControllersActivationState) {
    // The inactive states are the closed list: a missing status and the five named ones. Any other
    // text counts as active, including the unknown status and a value the class has never heard
    // of. Delaying is still inactive, while pending is already active.
    const TextRow rows[] = {
        {nullptr, false},
        {Ids::ATTR_VALUE_OFA_STATUS_NOT_RUNNING, false},
        {Ids::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_FAILED, false},
        {Ids::ATTR_VALUE_OFA_STATUS_NOT_RUNNING_LAST_ATTEMPT_ABORTED, false},
        {Ids::ATTR_VALUE_OFA_STATUS_NOT_ENABLED, false},
        {Ids::ATTR_VALUE_OFA_STATUS_INITIATE_DELAYING, false},
        {Ids::ATTR_VALUE_OFA_STATUS_INITIATE_PENDING, true},
        {Ids::ATTR_VALUE_OFA_STATUS_FLUSHING, true},
        {Ids::ATTR_VALUE_OFA_STATUS_UNKNOWN, true},
        {"SOMETHING_ELSE", true},
    };
    expectByAttribute(Ids::ATTR_NAME_OFA_STATUS, rows,
                      [](const Core::DevicePtr &c) { return ArrayController::isOFAActive(c); });
    // Without a controller there is no activation to wait for, so null gives the same answer as a
    // missing status.
    EXPECT_FALSE(ArrayController::isOFAActive(Core::DevicePtr()));
}

TEST(ArrayControllerTest, BackedCachePercentRoundsDownToAMultipleOfFive) {
    struct Row {
        const char *name;
        const char *total;     // null: absent
        const char *nonBacked; // null: absent
        uint32_t policy;
        bool noBatteryCache;
        double expected;
    };
    // The share is (total - non-backed) / total, cut down to a step of five: (1000 - 7) / 1000 is
    // 99.3 percent and gives 95, and 49 of 1000 is 4.9 percent and gives 0. Policy 0 gives 100
    // without looking at the sizes, and policy 2 does so only with the no-battery cache enabled. A
    // zero total would divide by zero, and a non-backed size above the total would make the
    // difference negative; both give 0.
    const Row rows[] = {
        {"99.3 rounds down to 95", "1000", "7", 1, false, 95.0},
        {"all backed", "1000", "0", 1, false, 100.0},
        {"non-backed absent", "2048", nullptr, 1, false, 100.0},
        {"half backed", "1000", "500", 1, false, 50.0},
        {"4.9 rounds down to 0", "1000", "951", 1, false, 0.0},
        {"nothing backed", "1000", "1000", 1, false, 0.0},
        {"policy 0 whatever the sizes", "1000", "7", 0, false, 100.0},
        {"policy 0 without sizes", nullptr, nullptr, 0, false, 100.0},
        {"policy 2 with no-battery cache", "1000", "7", 2, true, 100.0},
        {"policy 2 without it", "1000", "7", 2, false, 95.0},
        {"policy 1 ignores the no-battery cache", "1000", "7", 1, true, 95.0},
        {"no total: no share", nullptr, "7", 1, false, 0.0},
        {"total 0: no share", "0", "0", 1, false, 0.0},
        {"non-backed above the total: no share", "100", "200", 1, false, 0.0},
    };
    for (const Row &row : rows) {
        Common::shared_ptr<ArrayController> controller = newArrayController("1");
        // A null entry leaves the attribute unset, which differs from "0" in meaning: a missing
        // non-backed size counts as nothing unbacked and gives 100, whereas a missing total gives
        // 0.
        if (row.total != nullptr)
            setText(*controller, Ids::ATTR_NAME_CACHE_SIZE_TOTAL, row.total);
        if (row.nonBacked != nullptr)
            setText(*controller, Ids::ATTR_NAME_CACHE_SIZE_TOTAL_NON_BBBWC, row.nonBacked);
        if (row.noBatteryCache)
            setText(*controller, "ATTR_NAME_NO_BATTERY_WRITE_CACHE",
                    "ATTR_VALUE_NO_BATTERY_WRITE_CACHE_ENABLED");
        EXPECT_DOUBLE_EQ(ArrayController::backedCachePercent(controller, row.policy), row.expected)
            << row.name;
    }
    // Policy 1 is used because it needs the sizes, and a null controller has none to offer.
    EXPECT_DOUBLE_EQ(ArrayController::backedCachePercent(Core::DevicePtr(), 1), 0.0);
}

TEST(ArrayControllerTest, SpecialOOBModelsAreOneFamilyAndTwoModels) {
    // The M models match by prefix, so M16 belongs to the family. E1 and E2 must match exactly:
    // E12 starts with E1 and is still refused, as is the bare E.
    const TextRow rows[] = {
        {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M", true},
        {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_M16", true},
        {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E1", true},
        {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E2", true},
        {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E12", false},
        {"ATTR_VALUE_CONTROLLER_NAME_KARBISTO_E", false},
        {"ATTR_VALUE_CONTROLLER_NAME_GENERIC_JOSKAR", false},
        {"", false},
        {nullptr, false},
    };
    expectByAttribute(Ids::ATTR_NAME_CONTROLLER_NAME, rows, [](const Core::DevicePtr &c) {
        return ArrayController::isSpecialOOBModel(c);
    });
    EXPECT_FALSE(ArrayController::isSpecialOOBModel(Core::DevicePtr()));
}

TEST(ArrayControllerTest, AllRaidRpiSupportIsTheAttributesTrueValue) {
    // Only the exact true value counts as support; a missing attribute, an empty text and the
    // explicit false value all mean no.
    const TextRow rows[] = {{nullptr, false},
                            {Ids::ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_TRUE, true},
                            {Ids::ATTR_VALUE_ALL_RAID_RPI_SUPPORTED_FALSE, false},
                            {"", false}};
    // This query is a member function, unlike the static ones above, so the callback takes the
    // concrete controller type and there is no null case to test.
    expectByAttribute(
        Ids::ATTR_NAME_ALL_RAID_RPI_SUPPORTED, rows,
        [](const Common::shared_ptr<ArrayController> &c) { return c->isAllRaidRpiSupported(); });
}
