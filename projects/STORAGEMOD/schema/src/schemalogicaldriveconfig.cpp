#include "drivemap.h"
#include "schemalogicaldrive.h"

#include "boundedreader.h"
#include "byteorder.h"
#include "cachelogcmds.h"
#include "devicefinder.h"
#include "drivecmds.h"
#include "executecommand.h"
#include "interfaceidentifier.h"
#include "interfacekoralmod.h"
#include "owningdevice.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldriverecord.h"
#include "scsicmds.h"
#include "stringutils.h"
#include "timeseam.h"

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

namespace LogicalDriveIds = Interface::StorageMod::LogicalDrive;
namespace ControllerIds = Interface::StorageMod::ArrayController;
using Common::BoundedReader;
using Interface::KORALMod::Device::ATTR_NAME_TYPE;

namespace Record = Schema::LogicalDriveRecord;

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

// A record long enough to be written member by member.
bool writable(const Common::copy_ptr<unsigned char> &config) {
    return config.get() != nullptr && config.size() >= Schema::LogicalDrive::CONFIG_RECORD_SIZE;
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
    return !controller.isNull() &&
           controller->hasAttributeValue(
               ControllerIds::ATTR_NAME_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED,
               ControllerIds::ATTR_VALUE_GREATER_THAN_2TIB_PHYSICAL_DRIVES_SUPPORTED_TRUE);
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
    const uint64_t blockSize = Record::hostValue(Record::view(config), Record::BLOCK_SIZE, 2);
    if (blockSize == sizeof(_READ_WRITE_BUFFER_512))
        return rewriteBlockZero<_READ_WRITE_BUFFER_512>(transport, number, tag, change);
    if (blockSize == sizeof(_READ_WRITE_BUFFER_4K))
        return rewriteBlockZero<_READ_WRITE_BUFFER_4K>(transport, number, tag, change);
    return true;
}

} // namespace

