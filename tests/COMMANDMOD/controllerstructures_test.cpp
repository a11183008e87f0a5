/*
 * Checks that the offset, width and size constants in ControllerStructures agree with the layouts
 * held in the structure registry. The registration calls run first, then each table row looks up
 * its structure and member by name through StructureProxy and compares the answer with the
 * constant. A second table compares whole-structure sizes, which works even where no members are
 * registered. A mismatch means that code using the constants and code using the registry would
 * read different bytes of the same reply.
 */
#include "controllerstructures.h"

#include "structureproxy.h"
#include "typeproxy.h"

#include <gtest/gtest.h>

#include <string>

namespace CS = ControllerStructures;

namespace {

// One offset constant with the registered member it stands for; a width of
// 0 leaves the member's size unchecked.
struct ConstantRow {
    // Structure and member are lookup keys, so they must match the registered spelling exactly,
    // prefix letters included.
    const char *structure;
    const char *member;
    uint64_t offset;
    uint64_t width;
};

// The number of members registered for the structure.
uint64_t registeredMembers(const char *structure) {
    uint64_t count = 0;
    // The proxy gets a null data pointer because only the registered description is wanted, not
    // the contents of a structure. Keeping the list in a local object makes both iterators below
    // belong to the same list.
    const Common::list<const char *> names = StructureProxy(structure, nullptr).members();
    for (Common::list<const char *>::const_iterator it = names.begin(); it != names.end(); ++it)
        ++count;
    return count;
}

} // namespace

