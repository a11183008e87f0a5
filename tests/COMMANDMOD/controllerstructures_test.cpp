#include "controllerstructures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using ControllerStructures::findMember;
using ControllerStructures::findStructure;
using ControllerStructures::MemberLayout;
using ControllerStructures::StructureLayout;

TEST(ControllerStructuresTest, MembersAreFoundByStructureAndMemberName) {
    struct Row {
        const char *structure;
        uint32_t size;
        const char *member;
        uint32_t offset;
        uint32_t width;
    };
    const Row rows[] = {
        {"SENSE_FEATURE", 512, "StartingHeader", 0, 4},
        {"SENSE_FEATURE", 512, "Pages", 4, 508},
        {"SENSE_FEATURE_STARTING_HEADER", 4, "bRequestedPage", 0, 1},
        {"SENSE_FEATURE_STARTING_HEADER", 4, "bRequestedSubPage", 1, 1},
        {"SENSE_FEATURE_STARTING_HEADER", 4, "wTotalLength", 2, 2},
        {"SENSE_FEATURE_PAGE_HEADER", 4, "bPageCode", 0, 1},
        {"SENSE_FEATURE_PAGE_HEADER", 4, "bSubPageCode", 1, 1},
        {"SENSE_FEATURE_PAGE_HEADER", 4, "wPageLength", 2, 2},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12, "PageHeader", 0, 4},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12, "bFlags", 4, 1},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12, "bFlags2", 5, 1},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", 12, "dwRAIDLevelSupportBitmap", 8, 4},
        {"IDENTIFY_CONTROLLER", 1024, "dwBoardID", 26, 4},
        {"IDENTIFY_CONTROLLER", 1024, "bRedundantFailureReason", 108, 1},
        {"IDENTIFY_CONTROLLER", 1024, "pbFeaturesSupported", 118, 11},
        {"IDENTIFY_CONTROLLER", 1024, "bMoreControllerFlags", 145, 1},
        {"IDENTIFY_CONTROLLER", 1024, "dwYetMoreControllerFlags", 184, 4},
        {"IDENTIFY_CONTROLLER", 1024, "dwTotalStructureLength", 196, 4},
        {"IDENTIFY_CONTROLLER", 1024, "dwFixedStructureLength", 240, 4},
        {"IDENTIFY_CONTROLLER", 1024, "dwEvenMoreControllerFlags", 268, 4},
        {"IDENTIFY_CONTROLLER", 1024, "bCurrentControllerMode", 292, 1},
    };
    for (const Row &row : rows) {
        const std::string name = std::string(row.structure) + "." + row.member;
        const StructureLayout *structure = findStructure(row.structure);
        ASSERT_NE(structure, nullptr) << name;
        EXPECT_EQ(structure->size, row.size) << name;
        const MemberLayout *member = findMember(*structure, row.member);
        ASSERT_NE(member, nullptr) << name;
        EXPECT_EQ(member->offset, row.offset) << name;
        EXPECT_EQ(member->size, row.width) << name;
    }

    EXPECT_EQ(findStructure("NO_SUCH_STRUCTURE"), nullptr);
    EXPECT_EQ(findStructure("sense_feature"), nullptr) << "names are exact";
    EXPECT_EQ(findMember(*findStructure("SENSE_FEATURE"), "wTotalLength"), nullptr)
        << "members belong to their own structure";
}

TEST(ControllerStructuresTest, EveryRegisteredStructureIsUniqueAndHoldsItsMembers) {
    std::set<std::string> names;
    for (const StructureLayout *it = ControllerStructures::structuresBegin();
         it != ControllerStructures::structuresEnd(); ++it) {
        EXPECT_TRUE(names.insert(it->name).second) << it->name << " registered twice";
        EXPECT_EQ(findStructure(it->name), it) << it->name;
        std::set<std::string> members;
        for (size_t i = 0; i < it->memberCount; ++i) {
            const MemberLayout &member = it->members[i];
            EXPECT_TRUE(members.insert(member.name).second) << it->name << "." << member.name;
            EXPECT_LE(uint64_t(member.offset) + member.size, it->size)
                << it->name << "." << member.name;
        }
    }
    EXPECT_EQ(names.size(), 5u);
}
