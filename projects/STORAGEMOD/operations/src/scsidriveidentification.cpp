// The SCSI and SATA identification of a drive behind a non-RAID adapter,
// and the readers of identity replies that the NVMe identification shares.

#include "driveidentification.h"

#include "adapterfields.h"
#include "atacmds.h"
#include "attributesource.h"
#include "interfaceidentifier.h"
#include "marketingblocks.h"
#include "schemaphysicaldrive.h"
#include "scsicmds.h"
#include "storageidentifiers.h"
#include "stringutils.h"
#include "transport.h"

#include <cstring>
#include <limits>

namespace Interface {
namespace StorageMod {
namespace PhysicalDrive {
INTERFACE_IDENTIFIER(ATTR_NAME_FIRMWARE_REVISION);
INTERFACE_IDENTIFIER(ATTR_NAME_TOTAL_KB);
} // namespace PhysicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace PD = Interface::StorageMod::PhysicalDrive;
using AdapterFields::publish;
using Operations::DriveIdentity::fieldText;
using Operations::DriveIdentity::trimmedField;

const uint32_t SCSI_TIMEOUT_SECONDS = 15;
// IDENTIFY DEVICE has no time-out of its own; a 0 would leave the transport's.
const uint32_t ATA_IDENTIFY_TIMEOUT_SECONDS = 30;

const uint32_t INQUIRY_LENGTH = 96;
const uint32_t SUPPORTED_PAGES_LENGTH = 96;
// The 96-byte reply less its 4-byte header.
const uint32_t MAX_SUPPORTED_PAGES = 92;
const uint32_t UNIT_SERIAL_LENGTH = 255;
const uint32_t CHARACTERISTICS_LENGTH = 64;
const uint32_t MODE_SENSE_LENGTH = 32;
const uint32_t READ_CAPACITY_10_LENGTH = 8;
const uint32_t READ_CAPACITY_16_LENGTH = 32;
const uint16_t SCSI_DEFAULT_BLOCK_SIZE = 512;
const uint32_t SCSI_BLOCK_SIZE_4K = 4096;

const uint8_t PAGE_SUPPORTED = 0x00;
const uint8_t PAGE_UNIT_SERIAL = 0x80;
const uint8_t PAGE_IDENTIFICATION = 0x83;
const uint8_t PAGE_ATA_INFORMATION = 0x89;
const uint8_t PAGE_CHARACTERISTICS = 0xB1;
const uint8_t MODE_PAGE_RIGID_DISK = 0x04;

// Designator code sets and types of the identification page.
const uint8_t CODE_SET_BINARY = 1;
const uint8_t CODE_SET_ASCII = 2;
const uint8_t CODE_SET_UTF8 = 3;
const uint8_t TYPE_EUI64 = 2;
const uint8_t TYPE_NAA = 3;
const uint8_t TYPE_SCSI_NAME = 8;

// Big-endian: the bytes 0x01 0x02 give 0x0102.
uint16_t be16(const unsigned char *bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

// Little-endian, as ATA identify words are: the bytes 0x01 0x02 give 0x0201.
uint16_t le16(const unsigned char *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

// Copies the bytes as they stand, without swapping, so they must already be in host order. memcpy
// makes any alignment of the source acceptable.
template <typename T> T hostValue(const unsigned char *bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

// A command sent as every command of the SCSI identification is.
bool sendScsi(ScsiCommand &command, SCSIDevice &device) {
    // The cache is bypassed in both directions, so that a reply is neither taken from it nor left
    // in it. All three settings must be made before execute.
    command.setSkipCacheLookup(true);
    command.setSkipCacheStore(true);
    command.setTimeout(SCSI_TIMEOUT_SECONDS);
    return command.execute(device);
}

// Which of the optional pages the drive lists. The defaults mean that a drive which does not
// answer counts as listing none, and the callers then skip those pages.
struct SupportedPages {
    bool unitSerial = false;
    bool identification = false;
    bool ataInformation = false;
    bool characteristics = false;
};

SupportedPages readSupportedPages(SCSIDevice &device) {
    SupportedPages pages;
    unsigned char reply[SUPPORTED_PAGES_LENGTH] = {};
    SCSIReadVPDPage command(reply, sizeof(reply), PAGE_SUPPORTED);
    if (!sendScsi(command, device))
        return pages;
    // Bytes 2 and 3 hold the number of page codes that follow the header. The count comes from the
    // drive, so the loop is also held to 92, which keeps the last index at 4 + 91 = 95.
    const uint32_t count = be16(reply + 2);
    for (uint32_t i = 0; i < count && i < MAX_SUPPORTED_PAGES; ++i) {
        switch (reply[4 + i]) {
        case PAGE_UNIT_SERIAL:
            pages.unitSerial = true;
            break;
        case PAGE_IDENTIFICATION:
            pages.identification = true;
            break;
        case PAGE_ATA_INFORMATION:
            pages.ataInformation = true;
            break;
        case PAGE_CHARACTERISTICS:
            pages.characteristics = true;
            break;
        default:
            break;
        }
    }
    return pages;
}

// Returns the rotation rate, where 1 marks a drive without rotating media and 0 also stands for a
// failed read. The characteristics page is preferred; the mode page is asked only when that page
// is not listed, not when reading it fails.
uint16_t readRotationRate(SCSIDevice &device, const SupportedPages &pages) {
    if (pages.characteristics) {
        unsigned char reply[CHARACTERISTICS_LENGTH] = {};
        SCSIReadVPDPage command(reply, sizeof(reply), PAGE_CHARACTERISTICS);
        return sendScsi(command, device) ? be16(reply + 4) : 0;
    }
    unsigned char reply[MODE_SENSE_LENGTH] = {};
    SCSIModeSense command(reply, sizeof(reply), MODE_PAGE_RIGID_DISK, 0);
    // The mode page starts after an 8-byte header. The mask drops the two flag bits above the page
    // code, and a reply holding another page is refused, since its bytes would be misread as a
    // rate.
    if (!sendScsi(command, device) || (reply[8] & 0x3F) != MODE_PAGE_RIGID_DISK)
        return 0;
    // Byte 20 of the page, after the 8-byte header.
    return be16(reply + 28);
}

// The interface text, protocol and media type of an identified SCSI drive.
std::string publishScsiKind(Core::Device &drive, bool nvme, bool solidState, bool sata) {
    const char *interface;
    const char *protocol;
    // The NVMe flag wins over SATA when both are set.
    if (nvme) {
        interface =
            solidState ? PD::ATTR_VALUE_INTERFACE_NVME_SSD : PD::ATTR_VALUE_INTERFACE_NVME_HDD;
        protocol = PD::ATTR_VALUE_PROTOCOL_NVME;
    } else if (sata) {
        interface = solidState ? PD::ATTR_VALUE_INTERFACE_SATA_SSD : PD::ATTR_VALUE_INTERFACE_SATA;
        protocol = PD::ATTR_VALUE_PROTOCOL_SATA;
    } else {
        interface = solidState ? PD::ATTR_VALUE_INTERFACE_SAS_SSD : PD::ATTR_VALUE_INTERFACE_SAS;
        protocol = PD::ATTR_VALUE_PROTOCOL_SAS;
    }
    publish(drive, PD::ATTR_NAME_PROTOCOL, protocol);
    publish(drive, PD::ATTR_NAME_MEDIA_TYPE,
            solidState ? PD::ATTR_VALUE_MEDIA_TYPE_SSD : PD::ATTR_VALUE_MEDIA_TYPE_HDD);
    // Returned and not published, because the caller may still add the 4K suffix once the block
    // size is known.
    return interface;
}

// Total blocks and block size from READ CAPACITY; the block size keeps its
// full 32 bits. answered: READ CAPACITY(10) succeeded.
void readCapacity(SCSIDevice &device, uint64_t &totalBlocks, uint32_t &blockSize, bool &answered) {
    // The results are set before the first command, so a failure leaves 0 blocks of 512 bytes.
    totalBlocks = 0;
    blockSize = SCSI_DEFAULT_BLOCK_SIZE;
    answered = false;
    unsigned char reply10[READ_CAPACITY_10_LENGTH] = {};
    SCSIReadCapacity10 capacity10(0, reply10);
    if (!sendScsi(capacity10, device))
        return;
    answered = true;
    const uint32_t lastBlock = hostValue<uint32_t>(reply10);
    // READ CAPACITY(10) returns the last block's address, and all ones means that it does not fit
    // in 32 bits. Any other value is complete: 0xFFFFFFFE gives 0xFFFFFFFF blocks, the sum being
    // taken in 64 bits.
    if (lastBlock != 0xFFFFFFFFu) {
        totalBlocks = uint64_t(lastBlock) + 1;
        blockSize = hostValue<uint32_t>(reply10 + 4);
        return;
    }
    unsigned char reply16[READ_CAPACITY_16_LENGTH] = {};
    SCSIReadCapacity16 capacity16(0, reply16);
    // If this command fails, the totals keep their defaults while answered stays true.
    if (sendScsi(capacity16, device)) {
        totalBlocks = hostValue<uint64_t>(reply16) + 1;
        blockSize = hostValue<uint32_t>(reply16 + 8);
    }
}

} // namespace

namespace Operations {

namespace DriveIdentity {

// Takes the bytes up to the first NUL, or the whole field when there is none. Fixed-size device
// fields need not be terminated, so the search is bounded by size.
std::string fieldText(const unsigned char *bytes, size_t size) {
    const void *nul = std::memchr(bytes, 0, size);
    const size_t length =
        nul != nullptr ? size_t(static_cast<const unsigned char *>(nul) - bytes) : size;
    return std::string(reinterpret_cast<const char *>(bytes), length);
}

// The cut at the NUL comes first, so blanks that stood before it are trimmed as well.
std::string trimmedField(const unsigned char *bytes, size_t size) {
    return Common::trim(fieldText(bytes, size));
}

// Picks the drive's world wide identifier from the identification page. Binary NAA designators
// have priority, and of two or more the second is taken; with only one, that one. An empty result
// means that no usable designator was found, which identifyScsiDrive treats as an unidentified
// drive.
std::string wwidOf(VPDPage83 &page) {
    std::string wwid;
    unsigned naaSeen = 0;
    for (VPDPage83::DesignatorList::iterator it = page.designatorsBegin();
         it != page.designatorsEnd() && naaSeen < 2; ++it)
        if (it->codeSet == CODE_SET_BINARY && it->designatorType == TYPE_NAA) {
            wwid = it->identifierText;
            ++naaSeen;
        }
    if (naaSeen != 0)
        return wwid;
    // Without an NAA designator the first match in page order decides, be it a SCSI name or an
    // EUI-64; neither kind is preferred over the other.
    for (VPDPage83::DesignatorList::iterator it = page.designatorsBegin();
         it != page.designatorsEnd(); ++it) {
        if ((it->codeSet == CODE_SET_ASCII || it->codeSet == CODE_SET_UTF8) &&
            it->designatorType == TYPE_SCSI_NAME)
            return fieldText(reinterpret_cast<const unsigned char *>(it->identifier.data()),
                             it->identifier.size());
        if (it->codeSet == CODE_SET_BINARY && it->designatorType == TYPE_EUI64)
            return it->identifierText;
    }
    return "";
}

std::string unitSerialNumber(const unsigned char *page, size_t size) {
    // Guards the subtraction below, which would wrap for a buffer shorter than the header.
    if (size < 4)
        return "";
    // The length byte is the device's word; the page ends where the buffer does.
    const size_t length = std::min<size_t>(page[3], size - 4);
    return trimmedField(page + 4, length);
}

// Publishes block count, size in KB and block size. The product is taken in 128 bits because
// 64-bit blocks times 32-bit size can overflow: 1000 blocks of 512 bytes give 512000 >> 10 = 500
// KB, and a result beyond 64 bits is published as the largest 64-bit value.
void publishSizes(Core::Device &drive, uint64_t totalBlocks, uint32_t blockSize) {
    publish(drive, PD::ATTR_NAME_TOTAL_BLOCKS, std::to_string(totalBlocks));
    const unsigned __int128 bytes = (unsigned __int128)totalBlocks * blockSize;
    const unsigned __int128 kilobytes = bytes >> 10;
    const uint64_t limit = std::numeric_limits<uint64_t>::max();
    Core::AttributePublisher::publishAttribute(
        drive,
        Core::AttributePair(PD::ATTR_NAME_TOTAL_KB,
                            Core::AttributeValue(kilobytes > limit ? limit : uint64_t(kilobytes))),
        false);
    publish(drive, PD::ATTR_NAME_BLOCK_SIZE, std::to_string(blockSize));
}

// Publishes all attributes of a SATA drive from one IDENTIFY DEVICE reply. The buffer must hold
// the full reply, as bytes up to 435 and the named fields are read without a size check.
void publishAtaIdentity(Core::Device &drive, const unsigned char *identify) {
    const std::string wwid = bytesToHexString(identify + ATAIdentify::WORLD_WIDE_NAME_OFFSET,
                                              ATAIdentify::WORLD_WIDE_NAME_SIZE, "");
    // A drive that reports no world wide name leaves the field zero; no attribute is published
    // then.
    if (wwid != "0000000000000000")
        publish(drive, PD::ATTR_NAME_WWID, wwid);

    // Byte 213 is the high byte of word 106, so the mask tests that word's bit 12, set for logical
    // sectors longer than 256 words. Such sectors are taken as 4096 bytes, others as 512.
    const bool sectors4K = (identify[213] & 0x10) != 0;
    // Bytes 434 and 435 are word 217, the rotation rate, where 1 means non-rotating media.
    const bool solidState = le16(identify + 434) == 1;
    const char *interface =
        solidState ? PD::ATTR_VALUE_INTERFACE_SATA_SSD : PD::ATTR_VALUE_INTERFACE_SATA;
    publish(drive, PD::ATTR_NAME_INTERFACE, sectors4K ? std::string(interface) + "_4K" : interface);
    publish(drive, PD::ATTR_NAME_PROTOCOL, PD::ATTR_VALUE_PROTOCOL_SATA);
    publish(drive, PD::ATTR_NAME_MEDIA_TYPE,
            solidState ? PD::ATTR_VALUE_MEDIA_TYPE_SSD : PD::ATTR_VALUE_MEDIA_TYPE_HDD);

    publishSizes(drive, hostValue<uint64_t>(identify + ATAIdentify::SECTOR_COUNT_OFFSET),
                 sectors4K ? SCSI_BLOCK_SIZE_4K : SCSI_DEFAULT_BLOCK_SIZE);
    // The function gets the drive and not the figures, so it is called after publishSizes has put
    // them there.
    publish(drive, PD::ATTR_NAME_MARKETING_BLOCKS, getMarketingBlocks(drive));

    publish(
        drive, PD::ATTR_NAME_DRIVE_MODEL,
        trimmedField(identify + ATAIdentify::MODEL_NUMBER_OFFSET, ATAIdentify::MODEL_NUMBER_SIZE));
    publish(drive, PD::ATTR_NAME_SERIAL_NUMBER,
            trimmedField(identify + ATAIdentify::SERIAL_NUMBER_OFFSET,
                         ATAIdentify::SERIAL_NUMBER_SIZE));
    // Only the right side is trimmed, so leading blanks still count in the length test that
    // follows.
    std::string firmware = Common::trimRight(fieldText(
        identify + ATAIdentify::FIRMWARE_REVISION_OFFSET, ATAIdentify::FIRMWARE_REVISION_SIZE));
    // A revision that fills the field loses its first four characters: ABCD1234 is published as
    // 1234. A shorter one is published whole.
    if (firmware.size() == ATAIdentify::FIRMWARE_REVISION_SIZE)
        firmware = firmware.substr(4);
    publish(drive, PD::ATTR_NAME_FIRMWARE_REVISION, firmware);
}

} // namespace DriveIdentity

// Identifies a drive by SCSI commands and publishes what it learns. Returns true when a world wide
// identifier was found or READ CAPACITY(10) succeeded. Once the inquiry has been answered, the
// size attributes are published in either case, with default values if the capacity is unknown.
bool identifyScsiDrive(const Common::shared_ptr<Core::Device> &drivePtr, bool nvme) {
    Core::Device *drive = drivePtr.get();
    SCSIDevice *device = dynamic_cast<SCSIDevice *>(drive);
    if (device == nullptr)
        return false;

    unsigned char inquiry[INQUIRY_LENGTH] = {};
    SCSIIdentify standard(inquiry, sizeof(inquiry));
    if (!sendScsi(standard, *device))
        return false;

    bool result = false;
    std::string interface;
    // Byte 0 is zero for a connected direct-access block device. Other device types skip the
    // identity but still go through the capacity part.
    if (inquiry[0] == 0) {
        // The 8-byte vendor and the 16-byte product id are adjacent and taken together as the
        // model.
        const std::string model = trimmedField(inquiry + 8, 24);
        const std::string revision = trimmedField(inquiry + 32, 4);
        std::string wwid;
        std::string serial;

        const SupportedPages pages = readSupportedPages(*device);
        // Optional pages are requested only if listed. A failed read leaves the text empty and
        // does not end the identification.
        if (pages.identification) {
            VPDPage83 identification;
            if (sendScsi(identification, *device))
                wwid = DriveIdentity::wwidOf(identification);
        }
        if (pages.unitSerial) {
            unsigned char page[UNIT_SERIAL_LENGTH] = {};
            VPDPage80 unitSerial(page);
            if (sendScsi(unitSerial, *device))
                serial = DriveIdentity::unitSerialNumber(page, sizeof(page));
        }
        const uint16_t rotationRate = readRotationRate(*device, pages);

        // Without an identifier none of these attributes is published, and interface stays empty,
        // which also suppresses the interface attribute below.
        if (!wwid.empty()) {
            publish(*drive, PD::ATTR_NAME_WWID, wwid);
            // The ATA information page is listed by SATA drives reached through a SCSI
            // translation, so its presence tells SATA from SAS.
            interface = publishScsiKind(*drive, nvme, rotationRate == 1, pages.ataInformation);
            publish(*drive, PD::ATTR_NAME_DRIVE_MODEL, model);
            publish(*drive, PD::ATTR_NAME_SERIAL_NUMBER, serial);
            publish(*drive, PD::ATTR_NAME_FIRMWARE_REVISION, revision);
            result = true;
        }
    }

    uint64_t totalBlocks = 0;
    uint32_t blockSize = SCSI_DEFAULT_BLOCK_SIZE;
    bool answered = false;
    readCapacity(*device, totalBlocks, blockSize, answered);
    result = result || answered;
    DriveIdentity::publishSizes(*drive, totalBlocks, blockSize);
    // Held back until now because the suffix depends on the block size, which readCapacity has
    // just delivered.
    if (!interface.empty()) {
        if (blockSize == SCSI_BLOCK_SIZE_4K)
            interface += "_4K";
        publish(*drive, PD::ATTR_NAME_INTERFACE, interface);
    }
    publish(*drive, PD::ATTR_NAME_MARKETING_BLOCKS, getMarketingBlocks(*drive));
    return result;
}

// Identifies a drive by a single ATA command. When the device has no ATA transport or the command
// fails, it returns false with nothing published.
bool identifySataDrive(const Common::shared_ptr<Core::Device> &drivePtr) {
    Core::Device *drive = drivePtr.get();
    ATADevice *device = dynamic_cast<ATADevice *>(drive);
    if (device == nullptr)
        return false;
    ATAIdentify identify;
    identify.setTimeout(ATA_IDENTIFY_TIMEOUT_SECONDS);
    if (!identify.execute(*device))
        return false;
    DriveIdentity::publishAtaIdentity(*drive, identify.buffer().get());
    return true;
}

} // namespace Operations
