// The report's two lookups that follow the device tree's changes instead of
// walking it for every question: the search below a device (findFirstBelow,
// the finder's answer from a kept index) and the progress count (countTree,
// countDevices kept per device). Each is compared with the walk it stands
// for after every kind of change.

#include "reportgenerator.h"
#include "reportpresentation.h"

#include "LIBOSTRAPLN/reportframetestsupport.h"

#include "cloneableinherit.h"
#include "devicecomposite.h"
#include "devicefinder.h"
#include "interfacekoralmod.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace ChangesIds = Interface::KORALMod::Device;
using FrameTest::TYPE_AC;
using FrameTest::TYPE_CAGE;
using FrameTest::TYPE_ENCLOSURE;
using FrameTest::TYPE_FAILED;
using FrameTest::TYPE_HBA;
using FrameTest::TYPE_LD;
using FrameTest::TYPE_PD;
using FrameTest::TYPE_ROOT;

// The three names are used both for setting attributes and as keys of the criteria, so a search
// and the device it should find share the same spelling.
const char *const CHANGES_NUMBER = "ATTR_NAME_DEVICE_NUMBER";
const char *const CHANGES_DRIVE_NUMBER = "ATTR_NAME_DRIVE_NUMBER";
const char *const CHANGES_SERIAL = "ATTR_NAME_SERIAL_NUMBER";

// A device with a type and a unique id whose deleted mark the test sets,
// and which counts the walks through its children list.
class ChangesDevice
    : public Common::CloneableInherit<Core::DeviceComposite, Core::DevicePtr, ChangesDevice> {
public:
    // An empty type leaves the type attribute out altogether instead of setting it to an empty
    // text. The id is kept twice: m_id stays as given, while the attribute can be overwritten
    // later, which the count test does to rename a controller.
    ChangesDevice(const std::string &type, const std::string &id) : m_id(id) {
        if (!type.empty())
            addAttribute(
                Core::AttributePair(ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(type)));
        addAttribute(
            Core::AttributePair(ChangesIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue(id)));
    }
    std::string BuildUniqueId() override { return m_id; }
    // Identity rests on m_id and not on the attribute, so a device whose unique id attribute is
    // changed is still the same device here. A device of another class fails the cast and is never
    // the same.
    bool IsSameDevice(const Core::Device *other) override {
        const ChangesDevice *same = dynamic_cast<const ChangesDevice *>(other);
        return same != nullptr && same->m_id == m_id;
    }
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn();
    }
    // Each call adds one, so a walk that opens the list of every device once, leaves included,
    // adds as many as there are devices. The base class still supplies the iterator.
    Core::DeviceList::iterator ChildrenBegin() override {
        ++walks;
        return Core::DeviceComposite::ChildrenBegin();
    }
    void markDeleted(bool deleted) { setDeletedMark(deleted); }

    // Shared by all the devices of all the tests, so a test that reads it has to set it to zero
    // first.
    static inline long walks = 0;

private:
    std::string m_id;
};

typedef Common::shared_ptr<ChangesDevice> ChangesPtr;

ChangesPtr changesDevice(const std::string &type, const std::string &id) {
    return ChangesPtr(new ChangesDevice(type, id));
}

// Returns the child so that a tree can be built in one chain of initialisers. A refused add is
// reported as a failure, but the child is returned all the same.
ChangesPtr changesUnder(const Core::DevicePtr &parent, const ChangesPtr &child) {
    EXPECT_TRUE(parent->AddDevice(child));
    return child;
}

// Also used to replace a value: the tests set the same name again and expect the old value to be
// gone.
void changesSet(const Core::DevicePtr &device, const std::string &name,
                const Core::AttributeValue &value) {
    device->addAttribute(Core::AttributePair(name, value));
}

Core::AttributeMap
changesCriteria(std::initializer_list<std::pair<const char *, Core::AttributeValue>> criteria) {
    Core::AttributeMap map;
    // A name given twice keeps its last value, and the map orders the criteria by its own key
    // order, not as they were written.
    for (const auto &criterion : criteria)
        map[criterion.first] = criterion.second;
    return map;
}