// Every offset constant the readers use equals the registered member of its
// name, and every size constant the registered size, so the registry and
// the readers share one description. A structure whose layout is not
// registered yet is checked for its size only.
TEST(ControllerStructuresTest, ConstantsEqualTheirRegisteredMembers) {
    // Registration has to come before the first lookup, because the proxies below find their
    // structures by name.
    registerControllerStructures(false);
    registerCatalogueTypeProxies();
    // Widths are written as literals for plain integers and byte maps, and as constants where the
    // member is itself a structure or has a named size. The Pages member runs to the end of its
    // structure, so its width is the total size less its own offset. To cover a new constant, add
    // a row with the registered names.
    const ConstantRow rows[] = {
        {"SENSE_FEATURE", "StartingHeader", CS::SenseFeature::STARTING_HEADER,
         CS::SenseFeatureStartingHeader::SIZE},
        {"SENSE_FEATURE", "Pages", CS::SenseFeature::PAGES,
         CS::SenseFeature::SIZE - CS::SenseFeature::PAGES},
        {"SENSE_FEATURE_STARTING_HEADER", "bRequestedPage",
         CS::SenseFeatureStartingHeader::REQUESTED_PAGE, 1},
        {"SENSE_FEATURE_STARTING_HEADER", "bRequestedSubPage",
         CS::SenseFeatureStartingHeader::REQUESTED_SUB_PAGE, 1},
        {"SENSE_FEATURE_STARTING_HEADER", "wTotalLength",
         CS::SenseFeatureStartingHeader::TOTAL_LENGTH, 2},
        {"SENSE_FEATURE_PAGE_HEADER", "bPageCode", CS::SenseFeaturePageHeader::PAGE_CODE, 1},
        {"SENSE_FEATURE_PAGE_HEADER", "bSubPageCode", CS::SenseFeaturePageHeader::SUB_PAGE_CODE, 1},
        {"SENSE_FEATURE_PAGE_HEADER", "wPageLength", CS::SenseFeaturePageHeader::PAGE_LENGTH, 2},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", "PageHeader", 0, CS::SenseFeaturePageHeader::SIZE},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", "bFlags", CS::SenseFeatureRaidPage::FLAGS, 1},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", "bFlags2", CS::SenseFeatureRaidPage::FLAGS2, 1},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", "dwRAIDLevelSupportBitmap",
         CS::SenseFeatureRaidPage::RAID_LEVEL_SUPPORT_BITMAP, 4},
        {"IDENTIFY_CONTROLLER", "bConfiguredLogicalDrives",
         CS::IdentifyController::CONFIGURED_LOGICAL_DRIVES, 1},
        {"IDENTIFY_CONTROLLER", "wExtendedLogicalUnitCount",
         CS::IdentifyController::EXTENDED_LOGICAL_UNIT_COUNT, 2},
        {"IDENTIFY_CONTROLLER", "dwBoardID", CS::IdentifyController::BOARD_ID, 4},
        {"IDENTIFY_CONTROLLER", "bRedundantFailureReason",
         CS::IdentifyController::REDUNDANT_FAILURE_REASON, 1},
        {"IDENTIFY_CONTROLLER", "pbFeaturesSupported", CS::IdentifyController::FEATURES_SUPPORTED,
         CS::IdentifyController::FEATURES_SUPPORTED_SIZE},
        {"IDENTIFY_CONTROLLER", "bMoreControllerFlags",
         CS::IdentifyController::MORE_CONTROLLER_FLAGS, 1},
        {"IDENTIFY_CONTROLLER", "wMaximumLogicalDevicesSupported",
         CS::IdentifyController::MAXIMUM_LOGICAL_DEVICES, 2},
        {"IDENTIFY_CONTROLLER", "wMaximumPhysicalDevicesSupported",
         CS::IdentifyController::MAXIMUM_PHYSICAL_DEVICES, 2},
        {"IDENTIFY_CONTROLLER", "dwYetMoreControllerFlags",
         CS::IdentifyController::YET_MORE_CONTROLLER_FLAGS, 4},
        {"IDENTIFY_CONTROLLER", "bPCISlot", CS::IdentifyController::PCI_SLOT, 1},
        {"IDENTIFY_CONTROLLER", "dwTotalStructureLength",
         CS::IdentifyController::TOTAL_STRUCTURE_LENGTH, 4},
        {"IDENTIFY_CONTROLLER", "dwFixedStructureLength",
         CS::IdentifyController::FIXED_STRUCTURE_LENGTH, 4},
        {"IDENTIFY_CONTROLLER", "dwEvenMoreControllerFlags",
         CS::IdentifyController::EVEN_MORE_CONTROLLER_FLAGS, 4},
        {"IDENTIFY_CONTROLLER", "bCurrentControllerMode",
         CS::IdentifyController::CURRENT_CONTROLLER_MODE, 1},
        {"IDENTIFY_CONTROLLER", "wExtendedPCISlot", CS::IdentifyController::EXTENDED_PCI_SLOT, 2},
        {"LOGICAL_DRIVE_STATUS", "pbBigDriveFailureMap",
         CS::LogicalDriveStatus::BIG_DRIVE_FAILURE_MAP, 16},
        {"LOGICAL_DRIVE_STATUS", "pbBigActiveSpareMap",
         CS::LogicalDriveStatus::BIG_ACTIVE_SPARE_MAP, 16},
        {"LOGICAL_DRIVE_STATUS", "pbBigSpareToReplaceMap",
         CS::LogicalDriveStatus::BIG_SPARE_TO_REPLACE_MAP, 128},
        {"LOGICAL_DRIVE_STATUS", "wOffsetToExtendedDriveFailureMap",
         CS::LogicalDriveStatus::EXTENDED_DRIVE_FAILURE_MAP_OFFSET, 2},
        {"LOGICAL_DRIVE_STATUS", "wOffsetToExtendedActiveSpareMap",
         CS::LogicalDriveStatus::EXTENDED_ACTIVE_SPARE_MAP_OFFSET, 2},
        {"LOGICAL_DRIVE_STATUS", "wOffsetToExtendedSpareToReplaceMap",
         CS::LogicalDriveStatus::EXTENDED_SPARE_TO_REPLACE_MAP_OFFSET, 2},
        {"SENSE_BUS_PARAMETERS", "pbBigBusMap", CS::SenseBusParameters::BIG_DRIVE_MAP, 16},
        {"SENSE_BUS_PARAMETERS", "wOffsetToExtendedBusMap",
         CS::SenseBusParameters::EXTENDED_DRIVE_MAP_OFFSET, 2},
    };
    for (const ConstantRow &row : rows) {
        // Adds the structure and member, such as IDENTIFY_CONTROLLER.dwBoardID, to a failure
        // message, since the assertions in the loop share the same lines for all rows.
        SCOPED_TRACE(std::string(row.structure) + "." + row.member);
        StructureProxy proxy(row.structure, nullptr);
        // Stops the whole test, because an unregistered name leaves nothing to compare with.
        ASSERT_TRUE(proxy.isRegistered());
        // Zero members means that only the name and size are known, so offset and width are not
        // compared for this row.
        if (registeredMembers(row.structure) == 0)
            continue;
        std::string type;
        // The offset starts at the largest 64-bit value so that a lookup that leaves it unchanged
        // cannot pass. Starting at 0 would hide that for PageHeader, whose expected offset is 0.
        uint64_t size = 0, offset = ~uint64_t(0);
        bool isStructure = false;
        // Fills the four output arguments; the type name and the structure flag are required by
        // the call but not compared.
        proxy.getMemberInfo(row.member, type, size, offset, isStructure);
        EXPECT_EQ(row.offset, offset);
        if (row.width != 0) {
            EXPECT_EQ(row.width, size);
        }
    }

    // Kept apart from the member rows because a structure without registered members skips the
    // comparisons above but can still be checked here.
    const struct {
        const char *structure;
        uint64_t size;
    } sizes[] = {
        {"SENSE_FEATURE", CS::SenseFeature::SIZE},
        {"SENSE_FEATURE_STARTING_HEADER", CS::SenseFeatureStartingHeader::SIZE},
        {"SENSE_FEATURE_PAGE_HEADER", CS::SenseFeaturePageHeader::SIZE},
        {"SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1", CS::SenseFeatureRaidPage::SIZE},
        {"IDENTIFY_CONTROLLER", CS::IdentifyController::SIZE},
    };
    for (const auto &row : sizes)
        EXPECT_EQ(row.size, StructureProxy(row.structure, nullptr).size()) << row.structure;
    // These are values carried inside a page header, not positions in a layout, so they are
    // compared with literals. They match the 2 and the 1 in the name
    // SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1.
    EXPECT_EQ(0x2, CS::SenseFeatureRaidPage::PAGE_CODE);
    EXPECT_EQ(0x1, CS::SenseFeatureRaidPage::SUB_PAGE_CODE);
}
