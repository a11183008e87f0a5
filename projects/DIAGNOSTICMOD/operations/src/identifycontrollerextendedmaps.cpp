// The identify members of a controller of more than 128 physical drives:
// the extended drive maps, which the catalogue does not describe, and the
// encryption status and reboot reasons.
#include "readdevicediagnosticinfo.h"

#include "boundedreader.h"
#include "identifycontrolleridentifiers.h"
#include "logicaldrivediagnostic.h"

#include <iterator>

namespace {

namespace ExtendedDiag = Interface::DiagnosticMod::ArrayController;
using LogicalDriveDiagnostic::annotateFlagBits;
using LogicalDriveDiagnostic::FlagBit;
using LogicalDriveDiagnostic::replyDword;

// The fields, by their reply offsets.
enum : size_t {
    // The four map entries are places of 16-bit words, and each word in turn holds the offset at
    // which its map starts in the reply. They are not the places of the maps themselves.
    EXTENDED_DRIVE_PRESENT_MAP_OFFSET = 162,
    EXTENDED_EXTERNAL_DRIVE_MAP_OFFSET = 164,
    EXTENDED_NON_DISK_MAP_OFFSET = 166,
    EXTENDED_ZONED_IN_DRIVE_MAP_OFFSET = 238,
    // This and the next are different in kind: the four-byte value itself is stored at the offset.
    // The status ends at byte 285, and the reboot reasons start at an odd offset, so both are read
    // with replyDword rather than through a cast pointer.
    EXTENDED_ENCRYPTION_STATUS = 282,
    EXTENDED_REBOOT_REASONS = 527,
};

// The drives that the fixed maps hold.
const uint16_t EXTENDED_FIXED_MAP_DRIVES = 128;

} // namespace

