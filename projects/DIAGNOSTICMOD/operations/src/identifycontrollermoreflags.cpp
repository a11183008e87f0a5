// The identify members of the second group: the further cabling and
// controller flags.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "identifycontrolleridentifiers.h"
#include "interfacediagnosticmod.h"
#include "logicaldrivediagnostic.h"

#include <iterator>

namespace {

namespace MoreTree = Interface::DiagnosticMod::AttributeComposite;
namespace MoreDiag = Interface::DiagnosticMod::ArrayController;
using LogicalDriveDiagnostic::annotateFlagBits;
using LogicalDriveDiagnostic::FlagBit;

// The members, by their reply offsets.
enum : size_t {
    // The members differ in width: single bytes at 114 and 145, a double word at 184 to 187 and a
    // word at 234 to 235. The reading function used for each must match that width, or flags are
    // lost or taken from a neighbouring member.
    MORE_SWAPPED_CABLE_FLAGS = 114,
    MORE_CONTROLLER_FLAGS = 145,
    YET_MORE_CONTROLLER_FLAGS = 184,
    YET_MORE_SWAPPED_CABLE_FLAGS = 234,
};

} // namespace

namespace Operations {

// Continues the work of annotateFlagsMapsAndRedundancy in the same way, with the values read from
// the raw reply and the explanations attached to the members already dumped in structure. The four
// blocks are independent of each other; what ties a block together is its offset, member name,
// width and table.
void ReadDeviceDiagnosticInfo::annotateMoreAndYetMoreFlags(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure) {
    // Built afresh from the same reply, since each group gets the plain pointer and size and
    // shares no reader with the others.
    const Common::BoundedReader reply(data, size);
    // Only rows that report a condition name one of these. Rows that describe a capability leave
    // the severity null.
    const char *informational = MoreTree::ATTR_VALUE_STATUS_INFORMATIONAL;
    const char *warning = MoreTree::ATTR_VALUE_STATUS_WARNING;
    const char *critical = MoreTree::ATTR_VALUE_STATUS_CRITICAL;

    // Bits 0 to 4 are warnings and bits 5 to 7 are critical. The clear text is null throughout, so
    // a byte of zero adds nothing.
    const FlagBit cable[] = {
        {0, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_SPARE_DRIVE_SETTINGS_CLEARED, nullptr, warning,
         nullptr},
        {1, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_ACL_DATA_LUN_CONFLICT, nullptr, warning,
         nullptr},
        {2, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_INSUFFICIENT_ACL_RESOURCES, nullptr, warning,
         nullptr},
        {3, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_UNSUPPORTED_RAID6_DRIVE_DETECTED, nullptr,
         warning, nullptr},
        {4,
         MoreDiag::
             ATTR_VALUE_SWAPPED_CABLE_FLAG_PHYSICAL_DRIVE_WITH_UNSUPPORTED_RAID6_DRIVE_DETECTED,
         nullptr, warning, nullptr},
        {5, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_DEVICE_TABLE_OVERFLOWED, nullptr, critical,
         nullptr},
        {6, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_REDUNDANT_CABLING_ON_AN_UNSUPPORTED_CONTROLLER,
         nullptr, critical, nullptr},
        {7, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_REDUNDANT_PATH_OVERFLOW_FROM_EXCESS_CABLING,
         nullptr, critical, nullptr},
    };
    // The attribute is the same one the first group uses for its own cabling byte. The two sets
    // stay apart because each is attached to its own member, so the member name here matters as
    // much as the attribute.
    annotateFlagBits(structure, "bMoreSwappedCableFlags",
                     LogicalDriveDiagnostic::replyByte(reply, MORE_SWAPPED_CABLE_FLAGS),
                     MoreDiag::ATTR_NAME_SWAPPED_CABLE_FLAG, cable, std::size(cable));

    // Bits 1 and 2 are the only ones with a severity. They are separate flags with separate texts,
    // so both appear when both are set.
    const FlagBit controller[] = {
        {0, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_ATTACHED, nullptr,
         nullptr, nullptr},
        {1, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_FIRMWARE_MISMATCH,
         nullptr, warning, nullptr},
        {2, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_INTELLIGENT_DAUGHTER_BOARD_FIRMWARE_MISMATCH_2,
         nullptr, warning, nullptr},
        {3, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_DEFERRED_DRIVE_FW_UPDATES_SUPPORTED, nullptr,
         nullptr, nullptr},
        {4, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SPLIT_MIRRORS_SUPPORTED, nullptr, nullptr,
         nullptr},
        {5, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SAS_SUPPORTED, nullptr, nullptr, nullptr},
        {6, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_EXTENDED_PHYSICAL_DRIVE_MAPS_SUPPORTED, nullptr,
         nullptr, nullptr},
        {7, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_GREATER_THAN_2TB_VOLUMES_SUPPORTED, nullptr,
         nullptr, nullptr},
    };
    // For example, 0x42 sets bits 1 and 6: the firmware mismatch is published as a warning and the
    // extended drive maps as a plain capability.
    annotateFlagBits(structure, "bMoreControllerFlags",
                     LogicalDriveDiagnostic::replyByte(reply, MORE_CONTROLLER_FLAGS),
                     MoreDiag::ATTR_NAME_CONTROLLER_FLAG, controller, std::size(controller));

    // Bit 24 names nothing and is not tested.
    const FlagBit yetMore[] = {
        {0, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_RAID_WITH_PARITY_NOT_SUPPORTED, nullptr,
         informational, nullptr},
        {1, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SAS_OBDR_SUPPORTED, nullptr, nullptr, nullptr},
        {2, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SAS_REORDER_LUNS_SUPPORTED, nullptr, nullptr,
         nullptr},
        {3, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_LOCKUP_OCCURED, nullptr, warning,
         nullptr},
        {4, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_MULTIPLE_PARITY_GROUPS_SUPPORTED, nullptr, nullptr,
         nullptr},
        {5, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_MMR_CONTROLLER, nullptr, nullptr, nullptr},
        {6,
         MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ONE_OR_MORE_DEVICES_ATTACHED_HAVE_REDUNDANT_CABLING,
         nullptr, nullptr, nullptr},
        {7, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ALL_DEVICES_ATTACHED_HAVE_REDUNDANT_CABLING,
         nullptr, nullptr, nullptr},
        {8, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_PORT_CABLING_IS_FULLY_REDUNDANT,
         nullptr, nullptr, nullptr},
        {9, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_NCQ_SUPPORTED, nullptr, nullptr, nullptr},
        {10, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ALTERNATE_VTX_CACHE_ALGORITHM_SUPPORTED, nullptr,
         nullptr, nullptr},
        {11, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ALTERNATE_VTX_SURFACE_DELAY_ALGORITHM_SUPPORTED,
         nullptr, nullptr, nullptr},
        {12, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_ALTERNATE_VTX_PREFERRED_PATH_ALGORITHM_SUPPORTED,
         nullptr, nullptr, nullptr},
        {13, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_PHY_TO_PHY_MAP_IS_SUPPORTED, nullptr, nullptr,
         nullptr},
        {14, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_DRIVE_WRITE_CACHE_ENABLE_SUPPORTED, nullptr,
         nullptr, nullptr},
        {15, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SAT_PASS_THROUGH_READ_SUPPORTED, nullptr, nullptr,
         nullptr},
        {16, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SAT_PASS_THROUGH_WRITE_SUPPORTED, nullptr,
         nullptr, nullptr},
        {17, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_MULTI_DOMAIN_SUPPORTED, nullptr, nullptr,
         nullptr},
        {18, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SAS_ZONING_SUPPORTED, nullptr, nullptr, nullptr},
        {19, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_USING_DYNAMIC_DEVICE_NUMBERING_SCHEME, nullptr,
         nullptr, nullptr},
        {20, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_FIXED_FIELDS_LENGTH_SUPPORTED, nullptr, nullptr,
         nullptr},
        {21, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SET_PHY_LOSS_INFORMATION_SUPPORTED, nullptr,
         nullptr, nullptr},
        {22, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_SENSE_EXPANSION_ABILITY_SUPPORTED, nullptr,
         nullptr, nullptr},
        {23, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_EJECT_ACCEPT_SUPPORTED, nullptr, nullptr,
         nullptr},
        {25, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_HBA_MODE_SUPPORTED, nullptr, nullptr, nullptr},
        {26, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_CONTROLLER_IS_SOFTWARE_RAID, nullptr, nullptr,
         nullptr},
        {27, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_CACHE_CONFIG_FLAGS_SUPPORTED, nullptr, nullptr,
         nullptr},
        {28, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_BOOT_VOLUME_SUPPORTED, nullptr, nullptr, nullptr},
        {29, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_PERIODIC_SAMPLING_SUPPORTED, nullptr, nullptr,
         nullptr},
        {30, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_STEP_INTERNAL_OPTION_ROM_SUPPORTED, nullptr,
         nullptr, nullptr},
        {31, MoreDiag::ATTR_VALUE_CONTROLLER_FLAG_FLASH_BACKED_WRITE_CACHE_SUPPORTED, nullptr,
         nullptr, nullptr},
    };
    // The four bytes are read as one little-endian number, so the bit numbers of the table run on
    // across them: bits 0 to 7 lie in byte 184 and bits 24 to 31 in byte 187. The bytes 00 00 00
    // 02 make 0x02000000, which is bit 25, the HBA mode. Among these rows only bit 0,
    // informational, and bit 3, a warning, have a severity. A new row for a bit keeps its number
    // within this 32-bit range.
    annotateFlagBits(structure, "dwYetMoreControllerFlags",
                     LogicalDriveDiagnostic::replyDword(reply, YET_MORE_CONTROLLER_FLAGS),
                     MoreDiag::ATTR_NAME_CONTROLLER_FLAG, yetMore, std::size(yetMore));

    // Only the two lowest bits name a flag.
    const FlagBit yetMoreCable[] = {
        {0, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_NOT_RECOMMENDED_CABLING_MIXED_IO_MODULES_CABLED,
         nullptr, informational, nullptr},
        {1, MoreDiag::ATTR_VALUE_SWAPPED_CABLE_FLAG_NOT_RECOMMENDED_CABLING_DIRECT_LOOPBACK,
         nullptr, informational, nullptr},
    };
    // Read as a little-endian word, so both named bits lie in the byte at 234. A value of 0x0003
    // publishes both cabling notes, while 0x0100 matches no row and adds nothing.
    annotateFlagBits(structure, "wYetMoreSwappedCableFlags",
                     LogicalDriveDiagnostic::replyWord(reply, YET_MORE_SWAPPED_CABLE_FLAGS),
                     MoreDiag::ATTR_NAME_SWAPPED_CABLE_FLAG, yetMoreCable, std::size(yetMoreCable));
}

} // namespace Operations