// What the finder's walk finds.
Core::DevicePtr changesWalk(const Core::DevicePtr &start, const Core::AttributeMap &criteria) {
    // The finder is made anew for each question, so nothing is carried over from an earlier state
    // of the tree and its answer can serve as the reference.
    Core::DeviceFinder finder(start);
    for (Core::AttributeMap::const_iterator it = criteria.begin(); it != criteria.end(); ++it)
        finder.addCriterion(*it);
    return finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
}

std::string changesIdOf(const Core::DevicePtr &device) {
    // A search without a result becomes a text as well, so two empty answers compare equal and a
    // null pointer is never followed.
    return device.isNull() ? std::string("(none)") : device->UniqueId();
}

// holder
//   R (module root)
//     A1 (controller): N1 (enclosure): P1 (number "5", serial "S1")
//                      P2 (number 5 as a number), P3 (number "6", empty serial),
//                      L1 (logical drive 5)
//     A2 (controller): P4 (number "5"), L2 (logical drive 1)
//     H1 (adapter): X1 (number "5")
struct ChangesTree {
    // Members are initialised in the order they are declared and each one needs its parent above
    // it, so the lines cannot be reordered freely. The order is also that of the children lists,
    // and so decides which of several matches comes first.
    ChangesPtr holder = changesDevice("HOLDER", "holder");
    ChangesPtr root = changesUnder(holder, changesDevice(TYPE_ROOT, "R"));
    ChangesPtr a1 = changesUnder(root, changesDevice(TYPE_AC, "A1"));
    ChangesPtr n1 = changesUnder(a1, changesDevice(TYPE_ENCLOSURE, "N1"));
    ChangesPtr p1 = changesUnder(n1, changesDevice(TYPE_PD, "P1"));
    ChangesPtr p2 = changesUnder(a1, changesDevice(TYPE_PD, "P2"));
    ChangesPtr p3 = changesUnder(a1, changesDevice(TYPE_PD, "P3"));
    ChangesPtr l1 = changesUnder(a1, changesDevice(TYPE_LD, "L1"));
    ChangesPtr a2 = changesUnder(root, changesDevice(TYPE_AC, "A2"));
    ChangesPtr p4 = changesUnder(a2, changesDevice(TYPE_PD, "P4"));
    ChangesPtr l2 = changesUnder(a2, changesDevice(TYPE_LD, "L2"));
    ChangesPtr h1 = changesUnder(root, changesDevice(TYPE_HBA, "H1"));
    ChangesPtr x1 = changesUnder(h1, changesDevice(TYPE_PD, "X1"));

    ChangesTree() {
        changesSet(p1, CHANGES_NUMBER, Core::AttributeValue("5"));
        changesSet(p1, CHANGES_SERIAL, Core::AttributeValue("S1"));
        // P1 holds its number as text and P2 as a number. The tests ask for uint16_t(5) and expect
        // P1, so a match has to work across the two kinds of value.
        changesSet(p2, CHANGES_NUMBER, Core::AttributeValue(uint16_t(5)));
        changesSet(p3, CHANGES_NUMBER, Core::AttributeValue("6"));
        changesSet(p3, CHANGES_SERIAL, Core::AttributeValue(""));
        changesSet(l1, CHANGES_DRIVE_NUMBER, Core::AttributeValue(uint16_t(5)));
        changesSet(p4, CHANGES_NUMBER, Core::AttributeValue("5"));
        changesSet(l2, CHANGES_DRIVE_NUMBER, Core::AttributeValue(uint16_t(1)));
        changesSet(x1, CHANGES_NUMBER, Core::AttributeValue("5"));
    }
};

const std::vector<Core::AttributeMap> &changesQuestions() {
    // Built once and read by position: the tests take number 5 from index 0 and logical drive 5
    // from index 3, so new questions belong behind those. The last one has no criteria at all.
    static const std::vector<Core::AttributeMap> questions = {
        changesCriteria({{CHANGES_NUMBER, Core::AttributeValue(uint16_t(5))}}),
        changesCriteria({{CHANGES_NUMBER, Core::AttributeValue("5")}}),
        changesCriteria({{CHANGES_NUMBER, Core::AttributeValue("6")}}),
        changesCriteria({{ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_LD)},
                         {CHANGES_DRIVE_NUMBER, Core::AttributeValue(uint16_t(5))}}),
        changesCriteria({{ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_PD)},
                         {CHANGES_NUMBER, Core::AttributeValue("5")}}),
        changesCriteria({{ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_PD)}}),
        // An empty text still needs the attribute.
        changesCriteria({{CHANGES_SERIAL, Core::AttributeValue("")}}),
        changesCriteria({{ChangesIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue("P4")}}),
        changesCriteria({{"ATTR_NAME_NOBODY", Core::AttributeValue("5")}}),
        Core::AttributeMap(),
    };
    return questions;
}

