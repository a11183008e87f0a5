#include "device.h"
#include "devicecomposite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "debuglog.h"
#include "deviceassociation.h"
#include "interfacekoralmod.h"
#include "koralversion.h"
#include "outputstream.h"
#include "standins.h"
#include "testutil/recordedlist.h"

namespace {

namespace Result = Interface::KORALMod::OperationReturn;
namespace Reason = Interface::KORALMod::UnavailableOperationReason;
using StandinController = Standin::Controller;
using StandinDrive = Standin::Drive;
using Standin::ProbeOperation;
using StandinRoot = Standin::Root;
using Standin::Tree;

// A device without children: the Core::Device defaults.
class Leaf : public Core::Device {
public:
    std::string BuildUniqueId() override { return "LEAF"; }
    Core::DevicePtr Clone() override { return Core::DevicePtr(new Leaf(*this)); }
    // The visitor is ignored, so an operation performed on this class reports that no visit could
    // be reached.
    Core::OperationReturn Perform(Core::VisitorDevice *) override {
        return Core::OperationReturn(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE);
    }
};

// Debug-log sink recording complete entries with their "[stamp] " removed.
class LogCapture : public Common::OutputStream {
public:
    // Bytes are simply appended, so one entry may arrive in several writes; the splitting into
    // entries waits until lines() is called.
    void write(const char *bytes, const size_t &length) override { m_text.append(bytes, length); }
    // Walks the text from newline to newline and leaves the buffer as it is, so it can be called
    // again and then starts from the first entry. Text after the last newline is left out. A stamp
    // with nothing behind it gives an empty string, while an entry without a stamp is wrapped in a
    // marker so that a comparison with the expected text fails visibly.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        size_t start = 0;
        for (size_t end = m_text.find('\n'); end != std::string::npos;
             end = m_text.find('\n', start)) {
            // The stamp's opening bracket is at index 0, its 19 characters fill 1 to 19, the
            // closing bracket is at 20 and a blank at 21. The length test comes first because a
            // shorter line has no index 20 to look at.
            std::string line = m_text.substr(start, end - start);
            // "[YYYY-MM-DD HH:MM:SS] " is 22 characters.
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

class DeviceTest : public ::testing::Test {
protected:
    // Clears what code outside this fixture may have left in the shared log and profiling state,
    // so that the log comparisons below start from a known point.
    void SetUp() override {
        Common::DebugLog::removeAllSinks();
        Interface::KORALMod::m_enableProfiling = false;
    }
    // Resets the same state again, also after a failed assertion has ended the test body early, so
    // that a sink or an enabled flag does not leak into the next test.
    void TearDown() override {
        Common::DebugLog::removeAllSinks();
        Interface::KORALMod::m_enableProfiling = false;
    }
    // Ownership goes to the shared pointer given to addSink. The returned raw pointer is for
    // reading the text; callers must not delete it or use it once the sinks have been removed.
    LogCapture *captureLog(int mask) {
        LogCapture *capture = new LogCapture;
        Common::DebugLog::addSink(mask, Common::shared_ptr<Common::OutputStream>(capture));
        return capture;
    }
};

// Counts by stepping, which asks no more of an iterator than != and ++. Equal iterators give 0.
template <typename It> unsigned count(It first, It last) {
    unsigned n = 0;
    for (; first != last; ++first)
        ++n;
    return n;
}

// A null member gives an association that has a name but no device, which is how the tests make
// the empty association that AddAssociation refuses.
Core::DeviceAssociationPtr association(const std::string &name, Core::DevicePtr member) {
    Core::DeviceAssociationPtr made(new Core::DeviceAssociation(name));
    if (!member.isNull())
        made->AddDevice(member);
    return made;
}

// Every list is empty, there is no parent, and the flag for sharing the parent's lock starts as
// true. CloneCopiesAttributesAndFlagOnly relies on that last default when it picks false to show
// that the flag is copied.
TEST_F(DeviceTest, NewDevicesAreEmptyDetachedAndValid) {
    Common::shared_ptr<StandinController> composite(new StandinController("1"));
    EXPECT_TRUE(composite->OperationsBegin() == composite->OperationsEnd());
    EXPECT_TRUE(composite->UnavailableOperationsBegin() == composite->UnavailableOperationsEnd());
    EXPECT_TRUE(composite->AssociationsBegin() == composite->AssociationsEnd());
    EXPECT_TRUE(composite->ChildrenBegin() == composite->ChildrenEnd());
    EXPECT_FALSE(composite->HasChild(Core::DevicePtr(new StandinController("1"))));
    // A null handle is a permitted question and is answered with no.
    EXPECT_FALSE(composite->HasChild(Core::DevicePtr()));
    EXPECT_TRUE(composite->IsValid());
    EXPECT_FALSE(composite->HasParent());
    EXPECT_TRUE(composite->GetParent().isNull());
    // A controller gets its shared pointer from its parent's list of children. Without a parent
    // the answer is null, even though the test itself holds a shared pointer to the device.
    EXPECT_TRUE(composite->GetSharedThis().isNull());
    EXPECT_TRUE(composite->IsStaleCandidate());
    EXPECT_TRUE(composite->shareParentMutex());

    // A plain device has no children and keeps none.
    Leaf leaf;
    Core::DevicePtr other(new StandinDrive("x"));
    EXPECT_TRUE(leaf.ChildrenBegin() == leaf.ChildrenEnd());
    EXPECT_FALSE(leaf.AppendChild(other));
    EXPECT_TRUE(leaf.ChildrenBegin() == leaf.ChildrenEnd());
    EXPECT_TRUE(leaf.EraseChild(other) == leaf.ChildrenEnd());
    // The answer is no although the identity test of this class says yes to anything: the list of
    // children is empty, so there is nothing to ask about.
    EXPECT_FALSE(leaf.HasChild(other));
    // The default identity test answers true for anything.
    EXPECT_TRUE(leaf.IsSameDevice(other.get()));
    EXPECT_TRUE(leaf.IsSameDevice(nullptr));
    EXPECT_TRUE(leaf.IsSameDevice(&leaf));
    EXPECT_EQ("LEAF", leaf.UniqueId());
}

TEST_F(DeviceTest, AttachedChildrenShareTheTreeLinksAndLock) {
    Tree tree;
    // The root's id carries a running number, so the newest root has the number instances - 1.
    // This holds as long as no further root has been made since the tree.
    EXPECT_EQ("SR:" + std::to_string(StandinRoot::instances - 1), tree.root->UniqueId());
    // An id is composed from the top down: the root's id, then C:1 for the controller, then a
    // comma and D:b for the drive. With a root numbered 3 the drive reads SR:3C:1,D:b.
    EXPECT_EQ(tree.root->UniqueId() + "C:1,D:b", tree.d1b->UniqueId());
    EXPECT_EQ(tree.d1b->UniqueId(),
              tree.d1b->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID));
    // Comparing the mutex pointers shows that it is one lock object, reached here through two
    // levels, and not several locks that behave alike.
    EXPECT_EQ(tree.rootObject->mutex(), tree.d1b->mutex());
    EXPECT_EQ(tree.rootObject->mutex(), tree.c2->mutex());
    EXPECT_TRUE(tree.d1b->HasParent());
    EXPECT_EQ(tree.c1.get(), tree.d1b->parentLink());

    // GetSharedThis is the parent's entry; GetParent the parent's own.
    const unsigned long long before = tree.c1.useCount();
    Core::DevicePtr self = tree.c1->GetSharedThis();
    EXPECT_EQ(tree.c1.get(), self.get());
    // The count block must be the same one. A second block for the same object would reach zero on
    // its own and delete the device while other handles still refer to it.
    EXPECT_EQ(tree.c1.countBlock(), self.countBlock());
    EXPECT_EQ(before + 1, tree.c1.useCount());
    Core::DevicePtr parent = tree.d1b->GetParent();
    EXPECT_EQ(tree.c1.get(), parent.get());
    Core::DevicePtr root = tree.c1->GetParent();
    EXPECT_EQ(tree.root.get(), root.get());
    // The root has no parent whose list could supply a handle, so it keeps a count of its own and
    // hands out pointers on that.
    EXPECT_EQ(tree.rootObject->selfCount(), root.countBlock());

    // HasChild asks the class's identity test: same class and key.
    EXPECT_TRUE(tree.c1->HasChild(Core::DevicePtr(new StandinDrive("b"))));
    EXPECT_FALSE(tree.c1->HasChild(Core::DevicePtr(new StandinDrive("z"))));
    // The key is right but the class is not: a controller with key b does not match the drive with
    // key b.
    EXPECT_FALSE(tree.c1->HasChild(Core::DevicePtr(new StandinController("b"))));
    EXPECT_TRUE(tree.root->HasChild(Core::DevicePtr(new StandinController("2"))));
}

// Removal goes by object, whereas HasChild goes by class and key. A fresh drive with key a would
// therefore pass HasChild, yet erasing it returns the end and leaves both children in place.
TEST_F(DeviceTest, EraseChildUnlinksOnlyThatObject) {
    Tree tree;
    // An equal but different object is no child.
    Core::DeviceList::iterator end = tree.c1->EraseChild(Core::DevicePtr(new StandinDrive("a")));
    EXPECT_TRUE(end == tree.c1->ChildrenEnd());
    EXPECT_EQ(2u, count(tree.c1->ChildrenBegin(), tree.c1->ChildrenEnd()));

    // The returned iterator stands on the child after the erased one: from a, b, erasing a gives
    // b, and erasing b then gives the end.
    Core::DeviceList::iterator after = tree.c1->EraseChild(tree.d1a);
    ASSERT_TRUE(after != tree.c1->ChildrenEnd());
    EXPECT_EQ(tree.d1b.get(), after->get());
    EXPECT_TRUE(tree.c1->EraseChild(tree.d1b) == tree.c1->ChildrenEnd());
    EXPECT_TRUE(tree.c1->ChildrenBegin() == tree.c1->ChildrenEnd());
}

// Unique ids of the visited devices.
class RecordingVisitor : public Core::VisitorDevice {
public:
    // Overriding the general visit catches each device before any dispatch by class. The returned
    // status is a failure, and the walk still reaches all six devices, so a visit's status does
    // not end it.
    Core::OperationReturn visit(Core::Device &device) override {
        visited.push_back(device.UniqueId());
        return Core::OperationReturn(Result::ATTR_VALUE_STATUS_FAILURE);
    }
    std::vector<std::string> visited;
};

TEST_F(DeviceTest, AcceptVisitsChildrenBeforeTheirParent) {
    Tree tree;
    const std::string r = tree.root->UniqueId();
    // The order is post-order: the drives of the first controller, that controller, the drive of
    // the second, the second controller, and last the root.
    const std::vector<std::string> expected = {r + "C:1,D:a", r + "C:1,D:b", r + "C:1",
                                               r + "C:2,D:a", r + "C:2",     r};
    RecordingVisitor recorder;
    tree.root->Accept(recorder);
    EXPECT_EQ(expected, recorder.visited);

    // Through the default visit: each device dispatches to its class's visit.
    ProbeOperation probe("OPERATION_PROBE");
    tree.root->Accept(probe);
    // The same sequence must appear by the longer way, and the counters must add up to the same
    // six devices: one root, two controllers and three drives.
    EXPECT_EQ(expected, probe.visited);
    EXPECT_EQ(1, probe.visitsRoot);
    EXPECT_EQ(2, probe.visitsController);
    EXPECT_EQ(3, probe.visitsDrive);

    // A subtree alone.
    RecordingVisitor subtree;
    // The walk starts at the device asked and goes down from there; the root and the other
    // controller are not visited.
    tree.c2->Accept(subtree);
    EXPECT_EQ(std::vector<std::string>({r + "C:2,D:a", r + "C:2"}), subtree.visited);
}

// Names are compared in full and the first match in list order wins. Two operations share a name
// here, and the longer third name begins with that shared name, so both a prefix match and a
// search from the back would show up.
TEST_F(DeviceTest, OperationLookupsMatchWholeNamesFirstFirst) {
    Common::shared_ptr<StandinController> device(new StandinController("1"));
    Core::DeviceOperationPtr first(new ProbeOperation("OPERATION_READ"));
    Core::DeviceOperationPtr second(new ProbeOperation("OPERATION_READ"));
    Core::DeviceOperationPtr other(new ProbeOperation("OPERATION_READ_MORE"));
    device->listOperation(first);
    // The second operation stays listed, but a lookup by name does not reach it.
    device->listOperation(second);
    device->listOperation(other);
    device->listUnavailable("OPERATION_WRITE",
                            Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);

    EXPECT_EQ(first.get(), device->GetOperation("OPERATION_READ").get());
    EXPECT_EQ(other.get(), device->GetOperation("OPERATION_READ_MORE").get());
    EXPECT_TRUE(device->HasOperation("OPERATION_READ"));
    EXPECT_FALSE(device->HasOperation("OPERATION_REA"));
    EXPECT_TRUE(device->GetOperation("OPERATION_UNKNOWN").isNull());
    // Unavailable operations are kept in a list of their own, so a name found there is no
    // operation to GetOperation.
    EXPECT_TRUE(device->GetOperation("OPERATION_WRITE").isNull());

    Common::shared_ptr<Core::AttributeSource> record =
        device->GetUnavailableOperation("OPERATION_WRITE");
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE,
              record->getAttributeAsString(Reason::ATTR_NAME_UNAVAILABLE_REASON));
    EXPECT_TRUE(device->HasUnavailableOperation("OPERATION_WRITE"));
    // An available operation has no unavailable record.
    EXPECT_TRUE(device->GetUnavailableOperation("OPERATION_READ").isNull());
    EXPECT_FALSE(device->HasUnavailableOperation("OPERATION_READ"));

