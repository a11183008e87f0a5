// The module root: its numbered key, its self pointer and count, its clone
// and its installation into the core. The first test counts roots from the
// start of a process of its own.

#include "schemamodroot.h"
#include "schemaserver.h"

#include "devicefactory.h"
#include "interfacekoralmod.h"
#include "treedeltasource.h"

#include "STORAGEMOD/schema/schematestsupport.h"
#include "testutil/freshprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace SchemaTest;
namespace KM = Interface::KORALMod;

// A child whose destruction the stand-ins' census counts, to see a tree being
// freed.
Core::DevicePtr counted(const std::string &key) { return Core::DevicePtr(new Part("", key)); }

// The number in a root's key.
unsigned long instanceOf(Core::Device &root) { return std::stoul(root.UniqueId().substr(3)); }

TEST(ModRoot, RootsAreNumberedFromZero) {
    TestUtil::inFreshProcess([&] {
        Core::DevicePtr first = (new Schema::ModRoot)->GetSharedThis();
        EXPECT_EQ("MR:0", first->UniqueId());
        EXPECT_EQ("MR:0", first->getAttributeAsString(KM::Device::ATTR_NAME_UNIQUE_ID));
        EXPECT_EQ(KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT,
                  first->getAttributeAsString(KM::Device::ATTR_NAME_TYPE));
        // A root built directly, without a self pointer, takes the next number.
        Schema::ModRoot second;
        EXPECT_EQ("MR:1", second.UniqueId());
    });
}

TEST(ModRoot, VersionAttributeHasNoBuildId) {
    Schema::ModRoot root;
    EXPECT_EQ("5.10.44.0 2021-01-20",
              root.getAttributeAsString(KM::ModRoot::ATTR_NAME_KORALMOD_VERSION));
    // Exactly three attributes.
    unsigned long count = 0;
    for (Core::AttributeSource::iterator it = root.attributesBegin(); it != root.attributesEnd();
         ++it)
        ++count;
    EXPECT_EQ(3u, count);
    // The dump's version line carries it.
    Core::DevicePtr owned = (new Schema::ModRoot)->GetSharedThis();
    const std::string text = dynamic_cast<Schema::ModRoot &>(*owned).DumpTree();
    EXPECT_NE(std::string::npos, text.find("\nKORALAPI Version: 5.10.44.0-32361881 2021-01-20\n"));
}

TEST(ModRoot, SelfPointersShareOneCountAndOwnTheRoot) {
    Schema::ModRoot *object = new Schema::ModRoot;
    const int before = Standin::Census::destroyed;
    {
        Core::DevicePtr a = object->GetSharedThis();
        Core::DevicePtr b = object->GetSharedThis();
        EXPECT_EQ(object, a.get());
        EXPECT_EQ(a.countBlock(), b.countBlock());
        EXPECT_EQ(2u, a.useCount());
        a->AddDevice(counted("x"));
        EXPECT_EQ("MR:" + std::to_string(instanceOf(*a)), a->UniqueId());
    }
    // Releasing both freed the root and its tree.
    EXPECT_EQ(before + 1, Standin::Census::destroyed);
}

