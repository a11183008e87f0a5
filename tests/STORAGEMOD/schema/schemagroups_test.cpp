// Parity and mirror groups: one behaviour, two classes.

#include <functional>
#include <gtest/gtest.h>

#include "schemamirrorgroup.h"
#include "schemaparitygroup.h"

#include "STORAGEMOD/schema/schematestsupport.h"

using namespace SchemaTest;

namespace {

// The number lists stay in the container the groups themselves hold, so what members returns can
// be changed in place.
typedef Common::list<unsigned short> GroupDrives;

// One row per class lets each test body run unchanged over both. The callables hide the concrete
// type: the tests hold a plain Core::DevicePtr and come back to the class only through members.
struct GroupKind {
    const char *name;
    const char *type;
    const char *numberAttribute;
    const char *tag;
    std::function<Core::DevicePtr(unsigned char, const GroupDrives &)> make;
    // Hands out the group's own list by reference, so a push_back through it changes that group. A
    // device of the other class makes the reference dynamic_cast throw std::bad_cast.
    std::function<GroupDrives &(Core::Device &)> members;
};

// The order counts: the equality test takes index 0 as the parity group and index 1 as the mirror
// group.
std::vector<GroupKind> kinds() {
    return {
        {"ParityGroup", Storage::ParityGroup::ATTR_VALUE_TYPE_PARITY_GROUP,
         Storage::ParityGroup::ATTR_NAME_PARITY_GROUP_NUMBER, ",PG:",
         [](unsigned char n, const GroupDrives &d) {
             return Core::DevicePtr(new Schema::ParityGroup(n, d));
         },
         [](Core::Device &g) -> GroupDrives & {
             return dynamic_cast<Schema::ParityGroup &>(g).getDataDrives();
         }},
        {"MirrorGroup", Storage::MirrorGroup::ATTR_VALUE_TYPE_MIRROR_GROUP,
         Storage::MirrorGroup::ATTR_NAME_MIRROR_GROUP_NUMBER, ",MG:",
         [](unsigned char n, const GroupDrives &d) {
             return Core::DevicePtr(new Schema::MirrorGroup(n, d));
         },
         [](Core::Device &g) -> GroupDrives & {
             return dynamic_cast<Schema::MirrorGroup &>(g).getDataDrives();
         }},
    };
}

// The given order and duplicates are kept, which the constructor test relies on.
GroupDrives drives(std::initializer_list<unsigned short> numbers) {
    GroupDrives list;
    for (unsigned short n : numbers)
        list.push_back(n);
    return list;
}

// Copies into a vector so that gtest can compare and print the members.
std::vector<unsigned short> asVector(const GroupDrives &list) {
    std::vector<unsigned short> all;
    for (GroupDrives::const_iterator it = list.begin(); it != list.end(); ++it)
        all.push_back(*it);
    return all;
}

TEST(Groups, ConstructorPublishesTypeAndNumberAndKeepsMembersInOrder) {
    for (const GroupKind &kind : kinds()) {
        // 0 and 255 are the ends of what the unsigned char number can hold, so the cast below
        // loses nothing.
        for (unsigned number : {0u, 2u, 255u}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(number));
            Rooted<Owner> drive = ownerInTree("AC:1,LD:3", "ATTR_VALUE_TYPE_LOGICAL_DRIVE");
            // Unsorted and with 5 twice, so a group that sorted its members or dropped duplicates
            // would fail.
            Core::DevicePtr group =
                kind.make(static_cast<unsigned char>(number), drives({5, 3, 5}));
            const std::map<std::string, std::string> expected = {
                {DeviceIds::ATTR_NAME_TYPE, kind.type},
                {kind.numberAttribute, std::to_string(number)}};
            // Comparing the whole map also catches an attribute too many. It is done before the
            // group is attached to the drive.
            EXPECT_EQ(attributesOf(*group), expected);
            EXPECT_EQ(asVector(kind.members(*group)), (std::vector<unsigned short>{5, 3, 5}));
            drive->AddDevice(group);
            // The owner's id comes first, then the tag and the number: parity group 2 gives
            // "AC:1,LD:3,PG:2".
            EXPECT_EQ(group->UniqueId(),
                      "AC:1,LD:3" + std::string(kind.tag) + std::to_string(number));
        }
    }
}