    // The lists hold the operations themselves, in order.
    std::vector<Core::DeviceOperation *> listed;
    for (Core::OperationList::iterator it = device->OperationsBegin();
         it != device->OperationsEnd(); ++it)
        listed.push_back(it->get());
    // Raw pointers are compared, not names, since the first two operations could not be told apart
    // by name.
    EXPECT_EQ(std::vector<Core::DeviceOperation *>({first.get(), second.get(), other.get()}),
              listed);
}

// An association list holds at most one entry for a name. Adding checks this by name, whereas
// removal comes in two forms, by object and by name, and they answer differently for a lookalike.
TEST_F(DeviceTest, AssociationsAreReplacedByNameAndNeverKeptEmpty) {
    Tree tree;
    Core::DevicePtr drive = tree.d1a;
    Core::DeviceAssociationPtr data = association("ASSOCIATION_DATA_DRIVE", drive);
    EXPECT_TRUE(tree.c1->AddAssociation(data));
    EXPECT_TRUE(tree.c1->HasAssociation("ASSOCIATION_DATA_DRIVE"));
    EXPECT_EQ(data.get(), tree.c1->GetAssociation("ASSOCIATION_DATA_DRIVE").get());
    EXPECT_TRUE(tree.c1->GetAssociation("ASSOCIATION_SPARE_DRIVE").isNull());

    // The same name replaces.
    Core::DeviceAssociationPtr replacement = association("ASSOCIATION_DATA_DRIVE", tree.d1b);
    EXPECT_TRUE(tree.c1->AddAssociation(replacement));
    ASSERT_TRUE(tree.c1->AssociationsBegin() != tree.c1->AssociationsEnd());
    EXPECT_EQ(replacement.get(), tree.c1->AssociationsBegin()->get());
    // The entry after the first being the end means that exactly one is left, so the replacement
    // was not appended beside the old association.
    EXPECT_TRUE(++tree.c1->AssociationsBegin() == tree.c1->AssociationsEnd());

    // An empty association is refused and removes the one of its name.
    EXPECT_FALSE(tree.c1->AddAssociation(association("ASSOCIATION_DATA_DRIVE", Core::DevicePtr())));
    // The refused call has an effect all the same: the drive association that was listed before it
    // is gone.
    EXPECT_FALSE(tree.c1->HasAssociation("ASSOCIATION_DATA_DRIVE"));
    EXPECT_TRUE(tree.c1->AssociationsBegin() == tree.c1->AssociationsEnd());

    // Removing an association object that is not listed changes nothing.
    EXPECT_TRUE(tree.c1->AddAssociation(association("ASSOCIATION_SPARE_DRIVE", drive)));
    // Same name, same member, but another object. The overload taking an association compares
    // objects and so finds nothing to remove.
    Core::DeviceAssociationPtr lookalike = association("ASSOCIATION_SPARE_DRIVE", drive);
    EXPECT_TRUE(tree.c1->RemoveAssociation(lookalike) == tree.c1->AssociationsEnd());
    EXPECT_TRUE(tree.c1->HasAssociation("ASSOCIATION_SPARE_DRIVE"));
    // The explicit std::string selects the overload that removes by name. An unknown name is
    // ignored.
    tree.c1->RemoveAssociation(std::string("ASSOCIATION_UNKNOWN"));
    EXPECT_TRUE(tree.c1->HasAssociation("ASSOCIATION_SPARE_DRIVE"));
    tree.c1->RemoveAssociation(std::string("ASSOCIATION_SPARE_DRIVE"));
    EXPECT_FALSE(tree.c1->HasAssociation("ASSOCIATION_SPARE_DRIVE"));
}

// Associations are placed on three levels, with two on one controller, so the test can tell
// clearing one device from clearing everything below it.
TEST_F(DeviceTest, RemoveAllAssociationsWalksTheSubtreeOnlyWhenRecursive) {
    Tree tree;
    ASSERT_TRUE(tree.root->AddAssociation(association("ASSOCIATION_A", tree.c1)));
    ASSERT_TRUE(tree.c1->AddAssociation(association("ASSOCIATION_B", tree.d1a)));
    ASSERT_TRUE(tree.c1->AddAssociation(association("ASSOCIATION_C", tree.d1b)));
    ASSERT_TRUE(tree.d2a->AddAssociation(association("ASSOCIATION_D", tree.c2)));

    Core::OperationReturnList results;
    // Without recursion both associations of this controller go, while those of its parent and of
    // a drive under the other controller stay.
    tree.c1->RemoveAllAssociations(results, false);
    EXPECT_TRUE(tree.c1->AssociationsBegin() == tree.c1->AssociationsEnd());
    EXPECT_TRUE(tree.root->HasAssociation("ASSOCIATION_A"));
    EXPECT_TRUE(tree.d2a->HasAssociation("ASSOCIATION_D"));

    // The recursive call starts at the root and has to reach the drive two levels down.
    tree.root->RemoveAllAssociations(results, true);
    EXPECT_FALSE(tree.root->HasAssociation("ASSOCIATION_A"));
    EXPECT_FALSE(tree.d2a->HasAssociation("ASSOCIATION_D"));
    // The list passed to both calls is still empty: clearing these associations adds no result for
    // a device.
    EXPECT_TRUE(results.empty());
}

// The tree has six devices, so the live count goes up by 6. One drive is kept by an outside
// handle; leaving the scope destroys the other five and leaves the live count 1 above the start.
TEST_F(DeviceTest, DestroyingATreeFreesEveryDeviceOnce) {
    const int liveBefore = Standin::Census::live;
    const int destroyedBefore = Standin::Census::destroyed;
    Common::shared_ptr<StandinDrive> survivor;
    {
        Tree tree;
        // An association inside the tree pointing at a device of the tree
        // must not keep the tree alive.
        ASSERT_TRUE(tree.c2->AddAssociation(association("ASSOCIATION_X", tree.c1)));
        // This copy shares the count with the tree's own handle, which is why the drive outlives
        // its controller.
        survivor = tree.d1a;
        EXPECT_EQ(liveBefore + 6, Standin::Census::live);
    }
    // Everything but the survivor is gone; the survivor's parent link was
    // cleared, so asking for the parent is safe.
    EXPECT_EQ(liveBefore + 1, Standin::Census::live);
    EXPECT_EQ(destroyedBefore + 5, Standin::Census::destroyed);
    EXPECT_FALSE(survivor->HasParent());
    EXPECT_TRUE(survivor->GetParent().isNull());
    EXPECT_TRUE(survivor->GetSharedThis().isNull());
    // Dropping the last handle destroys the drive and brings the live count back to where it
    // began.
    survivor = Common::shared_ptr<StandinDrive>();
    EXPECT_EQ(liveBefore, Standin::Census::live);
}

// The original is given something of every kind first: an attribute, a changed flag, an available
// and an unavailable operation, an association and the deleted mark, besides its parent and
// children. Only then does an empty list on the copy show that it was left out.
TEST_F(DeviceTest, CloneCopiesAttributesAndFlagOnly) {
    Tree tree;
    tree.c1->addAttribute(Core::AttributePair("ATTR_NAME_COLOUR", Core::AttributeValue("blue")));
    // False differs from the default, so finding it on the copy shows that the flag was copied and
    // not just initialised.
    tree.c1->setShareParentMutex(false);
    tree.c1->listOperation(Core::DeviceOperationPtr(new ProbeOperation("OPERATION_READ")));
    tree.c1->listUnavailable("OPERATION_WRITE",
                             Reason::ATTR_VALUE_UNAVAILABLE_REASON_NOT_APPLICABLE);
    ASSERT_TRUE(tree.c1->AddAssociation(association("ASSOCIATION_A", tree.d1a)));
    // The mark belongs to this one object; the copy is expected to be valid again.
    tree.c1->markDeleted(true);

    Core::DevicePtr copy = tree.c1->Clone();
    StandinController *typed = dynamic_cast<StandinController *>(copy.get());
    ASSERT_NE(nullptr, typed);
    EXPECT_NE(tree.c1.get(), typed);
    EXPECT_EQ(1u, copy.useCount());
    EXPECT_EQ("blue", copy->getAttributeAsString("ATTR_NAME_COLOUR"));
    EXPECT_EQ(tree.c1->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID),
              copy->getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_UNIQUE_ID));
    EXPECT_FALSE(typed->shareParentMutex());
    // The copy has a lock of its own, so holding the original's lock does not hold up a thread
    // that works on the copy.
    EXPECT_NE(tree.c1->mutex(), typed->mutex());
    EXPECT_FALSE(copy->HasParent());
    EXPECT_TRUE(copy->ChildrenBegin() == copy->ChildrenEnd());
    EXPECT_TRUE(copy->OperationsBegin() == copy->OperationsEnd());
    EXPECT_TRUE(copy->UnavailableOperationsBegin() == copy->UnavailableOperationsEnd());
    EXPECT_TRUE(copy->AssociationsBegin() == copy->AssociationsEnd());
    EXPECT_TRUE(copy->IsValid());
    // Identity is class and key, both of which survive the copy, so the test must answer yes from
    // either side.
    EXPECT_TRUE(copy->IsSameDevice(tree.c1.get()));
    EXPECT_TRUE(tree.c1->IsSameDevice(copy.get()));
    // Detached, its id is composed without the parent.
    EXPECT_EQ("C:1", copy->UniqueId());
}

