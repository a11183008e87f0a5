// The devices' change stamps and change order: which stamps a change moves,
// that each lies between the readings taken around it, and that the order of
// a device's children follows their latest change.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "interfacekoralmod.h"
#include "standins.h"
#include "testutil/freshprocess.h"

namespace {

namespace StampIds = Interface::KORALMod::Device;
using Core::DevicePtr;
using Standin::Tree;

Core::AttributePair stampText(const std::string &name, const std::string &value) {
    return Core::AttributePair(name, Core::AttributeValue(value));
}

struct Stamps {
    unsigned long long state, children, subtree;
};

Stamps stampsOf(const Core::Device &device) {
    return Stamps{device.StateChangedAt(), device.ChildrenChangedAt(), device.SubtreeChangedAt()};
}

// The children in change order, latest first, by unique id.
std::vector<std::string> changeOrder(Core::Device &device) {
    std::vector<std::string> ids;
    for (Core::Device *child = device.LatestChangedChild(); child != nullptr;
         child = child->EarlierChangedSibling())
        ids.push_back(child->UniqueId());
    return ids;
}

// The change order holds every child once, latest subtree change first.
void expectOrderHoldsTheList(Core::Device &device, const char *step) {
    std::multiset<const Core::Device *> listed;
    for (Core::DeviceList::iterator it = device.ChildrenBegin(); it != device.ChildrenEnd(); ++it)
        listed.insert(it->get());
    std::multiset<const Core::Device *> ordered;
    unsigned long long previous = ~0ull;
    for (Core::Device *child = device.LatestChangedChild(); child != nullptr;
         child = child->EarlierChangedSibling()) {
        ordered.insert(child);
        EXPECT_LE(child->SubtreeChangedAt(), previous) << step;
        EXPECT_LE(child->SubtreeChangedAt(), device.SubtreeChangedAt()) << step;
        previous = child->SubtreeChangedAt();
    }
    EXPECT_EQ(listed, ordered) << step;
}

// Each step names the devices whose state, children list and subtree stamps
// move (by position in the tree: root, c1, c2, d1a, d1b, d2a); a moved stamp
// lies after the reading before the step and at the reading after it.
TEST(ChangeStamps, EachChangeStampsItsDeviceAndTheSubtreesAboveIt) {
    Tree tree;
    const std::vector<Core::Device *> devices = {tree.root.get(), tree.c1.get(), tree.d1a.get(),
                                                 tree.d1b.get(),  tree.c2.get(), tree.d2a.get()};
    const char *const names[] = {"root", "c1", "d1a", "d1b", "c2", "d2a"};
    typedef std::set<std::string> Moved;
    const struct {
        const char *step;
        std::function<void()> act;
        Moved state, children, subtree;
    } steps[] = {
        {"a drive's attribute added",
         [&] { tree.d1a->addAttribute(stampText("ATTR_NAME_X", "1")); },
         {"d1a"},
         {},
         {"d1a", "c1", "root"}},
        {"an attribute removed",
         [&] { tree.d2a->removeAttribute("ATTR_NAME_X"); },
         {"d2a"},
         {},
         {"d2a", "c2", "root"}},
        {"a writable position handed out",
         [&] { tree.c2->attributesBegin(); },
         {"c2"},
         {},
         {"c2", "root"}},
        {"the store cleared", [&] { tree.root->clearAttributes(); }, {"root"}, {}, {"root"}},
        {"a deleted mark set",
         [&] { tree.d1b->markDeleted(true); },
         {"d1b"},
         {},
         {"d1b", "c1", "root"}},
        {"the same mark again", [&] { tree.d1b->markDeleted(true); }, {}, {}, {}},
        {"the mark cleared",
         [&] { tree.d1b->markDeleted(false); },
         {"d1b"},
         {},
         {"d1b", "c1", "root"}},
        {"a drive added",
         [&] { tree.c2->AddDevice(DevicePtr(new Standin::Drive("b"))); },
         {},
         {"c2"},
         {"c2", "root"}},
        {"a drive merged",
         [&] { tree.c1->AddDevice(DevicePtr(new Standin::Drive("a"))); },
         {"d1a"},
         {},
         {"d1a", "c1", "root"}},
        {"a drive removed",
         [&] { tree.c1->RemoveDevice(tree.d1b); },
         {},
         {"c1"},
         {"d1b", "c1", "root"}},
        {"reads and walks",
         [&] {
             std::string scratch;
             tree.c1->getAttributeText(StampIds::ATTR_NAME_TYPE, scratch);
             tree.d1a->hasAttribute("ATTR_NAME_X");
             for (Core::DeviceList::iterator it = tree.root->ChildrenBegin();
                  it != tree.root->ChildrenEnd(); ++it)
                 (*it)->IsValid();
         },
         {},
         {},
         {}},
    };
    for (const auto &step : steps) {
        std::vector<Stamps> before;
        for (Core::Device *device : devices)
            before.push_back(stampsOf(*device));
        const unsigned long long readingBefore = Core::deviceTreeChanges();
        step.act();
        const unsigned long long readingAfter = Core::deviceTreeChanges();
        for (size_t i = 0; i < devices.size(); ++i) {
            const Stamps after = stampsOf(*devices[i]);
            const struct {
                const char *kind;
                unsigned long long was, is;
                const Moved &expected;
            } kinds[] = {{"state", before[i].state, after.state, step.state},
                         {"children", before[i].children, after.children, step.children},
                         {"subtree", before[i].subtree, after.subtree, step.subtree}};
            for (const auto &kind : kinds) {
                const bool moved = kind.was != kind.is;
                EXPECT_EQ(kind.expected.count(names[i]) == 1, moved)
                    << step.step << ": " << names[i] << " " << kind.kind;
                if (moved) {
                    EXPECT_LT(readingBefore, kind.is) << step.step << ": " << names[i];
                    EXPECT_LE(kind.is, readingAfter) << step.step << ": " << names[i];
                }
            }
            EXPECT_LE(after.state, after.subtree) << step.step << ": " << names[i];
            EXPECT_LE(after.children, after.subtree) << step.step << ": " << names[i];
        }
        for (Core::Device *device :
             std::vector<Core::Device *>{tree.root.get(), tree.c1.get(), tree.c2.get()})
            expectOrderHoldsTheList(*device, step.step);
    }
}

// The children come latest change first; a new child is the latest, a
// removed one leaves the order, and a child that outlives its parent has no
// order to go to.
TEST(ChangeStamps, TheChangeOrderFollowsTheLatestChangeBelowEachChild) {
    Tree tree;
    const std::string c1 = tree.c1->UniqueId(), c2 = tree.c2->UniqueId();
    const std::string d1a = tree.d1a->UniqueId(), d1b = tree.d1b->UniqueId();
    EXPECT_EQ((std::vector<std::string>{c2, c1}), changeOrder(*tree.root)) << "as added";
    EXPECT_EQ((std::vector<std::string>{d1b, d1a}), changeOrder(*tree.c1));

    tree.d1a->addAttribute(stampText("ATTR_NAME_X", "1"));
    EXPECT_EQ((std::vector<std::string>{d1a, d1b}), changeOrder(*tree.c1));
    EXPECT_EQ((std::vector<std::string>{c1, c2}), changeOrder(*tree.root))
        << "a grandchild moved it";
    tree.d2a->addAttribute(stampText("ATTR_NAME_X", "1"));
    EXPECT_EQ((std::vector<std::string>{c2, c1}), changeOrder(*tree.root));

    Common::shared_ptr<Standin::Drive> added(new Standin::Drive("c"));
    tree.c1->AddDevice(added);
    EXPECT_EQ((std::vector<std::string>{added->UniqueId(), d1a, d1b}), changeOrder(*tree.c1));
    tree.c1->RemoveDevice(tree.d1a);
    EXPECT_EQ((std::vector<std::string>{added->UniqueId(), d1b}), changeOrder(*tree.c1));
    EXPECT_EQ(nullptr, tree.d1a->EarlierChangedSibling());
    // Changed after its removal, it stamps itself alone.
    const unsigned long long c1Subtree = tree.c1->SubtreeChangedAt();
    tree.d1a->addAttribute(stampText("ATTR_NAME_X", "2"));
    EXPECT_EQ(c1Subtree, tree.c1->SubtreeChangedAt());
    EXPECT_EQ(tree.d1a->StateChangedAt(), tree.d1a->SubtreeChangedAt());

    // The drives outlive their controller: their changes reach nobody.
    Common::shared_ptr<Standin::Drive> kept = tree.d2a;
    const unsigned long long rootSubtree = tree.root->SubtreeChangedAt();
    {
        DevicePtr c2Kept = tree.c2;
        tree.root->RemoveDevice(c2Kept);
        tree.c2 = Common::shared_ptr<Standin::Controller>();
    }
    EXPECT_LT(rootSubtree, tree.root->SubtreeChangedAt()) << "the removal itself";
    const unsigned long long afterRemoval = tree.root->SubtreeChangedAt();
    kept->addAttribute(stampText("ATTR_NAME_X", "3"));
    EXPECT_EQ(afterRemoval, tree.root->SubtreeChangedAt());
    EXPECT_EQ(nullptr, kept->EarlierChangedSibling());
    for (Core::Device *device : std::vector<Core::Device *>{tree.root.get(), tree.c1.get()})
        expectOrderHoldsTheList(*device, "at the end");
}

// A device made now has every stamp above a reading taken before, also a
// copy: a new object where a destroyed one was is never taken for it.
TEST(ChangeStamps, ANewDeviceIsStampedAtItsConstruction) {
    Tree tree;
    const unsigned long long before = Core::deviceTreeChanges();
    DevicePtr drive(new Standin::Drive("n"));
    DevicePtr copy = Core::Device::CloneTree(tree.root);
    for (const DevicePtr &device : std::vector<DevicePtr>{drive, copy}) {
        EXPECT_LT(before, device->StateChangedAt());
        EXPECT_LT(before, device->ChildrenChangedAt());
        EXPECT_LT(before, device->SubtreeChangedAt());
    }
    EXPECT_TRUE(copy->ChangeOrderHoldsAllChildren());
    expectOrderHoldsTheList(*copy, "a copied tree");
}

// An empty entry, or one object twice, leaves the order short of the list; an
// object listed twice keeps its place until its last entry goes.
TEST(ChangeStamps, ListsTheOrderDoesNotHoldAreMarked) {
    Tree tree;
    EXPECT_TRUE(tree.c1->ChangeOrderHoldsAllChildren());
    tree.c1->AppendChild(DevicePtr());
    EXPECT_FALSE(tree.c1->ChangeOrderHoldsAllChildren()) << "an empty entry";

    EXPECT_TRUE(tree.c2->ChangeOrderHoldsAllChildren());
    tree.c2->AppendChild(tree.d2a);
    EXPECT_FALSE(tree.c2->ChangeOrderHoldsAllChildren()) << "one object twice";
    tree.c2->EraseChild(tree.d2a);
    unsigned long long before = tree.c2->SubtreeChangedAt();
    tree.d2a->addAttribute(stampText("ATTR_NAME_X", "1"));
    EXPECT_LT(before, tree.c2->SubtreeChangedAt()) << "still listed once";
    EXPECT_EQ(tree.d2a.get(), tree.c2->LatestChangedChild());
    tree.c2->EraseChild(tree.d2a);
    before = tree.c2->SubtreeChangedAt();
    tree.d2a->addAttribute(stampText("ATTR_NAME_X", "2"));
    EXPECT_EQ(before, tree.c2->SubtreeChangedAt()) << "no longer listed";
    EXPECT_EQ(nullptr, tree.c2->LatestChangedChild());
    EXPECT_TRUE(Core::Device::ChangeStampsExact());
}

// One object in two lists: its changes reach one owner only, so the stamps
// are no longer exact anywhere (process-wide, hence a process of its own).
TEST(ChangeStamps, AnObjectInTwoListsEndsTheirExactness) {
    TestUtil::inFreshProcess([] {
        Tree tree;
        EXPECT_TRUE(Core::Device::ChangeStampsExact());
        tree.c2->AppendChild(tree.d1a);
        EXPECT_FALSE(Core::Device::ChangeStampsExact());
    });
}

} // namespace
