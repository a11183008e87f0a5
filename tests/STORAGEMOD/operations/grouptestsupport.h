#ifndef VARDEX_TESTS_STORAGEMOD_GROUPTESTSUPPORT_H
#define VARDEX_TESTS_STORAGEMOD_GROUPTESTSUPPORT_H

// The bench of the group discovery and drive role association tests: a
// small tree as the earlier discovery leaves it (module root, an array
// controller on the simulated node, an array with its drive maps, logical
// drives and physical drives), replies of the mirror drive pair information
// and logical drive status commands, and readers of groups and links.
//
//   GroupTest::Tree tree(128);
//   auto array = tree.addArray(SchemaTest::physicalMap({0, 1}));
//   auto drive = tree.addLogicalDrive(array, 0, "ATTR_VALUE_RAID_1");
//   ctrl->setBmicReply(0x5D, 0, 0, GroupTest::pairInfoReply({1, 0}));

#include "STORAGEMOD/schema/schematestsupport.h"

#include "associationoperation.h"
#include "commandcache.h"
#include "deviceassociation.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "schemamirrorgroup.h"
#include "schemamodroot.h"
#include "schemaparitygroup.h"
#include "schemaphysicaldrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace GroupTest {

using BmicTest::withLe16;
using BmicTest::withLe32;
using Sim::Bytes;

// Module root -> array controller (on the simulated node, with the given
// maximum of physical drives) -> arrays -> logical drives; physical drives
// below the controller.
struct Tree {
    explicit Tree(uint16_t maxPhysical = 128)
        : root((new Schema::ModRoot)->GetSharedThis()),
          controller(
              SchemaTest::attach(root, new Schema::ArrayController(BmicTest::controllerAddress(),
                                                                   32, maxPhysical, "1"))) {}

    Common::shared_ptr<Schema::Array>
    addArray(const PhysicalDriveMap &data, const PhysicalDriveMap &spare = PhysicalDriveMap(16),
             const PhysicalDriveMap &transient = PhysicalDriveMap(16)) {
        SchemaTest::ArrayFields fields;
        fields.number = uint16_t(arrays++);
        fields.data = data;
        fields.spare = spare;
        fields.transient = transient;
        Common::shared_ptr<Schema::Array> array = SchemaTest::makeArray(fields);
        controller->AddDevice(array);
        return array;
    }

    // A logical drive with the RAID level attribute (none when null).
    Common::shared_ptr<Schema::LogicalDrive>
    addLogicalDrive(const Common::shared_ptr<Schema::Array> &array, uint16_t number,
                    const char *raid) {
        Common::shared_ptr<Schema::LogicalDrive> drive(
            new Schema::LogicalDrive(number, "ld-" + std::to_string(number)));
        if (raid != nullptr)
            SchemaTest::setText(*drive, Interface::StorageMod::LogicalDrive::ATTR_NAME_RAID, raid);
        array->AddDevice(drive);
        return drive;
    }

    // A physical drive below the controller with its drive type code.
    Common::shared_ptr<Schema::PhysicalDrive> addDrive(uint16_t number, int32_t code) {
        Common::shared_ptr<Schema::PhysicalDrive> drive(
            new Schema::PhysicalDrive("pd-" + std::to_string(number), number, code));
        controller->AddDevice(drive);
        return drive;
    }

    Core::DevicePtr root;
    Common::shared_ptr<Schema::ArrayController> controller;
    int arrays = 0;
};

// Drive type codes.
enum : int32_t { DATA = 0, SPARE = 1, UNASSIGNED = 2 };

// A mirror drive pair information reply of size bytes (its length field
// set to it) with the paired-drive words from drive 0 on.
inline Bytes pairInfoReply(const std::vector<uint16_t> &words, size_t size = 1536) {
    Bytes reply(size, 0);
    for (size_t i = 0; i < words.size(); ++i)
        reply = withLe16(reply, 2 * i, words[i]);
    return withLe32(reply, 516, uint32_t(size));
}

// One group as the tests compare it: "MG" or "PG", number, members.
struct Group {
    std::string kind;
    unsigned number;
    std::vector<unsigned short> members;

    bool operator==(const Group &other) const {
        return kind == other.kind && number == other.number && members == other.members;
    }
};

inline std::ostream &operator<<(std::ostream &out, const Group &group) {
    out << group.kind << group.number << "[";
    for (unsigned short member : group.members)
        out << " " << member;
    return out << " ]";
}

// The groups below a logical drive, in child order.
inline std::vector<Group> groupsOf(Core::Device &drive) {
    std::vector<Group> groups;
    for (Core::Device *child : SchemaTest::childrenOf(drive)) {
        Group group;
        Common::list<unsigned short> *members = nullptr;
        if (Schema::MirrorGroup *mirror = dynamic_cast<Schema::MirrorGroup *>(child)) {
            group.kind = "MG";
            group.number = unsigned(std::stoul(mirror->getAttributeAsString(
                Interface::StorageMod::MirrorGroup::ATTR_NAME_MIRROR_GROUP_NUMBER)));
            members = &mirror->getDataDrives();
        } else if (Schema::ParityGroup *parity = dynamic_cast<Schema::ParityGroup *>(child)) {
            group.kind = "PG";
            group.number = unsigned(std::stoul(parity->getAttributeAsString(
                Interface::StorageMod::ParityGroup::ATTR_NAME_PARITY_GROUP_NUMBER)));
            members = &parity->getDataDrives();
        } else {
            group.kind = "other";
        }
        if (members != nullptr)
            for (Common::list<unsigned short>::iterator it = members->begin(); it != members->end();
                 ++it)
                group.members.push_back(*it);
        groups.push_back(group);
    }
    return groups;
}