// Every question from every start answered as the walk answers it.
void changesExpectTheWalksAnswers(const std::vector<Core::DevicePtr> &starts, const char *step) {
    // The starts are held by pointer, so a device that a step has removed is still asked, now as
    // the top of its own detached subtree.
    for (const Core::DevicePtr &start : starts) {
        size_t question = 0;
        for (const Core::AttributeMap &criteria : changesQuestions()) {
            EXPECT_EQ(changesIdOf(changesWalk(start, criteria)),
                      changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(start, criteria)))
                << step << ": from " << changesIdOf(start) << ", question " << question;
            ++question;
        }
    }
}

// Two devices match: the first in walking order wins (P1 deep in the
// enclosure before its controller's own P2), and only below the start; after
// each change the answers are the walk's again.
TEST(TreeChanges, SearchesBelowADeviceAnswerAsTheWalk) {
    ChangesTree tree;
    const std::vector<Core::DevicePtr> starts = {tree.holder, tree.root, tree.a1, tree.n1,
                                                 tree.p2,     tree.a2,   tree.h1, tree.l2};
    const Core::AttributeMap five = changesQuestions()[0];
    const Core::AttributeMap logicalFive = changesQuestions()[3];
    EXPECT_EQ("P1", changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(tree.root, five)));
    // The start itself belongs to the search: P2 has no children and is its own answer.
    EXPECT_EQ("P2", changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(tree.p2, five)));
    // P1 comes earlier in the whole tree but lies outside A2, so an answer kept for the whole tree
    // must still be narrowed to the start's subtree.
    EXPECT_EQ("P4", changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(tree.a2, five)));
    // Both criteria must hold on one device. L2 is a logical drive too, but with number 1, and P1
    // has the 5 under another attribute.
    EXPECT_EQ("L1", changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(tree.root, logicalFive)));
    EXPECT_EQ("(none)", changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(tree.l2, five)));
    // A null start is a valid question and finds nothing.
    EXPECT_EQ("(none)", changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(Core::DevicePtr(), five)));
    changesExpectTheWalksAnswers(starts, "as built");

    // Filled by the step that adds P5 and used again by the step that moves it, so it has to live
    // outside the lambdas, which capture it by reference.
    ChangesPtr moved;
    // The steps build on each other and must run in this order. For example, P1 without its number
    // leaves P2 first; P2 changed to "7" leaves P3, which got "5" one step before; marking N1
    // deleted hides P1 inside it and gives P3 again.
    const struct {
        const char *step;
        std::function<void()> change;
        const char *fromRoot; // the answer to "number 5" from the root
    } steps[] = {
        {"the first match loses its number", [&] { tree.p1->removeAttribute(CHANGES_NUMBER); },
         "P2"},
        {"a later device gets it as text",
         [&] { changesSet(tree.p3, CHANGES_NUMBER, Core::AttributeValue("5")); }, "P2"},
        {"the winner's number changes",
         [&] { changesSet(tree.p2, CHANGES_NUMBER, Core::AttributeValue("7")); }, "P3"},
        {"an earlier device gets it back",
         [&] { changesSet(tree.p1, CHANGES_NUMBER, Core::AttributeValue(uint16_t(5))); }, "P1"},
        {"its enclosure marked deleted", [&] { tree.n1->markDeleted(true); }, "P3"},
        {"the whole first controller deleted", [&] { tree.a1->markDeleted(true); }, "P4"},
        {"both marks cleared",
         [&] {
             // Both marks have to go: with N1 still marked, P1 would stay hidden and the answer
             // would be P3.
             tree.a1->markDeleted(false);
             tree.n1->markDeleted(false);
         },
         "P1"},
        {"the enclosure removed", [&] { tree.a1->RemoveDevice(tree.n1); }, "P3"},
        {"a drive added to the second controller, before the adapter's in walking order",
         [&] {
             // P5 goes to the end of A2's list, behind P4 and L2 but ahead of X1, since A2
             // precedes H1. P3 and P4 lose their numbers so that P5 is the first match left.
             moved = changesUnder(tree.a2, changesDevice(TYPE_PD, "P5"));
             changesSet(moved, CHANGES_NUMBER, Core::AttributeValue("5"));
             tree.p3->removeAttribute(CHANGES_NUMBER);
             tree.p4->removeAttribute(CHANGES_NUMBER);
         },
         "P5"},
        {"a type changed",
         [&] { changesSet(tree.l1, ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_PD)); },
         "P5"},
        {"the drive moved to the first controller",
         [&] {
             // The device survives between the two calls because moved still owns it. Were it not
             // added again, the answer from the root would be X1.
             tree.a2->RemoveDevice(moved);
             tree.a1->AddDevice(moved);
         },
         "P5"},
        {"the second controller's subtree goes", [&] { tree.root->RemoveDevice(tree.a2); }, "P5"},
    };
    for (const auto &step : steps) {
        // The questions of the step before have already been answered on the old tree, so an
        // answer kept from then and not renewed would show up here.
        step.change();
        EXPECT_EQ(step.fromRoot, changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(tree.root, five)))
            << step.step;
        changesExpectTheWalksAnswers(starts, step.step);
    }
}