TEST(ModRoot, ClonesKeepTheKeyAndOwnTheirSelfPointer) {
    Core::DevicePtr root = (new Schema::ModRoot)->GetSharedThis();
    const unsigned long number = instanceOf(*root);
    root->addAttribute(Core::AttributePair("ATTR_NAME_EXTRA", "kept"));

    Core::DevicePtr copy = root->Clone();
    ASSERT_NE(nullptr, dynamic_cast<Schema::ModRoot *>(copy.get()));
    EXPECT_NE(root.get(), copy.get());
    EXPECT_EQ(1u, copy.useCount());
    EXPECT_EQ(root->UniqueId(), copy->UniqueId());
    for (const char *name : {KM::Device::ATTR_NAME_TYPE, KM::Device::ATTR_NAME_UNIQUE_ID,
                             KM::ModRoot::ATTR_NAME_KORALMOD_VERSION, "ATTR_NAME_EXTRA"})
        EXPECT_EQ(root->getAttributeAsString(name), copy->getAttributeAsString(name)) << name;
    EXPECT_TRUE(root->IsSameDevice(copy.get()));
    EXPECT_TRUE(copy->IsSameDevice(root.get()));

    // The copy's later self pointers share the copy's count, not the original's.
    Core::DevicePtr again = copy->GetSharedThis();
    EXPECT_EQ(copy.countBlock(), again.countBlock());
    EXPECT_EQ(2u, copy.useCount());
    EXPECT_NE(root.countBlock(), copy.countBlock());

    // Cloning took no number.
    Schema::ModRoot next;
    EXPECT_EQ(number + 1, instanceOf(next));

    // A deep copy of a tree keeps the key, and its root is a module root too.
    root->AddDevice(counted("y"));
    Core::DevicePtr tree = Core::Device::CloneTree(root);
    ASSERT_NE(nullptr, dynamic_cast<Schema::ModRoot *>(tree.get()));
    EXPECT_EQ(root->UniqueId(), tree->UniqueId());
    ASSERT_TRUE(tree->ChildrenBegin() != tree->ChildrenEnd());
    EXPECT_EQ(root->UniqueId() + ",P:y", (*tree->ChildrenBegin())->UniqueId());
}

TEST(ModRoot, EqualityNeedsAModRootWithTheSameKey) {
    Schema::ModRoot a;
    Schema::ModRoot b;
    Schema::Server server;
    EXPECT_FALSE(a.IsSameDevice(nullptr));
    EXPECT_FALSE(a.IsSameDevice(&server));
    EXPECT_FALSE(a.IsSameDevice(&b)); // another number
    EXPECT_TRUE(a.IsSameDevice(&a));
}

TEST(ModRoot, PerformReachesTheModRootVisitor) {
    Probe<Schema::ModRoot> visitor;
    Schema::ModRoot root;
    EXPECT_TRUE(root.Perform(&visitor).isSuccess());
    EXPECT_EQ(std::vector<const void *>{&root}, visitor.objects);
}

// A root destroyed other than through its self pointers frees a count that
// nobody uses, and leaves one still in use to its last pointer alone (the
// leak checker and the address checker watch both).
TEST(ModRoot, DestroyedWithoutItsSelfPointer) {
    {
        Schema::ModRoot onTheStack;
    }
    Schema::ModRoot *object = new Schema::ModRoot;
    Core::DevicePtr outstanding = object->GetSharedThis();
    delete object;
    EXPECT_EQ(1u, outstanding.useCount());
    outstanding = Core::DevicePtr(); // frees only the count
}

TEST(ModRoot, InstalledIntoTheCore) {
    Core::DevicePtr root = Core::DeviceFactory().pRoot();
    ASSERT_FALSE(root.isNull());
    ASSERT_NE(nullptr, dynamic_cast<Schema::ModRoot *>(root.get()));
    EXPECT_EQ(root.get(), Core::DeviceFactory().pRoot().get());
    EXPECT_EQ(root.countBlock(), root->GetSharedThis().countBlock());

    // The tree-delta source knows module roots by their class.
    EventSourceKORALModTreeDelta source;
    EXPECT_TRUE(source.accepts(root));
    Core::DevicePtr impostor(new Schema::Server);
    impostor->addAttribute(
        Core::AttributePair(KM::Device::ATTR_NAME_TYPE, KM::ModRoot::ATTR_VALUE_TYPE_MOD_ROOT));
    EXPECT_FALSE(source.accepts(impostor));
    EXPECT_FALSE(source.accepts(Core::DevicePtr()));

    // Installing again changes nothing.
    Schema::installStorageModel();
    EXPECT_EQ(root.get(), Core::DeviceFactory().pRoot().get());
    EXPECT_TRUE(Schema::isModuleRoot(*root));
}

} // namespace
