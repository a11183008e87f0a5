#ifndef VARDEX_COMMANDMOD_CONTROLLERSTRUCTURES_H
#define VARDEX_COMMANDMOD_CONTROLLERSTRUCTURES_H

#include <cstddef>
#include <cstdint>
#include <string>

// Offsets of the controller structure members that readers take straight
// from a reply: each structure's size and the offset (and width, where it is
// not the member's type width) of the members read. The structure registry
// (structureproxy.h, filled from controllercatalogue.cpp) describes the same
// structures by name; a test checks every constant here against its
// registered member. Offsets are byte offsets from the first byte of the
// structure; multi-byte members are little-endian as the controller sends
// them.
//
// The constants never replace a bounds check: a reply may be shorter than
// its structure, so every member is read through a BoundedReader.

namespace ControllerStructures {

// --- sense feature pages ----------------------------------------------------

// "SENSE_FEATURE": the feature-page reply, a starting header and then the
// page entries back to back.
namespace SenseFeature {
constexpr uint32_t SIZE = 512;
constexpr uint32_t STARTING_HEADER = 0; // "StartingHeader"
constexpr uint32_t PAGES = 4;           // "Pages"
} // namespace SenseFeature

// "SENSE_FEATURE_STARTING_HEADER".
namespace SenseFeatureStartingHeader {
constexpr uint32_t SIZE = 4;
constexpr uint32_t REQUESTED_PAGE = 0;     // "bRequestedPage", u8
constexpr uint32_t REQUESTED_SUB_PAGE = 1; // "bRequestedSubPage", u8
// "wTotalLength", u16: the valid bytes of the reply, this header included.
constexpr uint32_t TOTAL_LENGTH = 2;
} // namespace SenseFeatureStartingHeader

// "SENSE_FEATURE_PAGE_HEADER": the first member ("PageHeader") of every page
// structure, so page member offsets count from the entry's first byte.
namespace SenseFeaturePageHeader {
constexpr uint32_t SIZE = 4;
constexpr uint32_t PAGE_CODE = 0;     // "bPageCode", u8
constexpr uint32_t SUB_PAGE_CODE = 1; // "bSubPageCode", u8
// "wPageLength", u16: the page data bytes after this header.
constexpr uint32_t PAGE_LENGTH = 2;
} // namespace SenseFeaturePageHeader

// "SENSE_FEATURE_PAGE_2_RAID_SUB_PAGE_1": the RAID page (0x2, 0x1).
namespace SenseFeatureRaidPage {
constexpr uint8_t PAGE_CODE = 0x2;
constexpr uint8_t SUB_PAGE_CODE = 0x1;
constexpr uint32_t SIZE = 12;
constexpr uint32_t FLAGS = 4;                     // "bFlags", u8
constexpr uint32_t FLAGS2 = 5;                    // "bFlags2", u8
constexpr uint32_t RAID_LEVEL_SUPPORT_BITMAP = 8; // "dwRAIDLevelSupportBitmap", u32
} // namespace SenseFeatureRaidPage

// --- identify controller ------------------------------------------------------

// "IDENTIFY_CONTROLLER": the identify-controller reply.
namespace IdentifyController {
constexpr uint32_t SIZE = 1024;
constexpr uint32_t CONFIGURED_LOGICAL_DRIVES = 0;     // "bConfiguredLogicalDrives", u8
constexpr uint32_t EXTENDED_LOGICAL_UNIT_COUNT = 154; // "wExtendedLogicalUnitCount", u16
constexpr uint32_t BOARD_ID = 26;                     // "dwBoardID", u32
constexpr uint32_t REDUNDANT_FAILURE_REASON = 108;    // "bRedundantFailureReason", u8
constexpr uint32_t FEATURES_SUPPORTED = 118;          // "pbFeaturesSupported", 11 bytes
constexpr uint32_t FEATURES_SUPPORTED_SIZE = 11;
constexpr uint32_t MORE_CONTROLLER_FLAGS = 145;      // "bMoreControllerFlags", u8
constexpr uint32_t MAXIMUM_LOGICAL_DEVICES = 152;    // "wMaximumLogicalDevicesSupported", u16
constexpr uint32_t MAXIMUM_PHYSICAL_DEVICES = 156;   // "wMaximumPhysicalDevicesSupported", u16
constexpr uint32_t YET_MORE_CONTROLLER_FLAGS = 184;  // "dwYetMoreControllerFlags", u32
constexpr uint32_t PCI_SLOT = 189;                   // "bPCISlot", u8
constexpr uint32_t TOTAL_STRUCTURE_LENGTH = 196;     // "dwTotalStructureLength", u32
constexpr uint32_t FIXED_STRUCTURE_LENGTH = 240;     // "dwFixedStructureLength", u32
constexpr uint32_t EVEN_MORE_CONTROLLER_FLAGS = 268; // "dwEvenMoreControllerFlags", u32
constexpr uint32_t CURRENT_CONTROLLER_MODE = 292;    // "bCurrentControllerMode", u8
constexpr uint32_t EXTENDED_PCI_SLOT = 453;          // "wExtendedPCISlot", u16
constexpr uint32_t REBOOT_REASONS = 527;             // "dwRebootReasons", u32 (unaligned)
} // namespace IdentifyController

// "LOGICAL_DRIVE_STATUS": the Sense Logical Drive Status reply.
namespace LogicalDriveStatus {
constexpr uint32_t BIG_DRIVE_FAILURE_MAP = 539;    // "pbBigDriveFailureMap", 16 bytes
constexpr uint32_t BIG_ACTIVE_SPARE_MAP = 827;     // "pbBigActiveSpareMap", 16 bytes
constexpr uint32_t BIG_SPARE_TO_REPLACE_MAP = 843; // "pbBigSpareToReplaceMap", 128 bytes
constexpr uint32_t EXTENDED_DRIVE_FAILURE_MAP_OFFSET =
    1004; // "wOffsetToExtendedDriveFailureMap", u16
constexpr uint32_t EXTENDED_ACTIVE_SPARE_MAP_OFFSET =
    1008; // "wOffsetToExtendedActiveSpareMap", u16
constexpr uint32_t EXTENDED_SPARE_TO_REPLACE_MAP_OFFSET =
    1012; // "wOffsetToExtendedSpareToReplaceMap", u16
} // namespace LogicalDriveStatus

// "SENSE_BUS_PARAMETERS": the Sense Bus Parameters reply.
namespace SenseBusParameters {
constexpr uint32_t BIG_DRIVE_MAP = 232; // "pbBigBusMap", the drives on the bus, 16 bytes
constexpr uint32_t EXTENDED_DRIVE_MAP_OFFSET = 407; // "wOffsetToExtendedBusMap", u16
} // namespace SenseBusParameters

} // namespace ControllerStructures

#endif