namespace Operations {

// Works out one length from the drive count and uses it for all four maps, then leaves the lookup
// and the bounds to addExtendedDriveMapMember, map by map. One map that is left out does not stop
// those after it.
void ReadDeviceDiagnosticInfo::annotateExtendedDriveMaps(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure,
    uint16_t maxPhysicalDrives) {
    // Exactly 128 drives still fit the fixed maps, so 129 is the first count that goes on.
    if (maxPhysicalDrives <= EXTENDED_FIXED_MAP_DRIVES)
        return;
    // Up to 8192 bytes: counted wide, so that 65535 drives do not wrap.
    const size_t length = LogicalDriveDiagnostic::extendedMapLength(maxPhysicalDrives);
    // The order of the rows is the order in which the members are added to the structure.
    const struct {
        const char *name;
        size_t offsetField;
        bool zeroMeansNone;
    } maps[] = {
        {"bExtendedDrivePresentMap", EXTENDED_DRIVE_PRESENT_MAP_OFFSET, false},
        {"bExtendedExternalDriveMap", EXTENDED_EXTERNAL_DRIVE_MAP_OFFSET, false},
        {"bExtendedNonDiskMap", EXTENDED_NON_DISK_MAP_OFFSET, false},
        // Only the zoned-in map is optional: an offset of 0 says there is none.
        {"bExtendedZonedInDriveMap", EXTENDED_ZONED_IN_DRIVE_MAP_OFFSET, true},
    };
    const Common::BoundedReader reply(data, size);
    // For the first three maps the left side is already true, so their offset word is not tested
    // here and they are passed on whatever it holds. The word is compared with 0 only for the
    // zoned-in map.
    for (const auto &map : maps)
        if (!map.zeroMeansNone || LogicalDriveDiagnostic::replyWord(reply, map.offsetField) != 0)
            addExtendedDriveMapMember(data, size, structure, map.name, map.offsetField, length);
}

// Follows the word at offsetField to the map, adds the bytes as a raw member and then annotates
// that member drive by drive. The word itself is passed along as the member's value, so the output
// can show where the map was found.
void ReadDeviceDiagnosticInfo::addExtendedDriveMapMember(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure,
    const char *memberName, size_t offsetField, size_t length) {
    // A map that would pass the end of the reply is not wholly there and is
    // left out.
    const Common::BoundedReader reply(data, size);
    // Filled in by extendedBlock, so its data may be used only after that call has succeeded.
    Common::BoundedReader map;
    if (!LogicalDriveDiagnostic::extendedBlock(reply, offsetField, length, map))
        return;
    // Counts the bits of whole bytes, which can be more than the controller's drive limit: 65535
    // drives need 8192 bytes, and those hold 65536 bits. That no longer fits a uint16_t, hence the
    // wider types; the cast to uint32_t below loses nothing at such lengths.
    const uint64_t drives = uint64_t(length) * 8;
    Core::AttributeCompositePtr member =
        addRawMember(structure, drives,
                     Core::AttributeValue(LogicalDriveDiagnostic::replyWord(reply, offsetField)),
                     memberName, map.data(), length);
    // Must follow addRawMember, as it works on the member returned there.
    annotateDriveMapMember(member, map.data(), length, uint32_t(drives));
}

// Takes no drive count and makes no choice by it; whether this member applies to the controller is
// for the caller to settle.
void ReadDeviceDiagnosticInfo::annotateEncryptionStatus(
    const unsigned char *data, size_t size, const Core::AttributeCompositePtr &structure) {
    // The positions have gaps, such as bits 1, 6, 7 and 9, so a row's place in the list is not its
    // bit number. A status of 0x00000405 has bits 0, 2 and 10 set: encryption enabled, local key
    // mode and local key cache enabled.
    const FlagBit encryption[] = {
        {0, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_ENCRYPTION_ENABLED, nullptr,
         nullptr, nullptr},
        {2, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_LOCAL_KEY_MODE, nullptr, nullptr,
         nullptr},
        {3, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_HAS_FAILED_ASIC, nullptr, nullptr,
         nullptr},
        {4, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_FAILED_CSP_NVRAM, nullptr,
         nullptr, nullptr},
        {5, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_FAILED_RTC_SRAM, nullptr, nullptr,
         nullptr},
        {8, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_MASTER_KEY_RESET_IN_PROGRESS,
         nullptr, nullptr, nullptr},
        {10, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_LOCAL_KEY_CACHE_ENABLED, nullptr,
         nullptr, nullptr},
        {11, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CRYPTO_PASSWORD_SET, nullptr,
         nullptr, nullptr},
        {12, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_USER_PASSWORD_SET, nullptr,
         nullptr, nullptr},
        {14, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_FW_LOCKED, nullptr, nullptr,
         nullptr},
        {16, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_RECOVERY_PARAMS_SET, nullptr,
         nullptr, nullptr},
        {17, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_LOCAL_KEY_NAME_SET, nullptr,
         nullptr, nullptr},
        {18, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_HAS_DRIVES_LOCKED, nullptr,
         nullptr, nullptr},
        {19, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CAN_CREATE_PLAINTEXT, nullptr,
         nullptr, nullptr},
        {24, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CREATION_NOT_ALLOWED, nullptr,
         nullptr, nullptr},
        {25, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_CONTROLLER_PASSWORD_ENABLED,
         nullptr, nullptr, nullptr},
        {26, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_MASTER_KEY_MISMATCH, nullptr,
         nullptr, nullptr},
        {27, ExtendedDiag::ATTR_VALUE_CONTROLLER_ENCRYPTION_STATUS_REMOTE_KEY_NAME_SET, nullptr,
         nullptr, nullptr},
    };
    annotateFlagBits(structure, "dwEncryptionStatus",
                     replyDword(Common::BoundedReader(data, size), EXTENDED_ENCRYPTION_STATUS),
                     ExtendedDiag::ATTR_NAME_CONTROLLER_ENCRYPTION_STATUS, encryption,
                     std::size(encryption));
}

// Same pattern as the encryption status: a table of bits and one read of the word, with no test of
// the drive count.
void ReadDeviceDiagnosticInfo::annotateRebootReasons(const unsigned char *data, size_t size,
                                                     const Core::AttributeCompositePtr &structure) {
    // Several reasons can stand together, and bit 31 does not displace the others as it does in
    // the even-more flags: 0x80000001 selects both the firmware update and the cold reboot
    // required. Bits 7 to 30 have no row.
    const FlagBit reboot[] = {
        {0, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_FIRMWARE_UPDATE, nullptr, nullptr,
         nullptr},
        {1, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_CPLD_UPDATE, nullptr, nullptr,
         nullptr},
        {2, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_POWER_MODE_CHANGED, nullptr, nullptr,
         nullptr},
        {3, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_BACKPLANE_DISCOVERY_PROTOCOL_CHANGED,
         nullptr, nullptr, nullptr},
        {4,
         ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_OUT_OF_BAND_MESSAGING_PROTOCOL_CHANGED,
         nullptr, nullptr, nullptr},
        {5, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_UNLOCKED_SED_WITH_RIS_DISCOVERED,
         nullptr, nullptr, nullptr},
        {6, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_PCIE_RELAXED_ORDERING_CHANGED,
         nullptr, nullptr, nullptr},
        {31, ExtendedDiag::ATTR_VALUE_CONTROLLER_REBOOT_REASON_COLD_REBOOT_REQUIRED, nullptr,
         nullptr, nullptr},
    };
    annotateFlagBits(structure, "dwRebootReasons",
                     replyDword(Common::BoundedReader(data, size), EXTENDED_REBOOT_REASONS),
                     ExtendedDiag::ATTR_NAME_CONTROLLER_REBOOT_REASON, reboot, std::size(reboot));
}

} // namespace Operations