// Follows two counts side by side, that of a root and that of its clone. Each must belong to one
// object alone, or dropping one root would free or keep the other.
TEST_F(DeviceTest, RootSelfPointerStartsAtZeroAndClonesOwnTheirOwn) {
    const int destroyedBefore = Standin::Census::destroyed;
    StandinRoot *raw = new StandinRoot;
    // The root makes its count block itself, and no handle exists yet, hence 0 and not 1.
    EXPECT_EQ(0u, raw->selfCount()->count);

    // From here on the handle owns the root and the raw pointer is good for comparisons only. Each
    // further GetSharedThis adds one to the same count, and each dropped handle takes one away.
    Core::DevicePtr original = raw->GetSharedThis();
    EXPECT_EQ(raw, original.get());
    EXPECT_EQ(1u, original.useCount());
    Core::DevicePtr again = original->GetSharedThis();
    EXPECT_EQ(original.countBlock(), again.countBlock());
    EXPECT_EQ(2u, original.useCount());
    again = Core::DevicePtr();
    EXPECT_EQ(1u, original.useCount());

    Core::DevicePtr clone = original->Clone();
    ASSERT_FALSE(clone.isNull());
    EXPECT_NE(original.get(), clone.get());
    EXPECT_EQ(1u, clone.useCount());
    // If cloning copied the pointer to the count block, both roots would be counted together and
    // the deletion would hit just one of them.
    EXPECT_NE(original.countBlock(), clone.countBlock());
    // The clone's self pointer yields the clone and shares the clone's count.
    Core::DevicePtr cloneSelf = clone->GetSharedThis();
    EXPECT_EQ(clone.get(), cloneSelf.get());
    EXPECT_EQ(clone.countBlock(), cloneSelf.countBlock());
    EXPECT_EQ(2u, clone.useCount());
    EXPECT_EQ(original->UniqueId(), clone->UniqueId());
    EXPECT_TRUE(clone->IsSameDevice(original.get()));
    EXPECT_TRUE(original->IsSameDevice(clone.get()));
    // Nothing done with the clone may have moved the original's count, so it is still the single
    // handle.
    EXPECT_EQ(1u, original.useCount());
    EXPECT_EQ(original.get(), original->GetSharedThis().get());

    // A child's parent is the root's own pointer.
    Common::shared_ptr<StandinController> child(new StandinController("9"));
    clone->AddDevice(child);
    EXPECT_EQ(clone.countBlock(), child->GetParent().countBlock());

    // Each root goes exactly once, when its last self pointer goes.
    original = Core::DevicePtr();
    // One handle was left on the original, so this is the first destruction.
    EXPECT_EQ(destroyedBefore + 1, Standin::Census::destroyed);
    // The clone has two handles, so dropping one changes nothing; dropping the other below makes
    // it two destructions.
    cloneSelf = Core::DevicePtr();
    EXPECT_EQ(destroyedBefore + 1, Standin::Census::destroyed);
    clone = Core::DevicePtr();
    EXPECT_EQ(destroyedBefore + 2, Standin::Census::destroyed);
    // The child is still held by the test. Its parent link has to be cleared when the parent goes,
    // because it would otherwise point at freed memory.
    EXPECT_FALSE(child->HasParent());
    child = Common::shared_ptr<StandinController>();
    EXPECT_EQ(destroyedBefore + 3, Standin::Census::destroyed);

    // A root that never handed out its pointer frees its count itself.
    delete new StandinRoot;
    // With a count of 0 no handle can trigger the deletion, so a plain delete is right here and
    // has to release the count block as well. This is the fourth object: two roots, the child and
    // this root.
    EXPECT_EQ(destroyedBefore + 4, Standin::Census::destroyed);
}

