// The configuration step of the logical drive information read: what the
// configuration record says about the drive, its name and volume identifier
// (identify logical drive, else the drive's own device identification page)
// and the encryption mixing warning.
#include "readlogicaldriveinfo.h"

#include "drivecmds.h"
#include "logicaldriveinforeads.h"
#include "luncmds.h"
#include "owningdevice.h"
#include "schemaarray.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"
#include "stringutils.h"

#include <cstring>
#include <string>

using namespace LogicalDriveInfoReads;

namespace {

// _LOGICAL_DRIVE_CONFIG.
const size_t LDC_SIGNATURE = 0;            // dwSignature
// Members are fetched by byte offset and width because the record is packed: the four-byte
// timestamp at offset 89, for one, is not aligned and could not be read through a plain pointer on
// every platform.
const size_t LDC_DISTRIBUTION_MODE = 6;    // bDataDistributionMode
const size_t LDC_FAULT_TOLERANCE = 12;     // wFaultToleranceMode (low byte)
const size_t LDC_DRIVES_CONSUMED = 14;     // wDrivesConsumedForFaultTolerance
const size_t LDC_BLOCK_SIZE = 24;          // wBlockSize
const size_t LDC_MORE_UNIT_FLAGS = 26;     // bMoreUnitFlags
const size_t LDC_PARITY_GROUPS = 29;       // bNumberOfParityGroups
const size_t LDC_DISTRIBUTION_BLOCKS = 50; // wDistributionBlocks
const size_t LDC_CONFIGURATION_FLAGS = 57; // bConfigurationFlags
const size_t LDC_OTHER_SIGNATURE = 58;     // dwOtherVolumeSignature
const size_t LDC_PARITY_DISTRIBUTION = 71; // bParityDistributionMode
const size_t LDC_PARITY_SHIFT = 72;        // bParityShiftFactor
const size_t LDC_BIOS_DISABLE_FLAG = 73;   // bBIOSDisableFlag
const size_t LDC_BACKUP_TIMESTAMP = 89;    // dwOstraScratchPadBackupTimestamp
const size_t LDC_DRIVE_TYPE_MIX = 131;     // bDriveTypeMixFlag
// The distribution mode in which the parity group count has a meaning; in other modes the count is
// left out.
const uint8_t LDC_PARITY_GROUP_MODE = 7;
// IDENTIFY_LOGICAL_DRIVE.
const size_t LDC_VOLUME_LABEL = 30; // sVolumeLabel
const size_t LDC_VOLUME_LABEL_SIZE = 64;
const size_t LDC_PAGE83_IDENTIFIER = 102; // bPage83Identifier
// Sixteen bytes from either source, so the published identifier is 32 hex digits whether it came
// from identify logical drive or from the inquiry.
const size_t LDC_IDENTIFIER_SIZE = 16;

// The codes are not consecutive: 0 is every stripe, 4 every 16 stripes and 64 never. Other values
// are published as unknown.
const LdiCodeText LDC_PARITY_SHIFTS[] = {
    {0, &LdInfoIds::ATTR_VALUE_PARITY_SHIFT_EVERY_STRIPE},
    {4, &LdInfoIds::ATTR_VALUE_PARITY_SHIFT_EVERY_16_STRIPES},
    {64, &LdInfoIds::ATTR_VALUE_PARITY_SHIFT_NEVER},
};
const LdiCodeText LDC_PARITY_DISTRIBUTIONS[] = {
    {0, &LdInfoIds::ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_ASYMMETRIC},
    {1, &LdInfoIds::ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_ASYMMETRIC},
    {2, &LdInfoIds::ATTR_VALUE_PARITY_DISTRIBUTION_LEFT_SYMMETRIC},
    {3, &LdInfoIds::ATTR_VALUE_PARITY_DISTRIBUTION_RIGHT_SYMMETRIC},
};

// Tells an identifier that was never filled in from a real one. A count of zero yields true, so an
// empty range also counts as not filled in.
bool ldcAllZero(const unsigned char *bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The parity layout exists for the levels that keep parity (and for a level
// the record does not name).
bool ldcHasParityLayout(const std::string &raid) {
    // The test lists the levels without parity instead of those with it, so a further level
    // without parity has to be added here or its drives would be given parity attributes.
    return raid != LdInfoIds::ATTR_VALUE_RAID_0 && raid != LdInfoIds::ATTR_VALUE_RAID_1 &&
           raid != LdInfoIds::ATTR_VALUE_RAID_10 && raid != LdInfoIds::ATTR_VALUE_RAID_1E;
}

// The name from identify logical drive, and its identifier, else the
// identifier of the drive's own device identification page.
void ldcPublishNameAndIdentifier(Schema::LogicalDrive &drive) {
    // Removed first because its presence further down is the sign that identify logical drive
    // supplied an identifier. A leftover from an earlier read would suppress the inquiry.
    drive.removeAttribute(LdInfoIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);
    SenseLogicalDriveCommand<IdentifyLogicalDriveTrait> identify(drive.getDriveNumber());
    BMICDevice &transport = drive;
    if (identify.execute(transport)) {
        const LdiReply reply = ldiReplyOf(identify);
        const Common::BoundedReader view = ldiReaderOf(reply);
        Common::BoundedReader label;
        // The label is a fixed field of 64 bytes that need not end in a zero, so it is passed on
        // with its size and volumeLabelText does the trimming.
        if (view.sub(LDC_VOLUME_LABEL, LDC_VOLUME_LABEL_SIZE, label))
            publishText(
                drive, LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_NAME,
                Operations::ReadLogicalDriveInfo::volumeLabelText(label.data(), label.size()));
        Common::BoundedReader identifier;
        // An identifier of zeros is passed over, which leaves the attribute absent and lets the
        // inquiry below supply one.
        if (view.sub(LDC_PAGE83_IDENTIFIER, LDC_IDENTIFIER_SIZE, identifier) &&
            !ldcAllZero(identifier.data(), identifier.size()))
            publishText(drive, LdInfoIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER,
                        bytesToHexString(identifier.data(), identifier.size(), ""));
    }
    // Reached without the attribute in three cases: the command failed, the reply did not yield
    // the field, or the field was all zero.
    if (drive.hasAttribute(LdInfoIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER))
        return;
    // Zeroed so that bytes the inquiry does not fill print as 00 instead of whatever was on the
    // stack. Only the first 16 of the 32 bytes are published.
    uint8_t output[32];
    std::memset(output, 0, sizeof(output));
    VolumeIdentification inquiry(output);
    SCSIDevice &scsi = drive;
    if (inquiry.execute(scsi))
        publishText(drive, LdInfoIds::ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER,
                    bytesToHexString(output, LDC_IDENTIFIER_SIZE, ""));
}

// The warning needs all of these: an array in accelerated I/O path mode, encryption on for the
// drive, and a controller that states it does not support the mixing. The attribute is removed
// first, so its absence means no warning.
void ldcPublishMixingWarning(Schema::LogicalDrive &drive) {
    drive.removeAttribute(LdInfoControllerIds::ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_WARNING);
    const Common::shared_ptr<Core::Device> array = ldiParentArrayOf(drive);
    // The encryption attribute is written by ldsPublishEncryption in the status step, so the
    // outcome follows whatever that step last left on the drive.
    if (array.isNull() ||
        !array->hasAttributeValue(
            LdInfoArrayIds::ATTR_NAME_ACCELERATION_MODE,
            LdInfoArrayIds::ATTR_VALUE_ACCELERATION_MODE_ACCELERATED_IO_PATH) ||
        !drive.hasAttributeValue(LdInfoIds::ATTR_NAME_LOGICAL_DRIVE_ENCRYPTION,
                                 LdInfoIds::ATTR_VALUE_LOGICAL_DRIVE_ENCRYPTION_ON))
        return;
    const Common::shared_ptr<Core::Device> controller =
        findOwningArrayController(drive.GetSharedThis());
    // The controller must say false explicitly. One that lacks the attribute, or no controller at
    // all, raises no warning.
    if (!controller.isNull() &&
        controller->hasAttributeValue(
            LdInfoControllerIds::ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_SUPPORTED,
            LdInfoControllerIds::ATTR_VALUE_ENCRYPTION_VOSKANE_MIXING_SUPPORTED_FALSE))
        publishFlag(drive, LdInfoControllerIds::ATTR_NAME_ENCRYPTION_VOSKANE_MIXING_WARNING, true);
}

} // namespace

namespace Operations {

// Decodes the configuration record into attributes. Those that apply to some layouts only are
// removed before the test that may publish them, so a drive whose RAID level was changed does not
// keep the parity attributes of the old one.
void ReadLogicalDriveInfo::publishConfiguration(Schema::LogicalDrive &drive,
                                                const LdiReply &config) {
    // One byte with two separate meanings: bit 0 disables booting and bit 1 hides the volume.
    const uint8_t biosFlags = uint8_t(ldiMember(config, LDC_BIOS_DISABLE_FLAG, 1));
    const uint8_t mix = uint8_t(ldiMember(config, LDC_DRIVE_TYPE_MIX, 1));
    const uint8_t distribution = uint8_t(ldiMember(config, LDC_DISTRIBUTION_MODE, 1));
    const uint16_t consumed = uint16_t(ldiMember(config, LDC_DRIVES_CONSUMED, 2));
    const uint16_t stripeBlocks = uint16_t(ldiMember(config, LDC_DISTRIBUTION_BLOCKS, 2));
    const uint16_t blockSize = uint16_t(ldiMember(config, LDC_BLOCK_SIZE, 2));

    publishText(drive, LdInfoIds::ATTR_NAME_SIGNATURE,
                std::to_string(uint32_t(ldiMember(config, LDC_SIGNATURE, 4))));
    publishText(drive, LdInfoIds::ATTR_NAME_SIGNATURE_OTHER,
                std::to_string(uint32_t(ldiMember(config, LDC_OTHER_SIGNATURE, 4))));
    publishFlag(drive, LdInfoIds::ATTR_NAME_IS_VOLUME_HIDDEN, (biosFlags & 0x02u) != 0);
    // The flag is true for a mix value of exactly 1; the raw value follows in its own attribute,
    // so other values are not lost.
    publishFlag(drive, LdInfoIds::ATTR_NAME_DRIVE_MIX, mix == 1);
    publishNumber(drive, LdInfoIds::ATTR_NAME_DRIVE_MIX_FLAG, mix);

    // The level follows from three members together: the fault tolerance code, the distribution
    // mode and the number of drives given to fault tolerance. The text is also what
    // ldcHasParityLayout compares below.
    const std::string raid = Schema::LogicalDrive::toRaidValue(
        uint8_t(ldiMember(config, LDC_FAULT_TOLERANCE, 1)), distribution, consumed);
    publishText(drive, LdInfoIds::ATTR_NAME_RAID, raid);
    drive.removeAttribute(LdInfoIds::ATTR_NAME_PARITY_GROUP_COUNT);
    if (distribution == LDC_PARITY_GROUP_MODE)
        publishNumber(drive, LdInfoIds::ATTR_NAME_PARITY_GROUP_COUNT,
                      uint8_t(ldiMember(config, LDC_PARITY_GROUPS, 1)));
    publishNumber(drive, LdInfoIds::ATTR_NAME_STRIPE_SIZE, uint32_t(stripeBlocks));
    // Blocks times block size, divided by 1024: 512 blocks of 512 bytes give 256 KB. Both factors
    // are 16-bit, so the product fits in 32 bits.
    publishNumber(drive, LdInfoIds::ATTR_NAME_STRIPE_SIZE_KB,
                  uint32_t((uint32_t(stripeBlocks) * blockSize) >> 10));

    uint64_t dataOffset = 0;
    uint64_t blocksPerDrive = 0;
    // Fills both counts, but only the data offset is published here; the blocks per drive are
    // published by publishGeometry.
    drive.getBlockCounts(config, dataOffset, blocksPerDrive);
    publishText(drive, LdInfoIds::ATTR_NAME_DATA_OFFSET, std::to_string(dataOffset));
    // ldsPublishRebuild reads this number back as the divisor of the fault tolerance progress.
    publishText(drive, LdInfoIds::ATTR_NAME_DRIVES_FOR_FAULT_TOLERANCE, std::to_string(consumed));

    drive.removeAttribute(LdInfoIds::ATTR_NAME_PARITY_SHIFT);
    drive.removeAttribute(LdInfoIds::ATTR_NAME_PARITY_DISTRIBUTION);
    if (ldcHasParityLayout(raid)) {
        publishText(drive, LdInfoIds::ATTR_NAME_PARITY_SHIFT,
                    ldiTextOfCode(LDC_PARITY_SHIFTS,
                                  unsigned(ldiMember(config, LDC_PARITY_SHIFT, 1)),
                                  LdInfoIds::ATTR_VALUE_PARITY_SHIFT_UNKNOWN));
        // The mask leaves 0 to 3 and the table has a row for each, so the fallback text is never
        // chosen.
        publishText(drive, LdInfoIds::ATTR_NAME_PARITY_DISTRIBUTION,
                    ldiTextOfCode(LDC_PARITY_DISTRIBUTIONS,
                                  unsigned(ldiMember(config, LDC_PARITY_DISTRIBUTION, 1) & 0x3u),
                                  ""));
    }
    // The bit is a disable bit, so set means boot support is disabled.
    publishText(drive, LdInfoIds::ATTR_NAME_BOOT_SUPPORT,
                (biosFlags & 0x01u) != 0 ? LdInfoIds::ATTR_VALUE_BOOT_SUPPORT_DISABLED
                                         : LdInfoIds::ATTR_VALUE_BOOT_SUPPORT_ENABLED);
    if ((ldiMember(config, LDC_CONFIGURATION_FLAGS, 1) & 0x01u) != 0)
        Schema::LogicalDrive::addState(drive,
                                       LdInfoIds::ATTR_VALUE_STATE_POTENTIAL_STRIPE_SIZE_LOCK_UP);

    ldcPublishNameAndIdentifier(drive);

    const uint32_t timestamp = uint32_t(ldiMember(config, LDC_BACKUP_TIMESTAMP, 4));
    // Zero stands for no backup; formatting it would give a meaningless 0-00-00 00:00.
    if (timestamp != 0)
        publishText(drive, LdInfoIds::ATTR_NAME_BACKUP_TIMESTAMP, backupTimestampText(timestamp));
    // Bit 0 of the flags byte whose bit 3 the cache step reads as I/O bypass.
    publishText(drive, LdInfoArrayIds::ATTR_NAME_SPARE_REBUILD_MODE,
                (ldiMember(config, LDC_MORE_UNIT_FLAGS, 1) & 0x01u) != 0
                    ? LdInfoArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_ROAMING
                    : LdInfoArrayIds::ATTR_VALUE_SPARE_REBUILD_MODE_DEDICATED);
    ldcPublishMixingWarning(drive);
}

// Unpacks, from the top, 12 bits of year, 4 of month, 5 of day, 5 of hour and 6 of minute. For
// example 0x110841 has 1 in each field and gives 1-01-01 01:01. The fields are not range checked,
// but even their largest values need 16 characters, which fit the buffer.
std::string ReadLogicalDriveInfo::backupTimestampText(uint32_t packed) {
    char text[32];
    std::snprintf(text, sizeof(text), "%u-%02u-%02u %02u:%02u", unsigned(packed >> 20),
                  unsigned((packed >> 16) & 0xFu), unsigned((packed >> 11) & 0x1Fu),
                  unsigned((packed >> 6) & 0x1Fu), unsigned(packed & 0x3Fu));
    return text;
}

// Turns a fixed-size label into text: unprintable bytes at the end are dropped and those inside
// become spaces. The bytes A, 0, B, 0, 0 give "A B", and a label of zeros gives an empty name.
std::string ReadLogicalDriveInfo::volumeLabelText(const unsigned char *label, size_t size) {
    std::string name(size, '\0');
    // Trimming starts only if the last byte is zero. Otherwise the label fills its field, and an
    // unprintable last byte becomes a space. The size test keeps an empty label from being read
    // before its start.
    bool trailing = size != 0 && label[size - 1] == 0;
    // Walks backwards, so the first printable byte met is the last one of the name; from there on
    // towards the front, unprintable bytes are replaced.
    for (size_t i = size; i-- > 0;) {
        const unsigned char c = label[i];
        if (c >= 0x20 && c <= 0x7E) {
            name[i] = char(c);
            trailing = false;
        } else if (!trailing) {
            name[i] = ' ';
        }
    }
    // The only zeros left in name are the untouched ones at its end, so building from the C string
    // cuts exactly that tail.
    return std::string(name.c_str());
}

} // namespace Operations
