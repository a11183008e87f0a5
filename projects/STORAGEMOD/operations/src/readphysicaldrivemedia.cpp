// The media, authentication, wear gauge, encryption and write buffer mode
// groups of the physical drive read, decoded from the identify record.
#include "physicaldriveattributes.h"
#include "readextendedinfo.h"
#include "readphysicaldriveinfo.h"

#include "atacmds.h"
#include "attributesource.h"
#include "logpagecmds.h"
#include "schemaarraycontroller.h"
#include "schemaphysicaldrive.h"
#include "ssdwearoutestimate.h"
#include "stringutils.h"
#include "transport.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace AC = Interface::StorageMod::ArrayController;
namespace PD = Interface::StorageMod::PhysicalDrive;
using Operations::ReadPhysicalDriveInfo;

std::string mediaDecimal(unsigned value) {
    // A 32-bit unsigned value has at most 10 digits, so 16 bytes hold it with its NUL; the 8-bit
    // and 16-bit record fields widen to unsigned on the way in.
    char text[16];
    std::snprintf(text, sizeof(text), "%u", value);
    return text;
}

// Formats with six decimals, so 25 becomes "25.000000". Whoever reads the attribute gets that form
// for both the controller's gauge and the SAS log page.
std::string mediaPercent(double value) {
    char text[48];
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

// The code is compared as a whole, not bit by bit: 0x80 is OK, but 0x81 falls to the general
// failure. Codes 0 and 1 have failure values of their own.
const char *driveAuthenticationValue(uint8_t code) {
    switch (code) {
    case 0:
        return PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT0;
    case 1:
        return PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL_RESULT1;
    case 0x80:
        return PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_OK;
    default:
        return PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_FAIL;
    }
}

// Code 0 is dealt with in publishAuthentication as not applicable and does not reach this switch
// from there; passed in directly it would count as a failure.
const char *carrierAuthenticationValue(uint8_t code) {
    switch (code) {
    case 1:
        return PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_OK;
    case 2:
        return PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NO_COMMUNICATION;
    default:
        return PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_FAIL;
    }
}

const uint16_t EXTRA_WEAR_TRIP = 0x200;
const uint16_t EXTRA_WEAR_DATA = 0x400;
// The endurance word carries two things: the low 15 bits are hundredths of a percent and the top
// bit is the log-full flag. For 0x89C4 the mask leaves 0x09C4, which is 2500 or 25 percent, and
// the flag is set. Without the mask the flag would add 327.68 to the percentage.
const uint16_t ENDURANCE_USED_MASK = 0x7FFF;
const uint16_t ENDURANCE_LOG_FULL = 0x8000;
const uint32_t MISC_ENCRYPTED_DRIVE = 0x2;
const uint16_t KEYS_VOLATILE = 0x8;
const uint16_t KEYS_VOLATILE_BACKUP = 0x10;
const size_t ENCRYPTION_KEY_NAME_WIDTH = 64;

// Removed, in this order, before the key state bits are published.
const char *const *const ENCRYPTION_FLAG_ATTRIBUTES[] = {
    &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_NEEDS_KEY,
    &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_KEY,
    &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY,
    &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_NVRAM_KEY,
    &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_KEY_SAVE_PENDING,
    &PD::ATTR_NAME_ENCRYPTION_UNABLE_TO_DECRYPT_KEK,
    &PD::ATTR_NAME_ENCRYPTION_KEK_NOT_FOUND,
    &PD::ATTR_NAME_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE,
};

// Ties one bit to an attribute and the value it gets while the bit is set. There is no value for a
// clear bit; users of these tables show that by the absence of the attribute.
struct FlagBitRow {
    uint32_t bit;
    const char *const *name;
    const char *const *value;
};

// Tested against the 8-bit encryption flags of the record, so a bit above 0x80 could not match.
// Several may apply at once: 0x14 publishes both the bad key and the pending key save. The
// attributes here also appear in ENCRYPTION_FLAG_ATTRIBUTES; a new row needs its entry there, or
// its value would outlast the bit.
const FlagBitRow KEY_STATE_ROWS[] = {
    {0x04, &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY,
     &PD::ATTR_VALUE_ENCRYPTION_ENABLED_DRIVE_HAS_BAD_KEY_TRUE},
    {0x10, &PD::ATTR_NAME_ENCRYPTION_ENABLED_DRIVE_KEY_SAVE_PENDING,
     &PD::ATTR_VALUE_ENCRYPTION_ENABLED_DRIVE_KEY_SAVE_PENDING_TRUE},
    {0x20, &PD::ATTR_NAME_ENCRYPTION_UNABLE_TO_DECRYPT_KEK,
     &PD::ATTR_VALUE_ENCRYPTION_UNABLE_TO_DECRYPT_KEK_TRUE},
    {0x40, &PD::ATTR_NAME_ENCRYPTION_KEK_NOT_FOUND, &PD::ATTR_VALUE_ENCRYPTION_KEK_NOT_FOUND_TRUE},
    {0x80, &PD::ATTR_NAME_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE,
     &PD::ATTR_VALUE_ENCRYPTION_KEK_NOT_RETRIEVED_FROM_YDRT_CONNECTION_ISSUE_TRUE},
};

// These bits belong to the 32-bit miscellaneous drive flags, the same word that holds
// MISC_ENCRYPTED_DRIVE, and not to the encryption flags used by the table above.
const FlagBitRow WRITE_BUFFER_MODE_ROWS[] = {
    {0x04, &PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_D,
     &PD::ATTR_VALUE_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_D_TRUE},
    {0x08, &PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_E,
     &PD::ATTR_VALUE_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_E_TRUE},
    {0x10, &PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_7,
     &PD::ATTR_VALUE_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_7_TRUE},
    {0x20, &PD::ATTR_NAME_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_5,
     &PD::ATTR_VALUE_DRIVE_SUPPORTS_WRITE_BUFFER_MODE_5_TRUE},
};

} // namespace