// The questions are answered without walking the tree again while only
// devices' attributes change; a changed children list has it walked once.
TEST(TreeChanges, SearchesWalkTheTreeOnlyAfterItsListsChange) {
    ChangesTree tree;
    const Core::AttributeMap five = changesQuestions()[0];
    // The first question may walk the tree to build what is kept; the counter is cleared only
    // after it.
    OSTRAPLN_PRIVATE::findFirstBelow(tree.a1, five);
    ChangesDevice::walks = 0;
    for (int i = 0; i < 20; ++i) {
        // The value alternates between "5" and "6", starting from the "6" of the built tree, so
        // every round really changes the attribute.
        changesSet(tree.p3, CHANGES_NUMBER, Core::AttributeValue(i % 2 == 0 ? "5" : "6"));
        // The question without criteria is skipped, so the zero expected below covers only
        // questions with at least one criterion.
        for (const Core::AttributeMap &criteria : changesQuestions())
            if (!criteria.empty())
                OSTRAPLN_PRIVATE::findFirstBelow(tree.a1, criteria);
    }
    EXPECT_EQ(0, ChangesDevice::walks);
    // The new drive goes below A2 while the next question starts at A1. The counter is not cleared
    // in between, so adding the drive must not count as a walk either.
    changesUnder(tree.a2, changesDevice(TYPE_PD, "P5"));
    OSTRAPLN_PRIVATE::findFirstBelow(tree.a1, five);
    OSTRAPLN_PRIVATE::findFirstBelow(tree.a2, five);
    // A1 and what is below it are only six devices. Fourteen means that the first question walked
    // everything from the holder down and the second, from A2, needed no walk of its own.
    EXPECT_EQ(14, ChangesDevice::walks) << "one walk of the thirteen devices and the new one";
}