// Performing an operation.

TEST_F(DeviceTest, PerformOperationRunsTheVisitAndClearsArguments) {
    // A result is the visit's own reply with the device's id and the operation's name added. The
    // arguments are present during the visit and gone afterwards, so they cannot carry over into
    // the next run of the same operation object.
    Tree tree;
    Common::shared_ptr<ProbeOperation> probe(new ProbeOperation("OPERATION_PROBE"));
    probe->reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_SUCCESS);
    probe->reply.addAttribute(Core::AttributePair("ATTR_NAME_EXTRA", Core::AttributeValue("7")));
    probe->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair("ATTR_NAME_X", Core::AttributeValue("1"))));

    Core::OperationReturn result = tree.d1b->PerformOperation(probe);
    EXPECT_EQ(1, probe->visitsDrive);
    // The probe notes its arguments while the visit runs, which makes them checkable although the
    // list itself is already empty by now.
    EXPECT_EQ(std::vector<std::string>({"ATTR_NAME_X=1"}), probe->argumentsSeen);
    EXPECT_TRUE(probe->argumentsBegin() == probe->argumentsEnd());
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ("7", result.getAttributeAsString("ATTR_NAME_EXTRA"));
    EXPECT_EQ(tree.d1b->UniqueId(), result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ("OPERATION_PROBE", result.getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME));
    // The time is added only while profiling is on, and the fixture has switched it off.
    EXPECT_FALSE(result.hasAttribute(Result::ATTR_NAME_PERFORM_TIME));

    // The visit's status stands, whatever it is.
    probe->reply = Core::OperationReturn(Result::ATTR_VALUE_STATUS_ARGUMENT_MISSING);
    result = tree.c1->PerformOperation(probe);
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_ARGUMENT_MISSING,
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    // The reply was replaced as a whole, so an attribute from the first run showing up here would
    // mean that results are carried over.
    EXPECT_FALSE(result.hasAttribute("ATTR_NAME_EXTRA"));
}