// One level's grouping: the RAID level, the array's data drives, the
// paired-drive words and the groups expected.
struct LevelCase {
    const char *name;
    const char *raid;
    std::vector<unsigned> dataDrives;
    std::vector<uint16_t> words;
    std::vector<Group> expected;
};

// Each case on a tree of its own, logical drive 2 over an array of the data
// drives: the visit succeeds, leaves the groups expected and sent one pair
// information command for drive 2 with the 1536-byte buffer.
template <class Operation>
void expectLevelCases(Sim::SimArrayController &ctrl, const std::vector<LevelCase> &cases) {
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        PhysicalDriveMap data(16);
        for (unsigned n : c.dataDrives)
            data.set(n);
        Common::shared_ptr<Schema::LogicalDrive> drive =
            tree.addLogicalDrive(tree.addArray(data), 2, c.raid);
        ctrl.setBmicReply(0x5D, 0, 2, pairInfoReply(c.words));
        size_t before = ctrl.bmicCommandsFor(0x5D).size();
        Core::OperationReturn result = Operation().visit(*drive);
        EXPECT_EQ(
            Interface::KORALMod::OperationReturn::ATTR_VALUE_STATUS_SUCCESS,
            result.getAttributeAsString(Interface::KORALMod::OperationReturn::ATTR_NAME_STATUS));
        EXPECT_EQ(c.expected, groupsOf(*drive));
        std::vector<Sim::SimBmicCommand> sent = ctrl.bmicCommandsFor(0x5D);
        ASSERT_EQ(before + 1, sent.size());
        EXPECT_EQ(2u, sent.back().driveIndex);
        EXPECT_EQ(0u, sent.back().parameter);
        EXPECT_EQ(1536u, sent.back().bufferSize);
    }
}

// Levels the operation leaves alone (null: no level attribute): success, no
// group, no command.
template <class Operation>
void expectLevelsIgnored(Sim::SimArrayController &ctrl, const std::vector<const char *> &levels) {
    size_t before = ctrl.bmicCommandsFor(0x5D).size();
    for (const char *raid : levels) {
        SCOPED_TRACE(raid == nullptr ? "no level" : raid);
        Tree tree;
        Common::shared_ptr<Schema::LogicalDrive> drive =
            tree.addLogicalDrive(tree.addArray(SchemaTest::physicalMap({0, 1})), 0, raid);
        EXPECT_TRUE(Operation().visit(*drive).isSuccess());
        EXPECT_TRUE(groupsOf(*drive).empty());
    }
    EXPECT_EQ(before, ctrl.bmicCommandsFor(0x5D).size());
}

// A 512-drive controller: logical drive 0 at the level over data drives 0,
// 1, 300 and 301, and a 2560-byte pair information reply with the words of
// drives 0 and 1 in place and those of 300 and 301 in an extended array at
// byte 1536, whatever offset byte 512 states. The groups the visit leaves;
// the visit must succeed.
template <class Operation>
std::vector<Group> groupsOnLargeController(Sim::SimArrayController &ctrl, const char *raid,
                                           uint16_t statedOffset,
                                           const std::vector<uint16_t> &words) {
    resetCommandCache();
    Tree tree(512);
    Common::shared_ptr<Schema::LogicalDrive> drive =
        tree.addLogicalDrive(tree.addArray(SchemaTest::physicalMap({0, 1, 300, 301}, 64)), 0, raid);
    Bytes reply = pairInfoReply({words.at(0), words.at(1)}, 2560);
    reply = withLe16(reply, 512, statedOffset);
    reply = withLe16(reply, 1536 + 600, words.at(2));
    reply = withLe16(reply, 1536 + 602, words.at(3));
    ctrl.setBmicReply(0x5D, 0, 0, reply);
    EXPECT_TRUE(Operation().visit(*drive).isSuccess());
    return groupsOf(*drive);
}

// What a device's association of that name lists: physical drives by their
// number, other devices as 9999; empty when it has none.
inline std::vector<unsigned> linked(Core::Device &device, const std::string &name) {
    std::vector<unsigned> out;
    if (!device.HasAssociation(name))
        return out;
    Core::DeviceAssociationPtr association = device.GetAssociation(name);
    for (Core::DeviceList::iterator it = association->devicesBegin();
         it != association->devicesEnd(); ++it) {
        Schema::PhysicalDrive *drive = dynamic_cast<Schema::PhysicalDrive *>(it->get());
        out.push_back(drive != nullptr ? drive->getDeviceNumber() : 9999);
    }
    return out;
}

// The names of every association the device holds.
inline std::vector<std::string> associationNames(Core::Device &device) {
    std::vector<std::string> names;
    for (Core::AssociationList::iterator it = device.AssociationsBegin();
         it != device.AssociationsEnd(); ++it)
        names.push_back((*it)->name());
    return names;
}

} // namespace GroupTest

#endif