// The count of the whole tree after each change equals a fresh walk's, for
// an empty selection and one that leaves a top-level controller out; the
// selection and the module root's type decide which controllers are top
// level.
TEST(TreeChanges, TheCountFollowsEveryChangeThatMovesADeviceInOrOut) {
    ChangesTree tree;
    const char *const selections[] = {"", "A1", "A2,F1"};
    // Each selection has its own generator that lives through all the steps, so a count kept from
    // an earlier step would be noticed if a change did not reach it.
    std::vector<std::unique_ptr<OSTRAPLN_PRIVATE::CReportGenerator>> generators;
    for (size_t i = 0; i < 3; ++i)
        generators.emplace_back(new OSTRAPLN_PRIVATE::CReportGenerator);
    // Both are created inside a step and changed or given children by later ones.
    ChangesPtr failed;
    ChangesPtr extra;
    const struct {
        const char *step;
        std::function<void()> change;
        // Both figures count from the root: whole with an empty selection, a1 with the selection
        // "A1". As built these are 11 and 8, because A2, P4 and L2 drop out when only A1 is
        // selected, while H1, which is not in the selection either, costs nothing.
        uint32_t whole, a1;
    } steps[] = {
        {"as built", [] {}, 11, 8},
        {"a drive added deep down",
         [&] { extra = changesUnder(tree.n1, changesDevice(TYPE_PD, "P6")); }, 12, 9},
        {"its type made one the report leaves out",
         [&] { changesSet(extra, ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_CAGE)); },
         11, 8},
        {"and back",
         [&] { changesSet(extra, ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_PD)); }, 12,
         9},
        {"a failed controller added (top level wherever it is)",
         [&] { failed = changesUnder(tree.root, changesDevice(TYPE_FAILED, "F1")); }, 13, 9},
        {"a drive below it", [&] { changesUnder(failed, changesDevice(TYPE_PD, "F1:P")); }, 14, 9},
        {"the second controller renamed into the selection",
         [&] { changesSet(tree.a2, ChangesIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue("A1")); },
         14, 12},
        {"and out again",
         [&] { changesSet(tree.a2, ChangesIds::ATTR_NAME_UNIQUE_ID, Core::AttributeValue("A2")); },
         14, 9},
        {"the root no longer the module root: its controllers are not top level",
         [&] { changesSet(tree.root, ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue("OTHER")); },
         14, 12},
        {"the root's type back",
         [&] {
             // A2 is a top-level controller again and not selected, so its three devices leave the
             // second figure, which falls from 12 to 9. The first stays at 14, as an empty
             // selection leaves no controller out.
             changesSet(tree.root, ChangesIds::ATTR_NAME_TYPE, Core::AttributeValue(TYPE_ROOT));
         },
         14, 9},
        {"a drive removed", [&] { tree.a1->RemoveDevice(tree.p2); }, 13, 8},
        {"a deleted mark (marked devices count)", [&] { tree.p3->markDeleted(true); }, 13, 8},
        {"the enclosure with its drives removed", [&] { tree.a1->RemoveDevice(tree.n1); }, 10, 5},
        {"the second controller removed", [&] { tree.root->RemoveDevice(tree.a2); }, 7, 5},
    };
    for (const auto &step : steps) {
        step.change();
        for (size_t i = 0; i < 3; ++i) {
            // countDevices gives the figure of a fresh walk and countTree the one that is kept;
            // they must agree from the root and, below, from a device inside the tree.
            EXPECT_EQ(generators[i]->countDevices(tree.root, selections[i]),
                      generators[i]->countTree(tree.root, selections[i]))
                << step.step << ", selection " << selections[i];
            EXPECT_EQ(generators[i]->countDevices(tree.a1, selections[i]),
                      generators[i]->countTree(tree.a1, selections[i]))
                << step.step << ", from A1";
            // The result is not needed. The call makes the root, not A1, the last start this
            // generator was asked about before the next change.
            generators[i]->countTree(tree.root, selections[i]);
        }
        // Fixed numbers as well, since the comparisons above would also pass if both ways of
        // counting were wrong in the same manner.
        EXPECT_EQ(step.whole, generators[0]->countTree(tree.root, "")) << step.step;
        EXPECT_EQ(step.a1, generators[1]->countTree(tree.root, "A1")) << step.step;
    }
}