namespace Schema {

void LogicalDrive::buildDriveParamTable(unsigned char (&table)[DRIVE_PARAM_TABLE_SIZE],
                                        uint8_t heads, uint8_t sectors, uint16_t cylinders) {
    table[TABLE_MAX_HEADS] = heads;
    table[TABLE_SECTORS_PER_TRACK] = sectors;
    writeHostOrder(table, DRIVE_PARAM_TABLE_SIZE, TABLE_MAX_CYLINDERS, 2, cylinders);
    writeHostOrder(table, DRIVE_PARAM_TABLE_SIZE, TABLE_LANDING_ZONE, 2, cylinders);
    writeHostOrder(table, DRIVE_PARAM_TABLE_SIZE, TABLE_PRECOMP_CYLINDER, 2, 0xFFFF);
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
    if (!Common::localNow(now))
        return;
    out = (uint32_t(now.tm_year + 1900) << 20) | ((uint32_t(now.tm_mon + 1) & 0xF) << 16) |
          ((uint32_t(now.tm_mday) & 0x1F) << 11) | ((uint32_t(now.tm_hour) & 0x1F) << 6) |
          (uint32_t(now.tm_min) & 0x3F);
}

uint32_t LogicalDrive::packDateTimeToSecond(uint16_t value) {
    std::tm now;
    if (!Common::localNow(now))
        return 0;
    return (uint32_t(now.tm_sec) & 0x3F) | ((uint32_t(now.tm_min) & 0x3F) << 6) |
           ((uint32_t(now.tm_hour) & 0x1F) << 12) | ((uint32_t(now.tm_mday) & 0x1F) << 17) |
           ((uint32_t(now.tm_mon) & 0xF) << 22) | ((uint32_t(value) & 0x3F) << 26);
}

void LogicalDrive::getBlockCounts(const Common::copy_ptr<unsigned char> &config,
                                  uint64_t &dataOffset, uint64_t &blocksPerDrive) {
    const BoundedReader record = Record::view(config);
    dataOffset = Record::hostValue(record, Record::DATA_OFFSET, 4);
    blocksPerDrive = Record::hostValue(record, Record::BLOCKS_PER_DRIVE, 4);
    if (!supportsLargeDrives(*this))
        return;
    if (dataOffset == Record::MAX_32_BIT)
        dataOffset = Record::hostValue(record, Record::EXTENDED_OFFSET_TO_DATA, 8);
    if (blocksPerDrive == Record::MAX_32_BIT)
        blocksPerDrive = Record::hostValue(record, Record::EXTENDED_BLOCKS_PER_DRIVE, 8);
}

bool LogicalDrive::setDataOffset(Common::copy_ptr<unsigned char> &config, uint64_t offset) {
    if (!writable(config))
        return false;
    if (offset < Record::MAX_32_BIT) {
        writeHostOrder(config.get(), size_t(config.size()), Record::DATA_OFFSET, 4, offset);
        return true;
    }
    if (supportsLargeDrives(*this)) {
        writeHostOrder(config.get(), size_t(config.size()), Record::DATA_OFFSET, 4,
                       Record::MAX_32_BIT);
        writeHostOrder(config.get(), size_t(config.size()), Record::EXTENDED_OFFSET_TO_DATA, 8,
                       offset);
        return true;
    }
    if (offset == Record::MAX_32_BIT) {
        writeHostOrder(config.get(), size_t(config.size()), Record::DATA_OFFSET, 4,
                       Record::MAX_32_BIT);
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
    bytes[Record::GUI_MAJOR_VERSION] = 0;
    bytes[Record::GUI_MINOR_VERSION] = 0;
    bytes[Record::GUI_OPTIONS] = 8;
    bytes[Record::CONFIG_MOD_MAJOR_VERSION] = 4;

    const BoundedReader record = Record::view(config);
    const unsigned long long spares = readPhysicalDriveMap<StructureMaps::SpareAssignment>(
                                          transport, record.data(), record.size())
                                          .setBitCount();
    const uint64_t blocks = Record::hostValue(record, Record::BIG_BLOCKS, 8);
    const uint8_t moreUnitFlags = bytes[Record::MORE_UNIT_FLAGS];
    const uint8_t property = bytes[Record::LOGICAL_DRIVE_PROPERTY];

    uint8_t revision = 4;
    if (isTrue(controller, ControllerIds::ATTR_NAME_DRIVE_WRITE_CACHE_POLICY_SUPPORT))
        revision = 20;
    else if (isTrue(controller, ControllerIds::ATTR_NAME_SSD_CACHING_CONFIG_CACHE_LINE_SUPPORTED))
        revision = 19;
    else if (isTrue(controller, ControllerIds::ATTR_NAME_CONTROLLER_SUPPORTS_NVME_CONFIGURATION))
        revision = 18;
    else if (isTrue(controller, ControllerIds::ATTR_NAME_4K_RAID_SUPPORTED))
        revision = 17;
    else if (bytes[Record::LU_CACHE_WRITE_POLICY] == 3)
        revision = 16;
    else if (bytes[Record::VOLUME_ALIGN_EXPONENT] != 0 ||
             isTrue(controller, ControllerIds::ATTR_NAME_ENCRYPTION_SUPPORTED))
        revision = 15;
    else if ((moreUnitFlags & 0x08) != 0)
        revision = 14;
    else if ((property & 0x04) != 0 || (moreUnitFlags & 0x01) != 0)
        revision = 13;
    else if ((property & 0x02) != 0 || (bytes[Record::FAST_PARITY_INITIALIZATION] & 0x01) != 0)
        revision = 11;
    else if (needsExtendedAddressing(transport, config))
        revision = 10;
    else if (blocks > MAX_LOGICAL_DRIVE_BOUNDARY)
        revision = 9;
    else if (bytes[Record::SECTORS_PER_TRACK] == 32 &&
             Record::hostValue(record, Record::MAX_CYLINDERS_FIELD, 2) == MAX_CYLINDERS &&
             blocks != 0)
        revision = 8;
    else if (spares > 1)
        revision = 7;
    else if (blocks != 0)
        revision = 5;
    bytes[Record::CONFIG_MOD_MAJOR_VERSION] = revision;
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
    record[Record::ASSIGNED_DRIVES] = 0;
    record[Record::ASSIGNED_DRIVES + 1] = 0;
    SetLogicalDriveCommand<SetLogicalDriveConfigurationTrait> set(number, record.data(),
                                                                  uint32_t(record.size()));
    executeCommandAndPublishStatus(set, *this, result);
    return result;
}

bool LogicalDrive::removeSsdCacheAssociation(bool cacheRemovalMode, Core::OperationReturn &result) {
    const uint32_t action =
        cacheRemovalMode ? SSD_CACHE_DESTROY_SUBCODE_2 : SSD_CACHE_DESTROY_SUBCODE_3;
    const std::string association =
        getAttributeAsString(LogicalDriveIds::ATTR_NAME_CACHING_ASSOCIATION);
    if (association == LogicalDriveIds::ATTR_VALUE_CACHING_ASSOCIATION_PRIMARY_LUN) {
        unsigned short cacheVolume = 0;
        Common::parseInteger<unsigned short>(
            cacheVolume, getAttributeAsString(LogicalDriveIds::ATTR_NAME_CACHE_LUN));
        SetSSDCacheDestroy removal(action, cacheVolume);
        executeCommandAndPublishStatus(removal, *this, result);
        return true;
    }
    if (association == LogicalDriveIds::ATTR_VALUE_CACHING_ASSOCIATION_CACHE_LUN) {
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
    LogicalDrive *drive = findLogicalDrive(start, std::to_string(number));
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
    const uint32_t signature =
        uint32_t(Record::hostValue(Record::view(config), Record::SIGNATURE, 4));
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
