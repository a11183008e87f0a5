// External array controllers and the remote volumes they present.

#include <gtest/gtest.h>

#include "schemaexternalarraycontroller.h"
#include "schemaremotevolume.h"

#include "STORAGEMOD/schema/schematestsupport.h"

using namespace SchemaTest;
using Schema::ExternalArrayController;
using Schema::RemoteVolume;
namespace ExternalIds = Interface::StorageMod::ExternalArrayController;
namespace RemoteIds = Interface::StorageMod::RemoteVolume;

namespace {

Common::shared_ptr<ExternalArrayController> external(const std::string &number, const char *box,
                                                     const std::string &protocol = "CISS:8") {
    Common::shared_ptr<ExternalArrayController> controller(
        new ExternalArrayController(storageAddress("/sys/a", number, protocol)));
    if (box != nullptr)
        controller->addAttribute(
            Core::AttributePair(ExternalIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX, box));
    return controller;
}

// A remote volume with the given identity attributes (null: absent).
Common::shared_ptr<RemoteVolume> remote(const char *identifier, const char *number) {
    Common::shared_ptr<RemoteVolume> volume(new RemoteVolume);
    if (identifier != nullptr)
        volume->addAttribute(
            Core::AttributePair(RemoteIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER, identifier));
    if (number != nullptr)
        volume->addAttribute(Core::AttributePair(RemoteIds::ATTR_NAME_VOLUME_NUMBER, number));
    return volume;
}

TEST(ExternalArrayController, AttributesAndIds) {
    const char *none = nullptr;
    struct Row {
        const char *number;
        const char *box;
        const char *published;
        const char *id;
    } rows[] = {
        {"3", "1", "3", "AC:1,EAC:3:1"},
        {"3", none, "3", "AC:1,EAC:3:noRemoteBoxIndex"},
        {"65535", "0", "65535", "AC:1,EAC:65535:0"},
        {"none", "2", "0", "AC:1,EAC:0:2"},
        {"3", "", "3", "AC:1,EAC:3:"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        Common::shared_ptr<ExternalArrayController> controller = external(row.number, row.box);
        EXPECT_EQ(controller->getAttributeAsString(DeviceIds::ATTR_NAME_TYPE),
                  ExternalIds::ATTR_VALUE_TYPE_EXTERNAL_ARRAY_CONTROLLER);
        EXPECT_EQ(controller->getAttributeAsString(ExternalIds::ATTR_NAME_DEVICE_NUMBER),
                  row.published);
        Rooted<Owner> local = ownerInTree("AC:1");
        local->AddDevice(controller);
        EXPECT_EQ(controller->UniqueId(), row.id);
        EXPECT_EQ(controller->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID), row.id);
    }
}

TEST(ExternalArrayController, IdFollowsTheBoxIndexAttribute) {
    Rooted<Owner> local = ownerInTree("AC:1");
    Common::shared_ptr<ExternalArrayController> controller = external("4", nullptr);
    local->AddDevice(controller);
    EXPECT_EQ(controller->UniqueId(), "AC:1,EAC:4:noRemoteBoxIndex");
    controller->addAttribute(
        Core::AttributePair(ExternalIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX, "2"));
    EXPECT_EQ(controller->UniqueId(), "AC:1,EAC:4:2");
    controller->removeAttribute(ExternalIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX);
    EXPECT_EQ(controller->UniqueId(), "AC:1,EAC:4:noRemoteBoxIndex");
}

// Device 13 of box 1 and device 1 of box 31 used to get the same id.
TEST(ExternalArrayController, NumberAndBoxNoLongerRunTogether) {
    Rooted<Owner> local = ownerInTree("AC:1");
    Common::shared_ptr<ExternalArrayController> a = external("13", "1", "CISS:13");
    Common::shared_ptr<ExternalArrayController> b = external("1", "31", "CISS:1");
    local->AddDevice(a);
    local->AddDevice(b);
    EXPECT_EQ(childrenOf(local).size(), 2u);
    EXPECT_EQ(a->UniqueId(), "AC:1,EAC:13:1");
    EXPECT_EQ(b->UniqueId(), "AC:1,EAC:1:31");
}

TEST(ExternalArrayController, EqualityIsAdapterAndProtocolAddress) {
    const std::string base = storageAddress("/sys/a", "3", "CISS:8");
    for (const AddressCase &row : addressCases(base, "CISS:9")) {
        SCOPED_TRACE(row.name);
        Rooted<Owner> local = ownerInTree("AC:1");
        Common::shared_ptr<ExternalArrayController> kept =
            attach(*local, new ExternalArrayController(base));
        Common::shared_ptr<ExternalArrayController> fresh(new ExternalArrayController(row.other));
        EXPECT_EQ(fresh->IsSameDevice(kept.get()), row.same);
        local->AddDevice(fresh);
        EXPECT_EQ(childrenOf(local).size(), row.same ? 1u : 2u);
        // The kept controller goes on with its first address and number.
        EXPECT_EQ(kept->getAddress(), base);
        EXPECT_EQ(kept->getDeviceNumber(), 3u);
    }
}

TEST(RemoteVolume, IdsBelowAControllerAndDetached) {
    const char *none = nullptr;
    struct Row {
        const char *identifier;
        const char *number;
        const char *key;
    } rows[] = {{"ABC", "2", "RV:ABC,V:2"},
                {none, "2", "RV:,V:2"},
                {"ABC", none, "RV:ABC"},
                {"", "", "RV:,V:"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        Common::shared_ptr<RemoteVolume> volume = remote(row.identifier, row.number);
        EXPECT_EQ(volume->UniqueId(), row.key);
        Rooted<Owner> local = ownerInTree("AC:1");
        local->AddDevice(volume);
        EXPECT_EQ(volume->UniqueId(), std::string("AC:1,") + row.key);
        EXPECT_EQ(volume->getAttributeAsString(DeviceIds::ATTR_NAME_UNIQUE_ID),
                  std::string("AC:1,") + row.key);
    }
    RemoteVolume bare;
    const std::map<std::string, std::string> expected = {
        {DeviceIds::ATTR_NAME_TYPE, RemoteIds::ATTR_VALUE_TYPE_REMOTE_VOLUME}};
    EXPECT_EQ(attributesOf(bare), expected);
}

TEST(RemoteVolume, EqualityGoesByIdentifierAndNumber) {
    const char *none = nullptr;
    struct Row {
        const char *name;
        const char *idA, *numA, *idB, *numB;
        bool same;
    } rows[] = {
        {"same both", "ABC", "2", "ABC", "2", true},
        {"other number", "ABC", "2", "ABC", "3", false},
        {"number missing on one", "ABC", "2", "ABC", none, false},
        {"empty number against none", "ABC", "", "ABC", none, false},
        {"only numbers, equal", none, "2", none, "2", true},
        {"identifier text against number text", "2", none, none, "2", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Common::shared_ptr<RemoteVolume> a = remote(row.idA, row.numA);
        Common::shared_ptr<RemoteVolume> b = remote(row.idB, row.numB);
        EXPECT_EQ(a->IsSameDevice(b.get()), row.same);
        EXPECT_EQ(b->IsSameDevice(a.get()), row.same);
    }
}

TEST(RemoteVolume, RediscoveryBelowTheSameControllerMerges) {
    Rooted<Owner> local = ownerInTree("AC:1");
    Common::shared_ptr<RemoteVolume> kept = remote("ABC", "2");
    local->AddDevice(kept);
    Common::shared_ptr<RemoteVolume> fresh = remote("ABC", "2");
    fresh->addAttribute(Core::AttributePair(RemoteIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX,
                                            Core::AttributeValue(static_cast<unsigned short>(4))));
    local->AddDevice(fresh);
    ASSERT_EQ(childrenOf(local).size(), 1u);
    EXPECT_EQ(kept->getAttributeAsString(RemoteIds::ATTR_NAME_REMOTE_ENCLOSURE_BOX_INDEX), "4");
    EXPECT_EQ(kept->UniqueId(), "AC:1,RV:ABC,V:2");
}

// The same volume seen by two local controllers used to have one id twice.
TEST(RemoteVolume, EqualVolumesBelowTwoControllersGetTwoIds) {
    Rooted<Owner> first = ownerInTree("AC:1");
    Rooted<Owner> second = ownerInTree("AC:2");
    Common::shared_ptr<RemoteVolume> a = remote("ABC", "2");
    Common::shared_ptr<RemoteVolume> b = remote("ABC", "2");
    first->AddDevice(a);
    second->AddDevice(b);
    EXPECT_EQ(a->UniqueId(), "AC:1,RV:ABC,V:2");
    EXPECT_EQ(b->UniqueId(), "AC:2,RV:ABC,V:2");
}

// Volumes without identity attributes used to all equal each other.
TEST(RemoteVolume, VolumesWithoutIdentityAreNeverMerged) {
    Rooted<Owner> local = ownerInTree("AC:1");
    Common::shared_ptr<RemoteVolume> a = remote(nullptr, nullptr);
    Common::shared_ptr<RemoteVolume> b = remote(nullptr, nullptr);
    EXPECT_FALSE(a->IsSameDevice(b.get()));
    EXPECT_FALSE(b->IsSameDevice(a.get()));
    local->AddDevice(a);
    local->AddDevice(b);
    EXPECT_EQ(childrenOf(local).size(), 2u);
    EXPECT_NE(a->UniqueId(), b->UniqueId());
    EXPECT_EQ(a->UniqueId().rfind("AC:1,RVN:", 0), 0u) << a->UniqueId();
    // Not mistaken for an identified volume either.
    Common::shared_ptr<RemoteVolume> named = remote("", nullptr);
    EXPECT_FALSE(named->IsSameDevice(a.get()));

    // A copy is still the same device.
    Core::DevicePtr copy = a->Clone();
    EXPECT_TRUE(copy->IsSameDevice(a.get()));
    Rooted<Owner> elsewhere = ownerInTree("AC:1");
    elsewhere->AddDevice(copy);
    EXPECT_EQ(copy->UniqueId(), a->UniqueId());
}

} // namespace
