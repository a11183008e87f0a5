#include "schemalogicaldrive.h"

#include "boundedreader.h"
#include "byteorder.h"
#include "cachelogcmds.h"
#include "devicefinder.h"
#include "drivecmds.h"
#include "drivemap.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "safec.h"
#include "scsicmds.h"
#include "stringutils.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <vector>

namespace Interface {
namespace StorageMod {
namespace LogicalDrive {

INTERFACE_IDENTIFIER(ATTR_NAME_CACHING_ASSOCIATION);
INTERFACE_IDENTIFIER(ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN);
INTERFACE_IDENTIFIER(ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN);
INTERFACE_IDENTIFIER(ATTR_NAME_CACHE_LUN);
INTERFACE_IDENTIFIER(ATTR_NAME_PRIMARY_LUN);
INTERFACE_IDENTIFIER(ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER);

} // namespace LogicalDrive
} // namespace StorageMod
} // namespace Interface

namespace {

namespace Ids = Interface::StorageMod::LogicalDrive;
using Interface::CommandMod::BoundedReader;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

// Controller features that decide where the record keeps its counts and
// which configuration revision it carries.
const char *const ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED =
    "ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED";
const char *const ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE =
    "ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE";
const char *const ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT =
    "ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT";
const char *const ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED =
    "ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED";
const char *const ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION =
    "ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION";
const char *const ATTR_NAME_4K_RAID_SUPPORTED = "ATTR_NAME_4K_RAID_SUPPORTED";
const char *const ATTR_NAME_ENCRYPTION_SUPPORTED = "ATTR_NAME_ENCRYPTION_SUPPORTED";

// The members of the configuration record used here.
enum : size_t {
    SIGNATURE = 0,                   // dwSignature
    ASSIGNED_DRIVES = 10,            // wAssignedDrives
    BIG_BLOCKS = 16,                 // qwBigBlocksInLogicalDrive
    BLOCK_SIZE = 24,                 // wBlockSize
    MORE_UNIT_FLAGS = 26,            // bMoreUnitFlags
    FAST_PARITY_INITIALIZATION = 28, // bFastParityInitialization
    MAX_CYLINDERS_FIELD = 30,        // logicalDriveParamTable.wMaxCylinders
    SECTORS_PER_TRACK = 44,          // logicalDriveParamTable.bSectorsPerTrack
    DATA_OFFSET = 66,                // dwDataOffset
    BLOCKS_PER_DRIVE = 78,           // dwBlocksPerDrive
    CONFIG_MOD_MAJOR_VERSION = 82,   // bOstraScratchPadConfigModMajorVer
    GUI_MAJOR_VERSION = 84,          // bOstraScratchPadGUIMajorVer
    GUI_MINOR_VERSION = 85,          // bOstraScratchPadGUIMinorVer
    GUI_OPTIONS = 86,                // bOstraScratchPadGUIOptions
    LOGICAL_DRIVE_PROPERTY = 87,     // bOstraScratchPadLogicalDriveProperty
    VOLUME_ALIGN_EXPONENT = 88,      // bOstraScratchPadVolumeAlignExponent
    BIG_SPARE_MAP = 114,             // pbBigSpareAssignmentMap
    BIG_MAP_LENGTH = 16,             // 128 drives
    EXTENDED_OFFSET_TO_DATA = 234,   // qwExtendedOffsetToData
    EXTENDED_BLOCKS_PER_DRIVE = 242, // qwExtendedBlocksPerDrive
    EXTENDED_SPARE_MAP_OFFSET = 252, // wOffsetToExtendedSpareAssignmentMap
    LU_CACHE_WRITE_POLICY = 274,     // bLUCacheWritePolicy
};

// The members of the fixed disk parameter table.
enum : size_t {
    TABLE_MAX_CYLINDERS = 0,
    TABLE_MAX_HEADS = 2,
    TABLE_PRECOMP_CYLINDER = 5,
    TABLE_DRIVE_CONTROL = 8,
    TABLE_LANDING_ZONE = 12,
    TABLE_SECTORS_PER_TRACK = 14,
    TABLE_CHECKSUM = 15,
};

// Marks in the first blocks of a volume.
enum : size_t {
    DISK_SIGNATURE = 440, // MBR disk signature, 4 bytes
    GPT_SIGNATURE_LENGTH = 8,
    GPT_ALTERNATE_LBA = 32, // little-endian u64
    GPT_HEADER_READ = 40,   // the bytes a GPT header is read from
};
const char GPT_SIGNATURE[] = "EFI PART";
const char GPT_INVALIDATED[] = "DEADDEAD";
const uint64_t GPT_PRIMARY_BLOCK = 1;

const uint16_t BIG_MAP_DRIVES = 128;
const uint64_t MAX_32_BIT = 0xFFFFFFFFull;

// The record as far as its 1024 bytes reach.
BoundedReader recordOf(const Common::copy_ptr<unsigned char> &config) {
    return BoundedReader(config.get(), size_t(config.size()))
        .prefix(Schema::LogicalDrive::CONFIG_RECORD_SIZE);
}

// A record long enough to be written member by member.
bool writable(const Common::copy_ptr<unsigned char> &config) {
    return config.get() != nullptr && config.size() >= Schema::LogicalDrive::CONFIG_RECORD_SIZE;
}

// Members the sense command converted to host order, read and written in
// the order the converters take for the host.
uint64_t hostValue(const BoundedReader &record, size_t offset, size_t width) {
    uint64_t value = 0;
    if (!record.contains(offset, width))
        return 0;
    const bool little = converterHostIsLittleEndian();
    for (size_t i = 0; i < width; ++i) {
        const size_t at = little ? offset + width - 1 - i : offset + i;
        value = (value << 8) | record.data()[at];
    }
    return value;
}

void putHostValue(unsigned char *bytes, size_t offset, size_t width, uint64_t value) {
    const bool little = converterHostIsLittleEndian();
    for (size_t i = 0; i < width; ++i) {
        const size_t at = little ? offset + i : offset + width - 1 - i;
        bytes[at] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The number of drives in the record's spare map: the fixed map up to 128
// physical drives, above that the extended map at the offset the record
// holds (a little-endian member the sense command leaves alone). A map that
// does not lie inside the record, or an offset of 0, counts as empty.
unsigned long long spareMapCount(const BoundedReader &record, uint16_t maxPhysicalDrives) {
    BoundedReader map;
    if (maxPhysicalDrives > BIG_MAP_DRIVES) {
        uint16_t offset = 0;
        if (!record.littleEndian16(EXTENDED_SPARE_MAP_OFFSET, offset) || offset == 0)
            return 0;
        if (!record.sub(offset, (size_t(maxPhysicalDrives) + 7) / 8, map))
            return 0;
    } else if (!record.sub(BIG_SPARE_MAP, BIG_MAP_LENGTH, map)) {
        return 0;
    }
    return PhysicalDriveMap(map.data(), map.size()).setBitCount();
}

// Whether the array controller at or below the drive's owning controller
// supports physical drives above 2 TiB (and with them the record's 64-bit
// counts).
bool supportsLargeDrives(Schema::LogicalDrive &drive) {
    Core::DevicePtr owner = findOwningController(drive.GetSharedThis());
    if (owner.isNull())
        return false;
    Core::DeviceFinder finder(owner);
    finder.addCriterion(
        ATTR_NAME_TYPE,
        Core::AttributeValue(
            Interface::StorageMod::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    Core::DevicePtr controller = finder.findFirst(Core::DeviceFinder::DIRECTION_DOWN);
    return !controller.isNull() && controller->hasAttributeValue(
                                       ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
                                       ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
}

bool isTrue(const Core::DevicePtr &controller, const char *name) {
    return !controller.isNull() && controller->isAttributeTrue(name);
}

// --- blocks through the drive's own transport ---------------------------------

// One block of the drive's block size.
class Block {
public:
    explicit Block(Schema::LogicalDrive &drive)
        : m_drive(drive), m_size(drive.getBlockSize()), m_bytes(m_size, 0) {}

    size_t size() const { return m_bytes.size(); }
    unsigned char *bytes() { return m_bytes.data(); }
    unsigned char &operator[](size_t i) { return m_bytes[i]; }

    bool read(uint64_t block) { return transfer(false, block); }
    bool write(uint64_t block) { return transfer(true, block); }
    void clear() { std::fill(m_bytes.begin(), m_bytes.end(), 0); }

    bool startsWith(const char *text, size_t length) const {
        return m_bytes.size() >= length && std::memcmp(m_bytes.data(), text, length) == 0;
    }
    uint64_t alternateHeaderBlock() const {
        uint64_t value = 0;
        BoundedReader(m_bytes.data(), m_bytes.size()).littleEndian64(GPT_ALTERNATE_LBA, value);
        return value;
    }

private:
    bool transfer(bool write, uint64_t block) {
        LogicalIOCommand command(write, m_bytes.data(), uint32_t(m_bytes.size()), m_size, block);
        return command.execute(static_cast<ConcreteLogicalIODevice &>(m_drive));
    }

    Schema::LogicalDrive &m_drive;
    uint16_t m_size;
    std::vector<unsigned char> m_bytes;
};

// Replaces one two-byte mark at the end of block 0 by another; true unless
// the write failed. A block too small for the mark is left alone.
bool replaceBootMark(Schema::LogicalDrive &drive, unsigned char fromFirst, unsigned char fromSecond,
                     unsigned char toFirst, unsigned char toSecond) {
    Block block(drive);
    if (block.size() < 2 || !block.read(0))
        return true;
    const size_t last = block.size() - 1;
    if (block[last - 1] != fromFirst || block[last] != fromSecond)
        return true;
    block[last - 1] = toFirst;
    block[last] = toSecond;
    return block.write(0);
}

// Overwrites the signature of a GPT header in the block read; true unless
// the write failed.
bool invalidateHeader(Block &block, uint64_t number) {
    std::memcpy(block.bytes(), GPT_INVALIDATED, GPT_SIGNATURE_LENGTH);
    return block.write(number);
}

// --- block 0 through the controller -----------------------------------------------

// Reads block 0 with the read command of the buffer's size (no retries),
// lets change(block, size) modify it and, when it answers true, writes it
// back with the matching write command. True unless the write failed.
template <class Buffer, class Change>
bool rewriteBlockZero(BMICDevice &transport, uint16_t number, uint32_t tag, Change change) {
    SenseLogicalDriveCommand<ReadLogicalDriveTrait<Buffer>> read(number, tag);
    read.setRetryLimit(0);
    if (!read.execute(transport))
        return true;
    unsigned char block[sizeof(Buffer)] = {};
    BoundedReader(read.buffer(), read.bufferSize()).copyOut(0, sizeof(block), block, sizeof(block));
    if (!change(block, sizeof(block)))
        return true;
    SetLogicalDriveCommand<WriteLogicalDriveTrait<Buffer>> write(number, block, sizeof(block), tag);
    return write.execute(transport);
}

template <class Change>
bool rewriteFirstBlock(BMICDevice &transport, uint16_t number, uint32_t tag,
                       const Common::copy_ptr<unsigned char> &config, Change change) {
    const uint64_t blockSize = hostValue(recordOf(config), BLOCK_SIZE, 2);
    if (blockSize == sizeof(_READ_WRITE_BUFFER_512))
        return rewriteBlockZero<_READ_WRITE_BUFFER_512>(transport, number, tag, change);
    if (blockSize == sizeof(_READ_WRITE_BUFFER_4K))
        return rewriteBlockZero<_READ_WRITE_BUFFER_4K>(transport, number, tag, change);
    return true;
}

// Local time, or false when it cannot be had.
bool localNow(std::tm &now) {
    const std::time_t seconds = std::time(nullptr);
    return localtime_r(&seconds, &now) != nullptr;
}

} // namespace

namespace Schema {

void LogicalDrive::buildDriveParamTable(unsigned char (&table)[DRIVE_PARAM_TABLE_SIZE],
                                        uint8_t heads, uint8_t sectors, uint16_t cylinders) {
    table[TABLE_MAX_HEADS] = heads;
    table[TABLE_SECTORS_PER_TRACK] = sectors;
    putHostValue(table, TABLE_MAX_CYLINDERS, 2, cylinders);
    putHostValue(table, TABLE_LANDING_ZONE, 2, cylinders);
    putHostValue(table, TABLE_PRECOMP_CYLINDER, 2, 0xFFFF);
    table[TABLE_DRIVE_CONTROL] = heads >= 9 ? 8 : 0;
    table[TABLE_CHECKSUM] = 0;
    unsigned int sum = 0;
    for (size_t i = 0; i < TABLE_CHECKSUM; ++i)
        sum += table[i];
    table[TABLE_CHECKSUM] = static_cast<unsigned char>(0x100 - (sum & 0xFF));
}

void LogicalDrive::packDateTimeToMinute(uint32_t &out) {
    out = 0;
    std::tm now;
    if (!localNow(now))
        return;
    out = (uint32_t(now.tm_year + 1900) << 20) | ((uint32_t(now.tm_mon + 1) & 0xF) << 16) |
          ((uint32_t(now.tm_mday) & 0x1F) << 11) | ((uint32_t(now.tm_hour) & 0x1F) << 6) |
          (uint32_t(now.tm_min) & 0x3F);
}

uint32_t LogicalDrive::packDateTimeToSecond(uint16_t value) {
    std::tm now;
    if (!localNow(now))
        return 0;
    return (uint32_t(now.tm_sec) & 0x3F) | ((uint32_t(now.tm_min) & 0x3F) << 6) |
           ((uint32_t(now.tm_hour) & 0x1F) << 12) | ((uint32_t(now.tm_mday) & 0x1F) << 17) |
           ((uint32_t(now.tm_mon) & 0xF) << 22) | ((uint32_t(value) & 0x3F) << 26);
}

void LogicalDrive::getBlockCounts(const Common::copy_ptr<unsigned char> &config,
                                  uint64_t &dataOffset, uint64_t &blocksPerDrive) {
    const BoundedReader record = recordOf(config);
    dataOffset = hostValue(record, DATA_OFFSET, 4);
    blocksPerDrive = hostValue(record, BLOCKS_PER_DRIVE, 4);
    if (!supportsLargeDrives(*this))
        return;
    if (dataOffset == MAX_32_BIT)
        dataOffset = hostValue(record, EXTENDED_OFFSET_TO_DATA, 8);
    if (blocksPerDrive == MAX_32_BIT)
        blocksPerDrive = hostValue(record, EXTENDED_BLOCKS_PER_DRIVE, 8);
}

bool LogicalDrive::setDataOffset(Common::copy_ptr<unsigned char> &config, uint64_t offset) {
    if (!writable(config))
        return false;
    if (offset < MAX_32_BIT) {
        putHostValue(config.get(), DATA_OFFSET, 4, offset);
        return true;
    }
    if (supportsLargeDrives(*this)) {
        putHostValue(config.get(), DATA_OFFSET, 4, MAX_32_BIT);
        putHostValue(config.get(), EXTENDED_OFFSET_TO_DATA, 8, offset);
        return true;
    }
    if (offset == MAX_32_BIT) {
        putHostValue(config.get(), DATA_OFFSET, 4, MAX_32_BIT);
        return true;
    }
    // Above 32 bits without the 64-bit field: it cannot be stored.
    return false;
}

void LogicalDrive::stampConfigurationRevision(Common::shared_ptr<Core::Device> controller,
                                              BMICDevice &transport,
                                              Common::copy_ptr<unsigned char> &config) {
    if (!writable(config))
        return;
    unsigned char *bytes = config.get();
    bytes[GUI_MAJOR_VERSION] = 0;
    bytes[GUI_MINOR_VERSION] = 0;
    bytes[GUI_OPTIONS] = 8;
    bytes[CONFIG_MOD_MAJOR_VERSION] = 4;

    const BoundedReader record = recordOf(config);
    const unsigned long long spares = spareMapCount(record, transport.getMaxPhysicalDrives());
    const uint64_t blocks = hostValue(record, BIG_BLOCKS, 8);
    const uint8_t moreUnitFlags = bytes[MORE_UNIT_FLAGS];
    const uint8_t property = bytes[LOGICAL_DRIVE_PROPERTY];

    uint8_t revision = 4;
    if (isTrue(controller, ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT))
        revision = 20;
    else if (isTrue(controller, ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED))
        revision = 19;
    else if (isTrue(controller, ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION))
        revision = 18;
    else if (isTrue(controller, ATTR_NAME_4K_RAID_SUPPORTED))
        revision = 17;
    else if (bytes[LU_CACHE_WRITE_POLICY] == 3)
        revision = 16;
    else if (bytes[VOLUME_ALIGN_EXPONENT] != 0 ||
             isTrue(controller, ATTR_NAME_ENCRYPTION_SUPPORTED))
        revision = 15;
    else if ((moreUnitFlags & 0x08) != 0)
        revision = 14;
    else if ((property & 0x04) != 0 || (moreUnitFlags & 0x01) != 0)
        revision = 13;
    else if ((property & 0x02) != 0 || (bytes[FAST_PARITY_INITIALIZATION] & 0x01) != 0)
        revision = 11;
    else if (needsExtendedAddressing(transport, config))
        revision = 10;
    else if (blocks > MAX_LOGICAL_DRIVE_BOUNDARY)
        revision = 9;
    else if (bytes[SECTORS_PER_TRACK] == 32 &&
             hostValue(record, MAX_CYLINDERS_FIELD, 2) == MAX_CYLINDERS && blocks != 0)
        revision = 8;
    else if (spares > 1)
        revision = 7;
    else if (blocks != 0)
        revision = 5;
    bytes[CONFIG_MOD_MAJOR_VERSION] = revision;
}

Core::OperationReturn LogicalDrive::deleteConfiguration() {
    Core::OperationReturn result;
    const uint16_t number = getDriveNumber();
    SenseLogicalDriveCommand<SenseLogicalDriveConfigurationTrait> sense(number);
    if (!executeCommandAndPublishStatus(sense, *this, result) || !result.isSuccess())
        return result;
    std::vector<unsigned char> record(sense.buffer(), sense.buffer() + sense.bufferSize());
    if (record.size() < CONFIG_RECORD_SIZE)
        record.resize(CONFIG_RECORD_SIZE, 0);
    record[ASSIGNED_DRIVES] = 0;
    record[ASSIGNED_DRIVES + 1] = 0;
    SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> set(number, record.data(),
                                                                  uint32_t(record.size()));
    executeCommandAndPublishStatus(set, *this, result);
    return result;
}

bool LogicalDrive::removeSsdCacheAssociation(bool cacheRemovalMode, Core::OperationReturn &result) {
    const uint32_t action =
        cacheRemovalMode ? SSD_CACHE_DESTROY_SUBCODE_2 : SSD_CACHE_DESTROY_SUBCODE_3;
    const std::string association = getAttributeAsString(Ids::ATTR_NAME_CACHING_ASSOCIATION);
    if (association == Ids::ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN) {
        unsigned short cacheVolume = 0;
        Common::parseInteger<unsigned short>(cacheVolume,
                                             getAttributeAsString(Ids::ATTR_NAME_CACHE_LUN));
        SetSSDCacheDestroy removal(action, cacheVolume);
        executeCommandAndPublishStatus(removal, *this, result);
        return true;
    }
    if (association == Ids::ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN) {
        SetSSDCacheDestroy removal(action, getDriveNumber());
        executeCommandAndPublishStatus(removal, *this, result);
    }
    return false;
}

bool LogicalDrive::hasBootSignature() {
    Block block(*this);
    if (block.size() < 2 || !block.read(0))
        return false;
    const size_t last = block.size() - 1;
    return block[last - 1] == 0x55 && block[last] == 0xAA;
}

bool LogicalDrive::invalidateBootSignature() {
    return replaceBootMark(*this, 0x55, 0xAA, 0xDE, 0xAD);
}

bool LogicalDrive::restoreBootSignature() { return replaceBootMark(*this, 0xDE, 0xAD, 0x55, 0xAA); }

bool LogicalDrive::invalidateGptHeaders() {
    Block block(*this);
    if (block.size() < GPT_HEADER_READ)
        return true;
    bool written = true;
    uint64_t alternate = 0;
    if (block.read(GPT_PRIMARY_BLOCK) && block.startsWith(GPT_SIGNATURE, GPT_SIGNATURE_LENGTH)) {
        alternate = block.alternateHeaderBlock();
        written = invalidateHeader(block, GPT_PRIMARY_BLOCK);
    }
    if (alternate != 0 && block.read(alternate) &&
        block.startsWith(GPT_SIGNATURE, GPT_SIGNATURE_LENGTH))
        written = invalidateHeader(block, alternate) && written;
    return written;
}

bool LogicalDrive::clearGptHeaders(Common::shared_ptr<Core::Device> start, uint16_t number) {
    if (start.isNull())
        return true;
    char text[21] = {};
    if (sprintf_s(text, sizeof(text), "%u", unsigned(number)) < 0)
        return true;
    Core::DeviceFinder finder(start);
    finder.addCriterion(ATTR_NAME_TYPE, Core::AttributeValue(Ids::ATTR_VALUE_TYPE_LOGICAL_DRIVE));
    finder.addCriterion(Ids::ATTR_NAME_DRIVE_NUMBER, Core::AttributeValue(std::string(text)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    if (found.begin() == found.end())
        return true;
    LogicalDrive *drive = dynamic_cast<LogicalDrive *>((*found.begin()).get());
    if (drive == nullptr)
        return true;

    Block block(*drive);
    if (block.size() < GPT_HEADER_READ || !block.read(GPT_PRIMARY_BLOCK))
        return true;
    const uint64_t alternate = block.alternateHeaderBlock();
    const bool gpt = block.startsWith(GPT_SIGNATURE, GPT_SIGNATURE_LENGTH);
    block.clear();
    bool written = block.write(GPT_PRIMARY_BLOCK);
    if (gpt && alternate != 0 && block.read(alternate)) {
        block.clear();
        written = block.write(alternate) && written;
    }
    return written;
}

bool LogicalDrive::zeroFirstBlock(BMICDevice &transport, uint16_t number,
                                  const Common::copy_ptr<unsigned char> &config) {
    return rewriteFirstBlock(transport, number, 1, config, [](unsigned char *block, size_t size) {
        std::memset(block, 0, size);
        return true;
    });
}

bool LogicalDrive::writeDiskSignature(BMICDevice &transport, uint16_t number, bool lengthInBytes,
                                      const Common::copy_ptr<unsigned char> &config) {
    const uint32_t signature = uint32_t(hostValue(recordOf(config), SIGNATURE, 4));
    return rewriteFirstBlock(transport, number, lengthInBytes ? 0 : 1, config,
                             [signature](unsigned char *block, size_t) {
                                 for (size_t i = 0; i < 4; ++i)
                                     if (block[DISK_SIGNATURE + i] != 0)
                                         return false;
                                 for (size_t i = 0; i < 4; ++i)
                                     block[DISK_SIGNATURE + i] =
                                         static_cast<unsigned char>(signature >> (24 - 8 * i));
                                 return true;
                             });
}

} // namespace Schema