// The operation has a visit for drives alone. On the root and on a controller the dispatch finds
// no match and the answer is a status, still labelled with the id and the name.
TEST_F(DeviceTest, PerformOperationWithoutMatchingVisitorIsNotReachable) {
    Tree tree;
    Common::shared_ptr<Standin::DriveOnlyOperation> driveOnly(new Standin::DriveOnlyOperation);
    driveOnly->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair("ATTR_NAME_X", Core::AttributeValue("1"))));
    // A braced list needs one element type, so the controller's handle is converted to the general
    // device handle that the root already has.
    for (Core::DevicePtr device : {tree.root, Core::DevicePtr(tree.c1)}) {
        Core::OperationReturn result = device->PerformOperation(driveOnly);
        EXPECT_EQ(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE,
                  result.getAttributeAsString(Result::ATTR_NAME_STATUS))
            << device->UniqueId();
        EXPECT_EQ(device->UniqueId(), result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
        EXPECT_EQ("OPERATION_DRIVE_ONLY",
                  result.getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME));
        // Arguments are dropped even though no visit ran. They are set once before the loop, so
        // the first pass, on the root, is the one that shows it.
        EXPECT_TRUE(driveOnly->argumentsBegin() == driveOnly->argumentsEnd());
    }
    EXPECT_EQ(0, driveOnly->visits);
    // The failed attempts leave the operation object usable: on a drive the same object is visited
    // once and succeeds.
    EXPECT_TRUE(tree.d2a->PerformOperation(driveOnly).isSuccess());
    EXPECT_EQ(1, driveOnly->visits);
}