TEST(Groups, RediscoveredGroupOfTheSameNumberTakesTheFreshMembers) {
    for (const GroupKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Rooted<Owner> drive = ownerInTree("L", "ATTR_VALUE_TYPE_LOGICAL_DRIVE");
        Core::DevicePtr kept = kind.make(2, drives({1, 2}));
        drive->AddDevice(kept);
        Core::DevicePtr fresh = kind.make(2, drives({7, 8, 9}));
        // The match is what makes the AddDevice below merge the fresh group into the kept one
        // instead of adding a second child.
        EXPECT_TRUE(fresh->IsSameDevice(kept.get()));
        drive->AddDevice(fresh);
        ASSERT_EQ(childrenOf(drive).size(), 1u);
        EXPECT_EQ(asVector(kind.members(*kept)), (std::vector<unsigned short>{7, 8, 9}));
        // A copy, not the fresh group's list.
        kind.members(*fresh).push_back(10);
        // The fresh group now has four members. The kept one stays at three because the merge
        // copied the list.
        EXPECT_EQ(kind.members(*kept).size(), 3u);

        // With number 3 nothing matches, so this group becomes a second child.
        Core::DevicePtr other = kind.make(3, drives({1}));
        drive->AddDevice(other);
        EXPECT_EQ(childrenOf(drive).size(), 2u);
        // From another class: nothing.
        kept->UpdateFrom(drive.owner);
        // The source is the owning drive, not a group, so the three members must survive the call.
        EXPECT_EQ(kind.members(*kept).size(), 3u);
    }
}

TEST(Groups, EqualityGoesByTypeAttributeAndNumberAttribute) {
    std::vector<GroupKind> both = kinds();
    Core::DevicePtr parity = both[0].make(1, drives({1}));
    Core::DevicePtr mirror = both[1].make(1, drives({1}));
    // Both carry number 1, so only the type can tell them apart. Each direction runs a different
    // class's comparison.
    EXPECT_FALSE(parity->IsSameDevice(mirror.get()));
    EXPECT_FALSE(mirror->IsSameDevice(parity.get()));

    for (const GroupKind &kind : both) {
        SCOPED_TRACE(kind.name);
        // Any device with the type and number attributes counts.
        Rooted<Owner> lookalike = ownerInTree("x", kind.type);
        lookalike->addAttribute(Core::AttributePair(kind.numberAttribute, "1"));
        Core::DevicePtr group = kind.make(1, drives({}));
        EXPECT_TRUE(group->IsSameDevice(lookalike.get()));
        // Numbers are compared as texts: "01" does not match "1", though both would parse to 1.
        lookalike->addAttribute(Core::AttributePair(kind.numberAttribute, "01"));
        EXPECT_FALSE(group->IsSameDevice(lookalike.get()));
        lookalike->removeAttribute(kind.numberAttribute);
        EXPECT_FALSE(group->IsSameDevice(lookalike.get()));

        // A missing number is no match from either side, even though both groups were made with
        // number 1.
        Core::DevicePtr numberless = kind.make(1, drives({}));
        numberless->removeAttribute(kind.numberAttribute);
        Core::DevicePtr twin = kind.make(1, drives({}));
        EXPECT_FALSE(numberless->IsSameDevice(twin.get()));
        EXPECT_FALSE(twin->IsSameDevice(numberless.get()));
        EXPECT_EQ(numberless->UniqueId(), kind.tag); // detached, without number
    }
}

TEST(Groups, CloneCopiesTheMembers) {
    for (const GroupKind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Core::DevicePtr group = kind.make(4, drives({2, 4}));
        Core::DevicePtr copy = group->Clone();
        EXPECT_EQ(asVector(kind.members(*copy)), (std::vector<unsigned short>{2, 4}));
        // Growing the copy must leave the original at two members, so the clone has a list of its
        // own.
        kind.members(*copy).push_back(6);
        EXPECT_EQ(kind.members(*group).size(), 2u);
    }
}

} // namespace