// Random changes of a larger tree (attributes of every kind the two lookups
// read, deleted marks, devices added, removed and moved), each followed by
// questions from random starts and the counts of three selections.
TEST(TreeChanges, RandomChangesKeepBothLookupsEqualToTheWalks) {
    // The fixed seed makes a build repeat the same changes, so a failing step can be run again.
    // Some calls draw twice in one argument list, and the compiler chooses the order of those
    // draws, so another compiler may get other changes.
    std::mt19937 random(20240305);
    // Gives 0 to n - 1; n must not be zero.
    auto pick = [&random](size_t n) { return size_t(random() % n); };
    ChangesPtr holder = changesDevice("HOLDER", "holder");
    ChangesPtr root = changesUnder(holder, changesDevice(TYPE_ROOT, "R"));
    // The root stays at index 0 and nothing is ever taken out of the list. Removed devices
    // therefore remain alive and can still be changed, searched from, given children or put back.
    std::vector<ChangesPtr> devices = {root};
    const char *const types[] = {TYPE_AC,  TYPE_PD,     TYPE_LD,  TYPE_ENCLOSURE,
                                 TYPE_HBA, TYPE_FAILED, TYPE_CAGE};
    const char *const names[] = {CHANGES_NUMBER, ChangesIds::ATTR_NAME_TYPE,
                                 ChangesIds::ATTR_NAME_UNIQUE_ID, CHANGES_SERIAL};
    // One pool of texts for all the attributes, so that a type can become "5" and a unique id
    // "A1", which is also one of the selections.
    const char *const texts[] = {"5", "6", "A1", "A2", "", TYPE_PD, TYPE_AC};
    // With n drawn from three, a third of the values are the number 5 and the others one of the
    // seven texts, among them "5", so both kinds of the same value meet.
    auto value = [&](size_t n) {
        return n == 0 ? Core::AttributeValue(uint16_t(5)) : Core::AttributeValue(texts[pick(7)]);
    };
    int made = 0;
    // The parent may be any device made so far, even a drive or one that is out of the tree. The
    // running number keeps the ids apart, and the first forty devices include the D3 of the third
    // selection.
    auto addDevice = [&] {
        ChangesPtr parent = devices[pick(devices.size())];
        ChangesPtr child = changesDevice(types[pick(7)], "D" + std::to_string(made++));
        if (pick(2) == 0)
            changesSet(child, CHANGES_NUMBER, value(pick(3)));
        parent->AddDevice(child);
        devices.push_back(child);
    };
    for (int i = 0; i < 40; ++i)
        addDevice();
    const char *const selections[] = {"", "A1", "D3,A2"};
    OSTRAPLN_PRIVATE::CReportGenerator generators[3];

    for (int step = 0; step < 400; ++step) {
        // Index 0 is passed over, so the root is never removed, marked or renamed by these cases;
        // only its type changes, in the default case.
        ChangesPtr device = devices[1 + pick(devices.size() - 1)];
        switch (pick(7)) {
        case 0:
        case 1:
            changesSet(device, names[pick(4)], value(pick(3)));
            break;
        case 2:
            device->removeAttribute(names[pick(4)]);
            break;
        case 3:
            // Two times out of three the mark is set, otherwise it is cleared, so hidden subtrees
            // also come back.
            device->markDeleted(pick(3) != 0);
            break;
        case 4:
            addDevice();
            break;
        case 5:
            // (A parent that was taken out itself gives no pointer to it.)
            if (!device->GetParent().isNull()) {
                // The list still owns the device after this, so it can be added elsewhere. In half
                // the cases it stays out, together with everything below it.
                device->GetParent()->RemoveDevice(device);
                if (pick(2) == 0) {
                    // Moved: into a device that is not inside it.
                    ChangesPtr target = devices[pick(devices.size())];
                    // Climbs from the target to the top and looks for the device on the way, the
                    // target itself included. Adding a device below itself would close a ring, and
                    // a walk through it would not end.
                    bool inside = false;
                    for (Core::DevicePtr up = target; !up.isNull() && !inside;
                         up = up->HasParent() ? up->GetParent() : Core::DevicePtr())
                        inside = up.get() == device.get();
                    if (!inside)
                        target->AddDevice(device);
                }
            }
            break;
        default:
            // One time in four the root stops being the module root, which changes which
            // controllers the selections can leave out.
            changesSet(root, ChangesIds::ATTR_NAME_TYPE,
                       Core::AttributeValue(pick(4) == 0 ? "OTHER" : TYPE_ROOT));
            break;
        }
        const std::string label = "step " + std::to_string(step);
        // The first question always starts at the root; the other five start anywhere, devices
        // outside the tree included.
        for (int question = 0; question < 6; ++question) {
            const Core::DevicePtr start = question == 0
                                              ? Core::DevicePtr(root)
                                              : Core::DevicePtr(devices[pick(devices.size())]);
            Core::AttributeMap criteria;
            // One or two criteria. If the same name is drawn twice the second value replaces the
            // first, so the map is never empty but may hold just one.
            for (size_t n = 1 + pick(2); n > 0; --n)
                criteria[names[pick(4)]] = value(pick(3));
            // Stops at the first difference, because the following steps would run on from the
            // same state and only repeat it.
            ASSERT_EQ(changesIdOf(changesWalk(start, criteria)),
                      changesIdOf(OSTRAPLN_PRIVATE::findFirstBelow(start, criteria)))
                << label << " from " << changesIdOf(start);
        }
        for (size_t i = 0; i < 3; ++i)
            ASSERT_EQ(generators[i].countDevices(root, selections[i]),
                      generators[i].countTree(root, selections[i]))
                << label << ", selection " << selections[i];
    }
}

} // namespace
