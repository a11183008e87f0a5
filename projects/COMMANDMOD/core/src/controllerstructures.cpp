#include "controllerstructures.h"

namespace ControllerStructures {

namespace {

namespace SF = SenseFeature;
namespace SFH = SenseFeatureStartingHeader;
namespace SPH = SenseFeaturePageHeader;
namespace RAID = SenseFeatureRaidPage;
namespace IC = IdentifyController;

constexpr MemberLayout SENSE_FEATURE_MEMBERS[] = {
    {"StartingHeader", SF::STARTING_HEADER, SFH::SIZE},
    {"Pages", SF::PAGES, SF::SIZE - SF::PAGES},
};

constexpr MemberLayout SENSE_FEATURE_STARTING_HEADER_MEMBERS[] = {
    {"bRequestedPage", SFH::REQUESTED_PAGE, 1},
    {"bRequestedSubPage", SFH::REQUESTED_SUB_PAGE, 1},
    {"wTotalLength", SFH::TOTAL_LENGTH, 2},
};

constexpr MemberLayout SENSE_FEATURE_PAGE_HEADER_MEMBERS[] = {
    {"bPageCode", SPH::PAGE_CODE, 1},
    {"bSubPageCode", SPH::SUB_PAGE_CODE, 1},
    {"wPageLength", SPH::PAGE_LENGTH, 2},
};

constexpr MemberLayout SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_MEMBERS[] = {
    {"PageHeader", 0, SPH::SIZE},
    {"bFlags", RAID::FLAGS, 1},
    {"bFlags2", RAID::FLAGS2, 1},
    {"dwRAIDLevelSupportBitmap", RAID::RAID_LEVEL_SUPPORT_BITMAP, 4},
};

constexpr MemberLayout IDENTIFY_CONTROLLER_MEMBERS[] = {
    {"dwBoardID", IC::BOARD_ID, 4},
    {"bRedundantFailureReason", IC::REDUNDANT_FAILURE_REASON, 1},
    {"pbFeaturesSupported", IC::FEATURES_SUPPORTED, IC::FEATURES_SUPPORTED_SIZE},
    {"bMoreControllerFlags", IC::MORE_CONTROLLER_FLAGS, 1},
    {"dwYetMoreControllerFlags", IC::YET_MORE_CONTROLLER_FLAGS, 4},
    {"dwTotalStructureLength", IC::TOTAL_STRUCTURE_LENGTH, 4},
    {"dwFixedStructureLength", IC::FIXED_STRUCTURE_LENGTH, 4},
    {"dwEvenMoreControllerFlags", IC::EVEN_MORE_CONTROLLER_FLAGS, 4},
    {"bCurrentControllerMode", IC::CURRENT_CONTROLLER_MODE, 1},
};

template <size_t N> constexpr size_t countOf(const MemberLayout (&)[N]) { return N; }

// Every member lies inside its structure.
template <size_t N> constexpr bool membersInside(const MemberLayout (&members)[N], uint32_t size) {
    for (size_t i = 0; i < N; ++i)
        if (members[i].offset > size || members[i].size > size - members[i].offset)
            return false;
    return true;
}

static_assert(membersInside(SENSE_FEATURE_MEMBERS, SF::SIZE), "SENSE_FEATURE");
static_assert(membersInside(SENSE_FEATURE_STARTING_HEADER_MEMBERS, SFH::SIZE),
              "SENSE_FEATURE_STARTING_HEADER");
static_assert(membersInside(SENSE_FEATURE_PAGE_HEADER_MEMBERS, SPH::SIZE),
              "SENSE_FEATURE_PAGE_HEADER");
static_assert(membersInside(SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_MEMBERS, RAID::SIZE),
              "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1");
static_assert(membersInside(IDENTIFY_CONTROLLER_MEMBERS, IC::SIZE), "IDENTIFY_CONTROLLER");

const StructureLayout STRUCTURES[] = {
    {"SENSE_FEATURE", SF::SIZE, SENSE_FEATURE_MEMBERS, countOf(SENSE_FEATURE_MEMBERS)},
    {"SENSE_FEATURE_STARTING_HEADER", SFH::SIZE, SENSE_FEATURE_STARTING_HEADER_MEMBERS,
     countOf(SENSE_FEATURE_STARTING_HEADER_MEMBERS)},
    {"SENSE_FEATURE_PAGE_HEADER", SPH::SIZE, SENSE_FEATURE_PAGE_HEADER_MEMBERS,
     countOf(SENSE_FEATURE_PAGE_HEADER_MEMBERS)},
    {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", RAID::SIZE,
     SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_MEMBERS,
     countOf(SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1_MEMBERS)},
    {"IDENTIFY_CONTROLLER", IC::SIZE, IDENTIFY_CONTROLLER_MEMBERS,
     countOf(IDENTIFY_CONTROLLER_MEMBERS)},
};

const size_t STRUCTURE_COUNT = sizeof(STRUCTURES) / sizeof(STRUCTURES[0]);

} // namespace

const StructureLayout *structuresBegin() { return STRUCTURES; }
const StructureLayout *structuresEnd() { return STRUCTURES + STRUCTURE_COUNT; }

const StructureLayout *findStructure(const std::string &name) {
    for (const StructureLayout *it = structuresBegin(); it != structuresEnd(); ++it)
        if (name == it->name)
            return it;
    return nullptr;
}

const MemberLayout *findMember(const StructureLayout &structure, const std::string &name) {
    for (size_t i = 0; i < structure.memberCount; ++i)
        if (name == structure.members[i].name)
            return &structure.members[i];
    return nullptr;
}

} // namespace ControllerStructures
