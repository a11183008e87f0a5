#include "device.h"
#include "devicecomposite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "deviceassociation.h"
#include "devicefactory.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "outputstream.h"
#include "scriptdiscover.h"
#include "testutil/freshprocess.h"
#include "testutil/tempdir.h"

namespace {

namespace Ids = Interface::KORALMod::Device;
using Core::DevicePtr;
using Script::Controller;
using Script::Drive;
using Script::Probe;
using Script::Root;
using Standin::TestComposite;

class DeviceTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Script::clearRegistries();
        Script::journal().clear();
        Interface::KORALMod::m_enableDebugXMLFile = false;
        census = Standin::Census::live;
    }
    void TearDown() override {
        Script::clearRegistries();
        Interface::KORALMod::m_enableDebugXMLFile = false;
    }
    int census = 0;
};

TestComposite *composite(const DevicePtr &device) {
    return dynamic_cast<TestComposite *>(device.get());
}

Core::AttributePair text(const std::string &name, const std::string &value) {
    return Core::AttributePair(name, Core::AttributeValue(value));
}

std::vector<Core::Device *> treeChildren(Core::Device &device) {
    std::vector<Core::Device *> out;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        out.push_back(it->get());
    return out;
}

DevicePtr treeChildAt(Core::Device &device, unsigned index) {
    Core::DeviceList::iterator it = device.ChildrenBegin();
    for (unsigned i = 0; i < index && it != device.ChildrenEnd(); ++i)
        ++it;
    return it == device.ChildrenEnd() ? DevicePtr() : *it;
}

template <typename It> unsigned treeCount(It first, It last) {
    unsigned n = 0;
    for (; first != last; ++first)
        ++n;
    return n;
}

// One line per device, pre-order: depth, every attribute, and the counts of
// operations, unavailable records and associations.
void describe(Core::Device &device, int depth, std::vector<std::string> &lines) {
    std::string line = std::to_string(depth);
    for (Core::AttributeSource::iterator it = device.attributesBegin();
         it != device.attributesEnd(); ++it)
        line += " " + it->first + "=" + it->second.text();
    line += " ops=" + std::to_string(treeCount(device.OperationsBegin(), device.OperationsEnd()));
    line += " unavailable=" + std::to_string(treeCount(device.UnavailableOperationsBegin(),
                                                       device.UnavailableOperationsEnd()));
    line += " associations=" +
            std::to_string(treeCount(device.AssociationsBegin(), device.AssociationsEnd()));
    lines.push_back(line);
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        describe(**it, depth + 1, lines);
}

std::vector<std::string> describe(Core::Device &device) {
    std::vector<std::string> lines;
    describe(device, 0, lines);
    return lines;
}

TEST_F(DeviceTreeTest, AddDeviceAttachesANewDeviceLast) {
    for (bool share : {true, false}) {
        DevicePtr root = Root::make();
        root->AddDevice(DevicePtr(new Controller("1")));
        Common::shared_ptr<Controller> fresh(new Controller("2"));
        fresh->setShareParentMutex(share);
        fresh->markDeleted(true);
        TestComposite::Mutex *ownLock = fresh->mutex();

        EXPECT_TRUE(root->AddDevice(fresh)) << share;
        EXPECT_EQ(fresh.get(), treeChildren(*root).back()) << share;
        EXPECT_EQ(root.get(), fresh->parentLink()) << share;
        EXPECT_TRUE(fresh->IsValid()) << share;
        EXPECT_EQ(root->UniqueId() + "/C:2", fresh->getAttributeAsString(Ids::ATTR_NAME_UNIQUE_ID))
            << share;
        EXPECT_EQ(share ? composite(root)->mutex() : ownLock, fresh->mutex()) << share;
    }

    // No device; a device without children keeps nothing but still learns
    // its parent and id.
    DevicePtr root = Root::make();
    EXPECT_FALSE(root->AddDevice(DevicePtr()));
    class Leaf : public Core::Device {
    public:
        std::string BuildUniqueId() override {
            return m_parent != nullptr ? m_parent->UniqueId() + "/LEAF" : "LEAF";
        }
        DevicePtr Clone() override { return DevicePtr(new Leaf(*this)); }
        Core::OperationReturn Perform(Core::VisitorDevice *) override {
            return Core::OperationReturn();
        }
    };
    Common::shared_ptr<Leaf> leaf(new Leaf);
    DevicePtr orphan(new Drive("x"));
    EXPECT_FALSE(leaf->AddDevice(orphan));
    EXPECT_EQ(leaf->ChildrenBegin(), leaf->ChildrenEnd());
    EXPECT_TRUE(orphan->HasParent());
    EXPECT_EQ("LEAF/D:x", orphan->getAttributeAsString(Ids::ATTR_NAME_UNIQUE_ID));
}