namespace Operations {

// Decodes the four texts from the record and keeps them in the frame as well as publishing them,
// so that later steps can choose by interface without decoding again. An unknown interface also
// marks the drive type as unsupported for RAID.
void ReadPhysicalDriveInfo::publishMediaAndRecording(PhysicalDriveReadFrame &frame) {
    frame.interfaceText = Schema::PhysicalDrive::toDriveInterfaceValue(frame.record);
    frame.protocolText = Schema::PhysicalDrive::toProtocolValue(frame.record);
    frame.mediaTypeText = Schema::PhysicalDrive::toMediaTypeValue(frame.record);
    frame.recordingText = Schema::PhysicalDrive::toSMRSupportValue(frame.record);
    frame.publish(PD::ATTR_NAME_INTERFACE, frame.interfaceText);
    if (frame.interfaceText == PD::ATTR_VALUE_INTERFACE_UNKNOWN)
        frame.publish(PD::ATTR_NAME_DRIVE_TYPE,
                      std::string(PD::ATTR_VALUE_DRIVE_TYPE_UNSUPPORTED_FOR_RAID));
    frame.publish(PD::ATTR_NAME_PROTOCOL, frame.protocolText);
    frame.publish(PD::ATTR_NAME_MEDIA_TYPE, frame.mediaTypeText);
    frame.publish(PD::ATTR_NAME_SHINGLED_MAGNETIC_RECORDING_SUPPORT, frame.recordingText);
}

void ReadPhysicalDriveInfo::publishAuthentication(const PhysicalDriveReadFrame &frame) {
    if (!frame.controllerHas(AC::ATTR_NAME_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT,
                             AC::ATTR_VALUE_DRIVE_AND_CARRIER_AUTHENTICATION_SUPPORT_TRUE))
        return;
    const uint8_t carrier = frame.u8(RECORD_CARRIER_AUTHENTICATION);
    // A carrier code of 0 settles both attributes as not applicable, and the drive's own
    // authentication byte is not looked at. For other codes the two bytes are translated
    // separately. The version numbers below are published either way.
    if (carrier == 0) {
        frame.publish(PD::ATTR_NAME_CARRIER_AUTHENTICATION_STATUS,
                      std::string(PD::ATTR_VALUE_CARRIER_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK));
        frame.publish(PD::ATTR_NAME_DRIVE_AUTHENTICATION_STATUS,
                      std::string(PD::ATTR_VALUE_DRIVE_AUTHENTICATION_STATUS_NOT_APPLICABLE_OK));
    } else {
        frame.publish(PD::ATTR_NAME_DRIVE_AUTHENTICATION_STATUS,
                      std::string(driveAuthenticationValue(frame.u8(RECORD_DRIVE_AUTHENTICATION))));
        frame.publish(PD::ATTR_NAME_CARRIER_AUTHENTICATION_STATUS,
                      std::string(carrierAuthenticationValue(carrier)));
    }
    frame.publish(PD::ATTR_NAME_CARRIER_APPLICATION_VERSION,
                  mediaDecimal(frame.u8(RECORD_CARRIER_APPLICATION_VERSION)));
    frame.publish(PD::ATTR_NAME_CARRIER_BOOTLOADER_VERSION,
                  mediaDecimal(frame.u8(RECORD_CARRIER_BOOTLOADER_VERSION)));
}

// Publishes SSD wear by one of two paths. If the controller supports the gauge, the figures come
// from the identify record and the method returns without asking the drive. Otherwise it queries
// the drive, by SCSI log pages for SAS or ATA reads for SATA, and leaves other interfaces alone.
// Both paths hand hours and percentage used to publishSsdWearoutEstimate when their conditions
// hold.
void ReadPhysicalDriveInfo::publishWearGauge(const PhysicalDriveReadFrame &frame) {
    const std::string &interface = frame.interfaceText;
    Schema::PhysicalDrive &drive = frame.drive;
    if (frame.controllerTrue(AC::ATTR_NAME_GASGAUGE_SUPPORTED)) {
        if (interface != PD::ATTR_VALUE_INTERFACE_SATA_SSD &&
            interface != PD::ATTR_VALUE_INTERFACE_SAS_SSD &&
            interface != PD::ATTR_VALUE_INTERFACE_NVME_SSD &&
            interface != std::string(PD::ATTR_VALUE_INTERFACE_NVME_SSD) + "_4K")
            return;
        const uint16_t extra = frame.u16(RECORD_EXTRA_DEVICE_FLAGS);
        const bool supported = (extra & EXTRA_WEAR_DATA) != 0;
        frame.publishFlag(PD::ATTR_NAME_EXINFO_SUPPORTED, supported,
                          PD::ATTR_VALUE_EXINFO_SUPPORTED_TRUE,
                          PD::ATTR_VALUE_EXINFO_SUPPORTED_FALSE);
        // With the data bit clear, the hours and endurance fields are not used, and the drive
        // shows just that the information is unsupported.
        if (!supported)
            return;
        const uint16_t hours = frame.u16(RECORD_POWER_ON_HOURS);
        frame.publish(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS, mediaDecimal(hours));
        const bool trip = (extra & EXTRA_WEAR_TRIP) != 0;
        frame.publishFlag(PD::ATTR_NAME_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT, trip,
                          PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_TRUE,
                          PD::ATTR_VALUE_EXINFO_HAS_SMART_TRIP_SSD_WEAROUT_FALSE);
        const uint16_t endurance = frame.u16(RECORD_PERCENT_ENDURANCE_USED);
        const double used = (endurance & ENDURANCE_USED_MASK) / 100.0;
        frame.publish(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION, mediaPercent(used));
        // No estimate is made once the wear trip is set. Flags of 0x400 lead to an estimate; 0x600
        // publishes the hours and the utilization but skips it.
        if (!trip)
            publishSsdWearoutEstimate(hours, drive, used);
        frame.publishFlag(PD::ATTR_NAME_EXINFO_LOG_FULL, (endurance & ENDURANCE_LOG_FULL) != 0,
                          PD::ATTR_VALUE_EXINFO_LOG_FULL_TRUE,
                          PD::ATTR_VALUE_EXINFO_LOG_FULL_FALSE);
        return;
    }

    // Without the controller's gauge the drive is asked itself. Hours from
    // accumulated minutes and from the ATA statistics stay whole 32-bit
    // numbers.
    uint32_t hours = 0;
    // Both figures start at 0 and stay there if their command fails. The two SAS log pages are
    // read independently, so one failure does not discard the other's figure.
    double used = 0;
    if (interface == PD::ATTR_VALUE_INTERFACE_SAS_SSD) {
        SCSIDevice &transport = drive;
        uint8_t media[ReadSSMLogPage::BUFFER_SIZE] = {0};
        ReadSSMLogPage solidState(media);
        if (solidState.execute(transport)) {
            used = media[11];
            frame.publish(PD::ATTR_NAME_EXINFO_SSD_UTILIZATION, mediaPercent(used));
        }
        uint8_t scan[ReadPDLogPage::BUFFER_SIZE] = {0};
        ReadPDLogPage background(scan);
        if (background.execute(transport)) {
            uint32_t minutes = 0;
            std::memcpy(&minutes, scan + 8, sizeof(minutes));
            hours = minutes / 60;
            frame.publish(PD::ATTR_NAME_EXINFO_POWER_ON_HOURS, mediaDecimal(hours));
        }
    } else if (interface == PD::ATTR_VALUE_INTERFACE_SATA_SSD) {
        ATADevice &transport = drive;
        hours = readAtaPowerOnHours(transport);
        used = readAtaPercentageUsed(transport);
    } else {
        return;
    }
    // One non-zero figure is enough for an estimate, for example 3 percent used with hours still
    // at 0. With both at 0 there is nothing to estimate from, whether the reads failed or the
    // drive is new.
    if (used != 0 || hours != 0)
        publishSsdWearoutEstimate(hours, drive, used);
}

void ReadPhysicalDriveInfo::publishEncryption(const PhysicalDriveReadFrame &frame) {
    if (!frame.controllerHas(AC::ATTR_NAME_ENCRYPTION_ENABLED,
                             AC::ATTR_VALUE_ENCRYPTION_ENABLED_TRUE))
        return;
    // The removal has to come before the rows are published, because a clear bit publishes nothing
    // and would otherwise leave the value of an earlier read in place.
    for (const char *const *name : ENCRYPTION_FLAG_ATTRIBUTES)
        frame.drive.removeAttribute(*name);
    const bool encrypted = (frame.u32(RECORD_MISC_DRIVE_FLAGS) & MISC_ENCRYPTED_DRIVE) != 0;
    const uint8_t keyState = frame.u8(RECORD_ENCRYPTION_FLAGS);
    // Key state bits count just for an encrypted drive; on one that is not, they are ignored and
    // the attributes removed above stay absent.
    if (keyState != 0 && encrypted)
        for (const FlagBitRow &row : KEY_STATE_ROWS)
            if ((keyState & row.bit) != 0)
                frame.publish(*row.name, std::string(*row.value));
    frame.publishFlag(PD::ATTR_NAME_ENCRYPTION_ENCRYPTED_DRIVE, encrypted,
                      PD::ATTR_VALUE_ENCRYPTION_ENCRYPTED_DRIVE_TRUE,
                      PD::ATTR_VALUE_ENCRYPTION_ENCRYPTED_DRIVE_FALSE);
    if (encrypted)
        frame.publish(
            PD::ATTR_NAME_ENCRYPTION_DRIVE_KEY_NAME,
            Common::trim(frame.text(RECORD_ENCRYPTION_KEY_NAME, ENCRYPTION_KEY_NAME_WIDTH)));
    // A separate 16-bit word from the key state byte above, and reported whether or not the drive
    // is encrypted. Its two bits are independent: 0x08 gives volatile keys without backup, 0x18
    // gives both.
    const uint16_t keys = frame.u16(RECORD_DRIVE_ENCRYPTION_FLAGS);
    frame.publishFlag(PD::ATTR_NAME_ENCRYPTION_DATA_KEYS_VOLATILE, (keys & KEYS_VOLATILE) != 0,
                      PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_TRUE,
                      PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_FALSE);
    frame.store(PD::ATTR_NAME_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP,
                Core::AttributeValue(
                    std::string((keys & KEYS_VOLATILE_BACKUP) != 0
                                    ? PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_TRUE
                                    : PD::ATTR_VALUE_ENCRYPTION_DATA_KEYS_VOLATILE_BACKUP_FALSE)));
}

// Brings the four mode attributes in line with the current flags, storing one for a set bit and
// removing it for a clear one, so no separate clean-up is needed. Flags of 0x0C store modes D and
// E and remove 7 and 5; a record of zeros removes all four.
void ReadPhysicalDriveInfo::publishWriteBufferModes(const PhysicalDriveReadFrame &frame) {
    const uint32_t misc = frame.u32(RECORD_MISC_DRIVE_FLAGS);
    for (const FlagBitRow &row : WRITE_BUFFER_MODE_ROWS) {
        if ((misc & row.bit) != 0)
            frame.store(*row.name, Core::AttributeValue(std::string(*row.value)));
        else
            frame.drive.removeAttribute(*row.name);
    }
}

} // namespace Operations