// A deleted device answers by itself, without dispatching. The result still says which device and
// which operation it concerns, and the arguments are cleared as after a normal run.
TEST_F(DeviceTest, PerformOperationOnADeletedDeviceDoesNotRunIt) {
    Tree tree;
    LogCapture *log = captureLog(1);
    Common::shared_ptr<ProbeOperation> probe(new ProbeOperation("OPERATION_PROBE"));
    probe->setArgument(Core::DeviceOperation::Argument(
        Core::DeviceOperation::ABSOLUTE_VALUE,
        Core::AttributePair("ATTR_NAME_X", Core::AttributeValue("1"))));
    tree.c2->markDeleted(true);
    EXPECT_FALSE(tree.c2->IsValid());

    Core::OperationReturn result = tree.c2->PerformOperation(probe);
    EXPECT_EQ(0, probe->visitsController);
    EXPECT_TRUE(probe->argumentsBegin() == probe->argumentsEnd());
    // Exactly three attributes: the status, the id and the operation's name.
    EXPECT_EQ(3u, count(result.attributesBegin(), result.attributesEnd()));
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_DEVICE_DELETED,
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ(tree.c2->UniqueId(), result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    EXPECT_EQ("OPERATION_PROBE", result.getAttributeAsString(Result::ATTR_NAME_OPERATION_NAME));

    // No "Performing" line; the failed result is listed in name order.
    const std::vector<std::string> expected = {
        "ATTR_NAME_OPERATION_NAME = OPERATION_PROBE",
        "ATTR_NAME_STATUS = ATTR_VALUE_STATUS_DEVICE_DELETED",
        "ATTR_NAME_UNIQUE_ID = " + tree.c2->UniqueId(), ""};
    // The closing empty string is an entry of its own that has a stamp and no text; it ends the
    // listing of a result.
    EXPECT_EQ(expected, log->lines());

    // Its children are not deleted by that.
    EXPECT_TRUE(tree.d2a->PerformOperation(probe).isSuccess());
}

// A run is logged with one line when it starts. The result is listed after it if the operation
// failed or if profiling is on, so a plain success gives one line only.
TEST_F(DeviceTest, PerformOperationLogsTheRunAndFailures) {
    Tree tree;
    Common::shared_ptr<ProbeOperation> probe(new ProbeOperation("OPERATION_PROBE"));

    struct Case {
        const char *label;
        const char *status;
        const char *extra; // value of ATTR_NAME_EXTRA, or null
        bool profiling;
    };
    const Case cases[] = {
        {"success, profiling off", Result::ATTR_VALUE_STATUS_SUCCESS, nullptr, false},
        {"failure", Result::ATTR_VALUE_STATUS_FAILURE, "50% of %s", false},
        {"success, profiling on", Result::ATTR_VALUE_STATUS_SUCCESS, nullptr, true},
    };
    for (const Case &c : cases) {
        // Each case gets fresh captures, since a kept one would still hold the lines of the case
        // before.
        Common::DebugLog::removeAllSinks();
        LogCapture *log = captureLog(1);
        // This sink listens to two other mask bits and must stay empty, which shows that the lines
        // go out under mask 1 alone.
        LogCapture *other = captureLog(0x4 | 0x8);
        Interface::KORALMod::m_enableProfiling = c.profiling;
        probe->reply = Core::OperationReturn(c.status);
        if (c.extra != nullptr)
            probe->reply.addAttribute(
                Core::AttributePair("ATTR_NAME_EXTRA", Core::AttributeValue(c.extra)));

        Core::OperationReturn result = tree.d1a->PerformOperation(probe);
        // Switched off directly after the call so that the flag covers this one operation and not
        // the checks that follow.
        Interface::KORALMod::m_enableProfiling = false;
        EXPECT_EQ(c.profiling, result.hasAttribute(Result::ATTR_NAME_PERFORM_TIME)) << c.label;

        // The expected listing is built from the result itself because the measured time differs
        // from run to run. The failure case gives six entries: the start line, the extra value,
        // operation name, status, unique id and the closing empty one.
        std::vector<std::string> expected = {"Performing Operation:  OPERATION_PROBE"};
        if (c.extra != nullptr || c.profiling) {
            for (Core::AttributeSource::iterator it = result.attributesBegin();
                 it != result.attributesEnd(); ++it)
                expected.push_back(it->first + " = " + it->second.text());
            expected.push_back("");
        }
        EXPECT_EQ(expected, log->lines()) << c.label;
        EXPECT_TRUE(other->lines().empty()) << c.label;
        // The extra value sorts before the other names and so is entry 1, right after the start
        // line. Its percent signs must arrive unchanged, which they would not if the text were
        // used as a format string.
        if (c.extra != nullptr) {
            EXPECT_EQ("ATTR_NAME_EXTRA = 50% of %s", log->lines().at(1)) << c.label;
        }
        if (c.profiling) {
            const std::string time = result.getAttributeAsString(Result::ATTR_NAME_PERFORM_TIME);
            // The time is text with a decimal point, so fractions of its unit are kept.
            EXPECT_NE(std::string::npos, time.find('.')) << time;
        }
    }
}

// The id and the name are added to a result only if they have text. Otherwise the attribute is
// absent, which hasAttribute can tell from an empty value.
TEST_F(DeviceTest, PerformOperationAddsOnlyNonEmptyIdentifiers) {
    // A device whose id is empty and an operation without a name.
    class Anonymous : public Core::Device {
    public:
        std::string BuildUniqueId() override { return std::string(); }
        Core::DevicePtr Clone() override { return Core::DevicePtr(); }
        // A default result counts as success, as the check after the call confirms.
        Core::OperationReturn Perform(Core::VisitorDevice *) override {
            return Core::OperationReturn();
        }
    };
    Anonymous device;
    Common::shared_ptr<ProbeOperation> nameless(new ProbeOperation(""));
    Core::OperationReturn result = device.PerformOperation(nameless);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_FALSE(result.hasAttribute(Result::ATTR_NAME_UNIQUE_ID));
    EXPECT_FALSE(result.hasAttribute(Result::ATTR_NAME_OPERATION_NAME));

    // No operation at all is answered, not run.
    Tree tree;
    // A null operation has no name to report, but the device still gives its id along with the
    // status.
    result = tree.c1->PerformOperation(Core::DeviceOperationPtr());
    EXPECT_EQ(Result::ATTR_VALUE_STATUS_PERFORM_NOT_REACHABLE,
              result.getAttributeAsString(Result::ATTR_NAME_STATUS));
    EXPECT_EQ(tree.c1->UniqueId(), result.getAttributeAsString(Result::ATTR_NAME_UNIQUE_ID));
    EXPECT_FALSE(result.hasAttribute(Result::ATTR_NAME_OPERATION_NAME));
}

// The lock: a thread inside an operation on the root excludes every other
// thread from every device sharing the root's lock, not from a device that
// keeps its own.
TEST_F(DeviceTest, TheSharedLockExcludesOtherThreadsFromTheWholeTree) {
    // Both passes run the same steps: with the flag set, the second thread must wait for the
    // operation to end; without it, it must get through in the middle.
    for (bool shared : {true, false}) {
        StandinRoot *rootObject = new StandinRoot;
        Core::DevicePtr root = rootObject->GetSharedThis();
        Common::shared_ptr<StandinController> controller(new StandinController("1"));
        Common::shared_ptr<StandinDrive> drive(new StandinDrive("a"));
        // The flags are set before the devices are attached, so they are in place by the time the
        // parent links are made.
        controller->setShareParentMutex(shared);
        drive->setShareParentMutex(shared);
        root->AddDevice(controller);
        controller->AddDevice(drive);
        EXPECT_EQ(shared, rootObject->mutex() == drive->mutex());

        // Both are written by one thread while the other may be reading them, hence atomic.
        std::atomic<bool> leaving(false), otherDone(false);
        TestUtil::RecordedList<bool> inside; // once the operation runs
        // It starts as true, so a false can come only from the second thread. The plain bool is
        // enough because it is read after the join.
        bool sawLeaving = true;
        Common::shared_ptr<ProbeOperation> probe(new ProbeOperation("OPERATION_HOLD"));
        // The hook runs inside the operation, while the calling thread holds the root's lock.
        // Reporting through the list first lets the other thread start at just that moment.
        probe->hook = [&]() {
            inside.add(true);
            if (shared) {
                // The pause gives the other thread time to reach the lock. If the lock did not
                // hold it up, it would read leaving as false during these 100 milliseconds and the
                // comparison at the end would fail.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } else {
                // The other thread is not held up: wait for it. The bound is
                // reached only when the lock holds it up after all, and is
                // generous, so that a loaded machine does not reach it.
                const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!otherDone && std::chrono::steady_clock::now() < limit)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Set as the last act under the lock, so a thread that had to wait for the lock sees
            // true and one that did not sees false.
            leaving = true;
        };
        // The thread works with a raw pointer and leaves the handle's count alone; the drive stays
        // alive because the handle lives until after the join.
        StandinDrive *rawDrive = drive.get();
        std::thread other([&]() {
            // The bound only catches an operation that never runs.
            ASSERT_TRUE(inside.waitFor(1)) << "the operation never ran";
            rawDrive->IsValid(); // takes the drive's lock
            // Read only after the drive's lock has been obtained once, so the value tells whether
            // that had to wait for the operation.
            sawLeaving = leaving;
            otherDone = true;
        });
        root->PerformOperation(probe);
        // The thread uses the locals of this pass by reference, so it has to end before they are
        // read here or go out of scope.
        other.join();
        EXPECT_EQ(shared, sawLeaving) << (shared ? "shared lock" : "own lock");
    }
}

TEST_F(DeviceTest, TheReenumerationMutexExists) {
    ASSERT_FALSE(Core::Device::reenumMutex.isNull());
    // The calls answer 0 for success. Unlocking at once leaves the shared mutex free for whatever
    // runs later in the process.
    EXPECT_EQ(0, Core::Device::reenumMutex->lock());
    EXPECT_EQ(0, Core::Device::reenumMutex->unlock());
}

} // namespace