TEST_F(DeviceTreeTest, AddDeviceMergesIntoTheChildItMatches) {
    DevicePtr root = Root::make();
    Common::shared_ptr<Controller> c1(new Controller("1")), c2(new Controller("2", "old cache")),
        c3(new Controller("3"));
    root->AddDevice(c1);
    root->AddDevice(c2);
    root->AddDevice(c3);
    c2->addAttribute(text("ATTR_NAME_FIRMWARE", "1.0"));
    c2->addAttribute(text("ATTR_NAME_LOCAL", "kept"));
    c2->addAttribute(text(Ids::ATTR_NAME_UNIQUE_ID, "stale"));
    c2->markDeleted(true);
    Common::shared_ptr<Drive> grandchild(new Drive("a"));
    c2->AddDevice(grandchild);

    Common::shared_ptr<Controller> fresh(new Controller("2", "new cache"));
    fresh->addAttribute(text("ATTR_NAME_FIRMWARE", "2.0"));
    fresh->addAttribute(text("ATTR_NAME_SERIAL", "S1"));
    EXPECT_FALSE(root->AddDevice(fresh));

    EXPECT_EQ((std::vector<Core::Device *>{c1.get(), c2.get(), c3.get()}), treeChildren(*root));
    EXPECT_EQ((std::vector<Core::Device *>{fresh.get()}), c2->updatedFrom);
    EXPECT_EQ("new cache", c2->cache());
    EXPECT_EQ("2.0", c2->getAttributeAsString("ATTR_NAME_FIRMWARE"));
    EXPECT_EQ("S1", c2->getAttributeAsString("ATTR_NAME_SERIAL"));
    EXPECT_EQ("kept", c2->getAttributeAsString("ATTR_NAME_LOCAL"));
    EXPECT_EQ(c2->UniqueId(), c2->getAttributeAsString(Ids::ATTR_NAME_UNIQUE_ID));
    EXPECT_TRUE(c2->IsValid());
    EXPECT_EQ((std::vector<Core::Device *>{grandchild.get()}), treeChildren(*c2));
    EXPECT_EQ(composite(root)->mutex(), c2->mutex());
    EXPECT_FALSE(fresh->HasParent());
    EXPECT_TRUE(c1->updatedFrom.empty());
    EXPECT_TRUE(c3->updatedFrom.empty());

    // Handing in a child again merges it into itself: nothing copied, no
    // UpdateFrom, the id rewritten.
    c2->updatedFrom.clear();
    c2->addAttribute(text(Ids::ATTR_NAME_UNIQUE_ID, "stale"));
    EXPECT_FALSE(root->AddDevice(c2));
    EXPECT_TRUE(c2->updatedFrom.empty());
    EXPECT_EQ(3u, treeChildren(*root).size());
    EXPECT_EQ(c2->UniqueId(), c2->getAttributeAsString(Ids::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ("2.0", c2->getAttributeAsString("ATTR_NAME_FIRMWARE"));
}

TEST_F(DeviceTreeTest, TheFirstOfTwoMatchingChildrenIsMergedInto) {
    DevicePtr root = Root::make();
    Common::shared_ptr<Controller> first(new Controller("1")), second(new Controller("1"));
    root->AppendChild(first);
    root->AppendChild(second);
    EXPECT_FALSE(root->AddDevice(DevicePtr(new Controller("1"))));
    EXPECT_EQ(1u, first->updatedFrom.size());
    EXPECT_TRUE(second->updatedFrom.empty());
}

// A child that gives a twin key, as the storage drives do: the key is the
// slot, and two devices are the same when slot and serial agree (one key,
// two devices, as drives of one identity text with different keys are).
class KeyedDrive : public Common::CloneableInherit<TestComposite, Core::DevicePtr, KeyedDrive> {
public:
    KeyedDrive(const std::string &slot, const std::string &serial)
        : m_slot(slot), m_serial(serial) {}
    KeyedDrive(const KeyedDrive &other) = default;

    std::string BuildUniqueId() override { return nestedId("/K:", m_slot + "." + m_serial); }
    bool IsSameDevice(const Core::Device *other) override {
        const KeyedDrive *drive = dynamic_cast<const KeyedDrive *>(other);
        return drive != nullptr && drive->m_slot == m_slot && drive->m_serial == m_serial;
    }
    std::string TwinKey() const override { return "slot:" + m_slot; }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }

    int merged = 0;
    void UpdateFrom(DevicePtr) override { ++merged; }

private:
    std::string m_slot, m_serial;
};

// The twin a fresh device is merged into is the one the walk over the
// children finds first, with the keyed lookup: after removals, with a key
// whose kept child is not the twin, and once two children share a key (the
// list is walked from then on), unkeyed children among them.
TEST_F(DeviceTreeTest, KeyedTwinsAreTheOnesTheWalkFinds) {
    DevicePtr root = Root::make();
    std::vector<Common::shared_ptr<KeyedDrive>> drives;
    for (const char *slot : {"1", "2", "3"}) {
        drives.push_back(Common::shared_ptr<KeyedDrive>(new KeyedDrive(slot, "S")));
        EXPECT_TRUE(root->AddDevice(drives.back()));
    }
    root->AddDevice(DevicePtr(new Controller("c")));
    EXPECT_FALSE(root->AddDevice(DevicePtr(new KeyedDrive("2", "S"))));
    EXPECT_EQ(1, drives[1]->merged);
    EXPECT_EQ(drives[1].get(), root->SharedChild(drives[1].get()).get());
    EXPECT_EQ(drives[1].get(), drives[1]->GetSharedThis().get());

    // Slot 3 removed: a fresh one is new and is found afterwards.
    root->RemoveDevice(drives[2]);
    EXPECT_TRUE(root->SharedChild(drives[2].get()).isNull());
    Common::shared_ptr<KeyedDrive> again(new KeyedDrive("3", "S"));
    EXPECT_TRUE(root->AddDevice(again));
    EXPECT_FALSE(root->AddDevice(DevicePtr(new KeyedDrive("3", "S"))));
    EXPECT_EQ(1, again->merged);

    // Slot 2 kept, another serial: no twin, a new child last.
    Common::shared_ptr<KeyedDrive> other(new KeyedDrive("2", "T"));
    EXPECT_TRUE(root->AddDevice(other));
    EXPECT_EQ(other.get(), treeChildAt(*root, 4).get());
    EXPECT_EQ(1, drives[1]->merged);

    // Now two children with key slot:2: the second is still found for its
    // serial, and the first for its own.
    EXPECT_FALSE(root->AddDevice(DevicePtr(new KeyedDrive("2", "T"))));
    EXPECT_EQ(1, other->merged);
    EXPECT_FALSE(root->AddDevice(DevicePtr(new KeyedDrive("2", "S"))));
    EXPECT_EQ(2, drives[1]->merged);
    EXPECT_FALSE(root->AddDevice(DevicePtr(new Controller("c"))));
    EXPECT_EQ(5u, treeChildren(*root).size());
}

TEST_F(DeviceTreeTest, RemoveDeviceTakesTheWholeSubtree) {
    {
        DevicePtr root = Root::make();
        Common::shared_ptr<Controller> c1(new Controller("1")), c2(new Controller("2"));
        Common::shared_ptr<Drive> a(new Drive("a")), b(new Drive("b"));
        root->AddDevice(c1);
        root->AddDevice(c2);
        c1->AddDevice(a);
        c1->AddDevice(b);

        Core::DeviceList::iterator after = root->RemoveDevice(c1);
        ASSERT_NE(root->ChildrenEnd(), after);
        EXPECT_EQ(c2.get(), after->get());
        EXPECT_EQ((std::vector<Core::Device *>{c2.get()}), treeChildren(*root));
        EXPECT_FALSE(c1->HasParent());
        EXPECT_TRUE(c1->IsValid()); // the caller marks, not RemoveDevice
        EXPECT_EQ(c1->ChildrenBegin(), c1->ChildrenEnd());
        for (Drive *grandchild : {a.get(), b.get()}) {
            EXPECT_FALSE(grandchild->IsValid());
            EXPECT_FALSE(grandchild->HasParent());
        }

        // Not a child: the list stays, the device is still detached and emptied.
        Common::shared_ptr<Controller> stranger(new Controller("9"));
        Common::shared_ptr<Drive> strangerChild(new Drive("z"));
        stranger->AddDevice(strangerChild);
        EXPECT_EQ(root->ChildrenEnd(), root->RemoveDevice(stranger));
        EXPECT_EQ((std::vector<Core::Device *>{c2.get()}), treeChildren(*root));
        EXPECT_EQ(stranger->ChildrenBegin(), stranger->ChildrenEnd());
        EXPECT_FALSE(strangerChild->IsValid());
        EXPECT_EQ(root->ChildrenEnd(), root->RemoveDevice(DevicePtr()));
    }
    EXPECT_EQ(census, Standin::Census::live);
}

// Associations among the removed devices do not keep them alive; an
// association of a device still in the tree does, until it goes.
TEST_F(DeviceTreeTest, RemovedSubtreesAreFreedDespiteTheirOwnAssociations) {
    DevicePtr root = Root::make();
    Common::shared_ptr<Drive> outside(new Drive("o"));
    root->AddDevice(outside);
    Controller *controllerObject = new Controller("1");
    {
        DevicePtr controller(controllerObject);
        DevicePtr drive(new Drive("a"));
        root->AddDevice(controller);
        controller->AddDevice(drive);
        Core::DeviceAssociationOperation::linkDevices("ASSOCIATION_DRIVE", controller, drive);
        Core::DeviceAssociationOperation::linkDevices("ASSOCIATION_CONTROLLER", drive, controller);
        Core::DeviceAssociationOperation::linkDevices("ASSOCIATION_PEER", outside, controller);
        Core::DeviceAssociationOperation::linkDevices("ASSOCIATION_PEER", controller, outside);
        root->RemoveDevice(controller);
    }
    // Held by the outside drive's association only.
    EXPECT_EQ(census + 3, Standin::Census::live);
    EXPECT_FALSE(controllerObject->HasAssociation("ASSOCIATION_DRIVE"));
    outside->RemoveAssociation(std::string("ASSOCIATION_PEER"));
    EXPECT_EQ(census + 2, Standin::Census::live);
}

TEST_F(DeviceTreeTest, CloneTreeCopiesShapeAndAttributesOnly) {
    // A re-enumerated source, so that it has operations and associations.
    Common::shared_ptr<Script::ScriptDiscover> discover(new Script::ScriptDiscover);
    Common::shared_ptr<Probe> read(new Probe("OPERATION_READ", 0, 15));
    Common::shared_ptr<Probe> refused(new Probe("OPERATION_REFUSED", 0, 15));
    refused->refuse = [](Core::Device *) { return true; };
    Script::enable<Root>(discover);
    Script::enable<Controller>(discover);
    Script::enable<Controller>(read);
    Script::enable<Controller>(refused);
    Script::enable<Controller>(Core::DeviceOperationPtr(new Script::LinkDrives));
    DevicePtr source = Root::make();
    const std::string r = source->UniqueId();
    Script::Child c1{Script::Child::CONTROLLER, "1", {{"ATTR_NAME_MODEL", "M1"}}, ""};
    Script::Child c2{Script::Child::CONTROLLER, "2", {}, ""};
    Script::Child a{Script::Child::DRIVE, "a", {{"ATTR_NAME_SIZE", "100"}}, ""};
    Script::Child b{Script::Child::DRIVE, "b", {}, ""};
    discover->script[r] = {c1, c2};
    discover->script[r + "/C:1"] = {a, b};
    discover->script[r + "/C:2"] = {a};
    Core::Device::ReenumeratePredicate defaults;
    source->Reenumerate(defaults);
    discover->made.clear();
    // Controller 2 keeps a lock of its own in the source.
    DevicePtr sourceC2 = treeChildAt(*source, 1);
    composite(sourceC2)->setShareParentMutex(false);

    const std::vector<std::string> before = describe(*source);
    DevicePtr copy = Core::Device::CloneTree(source);
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(before, describe(*source)); // the source is unchanged

    std::vector<std::string> expected = before;
    for (std::string &line : expected) {
        line = line.substr(0, line.find(" ops="));
        line += " ops=0 unavailable=0 associations=0";
    }
    EXPECT_EQ(expected, describe(*copy));

    // Parent links point into the copy; every device that shares its
    // parent's lock runs under the copy root's lock (grandchildren too); one
    // that does not keeps its own, and its children share that one.
    TestComposite *copyRoot = composite(copy);
    EXPECT_NE(composite(source)->mutex(), copyRoot->mutex());
    DevicePtr copyC1 = treeChildAt(*copy, 0), copyC2 = treeChildAt(*copy, 1);
    EXPECT_EQ(copy.get(), composite(copyC1)->parentLink());
    EXPECT_EQ(copyC1.get(), composite(treeChildAt(*copyC1, 1))->parentLink());
    EXPECT_EQ(copyRoot->mutex(), composite(copyC1)->mutex());
    EXPECT_EQ(copyRoot->mutex(), composite(treeChildAt(*copyC1, 0))->mutex());
    EXPECT_EQ(copyRoot->mutex(), composite(treeChildAt(*copyC1, 1))->mutex());
    EXPECT_NE(copyRoot->mutex(), composite(copyC2)->mutex());
    EXPECT_EQ(composite(copyC2)->mutex(), composite(treeChildAt(*copyC2, 0))->mutex());
    EXPECT_NE(treeChildAt(*source, 0).get(), copyC1.get());

    // The copy can be re-enumerated on its own.
    copy->Reenumerate(defaults);
    EXPECT_TRUE(copyC1->HasAssociation("ASSOCIATION_DRIVE"));
    EXPECT_EQ(before, describe(*source));
    discover->made.clear();
}

TEST_F(DeviceTreeTest, CloneTreeOfNothingIsNothing) {
    EXPECT_TRUE(Core::Device::CloneTree(DevicePtr()).isNull());
    class Uncopyable : public Core::DeviceComposite {
    public:
        std::string BuildUniqueId() override { return "U"; }
        DevicePtr Clone() override { return DevicePtr(); }
        Core::OperationReturn Perform(Core::VisitorDevice *) override {
            return Core::OperationReturn();
        }
    };
    DevicePtr root = Root::make();
    root->AddDevice(DevicePtr(new Uncopyable));
    root->AddDevice(DevicePtr(new Drive("a")));
    EXPECT_TRUE(Core::Device::CloneTree(treeChildAt(*root, 0)).isNull());
    // A child that cannot be copied is left out of the copy.
    DevicePtr copy = Core::Device::CloneTree(root);
    ASSERT_EQ(1u, treeChildren(*copy).size());
    EXPECT_EQ(root->UniqueId() + "/D:a", treeChildren(*copy).front()->UniqueId());
}

Core::Device *makeRoot() { return new Root; }

// The process-wide root is made once per process and kept: one test, in a
// process of its own, so that the other tests never meet that root.
TEST_F(DeviceTreeTest, TheFactoryMakesAndRefreshesTheRootOnce) {
    TestUtil::inFreshProcess([&] {
        Core::DeviceFactory factory;
        EXPECT_TRUE(factory.pRoot().isNull()); // nothing installed yet
        EXPECT_TRUE(Core::DeviceFactory::existingRoot().isNull());

        Common::shared_ptr<Probe> read(new Probe("OPERATION_READ", 0, 15));
        Common::shared_ptr<Probe> discover(new Probe("OPERATION_DISCOVER", 2, 7));
        Script::enable<Root>(read);
        Script::enable<Root>(discover);
        Core::DeviceFactory::setRootMaker(&makeRoot);

        DevicePtr first = Core::DeviceFactory().pRoot();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(2, read->runs);     // refreshed: top-down and bottom-up
        EXPECT_EQ(0, discover->runs); // a refresh discovers nothing
        EXPECT_TRUE(first->HasOperation("OPERATION_DISCOVER"));
        DevicePtr second = Core::DeviceFactory().pRoot();
        EXPECT_EQ(first.get(), second.get());
        EXPECT_EQ(2, read->runs);
        EXPECT_EQ(first.get(), Core::DeviceFactory::existingRoot().get());

        // With the debug XML switched on, a re-enumeration of any tree writes the
        // factory's tree.
        const std::string folder = TestUtil::madeTemporaryFolder("devicetree_xml_XXXXXX");
        ASSERT_FALSE(folder.empty());
        char previous[4096] = {0};
        ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
        ASSERT_EQ(0, chdir(folder.c_str()));
        first->AddDevice(DevicePtr(new Controller("7")));
        DevicePtr other = Root::make();
        other->AddDevice(DevicePtr(new Controller("8")));
        Interface::KORALMod::m_enableDebugXMLFile = true;
        treeChildAt(*other, 0)->Refresh();
        Interface::KORALMod::m_enableDebugXMLFile = false;
        const std::string path = Common::applicationName() + ".xml";
        std::ifstream in(path);
        std::stringstream xml;
        xml << in.rdbuf();
        EXPECT_NE(std::string::npos, xml.str().find(first->UniqueId() + "/C:7")) << xml.str();
        EXPECT_EQ(std::string::npos, xml.str().find(other->UniqueId() + "/C:8")) << xml.str();
        std::remove(path.c_str());
        ASSERT_EQ(0, chdir(previous));
        rmdir(folder.c_str());
    });
}

// Every change to a device's store or to a children list moves the tree's
// change count; reads, walks and changes to stores that are not a device's
// (operation results, verdicts, copies of a device's store) leave it.
TEST_F(DeviceTreeTest, TreeChangesCountEveryChangeOfADeviceAndNothingElse) {
    DevicePtr root = Root::make();
    DevicePtr controller(new Controller("1"));
    root->AddDevice(controller);
    Core::AttributeSource plain;
    const struct {
        const char *step;
        std::function<void()> act;
        bool counts;
    } steps[] = {
        {"read", [&] { controller->getAttributeAsString(Ids::ATTR_NAME_TYPE); }, false},
        {"read in place",
         [&] {
             std::string scratch;
             controller->getAttributeText(Ids::ATTR_NAME_TYPE, scratch);
         },
         false},
        {"walk",
         [&] {
             treeChildren(*root);
             const Core::AttributeSource &store = *controller;
             for (auto it = store.attributesBegin(); it != store.attributesEnd(); ++it)
                 it->second.text();
         },
         false},
        {"a plain store changed", [&] { plain.addAttribute(text("ATTR_NAME_X", "1")); }, false},
        {"a copy of a device's store changed",
         [&] {
             Core::AttributeSource copy(*controller);
             copy.addAttribute(text(Ids::ATTR_NAME_TYPE, "OTHER"));
             copy.clearAttributes();
         },
         false},
        {"add", [&] { controller->addAttribute(text("ATTR_NAME_X", "1")); }, true},
        {"remove", [&] { controller->removeAttribute("ATTR_NAME_X"); }, true},
        {"assign", [&] { *static_cast<Core::AttributeSource *>(controller.get()) = plain; }, true},
        {"writable position", [&] { controller->attributesBegin(); }, true},
        {"clear", [&] { controller->clearAttributes(); }, true},
        {"device added", [&] { controller->AddDevice(DevicePtr(new Drive("a"))); }, true},
        {"device merged", [&] { controller->AddDevice(DevicePtr(new Drive("a"))); }, true},
        {"device removed", [&] { controller->RemoveDevice(treeChildAt(*controller, 0)); }, true},
        {"tree copied", [&] { Core::Device::CloneTree(root); }, true},
    };
    for (const auto &step : steps) {
        const unsigned long long before = Core::deviceTreeChanges();
        step.act();
        EXPECT_EQ(step.counts, Core::deviceTreeChanges() != before) << step.step;
    }
}

} // namespace
